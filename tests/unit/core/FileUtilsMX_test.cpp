/*
 * Checks file name handling, file operations and the small list classes against a real file
 * system. Tests that write work in a QTemporaryDir, which removes its contents when it goes out of
 * scope. Failures are produced for real, through missing folders, permission bits, held locks and
 * a process-wide file size limit, and the exact user messages are compared. The tests rely on
 * POSIX calls and restore the process-wide state they change.
 */
#include "FileUtilsMX.h"

#include "Exception.h"
#include "FileLock.h"
#include "ProgramFolder.h"
#include "QtTestText.h"
#include "SysUtilsMX.h"
#include "uListsMX.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The marker text keeps a file that cannot be opened distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(FileNames, ExtensionsAndDelimiters)
{
    // Only a dot after the last separator starts an extension, and a backslash counts as a
    // separator too, so the dot in C:\a.b\data is left alone. A trailing dot is an empty
    // extension: "soubor." becomes "soubor.tmp", not "soubor..tmp".
    const struct {
        const char *name, *replaced, *only;
    } cases[] = {
        {"data.zip", "data.tmp", "data"},
        {"C:\\a.b\\data", "C:\\a.b\\data.tmp", "data"},
        {"/x.y/name", "/x.y/name.tmp", "name"},
        {"archive.tar.gz", "archive.tar.tmp", "archive.tar"},
        {"/home/u/soubor.", "/home/u/soubor.tmp", "soubor"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReplaceFileExt(c.name, "tmp"), c.replaced);
        EXPECT_EQ(ExtractFileNameOnly(c.name), c.only);
    }
    // An empty path stays empty; adding a delimiter would turn it into the root folder.
    EXPECT_EQ(AddPathDelimiter(""), "");
    EXPECT_EQ(AddPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(AddPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(AddPathDelimiter("C:\\Data\\"), "C:\\Data\\");
    EXPECT_EQ(AddPathDelimiter("http://h/a", true), "http://h/a/");
    // With the flag set only "/" counts as a delimiter, so a closing backslash still gets one.
    EXPECT_EQ(AddPathDelimiter("a\\", true), "a\\/");
    EXPECT_EQ(GetPathKind("http://x"), 2);
    EXPECT_EQ(GetPathKind("www.x.cz"), 2);
    // The prefix test is case-sensitive, so upper-case HTTP is not recognised as kind 2.
    EXPECT_EQ(GetPathKind("HTTP://x"), 1);
    EXPECT_EQ(ToInternalPath("Data\\Pvr.db"), "Data/Pvr.db");
}

TEST(FileNames, MakeValidFileName)
{
    // The folder part is left as it is. In the name, spaces, hyphens and wildcards are dropped,
    // and Czech letters lose their accents unless keep is set. Letters outside that set are
    // dropped rather than replaced: "Ölfeld €.csv" becomes "lfeld.csv". Underscores go only when
    // noUnderscore is set.
    const struct {
        const char *name;
        bool keep, noUnderscore;
        const char *valid;
    } cases[] = {
        {"/home/u/Doklady/Faktura č. 12-2013.pdf", false, false, "/home/u/Doklady/Fakturac.122013.pdf"},
        {"C:\\Doklady\\Příliš_žluťoučký kůň.txt", false, false, "C:\\Doklady\\Prilis_zlutouckykun.txt"},
        {"Příliš_kůň.txt", true, false, "Příliš_kůň.txt"},
        {"a_b*c?.txt", false, true, "abc.txt"},
        {"Ölfeld €.csv", false, false, "lfeld.csv"},
    };
    for (const auto &c : cases) EXPECT_EQ(MakeValidFileName(qs(c.name), c.keep, c.noUnderscore), qs(c.valid)) << c.name;
}

TEST(Files, AppendWritesWindows1250AndCanStartAfresh)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    AppendToTextFile(path, qs("č"));
    AppendToTextFile(path, "x\r\n");
    // In Windows-1250 "č" is the single byte 0xE8, where UTF-8 would give two. The line end is
    // written unchanged.
    EXPECT_EQ(readAll(path), "\xe8x\r\n");
    AppendToTextFile(path, "new", true);
    EXPECT_EQ(readAll(path), "new");
    EXPECT_THROW(AppendToTextFile(dir.filePath("missing/a.txt"), "x"), EInOutError);
}

TEST(Files, ForceDeleteFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ro.txt");
    AppendToTextFile(path, "x");
    // The file loses its write permission, which must not stop the deletion.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_TRUE(ForceDeleteFile(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(ForceDeleteFile(path));
    EXPECT_FALSE(ForceDeleteFile(dir.path())); // a folder is no file

    QDir(dir.path()).mkdir("target");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(dir.filePath("target"), link));
    // A link to a folder is deleted as a link, although a folder itself is refused; the target
    // must survive.
    EXPECT_TRUE(ForceDeleteFile(link));
    EXPECT_TRUE(QFileInfo(dir.filePath("target")).isDir());
}

