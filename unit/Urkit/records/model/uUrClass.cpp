/*
 * Describes record classes and holds the values of single database rows. A descriptor
 * (TZaznamClass) answers questions about its table, field definitions and SQL fragments, and makes
 * records in two steps: NewObject constructs, then Init takes the definitions from the descriptor
 * and builds the value store over them. From then on a position in the definition list is the
 * index of the value, of its old value in OldData and of its definition, so these must stay in
 * step. Changes are found by comparing the store with OldData, which loading fills on request.
 * User-defined fields occupy the first positions of each base definition list and take their
 * labels and formats from a service that may be absent or not yet loaded.
 */
#include "uUrClass.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uUrClassDictionary.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"

const std::array<QString, 3> EditModeNazev = {QStringLiteral("Povolit úpravy"), QStringLiteral("Záznam nelze smazat"),
                                              QStringLiteral("Pouze ke čtení")};

namespace {
bool isShortStringType(TFieldType type)
{
    return type == ftString || type == ftWideString;
}
} // namespace

// Null when the service was never installed, so callers test the pointer and then Loaded() before
// they ask for a definition.
const IUrVPDefinitions *UrVPDefinitions()
{
    const auto &definitions = UrServices().vpDefinitions;
    return definitions ? definitions() : nullptr;
}

// Takes the one-based number from the slot's name, not the zero-based index: slot index 14 is
// Pole15 and gives ftWideString, index 15 is Pole16 and gives ftBCD. Number 0 is accepted and
// means no slot.
TFieldType VPSlotFieldType(int columnNumber)
{
    MX_ASSERT(columnNumber >= 0 && columnNumber <= UrVPSlotCount);
    if (columnNumber == 0) return ftUnknown;
    if (columnNumber <= 15) return ftWideString;
    if (columnNumber <= 25) return ftBCD;
    if (columnNumber <= 30) return ftDateTime;
    if (columnNumber <= 35) return ftBoolean;
    return ftBCD; // percentages 36..38, amounts 39..43
}

// A blank condition leaves where as it is. The first condition is stored trimmed and without
// brackets, later ones are bracketed: "a=1", then "b=2" with op "and", gives "a=1 and (b=2)".
void UrAddSqlCondition(QString &where, const QString &condition, const QString &op)
{
    if (Trim(where).isEmpty()) {
        if (!Trim(condition).isEmpty()) where = Trim(condition);
        return;
    }
    if (!Trim(condition).isEmpty())
        where = where + QLatin1Char(' ') + op + QStringLiteral(" (") + condition + QLatin1Char(')');
}

void ChybaZaznamNelzeUpravit()
{
    RaiseError(QStringLiteral("Tento záznam nelze upravovat."), MB_ICONWARNING);
}

void LogCallStack()
{
    // The exception is never thrown; it is built just for the stack frames it can report.
    const Exception here{QString()};
    WriteLog(lsError, here.stackFrames().join(QStringLiteral("\r\n")));
}

// --- TZaznamClass ---

const TZaznamClass &TZaznamClass::Instance()
{
    // Made on first use and kept until exit. InheritsFrom compares descriptors by address, so this
    // one object has to stand for the root class everywhere.
    static const TZaznamClass root;
    return root;
}

QString TZaznamClass::ClassName() const
{
    return QStringLiteral("TZaznamBase");
}

// Climbs the Parent chain from this descriptor itself, so a class counts as inheriting from
// itself. The comparison is by address, not by ClassName; a second descriptor object with the same
// name would not match.
bool TZaznamClass::InheritsFrom(const TZaznamClass &ancestor) const
{
    for (const TZaznamClass *c = this; c; c = c->Parent())
        if (c == &ancestor) return true;
    return false;
}

// Ends the descriptor operations that have no meaning for the root class. It always throws, which
// is why GetApl, GetTypTab and GetTableName have no return statement; a record class that is asked
// for these must override them.
void TZaznamClass::AbstractCall(const char *operation) const
{
    throw EAbstractError(QStringLiteral("Abstract error: ") + ClassName() + QLatin1Char('.') +
                         QString::fromLatin1(operation));
}

TZaznamBase *TZaznamClass::NewObject() const
{
    return new TZaznamBase(*this);
}

