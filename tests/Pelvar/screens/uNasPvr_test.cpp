// The product settings on a started program: the pages by index, values
// saved through the settings records and read again after a new start, the
// backup folder stored with its delimiter, and the invoice reminder against
// a real HTTP server on 127.0.0.1 standing in for the maker's service.

#include "PvrFormsFixture.h"

#include "AdoUtilsMX.h"
#include "ChildControls.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "ErrorText.h"
#include "FileUtilsMX.h"
#include "PvrSettingsFile.h"
#include "LocalTestServer.h"
#include "MemTable.h"
#include "PathEdit.h"
#include "PvrServiceAnswers.h"
#include "ApplicationMX.h"
#include "QtTestText.h"
#include "Screenshot.h"
#include "uHlavniPvr.h"
#include "uInputBitmapFrame.h"
#include "uNasPvr.h"
#include "uPvrConst.h"
#include "uTabSpolUr.h"
#include "uUrBackup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QRadioButton>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>

namespace {

// Opens the settings form on a started program and reaches its records by field name. The form
// belongs to the test, which has to let it go before starting the program again.
struct NasPvr : PvrForms {
    std::unique_ptr<TfNasPvr> otevrit(int stranka = 0)
    {
        // OpenNasPvr hands over a plain pointer. Wrapping it at once makes the test its owner, so
        // the form is deleted when the pointer leaves its scope.
        return std::unique_ptr<TfNasPvr>(TfNasPvr::OpenNasPvr(stranka, false));
    }
    // Sets one field and leaves the row in edit, so several calls can be collected in one change.
    // Edit is called just when the row is not in that state yet; the caller ends the change with
    // Post, Cancel or the form's Save.
    static void zmenit(DataSet *t, const char *field, const Variant &v)
    {
        if (t->State() != dsEdit) t->Edit();
        t->FieldByName(QString::fromLatin1(field))->SetValue(v);
    }
    // Reads the value of the current row, including one that has been set but not posted.
    static Variant hodnota(DataSet *t, const char *field) { return t->FieldByName(QString::fromLatin1(field))->Value(); }
    // A new start of the program over the same folder.
    void znovu()
    {
        // Ending the application first makes the next start read its data from the folder again,
        // so a value found afterwards was really stored.
        UkonciAplikaci();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
    }
};

} // namespace

TEST_F(NasPvr, PagesOpenByIndex)
{
    // Indexes 3 and 4 are left out: the loop below checks that the register and panel pages have
    // no visible tab.
    const struct {
        int stranka;
        const char *nazev, *titulek;
    } pages[] = {{0, "spVyrobce", "Nastavení výrobce"},
                 {1, "spFak", "Nastavení fakturace"},
                 {2, "spSysNas", "Systémové nastavení"},
                 {5, "spZapisVyuctovani", "Nastavení zápisu vyúčtování"},
                 {6, "spNotifikace", "Připomenutí vystavení faktury"}};
    for (const auto &p : pages) {
        // A new form for each page, destroyed at the end of the round, so one page's state cannot
        // carry over to the next.
        auto f = otevrit(p.stranka);
        EXPECT_EQ(f->PageList1->currentWidget()->objectName(), QString::fromLatin1(p.nazev));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Nastavení - ") + QString::fromUtf8(p.titulek));
        EXPECT_FALSE(f->PageList1->isTabVisible(TfNasPvr::spRejstrik));
        EXPECT_FALSE(f->PageList1->isTabVisible(TfNasPvr::spPanel));
        EXPECT_FALSE(f->panelKratkyPopis->isHidden());
        // Only the reminder page sends the save button away.
        EXPECT_EQ(f->btnSave->isHidden(), p.stranka == TfNasPvr::spNotifikace) << p.nazev;
        f->show();
        QApplication::processEvents();
        SaveScreenshot(*f, (std::string("nastaveni_") + p.nazev).c_str());
    }
    // Leaving the reminder page brings "Uložit" back for the other pages.
    auto f = otevrit();
    // The region list is checked for its full length, because later tests pick a region by its
    // index.
    EXPECT_EQ(f->cbKraje->count(), PocetKraju);
    f->PageList1->setCurrentIndex(TfNasPvr::spNotifikace);
    // Switching away has to undo what the reminder page did to the save button; the button belongs
    // to the form and not to one page.
    f->PageList1->setCurrentIndex(TfNasPvr::spFak);
    EXPECT_FALSE(f->btnSave->isHidden());
}

