/*
 * Tests how access to a protected operation is decided and, once refused, how it can still be
 * allowed by another authorised person or by the manager password. Each test starts with jan
 * logged in and lacking right 2; PristupUr then shows a refusal whose chosen button comes from
 * dialogAnswer, and the password dialog that may follow is answered by answerInput. The outcome is
 * read as text through errorOf, and inputs, dialogs, cekani and the log show what was asked, how
 * long a failure was held up and what was recorded. The expected results rest on the users and the
 * tree of rights set up in Pristup.
 */
#include "TabUrFixture.h"

#include "uCryptMX.h"

namespace {

using namespace taburtest;

// Here heslo is the stored hash, not the password itself, and an empty one means that the user has
// no password. The name is made from the code, so "eva" is called "Jméno eva", which lets a test
// tell names from codes in the dialog.
QString uzivatelSql(const char *kod, const char *prava, const QString &heslo = QString(), int skupina = 0, bool del = false)
{
    return QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, PravaEx, del) "
                          "VALUES (0, %1, %2, %3, %4, %5, '', %6)")
        .arg(skupina)
        .arg(QuotedStr(QStringLiteral("Jméno ") + QString::fromLatin1(kod)), QuotedStr(QString::fromLatin1(kod)),
             QuotedStr(heslo), QuotedStr(QString::fromLatin1(prava)), del ? QStringLiteral("True") : QStringLiteral("False"));
}

// Rights 1 "Pvr" at the top, 2 "Právo 1" under it, 3 "Tisk" under 2. The
// current uzivatelSql "jan" may use the program (right 1) but not right 2.
struct Pristup : TabUrFixture {
    // One entry for each password dialog opened, so its size also tells whether the user was asked
    // at all.
    std::vector<std::vector<TUrInputValue>> inputs;
    // Left empty it means that the dialog was cancelled; a test sets it to fill in values and
    // confirm.
    std::function<bool(std::vector<TUrInputValue> &)> answerInput;

    void SetUp() override
    {
        TabUrFixture::SetUp();
        TPravo prazdne, pvr, pravo1, tisk;
        // The first number is the right itself and the second its parent, with 0 at the top, so 3
        // lies under 2 and 2 under 1. The list starts with a blank entry ahead of the real rights.
        pvr = {1, 0, QStringLiteral("Pvr"), {}, true, true, fsBold, false};
        pravo1 = {2, 1, qs("Právo 1"), {}, true, true, 0, false};
        tisk = {3, 2, QStringLiteral("Tisk"), {}, true, true, 0, false};
        GPrava() = SetPrava({prazdne, pvr, pravo1, tisk});
        const QString heslo = MakeSaltedHashSHA1(QStringLiteral("heslo"), 4);
        // Each user covers one outcome: eva has all three rights, ivo just the first, grp is a
        // group, old is deleted and bez has no password. The rows must be in place before
        // startSpol logs jan in.
        prepareSpol({uzivatelSql("jan", "Pvr=10"), uzivatelSql("eva", "Pvr=111", heslo), uzivatelSql("ivo", "Pvr=100", heslo),
                     uzivatelSql("grp", "Pvr=111", heslo, 1), uzivatelSql("old", "Pvr=111", heslo, 0, true), uzivatelSql("bez", "Pvr=111")});
        startSpol(QStringLiteral("jan"));
        start();
        (**services).inputValues = [this](const QString &caption, std::vector<TUrInputValue> &values) {
            // Recorded before the answer is filled in, so the tests see the dialog as it was
            // offered, with its preset values and choices.
            inputs.push_back(values);
            (void)caption;
            return answerInput && answerInput(values);
        };
    }
    void TearDown() override
    {
        // The list of rights is global and would otherwise reach into the tests that follow.
        GPrava().clear();
        TabUrFixture::TearDown();
    }
    // The other person's dialog answered with a code and a password.
    void osoba(const char *kod, const char *heslo)
    {
        // Captures the bare pointers and runs later, when the dialog opens, so both texts must
        // still exist then, as string literals do.
        answerInput = [kod, heslo](std::vector<TUrInputValue> &values) {
            values[0].Value = QString::fromLatin1(kod);
            values[1].Value = QString::fromLatin1(heslo);
            return true;
        };
    }
    // Tells three endings apart: a quiet abort, an error with its message and success. EAbort is
    // caught ahead of the general Exception so that it keeps a mark of its own.
    QString errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EAbort &) {
            return QStringLiteral("<abort>");
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<ok>");
    }
};

TEST_F(Pristup, ARightsChainRunsFromTheTopAndARefusedParentRefuses)
{
    QString text;
    IntegerArray chain;
    tabUr->RightChain(3, text, chain);
    EXPECT_EQ(text, qs("Pvr - Právo 1 - Tisk"));
    // The text runs from the top down, but the chain starts at the right itself and climbs to its
    // parents.
    EXPECT_EQ(chain, (IntegerArray{3, 2, 1}));
    EXPECT_EQ(tabUr->MaPristup(3, aplNull, QStringLiteral("eva")), prOK);
    EXPECT_EQ(tabUr->MaPristup(3, aplNull, QStringLiteral("jan")), prNe); // right 2 refused
    EXPECT_EQ(tabUr->MaPristup(1), prOK);
    EXPECT_EQ(tabUr->MaPristup(2), prNe);
}

