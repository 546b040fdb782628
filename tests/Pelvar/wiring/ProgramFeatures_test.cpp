// Features reached as a user reaches them in the started program: through
// its menus, windows and keys, with the services WireServices fills.

#include "ProgramFixture.h"
#include "Screenshot.h"

#include "AdoMD.h"
#include "ApplicationMX.h"
#include "DBComboBox.h"
#include "Field.h"
#include "HostedSezn.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uCisUziv.h"
#include "uCryptMX.h"
#include "uCisUziv.h"
#include "uDBEls.h"
#include "uExceptDlgMX.h"
#include "uFormUrSezn.h"
#include "uInputChybaPvr.h"
#include "uInputDBGrid.h"
#include "uInputValueMX.h"
#include "uLoginUr.h"
#include "uNasPvr.h"
#include "uPvrBackup.h"
#include "uPvrModul.h"
#include "uSestaveniZpravy.h"
#include "uTabSpol.h"
#include "uUrServiceWrapper.h"
#include "uUvod.h"
#include "uVyrobnaEdit.h"

#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The values of a value-input dialog typed in and confirmed.
ScriptedAnswer napsat(const QStringList &texty)
{
    // The list is captured by value because the answer runs only when its dialog opens, after the
    // caller's temporary list is gone.
    return ScriptedAnswer::Do([texty](QDialog &d) {
        // The cast is to a reference, so a dialog of another type arriving out of turn throws
        // std::bad_cast instead of being filled in.
        auto &dialog = dynamic_cast<TfInputValueMX &>(d);
        // Two counters run here: i walks the dialog's items, t the texts. An item that is not a
        // line edit is skipped without using up a text, so with a label at 0 and edits at 1 and 2,
        // two texts land in items 1 and 2. Edits beyond the last text keep what they had.
        for (int i = 0, t = 0; i < dialog.Count() && t < texty.size(); ++i)
            if (auto *edit = qobject_cast<QLineEdit *>(dialog.Item(i)->wc)) edit->setText(texty[t++]);
        dialog.btnOK()->click();
    });
}

// Searches depth first and returns the first entry whose caption matches, so of two equal captions
// the one higher up in menu order wins. An entry that opens a submenu is itself compared before
// its submenu is entered.
QAction *polozka(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        // The ampersand marking the keyboard mnemonic is dropped before comparing. text() returns
        // a copy, so the menu's own caption stays as it is.
        if (a->text().remove(QLatin1Char('&')) == text) return a;
        if (a->menu())
            if (QAction *v = polozka(a->menu(), text)) return v;
    }
    return nullptr;
}

struct ProgramFeatures : ProgramFixture {
    // Looks below the menu bar's headings; the headings themselves are not compared. Hidden
    // entries are found too, so a test that cares about visibility checks it separately. When
    // nothing matches, the failure is recorded and nullptr returned.
    QAction *menu(const char *text)
    {
        for (QAction *a : hlavni->MainMenu1->actions())
            if (a->menu())
                if (QAction *v = polozka(a->menu(), cz(text))) return v;
        ADD_FAILURE() << "no menu item " << text;
        return nullptr;
    }
    // Text of the newest dialog request, or an empty string before the first one. Comparing it
    // also shows that no further dialog came after the expected message.
    QString posledniText() { return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text; }
    // The plants' list on its page; the row with the code is current.
    TfFormUrSezn &vyrobny(const QString &kod = QString())
    {
        auto *sezn = dynamic_cast<TfFormUrSezn *>(hlavni->OpenSezn(4)->Form());
        // Without a code the list keeps whatever row is current, which is enough for inserting a
        // new record.
        if (!kod.isEmpty()) sezn->AdoMd()->Locate(QStringLiteral("Kod"), Variant(kod));
        return *sezn;
    }
};

TEST_F(ProgramFeatures, TheSplashWindowShowsTheStartUpSteps)
{
    TfUvod uvod;
    uvod.show();
    // The start-up is called directly with the splash window here, instead of through spustit(),
    // so that the label can be read afterwards.
    InitAplikace(&uvod);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    const QString text = uvod.label1->text();
    // The label has to hold the start text and both steps at the same time, so a step that
    // overwrote the earlier ones would fail here.
    EXPECT_TRUE(text.contains(StartText())) << text.toStdString();
    EXPECT_TRUE(text.contains(cz("Připojuji se k databázi..."))) << text.toStdString();
    EXPECT_TRUE(text.contains(cz("Otevírám tabulky..."))) << text.toStdString();
}

