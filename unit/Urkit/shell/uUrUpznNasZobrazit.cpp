/*
 * Shows a notification option as a check box, copies it from and to the settings object, and
 * reports a change through OnChange unless locked.
 */
#include "uUrUpznNasZobrazit.h"

#include "SignalGuard.h"
#include "uUrUpzn.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfrmUrUpznNasZobrazit::TfrmUrUpznNasZobrazit(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmUrUpznNasZobrazit"));
    chbListovaniEvidence = new QCheckBox(TZobrazitUpozorneni::GetListovaniEvidenceCaption(), this);
    chbListovaniEvidence->setObjectName(QStringLiteral("chbListovaniEvidence"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(chbListovaniEvidence);
    connect(chbListovaniEvidence, &QCheckBox::toggled, this, Guarded([this] { changed(); }));
}

void TfrmUrUpznNasZobrazit::DataToForm(const TZobrazitUpozorneni &settings)
{
    // The previous lock is put back rather than cleared, so a frame its owner had locked before
    // the call stays locked after it.
    const bool lock = LockEvent;
    LockEvent = true;
    chbListovaniEvidence->setChecked(settings.ListovaniEvidence);
    LockEvent = lock;
}

void TfrmUrUpznNasZobrazit::FormToData(TZobrazitUpozorneni &settings) const
{
    settings.ListovaniEvidence = chbListovaniEvidence->isChecked();
}

void TfrmUrUpznNasZobrazit::changed()
{
    // Calling an empty std::function throws, so an unset OnChange is skipped.
    if (!LockEvent && OnChange) OnChange();
}
