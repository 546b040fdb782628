/*
 * Drives the login dialog by script: a typical test queues its answers in the order the dialogs
 * will appear, calls the static LoginUr, then compares the messages, the journal and the current
 * user. The first group of tests overrides the user table and the effects on the program, so it
 * needs no database. The second works on the shared data module, for the login and for editing a
 * group row. The count of failures in a row is static and outlives a dialog, so both fixtures zero
 * it in SetUp.
 */
#include "AppUtilsMX.h"
#include "EnterThroughDialog.h"
#include "ApplicationMX.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "TabModulFixture.h"
#include "uCryptMX.h"
#include "uLoginUr.h"
#include "uPravaUtils.h"
#include "uSkEditUr.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
// Waits in a nested event loop, so timers and other events of this thread still run meanwhile; a
// plain sleep would hold them all back.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The login over a users table the test gives; it records what the login does to the program.
class TLoginTest : public TfLoginUr {
public:
    std::vector<TUrLoginUziv> users;
    // Points into the fixture, as journal does. Both are null until the factory sets them, and
    // they let a test read the results after the dialog is gone.
    QString *current = nullptr;
    QStringList granted; // "right:user"
    QStringList *journal = nullptr;

protected:
    std::vector<TUrLoginUziv> LoadUzivatele() const override { return users; }
    QString AktualniKodUziv() const override { return *current; }
    // Notes the check before deciding, so a refused one is in the journal too. Right 7 for jana
    // passes only if granted holds "7:jana".
    void KontrolaPristupu(int pristup, const QString &kod) override
    {
        *journal << QStringLiteral("check %1 %2").arg(pristup).arg(kod);
        if (!granted.contains(QStringLiteral("%1:%2").arg(pristup).arg(kod)))
            RaiseError(QStringLiteral("<b>K této operaci nemáte přístup.</b>"));
    }
    void PrepnoutUzivatele(const QString &kod) override
    {
        *journal << QStringLiteral("switch ") + kod;
        *current = kod;
    }
    void LogInfo(const QString &text) override { *journal << text; }
    void AfterLogin() override { *journal << QStringLiteral("after"); }
};

struct Login : ::testing::Test {
    ScopedScriptedDialogs dialogs;
    // Set when the factory runs, not when it is made. The fixture never deletes it, so use it only
    // while the login is open.
    TLoginTest *dlg = nullptr;
    QStringList journal;
    QString current;

    void SetUp() override { TfLoginUr::FailuresInRow() = 0; }
    void TearDown() override { TfLoginUr::FailuresInRow() = 0; }

    // The users: the administrator without a password, Jana with "tajné", a group.
    TfLoginUr::Factory factory(QStringList granted = {})
    {
        // The reset happens at the call of factory(), before a dialog exists, so each call starts
        // with an empty journal and adm as the current user. The test with two logins in a loop
        // relies on this.
        journal.clear();
        current = QStringLiteral("adm");
        return [this, granted] {
            dlg = new TLoginTest;
            // The fields are the code, the name, the password hash and the group flag; an empty
            // hash means that the user has no password.
            dlg->users = {{QStringLiteral("adm"), QStringLiteral("Správce"), QString(), false},
                          {QStringLiteral("jana"), QStringLiteral("Jana Nováková"), MakeSaltedHashSHA1(QStringLiteral("tajné"), 4), false},
                          {QStringLiteral("uctarna"), QStringLiteral("Účtárna"), QString(), true}};
            dlg->granted = granted;
            dlg->journal = &journal;
            dlg->current = &current;
            return dlg;
        };
    }
    // The user types and presses "OK" (errors go to the program's exception boundary).
    static ScriptedAnswer attempt(const QString &kod, const QString &heslo)
    {
        // The strings are captured by value because the answer runs later. An empty code leaves
        // the present choice alone, so a second attempt can show that the dialog kept the user.
        return ScriptedAnswer::Do([kod, heslo](QDialog &d) {
            auto &login = static_cast<TfLoginUr &>(d);
            RunGuarded([&] {
                if (!kod.isEmpty()) login.VyberUzivatele(kod);
                login.DBEEHeslo->setText(heslo);
                login.OKClick();
            });
        });
    }
    QStringList shown()
    {
        QStringList texts;
        for (const DialogRequest &r : dialogs->requests())
            if (r.kind != QStringLiteral("Login")) texts << r.text;
        return texts;
    }
};
} // namespace