TEST_F(Pristup, TheRefusalOffersTheButtonsAskedFor)
{
    const struct {
        bool jina, mngr;
        const char *buttons;
    } cases[] = {
        {true, true, "&Konec akce/&Zadat heslo/&Zadat manažerské heslo"},
        {false, true, "&Konec akce/&Zadat manažerské heslo"},
        {true, false, "&Konec akce/&Zadat heslo"},
        {false, false, "&Konec akce"},
    };
    // Button 0 is "&Konec akce" in all four cases, so each call has to end in an abort.
    dialogAnswer = 0;
    for (const auto &c : cases) {
        dialogs.clear();
        EXPECT_EQ(errorOf([&] { tabUr->PristupUr(2, QString(), 0, 0, false, QString(), c.mngr, c.jina); }),
                  QStringLiteral("<abort>"));
        ASSERT_EQ(dialogs.size(), 1);
        // The fixture records a dialog as one line joined by "|", with the caption first, the text
        // third and the buttons last.
        const QStringList parts = dialogs[0].split(QLatin1Char('|'));
        EXPECT_EQ(parts[0], qs("Kontrola přístupu"));
        EXPECT_EQ(parts[1], QStringLiteral("48"));
        EXPECT_EQ(parts.last(), qs(c.buttons));
        EXPECT_TRUE(parts[2].startsWith(qs("<b>K této operaci nemáte přístup.</b>\r\n\r\n<u>Požadovaná přistupová "
                                           "práva:</u>\r\n<i>Pvr - Právo 1</i>")));
        // The hint about another person appears just when that person may be asked; the manager
        // password alone does not bring it up.
        EXPECT_EQ(parts[2].contains(qs("Zadáním jména a hesla jiné oprávněné osoby\r\nlze operaci jednorázově povolit.")),
                  c.jina);
    }
    // With the manager password only, its button demands that password at once.
    shell.calls.clear();
    // Button numbers follow the buttons shown. Without "&Zadat heslo" number 1 is the manager
    // password, whereas in the full set it would be the other person.
    dialogAnswer = 1;
    spol().mngrHeslo = MakeSaltedHashSHA1(QStringLiteral("tajne"), 4);
    answerInput = [](std::vector<TUrInputValue> &v) {
        v[0].Value = QStringLiteral("tajne");
        return true;
    };
    EXPECT_EQ(errorOf([&] { tabUr->PristupUr(2, QString(), 0, 0, false, QString(), true, false); }), QStringLiteral("<ok>"));
    // No prepared question comes in between, because choosing the button already was the answer.
    EXPECT_TRUE(shell.calls.isEmpty());
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0][0].Label, qs("Zadejte managerské heslo:"));
    // Allowed once, not for the rest of the run.
    EXPECT_EQ(tabUr->MaPristup(2), prNe);
}

