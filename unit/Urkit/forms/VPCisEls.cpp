/*
 * Lets the user pick a code from a field's item list and writes it back to the control that asked.
 * The control decides the path: a lookup combo takes the code as its key, while a grid's editor
 * passes it to the dataset field of the selected column. Both paths share the item dataset, whose
 * current row carries the choice out of the dialog.
 */
#include "VPCisEls.h"

#include "AdoMD.h"
#include "DataSet.h"
#include "Field.h"
#include "GridColumn.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uDBGridMX.h"
#include "uInputGridMX.h"
#include "uVPZaznam.h"

#include <QLineEdit>

namespace {
// The search climbs the parents because the editor sits in the grid's viewport, not directly in
// the grid.
TDBGridMX *gridOfEditor(QWidget *editor)
{
    for (QWidget *w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *grid = dynamic_cast<TDBGridMX *>(w)) return grid;
    return nullptr;
}
} // namespace

void OpenCisEls(const TVPZaznam &vp, QWidget *sender)
{
    MX_ASSERT_MSG(sender, QStringLiteral("OpenCisEls: no control"));
    auto *els = dynamic_cast<TCustomDBEls *>(sender);
    auto *editor = els ? nullptr : dynamic_cast<QLineEdit *>(sender);
    TDBGridMX *grid = editor ? gridOfEditor(editor) : nullptr;
    if (!els && !grid) RaiseUnexpected(QStringLiteral("OpenCisEls: ") + sender->metaObject()->className());

    const Variant current = els ? els->KeyValue()
                            : editor->text().isEmpty() ? Variant::null()
                                                       : Variant(editor->text());
    DataSet *items = vp.DataSetVP();
    MX_ASSERT_MSG(items, QStringLiteral("OpenCisEls: no items of ") + vp.NazevPoleVP());
    // The result is not checked: a code missing from the items still opens the dialog.
    if (!current.isClear()) items->Locate(QStringLiteral("Kod"), current, loCaseInsensitive);
    if (!ShowInputGrid(vp.GetDataSourceVP(), vp.Nazev(), igmVyberEdit)) return;
    const Variant kod = items->FieldByName(QStringLiteral("Kod"))->Value();
    if (els) {
        els->SetKeyValue(kod);
        return;
    }
    DataSet *ds = grid->GetDataSet();
    GridColumn *column = grid->SelectedColumn();
    ::Field *field = column && ds ? ds->FindField(column->FieldName()) : nullptr;
    MX_ASSERT_MSG(field, QStringLiteral("OpenCisEls: the grid has no selected field"));
    // A field takes a value only while its dataset is in edit or insert state.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    field->SetValue(kod);
    editor->setText(kod.toString());
}