TEST_F(Login, TheRightPasswordSwitchesTheUserAndAWrongOneIsRefusedAndLogged)
{
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &login = static_cast<TfLoginUr &>(d);
        login.VyberUzivatele(QStringLiteral("jana"));
        SaveScreenshot(d, "login");
        login.DBEEHeslo->setText(QStringLiteral("tajne")); // without the accent: wrong
        RunGuarded([&] { login.OKClick(); });
    }));
    dialogs->push(ScriptedAnswer::Press(0));                                 // the message
    // No code is given: this succeeds as jana only if the choice made before the wrong password is
    // still there.
    dialogs->push(attempt(QString(), QStringLiteral("tajné")));
    EXPECT_TRUE(TfLoginUr::LoginUr(factory(), 0));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Nesprávné uživatelské heslo!")});
    EXPECT_EQ(dialogs->requests()[1].icon, MB_ICONERROR);
    // The success line is written while adm is still the current user; then come the switch and,
    // last, AfterLogin. A required right of 0 leaves no "check" entry.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Uživatel Správce se neúspěšně pokoušel přihlásit jako uživatel Jana Nováková."),
                                    QStringLiteral("Uživatel Správce se úspěšně přihlásil jako uživatel Jana Nováková"),
                                    QStringLiteral("switch jana"), QStringLiteral("after")}));
    EXPECT_EQ(current, QStringLiteral("jana"));
    EXPECT_EQ(TfLoginUr::FailuresInRow(), 0);
}

TEST_F(Login, AUserWithoutAPasswordLogsInWithAnyTextAndTheSameUserAgainReloads)
{
    // The chosen user is already the current one, yet the switch and AfterLogin must run in both
    // rounds.
    for (const QString &heslo : {QString(), QStringLiteral("cokoli")}) {
        dialogs->push(attempt(QStringLiteral("adm"), heslo));
        EXPECT_TRUE(TfLoginUr::LoginUr(factory(), 0));
        EXPECT_EQ(journal, (QStringList{QStringLiteral("Uživatel Správce se úspěšně přihlásil jako uživatel Správce"),
                                        QStringLiteral("switch adm"), QStringLiteral("after")}));
    }
}

TEST_F(Login, ARequiredRightOfTheChosenUserIsChecked)
{
    // The empty password is right for adm, but "7:adm" is not granted, so the login is refused and
    // the dialog goes on to the next attempt.
    dialogs->push(attempt(QStringLiteral("adm"), QString()));
    dialogs->push(ScriptedAnswer::Press(0)); // the refusal
    dialogs->push(attempt(QStringLiteral("jana"), QStringLiteral("tajné")));
    EXPECT_TRUE(TfLoginUr::LoginUr(factory({QStringLiteral("7:jana")}), 7));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("<b>K této operaci nemáte přístup.</b>")});
    EXPECT_EQ(journal.first(), QStringLiteral("check 7 adm"));
    EXPECT_TRUE(journal.contains(QStringLiteral("check 7 jana")));
    EXPECT_EQ(current, QStringLiteral("jana"));
}

TEST_F(Login, TheDialogIsLeftOnlyByALogin)
{
    dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
        // The administrator has no password: the hint says how to go on.
        EXPECT_EQ(BalloonOwnerForm(), QStringLiteral("fLoginUr"));
        // A group cannot be chosen: the choice stays on the user.
        RunGuarded([&] { dlg->VyberUzivatele(QStringLiteral("uctarna")); });
        EXPECT_EQ(dlg->VybranyKod(), QStringLiteral("adm"));
        // Esc and the window's close leave the dialog open.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        RunGuarded([&] { QCoreApplication::sendEvent(d.focusWidget() ? d.focusWidget() : &d, &esc); });
        d.close();
        EXPECT_TRUE(d.isVisible());
        // The cash desk and the empty alternative page are not offered.
        EXPECT_FALSE(dlg->DbElsPokladna->isVisibleTo(dlg));
        EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tsStandard);
    }));
    // Both messages appear while the answer above is still running, so their answers must stand
    // right after it, before the one that logs in. Esc and the close are both tried, yet a single
    // locked message is expected.
    dialogs->push(ScriptedAnswer::Press(0)); // the group message
    dialogs->push(ScriptedAnswer::Press(0)); // the locked message
    dialogs->push(attempt(QStringLiteral("adm"), QString()));
    EXPECT_TRUE(TfLoginUr::LoginUr(factory(), 0));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Nelze vybrat skupinu uživatelů!"),
                                    QStringLiteral("<b>Aplikace je uzamčena.</b><br>Pro odemčení musíte vybrat "
                                                   "uživatele a zadat heslo.")}));
}

