/*
 * Keeps a data module's code lists and system parameters in memory tables and carries each edit
 * through to the database. Table events drive a code-list edit: starting it creates the record
 * FCisZaznam and, for an existing row, locks that row; posting checks the record and writes it;
 * the handlers after post and cancel unlock the row and drop the record. FLockEvent silences these
 * handlers while the module itself changes the tables. Number series and system parameters use the
 * same rows but hold their settings as text in the Data column, which is unpacked into columns on
 * reading and packed again on saving. The rest covers the filter for number series, size warnings
 * and reconnecting.
 */
#include "uTabZaklad.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXKopie.h"
#include "AdoUtilsMXStruktura.h"
#include "AdoUtilsMXUdrzba.h"
#include "CisMemoryTable.h"
#include "DataSource.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uCisRada.h"
#include "uCisZaznam.h"
#include "uDataSetUr.h"
#include "uFormUrSeznList.h"
#include "uSablonaDb.h"
#include "uStdZaznamBase.h"
#include "uUrClassDictionary.h"
#include "uUrClassList.h"
#include "uUrDialogServices.h"
#include "uUrServiceWrapper.h"
#include "uUrSpolUtils.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>

namespace {

// Starts as true, so an exit counts as normal until some caller sets the flag to false. Both flags
// belong to the process, not to one module.
bool g_normalniUkonceni = true;
bool g_upravaOznamena = false;

// A missing column gives def instead of an exception, so the handlers below can run on tables that
// lack the column.
int intValue(const DataSet &dataSet, const char *name, int def)
{
    const Field *f = dataSet.FindField(QString::fromLatin1(name));
    return f ? VarToIntDef(f->Value(), def) : def;
}

void setIfExists(DataSet &dataSet, const char *name, const Variant &value)
{
    if (Field *f = dataSet.FindField(QString::fromLatin1(name))) f->SetValue(value);
}

// Lets a caller finish an edit without knowing whether the step before it left the row open. In
// any other state nothing happens.
void postIfEditing(DataSet &dataSet)
{
    if (dataSet.State() == dsEdit || dataSet.State() == dsInsert) dataSet.Post();
}

} // namespace

bool NormalniUkonceni()
{
    return g_normalniUkonceni;
}

void SetNormalniUkonceni(bool value)
{
    g_normalniUkonceni = value;
}

bool UpravaOznamena()
{
    return g_upravaOznamena;
}

void SetUpravaOznamena(bool value)
{
    g_upravaOznamena = value;
}

const QString UrTextNovejsiFormat = QStringLiteral(
    "Databáze %s je uložena v novějším formátu. Číslo verze databáze %d. <br><b>Proveďtě aktualizaci programu.</b>");
const QString UrTextZakazanaUprava = QStringLiteral(
    "<b>Úprava struktury databáze %s je zakázána</b>.<br>Nastav klíč <b>ZakazatUpravuStruktury</b> na hodnotu 0 v "
    "souboru PvrLogin.ini");
const QString UrTextUpravaStruktury = QStringLiteral("Nyní proběhne úprava struktury databáze z verze %d na verzi %d");
// Takes three arguments in this order: the database name, the limit in MB and the present size in
// MB. The Jet and the SQL Server warnings share it and add their own advice at the end.
const QString UrTextVelikostDb = QStringLiteral(
    "<b>Velikost databáze %s brzy překročí maximální povolený limit velikosti databáze (%d MB).</b><br><Color = "
    "255>Doporučujeme provést odložení starých dat.</Color><br><br>Velikost databáze: %d MB.<br><br>");

// Whole megabytes, rounded down: a file of 2147483647 bytes gives 2047. The division comes before
// the cast to int, so files over 2 GB do not overflow. A missing file gives 0 and so raises no
// size warning.
int JetFileSizeMB(const QString &fileName)
{
    const QFileInfo info(ToInternalPath(fileName));
    return info.exists() ? int(info.size() / (1024 * 1024)) : 0;
}

// ---- life cycle -----------------------------------------------------------

TTabZaklad::TTabZaklad() = default;

TTabZaklad::~TTabZaklad()
{
    // The edit record goes first, while the tables it works with still exist.
    FreeCisZaznam();
    // No record class may keep a table that goes with the module.
    if (TUrClassDictionary *dict = UrClassDictionary()) {
        for (const auto &t : FTables) {
            int count;
            // One table may stand in the dictionary more than once, so the call is repeated as
            // long as it makes the dictionary smaller. If each call removes one entry, a table
            // with two entries takes three calls, the last of which finds nothing and ends the
            // loop.
            do {
                count = dict->Count();
                dict->DeleteDataSet(t.get());
            } while (dict->Count() < count);
        }
    }
    // The links go before their tables.
    FDataSources.clear();
    FTables.clear();
}

QString TTabZaklad::DirDfm()
{
    return GetAppDir() + QStringLiteral("dfm/");
}

QString TTabZaklad::DirSestavy()
{
    return GetAppDir() + QStringLiteral("sestavy/");
}

QString TTabZaklad::DirTmp()
{
    return GetAppDir() + QStringLiteral("tmp/");
}

QString TTabZaklad::DirIni()
{
    return GetAppDir() + QStringLiteral("ini/");
}

void TTabZaklad::ZapisPrvniSpusteni()
{
    IniFile(IniAppSpol()).WriteBool(QStringLiteral("Apl"), GetKlicPrvniSpusteni(), true);
}

// A missing key reads as false, so the result is true until ZapisPrvniSpusteni has written the
// key.
bool TTabZaklad::AplNeniVIni() const
{
    return !IniFile(IniAppSpol()).ReadBool(QStringLiteral("Apl"), GetKlicPrvniSpusteni(), false);
}

