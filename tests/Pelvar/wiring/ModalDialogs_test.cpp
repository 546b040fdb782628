// Dialogs as the started program runs them: QDialog::exec() with its own
// event loop, answered from timers by clicks and keys that go through the
// window system as a user's do. Afterwards the main window must still take a
// click and a key: a modal state left behind would swallow them.

#include "AdoUtilsMXUdrzba.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "KilledChild.h"
#include "ProgramFixture.h"
#include "Screenshot.h"
#include "SmallDisk.h"

#include "AdoDbMX.h"
#include "DataSet.h"
#include "ExceptionBoundary.h"
#include "uStartPvr.h"
#include "ZipUtilsMX.h"
#include "LocalMaintenance.h"
#include "Field.h"
#include "HostedSezn.h"
#include "SignalGuard.h"
#include "UndeliveredEmail.h"
#include "uExceptDlgMX.h"
#include "uDBNavigatorMX.h"
#include "uFormUrSezn.h"
#include "uInputChyba.h"
#include "uPvrBackup.h"
#include "uPvrModul.h"
#include "uTabSpolUr.h"
#include "uUrBackup.h"
#include "uUrVyrobce.h"
#include "uUvod.h"
#include "uVyrobnaEdit.h"
#include "EvidencePvr.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace {

// A click on the middle of the control, delivered to its window as the
// window system delivers one (a window blocked by a modal one ignores it).
void klik(QWidget &w, QPoint misto = {})
{
    QWidget *okno = w.window();
    ASSERT_NE(okno->windowHandle(), nullptr);
    if (misto.isNull()) misto = w.rect().center();
    QTest::mouseClick(okno->windowHandle(), Qt::LeftButton, {}, w.mapTo(okno, misto));
}

void klavesa(QWidget &okno, Qt::Key key)
{
    ASSERT_NE(okno.window()->windowHandle(), nullptr);
    QTest::keyClick(okno.window()->windowHandle(), key);
}

bool neodeslano(QWidget &w)
{
    return dynamic_cast<TfUndeliveredEmail *>(&w) != nullptr;
}

QAbstractButton *tlacitko(QWidget &w, const QString &text)
{
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
}

// A message box whose text holds `zacatek`, with its "OK".
std::function<bool(QWidget &)> zprava(const QString &zacatek)
{
    return [zacatek](QWidget &w) {
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->text().contains(zacatek)) return tlacitko(w, QStringLiteral("OK")) != nullptr;
        return false;
    };
}

// The texts of a message box, a line each.
QString textyZpravy(QWidget &w)
{
    QString t;
    for (QLabel *l : w.findChildren<QLabel *>()) t += l->text() + QLatin1Char('\n');
    return t;
}

// The user at the screen: each step waits for the modal window it expects
// and then acts on it. It keeps looking from fresh timers, so a step whose
// click opens a window of its own loop is answered in that loop. A window
// that never comes is reported, and whatever is modal then is closed so the
// test ends.
class Uzivatel : public QObject {
public:
    struct Krok {
        const char *popis;
        std::function<bool(QWidget &)> pripraven; // the modal window is the one this step expects
        std::function<void(QWidget &)> akce;
    };
    void potom(Krok k) { m_kroky.push_back(std::move(k)); }
    void zacit()
    {
        m_hodiny.start();
        naplanovat();
    }
    bool hotovo() const { return m_kroky.empty(); }
    QStringList chyby;

private:
    void naplanovat()
    {
        QTimer::singleShot(20, this, [this] { podivatSe(); });
    }
    void podivatSe()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (m_kroky.empty()) return;
        naplanovat();
        if (m_hodiny.elapsed() > 30000) {
            chyby << QString::fromUtf8(m_kroky.front().popis) + QStringLiteral(": no such window came");
            m_kroky.clear();
            if (w) w->close();
            return;
        }
        if (!w || !w->isVisible() || !m_kroky.front().pripraven(*w)) return;
        const Krok k = std::move(m_kroky.front());
        m_kroky.pop_front();
        k.akce(*w);
    }
    std::deque<Krok> m_kroky;
    QElapsedTimer m_hodiny;
};

struct ModalniDialogy : ProgramFixture {
    Uzivatel uzivatel;
    std::unique_ptr<DialogService> skriptovane;

    // The program's own dialog service from here on: QDialog::exec().
    void skutecneDialogy() { skriptovane = SetDialogService(nullptr); }
    void TearDown() override
    {
        if (skriptovane) SetDialogService(std::move(skriptovane));
        ProgramFixture::TearDown();
    }

    // The main window takes a key (the evidence tree moves down a row) and
    // a click (on a register, which opens its list).
    void oknoPrijimaKlikAKlavesu(TfHlavniPvr &okno)
    {
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        QTreeWidget *strom = okno.jvStrom;
        strom->expandAll();
        strom->setCurrentItem(strom->topLevelItem(0));
        strom->setFocus();
        QTreeWidgetItem *predtim = strom->currentItem();
        klavesa(okno, Qt::Key_Down);
        EXPECT_NE(strom->currentItem(), predtim) << "the main window took no key";

        QTreeWidgetItem *evidence = nullptr;
        for (QTreeWidgetItemIterator it(strom); *it && !evidence; ++it)
            if ((*it)->parent() && *it != strom->currentItem()) evidence = *it;
        ASSERT_NE(evidence, nullptr);
        strom->scrollToItem(evidence);
        klik(*strom->viewport(), strom->visualItemRect(evidence).center());
        EXPECT_EQ(strom->currentItem(), evidence) << "the main window took no click";
        EXPECT_NE(okno.AktivniSeznam(), nullptr) << "the click opened no list";
    }
};

