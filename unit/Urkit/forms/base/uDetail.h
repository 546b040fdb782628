#pragma once
// The detail collections of an edit form: records that depend on the
// master (lines of a document, attached documents), each in a memory dataset
// shown in a grid. A detail loads its rows for a master id, keeps one record
// object per row and writes them back in phases inside the master's save:
// deleted rows first, then the rest. Rows stored before are deleted softly
// in the grid (struck out, "_del") until the save removes them.

#include "FormLockEvent.h"
#include "uClassMX.h"
#include "uUrPripojeni.h"

#include <QString>
#include <memory>
#include <vector>

class DataSet;
class DBGrid;
class TProgressMX;
class TZaznamBase;
class TZaznamClass;
class TZaznamList;
class TZaznamListRestorePoint;
class TDetailList;

class TDetail {
public:
    TDetail(const QString &nazev, DBGrid *grid, const TPripojeni &pripojeni, const TZaznamClass *zaznamClassMaster,
            const TZaznamClass &zaznamClass, DataSet &dataSet, TDetailList &detailList);
    virtual ~TDetail();
    TDetail(const TDetail &) = delete;
    TDetail &operator=(const TDetail &) = delete;

    // Loads only when opened explicitly (TryExplicitOpenDetail).
    virtual bool LoadOnDemand() const { return false; }
    virtual QString GetSqlWhere(int idRec) const;
    virtual QString GetSqlSelect(int idRec) const;
    virtual QString GetSqlOrderBy() const;
    virtual QString GetSqlJoinVP() const;
    virtual void AfterCommit() {}
    // The user-INI section of the grid's layout; empty without a grid or master class.
    virtual QString GetLayoutSection() const;
    // Whether a record takes part in a write phase (0 deletes, 2 and 1 post).
    virtual bool ZaznamVeFazi(const TZaznamBase &zaznam, int faze) const;
    virtual void BeforePostZaznam(TZaznamBase &) {}
    // Progress of loading (smer 1) and saving (smer 2): the weight of one row
    // and the steps of each saving phase (1 deletes, 2 and 3 the writes).
    virtual int GetProgressBarWeight(int smer) const;
    int GetProgressBarMax(int smer, int rowCount) const;
    int GetProgressBarStep(int smer, int faze) const;
    // Details of fewer rows than this show no progress window.
    static constexpr int ProgressBarMinRows = 100;

    const QString &Nazev() const { return FNazev; }
    DBGrid *Grid() const { return FGrid; }
    ::DataSet &MD() const { return FDataSet; }
    const TZaznamClass &ZaznamClass() const { return FZaznamClass; }
    const TZaznamClass *ZaznamClassMaster() const { return FZaznamClassMaster; }
    TZaznamList &ZaznamList() const { return *FZaznamList; }
    bool IsOpen() const;
    bool DataChanged() const { return FDataChanged; }
    bool Saving() const { return FSaving; }

    void OpenMD();
    void TableToMD(int idRec);
    void MDToTable();
    void MDToZaznamList(bool pouzeNovyZaznam);
    // The master id into every row that has none yet (every row for ids 0 or less).
    void SetIdRec(int idRec);
    IntegerArray GetIdRecArray() const;
    // Binds every record object to its row again (rows and records in the same order).
    void ReloadBookmarks();
    // Edit mode: the grid shows its cell editor always when it did at creation.
    void SetEditMode(bool edit);
    // Writes the grid's column layout when the user changed it.
    void SaveLayout();
    // The footer of the grid over the rows not struck out.
    void RecalcFooter();
    // A record for every new row, and every record as it is before the
    // master's save writes anything into the rows (its id included): what
    // RestoreStoredState puts back. MDToTable does it when nobody did.
    void PrepareSave();
    // After the master's save was rolled back: the rows and records as they
    // were before MDToTable, struck-out rows back in their places, so that
    // the next save writes everything again.
    void RestoreStoredState();
    // The master's save was committed (or never reached the detail).
    void DropRestorePoint();
    // The user's local INI file of the layouts; empty: layouts are not kept.
    static QString LayoutIniFileName();

protected:
    virtual void PostZaznamList();
    // The progress window "Čekejte prosím" for rowCount rows; null below the threshold.
    std::unique_ptr<TProgressMX> DoProgressBarShow(int smer, int rowCount) const;
    // Advances by the phase's step; a cancel in the window aborts.
    void ProgressStep(TProgressMX *progress, int smer, int faze) const;
    // Takes a deleted record out of the list; kept until the master's save is committed.
    void RemoveZaznam(TZaznamBase *zaznam);

private:
    friend class TDetailList;
    TDetailList &FDetailList;
    DBGrid *FGrid;
    TPripojeni FPripojeni;
    const TZaznamClass &FZaznamClass;
    const TZaznamClass *FZaznamClassMaster;
    bool FGrid_AlwaysShowEditor = false;
    bool FSaving = false;
    QString FNazev;
    QString FNazevIdRec;
    bool FDataChanged = false;
    ::DataSet &FDataSet;
    std::unique_ptr<TZaznamList> FZaznamList;
    // The state before the write, while the master's transaction is open.
    std::unique_ptr<TZaznamListRestorePoint> FRestorePoint;
    bool FRestoreDataChanged = false;
    int FRestoreRecNo = -1;
    bool FPrepared = false; // PrepareSave ran for the coming write
};

class TDetailList {
public:
    // form: the form whose events are locked while rows load; may be null.
    explicit TDetailList(IFormLockEvent *form) : FForm(form) {}
    ~TDetailList();
    TDetailList(const TDetailList &) = delete;
    TDetailList &operator=(const TDetailList &) = delete;

    // Takes ownership.
    TDetail &Add(std::unique_ptr<TDetail> detail);
    int Count() const { return static_cast<int>(FItems.size()); }
    TDetail &GetDetail(int index) const { return *FItems.at(static_cast<size_t>(index)); }
    int IndexOfDataSet(const DataSet &dataSet) const;
    bool GetDataChanged() const;
    int IdRec() const { return FIdRec; }
    void SetIdRec(int value);
    void OpenMDs(bool kopieSablony = false);
    void TablesToMDs();
    void MDsToTables();
    // Before the master's save touches the open details (PrepareSave of each).
    void PrepareSave();
    // After the master's transaction: rolled back, every detail as it was; committed, nothing to keep.
    void RestoreStoredState();
    void DropRestorePoints();
    void Post_tbl();
    void AfterCommit();
    IFormLockEvent *Form() const { return FForm; }

private:
    std::vector<std::unique_ptr<TDetail>> FItems;
    int FIdRec = -1;
    IFormLockEvent *FForm;
};
