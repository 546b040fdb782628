// A list printed and exported from its print page through the printing
// layer: all rows or the marked ones (read back from the PDF), the user's own
// column choice stored as a code-list row, the export into a file for the
// desktop's application, the analysis result list's print, and the user's
// own templates of a list, from its template list and its print menu.

#include "SeznTiskFixture.h"

#include "MemTableRows.h"
#include "Screenshot.h"

#include <QPushButton>

using namespace sezntisk;

// Each case builds a fresh list, marks the named rows and presses btnAktualniSeznam, then reads
// the written PDF back as text. An empty mark list has no question to answer, so the queued PDF
// answer must meet the print question directly.
TEST_F(SeznTiskDb, CurrentListPrintsAllRowsOrTheMarkedOnes)
{
    const struct {
        QStringList marked;
        const char *answer; // the button pressed in "Vytisknout"; none: no question
        QStringList printed;
    } cases[] = {
        {{}, nullptr, Jmena},
        {{"Bravo", "Delta"}, "Označené záznamy", {"Bravo", "Delta"}},
        {{"Bravo", "Delta"}, "Vše", Jmena},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marked.join(QLatin1Char(',')).toStdString() + " " + (c.answer ? c.answer : "-"));
        make();
        mark(c.marked);
        // Without this a case that wrote no PDF would pass on the file left by the case before it.
        QFile::remove(pdf);
        ScriptedDialogService &s = *dialogs;
        // Assigning a new service in place drops the requests recorded so far, so first() further
        // down is this case's own question; the reference s stays valid.
        s = ScriptedDialogService();
        // The answer is a button index: 0 is "Označené záznamy" and 1 is "Vše". It has to be
        // queued before pushPdf(), because the question about the rows comes before the print
        // question.
        if (c.answer) s.push(ScriptedAnswer::Press(u(c.answer) == u("Vše") ? 1 : 0));
        pushPdf();
        // The list and its copy made for printing must both hold five rows before the click, so a
        // name absent from the PDF was left out by the chosen answer and not by the data.
        ASSERT_EQ(list->AdoMd()->RecordCount(), Jmena.size());
        ASSERT_EQ(list->KopieZaznamuProTisk(dtvzVse, list->FieldDefsMX())->RecordCount(), Jmena.size());
        list->btnAktualniSeznam->click();
        ASSERT_TRUE(s.allAnswered());
        if (c.answer) {
            const DialogRequest &q = s.requests().first();
            EXPECT_EQ(q.text, u("Vytisknout"));
            EXPECT_EQ(q.title, u("Tisk seznamu"));
            // The current record is not offered for a list print.
            EXPECT_EQ(q.buttons.mid(0, 2), (QStringList{u("Označené záznamy"), u("Vše")}));
        }
        // Comparing the two contains() results checks both directions: with "Bravo" and "Delta"
        // printed, "Alfa" has to be missing just as "Bravo" has to be there.
        const QString text = pdfText(pdf);
        for (const QString &j : Jmena) EXPECT_EQ(text.contains(j), c.printed.contains(j)) << j.toStdString();
        // The count stands whole in a text column's footer, never in the narrow mark column.
        EXPECT_TRUE(text.contains(u("Počet: %1").arg(c.printed.size()))) << text.toStdString();
        // The note is expected when fewer rows than the whole list were printed: 2 < 5 for the
        // marked rows, but not 5 < 5 after "Vše", even though two rows are marked there too.
        EXPECT_EQ(text.contains(u("Pouze označené")), c.printed.size() < Jmena.size());
        // The list stays as it was.
        EXPECT_EQ(list->SelCount(), c.marked.size());
        // The list must go before the next make() overwrites the pointer, and the pointer is
        // cleared so that TearDown does not free the same list again.
        FreeSezn(list);
        list = nullptr;
    }
}

