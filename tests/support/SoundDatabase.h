#pragma once
// An undamaged local database of every table, made once for a suite that
// damages copies of it, with the template a repair rebuilds from beside it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SoundDatabase {
public:
    SoundDatabase();
    // False when it could not be made (the suite's set-up asserts it).
    bool valid() const { return m_valid; }
    QString path() const { return m_dir.filePath(QStringLiteral("zdrava.mdb")); }
    QString reference() const { return m_dir.filePath(QStringLiteral("Pvr.mdb")); }
    const QByteArray &bytes() const { return m_bytes; }
    int pageSize() const { return m_pageSize; }
    // Its own tables (not SQLite's).
    const QStringList &tables() const { return m_tables; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    QByteArray m_bytes;
    int m_pageSize = 0;
    QStringList m_tables;
};
