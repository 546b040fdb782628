#pragma once
// Field types as datasets see them, independent of the engine that stores them.

enum class FieldType {
    Unknown,
    String,     // single-byte text of a fixed maximum size
    WideString, // text of a fixed maximum size (Jet Text(n))
    Memo,
    WideMemo,   // long text (Jet Memo)
    SmallInt,
    Integer,
    Byte,       // 0..255 (Jet Byte)
    LargeInt,
    Boolean,    // stored -1/0
    Float,
    Currency,   // stored as a double, read back rounded to 4 decimals
    Date,
    Time,
    DateTime,   // days since 30 Dec 1899
    AutoInc,
    Blob,
    Guid,
};
