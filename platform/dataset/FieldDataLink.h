#pragma once
// The data link of a control bound to a field: follows the field through
// record changes, tells the control when to show a new value, and asks it
// for its pending value when the record is written. FieldName may name
// several fields separated by ";" (a lookup control writing a compound key);
// Field() is then the first of them.

#include "DataLink.h"

#include <QString>
#include <functional>
#include <vector>

class Field;
class FieldDataLink;

using FieldDataLinkEvent = std::function<void(FieldDataLink &)>;

class FieldDataLink : public DataLink {
public:
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    ::Field *Field() const { return m_fields.empty() ? nullptr : m_fields.front(); }
    const std::vector<::Field *> &GetFields() const { return m_fields; }
    // Not read-only, and every field can be written.
    bool CanModify() const;
    bool Edit() override;
    // The control's value differs from the field's; UpdateData will be asked for.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Shows the field's value again, dropping the control's pending one.
    void Reset() { RecordChanged(nullptr); }

    FieldDataLinkEvent OnDataChange;
    // Editing() or CanEdit() changed.
    FieldDataLinkEvent OnEditingChange;
    FieldDataLinkEvent OnUpdateData;
    FieldDataLinkEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void CanEditChanged() override { EditingChanged(); }
    void LayoutChanged() override;
    void RecordChanged(::Field *field) override;
    void UpdateData() override;

private:
    void updateField();

    QString m_fieldName;
    std::vector<::Field *> m_fields;
    bool m_modified = false;
};
