/*
 * Pins down the text form in which values, records and whole tables are stored. It starts with
 * single values, where control characters and Null become marks such as #Enter, #Tab and #Null,
 * which leaves tabs and line ends free as separators. On that form stands the "ver1" layout of a
 * table: a version line, a line of column names and a line per record. Tests write from one
 * in-memory table and read into another, then compare values or the text itself. Others feed in
 * damaged text and check both the exception and the state the table is left in.
 */
#include "dbUtilsMX.h"

#include "Field.h"
#include "MemTable.h"
#include "SysUtilsMX.h"

#include <gtest/gtest.h>

namespace {

// In the text form this date is 070320130000: day, month, year, then four zeros for midnight.
const TDateTime March7 = EncodeDate(2013, 3, 7);

// A one-field table holding one value.
struct OneValue {
    MemTable t;
    Field *f;
    OneValue(TFieldType type, const Variant &v)
    {
        // String fields need a length, here 50 characters; for the other types the size is 0.
        f = t.AddField(QStringLiteral("F"), type, IsStringFieldType(type) ? 50 : 0);
        t.CreateDataSet();
        // A value can be set only while a record is being inserted or edited. Post ends that
        // state, so a test has to call Edit before it changes the field.
        t.Append();
        f->SetValue(v);
        t.Post();
    }
};

} // namespace

TEST(FieldTextForm, EveryTypeWritesAndReadsBack)
{
    // CR LF becomes the single mark #Enter, while a lone LF becomes #Str10. Decimals are written
    // with a comma. Raw currency counts ten-thousandths: 12345678 is 1234,5678 and -5000 is -0,5.
    const struct {
        TFieldType type;
        Variant value;
        // In dates and times the minutes stand before the hours: 14:30 on 7 March 2013 is 07 03
        // 2013 30 14, and 14:30:05 alone is 30 14 05. The date-time form carries no seconds, so a
        // value with seconds would not come back equal.
        const char *text;
    } cases[] = {
        {ftString, Variant("a\r\nb\tc\nd"), "a#Enterb#Tabc#Str10d"},
        {ftWideString, Variant("Výrobna"), "Výrobna"},
        {ftMemo, Variant("x\r\n"), "x#Enter"},
        {ftWideMemo, Variant("tab\t"), "tab#Tab"},
        {ftSmallint, Variant(-12), "-12"},
        {ftInteger, Variant(123456), "123456"},
        {ftWord, Variant(65535), "65535"},
        {ftBoolean, Variant(true), "1"},
        {ftBoolean, Variant(false), "0"},
        {ftFloat, Variant(2.5), "2,5"},
        {ftCurrency, Variant(Currency::fromRaw(12345678)), "1234,5678"},
        {ftBCD, Variant(Currency::fromRaw(-5000)), "-0,5"},
        {ftDate, Variant::fromDateTime(March7), "070320130000"},
        {ftDateTime, Variant::fromDateTime(EncodeDateTime(2013, 3, 7, 14, 30, 0, 0)), "070320133014"},
        {ftTime, Variant::fromDateTime(EncodeTime(14, 30, 5, 0)), "301405"},
    };
    for (const auto &c : cases) {
        OneValue one(c.type, c.value);
        const QString text = FieldToStrPD(*one.f, true);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << FieldTypeName(c.type).toStdString();
        one.t.Edit();
        // Cleared first, so that the value compared below can only come from the text.
        one.f->Clear();
        StrPDToField(*one.f, text, false);
        EXPECT_TRUE(one.f->Value() == c.value) << FieldTypeName(c.type).toStdString();
        one.t.Cancel();
        // Null is "#Null" when marked, else nothing; "#Null" reads back as Null for every type.
        EXPECT_TRUE(StrPDToVariant(c.type, QStringLiteral("#Null")).isNull());
    }
    OneValue empty(ftInteger, Variant::null());
    EXPECT_EQ(FieldToStrPD(*empty.f, true), QStringLiteral("#Null"));
    EXPECT_EQ(FieldToStrPD(*empty.f, false), QString());
    // A type without a form writes nothing and reads as unassigned.
    OneValue large(ftLargeint, Variant(int64_t(5)));
    EXPECT_EQ(FieldToStrPD(*large.f, true), QString());
    EXPECT_TRUE(StrPDToVariant(ftLargeint, QStringLiteral("5")).isEmpty());
}

