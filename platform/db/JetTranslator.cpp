/*
 * Turns one Jet SQL statement into SQLite text, together with its kind and, for structure changes,
 * the table and column concerned. The statement is held as a token list that each step rewrites in
 * place; the result is the joined token texts, so whatever no step touches comes through as
 * written. run() fixes the order: refuse foreign syntax, rewrite literals, handle structure
 * statements, then TOP, operators and collation. The steps address tokens by their position among
 * the significant ones, an index that has to be rebuilt after tokens are blanked. Date literals
 * share one parser, whether they end up as SQL text or as a number.
 */
#include "JetTranslator.h"

#include "JetTokenizer.h"
#include "JetTypeMap.h"
#include "OleDate.h"
#include "SqliteError.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using Tokens = std::vector<JetToken>;

// Words that cannot stand as an operand, apart from a function call to LEFT or RIGHT. The operand
// search stops at them, so a keyword missing here would be taken for a column name. NULL is left
// out on purpose of use: it can be an operand.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        u"SELECT"_qs, u"DISTINCT"_qs, u"ALL"_qs,    u"TOP"_qs,   u"FROM"_qs,      u"WHERE"_qs,  u"AND"_qs,
        u"OR"_qs,     u"NOT"_qs,      u"XOR"_qs,    u"AS"_qs,    u"ON"_qs,        u"JOIN"_qs,   u"LEFT"_qs,
        u"RIGHT"_qs,  u"INNER"_qs,    u"OUTER"_qs,  u"FULL"_qs,  u"CROSS"_qs,     u"ORDER"_qs,  u"GROUP"_qs,
        u"BY"_qs,     u"HAVING"_qs,   u"UNION"_qs,  u"INTERSECT"_qs, u"EXCEPT"_qs, u"SET"_qs,   u"VALUES"_qs,
        u"INTO"_qs,   u"INSERT"_qs,   u"UPDATE"_qs, u"DELETE"_qs, u"LIKE"_qs,     u"IS"_qs,     u"IN"_qs,
        u"BETWEEN"_qs, u"CASE"_qs,    u"WHEN"_qs,   u"THEN"_qs,  u"ELSE"_qs,      u"END"_qs,    u"ASC"_qs,
        u"DESC"_qs,   u"MOD"_qs,      u"ESCAPE"_qs, u"LIMIT"_qs, u"OFFSET"_qs,    u"CREATE"_qs, u"TABLE"_qs,
        u"INDEX"_qs,  u"DROP"_qs,     u"ALTER"_qs,  u"ADD"_qs,   u"COLUMN"_qs,    u"DEFAULT"_qs, u"PRIMARY"_qs,
        u"KEY"_qs,    u"REFERENCES"_qs, u"CONSTRAINT"_qs, u"UNIQUE"_qs, u"EXISTS"_qs, u"COLLATE"_qs,
    };
    return k;
}

bool isKeyword(const JetToken &t) { return t.kind == JetToken::Word && keywords().contains(t.text.toUpper()); }

// Only brackets and backticks are removed. A bracketed name has no escapes, while a doubled
// backtick inside backticks stands for one; other tokens come back with their text as it is.
QString unquoteName(const JetToken &t)
{
    if (t.kind == JetToken::Bracket) return t.text.mid(1, t.text.size() - 2);
    if (t.kind == JetToken::Backtick) return t.text.mid(1, t.text.size() - 2).replace(u"``"_qs, u"`"_qs);
    return t.text;
}

// A name for SQLite: in brackets, or, when it holds a "]" (which brackets
// cannot escape), in double quotes with inner quotes doubled.
QString quoteName(const QString &name)
{
    if (!name.contains(u']')) return u'[' + name + u']';
    QString escaped = name;
    escaped.replace(u'"', u"\"\""_qs);
    return u'"' + escaped + u'"';
}



// Serves a single translation: run() rewrites m_t and fills m_out, so an object is not used twice.
// The constructor already tokenizes and can therefore throw EJetUnsupported. The schema pointer is
// not owned and may be null.
class Translator {
public:
    Translator(const QString &sql, const JetSchemaLookup *schema) : m_t(TokenizeJetSql(sql)), m_schema(schema)
    {
        reindex();
    }

    JetStatement run();

private:
    // Its size stays the same after construction. Removed tokens become empty Space tokens, so
    // references and indices into it remain valid while the steps work.
    Tokens m_t;
    std::vector<size_t> m_sig; // indices of significant tokens
    const JetSchemaLookup *m_schema;
    JetStatement m_out;

    // Blanked tokens keep their place in m_sig until this runs. Steps that have collected
    // positions beforehand, such as the item ranges of CREATE TABLE, rely on that and must not
    // call it half way; later steps need it, or they would meet the empty tokens as neighbours.
    void reindex()
    {
        m_sig.clear();
        for (size_t i = 0; i < m_t.size(); ++i)
            if (m_t[i].significant()) m_sig.push_back(i);
    }
    // Unchecked: `s` must be below m_sig.size(). Use has(), wordAt() or opAt() where the statement
    // may already have ended.
    JetToken &at(size_t s) { return m_t[m_sig[s]]; }
    bool has(size_t s) const { return s < m_sig.size(); }
    bool wordAt(size_t s, const char *w) { return has(s) && at(s).isWord(w); }
    bool opAt(size_t s, const char *op) { return has(s) && at(s).isOp(op); }

