#include "LocalSchemaReading.h"

#include "LocalSalvageSchema.h"
#include "SqliteConnection.h"
#include "SqliteError.h"
#include "SqlStatementTokens.h"

#include <sqlite3.h>

#include <optional>

namespace {

// A token of a statement as the engine splits it.
using ReadingToken = SqlStatementToken;

// Tokens joined by single spaces: a word in its own case, a name without
// its quotes, a string with them.
QString joinTokens(const std::vector<ReadingToken> &tokens)
{
    QString out;
    for (const ReadingToken &t : tokens) {
        if (!out.isEmpty()) out += u' ';
        switch (t.kind) {
        case ReadingToken::Word: out += t.value; break;
        case ReadingToken::QuotedName: out += t.value; break;
        case ReadingToken::String: out += u'\'' + QString(t.value).replace(u'\'', QLatin1String("''")) + u'\''; break;
        case ReadingToken::Punct: out += t.value; break;
        }
    }
    return out;
}

// A declared type or default apart from its spacing. Its words keep their
// case: the engine reads a type's in any, but a flipped bit there is still
// a statement the program never wrote.
QString normalText(const QString &text)
{
    const auto tokens = SqlStatementTokens(text);
    return tokens ? joinTokens(*tokens) : text;
}

// The checks a column's definition or a table constraint holds: each
// CHECK ( … ) as tokens.
QStringList checksIn(const QString &definition)
{
    QStringList checks;
    const auto tokens = SqlStatementTokens(definition);
    if (!tokens) return checks;
    const std::vector<ReadingToken> &t = *tokens;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != ReadingToken::Word || t[i].value.compare(QLatin1String("CHECK"), Qt::CaseInsensitive) != 0 ||
            t[i + 1].kind != ReadingToken::Punct || t[i + 1].value != u"(")
            continue;
        int depth = 0;
        size_t j = i + 1;
        for (; j < t.size(); ++j) {
            if (t[j].kind == ReadingToken::Punct && t[j].value == u"(") ++depth;
            if (t[j].kind == ReadingToken::Punct && t[j].value == u")" && --depth == 0) break;
        }
        checks << joinTokens(std::vector<ReadingToken>(t.begin() + qsizetype(i), t.begin() + qsizetype(std::min(j + 1, t.size()))));
        i = j;
    }
    return checks;
}

QString utf8Text(const unsigned char *text) { return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString(); }

// Runs one statement in the scratch database; false where the engine does
// not read it as one statement or refuses it.
bool runOne(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return false;
    }
    bool one = true;
    for (const char *p = tail; p && *p; ++p)
        if (*p != ' ' && *p != ';' && (*p < '\t' || *p > '\r')) one = false;
    const bool ran = one && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ran;
}

// The rows of a query of the scratch database, each as its columns' texts.
std::vector<QStringList> rows(sqlite3 *db, const char *sql, const QString &bound = QString())
{
    std::vector<QStringList> out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return out;
    }
    const QByteArray b = bound.toUtf8();
    if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << (sqlite3_column_type(st, i) == SQLITE_NULL ? QStringLiteral("\x01") : utf8Text(sqlite3_column_text(st, i)));
        out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
}

// The one object of the main schema a statement made, of a kind; empty
// where it made none or several.
QStringList madeObject(sqlite3 *db, const char *type)
{
    const std::vector<QStringList> made =
        rows(db, "SELECT name, tbl_name FROM main.sqlite_schema WHERE type = ?1 AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
             QLatin1String(type));
    return made.size() == 1 ? made[0] : QStringList();
}

} // namespace

QString LocalStatementTokens(const QString &sql)
{
    const auto tokens = SqlStatementTokens(sql);
    return tokens ? joinTokens(*tokens) : QString();
}

LocalSchemaReader::LocalSchemaReader() = default;
LocalSchemaReader::~LocalSchemaReader() = default;

const LocalEntryReading &LocalSchemaReader::read(const QString &kind, const QString &sql, const QString &tableSql)
{
    const QString key = kind + u'\x1f' + sql + u'\x1f' + tableSql;
    if (const auto found = m_readings.find(key); found != m_readings.end()) return found->second;
    LocalEntryReading reading;
    if (kind == u"table" || kind == u"index") {
        if (!m_scratch) {
            m_scratch = std::make_unique<SqliteConnection>();
            m_scratch->open({QStringLiteral(":memory:")});
        }
        sqlite3 *db = m_scratch->handle();
        runOne(db, QStringLiteral("BEGIN"));
        try {
            reading = kind == u"table" ? readTable(sql) : readIndex(sql, tableSql);
        } catch (const ESqliteError &) {
            reading = {};
        }
        runOne(db, QStringLiteral("ROLLBACK"));
    } else {
        const QString tokens = LocalStatementTokens(sql);
        reading.read = !tokens.isEmpty();
        reading.rest.push_back({tokens, {}});
    }
    return m_readings.emplace(key, std::move(reading)).first->second;
}

