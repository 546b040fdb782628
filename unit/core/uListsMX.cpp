/*
 * Implements appending for both lists, the SQL text of the integer list and the search in the date
 * list.
 */
#include "uListsMX.h"

#include "StrUtilsMX.h"
#include "StringFunctions.h"

int TIntegerList::Add(int value)
{
    m_items.append(value);
    return Count() - 1;
}

void TIntegerList::Add(const IntegerArray &pole)
{
    m_items.append(pole);
}

void TIntegerList::AddIntegerArray(const IntegerArray &pole)
{
    m_items.append(pole);
}

QString TIntegerList::AsString(const QString &prefix, const QString &postFix, int separation,
                               const QString &emptyValue) const
{
    // With prefix "id IN" and emptyValue "0" an empty list gives " (id IN(0))"; postFix and
    // separation play no part here.
    if (m_items.isEmpty()) {
        if (emptyValue.isEmpty()) return QString();
        return QStringLiteral(" (") + prefix + QLatin1Char('(') + emptyValue + QStringLiteral("))");
    }
    QStringList values;
    values.reserve(m_items.size());
    for (int v : m_items) values << IntToStr(v);
    return ChunkedSqlIn(values, prefix, postFix, separation);
}

int TYMDList::Add(const TYMD &aymd)
{
    m_items.append(aymd);
    return Count() - 1;
}

// Searches from the front, so of several equal dates the first position is returned, and -1 when
// SameYMD matches none.
int TYMDList::IndexOf(const TYMD &aymd) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (SameYMD(m_items[i], aymd)) return static_cast<int>(i);
    return -1;
}
