/*
 * Saves repeated translation and preparation of statements on one SQLite connection. It keeps
 * translations by their Jet text, prepared statements by their SQLite text, and INSERT, UPDATE and
 * DELETE statements by shape, which is the text with its literals replaced by marks.
 * executeWithLiterals takes a statement through shapeOf, prepareShape on the first meeting, and
 * bind, then runs it; an empty result means nothing ran and the caller has to take the ordinary
 * route. All three stores depend on the database structure, so a detected change empties them
 * together.
 */
#include "JetStatementCache.h"

#include "JetTokenizer.h"
#include "SqliteError.h"

#include <sqlite3.h>

namespace {

// Kept at most; the least recently used shape goes first.
constexpr qsizetype kMaxShapes = 128;
// Unlike the shapes, these two stores are emptied whole when full.
constexpr qsizetype kMaxTranslations = 512;
constexpr qsizetype kMaxFixed = 64;
// Literals bound at most (SQLite's own limit is far above).
constexpr size_t kMaxLiterals = 999;

// Marks that take the place of literals in a shape. shapeOf refuses statements with parameters of
// their own, so a parameter in the Jet text cannot be mistaken for a mark.
const QString kTextMark = QStringLiteral("''");
const QString kIntegerMark = QStringLiteral(":i");
const QString kRealMark = QStringLiteral(":r");
const QString kDateMark = QStringLiteral(":d");

bool cacheableKind(JetStatement::Kind kind)
{
    return kind == JetStatement::Select || kind == JetStatement::Insert || kind == JetStatement::Update ||
           kind == JetStatement::Delete;
}

bool sameWord(QStringView text, const char *upper) { return text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0; }

// Every pointer handed out from this store is dead afterwards.
void finalizeAll(QHash<QString, sqlite3_stmt *> &statements)
{
    for (sqlite3_stmt *s : std::as_const(statements)) sqlite3_finalize(s);
    statements.clear();
}

} // namespace

JetStatementCache::JetStatementCache(sqlite3 *db) : m_db(db) {}

// The database must still be open here, and this has to run before it closes: sqlite3_close
// refuses while prepared statements remain.
JetStatementCache::~JetStatementCache()
{
    clear();
    sqlite3_finalize(m_schemaVersion);
}

// Leaves the schema version statement alone, because checkSchema calls this while it still needs
// that statement.
void JetStatementCache::clear()
{
    m_translations.clear();
    dropShapes();
    finalizeAll(m_fixed);
}

void JetStatementCache::dropShapes()
{
    // Shapes that could not be prepared hold a null statement, which sqlite3_finalize ignores.
    for (const Shape &s : std::as_const(m_shapes)) sqlite3_finalize(s.stmt);
    m_shapes.clear();
    m_shapeAges.clear();
}

// Compares the file's schema version with the one last seen and empties the stores when they
// differ.
void JetStatementCache::checkSchema()
{
    // Outside a transaction the read would lock and unlock the file once more per statement.
    if (sqlite3_get_autocommit(m_db)) return;
    if (!m_schemaVersion && sqlite3_prepare_v3(m_db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                                               &m_schemaVersion, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_schemaVersion);
        m_schemaVersion = nullptr;
        return;
    }
    // Starting from the known version means a failed read counts as no change.
    int version = m_version;
    if (sqlite3_step(m_schemaVersion) == SQLITE_ROW) version = sqlite3_column_int(m_schemaVersion, 0);
    // Without the reset the statement would stay active and hold its read open.
    sqlite3_reset(m_schemaVersion);
    if (version == m_version) return;
    clear();
    m_version = version;
}

void JetStatementCache::noteReprepare(sqlite3_stmt *stmt)
{
    // SQLite made the statement again: the structure changed under it.
    if (sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 1) > 0) clear();
}

// The pointer is good only until the store next changes, since an insert may move the entries.
const JetStatement *JetStatementCache::translation(const QString &jetSql) const
{
    const auto it = m_translations.constFind(jetSql);
    return it == m_translations.cend() ? nullptr : &it.value();
}

void JetStatementCache::keepTranslation(const QString &jetSql, const JetStatement &statement)
{
    // Only statements that read or change rows are kept; other kinds are translated anew each
    // time.
    if (!cacheableKind(statement.kind)) return;
    if (m_translations.size() >= kMaxTranslations) m_translations.clear();
    m_translations.insert(jetSql, statement);
}

