/*
 * Answers lookups over a list of records and spreads state marks through it, relying only on the
 * virtual Count and GetZaznam, so it works however a list stores its records. The searches go from
 * the front and give the first match, or -1. The marking methods first copy the matching pointers
 * and then look each one up again in the live list before calling it.
 */
#include "uZaznamItems.h"

#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"

#include <algorithm>

int TZaznamItems::IndexOf(const TZaznamBase *aZaznam) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetZaznam(i) == aZaznam) return i;
    return -1;
}

std::vector<TZaznamBase *> TZaznamItems::itemsOf(const TTypTabAg &typTabAg) const
{
    std::vector<TZaznamBase *> out;
    for (int i = 0; i < Count(); ++i)
        if (TZaznamBase *item = GetZaznam(i); item->Class().GetTypTabAg() == typTabAg) out.push_back(item);
    return out;
}

IntegerArray TZaznamItems::GetIdArray() const
{
    IntegerArray ids;
    for (int i = 0; i < Count(); ++i) ids << GetZaznam(i)->Id();
    return ids;
}

int TZaznamItems::FindBookmark(int idBm) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetZaznam(i)->BookmarkValue() == idBm) return i;
    return -1;
}

int TZaznamItems::FindInstanceOf(const TZaznamClass &aClass, bool aExact, int aStartAt) const
{
    // A negative start is raised to 0. The item at aStartAt is itself tested, so a search going on
    // after a hit at 3 must pass 4.
    for (int i = std::max(aStartAt, 0); i < Count(); ++i) {
        const TZaznamClass &cls = GetZaznam(i)->Class();
        // An exact match compares descriptor addresses; otherwise a descendant of aClass matches
        // too.
        if (aExact ? &cls == &aClass : cls.InheritsFrom(aClass)) return i;
    }
    return -1;
}

int TZaznamItems::FindZaznam(const TZaznamClass &trida, const QString &cislo) const
{
    for (int i = 0; i < Count(); ++i) {
        const TZaznamBase *item = GetZaznam(i);
        if (!item->InheritsFrom(trida)) continue;
        const QString field = item->Class().GetFieldNumber(true);
        if (AnsiSameText(VarToStr(item->GetVariant(field)), cislo)) return i;
    }
    return -1;
}

int TZaznamItems::FindZaznam(const TTypTabAg &typTabAg, int idRec) const
{
    for (int i = 0; i < Count(); ++i) {
        const TZaznamBase *item = GetZaznam(i);
        if (item->Class().GetTypTabAg() == typTabAg && item->Id() == idRec && item->IdZaznamListParent() < 0)
            return i;
    }
    return -1;
}

void TZaznamItems::SetState(const TTypTabAg &typTabAg, int idRec, TZaznamState state)
{
    SetState(typTabAg, IntegerArray{idRec}, state);
}

void TZaznamItems::SetState(const TTypTabAg &typTabAg, const IntegerArray &poleId, TZaznamState state)
{
    const bool wholeTable = poleId.contains(-1);
    if (wholeTable) WriteLog(lsInfo, Format("Hromadný SetState, TypTabAg: %s", {TypTabAgToStr(typTabAg)}));
    // IndexOf only compares addresses, so it can be asked about a pointer whose record is already
    // gone; the state and id are read after that check.
    for (TZaznamBase *item : itemsOf(typTabAg)) {
        // A state handler may have freed or taken out an item marked later.
        if (IndexOf(item) < 0) continue;
        if (wholeTable || poleId.contains(item->Id())) item->SetState(state);
    }
}

void TZaznamItems::SetVPModified(const TTypTabAg &typTabAg, bool value)
{
    for (TZaznamBase *item : itemsOf(typTabAg))
        if (IndexOf(item) >= 0) item->SetVPModified(value);
}
