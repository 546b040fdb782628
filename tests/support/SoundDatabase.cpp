/*
 * Builds the full database and the repair template once, then keeps the file's bytes, page size
 * and table names for the tests to compare with.
 */
#include "SoundDatabase.h"

#include "DamagedDatabase.h"
#include "EveryTableDatabase.h"
#include "FileBytes.h"
#include "ScriptDatabase.h"
#include "SqliteConnection.h"

SoundDatabase::SoundDatabase()
{
    if (!m_dir.isValid())
        return;
    BuildEveryTableDatabase(path());
    BuildScriptTemplate(reference());
    m_bytes = FileBytes(path());
    m_pageSize = DatabasePageSize(path());
    SqliteConnection c;
    c.open({path(), true});
    // The escaped underscore is literal, so only names starting with "sqlite_" are left out.
    SqliteCursor tables = c.queryNative(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (tables.next())
        m_tables << tables.value(0).toString();
    m_valid = !m_bytes.isEmpty() && m_pageSize > 0;
}
