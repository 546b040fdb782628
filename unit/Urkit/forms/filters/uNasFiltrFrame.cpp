/*
 * Edits a list's default filter setting, which is kept as one string in a field. Init unpacks the
 * string into the type, the number of days and the filter code, and GetDefFiltrStr packs the
 * controls back. The code here does not write the field itself: a change by the user switches its
 * dataset from browse to edit and calls the owner's callback. FLockEvent keeps changes made by the
 * code from passing for the user's.
 */
#include "uNasFiltrFrame.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "Field.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uCisSpecialFiltr.h"
#include "uFiltrClass.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

TfNasFiltrFrame::TfNasFiltrFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fNasFiltrFrame"));
    auto *form = new QFormLayout(this);
    labEvidence = new QLabel(this);
    labEvidence->setObjectName(QStringLiteral("labEvidence"));
    comboTyp = new QComboBox(this);
    comboTyp->setObjectName(QStringLiteral("comboTyp"));
    editDniZpet = new QSpinBox(this);
    editDniZpet->setObjectName(QStringLiteral("editDniZpet"));
    editDniZpet->setRange(0, 100000);
    auto *kod = new QWidget(this);
    auto *h = new QHBoxLayout(kod);
    h->setContentsMargins(0, 0, 0, 0);
    editKodFiltru = new QLineEdit(kod);
    editKodFiltru->setObjectName(QStringLiteral("editKodFiltru"));
    btnKodFiltru = new QToolButton(kod);
    btnKodFiltru->setObjectName(QStringLiteral("btnKodFiltru"));
    btnKodFiltru->setText(QStringLiteral("…"));
    h->addWidget(editKodFiltru, 1);
    h->addWidget(btnKodFiltru);
    form->addRow(labEvidence);
    form->addRow(QStringLiteral("Výchozí filtr:"), comboTyp);
    form->addRow(QStringLiteral("Dní zpět:"), editDniZpet);
    form->addRow(QStringLiteral("Kód filtru:"), kod);

    // ZmenaTyp runs first, so the callback already sees the days and code adjusted to the new
    // type.
    connect(comboTyp, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (FLockEvent) return;
        ZmenaTyp();
        changed(comboTyp, false);
    }));
    connect(editDniZpet, &QSpinBox::valueChanged, this, Guarded([this] { changed(editDniZpet, true); }));
    connect(editKodFiltru, &QLineEdit::textChanged, this, Guarded([this] { changed(editKodFiltru, true); }));
    connect(btnKodFiltru, &QToolButton::clicked, this, Guarded([this] {
        try {
            VyberKod();
        } catch (...) {
            HandleBoundaryException(std::current_exception());
        }
    }));
}

// Locked throughout, so filling the controls neither starts an edit nor calls onChange. The field
// and filter pointers are kept for later and may be null: without a field an empty string is
// unpacked, without a filter the code cannot be picked from a list.
void TfNasFiltrFrame::Init(Field *field, TFiltr *filtr, bool quickFiltrEnabled, std::function<void()> onChange)
{
    FLockEvent = true;
    FParsys = field;
    FFiltr = filtr;
    FOnChange = std::move(onChange);
    comboTyp->clear();
    // The item data is the number of the TDefFiltr value, which ZmenaTyp and GetDefFiltrStr
    // convert back; the index would not do, because the second item may be absent.
    comboTyp->addItem(QStringLiteral("Žádný"), QStringLiteral("0"));
    if (quickFiltrEnabled) comboTyp->addItem(QStringLiteral("Omezit na počet dní"), QStringLiteral("1"));
    comboTyp->addItem(QStringLiteral("Vybrat filtr"), QStringLiteral("2"));
    const TDefFiltrRec rec = StrToDefFiltrRec(field ? field->AsString() : QString());
    // A stored type that is not offered, such as 1 when quickFiltrEnabled is False, gives -1 from
    // findData and falls back to "Žádný".
    comboTyp->setCurrentIndex(std::max(0, comboTyp->findData(QString::number(rec.DefFiltr))));
    editDniZpet->setValue(rec.DniZpet);
    editKodFiltru->setText(rec.KodFiltru);
    labEvidence->setText(filtr && !filtr->NazevEvidence().isEmpty() ? filtr->NazevEvidence() + QLatin1Char(':')
                                                                     : QString());
    labEvidence->setVisible(!labEvidence->text().isEmpty());
    ZmenaTyp();
    FLockEvent = false;
}

