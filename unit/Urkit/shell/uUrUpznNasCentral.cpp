/*
 * Edits the central notification settings of one record class in a modal dialog. The constructor
 * builds the controls, loads the class's settings into an object the form owns and fills the
 * controls from it; a user's change after that enables OK. OK reads the controls back into the
 * same object and hands it to the class, while Storno rejects the dialog and stores nothing. A
 * lock held during the filling keeps it from counting as a change.
 */
#include "uUrUpznNasCentral.h"

#include "DialogService.h"
#include "FormPieces.h"
#include "SignalGuard.h"
#include "uUrClass.h"
#include "uUrUpzn.h"
#include "uUrUpznNasZobrazit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The class is kept by reference, so it must outlive the form. It also creates the settings
// object, which the form then owns.
TfUrUpznNasCentral::TfUrUpznNasCentral(const TZaznamClass &zaznamClass, QWidget *parent)
    : TFormMX(parent), FZaznamBaseClass(zaznamClass), FUpznNasCentral(zaznamClass.CreateUpznNasCentral())
{
    setObjectName(QStringLiteral("fUrUpznNasCentral"));
    setWindowTitle(QStringLiteral("Centrální nastavení upozorňovacích textů"));

    auto *gbVelikost = new QGroupBox(QStringLiteral("Velikost okna"), this);
    rbVariabilni = new QRadioButton(QStringLiteral("Dle zobrazeného textu"), gbVelikost);
    rbVariabilni->setObjectName(QStringLiteral("rbVariabilni"));
    rbPevna = new QRadioButton(QStringLiteral("Pevná velikost"), gbVelikost);
    rbPevna->setObjectName(QStringLiteral("rbPevna"));
    editWidth = new QSpinBox(gbVelikost);
    editWidth->setObjectName(QStringLiteral("editWidth"));
    // A spin box clamps to its range: a stored width outside the limits is shown as the nearest
    // limit, and OK stores that one.
    editWidth->setRange(TVelikostOkna::MinWidth, TVelikostOkna::MaxWidth);
    editHeight = new QSpinBox(gbVelikost);
    editHeight->setObjectName(QStringLiteral("editHeight"));
    editHeight->setRange(TVelikostOkna::MinHeight, TVelikostOkna::MaxHeight);
    auto *g = new QGridLayout(gbVelikost);
    g->addWidget(rbVariabilni, 0, 0, 1, 4);
    g->addWidget(rbPevna, 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("šířka:"), gbVelikost), 2, 0);
    g->addWidget(editWidth, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("výška:"), gbVelikost), 2, 2);
    g->addWidget(editHeight, 2, 3);

    auto *gbZobrazit = new QGroupBox(QStringLiteral("Zobrazovat upozornění"), this);
    FfrmUrUpznNasZobrazit = new TfrmUrUpznNasZobrazit(gbZobrazit);
    (new QVBoxLayout(gbZobrazit))->addWidget(FfrmUrUpznNasZobrazit);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver =
        AddOkZrusitRow(buttons, this, QStringLiteral("btnOK"), QStringLiteral("btnStorno"), QStringLiteral("Storno"));
    btnOK = zaver.Ok;
    btnStorno = zaver.Zrusit;
    auto *l = new QVBoxLayout(this);
    l->addWidget(gbVelikost);
    l->addWidget(gbZobrazit);
    l->addStretch();
    l->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    // One connection serves both radio buttons: they exclude each other within the group box, so
    // choosing either one toggles rbPevna.
    connect(rbPevna, &QRadioButton::toggled, this, Guarded([this] {
        enableSize();
        setModified();
    }));
    connect(editWidth, &QSpinBox::valueChanged, this, Guarded([this] { setModified(); }));
    connect(editHeight, &QSpinBox::valueChanged, this, Guarded([this] { setModified(); }));
    FfrmUrUpznNasZobrazit->OnChange = [this] { setModified(); };

    // The signals are already connected here, so the filling relies on the lock in DataToForm.
    // Called from a constructor, that is this class's DataToForm, never an override.
    FZaznamBaseClass.GetUpznNasCentral(*FUpznNasCentral);
    DataToForm(*FUpznNasCentral);
    FModified = false;
    btnOK->setEnabled(false);
}

// Defined here because the unique_ptr needs the complete TUpznNasCentral to delete it; the header
// only declares the class.
TfUrUpznNasCentral::~TfUrUpznNasCentral() = default;

bool TfUrUpznNasCentral::Open(const TZaznamClass &zaznamClass, QWidget *parent)
{
    TfUrUpznNasCentral form(zaznamClass, parent);
    const DialogRequest request{QStringLiteral("Form"), form.windowTitle(), QString(),
                                {form.btnOK->text(), form.btnStorno->text()}, 0};
    return Dialogs().exec(form, request) == QDialog::Accepted;
}

void TfUrUpznNasCentral::DataToForm(const TUpznNasCentral &settings)
{
    FLockEvent = true;
    FfrmUrUpznNasZobrazit->LockEvent = true;
    (settings.VelikostOkna.TypVelikostOkna == voPevna ? rbPevna : rbVariabilni)->setChecked(true);
    editWidth->setValue(settings.VelikostOkna.Width);
    editHeight->setValue(settings.VelikostOkna.Height);
    FfrmUrUpznNasZobrazit->DataToForm(*settings.ZobrazitUpozorneni);
    // Called directly, since checking rbVariabilni on a new form does not toggle rbPevna and the
    // size fields would stay enabled.
    enableSize();
    FfrmUrUpznNasZobrazit->LockEvent = false;
    FLockEvent = false;
}

void TfUrUpznNasCentral::FormToData(TUpznNasCentral &settings) const
{
    settings.VelikostOkna.TypVelikostOkna = rbPevna->isChecked() ? voPevna : voVarianbilni;
    // The size is stored for the variable type too, so the numbers are kept when the user returns
    // to a fixed size.
    settings.VelikostOkna.Width = editWidth->value();
    settings.VelikostOkna.Height = editHeight->value();
    FfrmUrUpznNasZobrazit->FormToData(*settings.ZobrazitUpozorneni);
}

void TfUrUpznNasCentral::OKClick()
{
    FormToData(*FUpznNasCentral);
    FZaznamBaseClass.SetUpznNasCentral(*FUpznNasCentral);
    // Last, so that an exception while storing leaves the dialog unaccepted.
    accept();
}

void TfUrUpznNasCentral::setModified()
{
    if (FLockEvent) return;
    FModified = true;
    btnOK->setEnabled(true);
}

void TfUrUpznNasCentral::enableSize()
{
    editWidth->setEnabled(rbPevna->isChecked());
    editHeight->setEnabled(rbPevna->isChecked());
}
