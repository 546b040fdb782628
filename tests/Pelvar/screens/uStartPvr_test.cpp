#include "StartFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "DamagedDatabase.h"
#include "IndexDisagreement.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "uUrServiceWrapper.h"
#include "uUrSpol.h"

#include "uExceptDlgMX.h"
#include "uTabSpolUr.h"
#include "uTabSpolVCLUr.h"
#include "uTabVCLUr.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace {

TEST(StartParametry, CommandLineValues)
{
    struct Case {
        QStringList args;
        QString uloziste;
        int cDb;
        QString kodUziv;
    };
    const Case cases[] = {
        {{}, QStringLiteral("connect_1"), 1, QStringLiteral("adm")},
        {{QStringLiteral("Uloziste=connect_2"), QStringLiteral("cDb=3"), QStringLiteral("KodUziv=jan")},
         QStringLiteral("connect_2"), 3, QStringLiteral("jan")},
        {{QStringLiteral("cDb=abc")}, QStringLiteral("connect_1"), 1, QStringLiteral("adm")},
        {{QStringLiteral("cdb=7"), QStringLiteral("koduziv=eva")}, QStringLiteral("connect_1"), 7, QStringLiteral("eva")},
        {{QStringLiteral("cDb=")}, QStringLiteral("connect_1"), 1, QStringLiteral("adm")},
    };
    for (const Case &c : cases) {
        SetProgramArguments(c.args);
        const TStartParametry p = ReadStartParametry();
        EXPECT_EQ(p.Uloziste, c.uloziste) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.CisloDb, c.cDb) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.KodUziv, c.kodUziv) << c.args.join(' ').toStdString();
    }
    SetProgramArguments({});
}

TEST(PrvniSpusteni, OnlyOnePlantWithNothingBilled)
{
    struct Case {
        int vyrobny;
        bool mesicni;
        int faktury;
        int vyroba;
        bool spustit;
    };
    const Case cases[] = {
        {1, true, 0, 5, true},   // monthly: production rows do not count
        {1, true, 1, 0, false},  // monthly with an invoice
        {1, false, 3, 0, true},  // other periods: invoices do not count
        {1, false, 0, 1, false}, // other periods with production
        {2, true, 0, 0, false},  // two plants never
        {0, false, 0, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpustitPrvniSpusteni(c.vyrobny, c.mesicni, c.faktury, c.vyroba), c.spustit)
            << c.vyrobny << ' ' << c.mesicni << ' ' << c.faktury << ' ' << c.vyroba;
}

using StartPvr = StartFixture;

TEST_F(StartPvr, FreshFolderStartsWithDefaultsAndCompletesTheProfileOnce)
{
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << logText().toStdString() << otazky();
    EXPECT_TRUE(TabPvr()->GetPripojeni().FActive);
    EXPECT_EQ(TabPvr()->CisloDb(), 1);
    EXPECT_NE(TabSpolUr(), nullptr);
    EXPECT_NE(TabVCLUr(), nullptr);
    EXPECT_NE(TabSpolVCLUr(), nullptr);
    EXPECT_EQ(ukonceni, 0);
    EXPECT_EQ(TfExceptDlgMX::ReportAddress(), QStringLiteral("podpora@pelvar.cz")); // the setting's default
    EXPECT_TRUE(logText().contains(QStringLiteral("Pelvar verze ") + GetAppVersion() + QStringLiteral(" startuje.")));
    // The default profile points to the program's own data folder and is completed.
    const QString ini = loginIni();
    EXPECT_TRUE(ini.contains(root + QStringLiteral("Data/"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("PrvniSpusteniUloziste=1"))) << ini.toStdString();
    UkonciAplikaci();

    // The second start finds the profile completed and leaves it as it is.
    const QString poPrvnim = loginIni();
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr);
    EXPECT_EQ(loginIni(), poPrvnim);
}

TEST_F(StartPvr, CleanUpFreesInReverseOrderAndClearsEveryGlobal)
{
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr);
    QStringList poradi;
    SetHlavniOknoUvolneni([&] {
        // The window goes first, while the data modules still exist.
        poradi << QStringLiteral("okno");
        EXPECT_NE(TabPvr(), nullptr);
        EXPECT_NE(TabVCLUr(), nullptr);
    });
    UkonciAplikaci();
    EXPECT_EQ(poradi, QStringList{QStringLiteral("okno")});
    EXPECT_EQ(TabVCLUr(), nullptr);
    EXPECT_EQ(TabUr(), nullptr);
    EXPECT_EQ(PvrModul(), nullptr);
    EXPECT_EQ(TabSpolVCLUr(), nullptr);
    EXPECT_EQ(TabSpolUr(), nullptr);
    EXPECT_FALSE(TLogMX::exists());
    EXPECT_TRUE(logText().contains(QStringLiteral("startuje.")));
}