    // Sig position of the parenthesis matching the one at `s`.
    size_t matchForward(size_t s)
    {
        int depth = 0;
        for (size_t j = s; has(j); ++j) {
            if (at(j).isOp("(")) ++depth;
            else if (at(j).isOp(")") && --depth == 0) return j;
        }
        throw EJetUnsupported(QStringLiteral("unbalanced parentheses"));
    }
    size_t matchBackward(size_t s)
    {
        int depth = 0;
        // Counts down from `s` itself to 0; testing before the decrement keeps the unsigned index
        // from wrapping around.
        for (size_t j = s + 1; j-- > 0;) {
            if (at(j).isOp(")")) ++depth;
            else if (at(j).isOp("(") && --depth == 0) return j;
        }
        throw EJetUnsupported(QStringLiteral("unbalanced parentheses"));
    }
    // Text of the significant range [a, b] with everything between.
    QString text(size_t a, size_t b)
    {
        QString out;
        for (size_t i = m_sig[a]; i <= m_sig[b]; ++i) out += m_t[i].text;
        return out;
    }
    // Replaces the significant range [a, b] by one token.
    void replace(size_t a, size_t b, JetToken::Kind kind, const QString &text)
    {
        // The tokens in between, comments included, are blanked too, so text() has to be read
        // first. The new token takes the place of the first one, which leaves sig position `a`
        // valid.
        for (size_t i = m_sig[a]; i <= m_sig[b]; ++i) m_t[i] = {JetToken::Space, QString()};
        m_t[m_sig[a]] = {kind, text};
    }
    void blank(size_t s) { at(s) = {JetToken::Space, QString()}; }

    void checkSeparators();
    void rejectForeign();
    void rewriteLiterals();
    void rewriteTop();
    void rewriteOperators();
    void collateTextLiterals();
    void translateCreateTable();
    void translateAlterTable();
    void translateCreateIndex();
    void translateDropIndex();
    // Rewrites the column definition in sig range [b, e); returns its column name.
    QString columnDefinition(size_t b, size_t e, bool added, bool *autoInc = nullptr);

    // Tells a binary sign from a unary one: behind a name, a literal, a ")" or END a minus
    // subtracts. Other keywords end no operand, so the minus in "WHERE -a" is a sign.
    bool isOperandEnd(size_t s)
    {
        const JetToken &t = at(s);
        switch (t.kind) {
        case JetToken::Word: return !isKeyword(t) || t.isWord("END");
        case JetToken::Op: return t.text == u")";
        case JetToken::Space:
        case JetToken::Comment: return false;
        default: return true;
        }
    }
    // Left( and Right( are functions, not joins.
    bool isFunctionName(size_t s)
    {
        const JetToken &t = at(s);
        return t.kind == JetToken::Word && opAt(s + 1, "(") && (!isKeyword(t) || t.isWord("LEFT") || t.isWord("RIGHT"));
    }
    bool isOperand(size_t s)
    {
        const JetToken &t = at(s);
        if (t.kind == JetToken::Word) return !isKeyword(t) || isFunctionName(s);
        return t.kind != JetToken::Op;
    }
    // In "a * -b" the minus follows an operator and is unary; in "a - b" it follows an operand and
    // is binary. At the start of the statement it is unary as well.
    bool isUnary(size_t s) { return (at(s).isOp("-") || at(s).isOp("+")) && (s == 0 || !isOperandEnd(s - 1)); }
    // A higher number binds tighter, and -1 means no binary operator, which ends an operand. The
    // order is Jet's, not SQLite's: "\" and MOD have levels of their own below "*" and "/", and
    // "&" comes after "+" and "-", so "a + b & c" joins the sum of a and b with c.
    int binaryPrecedence(size_t s)
    {
        const JetToken &t = at(s);
        if (t.kind == JetToken::Op) {
            const QString &o = t.text;
            if (o == u"*" || o == u"/") return 9;
            if (o == u"\\") return 8;
            if (o == u"+" || o == u"-") return isUnary(s) ? -1 : 6;
            if (o == u"&" || o == u"||") return 5;
            if (o == u"=" || o == u"<>" || o == u"<" || o == u">" || o == u"<=" || o == u">=" || o == u"!=") return 4;
            return -1;
        }
        if (t.isWord("MOD")) return 7;
        if (t.isWord("LIKE") || t.isWord("IS") || t.isWord("IN") || t.isWord("BETWEEN")) return 4;
        if (t.isWord("AND")) return 2;
        if (t.isWord("OR") || t.isWord("XOR")) return 1;
        return -1;
    }
    // First sig position of the left operand of the operator at `k`; k when none.
    size_t leftOperand(size_t k, int prec);
    // Last sig position of the right operand of the operator at `k`; k when none.
    size_t rightOperand(size_t k, int prec);
};

// Walks left from the operator, expecting an operand and an operator in turn. Operators of the
// same or a higher level are taken in, which makes chains group from the left. For the "/" in "a *
// b / c" the walk passes b, accepts "*" (9 >= 9) and ends at a; in "a + b / c" the "+" (6) stops
// it at b.
size_t Translator::leftOperand(size_t k, int prec)
{
    size_t start = k;
    bool expectOperand = true;
    size_t j = k;
    while (j-- > 0) {
        if (expectOperand) {
            if (at(j).isOp(")")) {
                // A parenthesis counts as one operand, and a function name in front of it belongs
                // to it: for "f(x) / 2" the operand starts at f, not at the "(".
                size_t m = matchBackward(j);
                if (m > 0 && isFunctionName(m - 1)) --m;
                start = j = m;
            } else if (isOperand(j)) {
                start = j;
            } else {
                break;
            }
            while (start >= 2 && at(start - 1).isOp(".") && isOperand(start - 2)) start -= 2;
            j = start;
            expectOperand = false;
        } else {
            const int p = binaryPrecedence(j);
            if (p >= prec) {
                expectOperand = true;
            } else if (isUnary(j)) {
                // A sign belongs to the operand, and the walk goes on behind it: in "a * -b / c"
                // the start moves to the minus, then over "*" to a.
                start = j;
            } else {
                break;
            }
        }
    }
    return start;
}

