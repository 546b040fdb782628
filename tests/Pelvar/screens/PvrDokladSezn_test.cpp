// The invoice and production registers: opened from the main window as
// pages over a small billing history, new records through the billing-entry
// wizard and edited ones through their editors, the delete questions with a
// refused delete, and the prints handed to the product's print classes.

#include "VyuctovaniFixture.h"

#include "HostedSezn.h"
#include "GridColumn.h"
#include "Screenshot.h"
#include "SeznGrid.h"
#include "uAdvOfficePagerMX.h"
#include "uFakVydSezn.h"
#include "uFormTqrSeznClassPvr.h"
#include "uHlavniPvr.h"
#include "uVyrobaSezn.h"
#include "uZavritSeznamy.h"
#include "uColumnsEditMX.h"
#include "uColumnsUrEdit.h"

#include <QApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidgetItem>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>

using namespace vyuctovani;

namespace {

// Every test drives a real main window, but printing stops at a recorder: each print request lands
// in tisky as the arguments it was given, so tests can check what would be printed without
// printing it. Questions are answered from the scripted queue in dialogs, which must be filled
// before the action that opens them.
struct DokladSezn : VyuctovaniFixture {
    std::unique_ptr<TfHlavniPvr> hlavni;
    std::vector<TTiskUkonceniArgs> tisky;

    // The order matters: the base fixture creates screens and the database connection, the
    // distributor is stored and the print hook installed, and the main window is built and
    // initialised last, on top of them.
    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        ulozDistributora(14);
        screens->TiskUkonceni = [this](const TTiskUkonceniArgs &a) { tisky.push_back(a); };
        hlavni = std::make_unique<TfHlavniPvr>();
        hlavni->FormCreate();
        hlavni->Init();
    }
    // Runs in the reverse order of SetUp: the lists are closed while their main window still
    // exists, then the window goes, and the base fixture comes down last.
    void TearDown() override
    {
        ZavritSeznamy();
        hlavni.reset();
        VyuctovaniFixture::TearDown();
    }