TEST_F(ProgramFeatures, RecordDataOfAnEditorAsksTheManagerPasswordAndWritesTheChangedValues)
{
    spustit({cz("admin")});
    ulozVyrobnu(cz("01"), voMesicni);
    ulozVyrobnu(cz("02"), voRocni);
    otevritHlavniOkno();
    QString nazev, elektromer;
    // Answers are queued before the action that opens the dialogs and are taken in the order the
    // dialogs appear. The click inside this answer opens the password dialog and the grid while
    // the editor is still being answered, so their answers follow this one in the queue.
    dialogs->push(ScriptedAnswer::Do([&nazev, &elektromer](QDialog &d) {
        auto &editor = dynamic_cast<TfVyrobnaEdit &>(d);
        auto *zaznamData = editor.findChild<QToolButton *>(QStringLiteral("sbZaznamData"));
        ASSERT_NE(zaznamData, nullptr);
        zaznamData->click();
        // Read after click() has returned, when the grid is already confirmed, so these values
        // show that the grid's changes reached the editor's own record.
        nazev = editor.Master()->FieldByName(QStringLiteral("Nazev"))->AsString();
        elektromer = editor.Master()->FieldByName(QStringLiteral("VyrobniCisloElektromeru"))->AsString();
        // Set before leaving because the queue holds no answer to a question about saving; the
        // Shift test below leaves this out and answers that question instead.
        editor.SetPriUzavreniNeukladat(true);
        d.reject();
    }));
    dialogs->push(napsat({cz("pvr")})); // a fresh installation's manager password
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &grid = dynamic_cast<TfInputDBGrid &>(d);
        SaveScreenshot(grid, "ZaznamData");
        // Locate makes the row of the wanted field current, and the Edit and Post that follow
        // change that row alone. If the field is not listed, the assertion leaves this answer
        // before another row is overwritten.
        ASSERT_TRUE(grid.md1.Locate(QStringLiteral("FieldName"), Variant(QStringLiteral("Nazev"))));
        grid.md1.Edit();
        grid.md1.FieldByName(QStringLiteral("Value"))->SetAsString(cz("Malá vodní elektrárna"));
        grid.md1.Post();
        // A name longer than twenty characters is shown whole and written to its field.
        ASSERT_TRUE(grid.md1.Locate(QStringLiteral("FieldName"), Variant(QStringLiteral("VyrobniCisloElektromeru"))));
        grid.md1.Edit();
        grid.md1.FieldByName(QStringLiteral("Value"))->SetAsString(cz("EM-4711"));
        grid.md1.Post();
        grid.btnOK->click();
    }));
    // The whole chain of queued answers runs inside this call, so the checks below see its final
    // result.
    vyrobny(cz("01")).EditRecord(TFormUrEditFlags{faefEditMode});
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(nazev, cz("Malá vodní elektrárna"));
    EXPECT_EQ(elektromer, cz("EM-4711"));
    EXPECT_TRUE(logText().contains(cz("Zaznam data: TVyrobna.Nazev"))) << logText().toStdString();

    // A wrong password: the grid never opens.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        d.findChild<QToolButton *>(QStringLiteral("sbZaznamData"))->click();
        d.reject();
    }));
    dialogs->push(napsat({cz("hadam")}));
    // The third answer closes the refusal. Had the grid opened as well, the refusal would no
    // longer be the last text checked below.
    dialogs->push(ScriptedAnswer::Press(0));
    vyrobny(cz("01")).EditRecord(TFormUrEditFlags());
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(posledniText(), cz("Zadal/a jste neplatné heslo."));
}