// The mark is what makes the question appear. Only Esc is queued, so a print question asked in
// spite of the cancel would show up as a second title.
TEST_F(SeznTiskDb, CancelledQuestionPrintsNothing)
{
    make();
    mark({"Alfa"});
    dialogs->push(ScriptedAnswer::Esc());
    list->btnAktualniSeznam->click();
    EXPECT_EQ(titles(), QStringList{u("Tisk seznamu")}) << "no print question after the cancel";
    EXPECT_FALSE(QFile::exists(pdf));
}

// With no rows marked and a single list print on offer, the menu action needs just one answer, the
// PDF export. The footer count of 5 shows that the whole list was printed.
TEST_F(SeznTiskDb, PrintMenuGoesStraightToTheOnlyListPrint)
{
    make();
    pushPdf();
    list->mTiskSeznamu->trigger();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(dialogs->requests().size(), 1) << "only the print question, no print page";
    EXPECT_TRUE(pdfText(pdf).contains(u("Počet: 5")));
}

TEST_F(SeznTiskDb, ExportFromThePrintPageOpensTheFile)
{
    // The first round lets the desktop accept the file, the second lets it refuse; the export file
    // has to be written in both.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        make();
        mark({"Charlie"});
        otevreno.clear();
        // Replaces the fixture's handler, which reports success for every file. The flag is
        // captured by value, and the path is recorded before the result is returned, so a refused
        // file can be checked as well.
        forms->OtevritSoubor = [this, installed](const QString &file) {
            otevreno << file;
            return installed;
        };
        *dialogs = ScriptedDialogService();
        // The page shows only its export group; "Tabulkový procesor" closes it and exports.
        dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), u("Tisk"));
            // isVisibleTo() asks about visibility relative to the dialog, so it tells whether the
            // group itself is hidden there, whatever the state of the dialog's own window.
            EXPECT_TRUE(list->gbExportSeznamu->isVisibleTo(&d));
            EXPECT_FALSE(list->gbTiskSeznamu->isVisibleTo(&d));
            // No Windows programs named on this system.
            for (QPushButton *b : list->gbExportSeznamu->findChildren<QPushButton *>())
                EXPECT_FALSE(b->text().contains(QStringLiteral("MS ")) || b->text().contains(QStringLiteral("Windows")) ||
                             b->toolTip().contains(QStringLiteral("Windows")))
                    << b->text().toStdString();
            list->btnMSExcel->click();
        }));
        dialogs->push(ScriptedAnswer::Press(1)); // "Označené položky"
        // Refusal brings one more message, which needs an answer of its own; queuing it in the
        // other round would leave allAnswered() false.
        if (!installed) dialogs->push(ScriptedAnswer::Press(0));
        list->mExportSeznamu->trigger();
        EXPECT_TRUE(dialogs->allAnswered());
        // Request 0 is the print page itself, so the question about the rows to export is request
        // 1.
        EXPECT_EQ(dialogs->requests().at(1).text, u("Exportovat záznamy do jiné aplikace pomocí schránky"));
        ASSERT_EQ(otevreno.size(), 1);
        EXPECT_TRUE(otevreno[0].endsWith(QStringLiteral(".xlsx"))) << otevreno[0].toStdString();
        // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and
        // an empty export.
        EXPECT_GT(QFileInfo(otevreno[0]).size(), 0);
        if (!installed) {
            EXPECT_EQ(dialogs->requests().last().text, u("Volaná aplikace \"Tabulkový procesor\" není nainstalována"));
        }
        EXPECT_TRUE(list->gbTiskSeznamu->isVisibleTo(list->panelTisk)) << "the groups are back";
        // Deleted only after the checks, and in each round, so that the second round cannot pass
        // on the first one's export.
        QFile::remove(otevreno[0]);
        FreeSezn(list);
        list = nullptr;
    }
}

