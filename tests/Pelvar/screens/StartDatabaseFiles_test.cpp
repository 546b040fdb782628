// What the start does with the product database's file and the files beside
// it, as the user meets it: after an unclean end a sound file is only
// compacted and a journal a killed instance left is settled by the engine; a
// link at the database's name stays a link to the data it names; and with no
// database at the name, a file beside it that holds the data comes back,
// while files without a row are set aside only on one question.

#include "StartFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LockedPaths.h"
#include "Screenshot.h"
#include "SqliteConnection.h"
#include "uUrServiceWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartDatabaseFiles : public StartFixture {
protected:
    QString data() const { return root + QStringLiteral("Data/"); }
    QString pvr() const { return data() + QStringLiteral("Pvr_01_0001.mdb"); }
    // The files beside the database whose names begin so.
    QStringList beside(const QString &pattern) const
    {
        return QDir(data()).entryList({QStringLiteral("Pvr_01_0001.mdb") + pattern}, QDir::Files | QDir::System);
    }
    // The first start makes the database; it ends leaving this user's lock
    // file name, which an unclean end leaves behind.
    QString firstStart()
    {
        InitAplikace(nullptr);
        EXPECT_NE(TabPvr(), nullptr) << otazky();
        const QString lock = UrServiceWrapper()->OwnLockFileName();
        UkonciAplikaci();
        return lock;
    }
    static void uncleanEnd(const QString &lock) { QFile(lock).open(QIODevice::WriteOnly); }
};

// Blobs ending in zeros as written (a bitmap's black band, a zero-filled
// attachment) are content: after each of two unclean ends the start only
// compacts the file, keeps no copy of it and shows no account.
TEST_F(StartDatabaseFiles, AfterUncleanEndsASoundFileWithBlobsEndingInZerosIsOnlyCompacted)
{
    const QString lock = firstStart();
    {
        SqliteConnection c;
        c.open({pvr()});
        c.executeNative(QStringLiteral(
            "CREATE TABLE Foto (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nazev TEXT, Data BLOB);"
            "INSERT INTO Foto (Nazev, Data) VALUES ('pás', CAST(randomblob(2000) || zeroblob(3650) AS BLOB)), "
            "('příloha', zeroblob(4100))"));
    }
    const QMap<qint64, QString> foto = TableRows(pvr(), QStringLiteral("Foto"));
    ASSERT_EQ(foto.size(), 2);
    for (int end = 1; end <= 2; ++end) {
        SCOPED_TRACE(end);
        uncleanEnd(lock);
        const QStringList shown = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        EXPECT_EQ(logText().count(QStringLiteral("Úspěšně proběhl repair databáze Pvr_01_0001.mdb")), end) << logText().toStdString();
        EXPECT_EQ(shown.filter(QStringLiteral("Program dokončil")), QStringList());
        EXPECT_EQ(beside(QStringLiteral(".*")), QStringList());
        EXPECT_EQ(TableRows(pvr(), QStringLiteral("Foto")), foto);
    }
}

