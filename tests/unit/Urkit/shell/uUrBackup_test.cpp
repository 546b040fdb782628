/*
 * Tests the backup and restore form, the choice of a removable volume as the target and the
 * watcher for volume changes. The form works on the fixture's real database and folders, while the
 * volume list comes from the test and dialogs take their answers from a queue filled in advance,
 * in the order in which they appear. The tests mostly call the form's methods directly, then
 * compare four things: the message, the files left in the folder, the rows of the database and the
 * close and open steps that the data module recorded. Settings that decide the folder must be
 * written before the form is created, because it reads them as it opens.
 */
#include "QtTestText.h"
#include "Screenshot.h"
#include "ZalohaFixture.h"
#include "FileBytes.h"
#include "SmallDisk.h"
#include "WriteFault.h"

#include "ControlsServices.h"
#include "FileUtilsMX.h"
#include "IniFile.h"
#include "UndeliveredEmail.h"
#include "uDBGridMX.h"
#include "uUrBackup.h"
#include "uUrVymennyDisk.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <iostream>

namespace {

using namespace zalohatest;

// Letters that do not compress much.
QString nahodny(int size)
{
    // The fixed seed gives the same text on each run, so the size of a backup holding it does not
    // vary by chance.
    QRandomGenerator random(11);
    QString text;
    for (int i = 0; i < size; ++i) text += QLatin1Char(char('a' + random.bounded(26)));
    return text;
}

// Lets a test plug drives in and out: the provider returns whatever svazky holds at the time of
// the call, so changing the list and then calling ZmenaDisku on the form stands for a change of
// media.
struct Backup : ZalohaFixture {
    QList<TUrSvazek> svazky;
    // Ends with a slash, as the tests append names to it directly.
    QString flash;

