/*
 * Hosts a panel that belongs to another form in a modal window. The static InputPanelMX() leaves a
 * placeholder in the owner's layout, moves the panel in, sizes the window around it and shows it,
 * while a scope guard undoes the move on the way out. The button handlers record the answer in
 * FRes and call accept() or reject(), which both arrive in done(). There FormClose() lets the
 * caller's handler refuse a confirmation before the window really closes.
 */
#include "uInputPanelMX.h"

#include "AppUtilsMX.h"
#include "ExceptionBoundary.h"
#include "SignalGuard.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
QPushButton *button(QWidget *parent, const QString &caption, const char *name, int left)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(ScaleByDPI(left), ScaleByDPI(4), ScaleByDPI(75), ScaleByDPI(25));
    // A QDialog makes an autoDefault button the default once it has the focus; switched off, these
    // buttons do not take that role from BtnOK.
    b->setAutoDefault(false);
    return b;
}

// Starts hidden: InputPanelMX() shows one of the two button panels, and the row's layout gives a
// hidden one no room.
QWidget *buttonPanel(QWidget *parent, const char *name, int width)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    p->setFixedSize(ScaleByDPI(width), ScaleByDPI(33));
    p->hide();
    return p;
}
} // namespace

TfInputPanelMX::TfInputPanelMX(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputPanelMX"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Position = poMainFormCenter;
    // The title bar's cross passes through none of the button handlers, so the result has to start
    // as a refusal.
    FRes = false;

    auto *top = new QVBoxLayout(this);
    const int bw = ScaleByDPI(BorderWidth());
    top->setContentsMargins(bw, bw, bw, bw);
    top->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("Content"));
    top->addWidget(m_content, 1);

    PanelBtn = new QWidget(this);
    PanelBtn->setObjectName(QStringLiteral("PanelBtn"));
    PanelBtn->setFixedHeight(ScaleByDPI(30));
    auto *buttons = new QHBoxLayout(PanelBtn);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    PanelVyber = buttonPanel(PanelBtn, "PanelVyber", 162);
    BtnOK = button(PanelVyber, QStringLiteral("OK"), "BtnOK", 4);
    BtnOK->setDefault(true);
    BtnZrusit = button(PanelVyber, QStringLiteral("Zrušit"), "BtnZrusit", 84);
    panelUlozit = buttonPanel(PanelBtn, "panelUlozit", 148);
    btnClose = button(panelUlozit, QStringLiteral("Zavřít"), "btnClose", 70);
    buttons->addWidget(PanelVyber);
    buttons->addWidget(panelUlozit);
    top->addWidget(PanelBtn);

    QObject::connect(BtnOK, &QPushButton::clicked, this, Guarded([this] { BtnOKClick(); }));
    QObject::connect(btnClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));
    QObject::connect(BtnZrusit, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
}

TfInputPanelMX::~TfInputPanelMX() = default;

// FRes must be set before accept(), which calls done(), where FormClose() reads it.
void TfInputPanelMX::BtnOKClick()
{
    FRes = true;
    accept();
}

// The single button counts as a confirmation too, so the caller's handler also checks the values
// here.
void TfInputPanelMX::btnCloseClick()
{
    FRes = true;
    accept();
}

// Also takes back a true left over from a confirmation that the handler refused, so that
// FormClose() skips the handler this time.
void TfInputPanelMX::BitBtn1Click()
{
    FRes = false;
    reject();
}

void TfInputPanelMX::FormClose(QObject *Sender, TCloseAction &Action)
{
    // Only a confirmation is checked by the caller.
    if (FRes && FCloseEvent) FCloseEvent(Sender, Action);
}

void TfInputPanelMX::done(int r)
{
    // Stands for going ahead. Just caNone stops the closing below; caFree and caMinimize close the
    // window like caHide.
    TCloseAction action = caHide;
    try {
        FormClose(this, action);
    } catch (...) {
        // The check failed: its message is shown and the values can be corrected.
        HandleBoundaryException(std::current_exception());
        action = caNone;
    }
    // Without the base call the modal run goes on and the window stays as it is.
    if (action == caNone) return;
    TFormMX::done(r);
}

// With a panel 200 high, a button row of 30 and a border of 5 at 100 % scaling the height is 200 +
// 30 + 10 = 240. isHidden() is asked rather than isVisible(), which is false for all children
// while the window is not yet on screen.
void TfInputPanelMX::RefreshHeight()
{
    const int panel = FPanel ? FPanel->height() : 0;
    const int buttons = PanelBtn->isHidden() ? 0 : PanelBtn->height();
    const int h = panel + buttons + 2 * ScaleByDPI(BorderWidth());
    if (m_stretchPanel) resize(width(), h);
    else setFixedHeight(h);
}

