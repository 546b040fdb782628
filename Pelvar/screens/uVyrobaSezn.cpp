/*
 * Lists the months of production and routes the actions on them. Adding goes to the billing-entry
 * wizard, editing to TfVyrobaEdit, and printing to the monthly or the consumption statement. The
 * list refuses to open when the sole plant bills monthly, and deletion is refused for a month
 * whose invoice still exists. Captions and questions take the month from the current row, so
 * GetRequiredFields makes sure that the columns they read are loaded.
 */
#include "uVyrobaSezn.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPvrModul.h"
#include "uTabPvr.h"
#include "uVyrobaEdit.h"
#include "uZapisVyuctovani.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

TfVyrobaSezn::TfVyrobaSezn(QWidget *owner) : TfPvrDokladSezn(owner)
{
    setObjectName(QStringLiteral("fVyrobaSezn"));
    setWindowTitle(QStringLiteral("Výroba"));
    mDokladu = mTisk->menu()->addAction(QStringLiteral("Dokladu"));
    mDokladu->setObjectName(QStringLiteral("mDokladu"));
    // The menu item clicks the button instead of printing itself, so both share one path; a
    // disabled button also ignores the menu item.
    connect(mDokladu, &QAction::triggered, btnTiskMesicnihoVykazu, &QPushButton::click);
}

void TfVyrobaSezn::DoAfterScroll(DataSet &dataSet)
{
    TfPvrDokladSezn::DoAfterScroll(dataSet);
    const Field *mesic = dataSet.FindField(QStringLiteral("mesic"));
    // With no month column or no rows the menu item keeps its last caption.
    if (!mesic || dataSet.IsEmpty()) return;
    mDokladu->setText(MesicniVykazCaption() + Format(QStringLiteral(" \"%s\""), {MonthName(VarToIntDef(mesic->Value(), 0))}));
}

const TZaznamClass *TfVyrobaSezn::GetZaznamClass() const
{
    return &TVyrobaClass::Instance();
}

TfFormUrSezn::TEditFormFactory TfVyrobaSezn::GetEditFormClass() const
{
    // Each call creates a new form, and the returned unique_ptr hands its ownership to the caller.
    return [](TFormUrEditFlags flags) { return std::unique_ptr<TfFormUrEdit>(new TfVyrobaEdit(flags)); };
}

void TfVyrobaSezn::InsertRecord(int, bool)
{
    // Checked before the wizard opens, so an exception here prevents it. Both parameters are
    // ignored: no template or pattern record is used.
    CheckInsertRecord();
    TfZapisVyuctovani::Open(true);
}

bool TfVyrobaSezn::MuzeOtevrit(bool vyvolatChybu)
{
    const TPvrModul *pvr = PvrModul();
    // Refuses just one case: exactly one plant, and monthly billing. A missing module, an inactive
    // dataset, or a count such as 0 or 2 lets the list open. The order of the tests protects the
    // pointers.
    if (!pvr || !pvr->mdVyrobny || !pvr->mdVyrobny->Active() || pvr->mdVyrobny->RecordCount() != 1 ||
        !pvr->MesicniVyuctovaciObdobi())
        return true;
    if (vyvolatChybu)
        RaiseError(QStringLiteral("<b>Měsíční vyúčtování zapisujte do faktury</b><br><br>V případě, že provádíte "
                                  "čtvrtletní, půlroční nebo roční fakturaci<br>je třeba v nastavení výrobny změnit "
                                  "parametr <b>Vyúčtovací období</b>."),
                   MB_ICONWARNING);
    return false;
}

bool TfVyrobaSezn::CanOpen(bool vyvolatChybu) const
{
    // The billing check runs first, so its explanation comes before the checks of the base class,
    // which are skipped when it fails.
    return MuzeOtevrit(vyvolatChybu) && TfPvrDokladSezn::CanOpen(vyvolatChybu);
}

void TfVyrobaSezn::GetRequiredFields(StringArray &names)
{
    TfPvrDokladSezn::GetRequiredFields(names);
    // Names already requested are not added twice. DoAfterScroll reads mesic, and DotazDelete
    // reads both mesic and cFak.
    for (const char *pole : {"rok", "mesic", "cislo", "cFak"})
        if (StrArrayIndexOf(names, QString::fromLatin1(pole)) < 0) names << QString::fromLatin1(pole);
}

QString TfVyrobaSezn::DotazDeleteText() const
{
    // The %s is filled with the month name in DotazDelete, so a changed text must keep exactly
    // one.
    return QStringLiteral("Chcete smazat výrobu za měsíc: \"%s\"?");
}

void TfVyrobaSezn::DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM)
{
    // Starts as a plain warning with a question and turns into an error just when the invoice is
    // found.
    typeVM = tvmWarning;
    const QString mesic = MonthName(VarToIntDef(ds.FieldByName(QStringLiteral("mesic"))->Value(), 0));
    text = Format(DotazDeleteText(), {mesic});
    // A month billed by an invoice goes only with its invoice.
    const QString cFak = ds.FieldByName(QStringLiteral("cFak"))->AsString();
    if (cFak.isEmpty()) return;
    const Variant fak = SelectFirstValue(Format(QStringLiteral("select id from fak where cislo=%s "), {QuotedStr(cFak)}),
                                         Pripojeni().dbServer);
    // An invoice number left in the month after its invoice is gone does not block the deletion.
    if (fak.isClear()) return;
    typeVM = tvmError;
    text = Format(QStringLiteral("Výrobu \"%s\" nelze smazat, neboť je součástí faktury. Nejprve je třeba smazat fakturu"),
                  {mesic});
}

void TfVyrobaSezn::TiskMesicnihoVykazu()
{
    AktualniId();
    // The OTE statement has a single form, so the type is asked for just in the other case, and
    // cancelling that choice prints nothing.
    if (!VykazOTE() && !VyberTypMesicnihoVykazu()) return;
    Tisk(!VykazOTE() && FTypMesicniVykaz == tmvSpotreba ? TTiskUkonceni::VykazSpotreba : TTiskUkonceni::MesicniVykaz,
         false);
}

QString TfVyrobaSezn::NapovedaCaption() const
{
    return QStringLiteral("Rychlá nápověda pro používání evidence VYÚČTOVÁNÍ:");
}

QString TfVyrobaSezn::NapovedaText() const
{
    // The shortcuts F3, F5 and F7 are written into the text as literals, so a changed key has to
    // be changed here as well.
    return QStringLiteral("- <b>počáteční stav</b> lze zadat v nastavení výrobny<br>- <b>novou výrobu</b> lze zakládat volbou <Link=LinkInsert>Přidat (F3)</Link> nebo tl. Přidat<br>- úpravu či <Link=LinkEdit>opravu</Link> existující výroby můžete provést dvojklikem myši, nebo stisknutím ENTER na editované kartě.<br>- vyhledávání ve výrobě je možné pomocí volby <Link=LinkVyhledat>Vyhledat (F7)</Link> . Kromě toho je možné záznamy označovat podle různých kritérií volbou Označování, nebo používat Filtr pro zobrazení vybrané části záznamů.<br>- <b>tisk faktury</b> provedete v seznamu faktur<br>- <b>tisk měsíčního vyúčtování</b> provedete volbou <Link=LinkTisk>Tisk (F5)</Link><br>- <b>tisk čtvrtletního vyúčtování</b> provedete volbou <Link=LinkTisk>Tisk (F5)</Link><br>");
}
