/*
 * Exercises a single user-field definition: the column it gets, the conversion of values when its
 * kind changes, its code-list items, copying and loading from the older packed record. The column
 * number decides the kind, and texts and code lists share the first fifteen columns. A definition
 * needs its table and kind before it can look for a free column in a list. Only the code-list kind
 * owns an item dataset, whose checks run on posting and whose deletion merely sets a mark.
 */
#include "AdoMD.h"
#include "CisRadaFixture.h"
#include "DataSource.h"
#include "Field.h"
#include "TempProgramLog.h"
#include "VPFixture.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"

#include <gtest/gtest.h>

using namespace vptest;

TEST(VPSloupce, KindsOfColumnNumbersAndNames)
{
    // The pairs are the first and last column of the ranges: text 1 to 15, numbers 16 to 25, dates
    // 26 to 30, yes/no 31 to 35, percentages 36 to 38, amounts 39 to 43. Zero is no column and
    // gives vpNull.
    const std::vector<std::pair<int, TTypVP>> cases = {
        {0, vpNull},    {1, vpString},  {15, vpString}, {16, vpNumber}, {25, vpNumber},
        {26, vpDate},   {30, vpDate},   {31, vpBool},   {35, vpBool},   {36, vpProc},
        {38, vpProc},   {39, vpCurrency}, {43, vpCurrency},
    };
    for (const auto &[index, typ] : cases) EXPECT_EQ(TVPClass::VPIndexToTypVP(index), typ) << index;
    EXPECT_THROW(TVPClass::VPIndexToTypVP(44), EAssertionFailed);
    EXPECT_THROW(TVPClass::VPIndexToTypVP(-1), EAssertionFailed);

    EXPECT_EQ(NazevPoleVPToIndex(QStringLiteral("Pole9")), 9);
    EXPECT_EQ(NazevPoleVPToIndex(QStringLiteral("Pole43")), 43);
    // "P" is too short to hold a number; the other two lie just outside 1 to 43.
    for (const char *bad : {"P", "Pole0", "Pole44"}) EXPECT_THROW(NazevPoleVPToIndex(QString::fromUtf8(bad)), EAssertionFailed) << bad;
}

TEST(VPAlokace, FirstFreeColumnOfTheKindInTheTable)
{
    TVPClass vps;
    pridej(vps, Vyrobny, vpString);
    pridej(vps, Vyrobny, vpString);
    pridej(vps, Vyrobny, vpString);
    // Erasing frees Pole2 in the middle. The search must fill that gap and not continue after the
    // highest column used.
    vps.List().erase(vps.List().begin() + 1); // Pole1 and Pole3 stay

    const std::vector<std::pair<TTypVP, const char *>> cases = {
        {vpString, "Pole2"}, {vpCis, "Pole2"}, {vpNumber, "Pole16"}, {vpDate, "Pole26"},
        {vpBool, "Pole31"},  {vpProc, "Pole36"}, {vpCurrency, "Pole39"},
    };
    // The probing definition is never added to the list, so text and code list can both be offered
    // Pole2.
    for (const auto &[typ, column] : cases) {
        TVPZaznam vp;
        vp.SetTypTabAg(Vyrobny);
        vp.SetTypVP(typ);
        // Table and kind must be set before this call, since they decide which columns count as
        // taken and which range is searched.
        vp.SetNazevPoleVP(vps);
        EXPECT_EQ(vp.NazevPoleVP(), QString::fromUtf8(column)) << int(typ);
    }
    // Column use is counted per table, so invoices start again at Pole1.
    EXPECT_EQ(pridej(vps, Faktury, vpString).NazevPoleVP(), QStringLiteral("Pole1"));
}