    // Q1's months 1 to 3 of 2025, the first two billed by "Q/1"; M1's
    // monthly invoice for May; a green-bonus invoice of 2013.
    void historie()
    {
        // The plants are stored before the production and invoices that refer to them by code.
        ulozVyrobnu(M1);
        ulozVyrobnu(Q1);
        // The figures grow with the month, so rows can be told apart: month 3 gets 3000 and 2700.
        // It is also the one month with an empty invoice number, which leaves it free to be
        // deleted.
        for (int m = 1; m <= 3; ++m) ulozVyrobu("Q1", m, 2025, 1000 * m, 900 * m, m < 3 ? QStringLiteral("Q/1") : QString());
        // Month 0 and year 0 stand for a period longer than one month; the list shows both as
        // "--".
        faktura("Q/1", "Q1", 0, 0, false);
        faktura("M/5", "M1", 5, 2025, false);
        faktura("M/2013", "M1", 4, 2013, true);
    }
    // Default values are set first so that the explicit ones below overwrite them. The id is read
    // after Post, when the record has been written.
    int faktura(const char *cislo, const char *kod, int mesic, int rok, bool zelenyBonus)
    {
        auto f = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), pripojeni);
        f->SetDefaultValues();
        f->SetCislo(QString::fromLatin1(cislo));
        f->SetKodVyrobny(QString::fromLatin1(kod));
        f->SetIntegerValue(TVyrobaBase::imesic, mesic);
        f->SetIntegerValue(TVyrobaBase::irok, rok);
        f->SetBooleanValue(TFakVyd::iZelenyBonus, zelenyBonus);
        f->Post();
        return f->Id();
    }

    // Gives nullptr both when no page was opened and when the page holds another type of list, so
    // callers check the result before using it.
    template <class L>
    L *otevrit(int idEvidence)
    {
        IHostedSezn *hosted = hlavni->OpenSezn(idEvidence);
        return hosted ? dynamic_cast<L *>(hosted->Form()) : nullptr;
    }
    // Walks the list's own dataset to its end, so the current row is lost; a test that needs a
    // certain row must locate it again afterwards. The values are the displayed texts, sorted as
    // text so that the list's own order does not matter: "M/2013" comes before "M/5".
    static QStringList sloupec(TfFormUrSezn &list, const char *field)
    {
        QStringList out;
        TAdoMD &md = *list.AdoMd();
        for (md.First(); !md.Eof(); md.Next()) out << md.FieldByName(QString::fromLatin1(field))->DisplayText();
        out.sort();
        return out;
    }
    // Unlike sloupec this keeps the order of the list and reads raw values instead of displayed
    // text, with a default Currency() as the fallback for the conversion. It too leaves the
    // dataset at its end.
    static QList<Currency> castky(TfFormUrSezn &list, const char *field)
    {
        QList<Currency> out;
        TAdoMD &md = *list.AdoMd();
        for (md.First(); !md.Eof(); md.Next())
            out << VarToCurrDef(md.FieldByName(QString::fromLatin1(field))->Value(), Currency());
        return out;
    }
    // Visible columns only, in lower case, because field names are spelled with differing case;
    // expected names must therefore be written in lower case as well.
    static QStringList sloupce(TfFormUrSezn &list)
    {
        QStringList out;
        for (int i = 0; i < list.DBGridEh1->ColumnCount(); ++i)
            if (list.DBGridEh1->Column(i)->Visible()) out << list.DBGridEh1->Column(i)->FieldName().toLower();
        return out;
    }
    // The function returns void because ASSERT_TRUE needs that. A failed assertion leaves this
    // helper only, so the calling test carries on with whatever row is current.
    static void naRadek(TfFormUrSezn &list, const char *field, const char *value)
    {
        ASSERT_TRUE(list.AdoMd()->Locate(QString::fromLatin1(field), Variant(QString::fromUtf8(value)))) << value;
    }
    // The texts of the dialogs requested since the start of the test, not just those of the last
    // action.
    QStringList texty()
    {
        QStringList out;
        for (const DialogRequest &r : dialogs->requests()) out << r.text;
        return out;
    }
};

