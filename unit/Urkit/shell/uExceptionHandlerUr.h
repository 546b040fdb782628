#pragma once
// The framework's exception handler: every exception that reaches it goes
// to the framework's reporter, which sorts, logs and shows it (the general
// case in the exception dialog). It also arms the crash handler, so a fatal
// signal leaves its report in the same log.

#include "uExceptionHandlerMX.h"

#include <cstdint>

class TLogMX;

class TExceptionHandlerUr : public TExceptionHandlerMX {
public:
    // log may be null (nothing logged, no crash report).
    TExceptionHandlerUr(bool terminateOnError, TLogMX *log);
    ~TExceptionHandlerUr() override;

    TLogMX *Log() const { return FLog; }

    void OnException(Exception &e) override;
    void OnThreadException(TDebugThreadMX &thread) override;

private:
    void report(Exception &e, uint64_t threadId);
    TLogMX *FLog;
};
