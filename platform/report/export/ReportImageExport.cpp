/*
 * Draws report pages into images and saves them as numbered files. Export goes page by page
 * through RenderReportPage, which first lowers the resolution if the image would be too large and
 * then draws the whole page as one region. RenderReportPageRegion can also be called directly for
 * a part of a page.
 */
#include "ReportImageExport.h"

#include "ReportError.h"
#include "ReportOutputFile.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The page's size in pixels at `dpi`.
QSize pageImageSize(const PreparedPage &page, double dpi)
{
    // Page sizes are in units of 1/96 inch. Rounding up keeps the last partial pixel: 793.7 units
    // at 150 dpi give 1241 pixels.
    const double scale = dpi / 96.0;
    return QSize(static_cast<int>(std::ceil(std::max(page.width, 0.0) * scale)),
                 static_cast<int>(std::ceil(std::max(page.height, 0.0) * scale)));
}

} // namespace

int ReportPageImageDpi(const PreparedPage &page, int dpi)
{
    dpi = std::max(dpi, 1);
    const QSize size = pageImageSize(page, dpi);
    const double pixels = static_cast<double>(size.width()) * size.height();
    if (pixels <= static_cast<double>(ReportMaxPageImagePixels))
        return dpi;
    // Pixels grow with the square of the resolution, hence the root: 80 million at 300 dpi give
    // 300 * sqrt(0.375), rounded down to 183.
    return std::max(1, static_cast<int>(std::floor(dpi * std::sqrt(ReportMaxPageImagePixels / pixels))));
}

QImage RenderReportPageRegion(const PreparedPage &page, int dpi, const QRect &region, const ReportDrawOptions &options)
{
    const QRect part = region.intersected(QRect(QPoint(0, 0), pageImageSize(page, dpi)));
    if (part.isEmpty())
        return QImage();
    QImage image(part.size(), QImage::Format_RGB32);
    if (image.isNull())
        throw EReportError(QStringLiteral("Na obrázek stránky není dost paměti"));
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage holds uninitialised memory.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-part.topLeft());
    ReportPainter(options).drawPage(painter, page);
    return image;
}

QImage RenderReportPage(const PreparedPage &page, int dpi, const ReportDrawOptions &options)
{
    // Must come first, because the region function draws at the dpi it is given.
    dpi = ReportPageImageDpi(page, dpi);
    return RenderReportPageRegion(page, dpi, QRect(QPoint(0, 0), pageImageSize(page, dpi)), options);
}

QStringList ExportReportToImages(const PreparedReport &report, const QString &fileName, const char *format, int dpi,
                                 const ReportDrawOptions &options)
{
    QStringList written;
    const QFileInfo info(fileName);
    for (size_t i = 0; i < report.pages.size(); ++i) {
        QString name = fileName;
        if (i > 0) {
            const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
            // Page 2 of "a.b.jpg" becomes "a.b_2.jpg"; only the last extension is split off.
            name = fileName.left(fileName.size() - suffix.size()) + QStringLiteral("_%1").arg(i + 1) + suffix;
        }
        const QImage image = RenderReportPage(report.pages[i], dpi, options);
        ReportOutputFile out(name);
        if (!image.save(&out.device(), format, 90)) {
            const QString why = out.device().errorString();
            throw EReportError(ReportCannotCreateMessage(name) + (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
        }
        out.commit();
        written << name;
    }
    return written;
}
