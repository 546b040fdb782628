#pragma once
// The pure rules of a list window's layout: the INI section names every
// reader and writer of a list's settings uses, which columns a list shows at
// first, the window size it opens with and the height it fits its rows in,
// and the administrator's listings of definitions and columns.

#include "uClassMX.h"

#include <QSize>
#include <QString>

class DataSet;
class TDBGridMX;

// The section of the user's INI file that holds the piece `name` of a
// list's layout: prefix, "_", name, "_", the application code, and "_0" when
// the list is a window of its own rather than a page of the main window.
QString SeznIniSection(const QString &prefix, const QString &name, const QString &aplKod, bool onMainPage);

// The key of the visible columns in the grid's section.
inline const QString SeznKeyColVisible = QStringLiteral("ColVisible");

struct TSeznColumnChoice {
    bool StoresColumns = false; // the list keeps its visible columns in "ColVisible"
    StringArray Names;          // the columns shown; empty shows every column
};
// The columns a list shows when it opens. It stores them when it has a
// prefix and the column editor; then the stored text (";"-separated) is
// used unless it is empty or Shift is held, in which case every visible
// definition (allVisible) or the default ones (every visible one when there
// is no default) are taken. The always-visible columns are added.
TSeznColumnChoice ChooseSeznColumns(TFieldDefsMXView defs, const QString &prefix, bool fieldEditorEnabled,
                                    const QString &storedColVisible, bool shiftHeld, bool allVisible);

// The size a list window opens with: the stored size when both values are
// set and Shift is not held, else the default; each cut to the main window
// (an empty mainSize cuts nothing). A value of 0 keeps the designed one.
QSize ChooseSeznFormSize(QSize stored, bool shiftHeld, QSize defaultSize, QSize mainSize);

// The parts a list window's height is made of; a height of -1 is a hidden part.
struct TSeznHeightParts {
    int Header = -1;
    int Description = -1;
    int Buttons = 0;
    int RowHeight = 0; // 0: 16
    int Rows = 0;
    int FooterRows = 0;
    int Detail = -1;
    int Pick = -1;
};
// The height that shows every row, cut to the main window's height less 10;
// -1 when there is no main window (mainHeight 0): the height stays.
int SeznAutoHeight(const TSeznHeightParts &parts, int mainHeight);

// "Výpis FieldDefsMX": per definition its number, a tab, the field name and
// the label padded to 30, "1" or "0" for visible, three blanks and the value
// of the dataset's current record ("neexistuje" for a field it lacks).
QString SeznFieldDefsListing(TFieldDefsMXView defs, const DataSet *dataSet);
// "Výpis sloupců": per column its number, field name, title and width, tab-separated.
QString SeznColumnsListing(const TDBGridMX &grid);
