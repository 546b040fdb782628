/*
 * Checks a chart's paging, its series types and legend, its mark texts and its output to image,
 * SVG and PDF. Each test feeds sample data to a DataChart through setChartData, then reads back
 * either the chart's own view of the current page or the Qt series inside chart(). Settings change
 * both before and after the data is set, so the drawn series must follow in either order. The PDF
 * test needs the pdftotext program, because it reads the printed text back.
 */
#include "DataChart.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QPdfWriter>
#include <QPieSeries>
#include <QProcess>
#include <QTemporaryDir>
#include <QXYSeries>
#include <gtest/gtest.h>

namespace {

// 30 days of production, a second series of consumption.
ChartData thirtyDays(bool twoSeries)
{
    ChartData d;
    ChartSeriesData vyroba{QStringLiteral("Výroba"), {}};
    ChartSeriesData odber{QStringLiteral("Odběr"), {}};
    for (int i = 1; i <= 30; ++i) {
        d.categories << QStringLiteral("%1.4.2012").arg(i);
        // Production is ten times the day number, so a value tells which day it came from: day 21
        // gives the 210.0 that the paging test expects first on page 3.
        vyroba.values.push_back(i * 10.0);
        odber.values.push_back(1.5);
    }
    d.series.push_back(vyroba);
    if (twoSeries) d.series.push_back(odber);
    return d;
}

ChartData shares()
{
    // The values add up to 4938 and 1234.5 is exactly a quarter of that, so the shares are 25 and
    // 75 percent with no rounding involved.
    return {{QStringLiteral("Slunečná"), QStringLiteral("Mlýn")}, {{QStringLiteral("Výroba"), {1234.5, 3703.5}}}};
}

} // namespace

TEST(DataChart, PagesByCategories)
{
    DataChart chart;
    chart.setPointsPerPage(10);
    chart.setChartData(thirtyDays(false));
    EXPECT_EQ(chart.pageCount(), 3);
    EXPECT_EQ(chart.page(), 1);
    EXPECT_EQ(chart.pageCategories().first(), QStringLiteral("1.4.2012"));
    // The handler is attached after the data is set, so only the page moves below are counted.
    int changes = 0;
    chart.onPageChange = [&] { ++changes; };
    chart.setPage(3);
    EXPECT_EQ(chart.pageCategories(), (QStringList{"21.4.2012", "22.4.2012", "23.4.2012", "24.4.2012", "25.4.2012",
                                                   "26.4.2012", "27.4.2012", "28.4.2012", "29.4.2012", "30.4.2012"}));
    EXPECT_EQ(chart.pageValues(0).front(), 210.0);
    // The drawn series holds the page's values only.
    auto *bars = dynamic_cast<QAbstractBarSeries *>(chart.chart()->series().value(0));
    // value(0) gives null for an empty list and the cast gives null for another series type, so
    // the test stops here before using the pointer.
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets().value(0)->count(), 10);
    // The clamped page 3 is already the current one, so the handler stays silent and the count
    // remains 1.
    chart.setPage(7);
    EXPECT_EQ(chart.page(), 3) << "clamped to the last page";
    EXPECT_EQ(changes, 1);

    // Zero means no paging: all 30 categories share one page.
    chart.setPointsPerPage(0);
    EXPECT_EQ(chart.pageCount(), 1);
    EXPECT_EQ(chart.pageCategories().size(), 30);
    // 30 categories fill four pages of 7 and leave 2 for a fifth.
    chart.setPointsPerPage(7);
    EXPECT_EQ(chart.pageCount(), 5) << "a last page that is not full";
    chart.setKind(ChartKind::Pie);
    EXPECT_EQ(chart.pageCount(), 1) << "a pie shows every value";
}

TEST(DataChart, SeriesKindsAndLegend)
{
    DataChart chart;
    chart.setChartData(thirtyDays(false));
    EXPECT_FALSE(chart.legendShown()) << "one series without a pie: no legend";
    chart.setKind(ChartKind::Pie);
    EXPECT_TRUE(chart.legendShown());
    auto *pie = dynamic_cast<QPieSeries *>(chart.chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->count(), 30);
    chart.setKind(ChartKind::Line);
    chart.setChartData(thirtyDays(true));
    EXPECT_TRUE(chart.legendShown());
    ASSERT_EQ(chart.chart()->series().size(), 2);
    auto *line = dynamic_cast<QXYSeries *>(chart.chart()->series().value(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), QStringLiteral("Odběr"));
    EXPECT_EQ(line->count(), 30);
    EXPECT_TRUE(chart.chart()->legend()->isVisible());
    chart.setKind(ChartKind::Point);
    EXPECT_EQ(chart.chart()->series().value(0)->type(), QAbstractSeries::SeriesTypeScatter);
    chart.setKind(ChartKind::HorizontalBar);
    EXPECT_EQ(chart.chart()->series().value(0)->type(), QAbstractSeries::SeriesTypeHorizontalBar);
}

TEST(DataChart, MarkTexts)
{
    const struct {
        ChartMarks marks;
        QStringList texts;
    } cases[] = {
        {ChartMarks::None, {}},
        {ChartMarks::Values, {QStringLiteral("1\u00A0234,5"), QStringLiteral("3\u00A0703,5")}},
        {ChartMarks::Percent, {QStringLiteral("25 %"), QStringLiteral("75 %")}},
        {ChartMarks::PercentTotal, {QStringLiteral("25 % z 4\u00A0938"), QStringLiteral("75 % z 4\u00A0938")}},
    };
    for (const auto &c : cases) {
        DataChart chart;
        chart.setMarks(c.marks);
        chart.setChartData(shares());
        EXPECT_EQ(chart.markTexts(0), c.texts) << int(c.marks);
    }
    // Percentages are of the whole series, not of the page.
    DataChart paged;
    // Page 2 holds just 3703.5, which would be 100 % of its page but is 75 % of 4938.
    paged.setMarks(ChartMarks::Percent);
    paged.setPointsPerPage(1);
    paged.setChartData(shares());
    paged.setPage(2);
    EXPECT_EQ(paged.markTexts(0), QStringList{QStringLiteral("75 %")});
    // No values: no division by zero.
    DataChart zero;
    zero.setMarks(ChartMarks::Percent);
    zero.setChartData({{QStringLiteral("a")}, {{QStringLiteral("x"), {0.0}}}});
    EXPECT_EQ(zero.markTexts(0), QStringList{QStringLiteral("0 %")});
}

TEST(DataChart, RendersToImageSvgAndPdf)
{
    DataChart chart;
    chart.setTitle(QStringLiteral("Výroba za duben 2012"));
    chart.setMarks(ChartMarks::Values);
    chart.setChartData(thirtyDays(true));
    const QImage image = chart.toImage(QSize(640, 400));
    ASSERT_EQ(image.size(), QSize(640, 400));
    int dark = 0;
    // Every fourth pixel in both directions makes 160 x 100 = 16000 samples, of which more than
    // 100 must be darker than mid-grey.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 100) << "something is drawn";
    const QByteArray svg = chart.toSvg(QSize(640, 400));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains(QStringLiteral("Výroba za duben 2012").toUtf8()));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graf.pdf"));
    {
        // The block destroys the writer before pdftotext opens the file.
        QPdfWriter writer(pdf);
        writer.setPageOrientation(QPageLayout::Landscape);
        chart.printTo(writer);
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // This is false also when the program could not be started, so a missing pdftotext fails here
    // and not in the text checks.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Výroba za duben 2012"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Odběr")));
}
