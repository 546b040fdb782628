/*
 * Writes a prepared report as an OpenDocument spreadsheet, which is a zip archive of XML files.
 * ExportReportToOds recovers a grid from the report, has ContentWriter turn it into content.xml,
 * and packs that with three small fixed entries. ContentWriter writes the table body first,
 * because each cell, row and column registers the style it needs on the way; the styles are then
 * written ahead of the finished body. The archive is built at a temporary path and committed at
 * the end.
 */
#include "ReportOdsExport.h"

#include "ReportCellValue.h"
#include "ReportError.h"
#include "ReportOutputFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamWriter>
#include <zip.h>

namespace {

const char kMimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

// 96 units make one inch of 2.54 cm, so 96 gives "2.540cm". The rounded text also serves as the
// key that lets columns or rows share a style.
QString cm(double units) { return QString::number(units / 96.0 * 2.54, 'f', 3) + QStringLiteral("cm"); }

QString borderOf(const ReportPen &pen)
{
    // A unit is 0.75 pt, so a pen of width 1 gives "0.75pt solid" and its colour. The minimum of
    // 0.5 units keeps a hairline pen of width 0 visible.
    return QStringLiteral("%1pt solid %2").arg(QString::number(std::max(pen.width, 0.5) * 0.75, 'f', 2), pen.color.name());
}

// Makes content.xml for one grid. The style tables fill up during write() and are not cleared, so
// a writer serves one write. It keeps a reference to the grid and pointers to item styles, so the
// grid and the report must outlive it.
class ContentWriter {
public:
    explicit ContentWriter(const ReportGrid &grid, const QString &title) : m_grid(grid), m_title(title) {}

