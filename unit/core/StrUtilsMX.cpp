/*
 * Converts, splits, joins and searches texts, arrays, numbers and dates. Array functions that take
 * a non-const reference change that array in place. The splitting functions turn the separator
 * into CR LF and let SplitTextLines cut the text. The compact date and time writers and readers
 * form pairs that must keep the same field positions. The decimal separator and the month names
 * come from FormatSettings, so those results follow its current values.
 */
#include "StrUtilsMX.h"

#include "FloatFormat.h"
#include "Format.h"
#include "FormatSettings.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "TextLines.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

namespace {

// StrArrayIndexOf and StrArrayRemove share this test, so the same items count as duplicates and as
// matches to remove: " Abc " equals "abc".
bool SameItem(const QString &a, const QString &b)
{
    return AnsiSameText(Trim(a), Trim(b));
}

// Works on UTF-16 units, so a surrogate pair is turned round too; a second call restores the text,
// which the reverse splits rely on.
QString Reversed(const QString &text)
{
    QString out = text;
    std::reverse(out.begin(), out.end());
    return out;
}

// Replaces every separator by CR LF (nothing for an empty separator).
QString SeparatorsToLines(const QString &text, const QString &separator, Qt::CaseSensitivity cs)
{
    QString out = text;
    if (!separator.isEmpty()) out.replace(separator, CRLF, cs);
    return out;
}
} // namespace

// ---------------------------------------------------------------- Variants

int VarToIntDef(const Variant &v, int def)
{
    if (v.isClear()) return def;
    // Goes through text, so a present value that does not read as an integer gives def as well.
    return StrToIntDef(v.toString(), def);
}

bool VarToBoolDef(const Variant &v, bool def)
{
    return v.isClear() ? def : v.toBool();
}

Currency VarToCurrDef(const Variant &v, Currency def)
{
    if (v.isClear()) return def;
    if ((v.type() == varString || v.type() == varUString) && v.toString().isEmpty()) return def;
    return v.toCurrency();
}

double VarToFloatDef(const Variant &v, double def)
{
    return v.isClear() ? def : v.toDouble();
}

bool IsStringVarType(int varType)
{
    return varType == varOleStr || varType == varString || varType == varUString;
}

bool IsStringVariant(const Variant &v)
{
    return IsStringVarType(v.type());
}

Variant IfThenVar(bool condition, const Variant &a, const Variant &b)
{
    return condition ? a : b;
}

// ---------------------------------------------------------------- Numbers

double StrToFloatLoose(const QString &text, bool raiseOnError, bool onlyNumberChars)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    const QChar dec = FormatSettings().DecimalSeparator;
    // Both signs become the current separator: with "," set, "1 234.5" becomes "1234,5". Thousands
    // marks are not recognised, so "1.234,5" is left with two separators.
    s.replace(QLatin1Char('.'), dec);
    s.replace(QLatin1Char(','), dec);
    if (onlyNumberChars) {
        QString kept;
        for (QChar c : s)
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char(',')
                || c == QLatin1Char('.'))
                kept += c;
        s = kept;
    }
    double value = 0;
    if (TryStrToFloat(s, value)) return value;
    if (raiseOnError) return StrToFloat(s);
    return 0;
}

// Joins the digits wherever they stand and drops the rest, a minus sign too: "-12/34" gives 1234.
// Digits of other scripts are mapped to 0 to 9 by their value.
int64_t DigitsToInt64(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit()) digits += QChar(u'0' + c.digitValue());
    return digits.isEmpty() ? 0 : StrToInt64(digits);
}

int HexStrToInt(const QString &text)
{
    // Lets only plain hex digits follow the "$"; a sign, a blank or an empty text is refused. "1F"
    // is passed on as "$1F" and gives 31.
    const bool valid = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
    if (!valid) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return StrToInt(QLatin1Char('$') + text);
}

// The width leaves out the sign: -5 with 3 digits gives "-005". A longer number is not cut.
QString IntToStrZero(int64_t value, int digits)
{
    QString s = IntToStr(value < 0 ? -value : value);
    if (s.size() < digits) s = QString(digits - s.size(), QLatin1Char('0')) + s;
    return value < 0 ? QLatin1Char('-') + s : s;
}

