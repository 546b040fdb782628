/*
 * Opens a database file in the fixture's temporary folder and points the connection pair at that
 * same open connection, which the SQL helpers also use.
 */
#include "JetTestDb.h"

#include "AdoUtilsMX.h"
#include "uUrSpol.h"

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
