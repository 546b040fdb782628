/*
 * Keeps the key, the shown text and the info text of a lookup edit in step with a data dataset and
 * a list dataset. updateDataFields resolves the data side, then updateListFields the list side,
 * and DataChange loads the stored value; typed input runs through KeyPress or TextEdited to
 * LocateStr, and UpdateData writes the result back. The list dataset's cursor is shared state:
 * LocateKey moves it, and listText, infoOfListRecord and ListRecordKey read whatever record it
 * stands on. Without a data source the value lives in FDataIndependentValue; with no binding at
 * all FKeyTextIndependent makes it a plain text edit.
 */
#include "DBElsLogic.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DatabaseError.h"
#include "Exception.h"
#include "Field.h"
#include "FormatSettings.h"
#include "MemTable.h"
#include "MemTableTree.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"

namespace {
// A key of one Null value is no key.
TElsKey normalized(const TElsKey &key)
{
    // One value that is not Null keeps the whole key: {Null, 5} stays as it is, while {Null, Null}
    // comes out empty.
    for (const Variant &v : key)
        if (!v.isClear()) return key;
    return {};
}

// Null becomes the empty key, so a Null value compares equal to "no key" in keysEqual.
TElsKey keyOf(const Variant &value)
{
    return value.isClear() ? TElsKey() : TElsKey{value};
}

// What a field lets be typed: integers digits and a sign, floats also the
// decimal separator and an exponent, other fields anything.
bool fieldAcceptsChar(const Field &f, QChar ch)
{
    if (IsIntegerFieldType(f.DataType())) return ch.isDigit() || ch == u'+' || ch == u'-';
    if (IsFloatFieldType(f.DataType()) || IsMoneyFieldType(f.DataType()))
        return ch.isDigit() || ch == u'+' || ch == u'-' || ch == FormatSettings().DecimalSeparator || ch == u'e' ||
               ch == u'E';
    return true;
}

std::vector<Variant> toVector(const TElsKey &key)
{
    return std::vector<Variant>(key.begin(), key.end());
}
} // namespace

