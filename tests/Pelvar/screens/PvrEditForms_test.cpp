// The plant and distributor edit forms on a real product database.

#include "ControlsServices.h"
#include "PvrFormsFixture.h"

#include "AppUtilsMX.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DateTime.h"
#include "PvrSettingsFile.h"
#include "LocalTestServer.h"
#include "Screenshot.h"
#include "uAktualizujDataZLogu.h"
#include "uInputValueMX.h"
#include "EditButton.h"
#include "uDBEls.h"
#include "uFormUrSezn.h"
#include "QtTestText.h"
#include "uPvrClass.h"
#include "uUrHlavniZaklad.h"
#include "uZaznamList.h"
#include "uZaznamMemberList.h"
#include "uZaznamLog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// Catches the addresses the code under test asks to open, so a test can check them in urls after
// the click. The hook answers true, which tells the caller that the opening succeeded.
class OpenedUrls {
public:
    OpenedUrls()
    {
        // The hook keeps a pointer to this object, so an instance has to stay where it was built
        // for as long as the hook can be called.
        m_services->openUrl = [this](const QUrl &url) {
            urls << url.toString();
            return true;
        };
    }
    QStringList urls;

private:
    // Declared after urls and therefore destroyed before it: the list the hook writes to outlives
    // the services that hold the hook.
    ScopedServices<TControlsServices> m_services;
};

// The named controls of a page in the order they were declared, each with the
// caption a form layout shows beside it: the names are INI keys and test
// handles, the captions come from the record class's field definitions.
QStringList namedControls(QWidget *page)
{
    // The page itself is not in the result, because findChildren returns descendants. A parent
    // comes before its own children, so a group box is followed by the controls inside it.
    QStringList out;
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // Qt's own parts of the tab widgets are no controls of the form.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
            qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        // A field with a unit after it is captioned through the panel they share.
        QWidget *captioned = qobject_cast<QLabel *>(w) || !w->parentWidget()->objectName().isEmpty() ? w : w->parentWidget();
        // With an unnamed parent the caption may belong to that parent: VykupniCena sits in a
        // panel with labJednotka1, and the caption's buddy is the panel. A label stands for
        // itself, so labJednotka1 is listed bare and does not repeat the caption of the panel.
        QString entry = w->objectName();
        // A control that no label has as its buddy, such as a group box or a button, keeps its
        // name alone. Two labels pointing at the same control would both be appended.
        for (QLabel *l : labels)
            if (l->buddy() == w || l->buddy() == captioned) entry += QStringLiteral(" \"%1\"").arg(l->text());
        out << entry;
    }
    return out;
}

