#pragma once
// Preparation: a template, its data sources and variables become pages of
// positioned items.
//
// Bands print in the template's order: the report title (before or after the
// first page header), page and column headers on every page, the data bands
// with their groups, headers, footers, children and details, the report
// summary, column and page footers at the bottom of every page; on a page
// with columns the data flows down one column after another. Objects grow
// with their text and push the objects below them down. A band that does not
// fit goes to the next page when it fits a page whole (unless it may split);
// otherwise it continues over the next pages: a stretching text breaks
// between its lines, frames and lines reaching down the band are cut, other
// objects move whole to where they fit. A kept-together group or row moves to
// the next page whole, a table continues there with its header repeated.
// Expressions that use TotalPages, and aggregates shown in a title or header
// (the totals of what follows them), make the preparation run twice.
//
// Data sources are walked by row through the dataset's view, so the caller's
// cursor, filter and sort stay as they are. Page numbers count within one
// preparation, so reports appended to one document each number from 1.
//
// Needs a QGuiApplication (text is measured with the fonts).

#include "PreparedReport.h"
#include "ReportHooks.h"
#include "ReportTemplate.h"
#include "ReportVariables.h"

#include <QStringList>
#include <utility>
#include <vector>

class DataSet;

class ReportDataSources {
public:
    // Names compare without regard to case; a later data set replaces an
    // earlier one of the same name. Field aliases ("Field=Alias") let a
    // template name a field by its alias (a display label such as "Název
    // firmy"); a name that is no alias is taken as the field's own name.
    void add(const QString &name, DataSet *dataSet, const QStringList &fieldAliases = {});
    DataSet *find(const QString &name) const;
    const std::vector<std::pair<QString, DataSet *>> &all() const { return m_sources; }
    // The field a template's name stands for in the data set: the field of the
    // alias (without regard to case), else the name itself.
    QString fieldName(const QString &dataSet, const QString &nameOrAlias) const;

private:
    std::vector<std::pair<QString, DataSet *>> m_sources;
    std::vector<QStringList> m_aliases; // parallel to m_sources
};

// Prepares the template and appends its pages to `out` (whose title becomes
// the template's name when it has none). Raises EReportError naming the
// object for an expression, data source or field that is wrong; nothing is
// appended then.
void PrepareReport(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
                   const ReportHooks &hooks, PreparedReport &out);
