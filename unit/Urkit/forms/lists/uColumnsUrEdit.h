#pragma once
// The column editor of a list grid: a tree of the list's field definitions
// with check boxes, where checking shows (or adds) a column and unchecking
// hides (or removes) it. In the create-columns mode the list's in-memory
// table gains and loses real fields, and the list reloads its data after.

#include "uClassMX.h"
#include "uFormMX.h"
#include "uPravaUtils.h"

class DBGrid;
class DataSet;
class QPushButton;
class QTreeWidgetItem;
class TColumnsEditMX;
class ISeznGridHost;

class TfColumnsUrEdit : public TFormMX {
public:
    // The list (owner) must be given in the create-columns mode; True when a
    // column was added or removed there.
    static bool ColumnsEdit(ISeznGridHost *owner, DBGrid &grid, const TPristupProcedure &pristupProcedure,
                            bool vytvoritSloupce, const TFieldDefsMXArray &fieldDefs,
                            const std::function<void(TfColumnsUrEdit &)> &beforeShow = {});

    TfColumnsUrEdit(ISeznGridHost *owner, DBGrid &grid, const TPristupProcedure &pristupProcedure,
                    bool vytvoritSloupce, const TFieldDefsMXArray &fieldDefs);

    TColumnsEditMX *ColumnsEditMX1 = nullptr;
    QPushButton *btnZavrit = nullptr;

    virtual void InitTree(const TFieldDefsMXArray &fieldDefs);
    // Runs before the node toggles (its state is the one before the click); raising keeps it.
    virtual void ColumnChecked(QObject *sender, QTreeWidgetItem *node);
    // "Nastavit původní velikost".
    void NastavitPuvodniVelikost();
    // "Odstranit všechny pole".
    void OdstranitVsechnaPole();
    bool Zmena() const { return FZmena; }

private:
    int visibleColumns() const;
    int columnOf(const QString &fieldName) const;
    // Widens the editor to its longest caption.
    void fitWidth();

    bool FZmena = false;
    DataSet *FDataSet = nullptr;
    DBGrid &FGrid;
    ISeznGridHost *FList = nullptr;
    bool FVytvoritSloupce = false;
    TFieldDefsMXArray FFieldDefs;
    TPristupProcedure FPristupProcedure;
};