// The smart pointer takes the object before Init runs, so an exception in Init frees it. The
// record gets no list and no owner; a null dataSet gives it values of its own.
std::unique_ptr<TZaznamBase> TZaznamClass::Create(const TPripojeni &pripojeni, DataSet *dataSet) const
{
    std::unique_ptr<TZaznamBase> obj(NewObject());
    obj->Init(nullptr, pripojeni, dataSet, nullptr);
    return obj;
}

// Needs the connection service to be installed, and a class that overrides GetApl, since the root
// version throws.
TPripojeni TZaznamClass::DefaultPripojeni() const
{
    const auto &defaultPripojeni = UrServices().defaultPripojeni;
    MX_ASSERT_MSG(defaultPripojeni, QStringLiteral("No data module gives the default connection"));
    return defaultPripojeni(GetApl());
}

TApl TZaznamClass::GetApl() const
{
    AbstractCall("GetApl");
}

int TZaznamClass::GetTypTab() const
{
    AbstractCall("GetTypTab");
}

QString TZaznamClass::GetTableName() const
{
    AbstractCall("GetTableName");
}

// The order of this list is a contract: slots first, each at its own index, then Id. Records read
// the key by position through UrIdIndex, so nothing may be inserted before it.
TFieldDefsMXArray TZaznamClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs;
    defs.reserve(UrFirstSubclassIndex);
    // The slots carry the class's user-field definitions only while they are loaded.
    const IUrVPDefinitions *vp = UrVPDefinitions();
    const bool vpLoaded = vp && vp->Loaded();
    // GetTypTabAg calls GetApl and GetTypTab, which throw in the root class. Asking for the
    // identity only when definitions are loaded lets a class without them still list its fields;
    // the empty identity is then never looked up.
    const TTypTabAg identity = vpLoaded ? GetTypTabAg() : TTypTabAg{};
    for (int i = 0; i < UrVPSlotCount; ++i) defs.push_back(GetFieldDefMXVP(i, identity));
    TFieldDefMX id;
    id.FieldName = QStringLiteral("Id");
    id.FieldType = ftAutoInc;
    id.ExistsInDB = true;
    id.Visible = false;
    id.Vlastnosti = {fdvNeexportovat, fdvNoSave};
    id.Index = UrIdIndex;
    defs.push_back(id);
    return defs;
}

// Starts from the bare slot and, when the class has a user definition for it, adds the label,
// visibility and format. Index is zero-based while the name counts from one, so index 2 is Pole3.
TFieldDefMX TZaznamClass::GetFieldDefMXVP(int index, const TTypTabAg &typTabAg)
{
    // Every record of every class starts with these slots: what they are
    // without a definition is made once.
    static const std::vector<TFieldDefMX> bareSlots = [] {
        std::vector<TFieldDefMX> all(UrVPSlotCount);
        for (int i = 0; i < UrVPSlotCount; ++i) {
            TFieldDefMX &d = all[static_cast<size_t>(i)];
            d.FieldName = QStringLiteral("Pole") + QString::number(i + 1);
            d.Index = i;
            d.FieldType = VPSlotFieldType(i + 1);
            d.IsVP = true;
            d.Group = QStringLiteral("Volné údaje");
            d.TableName = QStringLiteral("VolnePozice");
        }
        return all;
    }();
    MX_ASSERT(index >= 0 && index < UrVPSlotCount);
    // A copy, because bareSlots is shared by all classes and must not pick up one class's labels.
    TFieldDefMX def = bareSlots[static_cast<size_t>(index)];
    TUrVPFieldInfo info;
    const IUrVPDefinitions *vp = UrVPDefinitions();
    if (vp && vp->Loaded() && vp->FindField(typTabAg, def.FieldName, info)) {
        def.DisplayLabel = info.Nazev;
        def.Visible = true;
        def.OrderIndex = 6000;
        def.Vlastnosti.include(fdvHromadneOpravy);
        def.DisplayWidth = 64;
        // Only texts get a width and only numbers and percentages a mask; a mask "0.00" becomes
        // "0.00%" for a percentage. For Other the bare slot's settings stay.
        switch (info.kind) {
        case TUrVPFieldInfo::Text:
            def.Width = info.Delka;
            break;
        case TUrVPFieldInfo::Number:
            def.DisplayFormat = info.NumberMask;
            break;
        case TUrVPFieldInfo::Percent:
            def.DisplayFormat = info.NumberMask + QLatin1Char('%');
            break;
        case TUrVPFieldInfo::Other:
            break;
        }
    }
    return def;
}

