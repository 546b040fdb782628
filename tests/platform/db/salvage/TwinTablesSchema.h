#pragma once

#include <QString>
#include <QStringList>

// Two tables of one shape, A and B, each with an index on its code where
// `withIndexes`: the definitions the salvage tests' twin fixtures share.
inline QStringList TwinTablesSchema(bool withIndexes)
{
    QStringList sql;
    for (const char *name : {"A", "B"}) {
        sql << QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15) COLLATE JETCI, "
                              "Nazev VARCHAR(50) COLLATE JETCI, Castka DOUBLE, Pozn LONGTEXT COLLATE JETCI)")
                   .arg(QLatin1String(name));
        if (withIndexes) sql << QStringLiteral("CREATE INDEX %1Kod ON %1 (Kod)").arg(QLatin1String(name));
    }
    return sql;
}
