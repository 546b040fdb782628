// A file written over an earlier one: whole or not at all, on a disk that
// fills, a write that fails or is lost at any byte, a check that refuses, a
// writer killed midway.
#include "WholeFileWriter.h"

#include "FileBytes.h"
#include "FolderEntries.h"
#include "KilledChild.h"
#include "SmallDisk.h"
#include "WriteFault.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <vector>

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) c = char(random.bounded(256));
    return bytes;
}

// The names in the folder besides the ones given.
QStringList others(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected) names.removeAll(name);
    return names;
}

mode_t modeOf(const QString &file)
{
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// Written by bytes, through the device and by a writer that opens the file
// by its name: the target holds the new content, a link stays a link to
// it, the earlier file's permissions stay, and nothing else is left.
TEST(WholeFile, ReplacesTheEarlierFileWholeByEveryWayOfWriting)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QByteArray novy = randomBytes(300000, 1);
    enum class Way { Bytes, Device, ByName };
    const struct {
        const char *name;
        Way way;
        bool earlier;
        bool link;
    } cases[] = {
        {"a new file", Way::Bytes, false, false},
        {"over an earlier file", Way::Bytes, true, false},
        {"through the device", Way::Device, true, false},
        {"by name", Way::ByName, true, false},
        {"through a link", Way::Bytes, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QStringLiteral("soubor ěšč.dat");
        const QString link = folder + QStringLiteral("odkaz.dat");
        QFile::remove(file);
        QFile::remove(link);
        if (c.earlier) {
            ASSERT_TRUE(WriteFileBytes(file, "earlier"));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(file, link));
        }
        const QString target = c.link ? link : file;
        {
            WholeFileWriter w(target);
            switch (c.way) {
            case Way::Bytes:
                w.write(novy.left(1000));
                w.write(novy.mid(1000));
                break;
            case Way::Device:
                ASSERT_EQ(w.device().write(novy), novy.size());
                break;
            case Way::ByName:
                ASSERT_TRUE(WriteFileBytes(w.newFileForWriterByName(), novy));
                break;
            }
            w.commit();
            EXPECT_EQ(w.size(), novy.size());
        }
        EXPECT_EQ(FileBytes(file), novy);
        if (c.earlier) {
            EXPECT_EQ(modeOf(file), mode_t(0640));
        }
        if (c.link) {
            EXPECT_TRUE(QFileInfo(link).isSymLink());
        }
        EXPECT_EQ(others(folder, {QStringLiteral("soubor ěšč.dat"), QStringLiteral("odkaz.dat")}), QStringList());
    }
}

