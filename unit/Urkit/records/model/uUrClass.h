#pragma once
// The record (TZaznamBase): an object that stands for one row of a database
// table, holding its values in its own arrays or as a view of the current
// row of a dataset (a TZaznamValues store). Its class is described by a
// descriptor (TZaznamClass, uZaznamClass.h), whose Create makes records in
// two steps: the object is constructed first and initialised next, so
// initialisation may use virtual operations of the finished object. A record
// in a TZaznamList belongs to the list; one made without a list belongs to
// the caller (std::unique_ptr).
//
// The record keeps its state, values and change tracking (uUrClass.cpp); its
// operations are collaborators of their own that work on it through its
// public members and its row state (uZaznamRowState.h): loading
// (uZaznamLoad.h), saving (TZaznamSave, uZaznamSave.h), deleting
// (uZaznamDelete.h), the change log (uZaznamLog.h), notices
// (uZaznamNotices.h), relations (uRelace.h). The record's members of those
// names forward to them (uUrClassOperations.cpp, which sits above them all, so
// the files of the folder never include each other in a loop). The class's
// own SQL lives with its descriptor (uUrClassSql.cpp).

#include "uZaznamClass.h"
#include "uZaznamRowState.h"
#include "uZaznamValues.h"

class TRelace;
class TZaznamMemberList;

using TZaznamStateEvent = std::function<void(TZaznamBase &)>;

// Frees the relations object a record owns (defined with TRelace).
struct TRelaceDeleter {
    void operator()(TRelace *relace) const;
};

class TZaznamBase {
public:
    explicit TZaznamBase(const TZaznamClass &cls);
    virtual ~TZaznamBase();
    TZaznamBase(const TZaznamBase &) = delete;
    TZaznamBase &operator=(const TZaznamBase &) = delete;

    const TZaznamClass &Class() const { return m_class; }
    QString ClassName() const { return m_class.ClassName(); }
    bool InheritsFrom(const TZaznamClass &cls) const { return m_class.InheritsFrom(cls); }

    // Properties.
    TZaznamBase *Owner() const { return FOwner; }
    bool DataSaved() const { return FDataSaved; }
    TZaznamState State() const { return FState; }
    void SetState(TZaznamState value);
    bool VPModified() const { return FVPModified; }
    void SetVPModified(bool value);
    Field *BookmarkField() const { return m_values->BookmarkField(); }
    void SetBookmarkField(Field *value) { m_values->SetBookmarkField(value); }
    int BookmarkValue() const { return m_values->BookmarkValue(); }
    bool ForceLogRozprac() const { return FForceLogRozprac; }
    void SetForceLogRozprac(bool value) { FForceLogRozprac = value; }
    int IdVP() const { return FIdVP; }
    void SetIdVP(int value) { FIdVP = value; }
    const TPripojeni &GetPripojeni() const { return Pripojeni; }
    // The relations object the record owns (uRelace.cpp).
    TRelace &Relace() const;
    TZaznamList *ZaznamList() const { return FZaznamList; }
    // The list that holds the record at index tells it so (uUrClassOperations.cpp).
    void AttachToList(TZaznamList &list, int index);
    // The record forgets its list (the list keeps it), or its owner.
    void DetachFromList() { FZaznamList = nullptr; }
    void ForgetOwner() { FOwner = nullptr; }
    // The list of members the record joined (the data module's list of active
    // records); it leaves it when it is freed. Null when none. The list tells
    // the record when it joined (it holds the record) or left (null).
    TZaznamMemberList *MemberOf() const { return m_memberOf; }
    void SetMemberOf(TZaznamMemberList *list);
    const TFieldDefsMXArray &FieldDefs() const { return FFieldDefs; }
    bool LockBeforeAfterPost() const { return FLockBeforeAfterPost; }
    void SetLockBeforeAfterPost(bool value) { FLockBeforeAfterPost = value; }
    int IdZaznamListParent() const { return FIdZaznamListParent; }
    // The dataset whose current row holds the values; null for a record with values of its own.
    DataSet *GetDataSet() const { return m_values->BoundDataSet(); }
    TAdoConnectionMX *PrefDb(bool local) const { return GetConnection(Pripojeni, local); }
    // What the record's operations (load, save, delete) reach beyond the public members.
    TZaznamRowState RowState();
    TZaznamStateEvent OnSetState;
    TZaznamStateEvent OnSetVPModified;

