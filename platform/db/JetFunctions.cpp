/*
 * Gives a SQLite connection the scalar functions, LIKE and collation that translated Jet SQL
 * calls. RegisterJetFunctions hands SQLite a table of callbacks; SQLite then calls them with the
 * argument values, and each one leaves either a result or an error in its context. Most test for
 * Null first, then read their arguments through textOf and numberOf, which hide the storage type.
 * Callbacks that serve several names tell them apart by the user data registered with the name.
 * The collator is shared by the collation and LIKE and is not owned here.
 */
#include "JetFunctions.h"

#include "JetCollator.h"
#include "JetLike.h"
#include "JetTypeMap.h"
#include "OleDate.h"

#include <QString>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

// The view points into memory SQLite owns, so it must not outlive the callback or a later
// conversion of the same value. NULL gives an empty view, so callers that treat Null differently
// test the type beforehand.
QStringView textOf(sqlite3_value *v)
{
    // The text must be fetched before the byte count: this call converts the value to UTF-16, and
    // the count then refers to that form. Two bytes make one unit, so 6 bytes give a view of
    // length 3.
    const auto *data = static_cast<const char16_t *>(sqlite3_value_text16(v));
    const int bytes = sqlite3_value_bytes16(v);
    return data ? QStringView(data, bytes / 2) : QStringView();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the string may be a
    // temporary of the caller.
    sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

void errorNull(sqlite3_context *ctx) { sqlite3_result_error(ctx, "Invalid use of Null", -1); }
void errorArgument(sqlite3_context *ctx) { sqlite3_result_error(ctx, "Invalid procedure call or argument", -1); }

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// A value as a number the way Jet's conversions read it: numbers as they
// are, texts with "." or "," as the decimal separator; nullopt when not a number.
std::optional<double> numberOf(sqlite3_value *v)
{
    // SQLite first tries to read a text as a number itself, so "12" arrives as an integer. Only
    // texts it cannot read reach the text case: "1,5" becomes "1.5" and gives 1.5, while "1.234,5"
    // becomes "1.234.5" and gives nullopt. Null and blobs give nullopt too.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        QString s = textOf(v).trimmed().toString();
        s.replace(u',', u'.');
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok) return d;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Valid only in functions registered with the collator as their user data, which here means like;
// the others carry a selector or nothing.
JetCollator *collatorOf(sqlite3_context *ctx) { return static_cast<JetCollator *>(sqlite3_user_data(ctx)); }

// SQLite passes lengths in bytes, hence the halving. The registration asks for UTF-16, so both
// texts arrive in that encoding.
int collate(void *arg, int la, const void *a, int lb, const void *b)
{
    return static_cast<JetCollator *>(arg)->compare(QStringView(static_cast<const char16_t *>(a), la / 2),
                                                     QStringView(static_cast<const char16_t *>(b), lb / 2));
}

// SQLite turns "x LIKE y" into like(y, x), so registering this name with two and three arguments
// replaces the built-in operator. The pattern therefore comes first.
void like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // like(pattern, text[, escape])
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    char16_t escape = 0;
    if (argc == 3) {
        const QStringView e = textOf(argv[2]);
        // One UTF-16 unit is required, so an empty escape text is an error too.
        if (e.size() != 1) return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e[0].unicode();
    }
    switch (JetLikeMatch(textOf(argv[0]), textOf(argv[1]), *collatorOf(ctx), escape)) {
    case JetLikeResult::Match: return sqlite3_result_int(ctx, 1);
    case JetLikeResult::NoMatch: return sqlite3_result_int(ctx, 0);
    case JetLikeResult::BadPattern: return sqlite3_result_error(ctx, "Invalid pattern string", -1);
    }
}

// A Null text gives Null, but a Null start or length is an error. Mid("abcdef", 2, 3) takes 3
// characters from index 1 and gives "bcd".
void mid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (anyNull(argc, argv)) return errorNull(ctx);
    const auto start = numberOf(argv[1]);
    const auto length = argc == 3 ? numberOf(argv[2]) : std::optional<double>(-1);
    if (!start || !length || *start < 1 || (argc == 3 && *length < 0)) return errorArgument(ctx);
    const QStringView s = textOf(argv[0]);
    // Positions round to the nearest whole number with ties to even, so a start of 2.5 means 2.
    // The result drops by one because Jet counts from 1 and Qt from 0.
    const auto from = static_cast<qsizetype>(std::nearbyint(*start)) - 1;
    if (from >= s.size()) return resultText(ctx, QString());
    // The -1 asks Qt for everything up to the end; a length beyond the end is cut there.
    const qsizetype n = argc == 3 ? static_cast<qsizetype>(std::nearbyint(*length)) : -1;
    resultText(ctx, s.mid(from, n).toString());
}