TEST(FieldTextForm, ReadingIsLenientWhereTheFormIs)
{
    // Floats take either decimal mark, and text that is no number gives 0. Integers differ: empty
    // text is Null and bad text throws.
    EXPECT_EQ(StrPDToVariant(ftFloat, QStringLiteral("2.5")).toDouble(), 2.5);
    EXPECT_EQ(StrPDToVariant(ftFloat, QStringLiteral("2,5")).toDouble(), 2.5);
    EXPECT_EQ(StrPDToVariant(ftFloat, QStringLiteral("abc")).toDouble(), 0.0);
    EXPECT_EQ(StrPDToVariant(ftFloat, QString()).toDouble(), 0.0);
    EXPECT_EQ(StrPDToVariant(ftInteger, QStringLiteral(" 12 ")).toInt(), 12);
    EXPECT_TRUE(StrPDToVariant(ftInteger, QString()).isNull());
    // Booleans are stored as 1 or 0; another digit reads as Null and not as true.
    EXPECT_TRUE(StrPDToVariant(ftBoolean, QStringLiteral("2")).isNull());
    EXPECT_TRUE(StrPDToVariant(ftDateTime, QString()).isNull());
    EXPECT_TRUE(StrPDToVariant(ftTime, QString()).isNull());
    EXPECT_THROW(StrPDToVariant(ftInteger, QStringLiteral("1a")), EConvertError);
    // Integers are stored in decimal: other integer syntaxes are damage, not numbers.
    EXPECT_EQ(StrPDToVariant(ftInteger, QStringLiteral("-7")).toInt(), -7);
    // Blanks around a number are accepted, as " 12 " above shows, but not inside it. The last text
    // is over the 32-bit limit of 2147483647 and must throw, not wrap round.
    for (const char *bad : {"x3", "$1F", "0x10", "+5", "1 2", "99999999999"})
        EXPECT_THROW(StrPDToVariant(ftInteger, QString::fromUtf8(bad)), EConvertError) << bad;
    // Day and month without a year throw, whereas an empty date-time is Null.
    EXPECT_THROW(StrPDToVariant(ftDate, QStringLiteral("0703")), EConvertError);
}

TEST(FieldTextForm, KeepValueLeavesAFieldThatHoldsOne)
{
    OneValue one(ftInteger, Variant(5));
    one.t.Edit();
    // With true as the last argument an incoming Null leaves the 5 in place; the same text with
    // false erases it at the end of the test.
    StrPDToField(*one.f, QStringLiteral("#Null"), true);
    EXPECT_EQ(one.f->AsInteger(), 5);
    StrPDToField(*one.f, QString(), true); // an empty integer is Null too
    EXPECT_EQ(one.f->AsInteger(), 5);
    StrPDToField(*one.f, QStringLiteral("#Null"), false);
    EXPECT_TRUE(one.f->IsNull());
}

TEST(FieldTextForm, VariantWriterKnowsItsTypesAndNamesOthersByNumber)
{
    // Integer variants of several widths share one decimal form. 4000000000 is above the signed
    // 32-bit range, so it must be written as unsigned. Raw currency 25000 is 2,5.
    const struct {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(7), "7"},
        {Variant::fromInteger(-3, varSmallint), "-3"},
        {Variant::fromInteger(200, varByte), "200"},
        {Variant::fromInteger(60000, varWord), "60000"},
        {Variant::fromInteger(4000000000LL, varLongWord), "4000000000"},
        {Variant(0.125), "0,125"},
        {Variant(Currency::fromRaw(25000)), "2,5"},
        {Variant::fromDateTime(March7), "070320130000"},
        {Variant("a\r\nb"), "a#Enterb"},
        {Variant::fromString(QStringLiteral("x\ty"), varString), "x#Taby"},
        {Variant::fromString(QStringLiteral("o"), varOleStr), "o"},
        {Variant(true), "1"},
        {Variant::null(), "#Null"},
    };
    for (const auto &c : cases) EXPECT_EQ(VariantToStrPD(c.value, true), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(VariantToStrPD(Variant::null(), false), QString());
    // The type decides, not the value: an int64 1 is refused with type 20, though a plain 7 is
    // written. An unassigned variant is refused as type 0, whereas Null has its own mark.
    const struct {
        Variant value;
        int varType;
    } refused[] = {{Variant(), 0}, {Variant(int64_t(1)), 20}, {Variant::fromFloat(1, varSingle), 4},
                   {Variant::fromInteger(1, varShortInt), 16}};
    for (const auto &r : refused) {
        try {
            VariantToStrPD(r.value, true);
            ADD_FAILURE() << r.varType;
        } catch (const Exception &e) {
            // The start and the end of the message are checked apart, which leaves the text
            // between them open.
            EXPECT_TRUE(e.message().startsWith(UnexpectedExceptionText));
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("VariantToStrPD, VarType: ") + QString::number(r.varType)))
                << e.message().toStdString();
        }
    }
}