TEST_F(StartPvr, AMissingProfileStopsTheStartWithTheStorageMessage)
{
    SetProgramArguments({QStringLiteral("Uloziste=connect_9")});
    dialogs->push(ScriptedAnswer::Press(0));
    InitAplikace(nullptr);
    EXPECT_EQ(TabPvr(), nullptr);
    EXPECT_EQ(TabSpolUr(), nullptr);
    EXPECT_EQ(ukonceni, 1);
    // Cleaned up: the handler and the log are gone.
    EXPECT_FALSE(TLogMX::exists());
    const QString text = QStringLiteral("Záznam o uložišti je poškozený. Opravte soubor \"PvrLogin.ini\"");
    ASSERT_FALSE(dialogs->requests().isEmpty());
    EXPECT_TRUE(dialogs->requests()[0].text.contains(text)) << dialogs->requests()[0].text.toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("startuje."))) << log.toStdString();
}

TEST_F(StartPvr, AnUnknownUserEndsTheStartBeforeTheProductModule)
{
    SetProgramArguments({QStringLiteral("KodUziv=nikdo")});
    dialogs->push(ScriptedAnswer::Press(0));
    InitAplikace(nullptr);
    EXPECT_EQ(TabPvr(), nullptr);
    EXPECT_EQ(TabSpolUr(), nullptr);
    EXPECT_EQ(ukonceni, 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("startuje.")));
}

