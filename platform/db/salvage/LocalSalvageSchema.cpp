#include "LocalSalvageSchema.h"

#include "JetTypeMap.h"
#include "SqlStatementTokens.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>

QString SalvageFileText(const SqliteFileValue &value, int encoding)
{
    switch (encoding) {
    case 2: return QStringDecoder(QStringDecoder::Utf16LE).decode(value.bytes);
    case 3: return QStringDecoder(QStringDecoder::Utf16BE).decode(value.bytes);
    default: return QString::fromUtf8(value.bytes);
    }
}

namespace {

// Whether a schema value holds characters: the engine reads a blob there as
// the text of its bytes.
bool schemaText(const SqliteFileValue &v) { return v.type == SqliteFileValue::Text || v.type == SqliteFileValue::Blob; }

std::optional<SalvageSchemaItem> schemaItemOf(const SqliteFileRecord &r, int encoding)
{
    if (r.size() != 5 || !schemaText(r[0]) || !schemaText(r[1]) || !schemaText(r[2]) ||
        (r[3].type != SqliteFileValue::Integer && r[3].type != SqliteFileValue::Null) ||
        (!schemaText(r[4]) && r[4].type != SqliteFileValue::Null))
        return std::nullopt;
    SalvageSchemaItem s{SalvageFileText(r[0], encoding), SalvageFileText(r[1], encoding), SalvageFileText(r[2], encoding),
                        r[4].type != SqliteFileValue::Null ? SalvageFileText(r[4], encoding) : QString()};
    // The type is read as the engine reads a name: without regard to case.
    s.type = s.type.toLower();
    static const QStringList kTypes{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
                                    QStringLiteral("trigger")};
    if (!kTypes.contains(s.type)) return std::nullopt;
    if (r[3].type == SqliteFileValue::Integer && r[3].integer > 0 && r[3].integer <= 0xffffffffll)
        s.root = quint32(r[3].integer);
    return s;
}

void addSchemaItemOnce(SalvageSchema &schema, const SalvageSchemaItem &item)
{
    for (const SalvageSchemaItem &s : schema.items)
        if (s.name.compare(item.name, Qt::CaseInsensitive) == 0) return;
    schema.items.append(item);
}

// Whether a page's records can be schema entries: five values each, the
// first three texts (a page another pointer leads to holds other rows).
int schemaLeafFits(const SqlitePageReader &file, quint32 page)
{
    std::vector<SqliteFileValue::Type> types;
    int fitting = 0, other = 0;
    for (int i = 0; i < file.cellCount(page); ++i) {
        if (!file.tableCellTypes(page, i, &types)) continue;
        const bool entry = types.size() == 5 && types[0] == SqliteFileValue::Text && types[1] == SqliteFileValue::Text &&
                           types[2] == SqliteFileValue::Text;
        ++(entry ? fitting : other);
    }
    return other >= fitting && other > 0 ? 0 : 2;
}

// The CREATE TABLE and CREATE INDEX texts on a page's bytes (UTF-8), each
// from its keyword to the parenthesis that closes its columns, where it
// lies whole on the page; with the place it starts.
std::vector<std::pair<qsizetype, QString>> createTexts(QByteArrayView bytes)
{
    std::vector<std::pair<qsizetype, QString>> texts;
    const QByteArray lower = bytes.toByteArray().toLower();
    for (qsizetype at = lower.indexOf("create "); at >= 0; at = lower.indexOf("create ", at + 1)) {
        const QByteArrayView rest = QByteArrayView(lower).sliced(at + 7);
        if (!rest.startsWith("table ") && !rest.startsWith("index ") && !rest.startsWith("unique index ")) continue;
        int depth = 0;
        char quote = 0;
        for (qsizetype i = at; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"' || c == '`') {
                quote = c;
            } else if (c == '[') {
                quote = ']';
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                texts.emplace_back(at, QString::fromUtf8(bytes.sliced(at, i + 1 - at)));
                break;
            } else if (c == 0) {
                break;
            }
        }
    }
    return texts;
}