TEST_F(NasPvr, SettingsAreSavedAndReadAfterANewStart)
{
    {
        // The inner block destroys the form before the program is started again; otherwise it
        // would outlive the tables it shows.
        auto f = otevrit();
        DataSet *lokal = TabPvr()->DSmdParSys_Lokal->GetDataSet();
        // The producer's name is typed like any other field of the page.
        EXPECT_FALSE(f->editNazevVyrobce->isReadOnly());
        // Sends one key press per character with key code 0, so the text alone carries the input.
        // This also works for letters such as á and ý whatever the keyboard layout.
        for (const QChar c : QStringLiteral("Solární Týn s.r.o.")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f->editNazevVyrobce, &key);
        }
        QFocusEvent odchod(QEvent::FocusOut, Qt::TabFocusReason); // leaving the edit writes the field
        QApplication::sendEvent(f->editNazevVyrobce, &odchod);
        EXPECT_EQ(hodnota(lokal, "firma_nazev").toString(), QStringLiteral("Solární Týn s.r.o."));
        zmenit(lokal, "firma_ulice", Variant(QStringLiteral("Náměstí 1")));
        zmenit(lokal, "firma_IdKraje", Variant(3));
        zmenit(lokal, "ZapisVyuc_DotazTechSpotreba", Variant(true));
        // Post ends the edit in the memory table, which is not yet the stored state: the form
        // still reports a change until Save.
        lokal->Post();
        EXPECT_TRUE(f->ModifiedLocal());
        // The combo box follows the record: region 3 was written to the field, not chosen in the
        // list.
        EXPECT_EQ(f->cbKraje->currentText(), KrajeText[3]);

        // The application's scope: a check box and the folder typed without its delimiter.
        const bool priUkonceni = f->chbZalohaPriUkonceni->isChecked();
        // The click flips whatever the setting was, so the checks compare with the negated old
        // value and do not depend on the default.
        f->chbZalohaPriUkonceni->click();
        EXPECT_EQ(f->gbZaloha->isEnabled(), !priUkonceni);
        f->editZalohaDir->setText(root + QStringLiteral("Zalohy"));
        // The form keeps two scopes of change, the local one checked above and the application's,
        // and either has to enable the save button.
        EXPECT_TRUE(f->ModifiedApl());
        EXPECT_TRUE(f->btnSave->isEnabled());
        f->Save();
        EXPECT_FALSE(f->GetModified());
        EXPECT_FALSE(f->btnSave->isEnabled());
        // Read from the shared module's table, since this setting belongs to the application and
        // not to the producer.
        EXPECT_EQ(hodnota(TabSpolUr()->mdParSys_Apl, "ZalohaMSJet_PriUkonceni").toBool(), !priUkonceni);
    }
    znovu();
    DataSet *lokal = TabPvr()->DSmdParSys_Lokal->GetDataSet();
    EXPECT_EQ(hodnota(lokal, "firma_ulice").toString(), QStringLiteral("Náměstí 1"));
    // The supplier of every invoice and statement.
    EXPECT_EQ(TabPvr()->GetAdrRec().Nazev, QStringLiteral("Solární Týn s.r.o."));
    EXPECT_EQ(hodnota(lokal, "firma_IdKraje").toInt(), 3);
    EXPECT_TRUE(hodnota(lokal, "ZapisVyuc_DotazTechSpotreba").toBool());
    // The folder was typed as Zalohy and comes back as Zalohy/, so the delimiter was added on the
    // way to the store.
    EXPECT_EQ(hodnota(TabSpolUr()->mdParSys_Apl, "ZalohaMSJet_Dir").toString(), root + QStringLiteral("Zalohy/"));

    auto f = otevrit(TfNasPvr::spSysNas);
    EXPECT_EQ(f->editZalohaDir->text(), root + QStringLiteral("Zalohy/"));
    EXPECT_EQ(f->cbKraje->currentText(), KrajeText[3]);
    // Loading the stored values must not count as a change, or closing an untouched form would ask
    // whether to save.
    EXPECT_FALSE(f->GetModified());
}

// A producer without a name cannot be saved: every tax document names him.
TEST_F(NasPvr, EmptyProducerNameIsRefused)
{
    // Opened on the billing page on purpose, so that the jump to the producer's page can be seen
    // after the refusal.
    auto f = otevrit(TfNasPvr::spFak);
    DataSet *lokal = TabPvr()->DSmdParSys_Lokal->GetDataSet();
    // Typed as the page's edits type: the row stays in edit until "Uložit".
    zmenit(lokal, "firma_nazev", Variant(QStringLiteral("  ")));
    // A second, valid change in the same row. Its unusual digits serve as a marker to search for
    // in the store.
    zmenit(lokal, "cUctu", Variant(QStringLiteral("7654321")));
    // Two spaces count as no name, so the check works on the trimmed text. errorOf gives the
    // exception's class and message in one string.
    EXPECT_EQ(errorOf([&] { f->Save(); }), QStringLiteral("EErrorMX: Zadejte název výrobce"));
    // The refusal leads the user to the page with the missing field, and the changes stay in the
    // form.
    EXPECT_EQ(f->PageList1->currentIndex(), TfNasPvr::spVyrobce);
    EXPECT_TRUE(f->ModifiedLocal());
    // Nothing was stored.
    EXPECT_EQ(SelectFirstValue(QStringLiteral("select count(*) from Cis where Data like '%7654321%'"),
                               &TabPvr()->dbServer)
                  .toInt(),
              0);
    // Drops the refused values, so the row is not left in edit when the form and the program go
    // down.
    lokal->Cancel();
}

