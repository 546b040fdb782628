#pragma once
// The footer row under a grid's data: one cell per column, moving with the
// columns as the grid scrolls sideways, the frozen columns' cells pinned
// with them.

#include "DBGrid.h"

#include <QWidget>

class DBGrid::Footer : public QWidget {
public:
    explicit Footer(DBGrid &grid);
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void paintCell(QPainter &p, int column, const QRect &r);

    DBGrid &m_grid;
};
