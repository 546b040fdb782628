#pragma once
// Errors of the local database engine.

#include "Exception.h"

// What callers need to tell apart without knowing SQLite's codes.
enum class SqliteErrorKind {
    Other,
    ConnectionLost, // I/O error, file gone or not a database
    Locked,         // another connection holds the lock (busy time-out ran out)
    Constraint,     // unique, not-null, check or foreign-key violation
};

class ESqliteError : public Exception {
public:
    ESqliteError(QString message, int extendedCode, QString sql = {});
    QString className() const override { return QStringLiteral("ESqliteError"); }
    // SQLite's extended result code.
    int nativeError() const { return m_code; }
    int primaryCode() const { return m_code & 0xff; }
    SqliteErrorKind kind() const;
    const QString &sql() const { return m_sql; }

private:
    int m_code;
    QString m_sql;
};

// A Jet construct the local engine cannot run; the message names it.
class EJetUnsupported : public Exception {
public:
    explicit EJetUnsupported(QString construct);
    QString className() const override { return QStringLiteral("EJetUnsupported"); }
    const QString &construct() const { return m_construct; }

private:
    QString m_construct;
};
