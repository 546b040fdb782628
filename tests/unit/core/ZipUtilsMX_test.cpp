/*
 * Runs the zip helpers on real files in a temporary folder and checks what they leave behind.
 * Tests lay out a tree with write, call ZipFiles, ZipDir or UnZipFiles on it, and look at the
 * outcome by another way: libzip directly, the unzip program, or plain file reads. Archives with
 * climbing names or passwords are put together straight with libzip in makeArchive. Failure shows
 * in two ways: ZipFiles throws EZipError, while UnZipFiles, ZipEntryNames and ZipTestArchive
 * return false and fill an error text. The last two tests change an archive byte by byte and run
 * out of disk space.
 */
#include "ZipUtilsMX.h"

#include "CapturedLog.h"
#include "FileBytes.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

namespace {

class ZipUtils : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object per test, so the folder goes away with it and no test
    // sees another's files.
    QTemporaryDir tmp;

    QString path(const QString &rel) const { return tmp.filePath(rel); }

    void write(const QString &rel, const QByteArray &content) const
    {
        // QFile::open does not create missing folders, so the parent folder has to exist first.
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        // A failed ASSERT returns from this helper and not from the test calling it, which is also
        // why the helper returns void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray read(const QString &rel) const
    {
        QFile f(path(rel));
        // The marker keeps a missing file apart from an empty one, which would read as an empty
        // array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Entry names as another tool lists them; also proves the archive is sound.
    static QStringList entriesOf(const QString &archive)
    {
        int err = 0;
        // ZIP_CHECKCONS makes the open itself fail on an inconsistent archive; the caller then
        // gets the marker below instead of names.
        zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!z) return {QStringLiteral("<cannot open>")};
        QStringList names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names << QString::fromUtf8(zip_get_name(z, i, 0));
        // The handle was opened only for reading, so it is dropped without a write. The names are
        // already copied into QStrings, as libzip's own pointers end with the handle.
        zip_discard(z);
        // The order in the archive is lost here, so expected lists must be sorted without regard
        // to case. Pvr_01.mdb comes before PvrLog.txt because '_' (0x5F) is below 'l' (0x6C); with
        // case counted, 'L' (0x4C) would turn them round.
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    static void expectUnzipAccepts(const QString &archive)
    {
        // A machine without unzip passes this check silently, so the tests do not depend on it.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) return;
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
        // False also when the program could not be started, not just when it ran too long.
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    // An archive with the given entries, written directly with libzip.
    void makeArchive(const QString &archive, const QList<std::pair<QByteArray, QByteArray>> &entries,
                     const char *password = nullptr)
    {
        int err = 0;
        zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        for (const auto &[name, content] : entries) {
            // The last argument 0 leaves the buffer with the caller, and libzip reads it no
            // earlier than zip_close. The entries must therefore stay alive until then, which the
            // reference parameter ensures.
            zip_source_t *src = zip_source_buffer(z, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
            // With flags 0 a name already in the archive gives -1, so duplicate entries stop at
            // the next line.
            const zip_int64_t index = zip_file_add(z, name.constData(), src, 0);
            ASSERT_GE(index, 0);
            if (password) zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password);
        }
        // Compression, encryption and writing happen here; until this call no archive is on disk.
        ASSERT_EQ(zip_close(z), 0);
    }
};

} // namespace

TEST_F(ZipUtils, ZipFilesCreatesAddsAndReplacesEntries)
{
    write(QStringLiteral("data/Pvr_01.mdb"), "database");
    write(QStringLiteral("data/sub/PvrLog.txt"), "log");
    write(QStringLiteral("data/a.TXT"), "a");
    write(QStringLiteral("data/b.txt"), "b");
    write(QStringLiteral("data/c.dat"), "c");
    const QString archive = path(QStringLiteral("out/Pvr_01.mdb.zip"));
    QDir().mkpath(path(QStringLiteral("out")));

    ZipFiles(archive, path(QStringLiteral("data/Pvr_01.mdb")));
    // Backslashes are accepted as separators in the source path, and the entry still gets the bare
    // file name, without data or sub.
    ZipFiles(archive, path(QStringLiteral("data/sub/PvrLog.txt")).replace(QLatin1Char('/'), QLatin1Char('\\')));
    EXPECT_EQ(entriesOf(archive), QStringList({QStringLiteral("Pvr_01.mdb"), QStringLiteral("PvrLog.txt")}));

    // The mask must match a.TXT despite its case, the empty item must be passed over, and
    // Pvr_01.mdb is already in the archive and must be replaced, not doubled. PvrLog.txt stays
    // from the call before.
    const QStringList list{path(QStringLiteral("data/*.txt")), QString(), path(QStringLiteral("data/Pvr_01.mdb"))};
    write(QStringLiteral("data/Pvr_01.mdb"), "database v2");
    ZipFiles(archive, QString(), &list);
    EXPECT_EQ(entriesOf(archive), QStringList({QStringLiteral("a.TXT"), QStringLiteral("b.txt"), QStringLiteral("Pvr_01.mdb"),
                                               QStringLiteral("PvrLog.txt")}));
    expectUnzipAccepts(archive);

    QStringList names;
    ASSERT_TRUE(UnZipFiles(archive, path(QStringLiteral("x")), names));
    EXPECT_EQ(read(QStringLiteral("x/Pvr_01.mdb")), "database v2");

    // A missing file fails the call and leaves the archive as it was.
    const QStringList missing{path(QStringLiteral("data/c.dat")), path(QStringLiteral("data/none.txt"))};
    // c.dat exists and stands before the missing file, so a helper that wrote as it went would
    // leave five entries. Four means the list failed as a whole.
    EXPECT_THROW(ZipFiles(archive, QString(), &missing), EZipError);
    EXPECT_EQ(entriesOf(archive).size(), 4);
}

TEST_F(ZipUtils, ZipDirKeepsRelativeFoldersAndLeavesOutExclusions)
{
    write(QStringLiteral("apl/Pelvar"), "exe");
    write(QStringLiteral("apl/ini/PvrLogin.ini"), "ini");
    write(QStringLiteral("apl/sestavy/deep/Fak.fr3"), "fr3");
    write(QStringLiteral("apl/tmp/PvrLog.txt"), "log");
    write(QStringLiteral("apl/tmp/old/PvrLog.txt.2024.01"), "old log");
    write(QStringLiteral("apl/Zaloha_1.0/Apl.zip.prev"), "previous copy");
    // The archive lies inside the tree being packed, which is what the second run depends on.
    const QString archive = path(QStringLiteral("apl/Zaloha_2.0/Apl.zip"));
    QDir().mkpath(path(QStringLiteral("apl/Zaloha_2.0")));

    // One exclusion is a full path and the other is relative to the packed folder, both with
    // backslashes. They reach into subfolders too: tmp/old/PvrLog.txt.2024.01 has to stay out. In
    // masks, *.* also matches names without a dot, such as Pelvar.
    const QStringList excl{path(QStringLiteral("apl/tmp/*.*")).replace('/', '\\'), QStringLiteral("Zaloha_1.0\\*.*")};
    ZipDir(archive, path(QStringLiteral("apl/*.*")), &excl);
    EXPECT_EQ(entriesOf(archive), QStringList({QStringLiteral("ini/PvrLogin.ini"), QStringLiteral("Pelvar"),
                                               QStringLiteral("sestavy/deep/Fak.fr3")}));
    expectUnzipAccepts(archive);

    // A second run finds its own archive in the tree and leaves it out.
    ZipDir(archive, path(QStringLiteral("apl/*.*")), &excl);
    EXPECT_FALSE(entriesOf(archive).contains(QStringLiteral("Zaloha_2.0/Apl.zip")));
}

TEST_F(ZipUtils, UnZipFilesReplacesFilesAndListsEveryEntry)
{
    const QString archive = path(QStringLiteral("a.zip"));
    // "dir/" is a folder entry without content. "x/../y.txt" climbs but ends inside the target, so
    // it is allowed and lands as y.txt.
    makeArchive(archive, {{"b.txt", "new b"}, {"dir/", ""}, {"dir/c.txt", "c"}, {"a.txt", "a"}, {"x/../y.txt", "y"}});
    // The old content is longer than the new, so a write that did not cut the file would leave a
    // tail behind.
    write(QStringLiteral("dest/b.txt"), "old b, longer than the new one");
    // Names are appended in archive order to what the list already holds; the call does not clear
    // it.
    QStringList names{QStringLiteral("kept")};
    QStringList messages;
    EXPECT_TRUE(UnZipFiles(archive, path(QStringLiteral("dest")), names, QString(),
                           [&](const QString &m) { messages << m; }));
    EXPECT_EQ(names, QStringList({QStringLiteral("kept"), QStringLiteral("b.txt"), QStringLiteral("dir/"),
                                  QStringLiteral("dir/c.txt"), QStringLiteral("a.txt"), QStringLiteral("x/../y.txt")}));
    EXPECT_EQ(read(QStringLiteral("dest/b.txt")), "new b");
    EXPECT_EQ(read(QStringLiteral("dest/dir/c.txt")), "c");
    EXPECT_EQ(read(QStringLiteral("dest/y.txt")), "y");
    EXPECT_FALSE(messages.isEmpty());

    QString error;
    EXPECT_FALSE(UnZipFiles(path(QStringLiteral("none.zip")), path(QStringLiteral("dest")), names, {}, {}, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.zip")));
}

TEST_F(ZipUtils, UnZipFilesRefusesEntriesOutsideTheFolderBeforeWriting)
{
    for (const QByteArray &bad : {QByteArray("../evil.txt"), QByteArray("a/../../evil.txt"), QByteArray("/tmp/evil.txt"),
                                  QByteArray("..\\evil.txt"), QByteArray("C:\\evil.txt")}) {
        const QString archive = path(QStringLiteral("slip.zip"));
        // The bad entry stands second, so first.txt may be missing afterwards only if the names
        // are checked before anything is written. Backslash and drive-letter names are refused on
        // systems where they would be ordinary characters too.
        makeArchive(archive, {{"first.txt", "1"}, {bad, "evil"}, {"last.txt", "3"}});
        QStringList names;
        QString error;
        EXPECT_FALSE(UnZipFiles(archive, path(QStringLiteral("dest/inner")), names, {}, {}, {}, &error)) << bad.constData();
        EXPECT_TRUE(error.contains(QString::fromUtf8(bad))) << error.toStdString();
        // The list is filled with the three names even though extraction was refused.
        EXPECT_EQ(names.size(), 3);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("dest/inner/first.txt"))));
        // From dest/inner, both "../evil.txt" and "a/../../evil.txt" would land here.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("dest/evil.txt"))));
    }
}

TEST_F(ZipUtils, UnZipFilesWithPasswords)
{
    const QString archive = path(QStringLiteral("secret.zip"));
    makeArchive(archive, {{"s.txt", "secret"}}, "heslo");
    QStringList names;
    EXPECT_TRUE(UnZipFiles(archive, path(QStringLiteral("right")), names, QStringLiteral("heslo")));
    EXPECT_EQ(read(QStringLiteral("right/s.txt")), "secret");

    // A wrong password fails that entry unless the event supplies another.
    EXPECT_FALSE(UnZipFiles(archive, path(QStringLiteral("wrong")), names, QStringLiteral("spatne")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("wrong/s.txt"))));
    QStringList asked;
    EXPECT_TRUE(UnZipFiles(archive, path(QStringLiteral("retry")), names, QStringLiteral("spatne"), {},
                           [&](const QString &entry, QString &again) {
                               asked << entry;
                               // The entry is noted first, so the size is 1 on the first question
                               // and 2 on the second. The first answer is wrong again, which shows
                               // that the event is asked until a password fits; returning true
                               // requests another try.
                               again = asked.size() == 1 ? QStringLiteral("zase spatne") : QStringLiteral("heslo");
                               return true;
                           }));
    EXPECT_EQ(asked, QStringList({QStringLiteral("s.txt"), QStringLiteral("s.txt")}));
    EXPECT_EQ(read(QStringLiteral("retry/s.txt")), "secret");
}

