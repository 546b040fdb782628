#pragma once
// The filter editor: code, name and note of one saved filter and its rows,
// one per grid line (how it joins, the field, the comparison, the right
// operand and a note); the right operand is edited in a dialog of its own.

#include "uFiltrClass.h"
#include "uFormMX.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class TRadioGroup;
class QLineEdit;
class QPushButton;
class QTableWidget;

// A field that may be filtered.
struct TPole1 {
    QString Name; // as a row stores it
    QString DisplayLabel;
    TFieldType FieldType = ftUnknown; // normalized
};

class TPole1Class {
public:
    void Clear() { FListPole1.clear(); }
    int FindName(const QString &name) const;
    int FindDisplayLabel(const QString &displayLabel) const;
    // Every visible, labelled field that SQL can search, but the mark column,
    // time fields and RTF texts.
    void InitFieldDefs(const TFieldDefsMXArray &defs);
    const std::vector<TPole1> &Items() const { return FListPole1; }

private:
    std::vector<TPole1> FListPole1;
};

class TfFiltrMX : public TFormMX {
public:
    TfFiltrMX(QWidget *owner, TFiltr &filtr, const TPole1Class &pole1Class);

    // Opens the editor; True after OK with the edited texts, the stored rows
    // and the condition (with the run-time values never asked).
    static bool FiltrMX(const TPole1Class &pole1Class, TFiltr &filtr, QString &kodFiltr, QString &nazevFiltr,
                        QString &poznFiltr, QString &sqlData, QString &sqlWhere, QWidget *owner = nullptr);

    void Load(const QString &kod, const QString &nazev, const QString &pozn, const QString &sqlData);

    QLineEdit *editKod, *editNazev, *editPozn;
    QTableWidget *grid;
    QLabel *labHint, *labError;
    QPushButton *btnPridat, *btnSmazat, *btnOK, *btnZrusit, *btnPodminka;

    // The rows as edited.
    const TFiltrRecs &Radky() const { return m_rows; }
    void PridatRadek();
    void SmazatRadek(int row);
    // What the grid's pick lists do.
    void SetBoolOperator(int row, const QString &key);
    void SetPole1(int row, const QString &name);
    void SetOperator(int row, TTypOperator op);
    void SetPozn(int row, const QString &text);
    // The right operand set by the operand dialog.
    void SetPole2(int row, TTypPole typ, const Variant &value, const VariantArray &interval);
    // The comparisons offered for a field type, in order.
    static QList<TTypOperator> NabidkaOperatoru(TFieldType type);
    // The first problem of a row, empty when none.
    QString KontrolaRadku(int row) const;
    // The value cell's text.
    QString TextPole2(const TFiltrRec &rec) const;
    // "OK": checks everything; False (with the message shown) keeps the editor open.
    bool Potvrdit();
    void ZobrazitPodminku();
    // Opens the operand dialog on a row.
    void EditPole2(int row);

    QString SqlData, SqlWhere;

protected:
    // Enter moves to the next control, except inside the grid, which keeps its keys.
    bool ControlKeepsKey(QWidget *control, int key) override;

private:
    void refreshRow(int row);
    void refreshAll();
    void updateError();
    bool kontrola(QString &lines) const;
    void readBack();

    TFiltr &FFiltr;
    const TPole1Class &Pole1Class;
    TFiltrRecs m_rows;
    bool FLockevent = false;
};

// The right operand of one row: a value, another field, an interval, or a
// value asked when the filter runs.
class TfFiltrMX_EditPole2 : public TFormMX {
public:
    TfFiltrMX_EditPole2(QWidget *owner, const TFiltr &filtr, const TPole1Class &pole1Class, const TPole1 &pole1);

    // Shows the dialog; True after OK with the new kind, value and interval.
    static bool EditPole2(QWidget *owner, const TFiltr &filtr, const TPole1Class &pole1Class, const TPole1 &pole1,
                          TTypPole &typ, Variant &value, VariantArray &interval);

    void Nastavit(TTypPole typ, const Variant &value, const VariantArray &interval);
    // Reads the controls; raises the message of what is missing or wrong.
    void Precist(TTypPole &typ, Variant &value, VariantArray &interval) const;
    void RefreshEnabled();

    TRadioGroup *RadioGroup1;
    QCheckBox *CheckBoxZadat;
    QComboBox *comboPole;
    QLineEdit *editHodnota;
    QDateEdit *dateHodnota;
    QCheckBox *checkHodnota;
    QComboBox *comboHodnota; // a field with a value list
    QWidget *panelCislo, *panelDatum;
    QLineEdit *editOd, *editDo;
    QDateEdit *dateOd, *dateDo;
    QPushButton *btnOK, *btnZrusit;

private:
    QWidget *valueControl() const;
    const TFiltr &FFiltr;
    TPole1 FPole1;
};
