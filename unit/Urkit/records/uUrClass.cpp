/*
 * Implements the record model: class objects describe a table, its field definitions, SQL pieces
 * and shared memory table, while record objects hold or reach one row's values. A record created
 * through its class is set up by Init, which loads the definitions before sizing the value arrays.
 * It then works either unbound, with its values in Data, or bound to a DataSet, where access first
 * moves the cursor to the record's row. OldData holds the values that change tests compare
 * against. Class lookups rely on the dictionary and class list made by InitUrClass and freed by
 * DoneUrClass.
 */
#include "uUrClass.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uRelace.h"
#include "uUrClassDictionary.h"
#include "uUrClassList.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"
#include "uZaznamList.h"

const std::array<QString, 3> EditModeNazev = {QStringLiteral("Povolit úpravy"), QStringLiteral("Záznam nelze smazat"),
                                              QStringLiteral("Pouze ke čtení")};

namespace {

// A data set with this column has its rows found by the column's integer value; without it,
// records fall back on the data set's own bookmarks.
const QString BookmarkFieldName = QStringLiteral("_TqrBookmark");

// The field type a value is normalised to before it is stored.
TFieldType normalizeFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return ftInteger;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return ftFloat;
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
        return ftWideString;
    default:
        return type;
    }
}

VarTypeCode varTypeOfFieldType(TFieldType type)
{
    switch (normalizeFieldType(type)) {
    case ftInteger:
        return varInteger;
    case ftBoolean:
        return varBoolean;
    case ftFloat:
        return varDouble;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return varDate;
    case ftWideString:
        return varUString;
    default:
        return varEmpty;
    }
}

// Delphi's "=" that never raises: values that cannot be compared differ.
bool sameValue(const Variant &a, const Variant &b)
{
    try {
        return a == b;
    } catch (const Exception &) {
        return false;
    }
}

bool isShortStringType(TFieldType type)
{
    return type == ftString || type == ftWideString;
}

// Setters call this after moving to their row, so that Edit opens the right one. A data set
// already editing, inserting or setting a search key keeps its state.
void ensureEditing(DataSet &ds)
{
    const TDataSetState st = ds.State();
    if (st != dsEdit && st != dsInsert && st != dsSetKey) ds.Edit();
}
} // namespace

const IUrVPDefinitions *UrVPDefinitions()
{
    const auto &definitions = UrServices().vpDefinitions;
    return definitions ? definitions() : nullptr;
}

// Column numbers count from 1, so GetFieldDefMXVP passes its index plus one: index 15 is column 16
// and becomes ftBCD. Column 0 is accepted and has no type.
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

// Only the condition being added gets brackets: "a=1" joined with "b=2" by "or" becomes "a=1 or
// (b=2)". A caller mixing operators must bracket the existing text itself. A blank condition adds
// nothing, and a blank where takes the condition without operator or brackets.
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
    const Exception here{QString()};
    WriteLog(lsError, here.stackFrames().join(QStringLiteral("\r\n")));
}

// --- TZaznamClass ---

const TZaznamClass &TZaznamClass::Instance()
{
    static const TZaznamClass root;
    return root;
}

QString TZaznamClass::ClassName() const
{
    return QStringLiteral("TZaznamBase");
}

// Classes are compared by address, so this holds only while each class has a single instance. A
// class counts as its own ancestor.
bool TZaznamClass::InheritsFrom(const TZaznamClass &ancestor) const
{
    for (const TZaznamClass *c = this; c; c = c->Parent())
        if (c == &ancestor) return true;
    return false;
}

void TZaznamClass::AbstractCall(const char *operation) const
{
    throw EAbstractError(QStringLiteral("Abstract error: ") + ClassName() + QLatin1Char('.') +
                         QString::fromLatin1(operation));
}

TZaznamBase *TZaznamClass::NewObject() const
{
    return new TZaznamBase(*this);
}

