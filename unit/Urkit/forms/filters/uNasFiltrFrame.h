#pragma once
// The frame of the settings in which the user chooses a register's default
// filter: none, the last N days, or a saved filter by its code. The choice
// is kept as the text of one field of the user's system parameters.

#include "DefFiltrRec.h"

#include <QWidget>
#include <functional>

class Field;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TFiltr;

class TfNasFiltrFrame : public QWidget {
public:
    explicit TfNasFiltrFrame(QWidget *parent = nullptr);

    // Shows the field's default filter; the saved filters are those of the
    // filter object's register. A change puts the field's data set into
    // edit state and calls onChange.
    void Init(Field *field, TFiltr *filtr, bool quickFiltrEnabled, std::function<void()> onChange);
    // The default filter as text; "Vybrat filtr" without a code is refused.
    QString GetDefFiltrStr() const;
    void ZmenaTyp();
    // The "Kód filtru:" button: a saved filter picked by the user.
    void VyberKod();

    QComboBox *comboTyp;
    QSpinBox *editDniZpet;
    QLineEdit *editKodFiltru;
    QToolButton *btnKodFiltru;
    QLabel *labEvidence;

private:
    void changed(QWidget *at, bool hint);

    bool FLockEvent = false;
    bool FHintShown = false;
    Field *FParsys = nullptr;
    TFiltr *FFiltr = nullptr;
    std::function<void()> FOnChange;
};
