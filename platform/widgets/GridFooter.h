#pragma once
// The footer row under a grid's data: one cell per column, moving with the
// columns as the grid scrolls sideways, the frozen columns' cells pinned
// with them.

#include <QWidget>

class GridHost;
class QPainter;

class GridFooter : public QWidget {
public:
    explicit GridFooter(GridHost &grid);
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void paintCell(QPainter &p, int column, const QRect &r);

    GridHost &m_grid;
};
