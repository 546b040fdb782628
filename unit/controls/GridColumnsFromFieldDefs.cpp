/*
 * Turns field definitions into columns of a grid, checked against the grid's dataset.
 * AddGridColumnFromFieldDef builds one column with its place, width and footer; the two plural
 * functions filter the definitions and call it for each one that passes. The column tags hold
 * OrderIndex and decide where later columns go, so changing a tag elsewhere changes the next
 * insertion. The caller's `added` counter is raised, not reset.
 */
#include "GridColumnsFromFieldDefs.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Exception.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDBGridMX.h"

#include <algorithm>
#include <vector>

GridColumn *AddGridColumnFromFieldDef(const TFieldDefMX &fieldDef, TDBGridMX *grid, const QString &fieldName,
                                      int &added, TDispecerFieldNameBaseAbstract *dispatcher, int maxWidth)
{
    DataSet *ds = grid->GetDataSet();
    MX_ASSERT_MSG(ds && ds->FindField(fieldName),
                  QStringLiteral("FieldName: %1 (unit\\AppUtilsMX, line 1353)").arg(fieldName));
    // A column already there is left as it is: nothing is counted and the dispatcher is not told.
    if (grid->GetFieldColumn(fieldName)) return nullptr;

    // Columns stay ordered by OrderIndex, kept in their tags.
    int position = grid->ColumnCount();
    // The first column with a greater tag marks the place, so equal indexes keep the order they
    // were added in: with tags 10, 20 and 30, a new index of 20 goes in at position 2.
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->Column(i)->Tag() > fieldDef.OrderIndex) {
            position = i;
            break;
        }
    GridColumn *column;
    {
        const DBGridLayoutBatch batch(*grid);
        column = grid->InsertColumn(position);
        column->SetTag(fieldDef.OrderIndex);
        ++added;
        column->SetFieldName(fieldName);
        column->SetVisible(true);
        if (fieldDef.Vlastnosti.contains(fdvFixedWidth)) column->SetAutoFitColWidth(false);

        // Without a DisplayWidth the data is measured only in dsBrowse; in another state the
        // column keeps the width it has here, subject to the cap below.
        int width = column->Width();
        // A definition's width never cuts its title.
        if (fieldDef.DisplayWidth > 0) width = std::max(ScaleByDPI(fieldDef.DisplayWidth), grid->TitleWidth(*column));
        else if (ds->State() == dsBrowse)
            width = std::max({ScaleByDPI(grid->DataWidth(*column) + 5), grid->TitleWidth(*column), ScaleByDPI(35)});
        // The cap comes last and so wins over the title: a width of 120 with maxWidth 100 gives
        // 100. maxWidth is compared as given, without ScaleByDPI.
        if (maxWidth > 0) width = std::min(width, maxWidth);
        column->SetWidth(width);

        column->TitleButton = true;
        column->EndEllipsis = true;
        switch (fieldDef.CalcTotal) {
        case ctSum: column->FooterValue = FooterValueType::Sum; break;
        case ctCount: column->FooterValue = FooterValueType::Count; break;
        case ctAvg: column->FooterValue = FooterValueType::Avg; break;
        case ctMin:
        case ctMax: column->FooterFieldName = fieldName; break;
        case ctNull: break;
        default: RaiseUnexpected();
        }
    }
    if (dispatcher) dispatcher->AddFieldNameCol(fieldName);
    return column;
}

void AddGridColumnsFromFieldDefs(TDBGridMX *grid, const StringArray &visibleNames, TFieldDefsMXView fieldDefs,
                                 int &added, TDispecerFieldNameBaseAbstract *dispatcher, int maxWidth)
{
    const DataSet *ds = grid->GetDataSet();
    std::vector<GridColumn *> columns;
    {
        const DBGridLayoutBatch batch(*grid);
        for (const TFieldDefMX &def : fieldDefs) {
            // These checks must stay ahead of the call: AddGridColumnFromFieldDef asserts that the
            // field exists and returns null for a column already there, and its result is used
            // below without a null test. A second definition of the same field is skipped here
            // too.
            if (!def.Visible || def.DisplayLabel.isEmpty() || def.JenDS || !ds || !ds->FindField(def.FieldName) ||
                grid->GetFieldColumn(def.FieldName))
                continue;
            GridColumn *column = AddGridColumnFromFieldDef(def, grid, def.FieldName, added, dispatcher, maxWidth);
            // A name missing from visibleNames only hides the column; it is still created, counted
            // and reported to the dispatcher.
            column->SetVisible(visibleNames.isEmpty() || StrArrayIndexOf(visibleNames, def.FieldName) >= 0);
            columns.push_back(column);
        }
    }
    // The header's height (and with it the sort marker's room) is known once
    // every title is in: a column made before a taller title came is widened.
    const DBGridLayoutBatch batch(*grid);
    for (GridColumn *column : columns) {
        // A column of 80 whose title now needs 95 becomes 95, or 90 when maxWidth is 90.
        int width = std::max(column->Width(), grid->TitleWidth(*column));
        if (maxWidth > 0) width = std::min(width, maxWidth);
        if (width != column->Width()) column->SetWidth(width);
    }
}

void AddGridColumnsByNames(TDBGridMX *grid, TFieldDefsMXView fieldDefs, const StringArray &names)
{
    const DataSet *ds = grid->GetDataSet();
    // The builder needs a counter, but this function does not hand the count back.
    int added = 0;
    const DBGridLayoutBatch batch(*grid);
    for (const TFieldDefMX &def : fieldDefs) {
        if (!names.isEmpty() && StrArrayIndexOf(names, def.FieldName) < 0) continue;
        if (!def.Visible || def.DisplayLabel.isEmpty() || def.JenDS || !ds || !ds->FindField(def.FieldName) ||
            grid->GetFieldColumn(def.FieldName))
            continue;
        AddGridColumnFromFieldDef(def, grid, def.FieldName, added, nullptr, 0);
    }
}
