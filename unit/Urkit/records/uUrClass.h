#pragma once
// The record model: an object that stands for one row of a database table.
//
// A record class is described by a descriptor (TZaznamClass): one object per
// class that answers the class-level questions (table, identity, field
// definitions, relations) and creates records of the class. Descriptors
// derive from each other as the record classes do, so a class overrides only
// what differs. A record (TZaznamBase) holds the values of one row, either in
// its own arrays or as a view of the current row of a dataset.
//
// Records are made by the descriptor's Create: the object is constructed
// first and initialised in a second step, so initialisation may use virtual
// operations of the finished object. A record in a TZaznamList belongs to the
// list; a record made without one belongs to the caller (std::unique_ptr).
//
// This header and uUrClass.cpp hold the record itself: its class queries,
// field definitions and values (kept by a TZaznamValues store). The families
// of operations on records live in files of their own, which define the
// operations declared here: SQL text and queries (uUrClassSql.cpp), loading
// (uZaznamLoad.cpp), saving (uZaznamPost.cpp), deleting (uZaznamDelete.cpp),
// the change log (uZaznamLog.cpp), notices (uZaznamNotices.cpp), relations
// (uRelace.cpp), list membership (uZaznamList.cpp, uZaznamMemberList.cpp) and the class registry
// (uUrClassList.cpp). None of them is included here, so the files of the
// folder never include each other in a loop.

#include "DataSetTypes.h"
#include "dbUtilsMX.h"
#include "uClassMX.h"
#include "uParametrZpravy.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"
#include "uZaznamValues.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class DataSet;
class DataSource;
class Field;
class MemTable;
class TUpznNas;
class TUpznNasCentral;
class TZobrazitUpozorneni;
class TAdoConnectionMX;
class TRelace;
class TZaznamBase;
class TZaznamClass;
class TZaznamList;
class TZaznamMemberList;
class TZaznamSave;
struct TLogGridColumns;

// Value layout: the user-field slots first, then the key, then the subclass's fields.
constexpr int UrVPSlotCount = 43;      // "Pole1".."Pole43" at indices 0..42
constexpr int UrIdIndex = 43;          // "Id"
constexpr int UrFirstSubclassIndex = 44;

enum TZaznamState : uint8_t { zsUnModified, zsModified, zsDeleted };
enum TEditMode : uint8_t { emEditAll, emDenyDelete, emReadOnly };
extern const std::array<QString, 3> EditModeNazev;
enum TTypStornoDokl : uint8_t { tsdNull, tsdStorno, tsdSmazat, tsdSmazatPosledni };
enum TTypSmazaniDokl : uint8_t { tsmSmazatPosledni = 1, tsmSmazatRelace = 2, tsmPouzeSmazat = 4 };
using TTypSmazaniDoklSet = uint8_t; // bits of TTypSmazaniDokl
enum TTypRelace : uint8_t { trUpdate = 0, trRefresh = 1 };

// A key relation: rows of ZaznamClass refer to the key of PrimaryZaznamClass.
struct TRel {
    const TZaznamClass *PrimaryZaznamClass = nullptr;
    const TZaznamClass *ZaznamClass = nullptr;
    QString PrimaryFieldName; // several separated by ";"
    QString ForeignFieldName; // in the same order
    TTypRelace TypRelace = trUpdate;
    QString AdditionalWhere;
    TAdoConnectionMX *Db = nullptr; // a connection of its own, or none
    bool IgnorujFieldType = false;
};
using TRelArray = std::vector<TRel>;

// What the record model needs of the user-defined field definitions.
struct TUrVPFieldInfo {
    enum Kind : uint8_t { Text, Number, Percent, Other }; // Text covers code-list fields
    QString Nazev;
    Kind kind = Other;
    int Delka = 0;
    QString NumberMask; // display mask for the field's decimals
};
class IUrVPDefinitions {
public:
    virtual ~IUrVPDefinitions() = default;
    virtual bool Loaded() const = 0;
    // The definition of a column ("Pole7") of a table, false when none.
    virtual bool FindField(const TTypTabAg &typTabAg, const QString &fieldName, TUrVPFieldInfo &info) const = 0;
    // The user-field column list of a table, joined by ","; empty when none.
    virtual QString SelectSQL(const TTypTabAg &typTabAg) const = 0;
};
// The definitions of the open database (the framework's services); null while none are loaded.
const IUrVPDefinitions *UrVPDefinitions();
// The column type of a user-field slot (1..43 by column number).
TFieldType VPSlotFieldType(int columnNumber);

