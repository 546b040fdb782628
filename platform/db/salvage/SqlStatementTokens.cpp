/*
 * Splits SQL text in a single left-to-right pass in which every branch moves i past what it
 * consumed, so the loop ends and the tokens come out in text order without overlapping.
 */
#include "SqlStatementTokens.h"

std::optional<std::vector<SqlStatementToken>> SqlStatementTokens(const QString &sql)
{
    std::vector<SqlStatementToken> tokens;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u' ' || (c >= u'\t' && c <= u'\r')) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // Starting past both opening characters keeps the opening star from also serving as
            // the closing one.
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) return std::nullopt;
            i = close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar closing = c == u'[' ? QChar(u']') : c;
            QString value;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) return std::nullopt;
                if (sql[j] == closing) {
                    // A doubled closing quote stands for one, so 'a''b' at the start gives a'b
                    // with begin 0 and end 6; in brackets the first ] closes.
                    if (closing != u']' && j + 1 < n && sql[j + 1] == closing) {
                        value += closing;
                        ++j;
                        continue;
                    }
                    break;
                }
                value += sql[j];
            }
            tokens.push_back({c == u'\'' ? SqlStatementToken::String : SqlStatementToken::QuotedName, value, i, j + 1});
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80) {
            // A number with a point splits: 1.5 becomes the word 1, a point and the word 5.
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j].unicode() >= 0x80))
                ++j;
            tokens.push_back({SqlStatementToken::Word, sql.mid(i, j - i), i, j});
            i = j;
        } else {
            tokens.push_back({SqlStatementToken::Punct, QString(c), i, i + 1});
            ++i;
        }
    }
    return tokens;
}
