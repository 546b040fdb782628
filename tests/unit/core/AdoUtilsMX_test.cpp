/*
 * Checks the SQL text and connection string handling that differ between Jet and SQL Server. Most
 * checks compare a helper's whole result with a fixed string, so spacing, letter case and quoting
 * all count. No database is opened: the helpers get plain values or strings, and an unsupported
 * dialect must raise an exception.
 */
#include "AdoUtilsMX.h"

#include "Exception.h"
#include "Format.h"

#include <gtest/gtest.h>

TEST(SqlLiterals, PerDialect)
{
    const TDateTime when = EncodeDateTime(2013, 3, 7, 14, 30, 0, 0);
    const TDateTime time = EncodeTime(9, 5, 3, 0);
    // The calls run while this array is being built, so an exception from any of them ends the
    // test before the loop. A zero date becomes null only when the flag is true; otherwise it is
    // day zero, 1899-12-30. SafeQuotedStr drops the tab and both quote characters before it cuts:
    // abcdef becomes abcde, whereas cutting first would leave abc. A length of 0 means no limit.
    const struct {
        QString got, expected;
    } cases[] = {
        {DateToSQL(tdMSSQL, false, when), QStringLiteral("'20130307'")},
        {DateToSQL(tdMSJet, false, when), QStringLiteral("#2013-03-07#")},
        {DateToSQL(tdMSJet, true, 0), QStringLiteral("null")},
        {DateToSQL(tdMSJet, false, 0), QStringLiteral("#1899-12-30#")},
        {TimeToSQL(tdMSSQL, false, time), QStringLiteral("'09:05:03'")},
        {TimeToSQL(tdMSJet, false, time), QStringLiteral("#09:05:03#")},
        {TimeToSQL(tdMSJet, true, 0), QStringLiteral("Null")},
        {FloatToSQL(tdMSJet, 1234.5), QStringLiteral("1234.5")},
        {FloatToSQL(tdMSSQL, -1e20), QStringLiteral("-1E20")},
        {LikeToSQL(QStringLiteral("O'Ne*l?")), QStringLiteral("'O''Ne%l_'")},
        {SafeQuotedStr(QStringLiteral("a\tb\"c'def"), 5), QStringLiteral("'abcde'")},
        {SafeQuotedStr(QStringLiteral("x"), 0), QStringLiteral("'x'")},
        {GetCollateClause(0, false), QStringLiteral("COLLATE SQL_Latin1_General_CP1250_CI_AS")},
        {Format(SqlFunkce(sfCoalesce, tdMSJet), {"a", "0"}), QStringLiteral("IIF(a IS NULL, 0, a)")},
        {Format(SqlFunkce(sfCharIndex, tdMSJet), {"'x'", "Kod"}), QStringLiteral("Instr(Kod, 'x')")},
        {Format(SqlFunkce(sfSubString, tdMSSQL), {"Kod", 2, 3}), QStringLiteral("SubString(Kod,2,3)")},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(BoolToSQL(true, tdMSJet), -1);
    EXPECT_EQ(BoolToSQL(true, tdMSSQL), 1);
    EXPECT_EQ(BoolToSQL(false, tdMSJet), 0);
    EXPECT_THROW(BoolToSQL(true, tdNull), Exception);
    EXPECT_THROW(DateToSQL(tdNull, false, when), Exception);
    // The constant does not fit a signed int, so the expected number is negative, -66913278.
    EXPECT_EQ(ConnectionLostErrorNumber(tdMSJet), static_cast<int>(0xFC02FC02u));
    EXPECT_TRUE(DefaultValueOfFieldType(ftBoolean) == Variant(false));
    EXPECT_TRUE(DefaultValueOfFieldType(ftMemo).isNull());
}

TEST(SqlLiterals, UnicodePrefixOnlyWhereMissing)
{
    // The doubled quote in 'c''d' belongs to the literal and must not get a prefix of its own. A
    // lower-case n already counts as a prefix.
    const struct {
        const char *sql, *expected;
    } cases[] = {
        {"select 'a', N'b', 'c''d' from t", "select N'a', N'b', N'c''d' from t"},
        {"'a' + x", "'a' + x"}, // a literal at the very start is left alone
        {"where x=n'a'", "where x=n'a'"},
        {"where x=''", "where x=N''"},
        {"no literals", "no literals"},
    };
    for (const auto &c : cases) {
        QString sql = QString::fromUtf8(c.sql);
        // The string is changed in place, so each row works on its own copy and a failure prints
        // the untouched input.
        AddUnicodePrefix(sql);
        EXPECT_EQ(sql, QString::fromUtf8(c.expected)) << c.sql;
    }
}

TEST(ConnectionStrings, PartsReadSetAndRemoved)
{
    const QString jet = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x;Data source=\"C:\\Data\\Pvr_01_0001.MDB\";"
        "Persist Security Info=False;");
    EXPECT_EQ(GetConnStrValue(jet, QStringLiteral("data SOURCE")), QStringLiteral("C:\\Data\\Pvr_01_0001.MDB"));
    // With true the folder and extension are cut off; with false the path comes back whole,
    // without its surrounding quotes.
    EXPECT_EQ(GetDatabaseName(jet, tdMSJet, true), QStringLiteral("Pvr_01_0001"));
    EXPECT_EQ(GetDatabaseName(jet, tdMSJet, false), QStringLiteral("C:\\Data\\Pvr_01_0001.MDB"));
    EXPECT_EQ(GetConnStrValue(jet, QStringLiteral("Missing")), QString());

    const QString sql = QStringLiteral("Provider=SQLOLEDB.1;Initial catalog=Pvr_01_0001;Data Source=srv");
    EXPECT_TRUE(IsSqlServerConnStr(sql));
    EXPECT_FALSE(IsSqlServerConnStr(jet));
    EXPECT_EQ(GetDatabaseName(sql, tdMSSQL, true), QStringLiteral("Pvr_01_0001"));
    // Keys match regardless of case, the stored spelling is kept, and the result gains a closing
    // semicolon.
    EXPECT_EQ(SetConnStrValue(sql, QStringLiteral("data source"), QStringLiteral("other")),
              QStringLiteral("Provider=SQLOLEDB.1;Initial catalog=Pvr_01_0001;Data Source=other;"));
    // An empty value removes the whole part, key included.
    EXPECT_EQ(SetConnStrValue(sql, QStringLiteral("Data Source"), QString()),
              QStringLiteral("Provider=SQLOLEDB.1;Initial catalog=Pvr_01_0001;"));
    // A missing key is appended at the end, spelled as the caller gave it.
    EXPECT_EQ(SetConnStrValue(sql, QStringLiteral("User ID"), QStringLiteral("sa")),
              QStringLiteral("Provider=SQLOLEDB.1;Initial catalog=Pvr_01_0001;Data Source=srv;User ID=sa;"));
    // A part present with an empty value takes the new value instead of gaining a twin.
    EXPECT_EQ(SetConnStrValue(QStringLiteral("A=;B=1"), QStringLiteral("a"), QStringLiteral("2")), QStringLiteral("A=2;B=1;"));
    EXPECT_THROW(GetDatabaseName(sql, tdNull, true), Exception);
}
