/*
 * Stores texts and boxed values in shared buffers, leaving in each cell only where its value lies.
 */
#include "PackedRecord.h"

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
    // An offset, not a pointer, because append may move the buffer: after 10 bytes, a 3-byte text
    // gets number 10 and size 3.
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
