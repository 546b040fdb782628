#pragma once
// A list that names records without owning them: the data module's list of
// the records open forms hold. A record joins it with Join and stays its
// owner's; it leaves with Leave, and by itself when it is freed, so the list
// never holds a freed record. Members do not take the list as their
// ZaznamList: they are marked through it (SetState, SetVPModified), nothing
// more.

#include "uZaznamItems.h"

#include <vector>

class TZaznamMemberList final : public TZaznamItems {
public:
    TZaznamMemberList() = default;
    ~TZaznamMemberList() override;

    int Count() const override { return static_cast<int>(m_items.size()); }
    TZaznamBase *GetZaznam(int index) const override { return m_items.at(static_cast<size_t>(index)); }

    // The record joins the list (once; a record is a member of one list at a time).
    void Join(TZaznamBase &aZaznam);
    // The record leaves the list; its owner still has it. Nothing when it is no member.
    void Leave(TZaznamBase *aZaznam);

private:
    std::vector<TZaznamBase *> m_items;
};