    void SetUp() override
    {
        // The base goes first, since the flash folder is built below its root.
        ZalohaFixture::SetUp();
        flash = root + QStringLiteral("media/FLASH/");
        QDir().mkpath(flash);
        SetSvazkyProvider([this] { return svazky; });
    }
    void TearDown() override
    {
        // The provider captures this fixture, so it is replaced before the fixture goes away;
        // otherwise a later query for volumes would reach a destroyed object.
        SetSvazkyProvider({});
        ZalohaFixture::TearDown();
    }
    // Opens the backup page for true and the restore page for false, without showing it. The 14 is
    // the database version the program supports, as the refusal of a version 15 backup shows.
    std::unique_ptr<TfUrBackup> form(bool backup)
    {
        auto f = std::make_unique<TfUrBackup>();
        f->Init(backup, 1, 14);
        return f;
    }
    QString ini(const char *key)
    {
        return IniFile(TabSpolUr()->IniAppLoc()).ReadString(QStringLiteral("Backup"), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
};

} // namespace

TEST(UrVymennyDisk, TheFirstWritableRemovableOrFlashVolumeIsTaken)
{
    // The two flags are removable and read-only, in that order: the CD has both set, the stick
    // just the first.
    const TUrSvazek system{QStringLiteral("/"), QStringLiteral("root"), false, false};
    const TUrSvazek cd{QStringLiteral("/media/cd/"), QStringLiteral("CD"), true, true};
    const TUrSvazek usb{QStringLiteral("/media/usb/"), QStringLiteral("DATA"), true, false};
    const TUrSvazek flash{QStringLiteral("/mnt/f/"), QStringLiteral("Kingston flash"), false, false};
    struct Case {
        const char *name;
        QList<TUrSvazek> svazky;
        QString disk;
    };
    // The last case decides between the two rules: a fixed disk with "flash" in its name stands
    // before a truly removable one and still wins, so the order of the list counts and not the
    // kind of match. With no match the result is an empty path.
    const Case cases[] = {
        {"none", {system}, QString()},
        {"read-only media are no target", {system, cd}, QString()},
        {"removable", {system, cd, usb}, QStringLiteral("/media/usb/")},
        {"FLASH in the name counts in any case", {system, flash}, QStringLiteral("/mnt/f/")},
        {"the first one wins", {system, flash, usb}, QStringLiteral("/mnt/f/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NajdiVymennyDisk(c.svazky), c.disk);
    }
}

TEST_F(Backup, TheBackupPageOffersTheRemovableDriveWhileOneIsThere)
{
    // The default folder of a new installation is made as the page opens.
    ASSERT_TRUE(QDir(zalohy).removeRecursively());
    auto f = form(true);
    EXPECT_TRUE(QFileInfo(zalohy).isDir());
    EXPECT_EQ(f->windowTitle(), qs("Záloha na disk"));
    EXPECT_EQ(f->btnOK->text(), qs("Zálohuj"));
    EXPECT_EQ(f->labDatabaze->text(), qs("Databáze:"));
    // The volume list starts empty in each test, so the page opens with the removable choice
    // disabled and the folder chosen.
    EXPECT_EQ(f->labDirRemovableDisk->text(), qs("<Není připojený>"));
    EXPECT_FALSE(f->rbDirRemovableDisk->isEnabled());
    EXPECT_TRUE(f->rbDir->isChecked());
    EXPECT_TRUE(f->editDir->isEnabled());
    EXPECT_EQ(f->editDir->text(), root + QStringLiteral("Zaloha/"));
    EXPECT_TRUE(f->chbPrepsatZalohu->isChecked());
    EXPECT_FALSE(f->rbUloziste->isEnabled());

    // A stick plugged in while the page shows.
    svazky = {{flash, QStringLiteral("STICK"), true, false}};
    // Called by hand in place of the watcher, so the test does not depend on when a change would
    // be noticed.
    f->ZmenaDisku();
    EXPECT_TRUE(f->rbDirRemovableDisk->isEnabled());
    EXPECT_EQ(f->labDirRemovableDisk->text(), flash + QStringLiteral("BackupPelvar/"));
    f->rbDirRemovableDisk->setChecked(true);
    EXPECT_FALSE(f->editDir->isEnabled());
    // Pulled out again: the folder is the target.
    svazky.clear();
    // The removable choice was checked when the drive went, so the form has to move the selection
    // back to the folder; otherwise a disabled choice would remain the target.
    f->ZmenaDisku();
    EXPECT_TRUE(f->rbDir->isChecked());
    EXPECT_FALSE(f->rbDirRemovableDisk->isEnabled());

    // Plugged in once more so that the picture shows the page with the drive on offer.
    svazky = {{flash, QStringLiteral("STICK"), true, false}};
    f->ZmenaDisku();
    f->show();
    SaveScreenshot(*f, "zaloha");
    auto r = form(false);
    r->show();
    SaveScreenshot(*r, "obnova");
}

TEST_F(Backup, BackupFromTheFormMakesTheFolderStoresTheChoicesAndReopensTheDatabase)
{
    auto f = form(true);
    // Typed in after the form has opened, which makes the missing folder a question. A missing
    // folder that the form itself opened with is an error, as the next test shows.
    const QString cil = root + qs("nové zálohy/");
    f->editDir->setText(cil);
    f->chbPrepsatZalohu->setChecked(false);
    ScopedScriptedDialogs dialogs;
    // The number is the index of the button: 0 agrees to the new folder here, 1 declines it
    // further down.
    dialogs->push(ScriptedAnswer::Press(0)); // create the folder
    dialogs->push(ScriptedAnswer::Press(0)); // done
    f->Zalohuj();
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].text, qs("Cílový adresář neexistuje. Mohu jej vytvořit?"));
    // With overwriting switched off the name has a further part after Pvr_01_0001_, hence the
    // wildcard.
    const QStringList archivy = QDir(cil).entryList({QStringLiteral("Pvr_01_0001_*.mdb.zip")});
    ASSERT_EQ(archivy.size(), 1);
    EXPECT_TRUE(dialogs->requests()[1].text.startsWith(qs("Záloha databáze byla úspěšně ukončena.")));
    EXPECT_TRUE(dialogs->requests()[1].text.endsWith(cil + archivy[0]));
    EXPECT_EQ(dialogs->requests()[1].icon, MB_ICONINFORMATION);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // The database is closed for the backup and opened again afterwards; the order of the recorded
    // steps matters as much as their presence.
    EXPECT_EQ(modul->kroky, (QStringList{QStringLiteral("zavrit"), QStringLiteral("otevrit")}));
    EXPECT_TRUE(pvr->dbServer.Connected());
    EXPECT_EQ(ini("editDir"), cil);
    EXPECT_EQ(ini("chbPrepsatZalohu"), QStringLiteral("0"));
    EXPECT_EQ(ini("rbDirRemovableDisk"), QStringLiteral("0"));

    // A folder the user does not want made: nothing happens.
    auto g = form(true);
    g->editDir->setText(root + QStringLiteral("jinam/"));
    dialogs->push(ScriptedAnswer::Press(1));
    // Declining leaves through EAbort, with the button still enabled so that the user can pick
    // another folder and try again.
    EXPECT_THROW(g->Zalohuj(), EAbort);
    EXPECT_FALSE(QDir(root + QStringLiteral("jinam")).exists());
    EXPECT_TRUE(g->btnOK->isEnabled());
}

// A folder the form opens with (the last backup's, the settings') that is
// gone is an error, not a new folder: below a mount point with nothing
// mounted, a path with a drive letter, a relative one. No question comes,
// nothing is made, and the database is open again.
TEST_F(Backup, AFolderTheFormOpensWithThatIsGoneIsAnErrorNotANewFolder)
{
    // The mount point exists but is empty, so the path below it is missing just as with a drive
    // that is not mounted.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("mnt/usb")));
    QTemporaryDir pracovni;
    // A real "Zaloha" lies in the working folder, so the relative path would lead to an existing
    // folder. The refusal therefore comes from the path being relative, not from a missing folder.
    ASSERT_TRUE(QDir().mkpath(pracovni.filePath(QStringLiteral("Zaloha"))));
    const QString puvodni = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pracovni.path()));
    // Declared after the temporary folder and so destroyed before it: the process leaves the
    // folder before it is deleted, also when an ASSERT ends the test early.
    const auto zpet = qScopeGuard([&puvodni] { QDir::setCurrent(puvodni); });
    const struct {
        const char *name;
        QString dir;
        bool vIni; // remembered by the last backup, else the system setting
        // Hint expected at the end of the message. It is empty for paths that are already absolute
        // on this computer, where just the missing folder is reported.
        const char *dovetek;
    } cases[] = {
        {"a drive not mounted", root + QStringLiteral("mnt/usb/Zaloha/"), true, ""},
        {"the settings' folder on a drive not mounted", root + QStringLiteral("mnt/usb/Zaloha/"), false, ""},
        {"a drive letter", QStringLiteral("C:\\Pelvar\\Zaloha\\"), true,
         "<br>Adresář zálohy musí být zadán celou cestou tohoto počítače, například /home/uzivatel/Zaloha/."},
        {"a relative path", QStringLiteral("Zaloha"), true,
         "<br>Adresář zálohy musí být zadán celou cestou tohoto počítače, například /home/uzivatel/Zaloha/."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini(TabSpolUr()->IniAppLoc());
        ini.WriteString(QStringLiteral("Backup"), QStringLiteral("editDir"), c.vIni ? c.dir : QString());
        // With the key deleted the form takes its folder from the system setting.
        if (!c.vIni) ini.DeleteKey(QStringLiteral("Backup"), QStringLiteral("editDir"));
        MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        apl.Edit();
        // When the ini file supplies the folder, the setting names a different one, so the text in
        // the edit proves which source was used.
        apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(c.vIni ? zalohy : c.dir);
        apl.Post();
        modul->kroky.clear();
        auto f = form(true);
        EXPECT_EQ(f->editDir->text(), c.dir);
        ScopedScriptedDialogs dialogs;
        try {
            f->Zalohuj();
            ADD_FAILURE() << "a backup into a folder that is gone";
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs("Cílový adresář neexistuje: ") + c.dir + qs(c.dovetek));
        }
        EXPECT_TRUE(dialogs->requests().isEmpty());
        EXPECT_TRUE(f->btnOK->isEnabled());
        EXPECT_TRUE(pvr->dbServer.Connected());
    }
    // Checked after all the cases: neither the mount point nor the working folder may have gained
    // anything, and the existing "Zaloha" must still be empty.
    EXPECT_EQ(QDir(root + QStringLiteral("mnt/usb")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(pracovni.filePath(QStringLiteral("Zaloha"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(QDir(pracovni.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Zaloha")});
}

// "Zálohuj" into a folder with a good last backup and too little room for
// the new one (a small disk; where none can be mounted, a write that fails
// at its last byte): the error says why instead of the success message,
// the last backup stays byte for byte, and the database is open again.
TEST_F(Backup, ABackupThatDoesNotFitIsToldInsteadOfSuccess)
{
    zapis(qs("zálohovaná"));
    const QString mereni = root + QStringLiteral("mereni/");
    ASSERT_TRUE(QDir().mkpath(mereni));
    // A trial backup into a folder of its own, made just to learn how much room the files take.
    ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 14, true, mereni);
    // Each file is rounded up to whole blocks of 4096 bytes, as it would occupy them on a disk:
    // 5000 bytes give (5000 + 4095) / 4096 = 2 blocks, or 8192 bytes.
    qint64 stranky = 0;
    for (const QString &name : QDir(mereni).entryList(QDir::Files))
        stranky += (QFileInfo(mereni + name).size() + 4095) / 4096 * 4096;
    // Room for one backup and 8 KiB more, so the first backup fits and a clearly larger second one
    // cannot be written beside it.
    SmallDisk disk(stranky + 8 * 1024);
    const struct {
        const char *name;
        bool maly;
        WriteFault fault;
    } cases[] = {
        {"a small disk", true, WriteFault::NoSpace},
        {"no space at the last byte", false, WriteFault::NoSpace},
        {"the last byte lost", false, WriteFault::Lost},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves out just this case; the ones with a simulated write fault need no mounted disk
        // and still run.
        if (c.maly && !disk.mounted()) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << disk.whyNot().toStdString() << std::endl;
            continue;
        }
        const QString dir = c.maly ? disk.path() : zalohy;
        const QString archiv = ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 14, true, dir);
        QMap<QString, QByteArray> posledni;
        // Taken with hidden files included, so that a leftover of the failed attempt would show up
        // in the comparison at the end as well.
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) posledni[name] = FileBytes(dir + name);
        // Random letters carry about 4.7 bits each, so 65536 of them stay near 38 KB even when
        // packed well, far more than the 8 KiB to spare.
        if (c.maly) zapis(nahodny(64 * 1024));
        std::unique_ptr<ScopedWriteFault> fault;
        // Set up after the good backup, so that it strikes the next one. Positions count from
        // zero: for an archive of 5000 bytes the fault sits at 4999, its last byte.
        if (!c.maly) fault = std::make_unique<ScopedWriteFault>(dir, FileBytes(archiv).size() - 1, c.fault);
        modul->kroky.clear();
        auto f = form(true);
        f->editDir->setText(dir);
        ScopedScriptedDialogs dialogs;
        try {
            f->Zalohuj();
            ADD_FAILURE() << "the backup said it succeeded";
        } catch (const EErrorMX &e) {
            EXPECT_TRUE(e.message().startsWith(qs("Zálohu nelze uložit do adresáře \"%1\".").arg(dir))) << e.message().toStdString();
            // A lost byte is a failed backup too, but not for want of space, so the text about
            // room is expected just for NoSpace.
            if (c.fault == WriteFault::NoSpace) {
                EXPECT_TRUE(e.message().contains(qs("Na disku není dost místa: záloha potřebuje "))) << e.message().toStdString();
            }
            EXPECT_TRUE(e.message().endsWith(qs("Poslední záloha zůstala beze změny."))) << e.message().toStdString();
        }
        fault.reset();
        EXPECT_TRUE(dialogs->requests().isEmpty());
        EXPECT_NE(f->result(), QDialog::Accepted);
        // The failure must not leave the database closed: the steps are the same as after a
        // successful backup.
        EXPECT_EQ(modul->kroky, (QStringList{QStringLiteral("zavrit"), QStringLiteral("otevrit")}));
        QMap<QString, QByteArray> ted;
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) ted[name] = FileBytes(dir + name);
        EXPECT_EQ(ted, posledni);
    }
}

// The folder dialogs open in the backup folder that is set, also when the
// folder in the edit is gone; never where the program happens to run.
TEST_F(Backup, TheFolderDialogsOpenInTheBackupFolderThatIsSet)
{
    const QString jinde = root + qs("jiné zálohy/");
    ASSERT_TRUE(QDir().mkpath(jinde));
    MemTable &apl = *TabSpolUr()->mdParSys_Apl;
    apl.Edit();
    apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(jinde);
    apl.Post();
    ScopedScriptedDialogs dialogs;
    auto r = form(false);
    EXPECT_EQ(r->editDirRestore->text(), jinde);
    // Escape closes the folder dialog without a choice; its request still records the folder it
    // opened in.
    dialogs->push(ScriptedAnswer::Esc());
    r->btnDirRestore->click();
    auto f = form(true);
    // This folder was not created in the test, so the dialog has to fall back to the one in the
    // settings.
    f->editDir->setText(root + QStringLiteral("mnt/usb/Zaloha/"));
    dialogs->push(ScriptedAnswer::Esc());
    f->btnDir->click();
    ASSERT_EQ(dialogs->requests().size(), 2);
    // The dialog may report its folder without the final slash, so one is added before comparing.
    for (const DialogRequest &request : dialogs->requests()) EXPECT_EQ(AddPathDelimiter(request.text), jinde);
}

// E-mail as the target without a mail client: the archive stays in the
// folder and the window that says so names it, for sending another way.
TEST_F(Backup, ABackupNoMailClientTakesIsShownWhereItLies)
{
    ScopedServices<TControlsServices> desktop; // no launcher
    auto f = form(true);
    f->rbEmail->setChecked(true);
    // The archive to be mailed is written into the program's temporary folder.
    const QString tmp = TTabZaklad::DirTmp();
    ASSERT_TRUE(QDir().mkpath(tmp));
    ScopedScriptedDialogs dialogs;
    QString priloha, predmet;
    // Runs while the window is open. The texts are copied out because they are compared after it
    // has closed, and the cast to a reference throws if some other dialog comes up instead.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &okno = dynamic_cast<TfUndeliveredEmail &>(d);
        priloha = okno.editPriloha->text();
        predmet = okno.editPredmet->text();
        // Asks for visibility relative to the window, so the answer does not depend on the window
        // itself being on the screen.
        EXPECT_TRUE(okno.editPriloha->isVisibleTo(&okno));
        okno.btnZavrit->click();
    }));
    f->Zalohuj();
    EXPECT_TRUE(dialogs->allAnswered());
    ASSERT_EQ(dialogs->requests().size(), 1);
    const QStringList archivy = QDir(tmp).entryList({QStringLiteral("Pvr_01_0001*.mdb.zip")});
    ASSERT_EQ(archivy.size(), 1);
    EXPECT_EQ(priloha, QDir::toNativeSeparators(tmp + archivy[0]));
    EXPECT_TRUE(predmet.startsWith(qs("Záloha databáze "))) << predmet.toStdString();
    // The archive was made, so the form closes as accepted even though no mail was sent.
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST_F(Backup, TheRestorePageListsTheArchivesAndRestoresTheChosenOne)
{
    auto prazdna = form(false);
    EXPECT_EQ(prazdna->windowTitle(), qs("Obnova ze zálohy"));
    // An empty folder still yields one row, a placeholder, so the record count alone does not tell
    // whether there is an archive; the disabled button does.
    EXPECT_EQ(prazdna->mdFileRestore.RecordCount(), 1);
    EXPECT_EQ(prazdna->mdFileRestore.FieldByName(QStringLiteral("FileName"))->AsString(), qs("<Žádné>"));
    EXPECT_FALSE(prazdna->btnOK->isEnabled());

    zapis(qs("zálohovaná"));
    ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 14, true, zalohy);
    // Written after the backup, so a true restore has to make this row disappear again.
    zapis(qs("pozdější"));
    auto f = form(false);
    EXPECT_EQ(f->editDirRestore->text(), zalohy);
    ASSERT_EQ(f->mdFileRestore.RecordCount(), 1);
    EXPECT_EQ(f->mdFileRestore.FieldByName(QStringLiteral("FileName"))->AsString(), QStringLiteral("Pvr_01_0001.mdb.zip"));
    EXPECT_EQ(f->mdFileRestore.FieldByName(QStringLiteral("DatabaseName"))->AsString(), QStringLiteral("Pelvar"));
    EXPECT_TRUE(f->btnOK->isEnabled());

    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0)); // Ano
    dialogs->push(ScriptedAnswer::Press(0)); // Obnovit data
    dialogs->push(ScriptedAnswer::Press(0)); // done
    f->Obnovit();
    ASSERT_EQ(dialogs->requests().size(), 3);
    EXPECT_EQ(dialogs->requests()[0].text,
              qs("Obnovit databázi \"Pelvar\" ze zálohy \"Pvr_01_0001.mdb.zip\" a smazat tak stávající data ?"));
    EXPECT_EQ(dialogs->requests()[1].buttons,
              (QStringList{qs("Obnovit data"), qs("Ukončit operaci"), QStringLiteral("&Storno")}));
    EXPECT_EQ(dialogs->requests()[2].text, qs("Obnova databáze proběhla v pořádku"));
    // Both steps come from Obnovit; the direct call of ZalohovatDatabazi above recorded none.
    EXPECT_EQ(modul->kroky, (QStringList{QStringLiteral("zavrit"), QStringLiteral("otevrit")}));
    // The row written before the backup is back and the later one is gone.
    EXPECT_EQ(radky(), QStringList{qs("zálohovaná")});
}

