#pragma once

#include <QString>

#include <optional>
#include <vector>

// A token of an SQL statement as the engine splits it: a word (a name or
// keyword), a quoted name (its quotes taken off), a string literal (its
// quotes taken off, doubled quotes made single), or one character of
// punctuation.
struct SqlToken {
    enum Kind { Word, QuotedName, String, Punct } kind;
    QString value;
    qsizetype begin, end; // where it stands in the text
};

// The tokens of a statement; none where a quote or comment is left open.
// White space is ASCII's only: any other character, a byte whose high bit
// flipped among them, is part of a word to the engine.
std::optional<std::vector<SqlToken>> SqlStatementTokens(const QString &sql);
