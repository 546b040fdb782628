/*
 * Follows the state of a data source and turns its events into virtual calls for a control.
 * updateState derives the active, editing and can-edit flags from the source and reports only
 * those that changed, while DataEvent passes the other events on as long as the link is active.
 */
#include "DataLink.h"

#include "DataSet.h"
#include "DataSource.h"
#include "ScopeGuard.h"

DataLink::~DataLink()
{
    // No updateState here: the overrides of a derived class are already gone.
    if (m_dataSource) m_dataSource->removeLink(this);
}

void DataLink::SetDataSource(::DataSource *source)
{
    if (source == m_dataSource) return;
    if (m_dataSource) m_dataSource->removeLink(this);
    m_dataSource = source;
    if (m_dataSource) m_dataSource->addLink(this);
    updateState();
}

::DataSet *DataLink::GetDataSet() const
{
    return m_dataSource ? m_dataSource->GetDataSet() : nullptr;
}

void DataLink::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly) return;
    m_readOnly = readOnly;
    updateState();
}

bool DataLink::Edit()
{
    if (!m_readOnly && m_dataSource) m_dataSource->Edit();
    return m_editing;
}

void DataLink::UpdateRecord()
{
    // Writing the value makes the field report a change. While the flag is set, RecordChanged is
    // not called for it.
    m_updating = true;
    const auto done = OnScopeExit([this] { m_updating = false; });
    UpdateData();
}

void DataLink::updateState()
{
    const TDataSetState state = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool active = state != dsInactive;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    const bool editing = (state == dsEdit || state == dsInsert) && !m_readOnly;
    // The source cannot be null in dsBrowse, because a missing source counts as dsInactive.
    const bool canEdit = editing || (state == dsBrowse && !m_readOnly && m_dataSource->AutoEdit());
    const bool editingChanged = editing != m_editing;
    const bool canEditChanged = canEdit != m_canEdit;
    // Both flags are stored before either callback, so an override sees them consistent.
    m_editing = editing;
    m_canEdit = canEdit;
    if (editingChanged) EditingChanged();
    if (canEditChanged) CanEditChanged();
}

void DataLink::DataEvent(TDataEvent event, Field *field)
{
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (!m_active) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!m_updating) RecordChanged(field);
        break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(0); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
    }
}
