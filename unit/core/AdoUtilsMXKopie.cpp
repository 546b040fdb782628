#include "AdoUtilsMXKopie.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "FileUtilsMX.h"
#include "ProgressHookMX.h"
#include "SysUtilsMX.h"

#include "Exception.h"
#include "Format.h"
#include "StringFunctions.h"
#include "Win1250.h"

#include <QFile>
#include <QFileInfo>

void TCopyDatabase::DeleteTables(const StringArray &OrderedTableNames, bool Otocit, TAdoConnectionMX *db)
{
    const int n = int(OrderedTableNames.size());
    // The cancel button shows, but a half-emptied database is worse than waiting: it is not consulted.
    const std::unique_ptr<TProgressMX> progress = CreateProgressMX(n, QString(), QStringLiteral("Mazání"), true);
    for (int i = 0; i < n; ++i) {
        const QString &table = OrderedTableNames[Otocit ? n - 1 - i : i];
        progress->SetText(QStringLiteral("Mažu tabulku") + QStringLiteral(": ") + table);
        ExecSQL(Format(QStringLiteral("delete from %s "), {SqlName(table, FTypDBDst)}), db);
        progress->Step();
    }
}

QString TCopyDatabase::CreateDatabase(const QString &FileSablona, const QString &FileNazevDB, const QString &UlozisteDB,
                                      TTypDB TypDB)
{
    switch (TypDB) {
    case tdMSSQL: {
        const QString result = SetConnStrValue(UlozisteDB, QStringLiteral("Initial Catalog"), FileNazevDB);
        if (DatabaseExists(FileNazevDB, UlozisteDB)) return result;
        const QString name = SqlName(FileNazevDB, tdMSSQL);
        ExecSQL(Format(QStringLiteral("CREATE DATABASE %s"), {name}), nullptr, 0, UlozisteDB);
        ExecSQL(Format(QStringLiteral("ALTER DATABASE %0:s MODIFY FILE (NAME = %1:s, FILEGROWTH = 10%%)"),
                       {name, QuotedStr(FileNazevDB)}),
                nullptr, 0, UlozisteDB);
        TAdoConnectionMX db;
        db.SetConnectionString(result);
        db.Open();
        QFile script(ToInternalPath(FileSablona));
        if (!script.open(QIODevice::ReadOnly))
            throw EInOutError(Format(QStringLiteral("Soubor neexistuje: %s"), {FileSablona}));
        for (const QString &piece : SplitSqlBatch(FromWin1250(script.readAll()))) ExecSQL(piece, &db);
        ExecSQL(QStringLiteral("SET QUOTED_IDENTIFIER ON"), &db);
        ExecSQL(Format(QStringLiteral("Alter database %s SET AUTO_SHRINK ON"), {name}), &db);
        ExecSQL(Format(QStringLiteral("ALTER DATABASE %s COLLATE %s"),
                       {name, QStringLiteral("SQL_Latin1_General_CP1250_CI_AS")}),
                &db);
        return result;
    }
    case tdMSJet: {
        const QString path = ToInternalPath(UlozisteDB + FileNazevDB);
        MX_ASSERT(!QFileInfo::exists(path));
        MX_ASSERT(QFile::copy(ToInternalPath(FileSablona), path));
        // A read-only template must not make a read-only database.
        MX_ASSERT(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner));
        return path;
    }
    default: RaiseUnexpected(QStringLiteral("TCopyDatabase.CreateDatabase"));
    }
}
