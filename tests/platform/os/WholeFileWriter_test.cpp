// A file written over an earlier one: whole or not at all, on a disk that
// fills, a write that fails or is lost at any byte, a check that refuses, a
// writer killed midway.
#include "WholeFileWriter.h"

#include "FileBytes.h"
#include "KilledChild.h"
#include "SmallDisk.h"
#include "WriteFault.h"

#include <QDir>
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

// A writer killed as its new file appears or as it replaces the target:
// the target is the earlier file or the new one, whole. What a killed
// writer left goes once it is old and no writer holds it.
TEST(WholeFile, AWriterKilledMidwayLeavesOneWholeFileAndItsLeftoverGoesLater)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString target = folder + QStringLiteral("zaloha.zip");
    const QByteArray earlier = randomBytes(5000, 6);
    const QByteArray novy = randomBytes(8 << 20, 7);
    const struct {
        const char *name;
        std::function<bool(const QString &)> at;
    } moments[] = {
        {"as the new file appears", [](const QString &name) { return name.contains(QStringLiteral(".neuplny-")); }},
        {"as it replaces the target", [](const QString &name) { return name == QStringLiteral("zaloha.zip"); }},
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(WriteFileBytes(target, earlier));
        KillChildAt([&] { WriteFileWhole(target, novy); }, folder, m.at);
        const QByteArray now = FileBytes(target);
        EXPECT_TRUE(now == earlier || now == novy) << now.size();
        // Whatever the killed writer left is swept by the next writer of the
        // target once it is an hour old, not before.
        const QStringList left = others(folder, {QStringLiteral("zaloha.zip")});
        for (const QString &name : left) EXPECT_TRUE(name.startsWith(QStringLiteral("zaloha.zip.neuplny-")));
        WriteFileWhole(target, earlier);
        EXPECT_EQ(others(folder, {QStringLiteral("zaloha.zip")}), left);
        for (const QString &name : left) {
            const struct utimbuf old {time(nullptr) - 7200, time(nullptr) - 7200};
            ASSERT_EQ(::utime(QFile::encodeName(folder + name).constData(), &old), 0);
        }
        WriteFileWhole(target, earlier);
        EXPECT_EQ(others(folder, {QStringLiteral("zaloha.zip")}), QStringList());
    }
    // One an hour old that a writer still holds stays.
    const QString held = target + QStringLiteral(".neuplny-drzen");
    ASSERT_TRUE(WriteFileBytes(held, "held"));
    const struct utimbuf old {time(nullptr) - 7200, time(nullptr) - 7200};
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
