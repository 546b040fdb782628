/*
 * Checks a report template's expressions, field references and band links without printing, and
 * can turn failing brackets in texts back into plain characters. A walker visits each page's bands
 * and compiles what it finds against a scope that resolves names but yields dummy handles; the
 * exceptions raised become a list of problems. The scope's default data band is shared state that
 * has to be set before an expression is compiled. Problems found inside a text carry character
 * offsets, and the repair functions match these against a fresh bracket scan, so they must be
 * given problems from the template as it now stands.
 */
#include "ReportExpressionCheck.h"

#include "DataSet.h"
#include "ReportError.h"
#include "ReportExpression.h"
#include "RtfReader.h"

#include <QTextDocument>
#include <algorithm>
#include <map>

namespace {

// Resolves names as preparation does, but keeps no handles: a name that is
// wrong raises EReportError with preparation's message.
class CheckScope : public ReportExprScope {
public:
    // Holds references to the template and the sources, so both must outlive the scope. The
    // variables are merged into a copy, leaving the template's own untouched.
    CheckScope(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables)
        : m_tpl(tpl), m_sources(sources)
    {
        m_variables = tpl.variables;
        m_variables.merge(variables);
    }

    // The data band an aggregate without a band name counts.
    const ReportBand *defaultData = nullptr;

    int resolveField(const QString &dataSet, const QString &field) override
    {
        DataSet *ds = m_sources.find(dataSet);
        if (!ds)
            throw EReportError(QStringLiteral("Neznámá datová sada \"%1\"").arg(dataSet));
        const QString name = m_sources.fieldName(dataSet, field);
        // A closed data set with neither fields nor field definitions cannot tell which names
        // exist, so any field name is accepted until it can.
        const bool unknownYet = !ds->Active() && ds->FieldCount() == 0 && ds->GetFieldDefs().isEmpty();
        if (!unknownYet && !ds->FindField(name) && !ds->GetFieldDefs().find(name))
            throw EReportError(QStringLiteral("Datová sada \"%1\" nemá pole \"%2\"").arg(dataSet, field));
        // One dummy handle serves all fields, because the compiled expressions are dropped and
        // never evaluated here.
        return 0;
    }

    bool resolveVariable(const QString &name, Variant &value) override
    {
        const int i = m_variables.indexOf(name);
        if (i < 0)
            return false;
        value = m_variables.entries()[static_cast<size_t>(i)].value;
        return true;
    }

    // The kind, argument and flags play no part; what is tested is whether there is a data band to
    // aggregate over. An empty name falls back on defaultData, a given name must belong to a data
    // band of the template.
    int registerAggregate(ReportAggregateKind, std::shared_ptr<const ReportExpr>, const QString &band, int) override
    {
        if (band.isEmpty()) {
            if (!defaultData)
                throw EReportError(QStringLiteral("Agregační funkce potřebuje název datového pásu"));
        } else {
            auto *found = dynamic_cast<ReportBand *>(m_tpl.find(band));
            if (!found || !found->isData())
                throw EReportError(QStringLiteral("Neznámý datový pás \"%1\"").arg(band));
        }
        return 0;
    }

private:
    const ReportTemplate &m_tpl;
    const ReportDataSources &m_sources;
    ReportVariables m_variables;
};

// Offsets of problems in a rich text count characters of this plain text, not of the RTF source,
// so they cannot be used to edit the RTF.
QString richPlainText(const QString &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document, {{}, false}); // its text only: pictures are not decoded
    return document.toPlainText();
}

using BracketSpans = std::vector<std::pair<qsizetype, qsizetype>>;

// Every "[...]" of the text is among the spans.
bool allBracketsIn(const QString &text, const BracketSpans &spans)
{
    // Start and end must both match, so the spans have to come from a scan of this same text. A
    // text without brackets gives true.
    for (const ReportTextBracket &b : ReportTextBrackets(text))
        if (std::find(spans.begin(), spans.end(), std::make_pair(b.start, b.end)) == spans.end())
            return false;
    return true;
}

// Walks the template in preparation's order, with the default data band of
// every band, and collects what does not resolve.
class Checker {
public:
    Checker(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables)
        : m_scope(tpl, sources, variables), m_sources(sources)
    {
    }

