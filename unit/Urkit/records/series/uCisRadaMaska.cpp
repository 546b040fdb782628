/*
 * Turns a number-series mask into document numbers and back: it writes the number for a counter,
 * builds the patterns that find such numbers again, checks masks, and takes masks and numbers
 * apart. Masks are first split by tokenize, directly or through another routine, and the items are
 * then handled in a switch, so a change to the mask language starts there and must reach those
 * switches. escapeHelperText, HelperAddDatePokl and MaskaObsahujeProvozovnu scan helper text on
 * their own and have to follow too. No state is kept between calls. ValidMask is the gate: the
 * other routines skip or assert on malformed items.
 */
#include "uCisRadaMaska.h"

#include "AdoUtilsMX.h"

#include "Exception.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QRegularExpression>
#include <limits>
#include <vector>

namespace {

const QString TextPreteceniCisla = QStringLiteral("Číslo se již nevejde do masky!");
const QString TextPreteceniProvozovny = QStringLiteral("Číslo provozovny se nevejde do masky!");
const QString TextPreteceniPokladny = QStringLiteral("Kód pokladny se nevejde do masky!");
const QString TextChybaRady = QStringLiteral("Chyba při práci s číselnou řadou.");
const QString TextNeplatnaMaska = QStringLiteral("Neplatná definice číselné řady.");

// The single-digit class of LIKE for a dialect.
QString LikeCislice(TTypDB typDB)
{
    // An unset dialect is refused here, before ParseMask can build a pattern from a digit class
    // that belongs to no database.
    if (typDB == tdNull) RaiseUnexpected(QStringLiteral("TTypDB %1").arg(int(typDB)));
    return SqlLikeZnaky(0, typDB);
}

// One item of a mask as every routine reads it.
enum class Tok {
    Literal,  // ch written as it is (escaped or from the literal set)
    Counter,  // "#" of the variable part
    Fixed,    // run of len "@" of the variable part
    Extra,    // "#" or "@" after the variable part: writes nothing
    Day,      // "dd"
    Month,    // "mm"
    Pokl,     // "pp"
    Year4,    // "rrrr"
    Year2,    // "rr"
    Prov,     // run of len "o"
    Nothing,  // "\" at the very end
    Unpaired, // a single "d", "m", "p" or "r"
    Invalid,  // a character outside the mask alphabet
};

// For placeholders, len is both the number of mask characters and the number of digits written. An
// escaped literal has len 1 although it takes two mask characters, and its at points to the
// backslash, so cutting the mask by at and len is right for placeholders only.
struct Token {
    Tok kind;
    QChar ch = {};
    bool escaped = false;
    int len = 1;
    qsizetype at = 0; // where the item starts in the mask
};

// Folds A to Z only, so accented and other non-ASCII letters keep their code and can never turn
// into a placeholder.
char16_t lowerAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

bool isPlainLiteral(QChar c)
{
    const char16_t u = c.unicode();
    // The range from "-" to "9" relies on the ASCII order: it holds "-", ".", "/" and the ten
    // digits, nothing else.
    return u == u' ' || (u >= u'-' && u <= u'9') || u == u'_';
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The letter must be passed in lower case, as only the text is folded: "RrR" at 0 with "r" gives
// 3. A text that does not start with the letter at i gives 0.
int runLength(const QString &s, qsizetype i, char16_t lower)
{
    int n = 0;
    while (i + n < s.size() && lowerAscii(s[i + n]) == lower) ++n;
    return n;
}

// Goes through the mask once from left to right and never fails: malformed pieces become items of
// their own kind, and the caller decides about them. "rr-@@@@" gives Year2, Literal "-" and Fixed
// of length 4. Only the first "#" or run of "@" is the variable part, so "##" gives Counter and
// then Extra.
std::vector<Token> tokenize(const QString &mask)
{
    std::vector<Token> out;
    bool variablePart = false;
    qsizetype i = 0;
    const qsizetype n = mask.size();
    while (i < n) {
        const QChar c = mask[i];
        const char16_t lc = lowerAscii(c);
        if (c == u'\\') {
            if (i + 1 < n && mask[i + 1].isSurrogate()) {
                // Half a character cannot be written on its own.
                out.push_back({Tok::Invalid, mask[i + 1], true, 1, i});
                // Only the first half is skipped along with the backslash; the second half of the
                // pair then reaches the last branch and becomes Invalid too.
                i += 2;
            } else if (i + 1 < n) {
                out.push_back({Tok::Literal, mask[i + 1], true, 1, i});
                i += 2;
            } else {
                out.push_back({Tok::Nothing, {}, false, 1, i});
                ++i;
            }
        } else if (isPlainLiteral(c)) {
            out.push_back({Tok::Literal, c, false, 1, i});
            ++i;
        } else if (c == u'#') {
            out.push_back({variablePart ? Tok::Extra : Tok::Counter, c, false, 1, i});
            variablePart = true;
            ++i;
        } else if (c == u'@') {
            // The whole run makes one item, because its length is the width the counter is padded
            // to and checked against.
            const int len = runLength(mask, i, u'@');
            out.push_back({variablePart ? Tok::Extra : Tok::Fixed, c, false, len, i});
            variablePart = true;
            i += len;
        } else if (lc == u'd' || lc == u'm' || lc == u'p') {
            // Letters are taken strictly in pairs, so "ddd" gives Day followed by Unpaired.
            if (i + 1 < n && lowerAscii(mask[i + 1]) == lc) {
                out.push_back({lc == u'd' ? Tok::Day : lc == u'm' ? Tok::Month : Tok::Pokl, c, false, 2, i});
                i += 2;
            } else {
                out.push_back({Tok::Unpaired, c, false, 1, i});
                ++i;
            }
        } else if (lc == u'r') {
            const int len = runLength(mask, i, u'r');
            // The longest year wins, and what is left of the run is read again in the next turn:
            // "rrrrrr" gives Year4 and Year2, "rrr" gives Year2 and Unpaired.
            if (len >= 4) {
                out.push_back({Tok::Year4, c, false, 4, i});
                i += 4;
            } else if (len >= 2) {
                out.push_back({Tok::Year2, c, false, 2, i});
                i += 2;
            } else {
                out.push_back({Tok::Unpaired, c, false, 1, i});
                ++i;
            }
        } else if (lc == u'o') {
            const int len = runLength(mask, i, u'o');
            out.push_back({Tok::Prov, c, false, len, i});
            i += len;
        } else {
            out.push_back({Tok::Invalid, c, false, 1, i});
            ++i;
        }
    }
    return out;
}

// Whether the token writes digits into a number.
bool writesDigits(const Token &t)
{
    switch (t.kind) {
    // An escaped digit counts as well, because it ends up in the number just like a plain one.
    case Tok::Literal: return isAsciiDigit(t.ch);
    case Tok::Counter:
    case Tok::Fixed:
    case Tok::Extra:
    case Tok::Day:
    case Tok::Month:
    case Tok::Pokl:
    case Tok::Year4:
    case Tok::Year2:
    case Tok::Prov: return true;
    case Tok::Nothing:
    case Tok::Unpaired:
    case Tok::Invalid: return false;
    }
    return false;
}

// Shared by the switches that need well-paired placeholders, so that a stray letter is reported
// instead of quietly dropping out of a number or a pattern.
void assertPaired(const Token &t)
{
    MX_ASSERT_MSG(t.kind != Tok::Unpaired,
                  QStringLiteral("Nepárový zástupný znak \"%1\" v masce číselné řady.").arg(t.ch));
}

QString zeroPad(int value, int digits)
{
    // Pads but never cuts: 7 in two digits gives "07", while 123 in two digits stays "123".
    // Callers that need an exact width must check it first.
    return QString::number(value).rightJustified(digits, u'0');
}

int digitCount(int value)
{
    // A minus sign would be counted as a digit, so callers test for a negative value before they
    // compare widths.
    return QString::number(value).size();
}

[[noreturn]] void raisePreteceni(const QString &text)
{
    RaiseErrorClass<EPreteceniCisRady>(text, MB_ICONWARNING);
}

QString formatPokl(int kodPokl)
{
    // Exactly two digits are written, so 5 gives "05" and 100 raises. Both the generator and the
    // LIKE pattern go through this check.
    if (kodPokl < 0 || kodPokl > 99) raisePreteceni(TextPreteceniPokladny);
    return zeroPad(kodPokl, 2);
}

QString formatProvozovna(int cProv, int digits)
{
    // The width is the length of the run of "o": 12 in "ooo" gives "012", and 1000 raises instead
    // of writing a fourth digit that would shift everything after it.
    if (cProv < 0 || digitCount(cProv) > digits) raisePreteceni(TextPreteceniProvozovny);
    return zeroPad(cProv, digits);
}

struct DateParts {
    int y = 0, m = 0, d = 0;
    // Patterns take a negative date for "any date"; the generator writes every date.
    DateParts(TDateTime date, bool anyDateWhenNegative)
    {
        // When decoding is skipped the parts stay 0, so the pattern builders must test for a
        // negative date themselves before they ask dateDigits for text.
        if (date >= 0 || !anyDateWhenNegative) DecodeDate(date, y, m, d);
    }
};

// The digits a date placeholder writes for the date.
QString dateDigits(Tok kind, const DateParts &date)
{
    switch (kind) {
    case Tok::Day: return zeroPad(date.d, 2);
    case Tok::Month: return zeroPad(date.m, 2);
    case Tok::Year4: return zeroPad(date.y, 4);
    // Only the last two digits of the year are written: 2007 gives 7, padded to "07".
    case Tok::Year2: return zeroPad(date.y % 100, 2);
    default: break;
    }
    return {};
}

// Only ASCII digits; false when empty or too large for an int.
bool parseDigits(QStringView text, int &value)
{
    if (text.isEmpty()) return false;
    qint64 v = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c)) return false;
        v = v * 10 + (c.unicode() - u'0');
        // Checked after every digit, so v never exceeds the int range before the next
        // multiplication and the 64-bit product cannot overflow. On failure value keeps what the
        // caller had in it.
        if (v > std::numeric_limits<int>::max()) return false;
    }
    value = int(v);
    return true;
}