TEST_F(ModalniDialogy, AnErrorInAMenuHandlerShowsTheErrorDialogWhichComesBackAfterTheReportForm)
{
    spustit({QStringLiteral("admin")});
    TfHlavniPvr &okno = otevritHlavniOkno();
    // The error reaches the boundary through the handler's guard, never
    // through Qt's signal delivery.
    QStringList zachyceno;
    signalGuard->handleException = [&zachyceno](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &ex) {
            zachyceno << ex.message();
        } catch (...) {
        }
        HandleBoundaryException(e);
    };
    // No mail program takes the message.
    controls->openUrl = [](const QUrl &) { return false; };
    controls->runMailClient = [](const QStringList &) { return false; };
    skutecneDialogy();

    const auto chybovyDialog = [](QWidget &w) {
        auto *d = dynamic_cast<TfExceptDlgMX *>(&w);
        return d && d->SendBtn->isEnabled(); // once its details are built
    };
    const auto hlaseni = [](QWidget &w) { return dynamic_cast<TfInputChyba *>(&w) != nullptr; };
    QString text;
    int zobrazeni = 0;
    uzivatel.potom({"the error dialog", chybovyDialog, [&](QWidget &w) {
                        auto &d = dynamic_cast<TfExceptDlgMX &>(w);
                        text = d.TextLabel->toPlainText();
                        ++zobrazeni;
                        klik(*d.SendBtn);
                    }});
    uzivatel.potom({"the report form", hlaseni, [](QWidget &w) {
                        SaveScreenshot(w, "HlaseniChybyModalne");
                        klik(*dynamic_cast<TfInputChyba &>(w).BtnZrusit);
                    }});
    // "Storno": the error dialog is back, modal. Sent again, with "OK" this
    // time, but no mail program takes it: the user is told so, with the
    // address, and the report form stays with what was typed; its Storno
    // brings the error dialog back again.
    uzivatel.potom({"the error dialog again", chybovyDialog, [&](QWidget &w) {
                        auto &d = dynamic_cast<TfExceptDlgMX &>(w);
                        ++zobrazeni;
                        EXPECT_TRUE(d.isModal() || d.testAttribute(Qt::WA_ShowModal));
                        SaveScreenshot(d, "VyjimkaZnovu");
                        klik(*d.SendBtn);
                    }});
    QPointer<QWidget> formular;
    uzivatel.potom({"the report form again", hlaseni, [&](QWidget &w) {
                        auto &f = dynamic_cast<TfInputChyba &>(w);
                        formular = &f;
                        QTest::keyClicks(f.MEChyba, QStringLiteral("Stalo se to pri ulozeni."));
                        klik(*f.BtnOK);
                    }});
    QString adresa;
    uzivatel.potom({"the message that no mail client took it", neodeslano, [&](QWidget &w) {
                        auto &n = dynamic_cast<TfUndeliveredEmail &>(w);
                        adresa = n.editKomu->text();
                        EXPECT_TRUE(n.memoText->toPlainText().startsWith(QStringLiteral("Stalo se to pri ulozeni.")));
                        klik(*n.btnZavrit);
                    }});
    uzivatel.potom({"the report form still open", [&](QWidget &w) { return &w == formular.data(); }, [](QWidget &w) {
                        auto &f = dynamic_cast<TfInputChyba &>(w);
                        EXPECT_EQ(f.MEChyba->toPlainText(), QStringLiteral("Stalo se to pri ulozeni."));
                        klik(*f.BtnZrusit);
                    }});
    uzivatel.potom({"the error dialog a third time", chybovyDialog, [&](QWidget &w) {
                        ++zobrazeni;
                        klavesa(w, Qt::Key_Return); // its default button, "OK"
                    }});
    uzivatel.zacit();
    okno.mAdminException->trigger();

    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_EQ(zachyceno, QStringList{QStringLiteral("Test")});
    EXPECT_EQ(text, QStringLiteral("Test."));
    EXPECT_EQ(zobrazeni, 3);
    EXPECT_EQ(adresa, UrVyrobce().EmailChyby);
    EXPECT_TRUE(formular.isNull());
    EXPECT_EQ(TfExceptDlgMX::Current(), nullptr);
    SetDialogService(std::move(skriptovane));
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

TEST_F(ModalniDialogy, TheQuestionAtClosingIsAnsweredStornoAndTheProgramGoesOn)
{
    spustit();
    TfHlavniPvr &okno = otevritHlavniOkno();
    skutecneDialogy();
    QString otazka;
    uzivatel.potom({"the question whether to end", [](QWidget &w) { return tlacitko(w, cz("Storno")) != nullptr; },
                    [&otazka](QWidget &w) {
                        for (QLabel *l : w.findChildren<QLabel *>()) otazka += l->text();
                        SaveScreenshot(w, "UkoncitProgramModalne");
                        klik(*tlacitko(w, cz("Storno")));
                    }});
    uzivatel.zacit();
    okno.windowHandle()->close(); // as the window manager's close button

    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_TRUE(otazka.contains(cz("Ukončit program ?"))) << otazka.toStdString();
    EXPECT_TRUE(okno.isVisible());
    EXPECT_EQ(ukonceni, 0);
    SetDialogService(std::move(skriptovane));
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// A new installation ends with "Ukončit se zálohou": the backup folder of
// the settings is made, the archive holds the database, which passes the
// full check, and neither the log nor the next start knows of an error.
TEST_F(ModalniDialogy, TheExitWithBackupOnANewInstallationLeavesASoundArchive)
{
    // An error an earlier case logged in this process would add the offer to send the log.
    ResetErrorLogged();
    spustit();
    TfHlavniPvr &okno = otevritHlavniOkno();
    ASSERT_FALSE(QFileInfo::exists(root + QStringLiteral("Zaloha")));
    skutecneDialogy();
    uzivatel.potom({"the question whether to end",
                    [](QWidget &w) { return tlacitko(w, cz("Ukončit se zálohou")) != nullptr; },
                    [](QWidget &w) { klik(*tlacitko(w, cz("Ukončit se zálohou"))); }});
    uzivatel.zacit();
    okno.windowHandle()->close();
    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    SetDialogService(std::move(skriptovane));
    UkonciAplikaci(); // as main() does once the window has closed

    const QString archiv = root + QStringLiteral("Zaloha/Pvr_01_0001.mdb.zip");
    ASSERT_TRUE(QFileInfo(archiv).isFile()) << QDir(root + QStringLiteral("Zaloha")).entryList().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(archiv + QStringLiteral(".info")).isFile());
    QTemporaryDir rozbaleno;
    QStringList soubory;
    ASSERT_TRUE(UnZipFiles(archiv, rozbaleno.path(), soubory));
    EXPECT_TRUE(soubory.contains(QStringLiteral("Pvr_01_0001.mdb"))) << soubory.join(' ').toStdString();
    EXPECT_TRUE(LocalDatabaseSoundAsItStands(rozbaleno.filePath(QStringLiteral("Pvr_01_0001.mdb"))));
    const QString log = logText();
    EXPECT_TRUE(log.contains(cz("Ukončení se zálohou: ") + archiv)) << log.toStdString();
    EXPECT_FALSE(log.contains(cz("vrátilo chybu"))) << log.toStdString();
    // Made at the question, tested whole; the end found the database as it was and made none again.
    EXPECT_EQ(log.count(cz("Ukončení se zálohou: ")), 1) << log.toStdString();

    spustit();
    for (const DialogRequest &r : dialogs->requests())
        EXPECT_FALSE(r.text.contains(cz("Při posledním ukončení programu se zálohou"))) << r.text.toStdString();
}

namespace {

QAction *polozkaMenu(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text().remove(QLatin1Char('&')) == text) return a;
        if (a->menu())
            if (QAction *v = polozkaMenu(a->menu(), text)) return v;
    }
    return nullptr;
}

