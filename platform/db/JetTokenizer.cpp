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

std::vector<JetToken> TokenizeJetSql(const QString &s)
{
    std::vector<JetToken> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto push = [&](JetToken::Kind k, qsizetype len) {
        out.push_back({k, s.mid(i, len)});
        i += len;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && s[j].isSpace()) ++j;
            push(JetToken::Space, j - i);
        } else if (c == u'-' && next == u'-') {
            qsizetype j = i;
            while (j < n && s[j] != u'\n') ++j;
            push(JetToken::Comment, j - i);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) throw EJetUnsupported(QStringLiteral("unterminated comment"));
            push(JetToken::Comment, end + 2 - i);
        } else if (c == u'\'') {
            push(JetToken::String, quotedLength(s, i, c, "string literal"));
        } else if (c == u'"') {
            push(JetToken::DqString, quotedLength(s, i, c, "string literal"));
        } else if (c == u'`') {
            push(JetToken::Backtick, quotedLength(s, i, c, "quoted name"));
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0) throw EJetUnsupported(QStringLiteral("unterminated [name]"));
            push(JetToken::Bracket, end + 1 - i);
        } else if (c == u'#') {
            qsizetype j = i + 1;
            while (j < n && s[j] != u'#' && s[j] != u'\n') ++j;
            if (j >= n || s[j] != u'#') throw EJetUnsupported(QStringLiteral("unterminated #date# literal"));
            push(JetToken::Date, j + 1 - i);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i;
            while (j < n && s[j].isDigit()) ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit()) ++k;
                    j = k;
                }
            }
            push(JetToken::Number, j - i);
        } else if (isWordStart(c) || (c == u'@' && next == u'@')) {
            qsizetype j = c == u'@' ? i + 2 : i;
            while (j < n && isWordChar(s[j])) ++j;
            push(JetToken::Word, j - i);
        } else if (c == u':' && isWordStart(next)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            push(JetToken::Param, j - i);
        } else {
            static const char *const kTwo[] = {"<>", "<=", ">=", "!=", "||", "==", "<<", ">>"};
            qsizetype len = 1;
            for (const char *op : kTwo)
                if (s.mid(i, 2) == QLatin1String(op)) len = 2;
            push(JetToken::Op, len);
        }
    }
    return out;
}
