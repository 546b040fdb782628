#include "uZaznamMemberList.h"

#include "Exception.h"

TZaznamMemberList::~TZaznamMemberList()
{
    // The members outlive the list: they must not leave it later.
    for (TZaznamBase *item : m_items) item->m_memberOf = nullptr;
}

void TZaznamMemberList::Join(TZaznamBase &aZaznam)
{
    if (aZaznam.m_memberOf == this) return;
    MX_ASSERT(aZaznam.m_memberOf == nullptr);
    m_items.push_back(&aZaznam);
    aZaznam.m_memberOf = this;
}

void TZaznamMemberList::Leave(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i < 0) return;
    m_items.erase(m_items.begin() + i);
    aZaznam->m_memberOf = nullptr;
}

void TZaznamBase::LeaveMemberList()
{
    if (m_memberOf) m_memberOf->Leave(this);
}
