/*
 * Keeps the list's pointers and each record's back pointer in step: joining and leaving change
 * both sides, and destruction clears the back pointers of the remaining members.
 */
#include "uZaznamMemberList.h"

#include "Exception.h"

TZaznamMemberList::~TZaznamMemberList()
{
    // The members outlive the list: they must not leave it later.
    const std::vector<TZaznamBase *> members = std::move(m_items);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    m_items.clear();
    for (TZaznamBase *item : members) item->SetMemberOf(nullptr);
}

void TZaznamMemberList::Join(TZaznamBase &aZaznam)
{
    if (aZaznam.MemberOf() == this) return;
    MX_ASSERT(aZaznam.MemberOf() == nullptr);
    m_items.push_back(&aZaznam);
    aZaznam.SetMemberOf(this);
}

void TZaznamMemberList::Leave(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i < 0) return;
    m_items.erase(m_items.begin() + i);
    aZaznam->SetMemberOf(nullptr);
}
