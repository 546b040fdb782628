#include "JetTestDb.h"

#include "AdoUtilsMX.h"
#include "uUrSpol.h"

const QString UrLogTableSql =
    QStringLiteral("CREATE TABLE Log (Id COUNTER PRIMARY KEY, KodUziv TEXT(15), dZapisu DATETIME, tZapisu DATETIME, "
                   "TypTab INTEGER, TypAg INTEGER, IdApl INTEGER, IdRec INTEGER, TypOperace INTEGER, Zmena MEMO, "
                   "Cislo TEXT(20), cProvozovny INTEGER, IdMaster INTEGER)");

JetTestDb::JetTestDb(const QString &fileName) : m_file(dir.filePath(fileName))
{
    db.SetConnectionString(JetConnectionString(m_file, QString()));
    db.Open();
    pripojeni.dbServer = &db;
    pripojeni.TypDB = tdMSJet;
}

void JetTestDb::exec(const QString &sql)
{
    ExecSQL(sql, &db);
}

Variant JetTestDb::value(const QString &sql)
{
    return SelectFirstValue(sql, &db);
}
