// What a new user meets on a fresh installation, reached through the started
// program's own windows: invoice numbers, the password at the start, a
// number typed too large, printing without a printer, the settings' save
// and a restore.

#include "ProgramFixture.h"
#include "Screenshot.h"

#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "uDBEls.h"
#include "uFakVydEdit.h"
#include "uFormUrSezn.h"
#include "uNasPvr.h"
#include "uFrmBtnTisk.h"
#include "uTiskDotaz.h"
#include "uUkonceniVyroby.h"
#include "uPvrBackup.h"
#include "uUrZaloha.h"
#include "uLoginUr.h"
#include "uCryptMX.h"
#include "uTabSpolUr.h"
#include "uUrServiceWrapper.h"
#include "DialogService.h"
#include "uVyrobnaEdit.h"
#include "HostedSezn.h"
#include "SysUtilsMX.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uTabPvr.h"
#include "uZapisVyuctovani.h"
#include "DBNumberEdit.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct NovyUzivatel : ProgramFixture {
    QPushButton *bocniTlacitko(const char *text)
    {
        for (QPushButton *b : hlavni->SideButtons)
            if (b->text() == cz(text)) return b;
        ADD_FAILURE() << "no side button " << text;
        return nullptr;
    }
    // A hydro plant billed monthly (so no price is fetched) with its distributor.
    void vyrobna(const char *kod, bool zelenyBonus)
    {
        const TPripojeni p = TabPvr()->GetPripojeni();
        auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), p);
        d->SetDefaultValues();
        d->SetCislo(QStringLiteral("EON"));
        d->SetVariant(QStringLiteral("nazev"), Variant(QStringLiteral("E.ON Distribuce")));
        d->SetVariant(QStringLiteral("IC"), Variant(QStringLiteral("27232433")));
        d->Post();
        PvrModul()->mdAdrDistributor->Refresh();
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), p);
        v->SetDefaultValues();
        v->SetCislo(QString::fromLatin1(kod));
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + QString::fromLatin1(kod));
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, voMesicni);
        v->SetIntegerValue(TVyrobna::iDruhOZE, ozeVodni);
        v->SetBooleanValue(TVyrobna::iZelenyBonus, zelenyBonus);
        v->SetCurrencyValue(TVyrobna::iVykupniCena, Currency(3));
        v->SetStringValue(TVyrobna::iIcAdr, QStringLiteral("27232433"));
        v->Post();
        PvrModul()->mdVyrobny->Refresh();
    }
    // The billing-entry wizard answered for the one plant: the month, and readings.
    void pruvodce(int mesic, int rok)
    {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &w = dynamic_cast<TfZapisVyuctovani &>(d);
            w.elsMesic->SetKeyValue(Variant(mesic));
            w.editRok->SetValue(Variant(rok));
            w.btnNext->click();
            if (!w.isVisible()) return;
            w.editOdecet[kuVyroba]->setText(QStringLiteral("1000"));
            w.editOdecet[kuDodavka]->setText(QStringLiteral("800"));
            w.btnNext->click();
        }));
    }
    void navrhyCislaFaktury(bool zelenyBonus);
    void uzivatele();
    QString citace() const
    {
        return VarToStr(SelectFirstValue(QStringLiteral("SELECT Data1 FROM Cis WHERE Kod = '6;7;0;0001'"),
                                         TabPvr()->GetPripojeni().dbServer));
    }
};

