#pragma once
// The answers that need the running program as a whole: the manager access
// and the user's name, the active window's names, the edit form that holds a
// refresh up, the printers and the user's printer, the enciphering
// passphrases of the settings, the log-in dialog and the product's error
// report and backup form. WireServices installs them.

struct TControlsServices;
struct TCoreServices;
struct TShellServices;
struct TUrFormsServices;
struct TUrServices;

void ProvideProgramServices(TCoreServices &core, TControlsServices &controls, TUrServices &records,
                            TShellServices &shell, TUrFormsServices &forms);
