#pragma once
// The parameter dialog of the product's evaluations: the period (or the
// date) of the analyses' dialog without its scope and breakdown, and on
// request the plant and the price of consumed electricity.

#include "uInfoParamsPvr.h"
#include "uUrInfoParam.h"

class DBNumberEdit;
class TDBEls;

class TfPvrInfoParam : public TfUrInfoParam {
public:
    explicit TfPvrInfoParam(QWidget *parent = nullptr);

    QWidget *panelVyrobna;
    TDBEls *elsVyrobna;
    QWidget *panelCenaSpotreba;
    DBNumberEdit *edCenaSpotreba;

    TNastaveniParams FParams;

    // The base's checks, and a plant code when the plant is asked.
    bool Kontrola() override;
    // Shows the dialog over the parameters; confirmed, they are replaced
    // by what was entered. True when confirmed.
    static bool GetParams(TInfoParamsPvr &params, const TNastaveniParams &nastaveni);

    QString KodVyrobny() const;
    Currency CenaSpotreba() const;

private:
    void nastav(const TNastaveniParams &nastaveni);
    void skryt(QWidget *panel);
};
