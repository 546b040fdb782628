#pragma once
// A product database as the program makes it, from its structure scripts
// (Sablony/Ramec.sql and Pvr.sql), and one filled with rows as in use.

#include <QString>

// The template of the product database, built from the shipped scripts.
void BuildScriptTemplate(const QString &file);

// How many rows the filled database gets.
struct ScriptDatabaseRows {
    int invoices = 1500;   // Fak: every third with a long text on overflow pages; the last 50 deleted
    int production = 3000; // Vyroba
    int codes = 400;       // Cis, besides the template's own rows
    int log = 3000;        // Log: long changes, a tree of three levels; every tenth deleted
    int plants = 1500;     // Vyrobny
};
// The template filled with rows (Czech texts among them); the pages the
// deletions freed keep their old rows.
void BuildScriptDatabase(const QString &file, const ScriptDatabaseRows &rows = {});
