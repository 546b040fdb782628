/*
 * Fills a message template in two passes: record values first, then the user's answers for names
 * the record class does not offer. The first pass searches the untouched template and writes into
 * a copy, so a "#" inside a record value cannot disturb it.
 */
#include "uSestaveniZpravy.h"

#include "Exception.h"
#include "StringFunctions.h"
#include "uUrClass.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"

#include <QRegularExpression>

int IndexOfParametrZpravy(const TParametryZpravy &params, const QString &name)
{
    for (size_t i = 0; i < params.size(); ++i)
        if (AnsiSameText(params[i].ParameterName, name)) return int(i);
    return -1;
}

bool ZadatParametryZpravy(const StringArray &names, StringArray &values)
{
    // Cleared before the dialog, so a cancel leaves no values behind. On success they stand in the
    // order of names.
    values.clear();
    std::vector<TUrInputValue> rows;
    rows.reserve(size_t(names.size()));
    for (const QString &name : names) rows.push_back({name, QString(), 0, QChar(), true});
    if (!UrInputValues(QStringLiteral("Zadejte hodnoty parametrů zprávy"), rows)) return false;
    for (const TUrInputValue &row : rows) values << row.Value;
    return true;
}

QString SestavitZpravu(const TZaznamBase &zaznam, const QString &text, const TParametryZpravy &params)
{
    // Without the Unicode option \w would match ASCII letters only and miss a name such as
    // #JMÉNO#.
    static const QRegularExpression placeholder(QStringLiteral("#(\\w+)#"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    StringArray dotaz;
    qsizetype posun = 0; // how far the replacements so far moved the rest of the text
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int i = IndexOfParametrZpravy(params, m.captured(1));
        if (i < 0) {
            dotaz << m.captured(1);
            continue;
        }
        const QString value = VarToStr(zaznam.GetVariant(params[size_t(i)].FieldName));
        result.replace(m.capturedStart() + posun, m.capturedLength(), value);
        // In "#A# #B#" with A = "Jana", 4 characters replace 3, so posun is 1 and the match found
        // at 4 is replaced at 5.
        posun += value.size() - m.capturedLength();
    }
    if (dotaz.isEmpty()) return result;

    StringArray values;
    if (!ZadatParametryZpravy(dotaz, values)) Abort();
    for (qsizetype i = 0; i < dotaz.size(); ++i) {
        const QString hledany = QLatin1Char('#') + dotaz[i] + QLatin1Char('#');
        // A name used twice is asked for twice; as each answer replaces the first placeholder
        // left, answers land in text order.
        const qsizetype pos = result.indexOf(hledany, 0, Qt::CaseInsensitive);
        if (pos >= 0) result.replace(pos, hledany.size(), values.value(i));
    }
    return result;
}
