/*
 * Builds an HTML page from a prepared report and writes it to a file. HtmlWriter walks the pages
 * and appends to one string: texts become positioned boxes, pictures become embedded images, and
 * lines and shapes are gathered into one SVG element per page. Report units are used as CSS pixels
 * in the boxes and as SVG units, so both kinds of output share one coordinate system.
 * ExportReportToHtml builds the whole document through ReportToHtml before it opens the output
 * file.
 */
#include "ReportHtmlExport.h"

#include "ReportOutputFile.h"
#include "ReportTextLayout.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <memory>

namespace {

QString px(double v) { return QString::number(v, 'f', 2) + QStringLiteral("px"); }

QString color(const QColor &c)
{
    // QColor::name() has no alpha part, so a colour that is not fully opaque is written as rgba().
    return c.alpha() == 255 ? c.name() : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QString cssBorder(const ReportPen &pen)
{
    // Pen styles other than dashed and dotted come out solid.
    const char *style = pen.style == Qt::DashLine ? "dashed" : pen.style == Qt::DotLine ? "dotted" : "solid";
    return QStringLiteral("%1 %2 %3").arg(px(pen.width), QLatin1StringView(style), color(pen.color));
}

// The pattern grows with the pen: width 2 gives dashes "8,4" and dots "2,2". For other styles the
// text is empty and the SVG stroke stays solid.
QString dashArray(const ReportPen &pen)
{
    if (pen.style == Qt::DashLine)
        return QStringLiteral(" stroke-dasharray=\"%1,%2\"").arg(pen.width * 4).arg(pen.width * 2);
    if (pen.style == Qt::DotLine)
        return QStringLiteral(" stroke-dasharray=\"%1,%1\"").arg(pen.width);
    return QString();
}

class HtmlWriter {
public:
    explicit HtmlWriter(bool pictures) : m_pictures(pictures) {}

    QString write(const PreparedReport &report)
    {
        QString out;
        out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
                   .arg(report.title.toHtmlEscaped());
        out += QStringLiteral(
            "<style>\n"
            "body{background:#808080;margin:0;padding:12px}\n"
            ".page{position:relative;background:#fff;margin:0 auto 12px auto;overflow:hidden}\n"
            ".t{position:absolute;box-sizing:border-box;overflow:hidden;white-space:pre-wrap;display:flex;flex-direction:column}\n"
            ".p{position:absolute}\n"
            "svg{position:absolute;left:0;top:0}\n"
            "</style>\n</head>\n<body>\n");
        for (const PreparedPage &page : report.pages)
            writePage(out, page);
        out += QStringLiteral("</body>\n</html>\n");
        return out;
    }

private:
    void writePage(QString &out, const PreparedPage &page)
    {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(px(page.width), px(page.height));
        // Lines and shapes collect here during the loop and are put out once, after the texts and
        // pictures of the page.
        QString svg;
        for (const PreparedItem &item : page.items) {
            switch (item.kind) {
            case PreparedItemKind::Text: writeText(out, item); break;
            case PreparedItemKind::Line:
                // The pen comes from the style, so a line without one has nothing to be drawn with
                // and is skipped.
                if (item.style) {
                    const QLineF l = item.line();
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"%7/>\n")
                               .arg(l.x1())
                               .arg(l.y1())
                               .arg(l.x2())
                               .arg(l.y2())
                               .arg(color(item.style->pen.color))
                               .arg(item.style->pen.width)
                               .arg(dashArray(item.style->pen));
                }
                break;
            case PreparedItemKind::Shape:
                if (item.style)
                    svg += shape(item);
                break;
            case PreparedItemKind::Picture:
                if (m_pictures && item.style && !item.style->image.isNull())
                    writePicture(out, item);
                break;
            case PreparedItemKind::RichText: break;
            }
        }
        // The viewBox equals the size in pixels, so item coordinates need no conversion. A page
        // without lines or shapes gets no svg element.
        if (!svg.isEmpty())
            out += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n%3</svg>\n")
                       .arg(page.width)
                       .arg(page.height)
                       .arg(svg);
        out += QStringLiteral("</div>\n");
    }

    static QString shape(const PreparedItem &item)
    {
        // Needs an item with a style; writePage checks that before the call.
        const ReportItemStyle &s = *item.style;
        const QRectF &r = item.rect;
        // An invalid fill colour or a pen of width 0 becomes "none", because SVG would otherwise
        // fill a shape black by default.
        const QString paint = QStringLiteral(" fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\"%4")
                                  .arg(s.fill.isValid() ? color(s.fill) : QStringLiteral("none"),
                                       s.pen.width > 0 ? color(s.pen.color) : QStringLiteral("none"))
                                  .arg(s.pen.width)
                                  .arg(dashArray(s.pen));
        if (s.shape == ReportShapeKind::Ellipse)
            return QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"%5/>\n")
                .arg(r.center().x())
                .arg(r.center().y())
                .arg(r.width() / 2)
                .arg(r.height() / 2)
                .arg(paint);
        // Kinds other than the ellipse are drawn as rectangles; a radius of 0 gives square
        // corners.
        const double radius = s.shape == ReportShapeKind::RoundRectangle ? s.cornerRadius : 0;
        return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>\n")
            .arg(r.left())
            .arg(r.top())
            .arg(r.width())
            .arg(r.height())
            .arg(radius)
            .arg(paint);
    }

