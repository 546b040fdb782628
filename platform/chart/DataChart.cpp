/*
 * Draws one page of a ChartData snapshot as a Qt chart. The setters store what they are given, and
 * those that change what is plotted call rebuild, which replaces the whole QChart and fills it
 * from pageCategories and pageValues. The mark texts of bars, lines and points are separate scene
 * items, which placeMarks positions from the finished plot area, so they must be placed again
 * after every change of geometry. The image, SVG and print methods lay the live chart out at
 * another size for a moment, render the scene and put the chart back.
 */
#include "DataChart.h"

#include "FloatFormat.h"
#include "SignalGuard.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <cmath>
#include <numeric>

namespace {

// The share of the bar group a bar set takes (Qt's default bar width).
constexpr double kBarWidth = 0.5;

// Renders the chart at `size` into a painter: the chart takes that size for
// the time of the call.
template <class Paint>
void withChartSize(QChart *chart, const QSizeF &size, Paint &&paint)
{
    const QRectF old = chart->geometry();
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // Activating the layout applies the new geometry at once. Otherwise it would wait for the
    // event loop, and the painting would use the old plot area.
    if (chart->layout()) chart->layout()->activate();
    paint();
    chart->setGeometry(old);
    if (chart->layout()) chart->layout()->activate();
}

} // namespace

DataChart::DataChart(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    rebuild();
}

DataChart::~DataChart() = default;

QString DataChart::valueText(double value)
{
    return FormatFloat(QStringLiteral(",0.##"), value);
}

// New data starts on page 1. onPageChange is not called here, only from setPage.
void DataChart::setChartData(ChartData data)
{
    m_data = std::move(data);
    m_page = 1;
    rebuild();
}

void DataChart::setKind(ChartKind kind)
{
    m_kind = kind;
    // The page count depends on the kind. Switching from page 3 of a bar chart to a pie leaves
    // page 1, and switching back stays there.
    m_page = std::min(m_page, pageCount());
    rebuild();
}

void DataChart::setMarks(ChartMarks marks)
{
    m_marks = marks;
    rebuild();
}

void DataChart::setTitle(const QString &title)
{
    // The title is kept outside the chart too, because rebuild throws the chart away and sets the
    // title on the next one.
    m_title = title;
    chart()->setTitle(title);
}

QString DataChart::title() const
{
    return m_title;
}

void DataChart::setPointsPerPage(int count)
{
    // A negative count becomes 0, which means no paging.
    m_perPage = std::max(0, count);
    m_page = 1;
    rebuild();
}

// A pie ignores paging without losing m_perPage, so the setting works again for the next kind.
int DataChart::effectivePerPage() const
{
    return m_kind == ChartKind::Pie ? 0 : m_perPage;
}

int DataChart::pageCount() const
{
    const int per = effectivePerPage();
    const int n = static_cast<int>(m_data.categories.size());
    if (per <= 0 || n == 0) return 1;
    // Division rounded up: 25 categories at 10 per page give (25 + 9) / 10 = 3 pages. Empty data
    // still counts as one page.
    return (n + per - 1) / per;
}

void DataChart::setPage(int page)
{
    // pageCount is at least 1, so the bounds of the clamp are in order even without data.
    page = std::clamp(page, 1, pageCount());
    if (page == m_page) return;
    m_page = page;
    rebuild();
    if (onPageChange) onPageChange();
}

int DataChart::firstIndex() const
{
    return effectivePerPage() <= 0 ? 0 : (m_page - 1) * effectivePerPage();
}

QStringList DataChart::pageCategories() const
{
    const int per = effectivePerPage();
    // A length of -1 makes mid take everything up to the end.
    return m_data.categories.mid(firstIndex(), per <= 0 ? -1 : per);
}