// A journal an instance left when it was killed before any page of its
// transaction reached the file (SQLite has not yet marked it as one to roll
// back), or an empty one: with that instance's lock file the start settles
// it through the engine and compacts the file, never reporting it as being
// written, and no journal is left for the next start.
TEST_F(StartDatabaseFiles, AJournalAKilledInstanceLeftIsSettledBeforeTheCheck)
{
    const QString lock = firstStart();
    const QString journal = pvr() + QStringLiteral("-journal");
    const QMap<qint64, QString> log = TableRows(pvr(), QStringLiteral("Log"));
    struct Case {
        const char *what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"killed within its transaction",
         [&] {
             const pid_t child = ::fork();
             if (child == 0) {
                 SqliteConnection c;
                 c.open({pvr()});
                 c.executeNative(QStringLiteral(
                     "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                     "INSERT INTO Log (KodUziv, TypTab, IdRec, Zmena) SELECT 'adm', 7, i, 'Změna' FROM n"));
                 ::raise(SIGKILL);
             }
             int status = 0;
             ::waitpid(child, &status, 0);
             ASSERT_TRUE(WIFSIGNALED(status));
         }},
        {"an empty journal", [&] { ASSERT_TRUE(WriteFileBytes(journal, QByteArray())); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = FileBytes(pvr());
        c.leave();
        ASSERT_TRUE(QFileInfo::exists(journal));
        ASSERT_EQ(FileBytes(journal).left(1), QByteArray(FileBytes(journal).isEmpty() ? 0 : 1, '\0'));
        ASSERT_EQ(FileBytes(pvr()), before);
        uncleanEnd(lock);
        start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        // What this start logged.
        const QString said = logText().section(QStringLiteral("startuje."), -1);
        EXPECT_FALSE(said.contains(QStringLiteral("se nezdařil"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Úspěšně proběhl repair databáze Pvr_01_0001.mdb"))) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(TableRows(pvr(), QStringLiteral("Log")), log);
    }
}

// The database's name is a symbolic link to a file on another disk (a
// synchronised folder): after an unclean end the start's compact, and the
// repair of a damaged leaf, write their copy beside that file and put it in
// that file's place. The name stays the link, the kept original lies beside
// the file, and what the program writes afterwards reaches the linked file.
TEST_F(StartDatabaseFiles, ALinkAtTheDatabasesNameStaysALinkToTheFileItNames)
{
    const QString lock = firstStart();
    addPlants(600);
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const QString linked = disk.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    ASSERT_TRUE(QFile::rename(pvr(), linked));
    ASSERT_TRUE(QFile::link(linked, pvr()));
    const QMap<qint64, QString> plants = TableRows(linked, QStringLiteral("Vyrobny"));
    ASSERT_EQ(plants.size(), 600);
    struct Case {
        const char *what;
        bool damaged;
    };
    for (const Case &c : {Case{"a sound file", false}, Case{"a leaf of plants damaged", true}}) {
        SCOPED_TRACE(c.what);
        QMap<qint64, QString> expected = TableRows(linked, QStringLiteral("Vyrobny"));
        if (c.damaged) {
            const QList<int> leaves = DatabasePages(linked, QStringLiteral("Vyrobny"), QStringLiteral("leaf"));
            DamagePage(linked, leaves.value(leaves.size() / 2));
            expected = RowsReadableOneByOne(linked, QStringLiteral("Vyrobny"), 700);
            ASSERT_LT(expected.size(), plants.size());
        }
        const QByteArray before = FileBytes(linked);
        uncleanEnd(lock);
        start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('Nová', '%1')").arg(QString::fromLatin1(c.what)),
                TabPvr()->GetPripojeni().dbServer);
        UkonciAplikaci();
        EXPECT_TRUE(logText().section(QStringLiteral("startuje."), -1).contains(
            QStringLiteral("Úspěšně proběhl repair databáze Pvr_01_0001.mdb")))
            << logText().toStdString();
        EXPECT_EQ(QFileInfo(pvr()).symLinkTarget(), linked);
        EXPECT_EQ(beside(QStringLiteral(".*")), QStringList());
        QMap<qint64, QString> now = TableRows(linked, QStringLiteral("Vyrobny"));
        ASSERT_FALSE(now.isEmpty());
        EXPECT_TRUE(now.last().contains(QString::fromLatin1(c.what))) << now.last().toStdString();
        now.remove(now.lastKey());
        EXPECT_EQ(RowsMissing(expected, now), QString());
        const QStringList kept =
            QDir(disk.path()).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
        if (c.damaged) {
            ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
            EXPECT_EQ(FileBytes(disk.filePath(kept[0])), before);
        } else {
            EXPECT_EQ(kept, QStringList());
        }
    }
}

// The database's name is a link into a folder the program may not write:
// after an unclean end the start cannot write the compacted copy there and
// says so whole, the reason after the long paths included, as the log has
// it; the file stays as it was.
TEST_F(StartDatabaseFiles, ALinkIntoAFolderThatCannotBeWrittenIsReportedWithItsWholeReason)
{
    const QString lock = firstStart();
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    // Long names, as a synchronised folder has them.
    const QString folder = disk.filePath(QStringLiteral("Sdilene dokumenty kancelare/Elektrarny a vyrobny/"
                                                        "Databaze programu Pelvar"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString linked = folder + QStringLiteral("/Pvr_01_0001.mdb");
    ASSERT_TRUE(QFile::rename(pvr(), linked));
    ASSERT_TRUE(QFile::link(linked, pvr()));
    const QByteArray before = FileBytes(linked);
    uncleanEnd(lock);
    QStringList shown;
    {
        LockedFolder locked(folder);
        if (!locked.locked()) GTEST_SKIP() << "the folder cannot be made unwritable here";
        // Each message seen, the failed repair's looked at, and confirmed.
        const qsizetype asked = dialogs->requests().size();
        for (int i = 0; i < 4; ++i)
            dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
                if (dialogs->requests().constLast().text.contains(QStringLiteral("se nezdařil")))
                    SaveScreenshot(d, "OdkazDoSlozkyBezZapisu");
                d.findChild<QPushButton *>()->click();
            }));
        InitAplikace(nullptr);
        for (const DialogRequest &r : dialogs->requests().mid(asked)) shown << r.text;
        if (TabPvr()) UkonciAplikaci();
    }
    const QString reason = QStringLiteral("Do složky %1 nelze zapisovat, proto program vedle souboru nemůže vytvořit "
                                          "jeho opravenou kopii; databáze zůstala, jak byla.")
                               .arg(folder);
    const QStringList message = shown.filter(QStringLiteral("se nezdařil"));
    ASSERT_EQ(message.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_GT(message[0].size(), 200);
    EXPECT_TRUE(message[0].startsWith(QStringLiteral("Repair databáze \"Pvr_01_0001.mdb\" se nezdařil.")))
        << message[0].toStdString();
    EXPECT_TRUE(message[0].endsWith(reason)) << message[0].toStdString();
    EXPECT_TRUE(logText().contains(reason)) << logText().toStdString();
    EXPECT_EQ(FileBytes(linked), before);
    EXPECT_EQ(QFileInfo(pvr()).symLinkTarget(), linked);
}

// The links on the way resolved as the kernel resolves them: the program
// folder's "Data" a link to "real/firma", and the database in it a link to
// "../shared/…", which the kernel takes from "real/firma" (so
// "real/shared/…"), never from the text of the path ("shared/…", another
// company's database). After an unclean end the start's compact, and the
// repair of a damaged leaf, work on the file the kernel opens; the other
// stays as it was, byte for byte.
TEST_F(StartDatabaseFiles, LinksOnTheWayAreFollowedAsTheKernelFollowsThem)
{
    const QString lock = firstStart();
    addPlants(600);
    const QString real = root + QStringLiteral("real/firma");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("real/shared")));
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("Data"), real));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/firma"), root + QStringLiteral("Data")));
    const QString opened = root + QStringLiteral("real/shared/Pvr_01_0001.mdb");
    ASSERT_TRUE(QFile::rename(real + QStringLiteral("/Pvr_01_0001.mdb"), opened));
    ASSERT_TRUE(QFile::link(QStringLiteral("../shared/Pvr_01_0001.mdb"), real + QStringLiteral("/Pvr_01_0001.mdb")));
    // Where the text of the path leads: another company's database.
    const QString byText = root + QStringLiteral("shared/Pvr_01_0001.mdb");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("shared")));
    ASSERT_TRUE(QFile::copy(opened, byText));
    {
        SqliteConnection c;
        c.open({byText});
        c.executeNative(QStringLiteral("UPDATE Vyrobny SET Nazev = 'Jiná firma'"));
    }
    const QByteArray other = FileBytes(byText);
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        QMap<qint64, QString> expected = TableRows(opened, QStringLiteral("Vyrobny"));
        if (damaged) {
            const QList<int> leaves = DatabasePages(opened, QStringLiteral("Vyrobny"), QStringLiteral("leaf"));
            DamagePage(opened, leaves.value(leaves.size() / 2));
            expected = RowsReadableOneByOne(opened, QStringLiteral("Vyrobny"), 700);
        }
        uncleanEnd(lock);
        start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        EXPECT_TRUE(logText().section(QStringLiteral("startuje."), -1).contains(
            QStringLiteral("Úspěšně proběhl repair databáze Pvr_01_0001.mdb")))
            << logText().toStdString();
        EXPECT_EQ(FileBytes(byText), other);
        EXPECT_EQ(QDir(root + QStringLiteral("shared")).entryList(QDir::Files), QStringList{QStringLiteral("Pvr_01_0001.mdb")});
        EXPECT_TRUE(QFileInfo(real + QStringLiteral("/Pvr_01_0001.mdb")).isSymLink());
        EXPECT_EQ(RowsMissing(expected, TableRows(opened, QStringLiteral("Vyrobny"))), QString());
        const QStringList kept = QDir(root + QStringLiteral("real/shared"))
                                     .entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
        EXPECT_EQ(kept.size(), damaged ? 2 : 0) << kept.join(u' ').toStdString();
    }
}

