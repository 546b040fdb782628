#include "PackedRecord.h"

Variant PackedCell::unpack(const char *text) const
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

void PackedRecord::put(int column, const PackedCell &cell)
{
    const VarTypeCode target = m_targets[column];
    if (target == varEmpty || cell.type == target) m_cells[column] = cell;
    else setValue(column, cell.unpack(m_text->data()));
}

void PackedRecord::setNull(int column) { m_cells[column] = PackedCell(); }

void PackedRecord::setInteger(int column, int64_t value, VarTypeCode type)
{
    PackedCell cell;
    cell.type = type;
    cell.number = value;
    put(column, cell);
}

void PackedRecord::setFloat(int column, double value, VarTypeCode type)
{
    PackedCell cell;
    cell.type = type;
    cell.real = value;
    put(column, cell);
}

void PackedRecord::setCurrency(int column, Currency value) { setInteger(column, value.raw(), varCurrency); }

void PackedRecord::setText(int column, const char *utf8, qsizetype size)
{
    const VarTypeCode target = m_targets[column];
    if ((target != varEmpty && target != varUString) || static_cast<size_t>(size) > UINT32_MAX) {
        setValue(column, Variant(QString::fromUtf8(utf8, size)));
        return;
    }
    PackedCell cell;
    cell.type = varUString;
    cell.size = static_cast<uint32_t>(size);
    cell.number = static_cast<int64_t>(m_text->size());
    m_text->append(utf8, static_cast<size_t>(size));
    m_cells[column] = cell;
}

void PackedRecord::setValue(int column, Variant value)
{
    if (value.isNull()) {
        setNull(column);
        return;
    }
    PackedCell cell;
    cell.type = PackedCell::Boxed;
    cell.number = static_cast<int64_t>(m_boxed->size());
    m_boxed->push_back({column, std::move(value)});
    m_cells[column] = cell;
}
