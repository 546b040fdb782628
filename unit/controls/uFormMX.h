#pragma once
// The base of every window: the keyboard model of data-entry forms (Enter,
// Tab and arrows move the focus, Esc closes, Ctrl+Enter confirms), the result
// flag Res, standard glyphs of buttons named by convention, the help button,
// keeping the form on the screen and its placement in an INI file.

#include "DialogService.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;

enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

class TFormMX : public QDialog {
public:
    explicit TFormMX(QWidget *parent = nullptr);
    ~TFormMX() override;

    bool EscClose = true;
    bool CtrlEnterClose = true;
    TPosition Position = poDesigned;

    // Key preview: the form sees its controls' keys first and applies the keyboard model.
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on);

    bool Res() const { return GetRes(); }
    void SetRes(bool res) { FRes = res; }

    // Asked of the active form before another form is shown.
    virtual void CloseUpzn() {}
    // Whether showing this form first asks the active form to close its notification window.
    virtual bool ClosingUpzn() const { return true; }

    void SetHelpContext(int helpContext);
    int HelpContext() const { return m_helpContext; }
    bool HasHelpButton() const { return m_helpButton; }

    void Show();
    // Shows the form modally through the dialog service, inside the exception
    // boundary (the widgets' error handler; without one the error is rethrown). The request tells tests what is asked: an empty kind stands
    // for the form's object name, an empty title for its caption, no buttons
    // for the captions of its visible push buttons.
    int ShowModal(DialogRequest request = {});

    // Adds the picture ":/glyphs/<name>.png" to ImageList16; its index, -1 when missing.
    int LoadBitmapFromRes(const QString &name);
    const QList<QIcon> &ImageList16() const { return m_imageList16; }

    // Placement in the INI file, section = objectName().
    bool LoadPlacement(const QString &iniFileName, TPosition defaultPosition);
    void SavePlacement(const QString &iniFileName);

    // Gives buttons named BtnOK, BtnZrusit, BtnSave, BtnClose, BtnZavrit
    // their glyphs and date edits the invalid-date message. Runs before the
    // form is first shown.
    void AdjustComponents();

    // The message of a date edit that holds no valid date.
    static void InvalidDate(const QString &text);

    // Whether the control keeps the key instead of the form's navigation.
    virtual bool ControlKeepsKey(QWidget *control, int key);

    // Enter in `field` (a small dialog's last input, or a control within it)
    // presses `button` instead of moving on; elsewhere Enter moves on as before.
    void SetEnterConfirmsIn(QWidget *field, QAbstractButton *button);

    // Controls of later layers add their own rules. A keeps-key rule may
    // overwrite the answer; a character rule returns True when it used the
    // character (Space opening a calendar, "K" a calculator).
    using KeepsKeyRule = std::function<void(QWidget *control, int key, bool &keep)>;
    using CharRule = std::function<bool(QWidget *control, QChar ch)>;
    static void AddControlKeepsKeyRule(KeepsKeyRule rule);
    static void AddCharRule(CharRule rule);

    // A rejection (Esc, a cancelling button) closes the form as its close box
    // does, so a form's close handling runs first and may keep it open (a
    // question about unsaved data answered Cancel).
    void reject() override;

protected:
    virtual bool GetRes() const { return FRes; }
    // Presses `button` when it is enabled and Enter is in `field` without
    // the control keeping it; True when the key was used so.
    bool EnterConfirms(QKeyEvent *e, QWidget *field, QAbstractButton *button);
    // The keyboard model; True when the key was used.
    virtual bool KeyDown(QKeyEvent *e);
    virtual bool KeyPress(QKeyEvent *e);
    QWidget *activeControl() const;
    QWidget *nextTabStop(QWidget *from, bool forward) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    bool FRes = false;

private:
    void closeUpznOfActive();
    void applyPosition(TPosition p);

    bool m_keyPreview = false;
    bool m_closing = false; // a close event is being handled
    QPointer<QWidget> m_enterField;
    QPointer<QAbstractButton> m_enterButton;
    bool m_adjusted = false;
    bool m_helpButton = false;
    int m_helpContext = 0;
    QList<QIcon> m_imageList16;
};