// A disk too small for the new file: the earlier file stays byte for byte,
// nothing else is left, and the message names the file, the folder, the
// space needed and the space free. Bytes and a copy set the room aside
// first; a writer by name and the device find out as they write.
TEST(WholeFile, AFullDiskLeavesTheEarlierFileAndSaysWhatItNeeds)
{
    SmallDisk disk(16 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString target = disk.path() + QStringLiteral("Pvr_01_0001.mdb.zip");
    const QByteArray earlier = randomBytes(6544, 2);
    const QByteArray novy = randomBytes(13289, 3);
    QTemporaryDir source;
    const QString sourceFile = source.filePath(QStringLiteral("zdroj"));
    ASSERT_TRUE(WriteFileBytes(sourceFile, novy));
    // Bytes and a copy know the size they need; a stream does not.
    const struct {
        std::function<void()> write;
        bool knowsSize;
    } ways[] = {
        {[&] { WriteFileWhole(target, novy); }, true},
        {[&] { CopyFileWhole(sourceFile, target); }, true},
        {[&] {
             WholeFileWriter w(target);
             w.device().write(novy);
             w.commit();
         },
         false},
    };
    for (const auto &way : ways) {
        ASSERT_TRUE(WriteFileBytes(target, earlier));
        try {
            way.write();
            ADD_FAILURE() << "the file was written on a full disk";
        } catch (const EWholeFileError &e) {
            EXPECT_TRUE(e.noSpace()) << e.message().toStdString();
            EXPECT_EQ(e.folder(), disk.path());
            EXPECT_EQ(e.needed(), way.knowsSize ? novy.size() : -1);
            const QString expected =
                QString::fromUtf8("Soubor \"%1\" nelze zapsat: v adresáři \"%2\" není dost místa%3. Dosavadní soubor "
                                  "zůstal beze změny.")
                    .arg(target, disk.path(),
                         way.knowsSize ? QString::fromUtf8(": soubor potřebuje 13\u00a0289 B, volných je %1")
                                             .arg(FileSizeText(e.available()))
                                       : QString::fromUtf8(", volných je %1").arg(FileSizeText(e.available())));
            EXPECT_EQ(e.message(), expected);
            EXPECT_LT(e.available(), novy.size());
        }
        EXPECT_EQ(FileBytes(target), earlier);
        EXPECT_EQ(others(disk.path(), {QStringLiteral("Pvr_01_0001.mdb.zip")}), QStringList());
    }
}

// Every byte of the file in turn: a write that fails there, one whose rest
// the file system loses while saying it kept it, and one that changes it.
// Each leaves the earlier file as it was and nothing beside it.
TEST(WholeFile, AFaultAtAnyByteLeavesTheEarlierFile)
{
    // In memory where the system offers it: the sweep syncs thousands of files.
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/pelvar-XXXXXX")
                                                                          : QDir::tempPath() + QStringLiteral("/pelvar-XXXXXX"));
    const QString folder = dir.path() + QLatin1Char('/');
    const QString target = folder + QStringLiteral("nastaveni.ini");
    const QByteArray earlier = randomBytes(700, 4);
    const QByteArray novy = randomBytes(900, 5);
    ASSERT_TRUE(WriteFileBytes(target, earlier));
    for (const WriteFault kind : {WriteFault::NoSpace, WriteFault::Lost, WriteFault::Changed}) {
        for (qint64 at = 0; at < novy.size(); ++at) {
            SCOPED_TRACE(std::string(WriteFaultName(kind)) + " at byte " + std::to_string(at));
            QString message;
            {
                ScopedWriteFault fault(folder, at, kind);
                try {
                    // In three writes, so that faults fall inside and at the edges of each.
                    WholeFileWriter w(target);
                    w.write(novy.left(300));
                    w.write(novy.mid(300, 300));
                    w.write(novy.mid(600));
                    w.commit();
                } catch (const EWholeFileError &e) {
                    message = e.message();
                }
                ASSERT_TRUE(fault.hit());
            }
            ASSERT_TRUE(message.startsWith(QStringLiteral("Soubor \"%1\" nelze zapsat: ").arg(target)))
                << message.toStdString();
            ASSERT_TRUE(message.endsWith(QString::fromUtf8("Dosavadní soubor zůstal beze změny.")));
            ASSERT_EQ(FileBytes(target), earlier);
            ASSERT_EQ(others(folder, {QStringLiteral("nastaveni.ini")}), QStringList());
        }
    }
}

// The caller's check refuses the file: its reason is told and nothing changes.
TEST(WholeFile, ACheckThatRefusesLeavesTheEarlierFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("archiv.zip"));
    ASSERT_TRUE(WriteFileBytes(target, "earlier"));
    QString checked;
    try {
        WriteFileWhole(target, "new", [&checked](const QString &file) {
            checked = QString::fromLatin1(FileBytes(file));
            throw Exception(QStringLiteral("položka \"a.mdb\" má chybný součet CRC"));
        });
        ADD_FAILURE() << "a refused file replaced the earlier one";
    } catch (const EWholeFileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Soubor \"%1\" nelze zapsat: zapsaný soubor neprošel kontrolou: položka "
                                              "\"a.mdb\" má chybný součet CRC. Dosavadní soubor zůstal beze změny.")
                                   .arg(target));
    }
    EXPECT_EQ(checked, QStringLiteral("new"));
    EXPECT_EQ(FileBytes(target), QByteArray("earlier"));
    EXPECT_EQ(others(dir.path(), {QStringLiteral("archiv.zip")}), QStringList());
}