TEST_F(ProgramFeatures, ShiftWithTheAdminSwitchTurnsAValidationErrorIntoAWarningAfterTheManagerPassword)
{
    spustit({cz("admin")});
    otevritHlavniOkno();
    // A new plant without its required values, saved with Shift held: after
    // the password the errors are warnings.
    QStringList tlacitka;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        // Shift is simulated by replacing the query the program uses for modifier keys. It stays
        // in force during the save click, including the dialogs that click opens.
        SetModifierKeyQuery([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        // The guard puts the empty query back however this answer is left, even by an exception
        // from the cast below, so Shift does not stay held for later steps or tests.
        const auto bezShiftu = qScopeGuard([] { SetModifierKeyQuery({}); });
        auto &editor = dynamic_cast<TfVyrobnaEdit &>(d);
        // Typed into the name, as its edit does.
        editor.Master()->Edit();
        editor.Master()->FieldByName(QStringLiteral("Nazev"))->SetAsString(cz("Bez distributora"));
        editor.btnSave->click();
        d.reject();
    }));
    dialogs->push(napsat({cz("pvr")}));
    dialogs->push(ScriptedAnswer::Do([&tlacitka](QDialog &d) {
        // findChildren also returns hidden buttons, so only visible ones are collected. An OK
        // button among them shows that the message can be accepted as a warning; rejecting it
        // leaves the record unsaved, which brings up the question answered next.
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->isVisible()) tlacitka << b->text();
        d.reject();
    }));
    dialogs->push(ScriptedAnswer::Press(1)); // the editor left unsaved: "Uložit záznam?" Ne
    vyrobny().InsertRecord(-1, false);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_TRUE(tlacitka.contains(cz("OK"))) << tlacitka.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(logText().contains(cz("změnil chybu kontroly na upozornění"))) << logText().toStdString();
}

// A fresh installation: "Admin" → "Uživatelé" opens with the default manager
// password, the dialog pointing out that it is still the default one; a
// wrong password is refused. Once the manager sets his own password there,
// the note is gone and the default no longer opens the list.
TEST_F(ProgramFeatures, AFreshInstallationReachesTheUsersListWithTheDefaultManagerPasswordUntilItIsChanged)
{
    spustit({cz("admin")});
    otevritHlavniOkno();
    // menu() finds hidden entries as well, so the visibility of the Admin menu needs its own
    // check.
    ASSERT_TRUE(hlavni->Admin1->menuAction()->isVisible());
    QAction *uzivatele = menu("Uživatelé");
    ASSERT_NE(uzivatele, nullptr);
    const QString poznamka = cz("Je stále nastaveno výchozí manažerské heslo.");
    // The password dialog's texts, then the password typed and confirmed.
    QStringList napisy;
    // Builds one answer to the password dialog. It first replaces napisy with the labels of the
    // dialog being answered, so the checks after each attempt see the latest password dialog and
    // not an earlier one.
    const auto heslo = [&napisy](const QString &text, const char *snimek = nullptr) {
        return ScriptedAnswer::Do([&napisy, text, snimek](QDialog &d) {
            napisy.clear();
            for (const QLabel *l : d.findChildren<QLabel *>()) napisy << l->text();
            if (snimek) SaveScreenshot(d, snimek);
            // The action of a napsat answer is run directly on the open dialog instead of being
            // queued, so reading the labels and typing count as a single answer.
            napsat({text}).action(d);
        });
    };
    // Set when the list's answer runs and lowered by nothing in that answer, so it has to be reset
    // by hand before an attempt that must not reach the list.
    bool seznam = false;
    const auto vSeznamu = [&seznam](const std::function<void(TfCisUziv &)> &prace) {
        return ScriptedAnswer::Do([&seznam, prace](QDialog &d) {
            seznam = true;
            prace(dynamic_cast<TfCisUziv &>(d));
            d.close();
        });
    };

    // A wrong password: the Part's refusal, no list.
    dialogs->push(heslo(cz("abc")));
    dialogs->push(ScriptedAnswer::Press(0));
    uzivatele->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(posledniText(), cz("Zadal/a jste neplatné heslo."));
    EXPECT_FALSE(seznam);
    EXPECT_TRUE(napisy.join(QLatin1Char('|')).contains(poznamka)) << napisy.join(QLatin1Char('|')).toStdString();

    // The default password reaches the list; the note never shows the password.
    dialogs->push(heslo(cz("pvr"), "mngr_heslo_vychozi"));
    dialogs->push(vSeznamu([&](TfCisUziv &s) {
        EXPECT_TRUE(s.DataSetCis()->Locate(QStringLiteral("Zkratka"), Variant(cz("adm")), loCaseInsensitive));
        // These two answers are pushed while the list's own answer is running, just before the
        // action that needs them. The new password is given twice because napsat fills two edits
        // of the same dialog.
        dialogs->push(napsat({cz("Nove-heslo1"), cz("Nove-heslo1")}));
        dialogs->push(ScriptedAnswer::Press(0)); // "Manažerské heslo bylo změněno."
        s.actMngrHeslo->trigger();
    }));
    uzivatele->trigger();
    // This also covers the two answers pushed from within the list, so the change of password is
    // known to have gone through its dialogs.
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_TRUE(seznam);
    EXPECT_EQ(posledniText(), cz("Manažerské heslo bylo změněno."));
    EXPECT_TRUE(napisy.join(QLatin1Char('|')).contains(poznamka));
    for (const QString &n : napisy) EXPECT_FALSE(n.contains(cz("pvr"))) << n.toStdString();

    // The manager's own password: no note, and the default is refused.
    seznam = false;
    dialogs->push(heslo(cz("pvr")));
    dialogs->push(ScriptedAnswer::Press(0));
    uzivatele->trigger();
    EXPECT_EQ(posledniText(), cz("Zadal/a jste neplatné heslo."));
    EXPECT_FALSE(seznam);
    EXPECT_FALSE(napisy.join(QLatin1Char('|')).contains(poznamka)) << napisy.join(QLatin1Char('|')).toStdString();
    dialogs->push(heslo(cz("Nove-heslo1")));
    // No work is done in the list; reaching it is the proof that the new password is accepted.
    dialogs->push(vSeznamu([](TfCisUziv &) {}));
    uzivatele->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_TRUE(seznam);
}

