// The base data module's operations that ask the shared data module: who
// holds a lock on a code list, by name, and the structure upgrade of a
// database, which needs the storage's settings and exclusive access.

#include "uTabZaklad.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXKopie.h"
#include "AdoUtilsMXUdrzba.h"
#include "Field.h"
#include "Format.h"
#include "LocalMaintenance.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uSablonaDb.h"
#include "uTabSpolUr.h"
#include "uUrClassDictionary.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrDialogServices.h"
#include "uUrServiceWrapper.h"
#include "uUrSpolUtils.h"

#include <QScopeGuard>

void TTabZaklad::CanLockTable(DataSet &dataSet, int id)
{
    TUrServiceWrapper *w = UrServiceWrapper();
    const TZaznamClass *cls = UrClassByMT(&dataSet);
    if (!w || !cls) return;
    QString kod;
    if (w->CanLockTable(cls->GetTypTabAg(), id, kod)) return;
    const QString jmena = TabSpolUr() ? TabSpolUr()->StringArrayUzivToJmena(kod) : kod;
    QString text = Format(QStringLiteral("Uživatel \"%s\" tento číselník zamkl, proto jej nelze editovat.\r\nVyčkejte prosím, "
                                         "až jej odemkne."),
                          {jmena});
    if (!cls->GetName().isEmpty()) text += CRLF + QStringLiteral("Číselník") + QStringLiteral(": ") + cls->GetName();
    RaiseError(text, MB_ICONWARNING);
}