TEST(VPAlokace, SixteenthTextFieldOfATableIsRefused)
{
    TempProgramLog log;
    QStringList boxes;
    ScopedServices<TUrServices> services;
    // Collects the message texts in place of showing a box, so the refusals can be counted.
    services->msgBox = [&boxes](const QString &text, int) {
        boxes << text;
        return 0;
    };
    TVPClass vps;
    // Texts and code lists alternate to show that they fill the same fifteen columns together.
    for (int i = 0; i < 15; ++i) pridej(vps, Vyrobny, i % 2 ? vpCis : vpString);
    EXPECT_EQ(vps.List().back()->NazevPoleVP(), QStringLiteral("Pole15"));

    for (const TTypVP typ : {vpString, vpCis}) {
        TVPZaznam vp;
        vp.SetTypTabAg(Vyrobny);
        vp.SetTypVP(typ);
        EXPECT_THROW(vp.SetNazevPoleVP(vps), EAbort);
        // A refused definition keeps an empty column name, so it cannot pass for one that was
        // allocated.
        EXPECT_TRUE(vp.NazevPoleVP().isEmpty());
    }
    // There is one message per refusal: the loop tries two kinds, so two boxes are expected.
    EXPECT_EQ(boxes, QStringList(2, QStringLiteral("Pozor: Překročen maximální povolený počet definic volných údajů")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Překročen maximální povolený počet definic volných údajů")));
    // Numbers and other tables are not touched by it.
    EXPECT_EQ(pridej(vps, Vyrobny, vpNumber).NazevPoleVP(), QStringLiteral("Pole16"));
    EXPECT_EQ(pridej(vps, Faktury, vpCis).NazevPoleVP(), QStringLiteral("Pole1"));
}

namespace {
// A conversion ends in a value, in EAbort when the pair of kinds is not allowed, or in
// EConvertError when the text is not a number.
enum Vysledek { Hodnota, Preruseno, ChybaPrevodu };
// Unless a case says otherwise, the target has no decimals and a length of 5, which is why
// "abcdefgh" becomes "abcde". The expected value matters only for Hodnota.
struct PrevodCase {
    TTypVP src;
    TTypVP dst;
    Variant vstup;
    Vysledek vysledek;
    Variant ocekavano = Variant::null();
    uint16_t dm = 0;
    uint16_t delka = 5;
};
} // namespace

TEST(VPPrevod, ConversionBetweenKinds)
{
    const Variant null = Variant::null();
    // The added 0.75 is 18:00. The time must vanish when the date becomes the text 15.1.2024 or
    // the day number 45306.
    const TDateTime den = EncodeDate(2024, 1, 15) + 0.75;
    const Variant datum = Variant::fromDateTime(den);
    const Variant castka = Variant(Currency::fromRaw(12345000)); // 1234,5
    // Some pairs without a conversion, such as date to amount, give null, while others, such as
    // date to yes/no, abort. Without decimals a number comes back as an integer, with two as
    // Currency. Text turned into a date stays text. Lengths cut numbers too: 1234,5 at length 3 is
    // "123".
    const std::vector<PrevodCase> cases = {
        // from text
        {vpString, vpString, "abcdefgh", Hodnota, "abcde"},
        {vpString, vpCis, "abcdefgh", Hodnota, "abcde"},
        {vpString, vpNumber, "12,5", Hodnota, Variant(Currency::fromRaw(125000)), 2},
        {vpString, vpProc, "12", Hodnota, 12},
        {vpString, vpCurrency, "7", Hodnota, Variant(Currency(7)), 2},
        {vpString, vpNumber, "", Hodnota, null},
        {vpString, vpNumber, "abc", ChybaPrevodu},
        {vpString, vpDate, "1.2.2020", Hodnota, "1.2.2020"},
        {vpString, vpDate, "", Hodnota, null},
        {vpString, vpBool, "1", Hodnota, true},
        {vpString, vpBool, "ano", Hodnota, false},
        {vpString, vpBool, null, Hodnota, null},
        // from a date
        {vpDate, vpString, datum, Hodnota, "15.1.2024", 0, 20},
        {vpDate, vpCis, datum, Hodnota, "15.1.2024", 0, 20},
        {vpDate, vpNumber, datum, Hodnota, 45306},
        {vpDate, vpProc, null, Hodnota, null},
        {vpDate, vpDate, datum, Hodnota, datum},
        {vpDate, vpBool, datum, Preruseno},
        {vpDate, vpCurrency, datum, Hodnota, null},
        // from yes/no
        {vpBool, vpString, true, Hodnota, "1"},
        {vpBool, vpString, false, Hodnota, "0"},
        {vpBool, vpNumber, true, Hodnota, 1},
        {vpBool, vpBool, false, Hodnota, false},
        {vpBool, vpDate, true, Preruseno},
        {vpBool, vpCis, true, Preruseno},
        {vpBool, vpCurrency, true, Hodnota, null},
        // from a code-list item
        {vpCis, vpString, "A1", Hodnota, "A1"},
        {vpCis, vpCis, "A1", Hodnota, "A1"},
        {vpCis, vpNumber, "42", Hodnota, 42},
        {vpCis, vpNumber, "A1", ChybaPrevodu},
        {vpCis, vpDate, "A1", Preruseno},
        {vpCis, vpBool, "A1", Preruseno},
        {vpCis, vpCurrency, "42", Hodnota, null},
        // from numbers, percentages and amounts
        {vpNumber, vpString, castka, Hodnota, "1234,5", 0, 20},
        {vpCurrency, vpString, castka, Hodnota, "123", 0, 3},
        {vpProc, vpString, null, Hodnota, null},
        {vpNumber, vpProc, castka, Hodnota, castka},
        {vpProc, vpCurrency, castka, Hodnota, castka},
        {vpCurrency, vpNumber, castka, Hodnota, castka},
        {vpNumber, vpDate, castka, Preruseno},
        {vpProc, vpBool, castka, Preruseno},
        {vpCurrency, vpCis, castka, Preruseno},
        // no kind
        {vpNull, vpString, "x", Hodnota, null},
        {vpString, vpNull, "x", Hodnota, null},
    };
    for (const PrevodCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.src) << " -> " << int(c.dst) << " " << c.vstup.toString().toStdString());
        TVPZaznam dst;
        dst.SetTypVP(c.dst);
        dst.SetDM(c.dm);
        dst.SetDelka(c.delka);
        switch (c.vysledek) {
        case Hodnota: {
            const Variant v = TVPZaznam::PrevodVPZaznam(c.src, dst, c.vstup);
            // The type is checked apart from the value, so the result does not depend on how ==
            // treats mixed types.
            EXPECT_EQ(v.type(), c.ocekavano.type());
            EXPECT_TRUE(v == c.ocekavano) << v.toString().toStdString();
            break;
        }
        case Preruseno:
            EXPECT_THROW(TVPZaznam::PrevodVPZaznam(c.src, dst, c.vstup), EAbort);
            break;
        case ChybaPrevodu:
            EXPECT_THROW(TVPZaznam::PrevodVPZaznam(c.src, dst, c.vstup), EConvertError);
            break;
        }
    }
}