// The form of a new invoice proposes the series' next number; closing it
// without saving uses no number, however often, and a green-bonus invoice
// whose print is refused neither. The saved invoice takes the number and the
// next proposal follows it.
void NovyUzivatel::navrhyCislaFaktury(bool zelenyBonus)
{
    spustit();
    otevritHlavniOkno();
    vyrobna("01", zelenyBonus);
    QPushButton *zapsat = bocniTlacitko("Zapsat vyúčtování");
    ASSERT_NE(zapsat, nullptr);
    const QString pred = citace();

    QStringList navrhy;
    auto faktura = [&](int mesic, bool ulozit) {
        pruvodce(mesic, 2025);
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &f = dynamic_cast<TfFakVydEdit &>(d);
            navrhy << f.Master()->FieldByName(QStringLiteral("cislo"))->AsString();
            if (ulozit) {
                f.btnSave->click();
                return;
            }
            if (zelenyBonus) f.sbTisk->click(); // refused: the invoice is not saved yet
            f.BtnClose->click();
        }));
        if (ulozit) {
            dialogs->push(ScriptedAnswer::Press(0)); // the check's warnings: save anyway
            dialogs->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfUkonceniVyroby &>(d).btnZavrit->click(); }));
        } else {
            if (zelenyBonus) dialogs->push(ScriptedAnswer::Press(0));
            dialogs->push(ScriptedAnswer::Press(1)); // "Ne"
        }
        zapsat->click();
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    };
    faktura(1, false);
    EXPECT_EQ(citace(), pred);
    faktura(1, false);
    EXPECT_EQ(citace(), pred);
    faktura(1, true);
    faktura(2, false);
    ASSERT_EQ(navrhy.size(), 4) << otazky();
    EXPECT_FALSE(navrhy[0].isEmpty());
    EXPECT_EQ(navrhy[1], navrhy[0]);
    EXPECT_EQ(navrhy[2], navrhy[0]);
    EXPECT_EQ(VarToStr(SelectFirstValue(QStringLiteral("SELECT cislo FROM Fak"), TabPvr()->GetPripojeni().dbServer)),
              navrhy[0]);
    EXPECT_NE(navrhy[3], navrhy[0]);
    EXPECT_TRUE(navrhy[3].endsWith(QStringLiteral("0002"))) << navrhy[3].toStdString();
}

TEST_F(NovyUzivatel, AnInvoiceNumberIsUsedOnlyByTheSavedInvoice)
{
    navrhyCislaFaktury(false);
}

TEST_F(NovyUzivatel, AGreenBonusInvoiceWhosePrintIsRefusedUsesNoNumber)
{
    navrhyCislaFaktury(true);
}

