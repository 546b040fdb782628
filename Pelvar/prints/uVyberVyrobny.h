#pragma once
// The plant lookup of the dialogs that ask for one plant: the product's
// plants by code with the name beside it, and the "…" button that picks a
// plant from the plants list.

class QWidget;
class TDBEls;

// A lookup "elsVyrobna" over the plants table of the product data module
// (key "kod", list "kod;nazev", the name shown in the edit); its "…" button
// opens the plants list in pick mode at the current code and, unless the
// lookup is read-only, puts the picked code in.
TDBEls *NovyVyberVyrobny(QWidget *parent = nullptr);
// What the "…" button does.
void VybratVyrobnu(TDBEls &els);
