#pragma once
// The last report of a program that crashes: a fatal signal (invalid memory
// access, bus error, illegal instruction, arithmetic fault, abort) writes a
// FATAL line naming the signal and the faulting address, followed by the
// stack, to the end of the program's log, and the program then ends with the
// signal as it would have without the handler. An exception that nothing
// catches (std::terminate) is logged with its message first.
//
// Everything the signal handler needs is prepared when the handler is
// installed (the texts, the program's symbol table): it formats digits and
// calls write(), which is safe while the process is in an unknown state.
// Only naming the program's own frames allocates (demangling); an alarm
// ends a handler that the crashed allocator would block.

#include <QString>

// Installs the handler for the log file at logPath (its lines carry userName).
// Installing again replaces the file and the name.
void InstallCrashHandler(const QString &logPath, const QString &userName);
// Restores the default handling of the signals.
void UninstallCrashHandler();
bool CrashHandlerInstalled();