// Prints twice through the column choice. The first run unticks columns and stores the result, the
// second changes nothing and checks that the dialog opens with the stored ticks.
TEST_F(SeznTiskDb, ColumnChoiceIsStoredAsTheUsersDefaultAndMarksPrintFirst)
{
    make<TZakazkaTiskSeznClass>();
    ASSERT_TRUE(list->btnVyberSloupcuPredTiskem->isEnabled());
    mark({"Echo"});
    // Queues the answer to the column dialog. An empty checked list leaves the ticks as they are,
    // and an empty expectChecked skips the comparison, so the first call only sets the columns and
    // the second only verifies them.
    const auto choose = [this](const QStringList &checked, const QStringList &expectChecked) {
        dialogs->push(ScriptedAnswer::Do([checked, expectChecked](QDialog &d) {
            auto &form = static_cast<TfTiskUrSeznNas &>(d);
            EXPECT_TRUE(form.editNazev->isReadOnly()) << "the user's own settings have no name to choose";
            QStringList was;
            // Each node's tick is read before it is changed, so was holds the state in which the
            // dialog opened and not the one set here.
            for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes()) {
                if (TColumnsEditMX::GetNodeChecked(node)) was << node->text(0);
                if (!checked.isEmpty()) TColumnsEditMX::SetNodeChecked(node, checked.contains(node->text(0)));
            }
            if (!expectChecked.isEmpty()) {
                EXPECT_EQ(was, expectChecked);
            }
            form.BtnOK->click();
        }));
    };
    // The three answers follow the order of the dialogs: column choice, rows to print, print
    // question. The rows are asked about because "Echo" is marked.
    choose({u("Číslo"), u("Název"), u("Částka")}, {});
    dialogs->push(ScriptedAnswer::Press(1)); // "Vše"
    pushPdf();
    list->btnVyberSloupcuPredTiskem->click();
    ASSERT_TRUE(dialogs->allAnswered());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("Částka")));
    EXPECT_FALSE(text.contains(u("Množství")));
    for (const QString &j : Jmena) EXPECT_TRUE(text.contains(j));
    EXPECT_FALSE(text.contains(u("Pouze označené")));
    // The mark column comes first: the marked row's tick stands before its number.
    const QString echo = text.section(u("Z0005"), 0, 0).section(QLatin1Char('\n'), -1);
    // echo is the part of the row's line in front of "Z0005": the text is cut at the first "Z0005"
    // and what follows the last line break is kept. Anything but blanks there is the tick; a mark
    // column placed further right would leave it empty.
    EXPECT_FALSE(echo.trimmed().isEmpty()) << text.toStdString();

    // 31 is the type returned by TNasTiskClass, and DataBool is set on the user's default. The
    // stored row carries the current user's code as its Kod.
    EXPECT_EQ(rows(QStringLiteral("select Kod from Cis where TypAg=31 and DataBool<>0")),
              QStringList{UrAktualniKodUziv()});
    // The next print starts from the stored choice.
    choose({}, {u("Číslo"), u("Název"), u("Částka")});
    dialogs->push(ScriptedAnswer::Press(0)); // "Označené záznamy"
    pushPdf();
    list->btnVyberSloupcuPredTiskem->click();
    EXPECT_TRUE(dialogs->allAnswered());
    // Still one row after two runs: the second print wrote over the user's default or left it
    // alone, but did not add another.
    EXPECT_EQ(count(QStringLiteral("Cis")), 1);
    // All white space is removed before the search, so padding or a line break between "Počet:"
    // and "1" in the extracted text does not matter.
    EXPECT_TRUE(pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s"))).contains(u("Počet:1")));
}