// "Obchodní rejstřík" edits the court, section and file in a panel of their
// own; the producer's register sentence follows what was typed.
TEST_F(NasPvr, CommercialRegisterIsEditedInItsPanel)
{
    // The panel is run twice: once to fill in the three fields, and once more to see that the
    // group box can be lent to a dialog again.
    auto f = otevrit();
    QStringList popisky;
    // Runs inside the dialog opened by the click below, so the local variables it captures by
    // reference are still alive.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        EXPECT_TRUE(d.isAncestorOf(f->gbRejstrik));
        EXPECT_TRUE(f->gbRejstrik->isVisible());
        const QList<DBEdit *> edity = FindChildControls<DBEdit>(*f->gbRejstrik);
        // A fatal check inside a lambda leaves just the lambda. It still protects the indexing by
        // 0 to 2 that follows.
        ASSERT_EQ(edity.size(), 3);
        // Typed into the settings row the three edits show.
        const char *hodnoty[] = {"Krajský soud v Brně", "C", "123"};
        DataSet *lokal = TabPvr()->DSmdParSys_Lokal->GetDataSet();
        for (int i = 0; i < 3; ++i) {
            // The field names are gathered in the order of the edits and compared after the
            // dialog, which ties each value to its field: court, section, file.
            popisky << edity[i]->DataField();
            zmenit(lokal, edity[i]->DataField().toLatin1().constData(), Variant(qs(hodnoty[i])));
            // The edit shows the new value at once, before Post, because it is bound to the same
            // row.
            EXPECT_EQ(edity[i]->text(), qs(hodnoty[i]));
        }
        lokal->Post();
        d.accept();
    }));
    f->btnRejstrik->click();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(dialogs->requests().last().title, qs("Obchodní rejstřík"));
    EXPECT_EQ(popisky, (QStringList{QStringLiteral("firma_RejstrikText"), QStringLiteral("firma_RejstrikOddil"),
                                    QStringLiteral("firma_RejstrikVlozka")}));
    // The sentence is put together from the three fields, so Brno's court, C and 123 appear at
    // their places in it.
    EXPECT_EQ(PvrModul()->FirmaRejstrik(),
              qs("Firma je zapsána v obchodním rejstříku, který vede Krajský soud v Brně, oddíl C, vložka 123"));
    // Accepting the panel leaves the change waiting for Save, like an edit made on the page
    // itself.
    EXPECT_TRUE(f->ModifiedLocal());
    // The group is back in its holder: the panel opens again.
    EXPECT_FALSE(f->gbRejstrik->isVisible());
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        EXPECT_TRUE(d.isAncestorOf(f->gbRejstrik));
        d.reject();
    }));
    f->btnRejstrik->click();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// "Provést zálohu" runs the program's backup of the open database into the
// folder chosen; the database is open again afterwards.
TEST_F(NasPvr, BackupButtonBacksUpTheDatabase)
{
    const QString cil = root + QStringLiteral("ZalohaTest");
    // The target folder exists before the backup starts, so the test does not depend on the backup
    // creating it.
    QDir().mkpath(cil);
    auto f = otevrit(TfNasPvr::spSysNas);
    QString nadpis;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // The settings button has to bring up the backup form itself; another dialog makes this
        // cast throw.
        auto &z = dynamic_cast<TfUrBackup &>(d);
        nadpis = z.windowTitle();
        EXPECT_TRUE(z.IsBackup());
        // The folder option is chosen before the path is filled in and confirmed, so the backup
        // goes to the given folder.
        z.rbDir->setChecked(true);
        z.editDir->setText(cil);
        z.btnOK->click();
    }));
    // Answers the closing message, which opens after the backup dialog has finished; answers are
    // used up in the order they were queued.
    dialogs->push(ScriptedAnswer::Press(0)); // "Záloha databáze byla úspěšně ukončena."
    f->btnZaloha->click();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(nadpis, qs("Záloha na disk"));
    const QString zprava = dialogs->requests().last().text;
    EXPECT_TRUE(zprava.startsWith(qs("Záloha databáze byla úspěšně ukončena."))) << zprava.toStdString();
    // The product database and the shared one, each archived; the message names the folder.
    const QStringList soubory = QDir(cil).entryList(QDir::Files);
    for (const char *archiv : {"Pvr_01_0001.mdb.zip", "PvrSpol_01.mdb.zip"}) {
        EXPECT_TRUE(soubory.contains(QLatin1String(archiv))) << soubory.join(QLatin1Char(',')).toStdString();
        // An archive of zero length would pass the check by name, so the size is checked too.
        EXPECT_GT(QFileInfo(cil + QLatin1Char('/') + QLatin1String(archiv)).size(), 0) << archiv;
    }
    EXPECT_TRUE(zprava.contains(cil)) << zprava.toStdString();
    // The query can be answered when the database is open again. The count is 0 because this test
    // saved no plant.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyrobny")), QStringLiteral("0"));
}