// The mirror of leftOperand, except that only operators that bind tighter are taken in. With the
// same level the operand ends, so in "a / b / c" the first "/" gets just b, and its result becomes
// the left operand of the second.
size_t Translator::rightOperand(size_t k, int prec)
{
    size_t end = k;
    bool expectOperand = true;
    size_t j = k + 1;
    while (has(j)) {
        if (expectOperand) {
            // Signs are passed over without moving `end`. If no operand follows them, `end` is
            // still `k` and the caller reports the missing operand.
            if (at(j).isOp("-") || at(j).isOp("+")) {
                ++j;
                continue;
            }
            if (at(j).isOp("(")) {
                end = matchForward(j);
            } else if (isOperand(j)) {
                end = j;
                while (opAt(end + 1, ".") && has(end + 2) && isOperand(end + 2)) end += 2;
                // A name followed by "(" is a call, so the operand runs to the closing parenthesis
                // of its arguments.
                if (at(end).kind == JetToken::Word && opAt(end + 1, "(")) end = matchForward(end + 1);
            } else {
                break;
            }
            j = end + 1;
            expectOperand = false;
        } else {
            if (binaryPrecedence(j) > prec) {
                ++j;
                expectOperand = true;
            } else {
                break;
            }
        }
    }
    return end;
}

// A closing ";" is blanked, since later steps treat the last significant token as the end of the
// statement. Repeated ones at the end are allowed; anything else behind a ";" throws.
void Translator::checkSeparators()
{
    for (size_t s = 0; has(s); ++s) {
        if (!at(s).isOp(";")) continue;
        for (size_t r = s + 1; has(r); ++r)
            if (!at(r).isOp(";")) throw EJetUnsupported(QStringLiteral("several statements in one text"));
        for (size_t r = s; has(r); ++r) blank(r);
        break;
    }
    reindex();
}

void Translator::rejectForeign()
{
    // These count only when a "(" follows, so a column that happens to be called Floor still
    // passes.
    static const char *const kServerFunctions[] = {
        "GETDATE",     "CHARINDEX", "DATALENGTH",     "DATEPART",  "SUBSTRING", "CAST",   "CONVERT",
        "COALESCE",    "NULLIF",    "FLOOR",          "ISNULL",    "SERVERPROPERTY", "COLUMNPROPERTY",
        "OBJECT_ID",   "OBJECT_NAME", "DB_ID",        "DB_NAME",
    };
    static const char *const kServerStatements[] = {"EXEC", "EXECUTE", "DBCC", "BACKUP", "GO", "USE", "DECLARE", "PRINT"};
    if (!has(0)) return;
    for (const char *w : kServerStatements)
        if (at(0).isWord(w)) throw EJetUnsupported(QStringLiteral("%1 statement").arg(at(0).text.toUpper()));
    if (at(0).isWord("SET")) throw EJetUnsupported(QStringLiteral("SET %1").arg(has(1) ? at(1).text : QString()));
    if ((at(0).isWord("CREATE") || at(0).isWord("ALTER")) && wordAt(1, "DATABASE"))
        throw EJetUnsupported(QStringLiteral("%1 DATABASE").arg(at(0).text.toUpper()));
    if (at(0).isWord("TRANSFORM") || at(0).isWord("PARAMETERS") || (at(0).isWord("CREATE") && wordAt(1, "PROCEDURE")))
        throw EJetUnsupported(at(0).text.toUpper() + (at(0).isWord("CREATE") ? QStringLiteral(" PROCEDURE") : QString()));
    const bool isSelect = at(0).isWord("SELECT");
    int depth = 0;
    for (size_t s = 0; has(s); ++s) {
        const JetToken &t = at(s);
        if (t.isOp("(")) ++depth;
        if (t.isOp(")")) --depth;
        if (t.kind == JetToken::Word) {
            // Looks at the raw next token, not the next significant one: the prefix has to touch
            // its string, so a name N with a space behind it is not meant.
            if (t.text == u"N" && m_sig[s] + 1 < m_t.size() && m_t[m_sig[s] + 1].kind == JetToken::String)
                throw EJetUnsupported(QStringLiteral("N'…' Unicode prefix"));
            if (opAt(s + 1, "("))
                for (const char *f : kServerFunctions)
                    if (t.isWord(f)) throw EJetUnsupported(QStringLiteral("function %1()").arg(t.text.toUpper()));
            if (t.isWord("CASE") && wordAt(s + 1, "WHEN")) throw EJetUnsupported(QStringLiteral("CASE expression"));
            if (t.isWord("COLLATE")) throw EJetUnsupported(QStringLiteral("COLLATE clause"));
            if (t.isWord("DISTINCTROW")) throw EJetUnsupported(QStringLiteral("DISTINCTROW"));
            if (t.isWord("PIVOT")) throw EJetUnsupported(QStringLiteral("PIVOT"));
            if (t.text.startsWith(u"@@") && !t.isWord("@@IDENTITY"))
                throw EJetUnsupported(QStringLiteral("variable %1").arg(t.text));
            // A list, as in IN ('a','b'), has a "(" here and passes; a string directly behind IN
            // names another database.
            if (t.isWord("IN") && has(s + 1) && at(s + 1).kind == JetToken::String)
                throw EJetUnsupported(QStringLiteral("IN '…' external database"));
            // Only at depth 0 of a statement that starts with SELECT. The INTO of an INSERT is not
            // affected.
            if (isSelect && depth == 0 && t.isWord("INTO"))
                throw EJetUnsupported(QStringLiteral("SELECT … INTO (make-table query)"));
        } else if (t.kind == JetToken::Op) {
            if (t.text == u"?" || t.text == u"@" || t.text == u"$")
                throw EJetUnsupported(QStringLiteral("parameter marker %1").arg(t.text));
            if (t.text == u"!") throw EJetUnsupported(QStringLiteral("! reference"));
            if (t.text == u"." && opAt(s + 1, "."))
                throw EJetUnsupported(QStringLiteral("cross-database name (..)"));
        }
    }
}

