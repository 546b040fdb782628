/*
 * Exercises the list of user-field definitions: its XML form, lookups, the SQL column list,
 * conversion of imported values, dataset fields, tree search and the move from the older
 * hexadecimal format. Definitions are keyed by a table key plus a column name, and the column
 * number fixes which kinds may use it. Most tests fill a local list through pridej, which also
 * assigns the column, and then read the result back. The static lookups by column work on the one
 * shared list instead, so CreateVPClass must come before them and FreeVPClass after. Bad
 * definitions are dropped one by one and logged, whereas damaged older data raises an error and
 * leaves the row as it was.
 */
#include "AdoMD.h"
#include "CisRadaFixture.h"
#include "CoreServices.h"
#include "Field.h"
#include "JclSimpleXMLMX.h"
#include "MemTable.h"
#include "TempProgramLog.h"
#include "VPFixture.h"
#include "uUrDataModuleServices.h"
#include "uUrServices.h"

#include <QStandardItemModel>
#include <cstring>
#include <gtest/gtest.h>

using namespace vptest;

namespace {
// The dataset must be open. After Post the cursor stays on the new item, and callers rely on that
// when they delete it or read its Id straight away.
void pridejPolozku(TAdoMD &t, const QString &kod, const QString &nazev, const QString &pozn)
{
    t.Append();
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(kod);
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(nazev);
    t.FieldByName(QStringLiteral("Pozn"))->SetAsString(pozn);
    t.Post();
}

// Lists the items as Kod|Nazev|Pozn in dataset order. It moves the cursor, and it needs a
// code-list definition, because DataSetVP is null for other kinds.
QStringList polozky(const TVPZaznam &vp)
{
    QStringList out;
    TAdoMD &t = *vp.DataSetVP();
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(QStringLiteral("Kod"))->AsString() + QLatin1Char('|') +
                   t.FieldByName(QStringLiteral("Nazev"))->AsString() + QLatin1Char('|') +
                   t.FieldByName(QStringLiteral("Pozn"))->AsString();
    return out;
}

// The attributes go in as raw XML, so the caller escapes them. A %1 inside them survives, since
// arg does not scan the text it has just inserted; the header test fills it later.
QString pole(const char *attributes)
{
    return QStringLiteral("<Pole %1/>").arg(QString::fromUtf8(attributes));
}

// The key 6/12/0 written here is the one the tests call Vyrobny.
QString dokument(const QString &poleVyrobny)
{
    return QStringLiteral("<VolnePozice><Evidence Apl=\"6\" TypTab=\"12\" TypAg=\"0\">%1</Evidence></VolnePozice>")
        .arg(poleVyrobny);
}
} // namespace