// Escapes the helper's text for the mask, keeping the placeholders the
// document class allows.
QString escapeHelperText(const QString &text, TCisRadaVlastnosti vlastnosti)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto pairAt = [&](char16_t lc) { return i + 1 < n && lowerAscii(text[i]) == lc && lowerAscii(text[i + 1]) == lc; };
    while (i < n) {
        const QChar c = text[i];
        const char16_t lc = lowerAscii(c);
        if (isPlainLiteral(c)) {
            out += c;
            ++i;
        } else if (vlastnosti.testFlag(crvDatum) && lc == u'r' && runLength(text, i, u'r') >= 2) {
            // Takes what tokenize would take from the run. In "rrr" the first two stay a year and
            // the third is escaped on the next turn, which gives "rr\r" and leaves no unpaired
            // letter in the mask.
            const int len = runLength(text, i, u'r') >= 4 ? 4 : 2;
            out += text.mid(i, len);
            i += len;
        } else if (vlastnosti.testFlag(crvDatum) && (pairAt(u'd') || pairAt(u'm'))) {
            out += text.mid(i, 2);
            i += 2;
        } else if (vlastnosti.testFlag(crvKodPokl) && pairAt(u'p')) {
            out += text.mid(i, 2);
            i += 2;
        } else if (vlastnosti.testFlag(crvProvozovna) && lc == u'o') {
            // Each "o" is copied singly; neighbours join into one run again when the mask is
            // tokenized.
            out += c;
            ++i;
        } else {
            // Everything else becomes a literal, including "#", "@" and the backslash, so helper
            // text cannot bring a second variable part into the mask. Placeholders the class does
            // not allow end here as well: without crvDatum, "dd" becomes "\d\d".
            out += u'\\';
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

// Mask "rr-@@@@" with counter 42 and a date in 2007 gives "07-0042". The mask is not validated
// here; items that write nothing are skipped, just as the pattern builders skip them, so number
// and pattern stay in step.
QString TCisRadaMaska::FormatCislo(const QString &Maska, int Counter, int KodPokl, TDateTime Date, int cProv)
{
    const DateParts date(Date, false);
    QString out;
    for (const Token &t : tokenize(Maska)) {
        switch (t.kind) {
        case Tok::Literal: out += t.ch; break;
        case Tok::Counter:
            // A negative counter would put a minus sign into the number, which the digit patterns
            // would not match.
            if (Counter < 0) raisePreteceni(TextPreteceniCisla);
            out += QString::number(Counter);
            break;
        case Tok::Fixed:
            // Counter 9999 still fits "@@@@", 10000 raises. Writing the extra digit would give a
            // number that the search patterns of the same mask no longer find.
            if (Counter < 0 || digitCount(Counter) > t.len) raisePreteceni(TextPreteceniCisla);
            out += zeroPad(Counter, t.len);
            break;
        case Tok::Day:
        case Tok::Month:
        case Tok::Year4:
        case Tok::Year2: out += dateDigits(t.kind, date); break;
        case Tok::Pokl: out += formatPokl(KodPokl); break;
        case Tok::Prov: out += formatProvozovna(cProv, t.len); break;
        case Tok::Unpaired: assertPaired(t); break;
        case Tok::Extra:
        case Tok::Nothing:
        case Tok::Invalid: break;
        }
    }
    return out;
}

// Mask "rr-@@@@" with a date in 2007 gives "^07\-\d\d\d\d$". There is no argument for the cash
// desk or the premises, so those parts match any digits of the right count.
QString TCisRadaMaska::MaskToRegExpr(const QString &Maska, TDateTime Date)
{
    const DateParts date(Date, true);
    const QString digit = QStringLiteral("\\d");
    QString out = QStringLiteral("^");
    for (const Token &t : tokenize(Maska)) {
        switch (t.kind) {
        case Tok::Literal:
            // Space and "#" have a special meaning only in the extended syntax, which FitsMask
            // does not turn on, so they may stand unescaped.
            if (t.ch.isLetterOrNumber() || t.ch == u' ' || t.ch == u'_' || t.ch == u'#' || t.ch == u'@')
                out += t.ch;
            else
                out += QRegularExpression::escape(QString(t.ch));
            break;
        case Tok::Counter: out += QStringLiteral("\\d+"); break;
        case Tok::Fixed:
        case Tok::Prov: out += digit.repeated(t.len); break;
        case Tok::Pokl: out += digit.repeated(2); break;
        case Tok::Day:
        case Tok::Month:
        case Tok::Year4:
        // The negative date must be tested first, since date then holds only zeros and would give
        // "00" instead of open digits.
        case Tok::Year2: out += Date < 0 ? digit.repeated(t.len) : dateDigits(t.kind, date); break;
        case Tok::Unpaired: assertPaired(t); break;
        case Tok::Extra:
        case Tok::Nothing:
        case Tok::Invalid: break;
        }
    }
    return out + u'$';
}

bool TCisRadaMaska::FitsMask(const QString &Maska, const QString &Value, TDateTime XDate)
{
    const QRegularExpression re(MaskToRegExpr(Maska, XDate));
    // For mask "rr-@@@@" the value "07-0042" followed by a line break still matches, but the match
    // ends at 7 while the value has 8 characters, so the result is false.
    const QRegularExpressionMatch m = re.match(Value);
    // "$" also matches before a final line break; the whole value must match.
    return m.hasMatch() && m.capturedEnd(0) == Value.size();
}

// Mask "rr-#" with a date in 2007 gives "07-%". The "%" also accepts letters or nothing at all, so
// the rows found are candidates only, and an exact answer needs FitsMask.
QString TCisRadaMaska::ParseMask(const QString &Maska, TTypDB TypDB, TDateTime XDate, int XKodPokl, int XcProvozovny)
{
    const QString digit = LikeCislice(TypDB);
    const DateParts date(XDate, true);
    QString out;
    for (const Token &t : tokenize(Maska)) {
        switch (t.kind) {
        case Tok::Literal:
            // Characters LIKE reads as wildcards or classes go into a class of their own.
            if (t.ch == u'[' || t.ch == u'%' || t.ch == u'_')
                out += u'[' + QString(t.ch) + u']';
            else
                out += t.ch;
            break;
        case Tok::Counter: out += u'%'; break;
        case Tok::Fixed: out += digit.repeated(t.len); break;
        case Tok::Day:
        case Tok::Month:
        case Tok::Year4:
        case Tok::Year2: out += XDate < 0 ? digit.repeated(t.len) : dateDigits(t.kind, date); break;
        // Any code other than 0 goes through formatPokl, so a negative one or one above 99 raises
        // instead of giving a pattern that could match nothing.
        case Tok::Pokl: out += XKodPokl != 0 ? formatPokl(XKodPokl) : digit.repeated(2); break;
        // Here negative numbers mean "any" as well, unlike the cash-desk code; a number too long
        // for the run raises.
        case Tok::Prov: out += XcProvozovny > 0 ? formatProvozovna(XcProvozovny, t.len) : digit.repeated(t.len); break;
        case Tok::Unpaired: assertPaired(t); break;
        case Tok::Extra:
        case Tok::Nothing:
        case Tok::Invalid: break;
        }
    }
    return out;
}

bool TCisRadaMaska::ValidMask(const QString &Mask)
{
    if (Trim(Mask).isEmpty()) return false;
    // A control character (an escaped NUL above all) would cut the series'
    // LIKE query and cannot be typed into a number anyway.
    for (QChar c : Mask)
        if (c.category() == QChar::Other_Control) return false;
    // Checks items, not characters, so the rules are judged on the same reading that the generator
    // uses.
    const std::vector<Token> tokens = tokenize(Mask);
    bool variablePart = false;
    // An index is needed because a counter is judged together with the item after it: "#5" is
    // refused since the end of the counter could not be told, while "#-5" and "@@5" are accepted.
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        switch (t.kind) {
        case Tok::Unpaired:
        case Tok::Invalid:
        case Tok::Extra: return false;
        case Tok::Counter:
            // The counter's digits would run into the next ones.
            if (k + 1 < tokens.size() && writesDigits(tokens[k + 1])) return false;
            variablePart = true;
            break;
        case Tok::Fixed: variablePart = true; break;
        default: break;
        }
    }
    // A mask of literals and placeholders alone is refused: it would write the same number for
    // every counter. A single backslash at the very end does not matter, as it writes nothing.
    return variablePart;
}

// Adds up the widths of the items before the variable part, all of which are fixed. For "rr-@@@@"
// that is 2 and 1, which gives 3 to 6 whatever the value; for "rr-#" the digits of "07-125" are
// followed and give 3 to 5.
TPromennaCastPos TCisRadaMaska::NajdiPromennouCast(const QString &Maska, const QString &Value)
{
    int pos = 0;
    for (const Token &t : tokenize(Maska)) {
        switch (t.kind) {
        case Tok::Counter: {
            int end = pos;
            while (end < Value.size() && isAsciiDigit(Value[end])) ++end;
            return {pos, end - 1};
        }
        // The value is not looked at, so Do may lie beyond its end; the caller has to compare it
        // with the length, as DecodeCislo does.
        case Tok::Fixed: return {pos, pos + t.len - 1};
        case Tok::Literal: pos += 1; break;
        case Tok::Day:
        case Tok::Month:
        case Tok::Pokl:
        case Tok::Year4:
        case Tok::Year2:
        case Tok::Prov: pos += t.len; break;
        case Tok::Unpaired: assertPaired(t); break;
        case Tok::Extra:
        case Tok::Nothing:
        case Tok::Invalid: break;
        }
    }
    MX_ASSERT_MSG(false, QStringLiteral("Maska číselné řady \"%1\" nemá proměnnou část.").arg(Maska));
    return {};
}

// With mask "rr-@@@@" the number "07-0042" gives 42 and "07-|". Counter 0 returns false although
// both outputs are filled in.
bool TCisRadaMaska::DecodeCislo(const QString &Mask, const QString &Cislo, int &PromennaCast, QString &PevnaCast)
{
    PromennaCast = 0;
    PevnaCast.clear();
    try {
        const TPromennaCastPos p = NajdiPromennouCast(Mask, Cislo);
        // The first test catches a number shorter than its mask. An empty variable part passes it
        // but gives parseDigits an empty text, which is refused there.
        if (p.Do >= Cislo.size() || !parseDigits(QStringView(Cislo).mid(p.Od, p.Do - p.Od + 1), PromennaCast))
            return false;
        PevnaCast = Cislo.left(p.Od) + u'|' + Cislo.mid(p.Do + 1);
        return PromennaCast > 0;
    } catch (const EAbort &) {
        // EAbort is passed on, so that an abort is not mistaken for a number that does not fit the
        // mask.
        throw;
    } catch (const Exception &) {
        return false;
    }
}

// Reverses DecodeCislo without needing the mask: "07-0042" with "07-|" gives 42. The width is not
// checked, so "07-42" gives 42 too.
bool TCisRadaMaska::ParseValue(const QString &Value, const QString &PevnaCast, int &PromennaCast)
{
    PromennaCast = -1;
    QString fix = PevnaCast;
    // A fixed part without a bar is taken as the text before the counter.
    if (!fix.contains(u'|')) fix += u'|';
    // A number may hold "|" itself; at most one of the bars leaves digits between.
    for (qsizetype bar = fix.indexOf(u'|'); bar >= 0; bar = fix.indexOf(u'|', bar + 1)) {
        const QStringView before = QStringView(fix).left(bar);
        const QStringView after = QStringView(fix).mid(bar + 1);
        // The length test keeps the two parts from overlapping: with "1|1" the value "1" both
        // starts and ends correctly but has no room for both.
        if (Value.size() < before.size() + after.size() || !Value.startsWith(before) || !Value.endsWith(after))
            continue;
        int v = 0;
        if (parseDigits(QStringView(Value).mid(before.size(), Value.size() - before.size() - after.size()), v)) {
            PromennaCast = v;
            break;
        }
    }
    return PromennaCast >= 0;
}

TCisRadaHelperRecord TCisRadaMaska::MaskaToHelper(const QString &Maska)
{
    // Checked first because the loop relies on a single variable part and ignores malformed items.
    MX_ASSERT_MSG(ValidMask(Maska), QStringLiteral("Neplatná maska číselné řady \"%1\".").arg(Maska));
    TCisRadaHelperRecord h;
    bool variablePart = false;
    for (const Token &t : tokenize(Maska)) {
        // Chosen anew for each item: what comes before the variable part goes to Prefix, what
        // follows it to Suffix. Mask "\Fmm@@@" gives Prefix "Fmm" and DelkaFix 3.
        QString &target = variablePart ? h.Suffix : h.Prefix;
        switch (t.kind) {
        case Tok::Literal: target += t.ch; break;
        case Tok::Counter:
            h.Promenne = true;
            variablePart = true;
            break;
        case Tok::Fixed:
            h.Promenne = false;
            h.DelkaFix += unsigned(t.len);
            variablePart = true;
            break;
        case Tok::Day:
        case Tok::Month:
        case Tok::Pokl:
        case Tok::Year4:
        case Tok::Year2:
        // Copied from the mask, not rebuilt, so the placeholder keeps the letter case it was typed
        // in.
        case Tok::Prov: target += Maska.mid(t.at, t.len); break;
        case Tok::Nothing: break;
        case Tok::Extra:
        case Tok::Unpaired:
        case Tok::Invalid: break; // refused by ValidMask above
        }
    }
    return h;
}

QString TCisRadaMaska::HelperToMaska(const TCisRadaHelperRecord &Helper, TCisRadaVlastnosti Vlastnosti)
{
    // Declared outside the try so that the handler can log how far the mask got.
    QString maska;
    try {
        maska = escapeHelperText(Helper.Prefix, Vlastnosti)
                + (Helper.Promenne ? QStringLiteral("#") : QStringLiteral("@").repeated(int(Helper.DelkaFix)))
                + escapeHelperText(Helper.Suffix, Vlastnosti);
        // Thrown inside the try on purpose: the handler below logs the parts and raises the
        // general message. This also catches a DelkaFix of 0 without Promenne, which leaves the
        // mask with no variable part.
        if (!ValidMask(maska)) throw EErrorMX(TextNeplatnaMaska);
        return maska;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        WriteLog(lsError, TextChybaRady + u' ' + e.message());
        WriteLog(lsDebug, QStringLiteral("Maska: ") + maska);
        WriteLog(lsDebug, QStringLiteral("Prefix: ") + Helper.Prefix);
        WriteLog(lsDebug, QStringLiteral("Promenne: %1").arg(Helper.Promenne ? 1 : 0));
        WriteLog(lsDebug, QStringLiteral("DelkaFix: %1").arg(Helper.DelkaFix));
        WriteLog(lsDebug, QStringLiteral("Suffix: ") + Helper.Suffix);
        RaiseError(TextChybaRady, MB_ICONWARNING);
    }
}

TCisRadaHelperRecord TCisRadaMaska::HelperAddDatePokl(const TCisRadaHelperRecord &Helper, const TYMD &YMD, int KodPokl)
{
    auto fill = [&](QString text) {
        // The four-letter year must be replaced before the two-letter one; otherwise "rrrr" in
        // 2007 would become "0707" instead of "2007".
        text.replace(QStringLiteral("rrrr"), zeroPad(YMD.Y, 4), Qt::CaseInsensitive);
        text.replace(QStringLiteral("rr"), zeroPad(YMD.Y % 100, 2), Qt::CaseInsensitive);
        text.replace(QStringLiteral("mm"), zeroPad(YMD.M, 2), Qt::CaseInsensitive);
        text.replace(QStringLiteral("dd"), zeroPad(YMD.D, 2), Qt::CaseInsensitive);
        text.replace(QStringLiteral("pp"), zeroPad(KodPokl, 2), Qt::CaseInsensitive);
        return text;
    };
    TCisRadaHelperRecord h = Helper;
    h.Prefix = fill(Helper.Prefix);
    h.Suffix = fill(Helper.Suffix);
    return h;
}

// Stops at the first "o" of either case that no backslash precedes. The document class's flags are
// not consulted.
bool TCisRadaMaska::MaskaObsahujeProvozovnu(const TCisRadaHelperRecord &Helper)
{
    for (const QString *text : {&Helper.Prefix, &Helper.Suffix}) {
        for (qsizetype i = 0; i < text->size(); ++i) {
            if ((*text)[i] == u'\\')
                ++i;
            else if (lowerAscii((*text)[i]) == u'o')
                return true;
        }
    }
    return false;
}

// Walks the mask and the number side by side, with pos as the place in the number. Literals and
// the fixed counter are stepped over without comparison, so a true result does not prove that the
// number belongs to the mask. After false, the outputs may already hold parts read earlier.
bool TCisRadaMaska::DecodeDatumPokl(const QString &Maska, const QString &Cislo, int &KodPokl, TYMD &YMD)
{
    KodPokl = 0;
    YMD = TYMD{2007, 1, 1};
    int pos = 0;
    auto read = [&](int len, int &value) {
        // pos moves only after a successful read, and the length test comes first so that a
        // cut-off number is not read as a shorter value.
        if (pos + len > Cislo.size() || !parseDigits(QStringView(Cislo).mid(pos, len), value)) return false;
        pos += len;
        return true;
    };
    for (const Token &t : tokenize(Maska)) {
        int v = 0;
        switch (t.kind) {
        case Tok::Literal: pos += 1; break;
        case Tok::Prov:
        case Tok::Fixed: pos += t.len; break;
        case Tok::Counter:
            while (pos < Cislo.size() && isAsciiDigit(Cislo[pos])) ++pos;
            break;
        case Tok::Day:
            if (!read(2, v)) return false;
            YMD.D = uint16_t(v);
            break;
        case Tok::Month:
            if (!read(2, v)) return false;
            YMD.M = uint16_t(v);
            break;
        case Tok::Pokl:
            if (!read(2, v)) return false;
            KodPokl = v;
            break;
        case Tok::Year4:
            if (!read(4, v)) return false;
            YMD.Y = uint16_t(v);
            break;
        case Tok::Year2:
            if (!read(2, v)) return false;
            // Two digits are always placed in 2000 to 2099, so "07" gives 2007 and "99" gives
            // 2099.
            YMD.Y = uint16_t(2000 + v);
            break;
        case Tok::Unpaired: assertPaired(t); break;
        case Tok::Extra:
        case Tok::Nothing:
        case Tok::Invalid: break;
        }
    }
    return true;
}
