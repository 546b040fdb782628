#pragma once
// The editor of one number series: name, note, the document type and cash
// desk it serves, the premises, and the number's definition (prefix, the
// number padded or not, suffix, range, date source). It works on the current
// row of the series class's memory table.
//
// Prefix and suffix are typed in mask syntax, as the help text says: a
// backslash makes the next character literal ("\m" is the letter m, "mm"
// the month); any other letter is taken literally. The editor keeps that
// text as it was typed and builds the mask from it.

#include "DataSource.h"
#include "uCisRadaMaska.h"
#include "uFormMX.h"
#include "uUrPripojeni.h"

class DBComboBox;
class DBEdit;
class DBNumberEdit;
class DataSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCisRadaClass;
class TFrmCProv;
class TStdZaznamBaseClass;

// The prefix and suffix as the editor shows them, and back.
struct TCisRadaEditorText {
    QString Prefix;
    QString Suffix;
    bool Promenne = false;
    unsigned DelkaFix = 0;
};
TCisRadaEditorText MaskaToEditorText(const QString &maska);
// Raises EErrorMX "Chyba při práci s číselnou řadou." when no valid mask results.
QString EditorTextToMaska(const TCisRadaEditorText &text, TCisRadaVlastnosti vlastnosti);

class TfCisRadaEdit : public TFormMX {
public:
    TfCisRadaEdit(const TStdZaznamBaseClass &stdZaznamClass, const TCisRadaClass &cisRadaClass,
                  QWidget *parent = nullptr);
    ~TfCisRadaEdit() override;

    // Edits the current (or a just inserted) row of the series memory table modally.
    static void OpenCisRadaEdit(const TStdZaznamBaseClass &stdZaznamClass, const TCisRadaClass &cisRadaClass, int typ,
                                int kodPokl);

    void Init(const TPripojeni &pripojeni, int typ, int kodPokl);
    void ZobrazHelper(const TCisRadaEditorText &helper);
    // The controls' definition written into the row's "_Maska".
    void MaskaZControls();
    // The prefix or suffix check; False after its warning.
    bool KontrolaTextu(const QString &text, bool suffix);
    // Checks the next number of an existing series on opening.
    void KontrolaDalsihoCisla();
    // "OK": False keeps the editor open.
    bool Potvrdit();
    void Zavrit();

    DataSet &Rady() const;
    DataSource dsRady;

    DBEdit *EditNazev = nullptr;
    DBEdit *EditPozn = nullptr;
    QGroupBox *gbPokladna = nullptr;
    DBComboBox *cbPokladna = nullptr;
    QGroupBox *gbTyp = nullptr;
    DBComboBox *cbTyp = nullptr;
    QGroupBox *gbProvozovna = nullptr;
    TFrmCProv *FrmCProv = nullptr;
    QLineEdit *EditPrefix = nullptr;
    QLineEdit *EditSuffix = nullptr;
    DBNumberEdit *EditCisloOd = nullptr;
    DBNumberEdit *EditCisloDo = nullptr;
    QCheckBox *cbZarovnat = nullptr;
    QSpinBox *EditDelka = nullptr;
    DBComboBox *cbNazevPole = nullptr;
    QLabel *LinkLabelNapoveda = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnZavrit = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    TCisRadaEditorText helperZControls();
    void rowToEdit();
    // The next number dialog; False when the user cancelled.
    bool zobrazDalsiCislo();
    QString dalsiCislo(bool &prepocitani, bool &preteceni);
    void vynulujCitace();

    const TStdZaznamBaseClass &FStdZaznamClass;
    const TCisRadaClass &FCisRadaClass;
    bool FLockEvent = true;
    TCisRadaVlastnosti FVlastnosti;
    QString FPrefixOld, FSuffixOld;
    bool FZarovnatOld = true;
    TPripojeni FPripojeni;
};