// The files of a folder with their bytes.
QMap<QString, QByteArray> souboryZalohy(const QString &dir)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) out[name] = FileBytes(dir + name);
    return out;
}

} // namespace

// A backup folder on a small disk with a good last backup and too little
// room for the new one, through the program's windows as a user meets
// them: "Zálohuj" in Systém → Záloha dat → Záloha dat na disk shows why
// instead of the success, the exit with the backup says why before the
// end ("Zpět" stays, "Ukončit bez zálohy" ends), the last backup stays byte
// for byte, and neither the log nor the next start claims a backup.
TEST_F(ModalniDialogy, ABackupThatDoesNotFitIsToldInsteadOfSuccessAndBeforeTheEnd)
{
    ResetErrorLogged();
    spustit();
    TfHlavniPvr &okno = otevritHlavniOkno();
    // The room the last backup takes, to size the small disk to it.
    const QString mereni = root + QStringLiteral("mereni/");
    ASSERT_TRUE(QDir().mkpath(mereni));
    TfUrBackup::Backup(1, aplPelvar, QString(), true, PvrCisloVerDB, true, mereni);
    qint64 stranky = 0;
    for (const QString &name : QDir(mereni).entryList(QDir::Files))
        stranky += (QFileInfo(mereni + name).size() + 4095) / 4096 * 4096;
    SmallDisk disk(stranky + 8 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    MemTable &apl = *TabSpolUr()->mdParSys_Apl;
    apl.Edit();
    apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(disk.path());
    apl.Post();
    TfUrBackup::Backup(1, aplPelvar, QString(), true, PvrCisloVerDB, true, disk.path());
    const auto posledni = souboryZalohy(disk.path());
    ASSERT_TRUE(posledni.contains(QStringLiteral("Pvr_01_0001.mdb.zip")));
    // Written since: letters that do not compress much make the new backup larger than the room left.
    QString text;
    QRandomGenerator nahoda(5);
    for (int i = 0; i < 64 * 1024; ++i) text += QLatin1Char(char('a' + nahoda.bounded(26)));
    exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (99, 'T', '%1')").arg(text));

    QAction *zalohaDat = nullptr;
    for (QAction *a : okno.MainMenu1->actions())
        if (a->menu() && !zalohaDat) zalohaDat = polozkaMenu(a->menu(), cz("Záloha dat na disk"));
    ASSERT_NE(zalohaDat, nullptr);
    skutecneDialogy();
    const auto formular = [](QWidget &w) { return dynamic_cast<TfPvrBackup *>(&w) != nullptr; };
    QString chyba;
    uzivatel.potom({"the backup form", formular, [&disk](QWidget &w) {
                        auto &f = dynamic_cast<TfPvrBackup &>(w);
                        f.editDir->setText(disk.path());
                        f.chbPrepsatZalohu->setChecked(true);
                        klik(*f.btnOK);
                    }});
    uzivatel.potom({"the message why", zprava(cz("Zálohu nelze uložit do adresáře")), [&chyba](QWidget &w) {
                        chyba = textyZpravy(w);
                        SaveScreenshot(w, "ZalohaSeNevesla");
                        klik(*tlacitko(w, QStringLiteral("OK")));
                    }});
    uzivatel.potom({"the backup form again", formular,
                    [](QWidget &w) { klik(*dynamic_cast<TfPvrBackup &>(w).btnZavrit); }});
    uzivatel.zacit();
    zalohaDat->trigger();
    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_TRUE(chyba.contains(disk.path())) << chyba.toStdString();
    EXPECT_TRUE(chyba.contains(cz("Na disku není dost místa: záloha potřebuje "))) << chyba.toStdString();
    EXPECT_TRUE(chyba.contains(cz("Poslední záloha zůstala beze změny."))) << chyba.toStdString();
    EXPECT_FALSE(chyba.contains(cz("úspěšně"))) << chyba.toStdString();
    EXPECT_EQ(souboryZalohy(disk.path()), posledni);

    QStringList varovani;
    for (const char *odpoved : {"Zpět", "Ukončit bez zálohy"}) {
        uzivatel.potom({"the question whether to end",
                        [](QWidget &w) { return tlacitko(w, cz("Ukončit se zálohou")) != nullptr; },
                        [](QWidget &w) { klik(*tlacitko(w, cz("Ukončit se zálohou"))); }});
        uzivatel.potom({"the warning before the end", [](QWidget &w) { return tlacitko(w, cz("Zpět")) != nullptr; },
                        [&varovani, odpoved](QWidget &w) {
                            varovani << textyZpravy(w);
                            SaveScreenshot(w, "UkonceniZalohaSeNevesla");
                            klik(*tlacitko(w, cz(odpoved)));
                        }});
        uzivatel.zacit();
        okno.windowHandle()->close();
        EXPECT_TRUE(uzivatel.hotovo());
        EXPECT_EQ(uzivatel.chyby, QStringList());
        EXPECT_EQ(okno.isVisible(), QByteArray(odpoved) == QByteArray("Zpět")) << odpoved;
    }
    SetDialogService(std::move(skriptovane));
    UkonciAplikaci();
    ASSERT_EQ(varovani.size(), 2);
    for (const QString &t : varovani) {
        EXPECT_TRUE(t.contains(cz("Zálohu nelze provést."))) << t.toStdString();
        EXPECT_TRUE(t.contains(disk.path())) << t.toStdString();
        EXPECT_TRUE(t.contains(cz("Na disku není dost místa: záloha potřebuje "))) << t.toStdString();
    }
    EXPECT_EQ(souboryZalohy(disk.path()), posledni);
    const QString log = logText();
    EXPECT_FALSE(log.contains(cz("Ukončení se zálohou: "))) << log.toStdString();

    spustit();
    for (const DialogRequest &r : dialogs->requests())
        EXPECT_FALSE(r.text.contains(cz("Při posledním ukončení programu se zálohou"))) << r.text.toStdString();
}

// A backup folder of the settings that is gone (below a mount point with
// nothing mounted), one with a drive letter and a relative one: the exit
// with the backup tells the folder before the end and makes nothing there.
TEST_F(ModalniDialogy, TheExitWithBackupIntoAFolderThatIsGoneSaysSoAndMakesNothing)
{
    ResetErrorLogged();
    spustit();
    TfHlavniPvr &okno = otevritHlavniOkno();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("mnt/usb")));
    QTemporaryDir pracovni;
    const QString puvodni = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pracovni.path()));
    const auto zpet = qScopeGuard([&puvodni] { QDir::setCurrent(puvodni); });
    const QString slozky[] = {root + QStringLiteral("mnt/usb/Zaloha/"), QStringLiteral("C:\\Pelvar\\Zaloha\\"),
                              QStringLiteral("Zaloha")};
    skutecneDialogy();
    for (const QString &slozka : slozky) {
        SCOPED_TRACE(slozka.toStdString());
        MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        apl.Edit();
        apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(slozka);
        apl.Post();
        const bool posledni = &slozka == &slozky[2];
        QString varovani;
        uzivatel.potom({"the question whether to end",
                        [](QWidget &w) { return tlacitko(w, cz("Ukončit se zálohou")) != nullptr; },
                        [](QWidget &w) { klik(*tlacitko(w, cz("Ukončit se zálohou"))); }});
        uzivatel.potom({"the warning before the end", [](QWidget &w) { return tlacitko(w, cz("Zpět")) != nullptr; },
                        [&varovani, posledni](QWidget &w) {
                            varovani = textyZpravy(w);
                            klik(*tlacitko(w, posledni ? cz("Ukončit bez zálohy") : cz("Zpět")));
                        }});
        uzivatel.zacit();
        okno.windowHandle()->close();
        EXPECT_TRUE(uzivatel.hotovo());
        EXPECT_EQ(uzivatel.chyby, QStringList());
        EXPECT_TRUE(varovani.contains(cz("Cílový adresář neexistuje: ") + slozka)) << varovani.toStdString();
        EXPECT_TRUE(varovani.contains(cz("Opravte v systémovém nastavení."))) << varovani.toStdString();
        EXPECT_EQ(okno.isVisible(), !posledni);
    }
    SetDialogService(std::move(skriptovane));
    UkonciAplikaci();
    EXPECT_EQ(QDir(root + QStringLiteral("mnt/usb")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(pracovni.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(logText().contains(cz("Ukončení se zálohou: ")));
}

// "Odeslat dotaz" without a mail client: the question typed is kept. The
// window that says so copies it and saves it into a file chosen in the
// file dialog, and the form stays open with the text until Storno.
TEST_F(ModalniDialogy, AQuestionNoMailClientTakesIsCopiedSavedAndStaysInTheForm)
{
    spustit();
    TfHlavniPvr &okno = otevritHlavniOkno();
    controls->openUrl = [](const QUrl &) { return false; };
    controls->runMailClient = [](const QStringList &) { return false; };
    skutecneDialogy();
    QTemporaryDir slozka;
    const QString soubor = slozka.filePath(QStringLiteral("dotaz.txt"));
    const QString otazka = QStringLiteral("Jak zadat odecet elektromeru?");
    QPointer<QWidget> formular;
    QString schranka, stav;
    uzivatel.potom({"the question form", [](QWidget &w) { return dynamic_cast<TfInputChyba *>(&w) != nullptr; },
                    [&](QWidget &w) {
                        auto &f = dynamic_cast<TfInputChyba &>(w);
                        formular = &f;
                        QTest::keyClicks(f.MEChyba, otazka);
                        klik(*f.BtnOK);
                    }});
    uzivatel.potom({"the message that no mail client took it", neodeslano, [&](QWidget &w) {
                        auto &n = dynamic_cast<TfUndeliveredEmail &>(w);
                        SaveScreenshot(n, "DotazNeodeslan");
                        klik(*n.btnKopirovat);
                        schranka = QGuiApplication::clipboard()->text();
                        klik(*n.btnUlozit);
                    }});
    uzivatel.potom({"the file dialog", [](QWidget &w) { return dynamic_cast<QFileDialog *>(&w) != nullptr; },
                    [&](QWidget &w) {
                        auto *jmeno = w.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                        ASSERT_NE(jmeno, nullptr);
                        jmeno->setFocus();
                        jmeno->setText(soubor);
                        klavesa(w, Qt::Key_Return);
                    }});
    uzivatel.potom({"the message again, after saving", neodeslano, [&](QWidget &w) {
                        auto &n = dynamic_cast<TfUndeliveredEmail &>(w);
                        stav = n.labStav->text();
                        klik(*n.btnZavrit);
                    }});
    uzivatel.potom({"the question form still open", [&](QWidget &w) { return &w == formular.data(); }, [&](QWidget &w) {
                        auto &f = dynamic_cast<TfInputChyba &>(w);
                        EXPECT_EQ(f.MEChyba->toPlainText(), otazka);
                        klik(*f.BtnZrusit);
                    }});
    uzivatel.zacit();
    klik(*tlacitko(okno, QStringLiteral("Odeslat dotaz")));

    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    const QString hlavicka = QStringLiteral("Komu: %1\nPředmět: Dotaz k programu ").arg(UrVyrobce().EmailChyby);
    EXPECT_TRUE(schranka.startsWith(hlavicka)) << schranka.toStdString();
    EXPECT_TRUE(schranka.contains(QStringLiteral("\n\n") + otazka + QLatin1Char('\n'))) << schranka.toStdString();
    QFile ulozeny(soubor);
    ASSERT_TRUE(ulozeny.open(QIODevice::ReadOnly)) << stav.toStdString();
    EXPECT_EQ(QString::fromUtf8(ulozeny.readAll()), schranka + QLatin1Char('\n'));
    EXPECT_TRUE(stav.contains(soubor)) << stav.toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("se nepodařilo předat e-mailovému klientovi"))) << logText().toStdString();
    SetDialogService(std::move(skriptovane));
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// The administrator's Ctrl+A box: a second Ctrl+A while it is open does
// nothing, Enter closes it, and the window under it goes on as before.
struct KlavesaAdmin {
    Uzivatel &uzivatel;
    QPointer<QWidget> okenko;
    int oken = 0;
    QString text;

    static bool jeOkenko(QWidget &w)
    {
        if (w.objectName() != QStringLiteral("TUserDlgForm")) return false;
        for (const QLabel *l : w.findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("Aktivní prvek: "))) return true;
        return false;
    }
    static int viditelnychOkenek()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) n += w->isVisible() && jeOkenko(*w);
        return n;
    }
    // The steps after the first Ctrl+A, which the caller sends.
    void naplanovat()
    {
        uzivatel.potom({"the box of Ctrl+A", jeOkenko, [this](QWidget &w) {
                             okenko = &w;
                             for (const QLabel *l : w.findChildren<QLabel *>()) text += l->text();
                             QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
                         }});
        uzivatel.potom({"the same box after the second Ctrl+A", jeOkenko, [this](QWidget &w) {
                             EXPECT_EQ(&w, okenko.data()) << "the second Ctrl+A opened another box";
                             oken = viditelnychOkenek();
                             QTest::keyClick(w.windowHandle(), Qt::Key_Return);
                         }});
    }
    void zkontrolovat()
    {
        EXPECT_TRUE(uzivatel.hotovo());
        EXPECT_EQ(uzivatel.chyby, QStringList());
        EXPECT_EQ(oken, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("Aktivní class formuláře: "))) << text.toStdString();
        EXPECT_TRUE(okenko.isNull()) << "the box outlived its run";
    }
};

