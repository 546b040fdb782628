#pragma once
// The clock at the bottom of the run-time library: the replacement a test
// installs (SetNowProvider in DateTime.h) and a reading of it that needs no
// calendar arithmetic, for the layers that DateTime itself depends on. Now()
// (DateTime.h) is this reading.

#include <functional>

using TDateTime = double;

// The clock a test installed, or empty for the system clock.
std::function<TDateTime()> &nowProvider();

// The installed clock's time, else local time as days since 30 December 1899.
TDateTime ClockNow();
