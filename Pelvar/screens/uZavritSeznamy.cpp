#include "uZavritSeznamy.h"

#include "AppUtilsMX.h"
#include "uFormUrEdit.h"
#include "uFormUrSeznBase.h"

void ZavritSeznamy()
{
    CloseFormsOfClass<TfFormUrEdit>();
    CloseFormsOfClass<TfFormUrSeznBase>();
}
