#pragma once
// The question asked before a print: on the printer (copies, which
// printer), as a preview, as an export in one of the nine formats, in the
// designer, by e-mail, or as an editable result. The user's last answers
// live in section "TiskDotaz" of the user's INI file.

#include "uFormMX.h"
#include "uPrintUrServices.h"
#include "uTiskMX.h"

#include <QFlags>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum TNasTiskDotaz {
    ntdNull = 0,
    ntdPovolitNahled = 1,   // "Náhled" is enabled
    ntdPovolitNavrh = 2,    // "Návrh" is visible
    ntdPovolitUpravu = 4,   // "Upravit výslednou sestavu" is enabled
    ntdNePovolitExport = 8, // "Export" is disabled
    ntdPovolitEmail = 16,   // "Odeslat e-mailem" is enabled
};
Q_DECLARE_FLAGS(TNasTiskDotazSet, TNasTiskDotaz)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNasTiskDotazSet)

// The printers the dialogs offer: those of the print services
// (TPrintUrServices::Tiskarny), the system's while it is empty.
TTiskarny DejTiskarny();
// The system's installed printers, its default one current.
TTiskarny SystemoveTiskarny();

// The saved answers; defaults 1 (print), printer 0, one copy.
void ReadNasTiskDotaz(const QString &iniFile, TTypTisk &typTisk, int &printerIndex, int &pocetKopii);
// Writes the mode unless it is ttPrepare, the copies always and the
// printer only when it is 0 or more.
void WriteNasTiskDotaz(const QString &iniFile, TTypTisk typTisk, int printerIndex, int pocetKopii);
// The printer the user chose last in the print dialog (its index in
// DejTiskarny); -1 when none is stored or it is no longer installed.
int NasTiskDotazTiskarna(const QString &iniFile);

class TfTiskDotaz : public TFormMX {
public:
    explicit TfTiskDotaz(QWidget *parent = nullptr);

    // Sets the choices up from the options and the preset answers.
    void Nastavit(TTypTisk typTisk, int pocetKopii, int printerIndex, TNasTiskDotazSet nastaveni);
    // The current choice; ttNull when nothing is selected.
    TTypTisk TypTisk() const;
    // The copies edit's value, 0 when empty.
    int PocetKopii() const;
    // The printer the combo shows: its index among the printers, the current
    // printer for a name not found, -1 without printers.
    int PrinterIndex() const;

    QGroupBox *gbZpusob;
    QRadioButton *rbTiskDokl;
    QRadioButton *rbNahled;
    QRadioButton *rbExportDokl;
    QComboBox *cbExport;
    QRadioButton *rbNavrh;
    QRadioButton *rbEmail;
    QRadioButton *rbDesignPreview;
    QLabel *lblPocetKopii;
    QLineEdit *editPocetKopiiDokl;
    QLabel *lblTiskarna;
    QComboBox *cbPrintersDokl;
    QPushButton *BtnOK;
    QPushButton *BtnZavrit;

protected:
    // Where descendants put their own groups, above the buttons.
    QWidget *panelNastaveni;
    // Enter prints (the default button "OK") from every control that does not use it itself.
    bool KeyDown(QKeyEvent *e) override;

private:
    void radioClick();
    void ok();

    TTiskarny FTiskarny;
    int FPocetKopii = 0;
    TNasTiskDotazSet FNasTiskDotazSet;
};