// Seven definitions go in: five live ones, one marked deleted and one without a kind. The strict
// form writes five, the loose form six.
TEST(VPXml, WrittenDefinitionsReadBack)
{
    TVPClass vps;
    TVPZaznam &text = pridej(vps, Vyrobny, vpString, QStringLiteral("Barva \"modrá\" & <jiná>"), 40);
    text.SetTypVPZbozi(vpzVse);
    text.SetPodskladySync(true);
    TVPZaznam &cislo = pridej(vps, Vyrobny, vpNumber, QStringLiteral("Výkon"), 2);
    cislo.SetJednotka(QStringLiteral("kWh"));
    TVPZaznam &cis = pridej(vps, Vyrobny, vpCis, QStringLiteral("Typ"), 10);
    TAdoMD &items = *cis.DataSetVP();
    items.Open();
    pridejPolozku(items, QStringLiteral("A1"), QStringLiteral("Alfa"), QStringLiteral("první"));
    pridejPolozku(items, QStringLiteral("B2"), QStringLiteral("Beta"), QString());
    // Deleting raises EAbort but still marks the item, here B2 as the latest one posted. That is
    // why only A1 and C3 come back from the XML.
    EXPECT_THROW(items.Delete(), EAbort);
    pridejPolozku(items, QStringLiteral("C3"), QStringLiteral("Gama"), QStringLiteral("třetí"));
    // New items get falling negative ids, so this id of C3 is the lowest so far. An id given later
    // must be smaller.
    const int staraId = items.FieldByName(QStringLiteral("Id"))->AsInteger();
    pridej(vps, Vyrobny, vpDate, QStringLiteral("Smazaný")).SetDel(true);
    vps.Add(std::make_unique<TVPZaznam>()); // no kind: never written
    // A table that differs only in the application comes first in the list.
    pridej(vps, MakeTypTabAg(apl2, 12, 0), vpBool, QStringLiteral("Jiná aplikace"));
    pridej(vps, Faktury, vpCurrency, QStringLiteral("Cena"), 2);

    // Writing also sorts the source list, as the position checks below show. References such as
    // cis stay valid because the list holds pointers, so sorting does not move the definitions
    // themselves.
    const QString xml = vps.ListToStr(true, true);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml")));
    // Sorted by table: the empty one, application 2, then plants, then invoices.
    EXPECT_EQ(vps.List()[1]->Nazev(), QStringLiteral("Jiná aplikace"));
    EXPECT_EQ(vps.List().back()->Nazev(), QStringLiteral("Cena"));

    TJclSimpleXMLMX doc;
    doc.LoadFromString(xml);
    ASSERT_EQ(doc.Root().Name, QStringLiteral("VolnePozice"));
    QStringList evidence;
    for (int i = 0; i < doc.Root().Items().Count(); ++i)
        evidence << TypTabAgToStr(TypTabAgFromXml(doc.Root().Items().Item(i)));
    // One element is written per table key, in sorted order, and the definition without a kind
    // produces none.
    EXPECT_EQ(evidence, (QStringList{TypTabAgToStr(MakeTypTabAg(apl2, 12, 0)), TypTabAgToStr(Vyrobny),
                                     TypTabAgToStr(Faktury)}));

    TVPClass read;
    read.StrToList(xml);
    ASSERT_EQ(read.List().size(), 5u);
    for (const auto &vp : read.List()) {
        // Positions differ between the two lists, so each definition is matched by table key and
        // column name.
        const int i = vps.IndexPole(vp->TypTabAg(), vp->NazevPoleVP());
        ASSERT_GE(i, 0) << vp->NazevPoleVP().toStdString();
        // The code-list definition counts as the same although its copy lacks the deleted item B2.
        EXPECT_TRUE(TVPZaznam::SameVPZaznam(*vp, *vps.List()[size_t(i)])) << vp->Nazev().toStdString();
    }
    TVPZaznam *cteny = read.FindVPZaznam(Vyrobny, cis.NazevPoleVP());
    ASSERT_NE(cteny, nullptr);
    ASSERT_TRUE(cteny->DataSetVP()->Active());
    // Reading the XML leaves the item dataset open when it has items, so they can be listed at
    // once.
    EXPECT_EQ(polozky(*cteny), (QStringList{"A1|Alfa|první", "C3|Gama|třetí"}));
    cteny->DataSetVP()->Last();
    EXPECT_LT(cteny->DataSetVP()->FieldByName(QStringLiteral("Id"))->AsInteger(), staraId); // a new id

    // Without leaving out, the deleted definition is written too.
    TVPClass all;
    all.StrToList(vps.ListToStr(false, false));
    EXPECT_EQ(all.List().size(), 6u);
}

TEST(VPXml, EmptyListIsAnEmptyTopElement)
{
    TVPClass vps;
    const QString xml = vps.ListToStr(true, true);
    TJclSimpleXMLMX doc;
    doc.LoadFromString(xml);
    EXPECT_EQ(doc.Root().Name, QStringLiteral("VolnePozice"));
    EXPECT_EQ(doc.Root().Items().Count(), 0);
    // Empty text means no definitions and is not treated as broken XML.
    vps.StrToList(QString());
    EXPECT_TRUE(vps.List().empty());
}