    int Id() const { return GetIntegerValue(UrIdIndex); }
    void SetId(int value) { SetIntegerValue(UrIdIndex, value); }

    // --- Operations a record class overrides ---
    virtual void Assign(const TZaznamBase &source);
    virtual bool JePoleNevyplneno(const TFieldDefMX &def) const;
    virtual void NastavPrazdnouHodnotu(const TFieldDefMX &def);
    virtual QString GetZobrazenyText(const TFieldDefMX &def, const QString &text) const;
    virtual void AfterLoad();
    virtual void LoadFromDataSet(DataSet *aDataSet, bool iOldData, const StringArray &polePrekladu = {});
    virtual void SetDefaultValues();
    virtual bool JeNovy(const StringArray &fieldNames = {}) const;
    virtual void BeforePost();
    virtual void AfterPost() {}
    virtual void Kontrola() {}
    // Loads by id (0 or more) or, with id -1, by a condition (uZaznamLoad.cpp).
    virtual void Load(int aId, const QString &aWhereCislo = {}, const QString &fieldNames = {});
    // Loads by number; whether a row was found.
    virtual bool Load(const QString &cislo);
    virtual QString GetNumberLog(bool raiseException) const;

    // --- Saving (TZaznamSave), deleting (uZaznamDelete.h) ---
    // Inserts, updates or (by the class's deletion field) deletes the row.
    virtual void Post(bool dontSendRefresh = false, DataSet *aDataSet = nullptr, DataSet *aDataSetVP = nullptr,
                      bool aNeprovadetRelace = false);
    virtual TTypStornoDokl Delete(bool dontSendRefresh = false, TTypStornoDokl typStornoDokl = tsdSmazat,
                                  TTypSmazaniDoklSet typSmazaniDoklSet = 0, bool dontRefreshSezn = false);
    // Drops the unsaved changes.
    virtual void Cancel();
    // --- Change log (uZaznamLog.h) ---
    void Log(TSQLOperation operation, TSQLOperation operationVP, bool dontSendRefresh);
    void Log(TSQLOperation operation, bool dontSendRefresh) { Log(operation, operation, dontSendRefresh); }
    QString GetLogZmena(bool jenVP) const;
    void DumpLog(MemTable &adoMd, int pocetZaznamu, TLogGridColumns *grid = nullptr) const;
    // "Name=text" + separator for every stored field with a non-empty text.
    QString DataToStr(const QString &oddelovacPole) const;
    // Reads that form back: unknown names and the key are skipped; a bound
    // record writes the fields its dataset has.
    void StrToData(const QString &sData, const QString &oddelovacPole);
    // --- Notices (uZaznamNotices.h) ---
    void SendRefresh() const;
    void SendRefreshSezn(bool zaznamSeradit);
    // A message template composed with the class's placeholders (the user
    // gives the others; cancelling is the silent abort).
    QString GetTextEmailSMS(const QString &sablona) const;

    // --- Values by definition index ---
    // One accessor for every type, through the conversions of the value's store.
    template <class T>
    T GetValue(int index) const;
    template <class T>
    void SetValue(int index, const T &value);
    bool GetBooleanValue(int index) const { return GetValue<bool>(index); }
    int GetIntegerValue(int index) const { return GetValue<int>(index); }
    Currency GetCurrencyValue(int index) const { return GetValue<Currency>(index); }
    TDateTime GetDateTimeValue(int index) const { return GetValue<TDateTime>(index); }
    QString GetStringValue(int index) const { return GetValue<QString>(index); }
    Variant GetVariantValue(int index) const { return GetValue<Variant>(index); }
    void SetBooleanValue(int index, bool value) { SetValue<bool>(index, value); }
    void SetIntegerValue(int index, int value) { SetValue<int>(index, value); }
    void SetCurrencyValue(int index, Currency value) { SetValue<Currency>(index, value); }
    void SetDateTimeValue(int index, TDateTime value) { SetValue<TDateTime>(index, value); }
    // A definition with a width cuts the text (memos keep it whole).
    void SetStringValue(int index, const QString &value);
    // A short text longer than the definition's width is cut; iOldData sets the old value too (own values).
    void SetVariantValue(int index, const Variant &value, bool iOldData = false);
    // --- Values by field name ---
    Variant GetVariant(const QString &fieldName) const;
    void SetVariant(const QString &fieldName, const Variant &value, bool iOldData = false,
                    TFieldType fieldType = ftUnknown, bool ignoreFieldNotFound = false, int aIndex = -1);
    Variant GetOldFieldValue(const QString &fieldName) const;
    void SetOldFieldValue(const QString &fieldName, const Variant &value, bool ignoreFieldNotFound = false);
    // The record's own values (none for a bound record).
    VariantArray GetData() const { return m_values->OwnValues(); }
    const VariantArray &GetOldData() const { return OldData; }

