#pragma once
// What a program may do while a report prepares: change each band and
// object right before it prints, measure rich text, follow the rows the
// report walks.

#include "ReportTemplate.h"

#include <QString>
#include <functional>

class DataSet;

// What a hook may ask about the print in progress.
class ReportPrintState {
public:
    virtual ~ReportPrintState() = default;
    // The row of the data source's view the report stands on; -1 for an unknown source.
    virtual int currentRow(const QString &dataSet) const = 0;
    // The page being filled, from 1.
    virtual int page() const = 0;
};

struct ReportHooks {
    // Called for every band and object right before it prints, with the
    // instance that prints: its text, visibility, size or a table's contents
    // may be changed for this print. Exceptions pass through unchanged.
    std::function<void(ReportComponent &, const ReportPrintState &)> beforePrint;
    // The height rich text needs at a width; without it rich text keeps the
    // height the template gives it.
    std::function<double(const QString &rtf, double width)> richTextHeight;
    // A data band's source stands on a row of its view (from 0), before the
    // band's filter and objects read it. The engine reads rows without moving
    // the data set's cursor; a caller whose other tables follow that cursor
    // moves it here.
    std::function<void(DataSet &dataSet, int row)> rowEntered;
};
