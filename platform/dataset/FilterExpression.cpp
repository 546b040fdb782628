/*
 * Parses a filter text once into a tree, then evaluates the tree against the dataset's active
 * record as often as asked. Parser descends from "or" through "and" and "not" to single
 * comparisons, appending nodes to m_nodes, and the constructor keeps the index of the root.
 * Evaluate walks down from there, reading field values afresh each time. The nodes hold plain
 * Field pointers, so the expression must not be evaluated after those fields are gone. A syntax
 * error raises InvalidFilter with the whole text.
 */
#include "FilterExpression.h"

#include "DatabaseError.h"
#include "Field.h"

#include <QLocale>

// One tree node. Children are indexes into the node vector, -1 for none, because the vector
// reallocates as it grows and pointers would dangle. The parser fills nodes by position in braces,
// so the order of the members matters. op counts only for Compare, field for FieldRef, value for
// Literal.
struct FilterExpression::Node {
    enum Kind { Or, And, Not, Compare, IsNull, IsNotNull, Truth, FieldRef, Literal } kind;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    int left = -1;
    int right = -1;
    Field *field = nullptr;
    Variant value;
    bool prefix = false; // a text literal with a trailing *
};

class FilterExpression::Parser {
public:
    Parser(const QString &text, const FieldOwner &dataSet, std::vector<Node> &nodes)
        : m_text(text), m_dataSet(dataSet), m_nodes(nodes)
    {
    }

    int parse()
    {
        const int root = orExpr();
        skipBlanks();
        // Text left over means it did not form one expression, as in "A = 1 B". An empty text has
        // already failed in operand.
        if (m_pos < m_text.size()) fail();
        return root;
    }

private:
    [[noreturn]] void fail() const { DatabaseErrorFmt(DbText::InvalidFilter, {m_text}, m_dataSet.OwnerName()); }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
    }

    // A keyword as a whole word, case-insensitive.
    bool keyword(const char *word)
    {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = m_pos + w.size();
        // Keeps "or" from matching the start of a name such as "Order". The position moves past
        // the word only on a match, so callers can try one word after another.
        if (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == QLatin1Char('_'))) return false;
        m_pos = end;
        return true;
    }

    int add(Node node)
    {
        m_nodes.push_back(std::move(node));
        return static_cast<int>(m_nodes.size()) - 1;
    }

    int orExpr()
    {
        // "and" binds tighter: "A or B and C" becomes Or(A, And(B, C)), and repeated operators
        // group from the left.
        int left = andExpr();
        while (keyword("or")) left = add({Node::Or, Node::Eq, left, andExpr(), nullptr, {}, false});
        return left;
    }

    int andExpr()
    {
        int left = notExpr();
        while (keyword("and")) left = add({Node::And, Node::Eq, left, notExpr(), nullptr, {}, false});
        return left;
    }

    int notExpr()
    {
        // "not" takes the whole comparison after it, so "not A = 1" means not (A = 1); the
        // recursion allows it to be repeated.
        if (keyword("not")) return add({Node::Not, Node::Eq, notExpr(), -1, nullptr, {}, false});
        return comparison();
    }

    int comparison()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            const int inner = orExpr();
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')')) fail();
            ++m_pos;
            // Parentheses group conditions, not operands: after "(A)" an "= 1" is left unread and
            // parse refuses the text.
            return inner;
        }
        const int left = operand();
        if (keyword("is")) {
            const bool negated = keyword("not");
            if (!keyword("null")) fail();
            return add({negated ? Node::IsNotNull : Node::IsNull, Node::Eq, left, -1, nullptr, {}, false});
        }
        Node::Op op;
        if (!compareOp(op)) {
            // Without an operator only a field can stand alone as a condition; a bare literal is
            // an error.
            if (m_nodes[static_cast<size_t>(left)].kind != Node::FieldRef) fail();
            return add({Node::Truth, Node::Eq, left, -1, nullptr, {}, false});
        }
        const int right = operand();
        typeLiterals(left, right);
        // "= null" and "<> null" test for Null, as stored filters expect.
        for (int side : {left, right}) {
            const Node &n = m_nodes[static_cast<size_t>(side)];
            if (n.kind == Node::Literal && n.value.isNull() && (op == Node::Eq || op == Node::Ne))
                return add({op == Node::Eq ? Node::IsNull : Node::IsNotNull, Node::Eq, side == left ? right : left, -1,
                            nullptr, {}, false});
        }
        return add({Node::Compare, op, left, right, nullptr, {}, false});
    }

    bool compareOp(Node::Op &op)
    {
        skipBlanks();
        const QString rest = m_text.mid(m_pos, 2);
        // Two-character operators come first, otherwise "<=" would be read as "<" and leave "="
        // where an operand is due.
        struct { const char *text; Node::Op op; } const ops[] = {
            {"<>", Node::Ne}, {"<=", Node::Le}, {">=", Node::Ge}, {"!=", Node::Ne},
            {"=", Node::Eq}, {"<", Node::Lt}, {">", Node::Gt}};
        for (const auto &o : ops) {
            const QString t = QString::fromLatin1(o.text);
            if (rest.startsWith(t)) {
                op = o.op;
                m_pos += t.size();
                return true;
            }
        }
        return false;
    }

    int operand()
    {
        skipBlanks();
        if (m_pos >= m_text.size()) fail();
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size()) fail();
                if (m_text[m_pos] == c) {
                    // A doubled quote stands for one quote character: 'it''s' gives it's.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos++];
            }
            Node n{Node::Literal, Node::Eq, -1, -1, nullptr, Variant(s), false};
            // 'Pra*' is stored as Pra with prefix set.
            if (s.endsWith(QLatin1Char('*'))) {
                n.prefix = true;
                n.value = Variant(s.left(s.size() - 1));
            }
            return add(n);
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            const qsizetype start = m_pos;
            ++m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.'))) ++m_pos;
            bool ok = false;
            const QString t = m_text.mid(start, m_pos - start);
            const qlonglong i = t.toLongLong(&ok);
            // Whole numbers stay int64; "1.5", or digits beyond the int64 range, go on to double,
            // and "1.2.3" fails there.
            if (ok) return add({Node::Literal, Node::Eq, -1, -1, nullptr, Variant(static_cast<int64_t>(i)), false});
            const double d = QLocale::c().toDouble(t, &ok);
            if (!ok) fail();
            return add({Node::Literal, Node::Eq, -1, -1, nullptr, Variant(d), false});
        }
        // Tried before names, so a field called true, false or null can be reached only in
        // brackets.
        if (keyword("true")) return add({Node::Literal, Node::Eq, -1, -1, nullptr, Variant(true), false});
        if (keyword("false")) return add({Node::Literal, Node::Eq, -1, -1, nullptr, Variant(false), false});
        if (keyword("null")) return add({Node::Literal, Node::Eq, -1, -1, nullptr, Variant::null(), false});
        QString name;
        if (c == QLatin1Char('[')) {
            const qsizetype end = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (end < 0) fail();
            name = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            name = m_text.mid(start, m_pos - start);
        }
        if (name.isEmpty()) fail();
        Field *f = m_dataSet.OwnerFieldByName(name);
        return add({Node::FieldRef, Node::Eq, -1, -1, f, {}, false});
    }

    // A literal compared with a field is converted to the field's type once.
    void typeLiterals(int a, int b)
    {
        Node &na = m_nodes[static_cast<size_t>(a)];
        Node &nb = m_nodes[static_cast<size_t>(b)];
        Node *fieldNode = na.kind == Node::FieldRef ? &na : nb.kind == Node::FieldRef ? &nb : nullptr;
        Node *literal = na.kind == Node::Literal ? &na : nb.kind == Node::Literal ? &nb : nullptr;
        // A prefix stays text, since the part before the star need not be a value of the field's
        // type.
        if (!fieldNode || !literal || literal->value.isNull() || literal->prefix) return;
        try {
            // With an integer field, '10' becomes the number 10 and is compared as a number, not
            // as text.
            literal->value = fieldNode->field->Coerce(literal->value);
        } catch (const Exception &) {
            fail();
        }
    }

    const QString &m_text;
    const FieldOwner &m_dataSet;
    std::vector<Node> &m_nodes;
    qsizetype m_pos = 0;
};