// Returns the address of one of the module's own connections. The caller must not delete it or
// keep it longer than the module.
TAdoConnectionMX *TTabZaklad::PrefDb()
{
    return GetPripojeni().UseLocal ? &dbLocal : &dbServer;
}

void TTabZaklad::MngrPristup(bool)
{
    RaiseUnexpected(QStringLiteral("MngrPristup"));
}

// Between this call and EndEditNas the code-list handlers return at once, so rows can be changed
// without locks, checks or database writes. The pair does not nest: a second call before
// EndEditNas fails the assertion. EndEditNas must also be reached when the work in between throws,
// or later edits would stay in memory only.
void TTabZaklad::BeginEditNas()
{
    MX_ASSERT_MSG(!FLockEvent, QStringLiteral("Assertion failure (unit\\Urkit\\uTabZaklad, line 774)"));
    FLockEvent = true;
}

void TTabZaklad::EndEditNas()
{
    FLockEvent = false;
}

// Counts up, so each call gives a new number. New rows get theirs in CisNewRecord, rows read from
// the database in CisReadRecordAfter.
int TTabZaklad::GetBookmarkId()
{
    return ++BookmarkId;
}

// The structure version is kept in the code-list table itself, as the Kod of the row with this
// TypAg. The result is -1 when no number can be read, which keeps that case apart from a stored
// version 0.
int TTabZaklad::GetcVerDb(int typAg, TAdoConnectionMX *connection)
{
    const Variant v = SelectFirstValue(
        Format(QStringLiteral("SELECT Kod FROM %s WHERE TypAg = %d"), {TCisZaznamClass::Instance().GetTableName(), typAg}),
        connection);
    return VarToIntDef(v, -1);
}

// Checks that a Jet file really holds the program's data before it is used. The code-list table is
// the mark: when it is there the method returns quietly, otherwise it throws
// EDatabazeNelzeOtevrit. The message depends on whether the file has no tables at all or only
// lacks this one, because the way out differs for the user.
void TTabZaklad::KontrolaZakladuDb(TAdoConnectionMX *connection, TTypDB typDB)
{
    // A SQL Server database may be new, its tables still to be made by the upgrade.
    if (typDB != tdMSJet) return;
    QStringList tables;
    TableNames(connection, typDB, tables, true, false, false);
    const QString cis = TCisZaznamClass::Instance().GetTableName();
    // Jet does not distinguish case in table names, so a name stored in other case is not a
    // missing table.
    if (tables.contains(cis, Qt::CaseInsensitive)) return;
    const QString file = GetDatabaseName(connection->ConnectionString(), tdMSJet, false);
    // Restoring a backup is a menu of the program: the way there goes through a new database.
    if (tables.isEmpty())
        throw EDatabazeNelzeOtevrit(Format(QStringLiteral("Databáze %s je prázdná: neobsahuje žádné tabulky. Soubor "
                                                          "byl pravděpodobně poškozen nebo nebyl celý zkopírován. "
                                                          "Odložte ho stranou pod jiným jménem (například %s.prazdna) "
                                                          "a spusťte program znovu: vytvoří novou databázi, do které "
                                                          "obnovíte data ze zálohy v menu Systém → Záloha dat → "
                                                          "Obnova zálohy dat."),
                                           {file, file}));
    throw EDatabazeNelzeOtevrit(Format(QStringLiteral("Databáze %s není databází programu nebo je poškozená: chybí "
                                                      "v ní tabulka %s. Obnovte databázi ze zálohy."),
                                       {file, cis}));
}

// Picks one application's part from a list such as "XY=1;AB=r=2": for the abbreviation AB the
// result is "r=2", because only the first equals sign separates the name. The name is trimmed and
// compared without case, the value is returned as it stands, and the first match wins. An empty
// result means either no entry or an empty one.
QString TTabZaklad::GetAplPrava(const QString &strPrava, TApl apl) const
{
    const QString zkratka = AplZkratka(apl == aplNull ? GetApl() : apl);
    for (const QString &pair : strPrava.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq >= 0 && SameText(pair.left(eq).trimmed(), zkratka)) return pair.mid(eq + 1);
    }
    return QString();
}

// Replaces the part of the current application and keeps the others in their order: "XY=1;AB=2"
// with "3" for AB becomes "XY=1;AB=3". Empty parts are dropped, and a missing entry is added at
// the end. The new value must not contain a semicolon, since the next reading would split it
// there.
QString TTabZaklad::SetAplPrava(const QString &strPrava, const QString &aplPrava) const
{
    const QString zkratka = AplZkratka(GetApl());
    QStringList pairs;
    bool found = false;
    for (const QString &pair : strPrava.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq >= 0 && SameText(pair.left(eq).trimmed(), zkratka)) {
            pairs << zkratka + QLatin1Char('=') + aplPrava;
            found = true;
        } else {
            pairs << pair;
        }
    }
    if (!found) pairs << zkratka + QLatin1Char('=') + aplPrava;
    return pairs.join(QLatin1Char(';'));
}

// A null code is shown as empty text, not as zeros. Otherwise the number is padded from the left:
// 7 with pocetZnaku 3 is shown as 007.
void TTabZaklad::mdCisKodIntGetText(Field &sender, QString &text, bool, int pocetZnaku)
{
    text = sender.IsNull() ? QString() : IntToStrZero(sender.AsInteger(), pocetZnaku);
}

// ---- tables -----------------------------------------------------------------

TAdoMD &TTabZaklad::CreateAdoTable(const QString &name)
{
    auto table = std::make_unique<TAdoMD>();
    table->SetName(name);
    // Taken before the move, which empties the pointer. The reference stays valid when FTables
    // grows, because the vector moves only the pointers and the table keeps its place on the heap.
    TAdoMD &ref = *table;
    FTables.push_back(std::move(table));
    return ref;
}

