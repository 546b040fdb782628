/*
 * Holds one column's settings and passes their changes to the grid. The setters store the value
 * and call changed, which tells the grid whether only the look changed or also the field shown.
 * Title and alignment fall back to the field, which is looked up in the grid's dataset at each
 * call, so nothing here outlives a change of dataset.
 */
#include "GridColumn.h"

#include "DataSet.h"
#include "Field.h"
#include "GridHost.h"

int GridColumn::Index() const
{
    return m_grid->ColumnIndex(this);
}

void GridColumn::SetIndex(int index)
{
    m_grid->MoveColumn(Index(), index);
}

void GridColumn::SetFieldName(const QString &name)
{
    if (m_fieldName == name) return;
    m_fieldName = name;
    // The only change reported as structural: the cells now show another field's values.
    changed(true);
}

Field *GridColumn::GetField() const
{
    const DataSet *ds = m_grid->GetDataSet();
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

QString GridColumn::Title() const
{
    if (!m_title.isEmpty()) return m_title;
    const Field *f = GetField();
    return f ? f->DisplayLabel() : m_fieldName;
}

void GridColumn::SetTitle(const QString &title)
{
    // An empty title brings back the field's display label.
    m_title = title;
    changed(false);
}

void GridColumn::SetWidth(int width)
{
    if (m_width == width) return;
    m_width = width;
    changed(false);
}

void GridColumn::SetVisible(bool visible)
{
    if (m_visible == visible) return;
    m_visible = visible;
    changed(false);
}

void GridColumn::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    changed(false);
}

TAlignment GridColumn::Alignment() const
{
    if (m_alignmentSet) return m_alignment;
    const Field *f = GetField();
    return f ? f->Alignment() : taLeftJustify;
}

void GridColumn::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    // A flag of its own, because left alignment is also a value that can be set and so cannot mean
    // "not set".
    m_alignmentSet = true;
    changed(false);
}

void GridColumn::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    changed(false);
}

void GridColumn::SetAutoFitColWidth(bool on)
{
    m_autoFit = on;
    changed(false);
}

void GridColumn::SetTitleSortMarker(::SortMarker marker)
{
    m_sortMarker = marker;
    changed(false);
}

void GridColumn::changed(bool structure)
{
    m_grid->ColumnChanged(structure);
}

QString GridColumn::PickText(const Variant &value) const
{
    const QString text = value.toString();
    if (KeyList.isEmpty()) return text;
    const qsizetype i = KeyList.indexOf(text);
    // With keys 1, 2 and lines Yes, No, the value 2 is found at index 1 and shows No. A key
    // without a line at its index shows the value's text.
    return i >= 0 && i < PickList.size() ? PickList[i] : text;
}

Qt::Alignment AlignmentToQt(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool GridColumn::ClickEditButton(int index)
{
    // An index out of range or a button without a handler counts as handled.
    if (index < 0 || index >= int(EditButtons.size()) || !EditButtons[size_t(index)].OnClick) return true;
    bool handled = true;
    // A copy: the handler may change the column's buttons.
    const std::function<void(bool &)> onClick = EditButtons[size_t(index)].OnClick;
    onClick(handled);
    return handled;
}