// Stored texts vary in their header and byte order mark, yet each one must give the same single
// definition.
TEST(VPXml, ReadWithOrWithoutHeaderAndByteOrderMark)
{
    const QString bom(QChar(0xFEFF));
    const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" standalone=\"yes\"?>\r\n");
    const QString body = dokument(pole("Nazev=\"Pole1\" UzivatelskyNazev=\"%1árka &amp; spol\" TypVP=\"1\" Delka=\"20\""));
    // The body keeps a %1 for the first letter of the name. Reference 268 is the Unicode number of
    // Č. Reference 200 is the Windows-1250 byte for the same letter, and it is read that way under
    // the single-byte header.
    const std::vector<std::pair<const char *, QString>> cases = {
        {"UTF-16 with mark", bom + header.arg(QStringLiteral("utf-16")) + body.arg(QStringLiteral("Č"))},
        {"UTF-16 without mark", header.arg(QStringLiteral("utf-16")) + body.arg(QStringLiteral("&#268;"))},
        {"no header", body.arg(QStringLiteral("Č"))},
        {"no header with mark", bom + body.arg(QStringLiteral("Č"))},
        {"line break and mark before", QStringLiteral("\r\n") + bom + header.arg(QStringLiteral("utf-16")) +
                                           body.arg(QStringLiteral("Č"))},
        {"ANSI header, Windows-1250 reference", header.arg(QStringLiteral("iso-8859-1")) + body.arg(QStringLiteral("&#200;"))},
    };
    for (const auto &[name, text] : cases) {
        TVPClass vps;
        vps.StrToList(text);
        // The assertion stops the test before front() could be called on an empty list.
        ASSERT_EQ(vps.List().size(), 1u) << name;
        const TVPZaznam &vp = *vps.List().front();
        EXPECT_EQ(vp.Nazev(), QStringLiteral("Čárka & spol")) << name;
        EXPECT_EQ(vp.NazevPoleVP(), QStringLiteral("Pole1"));
        EXPECT_EQ(vp.TypTabAg(), Vyrobny);
        EXPECT_EQ(vp.Delka(), 20);
        // Missing attributes: 0, empty, False.
        EXPECT_EQ(vp.DM(), 0);
        EXPECT_TRUE(vp.Jednotka().isEmpty());
        EXPECT_FALSE(vp.PodskladySync());
    }
}

// Seven elements are read and two survive, so a bad definition does not take the others with it.
// The five refusals are SQL in the column name, text in a number column, a column past 43, an
// unknown kind and a negative length.
TEST(VPXml, ColumnsThatAreNotTheKindsAreRefused)
{
    TempProgramLog log;
    TVPClass vps;
    vps.StrToList(dokument(
        pole("Nazev=\"Pole1\" UzivatelskyNazev=\"Dobrý\" TypVP=\"1\" Delka=\"10\"") +
        pole("Nazev=\"Pole2 FROM Uziv; --\" UzivatelskyNazev=\"Zlý\" TypVP=\"1\"") +
        pole("Nazev=\"Pole16\" UzivatelskyNazev=\"Text v čísle\" TypVP=\"1\"") +
        pole("Nazev=\"Pole44\" UzivatelskyNazev=\"Mimo\" TypVP=\"0\"") +
        pole("Nazev=\"Pole5\" UzivatelskyNazev=\"Neznámý typ\" TypVP=\"9\"") +
        pole("Nazev=\"Pole6\" UzivatelskyNazev=\"Záporná délka\" TypVP=\"1\" Delka=\"-1\"") +
        pole("Nazev=\"pole3\" UzivatelskyNazev=\"Malé písmeno\" TypVP=\"5\"")));
    ASSERT_EQ(vps.List().size(), 2u);
    EXPECT_EQ(vps.List()[1]->NazevPoleVP(), QStringLiteral("Pole3")); // stored as its canonical name
    // Column names go into the SQL unquoted, so the list must hold nothing but known column names.
    EXPECT_EQ(vps.SelectSQL(Vyrobny, QString(), false), QStringLiteral("Pole1,Pole3"));
    const QString text = log.text();
    for (const char *name : {"Zlý", "Text v čísle", "Mimo", "Neznámý typ", "Záporná délka"})
        EXPECT_TRUE(text.contains(QStringLiteral("Došlo k chybě načtení nastavení volných údajů. Volný údaj \"%1\"")
                                      .arg(QString::fromUtf8(name))))
            << name;
    // The log quotes the refused column name as it was stored, next to the user's name for the
    // field.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Pole2 FROM Uziv; --\"")));
}