// Triggers the menu items and buttons one after another and notes the page on which the settings
// form opens.
TEST_F(NasPvr, MainWindowItemsOpenTheirPage)
{
    // Made directly and never shown. FormCreate and Init are enough to build the menu and the side
    // buttons.
    TfHlavniPvr hlavni;
    hlavni.FormCreate();
    hlavni.Init();
    QList<int> stranky;
    // Queues one answer, so it has to be called before each trigger. The answer notes the page and
    // rejects the form, which lets the modal call return.
    auto zaznamenat = [&] {
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto *f = dynamic_cast<TfNasPvr *>(&d);
            // A dialog of another kind is noted as -1, so the comparison fails at its place in the
            // list instead of the test breaking off.
            stranky << (f ? f->PageList1->currentIndex() : -1);
            d.reject();
        }));
    };
    for (QAction *a : hlavni.mNastaveni->actions()) {
        zaznamenat();
        a->trigger();
    }
    for (QPushButton *b : {hlavni.SideButtons[0], hlavni.SideButtons[1], hlavni.btnPripominkaFakturace}) {
        zaznamenat();
        b->click();
    }
    // The first five numbers come from the menu and the last three from the buttons. The order of
    // the list therefore shows which item led to a wrong page.
    EXPECT_EQ(stranky, (QList<int>{0, 1, 2, 5, 6, 0, 1, 6}));
}

// The same input is given twice, first cancelled and then confirmed, so the difference in the
// record comes from the button alone.
TEST_F(NasPvr, StampIsStoredOnlyWhenConfirmed)
{
    auto f = otevrit(TfNasPvr::spFak);
    DataSet *lokal = TabPvr()->DSmdParSys_Lokal->GetDataSet();
    // Makes the answer for one run of the panel. The flag is captured by value, because the answer
    // is used after this call has returned.
    auto panel = [&](bool ok) {
        return ScriptedAnswer::Do([&f, ok](QDialog &d) {
            // The path is typed in quotation marks, as a path pasted from elsewhere may be; the
            // stored value below has none.
            f->InputBitmapFrame1->FilenameEdit1->setText(QStringLiteral("\"/data/razitko.png\""));
            f->InputBitmapFrame1->chbStretChed->setChecked(false);
            d.findChild<QPushButton *>(ok ? QStringLiteral("BtnOK") : QStringLiteral("BtnZrusit"))->click();
        });
    };
    dialogs->push(panel(false));
    f->RazitkoClick();
    // After cancelling, neither the change mark nor the field may show anything of what was typed.
    EXPECT_FALSE(f->ModifiedLocal());
    EXPECT_TRUE(hodnota(lokal, "RazitkoPodpis").toString().isEmpty());

    dialogs->push(panel(true));
    f->RazitkoClick();
    EXPECT_TRUE(f->ModifiedLocal());
    // One field holds both settings: the path, a semicolon and the stretch flag, here 0 because
    // the box was unchecked.
    EXPECT_EQ(hodnota(lokal, "RazitkoPodpis").toString(), QStringLiteral("/data/razitko.png;0"));
    // The panel is back on its holder page after the dialog.
    EXPECT_EQ(f->panelRazitko->window(), f.get());
}