namespace {

struct Settings : MemTable {
    // The two switches give tables whose columns differ from those in the text. The order of the
    // AddField calls is the column order, so it has to match the header line of SettingsText.
    Settings(bool withCastka = true, bool withExtra = false)
    {
        AddField(QStringLiteral("Id"), ftInteger);
        AddField(QStringLiteral("Nazev"), ftWideString, 50);
        AddField(QStringLiteral("Pozn"), ftWideMemo);
        if (withCastka) AddField(QStringLiteral("Castka"), ftCurrency);
        AddField(QStringLiteral("Datum"), ftDateTime);
        AddField(QStringLiteral("Aktivni"), ftBoolean);
        if (withExtra) AddField(QStringLiteral("Extra"), ftInteger);
        CreateDataSet();
    }
};

// A tab follows every item, the last one too, and CR LF ends every line. In the second record the
// empty Nazev is written as nothing and the Null fields as #Null, so the two stay apart.
const char *const SettingsText = "ver1\r\n"
                                 "Id\tNazev\tPozn\tCastka\tDatum\tAktivni\t\r\n"
                                 "1\tPrvní\ta#Enterb\t12,5\t070320130000\t1\t\r\n"
                                 "2\t\t#Null\t#Null\t#Null\t0\t\r\n";

void fillSettings(Settings &s)
{
    // These rows must give SettingsText exactly; raw 125000 is the 12,5 there.
    s.AppendRecord({Variant(1), Variant("První"), Variant("a\r\nb"), Variant(Currency::fromRaw(125000)),
                    Variant::fromDateTime(March7), Variant(true)});
    s.AppendRecord({Variant(2), Variant(""), Variant::null(), Variant::null(), Variant::null(), Variant(false)});
}

} // namespace

TEST(Ver1, DataSetWritesItsLinesAndReadsThemBack)
{
    Settings source;
    fillSettings(source);
    // Moves to record 2, so that a writer walking the table has a position to restore.
    source.Last();
    EXPECT_EQ(DataSetToStringVer1(source, true), QString::fromUtf8(SettingsText));
    EXPECT_EQ(source.RecNo(), 2); // the position is kept

    // Without marking, nulls are empty; another line separator replaces CR LF.
    const QString unmarked = DataSetToStringVer1Ex(source, {QStringLiteral("pozn"), QStringLiteral(" datum ")},
                                                   QStringLiteral("|"), false);
    // The columns to leave out are matched without regard to case or surrounding blanks, so Pozn
    // and Datum are gone. In the second record the empty Nazev and the Null Castka both appear as
    // nothing: 2, empty, empty, 0.
    EXPECT_EQ(unmarked, QStringLiteral("ver1|Id\tNazev\tCastka\tAktivni\t|1\tPrvní\t12,5\t1\t|2\t\t\t0\t|"));

    Settings copy;
    StringVer1ToDataSet(copy, QString::fromUtf8(SettingsText), QStringLiteral("\r\n"));
    ASSERT_EQ(copy.RecordCount(), 2);
    copy.First();
    EXPECT_EQ(copy.FieldByName(QStringLiteral("Pozn"))->AsString(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("Castka"))->AsCurrency(), Currency::fromRaw(125000));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("Datum"))->AsDateTime(), March7);
    EXPECT_TRUE(copy.FieldByName(QStringLiteral("Aktivni"))->AsBoolean());
    copy.Next();
    EXPECT_TRUE(copy.FieldByName(QStringLiteral("Pozn"))->IsNull());
    EXPECT_FALSE(copy.FieldByName(QStringLiteral("Aktivni"))->AsBoolean());
    // Writing the copy again has to give the same text, which covers the fields not compared
    // above.
    EXPECT_EQ(DataSetToStringVer1(copy, true), QString::fromUtf8(SettingsText));

    Settings fromPipes;
    StringVer1ToDataSet(fromPipes, unmarked, QStringLiteral("|"));
    EXPECT_EQ(fromPipes.RecordCount(), 2);
}