// The statement stays owned by the cache: callers reset it and must not finalise it. They must not
// hold it across another call either, because a full store finalises everything in it.
sqlite3_stmt *JetStatementCache::prepared(const QString &sql)
{
    if (sqlite3_stmt *s = m_fixed.value(sql)) return s;
    if (m_fixed.size() >= kMaxFixed) finalizeAll(m_fixed);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        // The error is captured before finalising, which could replace the connection's message.
        const ESqliteError e(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db), sql);
        sqlite3_finalize(stmt);
        // SQLite reports success without a statement for text that is blank or only a comment.
        if (rc == SQLITE_OK) throw ESqliteError(QStringLiteral("Empty statement"), SQLITE_MISUSE, sql);
        throw e;
    }
    m_fixed.insert(sql, stmt);
    return stmt;
}

// Replaces literals by marks and notes where each stood, so statements that differ only in values
// share a shape. "UPDATE t SET a=5" becomes "UPDATE t SET a= :i " with one Integer of length 1 at
// position 15. Returns false for statements that must not be handled this way.
bool JetStatementCache::shapeOf(const QString &sql, QString &shape, std::vector<LiteralAt> &literals)
{
    shape.clear();
    shape.reserve(sql.size());
    literals.clear();
    bool first = true;
    try {
        for (qsizetype i = 0, n = 0; i < sql.size(); i += n) {
            const JetToken::Kind kind = ScanJetToken(sql, i, n);
            const QStringView text = QStringView(sql).mid(i, n);
            if (first && kind != JetToken::Space && kind != JetToken::Comment) {
                if (kind != JetToken::Word ||
                    !(sameWord(text, "INSERT") || sameWord(text, "UPDATE") || sameWord(text, "DELETE")))
                    return false;
                first = false;
            }
            switch (kind) {
            case JetToken::Word:
                // TOP n, ORDER BY 1 and GROUP BY 1 take numbers as counts and columns.
                if (sameWord(text, "TOP") || sameWord(text, "ORDER") || sameWord(text, "GROUP")) return false;
                shape += text;
                break;
            case JetToken::Param: return false;
            case JetToken::String:
            case JetToken::DqString:
                literals.push_back({kind == JetToken::String ? Literal::Text : Literal::DoubleQuoted, i, n});
                // The space keeps a quote that follows from joining the mark, where two quotes in
                // a row would read as an escaped one.
                shape += kTextMark + u' ';
                break;
            case JetToken::Date:
                literals.push_back({Literal::Date, i, n});
                shape += u' ' + kDateMark + u' ';
                break;
            case JetToken::Number: {
                bool whole = true;
                for (QChar c : text) whole = whole && c.isDigit();
                if (whole) {
                    bool fits = false;
                    (void)text.toLongLong(&fits);
                    // A whole number beyond 64 bits is a real to SQLite, and its negative limit a special case.
                    if (!fits) return false;
                }
                literals.push_back({whole ? Literal::Integer : Literal::Real, i, n});
                shape += u' ' + (whole ? kIntegerMark : kRealMark) + u' ';
                break;
            }
            // Spacing, comments and letter case stay in the shape, so statements that differ in
            // these are prepared separately.
            default: shape += text; break;
            }
        }
    } catch (const EJetUnsupported &) {
        return false; // the translation says what is wrong
    }
    // Without literals there is nothing to share.
    return !literals.empty() && literals.size() <= kMaxLiterals;
}

