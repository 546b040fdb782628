#pragma once
// Picking the value of a user-defined code-list field: its items in the grid
// dialog (editable, so the user can add an item on the way), positioned on
// the current code; the chosen item's code goes into the control the button
// belongs to.

class QWidget;
class TVPZaznam;

// sender: the lookup combo of the field, or a grid's in-place editor (the
// chosen code then goes into the grid's selected field). Any other control
// is an unexpected case. Nothing changes when the user cancels.
void OpenCisEls(const TVPZaznam &vp, QWidget *sender);
