/*
 * Builds the conditions and statements a record list is loaded with, and works out new field
 * values for a mass edit. Absent conditions become empty strings in NormalizeSeznWhere and
 * SeznSqlAnd, and the compose functions then leave the where clause out. Table names, columns and
 * ready conditions go into the text as given; callers pass them already valid. Nothing is kept
 * between calls.
 */
#include "SeznSql.h"

#include "AdoUtilsMX.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QTextCursor>
#include <QTextDocument>

QString NormalizeSeznWhere(const QString &where)
{
    QString text = where.trimmed();
    // The sixth character decides whether "where" is a word of its own: "WHERE a=1" becomes "a=1",
    // but "whereabouts=1" stays whole. The size test comes first because a bare "where" has no
    // sixth character.
    if (text.startsWith(QLatin1String("where"), Qt::CaseInsensitive) &&
        (text.size() == 5 || text.at(5).isSpace() || text.at(5) == QLatin1Char('(')))
        text = text.mid(5).trimmed();
    if (text == QLatin1String("()")) text.clear();
    return text;
}

QString SeznSqlAnd(const QStringList &parts)
{
    QStringList items;
    for (const QString &part : parts) {
        const QString t = part.trimmed();
        // The brackets keep an "or" inside its part: "a=1 or b=2" and "c=3" give "(a=1 or b=2) and
        // (c=3)".
        if (!t.isEmpty() && t != QLatin1String("()")) items << QLatin1Char('(') + t + QLatin1Char(')');
    }
    return items.join(QStringLiteral(" and "));
}

QString ComposeSeznSelect(const TSeznSelect &s)
{
    const QString crlf = QStringLiteral("\r\n");
    QString sql = QStringLiteral("Select top %1 %2").arg(s.Top).arg(s.SelectList) + crlf;
    sql += QStringLiteral("from ") + s.From + crlf;
    if (!s.Where.trimmed().isEmpty()) sql += QStringLiteral("where ") + s.Where + crlf;
    if (!s.OrderBy.isEmpty()) sql += QStringLiteral("order by ") + s.OrderBy + crlf;
    return sql;
}

QString ComposeSeznCount(const QString &from, const QString &where)
{
    QString sql = QStringLiteral("select count(*) as Pocet from ") + from;
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" where ") + where;
    return sql;
}

QString SeznPovinnaPodminka(const QString &povinne, TRozpracMod mode, TTypDB typDB, const QString &tableName,
                            const QString &ownUserCode)
{
    QStringList parts{NormalizeSeznWhere(povinne)};
    // rmNull and rmNeresit add no condition; rmNe asks for Rozprac false and rmAno for true.
    if (mode == rmNe || mode == rmAno)
        parts << QStringLiteral("%1.Rozprac = %2").arg(tableName).arg(BoolToSQL(mode == rmAno, typDB));
    if (!ownUserCode.isEmpty()) parts << QStringLiteral("%1.KodUziv = %2").arg(tableName, QuotedStr(ownUserCode));
    return SeznSqlAnd(parts);
}

QString SeznQuickFiltrWhere(const QString &dateColumn, TDateTime date, TTypDB typDB)
{
    if (dateColumn.isEmpty() || date <= 0) return {};
    return dateColumn + QStringLiteral(">=") + DateToSQL(typDB, false, date);
}

// Needs at least one id, as an empty list would give "IN ()", which is not valid SQL;
// TSeznRefresh::RefreshRecord returns before this call when it has none.
QString SeznIdInWhere(const QString &tableName, const IntegerArray &ids)
{
    QStringList items;
    items.reserve(ids.size());
    for (int id : ids) items << QString::number(id);
    return QStringLiteral("%1.Id IN (%2)").arg(tableName, items.join(QStringLiteral(", ")));
}

QString SeznFiltrText(const QString &text, bool ownRecordsOnly)
{
    QString t = QStringLiteral("Filtr") + QStringLiteral(": ") + text;
    if (ownRecordsOnly) t += QStringLiteral(";") + QStringLiteral("<zobrazeny jen doklady přihlášené osoby>");
    return t;
}

Variant SeznMassEditValue(const TSeznMassValue &how, const Variant &oldValue, const Variant &value)
{
    switch (how.kind) {
    case TSeznMassValue::Replace: return value;
    case TSeznMassValue::Memo: {
        const QString old = oldValue.isClear() ? QString() : oldValue.toString();
        const QString add = value.toString();
        QStringList parts = old.split(QStringLiteral("\\par"));
        // Fewer than three pieces means fewer than two "\par" marks, so there is no closing part
        // to insert before. Plain text is then simply joined: "a" and "b" give "a; b", and an
        // empty old value gives "b".
        if (parts.size() < 3) {
            if (!IsRtfText(old)) return Variant(old.isEmpty() ? add : old + QStringLiteral("; ") + add);
            // One paragraph of RTF: text after its closing brace would be lost.
            QTextDocument document;
            ReadRtf(old, document);
            QTextCursor cursor(&document);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("; ") + add);
            return Variant(WriteRtf(document));
        }
        // An RTF text: a paragraph of its own before the closing part.
        const qsizetype last = parts.size() - 1;
        // Pieces A, B and C with the addition X become A\parB\par, a line break, X\parC, so the
        // last piece with the closing brace stays at the end.
        parts[last - 1] = parts[last - 1] + QStringLiteral("\\par") + QStringLiteral("\r\n") + add;
        return Variant(parts.join(QStringLiteral("\\par")));
    }
    case TSeznMassValue::Text: {
        const QString old = oldValue.isClear() ? QString() : oldValue.toString();
        const QString add = value.toString();
        QString result;
        // An empty old text gets no separator. From "ab", separator ", " and "cd" comes "ab, cd",
        // or "cd, ab" when AtEnd is false; the cut below takes from the right, so Width 4 leaves
        // "ab, " of the first.
        if (old.isEmpty()) result = add;
        else result = how.AtEnd ? old + how.Separator + add : add + how.Separator + old;
        if (how.Width > 0) result = result.left(how.Width);
        return Variant(result);
    }
    case TSeznMassValue::Number: {
        // An empty old value counts as 0, and the given value is added, not put in its place: 10
        // with -3 gives 7.
        const double old = oldValue.isClear() ? 0.0 : oldValue.toDouble();
        return Variant(old + value.toDouble());
    }
    }
    return value;
}
