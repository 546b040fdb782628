#pragma once
// Steps the product's edit forms share: the master memory table from the
// record class's own fields, the founding date and time of a new record,
// and the refresh of the product data module's memory table after a save.

#include <QString>

class DataSet;
class MemTable;
class TAdoConnectionMX;
class TValidateMsg;
class TZaznamClass;

// The fields of the class (without user-field slots) in md, opened.
void VytvoritMasterPvr(const TZaznamClass &cls, MemTable &md);
// dZaloz today, tZaloz now, in the current (edited) row.
void NastavitZalozeni(DataSet &md);
// The memory table of the class gets row id again from the database.
void ObnovitPametovouTabulku(const TZaznamClass &cls, int id);
// "select count(*)...": the integer of the first column, dflt when unreadable.
int PocetZaznamu(const QString &sql, TAdoConnectionMX *db, int dflt);
// An error "text" when the master's field is empty.
void KontrolaVyplneno(TValidateMsg &msg, DataSet &md, const QString &field, const QString &text);
