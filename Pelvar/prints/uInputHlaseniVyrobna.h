#pragma once
// The parameter dialog shared by the regulator's reports of one plant: a
// notice group on top, the group "Parametry" with the plant lookup (with its
// ellipsis opening the plants list) and the year, and the buttons "OK" and
// "Zrušit". Descendants add their own rows and check the values on "OK".

#include "uFormMX.h"

class DBNumberEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TDBEls;

class TfInputHlaseniVyrobna : public TFormMX {
public:
    // The notice is rich text shown in its own group above the parameters.
    TfInputHlaseniVyrobna(const QString &caption, const QString &nadpisUpozorneni, const QString &upozorneni,
                          QWidget *parent = nullptr);

    // The chosen plant's code, empty when none.
    QString KodVyrobny() const;
    void SetKodVyrobny(const QString &kod);
    // The year, 0 when empty.
    int Rok() const;
    void SetRok(int rok);

    QGroupBox *gbUpozorneni;
    QLabel *lblUpozorneni;
    QGroupBox *gbParametry;
    TDBEls *elsVyrobna;
    DBNumberEdit *editRok;
    QPushButton *btnOK;
    QPushButton *btnZrusit;

protected:
    // The checks and the closing of "OK"; an error keeps the dialog open.
    virtual void Potvrdit();
    // The plant changed (typed, picked or preset).
    virtual void ZmenaVyrobny() {}
    // Closes the dialog as confirmed.
    void Zavrit();
    // Where descendants add rows: label in column 0, control in column 1.
    QGridLayout *gridParametry;
    QVBoxLayout *hlavniLayout;

private:
};
