/*
 * Drives the issued-invoice editor as a user would and checks the amounts, dates, numbers and
 * messages it ends up with. The fixture stores a distributor and a monthly plant, then opens a
 * hidden editor for that plant. Tests type values through zadej(), which writes to the editor's
 * master dataset, and read back what the form computed from them. Modal windows are answered from
 * a queue, so their answers are pushed before the action that opens them and in the order the
 * windows appear. The last test swaps that queue for a timer that answers the program's real
 * message windows.
 */
#include "VyuctovaniFixture.h"

#include "DateTime.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "SignalGuard.h"
#include "GridColumn.h"
#include "Screenshot.h"
#include "uDBGridMX.h"
#include "AdoUtilsMX.h"
#include "EditButton.h"
#include "uCisRadaEdit.h"
#include "uCisRadaSezn.h"
#include "uDBEditCisRada.h"
#include "uDBNavigatorMX.h"
#include "GridFindDialog.h"
#include "SeznGrid.h"
#include "ShownWhole.h"
#include "uValidateMsg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QComboBox>
#include <QTest>
#include <QTimer>

using namespace vyuctovani;

namespace {

// Everything the editor takes over on opening is stored first: the distributor with 14 days to
// pay, the VAT-payer setting and plant M1. Changing M1 or the 14 days changes the expected numbers
// in the tests below.
struct FakVydEdit : VyuctovaniFixture {
    std::unique_ptr<TfFakVydEdit> f;

    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        ulozDistributora(14);
        platceDPH(true);
        ulozVyrobnu(M1);
        f = nova(QStringLiteral("M1"));
    }
    // Opens a new invoice for the plant without showing it; a test that needs layout, focus or
    // visibility calls show() itself. The plant's code is preset before OpenCreated(), so the form
    // already knows its plant while opening. Ownership passes into OpenCreated(), and the pointer
    // it returns is wrapped again for the caller; the downcast holds because the form was made
    // here as a TfFakVydEdit.
    std::unique_ptr<TfFakVydEdit> nova(const QString &kod)
    {
        TFormUrEditOpen args;
        args.Style = fsHidden;
        args.Pripojeni = pripojeni;
        auto form = std::make_unique<TfFakVydEdit>(args.Flags);
        form->PrednastavitKodVyrobny(kod);
        return std::unique_ptr<TfFakVydEdit>(static_cast<TfFakVydEdit *>(TfFormUrEdit::OpenCreated(std::move(form), args)));
    }
    // The editor goes before the base fixture is taken down, so it does not outlive the program
    // and connection it was opened on.
    void TearDown() override
    {
        f.reset();
        VyuctovaniFixture::TearDown();
    }
    // Reads from f only; a test with a second form has to call hodnota() on that form. A value
    // that does not convert to currency comes back as Currency(), so an expected zero would not
    // tell it from a real zero.
    Currency h(const char *field) { return hodnota(*f, field); }
    // A new invoice of the quarterly plant Q1 over its three months, shown.
    std::unique_ptr<TfFakVydEdit> ctvrtletni()
    {
        // The plant and its months have to be in the database before the editor opens, since the
        // month picker offers them from there.
        ulozVyrobnu(Q1);
        // January gets 1000 made and 900 supplied, February 2000 and 1800, March 3000 and 2700.
        // The differing values tell the rows apart; January's 1000 is the value the cell-editing
        // test expects back.
        for (int m = 1; m <= 3; ++m) ulozVyrobu("Q1", m, 2025, 1000 * m, 900 * m);
        // The picker's answer writes here through a pointer, so the picker must have been answered
        // before this function returns.
        int nabidnuto = 0;
        // Queued ahead of nova(), because the picker comes up for a quarterly plant without any
        // further action by the test.
        vyberVyroby(&nabidnuto);
        auto q = nova(QStringLiteral("Q1"));
        // A fixed size keeps the layout and the screenshots comparable between runs.
        q->resize(800, 640);
        q->show();
        return q;
    }
};