// Opens only the control that belongs to the chosen type and resets the other one: the day type
// clears the code, the code type sets the days to 0.
void TfNasFiltrFrame::ZmenaTyp()
{
    const int typ = comboTyp->currentData().toInt();
    editDniZpet->setReadOnly(true);
    editKodFiltru->setReadOnly(true);
    btnKodFiltru->setEnabled(false);
    // The previous lock is put back rather than simply released, because Init calls this while it
    // holds the lock itself.
    const bool locked = FLockEvent;
    FLockEvent = true;
    if (typ == tnfQuick) {
        editDniZpet->setReadOnly(false);
        editKodFiltru->clear();
    } else if (typ == tnfKod) {
        editKodFiltru->setReadOnly(false);
        btnKodFiltru->setEnabled(FFiltr != nullptr);
        editDniZpet->setValue(0);
    }
    FLockEvent = locked;
    if (!FLockEvent && FParsys && FParsys->GetDataSet() && FParsys->GetDataSet()->State() == dsBrowse)
        FParsys->GetDataSet()->Edit();
}

void TfNasFiltrFrame::changed(QWidget *at, bool hint)
{
    if (FLockEvent) return;
    // Editing starts before the callback, so the owner can write to the field in it. A dataset in
    // any state other than browse is left as it is.
    if (FParsys && FParsys->GetDataSet() && FParsys->GetDataSet()->State() == dsBrowse) FParsys->GetDataSet()->Edit();
    if (FOnChange) FOnChange();
    // The hint is for the days and the code, not the type, and FHintShown keeps it from returning
    // at every keystroke.
    if (hint && !FHintShown && window()->isVisible()) {
        FHintShown = true;
        ShowBalloonHint(window(), at, QStringLiteral("Změna se projeví po znovuotevření seznamu"), TBalloonIcon::Info,
                        QString(), 5000, 300);
    }
}

void TfNasFiltrFrame::VyberKod()
{
    if (!FFiltr) return;
    QString kod = editKodFiltru->text();
    // Setting the text fires textChanged, so a picked code goes through changed just like a typed
    // one.
    if (TfCisSpecialFiltr::VyberKodFiltru(kod, FFiltr->Pripojeni(), nullptr, *FFiltr, window()))
        editKodFiltru->setText(kod);
}

// Stores only the part that the type uses; for "Žádný" neither days nor code is taken over. A code
// type with a blank code raises a warning instead of returning a string, so the caller must expect
// an exception.
QString TfNasFiltrFrame::GetDefFiltrStr() const
{
    TDefFiltrRec rec;
    rec.DefFiltr = static_cast<TDefFiltr>(comboTyp->currentData().toInt());
    if (rec.DefFiltr == tnfQuick) rec.DniZpet = editDniZpet->value();
    if (rec.DefFiltr == tnfKod) {
        rec.KodFiltru = editKodFiltru->text().trimmed();
        if (rec.KodFiltru.isEmpty()) {
            QString msg = QStringLiteral("Není definovaný kód filtru.");
            // The label carries a colon added by Init; "Faktury:" is reported as "Evidence:
            // Faktury".
            if (!labEvidence->text().isEmpty())
                msg += QStringLiteral(" ") + QStringLiteral("Evidence: ") +
                       QString(labEvidence->text()).remove(QLatin1Char(':'));
            RaiseError(msg, MB_ICONWARNING);
        }
    }
    return DefFiltrRecToStr(rec);
}
