/*
 * Keeps the running state of each aggregate and works out the value an expression shows. add()
 * files an aggregate under its data band, and also under the band that restarts it or whose scope
 * it waits for; accumulate(), bandPrinted() and scopeEnded() then find their aggregates by the
 * band's address, so the bands must stay where they are. Deferred aggregates need a collecting
 * pass and then a second pass whose scopes end in the same order, since stored totals are matched
 * by position alone.
 */
#include "ReportAggregates.h"

#include "ReportError.h"
#include "ReportTemplate.h"

int ReportAggregates::add(ReportAggregateKind kind, std::shared_ptr<const ReportExpr> argument, const ReportBand &data,
                          int flags, const ReportBand *shownIn, const ReportBand *root)
{
    m_aggregates.push_back({kind, std::move(argument), flags, Variant(), 0});
    // The handle is an index; aggregates are only appended, so earlier handles stay valid.
    const int slot = static_cast<int>(m_aggregates.size()) - 1;
    m_bands[&data].rows.push_back(slot);
    bool deferred = false;
    if (root) {
        switch (root->type) {
        case ReportBandType::ReportTitle:
        case ReportBandType::PageHeader:
        case ReportBandType::ColumnHeader:
        case ReportBandType::Header:
        case ReportBandType::GroupHeader: deferred = true; break;
        default: break;
        }
    }
    // A deferred aggregate is filed under the outermost band, because that band's scope decides
    // when its total is complete. It gets no entry in resets, so printing the header does not
    // restart it.
    if (deferred) {
        m_aggregates.back().deferred = true;
        m_anyDeferred = true;
        m_bands[root].scoped.push_back(slot);
    } else if (shownIn && shownIn != &data) {
        m_bands[shownIn].resets.push_back(slot);
    }
    return slot;
}

void ReportAggregates::startPass(bool collecting)
{
    m_collecting = collecting;
    for (Aggregate &a : m_aggregates) {
        a.reset();
        a.ended = 0;
        // The totals are dropped only when collecting; the second pass keeps them and reads them
        // again from the first, as ended is back at 0.
        if (collecting)
            a.finals.clear();
    }
}

void ReportAggregates::accumulate(const ReportBand &data, bool printed, ReportExprContext &context)
{
    const auto it = m_bands.find(&data);
    if (it == m_bands.end())
        return;
    for (int slot : it->second.rows) {
        Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
        if (!printed && !(a.flags & 1))
            continue;
        // Count does not evaluate its argument, so a row counts whatever the argument would give.
        if (a.kind == ReportAggregateKind::Count) {
            ++a.count;
            continue;
        }
        Variant v;
        try {
            v = a.argument->eval(context);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(ReportObjectError(data.name, e.message()));
        }
        // Skipped before the count goes up, so an average divides by the values summed: 10, a
        // clear value and 20 give 30 / 2 = 15.
        if (v.isClear())
            continue;
        ++a.count;
        // The first value is taken as it is and so sets the type the total starts with.
        if (a.value.isEmpty()) {
            a.value = v;
            continue;
        }
        switch (a.kind) {
        case ReportAggregateKind::Sum:
        case ReportAggregateKind::Avg:
            // The total keeps the most exact type it can: ordinals add as 64-bit integers, and
            // currency with ordinals stays currency. Any other mix goes on as a double, and a
            // total that is a double stays one: 2 and 3 give the integer 5, then 1.5 makes it 6.5.
            if (a.value.type() == varCurrency && (v.type() == varCurrency || v.isOrdinal()))
                a.value = Variant(a.value.toCurrency() + v.toCurrency());
            else if (a.value.isOrdinal() && v.isOrdinal() && a.value.type() != varBoolean)
                a.value = Variant(a.value.toInt64() + v.toInt64());
            else if (v.type() == varCurrency && a.value.isOrdinal())
                a.value = Variant(a.value.toCurrency() + v.toCurrency());
            else
                a.value = Variant(a.value.toDouble() + v.toDouble());
            break;
        case ReportAggregateKind::Min:
            if (Variant::compare(v, a.value) < 0)
                a.value = v;
            break;
        case ReportAggregateKind::Max:
            if (Variant::compare(v, a.value) > 0)
                a.value = v;
            break;
        case ReportAggregateKind::Count: break;
        }
    }
}

void ReportAggregates::bandPrinted(const ReportBand &band)
{
    const auto it = m_bands.find(&band);
    if (it == m_bands.end())
        return;
    for (int slot : it->second.resets) {
        Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
        if (!(a.flags & 2))
            a.reset();
    }
}

void ReportAggregates::scopeEnded(const ReportBand &band)
{
    const auto it = m_bands.find(&band);
    if (it == m_bands.end())
        return;
    for (int slot : it->second.scoped) {
        Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
        // The total must be stored before the reset below clears it. With flag 2 there is no
        // reset, so each stored total includes the scopes before it.
        if (m_collecting)
            a.finals.push_back(runningValue(a));
        ++a.ended;
        if (!(a.flags & 2))
            a.reset();
    }
}

Variant ReportAggregates::value(int aggregate) const
{
    const Aggregate &a = m_aggregates[static_cast<size_t>(aggregate)];
    // ended is the number of scopes already closed, hence the index of the current one. With
    // totals 10 and 20 learnt, the first header shows 10 and, after one scopeEnded(), the next
    // shows 20. Past the last stored total the running value is shown.
    if (a.deferred && !m_collecting && a.ended < a.finals.size())
        return a.finals[a.ended];
    return runningValue(a);
}

Variant ReportAggregates::runningValue(const Aggregate &a)
{
    switch (a.kind) {
    case ReportAggregateKind::Count: return Variant(a.count);
    case ReportAggregateKind::Sum: return a.value.isEmpty() ? Variant(0) : a.value;
    case ReportAggregateKind::Avg:
        // With no values the average is 0, which also avoids a division by zero; Sum gives 0 too,
        // while Min and Max give null.
        if (a.count == 0)
            return Variant(0);
        if (a.value.type() == varCurrency)
            return Variant(a.value.toCurrency().multipliedBy(1.0 / static_cast<double>(a.count)));
        return Variant(a.value.toDouble() / static_cast<double>(a.count));
    case ReportAggregateKind::Min:
    case ReportAggregateKind::Max: return a.value.isEmpty() ? Variant::null() : a.value;
    }
    return Variant();
}
