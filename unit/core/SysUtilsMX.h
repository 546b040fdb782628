#pragma once
// The user-facing error with its message-box icon, and the raise helpers the
// library uses instead of throwing directly.

#include "Exception.h"

#include <QString>

class EErrorMX : public Exception {
public:
    EErrorMX(const QString &msg, int ikona) : Exception(msg), m_ikona(ikona) {}
    QString className() const override { return QStringLiteral("EErrorMX"); }
    // Message-box icon flag: 16 error, 32 question, 48 warning, 64 information.
    int Ikona() const { return m_ikona; }
    // Whether the exception handler also logs the message as a warning.
    virtual bool ZapsatWarning() const { return false; }

private:
    int m_ikona;
};

[[noreturn]] void RaiseError(const QString &msg, int icon = 48);
// For branches a valid program state never reaches (an unknown dialect or
// enumeration value): a plain Exception, so the exception dialog shows it.
[[noreturn]] void RaiseUnexpected(const QString &detail = QString());