TEST(Ver1, MissingColumnsKeepDefaultsAndUnknownNamesAreIgnored)
{
    // The text lacks "Extra" and has "Castka", which the table does not.
    Settings target(false, true);
    // Runs for each new record before the values from the text are put in. A column absent from
    // the text keeps the 42, and a real value replaces the default date.
    target.OnNewRecord = [](DataSet &ds) {
        ds.FieldByName(QStringLiteral("Extra"))->SetAsInteger(42);
        ds.FieldByName(QStringLiteral("Datum"))->SetAsDateTime(March7 + 1);
    };
    StringVer1ToDataSet(target, QString::fromUtf8(SettingsText), QStringLiteral("\r\n"));
    ASSERT_EQ(target.RecordCount(), 2);
    // The second record is the telling one: its Datum is #Null in the text, while the first has a
    // date of its own.
    target.Last();
    EXPECT_EQ(target.FieldByName(QStringLiteral("Extra"))->AsInteger(), 42);
    // "#Null" does not erase what the new record got by default.
    EXPECT_EQ(target.FieldByName(QStringLiteral("Datum"))->AsDateTime(), March7 + 1);
}

TEST(Ver1, EmptyDataSetAndEmptyText)
{
    Settings empty;
    // A table without records gives no text, not even the version and header lines.
    EXPECT_EQ(DataSetToStringVer1(empty, true), QString());
    QStringList lines;
    DataSetToTextVer1(empty, lines, {}, true);
    EXPECT_TRUE(lines.isEmpty());
    StringVer1ToDataSet(empty, QString(), QStringLiteral("\r\n"));
    // The blank line after the header must not become a record.
    StringVer1ToDataSet(empty, QStringLiteral("ver1\r\nId\t\r\n\r\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(empty.RecordCount(), 0);
}

// A text either comes back exactly or is refused, when written and when
// read, naming the field: what the reader accepts the writer writes again.
TEST(Ver1, ControlCharactersRoundTripOrAreRefused)
{
    const QString keeps[] = {QStringLiteral("a\r\nb\nc\td"), QStringLiteral("a") + QChar(1) + QChar(27) + "b",
                             QStringLiteral("\r\n\r\n"), QStringLiteral("konec\n")};
    for (const QString &text : keeps) {
        Settings source;
        // The text goes into both the string and the memo field, since the two types must treat it
        // alike. Fields without a value here stay unset.
        source.AppendRecord({Variant(1), Variant(text), Variant(text)});
        Settings copy;
        StringVer1ToDataSet(copy, DataSetToStringVer1(source, true), QStringLiteral("\r\n"));
        ASSERT_EQ(copy.RecordCount(), 1);
        EXPECT_EQ(copy.FieldByName(QStringLiteral("Nazev"))->AsString(), text);
        EXPECT_EQ(copy.FieldByName(QStringLiteral("Pozn"))->AsString(), text);
    }
    // A carriage return is allowed only directly before a line feed. In "a\r\r\nb" the first one
    // breaks this, although the second is part of a proper line end. A NUL is refused in the
    // middle and at the end alike.
    const struct {
        QString text;
        const char *what;
    } refused[] = {
        {QStringLiteral("ab") + QChar(0), "NUL"},
        {QStringLiteral("a") + QChar(0) + "b", "NUL"},
        {QStringLiteral("a\rb"), "carriage return"},
        {QStringLiteral("a\r"), "carriage return"},
        {QStringLiteral("a\r\r\nb"), "carriage return"},
    };
    for (const auto &r : refused) {
        Settings source;
        source.AppendRecord({Variant(1), Variant(QStringLiteral("x")), Variant(r.text)});
        try {
            DataSetToStringVer1(source, true);
            ADD_FAILURE() << "written: " << r.what;
        } catch (const EConvertError &e) {
            // The message has to name both the field and the character, so the user can find the
            // text at fault.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Pozn"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(r.what))) << e.message().toStdString();
        }
    }
    // A stored text holding a NUL, as another writer may have left it.
    for (const QString &pozn : {QStringLiteral("a") + QChar(0) + "b", QStringLiteral("ab") + QChar(0)}) {
        Settings target;
        try {
            // The raw text is put together by hand, because the writer would refuse to produce it.
            StringVer1ToDataSet(target, QStringLiteral("ver1\r\nId\tNazev\tPozn\t\r\n1\tx\t") + pozn + "\t\r\n",
                                QStringLiteral("\r\n"));
            ADD_FAILURE() << "read: " << pozn.size();
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("field Pozn cannot be read: it contains a NUL")))
                << e.message().toStdString();
        }
        // The record had been started when the bad field was met; it must not stay in the table.
        EXPECT_EQ(target.RecordCount(), 0);
    }
    // The written form of a trailing NUL reads back without it, as before.
    Settings target;
    // #nula is the mark for a NUL. At the end of a text it is dropped, so "ab#nula" reads as "ab".
    StringVer1ToDataSet(target, QStringLiteral("ver1\r\nId\tPozn\t\r\n1\tab#nula\t\r\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(target.FieldByName(QStringLiteral("Pozn"))->AsString(), QStringLiteral("ab"));
}

TEST(Ver1, ABadLineLeavesNoPendingRecord)
{
    Settings target;
    // The first record is good and the second has "x" for an integer. What was read before the
    // error stays posted, hence one record, and dsBrowse shows that the record in progress was
    // cancelled.
    EXPECT_THROW(StringVer1ToDataSet(target, QStringLiteral("ver1\r\nId\t\r\n1\t\r\nx\t\r\n"), QStringLiteral("\r\n")),
                 EConvertError);
    EXPECT_EQ(target.State(), dsBrowse);
    EXPECT_EQ(target.RecordCount(), 1);
}

TEST(RecordText, NamesValuesAndSeparators)
{
    Settings s;
    fillSettings(s);
    s.First();
    // The listed fields are left out and the rest follow in table order, with the separator after
    // the last item too.
    EXPECT_EQ(RecordToStrPD(s, {QStringLiteral("Pozn"), QStringLiteral("Datum"), QStringLiteral("Castka")}, true, true,
                            QStringLiteral(";")),
              QStringLiteral("Id=1;Nazev=První;Aktivni=1;"));

    // StrPDToRecord sets fields and does not open the record itself, so Edit comes first. Cancel
    // at the end drops the changes.
    s.Edit();
    // Without a list of names the text carries them as Name=value. Neni is not a field of the
    // table and is passed over, and Castka after it is still read.
    StrPDToRecord(s, QString(), QStringLiteral("Nazev=Druhý\tNeni=5\tCastka=3,25\t"), false, QStringLiteral("\t"));
    EXPECT_EQ(s.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Druhý"));
    EXPECT_EQ(s.FieldByName(QStringLiteral("Castka"))->AsCurrency(), Currency::fromRaw(32500));
    // With a list of names, values are matched by position: Id takes 7, and Nazev takes the empty
    // text in place of Druhý.
    StrPDToRecord(s, QStringLiteral("Id;Nazev;"), QStringLiteral("7;;"), false, QStringLiteral(";"));
    EXPECT_EQ(s.FieldByName(QStringLiteral("Id"))->AsInteger(), 7);
    EXPECT_EQ(s.FieldByName(QStringLiteral("Nazev"))->AsString(), QString());
    // Two values for one name throw, since the second has no field to go to.
    EXPECT_THROW(StrPDToRecord(s, QStringLiteral("Id;"), QStringLiteral("7;8;"), false, QStringLiteral(";")),
                 Exception);
    s.Cancel();
}
