#include "LocalSchemaComparison.h"

#include "LocalSchemaReading.h"
#include "SqliteConnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QString>

#include <tuple>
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

bool isInternal(const QString &name) { return engineName(name).startsWith(QLatin1String("sqlite_")); }

// Names a flipped bit or two could have made of each other: as long, one
// or two characters other (in any case).
bool nearName(const QString &a, const QString &b)
{
    if (a.size() != b.size()) return false;
    int other = 0;
    for (qsizetype i = 0; i < a.size(); ++i) other += engineName(a.at(i)) != engineName(b.at(i));
    return other > 0 && other <= 2;
}

// The engine's reading of an entry among the entries of its schema (an
// index is read with its table's statement).
const LocalEntryReading &readingOf(LocalSchemaReader &reader, const SalvageSchemaItem &entry,
                                   const QList<SalvageSchemaItem> &schema)
{
    // The engine makes its own tables; their statements are compared as written.
    if (isInternal(entry.name)) return reader.read(QStringLiteral("statement"), entry.sql);
    QString tableSql;
    if (entry.type == u"index")
        for (const SalvageSchemaItem &t : schema)
            if (t.type == u"table" && engineName(t.name) == engineName(entry.table)) tableSql = t.sql;
    return reader.read(entry.type, entry.sql, tableSql);
}

// The names of the columns of each of the program's tables in any of its
// versions, by the table's name (lower case).
using ProgramColumns = QHash<QString, QSet<QString>>;

// Whether a file's table is the program's with columns the user added
// (columns of no name any version's table has, none in the place of a
// program's column whose name a flipped bit changed) or a NOT NULL the
// salvage left off; `added` counts the added columns.
bool sameTable(const LocalEntryReading &file, const LocalEntryReading &program, const QSet<QString> &known, int &addedColumns)
{
    if (!file.read || !program.read || file.name != program.name) return false;
    QSet<QString> programNames, fileNames;
    for (const LocalColumnReading &c : program.columns) programNames.insert(engineName(c.name));
    for (const LocalColumnReading &c : file.columns) fileNames.insert(engineName(c.name));
    QSet<QString> added;
    std::vector<const LocalColumnReading *> ours;
    const auto counted = qScopeGuard([&] { addedColumns = int(added.size()); });
    for (const LocalColumnReading &c : file.columns) {
        if (programNames.contains(engineName(c.name))) {
            ours.push_back(&c);
            continue;
        }
        if (known.contains(engineName(c.name))) return false;
        for (const LocalColumnReading &p : program.columns)
            if (!fileNames.contains(engineName(p.name)) && nearName(c.name, p.name)) return false;
        added.insert(engineName(c.name));
    }
    if (ours.size() != program.columns.size()) return false;
    // A NOT NULL the salvage left off, as the file's rows hold NULL there, is the program's too.
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i]->name != program.columns[i].name ||
            (ours[i]->reading != program.columns[i].reading && ours[i]->reading != program.columns[i].nullableReading))
            return false;
    std::vector<LocalEntryReading::Item> rest;
    for (const LocalEntryReading::Item &item : file.rest)
        if (std::none_of(item.columns.begin(), item.columns.end(), [&added](const QString &c) { return added.contains(c); }))
            rest.push_back(item);
    return rest == program.rest;
}

// How many columns of a table that is not the program's differ from it:
// the program's no column of the file reads as, and the file's of other names.
int columnsOtherwise(const LocalEntryReading &file, const LocalEntryReading &program)
{
    int other = 0;
    for (const LocalColumnReading &p : program.columns)
        other += std::none_of(file.columns.begin(), file.columns.end(), [&p](const LocalColumnReading &c) {
            return c.name == p.name && c.reading == p.reading;
        });
    for (const LocalColumnReading &c : file.columns)
        other += std::none_of(program.columns.begin(), program.columns.end(),
                              [&c](const LocalColumnReading &p) { return engineName(c.name) == engineName(p.name); });
    return other;
}

bool sameReading(const LocalEntryReading &file, const LocalEntryReading &program)
{
    return file.read && program.read && file.name == program.name && file.rest == program.rest;
}

// How far a file's schema is from one of the program's: its entries the
// file defines otherwise, then by how many columns, then what the user added.
struct Distance {
    int differences = 0;
    int otherColumns = 0;
    int additions = 0;
    bool operator<(const Distance &o) const
    {
        return std::tie(differences, otherColumns, additions) < std::tie(o.differences, o.otherColumns, o.additions);
    }
    QList<LocalSchemaEntry> differing;
    QList<SalvageSchemaItem> own;
};

