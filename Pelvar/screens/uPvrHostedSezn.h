#pragma once
// A product record list as the main window hosts it on a page: the list's
// page stack is the panel that moves onto the page, its grid and close
// button serve the page, and closing the page frees the list. The adapter
// is a child of the list and goes with it.

#include "HostedSezn.h"

class TfFormUrSezn;

// The hosting interface of a list (made once per list, owned by it).
IHostedSezn *HostedSezn(TfFormUrSezn *list);
