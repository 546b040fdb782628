#include "LocalSalvage.h"

#include "JetCollator.h"
#include "JetFunctions.h"
#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>

// How the salvage reads past damage. SQLite's own recovery (the recover
// extension behind the shell's ".recover") is not part of the library the
// program links, so the salvage walks each table itself: in rowid order, and
// where a page cannot be read it probes forward for the first rowid a seek
// reaches again, which costs only the rows stored on that page. The table's
// indexes name its rows independently of the table's own pages: rows they
// name that the walk did not reach are read one by one, and those that
// cannot be read are the count of what was lost.

namespace {

constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();

QString salvageName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }
QString salvageText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

// Errors that say nothing about the file's pages: they end the salvage.
bool isOperationalError(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_MISUSE: return true;
    default: return false;
    }
}

class SalvageStatement {
public:
    // A statement that does not prepare leaves get() null; required() raises why.
    SalvageStatement(sqlite3 *db, const QString &sql) : m_db(db), m_sql(sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
        if (m_rc != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(db));
            m_rc = sqlite3_extended_errcode(db);
        }
    }
    ~SalvageStatement() { sqlite3_finalize(m_stmt); }
    SalvageStatement(const SalvageStatement &) = delete;
    SalvageStatement &operator=(const SalvageStatement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    bool prepared() const { return m_stmt != nullptr; }
    // Raises when the statement did not prepare.
    SalvageStatement &required()
    {
        if (!m_stmt) throw ESqliteError(m_error, m_rc, m_sql);
        return *this;
    }
    // Runs the statement anew with one integer parameter; the first step's result.
    int start(qint64 value)
    {
        sqlite3_reset(m_stmt);
        sqlite3_bind_int64(m_stmt, 1, value);
        return step();
    }
    int start()
    {
        sqlite3_reset(m_stmt);
        return step();
    }
    // SQLITE_ROW, SQLITE_DONE or the extended error code; an operational
    // error (a lock, memory) is raised.
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
        const int code = sqlite3_extended_errcode(m_db);
        if (isOperationalError(code)) raise(code);
        return code;
    }
    [[noreturn]] void raise(int code) const
    {
        throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(m_db)), code, m_sql);
    }
    qint64 int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3 *m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
    QString m_error;
};

// The damaged file, read on a connection of its own so that its errors
// never reach the transaction that writes the copy.
class SalvageSource {
public:
    explicit SalvageSource(const QString &file)
    {
        // Opened for writing: the journal of an interrupted transaction is rolled back, not read as data.
        const int rc = sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const ESqliteError e(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)), rc);
            sqlite3_close_v2(m_db);
            throw e;
        }
        sqlite3_extended_result_codes(m_db, 1);
        // The collation of text indexes, for reading them.
        RegisterJetFunctions(m_db, &m_collator);
        // A schema that does not parse whole still yields the tables it names,
        // and a file shorter than its header says is read as far as it goes.
        sqlite3_exec(m_db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    }
    ~SalvageSource() { sqlite3_close_v2(m_db); }
    SalvageSource(const SalvageSource &) = delete;
    SalvageSource &operator=(const SalvageSource &) = delete;
    sqlite3 *get() const { return m_db; }

private:
    JetCollator m_collator;
    sqlite3 *m_db = nullptr;
};

// Reads the rows of one table in rowid order, past damaged pages.
class SalvageWalk {
public:
    using RowHandler = std::function<void(SalvageStatement &row)>;

