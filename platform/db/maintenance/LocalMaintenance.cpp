#include "LocalMaintenance.h"

#include "LocalConnection.h"
#include "LocalSalvage.h"
#include "LocalSalvageSchema.h"
#include "LocalSchemaComparison.h"
#include "LocalSchemaReading.h"
#include "LocalSchemaRebuild.h"
#include "LocalUnseenDamage.h"
#include "ScopeGuard.h"
#include "SqliteConnection.h"
#include "SqliteError.h"
#include "SqlitePageReader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace {

const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

QString quotedText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

[[noreturn]] void raise(const ESqliteError &e)
{
    const bool lost = e.kind() == SqliteErrorKind::ConnectionLost;
    EDbError err(e.message(), lost ? LocalConnection::LostConnectionNativeError : e.nativeError(), lost);
    err.setLocked(e.kind() == SqliteErrorKind::Locked);
    throw err;
}

void removeWithCompanions(const QString &file)
{
    QFile::remove(file);
    for (const char *suffix : kCompanions) QFile::remove(file + QLatin1String(suffix));
}

// A finding about a value's storage class (a text in a numeric column, a
// number in a text one, a NULL against NOT NULL, a value a STRICT table's
// type would not take): a value written under another declaration, which
// the engine reads whole.
bool storageClassFinding(const QString &finding)
{
    static const QRegularExpression kind(QStringLiteral("^(?:TEXT|NUMERIC|NULL|non-\\w+) value in [^\\n]+$"));
    return kind.match(finding).hasMatch();
}

// What a check pragma finds, "ok" and storage classes left out; an
// unreadable file is a finding, a lock is not.
QStringList checkFindings(SqliteConnection &db, const QString &pragma)
{
    QStringList problems;
    try {
        SqliteCursor cur = db.queryNative(pragma);
        while (cur.next())
            if (!storageClassFinding(cur.value(0).toString())) problems << cur.value(0).toString();
    } catch (const ESqliteError &e) {
        if (e.kind() == SqliteErrorKind::Locked) throw;
        problems << e.message();
    }
    problems.removeAll(QStringLiteral("ok"));
    return problems;
}

// The quick check's findings.
QStringList quickCheck(SqliteConnection &db)
{
    QStringList problems = checkFindings(db, QStringLiteral("PRAGMA quick_check"));
    // A file cut within a page is read as if its missing end were zeros,
    // which the check does not see.
    try {
        SqliteCursor size = db.queryNative(QStringLiteral("PRAGMA page_size"));
        const qint64 pageSize = size.next() ? size.value(0).toLongLong() : 0;
        if (pageSize > 0 && QFileInfo(db.fileName()).size() % pageSize != 0)
            problems << QStringLiteral("The file ends within a page");
    } catch (const ESqliteError &e) {
        if (e.kind() == SqliteErrorKind::Locked) throw;
    }
    return problems;
}

