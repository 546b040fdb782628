#pragma once
// Registers on a SQLite connection what Jet SQL expects of its engine: the
// JETCI collation, the Jet LIKE, and the Jet functions (Mid, Len, InStr,
// CLng, CStr, CDbl, Int, Now, Weekday, Year ... Second, Left, Right, UCase,
// LCase) plus the helpers the translator emits (jetcat, jetidiv, jetmod,
// jetleft, jetright).

struct sqlite3;
class JetCollator;

// `collator` must outlive the connection. Returns a SQLite result code.
int RegisterJetFunctions(sqlite3 *db, JetCollator *collator);