// The whole list is compared as one string, so a control added, renamed, moved or given another
// caption fails here. An id of -1 opens a new record, which means no stored plant is needed.
TEST_F(PvrForms, EditFormsKeepTheNamesOrderAndCaptionsOfTheirControls)
{
    // The tab control pcVyrobna lies inside tsZakladni, so this one call also reaches the controls
    // of the nested pages from tsPocatecniStav to tsVykup.
    auto vyrobna = open<VyrobnaEditT>(-1);
    EXPECT_EQ(namedControls(vyrobna->tsZakladni).join(QStringLiteral(", ")),
              QStringLiteral(
                  "gbZakladniUdaje, Kod \"Kód:\", Nazev \"Název:\", AdresaVyrobny \"Adresa výrobny:\", gbDistributor, "
                  "icAdr, EditInfo, pcVyrobna, tsPocatecniStav, gbPocStav, PocStav_Vyroba \"Výroba:\", "
                  "PocStav_TechnologickaSpotreba \"Technologická spotřeba:\", PocStav_Dodavka \"Dodávka:\", "
                  "PocStav_Odber \"Odběr:\", btnPredeslaVyroba, tsOstatni, cObj \"Číslo objednávky:\", "
                  "TarifniSazba \"Tarifní sazba:\", DruhOZE \"Druh OZE:\", VyuctovaciObdobi \"Vyúčtovací období:\", "
                  "cSmlouvy \"Číslo smlouvy:\", PredavaciMisto \"Označení předávacího místa:\", tsTechnicke, "
                  "dPripojeni \"Datum uvedení do provozu:\", NapetiVedeni \"Napětí v předávacím místě:\", "
                  "Vykon \"Instalovaný výkon:\", VyrobniCisloElektromeru \"Výrobní číslo elektroměru:\", "
                  "KonstantaElektromeru \"Konstanta elektroměru:\", tsVykup, ZelenyBonus, "
                  "VykupniCena \"Výkupní cena:\", labJednotka1, "
                  "DecentralniVyrobniCena \"Cena za decentrální výrobu [cena/kWh]:\", labJednotka2, "
                  "VykupPrebytkuCena \"Cena za výkup přebytků [cena/kWh]:\", labJednotka3, "
                  "TransformacniZtrata \"Transformační ztráta:\""));
    auto distributor = open<DistributorEditT>(-1);
    // The two address blocks carry the same captions, so the names alone tell kUlice from sUlice.
    EXPECT_EQ(namedControls(distributor->tsZakladni).join(QStringLiteral(", ")),
              QStringLiteral("gbZaklad, Nazev \"Název:\", Ko \"Kontaktní osoba:\", Kod \"Kód:\", IC \"IČ:\", "
                             "DIC \"DIČ:\", kUlice \"Ulice:\", kPSC \"PSČ:\", kMesto \"Město:\", sUlice \"Ulice:\", "
                             "sPSC \"PSČ:\", sMesto \"Město:\", Email \"Email:\", URL \"WWW:\", tel \"Tel.:\", "
                             "Fax \"Fax:\", Mobil \"Mobil:\", pozn \"Poznámka:\", KS \"Konst. symbol:\", "
                             "splatnost \"Splatnost dnů:\""));
}

// The code is proposed from the number of stored plants, padded to two digits: none stored gives
// 01, one stored gives 02.
TEST_F(PvrForms, NewPlantsAreProposedTheCountPlusOneAndTheDefaults)
{
    novyDistributor(QStringLiteral("ČEZ Prodej"), QStringLiteral("12345678"));
    {
        auto f = open<VyrobnaEditT>(-1);
        DataSet &md = f->mdVyrobna;
        EXPECT_EQ(md.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("01"));
        EXPECT_EQ(md.FieldByName(QStringLiteral("dPripojeni"))->AsDateTime(), Date());
        EXPECT_EQ(md.FieldByName(QStringLiteral("dZaloz"))->AsDateTime(), Date());
        EXPECT_EQ(md.FieldByName(QStringLiteral("NapetiVedeni"))->AsInteger(), 0);
        // The field name is streamed into the message, since a failure inside the loop would not
        // otherwise say which of the three defaults is wrong.
        for (const char *pole : {"TarifniSazba", "DruhOZE", "VyuctovaciObdobi"})
            EXPECT_EQ(md.FieldByName(QString::fromLatin1(pole))->AsInteger(), 1) << pole;
        // The fixture opens its forms hidden; the form has to be shown and its pending events
        // processed before there is a laid out window to capture.
        f->show();
        QApplication::processEvents();
        SaveScreenshot(*f, "vyrobna_editor");
    }
    // The editor above closed without saving, so its proposed 01 was not used up and the count is
    // still zero here. The plant names its distributor by IC, not by the row id.
    const int id = novaVyrobna(QStringLiteral("Střecha Lhota"), QStringLiteral("12345678"));
    EXPECT_EQ(value(QStringLiteral("select Nazev from Vyrobny where id=%1").arg(id)), QStringLiteral("Střecha Lhota"));
    // The plants memory table shows the new plant at once.
    EXPECT_EQ(VarToIntDef(PvrModul()->mdVyrobny->Lookup(QStringLiteral("id"), Variant(id), QStringLiteral("id")), 0), id);

    // Opened after the save, because the proposal is made when the editor opens.
    auto second = open<VyrobnaEditT>(-1);
    EXPECT_EQ(second->mdVyrobna.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("02"));
}