void PrepareCisTable(TAdoMD &table, int typAg)
{
    // The Tag is more than a label: CisNewRecord derives the TypAg of new rows from it.
    table.SetTag(typAg);
    AddColumns(table, {{"Id", ftInteger},          {"Kod", ftWideString, 15},    {"TypAg", ftInteger},
                       {"KodUziv", ftWideString, 15}, {"Nazev", ftWideString, 50}, {"Pozn", ftWideString, 100},
                       {"PoznText", ftWideMemo},      {"Data", ftWideMemo},         {"Data1", ftWideMemo},
                       {"DataBool", ftBoolean},       {"IdMaster", ftInteger},      {"EditMode", ftInteger},
                       {"cProvozovny", ftInteger},    {"_del", ftBoolean},          {"_TqrBookmark", ftInteger}});
    table.SetLoadFromAdo(true);
    table.SetCommandText(Format(QStringLiteral("SELECT * FROM Cis\r\nWHERE TypAg = %d\r\nORDER BY Kod"), {typAg}));
}

TAdoMD &TTabZaklad::CreateCisTable(const QString &name, int typAg, bool cisRady)
{
    TAdoMD *table = &CreateAdoTable(name);
    PrepareCisTable(*table, typAg);
    // These columns are not typed in from the database one by one: CisRadyReadRecordAfter fills
    // them from the text in Data, and CisRadyBeforePost packs them back into it.
    if (cisRady)
        AddColumns(*table, {{"_CisloOd", ftInteger},
                            {"_CisloDo", ftInteger},
                            {"_Maska", ftWideString, 50},
                            {"_NazevPole", ftWideString, 50},
                            {"_Typ", ftInteger},
                            {"_KodPokl", ftInteger}});
    // Filled by CisCalcFields, so the table needs the handlers from BindCisTable for this column
    // to have a value.
    table->AddField(QStringLiteral("_MaPoznText"), ftBoolean, 0, fkCalculated);
    return *table;
}

void AddColumns(DataSet &dataSet, std::initializer_list<TUrColumn> columns)
{
    for (const TUrColumn &c : columns) {
        const bool text = c.Type == ftWideString || c.Type == ftString;
        // A text column given without a size gets 255 characters. Other types keep the size from
        // the list, memo columns included.
        dataSet.AddField(QString::fromLatin1(c.Name), c.Type, text && c.Size == 0 ? 255 : c.Size);
    }
}

MemTable &TTabZaklad::CreateParSysTable(const QString &name, std::initializer_list<TUrColumn> columns)
{
    auto table = std::make_unique<MemTable>();
    table->SetName(name);
    AddColumns(*table, columns);
    MemTable &ref = *table;
    FTables.push_back(std::move(table));
    return ref;
}

DataSource &TTabZaklad::CreateDataSource(const QString &name, DataSet *dataSet, int tag)
{
    auto source = std::make_unique<DataSource>(dataSet);
    (void)name;
    (void)tag;
    DataSource &ref = *source;
    FDataSources.push_back(std::move(source));
    return ref;
}

// The pointers are borrowed: the module keeps ownership, and they are valid no longer than its
// tables.
std::vector<DataSet *> TTabZaklad::ModuleTables() const
{
    std::vector<DataSet *> tables;
    for (const auto &t : FTables) tables.push_back(t.get());
    return tables;
}

bool TTabZaklad::OwnsDataSet(const DataSet *dataSet) const
{
    for (const auto &t : FTables)
        if (t.get() == dataSet) return true;
    return false;
}

void TTabZaklad::SetActiveCisTables(bool active)
{
    const std::unique_ptr<TUrClassList> classes = UrClassListOf(TCisZaznamClass::Instance());
    for (const TZaznamClass *cls : *classes) {
        DataSet *table = cls->GetMemoryTable();
        // A record class may be tied to a table of another module, which is not this module's to
        // open or close.
        if (!table || !OwnsDataSet(table)) continue;
        // The start-up choice counts only for opening. When closing, tables that were opened later
        // on demand are closed too.
        if (active && !cls->OpenTableStartApp()) continue;
        try {
            table->SetActive(active);
        } catch (Exception &e) {
            // The exception is caught by reference and thrown on with the same type, so the caller
            // sees the original error with the table's name added.
            e.setMessage(e.message() + QStringLiteral(". Table: ") + table->Name());
            throw;
        }
        if (active && static_cast<const TCisZaznamClass *>(cls)->SetFieldGetText()) {
            for (const auto &f : table->GetFields()) {
                // A handler that is already there stays, whether it was set for that field on
                // purpose or by an earlier opening.
                if (f->OnGetText) continue;
                f->OnGetText = [](Field &sender, QString &text, bool displayText) {
                    TDataSetUr::FieldGetText(sender, text, displayText, {}, true, {}, false);
                };
            }
        }
    }
}

// ---- the code-list edit cycle ----------------------------------------------

const TCisZaznamClass &TTabZaklad::CisClassOf(const DataSet &dataSet)
{
    const TZaznamClass *cls = UrClassByMT(&dataSet);
    // The cast below relies on this check: a table bound to the code-list handlers must have a
    // code-list class registered for it.
    MX_ASSERT_MSG(cls && cls->InheritsFrom(TCisZaznamClass::Instance()),
                  QStringLiteral("Memory table without a code-list class: ") + dataSet.Name());
    return static_cast<const TCisZaznamClass &>(*cls);
}

void TTabZaklad::LockRow(const TZaznamClass &cls, int id)
{
    // With no service wrapper no lock is taken and the edit simply goes on. UnlockRow follows the
    // same rule.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->LockTable(cls.GetTypTabAg(), id, lbError);
}

