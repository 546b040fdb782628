/*
 * Implements a tab widget whose pages each remember a hosted list, and turns Qt's signals into the
 * pager's callbacks. A tab change arrives as currentChanged; the pager pairs the new page with the
 * remembered m_active, calls OnChanging, stores the new page and then calls OnChange. Closing only
 * forwards the request. The two corner buttons drive the tab bar's own scroll buttons.
 */
#include "uAdvOfficePagerMX.h"

#include "HostedSezn.h"
#include "SignalGuard.h"
#include "uFormMX.h"
#include "uTabSpolVCLUr.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QToolButton>

TAdvOfficePageMX::TAdvOfficePageMX(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// m_form is a QPointer and turns null when the form is destroyed, while m_sezn is a plain pointer
// that would then dangle. Testing m_form first keeps the stale interface from being handed out.
IHostedSezn *TAdvOfficePageMX::GetFormUrSezn() const
{
    return m_form ? m_sezn : nullptr;
}

void TAdvOfficePageMX::SetFormUrSezn(IHostedSezn *sezn)
{
    m_sezn = sezn;
    m_form = sezn ? sezn->Form() : nullptr;
}

void TAdvOfficePageMX::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (OnShow) OnShow();
}

namespace {
// Long captions take two lines; the tab bar measures one line only.
class TPagerTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        int lines = 1;
        // The highest line count among the tabs sizes each one, so the strip keeps one height:
        // with the captions "A" and "B\nC" lines is 2, and both tabs grow by one line spacing.
        for (int i = 0; i < count(); ++i) lines = std::max(lines, int(tabText(i).count(QLatin1Char('\n'))) + 1);
        size.rheight() += (lines - 1) * fontMetrics().lineSpacing();
        return size;
    }
};
} // namespace

TAdvOfficePagerMX::TAdvOfficePagerMX(QWidget *parent) : QTabWidget(parent)
{
    // Qt requires a custom tab bar to be set before the first tab is added.
    setTabBar(new TPagerTabBar(this));
    setObjectName(QStringLiteral("AdvOfficePager1"));
    setMovable(true);
    setTabsClosable(true);
    setUsesScrollButtons(true);
    setDocumentMode(false);
    if (const TTabSpolVCLUr *styler = TabSpolVCLUr()) setStyleSheet(styler->PagerStyleSheet());

    auto *corner = new QWidget(this);
    auto *row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    btnPredchozi = new QToolButton(corner);
    btnPredchozi->setObjectName(QStringLiteral("btnPredchozi"));
    btnPredchozi->setArrowType(Qt::LeftArrow);
    btnPredchozi->setToolTip(QStringLiteral("Předchozí"));
    btnPredchozi->setAutoRaise(true);
    btnDalsi = new QToolButton(corner);
    btnDalsi->setObjectName(QStringLiteral("btnDalsi"));
    btnDalsi->setArrowType(Qt::RightArrow);
    btnDalsi->setToolTip(QStringLiteral("Další"));
    btnDalsi->setAutoRaise(true);
    row->addWidget(btnPredchozi);
    row->addWidget(btnDalsi);
    setCornerWidget(corner, Qt::TopRightCorner);

    connect(btnPredchozi, &QToolButton::clicked, this, Guarded([this] { ScrollFirstBtnClickMX(); }));
    connect(btnDalsi, &QToolButton::clicked, this, Guarded([this] { ScrollLastBtnClickMX(); }));
    connect(this, &QTabWidget::tabCloseRequested, this, Guarded([this](int index) {
        // The page stays; whoever handles the request removes it.
        if (OnClosePage) OnClosePage(Page(index));
    }));
    connect(this, &QTabWidget::currentChanged, this, Guarded([this](int index) {
        // Qt has already switched when this signal comes, so the old page is known only from
        // m_active, which must be updated after OnChanging. With no tab left the index is -1 and
        // Page gives null.
        TAdvOfficePageMX *to = Page(index);
        if (OnChanging && to != m_active) OnChanging(m_active, to);
        m_active = to;
        if (OnChange) OnChange();
    }));
}

TAdvOfficePageMX *TAdvOfficePagerMX::Page(int index) const
{
    return dynamic_cast<TAdvOfficePageMX *>(widget(index));
}

TAdvOfficePageMX *TAdvOfficePagerMX::ActivePage() const
{
    return dynamic_cast<TAdvOfficePageMX *>(currentWidget());
}

void TAdvOfficePagerMX::ActivateQuietly(QWidget *page)
{
    // The blocker also silences the pager's own currentChanged handler, so m_active is set by
    // hand; otherwise the next change would report the wrong page as the one being left. OnShow is
    // called from showEvent, not from a signal, and can still run.
    const QSignalBlocker block(this);
    setCurrentWidget(page);
    m_active = ActivePage();
}

void TAdvOfficePagerMX::scrollTo(const char *buttonName)
{
    // The tab bar's own scroll button, pressed until the strip reaches its end.
    auto *button = tabBar()->findChild<QToolButton *>(QLatin1String(buttonName));
    if (!button) return;
    // The button gets disabled at the end of the strip, which stops the loop; the tab count bounds
    // the clicks in any case.
    for (int i = 0; i < count() && button->isVisible() && button->isEnabled(); ++i) button->click();
}

void TAdvOfficePagerMX::ScrollFirstBtnClickMX()
{
    scrollTo("ScrollLeftButton");
}

void TAdvOfficePagerMX::ScrollLastBtnClickMX()
{
    scrollTo("ScrollRightButton");
}
