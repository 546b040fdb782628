/*
 * Edits one plant: its distributor, purchase prices, technical data and billing settings, all held
 * in mdVyrobna. Init builds the tabs and a separate hidden group with the previous cumulative
 * values, which a button shows in a window of its own. The kind of source chosen decides which
 * other controls are enabled. FNactenoObdobi carries the billing period as last loaded or saved,
 * so validation can tell whether it was changed. The price lookup and the choice of distributor
 * write their result through the dataset, not into the controls.
 */
#include "uVyrobnaEdit.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "SignalGuard.h"
#include "StringFunctions.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "DateTime.h"
#include "EditButton.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uDistributorSezn.h"
#include "uInputPanelMX.h"
#include "uInputValueMX.h"
#include "uPvrClass.h"
#include "uPvrConst.h"
#include "uPvrEditZaklad.h"
#include "uPvrModul.h"
#include "uTabPvr.h"
#include "uValidateMsg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace {
// The texts of an enumeration (index 0 is empty) and their keys "1".."n".
template <size_t N>
void polozky(const std::array<QString, N> &texty, QStringList &items, QStringList &keys)
{
    // Skips the empty text at index 0, so an array of four texts yields three items with the keys
    // "1", "2" and "3". A key is thus the index of its text. The lists are appended to, so a
    // caller that reuses them must clear them first.
    for (size_t i = 1; i < N; ++i) {
        items << texty[i];
        keys << QString::number(i);
    }
}

} // namespace

TfVyrobnaEdit::TfVyrobnaEdit(TFormUrEditFlags flags, QWidget *parent)
    : TfPvrEditZaklad(flags, parent, TVyrobnaClass::Instance(), "fVyrobnaEdit", "Výrobna", mdVyrobna, dsVyrobna)
{
}

