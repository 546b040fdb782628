#pragma once
// The product's rights table.

#include "uPravaUtils.h"

TPrava PravaPvr();
// Fills the framework's rights table; called once by the start-up.
void InitPravaPvr();
