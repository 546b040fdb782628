#pragma once
// After a production record or an invoice is saved: one page offering the
// prints that belong to the billing (the invoice, the monthly production or
// OTE statement, the consumption statement, the quarterly report), each with
// its copies, print and preview buttons.

#include "uPvrPruvodce.h"

#include <functional>

class QLabel;
class QPushButton;
class TfFormUrEdit;
class TfrmBtnTisk;

enum TFazeVyroba { feTisk, feKonec };

// What the page prints: which print and how (1 print, 2 preview, 3 the
// print question: the user chooses the output).
enum class TTiskUkonceni { Faktura, MesicniVykaz, VykazSpotreba, CtvrtletniVykaz };
struct TTiskUkonceniArgs {
    TTiskUkonceni Tisk;
    int Vystup = 1;      // 1 print, 2 preview, 3 the print question
    int Kopie = 1;
    int Id = -1;         // the record printed
    bool Faktura = false; // the record is an invoice
    bool VykazOTE = false;
    QString KodVyrobny;
    int Mesic = 0, Rok = 0;
};

class TfUkonceniVyroby : public TfPvrPruvodce {
public:
    explicit TfUkonceniVyroby(TfFormUrEdit &editForm);
    ~TfUkonceniVyroby() override;

    // Runs the wizard modally over the hidden edit form; the edit form is
    // shown again in every case. The modal result.
    static int Konec(TfFormUrEdit &editForm, TFazeVyroba faze);

    void SetFaze(int indexAktual, int indexNext, bool aNext) override;
    QString ClassName() const override { return QStringLiteral("TfUkonceniVyroby"); }

    // Where the prints go; the product's print classes install it. While it
    // is empty, a print button says that the print is not available.
    static std::function<void(const TTiskUkonceniArgs &)> &Tiskarna();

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