PELVAR_DECLARE_EXCEPTION(EAbstractError, Exception);

class EUrErrorZaznamNenalezen : public EUrError {
public:
    using EUrError::EUrError;
    QString className() const override { return QStringLiteral("EUrErrorZaznamNenalezen"); }
};

// The descriptor of a record class. The root describes TZaznamBase itself.
class TZaznamClass {
public:
    virtual ~TZaznamClass() = default;
    TZaznamClass(const TZaznamClass &) = delete;
    TZaznamClass &operator=(const TZaznamClass &) = delete;

    static const TZaznamClass &Instance();
    virtual QString ClassName() const;
    virtual const TZaznamClass *Parent() const { return nullptr; }
    bool InheritsFrom(const TZaznamClass &ancestor) const;

    // A new record appended to `list`, which owns it: the pointer is the
    // list's. `owner` (a master record) must be an item of the same list.
    TZaznamBase *Create(TZaznamList *list, const TPripojeni &pripojeni, DataSet *dataSet = nullptr,
                        TZaznamBase *owner = nullptr) const;
    TZaznamBase *Create(TZaznamList *list, DataSet *dataSet = nullptr, TZaznamBase *owner = nullptr) const;
    // A new record outside any list, owned by the caller.
    std::unique_ptr<TZaznamBase> Create(const TPripojeni &pripojeni, DataSet *dataSet = nullptr) const;
    TPripojeni DefaultPripojeni() const;

    // --- Class-level operations a record class overrides ---
    virtual QString GetFieldSmazat() const { return {}; }
    virtual bool GetZapisovatLog() const { return true; }
    virtual int GetPristup(TTypPristupu) const { return -1; }
    virtual bool OpenTableStartApp() const { return true; }
    virtual TApl GetApl() const;      // abstract
    virtual int GetTypTab() const;    // abstract
    virtual int GetTypAg() const { return 0; }
    virtual bool GetLocal() const { return false; }
    virtual int GetHelpContext() const { return 0; }
    virtual bool GetMaVP() const { return false; }
    virtual int PocetVP() const { return -1; }
    virtual bool GetMaPripojeneDok() const { return false; }
    // Whether rows carry notification settings (the column "Upzn").
    virtual bool GetMaUpzn() const { return false; }
    virtual TFieldDefsMXArray GetFieldDefsMX() const;
    virtual StringArray GetRequiredFields() const;
    virtual QString GetFieldNumber(bool raiseException) const;
    virtual QString GetFieldNumberAdditional() const { return {}; }
    virtual QString GetFieldType() const { return {}; }
    virtual QString GetFieldDel() const { return {}; }
    virtual QString GetWhereSQLDetail(int idMaster) const;
    virtual void OrderBy_ReplaceFieldName(StringArray &fieldNames, BooleanArray &desc) const;
    virtual StringArray OrderBy_GetAdditionalFieldNames() const;
    virtual QString GetName() const { return ClassName(); }
    virtual QString GetTableName() const; // abstract
    virtual const TZaznamClass *GetMasterClass() const { return nullptr; }
    virtual TRelArray GetRelArray() const { return {}; }
    virtual TTypTabAg GetTypTabAgFiltr() const { return {}; }
    virtual int GetImageIndex() const { return -1; }
    virtual int GetVerzeXML() const { return 1; }
    virtual QString GetSelectVPZaklad() const;
    virtual QString GetSelectFields(const QString &fieldNames) const;
    virtual bool NemazatDetaily() const { return false; }
    virtual TTypTabAg GetTypTabAg() const;
    virtual bool GetLocalTransaction(const TPripojeni &pripojeni) const;
    virtual QString GetNaseptavacName() const { return {}; }
    virtual TFieldDefsMXArray GetNaseptavacFieldDefsMX() const { return {}; }
    virtual QString GetFieldIdMaster() const { return {}; }
    virtual QString GetFieldRozprac() const { return {}; }
    virtual TFieldDefMX GetFieldDefVzor() const;
    virtual QString GetFromSQL(bool aVP, bool aTableNameSelect) const;
    virtual QString GetTableNameSelect() const { return GetTableName(); }
    virtual QString GetNumberLog(DataSet &dataSet, bool raiseException) const;
    // Numbered documents: numbers come from number series, and whether the
    // fixed and variable parts of a number have columns of their own.
    virtual bool CislujeZCiselnychRad() const { return false; }
    virtual bool MaKodVarKodFix() const { return false; }
    // The placeholders of message templates that the class's fields fill.
    virtual TParametryZpravy GetParametryZpravy() const { return {}; }

