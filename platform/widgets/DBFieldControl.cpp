/*
 * Routes the field link's notifications to the control's virtual hooks and turns exceptions from
 * starting an edit or writing a value into a false result. A user's change goes through BeginEdit,
 * then the new value, then SetModified; CommitData writes it through the link, and ResetData gives
 * it up.
 */
#include "DBFieldControl.h"

#include "DataSet.h"
#include "WidgetErrors.h"

DBFieldControl::DBFieldControl()
{
    m_link.OnDataChange = [this](FieldDataLink &) {
        // Notices raised while BeginEdit is inside Edit() are skipped, as showing the field's
        // value then would overwrite the control's pending text.
        if (!m_beginningEdit) DataChange();
    };
    m_link.OnUpdateData = [this](FieldDataLink &) { UpdateData(); };
    m_link.OnEditingChange = [this](FieldDataLink &) { StateChange(); };
    m_link.OnActiveChange = [this](FieldDataLink &) { StateChange(); };
}

void DBFieldControl::SetDataSource(::DataSource *source)
{
    m_link.SetDataSource(source);
    StateChange();
    DataChange();
}

void DBFieldControl::SetDataField(const QString &name)
{
    m_link.SetFieldName(name);
    StateChange();
    DataChange();
}

bool DBFieldControl::CanModifyValue() const
{
    if (OwnReadOnly()) return false;
    if (!Bound()) return true;
    return m_link.Active() && m_link.Field() && m_link.CanModify() && m_link.CanEdit();
}

bool DBFieldControl::BeginEdit()
{
    if (!CanModifyValue()) return false;
    if (!Bound() || m_link.Editing()) return true;
    m_beginningEdit = true;
    bool editing = false;
    try {
        editing = m_link.Edit();
    } catch (...) {
        // Cleared before the error is reported; left set, it would block all later DataChange
        // calls from the link.
        m_beginningEdit = false;
        HandleWidgetError(std::current_exception());
        return false;
    }
    m_beginningEdit = false;
    return editing;
}

void DBFieldControl::SetModified()
{
    if (Bound()) m_link.Modified();
}

bool DBFieldControl::CommitData()
{
    // Nothing to write counts as success, so false means only a failed write.
    if (!Bound() || !m_link.IsModified()) return true;
    try {
        m_link.UpdateRecord();
        return true;
    } catch (...) {
        // The link forgot the pending value; it is still shown and still pending.
        m_link.Modified();
        HandleWidgetError(std::current_exception());
        return false;
    }
}

void DBFieldControl::ResetData()
{
    if (Bound()) m_link.Reset();
}
