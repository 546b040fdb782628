/*
 * Shows a prepared report page by page with a toolbar, a thumbnail list and a text search, and
 * passes printing, export and page setup on to the report functions. setReport takes the report
 * and resets what belonged to the old one. Page changes meet in setCurrentPage and zoom changes in
 * setZoom; both lead to updateZoom, which works out the scale, and on to refreshPage, which hands
 * the page to the view. The view draws only when painted and holds a bare pointer into m_report,
 * so a new report must reach it before the next paint.
 */
#include "ReportPreviewWindow.h"

#include "FormBuilder.h"
#include "ReportError.h"
#include "ReportExportDialog.h"
#include "ReportImageExport.h"
#include "ReportPreviewServices.h"
#include "SignalGuard.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace {

// Must stay in ascending order: zooming in takes the first larger value and zooming out the last
// smaller one.
constexpr int kPercents[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
constexpr int kThumbnailWidth = 96;

} // namespace

// The page on a grey desk. Only the part around what the window shows is
// drawn, so a page of any size at any zoom costs no more than a few windows'
// worth: the part is kept until the page, the zoom or the part shown changes.
class ReportPageView : public QWidget {
public:
    // Desk left free on every side of the page, in view pixels. updateZoom subtracts it from the
    // room and findNext adds it to positions on the page.
    static constexpr int kMargin = 12;
    std::function<void(int steps)> onCtrlWheel;

    // The page drawn at `dpi` device pixels per inch on a screen of `ratio`
    // device pixels per pixel; null for none.
    void setPage(const PreparedPage *page, int dpi, qreal ratio, const ReportDrawOptions &options)
    {
        // Not owned: the page must outlive its stay here, until the next setPage.
        m_page = page;
        m_dpi = dpi;
        m_ratio = ratio;
        m_options = options;
        // Dropping the kept part makes the next paint draw anew, even when only the options, such
        // as the highlighted item, have changed.
        m_part = QImage();
        QSize size(0, 0);
        if (page) {
            // Page sizes are in 1/96 inch. A page 794 wide at 288 dpi is 2382 device pixels, which
            // on a screen of ratio 2 makes a view 1191 pixels wide.
            const double scale = dpi / 96.0;
            size = QSizeF(std::ceil(page->width * scale) / ratio, std::ceil(page->height * scale) / ratio).toSize();
        }
        m_pageSize = size;
        setFixedSize(size + QSize(2 * kMargin, 2 * kMargin));
        update();
    }
    bool hasPage() const { return m_page != nullptr; }
    // The part of the page drawn and kept, in device pixels.
    QSize drawnSize() const { return m_part.size(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!m_page)
            return;
        const QRect pageRect(QPoint(kMargin, kMargin), m_pageSize);
        p.fillRect(pageRect.translated(3, 3), QColor(80, 80, 80));
        // Only the overlap of the page with the area to repaint matters; a strip of bare desk
        // needs no drawing of the page.
        const QRect wanted = event->rect().intersected(pageRect);
        if (wanted.isEmpty())
            return;
        if (m_part.isNull() || !m_partRect.contains(wanted)) {
            // What the scroll area shows of the page now and as much again on
            // every side (so scrolling a little draws nothing anew), at least
            // the part asked for: a page of usual size is drawn whole once.
            const QRect shown = visibleRegion().boundingRect();
            // With 800 x 600 showing, up to 2400 x 1800 is drawn, cut to the page. Uniting with
            // the wanted area guarantees that the part covers this paint.
            m_partRect = shown.adjusted(-shown.width(), -shown.height(), shown.width(), shown.height())
                             .intersected(pageRect)
                             .united(wanted);
            // The renderer counts from the page's corner in device pixels, the view from its own
            // corner in view pixels. A part starting at y = 612 lies 600 below the page's top,
            // which is device row 1200 at ratio 2.
            const QRect device(QPointF((m_partRect.topLeft() - pageRect.topLeft()) * m_ratio).toPoint(),
                               QSizeF(QSizeF(m_partRect.size()) * m_ratio).toSize());
            m_part = RenderReportPageRegion(*m_page, m_dpi, device, m_options);
            // Without the ratio the image would be painted at its device size, twice too large on
            // a screen of ratio 2.
            m_part.setDevicePixelRatio(m_ratio);
        }
        p.drawImage(m_partRect.topLeft(), m_part);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (event->modifiers() & Qt::ControlModifier && onCtrlWheel) {
            onCtrlWheel(event->angleDelta().y() > 0 ? 1 : -1);
            event->accept();
            return;
        }
        // An ignored event goes on to the scroll area, which scrolls the page.
        event->ignore();
    }

private:
    const PreparedPage *m_page = nullptr;
    int m_dpi = 96;
    qreal m_ratio = 1;
    ReportDrawOptions m_options;
    QSize m_pageSize;
    QImage m_part;
    QRect m_partRect; // where the kept part stands in the view
};

