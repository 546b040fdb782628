#pragma once
// The data every node of an evidence tree carries (the main window's tree and
// the sub-register dialog's copy of it), kept in the node's item data so that
// any tree widget item can hold it.

#include <QString>
#include <QVariant>
#include <QtCore/qnamespace.h>

enum TTypNode { tnSkupina, tnEvidence, tnPodevidence };

struct TEvidenceData {
    int IdEvidence = 0; // 0 for a group
    TTypNode TypNode = tnSkupina;
    QString KodFiltr; // a sub-register's filter code
};

namespace evidence_node {
inline constexpr int RoleIdEvidence = Qt::UserRole;
inline constexpr int RoleTypNode = Qt::UserRole + 1;
inline constexpr int RoleKodFiltr = Qt::UserRole + 2;
} // namespace evidence_node

// Item is a QTreeWidgetItem; a template so that this layer needs no widgets.
template <class Item>
TEvidenceData EvidenceNodeData(const Item *item)
{
    TEvidenceData d;
    if (!item) return d;
    d.IdEvidence = item->data(0, evidence_node::RoleIdEvidence).toInt();
    d.TypNode = TTypNode(item->data(0, evidence_node::RoleTypNode).toInt());
    d.KodFiltr = item->data(0, evidence_node::RoleKodFiltr).toString();
    return d;
}

template <class Item>
void SetEvidenceNodeData(Item *item, const TEvidenceData &d)
{
    item->setData(0, evidence_node::RoleIdEvidence, d.IdEvidence);
    item->setData(0, evidence_node::RoleTypNode, int(d.TypNode));
    item->setData(0, evidence_node::RoleKodFiltr, d.KodFiltr);
}
