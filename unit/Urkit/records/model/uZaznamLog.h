#pragma once
// The change log: one row in table Log of the record's database for every
// insert, update and deletion of a framework record. The rows are the history
// of a record and the only channel through which record changes reach the
// other running instances.
//
// A change text is a run of parts, one per changed field, each ended by three
// ESC characters: FieldName "=" old value, or FieldName alone for fields whose
// value is never written (memos, blobs, and fields shown by name only, such as
// password hashes).

#include "Colors.h"
#include "dbUtilsMX.h"
#include "uClassMX.h"
#include "uUrSpol.h"

#include <QString>
#include <cstdint>
#include <vector>

class MemTable;
class TAdoConnectionMX;
class TZaznamClass;
class TZaznamList;
struct TPripojeni;

// The table type under which rows of VolnePozice (user-defined field values) are logged.
constexpr int UrTypTabVolnePozice = 4;
// Separator that ends each part of a change text.
extern const QString ZmenaOddelovac;

// One part of a change text: "Name=Value" (zlData) or "Name" (zlNazev)
// without control characters, quotes and apostrophes, then the separator.
QString FormatZmenaPole(const QString &fieldName, const QString &value, TZapisLog mode);
// The field names of a change text, without duplicates.
StringArray GetZmenaFieldNames(const QString &zmena);
// Date and time of a log row: the server's clock on SQL Server, the local one on Jet.
void GetDatumCasLog(TAdoConnectionMX *connection, TTypDB typDB, TDateTime &date, TDateTime &time);
// Writes one row per id; an update with an empty change text writes nothing.
// Outside a transaction the rows are written in a transaction of their own.
void DoLog(const IntegerArray &ids, int typTab, int typAg, TTypDB typDB, TAdoConnectionMX *connection,
           TSQLOperation operation, int idMaster, int cProvozovny, const QString &kodUziv, const QString &cislo,
           const QString &zmena);
void DoLogRec(int idRec, int typTab, int typAg, TTypDB typDB, TAdoConnectionMX *connection, TSQLOperation operation,
              int idMaster, int cProvozovny, const QString &kodUziv, const QString &cislo, const QString &zmena);

class TZaznamBase;
// The record's values for the error log, without the fields shown by name only.
QString ZaznamDataToLogText(const TZaznamBase &zaznam);

// How the history grid shows a history table: its column definitions in
// order and the background colour of each (clNone: the grid's own).
struct TLogGridColumns {
    TFieldDefsMXArray Columns;
    std::vector<TColor> Colors;
    int FrozenCols = 0;
    int DefaultWidth = 120;
};

// The record's side of the change log (TZaznamBase::Log, GetLogZmena, DumpLog,
// DataToStr, StrToData), through the record's public members, and the
// descriptor's, through the class's.
namespace ZaznamLog {
// The change text of the changed fields (with jenVP the user-defined ones only).
QString Zmena(const TZaznamBase &zaznam, bool jenVP);
// The log rows of the record and of its user-defined field row, then the notice.
void Write(const TZaznamBase &zaznam, TSQLOperation operation, TSQLOperation operationVP, bool dontSendRefresh);
// The record's history into adoMd (nothing for a new record).
void Dump(const TZaznamBase &zaznam, MemTable &adoMd, int pocetZaznamu, TLogGridColumns *grid);
// "Name=text" + separator for every stored field with a non-empty text.
QString DataToStr(const TZaznamBase &zaznam, const QString &oddelovacPole);
// Reads that form back: unknown names and the key are skipped; a bound
// record writes the fields its dataset has.
void StrToData(TZaznamBase &zaznam, const QString &sData, const QString &oddelovacPole);

// The descriptor's side (TZaznamClass::Log, LogVP, LockWriteLog, DumpLogDetail, DumpLogAll).
// While the writing is locked (nested), nothing is written.
void LockWrite();
void UnLockWrite();
// One row per id (an update with an empty change text writes nothing), then the notice.
void WriteIds(const TZaznamClass &cls, const IntegerArray &poleId, const QString &logChange, const QString &logCislo,
              int aIdMaster, bool dontSendRefresh, const TPripojeni &pripojeni, TSQLOperation operation);
// The row of a user-defined field row.
void WriteVP(const TZaznamClass &cls, int idVP, const QString &logChange, bool dontSendRefresh,
             const TPripojeni &pripojeni, TSQLOperation operation, const QString &cislo);
// The history of the details of one master record.
void DumpDetail(const TZaznamClass &cls, MemTable &adoMd, int pocetZaznamu, int idMaster, const TPripojeni &pripojeni,
                const TZaznamList *zaznamList, TLogGridColumns *grid);
// The change log of a whole database, optionally filtered by sqlVazba (aplNull: the class's application).
void DumpAll(const TZaznamClass &cls, MemTable &adoMd, const QString &sqlVazba, const TPripojeni &pripojeni, TApl apl);
} // namespace ZaznamLog
