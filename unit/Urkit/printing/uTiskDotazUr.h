#pragma once
// The print question of the framework's lists: the base question plus the
// choice of a user template from the template code list of the print (when
// there is one), with the user's last answers remembered in the user's INI
// file.

#include "uTiskDotaz.h"

#include <utility>
#include <vector>

class QComboBox;
class QToolButton;
class TPrintUr;

// What the question needs of a template code list.
class TCisPrintVolba {
public:
    virtual ~TCisPrintVolba() = default;
    // The print the templates are for (its default printer).
    virtual const TPrintUr *PrintUr() const = 0;
    // The template rows: code and name.
    virtual std::vector<std::pair<QString, QString>> Sablony() const = 0;
    // The default template's code, empty when none.
    virtual QString GetDefaultKod() const = 0;
    // Opens the template list for picking (its print button hidden); the
    // picked code, empty when none.
    virtual QString Vybrat() = 0;
};

// ntdPovolitEmail when an e-mail composition is registered, else nothing.
TNasTiskDotazSet TiskDotazEmail();

class TfTiskDotazUr : public TfTiskDotaz {
public:
    explicit TfTiskDotazUr(QWidget *parent = nullptr);

    // Asks; true when the user confirmed. The user's INI file (when known)
    // presets the mode, printer and copies and receives the answers; a print
    // with a default printer of its own chooses the printer itself and the
    // choice is not saved. kodCisPrint: the chosen template, empty without
    // templates.
    static bool Open(TTypTisk &typTisk, int &pocetKopii, const TPrintUr *printUr, QString &kodCisPrint,
                     TCisPrintVolba *cisPrint, TNasTiskDotazSet nastaveni, int &printerIndex);
    // The same with the user's INI file named (empty: none).
    static bool Open(const QString &iniFile, TTypTisk &typTisk, int &pocetKopii, const TPrintUr *printUr,
                     QString &kodCisPrint, TCisPrintVolba *cisPrint, TNasTiskDotazSet nastaveni, int &printerIndex);

    // The template rows again, keeping the chosen code when it is still there.
    void NactiSablony(const QString &kod);
    QString KodSablony() const;

    QGroupBox *gbVyberNastaveni;
    QLabel *lblSablona;
    QComboBox *dbeKodTisk;
    QToolButton *btnKodTisk;

private:
    TCisPrintVolba *FfCisPrintClass = nullptr;
};
