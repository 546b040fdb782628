#pragma once
// Grid columns built from field definitions: ordered by OrderIndex, sized
// from the definition or the data, with title buttons and footers, each
// added column reported to the list form's column dispatcher.

#include "uClassMX.h"

class GridColumn;
class TDBGridMX;

// What the column builder tells of every column it adds; list forms supply it.
class TDispecerFieldNameBaseAbstract {
public:
    virtual ~TDispecerFieldNameBaseAbstract() = default;
    virtual void AddFieldNameCol(const QString &fieldName) = 0;
};

// A column for the dataset's field `fieldName` (which must exist), unless the
// grid has one already (null then). maxWidth > 0 caps the width.
GridColumn *AddGridColumnFromFieldDef(const TFieldDefMX &fieldDef, TDBGridMX *grid, const QString &fieldName,
                                      int &added, TDispecerFieldNameBaseAbstract *dispatcher, int maxWidth);
// Columns for the visible, labelled definitions that are not dataset-only,
// whose field exists and has no column yet; visible when visibleNames is
// empty or holds the name.
void AddGridColumnsFromFieldDefs(TDBGridMX *grid, const StringArray &visibleNames, TFieldDefsMXView fieldDefs,
                                 int &added, TDispecerFieldNameBaseAbstract *dispatcher, int maxWidth);
// The same for the definitions named (all when names is empty), visible, without width limit or dispatcher.
void AddGridColumnsByNames(TDBGridMX *grid, TFieldDefsMXView fieldDefs, const StringArray &names);
