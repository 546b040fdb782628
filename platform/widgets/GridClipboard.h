#pragma once
// The grid copied to the clipboard the way spreadsheets and word processors
// paste it: its shown columns with their titles first, then the rows (all
// of them, or those a filter keeps) as they are displayed, in three
// formats: plain text (tab-separated), CSV (";"-separated, quoted where
// needed) and RTF (a table).

#include <QByteArray>
#include <QString>
#include <functional>

class DBGrid;
class QMimeData;

struct GridCopy {
    QString Text;
    QString Csv;
    QByteArray Rtf;
};

// Whether a row of the grid (its model row) is copied.
using GridRowFilter = std::function<bool(int row)>;

GridCopy MakeGridCopy(DBGrid &grid, const GridRowFilter &keep = {});
// The formats under their MIME types: text/plain, text/csv, text/rtf and application/rtf.
QMimeData *GridCopyMimeData(const GridCopy &copy);
void CopyGridToClipboard(DBGrid &grid, const GridRowFilter &keep = {});