// Follows the list source: a new or reopened list dataset rebuilds the list fields.
class TDBElsLogic::ListLink : public DataLink {
public:
    explicit ListLink(TDBElsLogic &owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override { m_owner.updateListFields(); }
    void LayoutChanged() override { m_owner.updateListFields(); }
    // Changed records leave the list fields as they are; the two notices above are what rebuild
    // them.
    void DataSetChanged() override {}
    void RecordChanged(::Field *) override {}

private:
    TDBElsLogic &m_owner;
};

TDBElsLogic::TDBElsLogic()
    : FLookupSource(std::make_unique<::DataSource>()), FListLink(std::make_unique<ListLink>(*this))
{
}

TDBElsLogic::~TDBElsLogic()
{
    // The link's notices call into the owner, so it is detached while the owner's members still
    // exist.
    FListLink->SetDataSource(nullptr);
}

// --- Properties --------------------------------------------------------------

void TDBElsLogic::SetDataSourceOf(::DataSource *source)
{
    // Looking up a key moves the list dataset's cursor. Were it also the data's dataset, each
    // lookup would leave the record being edited. SetListSource checks the same from its side.
    if (source && FListSource && source->GetDataSet() && source->GetDataSet() == FListSource->GetDataSet())
        DatabaseError(QString::fromLatin1(DbText::CircularDataLink));
    SetDataSource(source);
    updateDataFields();
}

void TDBElsLogic::SetDataFieldName(const QString &name)
{
    if (name == FDataFieldName) return;
    FDataFieldName = name;
    updateDataFields();
}

void TDBElsLogic::SetListSource(::DataSource *source)
{
    // In lookup mode the lookup field dictates the list and its key, so neither can be set by
    // hand.
    if (FLookupMode) DatabaseError(QStringLiteral("Property already defined by lookup field"));
    if (source && GetDataSource() && source->GetDataSet() && source->GetDataSet() == GetDataSource()->GetDataSet())
        DatabaseError(QString::fromLatin1(DbText::CircularDataLink));
    FListSource = source;
    FListLink->SetDataSource(EffectiveListSource());
    // Comes before updateListFields, which reads the flag to decide whether the text follows the
    // key.
    updateKeyTextIndependent();
    updateListFields();
}

void TDBElsLogic::SetKeyField(const QString &name)
{
    if (FLookupMode) DatabaseError(QStringLiteral("Property already defined by lookup field"));
    FKeyFieldName = name;
    updateKeyTextIndependent();
    updateListFields();
}

// Allowed in lookup mode too, unlike SetKeyField: updateListFields then puts the lookup's result
// field in front if the names lack it.
void TDBElsLogic::SetListField(const QString &names)
{
    FListFieldName = names;
    updateKeyTextIndependent();
    updateListFields();
}

// The index picks the list field whose text is shown, and with it the matching cell of
// SpecRow.CellsText.
void TDBElsLogic::SetListFieldIndex(int index)
{
    FListFieldIndex = index;
    updateListFields();
}

void TDBElsLogic::SpecRowChanged()
{
    DataChange();
    updateListFields();
}

::DataSource *TDBElsLogic::EffectiveListSource() const
{
    // Lookup mode uses a source of its own and leaves FListSource untouched, so the list set by
    // hand returns when the mode ends.
    return FLookupMode ? FLookupSource.get() : FListSource;
}

::DataSet *TDBElsLogic::ListDataSet() const
{
    // Null while the list is closed, so callers that test for null cover both cases.
    return FListLink->Active() ? FListLink->GetDataSet() : nullptr;
}

// True when neither a source nor a field name is set on either side; a single one of the five ends
// the independent mode.
void TDBElsLogic::updateKeyTextIndependent()
{
    if (FLockUpdateKeyTextIndependent) return;
    FKeyTextIndependent = !GetDataSource() && FDataFieldName.isEmpty() && !FListSource && FListFieldName.isEmpty() &&
                          FKeyFieldName.isEmpty();
}

void TDBElsLogic::ClearDataProps()
{
    // The properties are emptied one by one, and the calls in between can lead back to
    // updateKeyTextIndependent. The lock holds the flag until all five are empty; the call after
    // it then turns the flag on.
    FLockUpdateKeyTextIndependent = true;
    FLookupMode = false;
    SetDataSource(nullptr);
    FDataFieldName.clear();
    DataLink().SetFieldName(QString());
    FKeyFieldName.clear();
    FListFieldName.clear();
    FListSource = nullptr;
    FListLink->SetDataSource(nullptr);
    FLockUpdateKeyTextIndependent = false;
    updateKeyTextIndependent();
    updateDataFields();
}

// --- Fields ------------------------------------------------------------------

void TDBElsLogic::updateDataFields()
{
    // Setting the link's field names and source below can send notices that lead back here;
    // StateChange tests the same flag.
    if (FDataFieldsUpdating) return;
    FDataFieldsUpdating = true;
    {
        // Releases the flag when the block ends, also when resolving a field name raises an error.
        // The calls after the block therefore run with the flag off.
        const auto updated = OnScopeExit([this] { FDataFieldsUpdating = false; });
        FDataFields.clear();
        FMasterFields.clear();
        const bool wasLookup = FLookupMode;
        FLookupMode = false;
        ::DataSet *ds = DataLink().GetDataSet();
        if (ds && ds->Active() && !FDataFieldName.isEmpty()) FDataFields = ds->GetFieldList(FDataFieldName);
        if (FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup) {
            // The list comes from the lookup field; the key goes to its key fields.
            ::Field *lookup = FDataFields.front();
            // For a lookup field with key field CITY, lookup key ID and result field NAME:
            // FMasterFields becomes CITY, which is read and written, FKeyFieldName becomes ID,
            // which is searched in the list, and updateListFields shows NAME.
            FLookupMode = true;
            FMasterFieldNames = lookup->KeyFields();
            FMasterFields = ds->GetFieldList(FMasterFieldNames);
            FLookupSource->SetDataSet(lookup->LookupDataSet());
            FKeyFieldName = lookup->LookupKeyFields();
        } else {
            FMasterFields = FDataFields;
            FMasterFieldNames = FDataFieldName;
            if (wasLookup) FLookupSource->SetDataSet(nullptr);
        }
        // The link follows the fields that hold the key, which in lookup mode are not the field
        // named by FDataFieldName.
        DataLink().SetFieldName(FMasterFieldNames);
        FListLink->SetDataSource(EffectiveListSource());
        updateKeyTextIndependent();
    }
    // The order matters: DataChange looks the key up through FKeyFields, which updateListFields
    // has just resolved. In the independent mode the text stays as it is.
    updateListFields();
    if (!FKeyTextIndependent) DataChange();
}

void TDBElsLogic::StateChange()
{
    // A data dataset opened or closed: its fields are resolved again.
    if (!FDataFieldsUpdating && DataLink().Active() != FDataActive) {
        // Stored before the update, so a state notice arriving later finds no difference and does
        // not resolve the fields again.
        FDataActive = DataLink().Active();
        updateDataFields();
    }
    if (OnViewChanged) OnViewChanged();
}

void TDBElsLogic::updateListFields()
{
    // An open list keeps its fields. CloseUp therefore clears ListVisible before it calls
    // listColumnsMoved, which ends here.
    if (ListVisible) return;
    FListActive = false;
    FKeyFields.clear();
    FListFields.clear();
    FListField = nullptr;
    ::DataSet *lds = ListDataSet();
    // Without an open list or a key field, FListActive stays false, and CanModify then refuses
    // changes unless the edit is independent.
    if (lds && !FKeyFieldName.isEmpty()) {
        FKeyFields = lds->GetFieldList(FKeyFieldName);
        if (!FListFieldName.isEmpty()) FListFields = lds->GetFieldList(FListFieldName);
        if (FLookupMode) {
            ::Field *result = lds->FieldByName(FDataFields.front()->LookupResultField());
            // The result field has to be among the list fields; if it is already there, the order
            // is kept.
            if (std::find(FListFields.begin(), FListFields.end(), result) == FListFields.end())
                FListFields.insert(FListFields.begin(), result);
            FListField = result;
        } else {
            // With no list field named, the key itself is shown. An index out of range falls back
            // to the first field: index 5 with two fields gives 0.
            if (FListFields.empty()) FListFields = FKeyFields;
            const int i = FListFieldIndex >= 0 && FListFieldIndex < static_cast<int>(FListFields.size()) ? FListFieldIndex : 0;
            FListField = FListFields.empty() ? nullptr : FListFields[static_cast<size_t>(i)];
        }
        FListActive = FListField != nullptr;
    }
    // The text again, the modified flag as it was.
    const bool modified = FModified;
    // The special row comes first, if it holds the key or stands in for one the list lacks; then
    // the list's text; last the stored code. LocateKey must succeed before listText is read,
    // because it puts the cursor on the record.
    if (!FKeyTextIndependent && FListActive) {
        if (SpecRow.Visible && (specRowHoldsKey() || (SpecRow.ShowIfNotInKeyList && !LocateKey()))) {
            setText(SpecRow.CellsText.value(FListFieldIndex));
        } else if (LocateKey()) {
            setText(listText());
            setInfo(infoOfListRecord());
        } else {
            setText(DataLink().GetDataSet() ? dataFieldText() : QString());
            setInfo(NoKeyText());
        }
    }
    FModified = modified;
    if (OnViewChanged) OnViewChanged();
}

// --- Key ---------------------------------------------------------------------

bool TDBElsLogic::keysEqual(const TElsKey &a, const TElsKey &b) const
{
    // Both sides are normalized, so an empty key equals one made of Nulls. Keys with different
    // numbers of values are unequal.
    const TElsKey x = normalized(a);
    const TElsKey y = normalized(b);
    if (x.size() != y.size()) return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        // A comparison that fails (a text against a number) counts as unequal.
        try {
            if (!(x[i] == y[i])) return false;
        } catch (const Exception &) {
            return false;
        }
    }
    return true;
}

