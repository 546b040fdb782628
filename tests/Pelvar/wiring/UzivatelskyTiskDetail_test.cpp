// A user print of a record list whose grid card of order lines prints under
// each order: the card's table follows the print table's rows through the
// whole report.

#include "SeznTiskFixture.h"

#include "SeznDetailPanel.h"

using namespace sezntisk;

namespace {

// The templates of the orders list's user prints.
class TSablonyPolozekClass
    : public TZaznamClassOf<TSablonyPolozekClass, TCisPrintSeznZaznamClass, TCisPrintSeznZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TSablonyPolozek"); }
    QString GetName() const override { return u("Šablony zakázek s položkami"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    // SetUp stores the template row in Cis with TypAg 34, the same number as here, so the two have
    // to change together.
    int GetTyp() const override { return 34; }
    int GetPocetZnakuKod() const override { return 3; }
};

// The card of an order's lines, printed as "Polozky".
class TPolozkyGrid : public TDetailFormGrid {
public:
    using TDetailFormGrid::TDetailFormGrid;
    const TZaznamClass &GetZaznamClassDetail() const override { return urtest::TZakazkaPolClass::Instance(); }
    // Sorting by the text fixes the printed order: the lines of Alfa are inserted as šrouby,
    // matice and must come out as matice, šrouby.
    QString GetSqlOrderBy() const override { return QStringLiteral("ZakazkaPol.Text"); }
    // The template in SetUp uses this name as the dataSet of its detailData band and as the prefix
    // in its memo, so a rename has to reach both places.
    QString GetNameFastReport() const override { return QStringLiteral("Polozky"); }
};

class TZakazkaPolozkySezn : public reclist::TZakazkaSezn {
public:
    using TZakazkaSezn::TZakazkaSezn;
    const TCisZaznamClass *CisPrintSeznClass() const override { return &TSablonyPolozekClass::Instance(); }
    QString GetPrintDatasetName() const override { return QStringLiteral("Zakazka"); }
    void Init() override
    {
        TZakazkaSezn::Init();
        // The card is added as a name and a factory, not as a finished object. The string the
        // factory receives goes straight to the TPolozkyGrid constructor.
        DetailPanel()->DetailFormClassList().Add(
            {QStringLiteral("TPolozkyGrid"), [](const QString &f) { return std::make_unique<TPolozkyGrid>(f); }, {}});
    }
};
class TZakazkaPolozkySeznClass
    : public TfFormUrSeznClassOf<TZakazkaPolozkySeznClass, TfFormUrSeznClass, TZakazkaPolozkySezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaPolozkySezn"); }
};

class UzivatelskyTiskDetailDb : public SeznTiskDb {
protected:
    int sablona = -1;
    void SetUp() override
    {
        // The base fixture runs first because the inserts below use its db and take the order Ids
        // from Zakazka.
        SeznTiskDb::SetUp();
        RegisterUrClass(TSablonyPolozekClass::Instance());
        RegisterUrClass(urtest::TZakazkaPolClass::Instance());
        // The lines find their order by name, so no Id is fixed here; a name with no match would
        // insert nothing and raise no error. Alfa gets two lines and Charlie one, while the other
        // orders stay without lines.
        for (const auto &[jmeno, text] : {std::pair{"Alfa", "šrouby"}, std::pair{"Alfa", "matice"},
                                          std::pair{"Charlie", "podložky"}})
            ExecSQL(u("INSERT INTO ZakazkaPol (IdZakazky, Text) SELECT Id, '%1' FROM Zakazka WHERE Nazev='%2'")
                        .arg(u(text), u(jmeno)),
                    &db);
        const QString data =
            u(R"(<report name="Polozky"><page name="Page1" paper="A4">)"
              R"(<masterData name="MasterData1" dataSet="Zakazka" height="20">)"
              R"(<memo name="MNazev" left="0" top="0" width="300" height="18">Zakázka [Zakazka."Název"]</memo>)"
              R"(<detailData name="DetailData1" dataSet="Polozky" height="20">)"
              R"(<memo name="MText" left="40" top="0" width="300" height="18">položka [Polozky."Text"]</memo>)"
              R"(</detailData></masterData></page></report>)");
        // One arg call substitutes the three texts in a single pass, so a percent sign with a
        // digit inside the template would not be read as a placeholder.
        ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode, Data, Data1) VALUES ('001', %1, 34, 0, %2, %3)")
                    .arg(QuotedStr(u("Zakázky s položkami")), QuotedStr(data),
                         QuotedStr(NastaveniSablonySeznToData1({dtazVse, true}))),
                &db);
        sablona = SelectFirstValue(QStringLiteral("select max(Id) from Cis"), &db).toInt();
    }
};

} // namespace

TEST_F(UzivatelskyTiskDetailDb, CardLinesPrintUnderTheirOrder)
{
    make<TZakazkaPolozkySeznClass>();
    // The answer is queued before the print starts, because the dialog opens inside
    // UzivatelskyTiskMenu.
    pushPdf();
    list->UzivatelskyTiskMenu(sablona);
    ASSERT_TRUE(dialogs->allAnswered());
    const QString text = pdfText(pdf);
    const QRegularExpression poradi(
        u("Zakázka Alfa\\s+položka matice\\s+položka šrouby\\s+Zakázka Bravo\\s+Zakázka Charlie\\s+položka podložky\\s+"
          "Zakázka Delta\\s+Zakázka Echo"));
    // The pattern allows only white space between the entries, so a line under the wrong order,
    // printed twice or left out breaks the match.
    EXPECT_TRUE(text.contains(poradi)) << text.toStdString();
}