TEST_F(ProgramFeatures, ScrollLockInANewRecordLetsAnotherUserLogInAndTakeTheRecord)
{
    spustit();
    // The row stores a salted hash, while the login answer below types the same password in plain
    // text, so the login goes through the real comparison.
    ExecSQL(QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                           "VALUES (0, 0, 'Jana Nováková', 'jana', '%1', '', False)")
                .arg(MakeSaltedHashSHA1(cz("heslo"), 4)),
            &TabSpolUr()->dbServer);
    // The user was inserted by SQL, past this dataset, so it is closed and opened again to pick up
    // the new row before the login dialog looks for it.
    TabSpolUr()->mdUziv->SetActive(false);
    TabSpolUr()->mdUziv->SetActive(true);
    otevritHlavniOkno();
    QString kodUziv;
    dialogs->push(ScriptedAnswer::Do([&kodUziv](QDialog &d) {
        auto &editor = dynamic_cast<TfVyrobnaEdit &>(d);
        QKeyEvent scrollLock(QEvent::KeyPress, Qt::Key_ScrollLock, Qt::NoModifier);
        // sendEvent delivers the key straight to the editor, whatever has the focus, and returns
        // only after it is handled. The login dialog is therefore opened and answered within this
        // line, and the user code read next is already the new one.
        QApplication::sendEvent(&editor, &scrollLock);
        kodUziv = editor.Master()->FieldByName(QStringLiteral("KodUziv"))->AsString();
        editor.SetPriUzavreniNeukladat(true);
        d.reject();
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &login = dynamic_cast<TfLoginUr &>(d);
        SaveScreenshot(login, "PrihlaseniUzivatele");
        ASSERT_TRUE(login.VyberUzivatele(cz("jana")));
        login.DBEEHeslo->setText(cz("heslo"));
        login.OKClick();
    }));
    vyrobny().InsertRecord(-1, false);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // The change of user has to show in two places: the program's current user and the code
    // written in the new record.
    EXPECT_EQ(UrServiceWrapper()->KodUziv(), cz("jana"));
    EXPECT_EQ(kodUziv, cz("jana"));
    // Request 0 is the editor and request 1 the login opened from it.
    EXPECT_EQ(dialogs->requests()[1].title, cz("Přihlášení jiného uživatele"));
}

