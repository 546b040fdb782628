/*
 * Copies tables from one database to another and creates new databases, on SQL Server by running a
 * script and for Jet by copying a template file. A copy from a template first empties the
 * destination tables in reverse order, then fills them in the given order, so a list with parent
 * tables first suits foreign keys both ways. The source and destination dialects held by the
 * object steer name quoting, date repair and identity handling. Each table is opened on both sides
 * and handed to a TTableDump; an error stops the run at that table.
 */
#include "AdoUtilsMXKopie.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "DataSet.h"
#include "Field.h"
#include "dbUtilsMX.h"
#include "FileUtilsMX.h"
#include "LocalMaintenance.h"
#include "ProgressHookMX.h"
#include "SysUtilsMX.h"

#include "Exception.h"
#include "Format.h"
#include "StringFunctions.h"
#include "Win1250.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Turns identity inserts on for the life of the object (SQL Server only).
class IdentityInsert {
public:
    // SQL Server refuses explicit values for an identity column unless this setting is on. It
    // belongs to the session, so db must be the connection that does the inserts, and it can be on
    // for one table at a time, so each table needs its own object.
    IdentityInsert(const QString &table, TTypDB typDB, TAdoConnectionMX *db) : m_table(table), m_db(db)
    {
        // The setting is an error for a table without an identity column, hence the check; such
        // tables and other dialects leave m_on false.
        m_on = typDB == tdMSSQL && IsIdentityColumn(table, QStringLiteral("Id"), db);
        if (m_on) ExecSQL(Format(QStringLiteral("SET IDENTITY_INSERT %s ON"), {SqlName(table, typDB)}), db);
    }
    // Must not throw: an exception leaving a destructor ends the program, and this one often runs
    // while a copy error is already on its way.
    ~IdentityInsert()
    {
        if (!m_on) return;
        try {
            ExecSQL(Format(QStringLiteral("SET IDENTITY_INSERT %s OFF"), {SqlName(m_table, tdMSSQL)}), m_db);
        } catch (const Exception &) {
            // the copy's own error is the one to report
        }
    }

private:
    QString m_table;
    TAdoConnectionMX *m_db;
    bool m_on = false;
};
} // namespace

// Day 0 is 1899-12-30, so -1 (1899-12-29) and anything earlier becomes Null. Works on the
// dataset's current record and does nothing unless the copy goes from Jet to SQL Server.
void TCopyDatabase::FixNegativeDates(DataSet &dataSet) const
{
    if (FTypDBSrc != tdMSJet || FTypDBDst != tdMSSQL) return;
    for (int i = 0; i < dataSet.GetFields().Count(); ++i) {
        Field *f = dataSet.GetFields()[i];
        const TFieldType t = f->DataType();
        if ((t == ftDate || t == ftDateTime) && !f->IsNull() && f->AsDateTime() < 0) f->Clear();
    }
}

void TCopyDatabase::CopyTables(const StringArray &TableNames, const StringArray &UserTableNames,
                               const StringArray &FieldDatum, TDateTime dod, TAdoConnectionMX *dbSrc,
                               TAdoConnectionMX *dbDst)
{
    for (int i = 0; i < TableNames.size(); ++i) {
        const QString &table = TableNames[i];
        // Names for progress and error texts only; the SQL uses the real table name.
        const QString shown = UserTableNames.isEmpty() ? table : UserTableNames.value(i);
        // A table the source lacks is skipped without an error, and its destination table is left
        // as it is.
        if (!TableExists(table, dbSrc, FTypDBSrc)) continue;
        try {
            QString filter;
            if (dod > 0 && !FieldDatum.value(i).isEmpty())
                filter = FieldDatum[i] + QLatin1Char('=') + DateToSQL(FTypDBSrc, true, dod);
            // Declared before the datasets, so it is destroyed after them: the setting goes off
            // only once the destination dataset is gone.
            IdentityInsert identity(table, FTypDBDst, dbDst);
            const auto src = OpenQuery(Format(QStringLiteral("select * from %s %s"), {SqlName(table, FTypDBSrc), filter}),
                                       true, true, dbSrc, nullptr);
            const auto dst = OpenQuery(Format(QStringLiteral("select * from %s"), {SqlName(table, FTypDBDst)}), true,
                                       false, dbDst, nullptr);
            TTableDump dump;
            // Runs on each record just before it is posted, the last point where its dates can
            // still be changed.
            dump.BeforePost = [this](DataSet &ds) { FixNegativeDates(ds); };
            dump.ShowProgressBar = spbNoButton;
            dump.UserTableName = shown;
            dump.NazevPoleId.clear(); // every row appended with its own id
            dump.Dump(*src, *dst);
        } catch (Exception &e) {
            // The message is extended in the caught object itself, and the bare throw passes on
            // that same object, so callers still see its original type.
            if (e.message().contains(QLatin1String("identity column"), Qt::CaseInsensitive))
                e.setMessage(e.message() + QStringLiteral("\r\nTable name: ") + shown +
                             QStringLiteral("\r\nAplikujte service pack na MSSQL server. viz "
                                            "https://learn.microsoft.com/sql/t-sql/statements/set-identity-insert-transact-sql"));
            else
                e.setMessage(e.message() + QStringLiteral(" Tabulka: ") + shown);
            throw;
        }
    }
}

