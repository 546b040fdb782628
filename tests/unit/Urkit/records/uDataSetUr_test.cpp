/*
 * Checks how TDataSetUr::FieldGetText turns a stored value into display text. The fixture fills
 * one in-memory row with a field of each kind under test, and text() presets the result to a
 * marker, so an untouched text can be told from an empty one. One test edits the row to move the
 * date off zero, another deletes it.
 */
#include "Field.h"
#include "MemTable.h"
#include "uDataSetUr.h"

#include <gtest/gtest.h>

namespace {
class FieldText : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftCurrency);
        t.GetFieldDefs().add(QStringLiteral("Hotovo"), ftBoolean);
        t.GetFieldDefs().add(QStringLiteral("Kod"), ftString, 10);
        t.GetFieldDefs().add(QStringLiteral("Datum"), ftDate);
        t.GetFieldDefs().add(QStringLiteral("Typ"), ftInteger);
        t.Open();
        t.FieldByName(QStringLiteral("Castka"))->SetDisplayFormat(QStringLiteral(",0.00"));
        // Raw currency values carry four decimals, so 12345678 is 1234.5678 and shows as 1 234,57.
        // The empty string and the zero date are the values expected as "--".
        t.AppendRecord({Variant(Currency::fromRaw(12345678)), Variant(true), Variant(QString()), Variant::fromDateTime(0), Variant(2)});
        // The definition says "typ" while the column is "Typ", so it has to be found without
        // regard to case.
        defs.push_back({.FieldName = "typ", .Items = {"Měsíční", "Kumulativní", "Textová"}, .KeyItems = {"1", "2", "3"}});
    }
    QString text(const char *field, bool nullStr = true, bool print = false)
    {
        QString s = QStringLiteral("unchanged");
        TDataSetUr::FieldGetText(*t.FieldByName(QString::fromLatin1(field)), s, true, defs, nullStr,
                                 {QStringLiteral("DATUM")}, print);
        return s;
    }
    MemTable t;
    TFieldDefsMXArray defs;
};

TEST_F(FieldText, RulesByFieldKind)
{
    EXPECT_EQ(text("Castka"), QStringLiteral("1\u00A0234,57"));
    EXPECT_EQ(text("Hotovo"), QStringLiteral("Ano"));
    EXPECT_EQ(text("Kod"), QStringLiteral("--"));
    EXPECT_EQ(text("Kod", false), QString());
    EXPECT_EQ(text("Datum"), QStringLiteral("--"));
    EXPECT_EQ(text("Typ"), QStringLiteral("Kumulativní")); // the second key item's display text

    // The clock is fixed at 10 June 2024, which makes 9 June yesterday. It lives outside the
    // fixture, so the test has to reset it at the end.
    SetNowProvider([] { return EncodeDateTime(2024, 6, 10, 9, 0, 0, 0); });
    t.Edit();
    t.FieldByName(QStringLiteral("Datum"))->SetAsDateTime(EncodeDate(2024, 6, 9));
    t.Post();
    EXPECT_EQ(text("Datum"), QStringLiteral("Včera"));
    EXPECT_EQ(text("Datum", true, true), QStringLiteral("9.6.2024")); // prints show the date
    SetNowProvider({});
}

TEST_F(FieldText, ClosedOrEmptyDatasetLeavesTheText)
{
    t.Delete();
    EXPECT_EQ(text("Castka"), QStringLiteral("unchanged"));
}
} // namespace
