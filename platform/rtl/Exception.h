#pragma once
// The exception hierarchy every layer raises: a message, the stack captured
// where it was raised, and a class name for the handler and the log.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    const char *what() const noexcept override { return m_what.c_str(); }

    // Delphi-style class name ("Exception", "EAbort", ...), for the log and the dialog.
    virtual QString className() const { return QStringLiteral("Exception"); }

    // The frames of the stack at the point of construction, symbolised on demand.
    QStringList stackFrames() const;
    const std::vector<void *> &stackAddresses() const { return m_stack; }

private:
    QString m_message;
    std::string m_what;
    std::vector<void *> m_stack;
};

// The stack of the last exception raised in each thread, as the diagnostic
// report asks for it by thread id.
struct RecordedStack {
    std::vector<void *> addresses;
    double raisedAt = 0; // TDateTime of the raise
};
uint64_t CurrentThreadId();
bool LastExceptionStack(uint64_t threadId, RecordedStack &result);
// Symbolised frames of raw return addresses, one line each.
QStringList SymbolizeStack(const std::vector<void *> &addresses);

#define PELVAR_DECLARE_EXCEPTION(Name, Base)                                 \
    class Name : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        QString className() const override { return QStringLiteral(#Name); } \
    }

// Silent control flow: the exception boundary swallows it without a message.
PELVAR_DECLARE_EXCEPTION(EAbort, Exception);
PELVAR_DECLARE_EXCEPTION(EConvertError, Exception);
PELVAR_DECLARE_EXCEPTION(EAssertionFailed, Exception);
PELVAR_DECLARE_EXCEPTION(EInOutError, Exception);

// Raises EAbort.
[[noreturn]] void Abort();

[[noreturn]] void AssertionFailed(const char *condition, const char *file, int line, const QString &message = {});

// An assertion that names the source file and line, always compiled in.
#define MX_ASSERT(cond)                                            \
    do {                                                           \
        if (!(cond)) ::AssertionFailed(#cond, __FILE__, __LINE__); \
    } while (0)
#define MX_ASSERT_MSG(cond, msg)                                        \
    do {                                                                \
        if (!(cond)) ::AssertionFailed(#cond, __FILE__, __LINE__, msg); \
    } while (0)
