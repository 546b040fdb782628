#pragma once
// The one exception handler of a run. It takes over the application's
// exception boundary and the exceptions that worker threads hand to the main
// thread, shows each one and, while the start-up is still running
// (terminate-on-error), runs the clean-up and ends the program after the
// first. Freeing it gives both back to what held them before.

#include <functional>

class Exception;
class TDebugThreadMX;

class TExceptionHandlerMX {
public:
    explicit TExceptionHandlerMX(bool terminateOnError);
    virtual ~TExceptionHandlerMX();
    TExceptionHandlerMX(const TExceptionHandlerMX &) = delete;
    TExceptionHandlerMX &operator=(const TExceptionHandlerMX &) = delete;

    // Passed to the reporter both as its show-the-error and its
    // show-a-reporter-failure flag.
    bool DisplayExceptions() const { return FDisplayExceptions; }
    void SetDisplayExceptions(bool value) { FDisplayExceptions = value; }
    bool TerminateOnError() const { return FTerminateOnError; }
    void SetTerminateOnError(bool value) { FTerminateOnError = value; }
    // The program's clean-up, run before the program ends on an error.
    std::function<void()> CleanUpProc;

    // With terminate-on-error: the clean-up, then the end of the program.
    virtual void TerminateIfSet(Exception &e);
    // An exception that reached the application's boundary.
    virtual void OnException(Exception &e);
    // An exception a worker thread handed over (its SyncException).
    virtual void OnThreadException(TDebugThreadMX &thread);

protected:
    bool FDisplayExceptions = true;
    bool FTerminateOnError = false;

private:
    std::function<void(Exception &)> FPreviousHandler;
    std::function<void(TDebugThreadMX &)> FPreviousThreadHandler;
};

// Ends the program: marks it terminated, stops showing exception dialogs and
// leaves the event loop with exit code 1. The handler ends the program
// through the shell's services (terminateApplication), which tests replace.
void TerminateApplication();
// Set once an error ended the program; the start-up stops at its next step.
bool ApplicationTerminated();
void ResetApplicationTerminated();

// Runs fn with the exception of a thread (null: nothing), wrapping anything
// that is not an Exception into one.
void WithThreadException(TDebugThreadMX &thread, const std::function<void(Exception &e)> &fn);
