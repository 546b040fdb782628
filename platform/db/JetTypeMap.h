#pragma once
// Column types: Jet DDL type names to the declared types the local files use,
// and declared types back to field types. Declared types are chosen for their
// SQLite affinity: MEMO or LONGBINARY would get NUMERIC affinity and turn the
// text '0012' into the number 12.

#include "FieldTypes.h"

#include <QString>

// The collation every text column is declared with.
inline constexpr const char kJetCollation[] = "JETCI";

struct JetColumnType {
    QString declared;      // e.g. "VARCHAR(15)", "LONGTEXT", "INTEGER"
    bool isText = false;   // gets COLLATE JETCI
    bool autoIncrement = false;
    bool isBoolean = false;
    QString defaultValue;  // the literal a NOT NULL column added later defaults to; empty for none
};

// `name` is the Jet type word ("VarChar", "COUNTER", "memo", ...), `args` the
// text between its parentheses, empty when there were none. Throws
// EJetUnsupported for a type it does not know.
JetColumnType MapJetColumnType(const QString &name, const QString &args);

// The field type of a declared column type; `size` receives n of VARCHAR(n), else 0.
TFieldType FieldTypeOfDeclaredType(const QString &declared, int *size = nullptr);