// A file that is no archive: the error is Czech, libzip's own text is in the log.
TEST_F(ZipUtils, ANonArchiveIsToldInCzechAndLibzipsTextIsLogged)
{
    const QString archive = path(QStringLiteral("Pvr_01_0001.mdb.zip"));
    write(QStringLiteral("Pvr_01_0001.mdb.zip"), QByteArray(4096, 'x'));
    ScopedCapturedLog log;
    QStringList names;
    QString error;
    EXPECT_FALSE(ZipEntryNames(archive, names, &error));
    EXPECT_EQ(error, QString::fromUtf8("Archiv \"%1\" nelze otevřít: soubor není archiv zip").arg(archive));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("3:libzip: Not a zip archive")});
}

// Each byte of an archive changed in turn: the test either names what is
// wrong or the archive still gives back every entry as it was written.
TEST_F(ZipUtils, ATestOfAnArchiveCatchesAChangeOfAnyByte)
{
    const QString archive = path(QStringLiteral("a.zip"));
    const QByteArray text = QByteArray("Pelvar ").repeated(40) + QByteArray(300, '\x01');
    makeArchive(archive, {{"db.mdb", text}, {"db.mdb.info", "Date=010120241200\r\n"}});
    QString error;
    // The untouched archive has to pass first, or the refusals counted below would prove nothing.
    ASSERT_TRUE(ZipTestArchive(archive, &error)) << error.toStdString();
    const QByteArray whole = read(QStringLiteral("a.zip"));
    const QString damaged = path(QStringLiteral("damaged.zip"));
    int refused = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        QByteArray bytes = whole;
        // XOR with 0x20 flips one bit, so the byte always differs from the original: 'P' (0x50)
        // becomes 'p' (0x70). Each round starts from the whole archive, so just one byte is wrong
        // at a time.
        bytes[i] = char(bytes[i] ^ 0x20);
        ASSERT_TRUE(WriteFileBytes(damaged, bytes));
        if (!ZipTestArchive(damaged, &error)) {
            ++refused;
            continue;
        }
        QTemporaryDir out;
        QStringList names;
        ASSERT_TRUE(UnZipFiles(damaged, out.path(), names)) << "byte " << i;
        ASSERT_EQ(FileBytes(out.filePath(QStringLiteral("db.mdb"))), text) << "byte " << i;
        ASSERT_EQ(FileBytes(out.filePath(QStringLiteral("db.mdb.info"))), QByteArray("Date=010120241200\r\n")) << "byte " << i;
    }
    // Some changes may go unnoticed as long as the content survives, but more than half must be
    // refused.
    EXPECT_GT(refused, whole.size() / 2);
}