    // `columns`: the select list after the rowid. A table without rowids
    // (or whose columns take every name of it) is read by a plain scan.
    SalvageWalk(sqlite3 *db, const QString &table, const QString &columns)
    {
        const QString t = QStringLiteral("main.") + salvageName(table);
        QString rowid;
        for (const char *candidate : {"rowid", "_rowid_", "oid"})
            if (!hasColumn(db, table, QLatin1String(candidate))) {
                rowid = QLatin1String(candidate);
                break;
            }
        if (!rowid.isEmpty()) {
            m_probe = std::make_unique<SalvageStatement>(
                db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ?1 ORDER BY %1 LIMIT 1").arg(rowid, t));
            if (!m_probe->prepared()) m_probe.reset();
        }
        if (m_probe) {
            m_read = std::make_unique<SalvageStatement>(
                db, QStringLiteral("SELECT %1, %3 FROM %2 WHERE %1 >= ?1 ORDER BY %1").arg(rowid, t, columns));
            m_one = std::make_unique<SalvageStatement>(
                db, QStringLiteral("SELECT %1, %3 FROM %2 WHERE %1 = ?1").arg(rowid, t, columns));
            m_one->required();
            m_rowidName = rowid;
        } else {
            m_read = std::make_unique<SalvageStatement>(db, QStringLiteral("SELECT NULL, %2 FROM %1").arg(t, columns));
        }
        m_read->required();
    }

    // The statement whose columns the handler gets: 0 is the rowid, then `columns`.
    SalvageStatement &reader() { return *m_read; }
    const QString &rowidName() const { return m_rowidName; }
    bool hasRowids() const { return m_probe != nullptr; }

    void run(const RowHandler &row)
    {
        if (!m_probe) {
            int rc = m_read->start();
            for (; rc == SQLITE_ROW; rc = m_read->step()) row(*m_read);
            if (rc != SQLITE_DONE) m_pagesSkipped = true;
            return;
        }
        qint64 from = std::numeric_limits<qint64>::min();
        for (;;) {
            int rc = m_read->start(from);
            bool atEnd = false;
            for (; rc == SQLITE_ROW; rc = m_read->step()) {
                const qint64 id = m_read->int64(0);
                row(*m_read);
                if (id == kMaxRowid) {
                    atEnd = true;
                    break;
                }
                from = id + 1;
            }
            if (atEnd || rc == SQLITE_DONE) return;
            // Where the reading stopped: a row whose content cannot be read
            // (its overflow pages), or a page that cannot be read at all.
            const auto [kind, id] = probe(from);
            if (kind == SQLITE_ROW) {
                m_unreadable.insert(id);
                if (id == kMaxRowid) return;
                from = id + 1;
                continue;
            }
            if (kind == SQLITE_DONE) return;
            m_pagesSkipped = true;
            const std::optional<qint64> next = resumeAfter(from);
            if (!next) return;
            from = *next;
        }
    }

    // Reads the row of one rowid: SQLITE_ROW (handed to `row`), SQLITE_DONE
    // when there is none, else the error; an unreadable row is remembered.
    int readOne(qint64 id, const RowHandler &row)
    {
        const int rc = m_one->start(id);
        if (rc == SQLITE_ROW) row(*m_one);
        else if (rc != SQLITE_DONE) m_unreadable.insert(id);
        return rc;
    }

    // A damaged page was passed over: how many rows it held nobody knows.
    bool pagesSkipped() const { return m_pagesSkipped; }
    // Rows known to exist whose content could not be read.
    const QSet<qint64> &unreadable() const { return m_unreadable; }

private:
    static bool hasColumn(sqlite3 *db, const QString &table, const QString &name)
    {
        SalvageStatement info(db, QStringLiteral("SELECT 1 FROM pragma_table_info(%1) WHERE name = %2 COLLATE NOCASE")
                                      .arg(salvageText(table), salvageText(name)));
        return info.prepared() && info.start() == SQLITE_ROW;
    }

    // The first row at or after `from` that a seek reaches: SQLITE_ROW with
    // its rowid, SQLITE_DONE when there is none, else the error.
    std::pair<int, qint64> probe(qint64 from)
    {
        const int rc = m_probe->start(from);
        return {rc, rc == SQLITE_ROW ? m_probe->int64(0) : 0};
    }

    // The smallest rowid after `failed` from which a seek reads again: found
    // by steps of growing length, then narrowed down by halving.
    std::optional<qint64> resumeAfter(qint64 failed)
    {
        auto reads = [this](qint64 at) {
            const int rc = probe(at).first;
            return rc == SQLITE_ROW || rc == SQLITE_DONE;
        };
        qint64 bad = failed;
        qint64 good = 0;
        for (quint64 step = 1;; step = step > quint64(kMaxRowid) ? step : step * 2) {
            if (bad == kMaxRowid) return std::nullopt;
            const quint64 room = quint64(kMaxRowid) - quint64(bad);
            const qint64 at = qint64(quint64(bad) + (step < room ? step : room));
            if (reads(at)) {
                good = at;
                break;
            }
            bad = at;
        }
        while (quint64(good) - quint64(bad) > 1) {
            const qint64 mid = qint64(quint64(bad) + (quint64(good) - quint64(bad)) / 2);
            (reads(mid) ? good : bad) = mid;
        }
        return good;
    }

    std::unique_ptr<SalvageStatement> m_read, m_probe, m_one;
    QString m_rowidName;
    bool m_pagesSkipped = false;
    QSet<qint64> m_unreadable;
};

struct SalvageSchemaItem {
    QString type, name, table, sql;
};

bool isUserTable(const SalvageSchemaItem &s)
{
    return s.type == u"table" && !s.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

QString columnText(SalvageStatement &row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row.get(), column)));
}

