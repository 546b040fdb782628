#pragma once
// A data-aware memo: several lines of a text or memo field. It keeps every
// key but Esc from the form (Enter starts a new line); Tab moves the focus.

#include "DBFieldControl.h"
#include "KeyAwareControl.h"
#include "Variant.h"

#include <QPlainTextEdit>

class DBMemo : public QPlainTextEdit, public DBFieldControl, public KeyAwareControl {
public:
    explicit DBMemo(QWidget *parent = nullptr);

    // The memo's own read-only setting; what it shows (isReadOnly) is
    // read-only also while its record may not change (EditAllowed).
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    void setReadOnly(bool readOnly) { SetReadOnly(readOnly); }
    Variant Value() const;
    void SetValue(const Variant &value);

    bool KeepsKey(int key) const override { return key != Qt::Key_Escape; }
    bool PopupOpen() const override { return false; }

protected:
    void DataChange() override;
    void UpdateData() override;
    bool OwnReadOnly() const override { return m_readOnly; }
    void StateChange() override { applyEditState(); }
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void setQuietly(const QString &text);
    void applyEditState();
    bool m_setting = false;
    bool m_readOnly = false;
    bool m_applyingState = false;
};
