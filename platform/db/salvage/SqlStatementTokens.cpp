#include "SqlStatementTokens.h"

std::optional<std::vector<SqlToken>> SqlStatementTokens(const QString &sql)
{
    std::vector<SqlToken> tokens;
    const qsizetype n = sql.size();
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u' ' || (c >= u'\t' && c <= u'\r')) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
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
                    if (closing != u']' && j + 1 < n && sql[j + 1] == closing) {
                        value += closing;
                        ++j;
                        continue;
                    }
                    break;
                }
                value += sql[j];
            }
            tokens.push_back({c == u'\'' ? SqlToken::String : SqlToken::QuotedName, value, i, j + 1});
            i = j + 1;
        } else if (wordChar(c)) {
            qsizetype j = i;
            while (j < n && wordChar(sql[j])) ++j;
            tokens.push_back({SqlToken::Word, sql.mid(i, j - i), i, j});
            i = j;
        } else {
            tokens.push_back({SqlToken::Punct, QString(c), i, i + 1});
            ++i;
        }
    }
    return tokens;
}