void TTabZaklad::UnlockRow(const TZaznamClass &cls, int id)
{
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->UnLockTable(cls.GetTypTabAg(), id);
}

void TTabZaklad::FreeCisZaznam()
{
    FCisZaznam.reset();
}

// Prepares the record that CisBeforePost will write, in place of any earlier one. The row's own
// connection is used when the table has one, otherwise the module's.
void TTabZaklad::CreateCisZaznam(DataSet &dataSet, bool lock)
{
    FreeCisZaznam();
    const TCisZaznamClass &cls = CisClassOf(dataSet);
    TPripojeni pripojeni = GetPripojeni();
    if (const auto *md = dynamic_cast<const TAdoMD *>(&dataSet); md && md->ADOConnection())
        pripojeni.dbServer = md->ADOConnection();
    // The lock comes before the record is created: if taking it throws, the table is left without
    // an edit record, because the old one is already gone.
    if (lock) LockRow(cls, intValue(dataSet, "Id", 0));
    std::unique_ptr<TZaznamBase> record = cls.Create(pripojeni);
    auto *cis = dynamic_cast<TCisZaznam *>(record.get());
    MX_ASSERT(cis != nullptr);
    // Ownership is given up only after the cast has been checked; until then the first pointer
    // still frees the record if something throws.
    record.release();
    FCisZaznam.reset(cis);
    FCisZaznam->LoadFromDataSet(&dataSet, true);
}

void TTabZaklad::CisBeforeInsertRady(DataSet &dataSet)
{
    if (FLockEvent) return;
    CisClassOf(dataSet).CheckReadOnly(GetPripojeni());
}

void TTabZaklad::CisAfterInsert(DataSet &dataSet)
{
    if (FLockEvent) return;
    // A new row is not in the database yet, so there is nothing to lock.
    CreateCisZaznam(dataSet, false);
}

void TTabZaklad::CisNewRecord(DataSet &dataSet)
{
    if (FLockEvent) return;
    setIfExists(dataSet, "_del", Variant(false));
    // The last three decimal digits of the Tag are the type: a Tag of 1005 gives TypAg 5.
    dataSet.FieldByName(QStringLiteral("TypAg"))->SetAsInteger(dataSet.Tag() % 1000);
    // The column is looked up first so that a table without it does not use up a bookmark number.
    if (dataSet.FindField(QStringLiteral("_TqrBookmark"))) setIfExists(dataSet, "_TqrBookmark", Variant(GetBookmarkId()));
    dataSet.FieldByName(QStringLiteral("EditMode"))->SetAsInteger(0);
    // Called last, so that it finds the defaults already set and can replace them.
    NewRecordCis(dataSet);
}

// The checks that can refuse the edit come before the lock, so a refusal leaves no locked row
// behind. FIgnoreEditMode lifts only the row's own read-only mark, not the check of the whole
// database.
void TTabZaklad::CisBeforeEdit(DataSet &dataSet)
{
    if (FLockEvent) return;
    CisClassOf(dataSet).CheckReadOnly(GetPripojeni());
    if (!FIgnoreEditMode && intValue(dataSet, "EditMode", 0) == emReadOnly) ChybaZaznamNelzeUpravit();
    const int id = intValue(dataSet, "Id", 0);
    CanLockTable(dataSet, id);
    CreateCisZaznam(dataSet, true);
}

// Writes to the database before the memory table accepts the row. If the check or the write
// throws, the exception leaves this handler and CisAfterPost does not get to treat the row as
// saved.
void TTabZaklad::CisBeforePost(DataSet &dataSet)
{
    if (FLockEvent) return;
    if (GetPripojeni().ReadOnly) {
        // Kept only in memory the row would look saved: the post is refused.
        WriteLog(lsWarning, QStringLiteral("Volá se post záznamu, ačkoliv je databáze readonly!"));
        CisClassOf(dataSet).CheckReadOnly(GetPripojeni());
    }
    // The record is made when an insert or an edit begins. Without it there is nothing to write,
    // and letting the post through would change the row in memory alone.
    if (!FCisZaznam) {
        WriteLog(lsError, QStringLiteral("Není přiřazen FCisZaznam při postu! Dataset:") + dataSet.Name() +
                             QStringLiteral(" Aktivní form: "));
        RaiseErrorClass<EUrError>(
            QStringLiteral("Změnu nelze uložit do databáze. Zrušte ji prosím a proveďte úpravu znovu."));
    }
    // Keeps changes made to the table during the write from starting these handlers again.
    TLockEventScope lock(*this);
    FCisZaznam->LoadFromDataSet(&dataSet, false);
    // The order matters: the record takes the row's values, encodes them, is checked and only then
    // written. FLockKontrolaCis leaves out the check, not the write.
    FCisZaznam->EncodeData(nullptr);
    if (!FLockKontrolaCis) FCisZaznam->Kontrola();
    FCisZaznam->Post(FGlobalDontSendRefresh);
}

void TTabZaklad::CisAfterPost(DataSet &dataSet)
{
    if (FLockEvent || !FCisZaznam) return;
    TLockEventScope lock(*this);
    // Brings the record's values after the write back into the row. This can open the row for
    // editing again, hence the post that follows, which the scope above keeps from being saved a
    // second time.
    FCisZaznam->SaveToDataSet(&dataSet);
    postIfEditing(dataSet);
    // Must come before FreeCisZaznam, since the class and the id are read from the record.
    UnlockRow(FCisZaznam->Class(), FCisZaznam->Id());
    FreeCisZaznam();
    // Columns derived from the stored text, such as those of a number series, are worked out again
    // from the row as it was saved.
    if (auto *md = dynamic_cast<TAdoMD *>(&dataSet); md && md->OnReadRecordAfter && !md->GetBookmark().isNull())
        md->OnReadRecordAfter(*md, md->GetBookmark());
}

