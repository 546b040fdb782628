/*
 * Lets callers look fields up by position or name, while adding, removing and clearing are private
 * and open to DataSet as a friend.
 */
#pragma once
// The fields of a dataset in column order; owns them. Names compare
// case-insensitively.

#include <QString>
#include <memory>
#include <vector>

class Field;

class Fields {
public:
    // Defined in Fields.cpp, where Field is complete: unique_ptr cannot delete an incomplete type.
    Fields();
    ~Fields();
    Fields(const Fields &) = delete;
    Fields &operator=(const Fields &) = delete;

    int Count() const { return static_cast<int>(m_fields.size()); }
    // at() throws std::out_of_range for a bad index, negative ones included, since the cast makes
    // them huge.
    Field *operator[](int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
    Field *FieldByNumber(int index) const { return (*this)[index]; }
    // nullptr when none.
    Field *FindField(const QString &name) const;
    int IndexOf(const QString &name) const;

    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }

private:
    friend class DataSet;
    Field *add(std::unique_ptr<Field> field);
    void remove(Field *field);
    void clear();

    std::vector<std::unique_ptr<Field>> m_fields;
};