TEST_F(ProgramFeatures, TheExceptionDialogSendsTheReportThroughTheProductsReportForm)
{
    spustit();
    otevritHlavniOkno();
    TInputChybaZprava zprava;
    QString podrobnosti;
    dialogs->push(ScriptedAnswer::Do([&podrobnosti](QDialog &d) {
        auto &dialog = dynamic_cast<TfExceptDlgMX &>(d);
        dialog.SetDetailsVisible(true);
        SaveScreenshot(dialog, "VyjimkaPodrobnosti");
        podrobnosti = dialog.ReportAsText();
        // Opens the report form on top of this dialog, so the next answer runs before this click
        // returns. The details are read before it.
        dialog.SendBtn->click();
    }));
    dialogs->push(ScriptedAnswer::Do([&zprava](QDialog &d) {
        auto &form = dynamic_cast<TfInputChybaPvr &>(d);
        SaveScreenshot(form, "HlaseniChyby");
        // The message is composed and kept for the checks, then the form is cancelled, so the test
        // does not send it.
        zprava = form.SestavZpravu();
        form.BtnZrusit->click();
    }));
    dialogs->push(ScriptedAnswer::Esc()); // the dialog is shown again, the report not sent
    // RunGuarded has to catch the exception and show the dialog itself; one that escaped would end
    // the test.
    RunGuarded([] { throw Exception(cz("Neplatný ukazatel")); });
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(zprava.Prijemce, PvrNastaveni().EmailChyby);
    EXPECT_EQ(zprava.Predmet, cz("Zaslání chybového hlášení Pelvar"));
    EXPECT_TRUE(zprava.Telo.contains(cz("Neplatný ukazatel"))) << zprava.Telo.toStdString();
    EXPECT_TRUE(zprava.Telo.contains(cz("Pelvar Verze: "))) << zprava.Telo.toStdString();
    // The stack names the program's functions, the test's own among them.
    EXPECT_TRUE(podrobnosti.contains(QStringLiteral("ProgramFeatures_TheExceptionDialogSends"))) << podrobnosti.toStdString();
    // Google Test names a test's class after the suite and the test joined by an underscore, so
    // the searched text is the beginning of the class whose body throws. Renaming the test means
    // changing both checks.
    EXPECT_TRUE(zprava.Telo.contains(QStringLiteral("ProgramFeatures_TheExceptionDialogSends"))) << zprava.Telo.toStdString();
}

