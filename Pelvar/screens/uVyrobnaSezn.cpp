/*
 * Supplies the plants register with its record class, its edit form and its texts, and offers a
 * shortcut to the settings of a single plant. The list behaviour itself comes from TfPvrSezn,
 * which gets the record class and a factory that builds a new TfVyrobnaEdit from the flags it
 * receives. OpenVyrobna is static and works from the module's plants dataset, going either to the
 * card or to a list that it creates, shows modally and frees.
 */
#include "uVyrobnaSezn.h"

#include "AdoMD.h"
#include "Field.h"
#include "ScopeGuard.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uTabPvr.h"
#include "uVyrobnaEdit.h"

#include <QPointer>

TfVyrobnaSezn::TfVyrobnaSezn(QWidget *owner) : TfPvrSezn(owner)
{
    setObjectName(QStringLiteral("fVyrobnaSezn"));
    setWindowTitle(QStringLiteral("Výrobny"));
}

const TZaznamClass *TfVyrobnaSezn::GetZaznamClass() const
{
    return &TVyrobnaClass::Instance();
}

TfFormUrSezn::TEditFormFactory TfVyrobnaSezn::GetEditFormClass() const
{
    return [](TFormUrEditFlags flags) { return std::unique_ptr<TfFormUrEdit>(new TfVyrobnaEdit(flags)); };
}

void TfVyrobnaSezn::Init()
{
    SetFiltrVisible(false);
    TfPvrSezn::Init();
}

QString TfVyrobnaSezn::DotazDeleteText() const
{
    return QStringLiteral("Chcete smazat výrobnu číslo: \"%s\"?");
}

void TfVyrobnaSezn::OpenVyrobna()
{
    const TPvrModul *pvr = PvrModul();
    // A missing module, a closed dataset, no plant or several plants lead to the list below.
    if (pvr && pvr->mdVyrobny && pvr->mdVyrobny->Active() && pvr->mdVyrobny->RecordCount() == 1) {
        pvr->mdVyrobny->First();
        TFormUrEditOpen args;
        args.Id = pvr->mdVyrobny->FieldByName(QStringLiteral("id"))->AsInteger();
        args.Style = fsShowModal;
        args.Pripojeni = pvr->GetPripojeni();
        args.Flags = {faefEditMode};
        TfFormUrEdit::OpenForm<TfVyrobnaEdit>(args);
        return;
    }
    TfVyrobnaSezn *list = TfVyrobnaSeznClass::Instance().CreateForm(nullptr);
    const QPointer<TfVyrobnaSezn> guard(list);
    // The QPointer turns null if the list is destroyed while it is shown, so it isn't freed twice;
    // the scope exit also covers an exception from Init or the opening.
    const auto uvolnit = OnScopeExit([&] {
        if (guard) FreeSezn(list);
    });
    list->Init();
    list->OpenTableDefFiltr(false, false);
    list->ShowModal();
}

QString TfVyrobnaSezn::NapovedaCaption() const
{
    return QStringLiteral("Rychlá nápověda pro používání evidence VÝROBNY:");
}

QString TfVyrobnaSezn::NapovedaText() const
{
    return QStringLiteral("- v programu lze definovat <b>více výroben</b>, každou s vlastním vyúčtováním<br>- <b>novou výrobnu</b> lze založit volbou <Link=LinkInsert>Přidat (F3)</Link> nebo tl. Přidat<br>- úpravu či <Link=LinkEdit>opravu</Link> existující výrobny můžete provést dvojklikem myši, nebo stisknutím ENTER na editované kartě.<br>");
}
