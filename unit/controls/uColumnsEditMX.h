#pragma once
// The column chooser: a tree with check boxes built from field definitions,
// grouped by the definitions' group paths ("|" between levels), which
// returns the names of the checked fields. Field nodes keep their field name;
// group nodes keep none and have no check box. A click on a check box
// toggles it; the keyboard does not.

#include "uClassMX.h"

#include <QTreeWidget>
#include <functional>

class TColumnsEditMX : public QTreeWidget {
public:
    using TClickCheck = std::function<void(QObject *sender, QTreeWidgetItem *node)>;

    explicit TColumnsEditMX(QWidget *parent = nullptr);

    void InitFieldDefsMX(const TFieldDefsMXArray &fieldDefsMX, const StringArray &selectFieldNames);
    // Checked field names in tree order (parents before children).
    StringArray GetSelectFieldNames() const;
    // The field name of the node at that tree-order index; empty for a group node.
    QString GetFieldName(int index) const;
    static bool GetNodeChecked(const QTreeWidgetItem *node);
    static void SetNodeChecked(QTreeWidgetItem *node, bool value);
    // The selected node is the last one, or it and every node after it but
    // the last are collapsed nodes with children: Down leaves the tree.
    bool SelectedPosledniNode() const;
    // Nodes in tree order.
    QList<QTreeWidgetItem *> AllNodes() const;

    bool ReadOnly = false;
    TClickCheck OnClickCheck;

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QTreeWidgetItem *findNodeByText(const QString &text) const;
    bool onCheckBox(QTreeWidgetItem *node, const QPoint &pos);
};