TEST_F(ProgramFeatures, TheProductsBackupFormOffersFoldersOnlyAndPointsANewerBackupToTheUpdate)
{
    spustit();
    otevritHlavniOkno();
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = dynamic_cast<TfPvrBackup &>(d);
        SaveScreenshot(form, "ZalohaDat");
        // No room is left where the hidden choices were.
        EXPECT_LE(form.height(), form.sizeHint().height());
        // isVisibleTo asks whether a widget would show once the form does, so the result tells
        // which choices the form itself hides, not whether the form is on the screen.
        for (QWidget *w : std::initializer_list<QWidget *>{form.labDatabaze, form.cbDB, form.rbEmail, form.rbUloziste})
            EXPECT_FALSE(w->isVisibleTo(&form)) << w->objectName().toStdString();
        EXPECT_TRUE(form.rbDir->isVisibleTo(&form));
        EXPECT_TRUE(form.rbDirRemovableDisk->isVisibleTo(&form));
        form.reject();
    }));
    menu("Záloha dat na disk")->trigger();

    // A backup of a database newer than the program.
    QTemporaryDir slozka;
    const QString archiv = slozka.filePath(QStringLiteral("Pvr_01_0001.mdb.zip"));
    // Only creates an empty archive. What the form learns of the backup has to come from the .info
    // file beside it, where the database version 99 stands for one newer than the program's.
    QFile(archiv).open(QIODevice::WriteOnly);
    QFile info(archiv + QStringLiteral(".info"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("Date=010120241200\r\nDatum zálohy=1.1.2024 12:00:00\r\nNázev databáze=Pelvar\r\n"
               "Původní uložení=/tmp/\r\nVerze databáze=99\r\n");
    // Closing writes the buffered text to the disk before the form reads the folder.
    info.close();
    dialogs->push(ScriptedAnswer::Do([&slozka](QDialog &d) {
        auto &form = dynamic_cast<TfPvrBackup &>(d);
        EXPECT_FALSE(form.Label1->isVisibleTo(&form));
        EXPECT_FALSE(form.cbDBRestore->isVisibleTo(&form));
        form.editDirRestore->setText(slozka.path() + QLatin1Char('/'));
        SaveScreenshot(form, "ObnovaZalohy");
        EXPECT_LE(form.height(), form.sizeHint().height());
        form.btnOK->click();
        form.reject();
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    menu("Obnova zálohy dat")->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_TRUE(posledniText().endsWith(cz("Aktualizaci proveďte v menu/systém/aktualizace programu"))) << otazky();
}

TEST_F(ProgramFeatures, EnterConfirmsTheManagerPasswordAndTheUsersOpen)
{
    spustit({cz("admin")});
    // Replaces the default password before the menu is used, so the text typed below can only
    // match the one set here.
    TabSpol()->NastavMngrHeslo(cz("tajne"));
    otevritHlavniOkno();
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &dialog = dynamic_cast<TfInputValueMX &>(d);
        EXPECT_EQ(dialog.windowTitle(), cz("Kontrola přístupu"));
        auto *heslo = qobject_cast<QLineEdit *>(dialog.Item(0)->wc);
        ASSERT_NE(heslo, nullptr);
        heslo->setFocus();
        QTest::keyClicks(heslo, cz("tajne"));
        // Return is pressed in the edit instead of clicking OK, as napsat does, because the key
        // itself is under test. The users' list arriving as the next dialog proves that it
        // confirmed the password.
        QTest::keyClick(heslo, Qt::Key_Return);
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        EXPECT_NE(dynamic_cast<TfCisUziv *>(&d), nullptr);
        d.reject();
    }));
    menu("Uživatelé")->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

TEST_F(ProgramFeatures, TheAdministratorMenuTestsThePlantRecordAndCtrlANamesTheActiveControl)
{
    spustit({cz("admin")});
    TfHlavniPvr &okno = otevritHlavniOkno();
    dialogs->push(ScriptedAnswer::Press(0));
    okno.mAdminSelfTest->trigger();
    EXPECT_EQ(posledniText(), cz("Self test výrobny proběhl bez chyby."));

    okno.activateWindow();
    okno.jvStrom->setFocus();
    // Lets the pending activation and focus events through, so that the tree is the active control
    // when the key arrives.
    QApplication::processEvents();
    dialogs->push(ScriptedAnswer::Press(0));
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(okno.jvStrom, &ctrlA);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // The message box shows the two lines however it breaks them.
    const QStringList radky = posledniText().split(QRegularExpression(QStringLiteral("\r?\n")));
    // Comparing the whole list also fixes the number of lines: an extra or missing line fails just
    // as a wrong name does.
    EXPECT_EQ(radky, (QStringList{cz("Aktivní prvek: fHlavniPvr.") + okno.jvStrom->objectName(),
                                  cz("Aktivní class formuláře: TfHlavniPvr")}));
}

TEST_F(ProgramFeatures, APlaceholderOfAMessageIsAskedFromTheUser)
{
    spustit();
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
    // Both placeholders are asked in one dialog, in the order they stand in the text: the first
    // edit gives #JMENO#, the second #MESIC#.
    dialogs->push(napsat({cz("Jana"), cz("březen")}));
    EXPECT_EQ(SestavitZpravu(*vyrobna, cz("Dobrý den, #JMENO#, fakturu za #MESIC# posíláme."), {}),
              cz("Dobrý den, Jana, fakturu za březen posíláme."));
    EXPECT_EQ(dialogs->requests().last().title, cz("Zadejte hodnoty parametrů zprávy"));
    dialogs->push(ScriptedAnswer::Esc());
    // Leaving the dialog with Esc has to end in EAbort, so the caller gets no message with an
    // unfilled placeholder.
    EXPECT_THROW(SestavitZpravu(*vyrobna, cz("#JMENO#"), {}), EAbort);
}

} // namespace
