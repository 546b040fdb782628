/*
 * Edits one month of production, with the record in mdVyroba and the quantities in the frame
 * frmVyroba. Changing the plant, month or year makes the frame work out the previous cumulative
 * values again; a change of plant first reloads the plant, which also sets FZelenyBonus for the
 * validation. Loading and preparing a record run under TFormLockEvent, which silences these
 * handlers, so that code calls nactiVyrobnu itself. A successful save leads to the closing wizard.
 */
#include "uVyrobaEdit.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDBEls.h"
#include "uFakVydEdit.h"
#include "uFrmVyroba.h"
#include "uPvrEditUtils.h"
#include "uPvrModul.h"
#include "uPvrVyber.h"
#include "uTabUr.h"
#include "uUkonceniVyroby.h"
#include "uValidateMsg.h"

TfVyrobaEdit::TfVyrobaEdit(TFormUrEditFlags flags, QWidget *parent)
    : TfPvrEditZaklad(flags, parent, TVyrobaClass::Instance(), "fVyrobaEdit", "Výroba", mdVyroba, dsVyroba)
{
    // The month list is filled before Init binds the month lookup to it.
    NaplnMesice(mdMesic);
}

TfVyrobaEdit::~TfVyrobaEdit()
{
    // The controls go before the datasets they show.
    DeleteChildWidgets(tsZakladni);
}

TVyroba &TfVyrobaEdit::vyroba() const
{
    // The cast is unchecked: it relies on the constructor passing TVyrobaClass and on FZaznam
    // already being set.
    return static_cast<TVyroba &>(*FZaznam);
}

void TfVyrobaEdit::Init()
{
    PripravitMaster();

    DataFormBuilder b = ZakladniStranka(Lay::column());
    b.group({}, "Základní údaje", Lay::grid(), [&] {
        elsVyrobna = b.labelled("Výrobna:", NovyLookupVyrobny(b.host(), dsVyroba));
    });
    b.group({}, "Vyúčtování", Lay::grid(), [&] {
        editFak = b.bound<DBEdit>("cFak", "editFak");
        editFak->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
            RunGuarded([this] { editFakButtonClick(); });
        };
        b.labelled("Číslo faktury:", editFak);
    });
    frmVyroba = b.add(b.make<TfrmVyroba>({}));
    // The frame keeps a plain pointer to the record of this form and asks for the lock through a
    // callback, so locks taken here hold for the frame too.
    frmVyroba->VyrobaBase = &vyroba();
    frmVyroba->FormLocked = [this] { return LockEvent(); };
    frmVyroba->SetDatasource(&dsVyroba);
    b.group({}, "Výroba za", Lay::row(), [&] {
        elsMesic = NovyLookupMesice(b.host(), dsVyroba, dsMesic);
        editRok = NovyEditRoku(b.host(), dsVyroba);
        b.labelled("Měsíc:", elsMesic);
        b.labelled("rok", editRok);
        b.stretch();
    });
    b.stretch();

    elsVyrobna->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
        RunGuarded([this] {
            QString kod = mdVyroba.FieldByName(QStringLiteral("KodVyrobny"))->AsString();
            // The list opens also while the plant cannot be changed here.
            if (VyberVyrobnu(kod) && !elsVyrobna->ReadOnly()) elsVyrobna->SetKeyValue(Variant(kod));
        });
    };
    // Wide enough for the quantity captions and both value columns.
    setMinimumSize(780, 600);
    TfFormUrEdit::Init();
}

void TfVyrobaEdit::AfterInit()
{
    TfFormUrEdit::AfterInit();
    // Whenever the record starts an edit or its month changes, the previous
    // cumulative values are those of the month shown.
    auto baseAfterEdit = mdVyroba.AfterEdit;
    // Assigning the handler replaces the previous one, so that one is captured by value and called
    // first.
    mdVyroba.AfterEdit = [this, baseAfterEdit](DataSet &ds) {
        if (baseAfterEdit) baseAfterEdit(ds);
        if (!LockEvent()) frmVyroba->InitPredchoziKumulUdaje();
    };
    for (const char *pole : {"mesic", "rok"})
        mdVyroba.FieldByName(QString::fromLatin1(pole))->OnChange = [this](Field &) {
            if (!LockEvent()) frmVyroba->InitPredchoziKumulUdaje();
        };
    mdVyroba.FieldByName(QStringLiteral("KodVyrobny"))->OnChange = [this](Field &) {
        if (LockEvent()) return;
        // The plant is loaded before the cumulative values, so the frame already has the new plant
        // when it computes them.
        nactiVyrobnu();
        frmVyroba->InitPredchoziKumulUdaje();
    };
}