StringArray TZaznamClass::GetRequiredFields() const
{
    StringArray fields{QStringLiteral("id")};
    const QString number = GetFieldNumber(false);
    if (!number.isEmpty()) fields << number;
    return fields;
}

// The root class has no number field. With raiseException false the empty result means "none", and
// callers such as GetRequiredFields, BeforePost and GetNumberLog rely on that to skip the number.
QString TZaznamClass::GetFieldNumber(bool raiseException) const
{
    if (raiseException) throw Exception(Format("Ke třídě %s není definované pole s číslem.", {ClassName()}));
    return QString();
}

// Builds the condition that picks the detail rows of a master. When the master class names a kind
// field, rows are chosen by its kind and idMaster is not used; otherwise by the master's id, for
// example "Polozky.IdDokl=17" for id 17. A class without a master fails the assertion.
QString TZaznamClass::GetWhereSQLDetail(int idMaster) const
{
    const TZaznamClass *master = GetMasterClass();
    MX_ASSERT_MSG(master != nullptr, QStringLiteral("Není přiřazen MasterClass na třídě: ") + ClassName());
    if (!master->GetFieldType().isEmpty())
        return Format("(%s.%s = %d)", {GetTableName(), master->GetFieldType(), master->GetTypAg()});
    return Format("%s.%s=%d", {GetTableName(), GetFieldIdMaster(), idMaster});
}

void TZaznamClass::OrderBy_ReplaceFieldName(StringArray &, BooleanArray &) const {}

StringArray TZaznamClass::OrderBy_GetAdditionalFieldNames() const
{
    const QString number = GetFieldNumber(false);
    return number.isEmpty() ? StringArray{} : StringArray{number};
}

QString TZaznamClass::GetSelectVPZaklad() const
{
    return QStringLiteral("Id, IdRec, TypTab, TypAg");
}

// Both forms put the table's id first, so a caller that lists its own fields still gets the key:
// "Nazev" on table T gives "T.id, Nazev". The list is inserted as it stands, without table
// prefixes.
QString TZaznamClass::GetSelectFields(const QString &fieldNames) const
{
    if (fieldNames.isEmpty()) return Format("%0:s.Id AS Id, %0:s.*", {GetTableName()});
    return Format("%s.id, %s", {GetTableName(), fieldNames});
}

TTypTabAg TZaznamClass::GetTypTabAg() const
{
    return MakeTypTabAg(GetApl(), GetTypTab(), GetTypAg());
}

bool TZaznamClass::GetLocalTransaction(const TPripojeni &pripojeni) const
{
    return pripojeni.UseLocal && GetLocal();
}

TFieldDefMX TZaznamClass::GetFieldDefVzor() const
{
    RaiseUnexpected(ClassName() + QStringLiteral(".GetFieldDefVzor"));
}

// The left join keeps rows that have no user-field row. Ids repeat between tables, so the join
// also matches TypTab: for table T of kind 12 it reads "T left join VolnePozice on
// ((VolnePozice.IdRec=T.id) and (VolnePozice.TypTab=12))". Without aVP, or for a class without
// user fields, the table name stands alone.
QString TZaznamClass::GetFromSQL(bool aVP, bool aTableNameSelect) const
{
    const QString table = aTableNameSelect ? GetTableNameSelect() : GetTableName();
    if (aVP && GetMaVP())
        return Format("%0:s left join %2:s on ((%2:s.IdRec=%0:s.id) and (%2:s.TypTab=%1:d)) ",
                      {table, GetTypTab(), QStringLiteral("VolnePozice")});
    return table;
}

QString TZaznamClass::GetNumberLog(DataSet &dataSet, bool raiseException) const
{
    const QString field = GetFieldNumber(raiseException);
    if (field.isEmpty()) return QString();
    return dataSet.FieldByName(field)->AsString();
}


