#pragma once
// The expressions of report templates: a small evaluator of our own with no
// scripting, no file and no process access.
//
//   literals      12  3.5  'text' ('' is an apostrophe)  True  False  Null
//   references    Master."Field"  <Master."Field">  <Variable name>  Name
//   operators     + - * / div mod  = <> < > <= >=  and or xor not  ( )
//   functions     IIF Format FormatFloat FormatCurr FormatDateTime IntToStr
//                 FloatToStr CurrToStr DateToStr TimeToStr DateTimeToStr
//                 UpperCase LowerCase Trim Copy Length Pos Round Trunc Abs
//                 YearOf MonthOf DayOf VarIsNull
//   system values Page Page# TotalPages TotalPages# Line Line# Date Time Now
//   aggregates    SUM(expr[, Band[, flags]]) COUNT(Band) AVG MIN MAX
//
// Comparisons bind tighter than and/or ("a = 1 and b = 2" needs no
// parentheses). "+" with a text operand joins texts; Null in arithmetic
// gives Null, and in a joined text reads as nothing. Money stays exact
// money through + and -; "/" gives a floating value.
//
// Compiling resolves every name through a scope (data sets and fields,
// variables, aggregate bands), so an unknown name fails before anything is
// printed. Variables are constants of one preparation and are folded in.
//
// Whole numbers are 64-bit and money keeps its range: a result outside
// either is a report error, never wrapped. An expression nested deeper than
// ReportExpressionMaxDepth levels (parentheses, function arguments, prefix
// operators) is refused when it is compiled; chains of one operator level
// ("1 + 2 + 3 ...") are evaluated in a loop, however long.

#include "Variant.h"

#include <QString>
#include <memory>
#include <vector>

constexpr int ReportExpressionMaxDepth = 256;

enum class ReportSystemValue { Page, TotalPages, Line, LineThrough, Date, Time, Now };
enum class ReportAggregateKind { Sum, Count, Avg, Min, Max };

class ReportExprContext {
public:
    virtual ~ReportExprContext() = default;
    virtual Variant fieldValue(int field) = 0;
    // The field's display text (its display format and text handler).
    virtual QString fieldText(int field) = 0;
    virtual Variant systemValue(ReportSystemValue value) = 0;
    virtual Variant aggregateValue(int aggregate) = 0;
};

class ReportExpr {
public:
    virtual ~ReportExpr() = default;
    virtual Variant eval(ReportExprContext &context) const = 0;
    // The handle of a field when the expression is nothing but that field, else -1.
    virtual int bareField() const { return -1; }
};

class ReportExprScope {
public:
    virtual ~ReportExprScope() = default;
    // A handle for the field; raises EReportError for an unknown data set or field.
    virtual int resolveField(const QString &dataSet, const QString &field) = 0;
    virtual bool resolveVariable(const QString &name, Variant &value) = 0;
    // A handle for the aggregate; `band` may be empty (the scope picks the band).
    virtual int registerAggregate(ReportAggregateKind kind, std::shared_ptr<const ReportExpr> argument,
                                  const QString &band, int flags) = 0;
    virtual void noteSystemValue(ReportSystemValue) {}
};

// Raises EReportError naming what is wrong and where.
std::unique_ptr<ReportExpr> CompileReportExpression(const QString &source, ReportExprScope &scope);

// A memo's text: literal parts and "[...]" expressions. Inside the brackets
// the text is first taken as a variable's name (so "[Název firmy]" works),
// otherwise compiled as an expression.
class ReportTextProgram {
public:
    struct Segment {
        QString literal;                      // when expr is null
        std::shared_ptr<const ReportExpr> expr;
        QString source;                       // the text between the brackets
    };

    ReportTextProgram() = default;
    // Without `expressions` the whole text is literal. Raises EReportError.
    static ReportTextProgram compile(const QString &text, ReportExprScope &scope, bool expressions = true);

    const std::vector<Segment> &segments() const { return m_segments; }
    // The text is exactly one expression: its value is the memo's value.
    bool isSingleExpression() const { return m_segments.size() == 1 && m_segments.front().expr; }
    bool isLiteral() const;

private:
    std::vector<Segment> m_segments;
};

// The text of a value when no display format is given: numbers and money
// with the program's decimal separator, dates without a midnight time.
QString ReportValueToText(const Variant &value);