// A database or settings file the start cannot use ends the start with a
// Czech message that names the file and what is wrong with it, never with
// the unexpected-exception dialog; the files are left as they were.
TEST_F(StartPvr, AFileTheStartCannotUseIsNamedInCzech)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QString spol = root + QStringLiteral("Data/PvrSpol_01.mdb");
    const QString login = root + QStringLiteral("ini/PvrLogin.ini");
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QString zamek; // the lock file of this user's instance
    struct Case {
        const char *what;
        std::function<void()> damage;
        QString message; // the start of the last message shown
        QString untouched; // a file that must stay byte for byte as the damage left it
        QList<int> odpovedi = {0, 0, 0, 0}; // the buttons the dialogs are answered with, in order
    };
    const auto prazdna = [](const QString &file) {
        return QStringLiteral("Databáze %1 je prázdná: neobsahuje žádné tabulky. Soubor byl pravděpodobně poškozen nebo "
                              "nebyl celý zkopírován. Odložte ho stranou pod jiným jménem (například %1.prazdna) a "
                              "spusťte program znovu: vytvoří novou databázi, do které obnovíte data ze zálohy v menu "
                              "Systém → Záloha dat → Obnova zálohy dat.")
            .arg(file);
    };
    const Case cases[] = {
        // A file of which no page reads as a database page: nothing to salvage.
        {"the product database overwritten with text",
         [&] {
             QFile f(pvr);
             const qint64 size = f.size();
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             const QByteArray line("Toto není databáze, jen text přes celý soubor.\n");
             for (qint64 n = 0; n < size; n += line.size()) f.write(line);
         },
         QStringLiteral("Databázi %1 se nepodařilo opravit. Soubor zůstal, jak byl; obnovte databázi ze zálohy.").arg(pvr),
         pvr},
        // Asked whether to set the empty file aside and start anew, the user says no.
        {"the shared database emptied", [&] { QFile(spol).resize(0); }, prazdna(spol), spol, {1, 0, 0}},
        // The shared database's upgrade notice comes first.
        {"the product database emptied", [&] { QFile(pvr).resize(0); }, prazdna(pvr), pvr, {0, 1, 0, 0}},
        {"the product database emptied, with the lock file of an instance that did not end cleanly",
         [&] {
             QFile(pvr).resize(0);
             QFile(zamek).open(QIODevice::WriteOnly);
         },
         prazdna(pvr), pvr, {0, 1, 0, 0}},
        {"a database of another program in the product database's place",
         [&] {
             QFile::remove(pvr);
             TAdoConnectionMX jina;
             jina.SetConnectionString(JetConnectionString(pvr, QString()));
             jina.Open();
             ExecSQL(QStringLiteral("CREATE TABLE Jina (Id INTEGER)"), &jina);
         },
         QStringLiteral("Databáze %1 není databází programu nebo je poškozená: chybí v ní tabulka Cis.").arg(pvr), pvr},
        {"the product database read-only",
         [&] { QFile::setPermissions(pvr, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther); },
         QStringLiteral("Databáze %1 má nastavený atribut souboru pouze ke čtení").arg(pvr), pvr},
        // The start compacts after an unclean end, but never a file its user made read-only.
        {"the product database read-only, with the lock file of an instance that did not end cleanly",
         [&] {
             QFile::setPermissions(pvr, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
             QFile(zamek).open(QIODevice::WriteOnly);
         },
         QStringLiteral("Databáze %1 má nastavený atribut souboru pouze ke čtení").arg(pvr), pvr},
        {"the profile file emptied", [&] { QFile(login).resize(0); },
         QStringLiteral("Záznam o uložišti \"connect_1\" je poškozený: chybí v něm typ databáze (klíč TypDb), nebo je "
                        "neplatný. Opravte soubor \"%1\".")
             .arg(login),
         QString()},
    };
    const auto inode = [](const QString &file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root + QStringLiteral("Data")).removeRecursively();
        QDir(login).removeRecursively();
        QFile::remove(login);
        ProgramFolder::instance().installShippedFiles();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        zamek = UrServiceWrapper()->OwnLockFileName();
        UkonciAplikaci();
        c.damage();
        const QByteArray damaged = c.untouched.isEmpty() ? QByteArray() : bytes(c.untouched);
        const ino_t node = c.untouched.isEmpty() ? ino_t(0) : inode(c.untouched);
        // The answers of this case only.
        ScopedScriptedDialogs odpovedi;
        for (const int tlacitko : c.odpovedi) odpovedi->push(ScriptedAnswer::Press(tlacitko));

        InitAplikace(nullptr);
        EXPECT_EQ(TabPvr(), nullptr);
        const QList<DialogRequest> shown = odpovedi->requests();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().text.startsWith(c.message)) << [&] { QStringList t; for (const DialogRequest &r : shown) t << r.text.left(150); return t.join(u'\n').toStdString(); }();
        for (const DialogRequest &r : shown) {
            EXPECT_FALSE(r.text.contains(QStringLiteral("neočekávané výjimce"))) << r.text.toStdString();
            EXPECT_FALSE(r.title.contains(QStringLiteral("chyba v aplikaci"))) << r.title.toStdString();
        }
        // Said once; a read-only database is neither repaired nor compacted.
        QStringList texty;
        for (const DialogRequest &r : shown) texty << r.text;
        EXPECT_EQ(texty.filter(c.message.left(40)).size(), 1) << texty.join(u'\n').toStdString();
        if (!c.untouched.isEmpty()) {
            EXPECT_EQ(bytes(c.untouched), damaged);
            EXPECT_EQ(inode(c.untouched), node); // never replaced by a copy
        }
        if (TabPvr() || TLogMX::exists()) UkonciAplikaci();
        // A start that ended leaves no lock file of its user behind.
        EXPECT_FALSE(QFileInfo::exists(zamek));
    }
}