bool TDBElsLogic::specRowHoldsKey()
{
    // A special row whose value is Null holds the empty key, so it can stand for "nothing chosen".
    return SpecRow.Visible && keysEqual(FKeyValue, keyOf(SpecRow.Value));
}

bool TDBElsLogic::keyMatchesFields(const TElsKey &key, const std::vector<::Field *> &fields) const
{
    // A search needs one value for each key field; {5} against two fields does not qualify.
    return !key.isEmpty() && static_cast<size_t>(key.size()) == fields.size();
}

QString TDBElsLogic::NoKeyText()
{
    // The info text for a key without a list record: the second cell of the special row if that
    // row is visible, otherwise two dashes. A visible row with fewer than two cells brings up an
    // error message and also gives the dashes.
    if (!SpecRow.Visible) return QStringLiteral("--");
    if (SpecRow.CellsText.size() >= 2) return SpecRow.CellsText[1];
    MsgBox(QStringLiteral("Chybě definované pole CellsText.  ") +
               QStringLiteral("List index out of bounds (1)"),
           MB_ICONERROR);
    return QStringLiteral("--");
}

// Moves the list to the record of FKeyValue and leaves the cursor there when it returns true. An
// empty key, a closed list or a wrong number of values returns false without a search, and a
// search that raises an error counts as not found.
bool TDBElsLogic::LocateKey()
{
    ::DataSet *lds = ListDataSet();
    if (KeyIsNull() || !lds || !lds->Active() || !keyMatchesFields(FKeyValue, FKeyFields)) return false;
    // Moving the cursor can set off handlers; putting the key back keeps them from leaving another
    // one behind.
    const TElsKey saved = FKeyValue;
    bool found = false;
    try {
        // A MemTable with an active tree is searched through the tree, other datasets directly.
        auto *table = dynamic_cast<MemTable *>(lds);
        if (table && table->TreeList().Active())
            found = table->TreeList().Locate(FKeyFieldName, toVector(FKeyValue), loCaseInsensitive);
        else
            found = lds->Locate(FKeyFieldName, toVector(FKeyValue), loCaseInsensitive);
    } catch (const Exception &) {
        found = false;
    }
    FKeyValue = saved;
    return found;
}

