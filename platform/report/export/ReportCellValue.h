#pragma once
// The typed value of an exported cell: a number or date where the item
// printed one (its value typed, its text showing it), text otherwise. Number
// formats follow the printed text, so a spreadsheet shows what the report
// printed: its decimals, thousands separators and any text around the number.

#include "ReportGrid.h"

#include "DateTime.h"

struct ReportCellValue {
    enum Kind { Text, Number, Date, Boolean };
    Kind kind = Text;
    double number = 0;   // Number
    TDateTime date = 0;  // Date
    bool hasTime = false;
    bool boolean = false;
    int decimals = 0;
    bool grouping = false;
    QString prefix, suffix; // text printed around the number

    // An Excel number format ("#,##0.00", "d.m.yyyy", "0\" kWh\""); empty for text.
    QString excelFormat() const;
};

ReportCellValue ClassifyReportCell(const ReportGridCell &cell);
