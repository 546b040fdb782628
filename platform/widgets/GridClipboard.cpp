/*
 * Builds three texts of one grid in a single pass. MakeGridCopy first fixes the list of shown
 * columns, then sends the titles and each kept row through one lambda, which adds the same line to
 * the plain text, the CSV and the RTF, so the three always hold the same rows in the same order.
 * Each format has its own escaping helper. GridCopyMimeData wraps the result, and
 * CopyGridToClipboard chains the two.
 */
#include "GridClipboard.h"

#include "DBGrid.h"
#include "StringFunctions.h"
#include "Win1250.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>

namespace {

// A shown column as it was when the copy began. The index is its place among all the grid's
// columns, hidden ones counted, because the model is asked by that number.
struct CopyColumn {
    int index;
    QString title;
    int width;
    TAlignment alignment;
};

// Tabs and line breaks would split a cell in tab-separated text, so each becomes a space. CRLF
// goes first: "a\r\nb" gives one space between the letters, where replacing the two characters
// singly would give two.
QString plainCell(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(CRLF, QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Quotes a cell holding a separator, a quote, a line break or an outer space, and doubles the
// quotes inside it: 5" disk becomes "5"" disk".
QString csvCell(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote) return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A text as RTF: the control characters escaped, Windows-1250 characters
// as \'xx, others as \uN with "?" for readers that do not know them.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            // A CR before an LF is skipped and the LF writes the break, so a CRLF gives one line
            // and a lone CR still gives its own.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) continue;
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (IsWin1250Representable(QString(c))) {
            out += "\\'" + ToWin1250(QString(c)).toHex();
        } else {
            // RTF takes the number as signed 16 bits, so code unit 0xFFFD is written as -3. The
            // "?" both ends the number and stands in for the character.
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

QByteArray rtfRow(const std::vector<CopyColumn> &columns, const QStringList &cells, bool bold)
{
    QByteArray row = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (const CopyColumn &c : columns) {
        // RTF wants each cell's right edge measured from the row's start, not its width, so the
        // widths add up: 64 and 100 pixels give edges at 960 and 2460.
        right += c.width * 15; // pixels to twips
        row += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
               "\\cellx" +
               QByteArray::number(right);
    }
    row += "\r\n";
    for (size_t i = 0; i < columns.size(); ++i) {
        const TAlignment a = columns[i].alignment;
        row += "\\pard\\intbl";
        row += a == taRightJustify ? "\\qr" : a == taCenter ? "\\qc" : "\\ql";
        // The space ends the control word before it; without it the cell's first letters would be
        // read as part of that word.
        row += bold ? "\\b " : " ";
        row += rtfText(cells.value(static_cast<qsizetype>(i)));
        row += bold ? "\\b0\\cell\r\n" : "\\cell\r\n";
    }
    row += "\\row\r\n";
    return row;
}
} // namespace

GridCopy MakeGridCopy(DBGrid &grid, const GridRowFilter &keep)
{
    std::vector<CopyColumn> columns;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const GridColumn *c = grid.Column(i);
        if (!c->Visible()) continue;
        QString title = c->Title();
        title.replace(QLatin1Char('|'), QLatin1Char(' '));
        // A narrow column still gets 20 pixels, so its RTF cell keeps a usable width.
        columns.push_back({i, title, std::max(c->Width(), 20), c->Alignment()});
    }
    GridCopy copy;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}"
                     "\\f0\\fs18\r\n";
    auto addLine = [&](const QStringList &cells, bool title) {
        QStringList plain;
        QStringList csv;
        for (const QString &cell : cells) {
            plain << plainCell(cell);
            csv << csvCell(cell);
        }
        copy.Text += plain.join(QLatin1Char('\t')) + CRLF;
        copy.Csv += csv.join(QLatin1Char(';')) + CRLF;
        // The RTF row takes the cells as they are, since rtfText turns their tabs and line breaks
        // into control words.
        rtf += rtfRow(columns, cells, title);
    };
    QStringList titles;
    for (const CopyColumn &c : columns) titles << c.title;
    addLine(titles, true);
    const QAbstractItemModel *model = grid.model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // An empty filter keeps every row.
        if (keep && !keep(r)) continue;
        QStringList cells;
        for (const CopyColumn &c : columns) cells << model->index(r, c.index).data(Qt::DisplayRole).toString();
        addLine(cells, false);
    }
    rtf += "\\pard\\par}";
    copy.Rtf = rtf;
    return copy;
}

QMimeData *GridCopyMimeData(const GridCopy &copy)
{
    // The caller owns the new object until it hands it on; QClipboard::setMimeData takes it over.
    auto *data = new QMimeData;
    data->setText(copy.Text);
    data->setData(QStringLiteral("text/csv"), copy.Csv.toUtf8());
    data->setData(QStringLiteral("text/rtf"), copy.Rtf);
    data->setData(QStringLiteral("application/rtf"), copy.Rtf);
    return data;
}

void CopyGridToClipboard(DBGrid &grid, const GridRowFilter &keep)
{
    QApplication::clipboard()->setMimeData(GridCopyMimeData(MakeGridCopy(grid, keep)));
}
