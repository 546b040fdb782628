#pragma once
// Splits Jet SQL into tokens without ever looking inside string literals,
// [bracketed names] or comments, so rewrites only touch real syntax.

#include <QString>
#include <vector>

struct JetToken {
    enum Kind {
        Space,     // white space, also what a rewrite leaves behind
        Comment,   // -- line or /* block */
        Word,      // keyword, identifier or function name (also @@IDENTITY)
        Bracket,   // [name]
        Backtick,  // `name`
        String,    // '...'
        DqString,  // "..." (a string in Jet, not an identifier)
        Date,      // #...#
        Number,
        Param,     // :name
        Op,        // operator or punctuation
        Expr,      // text produced by a rewrite, an operand as a whole
    };
    Kind kind;
    QString text;

    bool isWord(const char *upper) const;
    bool isOp(const char *op) const { return kind == Op && text == QLatin1String(op); }
    bool significant() const { return kind != Space && kind != Comment; }
};

// Throws EJetUnsupported for an unterminated literal, name or comment.
std::vector<JetToken> TokenizeJetSql(const QString &sql);
// The kind and length of the token that starts at `at` (below sql.size()),
// without copying its text; the same rules and errors as TokenizeJetSql.
JetToken::Kind ScanJetToken(const QString &sql, qsizetype at, qsizetype &length);
// Whether a ";" outside literals, names and comments is followed by more than
// blanks, comments and further ";"; the rules of TokenizeJetSql, without a token list.
bool HasSeveralJetStatements(const QString &sql);