void TTabZaklad::CisAfterCancel(DataSet &)
{
    if (FLockEvent || !FCisZaznam) return;
    // A row that was being inserted has no id and was not locked, so only an existing row is
    // unlocked.
    if (FCisZaznam->Id() > 0) UnlockRow(FCisZaznam->Class(), FCisZaznam->Id());
    FreeCisZaznam();
}

void TTabZaklad::CisBeforeDelete(DataSet &dataSet)
{
    if (FLockEvent) return;
    CreateCisZaznam(dataSet, true);
    // Also runs when the delete throws, so that no record of the failed delete stays behind for a
    // later post to pick up.
    auto drop = qScopeGuard([this] { FreeCisZaznam(); });
    UnlockRow(FCisZaznam->Class(), FCisZaznam->Id());
    FCisZaznam->Delete(false, tsdSmazat, 0, false);
}

void TTabZaklad::CisReadRecordAfter(MemTable &table, Bookmark record)
{
    const Field *bookmark = table.FindField(QStringLiteral("_TqrBookmark"));
    MX_ASSERT_MSG(bookmark, table.Name());
    // A number already given is kept. CisAfterPost runs this handler again for a saved row, and
    // the row must not change its identity then.
    if (table.RecordValue(record, bookmark).isNull()) table.SetRecordValue(record, bookmark, Variant(GetBookmarkId()));
}

void TTabZaklad::CisCalcFields(DataSet &dataSet)
{
    const Field *pozn = dataSet.FindField(QStringLiteral("PoznText"));
    Field *ma = dataSet.FindField(QStringLiteral("_MaPoznText"));
    if (!pozn || !ma) return;
    try {
        ma->SetValue(Variant(!pozn->AsString().isEmpty()));
    } catch (const Exception &e) {
        // An error is logged and not passed on, so one row that cannot be calculated does not stop
        // work with the table.
        WriteLog(lsError, e.message() + QLatin1Char(' ') + dataSet.Name());
    }
}

void TTabZaklad::BindCisTable(TAdoMD &table, DataSetNotifyEvent afterPost)
{
    table.AfterInsert = [this](DataSet &ds) { CisAfterInsert(ds); };
    table.OnNewRecord = [this](DataSet &ds) { CisNewRecord(ds); };
    table.BeforeEdit = [this](DataSet &ds) { CisBeforeEdit(ds); };
    table.BeforePost = [this](DataSet &ds) { CisBeforePost(ds); };
    // A handler passed in takes the place of CisAfterPost. It has to call CisAfterPost itself if
    // the row is to be refreshed and unlocked and the record freed.
    table.AfterPost = afterPost ? std::move(afterPost) : [this](DataSet &ds) { CisAfterPost(ds); };
    table.AfterCancel = [this](DataSet &ds) { CisAfterCancel(ds); };
    table.BeforeDelete = [this](DataSet &ds) { CisBeforeDelete(ds); };
    table.OnReadRecordAfter = [this](MemTable &t, Bookmark r) { CisReadRecordAfter(t, r); };
    table.OnCalcFields = [this](DataSet &ds) { CisCalcFields(ds); };
}

// ---- number series -----------------------------------------------------------

void TTabZaklad::BindCisRadyTable(TAdoMD &table, DataSetNotifyEvent afterPost)
{
    // The common handlers are bound first because the lines below replace two of them; in the
    // opposite order the number-series versions would be lost.
    BindCisTable(table, std::move(afterPost));
    table.BeforeInsert = [this](DataSet &ds) { CisBeforeInsertRady(ds); };
    table.BeforePost = [this](DataSet &ds) { CisRadyBeforePost(ds); };
    table.OnReadRecordAfter = [this](MemTable &t, Bookmark r) { CisRadyReadRecordAfter(t, r); };
    table.OnFilterRecord = [this](DataSet &ds, bool &accept) { CisRadyFilterRecord(ds, accept); };
}

// Unpacks the settings from the Data text into the row's working columns, after the common handler
// has given the row its bookmark number.
void TTabZaklad::CisRadyReadRecordAfter(MemTable &table, Bookmark record)
{
    CisReadRecordAfter(table, record);
    const QString data = VarToStr(table.RecordValue(record, table.FieldByName(QStringLiteral("Data"))));
    struct Setting {
        const char *name;
        int def;
        bool text;
    };
    static const Setting settings[] = {{"_CisloOd", 1, false}, {"_CisloDo", 0, false}, {"_Maska", 0, true},
                                       {"_NazevPole", 0, true}, {"_Typ", 0, false},    {"_KodPokl", 0, false}};
    for (const Setting &s : settings) {
        const Field *f = table.FindField(QString::fromLatin1(s.name));
        if (!f) continue;
        const QString value = TCisRadaClass::HodnotaNastaveni(data, QString::fromLatin1(s.name));
        // Text settings are taken as they are. Numbers are trimmed first, and one that is missing
        // or unreadable gets its default: 1 for _CisloOd, 0 for the others.
        table.SetRecordValue(record, f, s.text ? Variant(value) : Variant(StrToIntDef(value.trimmed(), s.def)));
    }
}