    // Moves the collected problems out at the end, so a Checker is good for one run.
    std::vector<ReportExpressionProblem> run(const ReportTemplate &tpl)
    {
        for (const auto &page : tpl.pages) {
            // The bands outside the data sequence have no data band of their own, so their unnamed
            // aggregates count the page's first one. If that is null, such an aggregate is
            // reported.
            const ReportBand *firstData = FirstDataBand(*page);
            for (const ReportBand *b : {page->reportTitle.get(), page->pageHeader.get(), page->columnHeader.get(),
                                        page->columnFooter.get(), page->reportSummary.get(), page->pageFooter.get()})
                if (b)
                    band(*b, firstData);
            for (const auto &b : page->bands)
                sequenceBand(*b, nullptr);
        }
        return std::move(m_problems);
    }

private:
    // Offsets of -1 mean the problem has no place within a text, which later rules out printing
    // its brackets as text.
    void problem(const QString &object, const QString &expression, const QString &message, qsizetype start = -1,
                 qsizetype end = -1)
    {
        m_problems.push_back({object, expression, message, start, end});
    }

    // An expression standing on its own (a filter, a condition).
    void expression(const QString &owner, const QString &source)
    {
        // Compiling is the whole test and the result is discarded. It stops at the first error, so
        // one expression adds at most one problem.
        try {
            CompileReportExpression(source, m_scope);
        } catch (const EReportError &e) {
            problem(owner, source, e.message());
        }
    }

    void field(const QString &owner, const QString &dataSet, const QString &fieldName)
    {
        try {
            m_scope.resolveField(dataSet, fieldName);
        } catch (const EReportError &e) {
            problem(owner, QStringLiteral("%1.\"%2\"").arg(dataSet, fieldName), e.message());
        }
    }

    // Each bracket of a text on its own, so every fault is named; then the
    // text whole, as preparation reads it, for anything the brackets miss.
    void text(const QString &owner, const QString &text)
    {
        // Remembers the count so the text is compiled whole only when no bracket failed; otherwise
        // the same error would be listed twice.
        const size_t before = m_problems.size();
        for (const ReportTextBracket &b : ReportTextBrackets(text)) {
            if (!b.closed) {
                problem(owner, text.mid(b.start + 1), QStringLiteral("Chybí \"]\""), b.start, b.end);
                continue;
            }
            Variant value;
            // A variable's name wins over an expression, so a name with spaces passes here
            // although it would not parse as one.
            if (m_scope.resolveVariable(b.source.trimmed(), value))
                continue;
            try {
                CompileReportExpression(b.source, m_scope);
            } catch (const EReportError &e) {
                problem(owner, b.source, e.message(), b.start, b.end);
            }
        }
        if (m_problems.size() != before)
            return;
        try {
            ReportTextProgram::compile(text, m_scope);
        } catch (const EReportError &e) {
            problem(owner, text, e.message());
        }
    }

    void object(const ReportObject &o)
    {
        switch (o.kind()) {
        case ReportComponentKind::Memo: {
            const auto &m = static_cast<const ReportMemo &>(o);
            // The field counts only while the text is empty; a memo with both is checked by its
            // text alone.
            if (!m.dataField.isEmpty() && m.text.isEmpty())
                field(m.name, m.dataSet, m.dataField);
            else if (m.allowExpressions)
                text(m.name, m.text);
            break;
        }
        case ReportComponentKind::Picture: {
            const auto &p = static_cast<const ReportPicture &>(o);
            if (!p.dataField.isEmpty())
                field(p.name, p.dataSet, p.dataField);
            break;
        }
        case ReportComponentKind::RichText: {
            const auto &r = static_cast<const ReportRichText &>(o);
            if (!r.dataField.isEmpty()) {
                field(r.name, r.dataSet, r.dataField);
            } else if (r.allowExpressions && r.rtf.contains(QLatin1Char('['))) {
                text(r.name, richPlainText(r.rtf));
            }
            break;
        }
        default: break;
        }
    }

