#pragma once
// Draws prepared pages with QPainter: the one drawing path of printing, PDF,
// page images and the preview. Text is drawn with the font preparation
// measured it with and broken into the same lines (ReportTextLayout.h), so
// what was measured to fit prints as wide as measured, without being cut, at
// any resolution.

#include "PreparedReport.h"

#include <QColor>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPen;
class ReportRichTextImages;
class ReportTextMetrics;

struct ReportDrawOptions {
    // Draws rich text (RTF) into a rectangle; the painter's coordinates are
    // report units. By default the RTF codec's (ReportRtfCodec.h), its
    // pictures kept for the pages the painter draws after.
    std::function<void(QPainter &, const QString &rtf, const QRectF &rect)> drawRichText;
    // Indexes of the page's items to mark (text found in the preview).
    std::vector<int> highlighted;
    QColor highlightColor = QColor(255, 230, 0);
};

class ReportPainter {
public:
    explicit ReportPainter(ReportDrawOptions options = {});
    ~ReportPainter();
    ReportPainter(const ReportPainter &) = delete;
    ReportPainter &operator=(const ReportPainter &) = delete;

    ReportDrawOptions &options() { return m_options; }

    // Draws a page with the painter's origin at the paper's top-left corner;
    // the resolution is the painter's device's (QPdfWriter, QPrinter with a
    // full page, a QImage with its dots per metre).
    void drawPage(QPainter &painter, const PreparedPage &page);

private:
    struct StyleFont {
        std::shared_ptr<const ReportItemStyle> style; // keeps the key alive
        const ReportTextMetrics *metrics;
    };
    const ReportTextMetrics &metrics(const std::shared_ptr<const ReportItemStyle> &style);
    void drawText(QPainter &p, const PreparedItem &item, bool highlight);
    void drawFrame(QPainter &p, const QRectF &rect, const ReportFrame &frame);
    void drawPicture(QPainter &p, const PreparedItem &item);
    // From report units to the units the page is drawn in.
    QRectF toDevice(const QRectF &r) const;
    QPen devicePen(const ReportPen &pen) const;

    ReportDrawOptions m_options;
    double m_sx = 1, m_sy = 1; // device pixels per report unit
    std::unordered_map<const ReportItemStyle *, StyleFont> m_styleFonts;
    std::vector<std::unique_ptr<ReportTextMetrics>> m_metrics; // one per font
    const ReportTextMetrics *m_painterFont = nullptr; // whose font the painter has now
    std::unique_ptr<ReportRichTextImages> m_richTextImages;
};
