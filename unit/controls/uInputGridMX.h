#pragma once
// The dialog that shows any data source in a grid: to edit its rows, to pick
// a row, or to pick a row with the rows editable. Rows marked deleted ("_del")
// are drawn grey and struck out.

#include "uFormMX.h"

#include <cstdint>

class DataSource;
class GridColumn;
class QPushButton;
class QStackedWidget;
class TDBGridMX;
class TDBNavigatorMX;
struct GridCellLook;

enum TInputGridMode : uint8_t { igmEdit, igmVyber, igmVyberEdit };

// The look of a row marked deleted: grey text struck out, nothing else.
void DeletedRowLook(GridCellLook &look);

class TfInputGridMX : public TFormMX {
public:
    explicit TfInputGridMX(QWidget *parent = nullptr);

    QWidget *PanelVyber;
    TDBNavigatorMX *Navigator;
    QStackedWidget *JvPLButtons;
    QWidget *JvSPZavrit;
    QPushButton *btnClose;
    QWidget *JvSPVyber;
    QPushButton *btnOK;
    QPushButton *btnZrusit;
    TDBGridMX *Grid;

    void GridDblClick();
    void GridGetCellParams(GridColumn &column, GridCellLook &look);
    // The navigator's insert appends a row.
    void NavigatorClickInsert();

protected:
    // Closing posts a pending edit when confirmed and cancels it otherwise;
    // a row that cannot be posted keeps the dialog open.
    void done(int r) override;
};

bool ShowInputGrid(::DataSource *ADataSource, const QString &ACaption, TInputGridMode AMode);
