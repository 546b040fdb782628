#include "HotJournal.h"

#include "SqliteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// The file system as SQLite sees it, except that the commit stops where it
// would delete its super-journal: that is where a crash leaves hot journals.
struct InterruptedCommit {
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs vfs{};
    QByteArray superPrefix; // the super-journal's name begins so
    QString work, copy, superJournal;
    bool copied = false;
};

InterruptedCommit *interruptedCommit = nullptr;

// At the crash the database and its journal are copied as they stand; the
// super-journal is kept, so that the journal still names an existing file.
int hotJournalDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    InterruptedCommit &c = *interruptedCommit;
    if (c.superJournal.isEmpty() && QByteArray(name).startsWith(c.superPrefix)) {
        c.superJournal = QString::fromUtf8(name);
        QFile::remove(c.copy);
        QFile::remove(c.copy + QStringLiteral("-journal"));
        // Without a journal of its own the database took no part in the commit.
        c.copied = QFile::copy(c.work, c.copy) &&
                   QFile::copy(c.work + QStringLiteral("-journal"), c.copy + QStringLiteral("-journal"));
        return SQLITE_OK;
    }
    return c.real->xDelete(c.real, name, syncDir);
}

QString sqlText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

} // namespace

HotJournal MakeHotJournal(const QString &source, const QString &sql, const QString &scratch, const QString &copy)
{
    InterruptedCommit c;
    c.real = sqlite3_vfs_find(nullptr);
    c.vfs = *c.real;
    c.vfs.zName = "pelvar-interrupted-commit";
    c.vfs.xDelete = hotJournalDelete;
    c.superPrefix = (QFileInfo(scratch).absoluteFilePath() + QStringLiteral("-mj")).toUtf8();
    c.work = copy + QStringLiteral(".work");
    c.copy = copy;
    QFile::remove(c.work);
    if (!QFile::copy(source, c.work)) throw std::runtime_error("MakeHotJournal: the source cannot be copied");

    interruptedCommit = &c;
    sqlite3_vfs_register(&c.vfs, 1);
    const auto restore = qScopeGuard([&c] {
        sqlite3_vfs_register(c.real, 1);
        sqlite3_vfs_unregister(&c.vfs);
        interruptedCommit = nullptr;
        QFile::remove(c.work);
    });
    {
        SqliteConnection db;
        db.open({QFileInfo(scratch).absoluteFilePath()});
        db.executeNative(QStringLiteral("PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS hot_journal_scratch (x)"));
        db.executeNative(QStringLiteral("ATTACH DATABASE %1 AS d; PRAGMA d.journal_mode = DELETE")
                             .arg(sqlText(QFileInfo(c.work).absoluteFilePath())));
        db.beginTransaction();
        db.executeNative(QStringLiteral("INSERT INTO main.hot_journal_scratch VALUES (1)"));
        db.execute(sql);
        db.commit();
    }
    if (c.superJournal.isEmpty()) throw std::runtime_error("MakeHotJournal: the commit wrote no super-journal");
    if (!c.copied) throw std::runtime_error("MakeHotJournal: the statement changed nothing in the database");
    return {copy, copy + QStringLiteral("-journal"), c.superJournal};
}
