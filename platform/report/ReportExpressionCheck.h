#pragma once
// A template's expressions checked without printing: every "[...]" of a text,
// every filter and group condition, every data set, field and data band a
// template names, against the data sources and variables it will be prepared
// with. Each fault is listed (not only the first), naming the object and the
// expression, so a template can be corrected before it is stored rather than
// fail when it is printed. Also the texts the print of a template needs.
//
// A data set that is closed and knows none of its fields yet takes any field
// name: what it holds is learnt only when it opens.

#include "ReportEngine.h"

#include <QString>
#include <vector>

struct ReportExpressionProblem {
    QString object;     // the band or object
    QString expression; // as written, without its brackets
    QString message;
    // A "[...]" of the object's text (a memo's text, a rich text's plain
    // text): where it starts and ends (after its "]"); -1 otherwise.
    qsizetype textStart = -1, textEnd = -1;
};

std::vector<ReportExpressionProblem> CheckReportExpressions(const ReportTemplate &tpl, const ReportDataSources &sources,
                                                            const ReportVariables &variables);

// A text the print of a template fills and cannot do without (the program's
// information every page carries): its name and what it shows.
struct ReportRequiredText {
    QString name;
    QString purpose; // "údaj o programu, který sestavu vytiskl"
};
// Each required text the template lacks, or holds as another kind of
// object, as a fault of that name without an expression.
std::vector<ReportExpressionProblem> CheckReportRequiredTexts(const ReportTemplate &tpl,
                                                              const std::vector<ReportRequiredText> &required);

// The "[...]" of a text as preparation reads them: start, end (after the
// "]", or the text's end when the bracket is never closed) and the source
// between the brackets.
struct ReportTextBracket {
    qsizetype start = 0, end = 0;
    QString source;
    bool closed = true;
};
std::vector<ReportTextBracket> ReportTextBrackets(const QString &text);

// The text with the part [start, end) printing as it is written: each "[" in
// it becomes the expression ['['] (a text literal holding the bracket).
QString ReportLiteralBrackets(const QString &text, qsizetype start, qsizetype end);

// Whether the fault is a "[...]" of a text that can print as it is written:
// any bracket of a memo's text; a rich text's when none of its brackets is an
// expression (rich text has no literal bracket of its own).
bool ReportCanPrintBracketsAsText(const ReportTemplate &tpl, const ReportExpressionProblem &problem,
                                  const ReportDataSources &sources, const ReportVariables &variables);
// The faults' brackets made to print as written: a memo whose every bracket is
// among them, and such a rich text, gets its expressions off; in any other
// memo each is written as ['[']. False when none of them can be.
bool ReportPrintBracketsAsText(ReportTemplate &tpl, const std::vector<ReportExpressionProblem> &problems,
                               const ReportDataSources &sources, const ReportVariables &variables);