void len(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Counts UTF-16 units; a number is first turned into text, so 123 gives 3.
    sqlite3_result_int64(ctx, textOf(argv[0]).size());
}

void instr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // InStr([start,] text, sought): 1-based, 0 when absent, case-insensitive.
    qsizetype from = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return errorNull(ctx);
        const auto start = numberOf(argv[0]);
        if (!start || *start < 1) return errorArgument(ctx);
        from = static_cast<qsizetype>(std::nearbyint(*start)) - 1;
        // Steps past the start so that the text and the sought text sit at argv[0] and argv[1] in
        // both forms.
        ++argv;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QStringView text = textOf(argv[0]);
    const QStringView sought = textOf(argv[1]);
    if (from > text.size()) return sqlite3_result_int(ctx, 0);
    if (sought.isEmpty()) return sqlite3_result_int64(ctx, from + 1);
    // The position found counts from the beginning of the text, not from the start: InStr(3,
    // "abcabc", "B") begins at index 2, matches at index 4 and returns 5. Units are compared by
    // folded case alone, without the collator.
    for (qsizetype i = from; i + sought.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < sought.size() && JetCollator::equalFolded(text[i + k].unicode(), sought[k].unicode())) ++k;
        if (k == sought.size()) return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int(ctx, 0);
}

void clng(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return errorNull(ctx);
    const auto d = numberOf(argv[0]);
    if (!d) return sqlite3_result_error(ctx, "Type mismatch", -1);
    const double r = std::nearbyint(*d); // ties to even, as CLng rounds
    // The range is tested after rounding and before the cast: 2147483647.4 rounds to the largest
    // value and passes, 2147483647.5 rounds one higher and overflows.
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
}

void cdbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return errorNull(ctx);
    const auto d = numberOf(argv[0]);
    if (!d) return sqlite3_result_error(ctx, "Type mismatch", -1);
    sqlite3_result_double(ctx, *d);
}

void cstr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The storage type decides, not the look of the value: only real numbers are reformatted, so
    // 0.1 + 0.2 gives "0,3". Integers and texts use SQLite's own text form.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return errorNull(ctx);
    case SQLITE_FLOAT: {
        // Fifteen significant digits and the Czech decimal comma, as the run time writes numbers.
        QString s = QString::number(sqlite3_value_double(argv[0]), 'g', 15);
        s.replace(u'.', u',');
        return resultText(ctx, s);
    }
    default: return resultText(ctx, textOf(argv[0]).toString());
    }
}

void intFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Whole numbers skip the double, which cannot hold every integer above 2^53.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto d = numberOf(argv[0]);
    if (!d) return sqlite3_result_error(ctx, "Type mismatch", -1);
    // Rounds down, not towards zero: -2.5 gives -3.
    sqlite3_result_double(ctx, std::floor(*d));
}

void now(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_double(ctx, OleDate::now()); }

// Year, Month, ... of a date; which part comes from the function's user data.
void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto d = numberOf(argv[0]);
    if (!d) return sqlite3_result_error(ctx, "Type mismatch", -1);
    const OleDate::Parts p = OleDate::decode(*d);
    // The order must match the numbers 0 to 5 registered for year to second, since the user data
    // is used directly as the index.
    const int values[] = {p.year, p.month, p.day, p.hour, p.minute, p.second};
    sqlite3_result_int(ctx, values[reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx))]);
}

void weekday(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto d = numberOf(argv[0]);
    if (!d) return sqlite3_result_error(ctx, "Type mismatch", -1);
    int first = 1;
    if (argc == 2 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        first = sqlite3_value_int(argv[1]);
        if (first < 0 || first > 7) return errorArgument(ctx);
        // 0 counts as 1, the same as a missing or Null first day.
        if (first == 0) first = 1;
    }
    // Adding 7 keeps the left side of % from going negative. With first = 2, day 2 gives (2 - 2 +
    // 7) % 7 + 1 = 1 and day 1 gives (1 - 2 + 7) % 7 + 1 = 7.
    sqlite3_result_int(ctx, (OleDate::dayOfWeek(*d) - first + 7) % 7 + 1);
}

