#pragma once
// Closes and frees every open edit form and list form (before the database they show
// closes, and at the end of the run).
void ZavritSeznamy();