    // --- The class's memory table, kept in the class dictionary ---
    virtual void SetMemoryTable(DataSet *value, DataSource *dataSource, bool nedelejDuplicitu) const;
    virtual DataSet *GetMemoryTable() const;
    DataSource *GetDataSource() const;
    void UnRegisterMemoryTable() const;

    // --- Field definitions ---
    static TFieldDefMX GetFieldDefMXVP(int index, const TTypTabAg &typTabAg);
    int GetFieldCount(const TFieldDefsMXArray *fieldDefs = nullptr) const;
    TFieldDefMX FindFieldDefMX(const QString &fieldName, const TFieldDefsMXArray *fieldDefs = nullptr) const;
    int FindFieldDefMXIndex(const QString &fieldName, const TFieldDefsMXArray *fieldDefs = nullptr) const;
    StringArray GetFieldNames(const TFieldDefsMXArray *fieldDefs = nullptr, bool jenExistujici = false) const;
    StringArray GetFieldNamesVP(const QString &tableName = {}) const;
    QString GetDisplayLabel(const QString &fieldName, const TFieldDefsMXArray *fieldDefs = nullptr) const;
    TFieldDefsMXArray GetFieldDefsMX_Serazeno(bool aktivniVP) const;
    bool HasVPField(int index) const;
    bool HasVPField(const QString &fieldName) const;
    void CheckReadOnly(const TPripojeni &pripojeni) const;

    // --- SQL text ---
    void GetSelectSQL(const TFieldDefsMXArray *fieldDefs, QString &sSelect, QString &sSelectVP) const;
    QString GetWhereSQL(bool aPripojitSmazane) const;
    QString GetWhereSQL(int aId, const QString &aWhereCislo, bool aPripojitSmazane) const;
    QString GetWhereSQL(const IntegerArray &aPoleId, const QString &aWhereCislo, bool aPripojitSmazane) const;
    QString GetTypeWhereSQL(bool pridatAnd) const;
    QString GetWhereVP(const IntegerArray &idMasterArray) const;
    QString GetLoadSQL(int aId, const QString &aWhereCislo, const QString &fieldNames) const;
    // Sort list of a list: SQL ORDER BY items (aSql) or memory-table sort
    // items; `memoryTable` serves the memory mode.
    QString GetOrderBy(StringArray &fieldNames, BooleanArray &desc, TTypDB typDB, const DataSet *memoryTable,
                       const TFieldDefsMXArray &fieldDefsMX, bool aSql, bool aKlasickeTrideniCisla,
                       const QString &sqlFrom) const;

    // --- Connections and queries ---
    TAdoConnectionMX *PrefDb(const TPripojeni &pripojeni) const;
    TAdoConnectionMX *PrefDb(const TPripojeni &pripojeni, TTypDB &typDB) const;
    int GetRecordCount() const;
    IntegerArray GetPoleId(const QString &whereSQL, const TPripojeni &pripojeni) const;
    IntegerArray StringUdajeToIntegerUdaje(const StringArray &poleUdaju, const QString &nazevPoleString,
                                           const QString &nazevPoleInteger, const TPripojeni &pripojeni) const;
    IntegerArray CislaToId(const StringArray &poleCisel, const TPripojeni &pripojeni) const;
    int CisloToId(const QString &cislo, const TPripojeni &pripojeni) const;
    // Bulk update of the class's rows (the change-log rows of the updated ids
    // come with the change log); the rows reported by the last statement.
    virtual int HromadnyUpdate(int idMaster, const QString &setSQL, const QString &whereSQL,
                               const StringArray &logFields, const TPripojeni &pripojeni, bool ignorujFieldType) const;