void TfVyrobnaEdit::Init()
{
    // The module's connection takes precedence; without the module the existing one stays.
    if (TTabPvr *modul = TabPvr()) FPripojeni = modul->GetPripojeni();
    PripravitMaster();

    const QString jednotka = Format(QStringLiteral("[%s/kWh]"), {PvrKodMenyAgendy()});
    DataFormBuilder b = ZakladniStranka(Lay::column());
    b.nest(Lay::row(), [&] {
        b.group("gbZakladniUdaje", "Základní údaje", Lay::fields(), [&] {
            b.field<DBEdit>("Kod", {.caption = "Kód"});
            b.field<DBEdit>("Nazev");
            b.field<DBEdit>("AdresaVyrobny");
        }, {.stretch = 1});
        b.group("gbDistributor", "Distributor", Lay::column(), [&] {
            elsAdr = b.add(b.bound<TDBEls>("icAdr"));
            // Without the module or its distributor list the control is still created, just with
            // no list to choose from.
            if (const TPvrModul *pvr = PvrModul(); pvr && pvr->DSmdAdrDistributor) {
                elsAdr->SetListSource(pvr->DSmdAdrDistributor);
                // The plant stores the distributor's ic, while the list shows the ic and the name
                // side by side.
                elsAdr->SetKeyField(QStringLiteral("ic"));
                elsAdr->SetListField(QStringLiteral("ic;nazev"));
                elsAdr->SetKeyFieldEditInfo(QStringLiteral("nazev"));
            }
            elsAdr->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) { DistributorClick(); };
            b.stretch();
        }, {.stretch = 1});
    });
    pcVyrobna = b.tabs("pcVyrobna", [&] {
        b.page("tsVykup", "Nastavení výkupu", Lay::fields(), [&] {
            b.check("ZelenyBonus", "Dodávka elektřiny v režimu bonusů");
            int n = 0;
            for (const char *pole : {"VykupniCena", "DecentralniVyrobniCena", "VykupPrebytkuCena"}) {
                // Numbers the unit labels labJednotka1 to labJednotka3 in the order of the fields,
                // so that each label can be found again by its name and kept in labJednotky.
                const QString unitName = QStringLiteral("labJednotka%1").arg(++n);
                auto *e = b.field<DBNumberEdit>(QString::fromLatin1(pole), {.unit = jednotka, .unitName = unitName});
                labJednotky << e->parentWidget()->findChild<QLabel *>(unitName);
                // The first field of the loop is the purchase price, which gets the lookup button
                // below. Another field put in front of it would receive the button instead.
                if (n == 1) editVykupniCena = e;
            }
            btnCenaEru = editVykupniCena->AddEditButton(EditButtonStyle::Ellipsis);
            btnCenaEru->OnClick = [this](bool) { VykupniCenaEruClick(); };
            btnCenaEru->SetHint(QStringLiteral("Zjistit výkupní cenu dle ERÚ"));
            b.field<DBNumberEdit>("TransformacniZtrata");
        });
        b.page("tsTechnicke", "Technické údaje", Lay::fields(), [&] {
            b.field<DBDateEdit>("dPripojeni");
            b.field<DBNumberEdit>("NapetiVedeni");
            b.field<DBNumberEdit>("Vykon");
            b.field<DBEdit>("VyrobniCisloElektromeru");
            b.field<DBNumberEdit>("KonstantaElektromeru");
        });
        b.page("tsOstatni", "Ostatní", Lay::fields(), [&] {
            b.field<DBEdit>("cObj");
            QStringList items, keys;
            polozky(TarifniSazbaText, items, keys);
            cbTarifniSazba = b.combo("TarifniSazba", items, keys);
            // Emptied between the combos, because polozky appends; otherwise the tariff rates
            // would also appear among the kinds of source.
            items.clear(), keys.clear();
            polozky(DruhOZEText, items, keys);
            cbDruhOZE = b.combo("DruhOZE", items, keys);
            items.clear(), keys.clear();
            polozky(VyuctovaciObdobiText, items, keys);
            cbVyuctovaciObdobi = b.combo("VyuctovaciObdobi", items, keys);
            b.field<DBEdit>("cSmlouvy");
            b.field<DBEdit>("PredavaciMisto");
        });
        b.page("tsPocatecniStav", "Počáteční stav", Lay::column(), [&] {
            b.group("gbPocStav", "Počáteční stavy elekroměru", Lay::fields(), [&] {
                b.field<DBNumberEdit>("PocStav_Vyroba", {.caption = "Výroba"});
                b.field<DBNumberEdit>("PocStav_TechnologickaSpotreba", {.caption = "Technologická spotřeba"});
                b.field<DBNumberEdit>("PocStav_Dodavka", {.caption = "Dodávka"});
                b.field<DBNumberEdit>("PocStav_Odber", {.caption = "Odběr"});
            });
            btnPredeslaVyroba = b.button("btnPredeslaVyroba", "Předešlá výroba", {.align = Qt::AlignLeft});
            b.stretch();
        });
    }, {.stretch = 1});
    // The kind of source decides what SetEnabledControls allows, so a new choice has to be applied
    // at once.
    for (DBComboBox *cb : {cbDruhOZE, cbVyuctovaciObdobi})
        connect(cb, &QComboBox::currentIndexChanged, this, Guarded([this] { SetEnabledControls(); }));
    connect(btnPredeslaVyroba, &QPushButton::clicked, this, Guarded([this] { PredeslaVyrobaClick(); }));

    // The previous cumulative values: a group of their own, shown in a panel
    // window by "Předešlá výroba".
    gbKumul = new QGroupBox(QStringLiteral("Předešlé kumulované hodnoty"), this);
    gbKumul->setObjectName(QStringLiteral("gbKumul"));
    // The group is a child of the form but belongs to none of its layouts, so it stays hidden
    // until PredeslaVyrobaClick shows it.
    gbKumul->hide();
    // A builder of its own lays the fields out inside this group, not on the tabs.
    DataFormBuilder kumul = Rozvrzeni(gbKumul, Lay::fields());
    kumul.field<DBNumberEdit>("Kumul_Vyroba", {.caption = "Výroba"});
    kumul.field<DBNumberEdit>("Kumul_TechnologickaSpotreba", {.caption = "Technologická spotřeba"});
    kumul.field<DBNumberEdit>("Kumul_Dodavka", {.caption = "Dodávka"});
    kumul.field<DBNumberEdit>("Kumul_Odber", {.caption = "Odběr"});
    kumul.field<DBNumberEdit>("Kumul_rok", {.caption = "Rok"});

    pcVyrobna->setCurrentIndex(0);
    // The base class continues once the controls, including the hidden group, exist.
    TfFormUrEdit::Init();
}

