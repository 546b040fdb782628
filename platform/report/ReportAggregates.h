#pragma once
// The aggregates of one preparation (SUM, COUNT, AVG, MIN, MAX of a data
// band's rows): what each one sums, when it starts again, and the value an
// expression shows. Used by preparation only.
//
// An aggregate sums the rows its data band prints (with flag 1 also the rows
// that do not print because the band is invisible). It starts again after the
// band that shows it prints (a group footer per group, a page footer per
// page), unless flag 2 keeps a running total. One shown in a report title or
// a header (page, column, data or group header, or a child band of one)
// stands before the rows it sums: it shows the value its scope ends with (the
// report, the page, the data band's run, the group), learnt in a first pass.

#include "ReportExpression.h"

#include <memory>
#include <unordered_map>
#include <vector>

class ReportBand;

class ReportAggregates {
public:
    // Registers an aggregate of `kind` over the rows of the data band `data`,
    // shown in the band `shownIn` whose outermost band (itself unless it is a
    // child band) is `root`; returns its handle.
    int add(ReportAggregateKind kind, std::shared_ptr<const ReportExpr> argument, const ReportBand &data, int flags,
            const ReportBand *shownIn, const ReportBand *root);
    // Some aggregate shows the total of rows that follow it: the report is
    // prepared twice, the first time to learn the totals.
    bool anyDeferred() const { return m_anyDeferred; }

    // A pass starts: every aggregate from nothing. The first of two passes
    // (`collecting`) learns the totals the second one shows.
    void startPass(bool collecting);
    // A row of the data band printed, or (`printed` false) did not print
    // because the band is invisible. Raises EReportError naming the band for
    // an argument that does not evaluate.
    void accumulate(const ReportBand &data, bool printed, ReportExprContext &context);
    // The band printed: the aggregates it shows start again.
    void bandPrinted(const ReportBand &band);
    // The scope of a title or header ended (the report, page, data band's
    // run or group): the totals it shows are learnt and start again.
    void scopeEnded(const ReportBand &band);
    // What an expression shows for the aggregate.
    Variant value(int aggregate) const;

private:
    struct Aggregate {
        ReportAggregateKind kind;
        std::shared_ptr<const ReportExpr> argument;
        int flags;
        Variant value;
        int64_t count = 0;
        bool deferred = false;       // shows the value its scope ends with
        std::vector<Variant> finals; // that value at each end of the scope, first pass
        size_t ended = 0;            // ends of the scope so far in this pass
        void reset()
        {
            value = Variant();
            count = 0;
        }
    };
    struct BandAggregates {
        std::vector<int> rows;   // accumulated for each row of this data band
        std::vector<int> resets; // start again after this band prints
        std::vector<int> scoped; // deferred ones whose scope this band's end closes
    };

    static Variant runningValue(const Aggregate &a);

    std::vector<Aggregate> m_aggregates;
    std::unordered_map<const ReportBand *, BandAggregates> m_bands;
    bool m_collecting = false;
    bool m_anyDeferred = false;
};
