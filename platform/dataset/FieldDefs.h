#pragma once
// The column definitions of a dataset: what a provider delivers or a memory
// table stores. Default fields are created from them when a dataset opens
// without fields of its own.

#include "FieldTypes.h"

#include <QString>
#include <vector>

struct FieldDef {
    QString name;
    TFieldType dataType = ftUnknown;
    int size = 0;
    bool required = false;
    int precision = 0;
};

class FieldDefs {
public:
    FieldDef &add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void clear() { m_defs.clear(); }
    int count() const { return static_cast<int>(m_defs.size()); }
    bool isEmpty() const { return m_defs.empty(); }
    const FieldDef &operator[](int index) const { return m_defs.at(static_cast<size_t>(index)); }
    FieldDef &operator[](int index) { return m_defs.at(static_cast<size_t>(index)); }
    // Case-insensitive; -1 when none.
    int indexOf(const QString &name) const;
    const FieldDef *find(const QString &name) const;
    void remove(int index) { m_defs.erase(m_defs.begin() + index); }

    auto begin() const { return m_defs.begin(); }
    auto end() const { return m_defs.end(); }

private:
    std::vector<FieldDef> m_defs;
};
