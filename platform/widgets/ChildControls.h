#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Qt's findChild and findChildren test a child against T's meta-object. Our
// controls have none of their own (no Q_OBJECT), so Qt would test against
// their nearest Qt base instead, match every QLineEdit as a DBEdit, and hand
// it out cast to a type it is not. These search every QObject and keep those
// whose dynamic type is T; order and options are Qt's.

// Every child (or only the direct ones) of the given name, any name when
// empty, whose dynamic type is T; depth first, as findChildren.
template <class T>
QList<T *> FindChildControls(const QObject &parent, const QString &name = QString(),
                             Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    QList<T *> found;
    for (QObject *child : parent.findChildren<QObject *>(name, options))
        if (auto *control = dynamic_cast<T *>(child)) found.append(control);
    return found;
}

// The first such child, looked for as findChild does: the direct children
// first, then each child's own children in turn.
template <class T>
T *FindChildControl(const QObject &parent, const QString &name = QString(),
                    Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    const QObjectList &children = parent.children();
    for (QObject *child : children)
        if (name.isNull() || child->objectName() == name)
            if (auto *control = dynamic_cast<T *>(child)) return control;
    if (options & Qt::FindChildrenRecursively)
        for (QObject *child : children)
            if (T *control = FindChildControl<T>(*child, name, options)) return control;
    return nullptr;
}