// "Nastavení fakturace" → the stamp's "…": the file dialog speaks Czech,
// its filters too, with Qt's Czech texts as the program loads them.
TEST_F(NasPvr, TheStampsFileDialogSpeaksCzech)
{
    // Texts that complete Qt's own Czech catalogue. The pointer has to stay alive while the
    // translator is installed.
    const std::unique_ptr<QTranslator> doplnek = QtCzechSupplement();
    QTranslator cestina;
    ASSERT_TRUE(cestina.load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(doplnek.get());
    // Qt searches the translator installed last first, so qtbase_cs is asked before the
    // supplement, which fills in what it does not have.
    QCoreApplication::installTranslator(&cestina);
    // Declared after both translators, so it runs before they are destroyed, also when a fatal
    // check leaves the test early. The other tests then keep their texts.
    const auto odebrat = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&cestina);
        QCoreApplication::removeTranslator(doplnek.get());
    });
    // A folder with a subfolder and a picture, as the dialog lists them.
    QTemporaryDir slozka;
    ASSERT_TRUE(slozka.isValid());
    ASSERT_TRUE(QDir(slozka.path()).mkdir(QStringLiteral("Razitka")));
    {
        QFile obrazek(slozka.filePath(QStringLiteral("podpis.bmp")));
        ASSERT_TRUE(obrazek.open(QIODevice::WriteOnly));
        // A real bitmap with a suffix the dialog's picture filter accepts; otherwise the file
        // would not be listed.
        QImage(4, 4, QImage::Format_RGB32).save(&obrazek, "BMP");
    }
    auto f = otevrit(TfNasPvr::spFak);
    QStringList filtry, texty, druhy;
    // Two dialogs are nested here. This answer handles the panel and triggers the edit's action,
    // which opens the file dialog; the second answer handles that one, and the panel is cancelled
    // after it has closed.
    dialogs->push(ScriptedAnswer::Do([&f](QDialog &d) {
        const QList<QAction *> tlacitka = f->InputBitmapFrame1->FilenameEdit1->actions();
        ASSERT_FALSE(tlacitka.isEmpty());
        tlacitka.constFirst()->trigger();
        d.findChild<QPushButton *>(QStringLiteral("BtnZrusit"))->click();
    }));
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &soubory = dynamic_cast<QFileDialog &>(d);
        // Moves the dialog to the prepared folder, so the entries do not depend on the machine.
        soubory.setDirectory(slozka.path());
        // The entries' kinds, once the dialog has read the folder.
        auto *seznam = soubory.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        ASSERT_NE(seznam, nullptr);
        // The file model reads folders in the background, so the rows appear later. Waiting for
        // exactly two, the subfolder and the picture, avoids reading a half-filled list.
        EXPECT_TRUE(QTest::qWaitFor([seznam] { return seznam->model()->rowCount(seznam->rootIndex()) == 2; }));
        // Column 2 of the file model holds the kind of the entry, the text a folder needs in
        // Czech.
        for (int i = 0; i < seznam->model()->rowCount(seznam->rootIndex()); ++i)
            druhy << seznam->model()->index(i, 2, seznam->rootIndex()).data().toString();
        SaveScreenshot(soubory, "RazitkoSoubor");
        filtry = soubory.nameFilters();
        for (QWidget *w : soubory.findChildren<QWidget *>()) {
            // Hidden parts of the dialog may keep texts the user never sees, so they are left out
            // of the language check.
            if (!w->isVisible()) continue;
            if (auto *l = qobject_cast<QLabel *>(w)) texty << l->text();
            // Tool buttons often have an icon and no text, so the tooltip is collected as well.
            if (auto *b = qobject_cast<QAbstractButton *>(w)) texty << b->text() << b->toolTip();
            if (auto *c = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < c->count(); ++i) texty << c->itemText(i);
        }
        soubory.reject();
    }));
    f->RazitkoClick();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(filtry, (QStringList{qs("Obrázek (BMP, JPG, ICO) (*.bmp *.jpg *.ico)"), qs("Všechny soubory (*)")}));
    static const QRegularExpression anglicky(QStringLiteral(
        "\\b(All|Files?|Open|Cancel|Look|Type|Name|Directory|Folder|Back|Forward|Parent|Create|New|View|Detail|List)\\b"));
    // The pattern matches whole English words, so a Czech text that merely contains such letters
    // is not reported.
    for (const QString &t : filtry + texty) EXPECT_FALSE(anglicky.match(t).hasMatch()) << t.toStdString();
    // The kind of the subfolder is a text of the file model and not of a widget, so it is checked
    // on its own.
    EXPECT_TRUE(druhy.contains(qs("Složka"))) << druhy.join(u'|').toStdString();
}

// A scanned stamp cut short is named in the panel's preview as the print
// would refuse it, where Qt's reader would show its top and grey below.
TEST_F(NasPvr, StampCutShortIsNamedInThePreview)
{
    // The pixel values vary over the picture, which gives the compressed file enough content for a
    // cut to fall inside it.
    QImage scan(220, 55, QImage::Format_RGB32);
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x)
            scan.setPixel(x, y, qRgb(x, (x * y) % 256, 255 - y));
    QByteArray jpeg;
    {
        // The block closes the buffer before its bytes are used below.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(scan.save(&buffer, "JPEG", 90));
    }
    const QString cut = root + QStringLiteral("razitko.jpg");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Keeps the first 40 percent of the bytes; of 5000, for instance, 2000 would stay. The
        // file still begins as a JPEG but lacks its end.
        file.write(jpeg.left(jpeg.size() * 4 / 10));
    }
    auto f = otevrit(TfNasPvr::spFak);
    // Set inside the dialog's answer. It stays false if the dialog never opens, so the last check
    // also notices that.
    bool shown = false;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        TfrmInputBitmapFrame &frame = *f->InputBitmapFrame1;
        frame.FilenameEdit1->setText(cut);
        // The preview shows either the picture or the label with the error. Both are asked with
        // isHidden, which reads the widget's own state and not that of its parents.
        shown = !frame.Label1->isHidden() && frame.Image1->isHidden();
        EXPECT_EQ(frame.Label1->text(), qs("Chyba načtení obrázku"));
        EXPECT_EQ(frame.Label1->toolTip(), qs("obrázek ve formátu JPEG je poškozený"));
        SaveScreenshot(d, "NasPvrStampCutShort");
        d.findChild<QPushButton *>(QStringLiteral("BtnZrusit"))->click();
    }));
    f->RazitkoClick();
    EXPECT_TRUE(shown);
}

// The reminder page against the maker's service on a local server.
struct NasPvrNotifikace : NasPvr {
    // A member of the fixture, so the server is already listening when SetUp writes its port into
    // the settings.
    LocalTestServer http{LocalTestServer::Kind::Http};
    const QString endpoint = QStringLiteral("PelvarWS/PvrService.asmx");
    std::unique_ptr<TfNasPvr> f;