TEST_F(Login, EachFurtherFailureWaitsLonger)
{
    // The wait starts at 1000 ms with the second failure and doubles: six failures give 1000 * 2^4
    // = 16000. Seven would give 32000 and are cut to 30000; 100 shows that the cap holds where
    // plain doubling would long have overflowed.
    const struct {
        int failures;
        int ms;
    } delays[] = {{0, 0}, {1, 0}, {2, 1000}, {3, 2000}, {6, 16000}, {7, 30000}, {100, 30000}};
    for (const auto &d : delays) EXPECT_EQ(TfLoginUr::DelayAfterFailures(d.failures), d.ms) << d.failures;

    dialogs->push(attempt(QStringLiteral("jana"), QStringLiteral("1")));
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(attempt(QStringLiteral("jana"), QStringLiteral("2")));
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Do([this](QDialog &) {
        // The second failure holds "OK" back for a while; the program stays responsive.
        EXPECT_FALSE(dlg->btnOK->isEnabled());
        EXPECT_EQ(TfLoginUr::FailuresInRow(), 2);
        // Must be longer than the wait for two failures, 1000 ms in the table above.
        waitMs(1100);
        EXPECT_TRUE(dlg->btnOK->isEnabled());
    }));
    dialogs->push(attempt(QStringLiteral("jana"), QStringLiteral("tajné")));
    EXPECT_TRUE(TfLoginUr::LoginUr(factory(), 0));
    EXPECT_EQ(TfLoginUr::FailuresInRow(), 0);
}

// ---- against the shared data module of a real database ----------------------------------

namespace {
using namespace tabtest;

QString uziv(const QString &kod, const QString &jmeno, const QString &heslo, const QString &prava, int skupina = 0)
{
    // The call with four strings fills %2 to %5 in one pass, so a percent sign in a value is not
    // taken for a placeholder. The name goes before the code because Jmeno precedes Zkratka in the
    // column list.
    return QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                          "VALUES (0, %1, '%2', '%3', '%4', '%5', False)")
        .arg(skupina)
        .arg(jmeno, kod, heslo, prava);
}

struct LoginSpol : TabFixture {
    // Copied when the fixture is built, before SetUp replaces the global rights; TearDown puts it
    // back so that later tests do not see the rights made up here.
    TPrava puvodni = GPrava();
    ScopedScriptedDialogs scripted;
    void SetUp() override
    {
        TabFixture::SetUp();
        TPravo pvr;
        pvr.Pravo = 1;
        pvr.Nazev = QStringLiteral("Pvr");
        TPravo pravo1;
        pravo1.Pravo = 2;
        pravo1.PravoRodic = 1;
        pravo1.Nazev = QStringLiteral("Právo 1");
        // The empty TPravo takes index 0, so rights 1 and 2 stand at the index equal to their
        // number. Right 1 is the parent of right 2, hence "Pvr - Právo 1" in the refusal.
        GPrava() = SetPrava({TPravo(), pvr, pravo1});
        (**services).msgBox = [this](const QString &text, int flags) {
            boxes << QStringLiteral("%1:%2").arg(flags).arg(text);
            return 0;
        };
        TfLoginUr::FailuresInRow() = 0;
    }
    void TearDown() override
    {
        GPrava() = puvodni;
        TabFixture::TearDown();
    }
};
} // namespace