// Replaces tokens one for one, so sig positions do not move and no reindex is needed. It runs
// before the operators so that they find finished operands.
void Translator::rewriteLiterals()
{
    for (size_t s = 0; has(s); ++s) {
        JetToken &t = at(s);
        switch (t.kind) {
        case JetToken::DqString: {
            // The doubled quotes are undone before single quotes are doubled: "O'Neil ""x"""
            // becomes 'O''Neil "x"'.
            QString body = t.text.mid(1, t.text.size() - 2);
            body.replace(QLatin1String("\"\""), QLatin1String("\""));
            body.replace(u'\'', QLatin1String("''"));
            t = {JetToken::String, u'\'' + body + u'\''};
            break;
        }
        case JetToken::Date:
            // As an Expr the date is one operand, and the "/" its SQL may contain lies inside the
            // token, where rewriteOperators does not look.
            t = {JetToken::Expr, JetDateLiteralToSql(t.text.mid(1, t.text.size() - 2))};
            break;
        case JetToken::Word: {
            // Jet's True is -1. A word behind a "." is a column and one before a "(" is a
            // function, so t.True and True(x) are left alone; [True] is no Word token and never
            // gets here.
            const bool qualified = s > 0 && at(s - 1).isOp(".");
            const bool call = opAt(s + 1, "(");
            if (t.isWord("@@IDENTITY")) t = {JetToken::Expr, QStringLiteral("last_insert_rowid()")};
            else if (!qualified && !call && t.isWord("TRUE")) t = {JetToken::Number, QStringLiteral("-1")};
            else if (!qualified && !call && t.isWord("FALSE")) t = {JetToken::Number, QStringLiteral("0")};
            // SQLite's grammar takes LEFT and RIGHT only as join words.
            else if (call && (t.isWord("LEFT") || t.isWord("RIGHT"))) t.text = QStringLiteral("jet") + t.text.toLower();
            break;
        }
        default: break;
        }
    }
}

// Moves the row count of each SELECT to its end as a LIMIT. In "SELECT TOP 5 a FROM (SELECT TOP 2
// b FROM t) q" the outer SELECT puts LIMIT 5 behind q, and the loop then reaches the inner one,
// which puts LIMIT 2 behind t.
void Translator::rewriteTop()
{
    for (size_t s = 0; has(s); ++s) {
        if (!at(s).isWord("SELECT")) continue;
        size_t p = s + 1;
        if (wordAt(p, "DISTINCT") || wordAt(p, "ALL")) ++p;
        if (!wordAt(p, "TOP")) continue;
        if (!has(p + 1) || at(p + 1).kind != JetToken::Number || at(p + 1).text.contains(u'.'))
            throw EJetUnsupported(QStringLiteral("TOP without a whole number"));
        if (wordAt(p + 2, "PERCENT")) throw EJetUnsupported(QStringLiteral("TOP n PERCENT"));
        const QString n = at(p + 1).text;
        blank(p);
        blank(p + 1);
        int depth = 0;
        size_t last = p + 1;
        size_t j = p + 2;
        // Looks for the end of this SELECT: either the end of the statement or the ")" that closes
        // the subquery around it, where depth falls below 0. A UNION at the same depth is refused
        // because SQLite would apply the LIMIT to the whole compound.
        for (; has(j); ++j) {
            if (at(j).isOp("(")) ++depth;
            else if (at(j).isOp(")") && --depth < 0) break;
            else if (depth == 0 && (at(j).isWord("UNION") || at(j).isWord("INTERSECT") || at(j).isWord("EXCEPT")))
                throw EJetUnsupported(QStringLiteral("TOP in a compound SELECT"));
            last = j;
        }
        at(last).text += QStringLiteral(" LIMIT ") + n;
    }
    reindex();
}

