#include "uZavritSeznamy.h"

#include "AppUtilsMX.h"
#include "uFormUrEdit.h"
#include "uFormUrSeznBase.h"

void ZavritSeznamy()
{
    CloseFormsOfClass<TfFormUrEdit>();
    // Every list, each freed whole: it stores its columns and its sort first.
    const auto isList = [](QWidget *w) { return dynamic_cast<TfFormUrSeznBase *>(w) != nullptr; };
    while (auto *list = static_cast<TfFormUrSeznBase *>(FindOpenFormIf(isList))) {
        list->close();
        FreeSezn(list);
    }
}