// After an unclean end (a lock file left behind) the start compacts the
// database; an index that no longer agrees with its table, which the quick
// check passes, is found by the full check and rebuilt, with a line in the
// log naming the row where it disagreed, and the lookup through it finds
// every row again. The row is named doubtful in the account shown, and the
// original is kept beside the database.
TEST_F(StartPvr, AfterAnUncleanEndAnIndexThatDisagreesWithItsTableIsRebuilt)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const auto najit = [] {
        return SelectFirstValue(QStringLiteral("SELECT Id FROM Vyrobny WHERE Kod = 'V3'"), TabPvr()->GetPripojeni().dbServer);
    };
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    for (int i = 1; i <= 5; ++i)
        ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('V%1', 'Výrobna %1')").arg(i),
                TabPvr()->GetPripojeni().dbServer);
    const Variant id = najit();
    ASSERT_FALSE(id.isClear());
    const QString zamek = UrServiceWrapper()->OwnLockFileName();
    UkonciAplikaci();
    HideRowsFromIndex(pvr, QStringLiteral("Vyrobny"), QStringLiteral("VyrobnyKod"), QStringLiteral("Kod"), QStringLiteral("V3"));

    // A clean end before: the start leaves the file as it is, and the lookup misses the plant.
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_TRUE(najit().isClear());
    UkonciAplikaci();

    // The lock file of an instance that did not end cleanly.
    QFile(zamek).open(QIODevice::WriteOnly);
    const QStringList shown = start({0});
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_EQ(najit().toInt(), id.toInt());
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), TabPvr()->GetPripojeni().dbServer).toInt(), 5);
    EXPECT_TRUE(logText().contains(QStringLiteral("Index VyrobnyKod databáze %1 neodpovídal své tabulce; program ho "
                                                  "sestavil znovu. Řádky tabulky Vyrobny, u nichž index nesouhlasil "
                                                  "(Id): %2")
                                       .arg(pvr)
                                       .arg(id.toInt())))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Kontrola databáze po neočekávaném ukončení programu: řádky tabulky "
                                                  "Vyrobny, jejichž hodnoty nemusí odpovídat zapsaným (Id): %1")
                                       .arg(id.toInt())))
        << logText().toStdString();
    const QStringList zpravy = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
    ASSERT_EQ(zpravy.size(), 1) << otazky();
    EXPECT_TRUE(zpravy[0].contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst."))) << zpravy[0].toStdString();
    EXPECT_TRUE(zpravy[0].trimmed().endsWith(QStringLiteral("zjistila text se znakem, který program nezapisuje, nebo "
                                                            "jiné hodnoty, než uvádí index tabulky; jejich hodnoty "
                                                            "ověřte, čísla (Id) jsou v logu (tabulka: počet řádků):\n"
                                                            "Vyrobny: 1")))
        << zpravy[0].toStdString();
    EXPECT_EQ(QDir(root + QStringLiteral("Data")).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files).size(), 2);
}