namespace {
// Leaves Pozn unset. The cursor stays on the new item, so its fields can be read right after the
// call.
void pridejPolozkuZaznamu(TAdoMD &t, const QString &kod, const QString &nazev)
{
    t.Append();
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(kod);
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(nazev);
    t.Post();
}
} // namespace

TEST(VPPolozky, NewItemsAreCheckedAndDeletionOnlyMarks)
{
    TVPZaznam vp;
    vp.SetTypVP(vpCis);
    TAdoMD &t = *vp.DataSetVP();
    // Setting the kind to vpCis is enough to get the dataset and its data source, but the dataset
    // still has to be opened.
    EXPECT_EQ(vp.GetDataSourceVP()->GetDataSet(), &t);
    t.Open();
    // The spaces around the code must be gone after posting, since codes are compared for
    // duplicates.
    pridejPolozkuZaznamu(t, QStringLiteral("  A1 "), QStringLiteral("Alfa"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("A1"));
    const int prvni = t.FieldByName(QStringLiteral("Id"))->AsInteger();
    EXPECT_LT(prvni, 0);
    EXPECT_FALSE(t.FieldByName(QStringLiteral("_del"))->AsBoolean());

    // Codes and names made only of spaces count as empty, and "a1" clashes with A1 because case is
    // ignored.
    const std::vector<std::array<const char *, 3>> refused = {
        {"  ", "Beta", "Zadejte kód"},
        {"B2", " ", "Zadejte název"},
        {"a1", "Jiná", "Zadaný kód již existuje. Zadejte nový kód."},
    };
    for (const auto &[kod, nazev, zprava] : refused) {
        t.Append();
        t.FieldByName(QStringLiteral("Kod"))->SetAsString(QString::fromUtf8(kod));
        t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(nazev));
        try {
            t.Post();
            ADD_FAILURE() << kod;
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(zprava));
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
        }
        // After the failed Post the row is still being inserted, so it is cancelled before the
        // next case appends its own.
        t.Cancel();
    }
    // Editing an item keeps its own code.
    t.First();
    // The duplicate check must leave out the edited item itself, or a mere change of name would be
    // refused.
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Alfa 2"));
    t.Post();

    pridejPolozkuZaznamu(t, QStringLiteral("LONG12"), QStringLiteral("Dlouhý"));
    EXPECT_LT(t.FieldByName(QStringLiteral("Id"))->AsInteger(), prvni);
    // The longest code is LONG12 with six characters. Once it is marked deleted, A1 is the longest
    // and the answer is 2.
    EXPECT_EQ(vp.GetMaxDelkaKodCis(), 6);
    EXPECT_THROW(t.Delete(), EAbort); // silently refused: the item stays, marked
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_TRUE(t.FieldByName(QStringLiteral("_del"))->AsBoolean());
    EXPECT_EQ(vp.GetMaxDelkaKodCis(), 2); // deleted items do not count

    // Unlike Delete, this really removes the items, including the one that was only marked, and
    // returns how many went.
    EXPECT_EQ(vp.DeleteCisVPVse(), 2);
    EXPECT_EQ(t.RecordCount(), 0);
    // Leaving the code-list kind drops the dataset, so the reference t must not be used from here
    // on.
    vp.SetTypVP(vpString);
    EXPECT_EQ(vp.DataSetVP(), nullptr);
    EXPECT_THROW(vp.GetDataSourceVP(), EAssertionFailed);
    EXPECT_EQ(vp.DeleteCisVPVse(), 0);
}