    void SetUp() override
    {
        NasPvr::SetUp();
        // The service address and the customer number are written before the page is opened and
        // before the first call to the service.
        WritePvrSettings({{"WebServis", QStringLiteral("http://127.0.0.1:%1").arg(http.port())},
                          {"IdZakaznika", QStringLiteral("ZAK-1")}});
        f = otevrit(TfNasPvr::spNotifikace);
    }
    void TearDown() override
    {
        // The form goes before the application it works on is taken down by the base fixture.
        f.reset();
        NasPvr::TearDown();
    }
    // Prepares the answer to one operation as a file, for example
    // PelvarWS/PvrService.asmx.GetNotifikace. A status other than 200 is put in a second file
    // ending in .status. That file is not removed by a later call with 200, so an operation set to
    // fail stays so for the test.
    void odpoved(const char *operace, const QByteArray &body, int status = 200)
    {
        const QString name = endpoint + QLatin1Char('.') + QString::fromLatin1(operace);
        http.put(name, body);
        if (status != 200) http.put(name + QStringLiteral(".status"), QByteArray::number(status));
    }
    // Returns the body of the request the server stored for the operation. An empty result means
    // that nothing was sent.
    QByteArray poslano(const char *operace) const
    {
        return http.read(QStringLiteral("post_PvrService.asmx.") + QString::fromLatin1(operace));
    }
    // Prepares the service's answer to the next load. The active one carries an address, day and
    // subject; the inactive one has neither address nor subject, so the form's own presets can be
    // seen.
    void aktivni(bool on)
    {
        odpoved("GetNotifikace",
                pvrws::NotifikaceAnswer(on ? "<cLicence>ZAK-1</cLicence><Aktivni>true</Aktivni><Email>jan@example.cz</Email>"
                                             "<Frekvence>Ctvtletne</Frekvence><Den>20</Den><Predmet>Fakturovat!</Predmet>"
                                           : "<cLicence>ZAK-1</cLicence><Aktivni>false</Aktivni>"
                                             "<Frekvence>Nikdy</Frekvence><Den>0</Den>"));
    }
    // Returns the message of an EErrorMX thrown by the action, or a fixed text when nothing is
    // thrown, so a missing error fails the comparison visibly. Exceptions of other types pass
    // through and fail the test.
    QString chyba(const std::function<void()> &akce)
    {
        try {
            akce();
        } catch (const EErrorMX &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
    // Gives an empty text when no dialog has been shown, so a comparison fails instead of reading
    // from an empty list.
    QString posledniZprava() { return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text; }
};

TEST_F(NasPvrNotifikace, LoadingShowsTheStoredReminder)
{
    // Until the state has been loaded the fields and both action buttons are locked, so nothing
    // can be sent from values the service has not confirmed.
    for (QWidget *w : std::initializer_list<QWidget *>{f->DBCBEFrekvence, f->DBNEEDen, f->DBEEEmail, f->DBEEPredmet,
                                                        f->btnAktivovat, f->btnDeaktivovat})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f->editStav->text(), QStringLiteral("<Stiskněte tlačítko \"Načti nastavení\">"));

    // An inactive reminder keeps the presets where the service has nothing.
    aktivni(false);
    f->NacistNotifikaceClick();
    // The whole envelope is compared, byte for byte, because the service reads the namespaces and
    // the element names as well as the number.
    EXPECT_EQ(poslano("GetNotifikace"), QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap12:Body><GetNotifikace xmlns=\"http://www.pelvar.cz/PelvarWS/\"><cLicence>ZAK-1</cLicence></GetNotifikace>"
        "</soap12:Body></soap12:Envelope>\n"));
    EXPECT_EQ(f->editStav->text(), QStringLiteral("Připomenutí je vypnuté"));
    EXPECT_EQ(f->btnAktivovat->text(), QStringLiteral("Aktivovat"));
    EXPECT_TRUE(f->btnAktivovat->isEnabled());
    EXPECT_FALSE(f->btnDeaktivovat->isEnabled());
    EXPECT_FALSE(f->btnNacistNotifikace->isEnabled());
    // The answer holds Nikdy and day 0, which are no usable choices for activating. The form keeps
    // its presets instead, monthly on day 1.
    EXPECT_EQ(f->DBCBEFrekvence->currentText(), QStringLiteral("každý měsíc"));
    EXPECT_EQ(f->DBNEEDen->text(), QStringLiteral("1"));
    EXPECT_EQ(f->DBEEPredmet->text(), QStringLiteral("Nezapomeňte vystavit fakturu v programu Pelvar"));

