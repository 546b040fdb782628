/*
 * Cuts Jet SQL into tokens by looking at the first one or two characters at a position and
 * measuring how far the token runs. One scanner, nextToken, holds the rules; the token list, the
 * single-token scan and the test for several statements all call it, so they agree on where a
 * literal, name or comment ends. It keeps no state: the caller moves on by the returned length,
 * which is at least 1, so a loop over the text ends.
 */
#include "JetTokenizer.h"

#include "SqliteError.h"

bool JetToken::isWord(const char *upper) const
{
    return kind == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

namespace {
bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Length of a literal closed by `quote`, where a doubled quote stands for one.
qsizetype quotedLength(const QString &s, qsizetype start, QChar quote, const char *what)
{
    // A doubled quote is skipped as a pair: for 'it''s' the scan passes both inner quotes and
    // returns 7, the two outer quotes included.
    qsizetype i = start + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1 - start;
        }
        ++i;
    }
    throw EJetUnsupported(QStringLiteral("unterminated %1").arg(QLatin1String(what)));
}
} // namespace

namespace {
// Kind and length of the token that starts at `i`.
JetToken::Kind nextToken(const QString &s, qsizetype i, qsizetype &length)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    // At the last character this is a null QChar, so the two-character tests below fail instead of
    // reading past the end.
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c.isSpace()) {
        qsizetype j = i;
        while (j < n && s[j].isSpace()) ++j;
        length = j - i;
        return JetToken::Space;
    }
    if (c == u'-' && next == u'-') {
        qsizetype j = i;
        while (j < n && s[j] != u'\n') ++j;
        length = j - i;
        return JetToken::Comment;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        if (end < 0) throw EJetUnsupported(QStringLiteral("unterminated comment"));
        length = end + 2 - i;
        return JetToken::Comment;
    }
    if (c == u'\'') {
        length = quotedLength(s, i, c, "string literal");
        return JetToken::String;
    }
    if (c == u'"') {
        length = quotedLength(s, i, c, "string literal");
        return JetToken::DqString;
    }
    if (c == u'`') {
        length = quotedLength(s, i, c, "quoted name");
        return JetToken::Backtick;
    }
    if (c == u'[') {
        const qsizetype end = s.indexOf(u']', i + 1);
        if (end < 0) throw EJetUnsupported(QStringLiteral("unterminated [name]"));
        length = end + 1 - i;
        return JetToken::Bracket;
    }
    if (c == u'#') {
        // A line break ends the search, so a stray # cannot swallow the following lines up to
        // another one.
        qsizetype j = i + 1;
        while (j < n && s[j] != u'#' && s[j] != u'\n') ++j;
        if (j >= n || s[j] != u'#') throw EJetUnsupported(QStringLiteral("unterminated #date# literal"));
        length = j + 1 - i;
        return JetToken::Date;
    }
    if (c.isDigit() || (c == u'.' && next.isDigit())) {
        qsizetype j = i;
        while (j < n && s[j].isDigit()) ++j;
        if (j < n && s[j] == u'.') {
            ++j;
            while (j < n && s[j].isDigit()) ++j;
        }
        // The exponent belongs to the number only when a digit follows: "1.5e-3" is one token,
        // while "1e" gives the number 1 and the word e.
        if (j < n && (s[j] == u'e' || s[j] == u'E')) {
            qsizetype k = j + 1;
            if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
            if (k < n && s[k].isDigit()) {
                while (k < n && s[k].isDigit()) ++k;
                j = k;
            }
        }
        length = j - i;
        return JetToken::Number;
    }
    if (isWordStart(c) || (c == u'@' && next == u'@')) {
        qsizetype j = c == u'@' ? i + 2 : i;
        while (j < n && isWordChar(s[j])) ++j;
        length = j - i;
        return JetToken::Word;
    }
    if (c == u':' && isWordStart(next)) {
        qsizetype j = i + 1;
        while (j < n && isWordChar(s[j])) ++j;
        length = j - i;
        return JetToken::Param;
    }
    // Two-character operators must be one token, because the translator compares whole token texts
    // such as "<=".
    static const char *const kTwo[] = {"<>", "<=", ">=", "!=", "||", "==", "<<", ">>"};
    length = 1;
    for (const char *op : kTwo)
        if (QStringView(s).mid(i, 2) == QLatin1String(op)) length = 2;
    return JetToken::Op;
}
} // namespace

JetToken::Kind ScanJetToken(const QString &sql, qsizetype at, qsizetype &length) { return nextToken(sql, at, length); }

// The tokens cover the input without gaps, so joining their texts gives the statement back
// unchanged.
std::vector<JetToken> TokenizeJetSql(const QString &s)
{
    std::vector<JetToken> out;
    for (qsizetype i = 0, length = 0; i < s.size(); i += length) {
        const JetToken::Kind kind = nextToken(s, i, length);
        out.push_back({kind, s.mid(i, length)});
    }
    return out;
}

bool HasSeveralJetStatements(const QString &s)
{
    // Set by the first ";" and never reset. A leading ";" counts too, so ";SELECT 1" gives true
    // and "SELECT 1;;" gives false.
    bool separator = false;
    for (qsizetype i = 0, length = 0; i < s.size(); i += length) {
        const JetToken::Kind kind = nextToken(s, i, length);
        if (kind == JetToken::Space || kind == JetToken::Comment) continue;
        const bool semicolon = kind == JetToken::Op && s[i] == u';';
        if (separator && !semicolon) return true;
        separator = separator || semicolon;
    }
    return false;
}
