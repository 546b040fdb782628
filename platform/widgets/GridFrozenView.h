#pragma once
// The frozen columns of a grid: a view of the same rows and selection laid
// over the grid's left edge, showing only the first FrozenCols columns, so
// that they stay on screen while the grid scrolls sideways. It scrolls up
// and down with the grid and hands clicks and the focus to the grid.

#include <QTableView>

class GridHost;

class GridFrozenView : public QTableView {
public:
    explicit GridFrozenView(GridHost &grid);
    // Takes the grid's columns, widths, row height and header height.
    void Sync();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    GridHost &m_grid;
};