// The prices and the loss must equal those of M1. The constant symbol and the 14 days exist only
// on the distributor's record, so they show that the record was found and not just its number
// copied from the plant.
TEST_F(FakVydEdit, NewInvoiceTakesThePlantAndDistributor)
{
    EXPECT_EQ(f->TypFaktury(), tfMesicni);
    EXPECT_EQ(h("VykupniCena"), cur("3.5"));
    EXPECT_EQ(h("DecentralniVyrobniCena"), cur("0.025"));
    EXPECT_EQ(h("TransformacniZtrata"), cur("2"));
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("icAdr"))->AsString(), QStringLiteral("27232433"));
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("KS"))->AsString(), QStringLiteral("0558"));
    // The due date is compared with the invoice's own issue date, so the check does not depend on
    // the day the test runs.
    const TDateTime vystav = f->Master()->FieldByName(QStringLiteral("dVystav"))->AsDateTime();
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("dSplat"))->AsDateTime(), vystav + 14);
    EXPECT_EQ(f->lblSazbaZ->text(), QStringLiteral("21%"));
    // The plant was preset by nova() and cannot be changed in the editor afterwards.
    EXPECT_TRUE(f->elsVyrobna->ReadOnly());
}

// Presses the number edit's button three times: to add a series and pick it, to change that series
// and pick it again, and to close the list without a pick. The invoice is not saved in between, so
// the counter stays at its first number throughout.
TEST_F(FakVydEdit, TheSeriesButtonOpensTheSeriesWhereTheyAreMadeAndChanged)
{
    f->show();
    auto navigator = [](TfCisRadaSezn &list, TNavigateBtn b) { list.DBNavigatorV1->Button(b)->click(); };
    // A new series beside the one a new database has, made through the
    // list's editor and picked: the invoice takes its first number.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &list = dynamic_cast<TfCisRadaSezn &>(d);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Číselná řada - Vydané faktury"));
        EXPECT_EQ(list.DataSetCis()->RecordCount(), 1);
        // The series' name and mask stand whole in their columns.
        QApplication::processEvents();
        for (const char *pole : {"Nazev", "_Maska"})
            EXPECT_TRUE(ColumnShownWhole(*list.DBGridEh1, list.DBGridEh1->FindColumn(QString::fromLatin1(pole)))) << pole;
        SaveScreenshot(list, QStringLiteral("ciselne_rady_puvodni"));
        // The click opens the series editor modally inside this answer. The next two queued
        // answers, the editor's and the confirmation, are used up before the click returns, which
        // is why the new record can be counted on the very next line.
        navigator(list, nbInsert);
        EXPECT_EQ(list.DataSetCis()->RecordCount(), 2);
        list.resize(640, 300);
        SaveScreenshot(list, QStringLiteral("ciselne_rady"));
        // The record just inserted is still the current one, so OK picks it.
        list.BtnOKClick();
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &e = dynamic_cast<TfCisRadaEdit &>(d);
        e.Rady().FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Faktury vydané"));
        e.EditPrefix->setText(QStringLiteral("FV-"));
        // Setting the text from code does not emit editingFinished, so it is emitted by hand to
        // make the form take the prefix over. The length below needs the same.
        emit e.EditPrefix->editingFinished();
        e.EditDelka->setValue(4);
        emit e.EditDelka->editingFinished();
        SaveScreenshot(e, QStringLiteral("ciselna_rada"));
        e.BtnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "OK - Souhlasí"
    f->editCislo->GetEditButton(0)->Click();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    // Prefix "FV-" and a length of 4 turn the first number, 1, into FV-0001.
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("cislo"))->AsString(), QStringLiteral("FV-0001"));
    // Counted in the database itself, not in the list's dataset: the series was really stored, and
    // once.
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE TypAg = 6 AND Nazev = 'Faktury vydané'"),
                               pripojeni.dbServer)
                  .toInt(),
              1);

    // The series changed in the list: the next pick numbers by the new definition.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &list = dynamic_cast<TfCisRadaSezn &>(d);
        // The navigator edits the current record, so the series has to be located first. A failed
        // ASSERT_TRUE leaves only this lambda; the editor's answers then stay queued and
        // allAnswered() stops the test.
        ASSERT_TRUE(list.DataSetCis()->Locate(QStringLiteral("Nazev"), Variant(QStringLiteral("Faktury vydané"))));
        navigator(list, nbEdit);
        list.BtnOKClick();
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &e = dynamic_cast<TfCisRadaEdit &>(d);
        EXPECT_EQ(e.EditPrefix->text(), QStringLiteral("FV-"));
        e.EditPrefix->setText(QStringLiteral("F"));
        emit e.EditPrefix->editingFinished();
        e.BtnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    f->editCislo->GetEditButton(0)->Click();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    // The same first number under the shortened prefix: "F" and 0001.
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("cislo"))->AsString(), QStringLiteral("F0001"));

    // Closing the list without a pick leaves the number.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfCisRadaSezn &>(d).BtnZavritVyberClick(); }));
    f->editCislo->GetEditButton(0)->Click();
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("cislo"))->AsString(), QStringLiteral("F0001"));
}

