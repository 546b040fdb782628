#pragma once
// The picture gallery of attached documents: shows the current row's picture
// and moves to the previous or next row that is a picture.

#include "uFormMX.h"
#include "uUrPripojeni.h"

class DataSet;
class QLabel;
class QPushButton;
class TPripojenyDokClass;

class TfGalerie : public TFormMX {
public:
    TfGalerie(const TPripojenyDokClass &cls, DataSet &zdroj, const TPripojeni &pripojeni, QWidget *parent = nullptr);

    // Requires a non-empty dataset whose current row is a picture; shows it modally.
    static void Zobraz(const TPripojenyDokClass &cls, DataSet &dataSet, const TPripojeni &pripojeni);

    // Loads the current row's picture.
    void ZobrazAktualni();
    void btnDalsiClick();
    void btnPredchoziClick();

    QLabel *IObrazek = nullptr;
    QLabel *labNazevSouboru = nullptr;
    QLabel *LErr = nullptr;
    QPushButton *btnPredchozi = nullptr;
    QPushButton *btnDalsi = nullptr;

private:
    void posun(bool dopredu);
    bool jeObrazek() const;

    const TPripojenyDokClass &FZaznamClass;
    DataSet &FZdroj; // not owned
    TPripojeni FPripojeni;
};
