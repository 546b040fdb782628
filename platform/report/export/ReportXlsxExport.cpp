/*
 * Writes the grid of a prepared report into a workbook with a single sheet. Column widths and row
 * heights are set first; then each cell is classified, gets a format from Writer, is merged where
 * it spans several and is written as a number, boolean, date or text. The library writes to the
 * temporary path of a ReportOutputFile, which is committed only after the workbook has closed
 * without an error. Library errors leave as EReportError.
 */
#include "ReportXlsxExport.h"

#include "ReportCellValue.h"
#include "ReportError.h"
#include "ReportOutputFile.h"
#include "ScopeGuard.h"

#include <QFile>
#include <QHash>
#include <xlsxwriter.h>

namespace {

// Drops the alpha byte: 0xFF204080 becomes 0x204080.
lxw_color_t rgb(const QColor &c) { return static_cast<lxw_color_t>(c.rgb() & 0xFFFFFF); }

uint8_t xlsxBorder(const ReportPen &pen) { return pen.width >= 1.5 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN; }

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\.
QString sheetName(const QString &title)
{
    QString name = title;
    // Characters are removed before the cut to 31, so they take no room from the rest. A title
    // with nothing left gets a fixed name.
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.remove(c);
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sestava") : name;
}

// Makes the formats of one workbook and keeps them by style and number format, so cells sharing
// both share one format. The formats belong to the workbook and are gone once it is closed.
class Writer {
public:
    explicit Writer(lxw_workbook *workbook) : m_workbook(workbook) {}

    lxw_format *format(const ReportGridCell &cell, const ReportCellValue &value)
    {
        const ReportItemStyle *style = cell.item ? cell.item->style.get() : nullptr;
        const QString numberFormat = value.excelFormat();
        // The style counts by its address, not its content, so the key holds only while the styles
        // live. Cells without a style share the address 0 and differ by number format alone.
        const QString key = QString::number(reinterpret_cast<quintptr>(style)) + QLatin1Char('|') + numberFormat;
        if (lxw_format *f = m_formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_workbook);
        if (style) {
            const ReportFont &font = style->font;
            format_set_font_name(f, font.family.toUtf8().constData());
            format_set_font_size(f, font.size);
            if (font.bold)
                format_set_bold(f);
            if (font.italic)
                format_set_italic(f);
            if (font.underline)
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (font.strikeOut)
                format_set_font_strikeout(f);
            if (font.color.isValid() && font.color != Qt::black)
                format_set_font_color(f, rgb(font.color));
            if (style->fill.isValid() && style->fill.alpha() > 0) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, rgb(style->fill));
            }
            format_set_align(f, style->hAlign == ReportHAlign::Right    ? LXW_ALIGN_RIGHT
                                : style->hAlign == ReportHAlign::Center  ? LXW_ALIGN_CENTER
                                : style->hAlign == ReportHAlign::Justify ? LXW_ALIGN_JUSTIFY
                                                                         : LXW_ALIGN_LEFT);
            // The library keeps horizontal and vertical alignment apart, so this second call does
            // not undo the first.
            format_set_align(f, style->vAlign == ReportVAlign::Center   ? LXW_ALIGN_VERTICAL_CENTER
                                : style->vAlign == ReportVAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                        : LXW_ALIGN_VERTICAL_TOP);
            if (style->wordWrap && cell.text.contains(QLatin1Char('\n')))
                format_set_text_wrap(f);
            const ReportFrame &frame = style->frame;
            if (frame.left)
                format_set_left(f, xlsxBorder(frame.pen));
            if (frame.right)
                format_set_right(f, xlsxBorder(frame.pen));
            if (frame.top)
                format_set_top(f, xlsxBorder(frame.pen));
            if (frame.bottom)
                format_set_bottom(f, xlsxBorder(frame.pen));
            if (frame.any())
                format_set_border_color(f, rgb(frame.pen.color));
        }
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_workbook;
    QHash<QString, lxw_format *> m_formats;
};

// Turns an error code of the library into an exception, which also sets off the clean-up in the
// export below.
void check(lxw_error error, const QString &fileName)
{
    if (error != LXW_NO_ERROR)
        throw EReportError(ReportCannotCreateMessage(fileName));
}

} // namespace

void ExportReportToXlsx(const PreparedReport &report, const QString &fileName)
{
    const ReportGrid grid = ReportGrid::build(report);
    ReportOutputFile out(fileName);
    lxw_workbook_options options{};
    // Constant memory mode would need the rows written strictly in order, while a merge over
    // several rows writes ahead into later ones.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(out.tempPath()).constData(), &options);
    if (!workbook)
        throw EReportError(ReportCannotCreateMessage(fileName));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName(report.title).toUtf8().constData());
    Writer writer(workbook);
    {
        // An exception inside this block closes the workbook, which frees it with its sheet and
        // formats. The block ends before the regular close below, so the workbook is closed once,
        // even when that close reports an error.
        const auto abandon = OnScopeFailure([workbook] { workbook_close(workbook); });
        // Sheet columns are measured in characters: a grid width of 75 becomes (75 - 5) / 7 = 10,
        // and one under 5 becomes 0 instead of negative.
        for (int c = 0; c < grid.columnCount(); ++c)
            check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       std::max(0.0, (grid.columnWidth(c) - 5) / 7), nullptr),
                  fileName);
        // Sheet rows are measured in points: a grid height of 20 becomes 15.
        for (int r = 0; r < grid.rowCount(); ++r)
            check(worksheet_set_row(sheet, static_cast<lxw_row_t>(r), grid.rowHeight(r) * 0.75, nullptr), fileName);
        for (const ReportGridCell &cell : grid.cells()) {
            const ReportCellValue value = ClassifyReportCell(cell);
            lxw_format *f = writer.format(cell, value);
            const auto row = static_cast<lxw_row_t>(cell.row);
            const auto col = static_cast<lxw_col_t>(cell.column);
            // The merge has to come before the value, because it writes its own empty string into
            // the first cell; the value then replaces that. Last row and column are inclusive,
            // hence the -1.
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                check(worksheet_merge_range(sheet, row, col, static_cast<lxw_row_t>(cell.row + cell.rowSpan - 1),
                                            static_cast<lxw_col_t>(cell.column + cell.columnSpan - 1), "", f),
                      fileName);
            switch (value.kind) {
            case ReportCellValue::Number: check(worksheet_write_number(sheet, row, col, value.number, f), fileName); break;
            case ReportCellValue::Boolean:
                check(worksheet_write_boolean(sheet, row, col, value.boolean ? 1 : 0, f), fileName);
                break;
            case ReportCellValue::Date: {
                int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
                DecodeDate(value.date, y, m, d);
                DecodeTime(value.date, h, mi, s, ms);
                // Milliseconds go into the fraction of the seconds: 30 s and 250 ms become 30.25.
                lxw_datetime dt{y, m, d, h, mi, s + ms / 1000.0};
                check(worksheet_write_datetime(sheet, row, col, &dt, f), fileName);
                break;
            }
            case ReportCellValue::Text:
                check(worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), f), fileName);
                break;
            }
        }
    }
    // Closing is what writes the file, so its result is checked too and the commit waits for it.
    check(workbook_close(workbook), fileName);
    out.commit(true);
}
