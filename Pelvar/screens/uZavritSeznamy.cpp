#include "uZavritSeznamy.h"

#include "AppUtilsMX.h"
#include "uFormUrSeznBase.h"

void ZavritSeznamy()
{
    CloseFormsOfClass<TfFormUrSeznBase>();
}
