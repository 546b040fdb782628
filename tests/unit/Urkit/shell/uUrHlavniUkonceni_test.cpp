// The main window's part of the exit: the question over the installed data
// module with its real settings and backups, and the log upload of the
// administrator menu.
#include "ZalohaFixture.h"
#include "FileBytes.h"
#include "FolderEntries.h"
#include "Screenshot.h"
#include "SmallDisk.h"
#include "WriteFault.h"

#include "Exception.h"
#include "Field.h"
#include "MemTable.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "SystemErrorText.h"
#include "uSendLog.h"
#include "uUrBackup.h"
#include "uTabSpolUr.h"
#include "uUrHlavniZaklad.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>

namespace {

using namespace zalohatest;

class THlavni : public TfUrHlavniZaklad {
public:
    bool doporucit = true;
    THlavni() { setWindowTitle(QStringLiteral("Pelvar")); }
    bool CanRecommendBackup() const override { return doporucit; }
    void OnRestoreNoConnection() override {}
    void OpenDefaultSezn() override {}
    void ShortcutCtrlN() override {}
    void OpenEvidenceTyp1(int) override {}
    QStringList GetSkupiny() const override { return {QString()}; }
    TEvidenceArray GetEvidence() const override { return {}; }
    int GetSkupinaImageIndex() const override { return 0; }
};

struct HlavniUkonceni : ZalohaFixture {
    // Presses the button of that caption, noting whether it was enabled.
    static ScriptedAnswer stisknout(const QString &text, bool *enabled = nullptr)
    {
        return ScriptedAnswer::Do([text, enabled](QDialog &d) {
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == text) {
                    if (enabled) *enabled = b->isEnabled();
                    if (b->isEnabled()) b->click();
                }
        });
    }
};

} // namespace

TEST_F(HlavniUkonceni, TheAnswerReachesTheDataModule)
{
    THlavni w;
    const QString seZalohou = QString::fromUtf8("Ukončit se zálohou");
    {
        // No backup yet: recommended; choosing it tells the data module.
        ScopedScriptedDialogs dialogs;
        bool enabled = false;
        dialogs->push(stisknout(seZalohou, &enabled));
        w.ConfirmUkonceni();
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(modul->UkoncitSeZalohou);
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Pelvar"));
        EXPECT_TRUE(dialogs->requests()[0].text.contains(QString::fromUtf8("Doporučujeme použít volbu")));
    }
    {
        // A backup of today in the folder of the settings: nothing recommended;
        // a plain exit clears the flag of an earlier attempt.
        ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 14, true, zalohy);
        ScopedScriptedDialogs dialogs;
        dialogs->push(stisknout(QString::fromUtf8("Ukončit")));
        w.ConfirmUkonceni();
        EXPECT_FALSE(modul->UkoncitSeZalohou);
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].text, QString::fromUtf8("<b>Ukončit program ?</b>"));
    }
    {
        // The window withholds its consent: no backup offered; Storno stays.
        w.doporucit = false;
        modul->UkoncitSeZalohou = true;
        ScopedScriptedDialogs dialogs;
        bool enabled = true;
        dialogs->push(stisknout(seZalohou, &enabled));
        dialogs->push(ScriptedAnswer::Esc());
        EXPECT_THROW(w.ConfirmUkonceni(), EAbort);
        EXPECT_FALSE(enabled);
        EXPECT_FALSE(modul->UkoncitSeZalohou);
    }
    {
        // A server database: the short question.
        modul->typDB = tdMSSQL;
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Press(0));
        w.ConfirmUkonceni();
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].text, QString::fromUtf8("Ukončit program ?"));
        EXPECT_FALSE(modul->UkoncitSeZalohou);
    }
}

