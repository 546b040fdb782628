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

} // namespace