// The type, name and table of a CREATE TABLE or CREATE INDEX text; empty
// where it does not read so.
SalvageSchemaItem createTextItem(const QString &sql)
{
    if (const auto table = ParseSalvageCreateTable(sql)) return {QStringLiteral("table"), table->name, table->name, sql};
    static const QRegularExpression index(
        QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?(\[[^\]]+\]|"[^"]+"|`[^`]+`|\w+)\s+ON\s+(\[[^\]]+\]|"[^"]+"|`[^`]+`|\w+)\s*\()"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = index.match(sql);
    if (!m.hasMatch()) return {};
    const auto unquoted = [](QString name) {
        return name.front().isLetterOrNumber() || name.front() == u'_' ? name : name.sliced(1, name.size() - 2);
    };
    return {QStringLiteral("index"), unquoted(m.captured(1)), unquoted(m.captured(2)), sql};
}

// Entries lost to a damaged cell pointer or record header whose texts
// still lie on the schema's leaves: a table the file's other entries name
// (an index of it) and none defines, and, where an entry did not read, an
// index of a table defined whose name no entry has. The root is the one
// the entry's cell gives, where it reads whole at some place before the
// text, else unknown (a table's is found among the pages). Texts of one
// name that differ (an older one left in freed space) tell nothing, unless
// only one of them has a cell that reads whole.
void findEntriesLeftOnPage(const SqlitePageReader &file, const std::vector<quint32> &leaves, SalvageSchema &schema)
{
    if (file.textEncoding() != 1) return;
    const bool entriesLost = !schema.complete;
    const auto defines = [&schema](const QString &type, const QString &name) {
        return std::any_of(schema.items.begin(), schema.items.end(), [&](const SalvageSchemaItem &s) {
            return s.type == type && s.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    QStringList named;
    for (const SalvageSchemaItem &s : schema.items)
        if (s.type == u"index" && !defines(QStringLiteral("table"), s.table) && !named.contains(s.table, Qt::CaseInsensitive))
            named << s.table;
    if (named.isEmpty() && !entriesLost) return;
    std::vector<SalvageSchemaItem> texts;
    for (const quint32 leaf : leaves)
        for (const auto &[at, sql] : createTexts(file.pageBytes(leaf))) {
            SalvageSchemaItem item = createTextItem(sql);
            if (item.type.isEmpty() || std::any_of(schema.items.begin(), schema.items.end(), [&item](const SalvageSchemaItem &s) {
                    return s.name.compare(item.name, Qt::CaseInsensitive) == 0;
                }))
                continue;
            // The cell's header lies shortly before its text.
            for (qsizetype cell = std::max<qsizetype>(0, at - 256); cell < at && item.root == 0; ++cell) {
                qint64 rowid = 0;
                SqliteFileRecord record;
                if (file.tableCellOnPage(leaf, cell, &rowid, &record) != SqliteCellRead::Read) continue;
                const auto read = schemaItemOf(record, file.textEncoding());
                if (read && read->type == item.type && read->name.compare(item.name, Qt::CaseInsensitive) == 0 &&
                    read->sql == sql && read->root != 0 && read->root <= file.pageCount() && !file.isFree(read->root) &&
                    std::none_of(schema.items.begin(), schema.items.end(),
                                 [&read](const SalvageSchemaItem &s) { return s.root == read->root; }))
                    item.root = read->root;
            }
            texts.push_back(item);
        }
    const auto oneOf = [&texts](const QString &type, const QString &name) -> std::optional<SalvageSchemaItem> {
        std::vector<SalvageSchemaItem> found, rooted;
        for (const SalvageSchemaItem &s : texts)
            if (s.type == type && s.name.compare(name, Qt::CaseInsensitive) == 0) (s.root ? rooted : found).push_back(s);
        const std::vector<SalvageSchemaItem> &by = rooted.empty() ? found : rooted;
        if (by.empty() || std::any_of(by.begin(), by.end(), [&by](const SalvageSchemaItem &s) {
                return s.sql != by.front().sql || s.root != by.front().root;
            }))
            return std::nullopt;
        return by.front();
    };
    for (const QString &name : named)
        if (const auto table = oneOf(QStringLiteral("table"), name)) {
            schema.items.append(*table);
            schema.complete = false;
        }
    if (!entriesLost) return;
    QStringList indexes;
    for (const SalvageSchemaItem &s : texts)
        if (s.type == u"index" && defines(QStringLiteral("table"), s.table) && !indexes.contains(s.name, Qt::CaseInsensitive))
            indexes << s.name;
    for (const QString &name : indexes)
        if (const auto index = oneOf(QStringLiteral("index"), name)) schema.items.append(*index);
}

} // namespace

SalvageSchema ReadSalvageSchema(const SqlitePageReader &file, std::vector<bool> &reached)
{
    SalvageSchema schema;
    SqliteWalkRules rules;
    rules.fits = [&file](quint32 page) { return schemaLeafFits(file, page); };
    // The schema's own pointers are believed over the freelist, the least
    // trusted map: a page of schema entries they lead to is the schema's.
    rules.tryFree = true;
    const SqliteTableTree tree = file.tableTree(1, reached, rules);
    schema.gaps = qsizetype(tree.gaps.size());
    schema.freeTaken = std::any_of(tree.leaves.begin(), tree.leaves.end(), [&file](quint32 p) { return file.isFree(p); });
    qint64 rowid = 0;
    SqliteFileRecord record;
    for (const quint32 leaf : tree.leaves)
        for (int i = 0; i < file.cellCount(leaf); ++i) {
            const auto item = file.tableCell(leaf, i, &rowid, &record) == SqliteCellRead::Read
                                  ? schemaItemOf(record, file.textEncoding())
                                  : std::nullopt;
            if (item) addSchemaItemOnce(schema, *item);
            else schema.entriesRead = false;
        }
    schema.complete = schema.gaps == 0 && schema.entriesRead;
    // A cell count a flipped bit lowered leaves the entries past it where
    // they were, their pointers after the count: each that reads whole, in
    // its leaf's rowid order after the cells counted, names what no entry
    // names, and whose root is a page of the file no entry has and the
    // freelist does not name, is an entry the count cut off (a dropped
    // entry's pointer names freed space or a duplicate of a counted cell).
    for (const quint32 leaf : tree.leaves) {
        qint64 last = std::numeric_limits<qint64>::min();
        for (int i = 0; i < file.cellCount(leaf); ++i)
            if (file.tableRowid(leaf, i, &rowid)) last = std::max(last, rowid);
        for (int slot = file.cellCount(leaf);; ++slot) {
            if (file.tableCellPastCount(leaf, slot, &rowid, &record) != SqliteCellRead::Read || rowid <= last) break;
            const auto item = schemaItemOf(record, file.textEncoding());
            if (!item) break;
            last = rowid;
            const bool named = std::any_of(schema.items.begin(), schema.items.end(), [&item](const SalvageSchemaItem &s) {
                return s.name.compare(item->name, Qt::CaseInsensitive) == 0 || (item->root != 0 && s.root == item->root);
            });
            if (named) continue;
            if (item->root != 0 && (item->root > file.pageCount() || file.isFree(item->root))) continue;
            schema.items.append(*item);
            schema.complete = false;
        }
    }
    findEntriesLeftOnPage(file, tree.leaves, schema);
    // A tree read whole may still have lost a leaf to a cell count a
    // flipped bit lowered: where the freelist tells every freed page, a
    // leaf of entries no tree reaches is such a one.
    if (schema.complete && !file.freelistComplete()) return schema;
    bool cutOff = false;
    for (quint32 page = 2; page <= file.pageCount(); ++page) {
        if (reached[page] || file.isFree(page)) continue;
        // A leaf of entries whose kind byte a flipped bit changed to none (a
        // gap of the schema's tree) is read as the leaf it was, where every
        // cell is an entry read whole.
        const bool leaf = file.kind(page) == SqlitePageKind::TableLeaf;
        if (!leaf && (schema.gaps == 0 || file.kind(page) != SqlitePageKind::Other || file.isChained(page))) continue;
        const int cells = leaf ? file.cellCount(page) : file.cellCountAsTableLeaf(page);
        QList<SalvageSchemaItem> items;
        bool all = cells > 0;
        for (int i = 0; all && i < cells; ++i) {
            const SqliteCellRead read =
                leaf ? file.tableCell(page, i, &rowid, &record) : file.tableCellAsLeaf(page, i, &rowid, &record);
            const auto item = read == SqliteCellRead::Read ? schemaItemOf(record, file.textEncoding()) : std::nullopt;
            if (item) items.append(*item);
            else all = false;
        }
        if (!all) continue;
        reached[page] = true;
        cutOff = true;
        for (const SalvageSchemaItem &s : items) addSchemaItemOnce(schema, s);
    }
    if (cutOff) schema.complete = false;
    return schema;
}

QList<SalvageSchemaItem> ReadReferenceSchema(const QString &fileName)
{
    QList<SalvageSchemaItem> items;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL", -1, &st,
                           nullptr) == SQLITE_OK) {
        const auto text = [st](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)));
        };
        while (sqlite3_step(st) == SQLITE_ROW) items.append({text(0), text(1), text(2), text(3)});
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return items;
}

namespace {

// A token of a CREATE TABLE text.
using CreateToken = SqlStatementToken;

bool isWord(const CreateToken &t, const char *word)
{
    return t.kind == CreateToken::Word && t.value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const CreateToken &t, char c) { return t.kind == CreateToken::Punct && t.value == QLatin1Char(c); }

bool isName(const CreateToken &t) { return t.kind == CreateToken::Word || t.kind == CreateToken::QuotedName; }

// The words that end a column's type: its constraints begin.
bool startsColumnConstraint(const CreateToken &t)
{
    for (const char *word : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE", "REFERENCES",
                             "GENERATED", "AS"})
        if (isWord(t, word)) return true;
    return false;
}

bool startsTableConstraint(const CreateToken &t)
{
    for (const char *word : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (isWord(t, word)) return true;
    return false;
}

} // namespace

std::optional<SalvageTableText> ParseSalvageCreateTable(const QString &sql)
{
    const auto parsed = SqlStatementTokens(sql);
    if (!parsed) return std::nullopt;
    const std::vector<CreateToken> &t = *parsed;
    size_t i = 0;
    const auto word = [&](const char *w) {
        if (i < t.size() && isWord(t[i], w)) return ++i, true;
        return false;
    };
    if (!word("CREATE")) return std::nullopt;
    if (!word("TEMP")) word("TEMPORARY");
    if (!word("TABLE")) return std::nullopt;
    if (word("IF") && !(word("NOT") && word("EXISTS"))) return std::nullopt;
    if (i >= t.size() || !isName(t[i])) return std::nullopt;
    SalvageTableText table;
    table.name = t[i++].value;
    if (i + 1 < t.size() && isPunct(t[i], '.') && isName(t[i + 1])) {
        table.name = t[i + 1].value;
        i += 2;
    }
    if (i >= t.size() || !isPunct(t[i], '(')) return std::nullopt;
    table.head = sql.left(t[i].begin);
    ++i;
    // The definitions: separated by commas outside parentheses, up to the closing one.
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = i;
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (isPunct(t[i], '(')) {
            ++depth;
        } else if (isPunct(t[i], ')')) {
            if (depth == 0) break;
            --depth;
        } else if (isPunct(t[i], ',') && depth == 0) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (i >= t.size()) return std::nullopt;
    parts.emplace_back(start, i);
    table.tail = sql.mid(t[i].end);
    // After the list only WITHOUT ROWID or STRICT may stand.
    for (size_t j = i + 1; j < t.size(); ++j)
        if (!isWord(t[j], "WITHOUT") && !isWord(t[j], "ROWID") && !isWord(t[j], "STRICT") && !isPunct(t[j], ',') &&
            !isPunct(t[j], ';'))
            return std::nullopt;
    for (const auto &[from, to] : parts) {
        if (from >= to) return std::nullopt;
        const QString definition = sql.mid(t[from].begin, t[to - 1].end - t[from].begin);
        if (startsTableConstraint(t[from])) {
            table.constraints << definition;
            continue;
        }
        if (!isName(t[from])) return std::nullopt;
        SalvageColumnText column{t[from].value, QString(), definition};
        for (size_t j = from + 1; j < to && !startsColumnConstraint(t[j]); ++j) {
            if (t[j].kind == CreateToken::Word && !column.type.isEmpty() && !column.type.endsWith(u'(') &&
                !column.type.endsWith(u','))
                column.type += u' ';
            column.type += t[j].kind == CreateToken::Word ? t[j].value.toUpper() : t[j].value;
        }
        table.columns.push_back(column);
    }
    return table.columns.empty() ? std::nullopt : std::optional<SalvageTableText>(table);
}

namespace {

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isInternalName(const QString &name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

// Where the program's table has the column of that name; -1: none.
int columnNamed(const SalvageTableText &table, const QString &name)
{
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (sameName(table.columns[i].name, name)) return int(i);
    return -1;
}

// Where each column of `stored` lies in the program's table, where `stored`
// is a form of it the program wrote: every column one of the program's by
// its name, none twice, each with a type the program declares (a later
// structure version may have changed it); in any order (an upgrade appends
// the columns it adds) and some of the program's missing (an older
// version's). Empty where it is not (a garbled name or type, or a garbled
// comma that left a type swallowing the next column).
std::vector<int> programsForm(const SalvageTableText &stored, const SalvageTableText &program)
{
    if (stored.columns.size() > program.columns.size()) return {};
    std::vector<int> places;
    for (const SalvageColumnText &c : stored.columns) {
        const int at = columnNamed(program, c.name);
        if (at < 0 || FieldTypeOfDeclaredType(c.type) == ftUnknown ||
            std::find(places.begin(), places.end(), at) != places.end())
            return {};
        places.push_back(at);
    }
    return places;
}

// For each value of a record stored under `stored`, the program's column it
// belongs to: by name, else (a damaged name) the one left between the
// columns named on either side.
std::vector<int> valuesByName(const SalvageTableText &stored, const SalvageTableText &program)
{
    std::vector<int> column(stored.columns.size(), -1);
    std::vector<bool> used(program.columns.size(), false);
    for (size_t i = 0; i < stored.columns.size(); ++i) {
        const int at = columnNamed(program, stored.columns[i].name);
        if (at >= 0 && !used[size_t(at)]) column[i] = at, used[size_t(at)] = true;
    }
    for (size_t i = 0; i < stored.columns.size(); ++i) {
        if (column[i] >= 0) continue;
        int before = -1, after = int(program.columns.size());
        for (size_t j = i; j-- > 0;)
            if (column[j] >= 0) {
                before = column[j];
                break;
            }
        for (size_t j = i + 1; j < stored.columns.size(); ++j)
            if (column[j] >= 0) {
                after = column[j];
                break;
            }
        for (int k = before + 1; k < after; ++k)
            if (!used[size_t(k)]) {
                column[i] = k;
                used[size_t(k)] = true;
                break;
            }
    }
    return column;
}

// Names a flipped bit or two could have made of each other.
bool nearSalvageName(const QString &a, const QString &b)
{
    if (a.size() != b.size()) return false;
    int other = 0;
    for (qsizetype i = 0; i < a.size(); ++i) other += a.at(i).toLower() != b.at(i).toLower();
    return other > 0 && other <= 2;
}

// Whether a table's columns are another's, by name in their places, but for one.
bool sameColumnsButOne(const SalvageTableText &a, const SalvageTableText &b)
{
    if (a.columns.size() != b.columns.size()) return false;
    size_t differ = 0;
    for (size_t i = 0; i < a.columns.size(); ++i) differ += !sameName(a.columns[i].name, b.columns[i].name);
    return differ <= 1;
}

bool isIdentity(const std::vector<int> &columns)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != int(i)) return false;
    return true;
}

// The definition the copy gets and where each stored value goes.
void defineSalvageTable(SalvageTablePlan &plan, const SalvageSchemaItem *entry, const SalvageSchemaItem &program,
                        const std::function<bool(const QString &)> &engineParses)
{
    plan.sql = program.sql;
    const auto ours = ParseSalvageCreateTable(program.sql);
    const auto theirs = entry && engineParses(entry->sql) ? ParseSalvageCreateTable(entry->sql) : std::nullopt;
    // An entry that does not parse was written by the program's definition,
    // or by it with columns a user added after it.
    plan.columnsUnknown = ours && !theirs;
    if (!ours || !theirs) return;
    const std::vector<int> places = programsForm(*theirs, *ours);
    if (!places.empty() && places.size() < ours->columns.size()) {
        // An older structure version's: its columns, in its order, as the program defines them.
        QStringList definitions;
        for (const int at : places) definitions << ours->columns[size_t(at)].definition;
        definitions += ours->constraints;
        plan.sql = ours->head + QStringLiteral("(\n  ") + definitions.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)") +
                   ours->tail;
        return;
    }
    // An older structure version's columns and after them a user's own (the
    // engine appends what a user adds): the older version's definitions and
    // the user's columns as the entry defines them, each value in its place,
    // so that no user's value lands in a column that version lacked. Not
    // where a user's name could be a missing program column's garbled.
    if (theirs->columns.size() < ours->columns.size()) {
        size_t older = 0;
        while (older < theirs->columns.size() && columnNamed(*ours, theirs->columns[older].name) >= 0) ++older;
        SalvageTableText form = *theirs;
        form.columns.resize(older);
        const std::vector<int> formPlaces = older > 0 ? programsForm(form, *ours) : std::vector<int>();
        bool userColumns = !formPlaces.empty() && older < theirs->columns.size();
        for (size_t i = older; userColumns && i < theirs->columns.size(); ++i) {
            const QString &name = theirs->columns[i].name;
            if (columnNamed(*ours, name) >= 0) userColumns = false;
            for (size_t k = 0; userColumns && k < ours->columns.size(); ++k)
                if (std::find(formPlaces.begin(), formPlaces.end(), int(k)) == formPlaces.end() &&
                    nearSalvageName(name, ours->columns[k].name))
                    userColumns = false;
        }
        if (userColumns) {
            QStringList definitions, own;
            for (const int at : formPlaces) definitions << ours->columns[size_t(at)].definition;
            for (size_t i = older; i < theirs->columns.size(); ++i) {
                definitions << theirs->columns[i].definition;
                own << theirs->columns[i].name;
            }
            definitions += ours->constraints;
            plan.sql = ours->head + QStringLiteral("(\n  ") + definitions.join(QStringLiteral(",\n  ")) +
                       QStringLiteral("\n)") + ours->tail;
            plan.columnsNotInProgram = own;
            return;
        }
    }
    // Every column of the program's by its name, and more (a user's own, or
    // a newer version's): those are kept after the program's, as the entry
    // defines them, each value in the column of its name.
    // A name a flipped bit changed (as long, a character or two other)
    // where the program's column the entry lacks stands is that column.
    if (theirs->columns.size() > ours->columns.size()) {
        std::vector<int> places = valuesByName(*theirs, *ours);
        std::vector<bool> found(ours->columns.size(), false);
        for (size_t i = 0; i < places.size(); ++i) {
            const QString &name = theirs->columns[i].name;
            const int named = columnNamed(*ours, name);
            if (named >= 0 && places[i] != named) return;
            if (places[i] >= 0 && named < 0 && !nearSalvageName(name, ours->columns[size_t(places[i])].name)) places[i] = -1;
            if (places[i] >= 0) found[size_t(places[i])] = true;
        }
        if (std::find(found.begin(), found.end(), false) != found.end()) return;
        std::vector<int> columns;
        QStringList definitions, own;
        for (const SalvageColumnText &c : ours->columns) definitions << c.definition;
        for (size_t i = 0; i < places.size(); ++i) {
            if (places[i] >= 0) {
                columns.push_back(places[i]);
                continue;
            }
            columns.push_back(int(definitions.size()));
            definitions << theirs->columns[i].definition;
            own << theirs->columns[i].name;
        }
        definitions += ours->constraints;
        plan.sql = ours->head + QStringLiteral("(\n  ") + definitions.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)") +
                   ours->tail;
        plan.columnsNotInProgram = own;
        if (!isIdentity(columns)) plan.columnOfValue = columns;
        return;
    }
    // The program's columns in another order (appended by upgrades), or a
    // garbled name or type: the values by their columns' names where the
    // entry has the program's number of columns; else (a garbled comma or
    // parenthesis) each in the column of its place.
    if (theirs->columns.size() != ours->columns.size()) return;
    const std::vector<int> columns = places.empty() ? valuesByName(*theirs, *ours) : places;
    if (!isIdentity(columns)) plan.columnOfValue = columns;
}

} // namespace

SalvagePlan PlanSalvageSchema(const QList<SalvageSchemaItem> &stored, const QList<SalvageSchemaItem> &program,
                              const std::function<bool(const QString &sql)> &engineParses)
{
    SalvagePlan plan;
    const bool own = program.isEmpty();
    const QList<SalvageSchemaItem> &defined = own ? stored : program;
    for (const SalvageSchemaItem &s : stored)
        if (s.type == u"table" && (sameName(s.name, QStringLiteral("sqlite_sequence")) ||
                                   sameName(s.table, QStringLiteral("sqlite_sequence"))))
            plan.countersRoot = s.root;
    for (const SalvageSchemaItem &s : defined) {
        if (s.type != u"table" || isInternalName(s.name) || s.sql.isEmpty()) continue;
        SalvageTablePlan table;
        table.name = s.name;
        table.sql = s.sql;
        if (own) {
            table.root = s.root;
            table.entryInFile = true;
            table.fromFile = true;
        }
        plan.tables.push_back(table);
    }
    const auto copyItems = [&](const char *type, QList<SalvageSchemaItem> &into) {
        for (const SalvageSchemaItem &s : defined)
            if (s.type == QLatin1String(type) && !s.sql.isEmpty()) into.append(s);
    };
    copyItems("index", plan.indexes);
    copyItems("view", plan.views);
    copyItems("trigger", plan.triggers);
    if (own) return plan;

    // Each of the file's table entries to the program's table it names, by
    // its name, its table name, the name in its text, else its columns.
    QList<const SalvageSchemaItem *> entries;
    for (const SalvageSchemaItem &s : stored)
        if (s.type == u"table" && !isInternalName(s.name) && !isInternalName(s.table)) entries << &s;
    std::vector<std::optional<SalvageTableText>> parsed;
    for (const SalvageSchemaItem *s : entries) parsed.push_back(ParseSalvageCreateTable(s->sql));
    std::vector<std::optional<SalvageTableText>> ours;
    for (const SalvageTablePlan &t : plan.tables) {
        const SalvageSchemaItem *item = nullptr;
        for (const SalvageSchemaItem &s : program)
            if (s.type == u"table" && sameName(s.name, t.name)) item = &s;
        ours.push_back(item ? ParseSalvageCreateTable(item->sql) : std::nullopt);
    }
    std::vector<int> entryOf(plan.tables.size(), -1);
    std::vector<bool> taken(size_t(entries.size()), false);
    const std::function<bool(qsizetype entry, size_t table)> byLevel[] = {
        [&](qsizetype e, size_t t) { return sameName(entries[e]->name, plan.tables[t].name); },
        [&](qsizetype e, size_t t) { return sameName(entries[e]->table, plan.tables[t].name); },
        [&](qsizetype e, size_t t) { return parsed[size_t(e)] && sameName(parsed[size_t(e)]->name, plan.tables[t].name); },
        [&](qsizetype e, size_t t) {
            return parsed[size_t(e)] && ours[t] && parsed[size_t(e)]->columns.size() == ours[t]->columns.size() &&
                   !programsForm(*parsed[size_t(e)], *ours[t]).empty();
        },
    };
    for (const auto &matches : byLevel)
        for (size_t t = 0; t < plan.tables.size(); ++t) {
            if (entryOf[t] >= 0) continue;
            qsizetype found = -1, count = 0;
            for (qsizetype e = 0; e < entries.size(); ++e)
                if (!taken[size_t(e)] && matches(e, t)) found = e, ++count;
            if (count != 1) continue;
            entryOf[t] = int(found);
            taken[size_t(found)] = true;
        }
    // A table entry no table of the program takes, whose text the engine
    // reads as a table of the entry's own name that no name of the program's
    // holds, and that no program table left without an entry could be (its
    // number of columns, all but one of them the program's by name in their
    // place: one flipped bit changes one name, never the entry's name, its
    // table name and its text's all alike): a table the program does not
    // define, kept under its own name from its own entry, with its indexes.
    const size_t programTables = plan.tables.size();
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (taken[size_t(e)]) continue;
        const SalvageSchemaItem &entry = *entries[e];
        const auto &text = parsed[size_t(e)];
        if (std::any_of(program.begin(), program.end(), [&entry](const SalvageSchemaItem &p) { return sameName(p.name, entry.name); }))
            continue;
        // A text the engine cannot read, of an entry whose name is its
        // table name and which an index of the file names: a table the
        // program does not define, which cannot be made; the account names
        // it (the entry is still unmatched, so no other table takes its
        // leaves).
        if (!engineParses(entry.sql) && sameName(entry.name, entry.table) &&
            std::any_of(stored.begin(), stored.end(), [&entry](const SalvageSchemaItem &s) {
                return s.type == u"index" && sameName(s.table, entry.name);
            })) {
            SalvageTablePlan table;
            table.name = entry.name;
            table.sql = entry.sql;
            table.fromFile = true;
            table.entry = int(entries[e] - stored.constData());
            plan.tables.push_back(table);
            continue;
        }
        if (!text || !sameName(text->name, entry.name) || !engineParses(entry.sql)) continue;
        bool couldBeOurs = false;
        for (size_t t = 0; t < programTables; ++t)
            couldBeOurs = couldBeOurs || (entryOf[t] < 0 && (!ours[t] || sameColumnsButOne(*text, *ours[t])));
        if (couldBeOurs) continue;
        taken[size_t(e)] = true;
        SalvageTablePlan table;
        table.name = entry.name;
        table.sql = entry.sql;
        table.root = entry.root;
        table.entryInFile = true;
        table.fromFile = true;
        table.entry = int(entries[e] - stored.constData());
        plan.tables.push_back(table);
        for (const SalvageSchemaItem &s : stored)
            // (Its indexes cannot be told from here before the table is
            // made: one whose text is garbled is not made.)
            if (s.type == u"index" && sameName(s.table, entry.name) && !s.sql.isEmpty()) plan.indexes.append(s);
    }
    plan.entriesUnmatched = std::find(taken.begin(), taken.end(), false) != taken.end();
    for (size_t t = 0; t < programTables; ++t) {
        SalvageTablePlan &table = plan.tables[t];
        const SalvageSchemaItem *entry = entryOf[t] >= 0 ? entries[entryOf[t]] : nullptr;
        table.entryInFile = entry != nullptr;
        table.entry = entry ? int(entry - stored.constData()) : -1;
        table.root = entry ? entry->root : 0;
        for (const SalvageSchemaItem &s : program)
            if (s.type == u"table" && sameName(s.name, table.name)) defineSalvageTable(table, entry, s, engineParses);
    }
    // The file's roots of the program's indexes, by their names (those of a
    // table the program does not define have theirs).
    for (SalvageSchemaItem &index : plan.indexes)
        for (const SalvageSchemaItem &s : stored)
            if (s.type == u"index" && sameName(s.name, index.name)) index.root = s.root;
    return plan;
}
