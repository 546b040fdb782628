#pragma once
// The "[...]" expressions of rich text: the text's characters, formatting
// aside, are compiled as a memo's text is, and each expression's value takes
// its place in the document in the format of its opening bracket. The result
// is RTF again.

#include "ReportExpression.h"

#include <QString>
#include <functional>

class ReportRichTextProgram {
public:
    ReportRichTextProgram() = default;
    // Raises EReportError for a bracket that is no variable and no expression.
    static ReportRichTextProgram compile(const QString &rtf, ReportExprScope &scope);

    bool isLiteral() const { return m_program.isLiteral(); }
    // The RTF with each expression replaced by the text `valueOf` gives it.
    QString expand(const std::function<QString(const ReportTextProgram::Segment &)> &valueOf) const;

private:
    QString m_rtf;
    ReportTextProgram m_program;
};