TEST_F(ModalniDialogy, CtrlATwiceWithTheAdminSwitchInTheMainWindowShowsOneBoxThatEnterCloses)
{
    spustit({QStringLiteral("admin")});
    TfHlavniPvr &okno = otevritHlavniOkno();
    skutecneDialogy();
    okno.jvStrom->setFocus();
    KlavesaAdmin admin{uzivatel};
    admin.naplanovat();
    uzivatel.zacit();
    QTest::keyClick(okno.windowHandle(), Qt::Key_A, Qt::ControlModifier);

    admin.zkontrolovat();
    EXPECT_TRUE(admin.text.contains(okno.objectName() + QLatin1Char('.') + okno.jvStrom->objectName()))
        << admin.text.toStdString();
    SetDialogService(std::move(skriptovane));
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// In a new plant's price field with typed, unsaved values: the editor stays,
// with what was typed.
TEST_F(ModalniDialogy, CtrlATwiceInANewPlantsPriceFieldKeepsTheEditorAndWhatWasTyped)
{
    spustit({QStringLiteral("admin")});
    TfHlavniPvr &okno = otevritHlavniOkno();
    auto *vyrobny = dynamic_cast<TfFormUrSezn *>(okno.OpenSezn(4)->Form());
    ASSERT_NE(vyrobny, nullptr);
    skutecneDialogy();
    KlavesaAdmin admin{uzivatel};
    QPointer<QWidget> editor;
    const auto cena = [](QWidget &w, const char *pole) { return w.findChild<QLineEdit *>(QLatin1StringView(pole)); };
    uzivatel.potom({"the new plant's editor", [](QWidget &w) { return dynamic_cast<TfVyrobnaEdit *>(&w) != nullptr; },
                    [&](QWidget &w) {
                        editor = &w;
                        // The user's window: active, so that leaving a field posts it.
                        w.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                        QLineEdit *nazev = cena(w, "Nazev");
                        ASSERT_NE(nazev, nullptr);
                        nazev->setFocus();
                        QTest::keyClicks(nazev, QStringLiteral("Vyrobna s cenou"));
                        for (const char *pole : {"VykupniCena", "DecentralniVyrobniCena"}) {
                            QLineEdit *e = cena(w, pole);
                            ASSERT_NE(e, nullptr) << pole;
                            dynamic_cast<TfVyrobnaEdit &>(w).pcVyrobna->setCurrentIndex(0);
                            e->setFocus();
                            e->selectAll();
                            QTest::keyClicks(e, QStringLiteral("1234,5"));
                        }
                        admin.naplanovat();
                        uzivatel.potom({"the editor again, with the typed values", [&editor](QWidget &e) {
                                            return &e == editor.data();
                                        },
                                        [&](QWidget &e) {
                                            auto &f = dynamic_cast<TfVyrobnaEdit &>(e);
                                            EXPECT_EQ(cena(e, "DecentralniVyrobniCena")->text(), QStringLiteral("1234,5"));
                                            // Active again, as the window manager makes it, with the focus where it was.
                                            e.activateWindow();
                                            EXPECT_TRUE(QTest::qWaitForWindowActive(&e));
                                            EXPECT_TRUE(cena(e, "DecentralniVyrobniCena")->hasFocus());
                                            // Posted on leaving the field, as a user's Tab does.
                                            QTest::keyClick(e.windowHandle(), Qt::Key_Tab);
                                            DataSet *zaznam = f.Master();
                                            EXPECT_EQ(zaznam->FieldByName(QStringLiteral("Nazev"))->AsString(),
                                                      QStringLiteral("Vyrobna s cenou"));
                                            for (const char *pole : {"VykupniCena", "DecentralniVyrobniCena"})
                                                EXPECT_EQ(zaznam->FieldByName(QString::fromLatin1(pole))->AsCurrency(),
                                                          Currency::fromDouble(1234.5))
                                                    << pole;
                                            f.SetPriUzavreniNeukladat(true);
                                            f.reject();
                                        }});
                        QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
                    }});
    uzivatel.zacit();
    vyrobny->InsertRecord(-1, false);

    admin.zkontrolovat();
    EXPECT_TRUE(admin.text.contains(QStringLiteral(".DecentralniVyrobniCena"))) << admin.text.toStdString();
    SetDialogService(std::move(skriptovane));
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// Esc in a plant's editor after a change, in the program's own modal loops:
// "Uložit záznam?" answered "Storno" keeps the editor with what was typed,
// and Esc once more answered "Ano" stores it.
TEST_F(ModalniDialogy, EscInAnEditorWithAChangeAsksAndStornoKeepsWhatWasTyped)
{
    spustit();
    exec(QStringLiteral("INSERT INTO Adr (Kod, nazev, ic, TypAg, del) VALUES ('1', 'Distributor', '12345678', 2, False)"));
    PvrModul()->mdAdrDistributor->SetActive(false);
    PvrModul()->mdAdrDistributor->SetActive(true);
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    exec(QStringLiteral("UPDATE Vyrobny SET DruhOZE = 1, TarifniSazba = 1, icAdr = '12345678', "
                        "AdresaVyrobny = 'Dolni 1' WHERE Kod = '01'"));
    TfHlavniPvr &okno = otevritHlavniOkno();
    auto *vyrobny = dynamic_cast<TfFormUrSezn *>(okno.OpenSezn(evVyrobny)->Form());
    ASSERT_NE(vyrobny, nullptr);
    ASSERT_TRUE(vyrobny->AdoMd()->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("01"))));
    skutecneDialogy();
    QPointer<QWidget> editor;
    QString poStornu;
    bool otevrenPoStornu = false;
    const auto adresa = [](QWidget &w) { return w.findChild<QLineEdit *>(QStringLiteral("AdresaVyrobny")); };
    const auto otazka = [](QWidget &w) { return zprava(cz("Uložit záznam?"))(w) || tlacitko(w, cz("Storno")); };
    uzivatel.potom({"the plant's editor", [](QWidget &w) { return dynamic_cast<TfVyrobnaEdit *>(&w) != nullptr; },
                    [&](QWidget &w) {
                        editor = &w;
                        w.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                        QLineEdit *e = adresa(w);
                        ASSERT_NE(e, nullptr);
                        e->setFocus();
                        e->selectAll();
                        QTest::keyClicks(e, QStringLiteral("Horni 2"));
                        klavesa(w, Qt::Key_Tab);
                        klavesa(w, Qt::Key_Escape);
                    }});
    uzivatel.potom({"the question, answered Storno", otazka, [](QWidget &w) {
                        SaveScreenshot(w, "EscUlozitZaznam");
                        klik(*tlacitko(w, cz("Storno")));
                    }});
    uzivatel.potom({"the editor, still open", [&editor](QWidget &w) { return &w == editor.data(); },
                    [&](QWidget &w) {
                        otevrenPoStornu = w.isVisible();
                        poStornu = adresa(w)->text();
                        w.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                        klavesa(w, Qt::Key_Escape);
                    }});
    uzivatel.potom({"the question, answered Ano", otazka, [](QWidget &w) { klik(*tlacitko(w, cz("Ano"))); }});
    uzivatel.zacit();
    QTest::mouseClick(vyrobny->DBNavigatorV1->Button(nbEdit), Qt::LeftButton);

    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_TRUE(otevrenPoStornu);
    EXPECT_EQ(poStornu, QStringLiteral("Horni 2"));
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
    EXPECT_EQ(VarToStr(SelectFirstValue(QStringLiteral("SELECT AdresaVyrobny FROM Vyrobny WHERE Kod = '01'"),
                                        TabPvr()->GetPripojeni().dbServer)),
              QStringLiteral("Horni 2"));
    SetDialogService(std::move(skriptovane));
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// A product database of 3000 plants, written by the program.
void naplnitVyrobny(ModalniDialogy &t)
{
    t.spustit();
    TAdoConnectionMX *db = TabPvr()->GetPripojeni().dbServer;
    db->BeginTrans(QStringLiteral("vyrobny"));
    for (int i = 1; i <= 3000; ++i)
        t.exec(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev, AdresaVyrobny) VALUES ('V%1', 'Výrobna %1', '%2')")
                   .arg(i)
                   .arg(QString(150, QLatin1Char('x'))));
    db->CommitTrans();
    UkonciAplikaci();
}