void Translator::rewriteOperators()
{
    struct Rule {
        int prec;
        bool (*match)(const JetToken &);
    };
    // Ordered from the tightest operator to the loosest, so "a & b / c" first turns b / c into one
    // Expr and then passes that to jetcat. "*" is not listed because it needs no rewriting, but it
    // still has its level in binaryPrecedence.
    static const Rule kRules[] = {
        {9, [](const JetToken &t) { return t.isOp("/"); }},
        {8, [](const JetToken &t) { return t.isOp("\\"); }},
        {7, [](const JetToken &t) { return t.isWord("MOD"); }},
        {5, [](const JetToken &t) { return t.isOp("&"); }},
    };
    for (const Rule &rule : kRules) {
        for (size_t k = 0; has(k); ++k) {
            if (!rule.match(at(k))) continue;
            const QString op = at(k).text;
            const size_t l = leftOperand(k, rule.prec);
            const size_t r = rightOperand(k, rule.prec);
            // An operand search that returns its own starting point found nothing, as for "& b" or
            // "a /".
            if (l == k || r == k) throw EJetUnsupported(QStringLiteral("operator %1 without an operand").arg(op));
            const QString left = text(l, k - 1).trimmed();
            const QString right = text(k + 1, r).trimmed();
            // Both operands go through one arg() call, which fills the markers in a single pass.
            // Chained calls would also replace a "%2" that stands in the text of the left operand.
            QString expr;
            // The factor 1.0 forces a real division: 7/2 becomes (7/(1.0*(2))), which is 3.5,
            // where SQLite would divide two integers to 3.
            if (op == u"/") expr = QStringLiteral("(%1/(1.0*(%2)))").arg(left, right);
            else if (op == u"\\") expr = QStringLiteral("jetidiv(%1,%2)").arg(left, right);
            else if (op == u"&") expr = QStringLiteral("jetcat(%1,%2)").arg(left, right);
            else expr = QStringLiteral("jetmod(%1,%2)").arg(left, right);
            replace(l, r, JetToken::Expr, expr);
            reindex();
            // Goes on behind the new Expr, which now stands at `l`. For "a / b / c" the next "/"
            // takes it as its left operand and gives ((a/(1.0*(b)))/(1.0*(c))).
            k = l;
        }
    }
}

// In SQLite an explicit COLLATE on either side decides a comparison, whatever collation the column
// has. This has to follow rewriteOperators, since a joined text is recognised by its "jetcat(".
// The "=" of an UPDATE's SET is matched as well, which does no harm: COLLATE leaves the value as
// it is.
void Translator::collateTextLiterals()
{
    auto isComparison = [this](size_t s) {
        if (!has(s) || at(s).kind != JetToken::Op) return false;
        const QString &o = at(s).text;
        return o == u"=" || o == u"<>" || o == u"<" || o == u">" || o == u"<=" || o == u">=" || o == u"!=";
    };
    for (size_t s = 0; has(s); ++s) {
        JetToken &t = at(s);
        const bool text = t.kind == JetToken::String || (t.kind == JetToken::Expr && t.text.startsWith(u"jetcat("));
        if (!text) continue;
        if ((s > 0 && isComparison(s - 1)) || isComparison(s + 1))
            t.text += QStringLiteral(" COLLATE ") + QLatin1String(kJetCollation);
    }
}

QString Translator::columnDefinition(size_t b, size_t e, bool added, bool *autoIncOut)
{
    // The name stands at `b` and the type must follow as a plain word; `e` is exclusive, the
    // comma, the closing parenthesis or the end of the statement.
    if (b + 1 >= e || at(b + 1).kind != JetToken::Word)
        throw EJetUnsupported(QStringLiteral("column definition without a type"));
    const QString column = unquoteName(at(b));
    size_t p = b + 1;
    const QString typeName = at(p).text;
    QString args;
    size_t typeEnd = p;
    // For "DECIMAL(10, 2)" args is "10, 2"; empty parentheses give an empty string.
    if (p + 1 < e && opAt(p + 1, "(")) {
        typeEnd = matchForward(p + 1);
        args = typeEnd > p + 2 ? text(p + 2, typeEnd - 1) : QString();
    }
    JetColumnType type;
    if (typeEnd + 1 < e && wordAt(typeEnd + 1, "IDENTITY")) {
        // "integer identity", "int identity (1,1)": lenient about the server spelling
        type = MapJetColumnType(QStringLiteral("COUNTER"), {});
        // Moves the end of the type over IDENTITY and its arguments, so that the replace() below
        // removes them together with the type name.
        typeEnd = typeEnd + 1;
        if (typeEnd + 1 < e && opAt(typeEnd + 1, "(")) typeEnd = matchForward(typeEnd + 1);
    } else {
        type = MapJetColumnType(typeName, args);
    }
    // SQLite cannot add a column that is a primary key, and an AutoNumber column is declared as
    // one below.
    if (type.autoIncrement && added) throw EJetUnsupported(QStringLiteral("adding an AutoNumber column"));
    QString declared = type.declared;
    if (type.isText) declared += QStringLiteral(" COLLATE ") + QLatin1String(kJetCollation);
    if (type.autoIncrement) declared += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    // Everything from the type name to typeEnd collapses into the token at `p`. The positions
    // behind it still hold, since nothing is reindexed here.
    replace(p, typeEnd, JetToken::Expr, declared);
    bool notNull = false, hasDefault = false;
    for (size_t s = typeEnd + 1; s < e; ++s) {
        if (at(s).isWord("CLUSTERED") || at(s).isWord("NONCLUSTERED")) blank(s);
        else if (at(s).isWord("NOT") && s + 1 < e && wordAt(s + 1, "NULL")) notNull = true;
        else if (at(s).isWord("DEFAULT")) hasDefault = true;
        else if (type.autoIncrement && at(s).isWord("PRIMARY") && s + 1 < e && wordAt(s + 1, "KEY")) {
            // The declared type already says PRIMARY KEY, and SQLite refuses a second one. A
            // "CONSTRAINT name" in front goes too, or it would be left without its constraint.
            blank(s);
            blank(s + 1);
            if (s >= 2 && at(s - 2).isWord("CONSTRAINT")) {
                blank(s - 2);
                blank(s - 1);
            }
        }
    }
    // SQLite refuses to add a NOT NULL column without a default; existing rows get the type's zero.
    if (added && notNull && !hasDefault) {
        if (type.defaultValue.isEmpty())
            throw EJetUnsupported(QStringLiteral("adding a NOT NULL %1 column").arg(typeName));
        // Appended to the last token of the definition. Even if that one was blanked above, its
        // text is still written out.
        at(e - 1).text += QStringLiteral(" DEFAULT ") + type.defaultValue;
    }
    if (autoIncOut) *autoIncOut = type.autoIncrement;
    return column;
}

