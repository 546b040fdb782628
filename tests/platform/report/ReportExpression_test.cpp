/*
 * Checks how report expressions are compiled and evaluated, and how memo text is split into
 * literals and bracketed expressions. One fake object serves as both the compile-time scope and
 * the evaluation context, so the field handles it gives out during compiling are the ones it reads
 * back during evaluation. The fixture fills that object with a few variables and fields. Most
 * tests then run tables of sources through it and compare the resulting text, or the message of
 * the error raised at either stage.
 */
#include "DateTime.h"
#include "ReportError.h"
#include "ReportExpression.h"
#include "ReportTestSupport.h"
#include "ReportVariables.h"

#include <QHash>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Fields are "DataSet.Field" keys with fixed values; Page is 3 of 7.
class FakeScope : public ReportExprScope, public ReportExprContext {
public:
    ReportVariables variables;
    QHash<QString, Variant> fields;
    // A handle is a position in this list. Entries are only appended, so handles held by already
    // compiled expressions stay valid; a field named twice gets two handles.
    QStringList handles;

    // An unknown field throws here, so the wording checked for "Fak.Neni" comes from this fake.
    // resolveVariable instead returns false and leaves the error to its caller.
    int resolveField(const QString &dataSet, const QString &field) override
    {
        const QString key = dataSet + QLatin1Char('.') + field;
        if (!fields.contains(key))
            throw EReportError(QStringLiteral("Neznámé pole %1").arg(key));
        handles << key;
        return static_cast<int>(handles.size()) - 1;
    }
    bool resolveVariable(const QString &name, Variant &value) override
    {
        if (!variables.contains(name))
            return false;
        value = variables.value(name);
        return true;
    }
    // Refusing at registration means no aggregate handle is ever given out, so aggregateValue only
    // completes the interface.
    int registerAggregate(ReportAggregateKind, std::shared_ptr<const ReportExpr>, const QString &, int) override
    {
        throw EReportError(QStringLiteral("no aggregates here"));
    }
    Variant fieldValue(int h) override { return fields.value(handles.at(h)); }
    // The angle brackets mark text obtained this way. Expected results hold plain values, so a
    // value fetched through here by mistake would show up in the comparison.
    QString fieldText(int h) override { return QStringLiteral("<%1>").arg(fields.value(handles.at(h)).toString()); }
    Variant systemValue(ReportSystemValue v) override
    {
        switch (v) {
        case ReportSystemValue::Page: return Variant(3);
        case ReportSystemValue::TotalPages: return Variant(7);
        // A fixed day keeps the results independent of the clock: YearOf(Date) * 100 +
        // MonthOf(Date()) is 2024 * 100 + 3 = 202403.
        case ReportSystemValue::Date: return Variant::fromDateTime(EncodeDate(2024, 3, 5));
        default: return Variant(0);
        }
    }
    Variant aggregateValue(int) override { return Variant(); }

    // Compiles afresh on each call, then evaluates against the same object. Errors of both stages
    // leave as exceptions, so callers need not know which stage refused the source.
    QString eval(const QString &source)
    {
        return ReportValueToText(CompileReportExpression(source, *this)->eval(*this));
    }
};

class ReportExpressionTest : public ::testing::Test {
protected:
    FakeScope scope;
    void SetUp() override
    {
        scope.variables.addCategory(QStringLiteral("Adresa"));
        scope.variables.set(QStringLiteral("Název firmy"), Variant(QStringLiteral("Pekárna 'U Nováků'")));
        scope.variables.set(QStringLiteral("Datum"), Variant::fromDateTime(EncodeDate(2024, 3, 5)));
        // The raw value counts ten-thousandths, so 123400 is 12.34 and doubling it prints 24,68.
        scope.fields.insert(QStringLiteral("Fak.Castka"), Variant(Currency::fromRaw(123400)));
        // A null value still has its key, so the field resolves; this keeps "empty" apart from
        // "unknown".
        scope.fields.insert(QStringLiteral("Fak.Poznamka"), Variant::null());
        scope.fields.insert(QStringLiteral("Fak.Název položky"), Variant(QStringLiteral("Elektřina")));
        // The largest amount money can hold, 922337203685477.5807; adding even 0.0001 must
        // overflow.
        scope.fields.insert(QStringLiteral("Fak.Nejvyssi"), Variant(Currency::fromRaw(std::numeric_limits<int64_t>::max())));
    }
    // The message of the expression's error, or "<no error>" with its value.
    QString errorOf(const QString &source)
    {
        // The prefix keeps a value from passing for an error text, which lets one table mix both
        // outcomes. Exceptions of other types are not caught and fail the test.
        try {
            return QStringLiteral("<no error> ") + scope.eval(source);
        } catch (const EReportError &e) {
            return e.message();
        }
    }
};