LocalEntryReading LocalSchemaReader::readTable(const QString &sql)
{
    LocalEntryReading reading;
    sqlite3 *db = m_scratch->handle();
    // Only a statement that lists its columns is run: one made AS SELECT
    // would run a file's query.
    const auto parsed = ParseSalvageCreateTable(sql);
    if (!parsed || !runOne(db, sql)) return reading;
    const QStringList made = madeObject(db, "table");
    if (made.isEmpty()) return reading;
    reading.name = made[0];
    const QByteArray table = reading.name.toUtf8();
    const std::vector<QStringList> columns = rows(
        db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1, 'main') ORDER BY cid",
        reading.name);
    // The definitions as written go with the engine's columns where the
    // statement lists the same ones.
    const bool definitions = parsed->columns.size() == columns.size();
    for (size_t i = 0; i < columns.size(); ++i) {
        const QStringList &c = columns[i];
        const char *collation = nullptr;
        int autoIncrement = 0;
        const QByteArray name = c[0].toUtf8();
        sqlite3_table_column_metadata(db, "main", table.constData(), name.constData(), nullptr, &collation, nullptr,
                                      nullptr, &autoIncrement);
        LocalColumnReading column;
        column.name = c[0];
        column.definition = definitions && parsed->columns[i].name.compare(c[0], Qt::CaseInsensitive) == 0
                                ? parsed->columns[i].definition
                                : QString();
        QStringList parts{normalText(c[1]), c[2], c[3] == u"\x01" ? QStringLiteral("-") : normalText(c[3]), c[4], c[5],
                          QString::fromUtf8(collation ? collation : ""), QString::number(autoIncrement)};
        parts += checksIn(column.definition);
        column.reading = parts.join(u'|');
        parts[1] = QStringLiteral("0");
        column.nullableReading = parts.join(u'|');
        reading.columns.push_back(column);
    }
    for (const QStringList &t : rows(db, "SELECT wr, strict FROM pragma_table_list WHERE schema = 'main' AND name = ?1", reading.name))
        reading.rest.push_back({QStringLiteral("without rowid %1, strict %2").arg(t[0], t[1]), {}});
    // Foreign keys, each with the columns it names.
    const std::vector<QStringList> keys = rows(
        db, "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete, \"match\" FROM pragma_foreign_key_list(?1, 'main') "
            "ORDER BY id, seq",
        reading.name);
    for (size_t i = 0; i < keys.size();) {
        LocalEntryReading::Item item;
        QStringList from, to;
        const QString id = keys[i][0];
        const QStringList &first = keys[i];
        for (; i < keys.size() && keys[i][0] == id; ++i) {
            from << keys[i][2];
            to << keys[i][3];
            item.columns << keys[i][2].toLower();
        }
        item.text = QStringLiteral("foreign key (%1) %2 (%3) %4 %5 %6")
                        .arg(from.join(u','), first[1], to.join(u','), first[4], first[5], first[6]);
        reading.rest.push_back(item);
    }
    // Unique and primary keys the statement declares (not a rowid's alias).
    for (const QStringList &index :
         rows(db, "SELECT name, origin, partial FROM pragma_index_list(?1, 'main') WHERE origin <> 'c' ORDER BY name",
              reading.name)) {
        LocalEntryReading::Item item;
        QStringList keyColumns;
        for (const QStringList &k :
             rows(db, "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1, 'main') WHERE key = 1 ORDER BY seqno", index[0])) {
            keyColumns << k[0] + u' ' + k[1] + u' ' + k[2];
            item.columns << k[0].toLower();
        }
        item.text = QStringLiteral("%1 key (%2)").arg(index[1], keyColumns.join(u','));
        reading.rest.push_back(item);
    }
    // Checks of the table as a whole.
    for (const QString &constraint : parsed->constraints)
        for (const QString &check : checksIn(constraint)) reading.rest.push_back({check, {}});
    reading.read = true;
    return reading;
}

LocalEntryReading LocalSchemaReader::readIndex(const QString &sql, const QString &tableSql)
{
    LocalEntryReading reading;
    sqlite3 *db = m_scratch->handle();
    if (!ParseSalvageCreateTable(tableSql) || !runOne(db, tableSql) || !runOne(db, sql)) return reading;
    const QStringList made = madeObject(db, "index");
    if (made.isEmpty()) return reading;
    // Its table is found by a name in any case: the entry's table name says which.
    std::vector<QStringList> listed;
    for (const QStringList &i : rows(db, "SELECT name, \"unique\", partial FROM pragma_index_list(?1, 'main')", made[1]))
        if (i[0] == made[0]) listed.push_back(i.mid(1));
    if (listed.size() != 1) return reading;
    LocalEntryReading::Item item;
    QStringList keyColumns;
    for (const QStringList &k :
         rows(db, "SELECT coalesce(name, cid), \"desc\", coll FROM pragma_index_xinfo(?1, 'main') WHERE key = 1 ORDER BY seqno",
              made[0])) {
        keyColumns << k[0] + u' ' + k[1] + u' ' + k[2];
        item.columns << k[0].toLower();
    }
    item.text = QStringLiteral("unique %1 (%2)").arg(listed[0][0], keyColumns.join(u','));
    // A partial index's condition is read as its tokens.
    if (listed[0][1] != u"0") item.text += u' ' + LocalStatementTokens(sql);
    reading.rest.push_back(item);
    reading.read = true;
    return reading;
}
