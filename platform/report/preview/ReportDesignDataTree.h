#pragma once
// The designer's tree of what a text may show: the data sources with their
// fields, the variables by category, the system values and the aggregate
// functions. A field, variable or system value is put into a band by a double
// click or by dragging it onto the band (it carries its "[...]" text).

#include "ReportExpression.h"

#include <QTreeWidget>
#include <vector>

class ReportDataSources;
class ReportVariables;

// What a tree item stands for, in its data roles.
enum ReportDesignTreeRole {
    ReportDesignTextRole = Qt::UserRole + 1, // the "[...]" text it puts into a band
    ReportDesignDataSetRole,
    ReportDesignFieldRole,
    ReportDesignAggregateRole, // a ReportAggregateKind
};

struct ReportDesignAggregate {
    ReportAggregateKind kind;
    const char *function; // "SUM"
    const char *caption;  // "Součet"
};
const std::vector<ReportDesignAggregate> &ReportDesignAggregates();

class ReportDesignDataTree : public QTreeWidget {
public:
    explicit ReportDesignDataTree(QWidget *parent = nullptr);
    void fill(const ReportDataSources &sources, const ReportVariables &variables);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};