void Translator::translateCreateTable()
{
    // CREATE TABLE name ( item, item, ... )
    if (!has(3) || !at(3).isOp("(")) throw EJetUnsupported(QStringLiteral("CREATE TABLE without a column list"));
    m_out.kind = JetStatement::CreateTable;
    m_out.table = unquoteName(at(2));
    const size_t close = matchForward(3);
    // Split the items first: rewriting does not move sig positions (replace keeps the first token).
    std::vector<std::pair<size_t, size_t>> items;
    // Splits at commas of depth 0 only: in "a DECIMAL(10,2), b TEXT(5)" the comma inside (10,2) is
    // at depth 1 and separates nothing. The closing parenthesis ends the last item and is kept out
    // of the depth count.
    int depth = 0;
    size_t begin = 4;
    for (size_t s = 4; s <= close; ++s) {
        if (at(s).isOp("(")) ++depth;
        else if (at(s).isOp(")") && s != close) --depth;
        if ((depth == 0 && at(s).isOp(",")) || s == close) {
            items.emplace_back(begin, s);
            begin = s + 1;
        }
    }
    QString autoColumn;
    std::vector<std::pair<size_t, size_t>> tableKeys;
    for (auto [b, e] : items) {
        if (b >= e) continue;
        size_t first = b;
        // Jumps over "CONSTRAINT name", so that named and unnamed constraints are told from
        // columns in the same way. The range remembered for a key still starts at `b`, with its
        // name.
        if (at(first).isWord("CONSTRAINT")) first += 2;
        if (wordAt(first, "PRIMARY") || wordAt(first, "UNIQUE") || wordAt(first, "FOREIGN") || wordAt(first, "CHECK")) {
            for (size_t s = first; s < e; ++s)
                if (at(s).isWord("CLUSTERED") || at(s).isWord("NONCLUSTERED")) blank(s);
            if (wordAt(first, "PRIMARY")) tableKeys.emplace_back(b, e);
            continue;
        }
        bool autoInc = false;
        const QString column = columnDefinition(b, e, false, &autoInc);
        if (autoInc) {
            // Each AutoNumber column is declared as primary key, and a SQLite table can have only
            // one.
            if (!autoColumn.isEmpty()) throw EJetUnsupported(QStringLiteral("two AutoNumber columns in one table"));
            autoColumn = column;
        }
    }
    if (!autoColumn.isEmpty()) {
        // The AutoNumber column is the key; a table-level key on it alone is redundant, any other conflicts.
        for (auto [b, e] : tableKeys) {
            QStringList keyCols;
            bool afterKey = false;
            for (size_t s = b; s < e; ++s) {
                if (at(s).isWord("KEY")) afterKey = true;
                else if (afterKey && (at(s).kind == JetToken::Word || at(s).kind == JetToken::Bracket))
                    keyCols << unquoteName(at(s));
            }
            if (keyCols.size() != 1 || keyCols[0].compare(autoColumn, Qt::CaseInsensitive) != 0)
                throw EJetUnsupported(QStringLiteral("AutoNumber column outside the primary key"));
            // Drop the item with one of the commas around it.
            const bool firstItem = at(b - 1).isOp("(");
            // For the first item the comma behind it goes, otherwise the one before it, so the
            // list keeps exactly one comma between items. "(id COUNTER, PRIMARY KEY (id))" loses
            // ", PRIMARY KEY (id)".
            for (size_t s = firstItem ? b : b - 1; s < (firstItem ? e + 1 : e); ++s) blank(s);
        }
    }
}

void Translator::translateAlterTable()
{
    // ALTER TABLE name ADD|DROP|ALTER [COLUMN] ...
    if (!has(3)) throw EJetUnsupported(QStringLiteral("incomplete ALTER TABLE"));
    m_out.table = unquoteName(at(2));
    size_t p = 3;
    const QString action = at(p).text.toUpper();
    // The word COLUMN is optional in Jet, so the column name is at 4 or 5; where it was left out,
    // ADD and DROP get it written in.
    size_t colPos = p + 1;
    if (wordAt(colPos, "COLUMN")) ++colPos;
    if (!has(colPos)) throw EJetUnsupported(QStringLiteral("incomplete ALTER TABLE"));
    if (at(colPos).isWord("CONSTRAINT") || at(colPos).isWord("PRIMARY") || at(colPos).isWord("FOREIGN") ||
        at(colPos).isWord("UNIQUE"))
        throw EJetUnsupported(QStringLiteral("ALTER TABLE %1 CONSTRAINT").arg(action));
    if (action == u"ADD") {
        m_out.kind = JetStatement::AlterAddColumn;
        m_out.column = columnDefinition(colPos, m_sig.size(), true);
        if (colPos == p + 1) at(p).text += QStringLiteral(" COLUMN");
    } else if (action == u"DROP") {
        m_out.kind = JetStatement::AlterDropColumn;
        m_out.column = unquoteName(at(colPos));
        if (colPos == p + 1) at(p).text += QStringLiteral(" COLUMN");
    } else if (action == u"ALTER") {
        m_out.kind = JetStatement::AlterColumn;
        m_out.column = columnDefinition(colPos, m_sig.size(), false);
        // columnDefinition has replaced the type by its SQLite declaration, so an AutoNumber shows
        // in that token by its AUTOINCREMENT, however the type was spelled.
        if (at(colPos + 1).text.contains(QLatin1String("AUTOINCREMENT")))
            throw EJetUnsupported(QStringLiteral("changing a column to AutoNumber"));
        // SQLite has no statement to change a column's type. The caller gets the new definition
        // here, and run() leaves the SQL text of this kind empty.
        m_out.columnDefinition = text(colPos, m_sig.size() - 1).trimmed();
    } else {
        throw EJetUnsupported(QStringLiteral("ALTER TABLE %1").arg(action));
    }
}

