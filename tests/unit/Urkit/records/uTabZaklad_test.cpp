/*
 * Checks the base behaviour of a database module on real files: editing code-list rows under
 * locks, storing parameter tables and number series, upgrading the structure and warning of a
 * large database. openPvr() creates the module in pvr, and otherInstance() adds a second user who
 * competes for locks and for the exclusive hold on the database. Rows are prepared and checked by
 * SQL beside the module's datasets, so that a change left in memory is not mistaken for a saved
 * one. Reopening a module within a test needs the old one destroyed and the service disabled
 * first.
 */
#include "TabModulFixture.h"

#include "AdoUtilsMXUdrzba.h"
#include "Connection.h"
#include "HotJournal.h"
#include "IniFile.h"
#include "uSablonaDb.h"
#include "uCisZaznam.h"

#include <QScopeGuard>

namespace {

using namespace tabtest;

// A second user for the shared database. The short name is what otherInstance() is called with,
// the full name is what the lock message must show.
const QString Jan = QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                                   "VALUES (0, 0, 'Jan Novák', 'jan', '', '', False)");

// Prepares the shared database with the second user before it is started; the product's database
// is left to openPvr() or insertCis().
struct Modul : TabFixture {
    void SetUp() override
    {
        TabFixture::SetUp();
        prepareSpol({Jan});
        startSpol();
    }
    // A settings row of the product database, before the module opens its tables.
    void insertCis(const QString &kod, const QString &nazev, int editMode, int typAg = 1, const QString &data = {})
    {
        // Called for every row, so it must leave an existing database as it is: tests insert
        // several rows in a row and find them all.
        ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar);
        TAdoConnectionMX db;
        db.SetConnectionString(pvrConnStr());
        db.Open();
        // TypAg comes before EditMode here but after it in the parameter list, so a call that
        // swaps the two numbers still compiles and stores a wrong row.
        ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode, Data) VALUES (%1, %2, %3, %4, %5)")
                    .arg(QuotedStr(kod), QuotedStr(nazev))
                    .arg(typAg)
                    .arg(editMode)
                    .arg(QuotedStr(data)),
                &db);
    }
    int idOf(const QString &kod) { return pvrValue(QStringLiteral("SELECT Id FROM Cis WHERE Kod = ") + QuotedStr(kod)).toInt(); }
    // The identity under which settings rows are locked; a lock is this identity together with the
    // row's Id.
    TTypTabAg nasIdentity() const { return TCisNasClass::Instance().GetTypTabAg(); }
    bool mamZamek(int id) { return UrServiceWrapper()->UserHasLock(nasIdentity(), id); }
    // Gives the text of the error the action ends with. The marker returned otherwise makes a
    // missing error fail the comparison readably; an exception not derived from Exception passes
    // through.
    template <class F>
    QString errorOf(F &&action)
    {
        try {
            action();
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

// ---- the code-list edit cycle ------------------------------------------------

TEST_F(Modul, NewCodeListRowIsSavedAndGetsItsId)
{
    // Follows one row through insert, edit and delete, checking after each step both the dataset
    // and the stored row.
    openPvr();
    TAdoMD &t = *pvr->mdCisNas;
    t.Append();
    EXPECT_EQ(t.FieldByName(QStringLiteral("TypAg"))->AsInteger(), 1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("EditMode"))->AsInteger(), 0);
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("01"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8("Měsíčně"));
    t.Post();
    // The Id is given by the database, so the dataset must take it over after the insert; without
    // it the following edit could neither lock nor find the row.
    const int id = t.FieldByName(QStringLiteral("Id"))->AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(idOf(QStringLiteral("01")), id);
    EXPECT_EQ(t.FieldByName(QStringLiteral("KodUziv"))->AsString(), QStringLiteral("adm"));
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT KodUziv FROM Cis WHERE Id = %1").arg(id)).toString(), QStringLiteral("adm"));
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT COUNT(*) FROM Log WHERE IdRec = %1 AND TypOperace = 0").arg(id)).toInt(), 1);
    // The record of the running edit lives just as long as the edit. Left behind, it would be
    // taken for part of the next one.
    EXPECT_EQ(pvr->CisZaznam(), nullptr);
    EXPECT_FALSE(mamZamek(id));

    // Editing writes the change; deleting removes the row.
    t.Edit();
    // The lock is held from Edit to Post, and the stored name is compared after it has been
    // released.
    EXPECT_TRUE(mamZamek(id));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Čtvrtletně"));
    t.Post();
    EXPECT_FALSE(mamZamek(id));
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT Nazev FROM Cis WHERE Id = %1").arg(id)).toString(), QString::fromUtf8("Čtvrtletně"));
    t.Delete();
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE Id = %1").arg(id)).toInt(), 0);
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(Modul, ReadOnlyRowIsEditableOnlyWhenTheModuleIgnoresEditMode)
{
    insertCis(QStringLiteral("ZAKL"), QStringLiteral("Základní"), emReadOnly);
    insertCis(QStringLiteral("VOLNY"), QStringLiteral("Volný"), emEditAll);
    openPvr();
    TAdoMD &t = *pvr->mdCisNas;
    ASSERT_TRUE(t.Locate(QStringLiteral("Kod"), Variant(QStringLiteral("ZAKL"))));
    // The refusal comes when the edit starts, not at the post, so the dataset must stay in browse
    // state.
    EXPECT_EQ(errorOf([&] { t.Edit(); }), QString::fromUtf8("Tento záznam nelze upravovat."));
    EXPECT_EQ(t.State(), dsBrowse);
    pvr->SetIgnoreEditMode(true);
    // The same read-only row goes into edit now; an exception here would fail the test. The switch
    // is turned off again so that the next row is judged by its own EditMode.
    t.Edit();
    t.Cancel();
    pvr->SetIgnoreEditMode(false);
    ASSERT_TRUE(t.Locate(QStringLiteral("Kod"), Variant(QStringLiteral("VOLNY"))));
    t.Edit();
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
    EXPECT_FALSE(mamZamek(idOf(QStringLiteral("VOLNY"))));
}

TEST_F(Modul, RowLockedByAnotherUserNamesTheHolder)
{
    insertCis(QStringLiteral("01"), QStringLiteral("Jedna"), emEditAll);
    openPvr();
    const int id = idOf(QStringLiteral("01"));
    auto jan = otherInstance(QStringLiteral("jan"));
    // The lock belongs to the other instance, so this module can neither edit nor delete the row
    // until that instance releases it.
    jan->LockTable(nasIdentity(), id, lbError);
    TAdoMD &t = *pvr->mdCisNas;
    ASSERT_TRUE(t.Locate(QStringLiteral("Id"), Variant(id)));
    EXPECT_EQ(errorOf([&] { t.Edit(); }),
              QString::fromUtf8("Uživatel \"Jan Novák\" tento číselník zamkl, proto jej nelze editovat.\r\nVyčkejte prosím, "
                                "až jej odemkne.\r\nČíselník: Nastavení"));
    EXPECT_EQ(t.State(), dsBrowse);
    // Deleting needs the lock too. The row must still be in the dataset afterwards, not removed
    // first and refused later.
    EXPECT_THROW(t.Delete(), EUrTableLocked);
    EXPECT_EQ(t.RecordCount(), 1);
    // No reopening is needed: the lock is looked up anew at each attempt to edit.
    jan->UnLockTable(nasIdentity(), id);
    t.Edit();
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
}

TEST_F(Modul, FailedValidationKeepsTheLockUntilCancel)
{
    insertCis(QStringLiteral("01"), QStringLiteral("Jedna"), emEditAll);
    insertCis(QStringLiteral("02"), QStringLiteral("Dvě"), emEditAll);
    openPvr();
    const int id = idOf(QStringLiteral("01"));
    auto jan = otherInstance(QStringLiteral("jan"));
    TAdoMD &t = *pvr->mdCisNas;
    ASSERT_TRUE(t.Locate(QStringLiteral("Id"), Variant(id)));
    t.Edit();
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("02"));
    EXPECT_EQ(errorOf([&] { t.Post(); }), QString::fromUtf8("Zadaný kód již existuje. Zadejte nový kód."));
    // The valid code is put back first, so the second post can fail on the empty name alone.
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("01"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString());
    EXPECT_TRUE(errorOf([&] { t.Post(); }).startsWith(QString::fromUtf8("Není zapsané pole: Název")));
    EXPECT_EQ(t.State(), dsEdit);
    // A refused post keeps the edit running, so the lock must stay as well; otherwise the other
    // user could change the row before the corrected post overwrites it.
    EXPECT_TRUE(mamZamek(id));
    EXPECT_FALSE(jan->CanLockTable(nasIdentity(), id));
    t.Cancel();
    EXPECT_FALSE(mamZamek(id));
    EXPECT_TRUE(jan->CanLockTable(nasIdentity(), id));
    // Neither of the two failed posts reached the database.
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT Nazev FROM Cis WHERE Id = %1").arg(id)).toString(), QStringLiteral("Jedna"));
}

// A post that cannot reach the database never stays in memory looking saved.
TEST_F(Modul, PostThatCannotBeSavedIsRefused)
{
    openPvr();
    TAdoMD &t = *pvr->mdCisNas;
    // The flag is set after the tables were opened, so the refusal comes from the post itself and
    // the row stays in insert state until it is cancelled.
    pvr->readOnly = true;
    t.Append();
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("01"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Jedna"));
    EXPECT_EQ(errorOf([&] { t.Post(); }),
              QString::fromUtf8("Nelze měnit údaje, protože máte evidenci otevřenou jen pro čtení."));
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    pvr->readOnly = false;

    // A row that entered insert while the module itself wrote has no edit record.
    pvr->SetLockEvent(true);
    // With events locked, Append skips the step that creates the edit record. The post would then
    // have nothing to write with, so it must be refused rather than accepted in memory.
    t.Append();
    pvr->SetLockEvent(false);
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("02"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Dvě"));
    EXPECT_EQ(errorOf([&] { t.Post(); }),
              QString::fromUtf8("Změnu nelze uložit do databáze. Zrušte ji prosím a proveďte úpravu znovu."));
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT COUNT(*) FROM Cis")).toInt(), 0);
    // The log names the dataset, which the message to the user does not.
    EXPECT_TRUE(logText().contains(QStringLiteral("Není přiřazen FCisZaznam při postu! Dataset:mdCisNas")));
}

TEST_F(Modul, ReconnectOpensTheTablesAgainOnANewConnection)
{
    insertCis(QStringLiteral("01"), QStringLiteral("Jedna"), emEditAll);
    openPvr();
    // A transaction is left open with a row in it. Reconnecting gives that transaction up, so "X"
    // is gone and just the row "01" remains, in the reopened table as well as in the database.
    pvr->dbServer.BeginTrans(QStringLiteral("neukončená"));
    ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, TypAg) VALUES ('X', 1)"), &pvr->dbServer);
    pvr->Reconnect(pvr->dbServer);
    EXPECT_TRUE(pvr->dbServer.Connected());
    EXPECT_FALSE(pvr->dbServer.InTransaction());
    EXPECT_FALSE(pvr->LockEvent());
    ASSERT_TRUE(pvr->mdCisNas->Active());
    EXPECT_EQ(pvr->mdCisNas->RecordCount(), 1);
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT COUNT(*) FROM Cis")).toInt(), 1);
}

TEST_F(Modul, BookmarksAndEditBracketsAreTheModulesOwn)
{
    openPvr(false);
    // The numbers are counted by the module itself and start at 1.
    EXPECT_EQ(pvr->GetBookmarkId(), 1);
    EXPECT_EQ(pvr->GetBookmarkId(), 2);
    pvr->BeginEditNas();
    // The bracket cannot be nested. The refused second call must not raise any count, for a single
    // EndEditNas ends the edit.
    EXPECT_THROW(pvr->BeginEditNas(), EAssertionFailed);
    pvr->EndEditNas();
    EXPECT_FALSE(pvr->LockEvent());
}

TEST_F(Modul, RightsTextPerApplication)
{
    openPvr(false);
    // The text is a list of name=rights parts. Reading without an application takes the module's
    // own, Pvr. Writing replaces that part in place and leaves the neighbours alone, or appends it
    // when it is missing.
    const QString prava = QStringLiteral("Spol=11;Pvr=0101;Jiny=1");
    EXPECT_EQ(pvr->GetAplPrava(prava), QStringLiteral("0101"));
    EXPECT_EQ(pvr->GetAplPrava(prava, aplSpol), QStringLiteral("11"));
    EXPECT_EQ(pvr->GetAplPrava(QString(), aplSpol), QString());
    EXPECT_EQ(pvr->SetAplPrava(prava, QStringLiteral("1")), QStringLiteral("Spol=11;Pvr=1;Jiny=1"));
    // An absent part is added at the end, after a semicolon.
    EXPECT_EQ(pvr->SetAplPrava(QStringLiteral("Spol=11"), QStringLiteral("0")), QStringLiteral("Spol=11;Pvr=0"));
}

TEST_F(Modul, FirstStartIsRecordedPerApplication)
{
    openPvr(false);
    EXPECT_TRUE(pvr->AplNeniVIni());
    pvr->ZapisPrvniSpusteni();
    EXPECT_FALSE(pvr->AplNeniVIni());
    // The application's short name is part of the key, so each application sharing this ini file
    // has its own first start.
    EXPECT_TRUE(IniFile(root + QStringLiteral("ini/Tqr32App.ini"))
                    .ReadBool(QStringLiteral("Apl"), QStringLiteral("ByloPrvniSpusteniPvr"), false));
}

// ---- system-parameter tables ------------------------------------------------------

TEST_F(Modul, ParameterTableIsStoredAsVer1AndLoadedBack)
{
    openPvr();
    MemTable &p = *pvr->mdParSys_Lokal;
    // The table has its one row, with the default currency, even before anything was stored for
    // it.
    EXPECT_EQ(p.RecordCount(), 1);
    EXPECT_EQ(p.FieldByName(QStringLiteral("KodMeny"))->AsString(), QString::fromUtf8("Kč"));
    p.Edit();
    p.FieldByName(QStringLiteral("firma_ic"))->SetAsString(QStringLiteral("12345678"));
    p.FieldByName(QStringLiteral("PlatceDPH"))->SetAsBoolean(true);
    p.Post();
    const int id = idOf(QStringLiteral("ZaklNas"));
    ASSERT_GT(id, 0);
    const QString data = pvrValue(QStringLiteral("SELECT Data FROM Cis WHERE Id = %1").arg(id)).toString();
    // The stored text is "ver1", a line of field names and a line of values, with a tab after each
    // item, the last one included. A true boolean is written as 1.
    EXPECT_TRUE(data.startsWith(QStringLiteral("ver1\r\nfirma_ic\tPlatceDPH\tKodMeny\t\r\n12345678\t1\t")))
        << data.toStdString();
    // The first post adds the single settings row; the later one must update it, so this count is
    // checked again after the second edit.
    EXPECT_EQ(pvr->mdCisNas->RecordCount(), 1);
    EXPECT_EQ(pvr->CisZaznam(), nullptr);
    EXPECT_FALSE(mamZamek(id));

    // An edit of the parameters holds the stored row against other instances.
    auto jan = otherInstance(QStringLiteral("jan"));
    p.Edit();
    // The parameter table lives in memory, so its edit has to lock the row it is stored in.
    // Otherwise two instances could edit the same settings and the later post would win.
    EXPECT_FALSE(jan->CanLockTable(nasIdentity(), id));
    p.FieldByName(QStringLiteral("firma_ic"))->SetAsString(QStringLiteral("87654321"));
    p.Post();
    EXPECT_TRUE(jan->CanLockTable(nasIdentity(), id));
    EXPECT_EQ(pvr->mdCisNas->RecordCount(), 1);

    // A module opened anew reads what was stored.
    pvr.reset();
    // The service outlives the module, so it is switched off before another module is opened.
    UrServiceWrapper()->SetEnabled(false);
    openPvr();
    EXPECT_EQ(pvr->mdParSys_Lokal->FieldByName(QStringLiteral("firma_ic"))->AsString(), QStringLiteral("87654321"));
    EXPECT_TRUE(pvr->mdParSys_Lokal->FieldByName(QStringLiteral("PlatceDPH"))->AsBoolean());
}

// ---- number series ---------------------------------------------------------------

TEST_F(Modul, SeriesSettingsAreCheckedAndStoredInOrder)
{
    openPvr();
    TAdoMD &t = *pvr->mdCisRady;
    // Every case breaks a single rule: 10 is above 5, the name is empty, the mask "FV-#" is not
    // accepted though "#" is, and type 0 is refused while a filter for a document class is set.
    // The last values pass in the third case's neighbours, so the filter alone makes the
    // difference.
    const struct {
        int od, doo;
        const char *nazev;
        const char *maska;
        int typ;
        bool filtr;
        const char *error;
    } cases[] = {
        {10, 5, "Faktury", "#", 0, false, "Dolní hranice rozsahu nesmí být větší než horní hranice!"},
        {1, 5, "", "#", 0, false, "Doplňte prosím název číselné řady."},
        {1, 5, "Faktury", "FV-#", 0, false, "Neplatná definice číselné řady."},
        {1, 5, "Faktury", "#", 0, true, "Doplňte typ číselné řady."},
    };
    for (const auto &c : cases) {
        if (c.filtr) pvr->SetFilterCisRady(tabtest::TDokladClass::Instance(), 0, 0, {}, {});
        t.Append();
        t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("6;7;0;0001"));
        t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(c.nazev));
        t.FieldByName(QStringLiteral("_CisloOd"))->SetAsInteger(c.od);
        t.FieldByName(QStringLiteral("_CisloDo"))->SetAsInteger(c.doo);
        t.FieldByName(QStringLiteral("_Maska"))->SetAsString(QString::fromLatin1(c.maska));
        t.FieldByName(QStringLiteral("_Typ"))->SetAsInteger(c.typ);
        EXPECT_EQ(errorOf([&] { t.Post(); }), QString::fromUtf8(c.error)) << c.error;
        t.Cancel();
        // Runs in every pass, also where no filter was set, so that the next case starts without
        // one.
        pvr->ClearFilterCisRady();
    }
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT COUNT(*) FROM Cis")).toInt(), 0);

    // Empty bounds take 1 and 999999999; the settings go to "Data" in their order.
    t.Append();
    t.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("6;7;0;0001"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Faktury"));
    t.FieldByName(QStringLiteral("_Maska"))->SetAsString(QStringLiteral("rr@@@@@"));
    t.FieldByName(QStringLiteral("_NazevPole"))->SetAsString(QStringLiteral("dVystav"));
    t.FieldByName(QStringLiteral("_Typ"))->SetAsInteger(2);
    t.Post();
    // All six settings are written in a fixed order, including those not entered: the bounds get
    // their defaults and _KodPokl is stored as 0.
    EXPECT_EQ(pvrValue(QStringLiteral("SELECT Data FROM Cis WHERE Kod = '6;7;0;0001'")).toString(),
              QStringLiteral("_CisloOd=1\r\n_CisloDo=999999999\r\n_Maska=rr@@@@@\r\n_NazevPole=dVystav\r\n_Typ=2\r\n"
                             "_KodPokl=0"));
}

TEST_F(Modul, SeriesColumnsComeFromDataAndTheFilterFollowsTheCashDesk)
{
    // The first two codes share the prefix 6;7;0 of the document class used for the filter; the
    // third has 6;5;0 and must not appear under it. Just the second belongs to a cash desk, number
    // 3.
    insertCis(QStringLiteral("6;7;0;0001"), QStringLiteral("Obecná"), 0, 6, QStringLiteral("_CisloOd=5\r\n_Maska=##"));
    insertCis(QStringLiteral("6;7;0;0002"), QStringLiteral("Pokladna 3"), 0, 6, QStringLiteral("_KodPokl=3\r\n_Typ=1"));
    insertCis(QStringLiteral("6;5;0;0001"), QStringLiteral("Jiné doklady"), 0, 6, QString());
    openPvr();
    TAdoMD &t = *pvr->mdCisRady;
    ASSERT_TRUE(t.Locate(QStringLiteral("Kod"), Variant(QStringLiteral("6;7;0;0001"))));
    EXPECT_EQ(t.FieldByName(QStringLiteral("_CisloOd"))->AsInteger(), 5);
    // A setting missing from the stored text reads as 0. The default 999999999 is not filled in
    // when loading, just when a series is saved.
    EXPECT_EQ(t.FieldByName(QStringLiteral("_CisloDo"))->AsInteger(), 0);
    EXPECT_EQ(t.FieldByName(QStringLiteral("_Maska"))->AsString(), QStringLiteral("##"));
    EXPECT_FALSE(t.FieldByName(QStringLiteral("_TqrBookmark"))->IsNull());

    // Without a type or cash desk both series of the class show. Type 1 leaves 0002 alone. Cash
    // desk 3 has its own series, so the general one is hidden, while desk 4 has none and gets the
    // general one.
    const struct {
        int typ, kodPokl;
        QStringList codes;
    } cases[] = {
        {0, 0, {"6;7;0;0001", "6;7;0;0002"}},
        {1, 0, {"6;7;0;0002"}},
        {0, 3, {"6;7;0;0002"}},  // the cash desk has a series of its own
        {0, 4, {"6;7;0;0001"}},  // it has none: the general series
    };
    for (const auto &c : cases) {
        pvr->SetFilterCisRady(tabtest::TDokladClass::Instance(), c.typ, c.kodPokl, {}, {});
        t.SetFiltered(true);
        QStringList codes;
        for (t.First(); !t.Eof(); t.Next()) codes << t.FieldByName(QStringLiteral("Kod"))->AsString();
        EXPECT_EQ(codes, c.codes) << c.typ << " " << c.kodPokl;
        // Setting a filter over a standing one is an error in the caller, so each SetFilterCisRady
        // needs its ClearFilterCisRady.
        EXPECT_THROW(pvr->SetFilterCisRady(tabtest::TDokladClass::Instance(), 0, 0, {}, {}), EAssertionFailed);
        t.SetFiltered(false);
        pvr->ClearFilterCisRady();
    }
}

// ---- the structure-version protocol -------------------------------------------------

TEST_F(Modul, StructureVersionProtocol)
{
    // Each row gives the stored version, the version wanted, the obstacles and the answer, then
    // the exception, the version left behind and the steps run. For 3 and 5 the step before runs
    // as "pred:3->5 excl" with the database held exclusively, the step after as "po:3->5" without
    // it. An equal version runs no step, and a higher one, 15 against 14, ends in an exception and
    // keeps 15.
    const struct {
        const char *name;
        int verze; // the database's version row; -1: none
        int acVer;
        bool zakazano;
        bool readOnly;
        int odpoved; // the dialog's answer
        const char *vyjimka;
        int verzePo;
        QStringList kroky;
    } cases[] = {
        {"new database", -1, 5, false, false, -1, "", 5, {"pred:-1->5 excl", "po:-1->5"}},
        {"older", 3, 5, false, false, -1, "", 5, {"pred:3->5 excl", "po:3->5"}},
        {"current", 5, 5, false, false, -1, "", 5, {}},
        {"newer, update asked", 15, 14, false, false, 0, "EUrAktualizaceApl", 15, {}},
        {"newer, dialog closed", 15, 14, false, false, -1, "EAbort", 15, {}},
        {"forbidden by the profile", 3, 5, true, false, -1, "", 3, {}},
        {"read-only, password given", 3, 5, false, true, 0, "", 5, {"MngrPristup 0", "pred:3->5 excl", "po:3->5"}},
        {"read-only, declined", 3, 5, false, true, 1, "EAbort", 3, {}},
    };
    // Of several upgrades in one run only the first is announced in a box.
    QStringList oznameni;
    (*coreServices)->logMessage = [&](const QString &text, int) { oznameni << text; };
    // The announcement is made once per run of the program, so the flag is reset here; otherwise
    // an upgrade in an earlier test would already have used it up.
    SetUpravaOznamena(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The version is an ordinary Cis row with TypAg 13 and the number as its code. Without the
        // row the version reads as -1, which stands for a new database.
        if (c.verze >= 0) insertCis(QString::number(c.verze), QStringLiteral("Verze"), 0, 13);
        openPvr(false);
        spol();
        const_cast<TUloziste &>(TabSpolUr()->Uloziste()).ZakazatUpravuStruktury = c.zakazano;
        pvr->readOnly = c.readOnly;
        dialogAnswer = c.odpoved;
        boxes.clear();
        dialogs.clear();
        QString vyjimka;
        // The exception is kept as its class name, so that a case expecting none can compare with
        // an empty text.
        try {
            pvr->UpravaStrukturyDB(c.acVer, 13, 1, pvr->GetPripojeni(), QString(), dusStartAplikace);
        } catch (const Exception &e) {
            vyjimka = e.className();
        }
        EXPECT_EQ(vyjimka, QString::fromLatin1(c.vyjimka));
        EXPECT_EQ(pvr->kroky, c.kroky);
        EXPECT_EQ(boxes.size(), c.zakazano ? 1 : 0);
        if (c.zakazano) {
            EXPECT_TRUE(boxes.value(0).contains(QString::fromUtf8("Úprava struktury databáze Pvr_01_0001.mdb je zakázána")));
        }
        if (c.verze > c.acVer) {
            EXPECT_EQ(dialogs.value(0),
                      QString::fromUtf8("Pelvar|64|Databáze Pvr_01_0001.mdb je uložena v novějším formátu. Číslo verze "
                                        "databáze 15. <br><b>Proveďtě aktualizaci programu.</b>|Provést aktualizaci"));
        }
        EXPECT_EQ(TTabZaklad::GetcVerDb(13, &pvr->dbServer), c.verzePo);
        // An upgrade from 3 to 5 must change the version row, not add a second one beside it.
        EXPECT_EQ(pvrValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE TypAg = 13")).toInt(), c.verzePo >= 0 ? 1 : 0);
        // The database is given back to the others whatever happened.
        EXPECT_FALSE(pvr->dbServer.ConnectionString().contains(QStringLiteral("Exclusive"), Qt::CaseInsensitive));
        pvr.reset();
        UrServiceWrapper()->SetEnabled(false);
        // The next case needs a database without the version row of this one, so the file goes
        // after the module that held it.
        QFile::remove(pvrFile());
    }
    // Three cases upgrade, but just the first, from -1 to 5, reaches this list; the upgrades from
    // 3 are found in the log.
    EXPECT_EQ(oznameni, QStringList{QString::fromUtf8("Nyní proběhne úprava struktury databáze z verze -1 na verzi 5")});
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Nyní proběhne úprava struktury databáze z verze 3 na verzi 5")));
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Úprava struktury proběhla. Číslo db: 1")));
}

TEST_F(Modul, UpgradeHoldsTheDatabaseForItself)
{
    openPvr(false);
    bool otherCouldOpen = true;
    pvr->krok = [&](bool po) {
        // The availability is tried from inside the step before the upgrade, while the exclusive
        // hold is in force; after the call it would be too late to see it.
        if (!po) otherCouldOpen = IsDatabaseAvailable(pvrConnStr(), tdMSJet);
    };
    pvr->UpravaStrukturyDB(1, 13, 1, pvr->GetPripojeni(), QString(), dusNull);
    EXPECT_FALSE(otherCouldOpen);
    EXPECT_TRUE(IsDatabaseAvailable(pvrConnStr(), tdMSJet));

    // A failing step gives the database back too, and writes no version.
    pvr->krok = [](bool) { throw Exception(QStringLiteral("krok selhal")); };
    EXPECT_THROW(pvr->UpravaStrukturyDB(2, 13, 1, pvr->GetPripojeni(), QString(), dusNull), Exception);
    EXPECT_TRUE(IsDatabaseAvailable(pvrConnStr(), tdMSJet));
    // The version is written as the last act of an upgrade, so after the failed step it is still 1
    // and the next attempt to reach 2 runs again.
    EXPECT_EQ(TTabZaklad::GetcVerDb(13, &pvr->dbServer), 1);
}

TEST_F(Modul, UpgradeWaitsForOtherInstancesToEnd)
{
    openPvr(false);
    auto jan = otherInstance(QStringLiteral("jan"));
    yesAnswer = false;
    // Answering no ends the wait with EAbort. No step has run and no version row exists, so the
    // database is just as it was before.
    EXPECT_THROW(pvr->UpravaStrukturyDB(1, 13, 1, pvr->GetPripojeni(), QString(), dusNull), EAbort);
    EXPECT_EQ(questions, QStringList{QString::fromUtf8("Přejete si opakovat operaci?")});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("\r\njan\\Admin."))) << boxes[0].toStdString();
    EXPECT_TRUE(pvr->kroky.isEmpty());
    EXPECT_EQ(TTabZaklad::GetcVerDb(13, &pvr->dbServer), -1);

    // Once the other instance ends, the repeated check lets the upgrade run.
    yesAnswer = true;
    questions.clear();
    int pokusu = 0;
    (*services)->askYesNo = [&](const QString &, int) {
        // The other instance ends while the question is open. The check after the answer then
        // finds nobody, so the question comes once and the upgrade goes through.
        if (++pokusu == 1) jan.reset();
        return true;
    };
    pvr->UpravaStrukturyDB(1, 13, 1, pvr->GetPripojeni(), QString(), dusNull);
    EXPECT_EQ(pokusu, 1);
    EXPECT_EQ(TTabZaklad::GetcVerDb(13, &pvr->dbServer), 1);
}