void TDBElsLogic::setKeyInternal(const TElsKey &value)
{
    const TElsKey v = normalized(value);
    // The same key again sends no notice; for an empty one the info text is still refreshed, since
    // the special row may have changed.
    if (keysEqual(v, FKeyValue)) {
        if (v.isEmpty()) setInfo(NoKeyText());
        return;
    }
    FKeyValue = v;
    // Runs before the list check below, so OnKeyValueChanged still sees the new key even when the
    // list turns out to lack it.
    keyValueChanged();
    // A key the list does not hold does not stay.
    if (LocateKey()) {
        setInfo(infoOfListRecord());
    } else {
        setInfo(NoKeyText());
        FKeyValue.clear();
    }
}

void TDBElsLogic::keyValueChanged()
{
    SetModified();
    FModified = true;
    // The special row's text is not written here; SelectSpecRow, CloseUp and DataChange set it
    // themselves.
    if (!FKeyTextIndependent && FListActive && LocateKey() && !specRowHoldsKey()) setText(listText());
    // With everything selected the caret is at 0, so the next typed character starts a new search
    // instead of extending the old text.
    if (FStyle == csDropDownListEh) SelectAll();
    if (OnKeyValueChanged) OnKeyValueChanged();
}

void TDBElsLogic::SetKeyValue(const TElsKey &value)
{
    const TElsKey v = normalized(value);
    // With no data fields the value is kept here, and FDataIndependentValue has room for one: the
    // first of the key.
    if (FMasterFields.empty()) {
        setKeyInternal(v);
        FDataIndependentValue = FKeyValue.isEmpty() ? Variant::null() : FKeyValue.front();
        FDataIndependentValueAsText = false;
    } else if (CanModify(true)) {
        // CanModify(true) also puts the dataset into edit, which has to happen before the fields
        // are written.
        MX_ASSERT(v.isEmpty() || static_cast<size_t>(v.size()) == FMasterFields.size());
        // If a field rejects its value with an exception, ResetData runs while the exception
        // passes on.
        const auto refused = OnScopeFailure([this] { ResetData(); });
        for (size_t i = 0; i < FMasterFields.size(); ++i)
            FMasterFields[i]->SetValue(v.isEmpty() ? Variant::null() : v[static_cast<qsizetype>(i)]);
        // The fields showed a key the list lacks: Null is what they keep.
        if (!v.isEmpty() && KeyIsNull() && !keysEqual(v, keyOf(SpecRow.Value)))
            for (::Field *f : FMasterFields) f->Clear();
    }
    // An active list that lacks the requested key shows an empty text. The requested key is
    // compared with the special row, because setKeyInternal may already have emptied FKeyValue.
    if (FListActive && !v.isEmpty() && KeyIsNull() && !(SpecRow.Visible && keysEqual(v, keyOf(SpecRow.Value))))
        setText(QString());
}

