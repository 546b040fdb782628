// Maintenance routines on real local database files.

#include "AdoUtilsMXUdrzba.h"
#include "CoreServices.h"
#include "LocalDbFixture.h"

#include "Exception.h"
#include "LogMX.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &file, const QByteArray &data)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Keeps what is written instead of writing a file.
class CapturedLog : public TLogMX {
public:
    void Write(TLogSeverity severity, const QString &text, bool showDialog, bool) override
    {
        lines << QStringLiteral("%1%2 %3").arg(int(severity)).arg(showDialog ? "!" : "").arg(text);
    }
    QStringList lines;
};

class Maintenance : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        exec(QStringLiteral("CREATE TABLE Fak (Id integer identity PRIMARY KEY, Text VarChar(200), Castka Double)"));
        db.BeginTrans(QStringLiteral("fill"));
        for (int i = 1; i <= 3000; ++i)
            exec(QStringLiteral("INSERT INTO Fak (Text, Castka) VALUES ('%1', %2)")
                     .arg(QString(150, QChar(u'a' + i % 26)))
                     .arg(i));
        db.CommitTrans();
        exec(QStringLiteral("DELETE FROM Fak WHERE Id > 2000"));
        db.Close();
    }
    QString tmp() const { return file() + QStringLiteral(".tmp"); }
    int rowsIn(const QString &fileName)
    {
        TAdoConnectionMX c;
        c.SetConnectionString(connStr(fileName));
        c.Open();
        return value(QStringLiteral("select count(*) from Fak"), &c).toInt();
    }
    CapturedLog log;
};

TEST_F(Maintenance, CompactKeepsDataAndIdsAndLeavesNoTmp)
{
    const qint64 before = QFileInfo(file()).size();
    CompactJetDatabase(file());
    EXPECT_FALSE(QFileInfo::exists(tmp()));
    EXPECT_LT(QFileInfo(file()).size(), before);
    EXPECT_EQ(rowsIn(file()), 2000);
    db.Open();
    exec(QStringLiteral("INSERT INTO Fak (Text) VALUES ('new')"));
    EXPECT_EQ(value(QStringLiteral("select Id from Fak where Text = 'new'")).toInt(), 3001); // ids are not reused
}

TEST_F(Maintenance, CompactRefusedWhileTmpExists)
{
    writeAll(tmp(), "left over");
    const QByteArray original = fileBytes(file());
    try {
        CompactJetDatabase(file());
        FAIL() << "compacted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Odstraňte soubor: \"%1\".").arg(tmp()));
    }
    EXPECT_EQ(fileBytes(file()), original);
    EXPECT_EQ(fileBytes(tmp()), QByteArray("left over"));
}

TEST_F(Maintenance, FailedCompactPutsTheOriginalBack)
{
    // Not a database at all: nothing can be copied from it.
    const QByteArray garbage(8192, 'x');
    writeAll(file(), garbage);
    EXPECT_THROW(CompactJetDatabase(file()), Exception);
    EXPECT_EQ(fileBytes(file()), garbage);
    EXPECT_FALSE(QFileInfo::exists(tmp()));

    QFile::remove(file());
    try {
        CompactJetDatabase(file());
        FAIL() << "compacted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Soubor neexistuje: %1").arg(file()));
    }
}

TEST_F(Maintenance, TmpAloneIsCompactedBack)
{
    ASSERT_TRUE(QFile::rename(file(), tmp()));
    CompactJetDatabase(file());
    EXPECT_FALSE(QFileInfo::exists(tmp()));
    EXPECT_EQ(rowsIn(file()), 2000);
}

TEST_F(Maintenance, OpenRepairsADamagedFile)
{
    const QByteArray whole = fileBytes(file());
    writeAll(file(), whole.left(whole.size() * 2 / 3)); // the last third of the pages lost
    OpenDatabaseRepair(&db, tdMSJet, &log);
    ASSERT_TRUE(db.Connected());
    const int kept = value(QStringLiteral("select count(*) from Fak")).toInt();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 2000);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak where Castka <> Id")).toInt(), 0);
    exec(QStringLiteral("INSERT INTO Fak (Text) VALUES ('after repair')"));
    EXPECT_FALSE(QFileInfo::exists(tmp()));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("1! Databáze %1 je pravděpodobně porušena. Program se ji nyní "
                                                       "pokusí opravit. \r\nPoruchu databáze")
                                            .arg(file())));
    EXPECT_EQ(log.lines[1], QStringLiteral("4! Program dokončil úspěšně opravu databáze"));
}