// Init puts the record into the list before it has finished, so a failure must take it out again.
// The guard is declared after obj and therefore runs before obj is destroyed; clearing FZaznamList
// keeps the destructor from going to the list a second time. On success the caller gets a raw
// pointer that the list, if given, also holds.
TZaznamBase *TZaznamClass::Create(TZaznamList *list, const TPripojeni &pripojeni, DataSet *dataSet,
                                  TZaznamBase *owner) const
{
    std::unique_ptr<TZaznamBase> obj(NewObject());
    {
        const auto leave = OnScopeFailure([&] {
            if (list) list->Extract(obj.get());
            obj->FZaznamList = nullptr;
        });
        obj->Init(list, pripojeni, dataSet, owner);
    }
    return obj.release();
}

TZaznamBase *TZaznamClass::Create(TZaznamList *list, DataSet *dataSet, TZaznamBase *owner) const
{
    return Create(list, DefaultPripojeni(), dataSet, owner);
}

std::unique_ptr<TZaznamBase> TZaznamClass::CreateFree(const TPripojeni &pripojeni, DataSet *dataSet) const
{
    return std::unique_ptr<TZaznamBase>(Create(nullptr, pripojeni, dataSet, nullptr));
}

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

// Values are addressed by position, so the order is fixed: the user slots from 0, then Id at
// UrIdIndex, then what subclasses append. An entry inserted among these would shift the values
// behind it.
TFieldDefsMXArray TZaznamClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs;
    defs.reserve(UrFirstSubclassIndex);
    // The slots carry the class's user-field definitions only while they are loaded.
    const IUrVPDefinitions *vp = UrVPDefinitions();
    const bool vpLoaded = vp && vp->Loaded();
    // GetTypTabAg ends in abstract calls on the root class, so the identity is asked for only when
    // definitions are loaded to match it against.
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

