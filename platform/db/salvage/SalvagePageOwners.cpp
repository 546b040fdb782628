/*
 * Records page ownership in two parallel arrays, where the flag in one decides whether the other's
 * entry counts.
 */
#include "SalvagePageOwners.h"

// Page numbers start at 1, so a file of 3 pages needs 4 slots.
SalvagePageOwners::SalvagePageOwners(quint32 pageCount)
    : m_taken(size_t(pageCount) + 1, false), m_owners(size_t(pageCount) + 1)
{
}

bool SalvagePageOwners::settle(quint32 page, SalvagePageOwner owner)
{
    if (page >= m_taken.size() || m_taken[page]) return false;
    m_taken[page] = true;
    m_owners[page] = owner;
    return true;
}

void SalvagePageOwners::settleWalked(const std::vector<bool> &walked, SalvagePageOwner owner)
{
    for (size_t page = 1; page < walked.size() && page < m_taken.size(); ++page)
        if (walked[page] && !m_taken[page]) settle(quint32(page), owner);
}