ReportPreviewWindow::ReportPreviewWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    setWindowTitle(QStringLiteral("Náhled"));
    setSizeGripEnabled(true);
    resize(900, 700);
    buildUi();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

void ReportPreviewWindow::buildUi()
{
    // Starts from the zoom in effect, whatever the mode: a page width that comes to 113 % steps up
    // to 125 or down to 100. Beyond either end of the list the value stays, though the mode still
    // becomes a fixed percentage.
    auto step = [this](int direction) {
        const int current = static_cast<int>(std::lround(m_zoom * 100));
        int next = current;
        if (direction > 0) {
            for (int p : kPercents)
                if (p > current) {
                    next = p;
                    break;
                }
        } else {
            for (int p : kPercents)
                if (p < current)
                    next = p;
        }
        setZoom(Zoom::Percent, next);
    };

    FormBuilder b(this, Lay::column().tight());
    QToolBar *bar = b.toolBar("toolBar", [&] {
        b.action("actPrint", "Tisk", [this] { printReport(); }, {QKeySequence::Print});
        QMenu *menu = b.menuButton("btnExport", "Export", [&] {
            for (ReportExportFormat format : ReportExportFormats()) {
                if (format == ReportExportFormat::Png)
                    continue; // the program's export list is that of the print dialog
                b.action(QStringLiteral("actExport") + ReportExportCaption(format), ReportExportCaption(format),
                         [this, format] { exportReport(format); });
            }
        });
        menu->setObjectName(QStringLiteral("menuExport"));
        m_exportButton = qobject_cast<QToolButton *>(menu->parentWidget());
        m_pageSetupAction = b.action("actPageSetup", "Vzhled stránky", [this] { pageSetup(); });
        b.separator();

        m_zoomBox = b.add(b.make<QComboBox>("cbZoom"));
        m_zoomBox->addItem(QStringLiteral("Celá stránka"));
        m_zoomBox->addItem(QStringLiteral("Šířka stránky"));
        // The percentage is kept as item data, which the two entries before lack; setZoom can
        // therefore find an entry by its number.
        for (int p : kPercents)
            m_zoomBox->addItem(QStringLiteral("%1 %").arg(p), p);
        m_zoomBox->setCurrentIndex(1);
        // The activated signal comes from the user's choice only, so setting the index in code
        // does not lead back here.
        connect(m_zoomBox, &QComboBox::activated, this, Guarded([this](int index) {
            if (index == 0)
                setZoom(Zoom::WholePage);
            else if (index == 1)
                setZoom(Zoom::PageWidth);
            else
                setZoom(Zoom::Percent, m_zoomBox->itemData(index).toInt());
        }));
        b.separator();

        b.action("actFirstPage", "|<", [this] { setCurrentPage(0); },
                 {QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::Key_Home)});
        b.action("actPriorPage", "<", [this] { setCurrentPage(m_page - 1); }, {QKeySequence(Qt::Key_PageUp)});
        m_pageBox = b.add(b.make<QSpinBox>("editPage"));
        m_pageBox->setRange(1, 1);
        // Otherwise typing 12 would jump to page 1 at the first digit.
        m_pageBox->setKeyboardTracking(false);
        // The box counts pages from 1, m_page from 0.
        connect(m_pageBox, &QSpinBox::valueChanged, this, Guarded([this](int value) { setCurrentPage(value - 1); }));
        m_pagesLabel = b.add(b.make<QLabel>("labPages"));
        m_pagesLabel->setContentsMargins(4, 0, 4, 0);
        b.action("actNextPage", ">", [this] { setCurrentPage(m_page + 1); }, {QKeySequence(Qt::Key_PageDown)});
        b.action("actLastPage", ">|", [this] { setCurrentPage(pageCount() - 1); },
                 {QKeySequence(Qt::CTRL | Qt::Key_End), QKeySequence(Qt::Key_End)});
        b.separator();

        m_findEdit = b.add(b.make<QLineEdit>("editFind"));
        m_findEdit->setPlaceholderText(QStringLiteral("Hledat"));
        m_findEdit->setClearButtonEnabled(true);
        m_findEdit->setMaximumWidth(200);
        connect(m_findEdit, &QLineEdit::returnPressed, this, Guarded([this] { findNext(m_findEdit->text()); }));
        b.action("actFindNext", "Najít další", [this] { findNext(m_findEdit->text()); }, {QKeySequence::FindNext});
        b.separator();
        b.action("actClose", "Zavřít", [this] { reject(); });
    });
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Keys without a button.
    b.action("actZoomIn", "Zvětšit", [step] { step(1); }, {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    b.action("actZoomOut", "Zmenšit", [step] { step(-1); }, {QKeySequence::ZoomOut});
    b.action("actFind", "Hledat", [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    }, {QKeySequence::Find});

    QSplitter *splitter = b.splitter("splitter", Qt::Horizontal, [&] {
        m_thumbnails = b.add(b.make<QListWidget>("listThumbnails"));
        m_thumbnails->setViewMode(QListView::IconMode);
        m_thumbnails->setFlow(QListView::LeftToRight);
        m_thumbnails->setWrapping(true);
        m_thumbnails->setMovement(QListView::Static);
        m_thumbnails->setResizeMode(QListView::Adjust);
        // The icon has the proportions of an A4 sheet: 96 wide gives 135 high in whole numbers.
        // fillThumbnails fits other page shapes into the same box.
        m_thumbnails->setIconSize(QSize(kThumbnailWidth, kThumbnailWidth * 297 / 210));
        m_thumbnails->setGridSize(QSize(kThumbnailWidth + 16, kThumbnailWidth * 297 / 210 + 28));
        m_thumbnails->setMinimumWidth(kThumbnailWidth + 40);
        connect(m_thumbnails, &QListWidget::currentRowChanged, this, Guarded([this](int row) {
            // The row is -1 when the list has no current item, as after clear().
            if (row >= 0)
                setCurrentPage(row);
        }));
        m_scroll = b.add(b.make<QScrollArea>("scrollPage"));
        m_scroll->setAlignment(Qt::AlignCenter);
        QPalette desk = m_scroll->palette();
        desk.setColor(QPalette::Dark, QColor(128, 128, 128));
        m_scroll->setPalette(desk);
        m_scroll->setBackgroundRole(QPalette::Dark);
        m_view = new ReportPageView;
        m_view->setObjectName(QStringLiteral("pageView"));
        m_view->onCtrlWheel = step;
        m_scroll->setWidget(m_view);
    }, {.stretch = 1});
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(1, false);
    // The huge second figure leaves nearly all the width to the page and keeps the list narrow.
    splitter->setSizes({kThumbnailWidth + 40, 10000});

    m_status = b.add(b.make<QLabel>("labStatus"));
    m_status->setContentsMargins(6, 2, 6, 2);

    m_thumbnailTimer = new QTimer(this);
    // With interval 0 the timer fires whenever the event loop has nothing else waiting, so
    // thumbnails are drawn between the user's actions.
    m_thumbnailTimer->setInterval(0);
    connect(m_thumbnailTimer, &QTimer::timeout, this, Guarded([this] { fillThumbnails(); }));
    m_pageSetupAction->setEnabled(false);
}

void ReportPreviewWindow::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    // The found position is a pair of indexes into the old report and means nothing in the new
    // one.
    m_foundPage = m_foundItem = -1;
    const int pages = pageCount();
    setWindowTitle(m_report && !m_report->title.isEmpty() ? QStringLiteral("Náhled - ") + m_report->title
                                                          : QStringLiteral("Náhled"));
    // A title already in the options wins over the report's.
    if (m_exportOptions.pdf.title.isEmpty() && m_report)
        m_exportOptions.pdf.title = m_report->title;
    m_thumbnails->clear();
    QPixmap blank(m_thumbnails->iconSize());
    blank.fill(Qt::white);
    // The blank sheets give the list its full length at once, with row i standing for page i;
    // fillThumbnails relies on that when it swaps in the pictures.
    for (int i = 0; i < pages; ++i)
        m_thumbnails->addItem(new QListWidgetItem(QIcon(blank), QString::number(i + 1)));
    m_thumbnailsDone = 0;
    if (pages > 0)
        m_thumbnailTimer->start();
    // At least 1, so the box has a valid range even for an empty report.
    m_pageBox->setRange(1, std::max(pages, 1));
    m_pagesLabel->setText(QStringLiteral("z %1").arg(pages));
    // onPageSetup is looked at only here, so it has to be set before the report for the command to
    // be enabled.
    m_pageSetupAction->setEnabled(static_cast<bool>(onPageSetup) && pages > 0);
    // The reader's place is kept where possible, for instance after a page setup: page index 9
    // stays in a report of 12 pages and becomes 3 in one of 4.
    m_page = std::clamp(m_page, 0, std::max(pages - 1, 0));
    // Also replaces the view's pointer to a page of the former report.
    updateZoom();
}