// Links on the way to the target, followed as the kernel follows them: each
// link's text read from the folder the link lies in, a ".." after a linked
// folder from where that folder really is. The file at the end is replaced,
// or made where the last link points; every link stays the link it was and
// nothing else is left. Links in a loop, and a link into a folder that is
// missing, are refused in Czech and change nothing.
TEST(WholeFile, LinksOnTheWayAreFollowedAsTheKernelFollowsThem)
{
    struct Link {
        const char *name;
        const char *text; // "@" stands for the folder of the case
    };
    const struct {
        const char *what;
        std::vector<const char *> folders;
        std::vector<Link> links;
        const char *earlier; // a file with earlier bytes, or nullptr
        const char *target;  // the name the writer is given
        const char *end;     // the file written; nullptr: refused
        const char *why;     // the reason of a refusal
    } cases[] = {
        {"a link beside its file", {}, {{"odkaz.ini", "Pelvar.ini"}}, "Pelvar.ini", "odkaz.ini", "Pelvar.ini", nullptr},
        {"a link into another folder", {"ini", "real"}, {{"ini/Pelvar.ini", "../real/Pelvar.ini"}}, "real/Pelvar.ini",
         "ini/Pelvar.ini", "real/Pelvar.ini", nullptr},
        {"a link by a full path", {"d"}, {{"plna.txt", "@/d/final.txt"}}, "d/final.txt", "plna.txt", "d/final.txt", nullptr},
        {"a chain whose end is missing", {"e", "d"}, {{"chain.txt", "e/l2"}, {"e/l2", "../d/final.txt"}}, nullptr,
         "chain.txt", "d/final.txt", nullptr},
        {"a \"..\" after a linked folder", {"deep/e", "deep/d2"},
         {{"f", "deep/e"}, {"deep/e/l3", "../d2/y.txt"}, {"x.txt", "f/l3"}}, "deep/d2/y.txt", "x.txt", "deep/d2/y.txt",
         nullptr},
        {"links in a loop", {}, {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}, nullptr, "a.txt", nullptr,
         "odkazy na cestě k němu vedou v kruhu"},
        {"a link to itself", {}, {{"sam.txt", "sam.txt"}}, nullptr, "sam.txt", nullptr,
         "odkazy na cestě k němu vedou v kruhu"},
        {"a link into a folder that is missing", {}, {{"pryc.txt", "nic/soubor.txt"}}, nullptr, "pryc.txt", nullptr,
         "adresář \"@/nic/\" neexistuje"},
    };
    const QByteArray novy("new content");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const auto at = [&root](const char *name) { return root + u'/' + QString::fromUtf8(name); };
        for (const char *folder : c.folders) ASSERT_TRUE(QDir().mkpath(at(folder)));
        if (c.earlier) {
            ASSERT_TRUE(WriteFileBytes(at(c.earlier), "earlier"));
        }
        for (const Link &l : c.links) {
            const QByteArray text = QFile::encodeName(QString::fromUtf8(l.text).replace(u'@', root));
            ASSERT_EQ(::symlink(text.constData(), QFile::encodeName(at(l.name)).constData()), 0) << l.name;
        }
        std::map<QString, QByteArray> expected = FolderEntries(root);
        try {
            WriteFileWhole(at(c.target), novy);
            EXPECT_TRUE(c.end) << "written";
            if (c.end) expected[QString::fromUtf8(c.end)] = novy;
        } catch (const EWholeFileError &e) {
            EXPECT_FALSE(c.end) << e.message().toStdString();
            if (!c.end) {
                const QString why = QString::fromUtf8(c.why).replace(u'@', root);
                EXPECT_TRUE(e.message().endsWith(QString::fromUtf8("nelze zapsat: %1.").arg(why))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(FolderEntries(root), expected);
    }
}

// A writer killed as its new file appears, midway through its bytes or as
// it replaces the target, by a name of letters that a pattern would read
// otherwise ("[1]", "*", "?") and through a chain of links: the target is the
// earlier file or the new one, whole, and every link stays a link. What a
// killed writer left goes once it is old and no writer holds it, by the
// next writer of that name only: a leftover another name's pattern would
// match stays.
TEST(WholeFile, AWriterKilledMidwayLeavesOneWholeFileAndItsLeftoverGoesLater)
{
    const QByteArray earlier = randomBytes(5000, 6);
    const QByteArray novy = randomBytes(8 << 20, 7);
    // How long a whole write takes here, for a kill midway through it.
    qint64 wholeNs = 0;
    {
        QTemporaryDir dir;
        QElapsedTimer clock;
        clock.start();
        WriteFileWhole(dir.filePath(QStringLiteral("mereni")), novy);
        wholeNs = clock.nsecsElapsed();
    }
    const struct {
        const char *name;
        std::function<bool(const QString &)> at; // by the name created or renamed; empty: midway
    } moments[] = {
        {"as the new file appears", [](const QString &name) { return name.contains(QStringLiteral(".neuplny-")); }},
        {"midway through its bytes", {}},
        {"as it replaces the target", [](const QString &name) { return !name.contains(QStringLiteral(".neuplny-")); }},
    };
    const struct {
        const char *name;
        const char *file;     // the file written, in the folder "d"
        bool throughLinks;    // given "chain" -> "e/l2" -> "../d/<file>"
        const char *stranger; // another name's leftover that a pattern of this one matches
    } targets[] = {
        {"a plain name", "zaloha.zip", false, nullptr},
        {"brackets", "F[1].pdf", false, "F1.pdf.neuplny-cizi01"},
        {"a star and a question mark", "*?.txt", false, "a?.txt.neuplny-cizi02"},
        {"through a chain of links", "F[1].pdf", true, "F1.pdf.neuplny-cizi03"},
    };
    const struct utimbuf old {time(nullptr) - 7200, time(nullptr) - 7200};
    for (const auto &t : targets)
        for (const auto &m : moments) {
            SCOPED_TRACE(std::string(t.name) + ", " + m.name);
            QTemporaryDir dir;
            const QString root = dir.path() + QLatin1Char('/');
            const QString folder = root + QStringLiteral("d/");
            const QString name = QString::fromUtf8(t.file);
            const QString file = folder + name;
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("e")));
            QString target = file;
            if (t.throughLinks) {
                target = root + QStringLiteral("chain");
                ASSERT_TRUE(QFile::link(QStringLiteral("e/l2"), target));
                ASSERT_TRUE(QFile::link(QStringLiteral("../d/") + name, root + QStringLiteral("e/l2")));
            }
            QStringList kept{name};
            if (t.stranger) {
                const QString stranger = folder + QString::fromUtf8(t.stranger);
                ASSERT_TRUE(WriteFileBytes(stranger, "cizi"));
                ASSERT_EQ(::utime(QFile::encodeName(stranger).constData(), &old), 0);
                kept << QString::fromUtf8(t.stranger);
            }
            ASSERT_TRUE(WriteFileBytes(file, earlier));
            KillChildAt([&] { WriteFileWhole(target, novy); }, folder, m.at, wholeNs / 2);
            const QByteArray now = FileBytes(file);
            EXPECT_TRUE(now == earlier || now == novy) << now.size();
            if (t.throughLinks) {
                EXPECT_TRUE(QFileInfo(target).isSymLink());
                EXPECT_TRUE(QFileInfo(root + QStringLiteral("e/l2")).isSymLink());
            }
            // Whatever the killed writer left is swept by the next writer of
            // the name once it is an hour old, not before.
            const QStringList left = others(folder, kept);
            for (const QString &l : left) EXPECT_TRUE(l.startsWith(name + QStringLiteral(".neuplny-"))) << l.toStdString();
            WriteFileWhole(target, earlier);
            EXPECT_EQ(others(folder, kept), left);
            for (const QString &l : left) ASSERT_EQ(::utime(QFile::encodeName(folder + l).constData(), &old), 0);
            WriteFileWhole(target, earlier);
            EXPECT_EQ(others(folder, kept), QStringList());
            if (t.stranger) {
                EXPECT_EQ(FileBytes(folder + QString::fromUtf8(t.stranger)), QByteArray("cizi"));
            }
            EXPECT_EQ(FileBytes(file), earlier);
        }
    // One an hour old that a writer still holds stays.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("zaloha.zip"));
    const QString held = target + QStringLiteral(".neuplny-drzen");
    ASSERT_TRUE(WriteFileBytes(held, "held"));
    ASSERT_EQ(::utime(QFile::encodeName(held).constData(), &old), 0);
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    WriteFileWhole(target, earlier);
    EXPECT_TRUE(QFileInfo::exists(held));
    ::close(fd);
}

TEST(WholeFile, SizesReadAsTheMessagesGiveThem)
{
    EXPECT_EQ(FileSizeText(0), QStringLiteral("0 B"));
    EXPECT_EQ(FileSizeText(13289), QString::fromUtf8("13\u00a0289 B"));
    EXPECT_EQ(FileSizeText(1536 * 1024), QStringLiteral("1,5 MB"));
}