// The same, damaged in the middle of its plants; the plants that can still
// be read one by one.
QMap<qint64, QString> poskoditVyrobny(ModalniDialogy &t, const QString &pvr)
{
    naplnitVyrobny(t);
    const QList<int> listy = DatabasePages(pvr, QStringLiteral("Vyrobny"), QStringLiteral("leaf"));
    EXPECT_GT(listy.size(), 40);
    DamagePage(pvr, listy.value(listy.size() / 2));
    return RowsReadableOneByOne(pvr, QStringLiteral("Vyrobny"), 3000);
}

// The start on the damaged database with the program's own dialogs: the
// notice that it is damaged, the report of the repair; then the damaged
// original is kept beside the database as it was, the report names it, and
// every plant of `citelne` is there, in the file and in the program, whose
// main window takes a click and a key. `obsah` checks the rest of the report;
// by default it names the plants not in `citelne` as lost.
void startSOpravou(ModalniDialogy &t, const QString &pvr, const QByteArray &poskozena,
                   const QMap<qint64, QString> &citelne, const std::function<void(const QString &)> &obsah = {})
{
    t.skutecneDialogy();
    QString oznameni, opraveno;
    t.uzivatel.potom({"the notice that the database is damaged", zprava(cz("je pravděpodobně porušena")),
                      [&](QWidget &w) {
                          oznameni = textyZpravy(w);
                          klik(*tlacitko(w, QStringLiteral("OK")));
                      }});
    t.uzivatel.potom({"the report of the repair", zprava(cz("Program dokončil úspěšně opravu databáze")),
                      [&](QWidget &w) {
                          opraveno = textyZpravy(w);
                          SaveScreenshot(w, "OpravaDatabaze");
                          klik(*tlacitko(w, QStringLiteral("OK")));
                      }});
    t.uzivatel.zacit();
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << opraveno.toStdString();
    EXPECT_TRUE(t.uzivatel.hotovo());
    EXPECT_EQ(t.uzivatel.chyby, QStringList());

    const QString data = QFileInfo(pvr).absolutePath() + QLatin1Char('/');
    const QStringList kopie = QDir(data).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
    ASSERT_EQ(kopie.size(), 2); // the kept original and the account of its repair
    EXPECT_EQ(kopie[1], kopie[0] + QStringLiteral(".zprava"));
    EXPECT_EQ(FileBytes(data + kopie[0]), poskozena);
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("Pvr_01_0001.mdb*")}, QDir::Files),
              (QStringList{QStringLiteral("Pvr_01_0001.mdb"), kopie[0], kopie[1]}));
    EXPECT_TRUE(oznameni.contains(pvr)) << oznameni.toStdString();
    EXPECT_TRUE(opraveno.contains(data + kopie[0])) << opraveno.toStdString();
    if (obsah) obsah(opraveno);
    else EXPECT_TRUE(opraveno.contains(QStringLiteral("Vyrobny: %1").arg(3000 - citelne.size()))) << opraveno.toStdString();
    EXPECT_TRUE(t.logText().contains(data + kopie[0]));

    EXPECT_EQ(RowsMissing(citelne, RowsReadableOneByOne(pvr, QStringLiteral("Vyrobny"), 3000)), QString());
    EXPECT_EQ(PvrModul()->mdVyrobny->RecordCount(), citelne.size());

    SetDialogService(std::move(t.skriptovane));
    TfHlavniPvr &okno = t.otevritHlavniOkno();
    t.oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(t.dialogs->allAnswered()) << t.otazky();
}