// Index 0 is named Pole1. Name, type and group are set for every slot, but label and format only
// when a loaded definition matches the identity and name; a slot without one still keeps its
// position in the list.
TFieldDefMX TZaznamClass::GetFieldDefMXVP(int index, const TTypTabAg &typTabAg)
{
    TFieldDefMX def;
    def.FieldName = QStringLiteral("Pole") + QString::number(index + 1);
    def.Index = index;
    def.FieldType = VPSlotFieldType(index + 1);
    def.IsVP = true;
    def.Group = QStringLiteral("Volné údaje");
    def.TableName = QStringLiteral("VolnePozice");
    TUrVPFieldInfo info;
    const IUrVPDefinitions *vp = UrVPDefinitions();
    if (vp && vp->Loaded() && vp->FindField(typTabAg, def.FieldName, info)) {
        def.DisplayLabel = info.Nazev;
        def.Visible = true;
        def.OrderIndex = 6000;
        def.Vlastnosti.include(fdvHromadneOpravy);
        def.DisplayWidth = 64;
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

// An empty name means the class has no number; GetRequiredFields and BeforePost pass False and
// test for it.
QString TZaznamClass::GetFieldNumber(bool raiseException) const
{
    if (raiseException) throw Exception(Format("Ke třídě %s není definované pole s číslem.", {ClassName()}));
    return QString();
}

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

QString TZaznamClass::GetFromSQL(bool aVP, bool aTableNameSelect) const
{
    const QString table = aTableNameSelect ? GetTableNameSelect() : GetTableName();
    // A left join keeps records that have no row in VolnePozice. TypTab belongs to the join
    // because IdRec alone could match a record of another table.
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


// With nedelejDuplicitu, an earlier registration of the same data set is removed first. The
// dictionary takes over the new item. The tag packs application and kind: application 3 with kind
// 12 gives 3012, and only the low seven bits of the application are used.
void TZaznamClass::SetMemoryTable(DataSet *value, DataSource *dataSource, bool nedelejDuplicitu) const
{
    TUrClassDictionary *dict = UrClassDictionary();
    MX_ASSERT(dict != nullptr);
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

// Null without a dictionary or a registration under this class name, so callers must check. A
// subclass with its own ClassName does not see its parent's table.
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

// Passing fieldDefs saves work when looking up many names: without it the definitions are fetched
// anew for each call.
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
    const TFieldDefsMXArray own = fieldDefs ? TFieldDefsMXArray() : GetFieldDefsMX();
    const TFieldDefsMXArray &defs = fieldDefs ? *fieldDefs : own;
    StringArray names;
    for (const TFieldDefMX &def : defs)
        if (!jenExistujici || def.ExistsInDB) AddToStrArray(names, def.FieldName, false);
    return names;
}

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
    FBookmarkValue = -1;
    BookmarkMark = Bookmark();
    Data.clear();
    OldData.clear();
    // The list is kept in a local because the field is cleared before the details are looked for.
    // A record outside a list has no details: Init demands a list when an owner is given.
    TZaznamList *list = FZaznamList;
    if (list) list->Extract(this);
    FZaznamList = nullptr;
    FRelace.reset();
    if (!list) return;
    // Detail records of this one go with it (and theirs with them).
    for (;;) {
        // The search starts again after each delete, since a detail's destructor removes its own
        // details from the same list and shifts the indexes.
        TZaznamBase *detail = nullptr;
        for (int i = 0; i < list->Count() && !detail; ++i)
            if (list->GetZaznam(i)->FOwner == this) detail = list->GetZaznam(i);
        if (!detail) break;
        list->Extract(detail);
        delete detail;
    }
}

void TZaznamBase::Init(TZaznamList *aZaznamList, const TPripojeni &aPripojeni, DataSet *aDataSet,
                       TZaznamBase *aOwner)
{
    // An owner finds its details by scanning its list, so both must be in the same one.
    if (aOwner) {
        MX_ASSERT(aZaznamList != nullptr);
        MX_ASSERT(aZaznamList == aOwner->ZaznamList());
    }
    FIdVP = -1;
    Pripojeni = aPripojeni;
    OnSetState = nullptr;
    OnSetVPModified = nullptr;
    FZaznamList = aZaznamList;
    if (aZaznamList) aZaznamList->Add(this);
    m_dataSet = aDataSet;
    // The definitions and m_dataSet must be in place before SetEmpty, which sizes the value arrays
    // by the former and chooses the mode by the latter.
    FFieldDefs = m_class.GetFieldDefsMX();
    SetEmpty();
    FRelace = std::make_unique<TRelace>(*this);
    FDataSaved = false;
    FIdZaznamListParent = -1;
    FOwner = aOwner;
    FForceLogRozprac = false;
    FLockBeforeAfterPost = false;
}

void TZaznamBase::SetEmpty()
{
    FBookmarkValue = -1;
    BookmarkMark = Bookmark();
    // The state is set directly: SetState would log a warning for zsUnModified and call
    // OnSetState.
    FState = zsUnModified;
    FVPModified = false;
    ClearOldData();
    if (m_dataSet) {
        // A bound record keeps no current values of its own; they are read from its row. Without
        // the bookmark column the lookup gives null and Position uses bookmarks.
        Data.clear();
        FBookmarkField = m_dataSet->FindField(BookmarkFieldName);
    } else {
        Data = VariantArray(static_cast<qsizetype>(FFieldDefs.size()), Variant::null());
    }
    FLockPost = false;
}

void TZaznamBase::ClearOldData()
{
    OldData = VariantArray(static_cast<qsizetype>(FFieldDefs.size()), Variant::null());
}

// Moves the cursor to this record's row before an access, so even a read can change the data set's
// current row. It does nothing for an unbound record or one that has not remembered a row yet.
void TZaznamBase::Position() const
{
    if (!m_dataSet) return;
    if (FBookmarkField) {
        if (m_dataSet->RecordCount() <= 1 || FBookmarkValue < 0) return; // one row, or none remembered yet
        if (FBookmarkField->AsInteger() == FBookmarkValue) return;
        if (!m_dataSet->Locate(FBookmarkField->FieldName(), Variant(FBookmarkValue)))
            MX_ASSERT_MSG(false, Format("%d<>%d", {FBookmarkField->AsInteger(), FBookmarkValue}));
        return;
    }
    if (!m_dataSet->IsEmpty() && !BookmarkMark.isNull() && !(m_dataSet->GetBookmark() == BookmarkMark))
        m_dataSet->GotoBookmark(BookmarkMark);
}

// The pointer belongs to the data set and shows its current row, so it serves this record only
// until the cursor moves.
Field *TZaznamBase::BoundField(int index) const
{
    Position();
    return m_dataSet->FieldByName(FFieldDefs.at(static_cast<size_t>(index)).FieldName);
}

// Takes the data set's current row as this record's own, so the caller must stand on the right
// row. A bookmark column with no value there is an assertion failure.
void TZaznamBase::ReloadBookmark()
{
    FBookmarkValue = -1;
    BookmarkMark = Bookmark();
    if (!m_dataSet) return;
    if (FBookmarkField) {
        const Variant v = FBookmarkField->Value();
        MX_ASSERT_MSG(!v.isClear(), m_dataSet->Name());
        FBookmarkValue = v.toInt();
    } else {
        BookmarkMark = m_dataSet->GetBookmark();
    }
}

void TZaznamBase::SetBookmarkField(Field *value)
{
    // The move must use the old bookmark before it is dropped; ReloadBookmark then remembers that
    // same row through the new field.
    Position();
    FBookmarkValue = -1;
    BookmarkMark = Bookmark();
    FBookmarkField = value;
    ReloadBookmark();
}

void TZaznamBase::SetState(TZaznamState value)
{
    // The warning does not stop the change; SetEmpty returns a record to zsUnModified without
    // passing here.
    if (value == zsUnModified) ShowPozorAndLog(QStringLiteral("SetState na zsUnmodified!"), ProgramLog());
    // Deleted is final for this method: any other state is logged and ignored, and OnSetState is
    // not called.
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

bool TZaznamBase::GetBooleanValue(int index) const
{
    MX_ASSERT(index >= 0);
    if (m_dataSet) return BoundField(index)->AsBoolean();
    // The typed getters of an unbound record fall back on a default, here False, so a Null cannot
    // be told from a real False; GetVariantValue shows the difference.
    return VarToBoolDef(Data.at(index), false);
}

int TZaznamBase::GetIntegerValue(int index) const
{
    MX_ASSERT(index >= 0);
    if (m_dataSet) return BoundField(index)->AsInteger();
    return VarToIntDef(Data.at(index), 0);
}

Currency TZaznamBase::GetCurrencyValue(int index) const
{
    MX_ASSERT(index >= 0);
    if (m_dataSet) return BoundField(index)->AsCurrency();
    return VarToCurrDef(Data.at(index), Currency());
}

TDateTime TZaznamBase::GetDateTimeValue(int index) const
{
    MX_ASSERT(index >= 0);
    if (m_dataSet) return BoundField(index)->AsDateTime();
    const Variant &v = Data.at(index);
    return v.isClear() ? TDateTime(0) : v.toDateTime();
}

QString TZaznamBase::GetStringValue(int index) const
{
    MX_ASSERT(index >= 0);
    if (m_dataSet) return BoundField(index)->AsString();
    return VarToStr(Data.at(index));
}

Variant TZaznamBase::GetVariantValue(int index) const
{
    MX_ASSERT(index >= 0);
    if (m_dataSet) return BoundField(index)->Value();
    return Data.at(index);
}

// Guards the unchecked FFieldDefs indexing in the setters. Data of an unbound record is sized by
// the same definitions, so the check covers it too.
#define CHECK_SET_INDEX(index) \
    MX_ASSERT_MSG((index) >= 0 && (index) < static_cast<int>(FFieldDefs.size()), \
                  QStringLiteral("Odkaz na neexistující pole v definici objektu."))

void TZaznamBase::SetBooleanValue(int index, bool value)
{
    CHECK_SET_INDEX(index);
    if (m_dataSet) {
        // The field is fetched first because BoundField moves to the record's row; ensureEditing
        // then opens that row. Swapped, the edit could open on another record. The other typed
        // setters keep the same order.
        Field *f = BoundField(index);
        ensureEditing(*m_dataSet);
        f->SetAsBoolean(value);
    } else {
        Data[index] = Variant(value);
    }
}

void TZaznamBase::SetIntegerValue(int index, int value)
{
    CHECK_SET_INDEX(index);
    if (m_dataSet) {
        Field *f = BoundField(index);
        ensureEditing(*m_dataSet);
        f->SetAsInteger(value);
    } else {
        Data[index] = Variant(value);
    }
}

void TZaznamBase::SetCurrencyValue(int index, Currency value)
{
    CHECK_SET_INDEX(index);
    if (m_dataSet) {
        Field *f = BoundField(index);
        ensureEditing(*m_dataSet);
        f->SetAsCurrency(value);
    } else {
        Data[index] = Variant(value);
    }
}

void TZaznamBase::SetDateTimeValue(int index, TDateTime value)
{
    CHECK_SET_INDEX(index);
    if (m_dataSet) {
        Field *f = BoundField(index);
        ensureEditing(*m_dataSet);
        f->SetAsDateTime(value);
    } else {
        Data[index] = Variant::fromDateTime(value);
    }
}

// Text longer than the definition allows is cut without notice: width 3 turns "ABCDE" into "ABC".
// Memo fields are exempt.
void TZaznamBase::SetStringValue(int index, const QString &value)
{
    CHECK_SET_INDEX(index);
    const TFieldDefMX &def = FFieldDefs[static_cast<size_t>(index)];
    // A definition without a width keeps the whole text.
    const QString text =
        (def.FieldType == ftMemo || def.FieldType == ftWideMemo || def.Width <= 0) ? value : value.left(def.Width);
    if (m_dataSet) {
        Field *f = BoundField(index);
        ensureEditing(*m_dataSet);
        f->SetAsString(text);
    } else {
        Data[index] = Variant(text);
    }
}

void TZaznamBase::SetVariantValue(int index, const Variant &value, bool iOldData)
{
    CHECK_SET_INDEX(index);
    const TFieldDefMX &def = FFieldDefs[static_cast<size_t>(index)];
    Variant v = value;
    if (!v.isClear() && isShortStringType(def.FieldType) && def.Width > 0) {
        const QString text = v.toString();
        if (text.size() > def.Width) v = Variant(text.left(def.Width));
    }
    if (m_dataSet) {
        Field *f = BoundField(index);
        ensureEditing(*m_dataSet);
        f->SetValue(v);
    } else {
        Data[index] = v;
        if (iOldData) OldData[index] = v;
    }
}

// By name, a bound record can read a column of the data set that has no definition; an unbound one
// is limited to its definitions and asserts on other names.
Variant TZaznamBase::GetVariant(const QString &fieldName) const
{
    if (m_dataSet) {
        Position();
        return m_dataSet->FieldByName(fieldName)->Value();
    }
    const int i = IndexOfFieldDef(fieldName, FFieldDefs);
    MX_ASSERT_MSG(i >= 0, fieldName);
    return Data.at(i);
}

// fieldType and aIndex matter only to an unbound record: the first converts the value, the second
// skips the search by name and is not compared with fieldName, so both must mean the same field.
// An unknown field throws unless ignoreFieldNotFound is set.
void TZaznamBase::SetVariant(const QString &fieldName, const Variant &value, bool iOldData, TFieldType fieldType,
                             bool ignoreFieldNotFound, int aIndex)
{
    Variant stored = value;
    if (m_dataSet) {
        Position();
        Field *f = m_dataSet->FindField(fieldName);
        if (!f) {
            if (ignoreFieldNotFound) return;
            throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
        }
        ensureEditing(*m_dataSet);
        f->SetValue(value);
    } else {
        const int i = aIndex >= 0 ? aIndex : IndexOfFieldDef(fieldName, FFieldDefs);
        if (i < 0 || i >= Data.size()) {
            if (ignoreFieldNotFound) return;
            throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
        }
        if (fieldType != ftUnknown && !value.isNull()) {
            // Null is kept as Null, while an integer 0 for an ftCurrency field is stored as a
            // double.
            const VarTypeCode type = varTypeOfFieldType(fieldType);
            MX_ASSERT(type != varEmpty);
            stored = value.asType(type);
        }
        Data[i] = stored;
    }
    // OldData gets the value as converted above, so that the two copies match and the field reads
    // as unchanged.
    if (iOldData) SetOldFieldValue(fieldName, stored, ignoreFieldNotFound);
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
    if (!m_dataSet) return !sameValue(Data.at(index), OldData.at(index));
    const QString &name = FFieldDefs[static_cast<size_t>(index)].FieldName;
    Field *f = m_dataSet->FindField(name);
    if (!f) return false;
    try {
        Position();
        const Variant &old = OldData.at(index);
        // Comparing as the field's own type makes an old Null equal to an empty text or to 0;
        // going from Null to 0 in an integer field is therefore not a change.
        switch (normalizeFieldType(f->DataType())) {
        case ftWideString:
            return f->AsString() != VarToStr(old);
        case ftInteger:
            return f->AsInteger() != VarToIntDef(old, 0);
        case ftFloat:
            return f->AsCurrency() != VarToCurrDef(old, Currency());
        default:
            return !sameValue(f->Value(), old);
        }
    } catch (Exception &e) {
        e.setMessage(e.message() + QStringLiteral("\r\n") + Format("Function FieldChanged, FieldName: %s", {name}));
        throw;
    }
}

bool TZaznamBase::FieldChanged(const QString &fieldName) const
{
    const int i = IndexOfFieldDef(fieldName, FFieldDefs);
    if (i < 0) throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
    return FieldChanged(i);
}

bool TZaznamBase::GetDataChanged() const
{
    if (m_dataSet) Position();
    for (size_t i = 0; i < FFieldDefs.size(); ++i) {
        Variant current;
        if (m_dataSet) {
            Field *f = m_dataSet->FindField(FFieldDefs[i].FieldName);
            // A missing column counts as Null here, so it shows as a change if OldData holds a
            // value for it.
            current = f ? f->Value() : Variant::null();
        } else {
            current = Data.at(static_cast<qsizetype>(i));
        }
        if (!sameValue(current, OldData.at(static_cast<qsizetype>(i)))) return true;
    }
    return false;
}

// On insert there is nothing stored to compare with, so one filled slot is enough; otherwise the
// slots are compared with OldData. The loop relies on the user slots being the first definitions.
bool TZaznamBase::GetDataChangedVP(bool insert) const
{
    if (m_dataSet) Position();
    for (int i = 0; i < UrVPSlotCount && i < static_cast<int>(FFieldDefs.size()); ++i) {
        Variant current;
        if (m_dataSet) {
            Field *f = m_dataSet->FindField(FFieldDefs[static_cast<size_t>(i)].FieldName);
            current = f ? f->Value() : Variant::null();
        } else {
            current = Data.at(i);
        }
        if (insert ? !current.isClear() : !sameValue(current, OldData.at(i))) return true;
    }
    return false;
}

// --- Overridable operations ---

void TZaznamBase::Assign(const TZaznamBase &source)
{
    // Both classes must be registered and be the same one, since values may be copied by position.
    const TUrClassList *registry = UrClassList();
    MX_ASSERT(registry != nullptr);
    const TZaznamClass *mine = registry->ClassByName(ClassName());
    MX_ASSERT(mine != nullptr && mine == registry->ClassByName(source.ClassName()));
    if (&source == this) return;
    DataSet *src = source.m_dataSet;
    if (!m_dataSet && !src) {
        Data = source.Data;
    } else {
        if (src) source.Position();
        if (m_dataSet) Position();
        for (size_t i = 0; i < FFieldDefs.size(); ++i) {
            const QString &name = FFieldDefs[i].FieldName;
            Field *from = src ? src->FindField(name) : nullptr;
            // A column missing on either side is skipped, and the target keeps the value it had.
            if (src && !from) continue;
            const Variant value = from ? from->Value() : source.Data.at(static_cast<qsizetype>(i));
            if (m_dataSet) {
                Field *to = m_dataSet->FindField(name);
                if (!to) continue;
                ensureEditing(*m_dataSet);
                to->SetValue(value);
            } else {
                Data[static_cast<qsizetype>(i)] = value;
            }
        }
    }
    // The source's old values come along, so later change checks measure against the source's
    // starting point.
    OldData = source.OldData;
}

// True for a Null field that SetDefaultValues should fill. The column test comes first because
// GetVariant needs the column to exist in a bound data set. _IdCisRady and fields with
// fdvNoDefaultValue are left alone.
bool TZaznamBase::JePoleNevyplneno(const TFieldDefMX &def) const
{
    if (m_dataSet && !m_dataSet->FindField(def.FieldName)) return false;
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
        // Other types, the auto-increment Id among them, are not filled; JeNovy takes an empty Id
        // as the mark of a new record.
        break;
    }
}

QString TZaznamBase::GetZobrazenyText(const TFieldDefMX &def, const QString &text) const
{
    QString result = text;
    if (def.FieldType == ftBoolean) {
        // Both 1 and -1 are shown as Ano. An unexpected text is logged and shown unchanged.
        if (text == QLatin1String("0"))
            result = QStringLiteral("Ne");
        else if (text == QLatin1String("1") || text == QLatin1String("-1"))
            result = QStringLiteral("Ano");
        else if (text.isEmpty())
            result = QStringLiteral("<nepřiřazeno>");
        else
            WriteLog(lsWarning, QStringLiteral("Podivná boolovská hodnota: ") + text);
    }
    // The dashes appear for empty text of other field types; an empty Boolean already has its own
    // wording by now.
    return result.isEmpty() ? QStringLiteral("--") : result;
}

void TZaznamBase::AfterLoad()
{
    // Value setters leave a bound data set in edit state; its own Post stores that pending row.
    // This is the DataSet's Post, not the record's save.
    if (m_dataSet && (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)) m_dataSet->Post();
}

void TZaznamBase::SetDefaultValues()
{
    for (const TFieldDefMX &def : TFieldDefsMXArray(FFieldDefs))
        if (JePoleNevyplneno(def)) NastavPrazdnouHodnotu(def);
}

bool TZaznamBase::JeNovy(const StringArray &) const
{
    const Variant id = GetVariantValue(UrIdIndex);
    // Null, 0 and -1 all mean a record not saved yet; from 1 up it exists. The argument is not
    // used at this level.
    return id.isClear() || VarToIntDef(id, 0) < 1;
}

// Refuses a number holding a double or single quote. The double quote is looked for first, so a
// text with both reports that one. Classes without a number field have nothing to check.
void TZaznamBase::BeforePost()
{
    const QString field = m_class.GetFieldNumber(false);
    if (field.isEmpty()) return;
    const QString text = VarToStr(GetVariant(field));
    QString bad;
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
    // A lock works through the list that JeZamcenVSeznamu scans, so setting it needs one; clearing
    // it does not.
    if (value) MX_ASSERT(FZaznamList != nullptr);
    FLockPost = value;
}

// The locked object may be this one or another object for the same record. Identity is compared
// along with Id because records of different tables can share an Id.
bool TZaznamBase::JeZamcenVSeznamu() const
{
    if (!FZaznamList) return false;
    const TTypTabAg identity = m_class.GetTypTabAg();
    const int id = Id();
    for (int i = 0; i < FZaznamList->Count(); ++i) {
        const TZaznamBase *item = FZaznamList->GetZaznam(i);
        if (item->FLockPost && item->Class().GetTypTabAg() == identity && item->Id() == id) return true;
    }
    return false;
}

// --- Unit helpers ---

const TZaznamClass *NajdiTriduZaznamu(const QString &className)
{
    // Letter case is ignored and the first match wins; null means no such class or no class list.
    const TUrClassList *registry = UrClassList();
    if (!registry) return nullptr;
    for (const TZaznamClass *cls : *registry)
        if (AnsiSameText(cls->ClassName(), className)) return cls;
    return nullptr;
}

void AddFieldDefMX(TFieldDefsMXArray &fieldDefs, const TFieldDefMX &def)
{
    fieldDefs.push_back(def);
}

TFieldDefsMXArray CopyFieldDefsMX(const TFieldDefsMXArray &first, const TFieldDefsMXArray &second,
                                  bool refuseDuplicates)
{
    return TFieldDefsMXClass::CopyFieldDefsMX(first, second, refuseDuplicates);
}

// Must run before SetMemoryTable or Assign, which assert that the dictionary and the class list
// exist.
void InitUrClass()
{
    CreateUrClassDictionary();
    CreateUrClassList();
    CreateFormUrSeznList();
}

// Frees in the reverse order of InitUrClass; keep the two in step when adding to either.
void DoneUrClass()
{
    FreeFormUrSeznList();
    FreeUrClassList();
    FreeUrClassDictionary();
}
