/*
 * Decides in memory whether a column satisfies a find request. FindValueMatches sorts the field
 * type into a group, matches text by pattern and brings numbers and dates to one type for
 * compareBy; FindTextContains is a plain substring test. Texts on both sides pass through
 * NormalizeFindText with the same settings, otherwise equal words could differ.
 */
#include "SeznFindMatch.h"

#include "Exception.h"
#include "StrUtilsMX.h"

#include <QRegularExpression>

// With both settings off "Žena" becomes "ZENA".
QString NormalizeFindText(const QString &text, const TNasVyhledatText &nas)
{
    QString s = nas.Diakritika ? text : RemoveDiacritics(text);
    return nas.CaseSensitive ? s : s.toUpper();
}

bool MatchFindPattern(const QString &text, const QString &pattern)
{
    // Greedy matching with backtracking over the last "*": linear in practice.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // A "*" in the pattern is kept out of the literal comparison; otherwise a "*" in the text
        // would use it up as an ordinary character.
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || (pattern[p] != QLatin1Char('*') && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // For "abcbd" and "a*bd" it first takes nothing, fails at "c", and succeeds once it
            // has taken "bc".
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
    // Trailing stars may stand for nothing, so they are skipped first. An empty pattern matches
    // only an empty text.
    return p == pattern.size();
}

namespace {
enum class Group { Text, Integer, Amount, DateTime, Other };

Group groupOf(TFieldType type)
{
    if (IsTextFieldType(type)) return Group::Text;
    if (IsIntegerFieldType(type)) return Group::Integer;
    if (IsFloatFieldType(type) || IsMoneyFieldType(type)) return Group::Amount;
    if (IsDateTimeFieldType(type)) return Group::DateTime;
    return Group::Other;
}

template <class T>
bool compareBy(TTypOperator op, T value, T find, T from, T to, T one)
{
    switch (op) {
    case toRovno: return value == find;
    // Both ends count: with one = 1 a search for 10 accepts 9, 10 and 11.
    case toPriblizne: return value - one <= find && find <= value + one;
    case toMensi: return value < find;
    case toMensiRovno: return value <= find;
    case toVetsi: return value > find;
    case toVetsiRovno: return value >= find;
    case toRuzne: return value != find;
    // The bounds are inclusive and not swapped, so from 5 to 3 matches nothing.
    case toInterval: return from <= value && value <= to;
    default: break;
    }
    MX_ASSERT_MSG(false, QStringLiteral("TypOperator: %1").arg(int(op)));
    return false;
}

Variant bound(const TValueFind &find, int i)
{
    return i < find.Interval.size() ? find.Interval[i] : Variant();
}
} // namespace

bool FindValueMatches(const Variant &value, TFieldType type, const TValueFind &find, const TNasVyhledatText &nas)
{
    switch (groupOf(type)) {
    case Group::Text: {
        const QString pattern = find.Value.toString();
        if (pattern == QLatin1String("*")) return true;
        return MatchFindPattern(NormalizeFindText(value.toString(), nas), NormalizeFindText(pattern, nas));
    }
    case Group::Integer: {
        // A clear value counts as 0, so an unset number is found by a search for 0; amounts and
        // dates do the same.
        auto num = [](const Variant &v) { return v.isClear() ? int64_t(0) : v.toInt64(); };
        return compareBy<int64_t>(find.TypOperator, num(value), num(find.Value), num(bound(find, 0)),
                                  num(bound(find, 1)), 1);
    }
    case Group::Amount: {
        auto num = [](const Variant &v) { return v.isClear() ? Currency() : v.toCurrency(); };
        return compareBy<Currency>(find.TypOperator, num(value), num(find.Value), num(bound(find, 0)),
                                   num(bound(find, 1)), Currency(1));
    }
    case Group::DateTime: {
        auto num = [](const Variant &v) { return v.isClear() ? 0.0 : v.toDouble(); };
        return compareBy<double>(find.TypOperator, num(value), num(find.Value), num(bound(find, 0)),
                                 num(bound(find, 1)), 1.0);
    }
    case Group::Other: break;
    }
    // Remaining types are tested for equality only, whatever operator the request carries.
    return value == find.Value;
}

bool FindTextContains(const QString &columnText, const QString &searched, const TNasVyhledatText &nas)
{
    // An empty searched text is contained in every column text.
    return NormalizeFindText(columnText, nas).contains(NormalizeFindText(searched, nas));
}