void jetcat(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Jet &: Null counts as an empty text unless both sides are Null.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL && sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toString() + textOf(argv[1]).toString());
}

// Integer division and Mod round both operands to whole numbers first.
void integerOp(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const auto a = numberOf(argv[0]), b = numberOf(argv[1]);
    if (!a || !b) return sqlite3_result_error(ctx, "Type mismatch", -1);
    // 7.5 by 2 becomes 8 by 2, giving 4 for the division and 0 for Mod. Zero is tested after this
    // rounding, so a divisor of 0.4 also counts as zero.
    const auto x = static_cast<sqlite3_int64>(std::nearbyint(*a)), y = static_cast<sqlite3_int64>(std::nearbyint(*b));
    if (y == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
    const bool isMod = sqlite3_user_data(ctx) != nullptr;
    // Both operators cut towards zero, so -7 by 2 gives -3, and Mod gives -1 with the sign of the
    // left operand.
    sqlite3_result_int64(ctx, isMod ? x % y : x / y);
}

void leftRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto n = numberOf(argv[1]);
    // A Null count ends here as well, because numberOf gives nullopt for it.
    if (!n || *n < 0) return errorArgument(ctx);
    const QStringView s = textOf(argv[0]);
    const auto count = static_cast<qsizetype>(std::nearbyint(*n));
    // Non-null user data selects the right end. A count beyond the length returns the whole text.
    resultText(ctx, (sqlite3_user_data(ctx) ? s.right(count) : s.left(count)).toString());
}

void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]).toString();
    // Qt does the conversion, so accented letters change case too, which SQLite's built-in upper
    // and lower leave alone.
    resultText(ctx, sqlite3_user_data(ctx) ? s.toUpper() : s.toLower());
}

} // namespace

// Stops at the first failure and returns its code; whatever was registered before that stays on
// the connection.
int RegisterJetFunctions(sqlite3 *db, JetCollator *collator)
{
    int rc = sqlite3_create_collation(db, kJetCollation, SQLITE_UTF16, collator, collate);
    if (rc != SQLITE_OK) return rc;
    using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);
    // One row per name and argument count. SQLite rejects calls with any other count, so the
    // callbacks can index argv without checking it.
    struct Entry {
        const char *name;
        int args;
        Fn fn;
        void *data;
        // Tells SQLite that equal arguments give equal results, so it may compute a constant call
        // once; now must not promise that.
        bool deterministic;
    };
    // Only tested for being non-null, never dereferenced.
    void *const one = reinterpret_cast<void *>(1);
    const Entry entries[] = {
        {"like", 2, like, collator, true},
        {"like", 3, like, collator, true},
        {"mid", 2, mid, nullptr, true},
        {"mid", 3, mid, nullptr, true},
        {"len", 1, len, nullptr, true},
        {"instr", 2, instr, nullptr, true},
        {"instr", 3, instr, nullptr, true},
        {"clng", 1, clng, nullptr, true},
        {"cdbl", 1, cdbl, nullptr, true},
        {"cstr", 1, cstr, nullptr, true},
        {"int", 1, intFn, nullptr, true},
        {"now", 0, now, nullptr, false},
        {"year", 1, datePart, reinterpret_cast<void *>(0), true},
        {"month", 1, datePart, reinterpret_cast<void *>(1), true},
        {"day", 1, datePart, reinterpret_cast<void *>(2), true},
        {"hour", 1, datePart, reinterpret_cast<void *>(3), true},
        {"minute", 1, datePart, reinterpret_cast<void *>(4), true},
        {"second", 1, datePart, reinterpret_cast<void *>(5), true},
        {"weekday", 1, weekday, nullptr, true},
        {"weekday", 2, weekday, nullptr, true},
        {"jetcat", 2, jetcat, nullptr, true},
        {"jetidiv", 2, integerOp, nullptr, true},
        {"jetmod", 2, integerOp, one, true},
        {"jetleft", 2, leftRight, nullptr, true},
        {"jetright", 2, leftRight, one, true},
        {"lcase", 1, changeCase, nullptr, true},
        {"ucase", 1, changeCase, one, true},
    };
    for (const Entry &e : entries) {
        const int flags = SQLITE_UTF16 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        rc = sqlite3_create_function(db, e.name, e.args, flags, e.data, e.fn, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}