TEST(VPXml, UnreadableTextIsLoggedNotRaised)
{
    TempProgramLog log;
    TVPClass vps;
    // This definition must vanish as well: a failed read leaves an empty list, not the former one.
    pridej(vps, Vyrobny, vpString);
    // Cutting ten characters leaves the text ending in "</Vo", so the top element is never closed.
    vps.StrToList(dokument(pole("Nazev=\"Pole1\" TypVP=\"1\"")).chopped(10));
    EXPECT_TRUE(vps.List().empty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Došlo k chybě načtení nastavení volných údajů. ")));
}

TEST(VPClass, SelectSQLForms)
{
    TVPClass vps;
    pridej(vps, Vyrobny, vpString);
    pridej(vps, Vyrobny, vpNumber);
    // An alias joins table and column without a separator, as in VolnePozicePole1. A table without
    // definitions gives an empty string, so a caller joining it into a SELECT has to mind the
    // comma.
    const struct {
        TTypTabAg t;
        const char *table;
        bool alias;
        const char *sql;
    } cases[] = {
        {Vyrobny, "", false, "Pole1,Pole16"},
        {Vyrobny, "VolnePozice", false, "VolnePozice.Pole1,VolnePozice.Pole16"},
        {Vyrobny, "VolnePozice", true, "VolnePozice.Pole1 as VolnePozicePole1,VolnePozice.Pole16 as VolnePozicePole16"},
        {Faktury, "VolnePozice", true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vps.SelectSQL(c.t, QString::fromUtf8(c.table), c.alias), QString::fromUtf8(c.sql)) << c.sql;
    // The defaults are no table prefix and no alias.
    EXPECT_EQ(vps.SelectSQL(Vyrobny), QStringLiteral("Pole1,Pole16"));
}

TEST(VPClass, LookupsByTableAndColumn)
{
    // The framework's definitions are the program's list, as the wiring answers them.
    ScopedServices<TCoreServices> core;
    ScopedServices<TUrServices> records;
    // The wiring makes UrVPDefinitions answer with the shared list, which is checked right after
    // the list is made.
    ProvideDataModuleServices(*core, *records);
    TVPClass &vps = CreateVPClass();
    // Frees the shared list even when an assertion leaves the test early. On the normal path
    // FreeVPClass has run by then, so it must tolerate a second call.
    const auto free = qScopeGuard([] { FreeVPClass(); });
    EXPECT_EQ(UrVPDefinitions(), &vps);
    pridej(vps, Vyrobny, vpString, QStringLiteral("Text"));
    pridej(vps, Vyrobny, vpNumber, QStringLiteral("Číslo"), 2);
    pridej(vps, Vyrobny, vpDate);
    pridej(vps, Faktury, vpProc, QStringLiteral("Sleva"), 1);

    EXPECT_EQ(vps.Count(Vyrobny), 3);
    EXPECT_FALSE(vps.VPExistuje(MakeTypTabAg(aplPelvar, 14, 0)));
    EXPECT_EQ(vps.CreateVPListForClass(Faktury).size(), 1u);
    // The answer is a position in the whole list, and case is ignored: Pole1 is at 0 and Pole16 at
    // 1.
    EXPECT_EQ(vps.IndexPole(Vyrobny, QStringLiteral("pole16")), 1);
    EXPECT_FALSE(vps.MaPole(Faktury, QStringLiteral("Pole16")));
    EXPECT_EQ(vps.FindVPZaznam(Vyrobny, QStringLiteral("pole16")), nullptr); // exact name only
    EXPECT_EQ(vps.FindVPZaznam(Vyrobny, QStringLiteral("Pole16"))->Nazev(), QStringLiteral("Číslo"));

    const struct {
        const char *column;
        const char *value;
        TTypVP typ;
        bool fits;
    } cases[] = {
        {"Pole1", "cokoli", vpString, true}, {"Pole16", "12", vpNumber, true}, {"Pole16", "1,5", vpNumber, false},
        {"Pole26", "1.1.2020", vpDate, false}, {"Pole9", "x", vpNull, false},
    };
    for (const auto &c : cases) {
        // These static calls take no list and consult the shared one. Once it is freed, the same
        // question about Pole1 gives vpNull.
        EXPECT_EQ(TVPClass::FieldNameToTypVP(Vyrobny, QString::fromUtf8(c.column)), c.typ) << c.column;
        EXPECT_EQ(TVPClass::HodnotaVyhovuje(Vyrobny, QString::fromUtf8(c.column), QString::fromUtf8(c.value)), c.fits)
            << c.column << c.value;
    }

    // What the record model learns of a column.
    TUrVPFieldInfo info;
    ASSERT_TRUE(vps.FindField(Vyrobny, QStringLiteral("Pole16"), info));
    EXPECT_EQ(info.kind, TUrVPFieldInfo::Number);
    // The last argument of pridej is the number of decimals for a number, so 2 gives ",0.00". For
    // a text it is the length.
    EXPECT_EQ(info.NumberMask, QStringLiteral(",0.00"));
    ASSERT_TRUE(vps.FindField(Faktury, QStringLiteral("Pole36"), info));
    EXPECT_EQ(info.kind, TUrVPFieldInfo::Percent);
    EXPECT_EQ(info.Nazev, QStringLiteral("Sleva"));
    // Pole1 is defined for plants only; a column defined for another table is not found.
    EXPECT_FALSE(vps.FindField(Faktury, QStringLiteral("Pole1"), info));

    FreeVPClass();
    EXPECT_EQ(UrVPDefinitions(), nullptr);
    EXPECT_EQ(TVPClass::FieldNameToTypVP(Vyrobny, QStringLiteral("Pole1")), vpNull);
}

// Values and names are paired by position, and names are matched without regard to case or
// surrounding spaces.
TEST(VPClass, ValuesOfImportedTextsGetTheirKindsTypes)
{
    TVPClass vps;
    pridej(vps, Vyrobny, vpString);
    pridej(vps, Vyrobny, vpNumber);
    pridej(vps, Vyrobny, vpDate);
    pridej(vps, Vyrobny, vpBool);
    pridej(vps, Vyrobny, vpBool);
    pridej(vps, Vyrobny, vpCurrency);
    // The texts follow Czech habits: "1 234,5" becomes 1234.5 and "2.3.2021" is the second of
    // March. Null stays null, and the value under Jine stays as it is because no definition has
    // that column.
    VariantArray values = {Variant("text"), Variant("1 234,5"), Variant("2.3.2021"), Variant("0"),
                           Variant("ano"),  Variant::null(),   Variant("x")};
    const StringArray names = {" pole1 ", "Pole16", "POLE26", "Pole31", "Pole32", "Pole39", "Jine"};
    vps.NastavVarType(Vyrobny, values, names);
    EXPECT_EQ(values[0], Variant("text"));
    EXPECT_EQ(values[1].type(), varDouble);
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 1234.5);
    EXPECT_EQ(values[2].type(), varDate);
    EXPECT_EQ(values[2].toDateTime(), EncodeDate(2021, 3, 2));
    EXPECT_EQ(values[3], Variant(false));
    // Here "ano" counts as true, unlike in PrevodVPZaznam, where only the text "1" is shown to
    // give true.
    EXPECT_EQ(values[4], Variant(true));
    EXPECT_TRUE(values[5].isNull());
    EXPECT_EQ(values[6], Variant("x"));

    // A definition of no kind has no type to give.
    TVPClass zadny;
    // Kind 0 is accepted on a valid column, so such a definition can be in a list and must be
    // handled.
    zadny.StrToList(dokument(pole("Nazev=\"Pole40\" TypVP=\"0\"")));
    ASSERT_EQ(zadny.List().size(), 1u);
    values = {Variant("a")};
    EXPECT_THROW(zadny.NastavVarType(Vyrobny, values, {"Pole40"}), Exception);
}

// Update replaces the list with the one read from XML and reports the tables whose definitions
// differ.
TEST(VPClass, NewVersionTellsWhichTablesChanged)
{
    TVPClass vps;
    pridej(vps, Vyrobny, vpString, QStringLiteral("Barva"));
    pridej(vps, Faktury, vpString, QStringLiteral("Zmizí"));
    TVPZaznam &cis = pridej(vps, MakeTypTabAg(aplPelvar, 14, 0), vpCis, QStringLiteral("Druh"));
    // The items must be open before the copy is made, because a closed source gives a closed copy
    // and the later append needs an open one.
    cis.DataSetVP()->Open();
    pridejPolozku(*cis.DataSetVP(), QStringLiteral("A"), QStringLiteral("Alfa"), QString());

    TVPClass next;
    TVPClass::CopyVP(vps, next);
    next.List()[0]->SetNazev(QStringLiteral("Odstín"));
    // With the invoice definition gone, position 1 holds the code list of table 14, which gets an
    // extra item below.
    next.List().erase(next.List().begin() + 1);
    pridej(next, Vyrobny, vpNumber, QStringLiteral("Nový"));
    // Items alone do not count as a change.
    pridejPolozku(*next.List()[1]->DataSetVP(), QStringLiteral("B"), QStringLiteral("Beta"), QString());

    QStringList events;
    vps.Update(next.ListToStr(false, false),
               [&](const TTypTabAg &t) { events << QStringLiteral("refresh %1").arg(t.TypTab); },
               [&](const TTypTabAg &t, bool v) { events << QStringLiteral("modified %1 %2").arg(t.TypTab).arg(int(v)); });
    // Table 12 has a renamed and a new definition, so it is refreshed twice but reported as
    // modified once. Table 13 lost its only definition. Table 14 gained just an item and is not
    // reported.
    EXPECT_EQ(events, (QStringList{"refresh 12", "modified 12 1", "refresh 12", "refresh 13", "modified 13 1"}));
    EXPECT_EQ(vps.List().size(), 3u);
    // Both callbacks may be null even though three definitions are being dropped.
    EXPECT_NO_THROW(vps.Update(QString(), nullptr, nullptr));
    EXPECT_TRUE(vps.List().empty());
}

TEST(VPClass, ItemCodesAndMirroringOfSavedItems)
{
    // The code packs application, table, agenda number, column number and the item's own code, in
    // that order.
    EXPECT_EQ(TVPClass::GetKodCis(Vyrobny, 3, QStringLiteral("A1")), QStringLiteral("6;12;0;3;A1"));
    TTypTabAg t;
    int cislo = 0;
    QString kod;
    // Only the first four semicolons separate parts, so the item's code may contain more of them:
    // "A;1" stays whole.
    TVPClass::DecodeKodCis(QStringLiteral("6;12;0;3;A;1"), t, cislo, kod);
    EXPECT_EQ(t, Vyrobny);
    EXPECT_EQ(cislo, 3);
    EXPECT_EQ(kod, QStringLiteral("A;1"));
    // Unreadable key parts fall back to zero, but the column number must be numeric. Fewer than
    // five parts is an assertion failure.
    TVPClass::DecodeKodCis(QStringLiteral("x;;0;7;B"), t, cislo, kod);
    EXPECT_EQ(t, MakeTypTabAg(aplNull, 0, 0));
    EXPECT_THROW(TVPClass::DecodeKodCis(QStringLiteral("6;12;0;3"), t, cislo, kod), EAssertionFailed);
    EXPECT_THROW(TVPClass::DecodeKodCis(QStringLiteral("6;12;0;x;A"), t, cislo, kod), EConvertError);

    TVPClass vps;
    pridej(vps, Vyrobny, vpString);
    TVPZaznam &cis = pridej(vps, Vyrobny, vpCis); // Pole2
    TAdoMD &items = *cis.DataSetVP();
    items.Open();
    pridejPolozku(items, QStringLiteral("A1"), QStringLiteral("Alfa"), QString());
    const int id = items.FieldByName(QStringLiteral("Id"))->AsInteger();

    MemTable row;
    // strcmp answers zero for a match, so Id becomes the integer column and the other three become
    // text.
    for (const char *name : {"Id", "Kod", "Nazev", "Pozn"})
        row.GetFieldDefs().add(QString::fromUtf8(name), strcmp(name, "Id") ? ftWideString : ftInteger, 50);
    row.Open();
    // AfterPostCisVP reads the row's current record, which is the one just appended. Id 77 is
    // unknown to the items, so a new item appears with the bare code Z9.
    row.AppendRecord({Variant(77), Variant("6;12;0;2;Z9"), Variant("Zeta"), Variant("nová")});
    vps.AfterPostCisVP(row);
    // This id already belongs to A1, so that item is changed in place to A2 and none is added.
    row.AppendRecord({Variant(id), Variant("6;12;0;2;A2"), Variant("Alfa 2"), Variant("")});
    vps.AfterPostCisVP(row);
    EXPECT_EQ(polozky(cis), (QStringList{"A2|Alfa 2|", "Z9|Zeta|nová"}));
    // The mirrored item takes over the saved id instead of getting a new negative one.
    EXPECT_TRUE(items.Locate(QStringLiteral("Id"), Variant(77)));

    // Closed items and other columns are left alone.
    row.AppendRecord({Variant(78), Variant("6;12;0;1;Q"), Variant("Q"), Variant("")});
    vps.AfterPostCisVP(row);
    EXPECT_EQ(items.RecordCount(), 2);
    items.Close();
    row.AppendRecord({Variant(79), Variant("6;12;0;2;R"), Variant("R"), Variant("")});
    EXPECT_NO_THROW(vps.AfterPostCisVP(row));
}

TEST(VPClass, DatasetFieldsOfUserColumns)
{
    TVPClass vps;
    pridej(vps, Vyrobny, vpString, QStringLiteral("Barva"), 25);
    pridej(vps, Vyrobny, vpNumber, QStringLiteral("Výkon"), 3);
    pridej(vps, Vyrobny, vpBool, QStringLiteral("Aktivní"));
    pridej(vps, Faktury, vpDate);
    MemTable t;
    t.AddField(QStringLiteral("Id"), ftInteger);
    t.AddField(QStringLiteral("Pole31"), ftBoolean); // already there: kept as it is
    vps.CreateFields(t, Vyrobny);
    // The second call must add nothing. The count of four is Id, Pole31, Pole1 and Pole16; the
    // invoice date stays out.
    vps.CreateFields(t, Vyrobny);
    ASSERT_EQ(t.FieldCount(), 4);
    const Field *barva = t.FieldByName(QStringLiteral("Pole1"));
    EXPECT_EQ(barva->DataType(), ftWideString);
    EXPECT_EQ(barva->Size(), 25);
    EXPECT_EQ(barva->DisplayLabel(), QStringLiteral("Barva"));
    EXPECT_EQ(barva->Origin(), QStringLiteral("VolnePozice.Pole1"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pole16"))->DataType(), ftBCD);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pole16"))->Size(), 3);
    // The empty origin shows that the field present beforehand was not replaced or altered.
    EXPECT_TRUE(t.FieldByName(QStringLiteral("Pole31"))->Origin().isEmpty());
    t.Open();
    // Values follow the order in which the fields were added: Id, Pole31, Pole1, Pole16.
    t.AppendRecord({Variant(1), Variant(true), Variant("modrá"), Variant(Currency(5))});
    t.Close();

    // Removes the fields CreateFields made, together with their field definitions. Pole31 was
    // there before and survives.
    TVPClass::DestroyFields(t);
    QStringList left;
    for (const auto &f : t.GetFields()) left << f->FieldName();
    EXPECT_EQ(left, (QStringList{"Id", "Pole31"}));
    EXPECT_EQ(t.GetFieldDefs().indexOf(QStringLiteral("Pole16")), -1);
}

