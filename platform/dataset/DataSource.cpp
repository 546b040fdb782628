/*
 * Stands between one dataset and many links, passing on events and presenting the dataset's state,
 * or dsInactive when it is disabled or has no dataset. State changes go through updateState() and
 * setState(), which tell the links first and then the handlers; other events go through
 * DataEvent() and are dropped while the source is inactive. Neither the dataset nor the links are
 * owned.
 */
#include "DataSource.h"

#include "DataSet.h"

#include <algorithm>

DataSource::DataSource(::DataSet *dataSet)
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    // A source going away tells its links, not its own handlers.
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    OnUpdateData = nullptr;
    SetDataSet(nullptr);
    // A copy is walked because a link may remove itself from m_links while being told.
    const auto links = m_links;
    for (DataEventReceiver *l : links) l->SenderDestroyed();
}

void DataSource::SetDataSet(::DataSet *dataSet)
{
    if (dataSet == m_dataSet) return;
    if (m_dataSet) m_dataSet->detachDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet) m_dataSet->attachDataSource(this);
    updateState();
}

void DataSource::dataSetDestroyed()
{
    // The dataset is going away by itself, so it is forgotten without a detach call.
    m_dataSet = nullptr;
    updateState();
}

void DataSource::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    updateState();
}

void DataSource::SetAutoEdit(bool autoEdit)
{
    if (m_autoEdit == autoEdit) return;
    m_autoEdit = autoEdit;
    notifyLinks(deUpdateState, nullptr);
}

void DataSource::Edit()
{
    if (m_autoEdit && m_state == dsBrowse && m_dataSet) m_dataSet->Edit();
}

bool DataSource::IsLinkedTo(const ::DataSet *dataSet) const
{
    return dataSet && m_dataSet == dataSet;
}

void DataSource::updateState()
{
    setState(m_enabled && m_dataSet ? m_dataSet->State() : dsInactive);
}

void DataSource::setState(TDataSetState state)
{
    if (m_state == state) return;
    const TDataSetState prior = m_state;
    // Stored before anyone is told, so that State() already gives the new value inside the
    // callbacks.
    m_state = state;
    notifyLinks(deUpdateState, nullptr);
    if (OnStateChange) OnStateChange(*this);
    // Becoming active also counts as a data change, with no single field to name.
    if (prior == dsInactive && OnDataChange) OnDataChange(*this, nullptr);
}

void DataSource::notifyLinks(TDataEvent event, Field *field)
{
    const auto links = m_links;
    // The copy keeps the loop valid when a callback adds or removes links, and the lookup skips a
    // link that an earlier callback removed.
    for (DataEventReceiver *l : links)
        if (std::find(m_links.begin(), m_links.end(), l) != m_links.end()) l->DataEvent(event, field);
}

void DataSource::DataEvent(TDataEvent event, Field *field)
{
    // Must come before the inactive test, or an inactive source could never learn that its dataset
    // was opened.
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (m_state == dsInactive) return;
    notifyLinks(event, field);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(*this, event == deFieldChange ? field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default: break;
    }
}

void DataSource::addLink(DataEventReceiver *link)
{
    m_links.push_back(link);
}

void DataSource::removeLink(DataEventReceiver *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}