// A database whose first sector reads as zeros beside an older run's .tmp
// that passes the check, as its user meets it at the start: the program
// cannot tell which holds the latest data and asks, showing each file's
// date and rows; the user keeps the database at the name, which is then
// repaired with every plant, and the .tmp stays, named.
TEST_F(ModalniDialogy, TheQuestionWhichFileHoldsTheLatestDataIsAnsweredAndTheDatabaseIsKept)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    naplnitVyrobny(*this);
    const QMap<qint64, QString> vse = RowsReadableOneByOne(pvr, QStringLiteral("Vyrobny"), 3000);
    const QString tmp = pvr + QStringLiteral(".tmp");
    ASSERT_TRUE(QFile::copy(pvr, tmp));
    {
        QFile f(tmp);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
    }
    QByteArray bytes = FileBytes(pvr);
    bytes.replace(0, 512, QByteArray(512, '\0'));
    ASSERT_TRUE(WriteFileBytes(pvr, bytes));

    skutecneDialogy();
    QString otazka, odlozeno;
    uzivatel.potom({"the question which file holds the latest data", [](QWidget &w) {
                        return tlacitko(w, cz("Použít soubor 1")) && tlacitko(w, cz("Použít soubor 2"));
                    },
                    [&](QWidget &w) {
                        otazka = textyZpravy(w);
                        SaveScreenshot(w, "KteryDatabazovySoubor");
                        klik(*tlacitko(w, cz("Použít soubor 1")));
                    }});
    uzivatel.potom({"the .tmp named", zprava(cz("vybrali jste jiný soubor")), [&](QWidget &w) {
                        odlozeno = textyZpravy(w);
                        klik(*tlacitko(w, QStringLiteral("OK")));
                    }});
    uzivatel.potom({"the notice that the database is damaged", zprava(cz("je pravděpodobně porušena")),
                    [](QWidget &w) { klik(*tlacitko(w, QStringLiteral("OK"))); }});
    uzivatel.potom({"the report of the repair", zprava(cz("Program dokončil úspěšně opravu databáze")),
                    [](QWidget &w) { klik(*tlacitko(w, QStringLiteral("OK"))); }});
    uzivatel.zacit();
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazka.toStdString();
    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_TRUE(otazka.contains(cz("čitelných řádků 3"))) << otazka.toStdString();
    EXPECT_TRUE(otazka.contains(tmp)) << otazka.toStdString();
    EXPECT_TRUE(odlozeno.contains(tmp + QStringLiteral("-"))) << odlozeno.toStdString();
    EXPECT_EQ(RowsMissing(vse, RowsReadableOneByOne(pvr, QStringLiteral("Vyrobny"), 3000)), QString());
    EXPECT_EQ(PvrModul()->mdVyrobny->RecordCount(), vse.size());

    SetDialogService(std::move(skriptovane));
    TfHlavniPvr &okno = otevritHlavniOkno();
    oknoPrijimaKlikAKlavesu(okno);
}