// One invoice is carried through all the steps, so each expected amount rests on the values typed
// before it. Reordering or removing a step changes the results that follow.
TEST_F(FakVydEdit, RecomputesOnEveryInput)
{
    f->show();
    // Quantities and prices: the amounts follow from the prices, rounded to 0.50.
    zadej(*f, "Vyroba", Variant(Currency(1037)));
    zadej(*f, "Dodavka", Variant(Currency(931)));
    // A 2 % loss leaves 912.38 of 931 kWh, billed as 912. 912 × (3.50 + 0.025) = 3214.80; 21 % of
    // it is 675.108, rounded to 675.11; the total 3889.91 becomes 3890 to pay.
    EXPECT_EQ(h("CenaBDz"), cur("3214.8"));
    EXPECT_EQ(h("CenaDPHz"), cur("675.11"));
    EXPECT_EQ(h("_CenaSDz"), cur("3889.91"));
    EXPECT_EQ(h("CenaKUhrade"), cur("3890"));
    // The base reads as money like the total beside it.
    const std::pair<const char *, QString> texty[] = {{"CenaBDz", QStringLiteral("3\u00A0214,80 Kč")},
                                                       {"CenaDPHz", QStringLiteral("675,11 Kč")},
                                                       {"_CenaSDz", QStringLiteral("3\u00A0889,91 Kč")}};
    // The thousands are split by a no-break space, so an ordinary space in the expected text would
    // not match.
    for (const auto &[pole, text] : texty)
        EXPECT_EQ(f->Master()->FieldByName(QString::fromLatin1(pole))->DisplayText(), text) << pole;
    SaveScreenshot(*f, "faktura_editor");

    // One field typed and what must follow from it: the base, the VAT, the total and the amount to
    // pay.
    struct Case {
        const char *pole;
        const char *hodnota;
        const char *zaklad, *dph, *celkem, *kUhrade;
    };
    // The rows build on each other. The no-loss row still has the price 4 from the row above it,
    // and the typed VAT of 2000 is added to the base 10000.04 typed just before.
    const Case cases[] = {
        // Net supply 912 kWh: 4.00 + 0.025 per kWh.
        {"VykupniCena", "4", "3670.8", "770.87", "4441.67", "4441.5"},
        // No loss: 931 kWh; 0.025 x 931 = 23.275 goes to the even haler.
        {"TransformacniZtrata", "0", "3747.28", "786.93", "4534.21", "4534"},
        // The amount to pay typed: base and VAT taken out of it.
        {"CenaKUhrade", "12100", "10000", "2100", "12100", "12100"},
        // A base typed: VAT added, the amount to pay not rounded to 0.50.
        {"CenaBDz", "10000.04", "10000.04", "2100.01", "12100.05", "12100.05"},
        // VAT typed: base + VAT is the total and the amount to pay.
        {"CenaDPHz", "2000", "10000.04", "2000", "12000.04", "12000.04"},
    };
    for (const Case &c : cases) {
        zadej(*f, c.pole, Variant(cur(c.hodnota)));
        EXPECT_EQ(h("CenaBDz"), cur(c.zaklad)) << c.pole;
        EXPECT_EQ(h("CenaDPHz"), cur(c.dph)) << c.pole;
        EXPECT_EQ(h("_CenaSDz"), cur(c.celkem)) << c.pole;
        EXPECT_EQ(h("CenaSD"), cur(c.celkem)) << c.pole;
        EXPECT_EQ(h("CenaKUhrade"), cur(c.kUhrade)) << c.pole;
    }

    // The green bonus pays the own use too: (1037 − 931) × 4.00 more.
    zadej(*f, "ZelenyBonus", Variant(true));
    // More than the 3747.28 of the no-loss row, that is: 3747.28 + 106 × 4.00 = 4171.28. The base
    // typed by hand, 10000.04, is dropped, because this change computes from the quantities again.
    EXPECT_EQ(h("CenaBDz"), cur("4171.28"));

    // The issue date moves the due date by the distributor's days and sets the tax date.
    const TDateTime vystav = EncodeDate(2012, 6, 10);
    zadej(*f, "dVystav", Variant::fromDateTime(vystav));
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("dSplat"))->AsDateTime(), vystav + 14);
    EXPECT_EQ(f->Master()->FieldByName(QStringLiteral("dZdan"))->AsDateTime(), vystav);
    // A tax date in 2012: 20 %.
    EXPECT_EQ(f->lblSazbaZ->text(), QStringLiteral("20%"));
    // The base stays at 4171.28 and only the rate changes: 20 % is 834.256, rounded to 834.26, and
    // the total is 5005.54.
    EXPECT_EQ(h("CenaDPHz"), cur("834.26"));
    EXPECT_EQ(h("_CenaSDz"), cur("5005.54"));
}

