#pragma once
// The find dialog of the lists: one input per searchable column, of which
// only the one that had the focus last counts, and "Řetězec" that searches
// every text column. It remembers per list and user the input used last,
// its value and the recent texts of each text input, and answers a find
// request that the list runs over its rows or turns into SQL.

#include "uInputValueMX.h"
#include "uObdobi.h"
#include "uValueFind.h"

class TLogMX;
class QPushButton;

class TfInputValueFind : public TfInputValueMX {
public:
    // The owner's object name names the INI section.
    TfInputValueFind(QWidget *owner, const QString &userIniFileName, const TFieldDefsMXArray &fieldDefs, bool findSQL,
                     TLogMX *log);

    // When not empty, only these columns get inputs (fill before Init).
    StringArray VisibleFieldNames;
    // Offer the button that rebuilds the dialog with every column.
    bool ZobrazitBtnVse = true;

    void Init();
    void InitForm(int index) override;
    // Modal; after OK the state goes to the INI file and the result is True.
    bool ShowForm();
    // The request; "Nesprávně vložená hodnota" when nothing usable was
    // entered, a silent abort when the comparison or interval is cancelled.
    TValueFind GetValueFind();
    void ClickZobrazitVse();

    QWidget *ActiveInput() const { return FActiveCtrl; }
    // Makes a value input the one that counts (what focusing it does).
    void ActivateInput(QWidget *control);
    QString IniSection() const;
    // The comparison list's answer for a column and value (0 when cancelled);
    // replaceable so lists and tests can answer without the grid.
    static int VyberOperator(const TFieldDefMX &def, const Variant &value);

protected:
    void ActiveControlChange(QWidget *now) override;

private:
    TInputValue *inputOf(QWidget *control) const;
    int columnOf(const QString &name) const;
    void light(QWidget *control, bool on);
    void readIni();
    void writeIni();
    void addPeriodButtons();

    TLogMX *FLog;
    QWidget *FActiveCtrl = nullptr;
    TFieldDefsMXArray FFieldDefsMX;
    QString FUserIniFileName;
    bool FFindSQL;
    int FTagDatumObdobi = -1;
    TObdobi FObdobi;
    std::vector<QPushButton *> m_periodButtons;
};

// The list forms' find: the dialog over the list's definitions and INI
// file. Installed as the lists' find dialog by the record list form.
class TfFormUrSeznBase;
bool RunSeznFindDialog(TfFormUrSeznBase &list, const StringArray &visibleFieldNames, TValueFind &find);