TEST_F(Backup, RestoreRefusesBeforeItTouchesAnything)
{
    zapis(qs("živá"));
    ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 15, true, zalohy);
    {
        // The side file names a newer version than the program's.
        auto f = form(false);
        ScopedScriptedDialogs dialogs;
        try {
            f->Obnovit();
            ADD_FAILURE() << "no refusal";
        } catch (const EErrorMX &e) {
            EXPECT_TRUE(e.message().contains(qs("Číslo verze DB: 15<br>Aplikace podporuje verzi: 14")));
        }
        // The version is compared before the first question, so the user is not asked to confirm a
        // restore that cannot happen.
        EXPECT_TRUE(dialogs->requests().isEmpty());
    }
    // A backup of the supported version, so that the blocks below get past the version check and
    // reach their own refusals.
    ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 14, true, zalohy);
    zapis(qs("novější"));
    {
        // Another user works with the database: it is opened again first.
        const auto eva = otherInstance(QStringLiteral("eva"));
        auto f = form(false);
        ScopedScriptedDialogs dialogs;
        // The user has agreed twice by the time the other connection is found, hence two answers
        // before the error.
        dialogs->push(ScriptedAnswer::Press(0));
        dialogs->push(ScriptedAnswer::Press(0));
        try {
            f->Obnovit();
            ADD_FAILURE() << "no refusal";
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs("Databázi nelze obnovit. Následující uživatelé jsou připojeni:\r\n\r\neva\\Admin"));
        }
        EXPECT_EQ(modul->kroky, (QStringList{QStringLiteral("zavrit"), QStringLiteral("otevrit")}));
        EXPECT_TRUE(pvr->dbServer.Connected());
    }
    {
        // "Ukončit operaci" ends it.
        auto f = form(false);
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Press(0));
        dialogs->push(ScriptedAnswer::Press(1));
        // Choosing to end the operation returns normally, without an exception.
        f->Obnovit();
        EXPECT_TRUE(dialogs->allAnswered());
    }
    // The backup holds just the first row, so the second one surviving proves that none of the
    // three attempts replaced the data.
    EXPECT_EQ(radky(), (QStringList{qs("živá"), qs("novější")}));
}