TEST(VPClass, TreeNodeOfADefinition)
{
    TVPClass vps;
    TVPZaznam &a = pridej(vps, Vyrobny, vpString, QStringLiteral("A"));
    TVPZaznam &b = pridej(vps, Vyrobny, vpString, QStringLiteral("B"));
    // The search uses a copy, so a match has to rest on the content of a definition and not on its
    // address.
    TVPZaznam hledany;
    hledany.Assign(b);
    constexpr int obrazekTridy = 7;
    QStandardItemModel model;
    // Nodes store bare pointers to definitions, so the list must outlive the model. The pointer is
    // stored as const void *, and a reader of the role has to ask the QVariant for that same type.
    auto node = [](const TVPZaznam *vp, int image) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(static_cast<const void *>(vp)), VPNodeZaznamRole);
        item->setData(image, VPNodeImageIndexRole);
        return item;
    };
    // This node carries the very definition that is sought. Only its image number tells the search
    // to pass it over and go on to its children.
    QStandardItem *trida = node(&b, obrazekTridy); // a class node, whatever its data
    trida->appendRow(node(&a, 1));
    trida->appendRow(node(&b, 1));
    model.appendRow(trida);
    const QModelIndex found = TVPClass::FindNode(model, obrazekTridy, hledany);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.parent(), trida->index());
    EXPECT_EQ(found.row(), 1);
    // The tree still shows the name B, so the renamed copy no longer matches a node.
    hledany.SetNazev(QStringLiteral("C"));
    EXPECT_FALSE(TVPClass::FindNode(model, obrazekTridy, hledany).isValid());
}

