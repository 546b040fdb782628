// The record list's SQL text and the default-filter text.

#include "DefFiltrRec.h"
#include "SeznSql.h"

#include <gtest/gtest.h>

namespace {

TEST(SeznSql, TheConditionInUseIsKeptWithoutWhereAndEmptyBrackets)
{
    // The keyword is dropped in any case and even without a space after it, as in "WHERE(a = 1)",
    // but only as a whole word, so "whereabouts" stays. Outer brackets are not peeled off: taking
    // the first and last from "(a = 1) and (b = 2)" would leave "a = 1) and (b = 2".
    const struct {
        QString in, out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("()"), QString()},
        {QStringLiteral("  where a = 1 "), QStringLiteral("a = 1")},
        {QStringLiteral("WHERE(a = 1)"), QStringLiteral("(a = 1)")},
        {QStringLiteral("whereabouts = 1"), QStringLiteral("whereabouts = 1")},
        {QStringLiteral("(a = 1) and (b = 2)"), QStringLiteral("(a = 1) and (b = 2)")},
    };
    for (const auto &c : cases) EXPECT_EQ(NormalizeSeznWhere(c.in), c.out) << c.in.toStdString();
    // What every "(%s) and ..." is built on stays valid.
    EXPECT_EQ(SeznSqlAnd({NormalizeSeznWhere(QStringLiteral("where a = 1 or b = 2")), QStringLiteral("c = 3")}),
              QStringLiteral("(a = 1 or b = 2) and (c = 3)"));
    // Empty, blank and "()" parts are left out, so joining nothing but such parts gives an empty
    // text and no dangling "and".
    EXPECT_EQ(SeznSqlAnd({QString(), QStringLiteral(" "), QStringLiteral("()")}), QString());
}

TEST(SeznSql, TheMandatoryConditionPerDialect)
{
    // rmNeresit and rmNull add nothing. For rmAno the literal depends on the database, -1 for Jet
    // and 1 for SQL Server, while rmNe is 0 in both. The caller's own condition comes first and is
    // bracketed, so its "or" cannot swallow what is joined after it.
    const struct {
        QString povinne;
        TRozpracMod mode;
        TTypDB typDB;
        QString user;
        QString expected;
    } cases[] = {
        {QString(), rmNeresit, tdMSJet, QString(), QString()},
        {QString(), rmNull, tdMSJet, QString(), QString()},
        {QString(), rmNe, tdMSJet, QString(), QStringLiteral("(Fa.Rozprac = 0)")},
        {QString(), rmAno, tdMSJet, QString(), QStringLiteral("(Fa.Rozprac = -1)")},
        {QString(), rmAno, tdMSSQL, QString(), QStringLiteral("(Fa.Rozprac = 1)")},
        {QStringLiteral("a = 1 or b = 2"), rmNe, tdMSSQL, QString(), QStringLiteral("(a = 1 or b = 2) and (Fa.Rozprac = 0)")},
        // The user's code is quoted: an apostrophe cannot end the literal.
        {QString(), rmNeresit, tdMSJet, QStringLiteral("O'Neil"), QStringLiteral("(Fa.KodUziv = 'O''Neil')")},
        {QStringLiteral("where x = 1"), rmNeresit, tdMSSQL, QStringLiteral("ADM"),
         QStringLiteral("(x = 1) and (Fa.KodUziv = 'ADM')")},
    };
    // The table name "Fa" is passed in and qualifies both columns. The expected text doubles as
    // the failure message, because the cases have no names.
    for (const auto &c : cases)
        EXPECT_EQ(SeznPovinnaPodminka(c.povinne, c.mode, c.typDB, QStringLiteral("Fa"), c.user), c.expected)
            << c.expected.toStdString();
}