TElsKey TDBElsLogic::ListRecordKey() const
{
    TElsKey key;
    // Reads the record the cursor stands on, so the list must be positioned first. With no key
    // fields resolved the key is empty.
    for (const ::Field *f : FKeyFields) key << f->Value();
    return normalized(key);
}

// --- Texts -------------------------------------------------------------------

QString TDBElsLogic::listText() const
{
    return FListField ? FListField->DisplayText() : QString();
}

QString TDBElsLogic::infoOfListRecord() const
{
    ::DataSet *lds = ListDataSet();
    // An empty or unknown KeyFieldEditInfo gives an empty info text, not an error.
    const ::Field *f = lds && !KeyFieldEditInfo.isEmpty() ? lds->FindField(KeyFieldEditInfo) : nullptr;
    return f ? f->AsString() : QString();
}

QString TDBElsLogic::dataFieldText() const
{
    // The stored code stays visible when the list lacks it.
    QStringList parts;
    // Several key fields are joined by a space: 12 and A show as "12 A".
    for (const ::Field *f : FMasterFields) parts << f->AsString();
    return parts.join(QLatin1Char(' '));
}

void TDBElsLogic::RefreshTextEditInfo()
{
    setInfo(infoOfListRecord());
}

void TDBElsLogic::setText(const QString &text, bool)
{
    // An equal text changes nothing: the caret stays and no notice goes out. A new one puts the
    // caret at the end.
    if (text == FText) return;
    FText = text;
    FSelStart = static_cast<int>(text.size());
    FSelLength = 0;
    // While LocateStr sets the key and the text together, the change is only noted here, and
    // LocateStr sends the notice afterwards.
    if (FChangeSuspended) FTextBeenChanged = true;
    else changed();
}

void TDBElsLogic::setInfo(const QString &text)
{
    if (text == FInfoText) return;
    FInfoText = text;
    if (OnViewChanged) OnViewChanged();
}

void TDBElsLogic::changed()
{
    if (OnChange) OnChange();
    if (OnViewChanged) OnViewChanged();
}

void TDBElsLogic::beep()
{
    if (OnBeep) OnBeep();
}

void TDBElsLogic::SelectAll()
{
    FSelStart = 0;
    FSelLength = static_cast<int>(FText.size());
    if (OnViewChanged) OnViewChanged();
}

// Clamps to the text: in five characters, start 3 and length 9 become 3 and 2. It does not notify
// the view; callers do that where needed.
void TDBElsLogic::SetSelection(int start, int length)
{
    FSelStart = std::clamp(start, 0, static_cast<int>(FText.size()));
    FSelLength = std::clamp(length, 0, static_cast<int>(FText.size()) - FSelStart);
}

// --- Editing -----------------------------------------------------------------

bool TDBElsLogic::CanModify(bool edit)
{
    // An edit that is tied to something needs an active list before its value may change.
    bool ok = (FKeyTextIndependent || FListActive) && !ReadOnly && EditAllowed();
    if (ok && Bound()) {
        ok = !FMasterFields.empty() && !DataLink().ReadOnly() && DataLink().GetDataSet() &&
             DataLink().GetDataSet()->CanModify();
        // Each field that receives the key has to be a writable data field; one that is not blocks
        // the whole change.
        for (const ::Field *f : FMasterFields) ok = ok && !f->ReadOnly() && f->FieldKind() == fkData;
    }
    // With edit false this is a mere question. With true it also starts the edit, and a refused
    // start makes the answer false.
    if (edit && ok && !FMasterFields.empty()) ok = BeginEdit();
    return ok;
}

bool TDBElsLogic::LocateStr(const QString &str, bool partialKey)
{
    // CanModify(true) means that even a search that finds nothing has put the data into edit.
    if (!FListActive || !CanModify(true)) return false;
    bool found = false;
    try {
        TLocateOptions options = loCaseInsensitive;
        if (partialKey) options |= loPartialKey;
        found = ListDataSet()->Locate(FListField->FieldName(), Variant(str), options);
        if (found) {
            // One change notice for the key and the text together.
            FChangeSuspended = true;
            FTextBeenChanged = false;
            // The key is taken from the record Locate has just found, so this has to come before
            // anything else moves the list.
            setKeyInternal(ListRecordKey());
            setText(listText());
            FChangeSuspended = false;
            // The caret at the end, the completed part selected.
            SetSelection(static_cast<int>(str.size()), static_cast<int>(FText.size() - str.size()));
            if (FTextBeenChanged) changed();
            else if (OnViewChanged) OnViewChanged();
        } else if (FStyle == csDropDownEh) {
            // In the free-text style the typed text stays and the key is dropped. In the list
            // style a miss changes neither, so the character is in effect ignored.
            setKeyInternal({});
        }
    } catch (const Exception &) {
        // The error may have struck while notices were held back; left on, the flag would silence
        // later text changes.
        FChangeSuspended = false;
        if (FStyle == csDropDownEh) {
            setKeyInternal({});
        } else {
            SetSelection(static_cast<int>(FText.size()), 0);
            changed();
        }
    }
    return found;
}