// Supply of zero and an empty distributor are two faults at once; the window must list them
// together, one per line, and a missing number comes before them.
TEST_F(FakVydEdit, ValidationOfAMonthlyInvoice)
{
    zadej(*f, "Vyroba", Variant(Currency(100)));
    zadej(*f, "Dodavka", Variant(Currency(0)));
    zadej(*f, "icAdr", Variant(QString()));
    const QStringList zbytek{qs("Zadejte distributora v záložce fakturační údaje"),
                             qs("Není zadaná žádná dodávka elektřiny do distribuční sítě v režimu výkupních cen přímého "
                                "prodeje")};
    // The new database's series gives the number at the save; a number
    // cleared by hand leaves the series and must be typed.
    for (const bool smazatCislo : {false, true}) {
        // The cleared number stays cleared on the same form, so the pass with the series' number
        // has to run first.
        if (smazatCislo) zadej(*f, "cislo", Variant(QString()));
        // Counted beforehand so that each pass proves exactly one new window, whatever was asked
        // earlier.
        const qsizetype predtim = dialogs->requests().size();
        dialogs->push(ScriptedAnswer::Press(0));
        EXPECT_FALSE(f->ValidateData(true));
        ASSERT_EQ(dialogs->requests().size(), predtim + 1) << otazky();
        EXPECT_EQ(dialogs->requests().last().kind, QStringLiteral("ValidateMsg"));
        EXPECT_EQ(dialogs->requests().last().text.split(QLatin1Char('\n')),
                  smazatCislo ? QStringList{qs("Zadejte číslo faktury")} + zbytek : zbytek);
    }
}

// The same faults as in the test above, number included, give three messages. The one searched for
// is not the first, so reading it from the current record shows that the search moved the grid.
TEST_F(FakVydEdit, TheCheckWindowFindsAMessageThroughItsGridsFindDialog)
{
    zadej(*f, "Vyroba", Variant(Currency(100)));
    zadej(*f, "Dodavka", Variant(Currency(0)));
    zadej(*f, "icAdr", Variant(QString()));
    zadej(*f, "cislo", Variant(QString()));
    QString nalezeno;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &w = dynamic_cast<TfValidateMsgForm &>(d);
        // A click gives the grid the keys; Ctrl+F opens its find dialog.
        QTest::mouseClick(w.DBGridEh1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
        EXPECT_EQ(w.focusWidget(), w.DBGridEh1);
        // The find dialog is modal: this call returns after the second queued answer has searched
        // and closed it. Only then is the current record read.
        QTest::keyClick(w.DBGridEh1, Qt::Key_F, Qt::ControlModifier);
        nalezeno = w.md1().FieldByName(QStringLiteral("text"))->AsString();
        w.btnZavrit->click();
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &hledat = dynamic_cast<TfGridFindDlg &>(d);
        SaveScreenshot(hledat, "kontrola_hledat");
        EXPECT_TRUE(CaptionsShownWhole(hledat));
        // The message has "záložce", so a match needs a comparison that ignores accents.
        hledat.cbText->setEditText(QStringLiteral("zalozce")); // typed without accents
        hledat.btnNajit->click();
        hledat.btnZavrit->click();
    }));
    // Opens the check window, which takes the first queued answer; the find dialog opened from
    // inside it takes the second.
    EXPECT_FALSE(f->ValidateData(true));
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(nalezeno, qs("Zadejte distributora v záložce fakturační údaje"));
}