FilterExpression::FilterExpression(const QString &text, const FieldOwner &dataSet) : m_dataSet(dataSet)
{
    Parser parser(text, dataSet, m_nodes);
    m_root = parser.parse();
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::Evaluate() const
{
    return eval(m_root);
}

Variant FilterExpression::operand(int node) const
{
    const Node &n = m_nodes[static_cast<size_t>(node)];
    return n.kind == Node::FieldRef ? n.field->Value() : n.value;
}

bool FilterExpression::eval(int node) const
{
    const Node &n = m_nodes[static_cast<size_t>(node)];
    switch (n.kind) {
    case Node::Or: return eval(n.left) || eval(n.right);
    case Node::And: return eval(n.left) && eval(n.right);
    case Node::Not: return !eval(n.left);
    case Node::IsNull: return operand(n.left).isClear();
    case Node::IsNotNull: return !operand(n.left).isClear();
    case Node::Truth: {
        const Variant v = operand(n.left);
        return !v.isClear() && v.toBool();
    }
    case Node::Compare: {
        const Variant a = operand(n.left);
        const Variant b = operand(n.right);
        // Holds for "<>" too: with A Null, "A <> 1" is false, yet "not A = 1" is true, since Not
        // only inverts the result.
        if (a.isClear() || b.isClear()) return false; // Null compares with nothing
        const Node &ln = m_nodes[static_cast<size_t>(n.left)];
        const Node &rn = m_nodes[static_cast<size_t>(n.right)];
        int c;
        if (a.isString() || b.isString()) {
            QString sa = a.toString(), sb = b.toString();
            // The other side is cut to the prefix's length: Praha against 'Pra*' is compared as
            // Pra with Pra and is equal.
            if (rn.prefix) sa = sa.left(sb.size());
            else if (ln.prefix) sb = sb.left(sa.size());
            // Equality follows the dataset's case setting, while ordering goes through its own
            // text comparison.
            if (n.op == Node::Eq || n.op == Node::Ne)
                c = QString::compare(sa, sb, m_dataSet.OwnerTextCaseInsensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                c = m_dataSet.OwnerCompareText(sa, sb);
        } else {
            try {
                c = Variant::compare(a, b);
            } catch (const EVariantError &) {
                // Values that cannot be compared make the comparison false, whatever the operator.
                return false;
            }
        }
        switch (n.op) {
        case Node::Eq: return c == 0;
        case Node::Ne: return c != 0;
        case Node::Lt: return c < 0;
        case Node::Gt: return c > 0;
        case Node::Le: return c <= 0;
        case Node::Ge: return c >= 0;
        }
        return false;
    }
    // Read only through operand(); the parser wraps operands in a condition, so neither kind can
    // be the root.
    case Node::FieldRef:
    case Node::Literal: break;
    }
    return false;
}