TEST_F(PvrForms, PlantChecksNameWhatIsMissing)
{
    auto f = open<VyrobnaEditT>(-1);
    // A new row already carries a proposed code and DruhOZE 1, so both must be emptied to provoke
    // their messages. The name and the distributor start out blank and need no such step.
    type(f->mdVyrobna, QStringLiteral("Kod"), Variant(QString()));
    type(f->mdVyrobna, QStringLiteral("DruhOZE"), Variant(0));
    // The list comparison also fixes the order of the messages and rules out further errors.
    EXPECT_EQ(chyby(*f), (QStringList{QStringLiteral("Zadejte kód"), QStringLiteral("Zadejte název"),
                                      QStringLiteral("Zadejte distributora"), QStringLiteral("Zadejte druh OZE")}));
    type(f->mdVyrobna, QStringLiteral("Kod"), Variant(QStringLiteral("01")));
    type(f->mdVyrobna, QStringLiteral("Nazev"), Variant(QStringLiteral("Mlýn")));
    // This test saves no distributor, yet the check accepts the value: it asks whether one is
    // entered, not whether it exists.
    type(f->mdVyrobna, QStringLiteral("icAdr"), Variant(QStringLiteral("1")));
    type(f->mdVyrobna, QStringLiteral("DruhOZE"), Variant(2));
    EXPECT_TRUE(chyby(*f).isEmpty());
}

TEST_F(PvrForms, TheBillingPeriodOfAPlantWithInvoicesCannotChange)
{
    const int id = novaVyrobna(QStringLiteral("Mlýn"), QStringLiteral("1"));
    // The helper types no code, so the one the form proposed is read back; the invoice below is
    // tied to the plant by this code and not by its id.
    const QString kod = value(QStringLiteral("select Kod from Vyrobny where id=%1").arg(id));
    const QString refused = QStringLiteral("Nelze měnit vyúčtovací období pokud existuje faktura na tuto výrobnu. "
                                           "Odstraňte faktury nebo založte novou výrobnu");
    {
        auto f = open<VyrobnaEditT>(id);
        // Typing changes the editor's memory row. Without DataSave the stored plant keeps period
        // 1, which the next editor loads again.
        type(f->mdVyrobna, QStringLiteral("VyuctovaciObdobi"), Variant(2));
        EXPECT_FALSE(chyby(*f).contains(refused)) << "no invoice yet";
    }
    // Written straight into the table, as the check needs no more than a row in Fak with the
    // plant's code.
    exec(QStringLiteral("insert into Fak (Cislo, KodVyrobny) values ('2026/0001', '%1')").arg(kod));
    auto f = open<VyrobnaEditT>(id);
    type(f->mdVyrobna, QStringLiteral("VyuctovaciObdobi"), Variant(2));
    EXPECT_TRUE(chyby(*f).contains(refused));
    // The check compares with the period loaded at opening. Going from 1 to 2 is refused, while
    // returning to 1 clears the error although the invoice still exists.
    type(f->mdVyrobna, QStringLiteral("VyuctovaciObdobi"), Variant(1));
    EXPECT_FALSE(chyby(*f).contains(refused)) << "the loaded period may stay";
}

TEST_F(PvrForms, TheKindOfSourceSwitchesTariffAndRegulatorPrice)
{
    // Expected state for a kind of source: tarif for the tariff combo box, cena for
    // CenaEruEnabled. ozeVodni turns on the first, ozeFotovoltaika the second, ozeVetrna neither.
    struct Case {
        int druh;
        bool tarif;
        bool cena;
    };
    // One form goes through all the cases, so the test also proves that a control enabled in one
    // round is disabled again in a later one.
    auto f = open<VyrobnaEditT>(-1);
    for (const Case c : {Case{ozeVodni, true, false}, Case{ozeFotovoltaika, false, true}, Case{ozeVetrna, false, false}}) {
        // The combo box and the row are both set, so they agree when SetEnabledControls runs. The
        // box is searched by the value behind its item, passed as text.
        f->cbDruhOZE->setCurrentIndex(f->cbDruhOZE->IndexOfValue(Variant(QString::number(c.druh))));
        type(f->mdVyrobna, QStringLiteral("DruhOZE"), Variant(c.druh));
        f->SetEnabledControls();
        EXPECT_EQ(f->cbTarifniSazba->isEnabled(), c.tarif) << c.druh;
        EXPECT_EQ(f->CenaEruEnabled(), c.cena) << c.druh;
    }
}

