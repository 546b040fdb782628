#pragma once
// The one dialog with which the program asks for one or more values: each
// value is described by a TInputValue (label, initial value, value-type
// code, placement, options); the dialog builds a labelled control per value
// into a scroll box, sizes itself to them, checks on OK that every required
// value is filled, and leaves the values read back in the records. The
// Input... functions wrap the usual one- and two-value questions; every
// dialog runs through the dialog service.
//
// Value-type codes: the Variant type codes 3 (integer), 5 (double), 6
// (currency), 7 (date), 8/256/258 (string) and 11 (Boolean) get an input
// control; the negative codes a particular control: -1 radio group, -2 a
// text, -3 a button, -4 a separator line, -6 an amount or percentage, -7 a
// lookup combo, -8 a directory, -9 a file name, -10 a combo box.

#include "uFormMX.h"
#include "Variant.h"

#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DataSource;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The placement of a label or a control; Width -1 lets a label size itself.
struct TPoloha {
    int Height = -1;
    int Width = -1;
    bool WordWrap = false;
};

// What a lookup value (-7) lists: its data source is referred to by type.
struct TInputLookup {
    int Style = 0; // TDBLookupComboboxEhStyle
    ::DataSource *ListSource = nullptr;
    QString KeyField;
    QString KeyFieldEditInfo;
    QString ListField;
    // Drop-down width as a multiple of the control's width; 0 keeps the default.
    double DropDownWidthFactor = 0;
};

enum TInputFontStyle { ifsBold = 1, ifsItalic = 2, ifsUnderline = 4, ifsStrikeOut = 8 };

struct TInputValue {
    QString Name;
    QString DisplayLabel;
    // The initial value and, after a confirmed dialog, the value read back.
    Variant Value;
    int ValueType = 0;
    bool AllowNull = false;
    QString Hint;
    QWidget *wc = nullptr;
    QLabel *LabelControl = nullptr;
    QString Jednotka;
    TPoloha PolohaCaption{13, -1, false};
    TPoloha PolohaControl{-1, 180, false};
    bool OddelovatPred = false;
    QChar PasswordChar;
    bool Enabled = true;
    int Tag = -1;
    int MaxLength = 0;
    std::function<void()> EditButtonEvent;
    int FontStyles = 0;
    // The compound values: -1 and -10 take their lines (Items, and KeyItems
    // for -10), -6 its percentage flag, -7 its list, -10 its drop-down width.
    QStringList Items;
    QStringList KeyItems;
    bool Proc = false;
    TInputLookup Lookup;
    double DropDownWidthFactor = 0;
};
using PInputValue = TInputValue *;

// A group of radio buttons with one index (-1: none checked).
class TRadioGroup : public QGroupBox {
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    void SetItems(const QStringList &items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    QAbstractButton *Button(int index) const;
    // The user clicked one of the buttons.
    std::function<void()> OnClick;

private:
    QButtonGroup *m_group;
};

class TfInputValueMX : public TFormMX {
public:
    explicit TfInputValueMX(QWidget *parent = nullptr);
    ~TfInputValueMX() override;

    // Appends a value with the defaults; the caller may set more before InitForm.
    PInputValue Add(const QString &ADisplayLabel, const Variant &AValue, int AValueType, QChar APasswordChar = QChar(),
                    QWidget *AWC = nullptr, int AMaxLength = 0);
    int Count() const { return static_cast<int>(FList.size()); }
    PInputValue Item(int index) const { return FList.at(static_cast<size_t>(index)).get(); }
    // -1: lays the dialog out and builds every value; an index: builds that value alone.
    virtual void InitForm(int index);
    // Frees the controls (but sender's), labels and lines, drops the values, restores the height.
    void ClearForm(QObject *sender = nullptr);
    int FindName(const QString &nazev) const;
    int FindDisplayLabel(const QString &displayLabel) const;
    int FindTag(int inputValueTag) const;
    static bool IsValueTypeInputControl(int valueType) { return valueType >= 0; }

    // Runs the dialog through the dialog service; GetRes tells whether it was confirmed.
    int Execute();

    // Enter confirms the dialog when the active control does not keep it.
    bool FExitOnEnter = false;
    bool FVytvoritPanelCheckBox = true;
    int FWidthControl = 180;
    // Shown as a balloon at the values when the dialog is activated.
    QString FBalloonHint;

