#pragma once
// The simpler editor of a report text for users ("Vlastnosti prvku"): a
// name, a text or formula, and whether the value is asked before printing
// (the text "#100" in the object's tag string; kept, not acted on). Formulas
// come from the formula form ("Vložit"). A print class switches it on by
// setting its memo editor; the designer then uses it for texts.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportMemo;
class TTiskMX;

class TfFrxEditMemoMX : public QDialog {
public:
    explicit TfFrxEditMemoMX(QWidget *parent = nullptr);

    QLabel *labText;
    QLineEdit *editText;
    QLineEdit *editName;
    QPushButton *btnVlozitFnc;
    QLabel *panelHint;
    QCheckBox *chbZadatPredTiskem;
    QPushButton *btnOK;
    QPushButton *btnStorno;

    // The position lives in the designer's settings file (section "Form4."
    // + the class name) when one is given.
    void SetIniFile(const QString &fileName) { FIniFile = fileName; }
    // The checks of "OK": EErrorMX (icon 48) for a missing name or text.
    void Kontrola() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void UpdateZadat();
    QString FIniFile;
};

// Edits a memo through the form: false when cancelled (the memo unchanged).
// Line breaks are dropped from text and name; the tag string becomes "#100"
// or empty.
bool EditMemoMX(ReportMemo &memo, TTiskMX *tisk, QWidget *owner);
// Whether the memo asks for its value before printing.
bool ZadatPredTiskem(const ReportMemo &memo);
