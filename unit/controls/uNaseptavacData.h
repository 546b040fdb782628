#pragma once
// Named sources of autocomplete suggestions. Each item is a query over field
// definitions whose rows live in an in-memory table that the pop-up shows.
// Loading runs on a thread of its own with a connection of its own into a
// table of its own; the rows reach the item's table on the main thread, by a
// queued call or when the main thread waits for the load. One load runs at a
// time per data object, and a wait for it is limited, so a load that never
// answers never freezes the program.

#include "uClassMX.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataSource;
class TAdoConnectionMX;
class TAdoMD;
class TNaseptavacData;

class TNaseptavacDataItem {
public:
    TNaseptavacDataItem(TNaseptavacData *data, const QString &orderBySQL, const QString &whereSQL,
                        const QString &fromSQL, const TFieldDefsMXArray &fieldDefsDS, const QString &nazev);
    virtual ~TNaseptavacDataItem();
    TNaseptavacDataItem(const TNaseptavacDataItem &) = delete;
    TNaseptavacDataItem &operator=(const TNaseptavacDataItem &) = delete;

    // Whether a pop-up over this item may open at all; descendants narrow it.
    virtual bool CanShowNaseptavac() { return true; }

    // Takes the definitions, rebuilds the query and creates the fields the
    // table lacks. An open table is closed first (its rows go until the next load).
    void UpdateSloupce(const TFieldDefsMXArray &fieldDefsDS);
    // Loads on the calling thread through `connection`; afterwards the table
    // is bound to the data's own connection (or connection string) again.
    void LoadData(TAdoConnectionMX &connection);

    const QString &Nazev() const { return FNazev; }
    TNaseptavacData *NaseptavacData() const { return FNaseptavacData; }
    const TFieldDefsMXArray &FieldDefsDS() const { return FFieldDefsDS; }
    TAdoMD &AdoMd() const { return *FAdoMd; }
    ::DataSource *GetDataSource() const { return FDataSource.get(); }
    // The query the table runs, one clause per line.
    QString CommandText() const;

private:
    friend class TNaseptavacData;
    // A table with the same fields and query, for a loader thread.
    std::unique_ptr<TAdoMD> newLoadTable() const;
    // The rows a loader read replace the table's rows (main thread).
    void takeRows(TAdoMD &loaded);
    void bindToDataConnection();

    TNaseptavacData *FNaseptavacData;
    QString FNazev;
    QString FFromSQL;
    QString FWhereSQL;
    QString FOrderBySQL;
    TFieldDefsMXArray FFieldDefsDS;
    std::unique_ptr<TAdoMD> FAdoMd;
    std::unique_ptr<::DataSource> FDataSource;
    quint64 m_serial;
};

class TNaseptavacData {
public:
    // The connection string is what loader threads connect with; the
    // explicit connection, when given, is the one the tables use afterwards.
    TNaseptavacData(const QString &connectionString, TAdoConnectionMX *explicitConnection, TTypDB typDb);
    ~TNaseptavacData();
    TNaseptavacData(const TNaseptavacData &) = delete;
    TNaseptavacData &operator=(const TNaseptavacData &) = delete;

    TNaseptavacDataItem *AddDataSet(const QString &nazev, const TFieldDefsMXArray &fieldDefsDS,
                                    const QString &orderBySQL, const QString &whereSQL, const QString &fromSQL);
    void Clear();
    // The first item of that name (case-insensitive), or null.
    TNaseptavacDataItem *FindItem(const QString &name) const;
    const std::vector<std::unique_ptr<TNaseptavacDataItem>> &Data() const { return m_items; }

    // Starts loading the item (null: every item, in list order) on a thread
    // of its own. A load still running is waited for first, at most
    // LoadWaitLimitMs; when it does not end by then, EErrorMX names it.
    // Nothing happens without items.
    void LoadData(TNaseptavacDataItem *item = nullptr);
    // A load is running.
    bool InThread() const;
    // Waits for a running load, at most LoadWaitLimitMs, and takes over the
    // rows of a finished one; False when the load still runs.
    bool WaitForLoad();
    int LoadWaitLimitMs = 10000;

    const QString &ConnectionString() const { return FConnectionString; }
    TAdoConnectionMX *ExplicitConnection() const { return FExplicitConnection; }
    TTypDB TypDb() const { return FTypDb; }

    // Runs on the loader thread before it connects; tests hold a load there.
    std::function<void()> OnLoadThreadStart;

    struct LoadState;

private:
    friend struct LoadState;
    void takeLoaded();

    QString FConnectionString;
    TAdoConnectionMX *FExplicitConnection;
    TTypDB FTypDb;
    std::vector<std::unique_ptr<TNaseptavacDataItem>> m_items;
    std::shared_ptr<LoadState> m_state;
};

// The text shown when a wait for loaded suggestions ended without them.
extern const QString NaseptavacLoadStalledText;
