/*
 * Checks how single fields of an in-memory table store, convert, parse and print their values. The
 * fixture opens a fresh table for each test and leaves it in a newly appended record, so a test
 * can write through a field and read the same record back without posting. Expected texts use
 * Czech forms: a decimal comma, a no-break space between thousands and day.month.year dates.
 * Refused values arrive as EDatabaseError or EConvertError, and several tests pin the exact
 * message.
 */
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "FormatSettings.h"

namespace {

// A one-record table with a field of each kind the program uses.
class FieldTest : public ::testing::Test {
protected:
    MemTable t;

    // The definitions are complete before Open, and Append leaves the table in a new record whose
    // fields are still Null.
    void SetUp() override
    {
        t.SetName(QStringLiteral("md"));
        auto &defs = t.GetFieldDefs();
        defs.add(QStringLiteral("S"), ftWideString, 5);
        defs.add(QStringLiteral("I"), ftInteger);
        defs.add(QStringLiteral("SI"), ftSmallint);
        defs.add(QStringLiteral("W"), ftWord);
        defs.add(QStringLiteral("L"), ftLargeint);
        defs.add(QStringLiteral("F"), ftFloat);
        defs.add(QStringLiteral("C"), ftCurrency);
        defs.add(QStringLiteral("B"), ftBoolean);
        defs.add(QStringLiteral("D"), ftDate);
        defs.add(QStringLiteral("T"), ftTime);
        defs.add(QStringLiteral("DT"), ftDateTime);
        defs.add(QStringLiteral("M"), ftWideMemo);
        defs.add(QStringLiteral("Blob"), ftBlob);
        t.Open();
        t.Append();
    }
    // FieldByName throws on an unknown name, so a mistyped name ends the test with a message
    // instead of a null pointer.
    Field *f(const char *name) { return t.FieldByName(QString::fromLatin1(name)); }
};

TEST_F(FieldTest, NamesAreFoundIgnoringCase)
{
    EXPECT_EQ(t.FindField(QStringLiteral("dt")), f("DT"));
    EXPECT_EQ(t.FindField(QStringLiteral("nothing")), nullptr);
    try {
        t.FieldByName(QStringLiteral("Nic"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("md: Field 'Nic' not found"));
    }
}

TEST_F(FieldTest, NullReadsAsZeroValuesAndEmptyText)
{
    for (const char *name : {"I", "F", "C", "B", "D", "S"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(f(name)->IsNull());
        EXPECT_TRUE(f(name)->Value().isNull());
        EXPECT_EQ(f(name)->AsString(), QString());
        EXPECT_EQ(f(name)->DisplayText(), QString());
    }
    // The typed reads turn Null into 0 or false, so only IsNull or Value can tell a Null from a
    // stored zero.
    EXPECT_EQ(f("I")->AsInteger(), 0);
    EXPECT_EQ(f("F")->AsFloat(), 0.0);
    EXPECT_FALSE(f("B")->AsBoolean());
}

TEST_F(FieldTest, TextsOfTypedValues)
{
    // Each row writes value under displayFormat. AsString ignores the format and DisplayText
    // applies it, so 1234 with "#,##0" reads as 1234 and shows a no-break space after the 1. A raw
    // currency counts ten-thousandths: 12345000 is 1234,5.
    struct Case {
        const char *field;
        Variant value;
        const char *displayFormat;
        const char *asString;
        const char *displayText;
        VarTypeCode storedType;
    } const cases[] = {
        {"I", Variant(1234), "", "1234", "1234", varInteger},
        {"I", Variant(1234), "#,##0", "1234", "1\u00a0234", varInteger},
        {"I", Variant(int64_t(7)), "000", "7", "007", varInteger},
        {"L", Variant(int64_t(5000000000)), "", "5000000000", "5000000000", varInt64},
        {"F", Variant(2.5), "", "2,5", "2,5", varDouble},
        {"F", Variant(2.5), "0.00", "2,5", "2,50", varDouble},
        {"C", Variant(Currency::fromRaw(12345000)), "", "1234,5", "1\u00a0234,50 Kč", varCurrency},
        {"C", Variant(Currency::fromRaw(12345000)), "#,##0.0", "1234,5", "1\u00a0234,5", varCurrency},
        {"B", Variant(true), "", "True", "True", varBoolean},
        {"D", Variant::fromDateTime(EncodeDate(2013, 3, 7) + 0.5), "", "7.3.2013", "7.3.2013", varDate},
        {"D", Variant::fromDateTime(EncodeDate(2013, 3, 7)), "dd.mm.yyyy", "7.3.2013", "07.03.2013", varDate},
        {"DT", Variant::fromDateTime(EncodeDateTime(2013, 3, 7, 8, 5, 0, 0)), "", "7.3.2013 8:05:00", "7.3.2013 8:05:00",
         varDate},
        {"S", Variant("abcde"), "", "abcde", "abcde", varUString},
        {"S", Variant(12), "", "12", "12", varUString},
        {"M", Variant("řádek\r\nřádek"), "", "řádek\r\nřádek", "řádek\r\nřádek", varUString},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.displayFormat);
        Field *field = f(c.field);
        field->SetDisplayFormat(QString::fromUtf8(c.displayFormat));
        field->SetValue(c.value);
        EXPECT_EQ(field->Value().type(), c.storedType);
        EXPECT_EQ(field->AsString(), QString::fromUtf8(c.asString));
        EXPECT_EQ(field->DisplayText(), QString::fromUtf8(c.displayText));
        field->SetDisplayFormat(QString());
    }
}

TEST_F(FieldTest, TextIsParsedIntoTheFieldType)
{
    f("I")->SetAsString(QStringLiteral(" 42"));
    EXPECT_EQ(f("I")->AsInteger(), 42);
    f("F")->SetAsString(QStringLiteral("2,25"));
    EXPECT_EQ(f("F")->AsFloat(), 2.25);
    f("C")->SetAsString(QStringLiteral("10,1234"));
    EXPECT_EQ(f("C")->AsCurrency(), Currency::fromRaw(101234));
    f("D")->SetAsString(QStringLiteral("7.3.2013"));
    EXPECT_EQ(f("D")->AsDateTime(), EncodeDate(2013, 3, 7));
    f("B")->SetAsString(QStringLiteral("false"));
    EXPECT_FALSE(f("B")->AsBoolean());
    // AsBoolean is false for Null too, so this shows that a real false was stored.
    EXPECT_FALSE(f("B")->IsNull());
    f("I")->SetAsString(QString());
    EXPECT_TRUE(f("I")->IsNull());
    // A time field keeps only the part of the day: the date is dropped and 0.25, six in the
    // morning, remains.
    f("T")->SetAsDateTime(EncodeDate(2020, 1, 1) + 0.25);
    EXPECT_EQ(f("T")->AsDateTime(), 0.25);

    // Each text must be refused with this exact message. 40000 and -1 are whole numbers, so they
    // pass the parsing and fail on the range of SI and W.
    struct Bad {
        const char *field;
        const char *text;
        const char *message;
    } const bad[] = {
        {"I", "12a", "'12a' is not a valid integer value for field 'I'"},
        {"F", "1.5.", "'1.5.' is not a valid floating point value for field 'F'"},
        {"B", "možná", "'možná' is not a valid boolean value for field 'B'"},
        {"SI", "40000", "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
        {"W", "-1", "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        // A text field refuses a longer text rather than cutting it.
        {"S", "abcdef", "Text v poli \"S\" má 6 znaků, pole pojme nejvýše 5 znaků."},
    };
    // Gives S a known value, so the check after the loop shows that a refused text leaves the old
    // one in place.
    f("S")->SetAsString(QStringLiteral("abc"));
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.field);
        try {
            f(b.field)->SetAsString(QString::fromUtf8(b.text));
            FAIL() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(b.message));
        }
    }
    EXPECT_EQ(f("S")->AsString(), QStringLiteral("abc"));
    EXPECT_THROW(f("S")->SetValue(Variant(123456)), EDatabaseError);
    EXPECT_THROW(f("D")->SetAsString(QStringLiteral("32.1.2013")), EConvertError);
}

TEST_F(FieldTest, StringFieldsConvertOnRead)
{
    // The conversion is made at the read and depends on the text held then: 12 is a number, Yes is
    // a truth value but no number.
    f("S")->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(f("S")->AsInteger(), 12);
    f("S")->SetAsString(QStringLiteral("Yes"));
    EXPECT_TRUE(f("S")->AsBoolean());
    EXPECT_THROW(f("S")->AsInteger(), EConvertError);
}

TEST_F(FieldTest, BlobsKeepEveryByte)
{
    QByteArray bytes;
    // Covers the zero byte and those above 127, which a detour through a terminated or UTF-8 text
    // would damage.
    for (int i = 0; i < 256; ++i) bytes.append(static_cast<char>(i));
    f("Blob")->SetAsBytes(bytes);
    EXPECT_EQ(f("Blob")->AsBytes(), bytes);
    EXPECT_EQ(f("Blob")->Value().type(), varByteArray);
    EXPECT_EQ(f("Blob")->AsString(), QString::fromLatin1(bytes));
    f("Blob")->SetAsString(QString::fromLatin1(bytes)); // text of a binary value: one byte per character
    EXPECT_EQ(f("Blob")->AsBytes(), bytes);
    EXPECT_EQ(f("Blob")->DisplayText(), QStringLiteral("(BLOB)"));
    t.Post();
    EXPECT_EQ(f("Blob")->AsBytes(), bytes);
}

TEST_F(FieldTest, TextEventsReplaceTheFormatting)
{
    f("I")->SetAsInteger(5);
    // One handler serves both texts: DisplayText calls it with display true, Text with false, so 5
    // gives D005 and E005.
    f("I")->OnGetText = [](Field &field, QString &text, bool display) {
        text = (display ? QStringLiteral("D") : QStringLiteral("E")) + QString::number(field.AsInteger()).rightJustified(3, QLatin1Char('0'));
    };
    // Drops the first character before parsing, so X12 stores 12.
    f("I")->OnSetText = [](Field &field, const QString &text) { field.SetAsInteger(text.mid(1).toInt()); };
    EXPECT_EQ(f("I")->DisplayText(), QStringLiteral("D005"));
    EXPECT_EQ(f("I")->Text(), QStringLiteral("E005"));
    f("I")->SetText(QStringLiteral("X12"));
    EXPECT_EQ(f("I")->AsInteger(), 12);
    t.Post();
    // Reading a posted row through the view uses the handler as well.
    EXPECT_EQ(t.RowDisplayText(0, f("I")), QStringLiteral("D012"));
}

TEST_F(FieldTest, PresentationDefaults)
{
    EXPECT_EQ(f("I")->Alignment(), taRightJustify);
    EXPECT_EQ(f("C")->Alignment(), taRightJustify);
    EXPECT_EQ(f("S")->Alignment(), taLeftJustify);
    EXPECT_EQ(f("D")->Alignment(), taLeftJustify);
    EXPECT_EQ(f("S")->DisplayLabel(), QStringLiteral("S"));
    f("S")->SetDisplayLabel(QStringLiteral("Název"));
    EXPECT_EQ(f("S")->DisplayName(), QStringLiteral("Název"));
    EXPECT_TRUE(f("C")->IsCurrency());
    EXPECT_FALSE(f("F")->IsCurrency());
    // For a text field the width comes from its size of 5.
    EXPECT_EQ(f("S")->DisplayWidth(), 5);
}

} // namespace
