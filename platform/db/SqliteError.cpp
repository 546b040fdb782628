/*
 * Builds the local engine's exceptions and sorts SQLite result codes into the few kinds callers
 * act on.
 */
#include "SqliteError.h"

#include <sqlite3.h>

ESqliteError::ESqliteError(QString message, int extendedCode, QString sql)
    : Exception(std::move(message)), m_code(extendedCode), m_sql(std::move(sql))
{
}

SqliteErrorKind ESqliteError::kind() const
{
    // The low byte is enough: SQLITE_CONSTRAINT_UNIQUE, 2067, gives 19, SQLITE_CONSTRAINT.
    switch (primaryCode()) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return SqliteErrorKind::ConnectionLost;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqliteErrorKind::Locked;
    case SQLITE_CONSTRAINT:
        return SqliteErrorKind::Constraint;
    default:
        return SqliteErrorKind::Other;
    }
}

// The base is initialized first, so the message is built before the string is moved away.
EJetUnsupported::EJetUnsupported(QString construct)
    : Exception(QStringLiteral("Unsupported SQL construct for the local database: %1").arg(construct)),
      m_construct(std::move(construct))
{
}