TEST_F(LoginSpol, TheUserOfTheSharedTableTakesOverTheProgram)
{
    // The digits after "Pvr=" follow the order of the rights: "11" gives jana both, while "10"
    // leaves petr without right 2, which the login asks for.
    prepareSpol({uziv(QStringLiteral("jana"), QStringLiteral("Jana Nováková"), MakeSaltedHashSHA1(QStringLiteral("tajné"), 4),
                      QStringLiteral("Pvr=11")),
                 uziv(QStringLiteral("petr"), QStringLiteral("Petr Malý"), QString(), QStringLiteral("Pvr=10")),
                 uziv(QStringLiteral("uctarna"), QStringLiteral("Účtárna"), QString(), QString(), 1)});
    startSpol();
    auto login = [](const QString &kod, const QString &heslo) {
        return ScriptedAnswer::Do([kod, heslo](QDialog &d) {
            auto &dlg = static_cast<TfLoginUr &>(d);
            RunGuarded([&] {
                ASSERT_TRUE(dlg.VyberUzivatele(kod));
                dlg.DBEEHeslo->setText(heslo);
                dlg.OKClick();
            });
        });
    };
    // Petr lacks "Právo 1"; Jana's first try is wrong.
    scripted->push(login(QStringLiteral("petr"), QString()));
    scripted->push(ScriptedAnswer::Press(0));
    scripted->push(login(QStringLiteral("jana"), QStringLiteral("spatne")));
    scripted->push(ScriptedAnswer::Press(0));
    scripted->push(login(QStringLiteral("jana"), QStringLiteral("tajné")));
    // With an empty factory LoginUr makes its own dialog, which takes the users from the shared
    // table.
    EXPECT_TRUE(TfLoginUr::LoginUr({}, 2));

    EXPECT_EQ(UrServiceWrapper()->KodUziv(), QStringLiteral("jana"));
    EXPECT_EQ(UrServiceWrapper()->JmenoUziv(), QStringLiteral("Jana Nováková"));
    EXPECT_EQ(TabSpolUr()->IniAppLoc(), root + QStringLiteral("ini/IniAppLoc_jana.ini"));
    ASSERT_GE(scripted->requests().size(), 3);
    EXPECT_TRUE(scripted->requests()[1].text.startsWith(QStringLiteral("<b>K této operaci nemáte přístup.</b>")));
    EXPECT_TRUE(scripted->requests()[1].text.contains(QStringLiteral("<i>Pvr - Právo 1</i>")));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Uživatel Správce se neúspěšně pokoušel přihlásit jako uživatel Jana Nováková.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Uživatel Správce se úspěšně přihlásil jako uživatel Jana Nováková")));
    EXPECT_FALSE(log.contains(QStringLiteral("spatne"))); // never the password
    // The group is in the list but cannot be chosen; the login dialog showed the users by name.
    EXPECT_EQ(scripted->requests()[0].kind, QStringLiteral("Login"));
}

TEST_F(LoginSpol, TheGroupDialogEditsTheGroupRow)
{
    prepareSpol({uziv(QStringLiteral("uctarna"), QStringLiteral("Účtárna"), QString(), QString(), 1)});
    startSpol();
    TAdoMD &md = *TabSpolUr()->mdUziv;
    ASSERT_TRUE(md.Locate(QStringLiteral("Zkratka"), Variant(QStringLiteral("uctarna")), loCaseInsensitive));
    // Button 1 cancels and button 0 confirms. The cancelled round must come first: both rounds
    // expect the old name on opening, so the second also proves that the first left nothing
    // behind.
    const struct {
        int button;
        bool result;
    } cases[] = {{1, false}, {0, true}};
    for (const auto &c : cases) {
        scripted->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &f = static_cast<TfSkEditUr &>(d);
            EXPECT_EQ(f.PageControl1->currentWidget(), f.tsZakladni);
            EXPECT_EQ(f.Jmeno->text(), QStringLiteral("Účtárna"));
            f.Jmeno->setText(QStringLiteral("Účtárna a fakturace"));
            f.Pozn->setPlainText(QStringLiteral("Vystavuje faktury."));
        }));
        scripted->push(ScriptedAnswer::Press(c.button));
        EXPECT_EQ(TfSkEditUr::EditSkupina(*TabSpolUr()->DSmdUziv), c.result);
        if (c.result) {
            // Confirming leaves the row in the edit state; the caller has to post it.
            EXPECT_EQ(md.State(), dsEdit);
            md.Post();
        }
        EXPECT_EQ(md.FieldByName(QStringLiteral("Jmeno"))->AsString(),
                  c.result ? QStringLiteral("Účtárna a fakturace") : QStringLiteral("Účtárna"));
    }
    EXPECT_EQ(md.FieldByName(QStringLiteral("Pozn"))->AsString(), QStringLiteral("Vystavuje faktury."));
}

// Through the dialog run modally, from the keyboard: Enter in the name moves
// to the password, Enter in the password logs in.
TEST_F(Login, EnterInThePasswordLogsIn)
{
    // Takes the scripted service out so that the dialog really runs modally. The guard is declared
    // after scripted, so it runs while scripted still lives and puts it back before the fixture is
    // destroyed.
    auto scripted = SetDialogService(nullptr);
    const auto back = qScopeGuard([&] { SetDialogService(std::move(scripted)); });
    bool result = false;
    const QStringList stops =
        EnterThroughDialog({QString(), QStringLiteral("cokoli")}, [&] { return TfLoginUr::LoginUr(factory(), 0); }, result);
    // The empty first text leaves the offered user, adm, who has no password, so "cokoli" is
    // accepted.
    EXPECT_EQ(stops, (QStringList{QStringLiteral("QComboBox DbElsJmeno"), QStringLiteral("QLineEdit DBEEHeslo"),
                                  QStringLiteral("closed")}));
    EXPECT_TRUE(result);
    EXPECT_EQ(journal.last(), QStringLiteral("after"));
}
