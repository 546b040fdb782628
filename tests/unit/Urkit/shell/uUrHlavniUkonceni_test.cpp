// The main window's part of the exit: the question over the installed data
// module with its real settings and backups, and the log upload of the
// administrator menu.
#include "ZalohaFixture.h"
#include "Screenshot.h"

#include "Exception.h"
#include "Field.h"
#include "MemTable.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uSendLog.h"
#include "uTabSpolUr.h"
#include "uUrHlavniZaklad.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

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

// The backup chosen at the exit goes into the folder of the settings: one
// that is missing is made; one that cannot be made is told before the end,
// and the user goes back or ends without the backup.
TEST_F(HlavniUkonceni, TheBackupFolderIsMadeOrItsFailureToldBeforeTheEnd)
{
    THlavni w;
    QFile soubor(root + QStringLiteral("soubor"));
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
    soubor.close();
    const QString seZalohou = QString::fromUtf8("Ukončit se zálohou");
    struct Case {
        const char *name;
        QString dir;
        const char *odpoved; // to the warning; nullptr: no warning comes
        bool zustava;        // EAbort: the window stays
        const char *duvod;   // in the warning
    };
    const Case cases[] = {
        {"a new folder", root + QStringLiteral("nova/Zaloha/"), nullptr, false, ""},
        {"below a file, back", root + QStringLiteral("soubor/Zaloha/"), "Zpět", true, "nelze vytvořit"},
        {"below a file, without the backup", root + QStringLiteral("soubor/Zaloha/"), "Ukončit bez zálohy", false,
         "nelze vytvořit"},
        {"no folder set, Escape", QString(), nullptr, true, "Adresář zálohy není nastaven."},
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
            EXPECT_TRUE(text.contains(QString::fromUtf8("Zálohu nelze provést."))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.duvod))) << text.toStdString();
            if (!c.dir.isEmpty()) {
                EXPECT_TRUE(text.contains(c.dir)) << text.toStdString();
            }
            EXPECT_EQ(dialogs->requests()[1].buttons,
                      (QStringList{QString::fromUtf8("Ukončit bez zálohy"), QString::fromUtf8("Zpět")}));
        } else {
            EXPECT_TRUE(QFileInfo(c.dir).isDir());
        }
    }
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("soubor")).isFile());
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
