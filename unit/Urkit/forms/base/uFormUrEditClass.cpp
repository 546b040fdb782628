/*
 * Looks up the edit form class for a record class by address, skipping null entries.
 */
#include "uFormUrEditClass.h"

const TfFormUrEditClass *FindEditFormClass(const std::vector<const TfFormUrEditClass *> &classList,
                                           const TZaznamClass &zaznamClass)
{
    for (const TfFormUrEditClass *c : classList)
        if (c && c->ZaznamClass == &zaznamClass) return c;
    return nullptr;
}
