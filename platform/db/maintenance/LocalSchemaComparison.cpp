#include "LocalSchemaComparison.h"

#include "SqliteConnection.h"

#include <QRegularExpression>
#include <QString>
#include <vector>

namespace {

// A name as the engine compares names: ASCII letters in any case.
QString engineName(const QString &name)
{
    QString lower = name;
    for (QChar &c : lower)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return lower;
}

// What an entry is to the engine: the kind of object its statement creates
// (the entry's type is never read); else its type, as the engine reads a name.
QString entryKind(const QString &type, const QString &sql)
{
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(?:(?:TEMP|TEMPORARY)\\s+)?(?:UNIQUE\\s+)?(TABLE|INDEX|TRIGGER|VIEW)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(sql);
    return engineName(m.hasMatch() ? m.captured(1) : type);
}

// One entry of the file's schema as it is stored.
struct StoredSchemaEntry {
    // Its type as stored (a blob read as its bytes' text); `stored` holds
    // what the engine makes of it.
    QString type;
    // Its type, name, table name and statement are all stored as texts.
    bool texts = false;
};

} // namespace

LocalSchemaComparison CompareWithProgramSchema(SqliteConnection &db, const QList<SalvageSchemaItem> &program)
{
    LocalSchemaComparison result;
    std::vector<StoredSchemaEntry> asStored;
    {
        SqliteCursor items = db.queryNative(QStringLiteral(
            "SELECT CAST(type AS TEXT), CAST(name AS TEXT), CAST(tbl_name AS TEXT), rootpage, CAST(sql AS TEXT), "
            "typeof(type) = 'text' AND typeof(name) = 'text' AND typeof(tbl_name) = 'text' AND typeof(sql) = 'text' "
            "FROM main.sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid"));
        while (items.next()) {
            const QString type = items.value(0).toString();
            const qint64 root = items.value(3).toLongLong();
            result.stored.append({entryKind(type, items.value(4).toString()), items.value(1).toString(), items.value(2).toString(),
                                  items.value(4).toString(), root > 0 && root <= 0xffffffffll ? quint32(root) : 0});
            asStored.push_back({type, items.value(5).toLongLong() != 0});
        }
    }
    result.plan = PlanSalvageSchema(result.stored, program, [](const QString &) {
        // The engine read every statement of the file when it checked it.
        return true;
    });
    // A table entry the plan can neither give to a table of the program nor
    // keep as one the program does not define, or a table with more columns
    // than the program's: a later program made it, and nothing this program
    // defines can take its place.
    if (result.plan.entriesUnmatched) return result;
    const auto programItem = [&program](const QString &type, const QString &name) -> const SalvageSchemaItem * {
        for (const SalvageSchemaItem &p : program)
            if (p.type == type && p.name == name) return &p;
        return nullptr;
    };
    for (const SalvageTablePlan &t : result.plan.tables) {
        const SalvageSchemaItem *ours = programItem(QStringLiteral("table"), t.name);
        if (t.entry < 0 || !ours) continue;
        const auto theirs = ParseSalvageCreateTable(result.stored[t.entry].sql);
        const auto definition = ParseSalvageCreateTable(ours->sql);
        if (theirs && definition && SalvageNewerVersionTable(*theirs, *definition)) return result;
    }

    // Each of the program's entries beside the file's of its very name.
    std::vector<bool> matched(size_t(result.stored.size()), false);
    // A table the program does not define is the file's own, kept with its
    // indexes as the file has them.
    for (const SalvageTablePlan &t : result.plan.tables)
        if (t.fromFile && t.entry >= 0) matched[size_t(t.entry)] = true;
    QList<const SalvageSchemaItem *> missing;
    for (const SalvageSchemaItem &p : program) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < result.stored.size(); ++i)
            if (result.stored[i].name == p.name && (found < 0 || result.stored[i].type == p.type)) found = i;
        if (found < 0) {
            missing << &p;
            continue;
        }
        matched[size_t(found)] = true;
        // A table as the program makes it for this file: its definition, or
        // for an older structure version the program's definitions of the
        // columns that version had.
        QString expected = p.sql;
        if (p.type == u"table")
            for (const SalvageTablePlan &t : result.plan.tables)
                if (t.name == p.name) expected = t.sql;
        const SalvageSchemaItem &s = result.stored[found];
        const StoredSchemaEntry &stored = asStored[size_t(found)];
        if (!stored.texts || stored.type != p.type || s.table != p.table || s.sql != expected)
            result.differing.append({p.type, p.name});
    }
    // A table the file has no entry of, with its indexes and triggers, is
    // one a later structure version added; unless a table entry of the
    // file under another name may be it, its name damaged.
    bool otherTables = false;
    for (qsizetype i = 0; i < result.stored.size(); ++i)
        otherTables = otherTables || (!matched[size_t(i)] && result.stored[i].type == u"table");
    for (const SalvageSchemaItem *p : missing) {
        bool tableMissing = false;
        for (const SalvageSchemaItem *q : missing) tableMissing = tableMissing || (q->type == u"table" && q->name == p->table);
        if (otherTables || !tableMissing) result.differing.append({p->type, p->name});
    }
    result.agrees = result.differing.isEmpty();
    return result;
}