// Registers the dataset and its source under the class name, which GetMemoryTable and
// GetDataSource look up. The dictionary must exist by then. The tag packs two numbers: application
// 3 with kind 25 gives 3025. A null value is registered too, but has no tag to set.
void TZaznamClass::SetMemoryTable(DataSet *value, DataSource *dataSource, bool nedelejDuplicitu) const
{
    TUrClassDictionary *dict = UrClassDictionary();
    MX_ASSERT(dict != nullptr);
    // Has to come before SetDataSet: the new entry names the same dataset and must not be there
    // yet when the dictionary is told to drop it.
    if (nedelejDuplicitu && value) dict->DeleteDataSet(value);
    auto item = std::make_unique<TUrClassDictionaryItem>();
    item->UrClassName = ClassName();
    item->DataSet_ = value;
    item->DataSource_ = dataSource;
    dict->SetDataSet(ClassName(), std::move(item));
    // The table then carries its class's application and kind; a code list
    // whose kind is read from the table keeps the kind it was given.
    if (value) value->SetTag((GetApl() & 127) * 1000 + GetTypAg());
}

// Null both when the dictionary does not exist and when the class has no entry, so unlike
// SetMemoryTable it can be called before the start and after the end of the registries.
DataSet *TZaznamClass::GetMemoryTable() const
{
    const TUrClassDictionary *dict = UrClassDictionary();
    const TUrClassDictionaryItem *item = dict ? dict->GetItem(ClassName()) : nullptr;
    return item ? item->DataSet_ : nullptr;
}

DataSource *TZaznamClass::GetDataSource() const
{
    const TUrClassDictionary *dict = UrClassDictionary();
    const TUrClassDictionaryItem *item = dict ? dict->GetItem(ClassName()) : nullptr;
    return item ? item->DataSource_ : nullptr;
}

void TZaznamClass::UnRegisterMemoryTable() const
{
    if (UrClassDictionary()) UrClassDictionary()->Delete(ClassName());
}

int TZaznamClass::GetFieldCount(const TFieldDefsMXArray *fieldDefs) const
{
    return static_cast<int>(fieldDefs ? fieldDefs->size() : GetFieldDefsMX().size());
}

// Without a list the class's definitions are built anew for each call. Callers that look up
// several fields should pass a list they already hold, as a record has in FieldDefs().
TFieldDefMX TZaznamClass::FindFieldDefMX(const QString &fieldName, const TFieldDefsMXArray *fieldDefs) const
{
    if (fieldDefs) return FindFieldDef(fieldName, *fieldDefs);
    return FindFieldDef(fieldName, GetFieldDefsMX());
}

int TZaznamClass::FindFieldDefMXIndex(const QString &fieldName, const TFieldDefsMXArray *fieldDefs) const
{
    if (fieldDefs) return IndexOfFieldDef(fieldName, *fieldDefs);
    return IndexOfFieldDef(fieldName, GetFieldDefsMX());
}

StringArray TZaznamClass::GetFieldNames(const TFieldDefsMXArray *fieldDefs, bool jenExistujici) const
{
    // Stays empty when the caller gives a list, which spares building the definitions. It is a
    // named local because defs refers to it for the rest of the method.
    const TFieldDefsMXArray own = fieldDefs ? TFieldDefsMXArray() : GetFieldDefsMX();
    const TFieldDefsMXArray &defs = fieldDefs ? *fieldDefs : own;
    StringArray names;
    for (const TFieldDefMX &def : defs)
        if (!jenExistujici || def.ExistsInDB) AddToStrArray(names, def.FieldName, false);
    return names;
}

// Names only the slots the class has a loaded definition for, so the result is empty before
// definitions load. With a table name each is qualified, for example "VolnePozice.Pole3" for index
// 2.
StringArray TZaznamClass::GetFieldNamesVP(const QString &tableName) const
{
    StringArray names;
    for (int i = 0; i < UrVPSlotCount; ++i) {
        if (!HasVPField(i)) continue;
        const QString name = QStringLiteral("Pole") + QString::number(i + 1);
        names << (tableName.isEmpty() ? name : tableName + QLatin1Char('.') + name);
    }
    return names;
}

QString TZaznamClass::GetDisplayLabel(const QString &fieldName, const TFieldDefsMXArray *fieldDefs) const
{
    return GetFieldDefLabel(FindFieldDefMX(fieldName, fieldDefs));
}