// A series may be shorter than the category list. With 25 categories, 10 per page and 22 values,
// page 3 starts at 20 and returns 2 values. A series index out of range throws from at().
std::vector<double> DataChart::pageValues(int series) const
{
    const std::vector<double> &all = m_data.series.at(static_cast<size_t>(series)).values;
    const size_t first = std::min(all.size(), static_cast<size_t>(firstIndex()));
    const size_t count = std::min(all.size() - first, static_cast<size_t>(pageCategories().size()));
    return {all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

QStringList DataChart::markTexts(int series) const
{
    QStringList out;
    if (m_marks == ChartMarks::None) return out;
    const std::vector<double> &all = m_data.series.at(static_cast<size_t>(series)).values;
    double total = 0;
    // The total covers the whole series, not the page, and sums absolute values. For 30, -10 and
    // 60 it is 100, so the marks read 30, -10 and 60 percent.
    for (double v : all) total += std::fabs(v);
    for (double v : pageValues(series)) {
        const double percent = total == 0 ? 0 : v / total * 100;
        switch (m_marks) {
        case ChartMarks::Values: out << valueText(v); break;
        case ChartMarks::Percent: out << FormatFloat(QStringLiteral("0.##"), percent) + QStringLiteral(" %"); break;
        case ChartMarks::PercentTotal:
            out << FormatFloat(QStringLiteral("0.##"), percent) + QStringLiteral(" % z ") + valueText(total);
            break;
        case ChartMarks::None: break;
        }
    }
    return out;
}

bool DataChart::legendShown() const
{
    return m_data.series.size() > 1 || m_kind == ChartKind::Pie;
}

int DataChart::categoryLabelSize() const
{
    const QFontMetrics metrics(chart()->font());
    int widest = 10;
    // All categories are measured, not only those of the page, so the size stays the same while
    // paging.
    for (const QString &text : m_data.categories) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

void DataChart::clearMarks()
{
    for (QGraphicsSimpleTextItem *item : m_markItems) delete item;
    m_markItems.clear();
}

void DataChart::rebuild()
{
    // The marks are children of the chart, so they must go before it is deleted. Otherwise
    // m_markItems would keep dangling pointers.
    clearMarks();
    // A new chart for every page and setting: axes and series of the last one leave nothing behind.
    auto *c = new QChart;
    c->setBackgroundRoundness(0);
    c->setTitle(m_title);
    QChart *old = chart();
    setChart(c);
    // setChart hands the ownership of the previous chart back to the caller.
    delete old;
    // Connected anew for each chart, since the connection ends with its sender.
    connect(c, &QChart::plotAreaChanged, this, Guarded([this] { placeMarks(); }));
    const QStringList categories = pageCategories();
    const int seriesCount = static_cast<int>(m_data.series.size());
    c->legend()->setVisible(legendShown());
    c->legend()->setAlignment(Qt::AlignBottom);
    if (seriesCount == 0) return;

    // A pie shows the first series only. Negative values become empty slices.
    if (m_kind == ChartKind::Pie) {
        auto *pie = new QPieSeries;
        pie->setName(m_data.series[0].title);
        const std::vector<double> values = pageValues(0);
        const QStringList marks = markTexts(0);
        for (size_t i = 0; i < values.size(); ++i) {
            QPieSlice *slice = pie->append(categories.value(static_cast<int>(i)), std::max(0.0, values[i]));
            if (!marks.isEmpty()) {
                slice->setLabel(marks.value(static_cast<int>(i)));
                slice->setLabelVisible(true);
            }
        }
        c->addSeries(pie);
        // The legend names the slices by their categories.
        const QList<QLegendMarker *> markers = c->legend()->markers(pie);
        for (int i = 0; i < markers.size(); ++i) markers[i]->setLabel(categories.value(i));
        return;
    }

    auto *categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    auto *valueAxis = new QValueAxis;
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    // Starting from 0 keeps zero inside the range, so bars have their base line on the axis.
    double lo = 0, hi = 0;
    for (int s = 0; s < seriesCount; ++s)
        for (double v : pageValues(s)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // When every value is 0 the range would be empty, so it becomes 0 to 1. Above the largest
    // value 8 percent is left for the marks: 0 to 200 becomes 0 to 216 before rounding.
    if (hi == lo) hi = lo + 1;
    valueAxis->setRange(lo, hi + (hi - lo) * 0.08);
    valueAxis->applyNiceNumbers();

    const bool horizontal = m_kind == ChartKind::HorizontalBar;
    c->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    if (!horizontal) categoryAxis->setLabelsAngle(-90);

    // All bar sets share a single chart series, while lines and points get one series each.
    // placeMarks relies on this difference.
    if (m_kind == ChartKind::VerticalBar || horizontal) {
        QAbstractBarSeries *bars = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                              : static_cast<QAbstractBarSeries *>(new QBarSeries);
        bars->setBarWidth(kBarWidth);
        for (int s = 0; s < seriesCount; ++s) {
            auto *set = new QBarSet(m_data.series[s].title);
            for (double v : pageValues(s)) set->append(v);
            bars->append(set);
        }
        c->addSeries(bars);
        bars->attachAxis(categoryAxis);
        bars->attachAxis(valueAxis);
    } else {
        for (int s = 0; s < seriesCount; ++s) {
            QXYSeries *xy;
            if (m_kind == ChartKind::Point) {
                auto *points = new QScatterSeries;
                points->setMarkerShape(QScatterSeries::MarkerShapeCircle);
                points->setMarkerSize(9);
                xy = points;
            } else {
                xy = new QLineSeries;
            }
            xy->setName(m_data.series[s].title);
            const std::vector<double> values = pageValues(s);
            // The x value is the index within the page, which is where the category axis puts the
            // category.
            for (size_t i = 0; i < values.size(); ++i) xy->append(static_cast<double>(i), values[i]);
            c->addSeries(xy);
            // Axes can be attached only after the series has been added to the chart.
            xy->attachAxis(categoryAxis);
            xy->attachAxis(valueAxis);
        }
    }
    placeMarks();
}

void DataChart::placeMarks()
{
    clearMarks();
    if (m_marks == ChartMarks::None || m_kind == ChartKind::Pie) return;
    QChart *c = chart();
    const QList<QAbstractSeries *> all = c->series();
    if (all.isEmpty()) return;
    const int seriesCount = static_cast<int>(m_data.series.size());
    const bool bars = m_kind == ChartKind::VerticalBar || m_kind == ChartKind::HorizontalBar;
    const bool horizontal = m_kind == ChartKind::HorizontalBar;
    for (int s = 0; s < seriesCount; ++s) {
        // Bars map their positions through the one shared series, the other kinds through their
        // own.
        QAbstractSeries *series = bars ? all.first() : all.value(s);
        if (!series) continue;
        const std::vector<double> values = pageValues(s);
        const QStringList texts = markTexts(s);
        // A bar set's bars sit side by side within the group around the category.
        const double offset = bars ? kBarWidth * ((s + 0.5) / seriesCount - 0.5) : 0.0;
        for (size_t i = 0; i < values.size(); ++i) {
            // With two series the offsets are 0.5 * (0.25 - 0.5) = -0.125 and +0.125, the middles
            // of the two bars around the category.
            const double at = static_cast<double>(i) + offset;
            const QPointF value = horizontal ? QPointF(values[i], at) : QPointF(at, values[i]);
            const QPointF pos = c->mapToPosition(value, series);
            auto *item = new QGraphicsSimpleTextItem(texts.value(static_cast<int>(i)), c);
            QFont font = c->font();
            font.setPointSizeF(font.pointSizeF() * 0.85);
            item->setFont(font);
            const QRectF box = item->boundingRect();
            // Horizontal bars get the text to the right of their end, centred on the bar.
            // Otherwise it stands centred above the point.
            item->setPos(horizontal ? pos + QPointF(4, -box.height() / 2)
                                    : pos - QPointF(box.width() / 2, box.height() + 2));
            item->setZValue(10);
            m_markItems.push_back(item);
        }
    }
}

void DataChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    placeMarks();
}

QImage DataChart::toImage(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Rendering changes the chart only for the time of the call, so the method can be const for
    // its callers. The marks are placed once for the target size and again after the size is
    // restored.
    auto *self = const_cast<DataChart *>(this);
    withChartSize(self->chart(), size, [&] {
        self->placeMarks();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        self->scene()->render(&painter, QRectF(QPointF(0, 0), size), self->chart()->geometry());
    });
    self->placeMarks();
    return image;
}

QByteArray DataChart::toSvg(const QSize &size) const
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title());
    auto *self = const_cast<DataChart *>(this);
    withChartSize(self->chart(), size, [&] {
        self->placeMarks();
        // The painter ends with the lambda, which finishes the SVG before the buffer's bytes are
        // returned.
        QPainter painter(&svg);
        self->scene()->render(&painter, QRectF(QPointF(0, 0), size), self->chart()->geometry());
    });
    self->placeMarks();
    return out;
}

void DataChart::printTo(QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    const QRect page = painter.viewport();
    // Laid out at screen size, then scaled onto the page, so fonts keep their proportions.
    QSizeF size(1000, 1000.0 * page.height() / std::max(1, page.width()));
    // The longer side becomes 1000. A page of 2000 by 3000 first gives 1000 by 1500 and then about
    // 667 by 1000.
    if (size.height() > 1000) size = QSizeF(1000.0 * page.width() / page.height(), 1000);
    auto *self = const_cast<DataChart *>(this);
    withChartSize(self->chart(), size, [&] {
        self->placeMarks();
        self->scene()->render(&painter, QRectF(page), self->chart()->geometry(), Qt::KeepAspectRatio);
    });
    self->placeMarks();
}