    // Sets the default band before the objects are compiled, and passes the same one down the
    // chain of child bands.
    void band(const ReportBand &b, const ReportBand *defaultData)
    {
        m_scope.defaultData = defaultData;
        for (const auto &o : b.objects)
            object(*o);
        if (b.child)
            band(*b.child, defaultData);
    }

    // Recurses through the tree of data bands and group headers. `master` is the nearest enclosing
    // data band, or null at the top level.
    void sequenceBand(const ReportBand &b, const ReportBand *master)
    {
        if (b.type == ReportBandType::GroupHeader) {
            // A group header carries no rows itself, so unnamed aggregates in it, its condition
            // and its footer count the data band nested inside.
            const ReportBand *data = InnermostDataBand(b);
            band(b, data);
            m_scope.defaultData = data;
            expression(b.name, b.condition);
            if (b.groupFooter)
                band(*b.groupFooter, data);
            // The group is transparent for links: inner bands get the group's own master, not the
            // group header.
            for (const auto &inner : b.details)
                sequenceBand(*inner, master);
            return;
        }
        // A band without a data set is allowed; only a name that the sources cannot find is a
        // problem.
        const bool knownSource = b.dataSet.isEmpty() || m_sources.find(b.dataSet);
        if (!knownSource)
            problem(b.name, b.dataSet, QStringLiteral("Neznámá datová sada \"%1\"").arg(b.dataSet));
        band(b, &b);
        m_scope.defaultData = &b;
        if (!b.filter.trimmed().isEmpty())
            expression(b.name, b.filter);
        if (!b.masterFields.isEmpty()) {
            // Fields are paired by position, so the counts must agree: "a;b" against "x" is 2 to 1
            // and is reported. Empty parts are skipped, so "a;" counts as one.
            const QStringList mf = b.masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QStringList df = b.detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (!master || master->dataSet.isEmpty() || b.dataSet.isEmpty())
                problem(b.name, b.masterFields, QStringLiteral("Vazba na nadřízený pás vyžaduje datové sady"));
            else if (mf.size() != df.size())
                problem(b.name, b.masterFields, QStringLiteral("Počty polí vazby se liší"));
            else if (knownSource && m_sources.find(master->dataSet)) {
                for (const QString &f : mf)
                    field(b.name, master->dataSet, f.trimmed());
                for (const QString &f : df)
                    field(b.name, b.dataSet, f.trimmed());
            }
        }
        if (b.header)
            band(*b.header, &b);
        if (b.footer)
            band(*b.footer, &b);
        // Details come last and take this band as master. Each sets its own default band, so
        // nothing of this band may be compiled after them without setting it again.
        for (const auto &d : b.details)
            sequenceBand(*d, &b);
    }

    CheckScope m_scope;
    const ReportDataSources &m_sources;
    std::vector<ReportExpressionProblem> m_problems;
};

} // namespace

std::vector<ReportExpressionProblem> CheckReportExpressions(const ReportTemplate &tpl, const ReportDataSources &sources,
                                                            const ReportVariables &variables)
{
    return Checker(tpl, sources, variables).run(tpl);
}

std::vector<ReportExpressionProblem> CheckReportRequiredTexts(const ReportTemplate &tpl,
                                                              const std::vector<ReportRequiredText> &required)
{
    std::vector<ReportExpressionProblem> out;
    for (const ReportRequiredText &r : required) {
        const ReportComponent *c = tpl.find(r.name);
        // Being present is not enough: a component of that name but another kind is still a
        // problem, with its own message.
        if (c && c->kind() == ReportComponentKind::Memo)
            continue;
        ReportExpressionProblem p;
        p.object = r.name;
        p.message = c ? QStringLiteral("Prvek \"%1\" musí být text (%2), jinak se sestava nevytiskne.").arg(r.name, r.purpose)
                      : QStringLiteral("Sestavě chybí text \"%1\" (%2), bez něj se nevytiskne. Vložte text s tímto "
                                       "názvem, nejlépe do zápatí stránky.")
                            .arg(r.name, r.purpose);
        out.push_back(std::move(p));
    }
    return out;
}