// The schema as far as it can be read; raises when nothing of it can.
QList<SalvageSchemaItem> readSalvageSchema(sqlite3 *db)
{
    QList<SalvageSchemaItem> schema;
    SalvageStatement check(db, QStringLiteral("SELECT count(*) FROM main.sqlite_schema"));
    check.required();
    SalvageWalk walk(db, QStringLiteral("sqlite_schema"), QStringLiteral("type, name, tbl_name, sql"));
    walk.run([&schema](SalvageStatement &row) {
        schema.append({columnText(row, 1), columnText(row, 2), columnText(row, 3), columnText(row, 4)});
    });
    if (schema.isEmpty() && (walk.pagesSkipped() || !walk.unreadable().isEmpty())) {
        // Not a single entry: the file's first page is gone.
        const int rc = check.start();
        if (rc != SQLITE_ROW) check.raise(rc);
    }
    return schema;
}

// Copies one table's readable rows into the same table of `dst`.
class TableSalvage {
public:
    TableSalvage(sqlite3 *src, sqlite3 *dst, const QString &table)
        : m_src(src), m_dst(dst), m_table(table), m_walk(src, table, QStringLiteral("*"))
    {
        SalvageStatement &read = m_walk.reader();
        const int n = sqlite3_column_count(read.get());
        QStringList names{m_walk.hasRowids() ? m_walk.rowidName() : QStringLiteral("rowid")};
        QStringList marks{QStringLiteral("?1")};
        for (int i = 1; i < n; ++i) {
            names << salvageName(QString::fromUtf8(sqlite3_column_name(read.get(), i)));
            marks << QStringLiteral("?%1").arg(i + 1);
        }
        // Without rowids the copy numbers the rows itself.
        if (!m_walk.hasRowids()) {
            names.removeFirst();
            marks.removeLast();
        }
        m_insert = std::make_unique<SalvageStatement>(
            dst, QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                     .arg(salvageName(table), names.join(u','), marks.join(u',')));
        m_insert->required();
    }

    LocalTableSalvage run()
    {
        const auto copy = [this](SalvageStatement &row) { insert(row); };
        m_walk.run(copy);
        bool complete = false;
        if (m_walk.hasRowids())
            for (const QString &index : indexes()) complete = readByIndex(index, copy) || complete;
        LocalTableSalvage out;
        out.table = m_table;
        out.rowsKept = m_keptCount;
        QSet<qint64> lost = m_walk.unreadable();
        lost.unite(m_refused);
        out.rowsLost = lost.size() + m_refusedWithoutRowid;
        out.lostExact = !m_walk.pagesSkipped() || complete;
        m_maxLost = lost.isEmpty() ? std::nullopt : std::optional<qint64>(*std::max_element(lost.begin(), lost.end()));
        return out;
    }

    // The highest rowid known to have existed among the rows not copied.
    std::optional<qint64> maxLostRowid() const { return m_maxLost; }

private:
    void insert(SalvageStatement &row)
    {
        sqlite3_stmt *in = m_insert->get();
        sqlite3_reset(in);
        const int n = sqlite3_column_count(row.get());
        const int first = m_walk.hasRowids() ? 0 : 1;
        for (int i = first; i < n; ++i) sqlite3_bind_value(in, i - first + 1, sqlite3_column_value(row.get(), i));
        const int rc = sqlite3_step(in);
        const qint64 id = row.int64(0);
        if (rc == SQLITE_DONE) {
            ++m_keptCount;
            if (m_walk.hasRowids()) m_kept.insert(id);
            return;
        }
        // A row the rebuilt table refuses is lost with the damage; anything
        // else (a full disk) ends the salvage.
        if ((sqlite3_extended_errcode(m_dst) & 0xff) != SQLITE_CONSTRAINT) m_insert->raise(sqlite3_extended_errcode(m_dst));
        if (m_walk.hasRowids()) m_refused.insert(id);
        else ++m_refusedWithoutRowid;
    }

    // The table's indexes that list all its rows (partial ones do not).
    QStringList indexes() const
    {
        QStringList out;
        SalvageStatement list(m_src, QStringLiteral("SELECT name FROM pragma_index_list(%1) WHERE partial = 0")
                                         .arg(salvageText(m_table)));
        if (!list.prepared()) return out;
        for (int rc = list.start(); rc == SQLITE_ROW; rc = list.step()) out << columnText(list, 0);
        return out;
    }