// Fills in and checks the range, name, mask and type, then packs them into Data. CisBeforePost
// must come last, because it copies the row into the record and would otherwise save the old
// settings.
void TTabZaklad::CisRadyBeforePost(DataSet &dataSet)
{
    if (FLockEvent) return;
    Field *od = dataSet.FieldByName(QStringLiteral("_CisloOd"));
    Field *doo = dataSet.FieldByName(QStringLiteral("_CisloDo"));
    if (od->IsNull()) od->SetAsInteger(1);
    // Empty limits mean the widest range, 1 to 999999999. Equal limits pass the test below and
    // give a series with a single number.
    if (doo->IsNull()) doo->SetAsInteger(999999999);
    if (od->AsInteger() > doo->AsInteger())
        RaiseError(QStringLiteral("Dolní hranice rozsahu nesmí být větší než horní hranice!"), MB_ICONWARNING);
    if (dataSet.FieldByName(QStringLiteral("Nazev"))->AsString().isEmpty())
        RaiseError(QStringLiteral("Doplňte prosím název číselné řady."), MB_ICONWARNING);
    const QString maska = dataSet.FieldByName(QStringLiteral("_Maska"))->AsString();
    if (!TCisRadaMaska::ValidMask(maska)) RaiseError(QStringLiteral("Neplatná definice číselné řady."), MB_ICONWARNING);
    // The type is demanded only while a filter is set and the filtered class uses types. Zero
    // stands for a type not filled in.
    if (!IsNullTypTabAg(FFilterCisRady)) {
        const auto *cls = dynamic_cast<const TStdZaznamBaseClass *>(UrClassByTypTabAg(FFilterCisRady));
        if (cls && cls->GetCisRadaVlastnosti().testFlag(crvTyp) && intValue(dataSet, "_Typ", 0) == 0)
            RaiseError(QStringLiteral("Doplňte typ číselné řady."), MB_ICONWARNING);
    }
    dataSet.FieldByName(QStringLiteral("Data"))
        ->SetAsString(TCisRadaClass::NastaveniToData(od->AsInteger(), doo->AsInteger(), maska,
                                                     dataSet.FieldByName(QStringLiteral("_NazevPole"))->AsString(),
                                                     intValue(dataSet, "_Typ", 0), intValue(dataSet, "_KodPokl", 0)));
    CisBeforePost(dataSet);
}

// Decides whether a row belongs to the current filter. Its Kod must begin with three whole parts
// equal to the filter and have a further part: for the filter 2, 10, 5 the code "2;10;5;1" passes,
// while "2;10;51;1" and "2;10;5" do not. A zero type or an empty list of ids sets no restriction.
bool TTabZaklad::CisRadyPassesFilter(DataSet &dataSet, bool withKodPokl) const
{
    const QString kod = dataSet.FieldByName(QStringLiteral("Kod"))->AsString();
    const QString prefix = Format(QStringLiteral("%d;%d;%d"),
                                  {int(FFilterCisRady.Apl), FFilterCisRady.TypTab, FFilterCisRady.TypAg});
    if (kod.section(QLatin1Char(';'), 0, 2) != prefix || kod.count(QLatin1Char(';')) < 3) return false;
    if (FFilterTypCisRady != 0 && intValue(dataSet, "_Typ", 0) != FFilterTypCisRady) return false;
    if (withKodPokl && FFilterKodPoklCisRady != 0) {
        const int kodPokl = intValue(dataSet, "_KodPokl", 0);
        // A row with _KodPokl 0 serves as the general one: it is accepted only when no row carries
        // the wanted number. With the filter at 3, rows with 0 are shown if there is no row with 3
        // and hidden as soon as there is one.
        if (kodPokl != FFilterKodPoklCisRady && !(kodPokl == 0 && !FExistujeSpecifickaPokladna)) return false;
    }
    const int id = intValue(dataSet, "Id", 0);
    if (!FFilterIdCisRady.isEmpty() && !FFilterIdCisRady.contains(id)) return false;
    if (!FFilterZakazanaIdCisRady.isEmpty() && FFilterZakazanaIdCisRady.contains(id)) return false;
    return true;
}

void TTabZaklad::CisRadyFilterRecord(DataSet &dataSet, bool &accept)
{
    accept = CisRadyPassesFilter(dataSet, true);
}

// Sets the filter and finds out whether any row carries the wanted _KodPokl, which
// CisRadyPassesFilter needs to know. Filters do not stack: ClearFilterCisRady must be called
// before the next one is set, or the assertion fails.
void TTabZaklad::SetFilterCisRady(const TTypTabAg &filter, int filterTyp, int filterKodPokl,
                                  const IntegerArray &poleId, const IntegerArray &poleZakazanaId)
{
    MX_ASSERT_MSG(IsNullTypTabAg(FFilterCisRady), QStringLiteral("Assertion failure (unit\\Urkit\\uTabZaklad, line 1179)"));
    FFilterCisRady = filter;
    FFilterTypCisRady = filterTyp;
    FFilterKodPoklCisRady = filterKodPokl;
    FFilterIdCisRady = poleId;
    FFilterZakazanaIdCisRady = poleZakazanaId;
    FExistujeSpecifickaPokladna = false;
    TAdoMD *table = GetmdCisRady();
    // With no number wanted, or with the table closed, the flag stays false and rows with _KodPokl
    // 0 are accepted.
    if (filterKodPokl <= 0 || !table || !table->Active()) return;
    // Every row, also the hidden ones: the filter must not decide its own input.
    const Field *kodPokl = table->FieldByName(QStringLiteral("_KodPokl"));
    const bool filtered = table->Filtered();
    table->SetFiltered(false);
    // Runs at the very end, when the flag is final, so a filter switched on again here judges the
    // rows by the new settings.
    auto restore = qScopeGuard([&] { table->SetFiltered(filtered); });
    const Bookmark current = table->GetBookmark();
    TLockEventScope lock(*this);
    for (int row = 0; row < table->RecordCount() && !FExistujeSpecifickaPokladna; ++row) {
        table->SetRecNo(row + 1);
        // Tests all conditions but the one on _KodPokl, because that one depends on the flag being
        // worked out here.
        if (CisRadyPassesFilter(*table, false) && VarToIntDef(kodPokl->Value(), 0) == filterKodPokl)
            FExistujeSpecifickaPokladna = true;
    }
    // The filter is still off at this point, so the return also works to a row that the new filter
    // will hide.
    if (!current.isNull() && table->BookmarkValid(current)) table->GotoBookmark(current);
}