QByteArray RandomString(int length, bool lettersAndDigitsOnly)
{
    MX_ASSERT(length >= 0);
    QByteArray out(length, '\0');
    auto *gen = QRandomGenerator::global();
    for (int i = 0; i < length; ++i) {
        int code = 0;
        // Draws again until the code is a letter or digit; QChar reads it as Latin-1, so accented
        // letters above 127 pass as well as ASCII ones.
        do {
            code = static_cast<int>(gen->bounded(255u));
        } while (lettersAndDigitsOnly && !(QChar(code).isLetter() || QChar(code).isDigit()));
        out[i] = static_cast<char>(code);
    }
    return out;
}

QString BoolToChar(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Looks at the first character only: "10" is true, any other start is false, and def serves just
// an empty text.
bool CharToBoolDef(const QString &text, bool def)
{
    return text.isEmpty() ? def : text[0] == QLatin1Char('1');
}

// ---------------------------------------------------------------- Strings

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    // QString::replace finds an empty text at every position and would insert newText throughout.
    if (oldText.isEmpty()) return text;
    QString out = text;
    return out.replace(oldText, newText, Qt::CaseInsensitive);
}

QString PadStr(const QString &text, QChar ch, int length, bool left)
{
    if (text.size() >= length) return text;
    const QString pad(length - text.size(), ch);
    return left ? pad + text : text + pad;
}

QString PadStrSpace(const QString &text, int length, bool left)
{
    return PadStr(text, QLatin1Char(' '), length, left);
}

QString Enclose(const QString &text, const QString &quote)
{
    return quote + text + quote;
}

QString RemoveChars(const QString &text, const QString &chars)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!chars.contains(c)) out += c;
    return out;
}

QString ReplaceChars(const QString &text, const QString &fromChars, const QString &toChars)
{
    MX_ASSERT(toChars.size() >= fromChars.size());
    QString out = text;
    for (QChar &c : out) {
        // Looks up each character once, so a replaced one is not replaced again: "ab" to "ba"
        // swaps the two letters.
        const qsizetype i = fromChars.indexOf(c);
        if (i >= 0) c = toChars[i];
    }
    return out;
}

namespace {
// The accented letters of Czech and German and their plain counterparts, position by position.
const QString AccentedLetters = QStringLiteral("ěščřžýáíéťďúůňóĚŠČŘŽÝÁÉŤĎŮÚŇÓÍüÜöÖ");
// Must stay as long as AccentedLetters, 34 characters, and in its order; "Í" stands after "Ó"
// there, unlike among the small letters.
const QString PlainLetters = QStringLiteral("escrzyaietduunoESCRZYAETDUUNOIuUoO");
} // namespace

QString RemoveDiacritics(const QString &text)
{
    return ReplaceChars(text, AccentedLetters, PlainLetters);
}

bool ContainsDiacritics(const QString &text)
{
    for (QChar c : text)
        if (AccentedLetters.contains(c)) return true;
    return false;
}

// Counts from 1, with 0 for not found, since indexOf gives -1 then: "b" in "ABC" gives 2.
int PosText(const QString &sub, const QString &text)
{
    return static_cast<int>(AnsiUpperCase(text).indexOf(AnsiUpperCase(sub))) + 1;
}

// Texts of up to 10 characters or without a blank stay as they are; "Faktura vydaná" breaks after
// "Faktura". Trim drops the blank the loop leaves at the end.
QString BreakAfterFirstWord(const QString &text)
{
    if (text.size() <= 10) return text;
    const QStringList pieces = text.split(QLatin1Char(' '));
    if (pieces.size() < 2) return text;
    QString out = pieces[0] + CRLF;
    for (qsizetype i = 1; i < pieces.size(); ++i) out += pieces[i] + QLatin1Char(' ');
    return Trim(out);
}

TNV SplitNameValue(const QString &text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // Without "=" the whole text is the second field and the first is empty. Otherwise the first
    // "=" divides: "a=b=c" gives "a" and "b=c".
    if (eq < 0) return TNV{QString(), text};
    return TNV{text.left(eq), text.mid(eq + 1)};
}

QString LoadTextFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(fileName, f.errorString()));
    QString out;
    for (const QString &line : SplitTextLines(DecodeTextBytes(f.readAll()))) out += line + CRLF;
    return out;
}

