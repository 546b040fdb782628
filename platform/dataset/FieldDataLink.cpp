/*
 * Turns the dataset's notifications into the control's callbacks. A change of field name, activity
 * or layout leads to updateField, which resolves the name into the cached field list the other
 * methods use. A pending value is flagged by m_modified and fetched through OnUpdateData.
 */
#include "FieldDataLink.h"

#include "DataSet.h"
#include "Field.h"

#include <algorithm>

void FieldDataLink::SetFieldName(const QString &name)
{
    if (name == m_fieldName) return;
    m_fieldName = name;
    updateField();
}

void FieldDataLink::updateField()
{
    std::vector<::Field *> fields;
    if (Active() && !m_fieldName.isEmpty()) fields = GetDataSet()->GetFieldList(m_fieldName);
    // An unchanged list stops here, so a mere layout change does not reach RecordChanged and drop
    // the control's pending value.
    if (fields == m_fields) return;
    m_fields = std::move(fields);
    EditingChanged();
    RecordChanged(nullptr);
}

bool FieldDataLink::CanModify() const
{
    if (ReadOnly()) return false;
    for (const ::Field *f : m_fields) {
        if (f->ReadOnly() || f->FieldKind() != fkData) return false;
    }
    const ::DataSet *ds = GetDataSet();
    return ds && ds->CanModify();
}

bool FieldDataLink::Edit()
{
    if (CanModify()) DataLink::Edit();
    return Editing();
}

void FieldDataLink::ActiveChanged()
{
    updateField();
    if (OnActiveChange) OnActiveChange(*this);
}

void FieldDataLink::EditingChanged()
{
    if (OnEditingChange) OnEditingChange(*this);
}

void FieldDataLink::LayoutChanged()
{
    updateField();
}

void FieldDataLink::RecordChanged(::Field *field)
{
    if (field && std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end()) return;
    if (OnDataChange) OnDataChange(*this);
    m_modified = false;
}

void FieldDataLink::UpdateData()
{
    if (!m_modified) return;
    // If the handler throws, the flag stays set and the next call asks again.
    if (!m_fields.empty() && OnUpdateData) OnUpdateData(*this);
    m_modified = false;
}