// APanel must not be null. It is lent, not handed over: the window is its parent just for the
// duration of the call.
bool TfInputPanelMX::InputPanelMX(QWidget *APanel, QWidget *AActiveControl, const QString &ACaption, bool BtnVyber,
                                  int ALeft, int ATop, TFormBorderStyle ABorderStyle, const TCloseEvent &ACloseEvent)
{
    TfInputPanelMX form;
    form.SetKeyPreview(true);
    form.FPanel = APanel;

    // What goes back to the owner afterwards.
    QWidget *const oldParent = APanel->parentWidget();
    // isHidden() tells the panel's own setting, even when its owner is not on screen.
    const bool wasVisible = !APanel->isHidden();
    const QRect oldGeometry = APanel->geometry();
    // A panel in its owner's layout leaves a stand-in of its size there, so
    // the owner keeps its look and the panel returns to the same place.
    QWidget *standIn = nullptr;
    if (oldParent && oldParent->layout()) {
        standIn = new QWidget(oldParent);
        standIn->setSizePolicy(APanel->sizePolicy());
        standIn->setFixedSize(APanel->size());
        // replaceWidget() hands over the old layout item, which the caller must delete. It gives
        // null when the panel is not managed by that layout, and then no placeholder is needed.
        if (QLayoutItem *item = oldParent->layout()->replaceWidget(APanel, standIn)) {
            delete item;
            standIn->setVisible(wasVisible);
        } else {
            delete standIn;
            standIn = nullptr;
        }
    }
    // Declared after form and therefore run before form is destroyed: the panel is out again
    // before the window deletes its children.
    const auto giveBack = qScopeGuard([&] {
        APanel->setVisible(false);
        APanel->setParent(oldParent);
        if (standIn) {
            if (QLayoutItem *item = oldParent->layout()->replaceWidget(standIn, APanel)) delete item;
            delete standIn;
        }
        // Geometry and visibility come last, because setParent() hides the widget and the layout
        // may move it.
        APanel->setGeometry(oldGeometry);
        APanel->setVisible(wasVisible);
    });

    (BtnVyber ? form.PanelVyber : form.panelUlozit)->show();
    form.setWindowTitle(ACaption);
    form.m_stretchPanel = ABorderStyle == bsSizeable || ABorderStyle == bsSizeToolWin;
    const int bw = ScaleByDPI(form.BorderWidth());
    // A panel that was never shown (a hidden page's, say) has no size of its
    // own yet: it gets at least what its layout asks for.
    QSize size = oldGeometry.size();
    if (APanel->layout()) size = size.expandedTo(APanel->layout()->totalSizeHint());
    // A panel of 100 x 30 whose layout asks for 300 x 120 becomes 300 x 120, and with a border of
    // 5 on both sides the window is 310 wide.
    const int width = size.width() + 2 * bw;

    APanel->setParent(form.m_content);
    APanel->resize(size);
    if (form.m_stretchPanel) {
        auto *fill = new QVBoxLayout(form.m_content);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(APanel);
        form.resize(width, form.height());
    } else {
        APanel->move(0, 0);
        form.setFixedWidth(width);
    }
    form.RefreshHeight();
    APanel->setVisible(true);

    // Changing window flags hides a window that is already shown, so this is done before
    // ShowModal().
    switch (ABorderStyle) {
    case bsNone: form.setWindowFlag(Qt::FramelessWindowHint, true); break;
    case bsToolWindow:
    case bsSizeToolWin: form.setWindowFlag(Qt::Tool, true); break;
    default: break;
    }
    // Tested after the panel has moved in, so a control outside the panel is ignored.
    if (AActiveControl && AActiveControl->isEnabled() && AActiveControl->focusPolicy() != Qt::NoFocus &&
        form.isAncestorOf(AActiveControl))
        AActiveControl->setFocus(Qt::OtherFocusReason);

    if (ALeft > 0) {
        // Replaces the centring asked for in the constructor.
        form.Position = poDesigned;
        form.move(ALeft, ATop);
    }
    form.FCloseEvent = ACloseEvent;
    form.ShowModal({QStringLiteral("InputPanel"), ACaption, QString(), {}, 0});
    return form.Res();
}

bool InputPanel(QWidget *APanel, QWidget *AActiveControl, const QString &ACaption, bool BtnVyber, int ALeft, int ATop,
                TFormBorderStyle ABorderStyle, const TCloseEvent &ACloseEvent)
{
    return TfInputPanelMX::InputPanelMX(APanel, AActiveControl, ACaption, BtnVyber, ALeft, ATop, ABorderStyle,
                                        ACloseEvent);
}
