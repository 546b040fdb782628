/*
 * Shows the closing page of a billing, from which the invoice and the statements of the edit
 * form's record are printed. The constructor builds the page and copies the record's identity into
 * FZaznam, and AfterShowInit then enables the frames that apply to it. A frame's button calls
 * tisk, which completes a copy of FZaznam and hands it to the installed TiskUkonceni service.
 * Konec runs the whole wizard over an edit form.
 */
#include "uUkonceniVyroby.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "Field.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uFormUrEdit.h"
#include "uFrmBtnTisk.h"
#include "uPvrClass.h"
#include "uTiskDotaz.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Makes one print question with its preset number of copies. The two hidden buttons have no
// handler here; only print and preview are connected.
TfrmBtnTisk *novyFrame(QWidget *parent, const char *name, const char *caption, int kopie)
{
    auto *f = new TfrmBtnTisk(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->GPTisk->setTitle(QString::fromUtf8(caption));
    f->editPocet->setText(QString::number(kopie));
    f->btnNetisk->setVisible(false);
    f->BtnEmail->setVisible(false);
    return f;
}
} // namespace

TfUkonceniVyroby::TfUkonceniVyroby(TfFormUrEdit &editForm) : FfFormUrEdit(editForm)
{
    setObjectName(QStringLiteral("fUkonceniVyroby"));
    setWindowTitle(QStringLiteral("Ukončení vyúčtování"));
    SetFazeStr({QStringLiteral("Tisk"), QString()});
    // Hides the whole bar that holds the back button; the page has its own "Zavřít" instead.
    btnPrior->parentWidget()->setVisible(false);

    auto *TSTisk = new QWidget(PGFaze);
    TSTisk->setObjectName(QStringLiteral("TSTisk"));
    auto *l = new QVBoxLayout(TSTisk);
    frmBtnTiskFak = novyFrame(TSTisk, "frmBtnTiskFak", "Chcete vytisknout Fakturu ?", 2);
    frmBtnTiskMesicniVykaz =
        novyFrame(TSTisk, "frmBtnTiskMesicniVykaz", "Chcete vytisknout měsíční výkaz o výrobě ?", 1);
    frmBtnTisk1 = novyFrame(TSTisk, "frmBtnTisk1", "Chcete vytisknout měsíční výkaz o spotřebě ?", 1);
    frmBtnTiskCtvrtletniVykaz =
        novyFrame(TSTisk, "frmBtnTiskCtvrtletniVykaz", "Chcete vytisknout čtvrtletní výkaz ?", 2);
    l->addWidget(frmBtnTiskFak);
    l->addWidget(frmBtnTiskMesicniVykaz);
    auto *spotreba = new QHBoxLayout;
    spotreba->addWidget(frmBtnTisk1, 1);
    lblCEZ = new QLabel(QStringLiteral("Vyžaduje ČEZ\u00A0distribuce"), TSTisk);
    lblCEZ->setObjectName(QStringLiteral("lblCEZ"));
    spotreba->addWidget(lblCEZ);
    l->addLayout(spotreba);
    l->addWidget(frmBtnTiskCtvrtletniVykaz);
    l->addStretch();
    btnZavrit = new QPushButton(QStringLiteral("Zavřít"), TSTisk);
    btnZavrit->setObjectName(QStringLiteral("btnZavrit"));
    l->addWidget(btnZavrit, 0, Qt::AlignRight);
    // Pages are added in the order of the phases. The empty second one only gives feKonec its
    // place, as SetFaze closes the wizard instead of turning to it.
    PGFaze->addWidget(TSTisk);
    PGFaze->addWidget(new QWidget(PGFaze)); // feKonec

    const struct {
        TfrmBtnTisk *frame;
        TTiskUkonceni co;
    } frames[] = {{frmBtnTiskFak, TTiskUkonceni::Faktura},
                  {frmBtnTiskMesicniVykaz, TTiskUkonceni::MesicniVykaz},
                  {frmBtnTisk1, TTiskUkonceni::VykazSpotreba},
                  {frmBtnTiskCtvrtletniVykaz, TTiskUkonceni::CtvrtletniVykaz}};
    for (const auto &f : frames) {
        TfrmBtnTisk *frame = f.frame;
        const TTiskUkonceni co = f.co;
        // The frame and the document kind are captured by value, because the loop's variables are
        // gone when a button is clicked. The numbers 1 and 2 are the Vystup values for print and
        // preview.
        frame->OnTisk = [this, frame, co] { RunGuarded([=, this] { tisk(co, 1, *frame); }); };
        frame->OnNahled = [this, frame, co] { RunGuarded([=, this] { tisk(co, 2, *frame); }); };
    }
    QObject::connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] { NextFaze(); }));

    // What is printed: the saved record.
    const DataSet *md = editForm.Master();
    const TZaznamBase *zaznam = editForm.Zaznam();
    // Copied once, so later changes in the edit form do not reach the prints; the record must be
    // saved before the wizard is made.
    FZaznam.Id = editForm.ID();
    FZaznam.Faktura = zaznam && zaznam->Class().InheritsFrom(TFakVydClass::Instance());
    if (md) {
        FZaznam.KodVyrobny = md->FieldByName(QStringLiteral("KodVyrobny"))->AsString();
        // A month that is empty or not a number becomes 0, which the prints treat as no single
        // month.
        FZaznam.Mesic = VarToIntDef(md->FieldByName(QStringLiteral("mesic"))->Value(), 0);
        FZaznam.Rok = VarToIntDef(md->FieldByName(QStringLiteral("rok"))->Value(), 0);
    }
    // The cast is unchecked: the wizard may be opened only for records whose class derives from
    // TVyrobaBaseClass.
    if (zaznam) FZaznam.VykazOTE = static_cast<const TVyrobaBaseClass &>(zaznam->Class()).MaVykazOTE(FZaznam.Id);
    resize(560, 480);
}