// With aktivniVP false, user slots that are not visible, which includes those without a definition
// unless a class shows them itself, are dropped; true keeps all slots. After sorting and dropping,
// positions no longer match value indexes, so use each definition's Index instead.
TFieldDefsMXArray TZaznamClass::GetFieldDefsMX_Serazeno(bool aktivniVP) const
{
    TFieldDefsMXArray defs = TFieldDefsMXClass::FieldDefsMXSort(GetFieldDefsMX());
    if (!aktivniVP) std::erase_if(defs, [](const TFieldDefMX &d) { return d.IsVP && !d.Visible; });
    return defs;
}

bool TZaznamClass::HasVPField(int index) const
{
    return HasVPField(QStringLiteral("Pole") + QString::number(index + 1));
}

// The identity is asked for only after the loaded check, since GetTypTabAg throws for a class that
// does not define its table. Info is needed by the call, but just the answer counts here.
bool TZaznamClass::HasVPField(const QString &fieldName) const
{
    const IUrVPDefinitions *vp = UrVPDefinitions();
    if (!vp || !vp->Loaded()) return false;
    TUrVPFieldInfo info;
    return vp->FindField(GetTypTabAg(), fieldName, info);
}

void TZaznamClass::CheckReadOnly(const TPripojeni &pripojeni) const
{
    if (pripojeni.ReadOnly)
        RaiseError(QStringLiteral("Nelze měnit údaje, protože máte evidenci otevřenou jen pro čtení."),
                   MB_ICONWARNING);
}

// --- TZaznamBase ---

TZaznamBase::TZaznamBase(const TZaznamClass &cls) : m_class(cls) {}

TZaznamBase::~TZaznamBase()
{
    // A freed record never stays on a list of members.
    LeaveMemberList();
}

// Until this has run m_values is null and the value accessors cannot be used. The order matters:
// the definitions come first because the store is built from them, and SetEmpty comes after both
// because it resets the store and sizes OldData by the definitions. Event handlers are cleared, so
// they must be set afterwards.
void TZaznamBase::Init(TZaznamList *aZaznamList, const TPripojeni &aPripojeni, DataSet *aDataSet,
                       TZaznamBase *aOwner)
{
    // An owned record must sit in its owner's list, so an owner without a list is refused.
    if (aOwner) {
        MX_ASSERT(aZaznamList != nullptr);
        MX_ASSERT(aZaznamList == aOwner->ZaznamList());
    }
    FIdVP = -1;
    Pripojeni = aPripojeni;
    OnSetState = nullptr;
    OnSetVPModified = nullptr;
    FZaznamList = aZaznamList;
    FFieldDefs = m_class.GetFieldDefsMX();
    m_values = aDataSet ? MakeBoundRow(*aDataSet, FFieldDefs) : MakeOwnValues(FFieldDefs);
    SetEmpty();
    FDataSaved = false;
    FIdZaznamListParent = -1;
    FOwner = aOwner;
    FForceLogRozprac = false;
    FLockBeforeAfterPost = false;
}

TZaznamRowState TZaznamBase::RowState()
{
    return {*m_values, OldData, FDataSaved, FIdZaznamListParent, FFieldDefs, FZaznamList};
}

// Writes the state fields directly instead of through SetState and SetVPModified, so no warning is
// logged and no event fires. It is also the way out of zsDeleted, which SetState refuses to leave.
void TZaznamBase::SetEmpty()
{
    FState = zsUnModified;
    FVPModified = false;
    ClearOldData();
    m_values->Reset();
    FLockPost = false;
}

void TZaznamBase::ClearOldData()
{
    // One null for each definition, so every valid field index is valid in OldData too.
    OldData = VariantArray(static_cast<qsizetype>(FFieldDefs.size()), Variant::null());
}

// Deleted is final here: a later change to another state is logged and dropped without an event.
// Otherwise the event fires on each call, even when the value is the same as before. Setting
// zsUnModified is reported, since that normally happens through SetEmpty.
void TZaznamBase::SetState(TZaznamState value)
{
    if (value == zsUnModified) ShowPozorAndLog(QStringLiteral("SetState na zsUnmodified!"), ProgramLog());
    if (FState == zsDeleted && value != zsDeleted) {
        WriteLog(lsDebug, QStringLiteral("SetState smazaného záznamu."));
        return;
    }
    FState = value;
    if (OnSetState) OnSetState(*this);
}