TEST_F(DokladSezn, BothListsOpenOnTheirPagesWithTheirRowsAndColumns)
{
    historie();
    // The numbers used to open pages throughout these tests are tied to their list classes here: 1
    // is the invoices, 2 the production.
    EXPECT_EQ(TFormTqrSeznClassPvr::GetClass(1), &TfFakVydSeznClass::Instance());
    EXPECT_EQ(TFormTqrSeznClassPvr::GetClass(2), &TfVyrobaSeznClass::Instance());

    auto *faktury = otevrit<TfFakVydSezn>(1);
    ASSERT_NE(faktury, nullptr);
    EXPECT_EQ(sloupec(*faktury, "cislo"), (QStringList{"M/2013", "M/5", "Q/1"}));
    // At first the default columns; the plant is one the user may add.
    for (const char *pole : {"cislo", "mesic", "rok", "cenakuhrade"})
        EXPECT_TRUE(sloupce(*faktury).contains(QString::fromLatin1(pole))) << pole << sloupce(*faktury).join(',').toStdString();
    // An invoice over a longer period has no month: "--".
    naRadek(*faktury, "cislo", "Q/1");
    EXPECT_EQ(faktury->AdoMd()->FieldByName(QStringLiteral("mesic"))->DisplayText(), QStringLiteral("--"));
    EXPECT_EQ(faktury->AdoMd()->FieldByName(QStringLiteral("rok"))->DisplayText(), QStringLiteral("--"));
    naRadek(*faktury, "cislo", "M/5");
    EXPECT_EQ(faktury->AdoMd()->FieldByName(QStringLiteral("rok"))->DisplayText(), QStringLiteral("2025"));

    auto *vyroba = otevrit<TfVyrobaSezn>(2);
    ASSERT_NE(vyroba, nullptr);
    EXPECT_EQ(hlavni->AdvOfficePager1->count(), 2);
    EXPECT_EQ(vyroba->AdoMd()->RecordCount(), 3);
    // The empty text is March, the month without an invoice; it sorts before the two "Q/1" rows.
    EXPECT_EQ(sloupec(*vyroba, "cFak"), (QStringList{"", "Q/1", "Q/1"}));
    for (const char *pole : {"cfak", "mesic", "rok", "vyroba"})
        EXPECT_TRUE(sloupce(*vyroba).contains(QString::fromLatin1(pole))) << pole << sloupce(*vyroba).join(',').toStdString();

    // The window must be shown and laid out before a screenshot or a column width means anything.
    // Opening an evidence again brings its page to the front, and the invoices come last because
    // their header is measured next.
    hlavni->show();
    hlavni->resize(1100, 700);
    hlavni->OpenSezn(2);
    QApplication::processEvents();
    SaveScreenshot(*hlavni, "seznam_vyroba");
    hlavni->OpenSezn(1);
    QApplication::processEvents();
    SaveScreenshot(*hlavni, "seznam_faktury");

    // Every title of the shown invoice list is whole: in bold, as the style
    // draws the current column's, beside the sort marker of the sorted one.
    const QHeaderView *h = faktury->DBGridEh1->horizontalHeader();
    // Bold is the widest form a title takes, so a title that fits in bold also fits when its
    // column is not the current one.
    QFont tucne = h->font();
    tucne.setBold(true);
    const QFontMetrics fm(tucne);
    int sloupcu = 0;
    for (int i = 0; i < faktury->DBGridEh1->ColumnCount(); ++i) {
        if (h->isSectionHidden(i)) continue;
        ++sloupcu;
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.state |= QStyle::State_Horizontal;
        opt.rect = QRect(0, 0, h->sectionSize(i), h->height());
        // The marker takes room from the label. It is set for every column, since the user may
        // sort by a different one than the list starts with.
        opt.sortIndicator = QStyleOptionHeader::SortDown;
        // Asks the style for the space left to the text after its margins and the sort marker,
        // which is less than the section width.
        const int sirka = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h).width();
        const QString titulek = faktury->DBGridEh1->Column(i)->Title();
        // A "|" in a title separates its lines, so each part has to fit on its own, not the whole
        // title.
        for (const QString &radek : titulek.split(QLatin1Char('|')))
            EXPECT_LE(fm.horizontalAdvance(radek), sirka) << titulek.toStdString();
    }
    // Guards against an empty check: had the loop skipped every column as hidden, nothing above
    // would have failed.
    EXPECT_GT(sloupcu, 3);
}

