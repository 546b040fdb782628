#include "LocalMaintenance.h"

#include "LocalConnection.h"
#include "LocalSalvage.h"
#include "LocalSalvageSchema.h"
#include "LocalUnseenDamage.h"
#include "ScopeGuard.h"
#include "SqliteConnection.h"
#include "SqliteError.h"
#include "SqlitePageReader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// What a check pragma finds, "ok" left out; an unreadable file is a finding, a lock is not.
QStringList checkFindings(SqliteConnection &db, const QString &pragma)
{
    QStringList problems;
    try {
        SqliteCursor cur = db.queryNative(pragma);
        while (cur.next()) problems << cur.value(0).toString();
    } catch (const ESqliteError &e) {
        if (e.kind() == SqliteErrorKind::Locked) throw;
        problems << e.message();
    }
    if (problems == QStringList{QStringLiteral("ok")}) problems.clear();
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

// Whether the tables of a file the engine's checks pass are defined as the
// program defines them (the salvage's reference, where it has one): a
// flipped bit of a name or a type that the engine reads as another valid
// definition is damage all the same, and the salvage rebuilds the tables
// by the program's definitions.
bool schemaIsTheProgramsOwn(SqliteConnection &db, const LocalSalvageOptions &options)
{
    const QString reference = options.referenceDatabase ? options.referenceDatabase() : QString();
    if (reference.isEmpty()) return true;
    const QList<SalvageSchemaItem> program = ReadReferenceSchema(reference);
    if (program.isEmpty()) return true;
    QList<SalvageSchemaItem> stored;
    SqliteCursor items = db.queryNative(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL"));
    while (items.next())
        stored.append({items.value(0).toString(), items.value(1).toString(), items.value(2).toString(), items.value(3).toString()});
    return SalvageSchemaAgrees(stored, program);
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
        SqliteOpenOptions options;
        options.fileName = file;
        options.outsideFile = true;
        SqliteConnection db;
        db.open(options);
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

LocalCompactResult CompactLocalDatabase(const QString &source, const QString &target,
                                        const LocalSalvageOptions &options)
{
    if (QFileInfo::exists(target))
        raise(ESqliteError(QStringLiteral("The file \"%1\" already exists").arg(target), SQLITE_CANTOPEN));
    const auto removeTarget = OnScopeFailure([&target] { removeWithCompanions(target); });
    try {
        if (!QFileInfo::exists(source))
            throw ESqliteError(QStringLiteral("The file \"%1\" does not exist").arg(source), SQLITE_CANTOPEN);
        bool sound = false;
        try {
            // Opened for writing, so that the journal of an interrupted transaction is rolled back first.
            SqliteConnection src;
            src.open({source});
            settleJournal(src);
            sound = quickCheck(src).isEmpty() && schemaIsTheProgramsOwn(src, options);
            if (sound) src.executeNative(QStringLiteral("VACUUM INTO ") + quotedText(target));
        } catch (const ESqliteError &e) {
            if (e.kind() == SqliteErrorKind::Locked) throw;
            sound = false;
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
        LocalCompactResult salvaged = SalvageLocalDatabase(source, target, options);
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