TEST_F(PvrForms, PreviousValuesAndRegulatorPriceAskInTheirWindows)
{
    auto f = open<VyrobnaEditT>(-1);
    QString focused;
    // The answer is queued before the click, because the window runs inside click() and control
    // returns here after it has closed. The focus has to be noted before reject() ends the window.
    dialogs->push(ScriptedAnswer::Do([&focused](QDialog &d) {
        if (QWidget *w = d.focusWidget()) focused = w->objectName();
        d.reject();
    }));
    f->btnPredeslaVyroba->click();
    // Stops the test when no window came up; last() must not be called on an empty list.
    ASSERT_FALSE(dialogs->requests().isEmpty());
    EXPECT_EQ(dialogs->requests().last().title, QStringLiteral("Kumulované hodnoty výrobny"));
    EXPECT_EQ(focused, QStringLiteral("Kumul_rok"));

    // Cancelling the price question ends silently and changes nothing.
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_THROW(f->VykupniCenaEruClick(), EAbort);
    EXPECT_EQ(dialogs->requests().last().title, QStringLiteral("Zjistit výkupní cenu"));
    // The raw amount is compared, so even a fraction too small to be displayed would count as a
    // change.
    EXPECT_TRUE(f->mdVyrobna.FieldByName(QStringLiteral("VykupniCena"))->AsCurrency().raw() == 0);
}