// No database at the name, and beside it a file at one of the start's own
// names that holds its data, whatever its first bytes say: the kept original
// of a repair killed after it moved the original (its copy since removed)
// with its first sector zeroed, or a file the start once set aside. The start
// brings it back and repairs it, never beginning with a new, empty database.
TEST_F(StartDatabaseFiles, AFileBesideTheNameThatHoldsTheDataComesBackRatherThanANewDatabase)
{
    firstStart();
    addPlants(600);
    const QMap<qint64, QString> plants = TableRows(pvr(), QStringLiteral("Vyrobny"));
    const QByteArray sound = FileBytes(pvr());
    struct Case {
        const char *what;
        std::function<QMap<qint64, QString>()> leave; // the rows the start brings back
        QString said;                                 // the start of a message shown
    };
    const Case cases[] = {
        {"the kept original with its first sector zeroed",
         [&] {
             const QList<int> leaves = DatabasePages(pvr(), QStringLiteral("Vyrobny"), QStringLiteral("leaf"));
             DamagePage(pvr(), leaves.value(leaves.size() / 2));
             const QMap<qint64, QString> readable = RowsReadableOneByOne(pvr(), QStringLiteral("Vyrobny"), 700);
             const TJetRepairResult oprava = RepairJetDatabase(pvr());
             EXPECT_TRUE(oprava.AccountWritten);
             QFile::remove(pvr());
             QByteArray kept = FileBytes(oprava.DamagedCopy);
             kept.replace(0, 512, QByteArray(512, '\0'));
             EXPECT_TRUE(WriteFileBytes(oprava.DamagedCopy, kept));
             return readable;
         },
         QStringLiteral("Program dokončil úspěšně opravu databáze")},
        {"a file set aside alone",
         [&] {
             EXPECT_TRUE(QFile::rename(pvr(), pvr() + QStringLiteral(".prerusena-2026-01-05-0800")));
             return plants;
         },
         QStringLiteral("Databáze %1 chyběla. Na její místo se vrátil soubor %1.prerusena-2026-01-05-0800, který "
                        "program dříve odložil")
             .arg(pvr())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : beside(QStringLiteral("*"))) QFile::remove(data() + name);
        ASSERT_TRUE(WriteFileBytes(pvr(), sound));
        const QMap<qint64, QString> rows = c.leave();
        ASSERT_FALSE(QFileInfo::exists(pvr()));
        const QStringList shown = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        const QString said = logText().section(QStringLiteral("startuje."), -1);
        EXPECT_FALSE(said.contains(QStringLiteral("Vytvořena nová databáze"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("z verze -1"))) << said.toStdString();
        EXPECT_EQ(RowsMissing(rows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString());
        EXPECT_EQ(shown.filter(c.said).size(), 1) << shown.join(u'\n').toStdString();
        // Said once.
        EXPECT_EQ(start(), QStringList());
        UkonciAplikaci();
    }
}

// No database at the name, and the only file beside it that may hold its
// data holds no row (an older run's .tmp of other bytes): the start asks, as
// for an empty database. Answered yes, the file is kept aside under a dated
// name and a new database begins; answered no, the start ends with a message
// and the file stays as it was.
TEST_F(StartDatabaseFiles, FilesWithoutARowAreSetAsideOnlyOnOneQuestion)
{
    const QString lock = firstStart();
    const QString tmp = pvr() + QStringLiteral(".tmp");
    const QByteArray random = QByteArray(9000, 'x');
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        for (const QString &name : beside(QStringLiteral("*"))) QFile::remove(data() + name);
        QFile::remove(pvr());
        ASSERT_TRUE(WriteFileBytes(tmp, random));
        const QStringList shown = start({answer, 0, 0, 0});
        const QString question = QStringLiteral("Databáze %1 chybí. Vedle ní leží soubory, které mohou patřit k ní, ale "
                                                "žádný z nich neobsahuje čitelné řádky: %2.")
                                     .arg(pvr(), tmp);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown[0].startsWith(question)) << shown.join(u'\n').toStdString();
        if (answer == 1) {
            EXPECT_EQ(TabPvr(), nullptr);
            EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Databáze %1 chybí a soubory vedle ní").arg(pvr())))
                << shown.join(u'\n').toStdString();
            EXPECT_EQ(FileBytes(tmp), random);
            EXPECT_FALSE(QFileInfo::exists(pvr()));
        } else {
            ASSERT_NE(TabPvr(), nullptr) << otazky();
            const QStringList aside = beside(QStringLiteral(".tmp-*"));
            ASSERT_EQ(aside.size(), 1) << beside(QStringLiteral("*")).join(u' ').toStdString();
            EXPECT_EQ(FileBytes(data() + aside[0]), random);
            EXPECT_TRUE(logText().contains(QStringLiteral("Vytvořena nová databáze ") + pvr()));
        }
        if (TabPvr() || TLogMX::exists()) UkonciAplikaci();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

} // namespace
