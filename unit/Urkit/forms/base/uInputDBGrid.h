#pragma once
// The pick-a-row dialog: rows of an in-memory table in a grid, OK or
// Cancel. The caller defines the columns (AddField), fills the table and
// reads the current row, or the edited rows, after OK.

#include "DataSource.h"
#include "MemTable.h"
#include "uFormMX.h"

class QPushButton;
class TDBGridMX;

class TfInputDBGrid : public TFormMX {
public:
    explicit TfInputDBGrid(QWidget *parent = nullptr);
    ~TfInputDBGrid() override;

    MemTable md1;
    DataSource DSmd1;
    TDBGridMX *DBGridMX1;
    QWidget *Panel1;
    QPushButton *btnOK;
    QPushButton *BitBtn1;

    // Enter in the grid confirms like OK (otherwise the grid keeps it; Enter
    // on the dialog's other controls confirms).
    bool FKeyEnterClose = false;

    // Closes the table and adds a field of the type and size (width) with
    // its label and visibility; a display width above 0 (characters) sizes its column.
    Field *AddField(const QString &fieldName, const QString &displayLabel, int displayWidth, bool visible, int width,
                    TFieldType fieldType);
    // A fixed size, no editing, whole rows selected, columns fitted to the grid.
    void SetListBoxStyle(int width, int height);
    // Shows the dialog modally (through the dialog service); True after OK.
    bool Execute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();
    void ensureColumns();
};
