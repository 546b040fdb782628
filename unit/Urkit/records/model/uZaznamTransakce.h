#pragma once
// One transaction level of a save or deletion on one connection: a
// transaction of its own when the connection has none, otherwise a nested
// level inside the caller's transaction. Rolling it back undoes the save's
// own work only; the caller's transaction is never committed or rolled back.

#include "AdoDbMX.h"
#include "LogMX.h"

class TUrTransLevel {
public:
    TUrTransLevel() = default;
    TUrTransLevel(const TUrTransLevel &) = delete;
    TUrTransLevel &operator=(const TUrTransLevel &) = delete;
    ~TUrTransLevel() { Rollback(); }

    void Begin(TAdoConnectionMX *db, const QString &name)
    {
        m_db = db;
        if (!db) return;
        m_joined = db->InTransaction();
        m_level = m_joined ? db->BeginTransBase() : db->BeginTrans(name);
    }
    // Whether the level is nested in a transaction the caller runs.
    bool Joined() const { return m_joined; }
    void Commit()
    {
        if (!m_db || m_level == 0) return;
        m_level = 0;
        m_db->CommitTrans();
    }
    // Never throws: it runs while another exception is on its way.
    void Rollback() noexcept
    {
        if (!m_db || m_level == 0) return;
        const int level = m_level;
        m_level = 0;
        try {
            if (m_db->TransactionLevel() >= level) m_db->RollbackTrans();
        } catch (const Exception &e) {
            try {
                WriteLog(lsError, QStringLiteral("Rollback failed: ") + e.message());
            } catch (...) {
            }
        } catch (...) {
        }
    }

private:
    TAdoConnectionMX *m_db = nullptr;
    int m_level = 0;
    bool m_joined = false;
};
