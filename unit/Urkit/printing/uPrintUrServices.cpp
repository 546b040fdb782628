/*
 * Keeps one set of print services for the whole process; a scope object swaps it and restores the
 * former set.
 */
#include "uPrintUrServices.h"

TPrintUrServices &GetPrintUrServices()
{
    static TPrintUrServices services;
    return services;
}

TPrintUrServicesScope::TPrintUrServicesScope(TPrintUrServices services) : m_previous(GetPrintUrServices())
{
    GetPrintUrServices() = std::move(services);
}

TPrintUrServicesScope::~TPrintUrServicesScope()
{
    GetPrintUrServices() = std::move(m_previous);
}