// The backup chosen at the exit is made at once into the folder of the
// settings. Only the program's own folder is made when missing; a folder
// that is gone (below a mount point with nothing mounted), a path with a
// drive letter and a relative one are told before the end, nothing is made,
// and the user goes back or ends without the backup.
TEST_F(HlavniUkonceni, TheBackupIsMadeAtTheQuestionAndAFolderThatIsGoneIsToldNotMade)
{
    THlavni w;
    QFile soubor(root + QStringLiteral("soubor"));
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
    soubor.close();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("mnt/usb")));
    // A relative path would land below the folder the program runs in.
    QTemporaryDir pracovni;
    ASSERT_TRUE(QDir().mkpath(pracovni.filePath(QStringLiteral("Zaloha"))));
    const QString puvodni = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pracovni.path()));
    const auto zpet = qScopeGuard([&puvodni] { QDir::setCurrent(puvodni); });
    ASSERT_TRUE(QDir(zalohy).removeRecursively());
    const QString seZalohou = QString::fromUtf8("Ukončit se zálohou");
    struct Case {
        const char *name;
        QString dir;
        const char *odpoved; // to the warning; nullptr: no warning comes
        bool zustava;        // EAbort: the window stays
    };
    const Case cases[] = {
        {"the program's own folder, made", zalohy, nullptr, false},
        {"a drive not mounted, back", root + QStringLiteral("mnt/usb/Zaloha/"), "Zpět", true},
        {"a drive not mounted, without the backup", root + QStringLiteral("mnt/usb/Zaloha/"), "Ukončit bez zálohy", false},
        {"below a file", root + QStringLiteral("soubor/Zaloha/"), "Zpět", true},
        {"a drive letter", QStringLiteral("C:\\Pelvar\\Zaloha\\"), "Ukončit bez zálohy", false},
        {"a relative path", QStringLiteral("Zaloha"), "Zpět", true},
        {"no folder set, Escape", QString(), nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        apl.Edit();
        apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(c.dir);
        apl.Post();
        modul->UkoncitSeZalohou = false;
        const bool varovani = c.odpoved || c.zustava;
        ScopedScriptedDialogs dialogs;
        dialogs->push(stisknout(seZalohou));
        if (c.odpoved)
            dialogs->push(ScriptedAnswer::Do([c](QDialog &d) {
                SaveScreenshot(d, QStringLiteral("ZalohaNelze"));
                stisknout(QString::fromUtf8(c.odpoved)).action(d);
            }));
        else if (varovani)
            dialogs->push(ScriptedAnswer::Esc());
        if (c.zustava)
            EXPECT_THROW(w.ConfirmUkonceni(), EAbort);
        else
            w.ConfirmUkonceni();
        EXPECT_TRUE(dialogs->allAnswered());
        ASSERT_EQ(dialogs->requests().size(), varovani ? 2 : 1);
        EXPECT_EQ(modul->UkoncitSeZalohou, !varovani);
        if (varovani) {
            const QString text = dialogs->requests()[1].text;
            const QString nazev = c.dir.isEmpty() ? QStringLiteral("--") : c.dir;
            EXPECT_TRUE(text.startsWith(QString::fromUtf8("<b>Zálohu nelze provést.</b><br>Cílový adresář neexistuje: ") +
                                        nazev))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8("<br><br>Opravte v systémovém nastavení."))) << text.toStdString();
            EXPECT_EQ(dialogs->requests()[1].buttons,
                      (QStringList{QString::fromUtf8("Ukončit bez zálohy"), QString::fromUtf8("Zpět")}));
        } else {
            EXPECT_TRUE(QFileInfo(c.dir + QStringLiteral("Pvr_01_0001.mdb.zip")).isFile());
        }
    }
    // Nothing was made where a path led.
    EXPECT_EQ(QDir(root + QStringLiteral("mnt/usb")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("soubor")).isFile());
    EXPECT_EQ(QDir(pracovni.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Zaloha")});
    EXPECT_EQ(QDir(pracovni.filePath(QStringLiteral("Zaloha"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

namespace {

// Letters that do not compress much.
QString nahodnyText(int size)
{
    QRandomGenerator random(42);
    QString text;
    for (int i = 0; i < size; ++i) text += QLatin1Char(char('a' + random.bounded(26)));
    return text;
}

// The files of a folder with their bytes.
std::map<QString, QByteArray> soubory(const QString &dir)
{
    std::map<QString, QByteArray> out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) out[name] = FileBytes(dir + name);
    return out;
}

} // namespace

// A backup folder with a good last backup and too little room for the new
// one (a small disk; where none can be mounted, a write that fails at its
// last byte): the exit question says why, with the folder and the space
// needed, before anything ends; "Zpět" stays, "Ukončit bez zálohy" ends
// without the backup; the last backup stays byte for byte and still restores.
TEST_F(HlavniUkonceni, ABackupThatDoesNotFitIsToldBeforeTheEndAndTheLastOneStays)
{
    THlavni w;
    const QString seZalohou = QString::fromUtf8("Ukončit se zálohou");
    zapis(QString::fromUtf8("zálohovaná"));
    // What the last backup needs, to size the small disk to it.
    const QString mereni = root + QStringLiteral("mereni/");
    ASSERT_TRUE(QDir().mkpath(mereni));
    ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), true, 14, true, mereni);
    qint64 stranky = 0;
    for (const auto &[name, bytes] : soubory(mereni)) stranky += (bytes.size() + 4095) / 4096 * 4096;
    SmallDisk disk(stranky + 8 * 1024);
    const struct {
        const char *name;
        bool maly; // on the small disk, else a write fault at the last byte
        WriteFault fault;
    } cases[] = {
        {"a small disk", true, WriteFault::NoSpace},
        {"no space at the last byte", false, WriteFault::NoSpace},
        {"the last byte lost", false, WriteFault::Lost},
        {"the last byte changed", false, WriteFault::Changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.maly && !disk.mounted()) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << disk.whyNot().toStdString() << std::endl;
            continue;
        }
        const QString dir = c.maly ? disk.path() : zalohy;
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir + name);
        MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        apl.Edit();
        apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(dir);
        apl.Post();
        const QString archiv = ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), true, 14, true, dir);
        const auto posledni = soubory(dir);
        const auto zalohovano = tabulky(pvrFile());
        // Written since: on the small disk the new backup is larger than the room left.
        zapis(c.maly ? nahodnyText(64 * 1024) : QStringLiteral("po záloze"));
        std::unique_ptr<ScopedWriteFault> fault;
        if (!c.maly) fault = std::make_unique<ScopedWriteFault>(dir, FileBytes(archiv).size() - 1, c.fault);
        for (const char *odpoved : {"Zpět", "Ukončit bez zálohy"}) {
            modul->UkoncitSeZalohou = false;
            ScopedScriptedDialogs dialogs;
            dialogs->push(stisknout(seZalohou));
            dialogs->push(ScriptedAnswer::Do([odpoved](QDialog &d) {
                SaveScreenshot(d, QStringLiteral("ZalohaSeNevejde"));
                stisknout(QString::fromUtf8(odpoved)).action(d);
            }));
            if (QString::fromUtf8(odpoved) == QString::fromUtf8("Zpět"))
                EXPECT_THROW(w.ConfirmUkonceni(), EAbort);
            else
                w.ConfirmUkonceni();
            EXPECT_FALSE(modul->UkoncitSeZalohou);
            ASSERT_EQ(dialogs->requests().size(), 2);
            const QString text = dialogs->requests()[1].text;
            EXPECT_TRUE(text.contains(QString::fromUtf8("Zálohu nelze uložit do adresáře \"%1\".").arg(dir)))
                << text.toStdString();
            if (c.maly || c.fault == WriteFault::NoSpace) {
                EXPECT_TRUE(text.contains(QString::fromUtf8("Na disku není dost místa: záloha potřebuje "))) << text.toStdString();
            }
            EXPECT_TRUE(text.contains(QString::fromUtf8("Poslední záloha zůstala beze změny."))) << text.toStdString();
        }
        fault.reset();
        EXPECT_EQ(soubory(dir), posledni);
        EXPECT_FALSE(logText().contains(QString::fromUtf8("Ukončení se zálohou: "))) << logText().toStdString();
        // The last backup gives back every table as it was.
        pvr->dbServer.Close();
        ObnovitDatabazi(archiv, pvrFile(), 0, 14, QString());
        EXPECT_EQ(tabulky(pvrFile()), zalohovano);
        pvr->dbServer.Open();
    }
}