void Translator::translateCreateIndex()
{
    // CREATE [UNIQUE] [CLUSTERED|NONCLUSTERED] INDEX name ON table (cols) [WITH PRIMARY|DISALLOW NULL|IGNORE NULL]
    m_out.kind = JetStatement::CreateIndex;
    bool unique = false;
    size_t s = 1;
    for (; has(s) && !at(s).isWord("INDEX"); ++s) {
        if (at(s).isWord("UNIQUE")) unique = true;
        else if (!at(s).isWord("CLUSTERED") && !at(s).isWord("NONCLUSTERED"))
            throw EJetUnsupported(QStringLiteral("CREATE %1 INDEX").arg(at(s).text));
        // The words before INDEX are removed, UNIQUE included. It is written back at the end,
        // because WITH PRIMARY, which comes last in the statement, can also ask for it.
        blank(s);
    }
    const size_t namePos = s + 1;
    if (!wordAt(namePos + 1, "ON") || !has(namePos + 3) || !at(namePos + 3).isOp("("))
        throw EJetUnsupported(QStringLiteral("CREATE INDEX without ON table (columns)"));
    const QString name = unquoteName(at(namePos));
    m_out.table = unquoteName(at(namePos + 2));
    const size_t close = matchForward(namePos + 3);
    for (size_t w = close + 1; has(w); ++w) {
        if (at(w).isWord("WITH")) blank(w);
        else if (at(w).isWord("PRIMARY")) {
            unique = true; // SQLite cannot add a primary key later; a unique index keeps the rule
            blank(w);
        } else if (at(w).isWord("DISALLOW") || at(w).isWord("IGNORE")) {
            // Null handling of the index: no SQLite counterpart, the index itself still works.
            blank(w);
            if (wordAt(w + 1, "NULL")) blank(++w);
        } else {
            throw EJetUnsupported(QStringLiteral("index option %1").arg(at(w).text));
        }
    }
    // Jet index names are per table, SQLite's per file.
    QString stored = name;
    if (m_schema && m_schema->indexExists(stored)) {
        // An index Name on Orders becomes OrdersName if Name is taken, then OrdersName2,
        // OrdersName3 and so on until one is free. Without a schema the name stays as given.
        stored = m_out.table + name;
        for (int n = 2; m_schema->indexExists(stored); ++n) stored = m_out.table + name + QString::number(n);
    }
    at(namePos).text = quoteName(stored);
    if (unique) at(0).text += QStringLiteral(" UNIQUE");
}

void Translator::translateDropIndex()
{
    // DROP INDEX name ON table
    m_out.kind = JetStatement::DropIndex;
    if (!wordAt(3, "ON") || !has(4)) throw EJetUnsupported(QStringLiteral("DROP INDEX without ON table"));
    const QString name = unquoteName(at(2));
    m_out.table = unquoteName(at(4));
    // Finds the name under which translateCreateIndex may have stored the index. If the lookup
    // gives nothing, the name from the statement is used.
    QString stored = m_schema ? m_schema->indexOnTable(m_out.table, name) : QString();
    if (stored.isEmpty()) stored = name;
    at(2).text = quoteName(stored);
    // SQLite's DROP INDEX takes no table, so ON and what follows are removed; the table name was
    // saved in m_out before that.
    for (size_t s = 3; has(s); ++s) blank(s);
}

JetStatement Translator::run()
{
    checkSeparators();
    if (!has(0)) throw EJetUnsupported(QStringLiteral("empty statement"));
    rejectForeign();
    rewriteLiterals();
    // The reference stays valid through the steps, because tokens are changed in place and m_t is
    // never resized.
    const JetToken &first = at(0);
    if (first.isWord("SELECT")) m_out.kind = JetStatement::Select;
    else if (first.isWord("INSERT")) m_out.kind = JetStatement::Insert;
    else if (first.isWord("UPDATE")) m_out.kind = JetStatement::Update;
    else if (first.isWord("DELETE")) m_out.kind = JetStatement::Delete;

    if (first.isWord("CREATE") && wordAt(1, "TABLE")) translateCreateTable();
    else if (first.isWord("ALTER") && wordAt(1, "TABLE")) translateAlterTable();
    else if (first.isWord("CREATE") && (wordAt(1, "INDEX") || wordAt(1, "UNIQUE") || wordAt(1, "CLUSTERED") ||
                                        wordAt(1, "NONCLUSTERED")))
        translateCreateIndex();
    else if (first.isWord("DROP") && wordAt(1, "INDEX")) translateDropIndex();
    else if (first.isWord("DROP") && wordAt(1, "TABLE") && has(2)) {
        m_out.kind = JetStatement::DropTable;
        m_out.table = unquoteName(at(2));
    }
    // The structure steps blank tokens without reindexing; the steps below look at neighbours and
    // need a current index.
    reindex();
    rewriteTop();
    rewriteOperators();
    collateTextLiterals();
    if (m_out.kind != JetStatement::AlterColumn) {
        QString sql;
        for (const JetToken &t : m_t) sql += t.text;
        m_out.sql = sql.trimmed();
        // Still one statement: a name or literal that carried a ";" out of its
        // quotes would start a second one.
        if (HasSeveralJetStatements(m_out.sql)) throw EJetUnsupported(QStringLiteral("several statements in one text"));
    }
    return m_out;
}

} // namespace