void TTabZaklad::UpravaStrukturyDB(int acVer, int typAgCis, int cDB, const TPripojeni &pripojeni, const QString &dbPass,
                                   TDuvodUpravyStruktury duvod)
{
    TAdoConnectionMX *db = pripojeni.dbServer;
    MX_ASSERT_MSG(db != nullptr, QStringLiteral("Assertion failure (unit\\Urkit\\uTabZaklad, line 682)"));
    const TTypDB typDB = pripojeni.TypDB;
    const QString fileName = GetDatabaseFileName(db->ConnectionString(), typDB);

    // 1-2. The database's version; a new server database still needs the template's data.
    const int cVerDb = GetcVerDb(typAgCis, db);
    const bool novaDb = typDB == tdMSSQL && ExistujeKopirovatSablonu(db, typDB);
    const bool smi = SmiUpravovatStrukturu();

    // 3. Newer than the program.
    if (cVerDb > acVer) {
        const int tlacitko = UrUserDialog(UrNazevApl(GetApl()), MB_ICONINFORMATION,
                                          Format(UrTextNovejsiFormat, {fileName, cVerDb}),
                                          {QStringLiteral("Provést aktualizaci")});
        if (tlacitko == 0) throw EUrAktualizaceApl();
        Abort();
    }

    bool sablonaZkopirovana = false;
    // 4-5.
    if (acVer > cVerDb || (novaDb && smi)) {
        const TUloziste uloziste = TabSpolUr() ? TabSpolUr()->Uloziste() : TUloziste();
        if (uloziste.ZakazatUpravuStruktury) {
            UrMsgBox(Format(UrTextZakazanaUprava, {fileName}), MB_ICONWARNING);
        } else {
            bool zapsatVerzi = false;
            // 6. The structure change, with the database held for it.
            if (acVer > cVerDb) {
                WriteLog(lsInfo, Format(UrTextUpravaStruktury, {cVerDb, acVer}), false, !UpravaOznamena());
                SetUpravaOznamena(true);
                if (pripojeni.ReadOnly) {
                    const int tlacitko = UrUserDialog(
                        UrNazevApl(GetApl()), MB_ICONWARNING,
                        Format(QStringLiteral("Databáze %s je uložena ve starém formátu a je určena pouze pro čtení. Pro "
                                              "otevření je třeba provést aktualizaci struktury databáze."),
                               {fileName}),
                        {QStringLiteral("Pokračovat")});
                    if (tlacitko > 0) Abort();
                    MngrPristup(false);
                }
                QString puvodni;
                if (typDB == tdMSJet) {
                    MX_ASSERT(TabSpolUr() != nullptr);
                    while (!TabSpolUr()->CheckExclusive(true, cDB, GetApl(), false, false, false))
                        if (!UrAskYesNo(QStringLiteral("Přejete si opakovat operaci?"), MB_ICONQUESTION)) Abort();
                    puvodni = db->ConnectionString();
                    db->Close();
                    db->SetConnectionString(SetConnStrValue(puvodni, QStringLiteral("Mode"), QStringLiteral("Share Exclusive")));
                    db->Open();
                }
                // Also after a failed step the database is given back to the others.
                auto navrat = qScopeGuard([&] {
                    if (typDB != tdMSJet) return;
                    MX_ASSERT_MSG(!puvodni.isEmpty(), QStringLiteral("Assertion failure (unit\\Urkit\\uTabZaklad, line 558)"));
                    db->Close();
                    db->SetConnectionString(puvodni);
                    db->Open();
                });
                UrShowInfo(QStringLiteral("Probíhá úprava databáze") + QStringLiteral("..."));
                {
                    auto skryt = qScopeGuard([&] {
                        if (typDB == tdMSSQL) {
                            try {
                                ExecSQL(QStringLiteral("exec sp_ResetViews"), db);
                            } catch (const Exception &e) {
                                WriteLog(lsError, e.message());
                            }
                        }
                        UrHideInfo();
                    });
                    zapsatVerzi = ProvedUpravuStruktury(acVer, cVerDb, duvod, false, typDB, uloziste, db);
                }
                WriteLog(lsInfo, Format(QStringLiteral("Úprava struktury proběhla. Číslo db: %d"), {cDB}));
            }

            // 8. A new server database gets the template's tables.
            if (novaDb && smi) {
                StringArray tabulky;
                for (const QString &t : UrTableNames(GetApl()))
                    if (!SameText(t, QStringLiteral("NSUJ")) && !SameText(t, QStringLiteral("Log"))) tabulky << t;
                const QString sablona = SablonaDbFile(UrServiceClass().GetAplDatabase(GetApl()));
                // The template is read as it stands: nothing beside it is rolled back or deleted.
                (void)dbPass; // the local template file has no password
                TCopyDatabase::CopyTablesFromSablona(tabulky, OutsideDatabaseConnectionString(sablona), db, typDB);
                sablonaZkopirovana = true;
            }

            // 9. The steps after the structure change.
            if (acVer > cVerDb && smi) ProvedUpravuStruktury(acVer, cVerDb, duvod, true, typDB, uloziste, db);

            // 10. The version row.
            if (zapsatVerzi) {
                const auto q = OpenQuery(Format(QStringLiteral("select * from cis where TypAg=%d"), {typAgCis}), true,
                                         false, db);
                if (q->IsEmpty()) {
                    q->Append();
                } else {
                    q->First();
                    q->Edit();
                }
                q->FieldByName(QStringLiteral("TypAg"))->SetAsInteger(typAgCis);
                q->FieldByName(QStringLiteral("Kod"))->SetAsString(QString::number(acVer));
                q->FieldByName(QStringLiteral("EditMode"))->SetAsInteger(0);
                q->Post();
                if (typDB == tdMSJet) SetLocalStructureVersion(db->Engine(), acVer);
            }
        }
    }
    // A local file keeps its version in its header too, where the loss of
    // the row's page cannot take it: one written before it did is given it.
    if (typDB == tdMSJet && !pripojeni.ReadOnly) {
        const int cVer = GetcVerDb(typAgCis, db);
        if (cVer >= 0 && LocalStructureVersion(db->Engine()) != cVer) SetLocalStructureVersion(db->Engine(), cVer);
    }

    // 11. The marker of a new server database goes once the template is in.
    if (novaDb && sablonaZkopirovana) DropKopirovatSablonu(db);
}
