/*
 * Stores the fields in a vector and keeps each field's m_index equal to its position there, both
 * when one is appended and when one is removed.
 */
#include "Fields.h"

#include "Field.h"

Fields::Fields() = default;
Fields::~Fields() = default;

int Fields::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Field *Fields::FindField(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_fields[static_cast<size_t>(i)].get();
}

Field *Fields::add(std::unique_ptr<Field> field)
{
    field->m_index = Count();
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

void Fields::remove(Field *field)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].get() == field) {
            // Erasing destroys the field, so the caller's pointer dangles afterwards.
            m_fields.erase(m_fields.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // Later fields have moved down: after removing index 1 of 0, 1, 2, the old 2 becomes 1.
    for (size_t i = 0; i < m_fields.size(); ++i) m_fields[i]->m_index = static_cast<int>(i);
}

void Fields::clear()
{
    m_fields.clear();
}