TfUkonceniVyroby::~TfUkonceniVyroby() = default;

int TfUkonceniVyroby::Konec(TfFormUrEdit &editForm, TFazeVyroba faze)
{
    TfUkonceniVyroby wizard(editForm);
    wizard.FEscAsEnter = true;
    // A modal edit form stays: hiding it would end its modal loop.
    const bool videt = editForm.isVisible() && !editForm.isModal();
    if (videt) editForm.hide();
    // Brings the edit form back on every way out, an exception included. Being declared after the
    // wizard, the guard runs before the wizard is destroyed.
    const auto ukazat = qScopeGuard([&editForm, videt] {
        if (videt) editForm.show();
    });
    wizard.GotoFaze(faze);
    // The page's settings do not wait for the first show: a print may come at once.
    wizard.AfterShowInit();
    return wizard.ShowModal();
}

void TfUkonceniVyroby::AfterShowInit()
{
    // Konec calls this ahead of the show, so a further call must not repeat the set-up.
    if (Inicializovano()) return;
    TfPvrPruvodce::AfterShowInit();
    frmBtnTiskFak->SetEnabledFrame(FZaznam.Faktura);
    // The last month of a quarter, or 0: an invoice over a longer period.
    frmBtnTiskCtvrtletniVykaz->SetEnabledFrame(FZaznam.Mesic % 3 == 0);
    // The OTE statement takes the place of the production one: only the title changes, the request
    // stays MesicniVykaz. The consumption statement is not offered then.
    if (FZaznam.VykazOTE) {
        frmBtnTiskMesicniVykaz->GPTisk->setTitle(QStringLiteral("Chcete vytisknout výkaz OTE?"));
        frmBtnTisk1->SetEnabledFrame(false);
    }
}

void TfUkonceniVyroby::SetFaze(int indexAktual, int indexNext, bool aNext)
{
    // Reaching the last phase confirms the dialog. The base is not called, so the empty page never
    // appears.
    if (indexNext == feKonec) {
        SetRes(true);
        accept();
        return;
    }
    TfPvrPruvodce::SetFaze(indexAktual, indexNext, aNext);
}

void TfUkonceniVyroby::tisk(TTiskUkonceni co, int vystup, const TfrmBtnTisk &frame)
{
    const auto &tiskarna = PvrScreensServices().TiskUkonceni;
    if (!tiskarna) RaiseError(QStringLiteral("Tisk není v této instalaci k dispozici."));
    // Works on a copy, so that FZaznam stays unchanged for the next button.
    TTiskUkonceniArgs args = FZaznam;
    args.Tisk = co;
    // With no printer installed "Tisknout" shows the preview, as the print
    // question preselects it then: from there the print can still be
    // exported or printed into a file.
    if (vystup == 1 && DejTiskarny().Nazvy.isEmpty()) vystup = 2;
    // Set only after the switch to preview above, so the service gets the output really used.
    args.Vystup = vystup;
    // Read at the click, so a number the user has changed on the frame counts.
    args.Kopie = frame.PocetKopii();
    tiskarna(args);
}
