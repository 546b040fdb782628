#pragma once
// The peak of the process's resident memory over a stretch of a test, above
// what it held when the stretch began: Linux's high-water mark (VmHWM),
// cleared at the start (/proc/self/clear_refs), with the heap's free memory
// handed back first so that the start counts what is held. Under
// AddressSanitizer, whose allocator keeps freed memory aside for a while,
// the figure means nothing: measurable() is false there.

#include <QtGlobal>

class PeakMemory {
public:
    // Starts measuring.
    PeakMemory();
    // Bytes the process held at most since, above what it held at the start.
    qint64 growth() const;
    // Whether growth() measures anything in this program.
    static bool measurable();

private:
    qint64 m_start = 0;
};