TEST_F(DokladSezn, TheColumnEditorTicksWhatEachListShowsAndAddsThePlant)
{
    historie();
    auto *faktury = otevrit<TfFakVydSezn>(1);
    auto *vyroba = otevrit<TfVyrobaSezn>(2);
    ASSERT_TRUE(faktury && vyroba);
    // The production months are counted under the month, as the invoices under their number.
    const int mesic = vyroba->DBGridEh1->FindColumn(QStringLiteral("mesic"));
    // The index is checked before it is used for the footer, as a missing column would not give a
    // valid one.
    ASSERT_GE(mesic, 0);
    EXPECT_EQ(vyroba->DBGridEh1->FooterText(mesic), qs("Počet: 3"));
    EXPECT_EQ(faktury->DBGridEh1->FooterText(faktury->DBGridEh1->FindColumn(QStringLiteral("cislo"))), qs("Počet: 3"));

    // The plant and the green bonus are loaded for the invoices' work, not shown: not ticked.
    for (TfFormUrSezn *list : std::initializer_list<TfFormUrSezn *>{faktury, vyroba}) {
        QStringList zaskrtnute;
        // The script is queued before the menu action because the editor runs inside trigger(). It
        // captures locals of this loop pass by reference, so it has to be used up in the same
        // pass; the allAnswered check below confirms that.
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &f = dynamic_cast<TfColumnsUrEdit &>(d);
            for (QTreeWidgetItem *n : f.ColumnsEditMX1->AllNodes())
                if (TColumnsEditMX::GetNodeChecked(n)) zaskrtnute << n->data(0, Qt::UserRole).toString().toLower();
            // Every caption whole: the tree needs no sideways scrolling.
            QApplication::processEvents();
            EXPECT_EQ(f.ColumnsEditMX1->horizontalScrollBar()->maximum(), 0);
            SaveScreenshot(f, list == vyroba ? "editor_sloupcu_vyroba" : "editor_sloupcu_faktury");
            // The production list gains its plant column.
            if (list == vyroba)
                for (QTreeWidgetItem *n : f.ColumnsEditMX1->AllNodes())
                    if (n->data(0, Qt::UserRole).toString() == QStringLiteral("KodVyrobny")) {
                        // The ticks were already collected above, so this added column does not
                        // appear in zaskrtnute. That is why the comparison below uses the columns
                        // from before the editor.
                        f.ColumnChecked(f.ColumnsEditMX1, n);
                        TColumnsEditMX::SetNodeChecked(n, true);
                    }
            f.btnZavrit->click();
        }));
        // Taken before the editor opens, since the production list comes back from it with one
        // more column.
        const QStringList predtim = sloupce(*list);
        list->mNastaveniSloupcu->trigger();
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
        // The editor's order of nodes need not be the grid's order of columns, so both sides are
        // sorted and compared as sets.
        zaskrtnute.sort();
        QStringList ukazane = predtim;
        ukazane.sort();
        EXPECT_EQ(zaskrtnute, ukazane);
    }
    EXPECT_FALSE(sloupce(*faktury).contains(QStringLiteral("kodvyrobny")));
    EXPECT_TRUE(sloupce(*vyroba).contains(QStringLiteral("kodvyrobny")));
    // Checks that the added column carries data and not just a heading.
    EXPECT_EQ(sloupec(*vyroba, "KodVyrobny"), (QStringList{"Q1", "Q1", "Q1"}));
    hlavni->show();
    hlavni->resize(1100, 700);
    hlavni->OpenSezn(2);
    QApplication::processEvents();
    SaveScreenshot(*hlavni, "seznam_vyroba_s_vyrobnou");
}

// M1 is billed monthly, so its figures belong in the invoice. With no other plant the register has
// nothing to hold and opening it is refused; adding Q1 lifts the refusal.
TEST_F(DokladSezn, TheProductionRegisterStaysClosedForOneMonthlyPlant)
{
    ulozVyrobnu(M1);
    // The plants as a new start reads them.
    PvrModul()->mdVyrobny->SetActive(false);
    PvrModul()->mdVyrobny->SetActive(true);
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE catches
    // the case where nothing is thrown.
    try {
        hlavni->OpenSezn(2);
        ADD_FAILURE() << "the production list opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(qs("<b>Měsíční vyúčtování zapisujte do faktury</b>"))) << e.message().toStdString();
    }
    // The refusal must come without leaving an empty page behind.
    EXPECT_EQ(hlavni->AdvOfficePager1->count(), 0);
    // Restoring pages at start asks quietly.
    EXPECT_FALSE(TfVyrobaSezn::MuzeOtevrit(false));

    ulozVyrobnu(Q1);
    PvrModul()->mdVyrobny->SetActive(false);
    PvrModul()->mdVyrobny->SetActive(true);
    EXPECT_NE(otevrit<TfVyrobaSezn>(2), nullptr);
}

