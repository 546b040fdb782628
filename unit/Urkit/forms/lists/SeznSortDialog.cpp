/*
 * Shows a column of caption buttons in a scroll area and reports the one clicked. Callers add the
 * buttons, and perhaps a top panel, before Execute, which sizes the window from what the layouts
 * hold at that moment and runs it through the dialog service. The list of captions serves both to
 * refuse duplicates and to describe the dialog to that service.
 */
#include "SeznSortDialog.h"

#include "DialogService.h"
#include "SignalGuard.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {
constexpr int DialogWidth = 350;
constexpr int MaxPanelHeight = 500;
constexpr int SecondPartOffset = 170;

// A button whose caption may hold two parts separated by "|".
class CaptionButton : public QPushButton {
public:
    CaptionButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style draws the button without text; the caption parts are then painted by hand over
        // it.
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        const QString caption = text();
        const qsizetype bar = caption.indexOf(QLatin1Char('|'));
        const QRect area = rect().adjusted(8, 0, -4, 0);
        p.setPen(palette().color(QPalette::ButtonText));
        if (bar < 0) {
            p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, caption);
            return;
        }
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, caption.left(bar));
        p.drawText(area.adjusted(SecondPartOffset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption.mid(bar + 1));
    }
};
} // namespace

TSeznSortDialog::TSeznSortDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fTrideni"));
    setWindowTitle(QStringLiteral("Třídění"));
    m_main = new QVBoxLayout(this);
    m_main->setContentsMargins(4, 4, 4, 3);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    m_buttons = new QVBoxLayout(inner);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(1);
    // This stretch stays the last item and keeps the buttons at the top; AddButton inserts in
    // front of it.
    m_buttons->addStretch(1);
    scroll->setWidget(inner);
    m_main->addWidget(scroll);
    // The 8 is the left and right margin of 4 each, which leaves DialogWidth for the buttons.
    setFixedWidth(DialogWidth + 8);
}

void TSeznSortDialog::AddButton(const QString &caption)
{
    if (m_captions.contains(caption)) return;
    m_captions << caption;
    auto *button = new CaptionButton(caption, this);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one and sort.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, Guarded([this, caption] {
        // The callback runs before accept(), so an exception from it leaves the dialog open.
        if (OnButtonClicked) OnButtonClicked(caption);
        accept();
    }));
    m_buttons->insertWidget(m_buttons->count() - 1, button);
}

void TSeznSortDialog::SetTopPanel(QWidget *panel)
{
    if (!panel) return;
    panel->setParent(this);
    if (auto *frame = qobject_cast<QFrame *>(panel)) {
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setLineWidth(frame->lineWidth() + 1);
    }
    m_main->insertWidget(0, panel);
}

int TSeznSortDialog::Execute()
{
    // As high as the buttons together + 10, the panel at most 500.
    const int buttonsHeight = m_buttons->sizeHint().height() + 10;
    int height = std::min(buttonsHeight, MaxPanelHeight);
    // More than one item means that a top panel sits at index 0, above the scroll area.
    if (m_main->count() > 1) height += m_main->itemAt(0)->sizeHint().height();
    // The 7 is the top margin 4 plus the bottom margin 3. Buttons 200 high give 210 + 7 = 217;
    // buttons 600 high are cut to 500 + 7 and scroll.
    resize(width(), height + 7);
    DialogRequest request;
    request.kind = QStringLiteral("SortDialog");
    request.title = windowTitle();
    request.buttons = m_captions;
    return Dialogs().exec(*this, request);
}