// The regulator's price table on a local server standing in for the maker's:
// 2010, below 30 kW, 12 150 Kč/MWh; the three answers of the price button.
TEST_F(PvrForms, RegulatorPriceIsOfferedConfirmedOrNotFound)
{
    LocalTestServer http(LocalTestServer::Kind::Http);
    // Two rows for 2010 make the choice by power visible. A 20 kW plant must get the row with 30,
    // and 12150 per MWh divided by 1000 is 12.15 per kWh; the row with 0 would give 11.00.
    http.put(QStringLiteral("pelvar/download/CenyEru.txt"),
             QByteArrayLiteral("rok;vykon;cena;bonus\n2010;30;12150;11280\n2010;0;11000;10000\n"));
    // Points the program at the local server, whose port is known once the server has been
    // created.
    WritePvrSettings({{"WebServer", QStringLiteral("127.0.0.1:%1").arg(http.port())}});
    auto f = open<VyrobnaEditT>(-1);
    // The date and the power preset the price dialog: year 2010 and 20 kW.
    type(f->mdVyrobna, QStringLiteral("dPripojeni"), Variant(EncodeDate(2010, 6, 1)));
    type(f->mdVyrobna, QStringLiteral("Vykon"), Variant(Currency(20)));
    Field *cena = f->mdVyrobna.FieldByName(QStringLiteral("VykupniCena"));
    const QString ok = QStringLiteral("btnOK");
    // The price dialog confirmed as preset, or with another year.
    auto zadat = [&](int rok) {
        // The script runs after zadat has returned, so rok is captured by value. The other
        // captures are references to locals of the test, which outlive the queue's use of them.
        dialogs->push(ScriptedAnswer::Do([&, rok](QDialog &d) {
            auto &dlg = dynamic_cast<TfInputValueMX &>(d);
            // The cast to a reference throws if a different window takes this answer, so a wrong
            // order of windows does not pass unnoticed.
            EXPECT_EQ(VarToIntDef(dlg.Item(2)->Value, 0), 20) << "the power, whole kW";
            if (rok) {
                // Item 1 is the year and item 2 the power. With rok 0 the year stays as the form
                // preset it.
                auto *edit = qobject_cast<QLineEdit *>(dlg.Item(1)->wc);
                ASSERT_NE(edit, nullptr);
                edit->setText(QString::number(rok));
            }
            QPushButton *b = d.findChild<QPushButton *>(ok);
            // An ASSERT inside a lambda leaves the lambda and not the test.
            ASSERT_NE(b, nullptr);
            b->click();
        }));
    };
    // One run of the price button: the price before it, the year asked for, the answer to the
    // second window and the price expected after it. The year 2009 has no row in the table and so
    // leads to the "not found" message.
    const struct {
        const char *name;
        int rok;             // 0: as preset (2010)
        const char *stavajici;
        int odpoved;         // the answer to the offer: 0 "Dosadit zjištěnou cenu", -1 Storno, -2 no offer
        const char *text;    // the message shown
        const char *vysledek;
    } cases[] = {
        {"new price put in", 0, "0", 0, "Byla zjištěna nová výkupní cena <b>12,15 Kč</b>", "12.15"},
        {"new price declined", 0, "3", -1, "Byla zjištěna nová výkupní cena <b>12,15 Kč</b>", "3"},
        {"the same price", 0, "12.15", -2, "Výkupní cena <b>12,15 Kč</b> je platná dle ERÚ", "12.15"},
        {"no price for the year", 2009, "3", -2, "Nebyla nalezena žádná cena dle zadaných parametrů", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting price anew, so no case depends on what the previous one left in the
        // field.
        type(f->mdVyrobna, QStringLiteral("VykupniCena"), Variant(cur(c.stavajici)));
        // Answers are used in the order they are queued: first the price dialog, then the window
        // that reports the result.
        zadat(c.rok);
        // Button 0 puts the price in when there is an offer. For -2 the same press merely closes a
        // plain message, so the two branches differ in meaning and not in action.
        if (c.odpoved == 0) dialogs->push(ScriptedAnswer::Press(0));
        else if (c.odpoved == -1) dialogs->push(ScriptedAnswer::Esc());
        else dialogs->push(ScriptedAnswer::Press(0));
        // Declining the offer ends in EAbort, as cancelling the price dialog does. The other
        // outcomes return normally.
        if (c.odpoved == -1) EXPECT_THROW(f->VykupniCenaEruClick(), EAbort);
        else f->VykupniCenaEruClick();
        // An answer left over means an expected window never appeared, and last() would then
        // describe the wrong one.
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
        const DialogRequest &r = dialogs->requests().last();
        EXPECT_EQ(r.text, qs(c.text));
        if (c.odpoved != -2) {
            EXPECT_EQ(r.title, qs("Aktuální ceny ERÚ"));
            EXPECT_TRUE(r.buttons.contains(qs("Dosadit zjištěnou cenu"))) << r.buttons.join(QLatin1Char(',')).toStdString();
        }
        EXPECT_EQ(cena->AsCurrency(), cur(c.vysledek));
    }

    // An unreachable server is an error naming the failure; the price stays.
    WritePvrSettings({{"WebServer", QStringLiteral("127.0.0.1:1")}});
    // A single answer is queued, since the failure comes as an exception and not as a second
    // window. The price is still 3 from the last case.
    zadat(0);
    EXPECT_THROW(f->VykupniCenaEruClick(), EErrorMX);
    EXPECT_EQ(cena->AsCurrency(), cur("3"));
}

TEST_F(PvrForms, CurrencyUnitsFollowTheProducer)
{
    auto f = open<VyrobnaEditT>(-1);
    // Checked before the loop, which would pass without testing anything on an empty list.
    ASSERT_EQ(f->labJednotky.size(), 3);
    for (const QLabel *l : f->labJednotky) EXPECT_EQ(l->text(), QStringLiteral("[Kč/kWh]"));
}

TEST_F(PvrForms, DistributorsGetTheNextCodeAndNeedTheirIds)
{
    {
        auto f = open<DistributorEditT>(-1);
        // Unlike the codes of plants, those of distributors are not padded: the first is 1, not
        // 01.
        EXPECT_EQ(f->mdDistributor.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("1"));
        f->show();
        QApplication::processEvents();
        SaveScreenshot(*f, "distributor_editor");
        // The code is proposed and the other fields may stay empty, so two errors are all that a
        // blank distributor gives.
        EXPECT_EQ(chyby(*f), (QStringList{QStringLiteral("Zadejte název"), QStringLiteral("Zadejte IČ")}));
    }
    const int id = novyDistributor(QStringLiteral("E.ON Energie"), QStringLiteral("26078201"));
    EXPECT_EQ(value(QStringLiteral("select nazev from Adr where id=%1").arg(id)), QStringLiteral("E.ON Energie"));
    // Looks the row up by IC in the memory table and compares its id with the saved one. A row
    // that is not found becomes 0 and fails the comparison.
    EXPECT_EQ(VarToIntDef(PvrModul()->mdAdrDistributor->Lookup(QStringLiteral("ic"), Variant(QStringLiteral("26078201")),
                                                              QStringLiteral("id")),
                          0),
              id);
    auto next = open<DistributorEditT>(-1);
    EXPECT_EQ(next->mdDistributor.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("2"));

    // An edit is saved and the memory table follows.
    auto edit = open<DistributorEditT>(id);
    // The editor of the new distributor is still open and unsaved here; it does not stand in the
    // way of saving this one.
    type(edit->mdDistributor, QStringLiteral("nazev"), Variant(QStringLiteral("E.ON Energie a.s.")));
    ASSERT_TRUE(edit->DataSave(true, true));
    EXPECT_EQ(PvrModul()->mdAdrDistributor->Lookup(QStringLiteral("id"), Variant(id), QStringLiteral("nazev")).toString(),
              QStringLiteral("E.ON Energie a.s."));
}

// The records the open editors hold are on the module's list of active
// records: the administrator's listing shows them, another instance's change
// or deletion marks them, and they leave when their editor goes.
TEST_F(PvrForms, OpenEditorsHoldTheirRecordsOnTheActiveList)
{
    const int idV = novaVyrobna(QStringLiteral("MVE Lhota"), QStringLiteral("12345678"));
    const int idD = novyDistributor(QStringLiteral("E.ON Energie"), QStringLiteral("26078201"));
    // Builds the listing anew at each call, so the same lambda shows the state before, during and
    // after the editors' lives.
    const auto vypis = [] { return AktivniZaznamyText(ShellServices().AktivniZaznamy(), QString(), {}); };
    // The editors that saved them are gone, and with them their records.
    EXPECT_EQ(vypis(), qs("Aktivni zaznamy:\r\nNejsou žádné aktivní záznamy\r\n\r\n"));

    auto vyrobna = open<VyrobnaEditT>(idV);
    auto distributor = open<DistributorEditT>(idD);
    EXPECT_EQ(vypis(), qs("Aktivni zaznamy:\r\nVýrobny\t%1\r\nDistributoři\t%2\r\n").arg(idV).arg(idD));

    // Another instance (user "eva") changes the plant and deletes the distributor.
    TAdoConnectionMX dbA;
    // A connection of its own to the same database, so the changes below do not pass through the
    // program's connection or its open editors.
    dbA.SetConnectionString(TabPvr()->GetPripojeni().dbServer->ConnectionString());
    dbA.Open();
    // The last log entry before the foreign changes; the refresh below picks up what comes after
    // it. It must be read before zapis runs. An empty log has no maximum and gives 0.
    int idPosl = VarToIntDef(SelectFirstValue(QStringLiteral("SELECT MAX(Id) FROM Log"), &dbA), 0);
    // Changes the row and then logs the change under the user "eva". Both are needed: the refresh
    // learns of changes from the log, so a bare UPDATE or DELETE would go unnoticed.
    const auto zapis = [&](const TZaznamClass &cls, int id, TSQLOperation op, const QString &sql) {
        ExecSQL(sql.arg(cls.GetTableName()).arg(id), &dbA);
        DoLog({id}, cls.GetTypTab(), cls.GetTypAg(), tdMSJet, &dbA, op, 0, 1, QStringLiteral("eva"), QString(),
              op == sqlUpdate ? QStringLiteral("Nazev=x") + ZmenaOddelovac : QString());
    };
    zapis(TVyrobnaClass::Instance(), idV, sqlUpdate, QStringLiteral("UPDATE %1 SET Nazev = 'MVE Lhota II' WHERE Id = %2"));
    zapis(TDistributorClass::Instance(), idD, sqlDelete, QStringLiteral("DELETE FROM %1 WHERE Id = %2"));
    QStringList oznameni;
    // Set before the refresh so that no change of state is missed. The handlers refer to oznameni,
    // which was declared after the editors and would die before them, so both editors are reset
    // further down while the list still exists.
    for (TZaznamBase *z : {vyrobna->Zaznam(), distributor->Zaznam()})
        z->OnSetState = [&oznameni](TZaznamBase &zaznam) { oznameni << zaznam.ClassName() + QString::number(zaznam.State()); };
    AktualizujDataZLogu(false, TabPvr()->GetPripojeni(), false, {}, aplPelvar, idPosl, TabPvr()->AktivniZaznamy());
    EXPECT_EQ(vyrobna->Zaznam()->State(), zsModified);
    EXPECT_EQ(distributor->Zaznam()->State(), zsDeleted);
    // One notice for each record, made of the class name and the number of the state: 1 for
    // modified, 2 for deleted.
    EXPECT_EQ(oznameni, (QStringList{QStringLiteral("TVyrobna1"), QStringLiteral("TDistributor2")}));

    vyrobna.reset();
    // Closing one editor removes its own record and leaves the other listed, even though that one
    // is already marked as deleted.
    EXPECT_EQ(vypis(), qs("Aktivni zaznamy:\r\nDistributoři\t%1\r\n").arg(idD));
    distributor.reset();
    EXPECT_EQ(TabPvr()->AktivniZaznamy()->Count(), 0);

    // An editor that fails while it opens (its record is gone) leaves nothing behind.
    EXPECT_THROW(open<DistributorEditT>(idD), EUrErrorZaznamNenalezen);
    // The distributor was deleted above, so opening it throws. A count of zero shows that the
    // record did not stay on the list after the failed opening.
    EXPECT_EQ(TabPvr()->AktivniZaznamy()->Count(), 0);
}

TEST_F(PvrForms, EmailAndWebButtonsOpenOnlyValidAddresses)
{
    // email chooses the button and the field to test. The null pointers separate "nothing
    // expected" from an expected text.
    struct Case {
        bool email;
        const char *text;
        const char *opened; // null: nothing opened
        const char *error;  // null: no error
    };
    // The buttons treat an empty field differently: the email one does nothing, the web one
    // reports an error. Blanks around an email are dropped, and a web address may lack its scheme,
    // but file: is refused.
    const Case cases[] = {
        {true, "", nullptr, nullptr},
        {true, "info.example.cz", nullptr, "Tento email není ve správném formátu!"},
        {true, " info@example.cz ", "mailto:info@example.cz", nullptr},
        {false, "", nullptr, "Toto URL není ve správném formátu!"},
        {false, "file:///etc/passwd", nullptr, "Toto URL není ve správném formátu!"},
        {false, "www.example.cz", "www.example.cz", nullptr},
    };
    auto f = open<DistributorEditT>(-1);
    for (const Case &c : cases) {
        // A new recorder for each case, so the count below covers this case alone.
        OpenedUrls opened;
        // The text goes into both the row and the edit, so the two hold the same address when the
        // button's handler runs.
        type(f->mdDistributor, QString::fromLatin1(c.email ? "Email" : "URL"), Variant(QString::fromUtf8(c.text)));
        DBEdit *edit = c.email ? f->editEmail : f->editURL;
        edit->setText(QString::fromUtf8(c.text));
        QString error;
        try {
            c.email ? f->EmailClick() : f->URLClick();
        } catch (const Exception &e) {
            // Keeps the message for the comparison below; a case that throws nothing leaves it
            // empty, which is what a null error expects.
            error = e.message();
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error ? c.error : "")) << c.text;
        EXPECT_EQ(opened.urls.size(), c.opened ? 1 : 0) << c.text;
        if (c.opened && !opened.urls.isEmpty()) {
            EXPECT_TRUE(opened.urls[0].contains(QString::fromUtf8(c.opened))) << c.text;
        }
    }
}

} // namespace

