#pragma once
// The tokens of an SQL statement as the engine splits it, for reading a
// schema entry's text apart from its spacing, comments and quoting. Used by
// the salvage's schema (LocalSalvageSchema) and the maintenance's reading
// of entries.

#include <QString>

#include <optional>
#include <vector>

// A word (a name or keyword), a quoted name (its quotes taken off, doubled
// quotes made one), a string literal (likewise) or one character of
// punctuation, with where it stands in the text.
struct SqlStatementToken {
    enum Kind { Word, QuotedName, String, Punct } kind;
    QString value;
    qsizetype begin, end;
};

// The tokens of a statement; none where a quote or comment is left open.
// White space is ASCII's only: any other character (a byte whose high bit
// flipped among them) is part of a word to the engine.
std::optional<std::vector<SqlStatementToken>> SqlStatementTokens(const QString &sql);
