// The main window's part of the exit: the question over the installed data
// module with its real settings and backups, and the log upload of the
// administrator menu.
#include "ZalohaFixture.h"

#include "Exception.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uSendLog.h"
#include "uUrHlavniZaklad.h"

#include <QAction>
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

TEST_F(HlavniUkonceni, TheAdministratorMenuOpensTheLogUpload)
{
    THlavni w;
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfSendLog &>(d).btnZavrit->click(); }));
    w.mAdminSendLog->trigger();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].title, QString::fromUtf8("Oznámení výrobci o vzniku nestandardní situace"));
}
