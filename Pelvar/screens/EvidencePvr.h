#pragma once
// The product's registers, by the ids the main window and the stored
// settings know them by.

enum TEvidencePvr : int { evFakVyd = 1, evVyroba = 2, evDistributori = 3, evVyrobny = 4 };
