#pragma once
// Printing the lines of a plain-text memo: the orientation from the first
// lines' length, one line per row in a small sans-serif font, the pieces of
// a line with tabs in columns whose width depends on each piece's length,
// and rows past the bottom of a page continued on further pages.

#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;

// Landscape when one of the first 11 lines is longer than 100 characters.
bool MemoPrintLandscape(const QStringList &lines);
// The line height: the text height × 1.1, rounded half to even.
int MemoLineHeight(int textHeight);
// Where each piece of a line split at its tabs begins: the first at 1, and
// each piece moves the next one on by 20 digit widths when it has at most 15
// characters, 36 when it has 16 to 20, and 41 when it has more.
std::vector<int> MemoPieceLefts(const QStringList &pieces, int digitWidth);

struct TMemoPrintItem {
    int Page = 0;
    int X = 0;
    int Y = 0;
    QString Text;
    friend bool operator==(const TMemoPrintItem &, const TMemoPrintItem &) = default;
};
// Every piece of text with its page and place: row k of a page at
// lineHeight × k + 10, as many rows to a page as fit in pageHeight (at least one).
std::vector<TMemoPrintItem> MemoPrintLayout(const QStringList &lines, int lineHeight, int digitWidth, int pageHeight);

// Prints the lines on the printer (its orientation set from the lines,
// title as the job's name); EErrorMX when the printer cannot print them.
void PrintMemoLines(QPrinter &printer, const QStringList &lines, const QString &title);