Distance distance(const QList<LocalStoredEntry> &file, const QList<SalvageSchemaItem> &fileItems,
                  const LocalProgramSchema &program, const QSet<QString> &programNames, const ProgramColumns &columns,
                  LocalSchemaReader &reader)
{
    Distance d;
    std::vector<bool> used(size_t(file.size()), false);
    QList<const SalvageSchemaItem *> differ;
    QSet<QString> names;
    for (const SalvageSchemaItem &p : program.entries) {
        names.insert(engineName(p.name));
        qsizetype found = -1;
        for (qsizetype i = 0; i < file.size(); ++i)
            if (file[i].item.name == p.name && (found < 0 || file[i].item.type == p.type)) found = i;
        if (found < 0) {
            differ << &p;
            continue;
        }
        used[size_t(found)] = true;
        const LocalStoredEntry &f = file[found];
        bool same = f.texts && f.storedType == p.type && f.item.type == p.type && f.item.table == p.table;
        if (same) {
            const LocalEntryReading &theirs = readingOf(reader, f.item, fileItems);
            const LocalEntryReading &ours = readingOf(reader, p, program.entries);
            int added = 0;
            same = p.type == u"table" && !isInternal(p.name)
                       ? sameTable(theirs, ours, columns.value(engineName(p.name)), added)
                       : sameReading(theirs, ours);
            d.additions += added;
            if (!same && p.type == u"table") d.otherColumns += columnsOtherwise(theirs, ours);

        }
        if (!same) differ << &p;
    }
    for (const SalvageSchemaItem *p : differ) d.differing.append({p->type, p->name});
    d.differences = int(differ.size());
    // What the file holds besides: another version's entry is a
    // difference, a program's entry whose name a flipped bit changed is
    // counted already; the rest the user added.
    QSet<QString> ownTables;
    QList<const SalvageSchemaItem *> own;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (used[size_t(i)]) continue;
        const SalvageSchemaItem &f = file[i].item;
        const QString name = engineName(f.name);
        if (names.contains(name)) continue;
        if (programNames.contains(name)) {
            ++d.differences;
            continue;
        }
        const bool damaged = std::any_of(differ.begin(), differ.end(), [&](const SalvageSchemaItem *p) {
            return p->type == f.type &&
                   (nearName(f.name, p->name) || sameReading(readingOf(reader, f, fileItems), readingOf(reader, *p, program.entries)));
        });
        if (damaged) continue;
        ++d.additions;
        if (f.type == u"table") ownTables.insert(name);
        else own << &f;
    }
    for (const SalvageSchemaItem *f : own)
        if (!ownTables.contains(engineName(f->table))) d.own << *f;
    return d;
}

} // namespace

QList<LocalStoredEntry> ReadStoredSchema(SqliteConnection &db)
{
    QList<LocalStoredEntry> entries;
    SqliteCursor items = db.queryNative(QStringLiteral(
        "SELECT CAST(type AS TEXT), CAST(name AS TEXT), CAST(tbl_name AS TEXT), rootpage, CAST(sql AS TEXT), "
        "typeof(type) = 'text' AND typeof(name) = 'text' AND typeof(tbl_name) = 'text' AND typeof(sql) = 'text' "
        "FROM main.sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid"));
    while (items.next()) {
        const QString type = items.value(0).toString();
        const qint64 root = items.value(3).toLongLong();
        LocalStoredEntry e;
        e.item = {entryKind(type, items.value(4).toString()), items.value(1).toString(), items.value(2).toString(),
                  items.value(4).toString(), root > 0 && root <= 0xffffffffll ? quint32(root) : 0};
        e.storedType = type;
        e.texts = items.value(5).toLongLong() != 0;
        entries << e;
    }
    return entries;
}

LocalSchemaComparison CompareWithProgramSchemas(const QList<LocalStoredEntry> &file, const LocalProgramSchema &templ,
                                                const std::function<QList<LocalProgramSchema>()> &versions,
                                                LocalSchemaReader &reader)
{
    LocalSchemaComparison result;
    for (const LocalStoredEntry &e : file) result.stored << e.item;
    QSet<QString> names;
    ProgramColumns columns;
    const auto learn = [&names, &columns](const LocalProgramSchema &s) {
        for (const SalvageSchemaItem &p : s.entries) {
            names.insert(engineName(p.name));
            if (p.type != u"table") continue;
            if (const auto text = ParseSalvageCreateTable(p.sql))
                for (const SalvageColumnText &c : text->columns) columns[engineName(p.name)].insert(engineName(c.name));
        }
    };
    learn(templ);
    Distance best = distance(file, result.stored, templ, names, columns, reader);
    const LocalProgramSchema *nearest = &templ;
    QList<LocalProgramSchema> others;
    if (best.differences > 0 && versions) {
        others = versions();
        for (const LocalProgramSchema &s : others) learn(s);
        // Another version's entry or column counts against the template too.
        best = distance(file, result.stored, templ, names, columns, reader);
        // Columns of other versions are no additions: no two schemas a
        // file is one of with what the user added.
        for (const LocalProgramSchema &s : others) {
            if (best.differences == 0) break;
            Distance d = distance(file, result.stored, s, names, columns, reader);
            if (d < best) {
                best = std::move(d);
                nearest = &s;
            }
        }
    }
    result.agrees = best.differences == 0;
    result.differing = best.differing;
    result.own = best.own;
    result.program = nearest->entries;
    result.version = nearest->version;
    result.plan = PlanSalvageSchema(result.stored, result.program, [](const QString &) {
        // The engine read every statement of the file when it checked it.
        return true;
    });
    return result;
}
