/*
 * Holds either a prepared report with a current page, or no report and a message. setReport,
 * setMessage and setPage change that state and finish in draw(), which refreshes the page label
 * and buttons and then renders the current page into the picture label. While a report is held,
 * m_page stays between 0 and pageCount() - 1; without one it is 0.
 */
#include "ReportDesignPreview.h"

#include "ReportPainter.h"
#include "SignalGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

ReportDesignPreview::ReportDesignPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QHBoxLayout;
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("btnPreviewPrevious"));
    m_previous->setText(QStringLiteral("◀"));
    m_previous->setToolTip(QStringLiteral("Předchozí stránka"));
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("lblPreviewPages"));
    m_pages->setAlignment(Qt::AlignCenter);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("btnPreviewNext"));
    m_next->setText(QStringLiteral("▶"));
    m_next->setToolTip(QStringLiteral("Další stránka"));
    bar->addWidget(m_previous);
    bar->addWidget(m_pages, 1);
    bar->addWidget(m_next);
    layout->addLayout(bar);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("lblPreview"));
    m_picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_picture->setMinimumHeight(200);
    m_picture->setWordWrap(true);
    // The page is drawn to fit the room the label has; the picture must not
    // make the label (and the splitter) grow.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_picture, 1);
    connect(m_previous, &QToolButton::clicked, this, Guarded([this] { setPage(m_page - 1); }));
    connect(m_next, &QToolButton::clicked, this, Guarded([this] { setPage(m_page + 1); }));
    // Runs last because it reaches draw(), which uses the labels and both buttons.
    setMessage(QString());
}

int ReportDesignPreview::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

// m_report is replaced before the clamp, as pageCount() reads it: index 4 with a new report of 3
// pages becomes 2. A null report or one without pages goes back to page 0 through setMessage().
void ReportDesignPreview::setReport(std::shared_ptr<const PreparedReport> report)
{
    if (!report || report->pages.empty()) {
        setMessage(QStringLiteral("Sestava nemá žádnou stránku."));
        return;
    }
    m_report = std::move(report);
    m_page = std::clamp(m_page, 0, pageCount() - 1);
    draw();
}

void ReportDesignPreview::setMessage(const QString &text)
{
    m_report.reset();
    m_page = 0;
    m_picture->setPixmap({});
    m_picture->setText(text);
    draw();
}

void ReportDesignPreview::setPage(int page)
{
    // An index out of range is ignored, not clamped, so the button handlers can pass m_page - 1 or
    // m_page + 1 unchecked.
    if (!m_report || page < 0 || page >= pageCount() || page == m_page)
        return;
    m_page = page;
    draw();
}

void ReportDesignPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page drawn for another size is drawn again for this one.
    if (m_report)
        draw();
}

void ReportDesignPreview::draw()
{
    const int count = pageCount();
    m_pages->setText(count > 0 ? QStringLiteral("Stránka %1 z %2").arg(m_page + 1).arg(count) : QString());
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    if (!m_report)
        return;
    const PreparedPage &page = m_report->pages.at(size_t(m_page));
    // The whole page, as large as the label allows (a fixed size before the
    // window is laid out).
    QSizeF room = m_picture->contentsRect().size() - QSizeF(4, 4);
    if (room.width() < 50 || room.height() < 50)
        room = QSizeF(320, 320);
    // The smaller ratio keeps the proportions: a page of 800 by 1000 in a room of 400 by 400 gets
    // 0.4 and a picture of 320 by 400. The floor of 1 avoids dividing by zero.
    const double scale = std::min(room.width() / std::max(page.width, 1.0), room.height() / std::max(page.height, 1.0));
    QImage image(QSize(std::max(1, int(page.width * scale)), std::max(1, int(page.height * scale))), QImage::Format_RGB32);
    image.fill(Qt::white);
    // 96 dots to the inch times the scale, with 0.0254 m to the inch: a scale of 0.5 gives 48 dots
    // per inch, or 1889 per metre.
    image.setDotsPerMeterX(int(96 * scale / 0.0254));
    image.setDotsPerMeterY(int(96 * scale / 0.0254));
    {
        // The block ends the painter before the image is converted to a pixmap.
        QPainter painter(&image);
        ReportPainter().drawPage(painter, page);
        painter.setPen(Qt::gray);
        painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    }
    m_picture->setText(QString());
    m_picture->setPixmap(QPixmap::fromImage(image));
}