void TfVyrobnaEdit::TableToMD()
{
    TfFormUrEdit::TableToMD();
    // Keeps the period as loaded; ValidateFormData compares the edited one with it.
    FNactenoObdobi = mdVyrobna.FieldByName(QStringLiteral("VyuctovaciObdobi"))->Value();
}

void TfVyrobnaEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    // The defaults are written under the lock, so that they do not pass for changes made by the
    // user.
    TFormLockEvent lock(*this);
    mdVyrobna.Edit();
    NastavitZalozeni(mdVyrobna);
    const int pocet = PocetZaznamu(QStringLiteral("select count(*) as pocet from %1").arg(GetZaznamClass()->GetTableName()),
                                   FPripojeni.dbServer, 1);
    // The proposed code is the number of plants plus one, padded to at least two digits: with 4
    // plants it is "05", with 99 it is "100".
    mdVyrobna.FieldByName(QStringLiteral("Kod"))->SetValue(Variant(Format(QStringLiteral("%.*d"), {2, pocet + 1})));
    mdVyrobna.FieldByName(QStringLiteral("dPripojeni"))->SetValue(Variant::fromDateTime(Date()));
    mdVyrobna.FieldByName(QStringLiteral("NapetiVedeni"))->SetValue(Variant(0));
    // 1 is the first key that polozky produces, so each combo starts on its first real item.
    for (const char *pole : {"TarifniSazba", "DruhOZE", "VyuctovaciObdobi"})
        mdVyrobna.FieldByName(QString::fromLatin1(pole))->SetValue(Variant(1));
    mdVyrobna.Post();
}

bool TfVyrobnaEdit::CenaEruEnabled() const
{
    // The button does not exist before Init, and that counts as not enabled.
    return btnCenaEru && btnCenaEru->Enabled();
}

void TfVyrobnaEdit::SetEnabledControls()
{
    TfFormUrEdit::SetEnabledControls();
    // Called also before the controls are built or a record is loaded, when there is no kind of
    // source to decide by.
    if (!cbDruhOZE || !mdVyrobna.Active() || mdVyrobna.IsEmpty()) return;
    const Variant druh = cbDruhOZE->Value();
    // With no kind chosen the tariff combo and the price button keep their present state.
    if (druh.isNull() || VarToIntDef(druh, 0) <= 0) return;
    const int kind = VarToIntDef(druh, 0);
    cbTarifniSazba->setEnabled(false);
    // The tariff rate can be chosen for ozeVodni alone.
    cbTarifniSazba->setEnabled(kind == ozeVodni);
    // The price lookup is offered for ozeFotovoltaika alone.
    btnCenaEru->SetEnabled(kind == ozeFotovoltaika);
}

