/*
 * Runs the list of issued invoices and its printing. A print from the list starts at the current
 * row, goes through TiskFaktury or mesicniVykaz and ends in the inherited Tisk. The static
 * TiskniFakturu and TiskniMesicniVykaz reach the same Tisk by opening a hidden list and moving it
 * to the requested invoice first. Adding leads to the billing-entry wizard, while the editor
 * factory supplies the form for a single invoice.
 */
#include "uFakVydSezn.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Field.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uFakVydEdit.h"
#include "uZapisVyuctovani.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfFakVydSezn::TfFakVydSezn(QWidget *owner) : TfPvrDokladSezn(owner)
{
    setObjectName(QStringLiteral("fFakVydSezn"));
    setWindowTitle(QStringLiteral("Vydané faktury"));
    btnTiskFaktury = new QPushButton(QStringLiteral("Tisk faktury"), gbTiskDokladu);
    btnTiskFaktury->setObjectName(QStringLiteral("btnTiskFaktury"));
    // Index 0 puts the button above whatever the group already holds; the cast requires that
    // group's layout to stay a QVBoxLayout.
    static_cast<QVBoxLayout *>(gbTiskDokladu->layout())->insertWidget(0, btnTiskFaktury);
    connect(btnTiskFaktury, &QPushButton::clicked, this, Guarded([this] { TiskFaktury(); }));
}

const TZaznamClass *TfFakVydSezn::GetZaznamClass() const
{
    return &TFakVydClass::Instance();
}

TfFormUrSezn::TEditFormFactory TfFakVydSezn::GetEditFormClass() const
{
    return [](TFormUrEditFlags flags) { return std::unique_ptr<TfFormUrEdit>(new TfFakVydEdit(flags)); };
}

// Both arguments are ignored, so a request with a template opens the same wizard as a plain one.
void TfFakVydSezn::InsertRecord(int, bool)
{
    CheckInsertRecord();
    TfZapisVyuctovani::Open(false);
}

QString TfFakVydSezn::DotazDeleteText() const
{
    return QStringLiteral("Chcete smazat vydanou fakturu číslo: \"%s\"?");
}

void TfFakVydSezn::TiskFaktury()
{
    Tisk(TTiskUkonceni::Faktura, true);
}

void TfFakVydSezn::TiskMesicnihoVykazu()
{
    mesicniVykaz(3);
}

// Passes vystup to Tisk unchanged: 3 from the list itself, 2 from the hidden list.
void TfFakVydSezn::mesicniVykaz(int vystup)
{
    if (!AdoMd()->Active() || AdoMd()->IsEmpty())
        RaiseError(QStringLiteral("<b>Není žádná vydaná faktura</b><br>Novou fakturu zadejte tl. <b>Přidat</b>"));
    // An OTE statement skips both questions. The same test is repeated in the Tisk call, so a
    // tmvSpotreba left in FTypMesicniVykaz cannot turn an OTE statement into the consumption
    // print.
    if (!VykazOTE()) {
        if (TFakVydClass::Instance().GetTypFaktury(AktualniId()) != tfMesicni)
            // Storno raises EAbort: the print stops without a word.
            UserDialog(QStringLiteral("Přejete si vytisknout souhrnný měsíční výkaz k této faktuře ?<br>Jednotlivý "
                                      "měsíční výkaz k této výrobně tiskněte ze seznamu <b>výroba</b>"),
                       QStringLiteral("Měsíční výkaz"), {QStringLiteral("Souhrnný výkaz")}, true, MB_ICONINFORMATION);
        if (!VyberTypMesicnihoVykazu()) return;
    }
    Tisk(!VykazOTE() && FTypMesicniVykaz == tmvSpotreba ? TTiskUkonceni::VykazSpotreba : TTiskUkonceni::MesicniVykaz,
         true, vystup);
}

namespace {
// A hidden invoice list, opened and standing on the invoice.
template <class F>
void skrytySeznam(int aid, F &&akce)
{
    // The QPointer becomes null if the form is destroyed while akce runs, which keeps FreeSezn
    // from being called on a dead list. The scope guard also covers exceptions, so a missing
    // invoice or a cancelled dialog still releases the form.
    TfFakVydSezn *list = TfFakVydSeznClass::Instance().CreateForm(nullptr);
    const QPointer<TfFakVydSezn> guard(list);
    const auto uvolnit = qScopeGuard([&guard] {
        if (guard) FreeSezn(guard);
    });
    list->Init();
    list->OpenTableDefFiltr(false, true);
    // Printing works on the current row. Without this check an unknown id would print whichever
    // invoice the list happened to stand on.
    if (!list->LocateZaznam(QStringLiteral("id"), Variant(aid)))
        RaiseError(QStringLiteral("Faktura neexistuje"));
    akce(*list);
}
} // namespace

void TfFakVydSezn::TiskniFakturu(int aid)
{
    skrytySeznam(aid, [](TfFakVydSezn &list) { list.Tisk(TTiskUkonceni::Faktura, true, 2); });
}

void TfFakVydSezn::TiskniMesicniVykaz(int aid)
{
    skrytySeznam(aid, [](TfFakVydSezn &list) { list.mesicniVykaz(2); });
}

QString TfFakVydSezn::NapovedaCaption() const
{
    return QStringLiteral("Rychlá nápověda pro používání evidence VYÚČTOVÁNÍ:");
}

QString TfFakVydSezn::NapovedaText() const
{
    return QStringLiteral("- <b>počáteční stav</b> lze zadat v nastavení výrobny<br>- <b>novou fakturu</b> lze zakládat volbou <Link=LinkInsert>Přidat (F3)</Link> nebo tl. Přidat<br>- úpravu či <Link=LinkEdit>opravu</Link> existující faktury můžete provést dvojklikem myši, nebo stisknutím ENTER na editované kartě.<br>- vyhledávání ve fakturách je možné pomocí volby <Link=LinkVyhledat>Vyhledat (F7)</Link> . Kromě toho je možné záznamy označovat podle různých kritérií volbou Označování, nebo používat Filtr pro zobrazení vybrané části záznamů.<br>- <b>tisk faktury</b> provedete volbou <Link=LinkTisk>Tisk (F5)</Link><br>- <b>tisk měsíčního vyúčtování</b> provedete volbou <Link=LinkTisk>Tisk (F5)</Link><br>- <b>tisk čtvrtletního vyúčtování</b> provedete volbou <Link=LinkTisk>Tisk (F5)</Link><br>");
}