// A new SQL Server database: the work table "KopirovatSablonu" marks it, the
// template's tables are copied in, and the marker goes only after the copy.
class NovyServer : public Connection {
public:
    // The log and the failure text are static because the factory hands the connection over to
    // TAdoConnectionMX, and the test has no pointer to it.
    static QStringList &log()
    {
        static QStringList l;
        return l;
    }
    static QString &failOn()
    {
        static QString f;
        return f;
    }
    Engine engine() const override { return Engine::Server; }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool connected() const override { return m_open; }
    qint64 execute(const QString &sql) override
    {
        // Logged before the failure is raised, so the statement that failed can be found in the
        // log as well.
        log() << sql;
        if (!failOn().isEmpty() && sql.contains(failOn(), Qt::CaseInsensitive))
            fail(EDbError(QStringLiteral("selhalo"), 50000));
        return 0;
    }
    std::unique_ptr<RowCursor> query(const QString &sql) override
    {
        // Queries go through execute() too, so they are logged and can be made to fail in the same
        // way.
        execute(sql);
        return std::make_unique<Prazdny>();
    }
    qint64 executeWithParams(const QString &sql, const std::vector<DbParam> &) override { return execute(sql); }
    Variant lastInsertId() override { return Variant(0); }
    int beginTransaction(const QString &) override { return ++m_level; }
    void commit() override { --m_level; }
    void rollback() override { --m_level; }
    int transactionLevel() const override { return m_level; }
    QStringList transactionNames() const override { return {}; }
    // A fixed answer that does not react to DROP TABLE: each case therefore meets the marker again
    // and is treated as a new database.
    QList<TableEntry> tables() override
    {
        return {{QStringLiteral("KopirovatSablonu"), QStringLiteral("TABLE")}, {QStringLiteral("Cis"), QStringLiteral("TABLE")}};
    }
    QList<ColumnEntry> columns(const QString &) override { return {}; }

private:
    // No rows: no version row yet, nothing in the tables.
    class Prazdny : public RowCursor {
    public:
        // The result is empty but still describes a column, so a dataset opened on it has a field
        // "Kod".
        Prazdny()
        {
            ResultColumn kod;
            kod.name = QStringLiteral("Kod");
            kod.type = ftWideString;
            kod.size = 15;
            m_columns.push_back(kod);
        }
        bool next() override { return false; }
        Variant value(int, TFieldType) const override { return Variant(); }
    };
    bool m_open = false;
    int m_level = 0;
};