// A damaged product database at the start, as its user meets it: the program
// says the database is damaged, repairs it, and says where the damaged
// original is kept and how many plants could not be read; then the program
// opens with every plant that could still be read.
TEST_F(ModalniDialogy, ADamagedDatabaseIsRepairedAtTheStartAndTheMessageNamesItsKeptOriginal)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QMap<qint64, QString> citelne = poskoditVyrobny(*this, pvr);
    ASSERT_LT(citelne.size(), 3000);
    startSOpravou(*this, pvr, FileBytes(pvr), citelne);
}

// A database whose header byte of the bytes reserved at the end of each page
// was torn (the header's page is the one every transaction rewrites), as its
// user meets it at the start: the repair reads the pages as they are, keeps
// every plant, and says that the header was damaged and every row was read.
TEST_F(ModalniDialogy, ADamagedHeaderIsRepairedAtTheStartWithEveryRow)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    naplnitVyrobny(*this);
    const QMap<qint64, QString> vse = RowsReadableOneByOne(pvr, QStringLiteral("Vyrobny"), 3000);
    ASSERT_EQ(vse.size(), 3000);
    {
        QFile f(pvr);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(20));
        ASSERT_EQ(f.write(QByteArray(1, char(29))), 1);
    }
    startSOpravou(*this, pvr, FileBytes(pvr), vse, [](const QString &text) {
        EXPECT_TRUE(text.contains(cz("Hlavička souboru databáze byla poškozená"))) << text.toStdString();
        EXPECT_TRUE(text.contains(cz("Všechny řádky všech tabulek se podařilo přečíst."))) << text.toStdString();
        EXPECT_FALSE(text.contains(cz("ověřte"))) << text.toStdString(); // no row doubtful for the header's sake
    });
}

// A database cut at a third of its pages (a copy that stopped, a full
// disk), as its user meets it at the start: the plants of the pages left are
// there, and the message says the file is cut and how many of its pages it
// holds, and names the plants' loss as a number or as unknown, never as a
// bound the pages left cannot give.
TEST_F(ModalniDialogy, ACutDatabaseIsRepairedAtTheStartAndTheMessageNamesTheCut)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    naplnitVyrobny(*this);
    QTemporaryDir zdravaDir;
    const QString zdrava = zdravaDir.filePath(QStringLiteral("zdrava.mdb"));
    ASSERT_TRUE(QFile::copy(pvr, zdrava));
    const int stranka = DatabasePageSize(zdrava);
    const qint64 stranek = QFileInfo(zdrava).size() / stranka;
    const qint64 konec = stranek / 3 * stranka;
    ASSERT_TRUE(QFile(pvr).resize(konec));
    const QMap<qint64, QString> citelne = RowsOnIntactPages(zdrava, QStringLiteral("Vyrobny"), {}, konec);
    ASSERT_LT(citelne.size(), 3000);
    startSOpravou(*this, pvr, FileBytes(pvr), citelne, [&](const QString &text) {
        EXPECT_TRUE(text.contains(QStringLiteral("Soubor databáze je zkrácený: obsahuje jen %1 z %2 stránek, "
                                                 "ostatní chybějí.")
                                      .arg(stranek / 3)
                                      .arg(stranek)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nVyrobny: %1").arg(3000 - citelne.size())) ||
                    text.contains(cz("\nVyrobny: neznámý počet")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(cz("nejméně"))) << text.toStdString();
    });
}

// A repair killed while it writes its copy (a power cut, a user ending a start
// that seems to hang): the original never left its place, and the next start
// repairs it again as if nothing had happened; no message asks for a file to
// be deleted.
TEST_F(ModalniDialogy, AStartAfterAKilledRepairRepairsAgainFromTheOriginal)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QMap<qint64, QString> citelne = poskoditVyrobny(*this, pvr);
    ASSERT_LT(citelne.size(), 3000);
    const QByteArray poskozena = FileBytes(pvr);
    const QString kopie = QStringLiteral("Pvr_01_0001.mdb.kopie-neuplna");
    ASSERT_TRUE(KillChildAt([&pvr] { RepairJetDatabase(pvr); }, root + QStringLiteral("Data"),
                            [&kopie](const QString &name) { return name == kopie; }));
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("Data/") + kopie));
    ASSERT_EQ(FileBytes(pvr), poskozena);
    startSOpravou(*this, pvr, poskozena, citelne);
    EXPECT_FALSE(logText().contains(cz("Odstraňte")));
}