void TDBElsLogic::ProcessSearchStr(const QString &str)
{
    // The search runs over the text's field, so that field must be stored data or internally
    // calculated.
    if (!FListField || (FListField->FieldKind() != fkData && FListField->FieldKind() != fkInternalCalc) ||
        !CanModify(true))
        return;
    if (str == QLatin1String("\b")) {
        // Backspace selects one more character back (the last one from the whole text).
        const int len = static_cast<int>(FText.size());
        // The text is not shortened, the selection grows to the left: "Praha" with the caret at 2
        // becomes caret 1 with "raha" selected. From a fully selected text the caret goes to 4,
        // with just the last character selected. The length passed is too long on purpose of
        // SetSelection, which cuts it to the end.
        const int start = FSelStart == 0 && FSelLength == len ? len - 1 : FSelStart - 1;
        SetSelection(std::max(start, 0), len);
        if (OnViewChanged) OnViewChanged();
        return;
    }
    // The text before the caret is what the user has typed so far, the rest is completion: "Praha"
    // with the caret at 1 and a typed "l" searches for "Pl".
    LocateStr(FText.left(FSelStart) + str, true);
}

void TDBElsLogic::SelectNextValue(bool isPrior)
{
    if (!CanModify(true) || !FListLink->Active()) return;
    ::DataSet *lds = ListDataSet();
    if (!lds) return;
    // LocateKey puts the cursor on the current key's record, so the step starts there and not
    // wherever the list happened to stand. A key that is empty or missing from the list starts at
    // the first record.
    if (!LocateKey()) lds->First();
    else if (isPrior) lds->Prior();
    else lds->Next();
    setKeyInternal(ListRecordKey());
    if (Focused) SelectAll();
}

void TDBElsLogic::SelectSpecRow()
{
    setKeyInternal(keyOf(SpecRow.Value));
    // Set explicitly, because keyValueChanged leaves the special row's text to its callers.
    setText(SpecRow.CellsText.value(FListFieldIndex));
    SelectAll();
}

void TDBElsLogic::CloseUp(bool accept, const QStringList &columns)
{
    // Cleared first, since updateListFields does nothing while the list counts as open.
    ListVisible = false;
    // The record chosen, before putting the data into edit moves anything.
    const TElsKey chosen = ListRecordKey();
    // A new column order is kept even when the choice is cancelled.
    if (!columns.isEmpty()) listColumnsMoved(columns);
    if (!accept || !CanModify(true)) return;
    setKeyInternal(chosen);
    if (specRowHoldsKey()) setText(SpecRow.CellsText.value(FListFieldIndex));
    SelectAll();
}

// Carries the column order of the drop-down list over to the list fields. With fields CODE;NAME,
// cells "0" and "All" and index 1, the columns NAME, CODE give the names NAME;CODE, the cells
// "All" and "0" and index 0, so the same field still supplies the text.
void TDBElsLogic::listColumnsMoved(const QStringList &columns)
{
    std::vector<::Field *> moved;
    for (const QString &name : columns) {
        const auto it = std::find_if(FListFields.begin(), FListFields.end(),
                                     [&](const ::Field *f) { return f->FieldName().compare(name, Qt::CaseInsensitive) == 0; });
        if (it == FListFields.end()) return; // not a permutation of the list fields: nothing to carry
        moved.push_back(*it);
    }
    // A part of the fields, or the order they already have, changes nothing.
    if (moved.size() != FListFields.size() || moved == FListFields) return;
    if (!SpecRow.CellsText.isEmpty()) {
        QStringList cells;
        for (const ::Field *f : moved) {
            // Each cell follows its field by the old position; a missing cell becomes an empty
            // one.
            const auto old = std::find(FListFields.begin(), FListFields.end(), f) - FListFields.begin();
            cells << SpecRow.CellsText.value(static_cast<int>(old));
        }
        SpecRow.CellsText = cells;
    }
    const auto text = std::find(moved.begin(), moved.end(), FListField);
    FListFieldIndex = text == moved.end() ? 0 : static_cast<int>(text - moved.begin());
    QStringList names;
    for (const ::Field *f : moved) names << f->FieldName();
    // Name and index are set directly and not through their setters, so the fields are rebuilt
    // once, with both already in agreement.
    FListFieldName = names.join(u';');
    updateListFields();
}