namespace {

// A plant's editor opened on a stored plant, in browse mode, as a list opens it for viewing.
std::unique_ptr<VyrobnaEditT> prohlizet(int id)
{
    // No flags are set, in contrast to the fixture's open(), which asks for edit mode. The caller
    // owns the returned editor.
    TFormUrEditOpen a;
    a.Id = id;
    a.Style = fsHidden;
    a.Pripojeni = TabPvr()->GetPripojeni();
    return std::unique_ptr<VyrobnaEditT>(TfFormUrEdit::OpenForm<VyrobnaEditT>(a));
}

} // namespace

TEST_F(PvrForms, ALookupsPickerFollowsTheEditModeAndEnterPicksInTheList)
{
    novyDistributor(QStringLiteral("E.ON Distribuce"), QStringLiteral("27232433"));
    novyDistributor(QStringLiteral("ČEZ Distribuce"), QStringLiteral("24729035"));
    // The plant starts with the first distributor and the list later picks the second, so the pick
    // shows as a change from 27232433 to 24729035.
    const int id = novaVyrobna(QStringLiteral("Střecha"), QStringLiteral("27232433"));
    auto f = prohlizet(id);
    ASSERT_FALSE(f->EditMode());
    ASSERT_EQ(f->elsAdr->EditButtonCount(), 1);
    // The button belongs to the form, so this pointer must not be used after f is reset; the
    // reopened form is asked for its own button.
    EditButton *vyber = f->elsAdr->EditButtonAt(0);
    EXPECT_FALSE(vyber->Enabled()) << "browsing, as the edits' buttons";
    EXPECT_FALSE(vyber->Action()->isEnabled());
    // Clicked from code on purpose: the disabled state has to stop the picker itself and not just
    // the mouse.
    vyber->Click();
    EXPECT_TRUE(dialogs->requests().isEmpty()) << "a disabled picker opens nothing";

    f->SBEdit->click();
    ASSERT_TRUE(f->EditMode());
    EXPECT_TRUE(vyber->Enabled());
    // The distributors' list picks: Enter takes the row, not "VYHLEDAT".
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        // The cast also proves that the picker opened a list window and not some other dialog.
        auto &list = dynamic_cast<TfFormUrSezn &>(d);
        EXPECT_TRUE(list.btnOK->isDefault());
        EXPECT_FALSE(list.BtnVyhledat->isDefault());
        // Moves to the distributor the plant does not have yet. Without this step Enter might
        // confirm the current one and prove nothing.
        ASSERT_TRUE(list.AdoMd()->Locate(QStringLiteral("nazev"), Variant(QString::fromUtf8("ČEZ Distribuce"))));
        // Enter on the window, as from a control that does not use it itself.
        QTest::keyClick(&list, Qt::Key_Return);
    }));
    vyber->Click();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(f->mdVyrobna.FieldByName(QStringLiteral("icAdr"))->AsString(), QStringLiteral("24729035"));

    // The picked distributor was not saved, so this is set before the editor is destroyed.
    f->SetPriUzavreniNeukladat(true);
    // Destroys the old editor before the next one is opened; assigning directly would open the
    // second while the first still lived.
    f.reset();
    f = prohlizet(id);
    // The picker starts disabled again, so being enabled in the earlier editor did not carry over
    // to a new one.
    EXPECT_FALSE(f->elsAdr->EditButtonAt(0)->Enabled());
}