// Stores one named setting and one user default, then picks the named one from the code list. In
// between a third is added from within that list, to show that neither the default nor the new row
// affects what is printed.
TEST_F(SeznTiskDb, NamedSettingsAreChosenFromTheirCodeListAndPrint)
{
    make<TZakazkaTiskSeznClass>();
    ASSERT_TRUE(list->btnVyberSloupcuZDefinic->isEnabled());
    // Saves settings under the list's object name and with its field definitions, so they belong
    // to this list. A default is saved with an empty Nazev, a named one with a text that can be
    // offered for choosing.
    const auto ulozit = [this](const QString &kod, bool vychozi, const StringArray &sloupce) {
        auto nas = TTiskSeznNas::Create(&TNasTiskClass::Instance(), list->objectName(), list->FieldDefsMX());
        nas->FieldNamesMaster = sloupce;
        nas->Nazev = vychozi ? QString() : u("Čísla a názvy");
        nas->Nadpis = u("Zakázky podle čísel");
        int id = -1;
        nas->Save(id, kod, pripojeni, vychozi, UrAktualniKodUziv());
    };
    ulozit(QStringLiteral("001"), false, {QStringLiteral("Cislo"), QStringLiteral("Nazev")});
    ulozit(UrAktualniKodUziv(), true, {QStringLiteral("Castka")}); // the user's default: not offered

    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfCisTiskSeznNas &>(d);
        EXPECT_EQ(f.windowTitle(), u("Tisk"));
        EXPECT_EQ(f.BtnVyber->text(), u("Tisk"));
        EXPECT_EQ(f.DataSetCis()->RecordCount(), 1) << "named settings only";
        // A new named row from the settings dialog, coded after the others.
        f.Upravit(true);
        EXPECT_EQ(f.DataSetCis()->RecordCount(), 2);
        EXPECT_EQ(f.DataSetCis()->FieldByName(QStringLiteral("Nazev"))->AsString(), u("Částky"));
        f.resize(640, 300);
        SaveScreenshot(f, "tisk_z_definic");
        // The row is sought by its code because a row has just been added; the print must not
        // depend on where that left the cursor.
        f.DataSetCis()->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("001")));
        f.BtnOKClick();
    }));
    // This answers the dialog that Upravit(true) opens while the code list's own answer is still
    // running, which is why it is queued second and before the print question.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        form.editNazev->setText(u("Částky"));
        for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes())
            TColumnsEditMX::SetNodeChecked(node, node->text(0) == u("Částka"));
        form.BtnOK->click();
    }));
    pushPdf(); // no marks: all rows without a question
    list->btnVyberSloupcuZDefinic->click();
    ASSERT_TRUE(dialogs->allAnswered());
    // The condition DataBool=0 leaves out the user's default. The added row follows "001" with the
    // code "2", without leading zeros, and as text it still sorts after it.
    EXPECT_EQ(rows(QStringLiteral("select Kod from Cis where TypAg=31 and DataBool=0 order by Kod")),
              (QStringList{QStringLiteral("001"), QStringLiteral("2")}));
    // The heading comes from Nadpis of row "001". The missing "Částka" rules out the other two
    // settings, since that is the one column both of them print.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("Zakázky podle čísel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Z0003")));
    for (const QString &j : Jmena) EXPECT_TRUE(text.contains(j));
    EXPECT_FALSE(text.contains(u("Částka")));
}

namespace {

// A result list whose settings are stored in the code list above.
class TfTiskResults : public TfInfoResults {
public:
    using TfInfoResults::TfInfoResults;
    // Given out by GetPripojeni(), so it has to be set before Init(), as NaplnitVysledky does.
    TPripojeni pripojeni;
    void GetPripojeni(TPripojeni &p) override { p = pripojeni; }
    const TCisZaznamClass *CisTiskClass() const override { return &TNasTiskClass::Instance(); }
    void GetFiltrText(QString &text) const override { text = u("Vše"); }
};
class TfTiskResultsClass : public TfFormUrSeznClassOf<TfTiskResultsClass, TfInfoResultsClass, TfTiskResults> {
public:
    QString ClassName() const override { return QStringLiteral("TfTiskResults"); }
};

// Three months of 100 kWh in the result list; its name keys its stored settings.
void NaplnitVysledky(TfTiskResults &results, const TPripojeni &pripojeni, const QString &name)
{
    results.pripojeni = pripojeni;
    results.setObjectName(name);
    TFieldDefsMXArray defs{AnalysisDef("ObdobiStr", ftWideString, "Období", ctNull, 40),
                           AnalysisDef("Vyroba", ftCurrency, "Výroba", ctSum)};
    // OrderIndex counts from 1, so "ObdobiStr" gets 1 and "Vyroba" gets 2.
    for (size_t i = 0; i < defs.size(); ++i) defs[i].OrderIndex = static_cast<int>(i) + 1;
    results.Init(false, u("Výroba po měsících"), defs, QString());
    // The order matters: the fields are defined before the data set is created from them, the rows
    // are filled in next, and the columns and FinishLoad() come last, when the data is complete.
    results.CreateResultFields();
    MemTable &t = *results.AdoMd();
    t.CreateDataSet();
    for (const char *mesic : {"leden 2012", "únor 2012", "březen 2012"}) {
        t.Append();
        t.FieldByName(QStringLiteral("ObdobiStr"))->SetAsString(u(mesic));
        t.FieldByName(QStringLiteral("Vyroba"))->SetAsFloat(100);
        t.Post();
    }
    results.CreateResultColumns();
    results.FinishLoad();
}

} // namespace