QString EscapeLineBreaks(const QString &text, bool escape)
{
    QString s = text;
    // One NUL at the end is cut off in both modes, and leaves "#nula" behind only when escaping.
    if (!s.isEmpty() && s.back() == QChar(0)) {
        s.chop(1);
        if (escape) s += QStringLiteral("#nula");
    }
    // CR LF goes first; otherwise the LF step below would take its second half and leave a lone CR
    // before "#Str10".
    s.replace(CRLF, escape ? QStringLiteral("#Enter") : QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), escape ? QStringLiteral("#Str10") : QStringLiteral(" "));
    s.replace(QLatin1Char('\t'), escape ? QStringLiteral("#Tab") : QStringLiteral(" "));
    return s;
}

QString UnescapeLineBreaks(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("#Enter"), CRLF, Qt::CaseInsensitive);
    s.replace(QStringLiteral("#Str10"), QStringLiteral("\n"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("#Tab"), QStringLiteral("\t"), Qt::CaseInsensitive);
    // The marker is only dropped; the NUL that EscapeLineBreaks cut off does not come back.
    s.remove(QStringLiteral("#nula"), Qt::CaseInsensitive);
    return s;
}

// ---------------------------------------------------------------- Arrays

int StrArrayIndexOf(const StringArray &arr, const QString &text)
{
    for (qsizetype i = 0; i < arr.size(); ++i)
        if (SameItem(arr[i], text)) return static_cast<int>(i);
    return -1;
}

int IntArrayIndexOf(const IntegerArray &arr, int value)
{
    return static_cast<int>(arr.indexOf(value));
}

void StrArrayDelete(StringArray &arr, int index)
{
    MX_ASSERT(index >= 0 && index < arr.size());
    arr.removeAt(index);
}

void StrArrayRemove(StringArray &arr, const QString &text, bool onlyFirst)
{
    // The index moves on only when nothing was removed, because removeAt shifts the next item into
    // the same place.
    for (qsizetype i = 0; i < arr.size();) {
        if (SameItem(arr[i], text)) {
            arr.removeAt(i);
            if (onlyFirst) return;
        } else {
            ++i;
        }
    }
}

void StrArrayRemoveArray(StringArray &arr, const StringArray &items, bool onlyFirst)
{
    for (const QString &item : items) StrArrayRemove(arr, item, onlyFirst);
}

void AddToStrArray(StringArray &arr, const QString &text, bool allowDuplicates, int index)
{
    if (!allowDuplicates && StrArrayIndexOf(arr, text) >= 0) return;
    if (index == -1)
        arr.append(text);
    else
        arr.insert(index, text);
}

// Without duplicates each item is checked against the array as it grows, so repeats within items
// are dropped too.
void AddStrArray(StringArray &arr, const StringArray &items, bool allowDuplicates)
{
    for (const QString &item : items) AddToStrArray(arr, item, allowDuplicates);
}

void AddToIntArray(IntegerArray &arr, int value, bool allowDuplicates)
{
    if (allowDuplicates || !arr.contains(value)) arr.append(value);
}

void AddToBoolArray(BooleanArray &arr, bool value, int index)
{
    if (index == -1)
        arr.append(value);
    else
        arr.insert(index, value);
}

// Walks the source backwards: a, b, c are appended as c, b, a.
void AddNVVArray(NVVArray &dest, const NVVArray &source)
{
    for (auto it = source.crbegin(); it != source.crend(); ++it) dest.append(*it);
}

void PrefixNVVArrayNames(NVVArray &arr, const QString &prefix)
{
    for (auto &item : arr) item.Name = prefix + item.Name;
}

StringArray MakeStrArray(const StringArray &items, const StringArray &base)
{
    return base + items;
}

IntegerArray MakeIntArray(std::initializer_list<int> items)
{
    return IntegerArray(items);
}

StringArray StrArrayExcept(const StringArray &a, const StringArray &b)
{
    StringArray out;
    for (const QString &item : a)
        if (StrArrayIndexOf(b, item) < 0) out << item;
    return out;
}

QString JoinStrArray(const StringArray &arr, const QString &separator, bool trailingSeparator, bool quote)
{
    QString out;
    for (qsizetype i = 0; i < arr.size(); ++i) {
        out += quote ? QuotedStr(arr[i]) : arr[i];
        if (trailingSeparator || i < arr.size() - 1) out += separator;
    }
    return out;
}

