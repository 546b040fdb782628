#pragma once
// Two typed lists: integers that can write themselves as a chunked SQL IN
// condition, and calendar dates held as copies.

#include "uClassMX.h"

#include <QList>
#include <QString>

class TIntegerList {
public:
    int Add(int value);
    void Add(const IntegerArray &pole);
    void AddIntegerArray(const IntegerArray &pole);
    int Items(int index) const { return m_items.at(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    int IndexOf(int value) const { return static_cast<int>(m_items.indexOf(value)); }
    void Delete(int index) { m_items.removeAt(index); }
    void Clear() { m_items.clear(); }
    IntegerArray AsIntegerArray() const { return m_items; }
    IntegerArray GetIntegerArray() const { return m_items; }
    // Same count and equal items at equal positions.
    bool Compare(const TIntegerList &other) const { return m_items == other.m_items; }
    // "( Prefix (1, 2) PostFix Prefix (3))" in chunks of `separation` items;
    // " (Prefix(EmptyValue))" for no items, or "" when emptyValue is empty.
    QString AsString(const QString &prefix, const QString &postFix, int separation, const QString &emptyValue) const;

private:
    IntegerArray m_items;
};

class TYMDList {
public:
    int Add(const TYMD &aymd);
    TYMD Items(int index) const { return m_items.at(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    int IndexOf(const TYMD &aymd) const;
    void Clear() { m_items.clear(); }

private:
    QList<TYMD> m_items;
};
