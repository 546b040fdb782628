#pragma once
// A product database in which every table holds rows, as a user's file
// does: the filled database of ScriptDatabase.h with rows in the tables it
// leaves empty too. Some faults show only there (an empty table's page
// settles what the others leave open).

#include "ScriptDatabase.h"

#include <QString>

// How many rows it gets: those of the script database, and of the tables it leaves empty.
struct EveryTableRows {
    ScriptDatabaseRows script;
    int addresses = 300;   // Adr: every fourth with a long note
    int attachments = 200; // PripojeneDok
    int freeFields = 250;  // VolnePozice
};

void BuildEveryTableDatabase(const QString &file, const EveryTableRows &rows = {});