void TTabZaklad::SetFilterCisRady(const TStdZaznamBaseClass &cls, int filterTyp, int filterKodPokl,
                                  const IntegerArray &poleId, const IntegerArray &poleZakazanaId)
{
    SetFilterCisRady(cls.GetTypTabAg(), filterTyp, filterKodPokl, poleId, poleZakazanaId);
}

void TTabZaklad::ClearFilterCisRady()
{
    ClearTypTabAg(FFilterCisRady);
    FFilterTypCisRady = 0;
    FFilterKodPoklCisRady = 0;
    FFilterIdCisRady.clear();
    FFilterZakazanaIdCisRady.clear();
    FExistujeSpecifickaPokladna = false;
}

// ---- system-parameter tables -------------------------------------------------

void TTabZaklad::BindParSysTable(DataSet &table)
{
    // There is no handler before the post: the memory row is accepted first and ParSysAfterPost
    // then stores the whole table.
    table.BeforeEdit = [this](DataSet &ds) { ParSysBeforeEdit(ds); };
    table.AfterPost = [this](DataSet &ds) { ParSysAfterPost(ds); };
    table.AfterCancel = [this](DataSet &ds) { ParSysAfterCancel(ds); };
}

void TTabZaklad::NactiParSys(DataSet *table, const TCisZaznamClass &cls)
{
    if (!table) return;
    // Without this the post of the blank row below would be taken for a user's change and saved to
    // the database.
    TLockEventScope lock(*this);
    auto *mem = dynamic_cast<MemTable *>(table);
    MX_ASSERT(mem != nullptr);
    mem->EmptyTable();
    DataSet *cis = cls.GetMemoryTable();
    // Reads the Data of the row on which the class's table stands at the moment; no search by Kod
    // is made here.
    if (cis && cis->Active() && !cis->IsEmpty())
        StringVer1ToDataSet(*table, cis->FieldByName(QStringLiteral("Data"))->AsString(), CRLF);
    // A parameter table must have a row for the form to edit, so a blank one is added when nothing
    // was stored.
    if (table->IsEmpty()) {
        table->Append();
        table->Post();
    }
    table->First();
}

namespace {
// The id of the row kod in the class's memory table; -1 when none.
int parSysRowId(const TCisZaznamClass &cls, const QString &kod)
{
    DataSet *cis = cls.GetMemoryTable();
    if (!cis || !cis->Active()) return -1;
    return VarToIntDef(cis->Lookup(QStringLiteral("Kod"), Variant(kod), QStringLiteral("Id")), -1);
}
} // namespace

void TTabZaklad::ParSysBeforeEdit(DataSet &table)
{
    if (FLockEvent) return;
    const TParSysResult klic = GetParSysKlic(table);
    MX_ASSERT(klic.ZaznamClass != nullptr);
    klic.ZaznamClass->CheckReadOnly(GetPripojeni());
    const int id = parSysRowId(*klic.ZaznamClass, klic.Kod);
    // Parameters that have not been stored yet have no row to lock; UlozParSys will add it.
    if (id > 0) LockRow(*klic.ZaznamClass, id);
}

void TTabZaklad::ParSysAfterPost(DataSet &table)
{
    // A post made by the module itself only gives back the lock taken when the edit began; nothing
    // is written.
    if (FLockEvent) {
        OdemkniParSys(table);
        return;
    }
    UlozParSysTable(table);
}

void TTabZaklad::ParSysAfterCancel(DataSet &table)
{
    if (FLockEvent) {
        OdemkniParSys(table);
        return;
    }
    const TParSysResult klic = GetParSysKlic(table);
    const int id = parSysRowId(*klic.ZaznamClass, klic.Kod);
    if (id > 0) UnlockRow(*klic.ZaznamClass, id);
    FreeCisZaznam();
}

void TTabZaklad::OdemkniParSys(DataSet &table)
{
    const TParSysResult klic = GetParSysKlic(table);
    const int id = parSysRowId(*klic.ZaznamClass, klic.Kod);
    if (id > 0) UnlockRow(*klic.ZaznamClass, id);
}

void TTabZaklad::UlozParSysTable(DataSet &table)
{
    const TParSysResult klic = GetParSysKlic(table);
    MX_ASSERT(klic.ZaznamClass != nullptr);
    UlozParSys(table, *klic.ZaznamClass, klic.Kod, GetPripojeni());
}

