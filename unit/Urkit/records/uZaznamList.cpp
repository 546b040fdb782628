#include "uZaznamList.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"

TZaznamList::~TZaznamList()
{
    // Items leave the list before they are freed, so their destructors find
    // nothing to remove.
    const QList<TZaznamBase *> items = std::exchange(m_items, {});
    for (TZaznamBase *item : items) item->FZaznamList = nullptr;
    if (m_ownsObjects)
        for (TZaznamBase *item : items) delete item;
}

void TZaznamList::Add(TZaznamBase *aZaznam)
{
    m_items.append(aZaznam);
}

void TZaznamList::Insert(int index, TZaznamBase *aZaznam)
{
    m_items.insert(index, aZaznam);
}

void TZaznamList::Remove(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i < 0) return;
    m_items.removeAt(i);
    // The record still knows its list, so that its details go with it.
    if (m_ownsObjects) delete aZaznam;
}

void TZaznamList::Extract(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i >= 0) m_items.removeAt(i);
}

int TZaznamList::IndexOf(const TZaznamBase *aZaznam) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == aZaznam) return i;
    return -1;
}

IntegerArray TZaznamList::GetIdArray() const
{
    IntegerArray ids;
    for (const TZaznamBase *item : m_items) ids << item->Id();
    return ids;
}

int TZaznamList::FindBookmark(int idBm) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i]->BookmarkValue() == idBm) return i;
    return -1;
}

int TZaznamList::FindInstanceOf(const TZaznamClass &aClass, bool aExact, int aStartAt) const
{
    for (int i = std::max(aStartAt, 0); i < m_items.size(); ++i) {
        const TZaznamClass &cls = m_items[i]->Class();
        if (aExact ? &cls == &aClass : cls.InheritsFrom(aClass)) return i;
    }
    return -1;
}

int TZaznamList::FindZaznam(const TZaznamClass &trida, const QString &cislo) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        const TZaznamBase *item = m_items[i];
        if (!item->InheritsFrom(trida)) continue;
        const QString field = item->Class().GetFieldNumber(true);
        if (AnsiSameText(VarToStr(item->GetVariant(field)), cislo)) return i;
    }
    return -1;
}

int TZaznamList::FindZaznam(const TTypTabAg &typTabAg, int idRec) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        const TZaznamBase *item = m_items[i];
        if (item->Class().GetTypTabAg() == typTabAg && item->Id() == idRec && item->IdZaznamListParent() < 0)
            return i;
    }
    return -1;
}

void TZaznamList::SetState(const TTypTabAg &typTabAg, int idRec, TZaznamState state)
{
    SetState(typTabAg, IntegerArray{idRec}, state);
}

void TZaznamList::SetState(const TTypTabAg &typTabAg, const IntegerArray &poleId, TZaznamState state)
{
    const bool wholeTable = poleId.contains(-1);
    if (wholeTable) WriteLog(lsInfo, Format("Hromadný SetState, TypTabAg: %s", {TypTabAgToStr(typTabAg)}));
    for (TZaznamBase *item : std::as_const(m_items)) {
        if (!(item->Class().GetTypTabAg() == typTabAg)) continue;
        if (wholeTable || poleId.contains(item->Id())) item->SetState(state);
    }
}

void TZaznamList::SetVPModified(const TTypTabAg &typTabAg, bool value)
{
    for (TZaznamBase *item : std::as_const(m_items))
        if (item->Class().GetTypTabAg() == typTabAg) item->SetVPModified(value);
}

void ZaznamListFromDataSet(bool jenNove, DataSet &dataSet, TZaznamList &zaznamList, const TZaznamClass &zaznamClass,
                           const TPripojeni &pripojeni, const StringArray &polePrekladu)
{
    if (jenNove) {
        for (int i = zaznamList.Count() - 1; i >= 0; --i) {
            TZaznamBase *item = zaznamList.GetZaznam(i);
            if (item->Id() < 1) zaznamList.Remove(item);
        }
    }
    const DisableControls off(dataSet);
    Field *idField = dataSet.FindField(QStringLiteral("id"));
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        if (jenNove && idField && idField->AsInteger() > 0) continue;
        TZaznamBase *zaznam = zaznamClass.Create(&zaznamList, pripojeni, &dataSet);
        zaznam->LoadFromDataSet(nullptr, true, polePrekladu);
    }
    dataSet.First();
}