TEST_F(DokladSezn, ABilledMonthCannotBeDeletedUntilItsInvoiceIsGone)
{
    historie();
    auto *vyroba = otevrit<TfVyrobaSezn>(2);
    ASSERT_NE(vyroba, nullptr);
    // Asks the list what it would say about deleting one month, without deleting it. The query is
    // opened anew on each call, so a later call sees the present state; the month alone picks one
    // row because the history has a single year of production.
    auto otazka = [&](int mesic) {
        auto q = OpenQuery(QStringLiteral("select * from Vyroba where mesic=%1").arg(mesic), true, true, pripojeni.dbServer);
        QString text;
        TTypeVM kind = tvmNull;
        vyroba->DotazDelete(*q, text, kind);
        return std::pair{kind, text};
    };
    EXPECT_EQ(otazka(1), std::pair(tvmError, qs("Výrobu \"leden\" nelze smazat, neboť je součástí faktury. Nejprve je "
                                                 "třeba smazat fakturu")));
    EXPECT_EQ(otazka(3), std::pair(tvmWarning, qs("Chcete smazat výrobu za měsíc: \"březen\"?")));

    // The refused month stays; the user only reads why.
    vyroba->AdoMd()->First();
    ASSERT_TRUE(vyroba->AdoMd()->Locate(QStringLiteral("mesic"), Variant(1)));
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_THROW(vyroba->DeleteRecords(), EAbort);
    // Counted in the database and not in the list, to show that the refused record is still
    // stored.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba")).toInt(), 3);
    EXPECT_EQ(dialogs->requests().back().kind, QStringLiteral("ValidateMsg"));
    // The free month goes after "Ano".
    ASSERT_TRUE(vyroba->AdoMd()->Locate(QStringLiteral("mesic"), Variant(3)));
    dialogs->push(ScriptedAnswer::Press(0));
    vyroba->DeleteRecords();
    EXPECT_EQ(vyroba->AdoMd()->RecordCount(), 2);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();

    // Deleting the invoice (with its question) releases its months.
    auto *faktury = otevrit<TfFakVydSezn>(1);
    naRadek(*faktury, "cislo", "Q/1");
    {
        QString text;
        // Starts from a value that is neither of the expected kinds, so the check proves that
        // DotazDelete set it.
        TTypeVM kind = tvmNull;
        faktury->DotazDelete(*faktury->AdoMd(), text, kind);
        EXPECT_EQ(text, qs("Chcete smazat vydanou fakturu číslo: \"Q/1\"?"));
        EXPECT_EQ(kind, tvmWarning);
    }
    dialogs->push(ScriptedAnswer::Press(0));
    faktury->DeleteRecords();
    EXPECT_EQ(sloupec(*faktury, "cislo"), (QStringList{"M/2013", "M/5"}));
    // January was refused with tvmError while "Q/1" existed; now the same question gives the
    // ordinary warning.
    EXPECT_EQ(otazka(1).first, tvmWarning);
}

TEST_F(DokladSezn, NewRecordsComeThroughTheWizardAndEditsThroughTheEditors)
{
    platceDPH(true);
    ulozVyrobnu(M1);
    ulozVyrobnu(Q1);
    auto *vyroba = otevrit<TfVyrobaSezn>(2);
    ASSERT_NE(vyroba, nullptr);
    // Only Q1 takes production: the wizard starts on the period.
    pruvodce(QString(), 1, 2025, {{kuVyroba, Currency(51000)}, {kuDodavka, Currency(40900)}});
    // The wizard takes a meter reading and the editor shows the production worked out from it:
    // 51000 entered gives 1000.
    editor<TfVyrobaEdit>([](TfVyrobaEdit &f) { EXPECT_EQ(hodnota(f, "Vyroba"), Currency(1000)); });
    vyroba->InsertRecord(-1, false);
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(castky(*vyroba, "Vyroba"), QList<Currency>{Currency(1000)});

    // Edited from the list: the editor opens on the row, the list shows the change.
    editor<TfVyrobaEdit>([](TfVyrobaEdit &f) {
        EXPECT_FALSE(f.NewRecord());
        zadej(f, "Vyroba", Variant(Currency(1200)));
    });
    vyroba->EditRecord({faefEditMode});
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(castky(*vyroba, "Vyroba"), QList<Currency>{Currency(1200)});

    auto *faktury = otevrit<TfFakVydSezn>(1);
    // Invoices can be written for either of the two plants, so this time the wizard has to be told
    // which one.
    pruvodce(QStringLiteral("M1"), 2, 2025, {{kuVyroba, Currency(2000)}, {kuDodavka, Currency(1400)}});
    editor<TfFakVydEdit>([](TfFakVydEdit &f) { zadej(f, "cislo", Variant(QStringLiteral("F/2"))); });
    faktury->InsertRecord(-1, false);
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(sloupec(*faktury, "cislo"), QStringList{QStringLiteral("F/2")});
    editor<TfFakVydEdit>([](TfFakVydEdit &f) {
        // The stored record is opened again, so the value seen here has been through the database:
        // the reading 2000 became a production of 1000.
        EXPECT_EQ(hodnota(f, "Vyroba"), Currency(1000));
        EXPECT_EQ(f.elsVyrobna->EditInfo()->text(), QStringLiteral("Výrobna M1"));
        SaveScreenshot(f, "faktura_z_seznamu");
        zadej(f, "cislo", Variant(QStringLiteral("F/2a")));
    });
    faktury->EditRecord({faefEditMode});
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(sloupec(*faktury, "cislo"), QStringList{QStringLiteral("F/2a")});
}

