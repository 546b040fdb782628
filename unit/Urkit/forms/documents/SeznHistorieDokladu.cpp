/*
 * Gathers the documents connected with a record by following its relations from record to record,
 * in both directions. Each related row becomes an item of the history, and the search goes on from
 * that row at once, depth first. The history itself remembers what was visited, so a document
 * already in it is neither added nor followed again. The starting record is in the list only
 * during the search and is removed before sorting.
 */
#include "SeznHistorieDokladu.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Format.h"
#include "uRelace.h"

namespace {
class Walk {
public:
    Walk(THistorieDokladu &history, const TZaznamClass &listClass, const TPripojeni &pripojeni,
         const THistorieDokladuClass &itemClass)
        : m_history(history), m_listClass(listClass), m_pripojeni(pripojeni), m_itemClass(itemClass)
    {
    }

    void collect(const TZaznamBase &record, bool reverse)
    {
        const TRelArray relations = reverse ? record.Class().GetRelArrayReverse() : record.Class().GetRelArray();
        for (const TRel &stored : relations) {
            // A reverse relation is turned round so that rel.ZaznamClass names the class at the
            // other end, the one to be read.
            const TRel rel = reverse ? TRelace::ReverseRel(stored) : stored;
            if (rel.TypRelace != trUpdate || !rel.ZaznamClass || rel.ZaznamClass == &m_listClass ||
                !m_itemClass.PouzitTridu(*rel.ZaznamClass))
                continue;
            collectRelace(record, rel);
        }
    }

private:
    void collectRelace(const TZaznamBase &record, const TRel &rel)
    {
        bool prazdna = false;
        const QString where = record.Relace().GetWhereFK(rel, false, prazdna);
        // With no usable key there is no condition, and the query must not run over the whole
        // table.
        if (prazdna || where.isEmpty()) return;
        const std::unique_ptr<TADODataSetMX> rows =
            OpenQuery(Format(QStringLiteral("SELECT * FROM %s WHERE %s "), {rel.ZaznamClass->GetTableName(), where}),
                      true, true, m_pripojeni.dbServer);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            std::unique_ptr<TZaznamHistorieDokladu> item = m_itemClass.Create(*rel.ZaznamClass, *rows);
            // This check ends the recursion: if A leads to B and B back to A, A is found and
            // skipped. The item therefore has to be added before the walk goes deeper.
            if (m_history.FindDoklad(*item) >= 0) continue;
            m_history.Add(std::move(item));
            std::unique_ptr<TZaznamBase> related = rel.ZaznamClass->Create(m_pripojeni);
            // Loaded from the current row; the nested calls open queries of their own, so this
            // cursor keeps its place.
            related->LoadFromDataSet(rows.get(), false);
            collect(*related, true);
            collect(*related, false);
        }
    }

    THistorieDokladu &m_history;
    const TZaznamClass &m_listClass;
    const TPripojeni &m_pripojeni;
    const THistorieDokladuClass &m_itemClass;
};
} // namespace

void CollectHistorieDokladu(THistorieDokladu &history, const TZaznamBase &record, const TZaznamClass &listClass,
                            const TPripojeni &pripojeni, const THistorieDokladuClass &itemClass)
{
    // The record itself goes first so that no relation brings it in again.
    history.Add(itemClass.CreateMaster(record));
    Walk walk(history, listClass, pripojeni, itemClass);
    walk.collect(record, true);
    walk.collect(record, false);
    // Removed before Sort, while the starting record is still at index 0.
    history.Delete(0);
    history.Sort();
}
