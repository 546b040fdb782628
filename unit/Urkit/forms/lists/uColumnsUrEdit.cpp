/*
 * Edits which columns a grid shows, applying each click at once instead of on closing. ColumnsEdit
 * cleans the grid, builds the tree, ticks the nodes from the grid's visible columns and runs the
 * window modally. ColumnChecked does the work for a click and for the remove-all command; it sees
 * the tick as it was before the click and refuses by raising. With FVytvoritSloupce columns are
 * made and deleted through the list, otherwise they are just shown or hidden in the grid.
 */
#include "uColumnsUrEdit.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "Field.h"
#include "GridColumn.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uColumnsEditMX.h"
#include "SeznGridHost.h"

#include <QMenu>
#include <QScopeGuard>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {
const QString kMaloSloupcu = QStringLiteral("Příliš málo zobrazených sloupců.");
}

TfColumnsUrEdit::TfColumnsUrEdit(ISeznGridHost *owner, DBGrid &grid, const TPristupProcedure &pristupProcedure,
                                 bool vytvoritSloupce, const TFieldDefsMXArray &fieldDefs)
    : TFormMX(owner ? owner->HostWidget() : nullptr), FDataSet(grid.GetDataSet()), FGrid(grid), FList(owner), FVytvoritSloupce(vytvoritSloupce),
      FFieldDefs(fieldDefs), FPristupProcedure(pristupProcedure)
{
    setObjectName(QStringLiteral("fColumnsUrEdit"));
    setWindowTitle(QStringLiteral("Editor"));
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *moznosti = menuBar->addMenu(QStringLiteral("Možnosti"));
    moznosti->addAction(QStringLiteral("Nastavit původní velikost"), this, Guarded([this] { NastavitPuvodniVelikost(); }));
    moznosti->addAction(QStringLiteral("Odstranit všechny pole"), this, Guarded([this] { OdstranitVsechnaPole(); }));
    layout->setMenuBar(menuBar);
    ColumnsEditMX1 = new TColumnsEditMX(this);
    ColumnsEditMX1->setObjectName(QStringLiteral("ColumnsEditMX1"));
    ColumnsEditMX1->OnClickCheck = [this](QObject *sender, QTreeWidgetItem *node) { ColumnChecked(sender, node); };
    layout->addWidget(ColumnsEditMX1, 1);
    btnZavrit = new QPushButton(QStringLiteral("&Zavřít"), this);
    btnZavrit->setObjectName(QStringLiteral("btnZavrit"));
    connect(btnZavrit, &QPushButton::clicked, this, Guarded(Guarded([this] { close(); })));
    layout->addWidget(btnZavrit, 0, Qt::AlignRight);
    resize(320, 460);
}

bool TfColumnsUrEdit::ColumnsEdit(ISeznGridHost *owner, DBGrid &grid, const TPristupProcedure &pristupProcedure,
                                  bool vytvoritSloupce, const TFieldDefsMXArray &fieldDefs,
                                  const std::function<void(TfColumnsUrEdit &)> &beforeShow)
{
    // ColumnChecked uses FList without a null test in that mode.
    MX_ASSERT_MSG(owner || !vytvoritSloupce, QStringLiteral("ColumnsEdit: the create-columns mode needs the list"));
    TfColumnsUrEdit f(owner, grid, pristupProcedure, vytvoritSloupce, fieldDefs);
    // Runs backwards because a deletion shifts the columns after it. Columns without a field name
    // or without a field in the dataset go, and with no dataset that means every column.
    for (int i = grid.ColumnCount() - 1; i >= 0; --i)
        if (grid.Column(i)->FieldName().isEmpty() || !grid.GetDataSet() ||
            !grid.GetDataSet()->FindField(grid.Column(i)->FieldName()))
            grid.DeleteColumn(i);
    f.InitTree(fieldDefs);
    f.fitWidth();
    for (QTreeWidgetItem *node : f.ColumnsEditMX1->AllNodes()) {
        const QString name = node->data(0, Qt::UserRole).toString();
        if (name.isEmpty()) continue;
        // A column the list keeps hidden (a field it needs but does not show) is not ticked.
        const int col = f.columnOf(name);
        TColumnsEditMX::SetNodeChecked(node, col >= 0 && grid.Column(col)->Visible());
    }
    // Called after the ticks are set, so the caller can still adjust the tree or the ticks before
    // the window appears.
    if (beforeShow) beforeShow(f);
    f.ShowModal();
    return f.FZmena;
}

void TfColumnsUrEdit::InitTree(const TFieldDefsMXArray &fieldDefs)
{
    ColumnsEditMX1->InitFieldDefsMX(fieldDefs, {});
}

// Measures each node as indentation times (depth + 1) plus its text, so with an indentation of 20
// a node two levels down starts at 60. The window is made wider when needed, never narrower, and
// its height stays.
void TfColumnsUrEdit::fitWidth()
{
    // As wide as the longest caption of the tree, expanded or not, within the screen.
    QTreeWidget &tree = *ColumnsEditMX1;
    int widest = 0;
    for (QTreeWidgetItem *node : ColumnsEditMX1->AllNodes()) {
        int depth = 0;
        for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent()) ++depth;
        widest = std::max(widest, (depth + 1) * tree.indentation() + tree.fontMetrics().horizontalAdvance(node->text(0)));
    }
    const int checkBox = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const QMargins m = layout()->contentsMargins();
    const int chrome = m.left() + m.right() + 2 * tree.frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int want = widest + checkBox + chrome + 16;
    if (const QScreen *s = screen()) want = std::min(want, s->availableGeometry().width() - 40);
    if (want > width()) resize(want, height());
}