void TCopyDatabase::CopyTablesFromSablona(const StringArray &OrderedTableNames, const QString &ConnectionStringSrc,
                                          TAdoConnectionMX *dbDst, TTypDB TypDBDst)
{
    TAdoConnectionMX src;
    src.SetConnectionString(ConnectionStringSrc);
    src.Open();
    // The template is taken to be a Jet database whatever the destination is.
    TCopyDatabase copy(tdMSJet, TypDBDst);
    copy.DeleteTables(OrderedTableNames, true, dbDst);
    // No display names, no date fields and a date of 0: whole tables are copied.
    copy.CopyTables(OrderedTableNames, {}, {}, 0, &src, dbDst);
}

void TCopyDatabase::DeleteTables(const StringArray &OrderedTableNames, bool Otocit, TAdoConnectionMX *db)
{
    const int n = int(OrderedTableNames.size());
    // The cancel button shows, but a half-emptied database is worse than waiting: it is not consulted.
    const std::unique_ptr<TProgressMX> progress = CreateProgressMX(n, QString(), QStringLiteral("Mazání"), true);
    for (int i = 0; i < n; ++i) {
        // With Otocit three tables go in the order 2, 1, 0, so rows that refer to others are
        // deleted before the rows they point to.
        const QString &table = OrderedTableNames[Otocit ? n - 1 - i : i];
        progress->SetText(QStringLiteral("Mažu tabulku") + QStringLiteral(": ") + table);
        // Names are quoted for the destination dialect, so db has to be the destination
        // connection.
        ExecSQL(Format(QStringLiteral("delete from %s "), {SqlName(table, FTypDBDst)}), db);
        progress->Step();
    }
}

// What goes in and comes out depends on the dialect. For SQL Server UlozisteDB is a connection
// string and the result is the same string naming the new database. For Jet it is a folder, joined
// to the file name as it stands and so needing its closing separator, and the result is the file
// path.
QString TCopyDatabase::CreateDatabase(const QString &FileSablona, const QString &FileNazevDB, const QString &UlozisteDB,
                                      TTypDB TypDB)
{
    switch (TypDB) {
    case tdMSSQL: {
        const QString result = SetConnStrValue(UlozisteDB, QStringLiteral("Initial Catalog"), FileNazevDB);
        // An existing database is handed back untouched; the script does not run on it.
        if (DatabaseExists(FileNazevDB, UlozisteDB)) return result;
        const QString name = SqlName(FileNazevDB, tdMSSQL);
        // Runs through UlozisteDB, since the connection string in result names a database that
        // does not exist yet.
        ExecSQL(Format(QStringLiteral("CREATE DATABASE %s"), {name}), nullptr, 0, UlozisteDB);
        // By default the logical data file carries the database's name, so one argument fills both
        // places. "%%" yields a single percent sign.
        ExecSQL(Format(QStringLiteral("ALTER DATABASE %0:s MODIFY FILE (NAME = %0:s, FILEGROWTH = 10%%)"),
                       {name}),
                nullptr, 0, UlozisteDB);
        TAdoConnectionMX db;
        db.SetConnectionString(result);
        db.Open();
        QFile script(ToInternalPath(FileSablona));
        if (!script.open(QIODevice::ReadOnly))
            throw EInOutError(Format(QStringLiteral("Soubor neexistuje: %s"), {FileSablona}));
        // The pieces share one connection, so session settings made by one piece still hold for
        // the next.
        for (const QString &piece : SplitSqlBatch(FromWin1250(script.readAll()))) ExecSQL(piece, &db);
        ExecSQL(QStringLiteral("SET QUOTED_IDENTIFIER ON"), &db);
        ExecSQL(Format(QStringLiteral("Alter database %s SET AUTO_SHRINK ON"), {name}), &db);
        // Changes the default for columns created later; columns the script has made keep their
        // collation.
        ExecSQL(Format(QStringLiteral("ALTER DATABASE %s COLLATE %s"),
                       {name, QStringLiteral("SQL_Latin1_General_CP1250_CI_AS")}),
                &db);
        return result;
    }
    case tdMSJet: {
        const QString path = ToInternalPath(UlozisteDB + FileNazevDB);
        // Must come before the journal removal: the journal of an existing database may hold
        // changes it still needs.
        MX_ASSERT(!QFileInfo::exists(path));
        // A journal left where no database is would be rolled back into the copy.
        MX_ASSERT(RemoveLocalJournalFiles(path));
        MX_ASSERT(QFile::copy(ToInternalPath(FileSablona), path));
        // A read-only template must not make a read-only database.
        MX_ASSERT(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner));
        return path;
    }
    default: RaiseUnexpected(QStringLiteral("TCopyDatabase.CreateDatabase"));
    }
}