// True means the character has been dealt with here, false leaves it to the text edit.
bool TDBElsLogic::KeyPress(QChar ch)
{
    if (FKeyTextIndependent) return false;
    if (ch == u'\b') {
        // In the other styles the text edit deletes the character itself and reports through
        // TextEdited.
        if (FStyle != csDropDownListEh) return false;
        ProcessSearchStr(QStringLiteral("\b"));
        return true;
    }
    if (ch.unicode() < 32 || ch.unicode() > 729) return false;
    if (FStyle == csDropDownListEh) {
        // The list style has no free typing: a character becomes a search for the text before the
        // caret plus that character.
        ProcessSearchStr(QString(ch));
        return true;
    }
    // Free text: what the key field cannot hold is refused.
    ::DataSet *lds = ListDataSet();
    const ::Field *key = lds ? lds->FindField(FKeyFieldName) : nullptr;
    // For an integer key the signs are refused as well, although fieldAcceptsChar lets them
    // through: "7" passes, "-" and "a" beep.
    if (key && (!fieldAcceptsChar(*key, ch) || (IsIntegerFieldType(key->DataType()) && (ch == u'+' || ch == u'-')))) {
        beep();
        return true;
    }
    return false;
}

bool TDBElsLogic::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (FKeyTextIndependent) return false;
    // Key and modifiers are compared as one number, so an additional modifier prevents the match.
    // A shortcut of 0 means there is none.
    if (SpecRow.ShortCut != 0 && FListActive && SpecRow.Visible &&
        (key | static_cast<int>(modifiers)) == SpecRow.ShortCut) {
        SelectSpecRow();
        return true;
    }
    // With Alt held or the list open, the arrows are left to the caller.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !modifiers.testFlag(Qt::AltModifier) && FListActive &&
        !ListVisible && CanModify(true)) {
        SelectNextValue(key == Qt::Key_Up);
        return true;
    }
    if (key == Qt::Key_Delete && FStyle == csDropDownListEh && CanModify(true)) {
        const bool whole = FSelStart == 0 && FSelLength == FText.size();
        bool required = false;
        for (const ::Field *f : FMasterFields) required = required || f->Required();
        // Clears when no data field is required, or when the whole text is selected and there are
        // data fields. A required field with part of the text selected keeps its value, but the
        // key still counts as handled.
        if ((whole && !FMasterFields.empty()) || !required) {
            setKeyInternal({});
            setText(QString());
        }
        return true;
    }
    return false;
}

void TDBElsLogic::TextEdited(const QString &text, int selStart, int selLength, bool typedAtEnd)
{
    if (!FKeyTextIndependent && !CanModify(true)) {
        // The value may not change: the stored one shows again.
        beep();
        DataChange();
        return;
    }
    // Assigned directly: setText would move the caret to the end and fire OnChange.
    FText = text;
    SetSelection(selStart, selLength);
    FModified = true;
    SetModified();
    if (FKeyTextIndependent || FStyle != csDropDownEh) return;
    if (typedAtEnd) {
        // An empty search string means the text up to the caret: after typing "Pra" the search
        // completes it to "Praha" with "ha" selected.
        ProcessSearchStr(QString());
        return;
    }
    // The user's caret and selection stay where they were.
    const int start = FSelStart;
    const int length = FSelLength;
    // Away from the end only a full match counts, without regard to case. A match takes over the
    // list's spelling and moves the selection, hence the restoring.
    if (LocateStr(FText, false)) SetSelection(start, length);
    if (OnViewChanged) OnViewChanged();
}