TEST_F(ReportExpressionTest, EvaluatesWithDelphiFormattingAndUsualPrecedence)
{
    // Thousands are separated by a no-break space; an ordinary space in the expected text would
    // look the same but not match.
    const QString nbsp(QChar(0x00A0));
    // Some results pin a choice between rules. Round(2.5) + Round(3.5) is 2 + 4 = 6, as halves go
    // to the even number; rounding halves up would give 7. Trunc(-2.7) + Abs(-3) is -2 + 3 = 1,
    // cutting toward zero. IIF must leave the branch not taken unevaluated, or its 1 / 0 would
    // raise an error. Comparisons bind tighter than "and", so 1 = 1 and 2 > 1 needs no
    // parentheses.
    const struct {
        const char *source;
        QString expected;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-2 * -3", "6"},
        {"7 div 2 + 7 mod 2", "4"},
        {"7 / 2", "3,5"},
        {"0.1 + 0.2", "0,3"},
        {"'Cena: ' + 12.5", "Cena: 12,5"},
        {"'a''b' + 'c'", "a'bc"},
        {"1 = 1 and 2 > 1", "True"},
        {"not (1 < 2) or 1 <> 1", "False"},
        {"'abc' < 'abd' xor False", "True"},
        {"IIF(2 > 1, 'ano', 1 / 0)", "ano"},
        {"Format('%.2f|%s|%d', [1234.5, 'x', 5])", "1234,50|x|5"},
        {"Format('%d ks', 3)", "3 ks"},
        {"FormatFloat('#,##0.00', 1234.5)", "1" + nbsp + "234,50"},
        {"FormatFloat('0.000', Fak.Castka / 1000)", "0,012"},
        {"FormatDateTime('d. mmmm yyyy', <Datum>)", "5. březen 2024"},
        {"Copy('Pelvar', 2, 3) + UpperCase('čř') + LowerCase('ŽA')", "elvČŘža"},
        {"Length('abc') + Pos('b', 'abc')", "5"},
        {"Round(2.5) + Round(3.5)", "6"},
        {"Trunc(-2.7) + Abs(-3)", "1"},
        {"Null + 1", ""},
        {"'x' + Null", "x"},
        {"VarIsNull(Fak.Poznamka)", "True"},
        {"Fak.Castka * 2", "24,68"},
        {"Fak.Castka * 1.21", "14,9314"},
        {"<Fak.\"Název položky\">", "Elektřina"},
        {"Fak.\"Název položky\" + '!'", "Elektřina!"},
        {"<Název firmy>", "Pekárna 'U Nováků'"},
        {"Datum + 1", "6.3.2024"},
        {"'Strana ' + IntToStr(Page) + ' z ' + IntToStr(TotalPages#)", "Strana 3 z 7"},
        {"YearOf(Date) * 100 + MonthOf(Date())", "202403"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scope.eval(QString::fromUtf8(c.source)), c.expected) << c.source;
}

TEST_F(ReportExpressionTest, ErrorsSayWhatIsWrongAndWhere)
{
    // Messages are matched as parts, since an error may also quote the expression and a position.
    // Positions count from 1: "1 +" has three characters, so the missing operand is reported at 4.
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"1 +", "Očekáván výraz ve výrazu \"1 +\" (pozice 4)"},
        {"Foo * 2", "Neznámý identifikátor \"Foo\""},
        {"Bar(1)", "Neznámá funkce \"Bar\""},
        {"'abc", "Neukončený řetězec"},
        {"1 2", "Nadbytečný text za výrazem"},
        {"IIF(1, 2)", "Funkce IIF má tři parametry"},
        {"Copy('a')", "Nesprávný počet parametrů funkce Copy"},
        {"Fak.Neni", "Neznámé pole Fak.Neni"},
        {"<Nikdo>", "Neznámá proměnná \"Nikdo\""},
        {"1 / 0", "Dělení nulou"},
        {"Fak.Castka div 0", "Dělení nulou"},
        {"[1, 2]", "Pole hodnot lze použít jen ve funkci Format"},
    };
    for (const auto &c : cases) {
        try {
            scope.eval(QString::fromUtf8(c.source));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

// Results outside 64-bit whole numbers or outside money's range are report
// errors that name the computation; the quotients that fit still come out.
TEST_F(ReportExpressionTest, OverflowIsAnErrorNeverAWrapOrATrap)
{
    // The lowest 64-bit number is written as -9223372036854775807 - 1 because its digits without
    // the sign do not fit. Divided by -1 it would be one above the maximum, while its remainder is
    // simply 0. For money, 1.5 * 600000000000000 is 900000000000000 and fits below about 922
    // trillion; 1.5 * 9000000000000000 does not. A sign is computed as a subtraction from 0, hence
    // the "0 - " in its message.
    const struct {
        const char *source;
        const char *result; // the value, or the error's text
    } cases[] = {
        {"(-9223372036854775807 - 1) div -1", "Výsledek výpočtu -9223372036854775808 div -1 je mimo rozsah"},
        {"(-9223372036854775807 - 1) mod -1", "<no error> 0"},
        {"9223372036854775807 div -1", "<no error> -9223372036854775807"},
        {"-9223372036854775807 - 1", "<no error> -9223372036854775808"},
        {"9223372036854775807 + 1", "Výsledek výpočtu 9223372036854775807 + 1 je mimo rozsah"},
        {"(-9223372036854775807 - 1) - 1", "Výsledek výpočtu -9223372036854775808 - 1 je mimo rozsah"},
        {"4611686018427387904 * 2", "Výsledek výpočtu 4611686018427387904 * 2 je mimo rozsah"},
        {"-(-9223372036854775807 - 1)", "Výsledek výpočtu 0 - -9223372036854775808 je mimo rozsah"},
        {"Abs(-9223372036854775807 - 1)", "Výsledek výpočtu Abs(-9223372036854775808) je mimo rozsah"},
        {"1.5 * 9000000000000000", "Výsledek výpočtu 1,5 * 9000000000000000 je mimo rozsah"},
        {"1.5 * 600000000000000", "<no error> 900000000000000"},
        {"Fak.Nejvyssi + 0.0001", "Výsledek výpočtu 922337203685477,5807 + 0,0001 je mimo rozsah"},
        {"Fak.Castka * Fak.Nejvyssi", "Výsledek výpočtu 12,34 * 922337203685477,5807 je mimo rozsah"},
        {"Fak.Nejvyssi * 1.5", "Výsledek výpočtu 922337203685477,5807 * 1,5 je mimo rozsah"},
        {"Fak.Castka + 9000000000000000", "Výsledek výpočtu 12,34 + 9000000000000000 je mimo rozsah"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(QString::fromUtf8(c.source)), QString::fromUtf8(c.result)) << c.source;
}

// Nesting is limited when the expression is compiled; long chains of one
// operator level are no nesting and evaluate however long they are.
TEST_F(ReportExpressionTest, DeepNestingIsRefusedAndLongChainsEvaluate)
{
    // nested(2, "(", ")") gives "((1))"; prefix operators pass an empty closing part.
    const auto nested = [](int levels, const QString &open, const QString &close) {
        return open.repeated(levels) + QStringLiteral("1") + close.repeated(levels);
    };
    // The limit is spelled out here while the sources use ReportExpressionMaxDepth, so the two
    // must change together. The expression itself takes one level: 255 parentheses pass, 256 are
    // refused.
    const QString tooDeep = QStringLiteral("Výraz je vnořen příliš hluboko (nejvýše 256 úrovní)");
    const struct {
        const char *what;
        QString source;
        // In the last case seven additions reach 9223372036854775807 and the eighth fails, so the
        // message shows that step's operands, not the chain's start.
        QString result; // the value, or the beginning of the error
    } cases[] = {
        {"parentheses at the limit", nested(ReportExpressionMaxDepth - 1, "(", ")"), "<no error> 1"},
        {"parentheses one past the limit", nested(ReportExpressionMaxDepth, "(", ")"), tooDeep},
        {"3000 parentheses", nested(3000, "(", ")"), tooDeep},
        {"3000 unclosed parentheses", QStringLiteral("(").repeated(3000), tooDeep},
        {"3000 function calls", nested(3000, "Abs(", ")"), tooDeep},
        {"3000 signs", nested(3000, "-", ""), tooDeep},
        {"3000 negations", nested(3000, "not ", ""), tooDeep},
        {"30 000 sums", QStringLiteral("1") + QStringLiteral("+1").repeated(30000), "<no error> 30001"},
        {"30 000 products", QStringLiteral("2") + QStringLiteral("*1").repeated(30000), "<no error> 2"},
        {"30 000 conditions", QStringLiteral("1 = 1") + QStringLiteral(" and 1 < 2").repeated(30000), "<no error> True"},
        {"a chain stops at its first wrong step",
         QStringLiteral("9223372036854775800") + QStringLiteral("+1").repeated(30000),
         "Výsledek výpočtu 9223372036854775807 + 1 je mimo rozsah"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(errorOf(c.source).startsWith(c.result)) << c.what << ": " << errorOf(c.source).left(200).toStdString();
    // The message names a long expression by its beginning.
    EXPECT_LT(errorOf(nested(3000, "(", ")")).size(), 200);
}

TEST_F(ReportExpressionTest, MemoTextSplitsIntoLiteralsAndExpressions)
{
    // A bracket inside a quoted string or a nested list must not end the expression:
    // Format('[%s]', ['x]']) is one segment and yields "[x]]".
    const ReportTextProgram p = ReportTextProgram::compile(
        QStringLiteral("Firma: [Název firmy], [Format('[%s]', ['x]'])] a [Fak.\"Název položky\"]"), scope);
    QStringList parts;
    // Literal segments have no expression; braces mark the evaluated ones, so a literal cannot
    // pass for a result.
    for (const auto &s : p.segments())
        parts << (s.expr ? QStringLiteral("{%1}").arg(ReportValueToText(s.expr->eval(scope))) : s.literal);
    EXPECT_EQ(parts, (QStringList{"Firma: ", "{Pekárna 'U Nováků'}", ", ", "{[x]]}", " a ", "{Elektřina}"}));
    // The handle is 0 because this is the only field the text names and the fixture starts with no
    // handles; variables take none.
    EXPECT_EQ(p.segments().back().expr->bareField(), 0);
    EXPECT_FALSE(p.isSingleExpression());
    EXPECT_TRUE(ReportTextProgram::compile(QStringLiteral("[Fak.Castka]"), scope).isSingleExpression());

    // Without expressions brackets are text.
    const ReportTextProgram plain = ReportTextProgram::compile(QStringLiteral("[Foo"), scope, false);
    // Stops the test here if the count is wrong, as the next line indexes the first segment.
    ASSERT_EQ(plain.segments().size(), 1u);
    EXPECT_EQ(plain.segments()[0].literal, QStringLiteral("[Foo"));
    // With expressions enabled, an unfinished bracket is an error rather than text.
    EXPECT_THROW(ReportTextProgram::compile(QStringLiteral("Cena [1 + "), scope), EReportError);
}

} // namespace
