// Widths the text metrics give without shaping must agree with shaping: the
// painter places right-aligned text by them and skips measuring left-aligned
// text that surely fits.

#include "ReportTemplate.h"
#include "ReportTextLayout.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

struct MetricsFont {
    const char *family;
    double size;
    bool bold;
};

// Arial (Liberation Sans here) kerns the pair "11"; DejaVu Sans kerns some
// pairs apart ("«Æ").
const MetricsFont kMetricsFonts[] = {{"Arial", 10, false}, {"Arial", 14, true}, {"DejaVu Sans", 9, false}};

QFont metricsFont(const MetricsFont &f)
{
    ReportFont font;
    font.family = QString::fromLatin1(f.family);
    font.size = f.size;
    font.bold = f.bold;
    return font.toQFont();
}

// The text shaped with the metrics' font, in report units.
double shapedWidth(const ReportTextMetrics &fm, const QString &text)
{
    return QFontMetricsF(fm.font(), ReportTextMetrics::referenceDevice()).horizontalAdvance(text) / ReportTextScale;
}

} // namespace

TEST(ReportTextMetricsTest, NumbersAmountsAndDatesMeasureAsShaped)
{
    const QString texts[] = {
        QStringLiteral("11"),         QStringLiteral("1 111,11"),   QStringLiteral("1\u00A0234\u00A0567,50"),
        QStringLiteral("\u22127,5 %"), QStringLiteral("(12/31)"),   QStringLiteral("31.12.2024 10:45"),
        QStringLiteral("-0,01"),      QStringLiteral("12 345 Kč"), QString(),
    };
    for (const MetricsFont &f : kMetricsFonts) {
        const ReportTextMetrics fm(metricsFont(f));
        for (const QString &text : texts) {
            SCOPED_TRACE(QStringLiteral("%1 %2: \"%3\"").arg(QString::fromLatin1(f.family)).arg(f.size).arg(text).toStdString());
            // Twice: the second time from what the first remembered.
            EXPECT_EQ(fm.width(text), shapedWidth(fm, text));
            EXPECT_EQ(fm.width(text), shapedWidth(fm, text));
        }
    }
}

TEST(ReportTextMetricsTest, SurelyFitsNeverClaimsRoomTheShapedTextLacks)
{
    const QString kerned[] = {QStringLiteral("AVATAR Tývka"), QStringLiteral("Žluťoučký kůň úpěl"),
                              QStringLiteral("«Æ«Æ«Æ"), QStringLiteral("To 11. VII.")};
    for (const MetricsFont &f : kMetricsFonts) {
        const ReportTextMetrics fm(metricsFont(f));
        for (const QString &text : kerned) {
            SCOPED_TRACE(QStringLiteral("%1: \"%2\"").arg(QString::fromLatin1(f.family), text).toStdString());
            const double shaped = shapedWidth(fm, text);
            EXPECT_FALSE(fm.surelyFits(text, shaped - 0.01));
            // With room to spare it tells without shaping.
            EXPECT_TRUE(fm.surelyFits(text, shaped + text.size() * fm.fontHeight()));
        }
        // Tabs, combining marks and other scripts are left to shaping, however wide the box.
        for (const QString &text : {QStringLiteral("a\tb"), QStringLiteral("e\u0301"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD")})
            EXPECT_FALSE(fm.surelyFits(text, 1e6));
    }
}

// Text measures at the size asked, not at the whole pixels a device rounds
// the font to: twice the points, twice the width, at every size.
TEST(ReportTextMetricsTest, WidthsFollowThePointSizeExactly)
{
    const QString text = QStringLiteral("Množství elektřiny 1 234 567,50 Kč");
    for (const MetricsFont &f : kMetricsFonts) {
        MetricsFont twice = f;
        twice.size *= 2;
        const ReportTextMetrics fm(metricsFont(f)), large(metricsFont(twice));
        EXPECT_NEAR(large.width(text) / fm.width(text), 2, 0.002) << f.family << ' ' << f.size;
        EXPECT_NEAR(large.fontHeight() / fm.fontHeight(), 2, 0.002) << f.family << ' ' << f.size;
    }
}
