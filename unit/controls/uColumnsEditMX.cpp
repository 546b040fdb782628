/*
 * Builds a tree of check boxes from field definitions and reads the names of the checked fields
 * back from it. InitFieldDefsMX creates the group nodes along each definition's path, hangs the
 * field nodes below them and stores each field name in its item. Names and check states are kept
 * only in the items, so the query methods walk the tree afresh on each call. Mouse presses go
 * through mousePressEvent, which toggles a box only when the press falls inside it.
 */
#include "uColumnsEditMX.h"

#include "StrUtilsMX.h"
#include "dbUtilsMX.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int FieldNameRole = Qt::UserRole;
const QString Separator = QStringLiteral(" - ");
} // namespace

TColumnsEditMX::TColumnsEditMX(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    // Items keep their whole caption: the column is as wide as the widest
    // one shown, with a scroll bar when the tree is narrower.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(NoEditTriggers);
}

QList<QTreeWidgetItem *> TColumnsEditMX::AllNodes() const
{
    QList<QTreeWidgetItem *> nodes;
    // The iterator accepts only a non-const tree; nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<TColumnsEditMX *>(this)); *it; ++it) nodes << *it;
    return nodes;
}

QTreeWidgetItem *TColumnsEditMX::findNodeByText(const QString &text) const
{
    // The search covers the whole tree, not one level, and the first match in tree order wins.
    for (QTreeWidgetItemIterator it(const_cast<TColumnsEditMX *>(this)); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

void TColumnsEditMX::InitFieldDefsMX(const TFieldDefsMXArray &fieldDefsMX, const StringArray &selectFieldNames)
{
    setUpdatesEnabled(false);
    clear();
    for (const TFieldDefMX &def : fieldDefsMX) {
        const QString label = GetFieldDefLabel(def);
        // Fields left out here get no node, so GetSelectFieldNames does not return them even when
        // selectFieldNames lists them.
        if (!def.Visible || label.isEmpty() || def.Vlastnosti.contains(fdvRtfFormat)) continue;
        QTreeWidgetItem *node;
        if (def.Group.isEmpty()) {
            node = new QTreeWidgetItem(this, {PipeToSeparator(label, Separator, true)});
        } else {
            QTreeWidgetItem *parent = nullptr;
            // For "A|B" this finds or creates A, then B below it. Splitting a non-empty path gives
            // at least one part, so parent is set after the loop.
            for (const QString &level : def.Group.split(QLatin1Char('|'))) {
                QTreeWidgetItem *found = findNodeByText(level);
                if (!found) {
                    found = parent ? new QTreeWidgetItem(parent, {level}) : new QTreeWidgetItem(this, {level});
                    found->setData(0, FieldNameRole, QString());
                }
                parent = found;
            }
            const QString group = parent->text(0);
            QString text = label;
            // A label that repeats its group loses that prefix: group "Address" and label
            // "Address|City" leave "|City". Swapping one character for another keeps the length,
            // so the offset also fits the original label.
            const QString blanked = QString(label).replace(QLatin1Char('|'), QLatin1Char(' '));
            if (blanked.startsWith(group + QLatin1Char(' ')) && blanked.length() > group.length())
                text = label.mid(group.length());
            node = new QTreeWidgetItem(parent, {PipeToSeparator(text, Separator, true)});
        }
        node->setData(0, FieldNameRole, def.FieldName);
        // The check box follows clicks on it only (mousePressEvent), never the keyboard.
        node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        // Setting a state is what gives the item a box. Group nodes get none, and onCheckBox tells
        // them apart by that.
        SetNodeChecked(node, StrArrayIndexOf(selectFieldNames, def.FieldName) >= 0);
    }
    setUpdatesEnabled(true);
}

StringArray TColumnsEditMX::GetSelectFieldNames() const
{
    StringArray names;
    for (const QTreeWidgetItem *node : AllNodes())
        if (GetNodeChecked(node)) names << node->data(0, FieldNameRole).toString();
    return names;
}

QString TColumnsEditMX::GetFieldName(int index) const
{
    const QList<QTreeWidgetItem *> nodes = AllNodes();
    return index >= 0 && index < nodes.size() ? nodes[index]->data(0, FieldNameRole).toString() : QString();
}

bool TColumnsEditMX::GetNodeChecked(const QTreeWidgetItem *node)
{
    // A group node has no check state; its invalid value converts to 0, which is Qt::Unchecked.
    return node && node->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TColumnsEditMX::SetNodeChecked(QTreeWidgetItem *node, bool value)
{
    node->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
}

bool TColumnsEditMX::SelectedPosledniNode() const
{
    const QList<QTreeWidgetItem *> nodes = AllNodes();
    const qsizetype selected = nodes.indexOf(currentItem());
    // Without a current item the index is -1.
    if (selected < 0) return false;
    if (selected >= nodes.size() - 1) return true;
    // AllNodes also lists the children of collapsed nodes. If the tree ends with a collapsed node
    // holding one child, selecting that node tests it alone and gives True, though its child has
    // the last index.
    for (qsizetype i = selected; i < nodes.size() - 1; ++i)
        if (nodes[i]->childCount() == 0 || nodes[i]->isExpanded()) return false;
    return true;
}

bool TColumnsEditMX::onCheckBox(QTreeWidgetItem *node, const QPoint &pos)
{
    if (!node || !node->data(0, Qt::CheckStateRole).isValid()) return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(node);
    // The style reserves room for a box only when this feature is set, and the rectangle asked for
    // below depends on it.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(pos);
}

void TColumnsEditMX::mousePressEvent(QMouseEvent *e)
{
    // The base class goes first, so the pressed node is already current when OnClickCheck runs.
    QTreeWidget::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    QTreeWidgetItem *node = itemAt(pos);
    if (e->button() != Qt::LeftButton || !onCheckBox(node, pos)) return;
    // The handler sees the state before the toggle. It must not rebuild the tree, because node is
    // used again afterwards.
    if (OnClickCheck) OnClickCheck(this, node);
    SetNodeChecked(node, !GetNodeChecked(node));
}