    // --- Deleting and bulk operations ---
    // Deletes or cancels the rows of the ids; returns what was done.
    virtual TTypStornoDokl Delete(TZaznamList *aZaznamList, const IntegerArray &aPoleId, const TPripojeni &pripojeni,
                                  bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                  TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn, int aIdMaster,
                                  const QString &logCislo) const;
    TTypStornoDokl Delete(TZaznamList *aZaznamList, int aId, int aIdMaster, const QString &logCislo,
                          const TPripojeni &pripojeni, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                          TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn) const;
    // Inside the deletion's transaction: before anything is deleted (may
    // raise to refuse) and after the rows are gone.
    virtual void BeforeDelete(const IntegerArray &, const TPripojeni &, TTypSmazaniDoklSet) const {}
    virtual void AfterDelete(const IntegerArray &, TTypStornoDokl, const TPripojeni &) const {}
    TTypStornoDokl GetTypStornoDokl(TTypStornoDokl typStornoDokl, TTypSmazaniDoklSet typSmazaniDokl,
                                    const TPripojeni &pripojeni, const IntegerArray &poleId) const;
    virtual void KontrolaPravaSmazani(const IntegerArray &poleId, const TPripojeni &pripojeni,
                                      TTypStornoDokl &typStornoDokl) const;
    // The rows deleted.
    int HromadnyDelete(int idMaster, const QString &whereSQL, const TPripojeni &pripojeni, bool dontLog) const;
    int HromadnyDelete(int idMaster, const IntegerArray &poleId, const TPripojeni &pripojeni, bool dontLog) const;
    // Copies rows (with their user-field rows and attachments) from another SQL Server database.
    void HromadnyInsert(const QString &oldDbName, const IntegerArray &poleId, const TPripojeni &pripojeniSrc,
                        const TPripojeni &pripojeniDst) const;
    // The relations of registered classes that point to this class.
    TRelArray GetRelArrayReverse() const;

    // --- Change log ---
    void Log(int id, const QString &logChange, bool dontSendRefresh, const TPripojeni &pripojeni,
             TSQLOperation operation, int idMaster, const QString &cislo) const;
    void Log(const IntegerArray &poleId, const QString &logChange, const QString &logCislo, int aIdMaster,
             bool dontSendRefresh, const TPripojeni &pripojeni, TSQLOperation operation) const;
    void LogVP(int idVP, const QString &logChange, bool dontSendRefresh, const TPripojeni &pripojeni,
               TSQLOperation operation, const QString &cislo) const;
    static void LockWriteLog();
    static void UnLockWriteLog();
    // The history of the details of one master record.
    void DumpLogDetail(MemTable &adoMd, int pocetZaznamu, int idMaster, const QString &idMasterFieldName,
                       const TPripojeni &pripojeni, const TZaznamList *zaznamList, TLogGridColumns *grid) const;
    // The change log of a whole database, optionally filtered by sqlVazba.
    void DumpLogAll(MemTable &adoMd, const QString &sqlVazba, const TPripojeni &pripojeni, TApl apl) const;

    // --- Notices, memory-table rows, notification settings ---
    // Raises the change counter of the application's database (now, or when
    // the running transaction ends) so that other instances read the log.
    static void SendRefresh(TApl apl, bool inTransaction);
    void SendRefresh(bool inTransaction) const;
    // The open lists of the class re-read these rows.
    void SendRefreshSezn(const IntegerArray &idRec, bool zaznamSeradit) const;
    void SendRefreshSezn(int idRec, bool zaznamSeradit) const;
    // Derived columns of a row just read into the class's memory table.
    virtual void ReadRecordAfter(MemTable &, Bookmark, bool /*exportData*/, bool /*cachedField*/) const {}
    void ReadRecordAfterEvent(MemTable &memTableData, Bookmark memRec) const;
    // The notification settings objects of the class (its descendants may differ).
    virtual std::unique_ptr<TUpznNas> CreateUpznNas() const;
    virtual std::unique_ptr<TUpznNasCentral> CreateUpznNasCentral() const;
    void GetUpznNas(TUpznNas &upznNas, const QString &xmlUpznNas) const;
    void GetUpznNasCentral(TUpznNasCentral &upznNasCentral) const;
    void SetUpznNasCentral(const TUpznNasCentral &upznNasCentral) const;
    void GetZobrazitUpozorneni(TZobrazitUpozorneni &zobrazitUpozorneni, const QString &xmlUpznNas) const;

protected:
    TZaznamClass() = default;
    // The object of the class, not yet initialised.
    virtual TZaznamBase *NewObject() const;
    [[noreturn]] void AbstractCall(const char *operation) const;
};

