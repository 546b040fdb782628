#pragma once
// The months table of the month lookups of the product's forms.

class MemTable;

// The months 1..12 with their long names ("kod", "nazev").
void NaplnMesice(MemTable &mdMesic);