    QString fontCss(const ReportItemStyle &s)
    {
        // Measuring a font is done once per style object and kept under its address. The addresses
        // stay valid because the report is held by the caller during write, and a writer is made
        // anew for each report.
        auto it = m_lineHeights.find(&s);
        if (it == m_lineHeights.end()) {
            const ReportTextMetrics fm(s.font.toQFont());
            // Font height plus the extra spacing, written in pixels: a height of 16 and a spacing
            // of 2 give a line-height of 18.00px.
            it = m_lineHeights.insert(&s, fm.fontHeight() + s.lineSpacing);
        }
        QString css = QStringLiteral("font-family:'%1';font-size:%2pt;line-height:%3;color:%4")
                          .arg(s.font.family)
                          .arg(s.font.size)
                          .arg(px(it.value()), color(s.font.color));
        if (s.font.bold)
            css += QStringLiteral(";font-weight:bold");
        if (s.font.italic)
            css += QStringLiteral(";font-style:italic");
        // Both marks go into one declaration, since a second text-decoration would replace the
        // first.
        if (s.font.underline || s.font.strikeOut)
            css += QStringLiteral(";text-decoration:%1%2")
                       .arg(s.font.underline ? QStringLiteral("underline ") : QString(),
                            s.font.strikeOut ? QStringLiteral("line-through") : QString());
        return css;
    }

    void writeText(QString &out, const PreparedItem &item)
    {
        const QRectF &r = item.rect;
        // The class .t uses border-box sizing, so the padding and borders added below lie inside
        // this width and height and the box keeps the size of the item.
        QString css = QStringLiteral("left:%1;top:%2;width:%3;height:%4").arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
        // Text without a style is still written at its place, with the browser's default font.
        if (const ReportItemStyle *s = item.style.get()) {
            // CSS takes the vertical padding first and the horizontal second. The semicolon at the
            // end separates it from the font declarations.
            css += QStringLiteral(";padding:%1 %2;").arg(px(s->paddingY), px(s->paddingX)) + fontCss(*s);
            css += QStringLiteral(";text-align:%1").arg(s->hAlign == ReportHAlign::Right    ? QStringLiteral("right")
                                                       : s->hAlign == ReportHAlign::Center  ? QStringLiteral("center")
                                                       : s->hAlign == ReportHAlign::Justify ? QStringLiteral("justify")
                                                                                            : QStringLiteral("left"));
            // The box is a flex column, so vertical alignment is set by justify-content and not by
            // vertical-align.
            css += QStringLiteral(";justify-content:%1").arg(s->vAlign == ReportVAlign::Center   ? QStringLiteral("center")
                                                             : s->vAlign == ReportVAlign::Bottom ? QStringLiteral("flex-end")
                                                                                                 : QStringLiteral("flex-start"));
            // Overrides the pre-wrap of the class .t: line breaks in the text still count, but a
            // long line is cut at the box edge instead of wrapped.
            if (!s->wordWrap)
                css += QStringLiteral(";white-space:pre");
            if (s->fill.isValid() && s->fill.alpha() > 0)
                css += QStringLiteral(";background:%1").arg(color(s->fill));
            // One pen serves the whole frame; the four flags choose which sides show it.
            const ReportFrame &f = s->frame;
            if (f.left)
                css += QStringLiteral(";border-left:") + cssBorder(f.pen);
            if (f.right)
                css += QStringLiteral(";border-right:") + cssBorder(f.pen);
            if (f.top)
                css += QStringLiteral(";border-top:") + cssBorder(f.pen);
            if (f.bottom)
                css += QStringLiteral(";border-bottom:") + cssBorder(f.pen);
        }
        // The inner div makes the text a single flex child, which moves as one block. Both values
        // go through one arg() call, so a "%1" within the report text is not taken for a
        // placeholder.
        out += QStringLiteral("<div class=\"t\" style=\"%1\"><div>%2</div></div>\n").arg(css, item.text.toHtmlEscaped());
    }

    static void writePicture(QString &out, const PreparedItem &item)
    {
        // The image is encoded in memory and embedded as a base64 data URI, so the HTML needs no
        // files beside it.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.style->image.save(&buffer, "PNG");
        const QRectF &r = item.rect;
        // A picture that is not stretched keeps its own size whatever keepAspect says; keepAspect
        // matters only for a stretched one.
        const QString fit = !item.style->stretched ? QStringLiteral("none") : item.style->keepAspect ? QStringLiteral("contain") : QStringLiteral("fill");
        out += QStringLiteral("<img class=\"p\" alt=\"\" style=\"left:%1;top:%2;width:%3;height:%4;object-fit:%5;object-position:%6\" src=\"data:image/png;base64,%7\">\n")
                   .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()), fit,
                        item.style->center ? QStringLiteral("center") : QStringLiteral("left top"),
                        QString::fromLatin1(png.toBase64()));
    }

    bool m_pictures;
    QHash<const ReportItemStyle *, double> m_lineHeights;
};

} // namespace

QByteArray ReportToHtml(const PreparedReport &report, bool pictures)
{
    return HtmlWriter(pictures).write(report).toUtf8();
}

void ExportReportToHtml(const PreparedReport &report, const QString &fileName, bool pictures)
{
    // The HTML is complete before the output file is opened, so an exception while building it
    // does not touch the target. commit() must follow the write.
    const QByteArray html = ReportToHtml(report, pictures);
    ReportOutputFile out(fileName);
    out.device().write(html);
    out.commit();
}