TEST_F(SeznTiskDb, ResultListPrintsThroughItsColumnChoice)
{
    auto *results = TfTiskResultsClass::Instance().CreateForm(nullptr);
    // Frees the list even when an ASSERT leaves the test early. It is not held in the fixture's
    // list pointer, so TearDown would not free it.
    const auto free = qScopeGuard([results] { FreeSezn(results); });
    NaplnitVysledky(*results, pripojeni, QStringLiteral("InfoResult_TTest"));

    // Direct printing of the current list is disabled here, so the menu action leads to the column
    // dialog first, and that is the first answer queued.
    EXPECT_FALSE(results->btnAktualniSeznam->isEnabled());
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes()) TColumnsEditMX::SetNodeChecked(node, true);
        form.BtnOK->click();
    }));
    pushPdf();
    results->mTiskSeznamu->trigger();
    ASSERT_TRUE(dialogs->allAnswered());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("březen 2012")));
    EXPECT_TRUE(text.contains(u("Počet: 3"))) << text.toStdString();
    // Each result list keeps its settings under its own name.
    EXPECT_TRUE(VarToStr(SelectFirstValue(QStringLiteral("select Data from Cis where TypAg=31"), &db))
                    .contains(QStringLiteral("<InfoResult_TTest")));
}

namespace {

// Result settings whose detail part lists the plants of each month.
class TNasSVyrobnami : public TTiskSeznNasInfoResult {
protected:
    // Lets the Create template of TTiskSeznNas reach the members kept protected here.
    friend class TTiskSeznNas;
    using TTiskSeznNasInfoResult::TTiskSeznNasInfoResult;
    void Init() override
    {
        // The base part is set up first, so that the detail settings below are applied on top of
        // it.
        TTiskSeznNasInfoResult::Init();
        TTiskSeznNasDetail &detail = TiskSeznNasDetail();
        detail.Zapnuty = true;
        detail.Nazev = u("Výrobny");
        // The names match the fields of the vyrobny table. Its key "Obdobi" is left out, so the
        // month is not offered as a column of the detail part.
        detail.FieldDefsMX = {AnalysisDef("Vyrobna", ftWideString, "Výrobna", ctNull, 60),
                              AnalysisDef("Vyroba", ftFloat, "Výroba", ctNull, 40)};
    }
};

// A result list with the plants' production under each month.
class TfVyrobnyResults : public TfTiskResults {
public:
    using TfTiskResults::TfTiskResults;
    // Mutable because DetailDataset() is const yet has to hand out a pointer through which the
    // table can be moved and read.
    mutable MemTable vyrobny;
    DataSet *DetailDataset() const override { return &vyrobny; }
    // Pairs the key fields of the two tables: a detail row belongs to the month whose "ObdobiStr"
    // equals its "Obdobi".
    void DetailKlice(QString &masterFields, QString &detailFields) const override
    {
        masterFields = QStringLiteral("ObdobiStr");
        detailFields = QStringLiteral("Obdobi");
    }
    // Offers a single kind of settings, titled like the window, with a function that creates
    // TNasSVyrobnami and so brings in the detail part.
    std::vector<TTiskSeznNasTrida> TiskSeznNasTridy() const override
    {
        return {{windowTitle(), [](const TCisZaznamClass *cis, const QString &owner, const TFieldDefsMXArray &defs) {
                     return std::unique_ptr<TTiskSeznNas>(TTiskSeznNas::Create<TNasSVyrobnami>(cis, owner, defs));
                 }}};
    }
};
class TfVyrobnyResultsClass
    : public TfFormUrSeznClassOf<TfVyrobnyResultsClass, TfTiskResultsClass, TfVyrobnyResults> {
public:
    QString ClassName() const override { return QStringLiteral("TfVyrobnyResults"); }
};

// The orders list's own report templates.
class TSablonyZakazekClass : public TZaznamClassOf<TSablonyZakazekClass, TCisPrintSeznZaznamClass, TCisPrintSeznZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TSablonyZakazek"); }
    QString GetName() const override { return u("Šablony zakázek"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return 32; }
    int GetPocetZnakuKod() const override { return 3; }
};

class TZakazkaSablonySezn : public reclist::TZakazkaSezn {
public:
    using TZakazkaSezn::TZakazkaSezn;
    const TCisZaznamClass *CisPrintSeznClass() const override { return &TSablonyZakazekClass::Instance(); }
    // Must equal the dataSet value "Zakazka" in the templates, which is how their memos refer to
    // the list's rows.
    QString GetPrintDatasetName() const override { return QStringLiteral("Zakazka"); }
};
class TZakazkaSablonySeznClass
    : public TfFormUrSeznClassOf<TZakazkaSablonySeznClass, TfFormUrSeznClass, TZakazkaSablonySezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaSablonySezn"); }
};