// The descriptor of record class Record, derived from descriptor Base:
//   class TFooClass : public TZaznamClassOf<TFooClass, TZaznamClass, TFoo> {...};
template <class Self, class Base, class Record>
class TZaznamClassOf : public Base {
public:
    static const Self &Instance()
    {
        static const Self self;
        return self;
    }
    const TZaznamClass *Parent() const override { return &Base::Instance(); }

protected:
    TZaznamBase *NewObject() const override { return new Record(*this); }
};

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
    // The record forgets its list (the list keeps it).
    void DetachFromList() { FZaznamList = nullptr; }
    // The list of members the record joined (the data module's list of active
    // records); it leaves it when it is freed. Null when none.
    TZaznamMemberList *MemberOf() const { return m_memberOf; }
    const TFieldDefsMXArray &FieldDefs() const { return FFieldDefs; }
    bool LockBeforeAfterPost() const { return FLockBeforeAfterPost; }
    void SetLockBeforeAfterPost(bool value) { FLockBeforeAfterPost = value; }
    int IdZaznamListParent() const { return FIdZaznamListParent; }
    // The dataset whose current row holds the values; null for a record with values of its own.
    DataSet *GetDataSet() const { return m_values->BoundDataSet(); }
    TAdoConnectionMX *PrefDb(bool local) const { return GetConnection(Pripojeni, local); }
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

    // --- Saving (uZaznamPost.cpp), deleting (uZaznamDelete.cpp) ---
    // Inserts, updates or (by the class's deletion field) deletes the row.
    virtual void Post(bool dontSendRefresh = false, DataSet *aDataSet = nullptr, DataSet *aDataSetVP = nullptr,
                      bool aNeprovadetRelace = false);
    virtual TTypStornoDokl Delete(bool dontSendRefresh = false, TTypStornoDokl typStornoDokl = tsdSmazat,
                                  TTypSmazaniDoklSet typSmazaniDoklSet = 0, bool dontRefreshSezn = false);
    // Drops the unsaved changes.
    virtual void Cancel();
    // --- Change log (uZaznamLog.cpp) ---
    void Log(TSQLOperation operation, TSQLOperation operationVP, bool dontSendRefresh);
    void Log(TSQLOperation operation, bool dontSendRefresh) { Log(operation, operation, dontSendRefresh); }
    QString GetLogZmena(bool jenVP) const;
    void DumpLog(MemTable &adoMd, int pocetZaznamu, TLogGridColumns *grid = nullptr) const;
    // "Name=text" + separator for every stored field with a non-empty text.
    QString DataToStr(const QString &oddelovacPole) const;
    // Reads that form back: unknown names and the key are skipped; a bound
    // record writes the fields its dataset has.
    void StrToData(const QString &sData, const QString &oddelovacPole);
    // --- Notices (uZaznamNotices.cpp) ---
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
    // Whether another item of the list that stands for the same row is being saved (uZaznamList.cpp).
    bool JeZamcenVSeznamu() const;

protected:
    friend class TZaznamClass;
    friend class TZaznamList;
    friend class TZaznamMemberList;
    friend class TZaznamSave;
    // The second construction step: runs after the object is complete.
    virtual void Init(TZaznamList *aZaznamList, const TPripojeni &aPripojeni, DataSet *aDataSet,
                      TZaznamBase *aOwner);
    // A bound record puts its dataset on the record's row.
    void Position() const { m_values->Position(); }
    // Copies the values of one row into OldData (fields matched by the class's names).
    void CopyRowToOldData(const DataSet &source, const StringArray &polePrekladu);
    TZaznamValues &Values() const { return *m_values; }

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

private:
    // Leaves the list of members (uZaznamMemberList.cpp).
    void LeaveMemberList();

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

// Registered record class by class name (without regard to case), or null.
const TZaznamClass *NajdiTriduZaznamu(const QString &className);
void AddFieldDefMX(TFieldDefsMXArray &fieldDefs, const TFieldDefMX &def);
TFieldDefsMXArray CopyFieldDefsMX(const TFieldDefsMXArray &first, const TFieldDefsMXArray &second,
                                  bool refuseDuplicates);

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