TEST_F(Maintenance, OpenFindsTheFileOrRefuses)
{
    ASSERT_TRUE(QFile::rename(file(), tmp()));
    OpenDatabaseRepair(&db, tdMSJet, &log);
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(QFileInfo::exists(file()));
    EXPECT_FALSE(QFileInfo::exists(tmp()));
    EXPECT_TRUE(log.lines.isEmpty());
    db.Close();

    QFile(file()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    try {
        OpenDatabaseRepair(&db, tdMSJet, &log);
        FAIL() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Databáze %1 má nastavený atribut souboru pouze ke čtení").arg(file()));
    }
    EXPECT_FALSE(db.Connected());

    QFile::remove(file());
    try {
        OpenDatabaseRepair(&db, tdMSJet, &log);
        FAIL() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Databázový soubor \"%1\" nebyl nalezen").arg(file()));
    }
    EXPECT_THROW(OpenDatabaseRepair(&db, tdMSJet, nullptr), EAssertionFailed);
}

TEST_F(Maintenance, HeldExclusivelyIsNotAvailable)
{
    const QString cs = connStr(file());
    EXPECT_FALSE(IsDatabaseSingleUser(cs, tdMSJet));
    EXPECT_TRUE(IsDatabaseAvailable(cs, tdMSJet));
    {
        TAdoConnectionMX exclusive;
        exclusive.SetConnectionString(cs + QStringLiteral("Mode=Share Exclusive;"));
        exclusive.Open();
        EXPECT_TRUE(IsDatabaseSingleUser(cs, tdMSJet));
        EXPECT_FALSE(IsDatabaseAvailable(cs, tdMSJet));
    }
    EXPECT_TRUE(IsDatabaseAvailable(cs, tdMSJet));
    EXPECT_THROW(IsDatabaseSingleUser(cs, tdNull), Exception);

    // A missing file is free, and the probe leaves it missing for the repair to bring back.
    ASSERT_TRUE(QFile::rename(file(), tmp()));
    EXPECT_TRUE(IsDatabaseAvailable(cs, tdMSJet));
    EXPECT_FALSE(QFileInfo::exists(file()));
    OpenDatabaseRepair(&db, tdMSJet, &log);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 2000);
}

TEST_F(Maintenance, RosterComesFromTheInstalledHook)
{
    const QString cs = connStr(file());
    StringArray users;
    EXPECT_THROW(GetOtherJetUsers(cs, users), Exception); // nothing installed yet

    const QString me = QSysInfo::machineHostName();
    QString asked;
    QList<TJetRosterEntry> roster{{me, QStringLiteral("Admin")}};
    ScopedServices<TCoreServices> services;
    services->jetUserRoster = [&](const QString &f) {
        asked = f;
        return roster;
    };
    GetOtherJetUsers(cs, users);
    EXPECT_TRUE(users.isEmpty());
    EXPECT_EQ(asked, file());
    EXPECT_EQ(GetJetUserCountByConnStr(cs), 1);
    EXPECT_TRUE(IsDatabaseInUse(cs, tdMSJet));

    roster << TJetRosterEntry{me, QStringLiteral("Admin")} << TJetRosterEntry{QStringLiteral("PC2\0\0"), QStringLiteral("Admin")};
    GetOtherJetUsers(cs, users);
    EXPECT_EQ(users, (StringArray{me + QStringLiteral("\\Admin"), QStringLiteral("PC2\\Admin")}));
    db.Open();
    StringArray computers, logins;
    EXPECT_EQ(GetJetUserRoster(&db, computers, logins), 3);
    EXPECT_EQ(logins, (StringArray{QStringLiteral("Admin"), QStringLiteral("Admin"), QStringLiteral("Admin")}));

    roster.clear();
    EXPECT_FALSE(IsDatabaseInUse(cs, tdMSJet));
}

TEST_F(Maintenance, ChangesOfOtherConnectionsAreSeen)
{
    db.Open();
    TAdoConnectionMX other;
    other.SetConnectionString(connStr(file()));
    other.Open();
    exec(QStringLiteral("DELETE FROM Fak WHERE Id > 10"), &other);
    // Nothing to refresh: each read outside a transaction sees what other connections committed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 10);
}

} // namespace
