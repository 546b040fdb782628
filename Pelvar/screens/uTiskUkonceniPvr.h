#pragma once
// The prints of a billing's print buttons (the end-of-production wizard's
// and the invoice and production lists'), made by the product's prints: the
// invoice, the monthly statements (the OTE statement in place of the
// production statement for a month paid by green bonus) and the
// regulator's quarterly report. The wiring installs it as
// TPvrScreensServices::TiskUkonceni.

#include "PvrScreensServices.h"

void TiskUkonceniVyroby(const TTiskUkonceniArgs &a);
