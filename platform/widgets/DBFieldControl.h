#pragma once
// The binding every data-aware edit shares: a field data link to one field
// of a data source. The control shows the field's value when the record or
// the value changes, puts the dataset into edit when the user starts to
// change it, and writes its pending value when the dataset asks (UpdateData:
// before a post, when the control loses the focus). A value the user did not
// change is never written back. Without a data source the control holds a
// value of its own.

#include "FieldDataLink.h"

#include <QString>

#include <Qt>

class DataSource;
class Field;
class QWidget;

class DBFieldControl {
public:
    virtual ~DBFieldControl() = default;
    DBFieldControl(const DBFieldControl &) = delete;
    DBFieldControl &operator=(const DBFieldControl &) = delete;

    ::DataSource *GetDataSource() const { return m_link.GetDataSource(); }
    void SetDataSource(::DataSource *source);
    const QString &DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name);
    ::Field *Field() const { return m_link.Field(); }
    FieldDataLink &DataLink() { return m_link; }
    const FieldDataLink &DataLink() const { return m_link; }
    // Bound to a data source (data-independent otherwise).
    bool Bound() const { return m_link.GetDataSource() != nullptr; }
    // The user may change the value: the control's own read-only flag off
    // and, when bound, the link active with a field that can be modified
    // and the source letting it edit (EditAllowed).
    bool CanModifyValue() const;
    // What the state of the bound record allows, whatever the control's own
    // settings: unbound always; bound, while its source lets controls edit
    // the record (the dataset editing, or AutoEdit on). A control shows the
    // record read-only and holds its buttons and drop-downs off otherwise;
    // a form switches all its controls at once through their sources.
    bool EditAllowed() const { return !Bound() || m_link.CanEdit(); }
    // The value differs from the field's and waits for UpdateData.
    bool ValueModified() const { return m_link.IsModified(); }

protected:
    DBFieldControl();
    // Show the field's value (or, unbound, nothing changes).
    virtual void DataChange() = 0;
    // Write the control's value into the field.
    virtual void UpdateData() = 0;
    // The dataset's editing state, the link's activity or what the source
    // allows (EditAllowed) changed.
    virtual void StateChange() {}
    virtual bool OwnReadOnly() const = 0;

    // Before the value changes: puts the dataset into edit (the control's
    // pending text survives the dataset's notifications); False refuses.
    bool BeginEdit();
    // After the value changed: UpdateData will be asked for.
    void SetModified();
    // Writes a pending value now; an error goes to the widget error handler
    // and the control shows its pending value still. False on an error.
    bool CommitData();
    // Drops a pending value and shows the field's again.
    void ResetData();

    // Whether a focus change moves the user to another control: not a pop-up
    // of the control's own, nor another window becoming active (the value
    // stays pending then, as the control still has the form's focus).
    static bool LeavesControl(Qt::FocusReason reason)
    {
        return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
    }

private:
    FieldDataLink m_link;
    bool m_beginningEdit = false;
};