QString IntArrayToStr(const IntegerArray &arr, const QString &separator)
{
    QStringList parts;
    for (int v : arr) parts << IntToStr(v);
    return parts.join(separator);
}

QString BoolArrayToStr(const BooleanArray &arr)
{
    QString out;
    for (bool b : arr) out += BoolToChar(b);
    return out;
}

BooleanArray StrToBoolArray(const QString &text)
{
    BooleanArray out;
    for (QChar c : text) out << (c == QLatin1Char('1'));
    return out;
}

// The separator is matched without regard to case, unlike in SplitToVarArray and
// SplitToStringList. With reverse the items come out from the end of the text: "a,b,c" gives c, b,
// a.
StringArray SplitToStrArray(const QString &text, const QString &separator, bool reverse, bool allowDuplicates,
                            bool trim)
{
    static const QString placeholder = QStringLiteral("###enter");
    QString s = reverse ? Reversed(text) : text;
    const QString sep = reverse ? Reversed(separator) : separator;
    if (sep != CRLF) {
        // Hides the text's own CR LF before the separator becomes one: "a;b", CR LF, "c" split at
        // ";" gives two items, the second with its line break, not three.
        s.replace(CRLF, placeholder, Qt::CaseInsensitive);
        s = SeparatorsToLines(s, sep, Qt::CaseInsensitive);
    }
    StringArray out;
    for (QString line : SplitTextLines(s)) {
        line.replace(placeholder, CRLF, Qt::CaseInsensitive);
        // Compares trimmed even when trim is off, so only the first of "a" and " a" stays; with
        // reverse that is the one nearest the end of the text.
        if (!allowDuplicates && StrArrayIndexOf(out, line) >= 0) continue;
        out << (trim ? Trim(line) : line);
    }
    if (reverse)
        for (QString &item : out) item = Reversed(item);
    return out;
}

VariantArray SplitToVarArray(const QString &text, const QString &separator)
{
    VariantArray out;
    for (const QString &line : SplitTextLines(SeparatorsToLines(text, separator, Qt::CaseSensitive))) out << Variant(line);
    return out;
}

// Cutting from the end changes more than the order when separators overlap: "a---b" at "--" gives
// "a", "-b" forwards and "b", "a-" in reverse.
QStringList SplitToStringList(const QString &text, const QString &separator, bool reverse)
{
    if (!reverse) return SplitTextLines(SeparatorsToLines(text, separator, Qt::CaseSensitive));
    QStringList lines = SplitTextLines(SeparatorsToLines(Reversed(text), Reversed(separator), Qt::CaseSensitive));
    for (QString &line : lines) line = Reversed(line);
    return lines;
}

// Puts the separator after the last line too; JoinStrArray leaves it out by default.
QString StringListToText(const QStringList &list, const QString &separator)
{
    QString out;
    for (const QString &line : list) out += line + separator;
    return out;
}

// ---------------------------------------------------------------- Dates

QString DateTimeToStrCompact(TDateTime dt)
{
    int y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    // Minutes stand before hours, so 14:07 ends the text as "0714"; seconds are not kept.
    return Format(QStringLiteral("%.2d%.2d%.4d%.2d%.2d"), {d, m, y, n, h});
}