TEST_F(Backup, OpenBackupRefusesAServerDatabaseAndShowsTheFormOfTheRegisteredClass)
{
    modul->typDB = tdMSSQL;
    try {
        TfUrBackup::OpenBackup({}, true, 1, 14);
        ADD_FAILURE() << "no refusal";
    } catch (const EUrError &e) {
        EXPECT_EQ(e.message(), qs("Záloha databáze se provádí na SQL serveru."));
    }
    // Back to the file database, as the refusal would otherwise stop the second half too.
    modul->typDB = tdMSJet;

    // Stands in for a product's own form. The changed label is what tells it from the base class,
    // whose caption is "Databáze:"; the colon is added by the form, not by the override.
    struct TfProduktBackup : TfUrBackup {
        using TfUrBackup::TfUrBackup;
        QString GetDatabazeLabel() const override { return QString(); }
    };
    ScopedScriptedDialogs dialogs;
    QString label;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // Read here because the form is open at this point; reject then ends it so that OpenBackup
        // can return.
        label = static_cast<TfUrBackup &>(d).labDatabaze->text();
        d.reject();
    }));
    TfUrBackup::OpenBackup([](QWidget *parent) { return new TfProduktBackup(parent); }, true, 1, 14);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].title, qs("Záloha na disk"));
    EXPECT_EQ(label, QStringLiteral(":"));
}

TEST(UrVymennyDisk, TheWatcherStaysQuietWhileNothingIsMounted)
{
    TUrSledovaniDisku sledovani;
    int zmeny = 0;
    sledovani.OnZmena = [&] { ++zmeny; };
    // The event loop runs for 300 ms so that a notification the watcher might raise gets
    // delivered. processEvents returns early when nothing is pending, so the elapsed time, not the
    // number of calls, ends the wait.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(zmeny, 0);
}
