#pragma once
// Names the functions of a stack's return addresses (SymbolizeStack,
// declared with the exceptions in Exception.h: one line per address with
// the address, the function and the offset into it, the source line when
// known and the module's file name). The names come from the symbol tables
// of the program's and its libraries' ELF files (the program keeps its
// table: its own functions are named even though it exports none),
// demangled; the source file and line are added when a module carries line
// information and the system has addr2line.

#include <cstdint>

// For a signal handler, which may not allocate: PrepareProgramSymbols reads
// the program's own symbol table once per process (call it ahead, never in a
// handler); ProgramSymbolAt then gives the mangled name of the program's
// function that holds the address and the offset into it, without
// allocating or locking; null outside the program's code or when nothing
// was prepared. PrepareProgramSymbolsInBackground reads the table on a
// thread of its own, so a start does not wait for it; a crash meanwhile
// waits up to two seconds for it.
void PrepareProgramSymbols();
void PrepareProgramSymbolsInBackground();
const char *ProgramSymbolAt(const void *address, uintptr_t &offset);