// Lists the outermost brackets from left to right; nested ones stay inside the source of the outer
// one. Quotes matter only after an opening bracket, so an apostrophe in the literal text before it
// hides nothing.
std::vector<ReportTextBracket> ReportTextBrackets(const QString &text)
{
    std::vector<ReportTextBracket> out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        // The "]" that closes it: brackets nest, and quoted text hides them.
        int depth = 0;
        // Null means outside quotes, otherwise it holds the character that ends them. A doubled
        // apostrophe needs no special case: it closes the quotes and opens them again at once.
        QChar quote;
        qsizetype end = -1;
        for (qsizetype k = open; k < text.size() && end < 0; ++k) {
            const QChar c = text.at(k);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                // The end is one past the closing bracket. In "a[b]c" the start is 1, the end 4,
                // and the source is the one character "b".
                end = k + 1;
            }
        }
        if (end < 0) {
            // An unclosed bracket takes the rest of the text and ends the scan: "a [b" gives start
            // 2, end 4, source "b".
            out.push_back({open, text.size(), text.mid(open + 1), false});
            break;
        }
        out.push_back({open, end, text.mid(open + 1, end - open - 2), true});
        i = end;
    }
    return out;
}

QString ReportLiteralBrackets(const QString &text, qsizetype start, qsizetype end)
{
    // Clamping the start first keeps the end from falling before it, so a reversed range changes
    // nothing.
    start = std::clamp<qsizetype>(start, 0, text.size());
    end = std::clamp<qsizetype>(end, start, text.size());
    QString part = text.mid(start, end - start);
    // Each opening bracket becomes an expression whose value is that bracket: "Qty [x]" with 4 and
    // 7 becomes "Qty ['[']x]". The closing one then stands outside any expression and stays as it
    // is.
    part.replace(QLatin1Char('['), QStringLiteral("['[']"));
    return text.left(start) + part + text.mid(end);
}

bool ReportCanPrintBracketsAsText(const ReportTemplate &tpl, const ReportExpressionProblem &problem,
                                  const ReportDataSources &sources, const ReportVariables &variables)
{
    if (problem.textStart < 0)
        return false;
    ReportComponent *c = tpl.find(problem.object);
    if (auto *memo = dynamic_cast<ReportMemo *>(c))
        return !memo->text.isEmpty() && memo->allowExpressions;
    auto *rich = dynamic_cast<ReportRichText *>(c);
    if (!rich || !rich->allowExpressions)
        return false;
    // A rich text can only have its expressions switched off as a whole, so this is allowed only
    // when no bracket in it works. The template is checked again to gather all of the object's
    // problems, not just the given one.
    BracketSpans faults;
    for (const ReportExpressionProblem &p : CheckReportExpressions(tpl, sources, variables))
        if (p.object == problem.object)
            faults.emplace_back(p.textStart, p.textEnd);
    return allBracketsIn(richPlainText(rich->rtf), faults);
}

bool ReportPrintBracketsAsText(ReportTemplate &tpl, const std::vector<ReportExpressionProblem> &problems,
                               const ReportDataSources &sources, const ReportVariables &variables)
{
    // Spans are gathered for all objects before anything is changed, since the test above reads
    // the template's present texts and switches.
    std::map<QString, BracketSpans> spans;
    for (const ReportExpressionProblem &p : problems)
        if (ReportCanPrintBracketsAsText(tpl, p, sources, variables))
            spans[p.object].emplace_back(p.textStart, p.textEnd);
    for (auto &[name, list] : spans) {
        ReportComponent *c = tpl.find(name);
        if (auto *memo = dynamic_cast<ReportMemo *>(c)) {
            // When every bracket failed, switching expressions off prints the text unchanged and
            // spares rewriting it.
            if (allBracketsIn(memo->text, list)) {
                memo->allowExpressions = false;
                continue;
            }
            // From the last, so the places before stay where they are.
            std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            // Each replaced bracket lengthens the text by four characters, which would shift the
            // spans behind it. In "[x] [Page]" with only x unknown, the result is "['[']x] [Page]"
            // and the page number still works.
            for (const auto &[start, end] : list)
                memo->text = ReportLiteralBrackets(memo->text, start, end);
        } else if (auto *rich = dynamic_cast<ReportRichText *>(c)) {
            rich->allowExpressions = false;
        }
    }
    return !spans.empty();
}
