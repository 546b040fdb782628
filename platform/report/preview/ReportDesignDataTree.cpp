/*
 * Fills a tree with what a report can print and lets its entries be dragged out as text. fill()
 * builds four roots: data set fields, variables, system values and aggregate functions. Entries
 * that stand for a text keep it in ReportDesignTextRole, and mimeData() later reads it from there
 * for the drag. The mime type comes from ReportDesignCanvas, so the tree and the canvas agree on
 * it.
 */
#include "ReportDesignDataTree.h"

#include "ReportDesignCanvas.h"
#include "ReportEngine.h"

#include "DataSet.h"
#include "Field.h"

#include <QMimeData>

const std::vector<ReportDesignAggregate> &ReportDesignAggregates()
{
    static const std::vector<ReportDesignAggregate> all{
        {ReportAggregateKind::Sum, "SUM", "Součet"},     {ReportAggregateKind::Count, "COUNT", "Počet"},
        {ReportAggregateKind::Avg, "AVG", "Průměr"},     {ReportAggregateKind::Min, "MIN", "Minimum"},
        {ReportAggregateKind::Max, "MAX", "Maximum"},
    };
    return all;
}

ReportDesignDataTree::ReportDesignDataTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DataTree"));
    setHeaderLabel(QStringLiteral("Data a proměnné"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

// Can be called again: clear() deletes the old items, so no pointer to an item may be kept across
// calls.
void ReportDesignDataTree::fill(const ReportDataSources &sources, const ReportVariables &variables)
{
    clear();
    // Only what puts a text into a band can be dragged.
    const auto leaf = [](QTreeWidgetItem *item, const QString &text) {
        item->setData(0, ReportDesignTextRole, text);
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    };
    // Tree items can be dragged by default, so the flag has to be taken away here.
    const auto branch = [](QTreeWidgetItem *item) {
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        return item;
    };
    auto *data = branch(new QTreeWidgetItem(this, {QStringLiteral("Data")}));
    for (const auto &[name, dataSet] : sources.all()) {
        auto *source = branch(new QTreeWidgetItem(data, {name}));
        // A source without a data set still shows its name, just with no fields under it.
        if (!dataSet)
            continue;
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const QString field = dataSet->GetFields()[i]->FieldName();
            auto *item = new QTreeWidgetItem(source, {field});
            // Source Orders with field Price gives [Orders."Price"]. Both names go into one arg()
            // call, so a "%2" inside the first name is not replaced by the second.
            leaf(item, QStringLiteral("[%1.\"%2\"]").arg(name, field));
            item->setData(0, ReportDesignDataSetRole, name);
            item->setData(0, ReportDesignFieldRole, field);
        }
    }
    auto *vars = branch(new QTreeWidgetItem(this, {QStringLiteral("Proměnné")}));
    // The order of the entries matters: a variable goes under the last category before it, or
    // directly under the root when none has come yet.
    QTreeWidgetItem *category = vars;
    for (const ReportVariables::Entry &e : variables.entries()) {
        if (e.isCategory()) {
            // The first character of a category's name is left out of its caption.
            category = branch(new QTreeWidgetItem(vars, {e.name.mid(1)}));
            continue;
        }
        leaf(new QTreeWidgetItem(category, {e.name}), QStringLiteral("[%1]").arg(e.name));
    }
    auto *system = branch(new QTreeWidgetItem(this, {QStringLiteral("Systémové")}));
    for (const char *v : {"Page", "TotalPages", "Line", "Date", "Time"})
        leaf(new QTreeWidgetItem(system, {QString::fromLatin1(v)}), QStringLiteral("[%1]").arg(QString::fromLatin1(v)));
    auto *aggregates = branch(new QTreeWidgetItem(this, {QStringLiteral("Agregační funkce")}));
    for (const ReportDesignAggregate &a : ReportDesignAggregates()) {
        // An aggregate carries its kind but no text, so it is not draggable.
        auto *item = branch(new QTreeWidgetItem(aggregates, {QString::fromUtf8(a.caption)}));
        item->setData(0, ReportDesignAggregateRole, int(a.kind));
    }
    // Opens the roots and the level below them, so the fields of each source are visible at once.
    expandToDepth(1);
}

QStringList ReportDesignDataTree::mimeTypes() const
{
    return {ReportDesignCanvas::textMimeType(), QStringLiteral("text/plain")};
}

// Only the first item with a text is dragged, even if several are passed. Null, when none has one,
// keeps the view from starting a drag.
QMimeData *ReportDesignDataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QString text;
    for (const QTreeWidgetItem *item : items)
        if (text.isEmpty())
            text = item->data(0, ReportDesignTextRole).toString();
    if (text.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(ReportDesignCanvas::textMimeType(), text.toUtf8());
    // The same text as plain text, for drop targets that don't know the canvas's own type.
    mime->setText(text);
    return mime;
}