    aktivni(true);
    // Called directly, since the button was locked by the first load. The same form now has to
    // replace the presets by the stored values.
    f->NacistNotifikace();
    EXPECT_EQ(f->editStav->text(), QStringLiteral("Připomenutí je aktivní"));
    // One button serves both states: it activates a reminder that is off and saves the changes of
    // one that is on.
    EXPECT_EQ(f->btnAktivovat->text(), QStringLiteral("Uložit"));
    EXPECT_TRUE(f->btnDeaktivovat->isEnabled());
    EXPECT_EQ(f->DBCBEFrekvence->currentText(), QStringLiteral("čtvrtletně"));
    EXPECT_EQ(f->DBNEEDen->text(), QStringLiteral("20"));
    EXPECT_EQ(f->DBEEEmail->text(), QStringLiteral("jan@example.cz"));
    EXPECT_EQ(f->DBEEPredmet->text(), QStringLiteral("Fakturovat!"));
}

TEST_F(NasPvrNotifikace, AFailedCallIsTheCommunicationError)
{
    // A SOAP fault comes with HTTP status 500, so its body has to be read in spite of the status
    // for the server's own text to reach the user.
    odpoved("GetNotifikace", pvrws::Fault("Neznámý zákazník"), 500);
    EXPECT_EQ(chyba([&] { f->NacistNotifikaceClick(); }),
              QStringLiteral("Při komunikaci se serverem Pelvar došlo k chybě.\r\nServer Pelvar ohlásil chybu: Neznámý zákazník"));
    // The button is offered again; the page stays as it was.
    EXPECT_TRUE(f->btnNacistNotifikace->isEnabled());
    EXPECT_FALSE(f->btnAktivovat->isEnabled());
    EXPECT_EQ(f->editStav->text(), QStringLiteral("<Stiskněte tlačítko \"Načti nastavení\">"));
    // The customer number was part of the failed request and must not get into the log with it.
    EXPECT_FALSE(logText().contains(QStringLiteral("ZAK-1")));
}

