#pragma once
// Joins the framework's error reporter to the visual layer: its boxes become
// MsgBox, its exception dialog TfExceptDlgUr, and the application's exception
// boundary and the exceptions worker threads hand over report through it. The start-up's wiring installs what it fills.

#include <QString>

struct TControlsServices;
struct TCoreServices;
struct TUrServices;

void ProvideErrorReporter(TCoreServices &core, TUrServices &records, TControlsServices &controls);

// Appends a line to the splash window's label and lets pending events run;
// false when no splash window is open.
bool AddUvodText(const QString &text);
// Shows a long step's progress as the splash window's last line; false when
// no splash window is open.
bool ShowUvodProgress(const QString &text);
