#include "SysUtilsMX.h"

void RaiseError(const QString &msg, int icon)
{
    throw EErrorMX(msg, icon);
}

void RaiseUnexpected(const QString &detail)
{
    throw Exception(QStringLiteral("Došlo k neočekávané výjimce. Využijte prosím funkci odeslání chybové zprávy.\r\n")
                    + detail);
}