// A template printing each order's name by its caption; with chybi also a
// field the list does not have.
QString sablonaZakazek(bool chybi = false)
{
    // The %1 inside the masterData band takes the extra memo, or nothing when chybi is false. The
    // memos name a field by its caption, "Název", and not by the table's column name "Nazev".
    return u(R"(<report name="Zakazky"><page name="Page1" paper="A4">)"
             R"(<reportTitle name="RT" height="24"><memo name="T" left="0" top="0" width="400" height="20">Přehled</memo></reportTitle>)"
             R"(<masterData name="MasterData1" dataSet="Zakazka" height="20">)"
             R"(<memo name="MNazev" left="0" top="0" width="200" height="18" dataSet="Zakazka" dataField="Název"/>%1)"
             R"(</masterData></page></report>)")
        .arg(chybi ? u(R"(<memo name="MChybi" left="220" top="0" width="200" height="18" dataSet="Zakazka" dataField="Sklad"/>)")
                   : QString());
}

// Adds two stored templates to the orders database: "001" asks which rows to print and stays out
// of the menu, "002" prints the current record and is shown in the menu.
class UzivatelskyTiskDb : public SeznTiskDb {
protected:
    int sablona = -1, menuSablona = -1;
    void SetUp() override
    {
        // The base has to run first, because it creates the Cis table that the templates are
        // inserted into.
        SeznTiskDb::SetUp();
        RegisterUrClass(TSablonyZakazekClass::Instance());
        const auto vlozit = [this](const char *kod, const char *nazev, const TNastaveniSablonySezn &nas) {
            // The four values go into one arg() call, which replaces the markers in a single pass,
            // so a percent sign inside a template could not be mistaken for a marker. Type 32 is
            // the one TSablonyZakazekClass returns.
            ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode, Data, Data1) VALUES (%1, %2, 32, 0, %3, %4)")
                        .arg(QuotedStr(QString::fromLatin1(kod)), QuotedStr(u(nazev)), QuotedStr(sablonaZakazek()),
                             QuotedStr(NastaveniSablonySeznToData1(nas))),
                    &db);
            // The row just inserted has the highest Id, which the tests later compare with the
            // template last used and with the menu item's name.
            return SelectFirstValue(QStringLiteral("select max(Id) from Cis"), &db).toInt();
        };
        sablona = vlozit("001", "Přehled zakázek", {dtazDotaz, false});
        menuSablona = vlozit("002", "Aktuální zakázka", {dtazAktualni, true});
    }
    // The warning about the field the list does not have, once per print.
    int varovaniOPoli()
    {
        int n = 0;
        for (const DialogRequest &r : dialogs->requests())
            if (r.text.contains(u("Název odkazu: Sklad"))) ++n;
        return n;
    }
};

} // namespace

