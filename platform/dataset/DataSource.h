#pragma once
// Connects data links (controls, grids, view models) to a dataset and passes
// the dataset's notifications on to them.

#include "DataEventReceiver.h"
#include "DataSetTypes.h"

#include <functional>
#include <vector>

class DataLink;
class DataSet;
class DataSource;
class Field;

using DataSourceNotifyEvent = std::function<void(DataSource &)>;
using DataChangeEvent = std::function<void(DataSource &, Field *field)>;

class DataSource : private DataEventReceiver {
public:
    DataSource() = default;
    explicit DataSource(::DataSet *dataSet);
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    ::DataSet *GetDataSet() const { return m_dataSet; }
    void SetDataSet(::DataSet *dataSet);
    // A disabled source reports its dataset as inactive to the links.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Whether controls may put the dataset into edit; on by default. Off,
    // the controls bound through this source show the record read-only
    // while the dataset browses (code still edits it); the links learn of
    // every change.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit);
    // The dataset's state as the links see it.
    TDataSetState State() const { return m_state; }
    // Puts a browsing dataset into edit when AutoEdit is on.
    void Edit();
    bool IsLinkedTo(const ::DataSet *dataSet) const;

    DataSourceNotifyEvent OnStateChange;
    // The field is null unless one field changed.
    DataChangeEvent OnDataChange;
    DataSourceNotifyEvent OnUpdateData;

private:
    friend class DataLink;
    friend class DataSet;
    void DataEvent(TDataEvent event, Field *field) override;
    void SenderDestroyed() override { dataSetDestroyed(); }
    void updateState();
    void setState(TDataSetState state);
    void notifyLinks(TDataEvent event, Field *field);
    void addLink(DataEventReceiver *link);
    void removeLink(DataEventReceiver *link);
    void dataSetDestroyed();

    ::DataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_state = dsInactive;
    std::vector<DataEventReceiver *> m_links;
};