// Výrobny → OPRAVIT → Technické údaje: a power too large for its field gets
// the edit's own Czech message once, as a message, not an unexpected error;
// the text stays with the focus for its correction, "Zavřít" says it once
// more and keeps the form open, and the corrected value is saved.
TEST_F(NovyUzivatel, ANumberTooLargeForItsFieldIsRefusedWithTheEditsOwnMessage)
{
    spustit();
    otevritHlavniOkno();
    vyrobna("01", false);
    const QString velke = QStringLiteral("99999999999999999999999");
    qsizetype poOprave = -1;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &editor = dynamic_cast<TfVyrobnaEdit &>(d);
        auto *stranky = editor.findChild<QTabWidget *>(QStringLiteral("pcVyrobna"));
        ASSERT_NE(stranky, nullptr);
        stranky->setCurrentWidget(editor.findChild<QWidget *>(QStringLiteral("tsTechnicke")));
        auto *vykon = dynamic_cast<DBNumberEdit *>(editor.findChild<QLineEdit *>(QStringLiteral("Vykon")));
        auto *napeti = editor.findChild<QLineEdit *>(QStringLiteral("NapetiVedeni"));
        ASSERT_NE(vykon, nullptr);
        ASSERT_NE(napeti, nullptr);
        editor.activateWindow();
        vykon->setFocus();
        QApplication::processEvents();
        vykon->setText(velke);
        emit vykon->textEdited(velke);
        napeti->setFocus(Qt::TabFocusReason); // Tab
        QApplication::processEvents();
        SaveScreenshot(editor, "PrilisVelkyVykon");
        EXPECT_TRUE(vykon->hasFocus());
        EXPECT_EQ(vykon->text(), velke);
        // "Zavřít" with the value still wrong: said once more, the form stays.
        editor.BtnClose->click();
        QApplication::processEvents();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(vykon->text(), velke);
        poOprave = dialogs->requests().size();
        vykon->setFocus();
        vykon->setText(QStringLiteral("150"));
        emit vykon->textEdited(vykon->text());
        editor.BtnClose->click();
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { // the message at Tab
        SaveScreenshot(d, "PrilisVelkyVykonZprava");
        d.findChild<QPushButton *>()->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the message at "Zavřít"
    dialogs->push(ScriptedAnswer::Press(0)); // "Uložit záznam?": Ano
    auto *sezn = dynamic_cast<TfFormUrSezn *>(hlavni->OpenSezn(4)->Form());
    ASSERT_NE(sezn, nullptr);
    sezn->AdoMd()->Locate(QStringLiteral("Kod"), Variant(cz("01")));
    sezn->EditRecord(TFormUrEditFlags{faefEditMode});
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    const QList<DialogRequest> &dotazy = dialogs->requests();
    ASSERT_GE(dotazy.size(), 4) << otazky();
    const QString zprava = cz("Hodnota \"99999999999999999999999\" není v poli \"Instalovaný výkon\" platná: "
                              "zadejte číslo od ");
    for (int i : {1, 2}) {
        EXPECT_TRUE(dotazy[i].text.startsWith(zprava)) << dotazy[i].text.toStdString();
        EXPECT_EQ(dotazy[i].icon, MB_ICONWARNING);
        EXPECT_NE(dotazy[i].kind, QStringLiteral("ExceptDlg"));
    }
    EXPECT_EQ(poOprave, 3);
    EXPECT_FALSE(logText().contains(QStringLiteral("is not a valid"))) << logText().toStdString();
    EXPECT_EQ(VarToStr(SelectFirstValue(QStringLiteral("SELECT Vykon FROM Vyrobny WHERE Kod = '01'"),
                                        TabPvr()->GetPripojeni().dbServer)),
              QStringLiteral("150"));
}

// "Nastavení výrobce": after a look at the reminder page, whose settings its
// own buttons store, "Uložit" is back on the producer's page and saves.
TEST_F(NovyUzivatel, TheProducerSettingsSaveAfterTheReminderPageWasOpened)
{
    spustit();
    otevritHlavniOkno();
    bool ulozitVidet = false, ulozitNaPripomenuti = true;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &nas = dynamic_cast<TfNasPvr &>(d);
        nas.PageList1->setCurrentIndex(TfNasPvr::spNotifikace);
        ulozitNaPripomenuti = nas.btnSave->isVisible();
        nas.PageList1->setCurrentIndex(TfNasPvr::spVyrobce);
        ulozitVidet = nas.btnSave->isVisible();
        nas.activateWindow();
        for (const auto &[pole, text] : {std::pair{"editNazevVyrobce", "Solární Týn s.r.o."},
                                         std::pair{"firma_tel", "+420 777 123 456"}}) {
            auto *edit = nas.findChild<QLineEdit *>(QString::fromLatin1(pole));
            ASSERT_NE(edit, nullptr) << pole;
            edit->setFocus();
            QApplication::processEvents();
            edit->setText(cz(text));
            emit edit->textEdited(edit->text());
        }
        // The click's press takes the focus to the button first.
        nas.btnSave->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ulozitVidet = ulozitVidet && nas.btnSave->isVisible() && nas.btnSave->isEnabled();
        nas.btnSave->click();
        if (nas.isVisible()) nas.reject();
    }));
    bocniTlacitko("Nastavení výrobce")->click();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(dialogs->requests().size(), 1) << otazky();
    EXPECT_FALSE(ulozitNaPripomenuti);
    EXPECT_TRUE(ulozitVidet);
    EXPECT_EQ(PvrModul()->mdParSys_Lokal->FieldByName(QStringLiteral("firma_tel"))->AsString(),
              QStringLiteral("+420 777 123 456"));
    // Stored: the next start reads it.
    UkonciAplikaci();
    hlavni.reset();
    spustit();
    EXPECT_EQ(PvrModul()->mdParSys_Lokal->FieldByName(QStringLiteral("firma_tel"))->AsString(),
              QStringLiteral("+420 777 123 456"));
}