TEST(SeznSql, TheSelectAndTheCount)
{
    // Where and OrderBy are still empty here, so their clauses must be missing altogether. Each
    // clause that is present ends with its own line break, the last one included.
    TSeznSelect s;
    s.Top = 100000;
    s.SelectList = QStringLiteral("Fa.Id, Fa.Cislo");
    s.From = QStringLiteral("Fa");
    EXPECT_EQ(ComposeSeznSelect(s), QStringLiteral("Select top 100000 Fa.Id, Fa.Cislo\r\nfrom Fa\r\n"));
    // The same structure goes on with two more fields set, so the second text differs from the
    // first only by the added clauses.
    s.Where = QStringLiteral("(a = 1)");
    s.OrderBy = QStringLiteral("Fa.Cislo desc");
    EXPECT_EQ(ComposeSeznSelect(s),
              QStringLiteral("Select top 100000 Fa.Id, Fa.Cislo\r\nfrom Fa\r\nwhere (a = 1)\r\norder by Fa.Cislo desc\r\n"));
    // Unlike the select, the count is a single line without a closing line break, and an empty
    // condition leaves out "where".
    EXPECT_EQ(ComposeSeznCount(QStringLiteral("Fa"), QString()), QStringLiteral("select count(*) as Pocet from Fa"));
    EXPECT_EQ(ComposeSeznCount(QStringLiteral("Fa"), QStringLiteral("(a = 1)")),
              QStringLiteral("select count(*) as Pocet from Fa where (a = 1)"));
    // The ids stay in the order given and are not sorted.
    EXPECT_EQ(SeznIdInWhere(QStringLiteral("Fa"), {3, 1, 2}), QStringLiteral("Fa.Id IN (3, 1, 2)"));
    // The date comes as a day number: 45000 days after 30 December 1899 is 15 March 2023. Jet
    // takes it between # signs with dashes, SQL Server as a quoted text of digits only.
    EXPECT_EQ(SeznQuickFiltrWhere(QStringLiteral("Fa.Datum"), 45000, tdMSJet), QStringLiteral("Fa.Datum>=#2023-03-15#"));
    EXPECT_EQ(SeznQuickFiltrWhere(QStringLiteral("Fa.Datum"), 45000, tdMSSQL), QStringLiteral("Fa.Datum>='20230315'"));
    // Zero means that no date is set and gives no condition, not a comparison with day zero.
    EXPECT_EQ(SeznQuickFiltrWhere(QStringLiteral("Fa.Datum"), 0, tdMSJet), QString());
}

TEST(SeznSql, MassEditValues)
{
    using K = TSeznMassValue;
    // The text settings are, in order, append or prepend, the separator and the width, where 0
    // means no limit. With width 5, "abcd" and "xyz" join to "abcd; xyz" and are cut to "abcd;",
    // so the cut may fall inside the separator. An RTF memo gets the new paragraph before its
    // closing brace, since text after it would be outside the document.
    const struct {
        const char *name;
        TSeznMassValue how;
        Variant old, value, expected;
    } cases[] = {
        {"replace", {K::Replace}, Variant(QStringLiteral("a")), Variant(QStringLiteral("b")), Variant(QStringLiteral("b"))},
        {"append", {K::Text, true, QStringLiteral("; "), 0}, Variant(QStringLiteral("a")), Variant(QStringLiteral("b")),
         Variant(QStringLiteral("a; b"))},
        {"prepend", {K::Text, false, QStringLiteral("-"), 0}, Variant(QStringLiteral("a")), Variant(QStringLiteral("b")),
         Variant(QStringLiteral("b-a"))},
        {"empty old takes no separator", {K::Text, true, QStringLiteral("; "), 0}, Variant::null(),
         Variant(QStringLiteral("b")), Variant(QStringLiteral("b"))},
        {"cut to width", {K::Text, true, QStringLiteral("; "), 5}, Variant(QStringLiteral("abcd")),
         Variant(QStringLiteral("xyz")), Variant(QStringLiteral("abcd;"))},
        {"plain memo", {K::Memo}, Variant(QStringLiteral("a")), Variant(QStringLiteral("b")), Variant(QStringLiteral("a; b"))},
        {"rtf memo of paragraphs", {K::Memo}, Variant(QStringLiteral("{\\rtf1 a\\par b\\par }")),
         Variant(QStringLiteral("c")), Variant(QStringLiteral("{\\rtf1 a\\par b\\par\r\nc\\par }"))},
        {"number", {K::Number}, Variant(2.5), Variant(1.5), Variant(4.0)},
        {"number from nothing", {K::Number}, Variant::null(), Variant(3), Variant(3.0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant v = SeznMassEditValue(c.how, c.old, c.value);
        // Numbers are compared as doubles, so the check does not depend on whether the sum comes
        // back as an integer or a floating-point variant.
        if (c.how.kind == K::Number) EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        else EXPECT_EQ(v.toString(), c.expected.toString());
    }
}

TEST(DefFiltrRec, TextFormReadsBackAndToleratesDamage)
{
    const TDefFiltrRec rec{tnfKod, 7, QStringLiteral("0004")};
    // The filter kind is written as its number, and a tab follows each field, the last one too.
    EXPECT_EQ(DefFiltrRecToText(rec), QStringLiteral("2\t7\t0004\t"));
    const TDefFiltrRec back = DefFiltrRecFromText(DefFiltrRecToText(rec));
    EXPECT_EQ(back.DefFiltr, tnfKod);
    EXPECT_EQ(back.DniZpet, 7);
    // The code travels as text, so its leading zeros survive the round trip.
    EXPECT_EQ(back.KodFiltru, QStringLiteral("0004"));
    // An empty text, a kind that is not a number and a kind of 9 all read back as tnfNull instead
    // of raising an error.
    for (const QString &bad : {QString(), QStringLiteral("x\t1\t"), QStringLiteral("9\t1\tA\t")})
        EXPECT_EQ(DefFiltrRecFromText(bad).DefFiltr, tnfNull) << bad.toStdString();
}

} // namespace