void TZaznamBase::SetVPModified(bool value)
{
    if (!value) ShowPozorAndLog(QStringLiteral("SetVPModified na False!"), ProgramLog());
    FVPModified = value;
    if (OnSetVPModified) OnSetVPModified(*this);
}

// --- Values ---

void TZaznamBase::SetStringValue(int index, const QString &value)
{
    MX_ASSERT_MSG(index >= 0 && index < static_cast<int>(FFieldDefs.size()),
                  QStringLiteral("Odkaz na neexistující pole v definici objektu."));
    const TFieldDefMX &def = FFieldDefs[static_cast<size_t>(index)];
    // A definition without a width keeps the whole text.
    const bool whole = def.FieldType == ftMemo || def.FieldType == ftWideMemo || def.Width <= 0;
    // The cut applies to every type except the memos: with width 10, a text of 14 characters keeps
    // its first 10. SetVariantValue cuts only ftString and ftWideString.
    SetValue<QString>(index, whole ? value : value.left(def.Width));
}

void TZaznamBase::SetVariantValue(int index, const Variant &value, bool iOldData)
{
    MX_ASSERT_MSG(index >= 0 && index < static_cast<int>(FFieldDefs.size()),
                  QStringLiteral("Odkaz na neexistující pole v definici objektu."));
    const TFieldDefMX &def = FFieldDefs[static_cast<size_t>(index)];
    // The cut is made on a copy before storing, so the value and the old value receive the same
    // text and the field does not look changed. A value that fits keeps its variant type; one that
    // is too long becomes text, so 12345 with width 3 is stored as "123". Null is left alone.
    Variant v = value;
    if (!v.isClear() && isShortStringType(def.FieldType) && def.Width > 0) {
        const QString text = v.toString();
        if (text.size() > def.Width) v = Variant(text.left(def.Width));
    }
    SetValue<Variant>(index, v);
    // Own values only: a bound row's old values come from its row.
    if (iOldData && !GetDataSet()) OldData[index] = v;
}

Variant TZaznamBase::GetVariant(const QString &fieldName) const
{
    return m_values->GetByName(fieldName);
}

void TZaznamBase::SetVariant(const QString &fieldName, const Variant &value, bool iOldData, TFieldType fieldType,
                             bool ignoreFieldNotFound, int aIndex)
{
    // The store returns the value it really kept, or nothing when it does not know the name. That
    // returned value, not the argument, goes to the old data, so a conversion in the store does
    // not show up later as a change.
    const std::optional<Variant> stored = m_values->SetByName(fieldName, value, fieldType, aIndex);
    if (!stored) {
        if (ignoreFieldNotFound) return;
        throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
    }
    if (iOldData) SetOldFieldValue(fieldName, *stored, ignoreFieldNotFound);
}

Variant TZaznamBase::GetOldFieldValue(const QString &fieldName) const
{
    const int i = IndexOfFieldDef(fieldName, FFieldDefs);
    if (i < 0) throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
    return OldData.at(i);
}

void TZaznamBase::SetOldFieldValue(const QString &fieldName, const Variant &value, bool ignoreFieldNotFound)
{
    const int i = IndexOfFieldDef(fieldName, FFieldDefs);
    if (i < 0) {
        if (ignoreFieldNotFound) return;
        throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
    }
    OldData[i] = value;
}

// --- Change tracking ---

bool TZaznamBase::FieldChanged(int index) const
{
    MX_ASSERT(index >= 0 && index < static_cast<int>(FFieldDefs.size()));
    // The store makes the decision and is only handed the old value, so a bound row can answer
    // from its own row. GetDataChanged differs: it compares with OldData for both kinds of store.
    return m_values->Changed(index, OldData.at(index));
}

bool TZaznamBase::FieldChanged(const QString &fieldName) const
{
    const int i = IndexOfFieldDef(fieldName, FFieldDefs);
    if (i < 0) throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
    return FieldChanged(i);
}

// Stops at the first difference. A field the store does not have counts as null, so it is
// unchanged as long as its old value is null too. The user slots and the key are compared as well.
bool TZaznamBase::GetDataChanged() const
{
    for (size_t i = 0; i < FFieldDefs.size(); ++i) {
        const Variant current = m_values->Find(static_cast<int>(i)).value_or(Variant::null());
        if (!ZaznamSameValue(current, OldData.at(static_cast<qsizetype>(i)))) return true;
    }
    return false;
}

