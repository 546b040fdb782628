/*
 * Turns table, column and index names into bracketed SQL text. SqlNameList cuts a list at commas
 * and passes each column to SqlName, which splits it at dots outside brackets and quotes part by
 * part.
 */
#include "SqlNameMX.h"

#include "SysUtilsMX.h"

#include "Exception.h"

#include <QStringList>

namespace {

QString quoteSqlNamePart(const QString &part, TTypDB typDB)
{
    // Must come before the "]" test, or "[Name]" would be refused or bracketed twice.
    if (part.size() >= 2 && part.startsWith(u'[') && part.endsWith(u']')) return part;
    if (part.trimmed().isEmpty()) RaiseUnexpected(QStringLiteral("an empty name in SQL text"));
    if (part.contains(u']') && typDB != tdMSSQL)
        throw Exception(QStringLiteral("Název \"%1\" nelze použít v databázi.").arg(part));
    return u'[' + QString(part).replace(u']', QLatin1String("]]")) + u']';
}

// The "." that separate the parts of a name, outside brackets.
QStringList splitDotted(const QString &name)
{
    // Starts with one empty part, so an empty name reaches quoteSqlNamePart and raises.
    QStringList parts{QString()};
    bool bracket = false;
    for (QChar c : name) {
        if (c == u'[') bracket = true;
        else if (c == u']') bracket = false;
        if (c == u'.' && !bracket) parts << QString();
        else parts.last() += c;
    }
    return parts;
}

} // namespace

QString SqlName(const QString &name, TTypDB typDB)
{
    QStringList parts = splitDotted(name.trimmed());
    for (QString &p : parts) p = quoteSqlNamePart(p.trimmed(), typDB);
    return parts.join(u'.');
}

QString SqlNameList(const QString &columns, TTypDB typDB)
{
    QStringList out;
    for (QString col : columns.split(u',')) {
        col = col.trimmed();
        QString order;
        // The leading blank keeps a column named "Desc" a name; "Name desc" gives "[Name] desc".
        for (const char *dir : {" ASC", " DESC"})
            if (col.endsWith(QLatin1String(dir), Qt::CaseInsensitive)) {
                order = col.right(int(qstrlen(dir)));
                col = col.left(col.size() - order.size()).trimmed();
            }
        out << SqlName(col, typDB) + order;
    }
    return out.join(u',');
}