int TfColumnsUrEdit::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < FGrid.ColumnCount(); ++i)
        if (FGrid.Column(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TfColumnsUrEdit::visibleColumns() const
{
    int n = 0;
    for (int i = 0; i < FGrid.ColumnCount(); ++i)
        if (FGrid.Column(i)->Visible()) ++n;
    return n;
}

void TfColumnsUrEdit::ColumnChecked(QObject *, QTreeWidgetItem *node)
{
    const QString name = node->data(0, Qt::UserRole).toString();
    if (name.isEmpty()) return;
    // The node still has its old state, so a ticked node is one about to be removed.
    const bool removing = TColumnsEditMX::GetNodeChecked(node);
    const TFieldDefMX def = FindFieldDef(name, FFieldDefs);
    if (removing && def.AlwaysVisible) RaiseError(QStringLiteral("Tento sloupec musí být vždy zobrazen"));
    // Runs before anything is changed, so if the access procedure raises, the grid, the table and
    // the tick stay as they were.
    if (!removing && FPristupProcedure && def.Pravo > 0)
        FPristupProcedure(def.Pravo, QString(), 0, 0, false, QString(), true, false);
    const int col = columnOf(name);
    const int frozen = FGrid.FrozenCols();
    if (FVytvoritSloupce) {
        TAdoMD *md = FList->AdoMd();
        if (removing) {
            // Taking a column away must leave more columns visible than are frozen, and at least
            // one in total. With 2 frozen columns, 3 visible ones refuse the removal (2 + 1 >= 3)
            // and 4 allow it. The frozen test applies just to a field that has a column.
            if ((frozen > 0 && col >= 0 && frozen + 1 >= visibleColumns()) || visibleColumns() <= 1) {
                // Abort after the message leaves through an exception, so the tick is not toggled.
                MsgBox(kMaloSloupcu, MB_ICONWARNING);
                Abort();
            }
        }
        FZmena = true;
        // The table is closed before its fields change and this code does not leave it open again,
        // since the list has to reload.
        if (md && md->Active()) md->Close();
        if (removing) {
            FList->DeleteColumn(name);
        } else {
            if (md && !md->FindField(name)) CreateFieldFromFieldDefMX(def, *md);
            // The grid binds columns to the fields of an open table: opened
            // without loading, and closed again for the list to reload.
            const bool load = md && md->LoadFromAdo();
            if (md) {
                md->SetLoadFromAdo(false);
                md->Open();
            }
            // A guard rather than plain calls, so that an exception from CreateColumn still closes
            // the table and restores the LoadFromAdo setting.
            auto close = qScopeGuard([&] {
                if (!md) return;
                md->Close();
                md->SetLoadFromAdo(load);
            });
            GridColumn *c = FList->CreateColumn(name);
            if (!c && col >= 0) c = FGrid.Column(col); // the hidden column of a field the list needs
            if (c) c->SetVisible(true);
        }
    } else if (removing) {
        if (frozen > 0 && frozen + 1 >= visibleColumns()) {
            MsgBox(kMaloSloupcu, MB_ICONWARNING);
            Abort();
        }
        if (col >= 0) FGrid.Column(col)->SetVisible(false);
    } else if (col >= 0) {
        FGrid.Column(col)->SetVisible(true);
        FGrid.SetSelectedIndex(col);
    }
}

// Resets the widths in the grid to those of the definitions; a column whose definition gives no
// width gets 64.
void TfColumnsUrEdit::NastavitPuvodniVelikost()
{
    for (int i = 0; i < FGrid.ColumnCount(); ++i) {
        GridColumn *c = FGrid.Column(i);
        const TFieldDefMX def = FindFieldDef(c->FieldName(), FFieldDefs);
        c->SetWidth(def.DisplayWidth > 0 ? def.DisplayWidth : 64);
    }
}

void TfColumnsUrEdit::OdstranitVsechnaPole()
{
    const QList<QTreeWidgetItem *> nodes = ColumnsEditMX1->AllNodes();
    // The first nodes in tree order are left alone, as many as there are frozen columns plus 3.
    // With 1 frozen column nodes 0 to 3 stay and the loop ends at node 4.
    const int stop = FGrid.FrozenCols() + 3;
    for (int i = int(nodes.size()) - 1; i >= stop; --i) {
        QTreeWidgetItem *node = nodes[i];
        // Nodes with children are skipped, and unticked ones too, because ColumnChecked would take
        // an unticked node as a request to add its column.
        if (node->childCount() > 0 || !TColumnsEditMX::GetNodeChecked(node)) continue;
        try {
            ColumnChecked(ColumnsEditMX1, node);
        } catch (const EAbort &) {
            // A refused column keeps its tick, and the loop goes on with the next node.
            continue;
        }
        // ColumnChecked does not touch the tick itself, so it is cleared here after the column is
        // gone.
        TColumnsEditMX::SetNodeChecked(node, false);
    }
}
