#pragma once
// Report geometry is measured in "pixels" of 1/96 inch; paper sizes and
// margins in millimetres, font sizes in points.

constexpr double ReportUnitsPerInch = 96.0;
constexpr double ReportUnitsPerMm = 96.0 / 25.4; // 3.7795...
constexpr double ReportUnitsPerPoint = 96.0 / 72.0;

inline double MmToReportUnits(double mm) { return mm * ReportUnitsPerMm; }
inline double ReportUnitsToMm(double units) { return units / ReportUnitsPerMm; }
