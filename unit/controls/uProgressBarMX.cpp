/*
 * Shows how far a long operation on the main thread has come and lets the user cancel it. The
 * operation advances the gauge and then pumps the waiting events; meanwhile a filter on the
 * application drops input meant for other windows, so painting and timers go on. Cancelling just
 * sets a flag, which the operation has to read after a step. An adapter offers the same cycle to
 * code that knows only the abstract progress interface.
 */
#include "uProgressBarMX.h"

#include "AppUtilsMX.h"
#include "ProgressHookMX.h"
#include "SignalGuard.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {
// Mouse moves, focus changes and close requests are not listed, so the filter lets them through to
// any window.
bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod: return true;
    default: return false;
    }
}

// Drops input addressed outside the progress window while the pump runs.
class InputFilter : public QObject {
public:
    explicit InputFilter(QWidget *window) : m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isInput(event->type())) return false;
        // Compares top-level windows, so m_window has to be one itself; for a child widget its own
        // input would be dropped.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window) return false;
        // Native input reaches the QWindow first and goes on to the widgets from there, so it must
        // pass here as well.
        if (watched == static_cast<QObject *>(m_window->windowHandle())) return false;
        return true;
    }

private:
    QWidget *m_window;
};
} // namespace

TfProgressBarMX::TfProgressBarMX(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fProgressBarMX"));
    setWindowTitle(QStringLiteral("Čekejte prosím"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    gb1 = new QGroupBox(this);
    gb1->setObjectName(QStringLiteral("gb1"));
    gb1->setGeometry(ScaleByDPI(5), ScaleByDPI(4), ScaleByDPI(341), ScaleByDPI(49));
    Gauge = new QProgressBar(gb1);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setGeometry(ScaleByDPI(10), ScaleByDPI(19), ScaleByDPI(321), ScaleByDPI(16));
    Gauge->setTextVisible(false);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    QPalette pal = Gauge->palette();
    pal.setColor(QPalette::Highlight, QColor(0, 0, 128));
    Gauge->setPalette(pal);
    btnCancel = new QPushButton(QStringLiteral("Storno (kl. ESC)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(ScaleByDPI(133), ScaleByDPI(57), ScaleByDPI(95), ScaleByDPI(22));
    btnCancel->setAutoDefault(false);
    setCursor(Qt::BusyCursor);
    btnCancel->setCursor(Qt::BusyCursor);
    setFixedSize(ScaleByDPI(354), ScaleByDPI(80));
    // The button hides the window while Escape leaves it open; either way the flag stays set until
    // the next showEvent.
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] {
        FStorno = true;
        hide();
    }));
}

int TfProgressBarMX::Max() const
{
    return Gauge->maximum();
}

void TfProgressBarMX::SetMax(int max)
{
    // Cleared first, so that the old value cannot lie above the new maximum.
    Gauge->setValue(0);
    Gauge->setMaximum(max);
}

void TfProgressBarMX::SetShowStorno(bool show)
{
    // isHidden() reflects an explicit hide. isVisible() would be false for any child of a window
    // not shown yet, which is when CreateProgressBar calls this.
    if (show == !btnCancel->isHidden()) return;
    btnCancel->setVisible(show);
    const int delta = show ? btnCancel->height() : -btnCancel->height();
    setFixedSize(width(), height() + delta);
}

void TfProgressBarMX::SetPosition(int value)
{
    // QProgressBar ignores a value above its maximum, so the last step is cut instead: with a
    // maximum of 10 and a step of 4 the gauge goes 4, 8, 10.
    Gauge->setValue(std::min(value, Gauge->maximum()));
}

int TfProgressBarMX::Position() const
{
    return Gauge->value();
}

void TfProgressBarMX::DoStep(int multiplier)
{
    SetPosition(Gauge->value() + multiplier * FStep);
    if (isVisible() && QApplication::activeWindow() != this) raise();
}

void TfProgressBarMX::ProcessMessagesWnd()
{
    ProcessMessagesForWindow(this);
}

// The counter is shared by all windows, so a nested pump for another window returns at once too.
void ProcessMessagesForWindow(QWidget *window)
{
    // A timer handler that pumps again while we pump returns at once.
    static int depth = 0;
    if (depth > 0) return;
    ++depth;
    InputFilter filter(window);
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&filter);
    --depth;
}

void TfProgressBarMX::showEvent(QShowEvent *e)
{
    FStorno = false;
    QDialog::showEvent(e);
}

void TfProgressBarMX::keyPressEvent(QKeyEvent *e)
{
    // QDialog would answer Escape by rejecting, which closes the window, so the key is handled
    // before the base class sees it.
    if (e->key() == Qt::Key_Escape) {
        FStorno = true; // the window stays
        return;
    }
    QDialog::keyPressEvent(e);
}

TfProgressBarMX *CreateProgressBar(int aMax, const QString &aText, const QString &aCaption, int aTop, int aLeft,
                                   bool aShow, bool aShowStorno)
{
    auto *w = new TfProgressBarMX(nullptr);
    w->gb1->setTitle(aText);
    if (!aCaption.isEmpty()) w->setWindowTitle(aCaption);
    w->SetMax(aMax);
    w->SetStep(1);
    if (aTop > -1) {
        w->move(aLeft, aTop);
    } else {
        QWidget *main = QApplication::activeWindow();
        const QRect area = main ? main->frameGeometry()
                                : (w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 800, 600));
        // In the 800 x 600 fallback a window of 354 x 80 lands at (399 - 177, 299 - 40) = (222,
        // 259).
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    w->SetShowStorno(aShowStorno);
    if (aShow) w->show();
    return w;
}

namespace {
class ProgressWindow : public TProgressMX {
public:
    ProgressWindow(int aMax, const QString &aText, const QString &aCaption, bool aShowStorno)
        : m_window(CreateProgressBar(aMax, aText, aCaption, -1, -1, true, aShowStorno))
    {
    }
    void SetMax(int max) override { m_window->SetMax(max); }
    void SetText(const QString &text) override { m_window->gb1->setTitle(text); }
    // The flag is read after the pump, so a cancel handled in this pass already ends the operation
    // at this step.
    bool Step() override
    {
        m_window->DoStep();
        m_window->ProcessMessagesWnd();
        return !m_window->Storno();
    }

private:
    std::unique_ptr<TfProgressBarMX> m_window;
};
} // namespace

std::unique_ptr<TProgressMX> CreateProgressWindowMX(int aMax, const QString &aText, const QString &aCaption,
                                                    bool aShowStorno)
{
    return std::make_unique<ProgressWindow>(aMax, aText, aCaption, aShowStorno);
}
