#pragma once
// The record's notices (TZaznamBase::SendRefresh, SendRefreshSezn): the other
// instances learn through the coordinator's change counter that its
// application's tables changed, this instance's open lists which rows.
// The descriptor's notices and notification settings are TZaznamClass's.

class TZaznamBase;

namespace ZaznamNotices {
// Tells the other instances (inside a transaction the coordinator waits for its end).
void SendRefresh(const TZaznamBase &zaznam);
// Tells the open lists that the record's row and the rows its relations changed are to be read again.
void SendRefreshSezn(TZaznamBase &zaznam, bool zaznamSeradit);
} // namespace ZaznamNotices
