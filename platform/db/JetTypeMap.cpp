/*
 * Turns a Jet column type word into the type a SQLite table is declared with, plus flags and a
 * default, and turns a declared type back into a field type. Both directions are lookups by name
 * that ignore case and keep no state between calls. An unknown Jet word throws, while an unknown
 * declared type yields ftUnknown. The two are not exact inverses: a counter is declared INTEGER
 * and reads back as ftInteger, with nothing left to tell it was one.
 */
#include "JetTypeMap.h"

#include "SqliteError.h"

#include <QRegularExpression>

namespace {
bool in(const QString &word, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (word.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}
} // namespace

JetColumnType MapJetColumnType(const QString &name, const QString &args)
{
    JetColumnType t;
    const QString a = args.trimmed();
    if (in(name, {"varchar", "text", "char", "character", "string", "alphanumeric", "nvarchar", "nchar", "varying"})) {
        bool ok = true;
        // No argument means 255 characters. Otherwise the whole argument must be one positive
        // number: "20" passes, while "0" and "10,2" throw.
        const int size = a.isEmpty() ? 255 : a.toInt(&ok);
        if (!ok || size <= 0) throw EJetUnsupported(QStringLiteral("text size \"%1\"").arg(args));
        // Of the words in this branch only nvarchar and nchar begin with n, so the first letter is
        // enough.
        const bool national = name.startsWith(u'n', Qt::CaseInsensitive);
        t.declared = QStringLiteral("%1(%2)").arg(national ? u"NVARCHAR" : u"VARCHAR").arg(size);
        t.isText = true;
        t.defaultValue = QStringLiteral("''");
    } else if (in(name, {"memo", "longtext", "longchar", "note"})) {
        t.declared = QStringLiteral("LONGTEXT");
        t.isText = true;
        t.defaultValue = QStringLiteral("''");
    } else if (in(name, {"smallint", "short", "integer2"})) {
        t.declared = QStringLiteral("SMALLINT");
    } else if (in(name, {"integer", "int", "long", "integer4"})) {
        t.declared = QStringLiteral("INTEGER");
    } else if (in(name, {"byte", "tinyint", "integer1"})) {
        t.declared = QStringLiteral("TINYINT");
    } else if (in(name, {"bigint"})) {
        t.declared = QStringLiteral("BIGINT");
    } else if (in(name, {"bit", "yesno", "logical", "logical1", "boolean"})) {
        t.declared = QStringLiteral("BIT");
        t.isBoolean = true;
    } else if (in(name, {"double", "float", "float8", "ieeedouble", "number", "numeric", "decimal", "dec"})) {
        // Arguments count for text types only: DECIMAL(10,2) is accepted and becomes a plain
        // DOUBLE.
        t.declared = QStringLiteral("DOUBLE");
    } else if (in(name, {"single", "real", "float4", "ieeesingle"})) {
        t.declared = QStringLiteral("REAL");
    } else if (in(name, {"currency", "money"})) {
        t.declared = QStringLiteral("CURRENCY");
    } else if (in(name, {"datetime", "date", "time", "timestamp"})) {
        t.declared = QStringLiteral("DATETIME");
    } else if (in(name, {"counter", "autoincrement", "identity"})) {
        // SQLite makes a column an alias of the rowid only when the type of the primary key is
        // spelled exactly INTEGER.
        t.declared = QStringLiteral("INTEGER");
        t.autoIncrement = true;
    } else if (in(name, {"longbinary", "oleobject", "general", "image", "binary", "varbinary"})) {
        t.declared = QStringLiteral("BLOB");
    } else if (in(name, {"guid", "uniqueidentifier"})) {
        t.declared = QStringLiteral("GUID");
    } else {
        throw EJetUnsupported(QStringLiteral("column type \"%1\"").arg(name));
    }
    // Text types already hold '' here, so this reaches the numeric, boolean and date types. Blobs,
    // GUIDs and counters keep no default.
    if (t.defaultValue.isEmpty() && t.declared != u"BLOB" && t.declared != u"GUID" && !t.autoIncrement)
        t.defaultValue = QStringLiteral("0");
    return t;
}

TFieldType FieldTypeOfDeclaredType(const QString &declared, int *size)
{
    // Splits VARCHAR(15) into the word and 15; a scale, as in (10,2), is matched but not captured.
    // A word containing digits does not match.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    if (size) *size = 0;
    const auto m = re.match(declared);
    if (!m.hasMatch()) return ftUnknown;
    const QString base = m.captured(1).toUpper();
    // Without a length the capture is empty and n is 0, so a bare VARCHAR reports size 0.
    const int n = m.captured(2).toInt();
    if (base == u"VARCHAR" || base == u"NVARCHAR" || base == u"CHAR" || base == u"NCHAR") {
        if (size) *size = n;
        return ftWideString;
    }
    struct Entry {
        const char *name;
        TFieldType type;
    };
    static const Entry kMap[] = {
        {"LONGTEXT", ftWideMemo}, {"TEXT", ftWideMemo},      {"SMALLINT", ftSmallint},
        {"INTEGER", ftInteger},   {"INT", ftInteger},        {"TINYINT", ftWord},
        {"BIGINT", ftLargeint},   {"BIT", ftBoolean},        {"DOUBLE", ftFloat},
        {"FLOAT", ftFloat},       {"REAL", ftFloat},         {"CURRENCY", ftCurrency},
        {"DATETIME", ftDateTime}, {"DATE", ftDate},          {"TIME", ftTime},
        {"BLOB", ftBlob},         {"GUID", ftGuid},
    };
    for (const Entry &e : kMap)
        if (base == QLatin1String(e.name)) return e.type;
    return ftUnknown;
}
