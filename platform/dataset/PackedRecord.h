#pragma once
// One record of a memory table's typed bulk load (MemTable::AppendPackedRecord).
// A loader that knows what each value is says so here instead of building a
// Variant per value: numbers are kept unboxed and texts as their UTF-8 bytes
// until the table first reads the record, when the values are made exactly
// as the matching Variant constructors make them. A value whose type is not
// its column's is kept as a Variant and converted when the load ends, as
// values written through AppendRecordData are.

#include "Currency.h"
#include "Variant.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <string>
#include <vector>

// A stored value before it becomes a Variant: 16 bytes, the text elsewhere.
struct PackedCell {
    // `number` indexes the chunk's boxed values.
    static constexpr uint16_t Boxed = 0xFFFF;

    uint16_t type = varNull; // the VarType the value becomes, or Boxed
    uint32_t size = 0;       // text bytes; `number` is where they start
    union {
        int64_t number = 0;
        double real;
    };

    // The Variant the cell stands for (not Boxed); texts are read from `text`.
    Variant unpack(const char *text) const
    {
        switch (type) {
        case varNull: return Variant::null();
        case varBoolean: return Variant(number != 0);
        case varDouble: return Variant(real);
        case varSingle: return Variant::fromFloat(real, varSingle);
        case varDate: return Variant::fromDateTime(real);
        case varCurrency: return Variant(Currency::fromRaw(number));
        case varUString: return Variant(QString::fromUtf8(text + number, static_cast<qsizetype>(size)));
        case varInt64: return Variant(number);
        default: return Variant::fromInteger(number, static_cast<VarTypeCode>(type));
        }
    }
};

// A value kept as a Variant in a packed record, with its column.
struct BoxedValue {
    int column;
    Variant value;
};

class PackedRecord {
public:
    void setNull(int column) { m_cells[column] = PackedCell(); }
    // An ordinal VarType (varInteger, varSmallint, varInt64...), or
    // varBoolean, which is true for any value but 0.
    void setInteger(int column, int64_t value, VarTypeCode type)
    {
        PackedCell cell;
        cell.type = type;
        cell.number = value;
        put(column, cell);
    }
    // varDouble, varSingle or varDate.
    void setFloat(int column, double value, VarTypeCode type)
    {
        PackedCell cell;
        cell.type = type;
        cell.real = value;
        put(column, cell);
    }
    void setCurrency(int column, Currency value) { setInteger(column, value.raw(), varCurrency); }
    // A text of `size` UTF-8 bytes; becomes a UnicodeString.
    void setText(int column, const char *utf8, qsizetype size);
    // Any other value.
    void setValue(int column, Variant value);

private:
    friend class MemTable;
    PackedRecord(PackedCell *cells, const VarTypeCode *targets, std::string &text,
                 std::vector<BoxedValue> &boxed)
        : m_cells(cells), m_targets(targets), m_text(&text), m_boxed(&boxed)
    {
    }
    // Stores the cell when its type is the column's, else boxes its value.
    void put(int column, const PackedCell &cell)
    {
        const VarTypeCode target = m_targets[column];
        if (target == varEmpty || cell.type == target) m_cells[column] = cell;
        else setValue(column, cell.unpack(m_text->data()));
    }

    PackedCell *m_cells;
    const VarTypeCode *m_targets; // FieldValueVarType of each column
    std::string *m_text;
    std::vector<BoxedValue> *m_boxed;
};
