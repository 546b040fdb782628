#pragma once
// The footer row of a list: one line under the grid that shows, under each
// column with a footer, the text the list gives it, on the background the
// list chooses, following the columns as they are resized, moved and scrolled.

#include <QColor>
#include <QWidget>
#include <functional>

class GridColumn;
class TDBGridMX;

class TSeznFooterBar : public QWidget {
public:
    explicit TSeznFooterBar(TDBGridMX *grid, QWidget *parent = nullptr);

    // The text and background of one column's footer; the text starts empty
    // and the background as the bar's colour.
    std::function<void(GridColumn &column, QColor &background, QString &text)> OnGetFooterParams;
    QColor Color;

    // The texts of every visible column, as painted.
    QString ColumnText(int column) const;
    QColor ColumnBackground(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TDBGridMX *m_grid;
};