void TfVyrobnaEdit::ValidateFormData()
{
    TValidateMsg &msg = ValidateMsg();
    KontrolaVyplneno(msg, mdVyrobna, QStringLiteral("kod"), QStringLiteral("Zadejte kód"));
    KontrolaVyplneno(msg, mdVyrobna, QStringLiteral("nazev"), QStringLiteral("Zadejte název"));
    KontrolaVyplneno(msg, mdVyrobna, QStringLiteral("icAdr"), QStringLiteral("Zadejte distributora"));
    // An empty field counts as 0, and 0 is no valid kind because the keys start at 1.
    if (VarToIntDef(mdVyrobna.FieldByName(QStringLiteral("DruhOZE"))->Value(), 0) == 0)
        msg.AddValidateMsg(tvmError, QStringLiteral("Zadejte druh OZE"));
    const Variant obdobi = mdVyrobna.FieldByName(QStringLiteral("VyuctovaciObdobi"))->Value();
    // Invoices are counted only when an existing plant has a different period than the one loaded,
    // for example 2 instead of 1. Both values are compared as whole numbers, with an empty one
    // taken as 0. A new plant has no earlier period to protect.
    if (!NewRecord() && VarToIntDef(obdobi, 0) != VarToIntDef(FNactenoObdobi, 0)) {
        const QString kod = mdVyrobna.FieldByName(QStringLiteral("Kod"))->AsString();
        const int faktur = PocetZaznamu(
            Format(QStringLiteral("select count(id) as Pocet from fak where KodVyrobny=%s"), {QuotedStr(kod)}),
            FPripojeni.dbServer, 0);
        // A single invoice for the plant is enough to refuse the change.
        if (faktur > 0)
            msg.AddValidateMsg(tvmError, QStringLiteral("Nelze měnit vyúčtovací období pokud existuje faktura na tuto "
                                                        "výrobnu. Odstraňte faktury nebo založte novou výrobnu"));
    }
}

void TfVyrobnaEdit::MDToTable()
{
    TfFormUrEdit::MDToTable();
    // The saved period becomes the new basis for comparison, so a second save from the same open
    // form is not judged against the value from before the first one. It follows the base write,
    // so a write that raises leaves the old basis in place.
    FNactenoObdobi = mdVyrobna.FieldByName(QStringLiteral("VyuctovaciObdobi"))->Value();
    // Done after the write, so that the in-memory table takes over the stored values.
    ObnovitPametovouTabulku(*GetZaznamClass(), ID());
}

// Asks for the bonus mode, the year and the output, prefilled from the record, and looks up the
// matching price. The record changes only when a positive price differs from the present one.
void TfVyrobnaEdit::VykupniCenaEruClick()
{
    TfInputValueMX dlg(this);
    dlg.setWindowTitle(QStringLiteral("Zjistit výkupní cenu"));
    Field *zb = mdVyrobna.FieldByName(QStringLiteral("ZelenyBonus"));
    Field *dPripojeni = mdVyrobna.FieldByName(QStringLiteral("dPripojeni"));
    Field *vykon = mdVyrobna.FieldByName(QStringLiteral("Vykon"));
    // The order of the three Add calls matters: the answers are read back below by position, as
    // items 0, 1 and 2.
    dlg.Add(QStringLiteral("Zelený bonus"), Variant(!zb->IsNull() && zb->AsBoolean()), 11);
    PInputValue rok = dlg.Add(QStringLiteral("Rok uvedení do provozu"),
                              Variant(dPripojeni->IsNull() ? YearOf(Date()) : YearOf(dPripojeni->AsDateTime())), 3);
    rok->PolohaControl.Width = 60;
    // The output is rounded to a whole number, so 9.6 is offered as 10; an empty output is offered
    // as 0.
    PInputValue vykonValue =
        dlg.Add(QStringLiteral("Výkon"), Variant(int(std::lrint(vykon->IsNull() ? 0.0 : vykon->AsCurrency().toDouble()))), 3);
    vykonValue->PolohaControl.Width = 100;
    vykonValue->Jednotka = QStringLiteral("kWh");
    dlg.InitForm(-1);
    dlg.Execute();
    // Abort leaves the method by an exception, so a cancelled dialog changes nothing in the
    // record.
    if (!dlg.Res()) Abort();

    const bool zelenyBonus = VarToBoolDef(dlg.Item(0)->Value, false);
    // An answer that is not a number goes into the lookup as 0.
    const Currency cena = TVyrobnaClass::Instance().GetVykupniCenaEru(VarToIntDef(dlg.Item(1)->Value, 0),
                                                                      VarToIntDef(dlg.Item(2)->Value, 0), zelenyBonus);
    Field *vykupniCena = mdVyrobna.FieldByName(QStringLiteral("VykupniCena"));
    const Currency stavajici = vykupniCena->IsNull() ? Currency() : vykupniCena->AsCurrency();
    const QString text = FormatCurr(QStringLiteral(",0.00"), cena);
    // Zero means that no price was found, and it has to be tested first: an empty price is also
    // read as zero and would otherwise be reported as valid.
    if (cena.raw() == 0) {
        MsgBox(QStringLiteral("Nebyla nalezena žádná cena dle zadaných parametrů"), MB_ICONINFORMATION);
    } else if (cena.raw() == stavajici.raw()) {
        MsgBox(Format(QStringLiteral("Výkupní cena <b>%s Kč</b> je platná dle ERÚ"), {text}), MB_ICONINFORMATION);
    } else if (cena.raw() > 0) {
        UserDialog(Format(QStringLiteral("Byla zjištěna nová výkupní cena <b>%s Kč</b>"), {text}),
                   QStringLiteral("Aktuální ceny ERÚ"), {QStringLiteral("Dosadit zjištěnou cenu")}, true,
                   MB_ICONINFORMATION);
        // A record already being edited is continued; otherwise an edit is opened just for this
        // value. The Post below then ends the edit in both cases.
        if (mdVyrobna.State() != dsEdit && mdVyrobna.State() != dsInsert) mdVyrobna.Edit();
        vykupniCena->SetAsCurrency(cena);
        mdVyrobna.Post();
    }
}

