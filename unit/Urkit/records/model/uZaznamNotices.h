#pragma once
// The notices (TZaznamBase::SendRefresh, SendRefreshSezn and TZaznamClass's of
// the same names): the other instances learn through the coordinator's change
// counter that an application's tables changed, this instance's open lists
// which rows. Also the notification settings of record classes
// (TZaznamClass::GetUpznNas, ...), kept per row and centrally per class.

#include "uClassMX.h"
#include "uUrSpol.h"

#include <QString>

class TUpznNas;
class TUpznNasCentral;
class TZobrazitUpozorneni;
class TZaznamBase;
class TZaznamClass;

namespace ZaznamNotices {
// Raises the change counter of the application's database (now, or when the
// running transaction ends) so that other instances read the log.
void SendRefresh(TApl apl, bool inTransaction);
// Tells the other instances (inside a transaction the coordinator waits for its end).
void SendRefresh(const TZaznamBase &zaznam);
// Tells the open lists of the class that these rows are to be read again.
void SendRefreshSezn(const TZaznamClass &cls, const IntegerArray &idRec, bool zaznamSeradit);
// Tells the open lists that the record's row and the rows its relations changed are to be read again.
void SendRefreshSezn(TZaznamBase &zaznam, bool zaznamSeradit);

// A row's settings from their XML text (nothing for an empty text).
void GetUpznNas(TUpznNas &upznNas, const QString &xmlUpznNas);
// The class's central settings, read from and written to the data module's field.
void GetUpznNasCentral(const TZaznamClass &cls, TUpznNasCentral &upznNasCentral);
void SetUpznNasCentral(const TZaznamClass &cls, const TUpznNasCentral &upznNasCentral);
// Whether to show warnings: the row's own choice, or else the class's central one.
void GetZobrazitUpozorneni(const TZaznamClass &cls, TZobrazitUpozorneni &zobrazitUpozorneni, const QString &xmlUpznNas);
} // namespace ZaznamNotices