// "Ukončení vyúčtování - Tisk" on a computer without a printer: "Tisknout"
// shows the invoice in the preview instead of failing on a printer that
// is not there.
TEST_F(NovyUzivatel, PrintingTheBillWithoutAPrinterShowsThePreview)
{
    printing->Tiskarny = [] { return TTiskarny(); };
    spustit();
    otevritHlavniOkno();
    vyrobna("01", false);
    pruvodce(1, 2025);
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfFakVydEdit &>(d).btnSave->click(); }));
    dialogs->push(ScriptedAnswer::Press(0)); // the check's warnings: save anyway
    QStringList nahledy;
    dialogs->push(ScriptedAnswer::Do([&nahledy](QDialog &d) {
        auto &u = dynamic_cast<TfUkonceniVyroby &>(d);
        ASSERT_TRUE(u.frmBtnTiskFak->btnTisk->isEnabled());
        u.frmBtnTiskFak->btnTisk->click();
        u.btnZavrit->click();
    }));
    dialogs->push(ScriptedAnswer::Do([&nahledy](QDialog &d) {
        nahledy << d.objectName();
        SaveScreenshot(d, "TiskBezTiskarny");
        d.reject();
    }));
    bocniTlacitko("Zapsat vyúčtování")->click();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(nahledy, QStringList{QStringLiteral("ReportPreview")}) << otazky();
    for (const DialogRequest &r : dialogs->requests()) EXPECT_FALSE(r.text.contains(cz("nelze použít"))) << otazky();
    EXPECT_FALSE(logText().contains(cz("Tiskárnu"))) << logText().toStdString();
}