TEST_F(SeznTiskDb, ResultListPrintsTheDetailPartsRowsUnderEachRow)
{
    auto *results = TfVyrobnyResultsClass::Instance().CreateForm(nullptr);
    const auto free = qScopeGuard([results] { FreeSezn(results); });
    MemTable &vyrobny = results->vyrobny;
    // The January rows are deliberately split by a March one, so the plants have to be matched by
    // month and not by position. The outputs add up to 200, while the months add up to 300; a
    // footer that also took in the details would show 500.
    FillMemTable(vyrobny, {{"Obdobi", ftWideString, 20}, {"Vyrobna", ftWideString, 40}, {"Vyroba", ftFloat}},
                 {{"leden 2012", "Štěpánov", 60}, {"březen 2012", "Štěpánov", 100}, {"leden 2012", "Dobřany", 40}});
    NaplnitVysledky(*results, pripojeni, QStringLiteral("InfoResult_TVyrobny"));

    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        EXPECT_EQ(form.gbDetail->title(), u("Výrobny"));
        // Both column editors are ticked, the one for the months and the one for the detail part;
        // an unticked plant column would not reach the PDF.
        for (TColumnsEditMX *c : {form.ColumnsEditMX, form.ColumnsEditMXTabulka})
            for (QTreeWidgetItem *node : c->AllNodes()) TColumnsEditMX::SetNodeChecked(node, true);
        form.BtnOK->click();
    }));
    pushPdf();
    results->mTiskSeznamu->trigger();
    ASSERT_TRUE(dialogs->allAnswered());
    const QString text = pdfText(pdf);
    // The plants under their month: the output in the month's "Výroba"
    // column, the plant in a column of its own; none under February.
    EXPECT_TRUE(text.contains(QRegularExpression(u("leden 2012 [^\\n]*\\n +60 +Štěpánov *\\n +40 +Dobřany *\\n"
                                                   " *únor 2012 [^\\n]*\\n *březen 2012 [^\\n]*\\n +100 +Štěpánov"))))
        << text.toStdString();
    // Counted and summed over the months only.
    EXPECT_TRUE(text.contains(QRegularExpression(u("Počet: 3 +300")))) << text.toStdString();
    // The detail part's choice is stored with the settings.
    const QString data = VarToStr(SelectFirstValue(QStringLiteral("select Data from Cis where TypAg=31"), &db));
    // The detail columns are stored by field name in the order of their definition, each followed
    // by a semicolon.
    EXPECT_TRUE(data.contains(QStringLiteral("TiskSeznNasDetail_FieldNames=\"Vyrobna;Vyroba;\""))) << data.toStdString();
}