TEST_F(FakVydEdit, TheInvoicePageShowsItsCaptionsWhole)
{
    f->resize(800, 640);
    f->show();
    // The page has to be the current one and its layout settled by processEvents() before captions
    // can be measured against their real space.
    f->pcFaktura->setCurrentWidget(f->tsFakturacni);
    QApplication::processEvents();
    auto *cena = f->findChild<QLabel *>(QStringLiteral("lblCenaKUhrade"));
    ASSERT_NE(cena, nullptr);
    EXPECT_EQ(cena->text(), qs("Cena k úhradě:"));
    // The buddy ties the caption to its edit, so a keyboard shortcut in the caption would lead
    // there.
    EXPECT_EQ(cena->buddy(), f->editCenaKUhrade);
    EXPECT_TRUE(CaptionsShownWhole(*f->tsFakturacni));
    SaveScreenshot(*f, "faktura_fakturacni_udaje");
}

// Asks the duplicate check directly, without a save. The stored invoice X1 shares the plant M1, so
// the month decides: 5/2025 is taken, 6/2025 is free.
TEST_F(FakVydEdit, AMonthAlreadyInvoicedCannotBeSavedAgain)
{
    auto jina = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), pripojeni);
    jina->SetDefaultValues();
    jina->SetCislo(QStringLiteral("X1"));
    jina->SetKodVyrobny(QStringLiteral("M1"));
    jina->SetMesicRok(TMesicRok{5, 2025});
    jina->Post();
    zadej(*f, "mesic", Variant(5));
    // The year is typed too, because a new invoice need not start in 2025 and the stored month
    // would then not match.
    zadej(*f, "rok", Variant(2025));
    EXPECT_TRUE(f->Frame()->DuplicitniVyrobaMesic());
    zadej(*f, "mesic", Variant(6));
    EXPECT_FALSE(f->Frame()->DuplicitniVyrobaMesic());
}

TEST_F(FakVydEdit, LookupsShowTheNameOnceAndFromItsStart)
{
    f->resize(800, 640);
    f->show();
    QApplication::processEvents();
    // The plant's code with its name beside it.
    EXPECT_EQ(f->elsVyrobna->text(), QStringLiteral("M1"));
    EXPECT_EQ(f->elsVyrobna->EditInfo()->text(), QStringLiteral("Výrobna M1"));
    EXPECT_EQ(f->elsDistributor->EditInfo()->text(), QStringLiteral("E.ON Distribuce"));
    EXPECT_EQ(f->elsDistributor->EditInfo()->cursorPosition(), 0) << "a long name is cut at its end, not its start";
    // The month's name once: no info box repeats it.
    zadej(*f, "mesic", Variant(1));
    // The field holds the key 1 while the edit shows the name that belongs to it.
    EXPECT_EQ(f->elsMesic->text(), QStringLiteral("leden"));
    // Means something only because the form is shown: on a hidden form isVisible() is false for
    // every child.
    EXPECT_FALSE(f->elsMesic->EditInfo()->isVisible());
    SaveScreenshot(*f, "faktura_mesicni_editor");
}