TEST_F(Pristup, AnAuthorisedPersonAllowsTheRightForTheRestOfTheRun)
{
    dialogAnswer = 1;
    osoba("eva", "heslo");
    EXPECT_EQ(errorOf([&] { tabUr->PristupUr(2); }), QStringLiteral("<ok>"));
    ASSERT_EQ(inputs.size(), 1u);
    const std::vector<TUrInputValue> &dialog = inputs[0];
    EXPECT_EQ(dialog[0].Label, qs("Jméno"));
    EXPECT_EQ(dialog[0].Value, QStringLiteral("jan"));
    // Live users only: no group row, no deleted uzivatelSql.
    EXPECT_TRUE(dialog[0].ChoiceKeys.contains(QStringLiteral("eva")));
    EXPECT_FALSE(dialog[0].ChoiceKeys.contains(QStringLiteral("grp")));
    EXPECT_FALSE(dialog[0].ChoiceKeys.contains(QStringLiteral("old")));
    EXPECT_EQ(dialog[0].ChoiceTexts[dialog[0].ChoiceKeys.indexOf(QStringLiteral("eva"))], qs("Jméno eva"));
    EXPECT_EQ(dialog[1].PasswordChar, QLatin1Char('*'));

    // Emptied so that the second PristupUr can show that no refusal appears any more: eva's
    // consent has given jan right 2.
    dialogs.clear();
    EXPECT_EQ(tabUr->MaPristup(2), prOK);
    EXPECT_EQ(errorOf([&] { tabUr->PristupUr(2); }), QStringLiteral("<ok>"));
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(Pristup, TheOtherPersonIsRefusedWithTheReason)
{
    // Groups and deleted users get the same answer as an unknown code. Ivo's password is right,
    // but his "100" refuses right 2, so he cannot pass on what he does not have.
    const struct {
        const char *kod, *heslo, *chyba;
    } cases[] = {
        {"eva", "spatne", "Zadal/a jste neplatné heslo."},
        {"nikdo", "heslo", "Zadaný uživatel nebyl nalezen."},
        {"grp", "heslo", "Zadaný uživatel nebyl nalezen."},
        {"old", "heslo", "Zadaný uživatel nebyl nalezen."},
        {"bez", "", "Zadaný uživatel nemá nastavené heslo, operaci proto povolit nemůže."},
        {"ivo", "heslo", "Zadaná osoba nemá k této operaci přístup."},
    };
    dialogAnswer = 1;
    for (const auto &c : cases) {
        osoba(c.kod, c.heslo);
        EXPECT_EQ(errorOf([&] { tabUr->PristupUr(2); }), qs(c.chyba)) << c.kod;
        // Checked after each case, as a refusal must not leave a temporary right behind.
        EXPECT_EQ(tabUr->MaPristup(2), prNe);
    }
    answerInput = nullptr;
    EXPECT_EQ(errorOf([&] { tabUr->PristupUr(2); }), QStringLiteral("<abort>"));
    // Failed passwords are logged without what was typed and slowed down.
    EXPECT_EQ(cekani, std::vector<int>{1000});
    EXPECT_TRUE(logText().contains(qs("Neplatné heslo: uživatel eva (1. neúspěšný pokus za sebou).")));
    EXPECT_FALSE(logText().contains(QStringLiteral("spatne")));
}

TEST_F(Pristup, TheManagerPasswordMustMatchTheStoredHash)
{
    TTabUrTest &m = *tabUr;
    spol().mngrHeslo = MakeSaltedHashSHA1(QStringLiteral("tajne"), 4);
    const auto zadej = [this](const char *heslo) {
        answerInput = [heslo](std::vector<TUrInputValue> &v) {
            v[0].Value = QString::fromLatin1(heslo);
            return true;
        };
    };
    zadej("tajne");
    EXPECT_EQ(errorOf([&] { m.MngrPristup(true); }), QStringLiteral("<ok>"));
    EXPECT_TRUE(logText().contains(qs("Operace vyžadující manažerské heslo.")));
    EXPECT_TRUE(logText().contains(qs("Uživatel zadal manažeské heslo.")));
    EXPECT_TRUE(inputs.back()[0].Note.isEmpty());

    zadej("spatne");
    // The wait grows with the failures in a row, 1000 after the first and 2000 after the second.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(errorOf([&] { m.MngrPristup(true); }), qs("Zadal/a jste neplatné heslo."));
    EXPECT_EQ(cekani, (std::vector<int>{1000, 2000}));
    zadej("tajne");
    EXPECT_EQ(errorOf([&] { m.MngrPristup(true); }), QStringLiteral("<ok>"));
    zadej("spatne");
    // The result is left unused here, since the length of the wait is what counts.
    errorOf([&] { m.MngrPristup(true); });
    EXPECT_EQ(cekani.back(), 1000); // a success starts the count again

    // Asked first: the buttons of the prepared dialog.
    zadej("tajne");
    const size_t asked = inputs.size();
    // Button 1 gives up, 2 gives up and asks for a change of the password, and 0 goes on to the
    // password dialog. The count in asked proves that the first two never open it.
    shell.mngrPristupButton = 1;
    EXPECT_EQ(errorOf([&] { m.MngrPristup(false); }), QStringLiteral("<abort>"));
    shell.mngrPristupButton = 2;
    EXPECT_EQ(errorOf([&] { m.MngrPristup(false); }), QStringLiteral("<abort>"));
    EXPECT_EQ(m.zadostiOZmenuHesla, 1);
    EXPECT_EQ(inputs.size(), asked);
    shell.mngrPristupButton = 0;
    EXPECT_EQ(errorOf([&] { m.MngrPristup(false); }), QStringLiteral("<ok>"));
    // The calls with true skip the prepared dialog, so the three calls with false are all that is
    // counted.
    EXPECT_EQ(shell.calls.count(QStringLiteral("ShowMngrPristup")), 3);

    // The default password still set is pointed out without being shown.
    m.defaultMngrHeslo = QStringLiteral("tajne");
    EXPECT_EQ(errorOf([&] { m.MngrPristup(true); }), QStringLiteral("<ok>"));
    EXPECT_FALSE(inputs.back()[0].Note.isEmpty());
    EXPECT_FALSE(inputs.back()[0].Note.contains(QStringLiteral("tajne")));

    // No manager password at all: nobody gets in, nothing is asked, and the
    // message names no settings page (the framework knows of none).
    spol().mngrHeslo.clear();
    // Counted just before the call, to show that no dialog opens for a password that could not
    // match anything.
    const size_t before = inputs.size();
    EXPECT_EQ(errorOf([&] { m.MngrPristup(true); }),
              qs("Manažerské heslo není nastaveno a výchozí manažerské heslo je prázdné."));
    EXPECT_EQ(inputs.size(), before);
}

} // namespace
