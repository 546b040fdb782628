#pragma once
// A form's event lock: while it is held, the form ignores the changes its own
// code makes (dataset events, focus moves). Counted, so locks nest.

class IFormLockEvent {
public:
    virtual ~IFormLockEvent() = default;
    virtual bool LockEvent() const = 0;
    // True takes the lock once more, False gives one back.
    virtual void SetLockEvent(bool value) = 0;
};

// The lock held for a scope.
class TFormLockEvent {
public:
    explicit TFormLockEvent(IFormLockEvent &form) : m_form(form) { m_form.SetLockEvent(true); }
    ~TFormLockEvent() { m_form.SetLockEvent(false); }
    TFormLockEvent(const TFormLockEvent &) = delete;
    TFormLockEvent &operator=(const TFormLockEvent &) = delete;

private:
    IFormLockEvent &m_form;
};