// The schema is consulted only for index names in CREATE INDEX and DROP INDEX; null is accepted
// and keeps those names as written. Errors come out as exceptions.
JetStatement TranslateJetSql(const QString &jetSql, const JetSchemaLookup *schema)
{
    return Translator(jetSql, schema).run();
}

namespace {
// Days since 30 December 1899 and milliseconds of the day of a #date# literal's content.
void parseJetDate(const QString &content, qint64 &dayCount, qint64 &ms)
{
    // Date and time are both optional here, so a blank content matches as well and is refused by
    // the test below. Groups 1 to 3 are year-month-day, 4 to 6 month/day/year, 7 to 9 the time and
    // 10 AM or PM.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2})|(\d{1,2})/(\d{1,2})/(\d{2,4}))?\s*(?:(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(AM|PM)?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(content);
    const bool hasDate = m.hasMatch() && (m.hasCaptured(1) || m.hasCaptured(4));
    const bool hasTime = m.hasMatch() && m.hasCaptured(7);
    if (!hasDate && !hasTime) throw EJetUnsupported(QStringLiteral("date literal #%1#").arg(content));
    double days = 0;
    if (hasDate) {
        int y, mo, d;
        if (m.hasCaptured(1)) {
            y = m.captured(1).toInt();
            mo = m.captured(2).toInt();
            d = m.captured(3).toInt();
        } else {
            mo = m.captured(4).toInt();
            d = m.captured(5).toInt();
            y = m.captured(6).toInt();
            // Two-digit years below 30 belong to this century's 2000s, the others to the 1900s: 29
            // gives 2029 and 30 gives 1930.
            if (m.captured(6).size() <= 2) y += y < 30 ? 2000 : 1900;
        }
        if (!OleDate::encodeDate(y, mo, d, days)) throw EJetUnsupported(QStringLiteral("date literal #%1#").arg(content));
    }
    int h = 0, n = 0, sec = 0;
    if (hasTime) {
        h = m.captured(7).toInt();
        n = m.captured(8).toInt();
        // Without seconds the group is empty and toInt() gives 0.
        sec = m.captured(9).toInt();
        if (m.hasCaptured(10)) {
            if (h < 1 || h > 12) throw EJetUnsupported(QStringLiteral("date literal #%1#").arg(content));
            const bool pm = m.captured(10).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
            // 12 counts as 0 within its half of the day: 12 AM gives 0, 12 PM gives 12 and 3 PM
            // gives 15.
            h = h % 12 + (pm ? 12 : 0);
        }
        if (h > 23 || n > 59 || sec > 59) throw EJetUnsupported(QStringLiteral("date literal #%1#").arg(content));
    }
    // With a time alone, days is still 0. For 6:30:15 the milliseconds are ((6 * 60 + 30) * 60 +
    // 15) * 1000 = 23415000.
    dayCount = static_cast<qint64>(days);
    ms = ((h * 60LL + n) * 60 + sec) * 1000;
}
} // namespace

// Midnight gives a plain integer: #1/1/1900# becomes 2. With a time, #1/1/1900 12:00# becomes
// (2+43200000/86400000.0); the parentheses keep the sum together inside a larger expression.
QString JetDateLiteralToSql(const QString &content)
{
    qint64 days = 0, ms = 0;
    parseJetDate(content, days, ms);
    const QString day = QString::number(days);
    if (ms == 0) return day;
    // The same operations, in the same order, as OleDate::compose, so the stored double is identical.
    const QString time = QStringLiteral("%1/86400000.0").arg(ms);
    if (days == 0) return u'(' + time + u')';
    // Before day 0 the time is subtracted, since an OLE date keeps the time of day as the size of
    // its fraction: #12/29/1899 6:00# is (-1-21600000/86400000.0), which is -1.25.
    return QStringLiteral("(%1%2%3)").arg(day, days < 0 ? u"-" : u"+", time);
}

// The same literal as a number, for binding in place of the SQL text. Both must agree to the last
// bit, or a bound date would fail to equal a stored one; a change to either function needs the
// same change in the other.
JetDateValue JetDateLiteralValue(const QString &content)
{
    qint64 days = 0, ms = 0;
    parseJetDate(content, days, ms);
    JetDateValue v;
    // Marks the case where the SQL text is an integer and not a real, so that the caller can keep
    // the two apart; `days` then holds the full value.
    v.whole = ms == 0;
    v.days = days;
    // What SQLite computes from the expression above: an integer day, or reals in the same order.
    const double time = static_cast<double>(ms) / 86400000.0;
    v.value = ms == 0 ? static_cast<double>(days) : days == 0 ? time
              : days < 0                          ? static_cast<double>(days) - time
                                                  : static_cast<double>(days) + time;
    return v;
}