TEST_F(DokladSezn, WritingABillFromTheMainWindowLandsInTheInvoiceList)
{
    platceDPH(true);
    ulozVyrobnu(M1);
    QPushButton *zapsat = nullptr;
    // The button is found by its caption, so a changed caption leaves the pointer null and the
    // assertion below stops the test.
    for (QPushButton *b : hlavni->SideButtons)
        if (b->text() == qs("Zapsat vyúčtování")) zapsat = b;
    ASSERT_NE(zapsat, nullptr);
    ASSERT_TRUE(zapsat->isEnabled());

    // One plant: straight to the period, then the readings and the editor.
    pruvodce(QString(), 3, 2025, {{kuVyroba, Currency(2500)}, {kuDodavka, Currency(1700)}});
    editor<TfFakVydEdit>([](TfFakVydEdit &f) {
        // Both values are smaller than the readings entered: 2500 gives 1500 and 1700 gives 1200.
        EXPECT_EQ(hodnota(f, "Vyroba"), Currency(1500));
        EXPECT_EQ(hodnota(f, "Dodavka"), Currency(1200));
        zadej(f, "cislo", Variant(QStringLiteral("2025/3")));
    });
    // The whole chain of wizard and editor runs inside this click, so the results can be checked
    // on the next line.
    zapsat->click();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // The test has not opened the list itself; writing the bill must open the invoice page and
    // make it the active one.
    EXPECT_EQ(hlavni->AktivniEvidence().IdEvidence, 1);
    auto *faktury = dynamic_cast<TfFakVydSezn *>(hlavni->AktivniSeznam()->Form());
    ASSERT_NE(faktury, nullptr);
    EXPECT_EQ(sloupec(*faktury, "cislo"), QStringList{QStringLiteral("2025/3")});

    // Cancelled on the period: nothing is written, the list stays.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfZapisVyuctovani &>(d).btnStorno->click(); }));
    zapsat->click();
    // The one invoice is the bill written above, and the page count shows that no second page was
    // added.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 1);
    EXPECT_EQ(hlavni->AdvOfficePager1->count(), 1);
}