TEST(Files, InUseMeansMissingOrLockedByAnotherOpenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LockFile_1");
    // A missing file counts as in use, so false means that the file exists and is not locked.
    EXPECT_TRUE(IsFileInUse(path));
    AppendToTextFile(path, "x");
    EXPECT_FALSE(IsFileInUse(path));
    FileLock holder;
    // Even a shared lock makes the file count as in use. The holder lives in the same process, so
    // locks owned per process would not reveal the conflict.
    ASSERT_EQ(holder.tryLock(path, FileLock::Mode::Shared), FileLock::Result::Locked);
    EXPECT_TRUE(IsFileInUse(path));
    holder.unlock();
    EXPECT_FALSE(IsFileInUse(path));
}

TEST(Files, FindFilesToList)
{
    QTemporaryDir dir;
    for (const char *name : {"PvrLog.txt", "PvrLog.txt.2013.01", "pvrlog.TXT.2012.12", ".hidden.txt", "other"})
        AppendToTextFile(dir.filePath(name), "x");
    QDir(dir.path()).mkdir("sub.txt");
    QStringList found;
    FindFilesToList(dir.filePath("PvrLog.txt.*"), found);
    // Matching and sorting both ignore case: 2012 comes before 2013 although "P" sorts before "p"
    // by character code. PvrLog.txt itself lacks the second dot that the mask demands.
    EXPECT_EQ(found, (QStringList{"pvrlog.TXT.2012.12", "PvrLog.txt.2013.01"}));
    found.clear();
    FindFilesToList(dir.path() + "\\*.txt", found);
    // By default hidden files are listed and folders are not, so sub.txt is absent despite its
    // matching name.
    EXPECT_EQ(found, (QStringList{".hidden.txt", "PvrLog.txt"}));
    found.clear();
    // The mask *.* also takes names without a dot, such as "other". Four visible files and one
    // folder make five.
    FindFilesToList(dir.filePath("*.*"), found, faDirectory);
    EXPECT_EQ(found.size(), 5); // no hidden file, the folder included
    EXPECT_TRUE(found.contains("sub.txt"));
}

TEST(Files, CheckDirWritableComposesOneMessage)
{
    QTemporaryDir dir;
    EXPECT_NO_THROW(CheckDirWritable(dir.path() + "/"));
    EXPECT_NO_THROW(CheckDirWritable(dir.path())); // a missing trailing "/" still tests inside
    EXPECT_FALSE(QFile::exists(dir.filePath("_test")));

    const QString missing = dir.filePath("nic/");
    try {
        CheckDirWritable(missing, false, qs("Záloha"));
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.Ikona(), 48);
        // The parts come in a fixed order: the named action, the general advice, an empty line,
        // the path, then the reason.
        EXPECT_EQ(e.message(), qs("Akci Záloha nelze dokončit. Do cílového adresáře nelze zapisovat nebo z něj nelze "
                                   "číst.\r\nZkontrolujte dostupnost uvedeného adresáře a uživatelská přístupová "
                                   "práva.\r\n\r\n")
                                   + missing + qs("\r\nCílový adresář neexistuje"));
    }
    try {
        CheckDirWritable(missing, true);
        FAIL();
    } catch (const EErrorMX &) {
        // Handlers are tried in order, so this one must precede the general one to notice the
        // wrong type.
        FAIL() << "a plain exception was asked for";
    } catch (const Exception &e) {
        // Without an action name the message starts directly with the general sentence.
        EXPECT_TRUE(e.message().startsWith(qs("Do cílového adresáře")));
    }

    const QString readOnly = dir.filePath("ro");
    QDir(dir.path()).mkdir("ro");
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    // Permission bits do not bind root, so access() decides whether the refusal can be tested at
    // all.
    if (::access(QFile::encodeName(readOnly).constData(), W_OK) != 0) { // not when running as root
        EXPECT_THROW(CheckDirWritable(readOnly), EErrorMX);
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);

    // A full disk: the probe file is created but takes no byte. The check
    // fails and leaves nothing behind.
    const QString full = dir.filePath("plny");
    ASSERT_TRUE(QDir(dir.path()).mkdir("plny"));
    {
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit none = old;
        // Only the soft limit drops to 0. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        none.rlim_cur = 0;
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Once ignored,
        // the write just fails with an error, so this must come before the limit is set.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
        // The limit and the signal handler apply to the whole process, so the guard puts both back
        // at the end of the block, even when an exception leaves it.
        const auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        });
        EXPECT_THROW(CheckDirWritable(full), EErrorMX);
    }
    // Hidden and system entries are listed too, so a leftover probe shows up whatever its name.
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