// After an unclean end the start compacts the database. An entry of an
// index whose record no longer reads (a torn write in the index's page)
// passes the quick check, and the compact would copy it as it is: the copy
// then fails the full check, so the file is repaired from its own pages
// instead. The copy in place passes the full check, every change-log row is
// there, the original is kept as it was, and the user is told where.
TEST_F(StartPvr, AfterAnUncleanEndACopyThatFailsTheFullCheckIsNeverPutInPlace)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    TAdoConnectionMX *db = TabPvr()->GetPripojeni().dbServer;
    db->BeginTrans(QStringLiteral("zmeny"));
    for (int i = 1; i <= 3000; ++i)
        ExecSQL(QStringLiteral("INSERT INTO Log (KodUziv, TypTab, IdRec, Zmena) VALUES ('adm', 7, %1, 'Změna %1')").arg(i),
                db);
    db->CommitTrans();
    const QString zamek = UrServiceWrapper()->OwnLockFileName();
    UkonciAplikaci();
    const QMap<qint64, QString> zmeny = TableRows(pvr, QStringLiteral("Log"));
    ASSERT_GE(zmeny.size(), 3000);
    {
        // The size of the first entry's record header now reads as a varint far beyond its payload.
        const int stranka = DatabasePageSize(pvr);
        const int list = DatabasePages(pvr, QStringLiteral("LogTypTabIdRec"), QStringLiteral("leaf")).value(2);
        QFile f(pvr);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(list - 1) * stranka + 8));
        const QByteArray ukazatel = f.read(2);
        ASSERT_TRUE(f.seek(qint64(list - 1) * stranka + (quint8(ukazatel[0]) << 8 | quint8(ukazatel[1])) + 1));
        ASSERT_EQ(f.write(QByteArray::fromHex("9282")), 2);
    }
    QFile f(pvr);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray poskozena = f.readAll();
    f.close();
    QFile(zamek).open(QIODevice::WriteOnly);
    const QStringList shown = start();
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_EQ(TableRows(pvr, QStringLiteral("Log")), zmeny);
    EXPECT_EQ(CheckLocalDatabaseIntegrity(pvr).problems, QStringList());
    const QStringList kept =
        QDir(root + QStringLiteral("Data")).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    QFile original(root + QStringLiteral("Data/") + kept[0]);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), poskozena);
    ASSERT_EQ(shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze")).size(), 1) << otazky();
    const QString zprava = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"))[0];
    EXPECT_TRUE(zprava.contains(root + QStringLiteral("Data/") + kept[0])) << zprava.toStdString();
    EXPECT_TRUE(zprava.contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst.")))
        << zprava.toStdString();
}

// A flipped bit of the header's reserved bytes in a database in which every
// table holds rows, as its user meets it at the start: the repair reads the
// pages by the layout their cells show, every row of every table is back,
// the report names the damaged field and no row as doubtful, and the next
// new row takes an id the file never held.
TEST_F(StartPvr, AFlippedBitOfTheHeaderCostsNoRowOfAnyTable)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    TAdoConnectionMX *db = TabPvr()->GetPripojeni().dbServer;
    const QString dlouhy = QString(1200, QChar(u'ř'));
    db->BeginTrans(QStringLiteral("radky"));
    for (int i = 1; i <= 300; ++i) {
        const QString n = QString::number(i);
        for (const QString &sql :
             {QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev, AdresaVyrobny) VALUES ('V%1', 'Výrobna %1', 'Ulice %1')"),
              QStringLiteral("INSERT INTO Adr (Kod, nazev, PoznText) VALUES ('A%1', 'Odběratel %1', '%2')"),
              QStringLiteral("INSERT INTO Fak (Cislo, Pozn, TextFak) VALUES ('2024/%1', 'Faktura %1', '%2')"),
              QStringLiteral("INSERT INTO Vyroba (Cislo, dZaloz, mesic, rok, KodVyrobny, PoznText, Vyroba, VyrobaKumul, "
                             "Dodavka, DodavkaKumul, Odber, OdberKumul, TechnologickaSpotreba, "
                             "TechnologickaSpotrebaKumul, DodavkaVT, DodavkaNT, DodavkaVTKumul, DodavkaNTKumul) VALUES "
                             "('P%1', 45000, 1, 2024, 'V%1', '%2', %1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
              QStringLiteral("INSERT INTO Log (KodUziv, TypTab, IdRec, Zmena) VALUES ('adm', 7, %1, 'Změna %1')"),
              QStringLiteral("INSERT INTO Cis (Kod, TypAg, Nazev) VALUES ('K%1', 21, 'Číselník %1')"),
              QStringLiteral("INSERT INTO DPH (yy, mm, Kod) VALUES (%1, 1, 'D%1')"),
              QStringLiteral("INSERT INTO PripojeneDok (TypTab, IdRec, Nazev, Popis) VALUES (7, %1, 'Smlouva %1', '%2')"),
              QStringLiteral("INSERT INTO VolnePozice (TypTab, IdRec, Pole1, Pole16) VALUES (7, %1, 'Pole %1', %1.25)")})
            ExecSQL(QString(sql).replace(QStringLiteral("%2"), i % 3 == 0 ? dlouhy + n : n).arg(n), db);
    }
    db->CommitTrans();
    UkonciAplikaci();
    const QStringList tabulky{QStringLiteral("Vyrobny"), QStringLiteral("Adr"),          QStringLiteral("Fak"),
                              QStringLiteral("Vyroba"),  QStringLiteral("Log"),          QStringLiteral("Cis"),
                              QStringLiteral("DPH"),     QStringLiteral("PripojeneDok"), QStringLiteral("VolnePozice")};
    QMap<QString, QMap<qint64, QString>> radky;
    for (const QString &t : tabulky) radky[t] = TableRows(pvr, t);
    {
        QFile f(pvr);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(20));
        ASSERT_EQ(f.write(QByteArray(1, char(1))), 1);
    }
    const QStringList shown = start();
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    const QStringList zpravy = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
    ASSERT_EQ(zpravy.size(), 1) << otazky();
    EXPECT_TRUE(zpravy[0].contains(QStringLiteral("Hlavička souboru databáze byla poškozená (neplatné údaje: vyhrazené "
                                                  "bajty na konci stránky); stránky se přečetly podle toho, co ukazují "
                                                  "samy.")))
        << zpravy[0].toStdString();
    EXPECT_TRUE(zpravy[0].contains(QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst.")))
        << zpravy[0].toStdString();
    EXPECT_FALSE(zpravy[0].contains(QStringLiteral("ověřte"))) << zpravy[0].toStdString();
    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('Nová', 'Nová výrobna')"), TabPvr()->GetPripojeni().dbServer);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Id FROM Vyrobny WHERE Kod = 'Nová'"),
                               TabPvr()->GetPripojeni().dbServer)
                  .toInt(),
              radky[QStringLiteral("Vyrobny")].lastKey() + 1);
    UkonciAplikaci();
    for (const QString &t : tabulky) {
        QMap<qint64, QString> ted = TableRows(pvr, t);
        if (t == u"Vyrobny") ted.remove(ted.lastKey());
        EXPECT_EQ(RowsMissing(radky[t], ted), QString()) << t.toStdString();
    }
}

