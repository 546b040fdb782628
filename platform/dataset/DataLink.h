#pragma once
// The receiving end of a data source: a control or view derives from it and
// overrides what it needs to follow the dataset.

#include "DataEventReceiver.h"
#include "DataSetTypes.h"

class DataSet;
class DataSource;
class Field;

class DataLink : private DataEventReceiver {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    ::DataSource *GetDataSource() const { return m_dataSource; }
    void SetDataSource(::DataSource *source);
    ::DataSet *GetDataSet() const;
    // The source has an open dataset.
    bool Active() const { return m_active; }
    // The dataset is in edit or insert and the link is not read-only.
    bool Editing() const { return m_editing; }
    // The link may change the record: not read-only, the dataset open, and
    // editing already or its source letting controls start an edit
    // (AutoEdit). CanEditChanged runs when this changes.
    bool CanEdit() const { return m_canEdit; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Puts the dataset into edit through the source; returns Editing().
    virtual bool Edit();
    // Asks the link to write its pending value (UpdateData), guarded against re-entry.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void CanEditChanged() {}
    // A field (or, with null, the whole record) changed.
    virtual void RecordChanged(Field *) {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class DataSource;
    void DataEvent(TDataEvent event, Field *field) override;
    void SenderDestroyed() override { SetDataSource(nullptr); }
    void updateState();

    ::DataSource *m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_canEdit = false;
    bool m_readOnly = false;
    bool m_updating = false;
};
