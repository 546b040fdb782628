/*
 * Keeps column definitions in the order they were added and finds them by a linear scan of their
 * names.
 */
#include "FieldDefs.h"

#include "DatabaseError.h"

FieldDef &FieldDefs::add(const QString &name, TFieldType type, int size, bool required)
{
    if (indexOf(name) >= 0) DatabaseErrorFmt(DbText::DuplicateFieldName, {name});
    FieldDef def;
    def.name = name;
    def.dataType = type;
    def.size = size;
    def.required = required;
    m_defs.push_back(def);
    // The caller may set precision through this reference, but the next add can reallocate the
    // vector and leave it dangling.
    return m_defs.back();
}

int FieldDefs::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

const FieldDef *FieldDefs::find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_defs[static_cast<size_t>(i)];
}
