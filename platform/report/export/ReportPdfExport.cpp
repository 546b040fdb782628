/*
 * Builds the whole PDF in memory, because the document information is appended after QPdfWriter
 * has finished its part. One ReportPainter draws all pages, so fonts and pictures it has prepared
 * serve the entire report. The output file is opened only once the PDF is complete, so an
 * exception during drawing leaves the target untouched.
 */
#include "ReportPdfExport.h"

#include "ReportOutputFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

QPageLayout layoutOf(const PreparedPage &page)
{
    // An exact match keeps the given paper size instead of replacing it with a similar standard
    // one.
    const QPageSize size(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size,
                       page.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// A PDF text string: UTF-16 big-endian with its byte-order mark, in hex.
QByteArray pdfText(const QString &text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        // Characters are written as UTF-16 units, high byte first, so "A" gives <FEFF0041> and
        // surrogate pairs need no special care.
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// QPdfWriter writes only a title and a creator into the document
// information; an incremental update adds the author and the subject.
void addDocumentInfo(QByteArray &pdf, const ReportPdfInfo &info)
{
    // The last trailer describes the finished document. If it or one of the three values is not
    // found, the PDF stays as it was.
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (trailer < 0)
        return;
    const QString tail = QString::fromLatin1(pdf.mid(trailer));
    const auto size = QRegularExpression(QStringLiteral("/Size (\\d+)")).match(tail);
    const auto root = QRegularExpression(QStringLiteral("/Root (\\d+ \\d+ R)")).match(tail);
    const auto start = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(tail);
    if (!size.hasMatch() || !root.hasMatch() || !start.hasMatch())
        return;
    // /Size is one more than the highest object number, so it is the first free one: with /Size 20
    // the new object is 20 and the new /Size 21.
    const int object = size.captured(1).toInt();
    if (!pdf.endsWith('\n'))
        pdf.append('\n');
    // Taken after the line break is added and before the object is, since the cross-reference
    // table needs the object's exact byte position.
    const qsizetype objectOffset = pdf.size();
    QByteArray dict = QByteArray::number(object) + " 0 obj\n<<\n";
    auto entry = [&dict](const char *key, const QString &value) {
        if (!value.isEmpty())
            dict += QByteArray("/") + key + ' ' + pdfText(value) + '\n';
    };
    // The new dictionary takes the place of the one QPdfWriter wrote, so title and creator are
    // repeated here.
    entry("Title", info.title);
    entry("Author", info.author);
    entry("Subject", info.subject);
    entry("Creator", info.creator);
    dict += "/Producer " + pdfText(QStringLiteral("Pelvar")) + "\n>>\nendobj\n";
    pdf += dict;
    const qsizetype xref = pdf.size();
    // Table entries must be exactly 20 bytes long, hence the padded offset (1234 becomes
    // 0000001234) and the space before the line break.
    pdf += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(object) + " 1\n"
        + QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    // /Prev leads readers to the earlier table, where all the other objects are found.
    pdf += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1() + "\n/Info "
        + QByteArray::number(object) + " 0 R\n/Prev " + start.captured(1).toLatin1() + "\n>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
}

} // namespace

QByteArray RenderReportToPdf(const PreparedReport &report, const ReportPdfInfo &info, const ReportDrawOptions &options)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is destroyed before the writer, and the PDF is complete only after that, so
        // the buffer is read outside this block.
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        // The first page begins with the painter, so its layout must be set before; later pages
        // need theirs before newPage.
        if (!report.pages.empty())
            writer.setPageLayout(layoutOf(report.pages.front()));
        QPainter painter(&writer);
        ReportPainter pagePainter(options);
        for (size_t i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutOf(report.pages[i]));
                writer.newPage();
            }
            pagePainter.drawPage(painter, report.pages[i]);
        }
    }
    // Taken over, not shared: adding the document information would copy it.
    QByteArray pdf = std::move(buffer.buffer());
    addDocumentInfo(pdf, info);
    return pdf;
}

void ExportReportToPdf(const PreparedReport &report, const QString &fileName, const ReportPdfInfo &info,
                       const ReportDrawOptions &options)
{
    const QByteArray pdf = RenderReportToPdf(report, info, options);
    ReportOutputFile out(fileName);
    out.device().write(pdf);
    out.commit();
}
