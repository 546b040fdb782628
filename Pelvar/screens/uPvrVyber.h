#pragma once
// Picking a plant or a distributor from its list, for the ellipsis buttons of
// the product's forms. The lists are those of their registers (evVyrobny,
// evDistributori); while a register has no list, nothing is picked.

#include <QString>

// Opens the plants list in pick mode at the plant with the code; the picked
// plant's code. False when nothing was picked.
bool VyberVyrobnu(QString &kod);
// Opens the distributors list in pick mode; the picked distributor's id.
bool VyberDistributora(int &id);
