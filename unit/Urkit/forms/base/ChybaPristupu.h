#pragma once
// The rights check of the forms' commands.

// Raises "Nemáte oprávnění k této operaci." when the rights hook refuses pravo.
void ChybaPristupu(int pravo);