// A repair killed after it kept its damaged original (with the account of
// what it lost), its complete copy either still beside the database's name or
// gone (the user deleted it, or a kill fell between two renames): the start
// never makes a new, empty database there. It puts the copy in place, or
// else the kept original back and repairs it again, and then shows the
// repair's account once; every plant that could be read is there.
TEST_F(StartPvr, AStartAfterAKilledRepairNeverOpensANewDatabaseBesideTheKeptOriginal)
{
    const QString data = root + QStringLiteral("Data/");
    const QString pvr = data + QStringLiteral("Pvr_01_0001.mdb");
    for (const bool sKopii : {true, false}) {
        SCOPED_TRACE(sKopii ? "the complete copy beside the name" : "the complete copy gone");
        QDir(data).removeRecursively();
        ProgramFolder::instance().installShippedFiles();
        addPlants(600);
        const QList<int> listy = DatabasePages(pvr, QStringLiteral("Vyrobny"), QStringLiteral("leaf"));
        ASSERT_GT(listy.size(), 4);
        DamagePage(pvr, listy.value(listy.size() / 2));
        const QMap<qint64, QString> citelne = RowsReadableOneByOne(pvr, QStringLiteral("Vyrobny"), 600);
        ASSERT_LT(citelne.size(), 600);
        QFile poskozenaSoubor(pvr);
        ASSERT_TRUE(poskozenaSoubor.open(QIODevice::ReadOnly));
        const QByteArray poskozena = poskozenaSoubor.readAll();
        poskozenaSoubor.close();
        // The run up to the kill: the original kept with its account, the copy made.
        const TJetRepairResult oprava = RepairJetDatabase(pvr);
        ASSERT_TRUE(oprava.AccountWritten);
        if (sKopii) ASSERT_TRUE(QFile::rename(pvr, LocalCompleteCopyName(pvr)));
        else ASSERT_TRUE(QFile::remove(pvr));
        const qsizetype logPred = logText().size();
        const QStringList zpravy = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        EXPECT_EQ(RowsMissing(citelne, TableRows(pvr, QStringLiteral("Vyrobny"))), QString());
        EXPECT_EQ(TableRows(pvr, QStringLiteral("Vyrobny")).size(), citelne.size());
        EXPECT_FALSE(logText().mid(logPred).contains(QStringLiteral("Vytvořena nová databáze"))) << logText().toStdString();
        EXPECT_EQ(zpravy.filter(QStringLiteral("Program dokončil úspěšně opravu databáze")).size(), 1) << otazky();
        QStringList kopie = QDir(data).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
        ASSERT_EQ(kopie.size(), 2) << kopie.join(u' ').toStdString();
        EXPECT_EQ(kopie[1], kopie[0] + QStringLiteral(".zprava"));
        QFile drzena(data + kopie[0]);
        ASSERT_TRUE(drzena.open(QIODevice::ReadOnly));
        EXPECT_EQ(drzena.readAll(), poskozena);
        UkonciAplikaci();

        // Said once: the next start has nothing to say of it.
        const qsizetype pred = dialogs->requests().size();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        EXPECT_EQ(dialogs->requests().size(), pred) << otazky();
        UkonciAplikaci();
    }
}