// Adds entries to an archive as they are given; "link" entries are symbolic
// links to the path they hold. The database entry's time becomes the DOS
// epoch an archive tool writes when it knows none (1 January 1980).
void pridatDoArchivu(const QString &archiv, const std::vector<std::pair<QByteArray, QByteArray>> &polozky,
                     const QByteArray &databaze)
{
    int chyba = 0;
    zip_t *z = zip_open(QFile::encodeName(archiv).constData(), 0, &chyba);
    ASSERT_NE(z, nullptr) << chyba;
    for (const auto &[jmeno, obsah] : polozky) {
        zip_source_t *src = zip_source_buffer(z, obsah.constData(), zip_uint64_t(obsah.size()), 0);
        const zip_int64_t i = zip_file_add(z, jmeno.constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << jmeno.constData();
        if (jmeno.endsWith("link"))
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    const zip_int64_t db = zip_name_locate(z, databaze.constData(), 0);
    ASSERT_GE(db, 0);
    ASSERT_EQ(zip_file_set_dostime(z, zip_uint64_t(db), 0, (0 << 9) | (1 << 5) | 1, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// "Obnova zálohy dat" of a backup that holds more than the database and its
// side file, some of it hostile: the restore takes only those two, writes
// nothing outside, names every entry it left, and the restored file has the
// time of the restore, not the archive's 1980.
TEST_F(NovyUzivatel, ARestoreNamesTheEntriesItLeftAndDatesTheFileNow)
{
    spustit();
    otevritHlavniOkno();
    QTemporaryDir slozka;
    const QString zalohy = slozka.path() + QLatin1Char('/');
    const QString archiv = ZalohovatDatabazi(1, aplPelvar, cz("Pelvar"), false, 0, true, zalohy);
    const QString venku = root + QStringLiteral("venku.txt");
    const QByteArray absolutni = QFile::encodeName(slozka.path() + QStringLiteral("-abs.txt"));
    pridatDoArchivu(archiv,
                    {{"../../venku.txt", "ven"},
                     {absolutni, "ven"},
                     {"odkaz-link", QFile::encodeName(venku)},
                     {"<b>poznámka</b>.txt", "text"}},
                    "Pvr_01_0001.mdb");
    ASSERT_FALSE(HasFailure());

    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &form = dynamic_cast<TfPvrBackup &>(d);
        form.editDirRestore->setText(zalohy);
        form.btnOK->click();
        if (form.isVisible()) form.reject();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "Obnovit databázi ...?": Ano
    dialogs->push(ScriptedAnswer::Press(0)); // "Obnovit data"
    dialogs->push(ScriptedAnswer::Press(0)); // done
    const QDateTime pred = QDateTime::currentDateTime().addSecs(-2);
    hlavni->mObnovaZalohy->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    const QString zprava = dialogs->requests().last().text;
    EXPECT_TRUE(zprava.startsWith(cz("Obnova databáze proběhla v pořádku<br><br>Tyto položky archivu nebyly "
                                     "obnoveny:<br>")))
        << zprava.toStdString();
    for (const QString &jmeno : {QStringLiteral("../../venku.txt"), QString::fromUtf8(absolutni),
                                 QStringLiteral("odkaz-link"), cz("<\u200Bb>poznámka<\u200B/b>.txt")})
        EXPECT_TRUE(zprava.contains(jmeno)) << jmeno.toStdString() << " in " << zprava.toStdString();

    EXPECT_FALSE(QFileInfo::exists(venku));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(absolutni)));
    EXPECT_EQ(QDir(root + QStringLiteral("Data")).entryList({QStringLiteral("*link*"), QStringLiteral("*.txt")},
                                                           QDir::AllEntries | QDir::System | QDir::Hidden),
              QStringList());
    const QDateTime cas = QFileInfo(root + QStringLiteral("Data/Pvr_01_0001.mdb")).lastModified();
    EXPECT_GE(cas, pred) << cas.toString(Qt::ISODate).toStdString();
    // The program works on with the restored database.
    EXPECT_NE(TabPvr(), nullptr);
    EXPECT_TRUE(TabPvr()->GetPripojeni().FActive);
}

// Jan's row holds a password, Eva's none; both in the shared users table
// of the program folder, written by a first start.
void NovyUzivatel::uzivatele()
{
    spustit();
    for (const auto &[kod, jmeno, heslo] : {std::tuple{"jan", "Jan Novák", "tajné"}, std::tuple{"eva", "Eva Malá", ""}})
        ExecSQL(QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                               "VALUES (0, 0, '%1', '%2', '%3', '', False)")
                    .arg(cz(jmeno), cz(kod), *heslo ? MakeSaltedHashSHA1(cz(heslo), 4) : QString()),
                &TabSpolUr()->dbServer);
    UkonciAplikaci();
}

// The start asks a user whose row holds a password for it, in the login
// dialog with the user preset; a wrong password or leaving the dialog ends
// the start with a message, and a user without a password starts as before.
TEST_F(NovyUzivatel, TheStartAsksForThePasswordOfAUserWhoHasOne)
{
    uzivatele();
    enum Odpoved { Heslo, Konec, Esc, Zavrit };
    const struct {
        const char *name, *kod;
        Odpoved odpoved;
        const char *heslo;
        bool spusteno;
        const char *zprava;
    } cases[] = {
        {"right password", "jan", Heslo, "tajné", true, nullptr},
        {"wrong password", "jan", Heslo, "tajne", false, "Nesprávné uživatelské heslo!<br>Program bude ukončen."},
        {"Ukončit program", "jan", Konec, "", false,
         "Přihlášení uživatele Jan Novák bylo zrušeno.<br>Program bude ukončen."},
        {"Esc", "jan", Esc, "", false, "Přihlášení uživatele Jan Novák bylo zrušeno.<br>Program bude ukončen."},
        {"close box", "jan", Zavrit, "", false, "Přihlášení uživatele Jan Novák bylo zrušeno.<br>Program bude ukončen."},
        {"no password", "eva", Heslo, "", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype pred = dialogs->requests().size();
        const int ukonceniPred = ukonceni;
        QString uzivatel;
        bool zmenaUzivatele = true;
        if (QByteArray(c.kod) == "jan") {
            const auto odpoved = c.odpoved;
            const QString heslo = cz(c.heslo);
            dialogs->push(ScriptedAnswer::Do([&, odpoved, heslo](QDialog &d) {
                auto &login = dynamic_cast<TfLoginUr &>(d);
                SaveScreenshot(login, "PrihlaseniPriStartu");
                uzivatel = login.VybranyKod();
                zmenaUzivatele = login.DbElsJmeno->isEnabled();
                switch (odpoved) {
                case Heslo:
                    login.DBEEHeslo->setText(heslo);
                    login.btnOK->click();
                    break;
                case Konec: login.btnKonec->click(); break;
                case Esc: {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(login.DBEEHeslo, &esc);
                    break;
                }
                case Zavrit: login.close(); break;
                }
            }));
            if (!c.spusteno) dialogs->push(ScriptedAnswer::Press(0));
        }
        SetProgramArguments({QStringLiteral("KodUziv=") + QString::fromLatin1(c.kod)});
        InitAplikace(nullptr);
        EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        EXPECT_EQ(TabPvr() != nullptr, c.spusteno);
        EXPECT_EQ(ukonceni, ukonceniPred + (c.spusteno ? 0 : 1));
        const QList<DialogRequest> dotazy = dialogs->requests().mid(pred);
        if (QByteArray(c.kod) == "jan") {
            ASSERT_FALSE(dotazy.isEmpty());
            EXPECT_EQ(dotazy[0].title, cz("Přihlášení uživatele"));
            EXPECT_EQ(uzivatel, QStringLiteral("jan"));
            EXPECT_FALSE(zmenaUzivatele);
        } else {
            EXPECT_TRUE(dotazy.isEmpty()) << otazky();
        }
        if (c.zprava) {
            ASSERT_EQ(dotazy.size(), 2) << otazky();
            EXPECT_EQ(dotazy[1].text, cz(c.zprava));
        }
        if (c.spusteno) {
            EXPECT_EQ(UrServiceWrapper()->KodUziv(), QString::fromLatin1(c.kod));
            UkonciAplikaci();
        }
        EXPECT_FALSE(logText().contains(QStringLiteral("tajn"))) << "a password in the log";
    }
    EXPECT_TRUE(logText().contains(cz("Uživatel Jan Novák zadal při spuštění programu nesprávné heslo.")));
}

// The same login through the real modal loop, answered by a timer as a user
// would answer it; afterwards no window is left modal and the program goes on.
TEST_F(NovyUzivatel, TheStartsLoginRunsInTheRealModalLoop)
{
    uzivatele();
    std::unique_ptr<DialogService> skriptovana = SetDialogService(nullptr); // the program's modal one
    const auto zpet = qScopeGuard([&] { SetDialogService(std::move(skriptovana)); });
    QStringList okna;
    QTimer uzivatel;
    uzivatel.setInterval(20);
    QObject::connect(&uzivatel, &QTimer::timeout, [&] {
        auto *okno = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!okno || !okno->isVisible()) return;
        okna << okno->windowTitle();
        if (auto *login = dynamic_cast<TfLoginUr *>(okno)) {
            login->DBEEHeslo->setText(cz("tajné"));
            // Enter in the password, as a user confirms it.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(login->DBEEHeslo, &enter);
            if (login->isVisible()) login->btnOK->click();
        } else {
            okno->reject();
        }
    });
    uzivatel.start();
    // However it goes, no modal loop outlives the test.
    QTimer pojistka;
    pojistka.setSingleShot(true);
    QObject::connect(&pojistka, &QTimer::timeout, [] {
        ADD_FAILURE() << "a modal window was left open";
        if (auto *okno = qobject_cast<QDialog *>(QApplication::activeModalWidget())) okno->done(0);
    });
    pojistka.start(20000);

    SetProgramArguments({QStringLiteral("KodUziv=jan")});
    InitAplikace(nullptr);
    uzivatel.stop();
    pojistka.stop();
    ASSERT_NE(TabPvr(), nullptr) << okna.join(u',').toStdString();
    EXPECT_EQ(okna, QStringList{cz("Přihlášení uživatele")});
    EXPECT_EQ(UrServiceWrapper()->KodUziv(), QStringLiteral("jan"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