// Offline (nothing answers at the service's address): "Načti nastavení"
// says in Czech words that the server cannot be reached; libcurl's own
// English text is only in the log.
TEST_F(NasPvr, TheReminderOfflineSaysInCzechThatTheServerCannotBeReached)
{
    // Takes a free port from a short-lived server. Once the block has ended nobody listens there,
    // so the connection is refused at once and the test need not wait for a timeout.
    int zavreny = 0;
    {
        LocalTestServer nikdo(LocalTestServer::Kind::Http);
        zavreny = nikdo.port();
    }
    WritePvrSettings({{"WebServis", QStringLiteral("http://127.0.0.1:%1").arg(zavreny)},
                      {"IdZakaznika", QStringLiteral("ZAK-1")}});
    auto f = otevrit(TfNasPvr::spNotifikace);
    // Here the real button is clicked and the error ends in a message box, unlike the tests that
    // call the handler and catch the exception.
    dialogs->push(ScriptedAnswer::Press(0));
    f->btnNacistNotifikace->click();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    // Line breaks are brought to one form, so the comparison is about the wording.
    const QString text = QString(dialogs->requests().constLast().text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(text, qs("Při komunikaci se serverem Pelvar došlo k chybě.\nSpojení se serverem Pelvar se nezdařilo: k "
                       "serveru 127.0.0.1 se nelze připojit (server neodpovídá, nebo spojení blokuje firewall či proxy)"))
        << text.toStdString();
    // Code 7 is libcurl's failure to connect. The log keeps this technical reason, which the
    // user's message leaves out.
    EXPECT_TRUE(logText().contains(QStringLiteral("libcurl 7: "))) << logText().toStdString();
    EXPECT_TRUE(f->btnNacistNotifikace->isEnabled());
}

TEST_F(NasPvrNotifikace, ActivationChecksTheFieldsBeforeSending)
{
    // Loading comes first, because it unlocks the fields the cases fill in.
    aktivni(false);
    f->NacistNotifikace();
    const struct {
        const char *email, *frekvence, *den, *predmet, *chyba;
    } cases[] = {
        {"jan@", "1", "15", "Faktura", "\"jan@\" není správná e-mailová adresa."},
        {"  ", "1", "15", "Faktura", "\"\" není správná e-mailová adresa."},
        {"jan@example.cz", "", "15", "Faktura", "Není zadáno pole: \"frekvence připomenutí\""},
        {"jan@example.cz", "2", "", "Faktura", "Není zadáno pole: \"den připomenutí\""},
        {"jan@example.cz", "2", "0", "Faktura", "Není zadáno pole: \"den připomenutí\""},
        {"jan@example.cz", "2", "32", "Faktura", "Není zadáno pole: \"den připomenutí\""},
        {"jan@example.cz", "1", "31", "  ", "Není zadáno pole: \"předmět mailu\""},
    };
    // Each case fills in the four fields again, so a value from the previous case cannot cause the
    // error. The first wrong field decides the message.
    for (const auto &c : cases) {
        f->DBEEEmail->SetValue(Variant(QString::fromUtf8(c.email)));
        // An empty text in the table stands for no choice, which the combo box holds as null and
        // not as an empty string.
        f->DBCBEFrekvence->SetValue(*c.frekvence ? Variant(QString::fromLatin1(c.frekvence)) : Variant::null());
        // Typed as text, so the values outside 1 to 31 reach the form's check. Of the tested days
        // 0 and 32 are refused, while 31 passes and the blank subject is reported instead.
        f->DBNEEDen->setText(QString::fromLatin1(c.den));
        f->DBEEPredmet->SetValue(Variant(QString::fromUtf8(c.predmet)));
        EXPECT_EQ(chyba([&] { f->AktivovatClick(); }), QString::fromUtf8(c.chyba)) << c.chyba;
    }
    // The check comes before the call, so none of the refused cases may have left a request on the
    // server.
    EXPECT_TRUE(poslano("Update").isEmpty());
}

TEST_F(NasPvrNotifikace, ActivateAndDeactivate)
{
    aktivni(false);
    f->NacistNotifikace();
    // The spaces around the address are there to be trimmed; the request below carries it without
    // them.
    f->DBEEEmail->SetValue(Variant(QStringLiteral(" jan@example.cz ")));
    // The choice with key 2 is sent as Ctvtletne, so the form translates its own key into the
    // service's word.
    f->DBCBEFrekvence->SetValue(Variant(QStringLiteral("2")));
    f->DBNEEDen->setText(QStringLiteral("15"));
    odpoved("Update", pvrws::UpdateAnswer("true"));
    // Activating loads the state again afterwards, so the answer to that load has to be ready
    // before the click.
    aktivni(true);
    dialogs->push(ScriptedAnswer::Press(0));
    f->AktivovatClick();
    const QByteArray update = poslano("Update");
    EXPECT_TRUE(update.contains("<request><cLicence>ZAK-1</cLicence><Aktivni>true</Aktivni><Email>jan@example.cz</Email>"
                                "<Frekvence>Ctvtletne</Frekvence><Den>15</Den>"
                                "<Predmet>Nezapomeňte vystavit fakturu v programu Pelvar</Predmet></request>"))
        << update.toStdString();
    // The message dialog shows the line breaks as lines.
    EXPECT_EQ(posledniZprava(), QStringLiteral("Aktivování e-mailového připomínání fakturace proběhlo úspěšně.\n\n"
                                               "Během několika okamžiku obdržíte potvrzující e-mail na adresu, \n"
                                               "kterou jste zadal/a."));
    // Loaded again: the service's state shows.
    EXPECT_EQ(f->btnAktivovat->text(), QStringLiteral("Uložit"));

    // The call itself succeeds here and the service answers false, which has to be reported as a
    // failure without an exception.
    odpoved("Update", pvrws::UpdateAnswer("false"));
    dialogs->push(ScriptedAnswer::Press(0));
    f->DeaktivovatClick();
    // Switching off sends Nikdy and day 0 in place of the chosen values, but keeps the address.
    EXPECT_TRUE(poslano("Update").contains("<request><cLicence>ZAK-1</cLicence><Aktivni>false</Aktivni>"
                                           "<Email>jan@example.cz</Email><Frekvence>Nikdy</Frekvence><Den>0</Den>"));
    EXPECT_EQ(posledniZprava(), QStringLiteral("Nepodařilo se deaktivovat e-mailové připomínání fakturace."));

    odpoved("Update", pvrws::UpdateAnswer("true"));
    // Prepared for the reload after the successful request; with the old answer the page would go
    // on showing an active reminder.
    aktivni(false);
    dialogs->push(ScriptedAnswer::Press(0));
    f->DeaktivovatClick();
    EXPECT_TRUE(posledniZprava().endsWith(QStringLiteral("kterou jste zadal/a.\nDalší maily již nebudete dostávat.")));
    EXPECT_EQ(f->editStav->text(), QStringLiteral("Připomenutí je vypnuté"));
    EXPECT_FALSE(f->btnDeaktivovat->isEnabled());
}

// Closing the window while the typed name still has the focus: "Ano" to the
// save question stores the name as typed, not the field's old empty value.
TEST_F(NasPvr, AValueStillBeingTypedIsSavedAtClose)
{
    {
        // No focus change is sent in this test, so the typed text is still in the edit and not yet
        // in the field when the window is closed.
        auto f = otevrit();
        f->show();
        f->editNazevVyrobce->setFocus();
        for (const QChar c : QStringLiteral("Solární Týn s.r.o.")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f->editNazevVyrobce, &key);
        }
        // Typing alone enables the button, before the field has been written.
        ASSERT_TRUE(f->btnSave->isEnabled());
        dialogs->push(ScriptedAnswer::Press(0)); // "Uložit provedené změny ?" Ano
        EXPECT_TRUE(f->close());
        EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Uložit provedené změny ?"));
        // The edit's text has to be written to the field before the form saves; afterwards no
        // change may be left over.
        EXPECT_FALSE(f->GetModified());
    }
    znovu();
    // The name is read after a new start, so it comes from the store and not from the closed form.
    EXPECT_EQ(TabPvr()->GetAdrRec().Nazev, QStringLiteral("Solární Týn s.r.o."));
}
