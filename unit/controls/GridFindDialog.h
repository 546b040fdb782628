#pragma once
// The grid's own find dialog (Ctrl+F in a grid that has it switched on): a
// text, the column to search or all of them, how the cell must match, and
// from where; "Najít" moves the grid to the next row found and the dialog
// stays open for the next one. A text without accents also finds cells
// written with them (GridLocateText).

#include "GridLocateText.h"
#include "uFormMX.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;
class DBGrid;

// What the dialog asked last, kept by its grid for the next time.
struct TGridFindSettings {
    QStringList Texts; // the last texts, newest first
    QString FieldName; // empty: all columns
    TLocateTextMatching Matching = TLocateTextMatching::Anywhere;
    bool CaseSensitive = false;
};

class TfGridFindDlg : public TFormMX {
public:
    TfGridFindDlg(DBGrid &grid, const TGridFindSettings &settings);

    // The next row after the last one found (from the current one, or from
    // the first with "Vše"); a text not found is said in a message.
    bool Najit();
    TGridFindSettings Settings() const;

    QComboBox *cbText;
    QComboBox *cbSloupec;
    QComboBox *cbShoda;
    QComboBox *cbSmer;
    QCheckBox *chbVelikost;
    QPushButton *btnNajit;
    QPushButton *btnZavrit;

private:
    DBGrid &m_grid;
    QStringList m_texts;
};