TEST_F(UzivatelskyTiskDb, TemplatePickedFromTheListPrintsTheMarkedRows)
{
    make<TZakazkaSablonySeznClass>();
    ASSERT_TRUE(list->btnUzivatelskyTisk->isEnabled());
    mark({"Bravo", "Delta"});
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfCisPrintSezn &>(d);
        EXPECT_EQ(f.windowTitle(), u("Tiskové šablony"));
        EXPECT_EQ(f.DataSetCis()->RecordCount(), 2);
        // Template "001" is the one stored with dtazDotaz, so the question about the rows follows
        // the choice.
        f.DataSetCis()->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("001")));
        f.BtnOKClick();
    }));
    // A template print also offers the current record, as button 0, so the marked rows are button
    // 1 here and not 0 as in the list print.
    dialogs->push(ScriptedAnswer::Press(1)); // "Označené záznamy"
    pushPdf();
    list->btnUzivatelskyTisk->click();
    ASSERT_TRUE(dialogs->allAnswered());
    // Request 0 is the list of templates, request 1 the question about the rows.
    const DialogRequest &q = dialogs->requests().at(1);
    EXPECT_EQ(q.text, u("Vytisknout"));
    EXPECT_EQ(q.buttons.mid(0, 3), (QStringList{u("Aktuální záznam"), u("Označené záznamy"), u("Vše")}));
    EXPECT_EQ(varovaniOPoli(), 0);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("Přehled"))) << text.toStdString();
    for (const QString &j : Jmena) EXPECT_EQ(text.contains(j), j == u("Bravo") || j == u("Delta")) << j.toStdString();
    EXPECT_EQ(list->IdCisPrint(), sablona) << "the template used last";
    EXPECT_EQ(list->SelCount(), 2) << "the list keeps its marks";
}

TEST_F(UzivatelskyTiskDb, MenuOffersTheTemplatesShownThereAndPrintsTheCurrentRow)
{
    make<TZakazkaSablonySeznClass>();
    QStringList nazvy;
    QAction *polozka = nullptr;
    // Template items are recognised by the start of their object name, and a separator is noted as
    // "-". Template "001" must not appear, as it was stored with the menu flag off.
    for (QAction *a : list->mTisk->menu()->actions())
        if (a->objectName().startsWith(QStringLiteral("MenuItemUzivTisk"))) {
            nazvy << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->isSeparator()) polozka = a;
        }
    EXPECT_EQ(nazvy, (QStringList{QStringLiteral("-"), u("Aktuální zakázka")}));
    ASSERT_TRUE(polozka);
    // The object name ends with the Id of the template's row, which ties the menu item to its
    // record.
    EXPECT_EQ(polozka->objectName(), QStringLiteral("MenuItemUzivTisk%1").arg(menuSablona));

    // The template prints the current record without asking which.
    mark({"Alfa"});
    // The current row is moved to "Charlie" while "Alfa" is the marked one, so the PDF shows which
    // of the two the template follows.
    list->AdoMd()->Locate(QStringLiteral("Nazev"), Variant(u("Charlie")));
    pushPdf();
    polozka->trigger();
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_FALSE(titles().contains(u("Tisk seznamu")));
    const QString text = pdfText(pdf);
    for (const QString &j : Jmena) EXPECT_EQ(text.contains(j), j == u("Charlie")) << j.toStdString();

    // A field the list does not offer is named once the template is loaded;
    // the report engine then refuses the object and says so.
    ExecSQL(QStringLiteral("UPDATE Cis SET Data=%1 WHERE Id=%2").arg(QuotedStr(sablonaZakazek(true))).arg(menuSablona), &db);
    *dialogs = ScriptedDialogService();
    QFile::remove(pdf);
    // The print question comes first, then the warning about the field, then the engine's error,
    // and the answers are queued in that order.
    pushPdf();
    dialogs->push(ScriptedAnswer::Press(0)); // the warning
    dialogs->push(ScriptedAnswer::Press(0)); // the engine's error
    polozka->trigger();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(varovaniOPoli(), 1);
    EXPECT_TRUE(dialogs->requests().last().text.contains(u("Sklad")));

    // A template taken out of the menu leaves it with the next refresh.
    ExecSQL(QStringLiteral("UPDATE Cis SET Data1='' WHERE Id=%1").arg(menuSablona), &db);
    // The row was changed by a direct SQL statement, which does not go through the list, so the
    // refresh has to be called here.
    list->RefreshMenuItemTiskUziv();
    for (QAction *a : list->mTisk->menu()->actions())
        EXPECT_FALSE(a->objectName().startsWith(QStringLiteral("MenuItemUzivTisk"))) << a->objectName().toStdString();
}
