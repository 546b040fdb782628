#pragma once
// A product database in which every table holds rows, as a user's file
// does: the filled database of ScriptDatabase.h with rows in the tables it
// leaves empty too. Some faults show only there (an empty table's page
// settles what the others leave open).

#include <QString>

void BuildEveryTableDatabase(const QString &file);