// Q1 is billed quarterly, so its invoice is a cumulative one: the quantities come from the picked
// months and not from the meter page.
TEST_F(FakVydEdit, AQuarterlyInvoiceListsItsMonthsAndGreysTheMeterPage)
{
    auto q = ctvrtletni();
    ASSERT_EQ(q->TypFaktury(), tfKumulovana);
    QApplication::processEvents();

    // "Rozpis výroby": a column per shown field, a row per month.
    TDBGridMX &grid = *q->gridVyroba;
    QStringList titulky;
    for (int i = 0; i < grid.ColumnCount(); ++i) titulky << grid.Column(i)->Title();
    // The whole list is compared, so an extra column or a changed order fails as well as a wrong
    // title.
    EXPECT_EQ(titulky, (QStringList{QStringLiteral("Rok"), QStringLiteral("Měsíc"), QStringLiteral("Svorková výroba"),
                                    QStringLiteral("Dodávka elektřiny")}));
    EXPECT_EQ(q->mdVyroba.RecordCount(), 3);
    // The current record may be any of the three, so the first is chosen before its month is read.
    q->mdVyroba.First();
    EXPECT_EQ(q->mdVyroba.FieldByName(QStringLiteral("mesic"))->AsString(), QStringLiteral("leden"));

    // The meter page is disabled, and every edit on it looks disabled, the supply too.
    EXPECT_FALSE(q->frmVyroba->isEnabled());
    q->pcFaktura->setCurrentWidget(q->tsElektromer);
    QApplication::processEvents();
    DBNumberEdit *dodavka = q->frmVyroba->editMesic[kuDodavka];
    DBNumberEdit *vyroba = q->frmVyroba->editMesic[kuVyroba];
    // Follows from the disabled frame, since Qt disables the children with it. The colours are
    // checked separately, because an edit with a palette of its own can be disabled and still look
    // active.
    EXPECT_FALSE(dodavka->isEnabled());
    const QColor zakazana = QApplication::palette(dodavka).color(QPalette::Disabled, QPalette::Base);
    // If the style used one colour for both states, the comparisons below would pass without
    // proving anything, so the test stops here.
    ASSERT_NE(zakazana, QApplication::palette(dodavka).color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(dodavka->palette().color(QPalette::Disabled, QPalette::Base), zakazana);
    EXPECT_EQ(vyroba->palette().color(QPalette::Disabled, QPalette::Base), zakazana);
    SaveScreenshot(*q, "faktura_ctvrtletni_elektromer");
    q->pcFaktura->setCurrentWidget(q->tsFakturacni);
    QApplication::processEvents();
    SaveScreenshot(*q, "faktura_ctvrtletni_rozpis");
}


// The program's own modal messages, answered with Enter from a timer as a
// user at the screen answers them; their texts in order.
class ZpravyOdpovidane {
public:
    // Taking the scripted service out makes the program show its real message windows. The old
    // service is kept here, to be put back at the end.
    ZpravyOdpovidane() : m_skriptovane(SetDialogService(nullptr))
    {
        // A modal message runs its own event loop, in which this timer goes on firing. That is how
        // a message gets answered while the call that opened it is still waiting.
        m_hodiny.setInterval(20);
        QObject::connect(&m_hodiny, &QTimer::timeout, Guarded([this] {
            QWidget *w = QApplication::activeModalWidget();
            // No message yet, or one not drawn yet: the next tick looks again.
            if (!w || !w->isVisible()) return;
            QStringList texty;
            for (const QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && !l->text().isEmpty()) texty << l->text();
            // Recorded before the key is sent, because Enter closes the window and its labels go
            // with it.
            zpravy << texty.join(QLatin1Char(' '));
            w->activateWindow();
            QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        }));
        m_hodiny.start();
    }
    // Puts the scripted service back, so one object covers just the scope it stands in. No event
    // is handled between this and the timer's own destruction.
    ~ZpravyOdpovidane() { SetDialogService(std::move(m_skriptovane)); }
    QStringList zpravy;

private:
    std::unique_ptr<DialogService> m_skriptovane;
    // Declared last and so destroyed first, before the list of messages its handler appends to.
    QTimer m_hodiny;
};

// Each way of leaving the cell must bring exactly one message and leave the typed text, the focus,
// the current cell and the record as they were. The real message window matters here, since its
// opening and closing moves the focus.
TEST_F(FakVydEdit, AQuantityTheCellRefusesStaysInItsEditorOnTheFirstTry)
{
    auto q = ctvrtletni();
    q->pcFaktura->setCurrentWidget(q->tsFakturacni);
    q->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(q.get()));
    TDBGridMX &grid = *q->gridVyroba;
    // Reads whichever record is current, so its value is checked together with RecNo().
    Field *vyroba = q->mdVyroba.FieldByName(QStringLiteral("vyroba"));
    // Keys and clicks go to the window, as the window system delivers them.
    const auto klavesa = [&](Qt::Key key) { QTest::keyClick(q->windowHandle(), key); };
    const auto klik = [&](QWidget &w, QPoint misto, bool dvakrat = false) {
        // Mouse events sent to the window need its coordinates, so the point is mapped from the
        // widget it was given for.
        const QPoint bod = w.mapTo(q.get(), misto);
        if (dvakrat) QTest::mouseDClick(q->windowHandle(), Qt::LeftButton, {}, bod);
        else QTest::mouseClick(q->windowHandle(), Qt::LeftButton, {}, bod);
    };
    // The centre is in the viewport's coordinates, which is why these points are passed with
    // grid.viewport() and not with the grid.
    const auto bunka = [&](int row, int column) { return grid.visualRect(grid.model()->index(row, column)).center(); };
    // Far above the largest amount the message names. It has to consist of nines alone, because it
    // is typed below by repeating that one key.
    const QString cislo = QStringLiteral("99999999999999999999999");

    // Each action runs while the refused text is still in the editor. Two leave by key, one moves
    // the focus to another edit and one stays in the grid but aims at February's row.
    const struct {
        const char *jak;
        std::function<void()> opustit;
    } pokusy[] = {
        {"Tab", [&] { klavesa(Qt::Key_Tab); }},
        {"Enter", [&] { klavesa(Qt::Key_Return); }},
        {"a click on the constant symbol", [&] { klik(*q->editKS, {10, 10}); }},
        {"a click on another month", [&] { klik(*grid.viewport(), bunka(1, 2)); }},
    };
    for (const auto &pokus : pokusy) {
        SCOPED_TRACE(pokus.jak);
        // Made anew for each attempt, so its list starts empty and holds the messages of this
        // attempt alone.
        ZpravyOdpovidane odpovedi;
        // "Svorková výroba" of the first month: a double click opens its editor.
        klik(*grid.viewport(), bunka(0, 2));
        klik(*grid.viewport(), bunka(0, 2), true);
        auto *editor = qobject_cast<QLineEdit *>(grid.Editor());
        ASSERT_NE(editor, nullptr);
        // Selected so that the first key replaces the stored 1000 instead of adding to it.
        editor->selectAll();
        for (int i = 0; i < cislo.size(); ++i) klavesa(Qt::Key_9);
        ASSERT_EQ(editor->text(), cislo);

        // Returns after the message has come up and the timer has answered it.
        pokus.opustit();
        // The window system gives the form its activation back when the message closes.
        q->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(q.get()));
        QApplication::processEvents();
        // Compared as a whole list: a second message, as when losing the focus checks the text
        // once more, would fail here.
        EXPECT_EQ(odpovedi.zpravy, QStringList{qs("Hodnota \"%1\" není v poli \"Svorková výroba\" platná: zadejte číslo "
                                                  "od -922\u00A0337\u00A0203\u00A0685\u00A0477 do "
                                                  "922\u00A0337\u00A0203\u00A0685\u00A0477.")
                                                    .arg(cislo)});
        // The typed text is still there, in the same cell's editor, which has the focus back.
        ASSERT_EQ(grid.Editor(), editor);
        EXPECT_EQ(editor->text(), cislo);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 2));
        // The click on another month must not have moved the record either.
        EXPECT_EQ(q->mdVyroba.RecNo(), 1);
        EXPECT_EQ(vyroba->AsString(), QStringLiteral("1000"));
        // The refused text never reached the record: the value is still 1000 and no edit was
        // begun.
        EXPECT_EQ(q->mdVyroba.State(), dsBrowse);

        // Corrected, the text is taken; Esc drops it again for the next way of leaving.
        editor->selectAll();
        for (const Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_5, Qt::Key_0}) klavesa(k);
        klavesa(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(vyroba->AsString(), QStringLiteral("1250"));
        // Still the one message from the refusal: the corrected value brought none.
        EXPECT_EQ(odpovedi.zpravy.size(), 1);
        // Cancels the record's edit and restores 1000. Without it the next attempt would start
        // from 1250 and fail its check of the stored value.
        klavesa(Qt::Key_Escape);
        EXPECT_EQ(vyroba->AsString(), QStringLiteral("1000"));
        EXPECT_EQ(q->mdVyroba.State(), dsBrowse);
    }
}

} // namespace