namespace {
// A fixed-width part of a compact text: decimal digits only, so that a damaged
// stored text is an error rather than another date ("x3" is no hexadecimal 3).
int compactPart(const QString &text, qsizetype from, qsizetype length, const char *what)
{
    const QString part = text.mid(from, length);
    int value = 0;
    // The part comes out shorter when the text ends early, so the size test catches a cut-off
    // text. A minus is refused separately, as "-1" also fills two places.
    if (part.size() != length || part.startsWith(QLatin1Char('-')) || !TryDecimalToInt(part, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
    return value;
}
} // namespace

TDateTime StrCompactToDateTime(const QString &text)
{
    static const char *what = "compact date and time";
    if (text.size() < 12)
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
    const int d = compactPart(text, 0, 2, what);
    const int m = compactPart(text, 2, 2, what);
    const int y = compactPart(text, 4, 4, what);
    const int n = compactPart(text, 8, 2, what);
    const int h = compactPart(text, 10, 2, what);
    return ComposeDateTime(EncodeDate(y, m, d), EncodeTime(h, n, 0, 0));
}

QString TimeToStrCompact(TDateTime dt)
{
    int h, n, s, ms;
    DecodeTime(dt, h, n, s, ms);
    return Format(QStringLiteral("%.2d%.2d%.2d"), {n, h, s});
}

TDateTime StrCompactToTime(const QString &text, TDateTime def)
{
    if (text.isEmpty()) return def;
    static const char *what = "compact time";
    // Picks the hour from position 2 and the minute from 0, matching TimeToStrCompact. The default
    // serves only an empty text; a damaged one raises.
    return EncodeTime(compactPart(text, 2, 2, what), compactPart(text, 0, 2, what), compactPart(text, 4, 2, what), 0);
}

TDateTime FirstDayOfMonth(TDateTime date)
{
    return StartOfTheMonth(date);
}

TDateTime LastDayOfMonth(TDateTime date)
{
    // EndOfTheMonth is the month's last moment, so DateOf takes it back to midnight.
    return DateOf(EndOfTheMonth(date));
}

TDateTime FirstDayOfWeek(TDateTime dt)
{
    // DayOfWeek counts from Sunday as 1: Monday, 2, gives (2 + 5) % 7 + 1 = 1, and Sunday gives 7.
    const int isoWeekday = (DayOfWeek(dt) + 5) % 7 + 1; // Monday 1 .. Sunday 7
    // Only whole days are subtracted, so the time of day stays.
    return dt - (isoWeekday - 1);
}

void DecodeQuarter(TDateTime date, int &quarter, int &year)
{
    int m, d;
    DecodeDate(date, year, m, d);
    quarter = (m - 1) / 3 + 1;
}

// The quarter must be 1 to 4; 2 gives months 4 and 6. The end is midnight at the start of the last
// day, so later times that day lie beyond it.
void QuarterBounds(int quarter, int year, TDateTime &first, TDateTime &last)
{
    first = EncodeDate(year, quarter * 3 - 2, 1);
    last = EncodeDate(year, quarter * 3, DaysInAMonth(year, quarter * 3));
}

QString MonthName(int month)
{
    if (month < 1 || month > 12) return QStringLiteral("--");
    return FormatSettings().LongMonthNames[month - 1];
}

QString QuarterCaption(TDateTime date)
{
    static const QString ordinals[] = {QStringLiteral("První"), QStringLiteral("Druhé"), QStringLiteral("Třetí"),
                                       QStringLiteral("Čtvrté")};
    int y, m, d;
    DecodeDate(date, y, m, d);
    return ordinals[(m - 1) / 3] + Format(QStringLiteral(" %s %d"), {AnsiLowerCase(QStringLiteral("Čtvrtletí")), y});
}

QString HalfYearCaption(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return (m <= 6 ? QStringLiteral("První") : QStringLiteral("Druhé"))
           + Format(QStringLiteral(" %s %d"), {AnsiLowerCase(QStringLiteral("pololetí")), y});
}

// Dod appears only in the week and free-range captions; the other kinds are named from Odd alone,
// or from neither for toVse.
QString PeriodCaption(const TObdobi &obdobi)
{
    const QString od = AnsiLowerCase(QStringLiteral("Od"));
    const QString doo = AnsiLowerCase(QStringLiteral("Do"));
    switch (obdobi.Typ) {
    case toDen: return DateToStr(obdobi.Odd);
    case toTyden:
        return Format(QStringLiteral("%s %s %s %s %s"),
                      {QStringLiteral("Týden"), od, DateToStr(obdobi.Odd), doo, DateToStr(obdobi.Dod)});
    case toMesic: return FormatDateTime(QStringLiteral("mmmm yyyy"), obdobi.Odd);
    case toCtvrtleti: return QuarterCaption(obdobi.Odd);
    case toRok: return Format(QStringLiteral("%s %d"), {AnsiLowerCase(QStringLiteral("Rok")), YearOf(obdobi.Odd)});
    case toJine:
        return Format(QStringLiteral("%s %s %s %s"), {od, DateToStr(obdobi.Odd), doo, DateToStr(obdobi.Dod)});
    case toVse: return QStringLiteral("Vše");
    }
    // Typ is a uint8_t underneath and can hold a number outside the enum; such a value ends here.
    RaiseUnexpected();
}
