#pragma once
// Connects the end-of-production wizard's print buttons to the product's
// prints: the invoice and the monthly statements (the OTE statement in
// place of the production statement for a month paid by green bonus).

void NastavTiskUkonceniVyroby();