// A repair killed just after it put its copy in place (a user ending a start
// whose window said "Opravuji databázi: 100 %"): the next start says what the
// repair lost, in the same message the repair would have shown, once; then
// the program opens with every plant that could be read.
TEST_F(ModalniDialogy, AStartAfterARepairKilledAtItsLastStepShowsWhatItLost)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QMap<qint64, QString> citelne = poskoditVyrobny(*this, pvr);
    ASSERT_LT(citelne.size(), 3000);
    const QByteArray poskozena = FileBytes(pvr);
    KillChildAt([&pvr] { RepairJetDatabase(pvr); }, root + QStringLiteral("Data"),
                [](const QString &name) { return name == QStringLiteral("Pvr_01_0001.mdb"); });
    const QString data = root + QStringLiteral("Data/");
    QStringList kopie = QDir(data).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
    ASSERT_EQ(kopie.size(), 2) << kopie.join(u' ').toStdString();
    ASSERT_EQ(kopie[1], kopie[0] + QStringLiteral(".zprava-neukazana"));
    ASSERT_NE(FileBytes(pvr), poskozena);

    skutecneDialogy();
    QString opraveno;
    uzivatel.potom({"the report of the repair", zprava(cz("Program dokončil úspěšně opravu databáze")),
                    [&](QWidget &w) {
                        opraveno = textyZpravy(w);
                        klik(*tlacitko(w, QStringLiteral("OK")));
                    }});
    uzivatel.zacit();
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << opraveno.toStdString();
    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_TRUE(opraveno.contains(data + kopie[0])) << opraveno.toStdString();
    EXPECT_TRUE(opraveno.contains(QStringLiteral("Vyrobny: %1").arg(3000 - citelne.size()))) << opraveno.toStdString();
    EXPECT_EQ(FileBytes(data + kopie[0]), poskozena);
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("Pvr_01_0001.mdb*")}, QDir::Files),
              (QStringList{QStringLiteral("Pvr_01_0001.mdb"), kopie[0], kopie[0] + QStringLiteral(".zprava")}));
    EXPECT_EQ(PvrModul()->mdVyrobny->RecordCount(), citelne.size());

    SetDialogService(std::move(skriptovane));
    TfHlavniPvr &okno = otevritHlavniOkno();
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_FALSE(logText().contains(cz("Odstraňte")));

    // Said once: the next start has nothing to say of it.
    UkonciAplikaci();
    hlavni.reset();
    const qsizetype pred = dialogs->requests().size();
    spustit();
    EXPECT_EQ(dialogs->requests().size(), pred) << otazky();
}

// A repair killed after it kept its original, its complete copy gone since
// (deleted by the user, or lost between two renames), as its user meets the
// next start: the program puts the kept original back and repairs it again
// rather than opening a new, empty database, says so once, and opens with
// every plant that could be read.
TEST_F(ModalniDialogy, AStartWithoutTheCopyOfAKilledRepairRepairsTheKeptOriginalAgain)
{
    const QString pvr = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QMap<qint64, QString> citelne = poskoditVyrobny(*this, pvr);
    ASSERT_LT(citelne.size(), 3000);
    const QByteArray poskozena = FileBytes(pvr);
    const TJetRepairResult oprava = RepairJetDatabase(pvr);
    ASSERT_TRUE(oprava.AccountWritten);
    ASSERT_TRUE(QFile::remove(pvr));
    const qsizetype logPred = logText().size();
    startSOpravou(*this, pvr, poskozena, citelne);
    EXPECT_FALSE(logText().mid(logPred).contains(cz("Vytvořena nová databáze"))) << logText().toStdString();
}

// A damaged page of the schema, as its user meets it at the start: the
// invoices whose table's entry was on it are all back (the repair finds the
// table's pages by the template's columns), the splash window shows the
// repair's progress, and the message names every table whose rows are not
// all back.
TEST_F(ModalniDialogy, ADamagedSchemaPageIsRepairedAtTheStartAndTheInvoicesAreBack)
{
    spustit();
    {
        TAdoConnectionMX *db = TabPvr()->GetPripojeni().dbServer;
        db->BeginTrans(QStringLiteral("faktury"));
        for (int i = 1; i <= 300; ++i)
            exec(QStringLiteral("INSERT INTO Fak (Cislo, CisloFix, CisloVar, KodVyrobny, dVystav, mesic, rok, "
                                "CenaKUhrade, TextFak) VALUES ('2024/%1', '2024/', %1, 'V1', #2024-03-01#, 3, 2024, "
                                "%1, '%2')")
                     .arg(i)
                     .arg(QString(i % 3 ? 20 : 5000, QLatin1Char('t'))));
        db->CommitTrans();
    }
    UkonciAplikaci();
    const QString data = root + QStringLiteral("Data/");
    const QString pvr = data + QStringLiteral("Pvr_01_0001.mdb");
    const int strana = SchemaPageOf(pvr, QStringLiteral("Fak"));
    ASSERT_GT(strana, 1);
    QMap<QString, qint64> pocty; // the tables whose entries the page holds, with their rows
    for (const QString &tabulka : TablesOnSchemaPage(pvr, strana)) pocty.insert(tabulka, TableRows(pvr, tabulka).size());
    ASSERT_EQ(pocty.value(QStringLiteral("Fak")), 300);
    DamagePage(pvr, strana);

    skutecneDialogy();
    QString opraveno;
    uzivatel.potom({"the notice that the database is damaged", zprava(cz("je pravděpodobně porušena")),
                    [&](QWidget &w) { klik(*tlacitko(w, QStringLiteral("OK"))); }});
    uzivatel.potom({"the report of the repair", zprava(cz("Program dokončil úspěšně opravu databáze")),
                    [&](QWidget &w) {
                        opraveno = textyZpravy(w);
                        SaveScreenshot(w, "OpravaStrankySchematu");
                        klik(*tlacitko(w, QStringLiteral("OK")));
                    }});
    uzivatel.zacit();
    auto uvod = std::make_unique<TfUvod>();
    uvod->show();
    InitAplikace(uvod.get());
    ASSERT_NE(TabPvr(), nullptr) << opraveno.toStdString();
    EXPECT_TRUE(uzivatel.hotovo());
    EXPECT_EQ(uzivatel.chyby, QStringList());
    EXPECT_TRUE(uvod->label1->text().contains(QStringLiteral("Opravuji databázi: 100 %"))) << uvod->label1->text().toStdString();
    SaveScreenshot(*uvod, "UvodPoOprave");
    uvod.reset();

    // Every invoice is back, in the file and in the invoice list.
    EXPECT_EQ(TableRows(pvr, QStringLiteral("Fak")).size(), 300);
    // A table of the page that did not come back whole is named in the
    // message, and one that did is not.
    bool vse = true;
    for (auto it = pocty.cbegin(); it != pocty.cend(); ++it) {
        const bool cela = TableRows(pvr, it.key()).size() == it.value();
        vse = vse && cela;
        EXPECT_EQ(opraveno.contains(QLatin1Char('\n') + it.key() + QStringLiteral(": ")), !cela)
            << it.key().toStdString() << "\n" << opraveno.toStdString();
    }
    EXPECT_EQ(opraveno.contains(cz("Všechny řádky všech tabulek se podařilo přečíst.")), vse) << opraveno.toStdString();

    SetDialogService(std::move(skriptovane));
    TfHlavniPvr &okno = otevritHlavniOkno();
    auto *faktury = dynamic_cast<TfFormUrSezn *>(okno.OpenSezn(evFakVyd)->Form());
    ASSERT_NE(faktury, nullptr);
    EXPECT_EQ(faktury->AdoMd()->RecordCount(), 300);
    oknoPrijimaKlikAKlavesu(okno);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

} // namespace