    // Reads the rows an index names that the walk did not copy; true when the
    // index was read to its end, so that it named every row of the table.
    bool readByIndex(const QString &index, const SalvageWalk::RowHandler &copy)
    {
        SalvageStatement scan(m_src, QStringLiteral("SELECT %1 FROM main.%2 INDEXED BY %3")
                                         .arg(m_walk.rowidName(), salvageName(m_table), salvageName(index)));
        if (!scan.prepared()) return false;
        QList<qint64> missing;
        int rc = scan.start();
        for (; rc == SQLITE_ROW; rc = scan.step()) {
            const qint64 id = scan.int64(0);
            if (!m_kept.contains(id) && !m_refused.contains(id) && !m_walk.unreadable().contains(id)) missing << id;
        }
        for (const qint64 id : missing)
            if (!m_kept.contains(id) && !m_walk.unreadable().contains(id)) m_walk.readOne(id, copy);
        return rc == SQLITE_DONE;
    }

    sqlite3 *m_src, *m_dst;
    QString m_table;
    SalvageWalk m_walk;
    std::unique_ptr<SalvageStatement> m_insert;
    QSet<qint64> m_kept, m_refused;
    qint64 m_keptCount = 0;
    qint64 m_refusedWithoutRowid = 0;
    std::optional<qint64> m_maxLost;
};

// The AutoNumber counters: never below what the file counted, nor below an
// id known to have been given, so that no id is given twice.
void salvageSequences(sqlite3 *src, SqliteConnection &dst, const QList<SalvageSchemaItem> &schema,
                      const QHash<QString, qint64> &maxLost)
{
    QHash<QString, qint64> counters = maxLost;
    bool hasSequence = false;
    for (const SalvageSchemaItem &s : schema) hasSequence = hasSequence || s.name == u"sqlite_sequence";
    std::optional<SalvageWalk> walk;
    try {
        if (hasSequence) walk.emplace(src, QStringLiteral("sqlite_sequence"), QStringLiteral("name, seq"));
    } catch (const ESqliteError &) {
        // The counters' table cannot be read at all: the ids known from the rows stand in for it.
    }
    if (walk) {
        walk->run([&counters](SalvageStatement &row) {
            const QString name = columnText(row, 1);
            counters[name] = std::max(counters.value(name, 0), row.int64(2));
        });
    }
    QSet<QString> autoNumbered;
    for (const SalvageSchemaItem &s : schema)
        if (isUserTable(s) && s.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) autoNumbered << s.name;
    SalvageStatement lift(dst.handle(),
                           QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
    SalvageStatement add(dst.handle(), QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                                      "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE "
                                                      "name = ?1)"));
    if (autoNumbered.isEmpty()) return;
    lift.required();
    add.required();
    for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
        if (!autoNumbered.contains(it.key())) continue;
        for (SalvageStatement *st : {&lift, &add}) {
            sqlite3_reset(st->get());
            const QByteArray name = it.key().toUtf8();
            sqlite3_bind_text(st->get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st->get(), 2, it.value());
            const int rc = sqlite3_step(st->get());
            if (rc != SQLITE_DONE) st->raise(sqlite3_extended_errcode(dst.handle()));
        }
    }
}

} // namespace

LocalCompactResult SalvageLocalDatabase(const QString &source, const QString &target)
{
    SalvageSource src(source);
    const QList<SalvageSchemaItem> schema = readSalvageSchema(src.get());
    SqliteConnection dst;
    dst.open({target});
    LocalCompactResult result;
    result.salvaged = true;
    dst.executeNative(QStringLiteral("BEGIN"));
    QHash<QString, qint64> maxLost;
    QSet<QString> created;
    for (const SalvageSchemaItem &s : schema) {
        if (!isUserTable(s) || s.sql.isEmpty()) continue;
        std::optional<TableSalvage> table;
        try {
            dst.executeNative(s.sql);
            created << s.name.toLower();
            table.emplace(src.get(), dst.handle(), s.name);
        } catch (const ESqliteError &) {
            // A definition the damage garbled, or a table named by a part of
            // the schema the engine itself could not read: nothing of it can be told.
            result.tables.append({s.name, 0, 0, false});
            continue;
        }
        result.tables.append(table->run());
        if (const auto id = table->maxLostRowid()) maxLost[s.name] = *id;
    }
    salvageSequences(src.get(), dst, schema, maxLost);
    for (const char *type : {"index", "view", "trigger"})
        for (const SalvageSchemaItem &s : schema) {
            if (s.type != QLatin1String(type) || s.sql.isEmpty()) continue;
            // An index or trigger of a table that could not be made goes with it.
            if (s.type != u"view" && !created.contains(s.table.toLower())) continue;
            dst.executeNative(s.sql);
        }
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.close();
    return result;
}