// An empty product database file (a copy that never got its data): the start
// asks once whether to set it aside and begin with a new database, from
// which a backup is restored through the program's menu; answered yes, the
// empty file is kept under a dated name and the program opens.
TEST_F(StartPvr, AnEmptyDatabaseFileIsSetAsideOnOneQuestionAndANewOneOpens)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    UkonciAplikaci();
    ASSERT_TRUE(QFile(pvr).resize(0));
    const qsizetype asked = dialogs->requests().size();
    for (int i = 0; i < 4; ++i) dialogs->push(ScriptedAnswer::Press(0));

    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    const QList<DialogRequest> shown = dialogs->requests().mid(asked);
    // The question, then what a new database brings (the notice of its structure's upgrade).
    ASSERT_FALSE(shown.isEmpty());
    const QStringList odlozene = QDir(root + QStringLiteral("Data")).entryList({QStringLiteral("Pvr_01_0001.mdb.prazdna-*")}, QDir::Files);
    ASSERT_EQ(odlozene.size(), 1);
    EXPECT_EQ(QFileInfo(root + QStringLiteral("Data/") + odlozene[0]).size(), 0);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Soubor databáze %1 je prázdný: nejsou v něm žádná data. Program "
                                                        "ho může beze změny odložit jako %1.prazdna-")
                                             .arg(pvr)))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Systém → Záloha dat → Obnova zálohy dat"))) << shown[0].text.toStdString();
    EXPECT_GT(QFileInfo(pvr).size(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Vytvořena nová databáze ") + pvr)) << logText().toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