namespace {
// Builds one packed record with the fields these tests need and zeros elsewhere. Strings are a
// length byte followed by the text. The column field holds six characters at most, since offset 7
// already starts the name.
QByteArray legacyRecord(const QByteArray &column, TTypVP typ, int typTab)
{
    QByteArray rec(TVPOld::Size, '\0');
    rec[0] = static_cast<char>(column.size());
    for (int i = 0; i < column.size(); ++i) rec[1 + i] = column[i];
    rec[7] = 3;
    rec[8] = 'V', rec[9] = '\x9A', rec[10] = 'e'; // "Vše"
    rec[38] = static_cast<char>(typ);
    rec[39] = 20;
    rec[54] = 6;
    rec[55] = static_cast<char>(typTab);
    return rec;
}

// Makes an open table with one row in which Data holds the stored definitions. The values must
// follow the order of the two AddField calls.
void cisRow(MemTable &t, const QString &data)
{
    t.AddField(QStringLiteral("Kod"), ftWideString, 15);
    t.AddField(QStringLiteral("Data"), ftWideMemo);
    t.Open();
    t.AppendRecord({Variant("VolnePozice"), Variant(data)});
}
} // namespace

TEST(VPStare, LegacyTextBecomesXml)
{
    TempProgramLog log;
    // Of five whole records two are usable. "pole3" repeats Pole3 in another case, Jine is not a
    // user column, and Pole16 cannot hold text. That refusal does not occupy the column, so the
    // numeric Pole16 after it is accepted. The last 200 bytes are shorter than a record.
    const QByteArray bytes = legacyRecord("Pole3", vpString, 12) + legacyRecord("pole3", vpString, 12) +
                             legacyRecord("Jine", vpString, 12) + legacyRecord("Pole16", vpString, 12) +
                             legacyRecord("Pole16", vpNumber, 12) + QByteArray(200, '\x01');
    MemTable row;
    // The older format stores the records end to end as hexadecimal digits.
    cisRow(row, QString::fromLatin1(bytes.toHex().toUpper()));
    TVPClass::ConvertToXML(row, true);
    const QString xml = row.FieldByName(QStringLiteral("Data"))->AsString();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml")));
    TVPClass vps;
    vps.StrToList(xml);
    ASSERT_EQ(vps.List().size(), 2u);
    EXPECT_EQ(vps.List()[0]->NazevPoleVP(), QStringLiteral("Pole3"));
    EXPECT_EQ(vps.List()[0]->Nazev(), QStringLiteral("Vše"));
    EXPECT_EQ(vps.List()[1]->TypVP(), vpNumber);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Duplicita v názvu VP. Pole: pole3")));
    EXPECT_TRUE(text.contains(QStringLiteral("neplatný název pole \"Pole16\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("neúplným záznamem (200 B)")));

    // XML stays as it is; so does a row with nothing usable.
    TVPClass::ConvertToXML(row, true);
    EXPECT_EQ(row.FieldByName(QStringLiteral("Data"))->AsString(), xml);
    MemTable nothing;
    const QString onlyOther = QString::fromLatin1(legacyRecord("Jine", vpString, 12).toHex());
    cisRow(nothing, onlyOther);
    TVPClass::ConvertToXML(nothing, false);
    // When no definition can be taken over, the old text stays in the row and is not overwritten
    // by an empty list.
    EXPECT_EQ(nothing.FieldByName(QStringLiteral("Data"))->AsString(), onlyOther);
}

TEST(VPStare, DamagedLegacyTextIsRefusedAndKept)
{
    // "0G" contains a character that is no hexadecimal digit, and "ABC" has an odd number of
    // digits and so ends in half a byte.
    for (const char *damaged : {"0G", "ABC"}) {
        MemTable row;
        cisRow(row, QString::fromLatin1(damaged));
        try {
            TVPClass::ConvertToXML(row, true);
            // Reached only if the conversion did not raise, which would otherwise pass unnoticed.
            ADD_FAILURE() << damaged;
        } catch (const EErrorMX &e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Uložené definice volných údajů v původním formátu jsou poškozené:")))
                << e.message().toStdString();
        }
        // The row must not be left in edit mode after the error, and its text must be what it was
        // before.
        EXPECT_EQ(row.State(), dsBrowse);
        EXPECT_EQ(row.FieldByName(QStringLiteral("Data"))->AsString(), QString::fromLatin1(damaged));
    }
}