TEST_F(DokladSezn, PrintsAskWhatTheyNeedAndGoToThePrintClasses)
{
    historie();
    // The ids are looked up by invoice number so that each print request can be matched to its
    // invoice.
    const int q1 = value(QStringLiteral("select id from Fak where cislo='Q/1'")).toInt();
    const int m5 = value(QStringLiteral("select id from Fak where cislo='M/5'")).toInt();
    const int ote = value(QStringLiteral("select id from Fak where cislo='M/2013'")).toInt();
    auto *faktury = otevrit<TfFakVydSezn>(1);
    ASSERT_NE(faktury, nullptr);

    faktury->ShowPrintPage();
    EXPECT_EQ(faktury->PageList->currentWidget(), faktury->tsTisk);
    hlavni->show();
    hlavni->resize(1100, 700);
    QApplication::processEvents();
    SaveScreenshot(*hlavni, "faktury_tisk");
    // The caption of the statement button follows the current row: the 2013 green-bonus invoice
    // offers the OTE statement, an ordinary one the monthly statement.
    naRadek(*faktury, "cislo", "M/2013");
    EXPECT_EQ(faktury->btnTiskMesicnihoVykazu->text(), QStringLiteral("Výkaz OTE"));
    naRadek(*faktury, "cislo", "M/5");
    EXPECT_EQ(faktury->btnTiskMesicnihoVykazu->text(), qs("Měsíční výkaz"));
    faktury->btnZpet->click();
    EXPECT_EQ(faktury->PageList->currentWidget(), faktury->tsSeznam);

    // The list still stands on M/5 from the caption check, which is why its id is expected below.
    faktury->btnTiskFaktury->click();
    ASSERT_EQ(tisky.size(), 1u);
    EXPECT_EQ(tisky[0].Tisk, TTiskUkonceni::Faktura);
    EXPECT_EQ(tisky[0].Id, m5);
    EXPECT_TRUE(tisky[0].Faktura);
    EXPECT_EQ(tisky[0].Vystup, 3) << "the list's print asks the print question";

    // The kind question: the second answer is the consumption statement.
    const auto spotreba = ScriptedAnswer::Do([](QDialog &d) {
        QList<QRadioButton *> volby = d.findChildren<QRadioButton *>();
        ASSERT_EQ(volby.size(), 2);
        volby[1]->click();
        // The "&" of a keyboard shortcut may be part of the button text, so it is removed before
        // the comparison.
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) b->click();
    });
    // otazek is the number of dialogs expected, which also catches a question too many. When
    // tiskne is false, co is not looked at.
    struct Case {
        const char *cislo;
        std::vector<ScriptedAnswer> odpovedi;
        int otazek;
        bool tiskne;
        TTiskUkonceni co;
    };
    // The rows share one list and depend on their order. The second row picks the consumption
    // statement and the list remembers it, so the third, which just confirms both questions,
    // prints consumption as well. Moving rows changes the expected results.
    const Case cases[] = {
        // A monthly invoice goes straight to the kind.
        {"M/5", {ScriptedAnswer::Press(0)}, 1, true, TTiskUkonceni::MesicniVykaz},
        {"M/5", {spotreba}, 1, true, TTiskUkonceni::VykazSpotreba},
        // A quarterly one asks for the summary first (the kind chosen last is
        // offered again); cancelling stops silently.
        {"Q/1", {ScriptedAnswer::Press(0), ScriptedAnswer::Press(0)}, 2, true, TTiskUkonceni::VykazSpotreba},
        {"Q/1", {ScriptedAnswer::Press(1)}, 1, false, TTiskUkonceni::MesicniVykaz},
        // A 2013 green-bonus invoice prints the OTE statement without a question.
        {"M/2013", {}, 0, true, TTiskUkonceni::MesicniVykaz},
    };
    for (const Case &c : cases) {
        tisky.clear();
        // The dialog log keeps growing through the test, so each case counts from where it stood
        // before.
        const qsizetype pred = dialogs->requests().size();
        for (const ScriptedAnswer &a : c.odpovedi) dialogs->push(a);
        naRadek(*faktury, "cislo", c.cislo);
        faktury->mMesicniVykaz->trigger();
        EXPECT_TRUE(dialogs->allAnswered()) << c.cislo << otazky();
        EXPECT_EQ(dialogs->requests().size() - pred, c.otazek) << c.cislo << otazky();
        // Has to be an assertion that stops the test, as the lines below read the first element.
        ASSERT_EQ(tisky.size(), c.tiskne ? 1u : 0u) << c.cislo << otazky();
        if (!c.tiskne) continue;
        EXPECT_EQ(tisky[0].Tisk, c.co) << c.cislo;
        EXPECT_EQ(tisky[0].VykazOTE, QString::fromLatin1(c.cislo) == QLatin1String("M/2013")) << c.cislo;
        EXPECT_EQ(tisky[0].Id, QString::fromLatin1(c.cislo) == QLatin1String("Q/1") ? q1
                                : QString::fromLatin1(c.cislo) == QLatin1String("M/5") ? m5 : ote);
    }
    EXPECT_TRUE(texty().contains(qs("Přejete si vytisknout souhrnný měsíční výkaz k této faktuře ?<br>Jednotlivý měsíční "
                                    "výkaz k této výrobně tiskněte ze seznamu <b>výroba</b>")));

    // The quarterly report asks its own quarter; refused, nothing prints.
    tisky.clear();
    const qsizetype pred = dialogs->requests().size();
    dialogs->push(ScriptedAnswer::Esc());
    faktury->mCtvrtletniVykaz->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(dialogs->requests().size(), pred + 1) << otazky();
    EXPECT_TRUE(tisky.empty());

    // The first-start wizard's previews: a hidden list stands on the invoice.
    tisky.clear();
    // Called on the class with an invoice id, independently of the open list. It asks nothing, so
    // the two answers queued afterwards both go to the monthly statement.
    TfFakVydSezn::TiskniFakturu(q1);
    dialogs->push(ScriptedAnswer::Press(0)); // "Souhrnný výkaz"
    dialogs->push(ScriptedAnswer::Press(0)); // the kind
    TfFakVydSezn::TiskniMesicniVykaz(q1);
    ASSERT_EQ(tisky.size(), 2u) << otazky();
    EXPECT_EQ(tisky[0].Tisk, TTiskUkonceni::Faktura);
    EXPECT_EQ(tisky[1].Tisk, TTiskUkonceni::MesicniVykaz) << "a new list starts from the production statement";
    for (const TTiskUkonceniArgs &a : tisky) {
        EXPECT_EQ(a.Id, q1);
        // The output differs from the list's own button, which passed 3 earlier in this test.
        EXPECT_EQ(a.Vystup, 2) << "a preview";
    }
    // An id beyond those in the history: the call must throw and not print some other invoice.
    EXPECT_THROW(TfFakVydSezn::TiskniFakturu(q1 + 1000), Exception);

    // The production list prints its row's statement, not an invoice.
    auto *vyroba = otevrit<TfVyrobaSezn>(2);
    // The month is given as text here, although it is a number in the table; the row is found all
    // the same.
    naRadek(*vyroba, "mesic", "2");
    EXPECT_EQ(vyroba->mDokladu->text(), qs("Měsíční výkaz \"únor\""));
    tisky.clear();
    dialogs->push(ScriptedAnswer::Press(0));
    vyroba->btnTiskMesicnihoVykazu->click();
    ASSERT_EQ(tisky.size(), 1u);
    // A production row is identified by its month and plant, not by an invoice.
    EXPECT_FALSE(tisky[0].Faktura);
    EXPECT_EQ(tisky[0].Mesic, 2);
    EXPECT_EQ(tisky[0].KodVyrobny, QStringLiteral("Q1"));

    // An installation without the prints says so at the button.
    screens->TiskUkonceni = nullptr;
    dialogs->push(ScriptedAnswer::Press(0));
    faktury->btnTiskFaktury->click();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(dialogs->requests().last().text, qs("Tisk není v této instalaci k dispozici.")) << otazky();
}

// No history is stored, so the list has no row to print from. Called directly, the print throws an
// exception whose text tells the user how to add an invoice, and no question is scripted since
// none should come.
TEST_F(DokladSezn, AnEmptyInvoiceListSaysHowToMakeAnInvoice)
{
    auto *faktury = otevrit<TfFakVydSezn>(1);
    ASSERT_NE(faktury, nullptr);
    try {
        faktury->TiskMesicnihoVykazu();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("<b>Není žádná vydaná faktura</b><br>Novou fakturu zadejte tl. <b>Přidat</b>"));
    }
    // The refusal must come before anything reaches the print hook.
    EXPECT_TRUE(tisky.empty());
}

} // namespace