// Translates the shape once and turns its marks into parameters. Null means the shape cannot be
// run this way, whatever the cause, and no error is raised.
sqlite3_stmt *JetStatementCache::prepareShape(const QString &shape, const std::vector<LiteralAt> &literals,
                                              const JetSchemaLookup *schema)
{
    JetStatement st;
    try {
        st = TranslateJetSql(shape, schema);
    } catch (const Exception &) {
        return nullptr;
    }
    if (st.kind != JetStatement::Insert && st.kind != JetStatement::Update && st.kind != JetStatement::Delete)
        return nullptr;
    // The marks come out in the order the literals went in; each becomes a parameter.
    QString sql;
    sql.reserve(st.sql.size());
    size_t next = 0;
    for (const JetToken &t : TokenizeJetSql(st.sql)) {
        Literal mark;
        if (t.kind == JetToken::String && t.text == kTextMark) mark = Literal::Text;
        else if (t.kind == JetToken::Param && t.text == kIntegerMark) mark = Literal::Integer;
        else if (t.kind == JetToken::Param && t.text == kRealMark) mark = Literal::Real;
        else if (t.kind == JetToken::Param && t.text == kDateMark) mark = Literal::Date;
        else {
            sql += t.text;
            continue;
        }
        if (next >= literals.size()) return nullptr;
        const Literal expected = literals[next].kind == Literal::DoubleQuoted ? Literal::Text : literals[next].kind;
        // Parameters are bound by position, so a translation that moved, repeated or dropped a
        // literal would receive wrong values. Comparing kinds here and the total below catches
        // such changes when they alter the sequence of kinds or the count.
        if (mark != expected) return nullptr;
        ++next;
        // A CAST would give the value REAL affinity, which a literal does not
        // have: a text column would then compare as a number. The unary plus
        // takes the affinity away again.
        sql += mark == Literal::Real ? QStringLiteral("+CAST(? AS REAL)") : QStringLiteral("?");
    }
    if (next != literals.size()) return nullptr;
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           &tail) != SQLITE_OK ||
        !stmt || QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool JetStatementCache::bind(sqlite3_stmt *stmt, const QString &sql, const std::vector<LiteralAt> &literals)
{
    for (size_t k = 0; k < literals.size(); ++k) {
        const LiteralAt &l = literals[k];
        // SQLite numbers parameters from 1. The literals are in the order prepareShape checked
        // against the marks.
        const int idx = static_cast<int>(k) + 1;
        const QStringView text = QStringView(sql).mid(l.start, l.length);
        int rc = SQLITE_OK;
        switch (l.kind) {
        case Literal::Text:
        case Literal::DoubleQuoted: {
            const QChar quote = l.kind == Literal::Text ? u'\'' : u'"';
            const QStringView body = text.mid(1, text.size() - 2);
            if (!body.contains(quote)) {
                // The text stays put until the statement is reset and its bindings cleared.
                rc = sqlite3_bind_text16(stmt, idx, body.utf16(), static_cast<int>(body.size() * 2), SQLITE_STATIC);
            } else {
                QString value = body.toString();
                // A doubled quote stands for one: 'O''Brien' is bound as O'Brien. The result lives
                // only in this block, so SQLite has to copy it.
                value.replace(QString(2, quote), QString(quote));
                rc = sqlite3_bind_text16(stmt, idx, value.utf16(), static_cast<int>(value.size() * 2),
                                         SQLITE_TRANSIENT);
            }
            break;
        }
        case Literal::Integer: rc = sqlite3_bind_int64(stmt, idx, text.toLongLong()); break;
        case Literal::Real:
            // SQLite's own conversion of the digits, as it reads a literal.
            rc = sqlite3_bind_text16(stmt, idx, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
            break;
        case Literal::Date: {
            JetDateValue v;
            try {
                v = JetDateLiteralValue(text.mid(1, text.size() - 2).toString());
            } catch (const EJetUnsupported &) {
                return false; // the translation reports it
            }
            // Whole day numbers are bound as integers, all others as doubles.
            rc = v.whole ? sqlite3_bind_int64(stmt, idx, v.days) : sqlite3_bind_double(stmt, idx, v.value);
            break;
        }
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

std::optional<qint64> JetStatementCache::executeWithLiterals(const QString &jetSql, const JetSchemaLookup *schema)
{
    QString shape;
    std::vector<LiteralAt> literals;
    if (!shapeOf(jetSql, shape, literals)) return std::nullopt;
    auto it = m_shapes.find(shape);
    if (it == m_shapes.end()) {
        Shape s;
        // A null statement is stored as well, so a shape that was refused once is not translated
        // again at each call.
        s.stmt = prepareShape(shape, literals, schema);
        m_shapeAges.push_back(shape);
        // The list runs from least to most recently used, and each shape keeps its own place in
        // it, so a later use can move it to the end without a search.
        s.age = std::prev(m_shapeAges.end());
        it = m_shapes.insert(shape, s);
        if (m_shapes.size() > kMaxShapes) {
            const auto oldest = m_shapes.find(m_shapeAges.front());
            sqlite3_finalize(oldest->stmt);
            m_shapes.erase(oldest);
            m_shapeAges.pop_front();
        }
    } else {
        m_shapeAges.splice(m_shapeAges.end(), m_shapeAges, it->age);
    }
    sqlite3_stmt *stmt = it->stmt;
    if (!stmt) return std::nullopt;
    if (!bind(stmt, jetSql, literals)) {
        // Some texts are bound by pointer into jetSql, so no binding may remain once this call
        // returns.
        sqlite3_clear_bindings(stmt);
        return std::nullopt;
    }
    int rc;
    // Any rows are passed over; only the final code matters.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    qint64 changes = 0;
    QString message;
    int code = rc;
    if (rc == SQLITE_DONE) {
        changes = sqlite3_changes64(m_db);
    } else {
        // Read before the clean-up below, whose calls on the same connection could replace the
        // message and code.
        message = QString::fromUtf8(sqlite3_errmsg(m_db));
        code = sqlite3_extended_errcode(m_db);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Comes after the reset because it may finalise this very statement; neither stmt nor the
    // shape entry may be used from here on.
    noteReprepare(stmt);
    // Thrown last, so a failed statement is also reset and its bindings cleared.
    if (rc != SQLITE_DONE) throw ESqliteError(message, code, jetSql);
    return changes;
}