TEST(Files, CopyFileShell)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.txt");
    AppendToTextFile(src, "obsah");
    QDir(dir.path()).mkdir("cil");
    // When the target is an existing folder, the copy goes into it under the source's own name.
    EXPECT_TRUE(CopyFileShell(src, dir.filePath("cil")));
    EXPECT_EQ(readAll(dir.filePath("cil/a.txt")), "obsah");
    AppendToTextFile(dir.filePath("b.txt"), "jiny");
    EXPECT_TRUE(CopyFileShell(dir.filePath("b.txt"), dir.filePath("cil/a.txt"))); // replaces
    EXPECT_EQ(readAll(dir.filePath("cil/a.txt")), "jiny");

    try {
        // A missing target folder is an error; it is not created. The message names the folder
        // with its closing slash, not the file.
        CopyFileShell(src, dir.filePath("nic/a.txt"), false);
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Cílový adresář neexistuje. \"") + dir.filePath("nic/") + "\"");
    }
    try {
        CopyFileShell(dir.filePath("none.txt"), dir.filePath("cil/x.txt"));
        FAIL();
    } catch (const EErrorMX &e) {
        // The reason follows on a line of its own.
        EXPECT_EQ(e.message(), qs("Chyba kopírování souboru. ") + dir.filePath("none.txt") + " -> "
                                   + dir.filePath("cil/x.txt") + qs("\r\nSoubor \"") + dir.filePath("none.txt")
                                   + qs("\" nelze číst: soubor neexistuje."));
    }
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("cil/x.txt")));
}

TEST(Files, AppAndTempDirs)
{
    EXPECT_TRUE(GetTempDir().endsWith('/'));
    // Clears any folder set earlier in this process, so that GetAppDir has to find its own answer.
    ProgramFolder::reset();
    EXPECT_TRUE(GetAppDir().endsWith("/"));
    EXPECT_TRUE(QFileInfo(GetAppDir()).isDir());
    QTemporaryDir dir;
    ProgramFolder::create(dir.path());
    EXPECT_EQ(GetAppDir(), ProgramFolder::instance().root());
    // The folder is shared by the whole process and dir is about to be deleted, so later tests
    // must not find it still set.
    ProgramFolder::reset();
}

TEST(IntegerList, AsStringChunks)
{
    // separation is the largest number of ids in one group: three ids by two give (1, 2) and (3),
    // while five by five must not open an empty second group. An empty list puts the given text in
    // place of the ids, or yields an empty string if that text is empty too.
    const struct {
        int count, separation;
        const char *empty, *expected;
    } cases[] = {
        {3, 2, "", "( Id in (1, 2) or Id in (3))"},
        {5, 5, "", "( Id in (1, 2, 3, 4, 5))"},
        {6, 5, "", "( Id in (1, 2, 3, 4, 5) or Id in (6))"},
        {0, 5, "-1", " (Id in(-1))"},
        {0, 5, "", ""},
    };
    for (const auto &c : cases) {
        TIntegerList list;
        for (int i = 1; i <= c.count; ++i) list.Add(i);
        EXPECT_EQ(list.AsString("Id in", "or", c.separation, c.empty), c.expected);
    }
}

TEST(IntegerList, AddFindCompare)
{
    TIntegerList a, b;
    EXPECT_EQ(a.Add(5), 0);
    a.Add(IntegerArray{6, 7});
    b.AddIntegerArray({5, 6, 7});
    EXPECT_TRUE(a.Compare(b));
    EXPECT_EQ(a.IndexOf(7), 2);
    EXPECT_EQ(a.IndexOf(8), -1);
    EXPECT_EQ(a.AsIntegerArray(), (IntegerArray{5, 6, 7}));
    b.Add(8);
    // The first three entries still agree, so the extra one alone must make the lists differ.
    EXPECT_FALSE(a.Compare(b));
}

TEST(YMDList, HoldsCopies)
{
    TYMDList list;
    TYMD d{2013, 3, 7};
    EXPECT_EQ(list.Add(d), 0);
    // Changing d after adding it must not reach the list: the search by value still finds day 7
    // and does not find day 8.
    d.D = 8;
    list.Add({2013, 3, 9});
    EXPECT_EQ(list.IndexOf({2013, 3, 7}), 0);
    EXPECT_EQ(list.IndexOf(d), -1);
    EXPECT_EQ(list.Items(1).D, 9);
}

TEST(FileUtils, ConcurrentWriteChecksOfOneFolderDoNotCollide)
{
    QTemporaryDir dir;
    // Eight threads may count at once, hence the atomic. The total is compared only in the main
    // thread, after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // An exception that leaves a thread function ends the whole program, so each one
                // is caught here and counted. In all, 8 * 50 = 400 checks share the folder, and
                // one thread removing another's probe would show up as a failure.
                try {
                    CheckDirWritable(dir.path(), true, QString());
                } catch (const Exception &) {
                    ++failures;
                }
            }
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // every probe is gone
}
