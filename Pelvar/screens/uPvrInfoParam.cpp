/*
 * Builds the two product rows of the parameter dialog, plant and electricity price, and runs the
 * dialog over a caller's parameters. GetParams is the way in: it makes the form, lets nastav hide
 * the rows that were not asked for, fills the fields, and writes the parameters back only after
 * confirmation. Kontrola tests only the rows that FParams, stored by nastav, says are shown.
 */
#include "uPvrInfoParam.h"

#include "AppUtilsMX.h"
#include "DBDateEdit.h"
#include "DBNumberEdit.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uVyberVyrobny.h"

#include <QBoxLayout>
#include <QLabel>

TfPvrInfoParam::TfPvrInfoParam(QWidget *parent) : TfUrInfoParam(parent)
{
    setObjectName(QStringLiteral("fPvrInfoParam"));
    auto *layout = new QVBoxLayout(panelVlastnosti);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    elsVyrobna = NovyVyberVyrobny();
    panelVyrobna = Radek(panelVlastnosti, "panelVyrobna", QStringLiteral("Výrobna:"), elsVyrobna);
    layout->addWidget(panelVyrobna);

    edCenaSpotreba = new DBNumberEdit;
    edCenaSpotreba->setObjectName(QStringLiteral("edCenaSpotreba"));
    panelCenaSpotreba =
        Radek(panelVlastnosti, "panelCenaSpotreba", QStringLiteral("Sazba za spotřebu:"), edCenaSpotreba);
    panelCenaSpotreba->layout()->addWidget(new QLabel(QStringLiteral("Kč/kWh"), panelCenaSpotreba));
    layout->addWidget(panelCenaSpotreba);
    // The height starts with both rows counted in, because skryt later subtracts the height of
    // each row it hides.
    resize(width(), sizeHint().height());
}

void TfPvrInfoParam::skryt(QWidget *panel)
{
    // A hidden row has already given up its height, so a second call must not subtract it again.
    if (panel->isHidden()) return;
    const int vyska = panel->sizeHint().height();
    panel->setVisible(false);
    // Hiding a 30-pixel row in a 300-pixel dialog gives 270, unless the minimum size hint is
    // larger.
    resize(width(), std::max(minimumSizeHint().height(), height() - vyska));
}

void TfPvrInfoParam::nastav(const TNastaveniParams &nastaveni)
{
    FParams = nastaveni;
    skryt(panelRozsah);
    skryt(panelRozepsani);
    SetTypVelicinyAnalyzy(nastaveni.TypVeliciny);
    if (!nastaveni.Zobrazeni.testFlag(vpVyrobna)) skryt(panelVyrobna);
    if (!nastaveni.Zobrazeni.testFlag(vpCenaSpotreba)) skryt(panelCenaSpotreba);
}

QString TfPvrInfoParam::KodVyrobny() const
{
    return VarToStr(elsVyrobna->KeyValue()).trimmed();
}

Currency TfPvrInfoParam::CenaSpotreba() const
{
    const Variant v = edCenaSpotreba->Value();
    return v.isClear() ? Currency() : v.toCurrency();
}

bool TfPvrInfoParam::Kontrola()
{
    bool ok = TfUrInfoParam::Kontrola();
    // Tested even when the base's check has failed, while the price check below is skipped once ok
    // is false.
    if (FParams.Zobrazeni.testFlag(vpVyrobna) && KodVyrobny().isEmpty()) {
        MsgBox(QStringLiteral("Zadejte kód výrobny."), MB_ICONWARNING);
        ok = false;
    }
    // A price that is no number is refused, never taken as none.
    if (const QString chyba = edCenaSpotreba->TextError();
        ok && FParams.Zobrazeni.testFlag(vpCenaSpotreba) && !chyba.isEmpty()) {
        MsgBox(chyba, MB_ICONWARNING);
        edCenaSpotreba->setFocus();
        ok = false;
    }
    return ok;
}

bool TfPvrInfoParam::GetParams(TInfoParamsPvr &params, const TNastaveniParams &nastaveni)
{
    TfPvrInfoParam form;
    form.nastav(nastaveni);
    form.SetObdobi(params.Obdobi);
    form.deDatum->SetValue(Variant(params.Datum));
    form.elsVyrobna->SetKeyValue(params.KodVyrobny.isEmpty() ? Variant() : Variant(params.KodVyrobny));
    form.edCenaSpotreba->SetValue(Variant(FormatCurr(QStringLiteral(",0.00"), params.CenaSpotreba)));
    // Nothing is written to params before this point, so a dialog that is not confirmed leaves the
    // caller's values as they were.
    if (form.ShowModal() != QDialog::Accepted || !form.Res()) return false;
    // Only the time value that belongs to the quantity type is replaced; the other keeps what the
    // caller passed.
    if (nastaveni.TypVeliciny == tvaStavova)
        params.Datum = form.deDatum->Value().toDateTime();
    else if (nastaveni.TypVeliciny == tvaTokova)
        params.Obdobi = form.FObdobi;
    // Read back even when the rows are hidden; the fields then return what was set above.
    params.KodVyrobny = form.KodVyrobny();
    params.CenaSpotreba = form.CenaSpotreba();
    return true;
}