void TDBElsLogic::Paste(const QString &text)
{
    // Pasted text is searched like typed characters, placed after the text before the caret.
    if (FStyle == csDropDownListEh) ProcessSearchStr(text);
}

// --- Data --------------------------------------------------------------------

void TDBElsLogic::DataChange()
{
    // Loads the stored value into key and text. The independent edit has no key, so it just takes
    // its field's text, if there is a field.
    if (FKeyTextIndependent) {
        if (Field()) setText(Field()->AsString());
        FModified = false;
        return;
    }
    // UpdateData has stored a typed text the list did not know; it is shown again and searched
    // for, in case the list holds it by now.
    if (!Bound() && FDataIndependentValueAsText) {
        setText(FDataIndependentValue.toString());
        LocateStr(FText, false);
    } else {
        TElsKey key;
        ::DataSet *ds = DataLink().GetDataSet();
        if (Bound() && ds && ds->Active() && !FMasterFields.empty()) {
            // One value per data field, in their order. If the data is bound but closed, the key
            // stays empty.
            for (const ::Field *f : FMasterFields) key << f->Value();
        } else if (!Bound()) {
            key = keyOf(FDataIndependentValue);
        }
        setKeyInternal(key);
    }
    // The same order of choice as in updateListFields. The key is already set at this point, so
    // LocateKey searches for the new one.
    if (FListActive) {
        if (SpecRow.Visible && (specRowHoldsKey() || (SpecRow.ShowIfNotInKeyList && !LocateKey())))
            setText(SpecRow.CellsText.value(FListFieldIndex));
        else if (LocateKey())
            setText(listText());
        else
            setText(Bound() && DataLink().GetDataSet() ? dataFieldText() : QString());
    }
    // Reset last, because keyValueChanged has set it while the stored value was being loaded.
    FModified = false;
    if (OnViewChanged) OnViewChanged();
}

void TDBElsLogic::UpdateData()
{
    if (FKeyTextIndependent) {
        if (Field()) Field()->SetAsString(FText);
        return;
    }
    ::DataSet *lds = ListDataSet();
    // A text the list lacks is offered to OnNotInList. If the handler sets recheck, for example
    // after adding a record, the list is searched once more and the key of the record found is
    // taken.
    if (FListActive && OnNotInList && lds &&
        lds->FindRow({FListField}, {Variant(FText)}, loCaseInsensitive) < 0) {
        bool recheck = false;
        OnNotInList(FText, recheck);
        if (recheck && lds->Locate(FListField->FieldName(), Variant(FText), loCaseInsensitive))
            setKeyInternal(ListRecordKey());
    }
    Variant value;
    bool asText = false;
    // The list style stores the key, the other styles store what was typed.
    if (FStyle == csDropDownListEh) {
        value = FKeyValue.isEmpty() ? Variant::null() : FKeyValue.front();
    } else {
        const bool numeric = !FMasterFields.empty() && IsNumericFieldType(FMasterFields.front()->DataType());
        const bool special = SpecRow.Visible && FText == SpecRow.CellsText.value(FListFieldIndex);
        // The special row's own text stands for its value, and so does an empty text on a numeric
        // field, where an empty string would be no number.
        if (special || (FText.isEmpty() && numeric)) value = SpecRow.Value;
        else value = Variant(FText);
        // Remembers that the value is a text without a list record, so DataChange shows it as text
        // and does not look it up as a key.
        asText = FListActive && !LocateKey() && !FText.isEmpty() && !SpecRow.Visible;
    }
    if (!Bound()) {
        FDataIndependentValue = value;
        FDataIndependentValueAsText = asText;
        return;
    }
    // A key of several values is spread over the data fields in order; a single value goes on to
    // the last step.
    if (FStyle == csDropDownListEh && FKeyValue.size() > 1) {
        for (size_t i = 0; i < FMasterFields.size(); ++i) FMasterFields[i]->SetValue(FKeyValue[static_cast<qsizetype>(i)]);
        return;
    }
    // An empty key is stored as Null in each field.
    if (FStyle == csDropDownListEh && FKeyValue.isEmpty()) {
        for (::Field *f : FMasterFields) f->Clear();
        return;
    }
    // Text goes through SetAsString, which leaves the conversion to the field's own type; other
    // values are stored as they are.
    if (asText || value.isString()) FMasterFields.front()->SetAsString(value.toString());
    else FMasterFields.front()->SetValue(value);
}