// Stores a whole parameter table as text in the Data of one code-list row, found by kod and added
// when missing. The class's memory table must be open.
void TTabZaklad::UlozParSys(DataSet &table, const TCisZaznamClass &cls, const QString &kod, const TPripojeni &pripojeni)
{
    DataSet *cis = cls.GetMemoryTable();
    MX_ASSERT(cis != nullptr && cis->Active());
    // Declared first, so it runs last, on success and on error alike: the row is unlocked after
    // the edit has been closed or cancelled.
    auto finish = qScopeGuard([this] {
        if (FCisZaznam) {
            UnlockRow(FCisZaznam->Class(), FCisZaznam->Id());
            FreeCisZaznam();
        }
    });
    // While LockEvent is clear the code-list handlers lock the row and make the edit record.
    const bool novy = !cis->Locate(QStringLiteral("Kod"), Variant(kod), loCaseInsensitive);
    if (novy)
        cis->Append();
    else
        cis->Edit();
    // From here the code-list handlers are silent, so the post of the memory row does not write to
    // the database; the record's own Post below does.
    TLockEventScope lock(*this);
    // This runs before the scope above ends. CisAfterCancel therefore does nothing, and the
    // unlocking is left to the first guard.
    auto cancel = qScopeGuard([cis] {
        if (cis->State() == dsEdit || cis->State() == dsInsert) cis->Cancel();
    });
    std::unique_ptr<TZaznamBase> record = cls.Create(pripojeni, cis);
    auto &cisRecord = dynamic_cast<TCisZaznam &>(*record);
    if (novy)
        cisRecord.SetTyp(cls.GetTyp());
    else
        record->LoadFromDataSet(nullptr, true);
    // The same text format that NactiParSys reads back.
    record->SetVariant(QStringLiteral("Data"), Variant(DataSetToStringVer1(table, false)));
    record->SetVariant(QStringLiteral("Kod"), Variant(kod));
    cis->Post();
    record->Post();
    // The record's Post may have left the row open for editing; it is closed here so that the
    // guard has nothing to cancel.
    postIfEditing(*cis);
    cancel.dismiss();
}

// ---- the structure-version protocol -------------------------------------------

// ---- size warnings -------------------------------------------------------------

void TTabZaklad::KontrolaVelikostiDb()
{
    const TPripojeni pripojeni = GetPripojeni();
    switch (pripojeni.TypDB) {
    case tdMSSQL: KontrolaVelikostiSql(); break;
    case tdMSJet:
        // A database opened read-only does not grow through this program, so the warning would be
        // of no use.
        if (!pripojeni.ReadOnly)
            KontrolaVelikostiJet(GetConnStrValue(dbServer.ConnectionString(), QStringLiteral("Data source")));
        break;
    default: break;
    }
}

void TTabZaklad::KontrolaVelikostiJet(const QString &fileName)
{
    const int velikost = JetFileSizeMB(fileName);
    // The size is in whole megabytes and the threshold itself does not warn yet; the first warning
    // comes one megabyte above it.
    if (velikost <= UrJetVarovaniMB) return;
    UrMsgBox(Format(UrTextVelikostDb, {QFileInfo(ToInternalPath(fileName)).fileName(), UrJetLimitMB, velikost}) +
                 Format(QStringLiteral("Aktualizací programu %s na vyšší edici můžete limit zvýšit."), {UrNazevApl(GetApl())}),
             MB_ICONINFORMATION);
}

void TTabZaklad::KontrolaVelikostiSql()
{
    int dataMB = 0, logMB = 0;
    GetDatabaseFileSizes(dataMB, logMB, &dbServer);
    const int verze = GetSqlServerVersion(&dbServer);
    if (IsSqlServerExpress(&dbServer)) {
        const int limit = GetExpressSizeLimit(verze);
        // Warns above 80 % of the limit: for 10240 MB the threshold is 8192, so 8193 MB is the
        // first size reported. Only the data file is compared, not the log.
        if (dataMB > int(std::lround(limit * 0.8)))
            UrMsgBox(Format(UrTextVelikostDb, {GetDatabaseName(dbServer.ConnectionString(), tdMSSQL, false), limit, dataMB}) +
                         (verze > 9 ? QStringLiteral("Aktualizací Microsoft SQL Serveru serveru na plnou verzi je možné "
                                                     "provozovat databázi bez omezení velikosti.")
                                    : QStringLiteral("Aktualizací Microsoft SQL Serveru Express na verzi 2008 R2 je možné "
                                                     "zvýšit limit na 10240 MB.")),
                     MB_ICONINFORMATION);
    }
    // Applies to every edition, not just Express. The question is asked only when the log is over
    // 1024 MB, and the log is shrunk only after the user agrees.
    if (logMB > 1024 &&
        UrAskYesNo(Format(QStringLiteral("Log soubor databáze překročil velikost 1 GB. Doporučujeme omezit jeho "
                                         "velikost.<br><br> Přejete si omezit velikost log souboru ?<br>Operace může "
                                         "trvat několik minut.<br><br>Velikost souboru: %d MB."),
                          {logMB}),
                   MB_ICONQUESTION))
        ShrinkDatabaseLog(&dbServer, verze);
}

// ---- reconnect -------------------------------------------------------------------

void TTabZaklad::Reconnect(TAdoConnectionMX &connection)
{
    // Closing and opening the tables must not run the edit handlers, which would lock rows or
    // write over a connection that is being replaced.
    TLockEventScope lock(*this);
    OpenTables(false);
    // Closes the tables of this connection that OpenTables has left open. Tables on other
    // connections are not touched.
    for (DataSet *t : ModuleTables())
        if (auto *md = dynamic_cast<TAdoMD *>(t); md && md->ADOConnection() == &connection) md->Close();
    // Changes not yet committed are given up here; they cannot be carried over to the new
    // connection.
    if (connection.Connected() && connection.InTransaction()) connection.RollbackTrans();
    // Read before the connection is closed and set again afterwards, so the reopening uses the
    // same string.
    const QString cs = connection.ConnectionString();
    connection.Close();
    connection.SetConnectionString(cs);
    connection.Open();
    OpenTables(true);
    // An edit begun before the reconnect cannot be finished: its record is dropped, and a later
    // post without a new edit is refused by CisBeforePost.
    FreeCisZaznam();
    // Comes last, when the tables the detail form shows are open again.
    if (TfFormUrSeznList *list = FormUrSeznList()) list->ReconnectDetailFormMX();
}

// A name held by the service wrapper wins whatever apl is. The argument decides only when there is
// no wrapper or its name is empty.
QString UrNazevApl(TApl apl)
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w && !w->NazevApl().isEmpty() ? w->NazevApl() : AplNazev(apl);
}