    QByteArray write()
    {
        // Styles are collected while the body is written, then both are put together.
        QByteArray body;
        {
            QBuffer buffer(&body);
            buffer.open(QIODevice::WriteOnly);
            QXmlStreamWriter x(&buffer);
            // This writer declares no namespaces: the body is a fragment whose prefixes get their
            // meaning from the root element written below.
            writeBody(x);
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter x(&buffer);
        x.writeStartDocument();
        x.writeStartElement(QStringLiteral("office:document-content"));
        // The table holds the prefix first, while writeNamespace wants the URI first.
        for (const auto &[prefix, uri] : kNamespaces)
            x.writeNamespace(QString::fromLatin1(uri), QString::fromLatin1(prefix));
        x.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
        x.writeStartElement(QStringLiteral("office:automatic-styles"));
        writeStyles(x);
        x.writeEndElement();
        // Goes around the XML writer straight into the same buffer. This works because the end of
        // the automatic-styles element has just been written: no start tag is still open there for
        // the raw bytes to fall into.
        buffer.write(body); // written apart: its styles had to be known first
        x.writeEndElement();
        x.writeEndDocument();
        return out;
    }

    static constexpr std::pair<const char *, const char *> kNamespaces[] = {
        {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    };

private:
    // One entry of the cell style list: the look of the item together with the number format.
    // dataStyle is empty for texts and booleans.
    struct CellStyle {
        const ReportItemStyle *style;
        ReportCellValue value; // number format only
        QString dataStyle;
    };

    // Widths that round to the same text share one style: 100 and 100.01 units both give
    // "2.646cm". The name is made from the count before the insertion, so the first is "co1".
    QString columnStyle(double width)
    {
        const QString w = cm(width);
        if (!m_columnStyles.contains(w))
            m_columnStyles.insert(w, QStringLiteral("co%1").arg(m_columnStyles.size() + 1));
        return m_columnStyles.value(w);
    }
    QString rowStyle(double height)
    {
        const QString h = cm(height);
        if (!m_rowStyles.contains(h))
            m_rowStyles.insert(h, QStringLiteral("ro%1").arg(m_rowStyles.size() + 1));
        return m_rowStyles.value(h);
    }
    // Returns the name of the number format, or an empty string for kinds that need none. Values
    // with the same excelFormat() share a name, and the first of them is kept as the sample from
    // which the format is later written. writeStyles finds the name again through excelFormat(),
    // so the key must be made the same way in both places.
    QString dataStyle(const ReportCellValue &v)
    {
        if (v.kind != ReportCellValue::Number && v.kind != ReportCellValue::Date)
            return QString();
        const QString key = v.excelFormat();
        if (!m_dataStyles.contains(key)) {
            m_dataStyles.insert(key, QStringLiteral("N%1").arg(m_dataStyles.size() + 1));
            m_dataStyleValues.push_back(v);
        }
        return m_dataStyles.value(key);
    }
    // The key joins the address of the item style with the number format name, because one look
    // used with two formats needs two cell styles. Needs an item with a style. The number in the
    // name is the position in m_cellStyleList plus one, and writeStyles rebuilds names from that
    // position, so the list may be appended to but not reordered.
    QString cellStyle(const ReportGridCell &cell, const ReportCellValue &value)
    {
        const QString data = dataStyle(value);
        const QString key = QString::number(reinterpret_cast<quintptr>(cell.item->style.get())) + QLatin1Char('|') + data;
        if (!m_cellStyles.contains(key)) {
            m_cellStyles.insert(key, QStringLiteral("ce%1").arg(m_cellStyleList.size() + 1));
            m_cellStyleList.push_back({cell.item->style.get(), value, data});
        }
        return m_cellStyles.value(key);
    }

    void writeBody(QXmlStreamWriter &x)
    {
        x.writeStartElement(QStringLiteral("office:body"));
        x.writeStartElement(QStringLiteral("office:spreadsheet"));
        x.writeStartElement(QStringLiteral("table:table"));
        x.writeAttribute(QStringLiteral("table:name"), m_title.isEmpty() ? QStringLiteral("Sestava") : m_title);
        // The format wants the column declarations ahead of the rows. Registering the widths here
        // also fills m_columnStyles for writeStyles.
        for (int c = 0; c < m_grid.columnCount(); ++c) {
            x.writeEmptyElement(QStringLiteral("table:table-column"));
            x.writeAttribute(QStringLiteral("table:style-name"), columnStyle(m_grid.columnWidth(c)));
        }
        const int columns = m_grid.columnCount();
        // Marks the positions hidden under a spanning cell. Spans reach downwards, so the marks
        // are kept for the whole table and set before the later rows are written.
        std::vector<std::vector<bool>> covered(static_cast<size_t>(m_grid.rowCount()),
                                               std::vector<bool>(static_cast<size_t>(columns), false));
        for (int r = 0; r < m_grid.rowCount(); ++r) {
            x.writeStartElement(QStringLiteral("table:table-row"));
            x.writeAttribute(QStringLiteral("table:style-name"), rowStyle(m_grid.rowHeight(r)));
            const auto cells = m_grid.rowCells(r);
            size_t next = 0;
            int empty = 0;
            // Cells carry no position of their own; their place follows from the order in the row.
            // Gaps must therefore be written out, as one empty cell with a repeat count, before
            // whatever comes next. With five columns and a single cell in column 3, the row is an
            // empty cell repeated 3 times, the cell, then one empty cell.
            auto flushEmpty = [&] {
                if (empty == 0)
                    return;
                x.writeEmptyElement(QStringLiteral("table:table-cell"));
                if (empty > 1)
                    x.writeAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(empty));
                empty = 0;
            };
            for (int c = 0; c < columns; ++c) {
                if (covered[static_cast<size_t>(r)][static_cast<size_t>(c)]) {
                    // The pending gap lies to the left of this position, so it has to go out
                    // first.
                    flushEmpty();
                    x.writeEmptyElement(QStringLiteral("table:covered-table-cell"));
                    continue;
                }
                // rowCells gives cells by column, so one index moving forward is enough for the
                // row.
                while (next < cells.size() && cells[next]->column < c)
                    ++next;
                if (next >= cells.size() || cells[next]->column != c) {
                    ++empty;
                    continue;
                }
                flushEmpty();
                const ReportGridCell &cell = *cells[next];
                // A cell at row 2, column 1 that spans two rows and two columns marks (2,2), (3,1)
                // and (3,2). Its own position is left out, since the real cell goes there. Limits
                // at the grid's size keep the indexes in range.
                for (int rr = r; rr < std::min(r + cell.rowSpan, m_grid.rowCount()); ++rr)
                    for (int cc = c; cc < std::min(c + cell.columnSpan, columns); ++cc)
                        if (rr != r || cc != c)
                            covered[static_cast<size_t>(rr)][static_cast<size_t>(cc)] = true;
                writeCell(x, cell);
            }
            // Fills the row up to the last column, so it accounts for the full number of declared
            // columns.
            flushEmpty();
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
    }

    void writeCell(QXmlStreamWriter &x, const ReportGridCell &cell)
    {
        // The type and value go into attributes for the spreadsheet to calculate with, while the
        // report's own text follows as paragraphs. Attributes have to be written before the first
        // child element, so the order of these blocks matters.
        const ReportCellValue value = ClassifyReportCell(cell);
        x.writeStartElement(QStringLiteral("table:table-cell"));
        if (cell.item->style)
            x.writeAttribute(QStringLiteral("table:style-name"), cellStyle(cell, value));
        if (cell.columnSpan > 1)
            x.writeAttribute(QStringLiteral("table:number-columns-spanned"), QString::number(cell.columnSpan));
        if (cell.rowSpan > 1)
            x.writeAttribute(QStringLiteral("table:number-rows-spanned"), QString::number(cell.rowSpan));
        switch (value.kind) {
        case ReportCellValue::Number:
            x.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
            // 17 significant digits are enough to read the same double back.
            x.writeAttribute(QStringLiteral("office:value"), QString::number(value.number, 'g', 17));
            break;
        case ReportCellValue::Date: {
            const QDateTime dt = DateTimeToQDateTime(value.date);
            x.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("date"));
            // The ISO form is independent of the display format, which comes from the date style.
            // The time part is added only when the value has one.
            x.writeAttribute(QStringLiteral("office:date-value"), value.hasTime ? dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                                                               : dt.toString(QStringLiteral("yyyy-MM-dd")));
            break;
        }
        case ReportCellValue::Boolean:
            x.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("boolean"));
            x.writeAttribute(QStringLiteral("office:boolean-value"), value.boolean ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case ReportCellValue::Text: x.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string")); break;
        }
        // Line breaks become separate paragraphs: "a\nb" gives two. Splitting an empty text gives
        // one empty paragraph.
        for (const QString &line : cell.text.split(QLatin1Char('\n')))
            x.writeTextElement(QStringLiteral("text:p"), line);
        x.writeEndElement();
    }

    // Must run after writeBody, which fills the tables read here. For columns and rows the map key
    // is itself the measure to write and the map value is the style name.
    void writeStyles(QXmlStreamWriter &x)
    {
        for (auto it = m_columnStyles.cbegin(); it != m_columnStyles.cend(); ++it) {
            x.writeStartElement(QStringLiteral("style:style"));
            x.writeAttribute(QStringLiteral("style:name"), it.value());
            x.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
            x.writeEmptyElement(QStringLiteral("style:table-column-properties"));
            x.writeAttribute(QStringLiteral("style:column-width"), it.key());
            x.writeEndElement();
        }
        for (auto it = m_rowStyles.cbegin(); it != m_rowStyles.cend(); ++it) {
            x.writeStartElement(QStringLiteral("style:style"));
            x.writeAttribute(QStringLiteral("style:name"), it.value());
            x.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-row"));
            x.writeEmptyElement(QStringLiteral("style:table-row-properties"));
            x.writeAttribute(QStringLiteral("style:row-height"), it.key());
            x.writeEndElement();
        }
        for (const ReportCellValue &v : m_dataStyleValues)
            writeDataStyle(x, m_dataStyles.value(v.excelFormat()), v);
        // Position 0 is "ce1", matching the names that cellStyle handed out.
        for (size_t i = 0; i < m_cellStyleList.size(); ++i)
            writeCellStyle(x, QStringLiteral("ce%1").arg(i + 1), m_cellStyleList[i]);
    }

    // Describes a format piece by piece in the order in which it is displayed. writeEmptyElement
    // leaves its tag open until the next element or text, so an attribute written right after it
    // belongs to that element.
    static void writeDataStyle(QXmlStreamWriter &x, const QString &name, const ReportCellValue &v)
    {
        if (v.kind == ReportCellValue::Date) {
            x.writeStartElement(QStringLiteral("number:date-style"));
            x.writeAttribute(QStringLiteral("style:name"), name);
            // Without the "long" style the day and month have no leading zero, while the long year
            // has four digits. With a time the result looks like 5.3.2024 7:05:09.
            x.writeEmptyElement(QStringLiteral("number:day"));
            x.writeTextElement(QStringLiteral("number:text"), QStringLiteral("."));
            x.writeEmptyElement(QStringLiteral("number:month"));
            x.writeTextElement(QStringLiteral("number:text"), QStringLiteral("."));
            x.writeEmptyElement(QStringLiteral("number:year"));
            x.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
            if (v.hasTime) {
                x.writeTextElement(QStringLiteral("number:text"), QStringLiteral(" "));
                x.writeEmptyElement(QStringLiteral("number:hours"));
                x.writeTextElement(QStringLiteral("number:text"), QStringLiteral(":"));
                x.writeEmptyElement(QStringLiteral("number:minutes"));
                x.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
                x.writeTextElement(QStringLiteral("number:text"), QStringLiteral(":"));
                x.writeEmptyElement(QStringLiteral("number:seconds"));
                x.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
            }
            x.writeEndElement();
            return;
        }
        x.writeStartElement(QStringLiteral("number:number-style"));
        x.writeAttribute(QStringLiteral("style:name"), name);
        // The prefix, number and suffix are shown in the order of these elements. With 2 decimals
        // and the suffix " kg", 5 appears as 5.00 kg, with the decimal sign of the user's locale.
        if (!v.prefix.isEmpty())
            x.writeTextElement(QStringLiteral("number:text"), v.prefix);
        x.writeEmptyElement(QStringLiteral("number:number"));
        x.writeAttribute(QStringLiteral("number:decimal-places"), QString::number(v.decimals));
        // Keeps the zero before the decimal sign, so one half is not shown as a bare fraction.
        x.writeAttribute(QStringLiteral("number:min-integer-digits"), QStringLiteral("1"));
        if (v.grouping)
            x.writeAttribute(QStringLiteral("number:grouping"), QStringLiteral("true"));
        if (!v.suffix.isEmpty())
            x.writeTextElement(QStringLiteral("number:text"), v.suffix);
        x.writeEndElement();
    }

    static void writeCellStyle(QXmlStreamWriter &x, const QString &name, const CellStyle &c)
    {
        x.writeStartElement(QStringLiteral("style:style"));
        x.writeAttribute(QStringLiteral("style:name"), name);
        x.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
        // Links the look to the number format. It belongs to the style element itself, so it has
        // to come before the first property element.
        if (!c.dataStyle.isEmpty())
            x.writeAttribute(QStringLiteral("style:data-style-name"), c.dataStyle);
        // The pointer is set, because writeCell registers a style only for items that have one.
        const ReportItemStyle &s = *c.style;
        x.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
        // name() carries no alpha, so a fully transparent fill has to be left out here or it would
        // appear as a solid colour.
        if (s.fill.isValid() && s.fill.alpha() > 0)
            x.writeAttribute(QStringLiteral("fo:background-color"), s.fill.name());
        // Pairs each frame flag with its attribute; the sides that are on share the one frame pen.
        const struct {
            bool on;
            const char *attribute;
        } sides[] = {{s.frame.left, "fo:border-left"},
                     {s.frame.right, "fo:border-right"},
                     {s.frame.top, "fo:border-top"},
                     {s.frame.bottom, "fo:border-bottom"}};
        for (const auto &side : sides)
            if (side.on)
                x.writeAttribute(QLatin1StringView(side.attribute), borderOf(s.frame.pen));
        x.writeAttribute(QStringLiteral("style:vertical-align"), s.vAlign == ReportVAlign::Center   ? QStringLiteral("middle")
                                                                 : s.vAlign == ReportVAlign::Bottom ? QStringLiteral("bottom")
                                                                                                    : QStringLiteral("top"));
        // The three property elements are siblings, each closed by the start of the next, so an
        // attribute must stay under the element it belongs to.
        x.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
        x.writeAttribute(QStringLiteral("fo:text-align"), s.hAlign == ReportHAlign::Right    ? QStringLiteral("end")
                                                          : s.hAlign == ReportHAlign::Center  ? QStringLiteral("center")
                                                          : s.hAlign == ReportHAlign::Justify ? QStringLiteral("justify")
                                                                                              : QStringLiteral("start"));
        x.writeEmptyElement(QStringLiteral("style:text-properties"));
        x.writeAttribute(QStringLiteral("fo:font-family"), s.font.family);
        x.writeAttribute(QStringLiteral("fo:font-size"), QString::number(s.font.size) + QStringLiteral("pt"));
        if (s.font.bold)
            x.writeAttribute(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
        if (s.font.italic)
            x.writeAttribute(QStringLiteral("fo:font-style"), QStringLiteral("italic"));
        if (s.font.underline)
            x.writeAttribute(QStringLiteral("style:text-underline-style"), QStringLiteral("solid"));
        // With no valid colour the attribute is left out and the application's default text colour
        // applies.
        if (s.font.color.isValid())
            x.writeAttribute(QStringLiteral("fo:color"), s.font.color.name());
        x.writeEndElement();
    }

    const ReportGrid &m_grid;
    QString m_title;
    // Column and row styles are written by walking these maps, while the hashes below serve for
    // lookup only: data and cell styles are written from the vectors, in order of first use.
    QMap<QString, QString> m_columnStyles, m_rowStyles;
    QHash<QString, QString> m_dataStyles, m_cellStyles;
    std::vector<ReportCellValue> m_dataStyleValues;
    std::vector<CellStyle> m_cellStyleList;
};

// Lists the archive's content for the reader. The paths must match the entry names in
// ExportReportToOds, and the media type is the same constant as in the mimetype entry.
QByteArray manifest()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"")
        + kMimeType
        + QByteArrayLiteral("\"/>\n"
                            " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                            " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
                            "</manifest:manifest>\n");
}

// A valid but empty style sheet, since the styles in use are the automatic ones in content.xml.
QByteArray styles()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "office:version=\"1.2\"><office:styles/></office:document-styles>\n");
}

} // namespace