// Looks at the user slots alone, which are the first positions. For an insert there is no earlier
// row to compare with, so any filled slot counts: Pole1 holding "A" with old value "A" is a change
// on insert but not on update.
bool TZaznamBase::GetDataChangedVP(bool insert) const
{
    for (int i = 0; i < UrVPSlotCount && i < static_cast<int>(FFieldDefs.size()); ++i) {
        const Variant current = m_values->Find(i).value_or(Variant::null());
        if (insert ? !current.isClear() : !ZaznamSameValue(current, OldData.at(i))) return true;
    }
    return false;
}

// --- Copies between records and rows ---

void TZaznamBase::Assign(const TZaznamBase &source)
{
    // Only the registered class of the same name is another record's kind.
    MX_ASSERT(NajdiTriduZaznamu(ClassName()) != nullptr && ClassName() == source.ClassName());
    if (&source == this) return;
    // Copying by position is valid because both records have the same class. The key is copied
    // too, and a field the source does not have keeps its value here. State, list and owner are
    // not taken over.
    for (size_t i = 0; i < FFieldDefs.size(); ++i) {
        const std::optional<Variant> value = source.m_values->Find(static_cast<int>(i));
        if (value) m_values->Set(static_cast<int>(i), *value);
    }
    // Taking the old values along makes the copy report the same differences as the source.
    OldData = source.OldData;
}

void TZaznamBase::CopyRowToOldData(const DataSet &source, const StringArray &polePrekladu)
{
    CopyRowToValues(source, polePrekladu, FFieldDefs, OldData);
}

// A given dataset is copied into the values and, with iOldData, into the old values. Without one,
// a bound record already shows its row, so only the old values can be refreshed; asking for
// neither is an error, as is calling it on a record with its own values and no dataset.
void TZaznamBase::LoadFromDataSet(DataSet *aDataSet, bool iOldData, const StringArray &polePrekladu)
{
    if (aDataSet) {
        m_values->CopyRow(*aDataSet, polePrekladu);
        if (iOldData) CopyRowToOldData(*aDataSet, polePrekladu);
    } else if (!GetDataSet()) {
        throw Exception(QStringLiteral("Toto nelze činit s interními hodnotami!"));
    } else if (iOldData) {
        CopyRowToOldData(*GetDataSet(), polePrekladu);
    } else {
        throw Exception(QStringLiteral("Není zadán dataset!"));
    }
    ReloadBookmark();
    FDataSaved = false;
}

void TZaznamBase::LoadOldDataFromDataSet(DataSet &aDataSet, const StringArray &polePrekladu)
{
    CopyRowToOldData(aDataSet, polePrekladu);
}

void TZaznamBase::SaveToDataSet(DataSet *aDataSet)
{
    DataSet *target = aDataSet ? aDataSet : GetDataSet();
    if (!target) throw Exception(QStringLiteral("Toto nelze činit s interními hodnotami!"));
    // Only the bound dataset is positioned first. Any other target is written where the caller
    // left it, so the caller must choose or insert the row beforehand.
    if (target == GetDataSet()) m_values->Position();
    m_values->WriteRowTo(*target);
    ReloadBookmark();
}

// --- Overridable operations ---

bool TZaznamBase::JePoleNevyplneno(const TFieldDefMX &def) const
{
    // Checked first so that GetVariant is not asked for a field the store has no column for.
    if (!m_values->HasColumn(def.FieldName)) return false;
    if (!GetVariant(def.FieldName).isNull()) return false;
    if (SameText(def.FieldName, QStringLiteral("_IdCisRady"))) return false;
    return !def.Vlastnosti.contains(fdvNoDefaultValue);
}

