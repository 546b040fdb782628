// The framework's registries, created before any record class is used and
// freed at exit: the class dictionary, the record-class registry and the
// registry of open lists.

#include "uFormUrSeznList.h"
#include "uUrClass.h"
#include "uUrClassDictionary.h"
#include "uUrClassList.h"

void InitUrClass()
{
    CreateUrClassDictionary();
    CreateUrClassList();
    CreateFormUrSeznList();
}

void DoneUrClass()
{
    FreeFormUrSeznList();
    FreeUrClassList();
    FreeUrClassDictionary();
}