TEST(VPZaznam, AssignCopiesDefinitionAndItems)
{
    TVPClass vps;
    TVPZaznam &src = pridej(vps, Vyrobny, vpCis, QStringLiteral("Barva"), 15);
    src.SetJednotka(QStringLiteral("ks"));
    src.SetTypVPZbozi(vpzPodKarta);
    src.SetPodskladySync(true);
    src.SetDel(true);
    // Records a former column name. It is kept apart from the current one, and Assign carries it
    // over too.
    src.ZmenaTypVP(QStringLiteral("Pole16"));
    TAdoMD &items = *src.DataSetVP();
    items.Open();
    pridejPolozkuZaznamu(items, QStringLiteral("A"), QStringLiteral("Alfa"));
    pridejPolozkuZaznamu(items, QStringLiteral("B"), QStringLiteral("Beta"));
    EXPECT_THROW(items.Delete(), EAbort);
    // Puts the source on a known row, so the later RecNo check can tell whether copying moved it.
    items.First();

    TVPZaznam copy;
    copy.Assign(src);
    EXPECT_TRUE(TVPZaznam::SameVPZaznam(copy, src));
    EXPECT_EQ(copy.PuvodniNazevPoleVP(), QStringLiteral("Pole16"));
    // The deletion mark of the definition is not copied, yet both still compare as the same. Marks
    // on items, in contrast, are copied.
    EXPECT_FALSE(copy.Del());
    ASSERT_NE(copy.DataSetVP(), nullptr);
    TAdoMD &copied = *copy.DataSetVP();
    ASSERT_EQ(copied.RecordCount(), 2);
    EXPECT_TRUE(copied.Locate(QStringLiteral("Kod"), Variant("B")));
    EXPECT_TRUE(copied.FieldByName(QStringLiteral("_del"))->AsBoolean());
    // Items keep their ids in the copy; they are not numbered anew as they are when read from XML.
    EXPECT_EQ(copied.FieldByName(QStringLiteral("Id"))->Value(), items.Lookup(QStringLiteral("Kod"), Variant("B"), QStringLiteral("Id")));
    EXPECT_EQ(items.RecNo(), 1); // the source keeps its place

    copy.SetNazev(QStringLiteral("Jiná"));
    EXPECT_FALSE(TVPZaznam::SameVPZaznam(copy, src));
    // A closed source leaves the copy's items closed and empty.
    items.Close();
    // The copy held two items from the first Assign, so this also shows that an earlier copy does
    // not linger.
    copy.Assign(src);
    EXPECT_FALSE(copy.DataSetVP()->Active());
    copy.Clear();
    EXPECT_EQ(copy.TypVP(), vpNull);
    EXPECT_EQ(copy.DataSetVP(), nullptr);
    EXPECT_TRUE(copy.NazevPoleVP().isEmpty());
}

