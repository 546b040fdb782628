#pragma once
// After a production record or an invoice is saved: one page offering the
// prints that belong to the billing (the invoice, the monthly production or
// OTE statement, the consumption statement, the quarterly report), each with
// its copies, print and preview buttons.

#include "PvrScreensServices.h"
#include "uPvrPruvodce.h"

class QLabel;
class QPushButton;
class TfFormUrEdit;
class TfrmBtnTisk;

enum TFazeVyroba { feTisk, feKonec };

class TfUkonceniVyroby : public TfPvrPruvodce {
public:
    explicit TfUkonceniVyroby(TfFormUrEdit &editForm);
    ~TfUkonceniVyroby() override;

    // Runs the wizard modally over the hidden edit form; the edit form is
    // shown again in every case. The modal result.
    static int Konec(TfFormUrEdit &editForm, TFazeVyroba faze);

    void SetFaze(int indexAktual, int indexNext, bool aNext) override;
    QString ClassName() const override { return QStringLiteral("TfUkonceniVyroby"); }

    TfrmBtnTisk *frmBtnTiskFak = nullptr;
    TfrmBtnTisk *frmBtnTiskMesicniVykaz = nullptr;
    TfrmBtnTisk *frmBtnTisk1 = nullptr;
    TfrmBtnTisk *frmBtnTiskCtvrtletniVykaz = nullptr;
    QLabel *lblCEZ = nullptr;
    QPushButton *btnZavrit = nullptr;

protected:
    int GetFazeImageIndex(int faze) const override { return faze == feTisk ? 7 : 9; }
    void AfterShowInit() override;

private:
    void tisk(TTiskUkonceni co, int vystup, const TfrmBtnTisk &frame);

    TfFormUrEdit &FfFormUrEdit;
    TTiskUkonceniArgs FZaznam;
};