TEST_F(Modul, NewServerDatabaseDropsItsMarkerOnlyAfterTheTemplateCopy)
{
    openPvr(false);
    SetServerConnectionFactory([] { return std::make_unique<NovyServer>(); });
    // The guard is declared before the connection and so runs after it is destroyed. It removes
    // the factory and the static texts, which would otherwise reach later tests.
    auto restore = qScopeGuard([] {
        SetServerConnectionFactory({});
        NovyServer::failOn().clear();
        NovyServer::log().clear();
    });
    TAdoConnectionMX server;
    server.SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=Pvr_01_0001;"));
    server.Open();
    // The connection record is filled by hand, so the upgrade works on the fake server instead of
    // the module's own database file.
    TPripojeni p;
    p.dbServer = &server;
    p.TypDB = tdMSSQL;
    pvr->zapsatVerzi = false;
    // The template holds a hot journal whose super-journal lies elsewhere: the
    // copy reads the template as it stands and never rolls the journal back.
    const QString sablona = SablonaDbFile(QStringLiteral("Pvr"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("jinde")));
    const HotJournal hot = MakeHotJournal(sablona, QStringLiteral("INSERT INTO Log (KodUziv) VALUES ('adm')"),
                                          root + QStringLiteral("jinde/jina.db"), sablona);

    // In the second case the copy fails while Cis is being emptied. The marker must then survive,
    // as it is the sign that the template's content is still to be copied. A profile that forbids
    // changes leaves it alone too.
    const struct {
        const char *name;
        const char *failOn;
        bool zakazano;
        bool drop;
    } cases[] = {
        {"copied", "", false, true},
        {"copy failed", "delete from [Cis]", false, false},
        {"forbidden by the profile", "", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NovyServer::log().clear();
        NovyServer::failOn() = QString::fromLatin1(c.failOn);
        const_cast<TUloziste &>(TabSpolUr()->Uloziste()).ZakazatUpravuStruktury = c.zakazano;
        bool failed = false;
        try {
            pvr->UpravaStrukturyDB(14, 13, 1, p, QString(), dusNull);
        } catch (const EDbError &) {
            failed = true;
        }
        EXPECT_EQ(failed, *c.failOn != 0);
        const QStringList &log = NovyServer::log();
        EXPECT_EQ(log.contains(QStringLiteral("DROP TABLE KopirovatSablonu")), c.drop);
        if (c.drop) {
            // indexOf compares whole entries, so the trailing blank belongs to the statement. The
            // marker has to be dropped later than the table it announces is refilled.
            EXPECT_GT(log.indexOf(QStringLiteral("DROP TABLE KopirovatSablonu")), log.indexOf(QStringLiteral("delete from [Cis] ")));
        }
        EXPECT_EQ(log.contains(QStringLiteral("exec sp_ResetViews")), !c.zakazano);
        // Success runs both steps, a failed copy just the one before it, and a forbidden upgrade
        // neither.
        EXPECT_EQ(pvr->kroky.size(), c.zakazano ? 0 : c.drop ? 2 : 1); // the second pass only after the copy
        pvr->kroky.clear();
        // Rolling the journal back would delete it, so both files still being there shows that the
        // template was merely read.
        EXPECT_TRUE(QFile::exists(hot.journal));
        EXPECT_TRUE(QFile::exists(hot.superJournal));
    }
}

// ---- size warnings ---------------------------------------------------------------------

TEST_F(Modul, LocalDatabaseSizeWarningAboveTheThreshold)
{
    openPvr(false);
    // The limit lies between the two sizes: 1638 MB passes in silence, 1639 MB is warned of. The
    // 1000 extra bytes show that the size is rounded down, since the message says 1639 and not
    // 1640.
    for (const int mb : {1638, 1639}) {
        const QString file = root + QStringLiteral("velka.mdb");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(mb) * 1024 * 1024 + 1000)); // sparse
        // Closed before the check, so that the size is read from a finished file.
        f.close();
        boxes.clear();
        pvr->KontrolaVelikostiJet(file);
        if (mb == 1638) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0],
                      QString::fromUtf8("64:<b>Velikost databáze velka.mdb brzy překročí maximální povolený limit "
                                        "velikosti databáze (2048 MB).</b><br><Color = 255>Doporučujeme provést odložení "
                                        "starých dat.</Color><br><br>Velikost databáze: 1639 MB.<br><br>Aktualizací "
                                        "programu Pelvar na vyšší edici můžete limit zvýšit."));
        }
        QFile::remove(file);
    }
    // A missing file counts as 0 MB and raises no error, so it cannot set off the warning.
    EXPECT_EQ(JetFileSizeMB(root + QStringLiteral("neni.mdb")), 0);
}

} // namespace