namespace {
// A short string of the packed legacy record: a length byte, then Windows-1250 bytes.
void shortString(QByteArray &rec, int offset, const QByteArray &text)
{
    // Nothing checks the field's size here, so a longer text would run into the next field of the
    // record.
    rec[offset] = static_cast<char>(text.size());
    for (int i = 0; i < text.size(); ++i) rec[offset + 1 + i] = text[i];
}
} // namespace

TEST(VPStare, PackedLegacyRecord)
{
    QByteArray rec(TVPOld::Size, '\0');
    shortString(rec, 0, "Pole3");
    // A hexadecimal escape takes in every hexadecimal digit that follows, so the letter after each
    // one here must not be a to f.
    shortString(rec, 7, "\x8Elu\x9Dou\xE8k\xFD"); // "Žluťoučký" in Windows-1250
    rec[38] = 1;                                  // vpString
    // Numbers are stored low byte first: 0x2C and 0x01 give 44 + 256 = 300. The agenda bytes 1 and
    // 1 give 257 in the same way.
    rec[39] = 0x2C, rec[40] = 0x01;               // length 300
    shortString(rec, 41, "K\xE8");                // "Kč"
    rec[52] = 2;
    rec[54] = 6;                                  // Apl
    rec[55] = 0x0C;                               // TypTab 12
    rec[59] = 0x01, rec[60] = 0x01;               // TypAg 257
    rec[63] = 3;
    rec[64] = 1;
    rec[65] = 'x'; // the reserve is not read

    // Only a pointer is passed, with no length, so the buffer must hold at least TVPOld::Size
    // bytes.
    const TVPOld old = TVPOld::FromBytes(rec.constData());
    EXPECT_EQ(old.NazevPoleVP, QStringLiteral("Pole3"));
    EXPECT_EQ(old.Nazev, QStringLiteral("Žluťoučký"));
    EXPECT_EQ(old.Delka, 300);
    EXPECT_EQ(old.Jednotka, QStringLiteral("Kč"));
    EXPECT_EQ(old.TypTabAg, MakeTypTabAg(aplPelvar, 12, 257));

    TVPZaznam vp;
    vp.LoadFromVPOld(old);
    EXPECT_EQ(vp.NazevPoleVP(), QStringLiteral("Pole3"));
    EXPECT_EQ(vp.Nazev(), QStringLiteral("Žluťoučký"));
    EXPECT_EQ(vp.TypVP(), vpString);
    EXPECT_EQ(vp.DM(), 2);
    EXPECT_EQ(vp.TypVPZbozi(), vpzVse);
    EXPECT_TRUE(vp.PodskladySync());
    EXPECT_EQ(vp.CisloVP(), 3);

    // A length byte beyond the field reads only the field; a column outside the kind is refused.
    rec[0] = 40;
    // The length byte claims 40, but the field has six characters. All six are taken, including
    // the zero byte after "Pole3".
    EXPECT_EQ(TVPOld::FromBytes(rec.constData()).NazevPoleVP.size(), 6);
    // "Pole16" just fills the field. The kind is still text, which may not use a number column, so
    // loading raises EVPDefinice.
    shortString(rec, 0, "Pole16");
    TVPZaznam refused;
    EXPECT_THROW(refused.LoadFromVPOld(TVPOld::FromBytes(rec.constData())), EVPDefinice);
}
