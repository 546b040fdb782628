#pragma once
// The key and text logic of the lookup combo TDBEls, without a window: a
// key (one value, or one per field of a compound key) bound to data fields,
// a list dataset searched by key and by text, the text the combo shows with
// its caret and selection, and the text of the info box beside it. The
// widget shows this state and hands the user's keys and edits to it; tests
// drive it directly.
//
// A key not found in the list never stays: it becomes Null. Showing a
// record never marks the key modified, so a record saved untouched keeps a
// stored code that the list lacks.

#include "DBFieldControl.h"
#include "DataLink.h"
#include "uClassMX.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class Field;

enum TDBLookupComboboxEhStyle { csDropDownListEh, csDropDownEh };

// The list's special first row ("none" and the like): its value and the
// texts of its cells; it shows for a key that is not in the list.
struct TElsSpecRow {
    bool Visible = false;
    Variant Value = Variant::null();
    QStringList CellsText;
    bool ShowIfNotInKeyList = true;
    // The key (Qt key code with modifiers) that chooses it; 0 for none.
    int ShortCut = 0;
};

using TElsKey = VariantArray; // empty: Null

class TDBElsLogic : public DBFieldControl {
public:
    TDBElsLogic();
    ~TDBElsLogic() override;

    // --- Properties ---
    // Data fields (";"-separated); one lookup field switches the lookup mode on.
    const QString &DataFieldName() const { return FDataFieldName; }
    void SetDataFieldName(const QString &name);
    void SetDataSourceOf(::DataSource *source);
    ::DataSource *ListSource() const { return FListSource; }
    void SetListSource(::DataSource *source);
    QString KeyField() const { return FLookupMode ? QString() : FKeyFieldName; }
    void SetKeyField(const QString &name);
    const QString &ListField() const { return FListFieldName; }
    void SetListField(const QString &names);
    int ListFieldIndex() const { return FListFieldIndex; }
    void SetListFieldIndex(int index);
    // The list field shown in the info box.
    QString KeyFieldEditInfo;
    TDBLookupComboboxEhStyle Style() const { return FStyle; }
    void SetStyle(TDBLookupComboboxEhStyle style) { FStyle = style; }
    bool ReadOnly = false;
    TElsSpecRow SpecRow;
    void SpecRowChanged();

    // --- State ---
    const TElsKey &KeyValue() const { return FKeyValue; }
    bool KeyIsNull() const { return FKeyValue.isEmpty(); }
    // The property writer: to the data fields (or the own value) and the text.
    void SetKeyValue(const TElsKey &value);
    const QString &Text() const { return FText; }
    int SelStart() const { return FSelStart; }
    int SelLength() const { return FSelLength; }
    const QString &InfoText() const { return FInfoText; }
    bool Modified() const { return FModified; }
    bool KeyTextIndependent() const { return FKeyTextIndependent; }
    bool LookupMode() const { return FLookupMode; }
    bool ListActive() const { return FListActive; }
    ::DataSet *ListDataSet() const;
    ::Field *ListFieldObject() const { return FListField; }
    const std::vector<::Field *> &ListFields() const { return FListFields; }
    const std::vector<::Field *> &MasterFields() const { return FMasterFields; }
    // The effective list source: the lookup field's dataset in lookup mode.
    ::DataSource *EffectiveListSource() const;
    // "--", or the special row's second cell while it is visible.
    QString NoKeyText();
    // Whether the control has the focus (texts are selected only then), and
    // whether its drop-down list is open (the list fields stay as they are).
    bool Focused = false;
    bool ListVisible = false;

    // --- Operations ---
    bool CanModify(bool edit);
    bool LocateKey();
    bool LocateStr(const QString &str, bool partialKey);
    void ProcessSearchStr(const QString &str);
    void SelectNextValue(bool isPrior);
    void RefreshTextEditInfo();
    void ClearDataProps();
    void SelectAll();
    // The key the list's current record has (the grid of the drop-down).
    TElsKey ListRecordKey() const;
    // The list closed: with accept the key of the list's current record.
    // `columns` are the list's fields in the order the user left the open
    // list's columns (empty: not moved); a move carries the text field, the
    // list fields and the special row's cells to the new order.
    void CloseUp(bool accept, const QStringList &columns = {});
    // The special row chosen: its value and its text.
    void SelectSpecRow();

    // A typed character; True when it was used or refused (not for the edit to insert).
    bool KeyPress(QChar ch);
    // A key press (Qt key code); True when consumed.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The user changed the text in csDropDownEh style (typed, deleted, pasted);
    // typedAtEnd: one character typed at the end with nothing selected.
    void TextEdited(const QString &text, int selStart, int selLength, bool typedAtEnd);
    // Clipboard text pasted in csDropDownListEh style.
    void Paste(const QString &text);
    void SetSelection(int start, int length);
    // Writes a pending key now (errors to the widget error handler); False on an error.
    using DBFieldControl::CommitData;
    using DBFieldControl::ResetData;

    // --- Events ---
    std::function<void()> OnKeyValueChanged;
    std::function<void(const QString &newText, bool &recheckInList)> OnNotInList;
    // The text changed (once per change made by the logic).
    std::function<void()> OnChange;
    // Text, selection, info or the read-only state changed: the view shows them again.
    std::function<void()> OnViewChanged;
    std::function<void()> OnBeep;

protected:
    void DataChange() override;
    void UpdateData() override;
    void StateChange() override;
    bool OwnReadOnly() const override { return ReadOnly; }

private:
    class ListLink;

    void updateDataFields();
    void updateListFields();
    void listColumnsMoved(const QStringList &columns);
    void updateKeyTextIndependent();
    void setKeyInternal(const TElsKey &value);
    void keyValueChanged();
    bool keysEqual(const TElsKey &a, const TElsKey &b) const;
    bool specRowHoldsKey();
    bool keyMatchesFields(const TElsKey &key, const std::vector<::Field *> &fields) const;
    QString listText() const;
    QString infoOfListRecord() const;
    QString dataFieldText() const;
    void setText(const QString &text, bool notify = true);
    void setInfo(const QString &text);
    void beep();
    void changed();

    QString FDataFieldName;
    bool FDataFieldsUpdating = false;
    bool FDataActive = false;
    std::vector<::Field *> FDataFields;
    std::vector<::Field *> FMasterFields;
    QString FMasterFieldNames;
    bool FLookupMode = false;
    std::unique_ptr<::DataSource> FLookupSource;
    ::DataSource *FListSource = nullptr;
    std::unique_ptr<ListLink> FListLink;
    QString FKeyFieldName;
    QString FListFieldName;
    int FListFieldIndex = 0;
    std::vector<::Field *> FKeyFields;
    std::vector<::Field *> FListFields;
    ::Field *FListField = nullptr;
    bool FListActive = false;
    bool FKeyTextIndependent = true;
    bool FLockUpdateKeyTextIndependent = false;
    TDBLookupComboboxEhStyle FStyle = csDropDownListEh;
    TElsKey FKeyValue;
    // The own value of a control without a data source, and whether it was written as text.
    Variant FDataIndependentValue = Variant::null();
    bool FDataIndependentValueAsText = false;
    QString FText;
    int FSelStart = 0;
    int FSelLength = 0;
    QString FInfoText;
    bool FModified = false;
    bool FChangeSuspended = false;
    bool FTextBeenChanged = false;
};