    // --- Change tracking ---
    bool FieldChanged(int index) const;
    bool FieldChanged(const QString &fieldName) const;
    bool GetDataChanged() const;
    bool GetDataChangedVP(bool insert) const;

    void SetEmpty();
    void ClearOldData();
    void LoadOldDataFromDataSet(DataSet &aDataSet, const StringArray &polePrekladu = {});
    // Writes the values into the row of aDataSet, or of the bound dataset when null.
    void SaveToDataSet(DataSet *aDataSet);
    void ReloadBookmark() { m_values->ReloadBookmark(); }

    // A mark on a list item whose row is being saved.
    void SetLockPost(bool value);
    bool LockPost() const { return FLockPost; }
    // Whether another item of the list that stands for the same row is being saved.
    bool JeZamcenVSeznamu() const;

protected:
    // The descriptor makes records in two steps (TZaznamClass::Create): the
    // second, virtual step is its alone.
    friend class TZaznamClass;
    // The second construction step: runs after the object is complete.
    virtual void Init(TZaznamList *aZaznamList, const TPripojeni &aPripojeni, DataSet *aDataSet,
                      TZaznamBase *aOwner);

private:
    // Copies the values of one row into OldData (fields matched by the class's names).
    void CopyRowToOldData(const DataSet &source, const StringArray &polePrekladu);
    // Leaves the list of members (uUrClassOperations.cpp).
    void LeaveMemberList();

    // Fields as the record model declares them.
    TZaznamBase *FOwner = nullptr;
    bool FDataSaved = false;
    bool FLockPost = false;
    bool FLockBeforeAfterPost = false;
    TZaznamState FState = zsUnModified;
    bool FVPModified = false;
    bool FForceLogRozprac = false;
    int FIdVP = -1;
    VariantArray OldData;
    TZaznamList *FZaznamList = nullptr;
    int FIdZaznamListParent = -1;
    TPripojeni Pripojeni;
    mutable std::unique_ptr<TRelace, TRelaceDeleter> FRelace;
    TFieldDefsMXArray FFieldDefs;
    const TZaznamClass &m_class;
    std::unique_ptr<TZaznamValues> m_values;
    TZaznamMemberList *m_memberOf = nullptr;
};

template <class T>
T TZaznamBase::GetValue(int index) const
{
    MX_ASSERT(index >= 0);
    using Conversion = TZaznamValueConversion<T>;
    if (const Field *f = m_values->BoundField(index, false)) return Conversion::FromField(*f);
    return Conversion::FromVariant(m_values->Get(index));
}

template <class T>
void TZaznamBase::SetValue(int index, const T &value)
{
    MX_ASSERT_MSG(index >= 0 && index < static_cast<int>(FFieldDefs.size()),
                  QStringLiteral("Odkaz na neexistující pole v definici objektu."));
    using Conversion = TZaznamValueConversion<T>;
    if (Field *f = m_values->BoundField(index, true))
        Conversion::ToField(*f, value);
    else
        m_values->Set(index, Conversion::ToVariant(value));
}

// Where is empty: the condition alone; otherwise Where + " op (condition)".
void UrAddSqlCondition(QString &where, const QString &condition, const QString &op);
// Raises "Tento záznam nelze upravovat." for forms.
[[noreturn]] void ChybaZaznamNelzeUpravit();
// The current call stack to the log as an error line.
void LogCallStack();

// The framework's registries: the class dictionary, the record-class
// registry and the registry of open lists. InitUrClass runs before any
// record class is used, DoneUrClass at exit.
void InitUrClass();
void DoneUrClass();