// A journal the engine found nothing to roll back from (a transaction
// killed before any page of it reached the file, or an empty one) is removed
// the engine's own way: a change of journal mode deletes it under the file's
// write lock, which a live transaction holds. Nothing of the file changes;
// a journal that stays belongs to another connection's transaction.
void settleJournal(SqliteConnection &db)
{
    const QString journal = db.fileName() + QLatin1String("-journal");
    if (!QFileInfo::exists(journal)) return;
    try {
        db.executeNative(QStringLiteral("PRAGMA journal_mode = PERSIST"));
        db.executeNative(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const ESqliteError &e) {
        if (e.kind() == SqliteErrorKind::Locked) throw;
    }
}

// The full check's findings.
QStringList integrityCheck(SqliteConnection &db) { return checkFindings(db, QStringLiteral("PRAGMA integrity_check")); }

// The index a finding of the full check blames, when it blames only an index.
QString indexBlamed(const QString &problem)
{
    static const QRegularExpression blame(
        QStringLiteral("^(?:row \\d+ missing from index|wrong # of entries in index|non-unique entry in UNIQUE index) (.+)$"));
    const QRegularExpressionMatch m = blame.match(problem);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString quotedIndexName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// The full check of a closed file, with the rebuild of the indexes it blames
// alone. Raises ESqliteError.
LocalIntegrity fullCheck(const QString &file)
{
    LocalIntegrity result;
    if (!QFileInfo::exists(file))
        throw ESqliteError(QStringLiteral("The file \"%1\" does not exist").arg(file), SQLITE_CANTOPEN);
    SqliteConnection db;
    db.open({file});
    const QStringList found = integrityCheck(db);
    QStringList indexes;
    for (const QString &problem : found) {
        const QString index = indexBlamed(problem);
        if (index.isEmpty()) {
            result.problems << problem;
        } else if (!indexes.contains(index)) {
            indexes << index;
        }
    }
    // Damage beyond the indexes is for a repair to deal with; a rebuild would only read it again.
    if (!result.problems.isEmpty() || indexes.isEmpty()) {
        result.problems = found;
        return result;
    }
    for (const QString &index : indexes) {
        // Which rows the index held otherwise than its table: read before the
        // rebuild makes them agree. An index that cannot be read beside its
        // table is damage a rebuild does not tell.
        LocalIndexDisagreement disagreement;
        try {
            disagreement = IndexDisagreement(db, index);
        } catch (const ESqliteError &e) {
            if (e.kind() == SqliteErrorKind::Locked) throw;
            result.problems = found;
            result.problems << e.message();
            return result;
        }
        try {
            db.executeNative(QStringLiteral("REINDEX ") + quotedIndexName(index));
            result.disagreements << disagreement;
            result.rebuiltIndexes << index;
        } catch (const ESqliteError &e) {
            // A unique index over rows that are not unique cannot be rebuilt: it stays as it was.
            if (e.kind() != SqliteErrorKind::Constraint) throw;
        }
    }
    result.problems = integrityCheck(db);
    return result;
}

// The program's template as a schema of its own.
LocalProgramSchema templateSchema(const QString &reference)
{
    LocalProgramSchema t;
    if (!reference.isEmpty()) t.entries = ReadReferenceSchema(reference);
    return t;
}

// How a file's schema stands beside the program's (the salvage's reference
// and the versions' schemas, where the options have them); none without a
// template.
std::optional<LocalSchemaComparison> schemaComparison(const QList<LocalStoredEntry> &stored, const LocalCompactOptions &options,
                                                      LocalSchemaReader &reader)
{
    const LocalProgramSchema program = templateSchema(options.referenceDatabase ? options.referenceDatabase() : QString());
    if (program.entries.isEmpty()) return std::nullopt;
    return CompareWithProgramSchemas(stored, program, options.programSchemas, reader);
}

// Opens a file only to check and read it, as it stands: no journal beside it is read or rolled back.
void openOutsideDatabase(SqliteConnection &db, const QString &file)
{
    SqliteOpenOptions options;
    options.fileName = file;
    options.outsideFile = true;
    db.open(options);
}

// The file's entries as the engine reads them, else as its pages do.
QList<LocalStoredEntry> storedSchemaOf(const QString &file)
{
    QList<LocalStoredEntry> stored;
    try {
        SqliteConnection db;
        openOutsideDatabase(db, file);
        return ReadStoredSchema(db);
    } catch (const ESqliteError &e) {
        if (e.kind() == SqliteErrorKind::Locked) throw;
    }
    SqlitePageReader reader;
    QString error;
    if (!reader.open(file, &error)) return stored;
    std::vector<bool> reached(size_t(reader.pageCount()) + 1, false);
    for (const SalvageSchemaItem &s : ReadSalvageSchema(reader, reached).items) stored.append({s, s.type, true});
    return stored;
}

// A database of a program's schema, with the template's page size and
// text encoding: the salvage's reference for a file of another version.
void writeSchemaDatabase(const QList<SalvageSchemaItem> &schema, const QString &reference, const QString &file)
{
    qint64 pageSize = 4096;
    QString encoding = QStringLiteral("UTF-8");
    {
        SqliteConnection t;
        openOutsideDatabase(t, reference);
        SqliteCursor size = t.queryNative(QStringLiteral("PRAGMA page_size"));
        if (size.next()) pageSize = size.value(0).toLongLong();
        SqliteCursor text = t.queryNative(QStringLiteral("PRAGMA encoding"));
        if (text.next()) encoding = text.value(0).toString();
    }
    SqliteConnection db;
    db.open({file});
    db.executeNative(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
    db.executeNative(QStringLiteral("PRAGMA encoding = ") + quotedText(encoding));
    db.executeNative(QStringLiteral("BEGIN"));
    for (const char *kind : {"table", "index", "view", "trigger"})
        for (const SalvageSchemaItem &s : schema)
            if (s.type == QLatin1String(kind) && !s.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                db.executeNative(s.sql);
    db.executeNative(QStringLiteral("COMMIT"));
}

// The user's own indexes, views and triggers made in a copy where they
// apply; those that do not, named.
QList<LocalSchemaEntry> addOwnEntries(const QString &copy, const QList<SalvageSchemaItem> &own)
{
    QList<LocalSchemaEntry> left;
    if (own.isEmpty()) return left;
    SqliteConnection db;
    db.open({copy});
    for (const char *kind : {"index", "view", "trigger"})
        for (const SalvageSchemaItem &s : own) {
            if (s.type != QLatin1String(kind)) continue;
            try {
                db.executeNative(s.sql);
            } catch (const ESqliteError &e) {
                if (e.kind() == SqliteErrorKind::Locked) throw;
                left.append({s.type, s.name});
            }
        }
    return left;
}

// The structure version in a file's header (user_version, big-endian at
// offset 60); 0 where it cannot be read.
qint64 headerStructureVersion(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(60)) return 0;
    const QByteArray bytes = f.read(4);
    if (bytes.size() != 4) return 0;
    return qint32(quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8 |
                  quint32(quint8(bytes[3])));
}

// The copy of a sound file by the program's schema (LocalSchemaRebuild.h).
// Its indexes are made from its rows, so those of the file's that disagree
// with their tables are named first, with the rows where they did; damage
// the full check finds beyond them is for the salvage. Raises ESqliteError.
LocalCompactResult rebuiltCopy(const QString &source, const QString &target, const LocalSchemaComparison &schema)
{
    LocalCompactResult result;
    {
        SqliteConnection src;
        src.open({source});
        for (const QString &problem : integrityCheck(src)) {
            const QString index = indexBlamed(problem);
            if (index.isEmpty()) throw ESqliteError(problem, SQLITE_CORRUPT);
            if (result.rebuiltIndexes.contains(index)) continue;
            result.rebuiltIndexes << index;
            result.indexDisagreements << IndexDisagreement(src, index);
        }
    }
    QHash<QString, QStringList> nullsKept;
    result.ownEntriesLeft = RebuildWithProgramSchema(source, target, schema, &nullsKept);
    const LocalIntegrity integrity = fullCheck(target);
    if (!integrity.problems.isEmpty() || !integrity.rebuiltIndexes.isEmpty())
        throw ESqliteError(QStringLiteral("The copy of \"%1\" by the program's schema fails the integrity check").arg(source),
                           SQLITE_CORRUPT);
    result.schemaRebuilt = schema.differing;
    // What the engine's checks cannot see: rows kept, but named doubtful.
    result.tables = FindUnseenDamage(target, result.indexDisagreements);
    // A NULL against the program's NOT NULL is kept, and named as the salvage names it.
    for (auto it = nullsKept.cbegin(); it != nullsKept.cend(); ++it) {
        auto account = std::find_if(result.tables.begin(), result.tables.end(),
                                    [&it](const LocalTableSalvage &a) { return a.table == it.key(); });
        if (account == result.tables.end()) {
            LocalTableSalvage kept;
            kept.table = it.key();
            account = result.tables.insert(result.tables.end(), kept);
        }
        account->nullsAgainstNotNull = it.value();
    }
    // A table the program does not define is kept with its rows, and named as the salvage names it.
    for (const SalvageTablePlan &t : schema.plan.tables) {
        if (!t.fromFile) continue;
        auto account = std::find_if(result.tables.begin(), result.tables.end(),
                                    [&t](const LocalTableSalvage &a) { return a.table == t.name; });
        if (account == result.tables.end()) {
            LocalTableSalvage kept;
            kept.table = t.name;
            SqliteConnection copy;
            copy.open({target, true});
            SqliteCursor count = copy.queryNative(
                QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString(t.name).replace(u'"', QLatin1String("\"\""))));
            kept.rowsKept = count.next() ? count.value(0).toLongLong() : 0;
            account = result.tables.insert(result.tables.end(), kept);
        }
        account->notInProgram = true;
    }
    return result;
}

} // namespace

LocalIntegrity CheckLocalDatabaseIntegrity(const QString &file)
{
    try {
        return fullCheck(file);
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

qint64 LocalRowsReadable(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.isSymLink()) return 0;
    SqlitePageReader reader;
    QString error;
    if (!reader.open(file, &error)) return 0;
    // The schema's tree holds the tables' definitions, no rows of them.
    std::vector<bool> schema(size_t(reader.pageCount()) + 1, false);
    reader.tableTree(1, schema);
    const auto isSchemaEntry = [](const SqliteFileRecord &r) {
        static const QByteArrayList kTypes{"table", "index", "view", "trigger"};
        return r.size() == 5 && r[0].type == SqliteFileValue::Text && kTypes.contains(r[0].bytes);
    };
    qint64 rows = 0;
    SqliteFileRecord record;
    for (quint32 page = 2; page <= reader.pageCount(); ++page) {
        if (reader.kind(page) != SqlitePageKind::TableLeaf || schema[page] || reader.isFree(page)) continue;
        for (int i = 0; i < reader.cellCount(page); ++i) {
            qint64 rowid = 0;
            const SqliteCellRead read = reader.tableCell(page, i, &rowid, &record);
            rows += (read == SqliteCellRead::Read || read == SqliteCellRead::ReadOverZeros) && !isSchemaEntry(record);
        }
    }
    return rows;
}

bool LocalDatabaseSoundAsItStands(const QString &file)
{
    // Only a regular file is opened: a pipe or device at the name would block or never end.
    const QFileInfo info(file);
    if (!info.isFile() || info.isSymLink() || info.size() == 0) return false;
    try {
        SqliteConnection db;
        openOutsideDatabase(db, file);
        return quickCheck(db).isEmpty() && integrityCheck(db).isEmpty();
    } catch (const ESqliteError &) {
        return false;
    }
}

QStringList CheckLocalDatabase(Connection &connection)
{
    auto *local = dynamic_cast<LocalConnection *>(&connection);
    if (!local || !local->connected())
        throw EDbError(QStringLiteral("The check needs an open local database"), SQLITE_MISUSE);
    try {
        return quickCheck(local->sqlite());
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

LocalCompactResult CompactLocalDatabase(const QString &source, const QString &target, const LocalCompactOptions &options)
{
    if (QFileInfo::exists(target))
        raise(ESqliteError(QStringLiteral("The file \"%1\" already exists").arg(target), SQLITE_CANTOPEN));
    const auto removeTarget = OnScopeFailure([&target] { removeWithCompanions(target); });
    try {
        if (!QFileInfo::exists(source))
            throw ESqliteError(QStringLiteral("The file \"%1\" does not exist").arg(source), SQLITE_CANTOPEN);
        // The program's template and its versions' schemas are asked for
        // once, by the comparison and the salvage alike.
        std::optional<QString> referenceFile;
        std::optional<QList<LocalProgramSchema>> versions;
        LocalCompactOptions compactOptions = options;
        if (options.referenceDatabase)
            compactOptions.referenceDatabase = [&referenceFile, &options] {
                if (!referenceFile) referenceFile = options.referenceDatabase();
                return *referenceFile;
            };
        if (options.programSchemas)
            compactOptions.programSchemas = [&versions, &options] {
                if (!versions) versions = options.programSchemas();
                return *versions;
            };
        LocalSchemaReader reader;
        bool sound = false;
        std::optional<LocalSchemaComparison> schema;
        try {
            // Opened for writing, so that the journal of an interrupted transaction is rolled back first.
            SqliteConnection src;
            src.open({source});
            settleJournal(src);
            sound = quickCheck(src).isEmpty();
            if (sound) schema = schemaComparison(ReadStoredSchema(src), compactOptions, reader);
            // The engine copies every record as it is stored, and the header's structure version.
            if (sound && (!schema || schema->agrees))
                src.executeNative(QStringLiteral("VACUUM INTO ") + quotedText(target));
        } catch (const ESqliteError &e) {
            if (e.kind() == SqliteErrorKind::Locked) throw;
            sound = false;
        }
        // A schema no version of the program wrote is never carried on: the
        // copy gets the nearest version's, with every row the engine reads.
        if (sound && schema && !schema->agrees) {
            try {
                return rebuiltCopy(source, target, *schema);
            } catch (const ESqliteError &e) {
                if (e.kind() == SqliteErrorKind::Locked) throw;
                removeWithCompanions(target);
                sound = false;
            }
        }
        if (sound) {
            SqliteConnection copy;
            copy.open({target});
            sound = quickCheck(copy).isEmpty();
        }
        // The quick check leaves out whether each index agrees with its
        // table, and the compact copies an index (and any entry of it that
        // no longer reads) as it is: the copy must pass the full check. An
        // index it blames alone is rebuilt; damage beyond that, which the
        // copy carried over from the original, sends the original to the salvage.
        if (sound) {
            const LocalIntegrity integrity = fullCheck(target);
            if (integrity.problems.isEmpty()) {
                LocalCompactResult compacted;
                compacted.rebuiltIndexes = integrity.rebuiltIndexes;
                compacted.indexDisagreements = integrity.disagreements;
                // What the engine's checks cannot see: rows kept, but named doubtful.
                compacted.tables = FindUnseenDamage(target, integrity.disagreements);
                return compacted;
            }
        }
        removeWithCompanions(target);
        // The salvage rebuilds the file by the program's schema it is
        // nearest: a file of an older structure version keeps that
        // version's definitions, and the upgrade after it adds what it adds.
        if (!schema) schema = schemaComparison(storedSchemaOf(source), compactOptions, reader);
        LocalSalvageOptions salvageOptions = compactOptions;
        QTemporaryDir nearestDir;
        // (A user's columns of a program's table the salvage keeps after the
        // program's, and names, as it names a NULL against a NOT NULL.)
        if (schema && schema->version >= 0 && nearestDir.isValid()) {
            const QString nearest = nearestDir.filePath(QStringLiteral("program.db"));
            try {
                writeSchemaDatabase(schema->program, compactOptions.referenceDatabase(), nearest);
                salvageOptions.referenceDatabase = [nearest] { return nearest; };
            } catch (const ESqliteError &e) {
                // A statement of the file's own the engine refuses here: the template stands for it.
                if (e.kind() == SqliteErrorKind::Locked) throw;
            }
        }
        LocalCompactResult salvaged = SalvageLocalDatabase(source, target, salvageOptions);
        if (schema) salvaged.ownEntriesLeft = addOwnEntries(target, schema->own);
        // The structure version goes with the copy, where the header that holds it was sound.
        if (!salvaged.headerDamaged) {
            SqliteConnection copy;
            copy.open({target});
            copy.executeNative(QStringLiteral("PRAGMA user_version = %1").arg(headerStructureVersion(source)));
        }
        // A salvaged copy that does not pass the full check is never the result.
        const LocalIntegrity integrity = fullCheck(target);
        if (!integrity.problems.isEmpty())
            throw ESqliteError(QStringLiteral("The salvaged copy of \"%1\" fails the integrity check: %2")
                                   .arg(source, integrity.problems.join(QLatin1String("; "))),
                               SQLITE_CORRUPT);
        salvaged.rebuiltIndexes = integrity.rebuiltIndexes;
        return salvaged;
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

namespace {

SqliteConnection &openLocal(Connection &connection)
{
    auto *local = dynamic_cast<LocalConnection *>(&connection);
    if (!local || !local->connected()) throw EDbError(QStringLiteral("An open local database is needed"), SQLITE_MISUSE);
    return local->sqlite();
}

} // namespace

int LocalStructureVersion(Connection &connection)
{
    SqliteConnection &db = openLocal(connection);
    try {
        SqliteCursor cur = db.queryNative(QStringLiteral("PRAGMA main.user_version"));
        return cur.next() ? cur.value(0).toInt() : 0;
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

void SetLocalStructureVersion(Connection &connection, int version)
{
    SqliteConnection &db = openLocal(connection);
    try {
        db.executeNative(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

void LoadLocalDatabase(Connection &connection, const QString &file)
{
    SqliteConnection &db = openLocal(connection);
    sqlite3 *source = nullptr;
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    // A database in memory takes another's pages only at their size.
    sqlite3_stmt *size = nullptr;
    if (rc == SQLITE_OK && sqlite3_prepare_v2(source, "PRAGMA page_size", -1, &size, nullptr) == SQLITE_OK &&
        sqlite3_step(size) == SQLITE_ROW)
        sqlite3_exec(db.handle(), QByteArray("PRAGMA main.page_size = " + QByteArray::number(sqlite3_column_int(size, 0))).constData(),
                     nullptr, nullptr, nullptr);
    sqlite3_finalize(size);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(db.handle(), "main", source, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(db.handle());
        if (backup) sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_close_v2(source);
    if (rc != SQLITE_OK)
        raise(ESqliteError(QStringLiteral("The database \"%1\" cannot be read: %2").arg(file, QString::fromUtf8(sqlite3_errstr(rc))),
                           rc));
}

QList<SalvageSchemaItem> LocalSchemaEntries(Connection &connection)
{
    SqliteConnection &db = openLocal(connection);
    try {
        QList<SalvageSchemaItem> entries;
        for (const LocalStoredEntry &e : ReadStoredSchema(db)) entries << e.item;
        return entries;
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

bool RenameLocalDatabaseFile(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to)) return false;
    for (const char *suffix : kCompanions) {
        // A journal left at the new name belongs to no file of that name any more.
        QFile::remove(to + QLatin1String(suffix));
        const QString companion = from + QLatin1String(suffix);
        if (QFileInfo::exists(companion)) QFile::rename(companion, to + QLatin1String(suffix));
    }
    return true;
}

bool RemoveLocalDatabaseFile(const QString &fileName)
{
    for (const char *suffix : kCompanions) QFile::remove(fileName + QLatin1String(suffix));
    return QFile::remove(fileName) || !QFileInfo::exists(fileName);
}

QString OutsideDatabaseConnectionString(const QString &fileName)
{
    return QStringLiteral("Data Source=\"%1\";Mode=Read;Outside File=True;").arg(fileName);
}

bool RemoveLocalJournalFiles(const QString &fileName)
{
    bool removed = true;
    for (const char *suffix : kCompanions) {
        const QString companion = fileName + QLatin1String(suffix);
        // A link counts too, even one that leads nowhere: the link goes, never its target.
        if (QFileInfo(companion).isSymLink() || QFileInfo::exists(companion))
            removed = QFile::remove(companion) && removed;
    }
    return removed;
}