void TZaznamBase::NastavPrazdnouHodnotu(const TFieldDefMX &def)
{
    // The definition's index when it names the same field, else found by name.
    const int index = (def.Index >= 0 && def.Index < static_cast<int>(FFieldDefs.size()) &&
                       SameText(FFieldDefs[static_cast<size_t>(def.Index)].FieldName, def.FieldName))
                          ? def.Index
                          : -1;
    // PovolitNull keeps texts and numbers null, while a boolean becomes false regardless. Dates,
    // memos and other types stay null. So does the ftAutoInc key, which is what lets JeNovy still
    // recognise a new record after the defaults are set.
    switch (def.FieldType) {
    case ftString:
    case ftWideString:
        if (!def.PovolitNull) SetVariant(def.FieldName, Variant(QString()), false, def.FieldType, false, index);
        break;
    case ftInteger:
    case ftCurrency:
    case ftBCD:
        if (!def.PovolitNull) SetVariant(def.FieldName, Variant(0), false, def.FieldType, false, index);
        break;
    case ftBoolean:
        SetVariant(def.FieldName, Variant(false), false, def.FieldType, false, index);
        break;
    default:
        break;
    }
}

QString TZaznamBase::GetZobrazenyText(const TFieldDefMX &def, const QString &text) const
{
    QString result = text;
    // True may arrive as 1 or as -1, the COM form. An unknown text is logged and shown unchanged.
    // An empty boolean gets its own wording here, so the "--" below is for empty texts of other
    // types.
    if (def.FieldType == ftBoolean) {
        if (text == QLatin1String("0"))
            result = QStringLiteral("Ne");
        else if (text == QLatin1String("1") || text == QLatin1String("-1"))
            result = QStringLiteral("Ano");
        else if (text.isEmpty())
            result = QStringLiteral("<nepřiřazeno>");
        else
            WriteLog(lsWarning, QStringLiteral("Podivná boolovská hodnota: ") + text);
    }
    return result.isEmpty() ? QStringLiteral("--") : result;
}

void TZaznamBase::AfterLoad()
{
    m_values->EndEdit();
}

void TZaznamBase::SetDefaultValues()
{
    // Walks a copy of the definitions, because both calls are virtual and the loop must survive an
    // override that touches the record's own list.
    for (const TFieldDefMX &def : TFieldDefsMXArray(FFieldDefs))
        if (JePoleNevyplneno(def)) NastavPrazdnouHodnotu(def);
}

bool TZaznamBase::JeNovy(const StringArray &) const
{
    // A null key, a key that is not a number, 0 and negative ids all mean a new record; 1 is the
    // first saved one. The field names are not used in this base version.
    const Variant id = GetVariantValue(UrIdIndex);
    return id.isClear() || VarToIntDef(id, 0) < 1;
}

// Refuses a record number that contains a quote character by raising an error. Classes without a
// number field pass. An override that skips this version also loses the check.
void TZaznamBase::BeforePost()
{
    const QString field = m_class.GetFieldNumber(false);
    if (field.isEmpty()) return;
    const QString text = VarToStr(GetVariant(field));
    QString bad;
    // Only one character is reported; when the text holds both, it is the double quote.
    if (text.contains(QLatin1Char('"')))
        bad = QStringLiteral("\"");
    else if (text.contains(QLatin1Char('\'')))
        bad = QStringLiteral("'");
    if (bad.isEmpty()) return;
    const TFieldDefMX def = FindFieldDef(field, FFieldDefs);
    const QString label = def.DisplayLabel.isEmpty() ? field : def.DisplayLabel;
    RaiseError(Format("Nepovolený znak \" %s \" v poli %s.", {bad, label}), MB_ICONWARNING);
}

QString TZaznamBase::GetNumberLog(bool raiseException) const
{
    const QString field = m_class.GetFieldNumber(raiseException);
    if (field.isEmpty()) return QString();
    return VarToStr(GetVariant(field));
}

void TZaznamBase::SetLockPost(bool value)
{
    // The mark is there for the other items of the list, so setting it needs a list. Clearing is
    // allowed without one, so a record detached in the meantime can still be unlocked.
    if (value) MX_ASSERT(FZaznamList != nullptr);
    FLockPost = value;
}

// --- Unit helpers ---

void AddFieldDefMX(TFieldDefsMXArray &fieldDefs, const TFieldDefMX &def)
{
    // The definition's place in the list becomes its value index, and its Index field is not
    // adjusted here. Callers must append in index order.
    fieldDefs.push_back(def);
}

TFieldDefsMXArray CopyFieldDefsMX(const TFieldDefsMXArray &first, const TFieldDefsMXArray &second,
                                  bool refuseDuplicates)
{
    return TFieldDefsMXClass::CopyFieldDefsMX(first, second, refuseDuplicates);
}