void ExportReportToOds(const PreparedReport &report, const QString &fileName)
{
    const ReportGrid grid = ReportGrid::build(report);
    const QByteArray content = ContentWriter(grid, report.title).write();
    // The order of this array is the order in the archive, so mimetype has to stay first. The
    // array also owns the bytes that the zip sources point to.
    const QByteArray files[][2] = {{"mimetype", kMimeType},
                                   {"META-INF/manifest.xml", manifest()},
                                   {"content.xml", content},
                                   {"styles.xml", styles()}};
    ReportOutputFile out(fileName);
    int error = 0;
    // Works at the temporary path, so the target is not touched while the archive is being built.
    // ZIP_TRUNCATE discards whatever may already be at that path.
    zip_t *zip = zip_open(QFile::encodeName(out.tempPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw EReportError(ReportCannotCreateMessage(fileName));
    for (const auto &file : files) {
        // The last argument 0 means libzip neither copies nor frees the bytes. It reads them in
        // zip_close, so the array must live until then.
        zip_source_t *source = zip_source_buffer(zip, file[1].constData(), static_cast<zip_uint64_t>(file[1].size()), 0);
        const zip_int64_t index = source ? zip_file_add(zip, file[0].constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful zip_file_add takes over the source; after a failed one it still belongs
            // to the caller and must be freed here.
            if (source)
                zip_source_free(source);
            // Releases the archive without writing anything.
            zip_discard(zip);
            throw EReportError(ReportCannotCreateMessage(fileName));
        }
        // The mimetype comes first and uncompressed, so a file manager can read it.
        if (index == 0)
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The data is compressed and written only now, so errors such as a full disk show up here. A
    // failed close leaves the archive open, hence the discard.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw EReportError(ReportCannotCreateMessage(fileName));
    }
    // Comes last, once zip_close has finished the file at the temporary path.
    out.commit(true);
}