void TfVyrobnaEdit::PredeslaVyrobaClick()
{
    // The cursor starts in the year, which is found by the field name given to the builder in
    // Init.
    QWidget *focus = gbKumul->findChild<QWidget *>(QStringLiteral("Kumul_rok"));
    InputPanel(gbKumul, focus, QStringLiteral("Kumulované hodnoty výrobny"), false);
}

void TfVyrobnaEdit::DistributorClick()
{
    // -1 stands for no distributor: it remains when the plant has none yet, and also when its ic
    // is not in the list.
    int id = -1;
    const TPvrModul *pvr = PvrModul();
    const QString ic = mdVyrobna.FieldByName(QStringLiteral("icAdr"))->AsString();
    if (pvr && pvr->mdAdrDistributor && !ic.isEmpty()) {
        // The list is opened by id while the plant holds the ic, so the ic is translated first to
        // have the present distributor preselected.
        const Variant found = pvr->mdAdrDistributor->Lookup(QStringLiteral("ic"), Variant(ic), QStringLiteral("id"));
        id = VarToIntDef(found, -1);
    }
    if (!TfFormUrSezn::VyberRecord(TfDistributorSeznClass::Instance(), id, rmNeresit, false, QString())) return;
    // Tested after the list closes, so the distributors can be browsed even when the plant may not
    // be changed.
    if (!elsAdr->Logic().CanModify(false)) return;
    const TZaznamClass &cls = TDistributorClass::Instance();
    // The list gives back an id, but the plant stores the ic, so the chosen record's IC is read
    // from its table.
    const Variant ic2 = SelectFirstValue(Format(QStringLiteral("select IC from %s where id=%d"), {cls.GetTableName(), id}),
                                         FPripojeni.dbServer);
    // Written through the dataset, with an edit opened if none is running, so that the bound
    // control shows the new distributor.
    if (mdVyrobna.State() != dsEdit && mdVyrobna.State() != dsInsert) mdVyrobna.Edit();
    mdVyrobna.FieldByName(QStringLiteral("icAdr"))->SetValue(ic2);
    mdVyrobna.Post();
}
