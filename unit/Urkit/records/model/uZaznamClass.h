#pragma once
// The descriptor of a record class (TZaznamClass): one object per class that
// answers the class-level questions (table, identity, field definitions,
// relations) and creates records of the class. Descriptors derive from each
// other as the record classes do, so a class overrides only what differs.
// Its members are defined in uUrClass.cpp, its SQL text in uUrClassSql.cpp;
// its operations (delete, bulk operations, change log, notices, notification
// settings, relations) forward from uZaznamClassOperations.cpp to their
// collaborators (ZaznamDelete, ZaznamLog, ZaznamNotices, TRelace).

#include "dbUtilsMX.h"
#include "uParametrZpravy.h"
#include "uUrPripojeni.h"
#include "uZaznamTypes.h"

#include <QString>
#include <functional>
#include <memory>

class DataSet;
class DataSource;
class Field;
class MemTable;
class TUpznNas;
class TUpznNasCentral;
class TZobrazitUpozorneni;
class TZaznamBase;
class TZaznamList;
struct TLogGridColumns;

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

// Registered record class by class name (without regard to case), or null.
const TZaznamClass *NajdiTriduZaznamu(const QString &className);
void AddFieldDefMX(TFieldDefsMXArray &fieldDefs, const TFieldDefMX &def);
TFieldDefsMXArray CopyFieldDefsMX(const TFieldDefsMXArray &first, const TFieldDefsMXArray &second,
                                  bool refuseDuplicates);
