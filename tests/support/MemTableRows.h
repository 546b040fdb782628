#pragma once
// A small memory table written out in a test: its columns, then its rows.

#include "Field.h"
#include "MemTable.h"
#include "Variant.h"

#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

struct MemTableColumn {
    const char *name;
    TFieldType type;
    int size = 0;
};

// Defines the columns on the closed table, opens it and appends the rows,
// each row's values in column order; the last row appended stays current.
inline void FillMemTable(MemTable &t, std::initializer_list<MemTableColumn> columns,
                         std::initializer_list<std::initializer_list<Variant>> rows)
{
    for (const MemTableColumn &c : columns) t.GetFieldDefs().add(QString::fromLatin1(c.name), c.type, c.size);
    t.Open();
    for (const auto &row : rows) {
        ASSERT_EQ(row.size(), columns.size()) << "a row needs a value for each column";
        t.Append();
        auto column = columns.begin();
        for (const Variant &value : row) t.FieldByName(QString::fromLatin1((column++)->name))->SetValue(value);
        t.Post();
    }
}
