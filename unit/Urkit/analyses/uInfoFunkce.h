#pragma once
// The analysis functions. An analysis asks for its parameters, composes
// the SQL text of its main query from virtual parts, loads the rows into a
// result list (TfInfoResults), may merge a second query into those rows,
// computes derived columns and shows the result modally or embedded in a
// control. It also fills period tables for breakdowns (uRozepsani.h).
//
//   class TMyAnalysis : public TInfoFunkce {
//       QString GetCaption() const override { return QStringLiteral("Výroba"); }
//       void PrepareFieldDefs() override { ... FieldDefs ... }
//       QString GetSelect() override { ... }  QString GetFrom() override { ... }
//       void LoadResults(TfInfoResults &r) override { TInfoFunkce::LoadResults(r); OpenSqlTable(*r.AdoMd(), {}); }
//   };
//   TInfoFunkceBase::Run<TMyAnalysis>();

#include "uClassMX.h"
#include "uRozepsani.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class MemTable;
class QObject;
class QWidget;
class TAdoConnectionMX;
class TAdoMD;
class TfFormUrSeznBaseClass;
class TfInfoResults;

enum TTypVelicinyAnalyzy : uint8_t { tvaNull, tvaStavova, tvaTokova };

class TInfoFunkceBase {
public:
    TInfoFunkceBase() = default;
    virtual ~TInfoFunkceBase() = default;
    TInfoFunkceBase(const TInfoFunkceBase &) = delete;
    TInfoFunkceBase &operator=(const TInfoFunkceBase &) = delete;

    TAdoConnectionMX *AdoConnection = nullptr; // not owned
    TTypDB TypDB = tdNull;

    // Asks the user for the parameters; False ends the run silently.
    virtual bool ZadatParametry() { return true; }
    // The server connection of the framework data module.
    virtual void Pripojit();
    virtual void Vykonat() {}
    virtual QString GetCaption() const = 0;

    // Creates the analysis, asks its parameters, runs it, frees it.
    static void Run(const std::function<std::unique_ptr<TInfoFunkceBase>()> &create);
    template <class T>
    static void Run()
    {
        Run([] { return std::unique_ptr<TInfoFunkceBase>(std::make_unique<T>()); });
    }
};

// Called with the table before it opens (to create its fields) and the select text.
using TInitTableEvent = std::function<void(MemTable &table, const QString &select)>;

class TInfoFunkce : public TInfoFunkceBase {
public:
    TInfoFunkce();
    ~TInfoFunkce() override;

    QObject *Wrapper = nullptr;      // the host when run inside a wrapper; not owned
    TFieldDefsMXArray FieldDefs;     // the columns of the result
    QPointer<QWidget> FParent;       // the result is embedded here; none: a modal window

    void Vykonat() override;

    virtual QString GetResultCaption() const { return GetCaption(); }
    virtual const TfFormUrSeznBaseClass &ResultFormClass() const;
    virtual void InitResultForm(TfInfoResults &form);
    virtual void PrepareFieldDefs() = 0;
    virtual void PrepareMergeTable(MemTable &table) { (void)table; }
    virtual void PrepareRun() {}
    // "InfoResult_" + the class name: the result list's name and INI section prefix.
    virtual QString GetResultName() const;
    // The class name the INI sections are named after.
    virtual QString ClassName() const = 0;
    virtual void InitResultGrid(TfInfoResults &results);
    virtual QString GetDetailCaption() const { return {}; }
    // Connects; an analysis that uses the main query opens it here (OpenSqlTable).
    virtual void LoadResults(TfInfoResults &results);
    // Loads the main query into the table; the SQL text goes to the error report when it fails.
    virtual void OpenSqlTable(TAdoMD &table, const TInitTableEvent &initEvent);
    // Fills a period table: "Obdobi" (first day) and "ObdobiStr" (its text) per period.
    virtual void FillObdobi(MemTable &table, const TRozepsani &rozepsani, TDateTime od, TDateTime doo,
                            const TInitTableEvent &initEvent);
    virtual void FillObdobiRow(MemTable &table) { (void)table; }
    virtual QString GetSelect() const;
    virtual QString GetFrom() const;
    virtual QString GetWhere() const { return {}; }
    virtual QString GetGroupBy() const { return {}; }
    virtual QString GetHaving() const { return {}; }
    virtual QString GetOrderBy() const { return {}; }
    // Makes the result row matching the query's row current; False when none.
    virtual bool LocateKomplexRow(DataSet &query, MemTable &table);
    // Merges the second query into the result rows; nothing when the analysis has none.
    virtual void MergeKomplex(TfInfoResults &results);
    // Empty: the analysis merges nothing.
    virtual QString GetKomplexSelect() const { return {}; }
    virtual QString GetKomplexFrom() const;
    virtual QString GetKomplexWhere(MemTable &table) const { (void)table; return {}; }
    virtual QString GetKomplexGroupBy() const { return {}; }
    virtual void PripojitKomplex() { Pripojit(); }
    virtual void MergeKomplexRow(DataSet &query, MemTable &table);
    virtual void AfterLoadResults(MemTable &table) { (void)table; }
    virtual int GetHelpContext() const { return 0; }
    virtual void GetDebugInfo(QString &text) const { (void)text; }
    virtual bool Maximalizovat() const { return true; }
    virtual void InitResultFormHook(TfInfoResults &form) { (void)form; }

    virtual void BeforeMerge(DataSet &query) { (void)query; }
    virtual void AfterMerge() {}
    virtual void AfterMergeHook(TfInfoResults &results) { (void)results; }
    virtual void AfterLoadHook(TfInfoResults &results) { (void)results; }
    // Whether the result is an item-information view.
    virtual bool KomplexInfo() const { return false; }

    // "SELECT … FROM …" and the clauses that are not empty.
    QString BuildSql() const;
    QString BuildSqlKomplex(MemTable &table) const;

    // Runs inside a wrapper: the result list is filled and handed to the
    // caller, who shows it (and owns it); the analysis is returned.
    static std::unique_ptr<TInfoFunkce> WrapperRun(std::unique_ptr<TInfoFunkce> analysis, QObject *wrapper,
                                                   TfInfoResults *&resultsForm);

    // The result list of the run in progress; null outside a run.
    TfInfoResults *Results() const { return FResults; }

    // Memory tables keep no indexes: nothing to switch off.
    static void VypniIndexy(MemTable &table) { (void)table; }

protected:
    // Steps 4 to 12 of a run: names, prepares and fills the result list.
    void FillResults(TfInfoResults &results);
    TfInfoResults *CreateResults();

private:
    QString debugText(const QString &sql) const;
    TfInfoResults *FResults = nullptr;
};
