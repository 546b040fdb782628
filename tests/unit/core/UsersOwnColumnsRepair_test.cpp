// A user's file whose invoices have a column of the user's own and NULLs in
// a column the program declares NOT NULL (written under a declaration
// without it), repaired as the start repairs a damaged file: every invoice
// stays as it was stored, and the account shown names the column and the
// NULLs.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "DamagedDatabase.h"
#include "SoundDatabase.h"

#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(UsersOwnColumnsRepair, TheInvoicesAreKeptAndTheAccountNamesWhatDiffers)
{
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    ASSERT_TRUE(QFile::copy(db.path(), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    {
        SqliteConnection c;
        c.open({file});
        // The invoices' table as another declaration left it: DodavkaNT without NOT NULL.
        SqliteCursor version = c.queryNative(QStringLiteral("PRAGMA schema_version"));
        ASSERT_TRUE(version.next());
        const qint64 schemaVersion = version.value(0).toLongLong();
        c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
        c.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = replace(sql, 'DodavkaNT CURRENCY NOT NULL', "
                                       "'DodavkaNT CURRENCY') WHERE name = 'Fak'"));
        c.executeNative(QStringLiteral("PRAGMA schema_version = %1").arg(schemaVersion + 1));
        c.executeNative(QStringLiteral("PRAGMA writable_schema = OFF"));
        c.executeNative(QStringLiteral("ALTER TABLE Fak ADD COLUMN MojePole VARCHAR(30)"));
        c.executeNative(QStringLiteral("UPDATE Fak SET MojePole = 'Moje ' || Id WHERE Id % 2 = 0"));
        c.executeNative(QStringLiteral("UPDATE Fak SET DodavkaNT = NULL WHERE Id % 5 = 0"));
    }
    const QMap<qint64, QString> invoices = TableRows(file, QStringLiteral("Fak"));
    ASSERT_GT(invoices.size(), 100);
    // A leaf of the addresses overwritten: the file is salvaged.
    const QList<int> addresses = DatabasePages(file, QStringLiteral("Adr"), QStringLiteral("leaf"));
    ASSERT_GT(addresses.size(), 1);
    DamagePage(file, addresses.first());

    TJetRepairOptions options;
    options.referenceDatabase = [&db] { return db.reference(); };
    CapturedLog log;
    const TJetRepairResult result = RepairJetDatabase(file, options, &log);
    ASSERT_TRUE(result.Compact.salvaged);
    EXPECT_EQ(RowsMissing(invoices, TableRows(file, QStringLiteral("Fak"))).toStdString(), "");
    const QString text = JetRepairText(result);
    EXPECT_TRUE(text.contains(QStringLiteral("Sloupce, které program nezná, zůstaly v opravené databázi se svými hodnotami "
                                             "(tabulka: sloupce):\r\nFak: MojePole")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Řádky bez hodnoty ve sloupcích, v nichž ji program vyžaduje, zůstaly v "
                                             "opravené databázi tak, jak byly zapsané (tabulka: sloupce):\r\nFak: DodavkaNT")))
        << text.toStdString();
    // The repaired file passes the engine's full check, and a new invoice can be written.
    SqliteConnection c;
    c.open({file});
    SqliteCursor check = c.queryNative(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString().toStdString(), "ok");
    c.executeNative(QStringLiteral("INSERT INTO Fak (mesic, rok, MojePole) VALUES (1, 2026, 'Nová')"));
    EXPECT_GT(c.lastInsertId(), invoices.lastKey());
}

} // namespace