// Passes the plant named in the record on to the frame and remembers its bonus mode. With an empty
// code or a plant that is not found, the frame and FZelenyBonus keep their previous state.
void TfVyrobaEdit::nactiVyrobnu()
{
    const QString kod = mdVyroba.FieldByName(QStringLiteral("KodVyrobny"))->AsString();
    if (kod.isEmpty()) return;
    ZajistitVyrobnuVSeznamu(kod);
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), FPripojeni);
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kod)}));
    if (vyrobna->Id() < 1) return;
    frmVyroba->AfterVyberVyrobny(*vyrobna);
    FZelenyBonus = vyrobna->ZelenyBonus();
}

void TfVyrobaEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    {
        // The lock covers just this block. The wizard's values are written after it ends, so that
        // their changes reach the handlers set in AfterInit.
        TFormLockEvent lock(*this);
        if (mdVyroba.State() != dsEdit && mdVyroba.State() != dsInsert) mdVyroba.Edit();
        const TMesicRok predchozi = PredchoziMesic();
        mdVyroba.FieldByName(QStringLiteral("mesic"))->SetValue(Variant(int(predchozi.Mesic)));
        mdVyroba.FieldByName(QStringLiteral("rok"))->SetValue(Variant(int(predchozi.Rok)));
        mdVyroba.FieldByName(QStringLiteral("KodVyrobny"))->SetValue(Variant(FPrednastavenKodVyrobny));
        // The handler of KodVyrobny is silent under the lock, so the plant has to be loaded
        // explicitly.
        nactiVyrobnu();
        mdVyroba.Post();
    }
    // The wizard's month and quantities go in as typed: the cumulative values follow.
    if (FPrednastaveni) ZapsatPrednastaveni(mdVyroba, *FPrednastaveni);
}

void TfVyrobaEdit::TableToMD()
{
    TfFormUrEdit::TableToMD();
    TFormLockEvent lock(*this);
    // A loaded record raises no reaction to its plant code under the lock, yet the frame and the
    // bonus mode still have to match it.
    nactiVyrobnu();
}

void TfVyrobaEdit::SetEnabledControls()
{
    TfFormUrEdit::SetEnabledControls();
    // The base class and the frame set their states first; the read-only settings below come last
    // so that neither can undo them.
    frmVyroba->SetEnabledControls();
    // Neither the plant nor the invoice can be changed here.
    elsVyrobna->SetReadOnly(true);
    SetReadOnlyLook(elsVyrobna, true, false);
    editFak->SetReadOnly(true);
    SetReadOnlyLook(editFak, true, false);
}

bool TfVyrobaEdit::ValidateData(bool zobrazitInfoWarn)
{
    // Posts a pending edit first, so that the checks below read the finished record.
    if (mdVyroba.State() == dsEdit || mdVyroba.State() == dsInsert) mdVyroba.Post();
    TValidateMsg &msg = ValidateMsg();
    if (mdVyroba.FieldByName(QStringLiteral("KodVyrobny"))->AsString().isEmpty())
        msg.AddValidateMsg(tvmError, QStringLiteral("Zadejte výrobnu"));
    KontrolaMesicRok(mdVyroba, msg);
    // Uses the bonus mode of the plant loaded last by nactiVyrobnu.
    KontrolaDodavky(mdVyroba, FZelenyBonus, msg);
    if (frmVyroba->DuplicitniVyrobaMesic())
        msg.AddValidateMsg(tvmError, QStringLiteral("Na tento měsíc již existuje zapsaná výroba pro výrobnu \"%1\"")
                                         .arg(mdVyroba.FieldByName(QStringLiteral("KodVyrobny"))->AsString()));
    // The messages added above are already collected when the base class takes over, so its result
    // can take them into account.
    return TfFormUrEdit::ValidateData(zobrazitInfoWarn);
}

bool TfVyrobaEdit::DataSave(bool, bool)
{
    // The question whether to save is asked also after the save button.
    const bool ulozeno = TfFormUrEdit::DataSave(false, true);
    // Runs after a successful save alone. The wizard's own result is dropped: closing it in
    // whatever way does not change the fact that the record was saved.
    if (ulozeno) TfUkonceniVyroby::Konec(*this, feTisk);
    return ulozeno;
}

void TfVyrobaEdit::editFakButtonClick()
{
    const QString cFak = mdVyroba.FieldByName(QStringLiteral("cFak"))->AsString();
    if (cFak.isEmpty())
        RaiseError(QStringLiteral("<b>Fakturu nelze přidělit dodatečně.</b><br>Zadejte novou fakturu v seznamu faktur. "
                                  "Výroba se vám do faktury automaticky přiřadí"));
    auto fak = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), FPripojeni);
    // The record holds the invoice number, while the form opens by id, so the invoice is first
    // looked up by its number.
    fak->Load(-1, Format(QStringLiteral("cislo=%s"), {QuotedStr(cFak)}));
    if (fak->Id() < 1) RaiseError(QStringLiteral("Faktura neexistuje"));
    TFormUrEditOpen args;
    args.Id = fak->Id();
    args.Style = fsShowModal;
    args.Pripojeni = FPripojeni;
    TfFormUrEdit::OpenForm<TfFakVydEdit>(args);
}
