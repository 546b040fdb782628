/*
 * Checks how the program's log gets to the support server and when the user is offered to send it.
 * The fixture writes a log with lines of known age and starts a local HTTP server, which stores
 * the posted body for the test to read back. SendLog is tried directly, then through its form, and
 * last through OfferSendLog, which decides from global flags and a setting whether the form
 * appears at all.
 */
#include "TabModulFixture.h"

#include "LocalTestServer.h"
#include "ShellServices.h"
#include "ScriptedDialogService.h"
#include "StrUtilsMX.h"
#include "uSendLog.h"
#include "uUrUkonceni.h"
#include "uUrVyrobce.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace tabtest;

struct SendLog : TabFixture {
    LocalTestServer server{LocalTestServer::Kind::Http};
    ScopedServices<TShellServices> shell;

    void SetUp() override
    {
        TabFixture::SetUp();
        startSpol();
        // Lines of ten days ago, of yesterday and of today.
        const auto line = [](TDateTime d, const char *text) {
            // The fields are divided by tabs and the line ends in CR LF; the whole text is written
            // in Windows-1250, so the accents must survive that encoding.
            return DateTimeToStrCompact(d) + QStringLiteral("\t-\tERROR\tadm\t") + QString::fromUtf8(text) +
                   QStringLiteral("\r\n");
        };
        // Written after startSpol, with Truncate, so these three lines replace whatever the start
        // logged. The fraction is the time of day: 0.5 is noon and 0.01 about a quarter past
        // midnight, which keeps the last line in today.
        QFile f(root + QStringLiteral("PvrLog.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToWin1250(line(Date() - 10 + 0.5, "stará chyba") + line(Date() - 1 + 0.5, "včerejší chyba") +
                          line(Date() + 0.01, "dnešní chyba")));
    }
    void TearDown() override
    {
        TabFixture::TearDown();
    }
    void podpora(const QString &path)
    {
        TUrVyrobce v;
        v.PodporaServer = server.url(path);
        // An empty path gives an address ending in a slash, which is dropped; "status/500" stays
        // as it is.
        if (v.PodporaServer.endsWith(QLatin1Char('/'))) v.PodporaServer.chop(1);
        shell->vyrobce = [v] { return v; };
    }
    // The server keeps the body as hexadecimal text, so it is turned back into bytes before the
    // Windows-1250 decoding.
    QString odeslano() const { return FromWin1250(QByteArray::fromHex(server.read(QStringLiteral("post_TqrLog")))); }
};

} // namespace

TEST_F(SendLog, TheLogSinceYesterdayReachesTheSupportServerWithoutTheUsersName)
{
    podpora(QString());
    // The result is the error text; an empty one means success.
    EXPECT_EQ(TfSendLog::SendLog(TProxyNas(), {}), QString());
    const QString body = odeslano();
    EXPECT_TRUE(body.contains(QString::fromUtf8("včerejší chyba")));
    EXPECT_TRUE(body.contains(QString::fromUtf8("dnešní chyba")));
    EXPECT_FALSE(body.contains(QString::fromUtf8("stará chyba")));
    EXPECT_TRUE(body.contains(QString::fromUtf8("Uživatel: adm")));
    EXPECT_FALSE(body.contains(QString::fromUtf8("Správce")));
    EXPECT_TRUE(body.contains(QStringLiteral("TypDB: MSJet")));
}

TEST_F(SendLog, AnAnswerOtherThanSuccessIsAFailureTheUserLearnsOf)
{
    podpora(QStringLiteral("status/500"));
    const QString chyba = TfSendLog::SendLog(TProxyNas(), {});
    EXPECT_TRUE(chyba.startsWith(QString::fromUtf8("Chyba odeslání log souboru "))) << chyba.toStdString();
    EXPECT_TRUE(chyba.contains(QStringLiteral("500")));
    EXPECT_TRUE(logText().contains(QStringLiteral("WARNING")));
    EXPECT_TRUE(logText().contains(chyba.left(40)));

    // The form tells it and closes as after a success.
    TfSendLog form;
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    form.btnSendClick();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONWARNING);
    EXPECT_TRUE(dialogs->requests()[0].text.startsWith(QString::fromUtf8("Chyba odeslání log souboru")));
    // A failed sending still ends with Accepted, so the caller cannot tell it from a success by
    // the result.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Label1->text(), QString::fromUtf8("Za okamžik bude aplikace ukončena..."));
    EXPECT_TRUE(form.btnSend->isEnabled());
}

TEST_F(SendLog, TheFormCountsWhatItSent)
{
    podpora(QString());
    TfSendLog form;
    ScopedScriptedDialogs dialogs;
    form.btnSendClick();
    EXPECT_TRUE(dialogs->requests().isEmpty());
    EXPECT_GT(form.TotalKb().toDouble(), 0.0);
    EXPECT_TRUE(form.labStatus->text().startsWith(QString::fromUtf8("Počet Kbyte odesláno: ")));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(SendLog, TheExitOffersTheLogOnlyAfterAnErrorOfANormalRun)
{
    struct Case {
        const char *name;
        bool normalni;
        bool chyba;
        bool odesilat;
        bool nabidka;
    };
    // The first row meets all three conditions; each other row breaks exactly one, so a condition
    // that is dropped shows up under its own name.
    const Case cases[] = {
        {"error logged", true, true, true, true},
        {"no error", true, false, true, false},
        {"after an update", false, true, true, false},
        {"sending off in the settings", true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetNormalniUkonceni(c.normalni);
        ResetErrorLogged();
        if (c.chyba) SetErrorLogged();
        MemTable &apl = *TabSpolUr()->mdParSys_Apl;
        apl.Edit();
        apl.FieldByName(QStringLiteral("OdesilatChybyHTTP"))->SetAsBoolean(c.odesilat);
        apl.Post();
        ScopedScriptedDialogs dialogs;
        // An answer is queued only where the form should appear. It closes the form without
        // sending, which the check for a stored post at the end relies on.
        if (c.nabidka) dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            static_cast<TfSendLog &>(d).btnZavrit->click();
        }));
        OfferSendLog();
        ASSERT_EQ(dialogs->requests().size(), c.nabidka ? 1 : 0);
        if (c.nabidka) {
            EXPECT_EQ(dialogs->requests()[0].title, QString::fromUtf8("Oznámení výrobci o vzniku nestandardní situace"));
        }
    }
    // Both flags are global, so they go back to a normal run without an error for the tests that
    // follow.
    SetNormalniUkonceni(true);
    ResetErrorLogged();
    EXPECT_FALSE(server.exists(QStringLiteral("post_TqrLog")));
}
