/*
 * Prints lines of text after working out every position beforehand. PrintMemoLines sets the
 * orientation, opens the painter, measures the font and gives the measures to MemoPrintLayout,
 * whose items come back in page order; the drawing loop starts a new page whenever the item's page
 * number rises. The orientation must be set before the painter begins, so that the page height
 * read from the viewport fits it. The other functions are plain calculations that need no printer.
 */
#include "MemoPrint.h"

#include "ReportPrinting.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

bool MemoPrintLandscape(const QStringList &lines)
{
    qsizetype longest = 0;
    for (int i = 0; i < lines.size() && i <= 10; ++i) longest = std::max(longest, lines[i].size());
    return longest > 100;
}

int MemoLineHeight(int textHeight)
{
    // A text height of 15 gives 16.5 and so 16, while 5 gives 5.5 and so 6.
    return static_cast<int>(std::nearbyint(textHeight * 1.1));
}

std::vector<int> MemoPieceLefts(const QStringList &pieces, int digitWidth)
{
    std::vector<int> lefts;
    int x = 1;
    for (const QString &piece : pieces) {
        lefts.push_back(x);
        const qsizetype n = piece.size();
        // The step depends on this piece's length, so columns of different lines align only where
        // the pieces before them fall in the same length classes. With digitWidth 6, pieces of 5,
        // 18 and 3 characters begin at 1, 121 and 337.
        x += (n <= 15 ? 20 : n <= 20 ? 36 : 41) * digitWidth;
    }
    return lefts;
}

std::vector<TMemoPrintItem> MemoPrintLayout(const QStringList &lines, int lineHeight, int digitWidth, int pageHeight)
{
    const int rowsPerPage = std::max(1, (pageHeight - 10) / std::max(1, lineHeight));
    std::vector<TMemoPrintItem> items;
    for (int i = 0; i < lines.size(); ++i) {
        const int page = i / rowsPerPage;
        const int y = lineHeight * (i % rowsPerPage) + 10;
        const QString &line = lines[i];
        if (!line.contains(QLatin1Char('\t'))) {
            items.push_back({page, 1, y, line});
            continue;
        }
        QStringList pieces;
        for (const Variant &v : SplitToVarArray(line, QStringLiteral("\t"))) pieces << v.toString();
        const std::vector<int> lefts = MemoPieceLefts(pieces, digitWidth);
        for (int p = 0; p < pieces.size(); ++p) items.push_back({page, lefts[size_t(p)], y, pieces[p]});
    }
    return items;
}

void PrintMemoLines(QPrinter &printer, const QStringList &lines, const QString &title)
{
    printer.setPageOrientation(MemoPrintLandscape(lines) ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer)) RaiseError(PrinterUnusableMessage(printer), MB_ICONERROR);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = MemoLineHeight(metrics.height());
    const int digitWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    const int pageHeight = painter.viewport().height();
    int page = 0;
    for (const TMemoPrintItem &item : MemoPrintLayout(lines, lineHeight, digitWidth, pageHeight)) {
        // Page 0 is already open once the painter has begun, so newPage runs only for later pages.
        for (; page < item.Page; ++page)
            if (!printer.newPage())
                RaiseError(QStringLiteral("Tisk na tiskárnu \"%1\" se nepodařil.").arg(printer.printerName()),
                           MB_ICONERROR);
        // The row's top is its place; the text stands on its base line.
        painter.drawText(item.X, item.Y + metrics.ascent(), item.Text);
    }
    // The painter is ended here and not left to its destructor, because the result goes into the
    // check below.
    const bool ended = painter.end();
    // A job the print server refused did not print either.
    if (const QString notTaken = PrintNotTakenMessage(printer, ended); !notTaken.isEmpty())
        RaiseError(notTaken, MB_ICONERROR);
}
