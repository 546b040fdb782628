/*
 * Keeps variables and category markers in one vector, where position alone decides which category
 * a variable belongs to. Lookups run from the front, ignore case and pass over category entries.
 */
#include "ReportVariables.h"

void ReportVariables::addCategory(const QString &category)
{
    // The blank put in front is what isCategory() tests. A category already present keeps its
    // place, so variables added later still go to the end, under the last category.
    const QString name = QLatin1Char(' ') + category;
    for (const Entry &e : m_entries)
        if (e.isCategory() && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return;
    m_entries.push_back({name, Variant()});
}

void ReportVariables::set(const QString &name, const Variant &value)
{
    if (name.startsWith(QLatin1Char(' '))) {
        addCategory(name.mid(1));
        return;
    }
    const int i = indexOf(name);
    if (i >= 0)
        m_entries[static_cast<size_t>(i)].value = value;
    else
        m_entries.push_back({name, value});
}

Variant ReportVariables::value(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? Variant() : m_entries[static_cast<size_t>(i)].value;
}

void ReportVariables::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_entries.erase(m_entries.begin() + i);
}

int ReportVariables::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].isCategory() && m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString ReportVariables::categoryOf(const QString &name) const
{
    // The last category passed before the variable wins: with entries " Adresa", "City", asking
    // for "city" gives "Adresa".
    QString category;
    for (const Entry &e : m_entries) {
        if (e.isCategory())
            category = e.name.mid(1);
        else if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return category;
    }
    return {};
}

void ReportVariables::merge(const ReportVariables &other)
{
    // Category entries pass through set() too, which strips their blank and hands them to
    // addCategory().
    for (const Entry &e : other.m_entries)
        set(e.name, e.value);
}
