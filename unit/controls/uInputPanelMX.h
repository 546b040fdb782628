#pragma once
// A modal window that borrows a panel of another form: the panel is shown
// above an "OK"/"Zrušit" pair or a single "Zavřít" button and afterwards
// goes back to its owner as it was (parent, place in the owner's layout,
// position, size and visibility), also when an exception passes. The
// caller's close handler checks the values on confirmation and can keep the
// window open.

#include "uFormMX.h"

#include <functional>

class QPushButton;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// Setting Action to caNone keeps the window open.
using TCloseEvent = std::function<void(QObject *Sender, TCloseAction &Action)>;

class TfInputPanelMX : public TFormMX {
public:
    explicit TfInputPanelMX(QWidget *parent = nullptr);
    ~TfInputPanelMX() override;

    // Shows APanel modally; True when confirmed ("OK" or "Zavřít"). BtnVyber
    // chooses the "OK"/"Zrušit" pair, else "Zavřít". ALeft > 0 places the
    // window at (ALeft, ATop), else it is centred on the main form. A
    // sizeable window stretches the panel over its client area.
    static bool InputPanelMX(QWidget *APanel, QWidget *AActiveControl, const QString &ACaption, bool BtnVyber,
                             int ALeft = 0, int ATop = 0, TFormBorderStyle ABorderStyle = bsSingle,
                             const TCloseEvent &ACloseEvent = {});

    // The client height of the hosted panel, the button panel and the borders.
    void RefreshHeight();
    int BorderWidth() const { return 5; }

    // The area the hosted panel (or another control) lives in.
    QWidget *Content() const { return m_content; }

    QWidget *PanelBtn;
    QWidget *PanelVyber;
    QPushButton *BtnOK;
    QPushButton *BtnZrusit;
    QWidget *panelUlozit;
    QPushButton *btnClose;

    void BtnOKClick();
    void btnCloseClick();
    void BitBtn1Click();

protected:
    // Every way of closing passes here: the caller's close handler runs when
    // the window is confirmed.
    void done(int r) override;

private:
    friend class TCategoryButtonsMX;
    void FormClose(QObject *Sender, TCloseAction &Action);

    TCloseEvent FCloseEvent;
    QWidget *FPanel = nullptr;
    bool m_stretchPanel = false;
    QWidget *m_content;
};

bool InputPanel(QWidget *APanel, QWidget *AActiveControl, const QString &ACaption, bool BtnVyber, int ALeft = 0,
                int ATop = 0, TFormBorderStyle ABorderStyle = bsSingle, const TCloseEvent &ACloseEvent = {});
