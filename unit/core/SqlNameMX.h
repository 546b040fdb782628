#pragma once
// Table, column and index names as they reach SQL text, quoted per dialect.

#include "uClassMX.h"

#include <QString>

// A table, column or index name for SQL text: each dotted part in brackets;
// on SQL Server a "]" inside is doubled, on Jet, which has no such names, it
// is refused. A part already in brackets is kept as written.
QString SqlName(const QString &name, TTypDB typDB);
// A comma-separated column list, each column through SqlName; a trailing
// " ASC" or " DESC" of a column stays outside its brackets.
QString SqlNameList(const QString &columns, TTypDB typDB);
