#pragma once
// What a list's helpers (its sort, the field names of its columns, the
// column editor) ask of their list, so that they need not know the list form.

#include "uClassMX.h"

#include <QList>
#include <QString>

class GridColumn;
class QWidget;
class TAdoMD;
class TSeznGrid;

class ISeznGridHost {
public:
    virtual ~ISeznGridHost() = default;
    // The list form itself: the column editor's owner.
    virtual QWidget *HostWidget() = 0;
    virtual const TFieldDefsMXArray &FieldDefsMX() const = 0;
    // The grids that show the list's rows.
    virtual QList<TSeznGrid *> ListGrids() const = 0;
    // The in-memory table of the rows; null before it is made.
    virtual TAdoMD *AdoMd() const = 0;
    // The column of a field, made (and shown) in the main grid; null without a definition.
    virtual GridColumn *CreateColumn(const QString &fieldName) = 0;
    virtual void DeleteColumn(const QString &fieldName) = 0;
};