int ReportPreviewWindow::pageCount() const { return m_report ? m_report->pageCount() : 0; }

void ReportPreviewWindow::setCurrentPage(int page)
{
    const int pages = pageCount();
    if (pages == 0)
        return;
    // Clamping lets the commands pass m_page - 1 or m_page + 1 unchecked; at either end the page
    // just stays.
    page = std::clamp(page, 0, pages - 1);
    const bool changed = page != m_page;
    m_page = page;
    {
        // The box and the list both call this method when they change, so their signals are held
        // back while they are brought into line.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(page + 1);
    }
    {
        const QSignalBlocker block(m_thumbnails);
        m_thumbnails->setCurrentRow(page);
    }
    // Choosing the page already shown keeps the scroll position. A new page may have another size,
    // so the zoom is worked out again before the view goes to its top.
    if (changed || !m_view->hasPage()) {
        updateZoom();
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

void ReportPreviewWindow::setZoom(Zoom mode, int percent)
{
    m_zoomMode = mode;
    // The limits are wider than the list of percentages, so a caller may ask for 10 or 800 %.
    m_percent = std::clamp(percent, 10, 800);
    {
        // Matches the box to a mode set by key, wheel or caller.
        const QSignalBlocker block(m_zoomBox);
        if (mode == Zoom::WholePage)
            m_zoomBox->setCurrentIndex(0);
        else if (mode == Zoom::PageWidth)
            m_zoomBox->setCurrentIndex(1);
        else {
            const int index = m_zoomBox->findData(m_percent);
            if (index >= 0)
                m_zoomBox->setCurrentIndex(index);
        }
    }
    updateZoom();
}

void ReportPreviewWindow::updateZoom()
{
    if (!m_report || m_report->pages.empty()) {
        m_view->setPage(nullptr, 96, 1, {});
        return;
    }
    // Needs m_page within the report, which setReport and setCurrentPage ensure by clamping.
    const PreparedPage &page = m_report->pages[static_cast<size_t>(m_page)];
    // The room of the scroll area with its vertical scroll bar, which a page as wide as the room needs.
    const int scrollBar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Measured from the whole scroll area, not its viewport, whose size changes as scroll bars
    // come and go. With a width of 760, a frame of 1 and a bar of 16, the room is 760 - 46 = 714.
    const QSize viewport = m_scroll->size() - QSize(2 * m_scroll->frameWidth() + 2 * ReportPageView::kMargin + scrollBar + 4,
                                                    2 * m_scroll->frameWidth() + 2 * ReportPageView::kMargin + 2);
    // The floor of 50 keeps the zoom positive in a tiny window. A room of 714 and a page of 794
    // give about 0.9.
    const double byWidth = std::max(viewport.width(), 50) / page.width;
    const double byHeight = std::max(viewport.height(), 50) / page.height;
    switch (m_zoomMode) {
    // The smaller factor is the one at which both width and height fit.
    case Zoom::WholePage: m_zoom = std::min(byWidth, byHeight); break;
    case Zoom::PageWidth: m_zoom = byWidth; break;
    case Zoom::Percent: m_zoom = m_percent / 100.0; break;
    }
    refreshPage();
}

// Hands the current page to the view at the zoom already worked out; enough by itself when only
// the highlight has changed.
void ReportPreviewWindow::refreshPage()
{
    if (!m_report || m_report->pages.empty())
        return;
    const double ratio = devicePixelRatioF();
    ReportDrawOptions options = m_exportOptions.draw;
    // The item's index counts within its own page, so it must not be marked on another one.
    if (m_foundPage == m_page)
        options.highlighted = {m_foundItem};
    m_view->setPage(&m_report->pages[static_cast<size_t>(m_page)],
                    std::max(1, static_cast<int>(std::lround(96 * m_zoom * ratio))), ratio, options);
}

QSize ReportPreviewWindow::drawnPageSize() const
{
    return m_view->drawnSize();
}

void ReportPreviewWindow::fillThumbnails()
{
    // The timer repeats until stopped, so the call that finds nothing left to draw ends it.
    if (!m_report || m_thumbnailsDone >= pageCount()) {
        m_thumbnailTimer->stop();
        return;
    }
    // A few at a time, so the window stays responsive with long reports.
    for (int n = 0; n < 4 && m_thumbnailsDone < pageCount(); ++n, ++m_thumbnailsDone) {
        const PreparedPage &page = m_report->pages[static_cast<size_t>(m_thumbnailsDone)];
        const QSize box = m_thumbnails->iconSize();
        // The lower of the two resolutions, rounded down, fits the page into the box: 794 x 1123
        // in 96 x 135 allows 11.6 and 11.5, so 11 dpi. The inner limits of 1.0 prevent a division
        // by zero.
        const int dpi = std::max(1, static_cast<int>(std::min(96.0 * box.width() / std::max(page.width, 1.0),
                                                              96.0 * box.height() / std::max(page.height, 1.0))));
        QListWidgetItem *item = m_thumbnails->item(m_thumbnailsDone);
        if (item)
            item->setIcon(QIcon(QPixmap::fromImage(RenderReportPage(page, dpi))));
    }
}

// Looks through the text items in their stored order, ignoring case, from just after the last hit
// or else from the start of the current page. The hit is remembered in m_foundPage and
// m_foundItem, from which the next call goes on.
bool ReportPreviewWindow::findNext(const QString &text)
{
    if (!m_report || text.isEmpty()) {
        showFindResult(false, text);
        return false;
    }
    const int pages = pageCount();
    int page = m_foundPage >= 0 ? m_foundPage : m_page;
    int item = m_foundPage >= 0 ? m_foundItem + 1 : 0;
    // Around the report once, back to where the search started.
    for (int visited = 0; visited <= pages; ++visited) {
        const std::vector<PreparedItem> &items = m_report->pages[static_cast<size_t>(page)].items;
        for (; item < static_cast<int>(items.size()); ++item) {
            const PreparedItem &it = items[static_cast<size_t>(item)];
            if (it.kind == PreparedItemKind::Text && it.text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                // The page comes first, since changing it sets the zoom used below and scrolls to
                // the top. On an unchanged page it draws nothing, so refreshPage is needed to move
                // the highlight.
                setCurrentPage(page);
                refreshPage();
                const QRectF r = it.rect;
                // Item positions are in page units: a centre at x = 400 and zoom 0.9 lies at 12 +
                // 360 = 372 in the view. Half the item's size plus 20 is kept visible around it.
                m_scroll->ensureVisible(static_cast<int>(ReportPageView::kMargin + r.center().x() * m_zoom),
                                        static_cast<int>(ReportPageView::kMargin + r.center().y() * m_zoom),
                                        static_cast<int>(r.width() * m_zoom / 2 + 20),
                                        static_cast<int>(r.height() * m_zoom / 2 + 20));
                showFindResult(true, text);
                return true;
            }
        }
        page = (page + 1) % pages;
        item = 0;
    }
    // Forgetting the hit also removes its highlight, and the next search starts from the page
    // shown.
    m_foundPage = m_foundItem = -1;
    refreshPage();
    showFindResult(false, text);
    return false;
}

void ReportPreviewWindow::showFindResult(bool found, const QString &text)
{
    // A hit or an empty search text clears the message of an earlier failure.
    m_status->setText(found || text.isEmpty() ? QString() : QStringLiteral("Text \"%1\" nebyl nalezen.").arg(text));
}

bool ReportPreviewWindow::printReport()
{
    if (!m_report)
        return false;
    // A copy, so the forced dialog and the parent do not stay in the window's options.
    ReportPrintOptions options = m_printOptions;
    options.showDialog = true;
    options.parent = this;
    // Runs before the dialog and so also when the user then cancels; onPrinted follows only a
    // print that succeeded.
    if (beforePrint)
        beforePrint();
    try {
        if (!PrintReport(*m_report, options))
            return false;
    } catch (const EReportError &e) {
        EffectiveReportPreviewServices().showError(this, e.message());
        return false;
    }
    if (onPrinted)
        onPrinted();
    return true;
}

bool ReportPreviewWindow::exportReport(ReportExportFormat format)
{
    return m_report && ExportReportWithDialog(this, *m_report, format, m_exportOptions, exportFile);
}

void ReportPreviewWindow::pageSetup()
{
    if (!onPageSetup || !m_report || m_report->pages.empty())
        return;
    // The dialog starts from the layout of the page shown, as pages may differ.
    QPageLayout layout = ReportPageLayout(m_report->pages[static_cast<size_t>(m_page)]);
    if (!EffectiveReportPreviewServices().pageSetup(layout, this))
        return;
    try {
        // A null result or an error leaves the present report in place.
        if (std::shared_ptr<const PreparedReport> again = onPageSetup(layout))
            setReport(std::move(again));
    } catch (const EReportError &e) {
        EffectiveReportPreviewServices().showError(this, e.message());
    }
}

void ReportPreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A fixed percentage does not depend on the room, so resizing need not redraw it.
    if (m_zoomMode != Zoom::Percent)
        updateZoom();
}

void ReportPreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A zoom worked out before the window was shown may rest on sizes the layout had not yet
    // settled.
    updateZoom();
}
