#pragma once
// A chart of category rows over Qt Charts: vertical or horizontal bars,
// lines, points or a pie; one series per value column, the categories
// labelling the axis (or the slices); value marks as values, percentages of
// the series, or percentages with the total; paging by a number of
// categories. It renders to an image, to SVG and onto printed pages.
//
// The data is a snapshot (ChartData); marks are texts of our own, so that
// numbers follow the program's format settings.

#include <QChartView>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QGraphicsSimpleTextItem;

enum class ChartKind { VerticalBar, HorizontalBar, Line, Point, Pie };
enum class ChartMarks { None, Values, Percent, PercentTotal };

struct ChartSeriesData {
    QString title;
    std::vector<double> values; // one per category
};

struct ChartData {
    QStringList categories;
    std::vector<ChartSeriesData> series;
};

class DataChart : public QChartView {
public:
    explicit DataChart(QWidget *parent = nullptr);
    ~DataChart() override;

    void setChartData(ChartData data);
    const ChartData &chartData() const { return m_data; }
    void setKind(ChartKind kind);
    ChartKind kind() const { return m_kind; }
    void setMarks(ChartMarks marks);
    ChartMarks marks() const { return m_marks; }
    void setTitle(const QString &title);
    QString title() const;
    // Categories per page; 0 shows all. A pie always shows all.
    void setPointsPerPage(int count);
    int pointsPerPage() const { return m_perPage; }

    // Pages from 1.
    int page() const { return m_page; }
    int pageCount() const;
    void setPage(int page);
    std::function<void()> onPageChange;

    // What the current page shows.
    QStringList pageCategories() const;
    std::vector<double> pageValues(int series) const;
    // The mark texts of a series on the current page; empty without marks.
    QStringList markTexts(int series) const;
    bool legendShown() const;
    // The labels' size along the category axis, in pixels: the widest category text (at least 10).
    int categoryLabelSize() const;

    // Renderings of the current page.
    QImage toImage(const QSize &size) const;
    QByteArray toSvg(const QSize &size) const;
    // The current page, fitted onto one printed page.
    void printTo(QPagedPaintDevice &device) const;

    // The text of a value in the program's number format.
    static QString valueText(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeMarks();
    void clearMarks();
    int firstIndex() const;
    int effectivePerPage() const;

    ChartData m_data;
    QString m_title;
    ChartKind m_kind = ChartKind::VerticalBar;
    ChartMarks m_marks = ChartMarks::None;
    int m_perPage = 0;
    int m_page = 1;
    std::vector<QGraphicsSimpleTextItem *> m_markItems;
};
