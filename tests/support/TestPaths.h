#pragma once
// Folders of the source tree the tests read from. They are compiled into
// one file of the support library only, so that every other test file is
// the same wherever the tree is checked out and the compiler cache serves
// another clone.

#include <QString>

// The shipped files (resources/).
QString TestResourcesDir();
// The shared test support folder (tests/support), with its test servers.
QString TestSupportDir();
