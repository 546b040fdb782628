#include "ReportImageExport.h"

#include "ReportError.h"
#include "ReportOutputFile.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

QImage RenderReportPage(const PreparedPage &page, int dpi, const ReportDrawOptions &options)
{
    const double scale = dpi / 96.0;
    QImage image(static_cast<int>(std::ceil(page.width * scale)), static_cast<int>(std::ceil(page.height * scale)),
                 QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportPainter(options).drawPage(painter, page);
    return image;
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
            name = fileName.left(fileName.size() - suffix.size()) + QStringLiteral("_%1").arg(i + 1) + suffix;
        }
        const QImage image = RenderReportPage(report.pages[i], dpi, options);
        ReportOutputFile out(name);
        if (!image.save(&out.device(), format, 90))
            throw EReportError(ReportCannotCreateMessage(name));
        out.commit();
        written << name;
    }
    return written;
}
