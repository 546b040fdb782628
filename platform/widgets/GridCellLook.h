#pragma once
// The look of one cell of a DBGrid: the background, the text colour and the
// font of the cell of model row Row (the dataset's view row while no record
// is inserted) that shows Text.

#include <QColor>
#include <QFont>
#include <QString>

struct GridCellLook {
    int Row = -1;
    bool Focused = false; // the grid's current cell
    QString Text;
    QColor Background;
    QColor Foreground;
    QFont Font;
};