// An archive written and a file extracted over earlier ones on a disk too
// small for them: the earlier stay byte for byte and the error says why.
TEST_F(ZipUtils, AFullDiskLeavesTheEarlierArchiveAndFile)
{
    // 16 KiB is 16384 bytes, less than the 20000 bytes of noise but enough for the two small files
    // put there first.
    SmallDisk disk(16 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    // Bytes that do not compress: the archive is larger than the disk.
    QByteArray noise(20000, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run; bounded(256) yields 0 to 255.
    QRandomGenerator random(7);
    for (char &c : noise) c = char(random.bounded(256));
    write(QStringLiteral("velky.dat"), noise);
    const QString archive = disk.path() + QStringLiteral("zaloha.zip");
    const QString file = disk.path() + QStringLiteral("velky.dat");
    makeArchive(archive, {{"a.txt", "earlier archive"}});
    const QByteArray earlierArchive = FileBytes(archive);
    ASSERT_TRUE(WriteFileBytes(file, "earlier file"));
    try {
        ZipFiles(archive, path(QStringLiteral("velky.dat")));
        ADD_FAILURE() << "an archive was written on a full disk";
    } catch (const EZipError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("není dost místa"))) << e.message().toStdString();
    }
    EXPECT_EQ(FileBytes(archive), earlierArchive);

    const QString source = path(QStringLiteral("zdroj.zip"));
    // Packed in the roomy temporary folder, so the failure that follows comes from extracting. The
    // entry has the name of the file already on the small disk.
    ZipFiles(source, path(QStringLiteral("velky.dat")));
    QStringList names;
    QString error;
    EXPECT_FALSE(UnZipFiles(source, disk.path(), names, {}, {}, {}, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("není dost místa"))) << error.toStdString();
    EXPECT_EQ(FileBytes(file), QByteArray("earlier file"));
    // Hidden files are listed as well, so a temporary file left by either failed write would show
    // up.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("velky.dat"), QStringLiteral("zaloha.zip")}));
}