// A backup folder with no byte free, or on a disk mounted read-only: the
// exit question and the backup form tell why in Czech, never in the
// system's own words, and the last backup stays byte for byte.
TEST_F(HlavniUkonceni, AFolderWithNoRoomOrOnAReadOnlyDiskIsToldInCzech)
{
    THlavni w;
    const QString seZalohou = QString::fromUtf8("Ukončit se zálohou");
    const struct {
        const char *name;
        bool readOnly;
        int error;
    } cases[] = {{"no byte free", false, ENOSPC}, {"a read-only disk", true, EROFS}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(1 << 20);
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString dir = disk.path();
        ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), true, 14, true, dir);
        ASSERT_TRUE(c.readOnly ? disk.makeReadOnly() : disk.fill(QStringLiteral("plno")));
        const auto posledni = FolderEntries(dir);
        MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        apl.Edit();
        apl.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(dir);
        apl.Post();
        const QString duvod = QString::fromUtf8("nelze zapisovat: %1").arg(SystemErrorText(c.error));
        const QString anglicky = QString::fromLocal8Bit(std::strerror(c.error));

        modul->UkoncitSeZalohou = false;
        ScopedScriptedDialogs dialogs;
        dialogs->push(stisknout(seZalohou));
        dialogs->push(stisknout(QString::fromUtf8("Ukončit bez zálohy")));
        w.ConfirmUkonceni();
        EXPECT_FALSE(modul->UkoncitSeZalohou);
        ASSERT_EQ(dialogs->requests().size(), 2);
        const QString priUkonceni = dialogs->requests()[1].text;

        TfUrBackup form;
        form.Init(true, 1, 14);
        form.editDir->setText(dir);
        QString formular;
        try {
            form.Zalohuj();
            ADD_FAILURE() << "the backup said it succeeded";
        } catch (const EErrorMX &e) {
            formular = e.message();
        }
        for (const QString &text : {priUkonceni, formular}) {
            EXPECT_TRUE(text.contains(QString::fromUtf8("Do cílového adresáře nelze zapisovat"))) << text.toStdString();
            EXPECT_TRUE(text.contains(duvod)) << text.toStdString();
            EXPECT_FALSE(text.contains(anglicky)) << text.toStdString();
        }
        EXPECT_EQ(FolderEntries(dir), posledni);
    }
}

TEST_F(HlavniUkonceni, TheAdministratorMenuOpensTheLogUpload)
{
    THlavni w;
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfSendLog &>(d).btnZavrit->click(); }));
    w.mAdminSendLog->trigger();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].title, QString::fromUtf8("Oznámení výrobci o vzniku nestandardní situace"));
}
