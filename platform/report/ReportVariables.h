#pragma once
// The variables a report is prepared with: typed values (text, number, date,
// money, Boolean) in an ordered list, grouped by categories. A category is an
// entry whose name is the category's name preceded by one blank (" Adresa");
// the variables after it belong to it. Values are data, never expression
// source: a name with an apostrophe prints as it is and cannot change what a
// template's expression does.
//
// Names compare without regard to case.

#include "Variant.h"

#include <QString>
#include <vector>

class ReportVariables {
public:
    struct Entry {
        QString name;     // a category's name starts with one blank
        Variant value;    // Empty for a category
        bool isCategory() const { return name.startsWith(QLatin1Char(' ')); }
    };

    // Starts a category (the name without the leading blank); later variables belong to it.
    void addCategory(const QString &category);
    // Adds a variable at the end, or replaces the value of an existing one
    // where it stands. A name with a leading blank adds a category instead.
    void set(const QString &name, const Variant &value);
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    // Empty when there is no such variable.
    Variant value(const QString &name) const;
    void remove(const QString &name);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }

    // -1 when none; categories are not found by this.
    int indexOf(const QString &name) const;
    const std::vector<Entry> &entries() const { return m_entries; }
    // The category a variable belongs to (without the blank), empty when it stands before any.
    QString categoryOf(const QString &name) const;

    // Adds every entry of `other`, replacing values of variables already present.
    void merge(const ReportVariables &other);

private:
    std::vector<Entry> m_entries;
};
