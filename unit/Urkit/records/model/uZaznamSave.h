#pragma once
// One save of one record (TZaznamBase::Post): the insert or update of its
// row in a transaction level of its own, the user-defined field row, the
// relations, the change log and the notices. It works on the record through
// the record's public members and its row state (uZaznamRowState.h).

#include "dbUtilsMX.h"
#include "uZaznamRowState.h"

#include <QString>

class DataSet;
class TAdoConnectionMX;
class TZaznamBase;
class TZaznamClass;
class TZaznamRowWriter;
struct TPripojeni;

class TZaznamSave {
public:
    // aDataSet: the dataset to write the row through (null: the table);
    // aDataSetVP: the same for the user-defined field row.
    TZaznamSave(TZaznamBase &zaznam, bool dontSendRefresh, DataSet *aDataSet, DataSet *aDataSetVP,
                bool aNeprovadetRelace);
    void Run();

private:
    // A copy of another list item writes into that item only.
    void IntoListParent();
    void Insert(TSQLOperation &operationVP);
    // Whether something was written.
    bool Update(bool rozpracOld, TSQLOperation &operationVP);
    // One pass of an insert: into the given dataset, or straight into the table.
    void InsertIntoDataSet(DataSet &target, TAdoConnectionMX *db, int pass);
    void InsertIntoTable(const TZaznamRowWriter &writer, TAdoConnectionMX *db, int pass);
    // One pass of an update: through the row read into a dataset, or straight into the table.
    void UpdateThroughDataSet(DataSet *target, TAdoConnectionMX *db, const QString &tableList);
    void UpdateTable(const TZaznamRowWriter &writer, TAdoConnectionMX *db);
    [[noreturn]] void RaiseDeleted(const QString &where) const;
    // Whether a changed value goes into a column of the table.
    bool ChangesTable(const TZaznamRowWriter &writer) const;
    // Writes the user-field row; whether it was inserted or updated.
    TSQLOperation WriteVP(const QString &vpList, bool insert);
    void LogSave(bool rozpracOld, TSQLOperation operation, TSQLOperation operationVP, bool noRefresh);

    TZaznamBase &z;
    const TZaznamClass &cls;
    const TZaznamRowState state;
    TZaznamValues &values;
    const TFieldDefsMXArray &defs;
    const TPripojeni &pripojeni;
    const bool dontSendRefresh;
    DataSet *const aDataSet;
    DataSet *const aDataSetVP;
    const bool aNeprovadetRelace;
};