    QScrollArea *ScrollBox1() const { return m_scrollBox; }
    QWidget *Panel1() const { return m_panel1; }
    QLabel *labHint() const { return m_labHint; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnClose() const { return m_btnClose; }
    int LeftCaption() const { return FLeftCaption; }
    int LeftControl() const { return FLeftControl; }
    int AktualTopCaption() const { return FAktualTopCaption; }

    // Frees a control once its own event handler has returned.
    void ReleaseControlLater(QWidget *control);

protected:
    virtual void ActiveControlChange(QWidget *now);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool KeyDown(QKeyEvent *e) override;

private:
    void layoutWidth();
    // One value: its separator, caption and control, placed below the last.
    void buildValue(int index);
    // Parts of a value, placed at the current top.
    void addLine();
    int addCaption(TInputValue &v); // the height it takes
    int controlTop() const;
    // The control of the value's kind; next grows by what a radio group,
    // button or text takes beyond its caption.
    QWidget *makeControl(TInputValue &v, int index, bool memo, int &next);
    QWidget *makeNumber(const TInputValue &v);
    QWidget *makeMemo(const TInputValue &v);
    QWidget *makeText(const TInputValue &v);
    QWidget *makeCheck(const TInputValue &v, int index);
    QWidget *makeLookup(const TInputValue &v);
    // Name, tag, enabled state, hint and tab order of the value's control.
    void finishControl(TInputValue &v, int index, QWidget *wc);
    void fitHeight();
    bool confirmValues();
    // The last value's control that can take the focus (Enter there confirms).
    QWidget *lastValueControl() const;
    QWidget *content() const;
    void statePanel(QWidget *check, bool show);

    QScrollArea *m_scrollBox;
    QWidget *m_panel1;
    QLabel *m_labHint;
    QWidget *m_panel2;
    QPushButton *m_btnOK;
    QPushButton *m_btnClose;
    bool FLockevent = false;
    int FHeight = 0;
    int FAktualTopCaption = 20;
    int FnTabOrder = 0;
    int FLeftCaption = 9;
    int FLeftControl = 0;
    std::vector<std::unique_ptr<TInputValue>> FList;
    std::vector<QWidget *> m_owned; // labels and lines the dialog made
    QWidget *m_lastTabStop = nullptr;
    QWidget *m_firstFocus = nullptr;
    QMetaObject::Connection m_focusConnection;
};

// Reads one control's value by its value-type code. For -6 the percentage
// flag goes to proc. A malformed integer or amount raises EConvertError; an
// unknown code raises the unexpected-state error.
Variant GetValue(QWidget *wc, int valueType, bool allowNull, bool *proc = nullptr);
// Puts a value into a built control of the dialog.
void SetControlValue(QWidget *control, const Variant &value);

bool InputInteger(int &Value, const QString &Label, const QString &Caption, const QString &Jednotka = QString(),
                  int Width = 0);
bool InputString(QString &Value, const QString &Label, const QString &Caption, QChar PasswordChar = QChar(),
                 int HelpContext = 0, bool AllowNull = false, int MaxLength = 0,
                 const std::function<void()> &EditButtonEvent = {});
bool InputTwoFloats(double &Value1, double &Value2, const QString &Label1, const QString &Label2,
                    const QString &Caption);
bool InputCurrency(Currency &Value, const QString &Label, const QString &Caption, const QString &Jednotka = QString());
bool InputBoolean(bool &Value, const QString &Label, const QString &Caption, bool ShowStatePanel = true);
bool InputDate(TDateTime &Value, const QString &Label, const QString &Caption);
bool InputDateRange(TDateTime &From, TDateTime &To, const QString &Label1, const QString &Label2,
                    const QString &Caption);
bool InputRadioIndex(int &Index, const QString &Items, const QString &Label, const QString &Caption);
// The value becomes the lookup's text.
bool InputLookup(Variant &Value, int Style, ::DataSource *ListSource, const QString &KeyField,
                 const QString &KeyFieldEditInfo, const QString &ListField, const QString &Label,
                 const QString &Caption, const std::function<void()> &EditButtonEvent = {});
