// What the start does with the product database's file and the files beside
// it after an unclean end, as the user meets it: a sound file is only
// compacted, a journal a killed instance left is settled by the engine, and
// a link at the database's name stays a link to the data it names.

#include "StartFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "SqliteConnection.h"
#include "uUrServiceWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // Starts the program and returns the texts shown meanwhile.
    QStringList start()
    {
        const qsizetype asked = dialogs->requests().size();
        for (int i = 0; i < 4; ++i) dialogs->push(ScriptedAnswer::Press(0));
        InitAplikace(nullptr);
        QStringList shown;
        for (const DialogRequest &r : dialogs->requests().mid(asked)) shown << r.text;
        return shown;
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

} // namespace
