#pragma once

#include <QString>

// The files that ship with the program: installed beside it, or the source
// tree's when it runs from the build folder.
QString ShippedFilesDir();
