#pragma once
// The dialog "Nastavení tisku seznamu": which columns a printed list shows,
// its name and heading, the company line, sums, landscape and coloured
// captions; with a detail table also that table's columns.

#include "uFormMX.h"
#include "uTiskUrSeznSpol.h"
#include "uUrPripojeni.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TColumnsEditMX;

class TfTiskUrSeznNas : public TFormMX {
public:
    explicit TfTiskUrSeznNas(QWidget *parent = nullptr);

    // Edits the settings; true when the user confirmed (the settings then
    // hold the answers when anything was changed). id: the settings row, for
    // the name check.
    static bool OpenTiskUrSeznNas(int id, TTiskSeznNas &tiskSeznNas, const TPripojeni &pripojeni,
                                  TTiskSeznOptions options);

    void DataToMD(const TTiskSeznNas &tiskSeznNas);
    void MdToData(TTiskSeznNas &tiskSeznNas) const;
    bool DataChanged() const { return FDataChanged; }

    QTabWidget *pcNastaveni;
    QWidget *tsZakladni;
    QWidget *tsDetail;
    QGroupBox *gbVyberSloupcu;
    TColumnsEditMX *ColumnsEditMX;
    QGroupBox *gbDetail;
    TColumnsEditMX *FColumnsEditMXDetail;
    TColumnsEditMX *ColumnsEditMXTabulka;
    QLineEdit *editNazev;
    QLineEdit *editNadpis;
    QCheckBox *cbTiskFirma;
    QCheckBox *cbTiskSoucty;
    QCheckBox *cbNaSirku;
    QCheckBox *cbPodbarvitTitulek;
    QPushButton *BtnOK;
    QPushButton *BtnZrusit;

private:
    void ok();

    TTiskSeznNas *FTiskSeznNas = nullptr;
    int FId = 0;
    bool FKontrolaNazvu = false;
    TPripojeni FPripojeni;
    bool FDataChanged = false;
    int FLockEvent = 0;
};
