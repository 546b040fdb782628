#pragma once
// Joins the windows the framework's data modules ask for to the visual
// layer: user dialogs, yes/no questions, the information window, and the
// start of a program-update script the update verified. The start-up's
// wiring installs what it fills.

struct TUrServices;

void ProvideShellDialogs(TUrServices &records);
