/*
 * Checks the question asked when the program is being closed, first as plain data and then as a
 * scripted dialog. The early cases pass a set of conditions to SestavUkonceniDotaz and compare the
 * text, buttons, hints and backup permission it returns. The last case runs ConfirmUkonceni, whose
 * result is true for an exit with backup, false for an exit without it and EAbort when the user
 * stays. The conditions start from jet(), where the backup is allowed, and a case then changes
 * what it is about. Backup ages are counted from the fixed day kDnes, so results do not depend on
 * the day of the run.
 */
#include "DateTime.h"
#include "Exception.h"
#include "LogMX.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "Win1250.h"
#include "uUrUkonceni.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const TDateTime kDnes = EncodeDate(2024, 3, 20);
const QString kHint =
    QStringLiteral("Nastavení ukončení programu se zálohou provedete v menu Nastavení programu/systémové nastavení");
const QString kNadpis = QStringLiteral("<b>Ukončit program ?</b>");

// A local database whose exit backup may be offered; each case changes what it needs.
TUrUkonceniPodminky jet()
{
    TUrUkonceniPodminky p;
    p.TypDB = tdMSJet;
    p.PripojeniAktivni = true;
    p.ZalohaPriUkonceni = true;
    p.PrepisovatPosledni = true;
    // The user count and the backup date are callbacks, not values, so SestavUkonceniDotaz can
    // skip reading them when an earlier condition has already decided.
    p.PocetUzivatelu = [] { return 1; };
    // One day old, which is too recent for the recommendation to be added to the text.
    p.DatumPosledniZalohy = [] { return kDnes - 1; };
    p.Dnes = kDnes;
    return p;
}

// The date is captured by value because the callback is called after this function has returned.
TUrUkonceniPodminky zaloha(TDateTime datum)
{
    TUrUkonceniPodminky p = jet();
    p.DatumPosledniZalohy = [datum] { return datum; };
    return p;
}

} // namespace

// A row with zeptat false is compared on Zeptat alone, so its remaining fields are left empty.
// Rows that differ from jet() in one condition show what that condition does by itself.
TEST(UrUkonceni, TheQuestionFollowsItsConditions)
{
    struct Case {
        const char *name;
        TUrUkonceniPodminky p;
        bool zeptat;
        bool zaloha;
        QString text;
        QString hint;
    };
    TUrUkonceniPodminky admin = jet();
    admin.Admin = true;
    TUrUkonceniPodminky poAktualizaci = jet();
    poAktualizaci.DotazPriUkonceni = false;
    TUrUkonceniPodminky server = jet();
    server.TypDB = tdMSSQL;
    TUrUkonceniPodminky vypnuto = jet();
    vypnuto.ZalohaPriUkonceni = false;
    TUrUkonceniPodminky nepripojeno = jet();
    nepripojeno.PripojeniAktivni = false;
    TUrUkonceniPodminky dvaUzivatele = jet();
    dvaUzivatele.PocetUzivatelu = [] { return 2; };
    TUrUkonceniPodminky nedoporucovat = jet();
    nedoporucovat.CanRecommendBackup = false;
    TUrUkonceniPodminky neprepisovat = jet();
    neprepisovat.PrepisovatPosledni = false;
    // Date 0 would add the "no backup yet" sentence if overwriting were on. The row expects the
    // bare heading, which shows that the date has no say when overwriting is off.
    neprepisovat.DatumPosledniZalohy = [] { return TDateTime(0); };

    const QString zadna = QStringLiteral("<br><color=$800000>(Doporučujeme použít volbu Ukončit se zálohou).</color>");
    const auto stara = [](int dni) {
        return QStringLiteral("<br><color=255>(Doporučujeme použít volbu Ukončit se zálohou. Poslední provedená záloha je "
                              "stará již %1 dní.)</color>")
            .arg(dni);
    };
    const std::vector<Case> cases{
        {"admin switch", admin, false, false, {}, {}},
        {"after an update", poAktualizaci, false, false, {}, {}},
        {"server database", server, true, false, QStringLiteral("Ukončit program ?"), {}},
        {"exit backup off", vypnuto, true, false, kNadpis, kHint},
        {"database not connected", nepripojeno, true, false, kNadpis, kHint},
        {"two users", dvaUzivatele, true, false, kNadpis, {}},
        {"main window declines", nedoporucovat, true, false, kNadpis, {}},
        {"overwriting off", neprepisovat, true, true, kNadpis, {}},
        {"recent backup", jet(), true, true, kNadpis, {}},
        {"no backup yet", zaloha(0), true, true, kNadpis + zadna, {}},
        {"7 days before, late", zaloha(kDnes - 7 + 0.99), true, true, kNadpis, {}},
        {"7 days before, midnight", zaloha(kDnes - 7), true, true, kNadpis, {}},
        {"8 days before, morning", zaloha(kDnes - 8 + 0.25), true, true, kNadpis + stara(8), {}},
        {"8 days before, noon", zaloha(kDnes - 8 + 0.5), true, true, kNadpis + stara(8), {}},
        {"8 days before, afternoon", zaloha(kDnes - 8 + 0.75), true, true, kNadpis + stara(7), {}},
        {"30 days before", zaloha(kDnes - 30), true, true, kNadpis + stara(30), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TUrUkonceniDotaz q = SestavUkonceniDotaz(c.p);
        EXPECT_EQ(q.Zeptat, c.zeptat);
        if (!c.zeptat) continue;
        EXPECT_EQ(q.ZalohaPovolena, c.zaloha);
        EXPECT_EQ(q.Text, c.text);
        if (c.p.TypDB == tdMSJet) {
            EXPECT_EQ(q.Tlacitka, (QStringList{QStringLiteral("Ukončit se zálohou"), QStringLiteral("Ukončit")}));
            // The hint list has three entries against two in Tlacitka, and the hint text, when
            // there is one, is the second entry. &Storno is not part of Tlacitka, although the
            // dialog shows it as the last button.
            EXPECT_EQ(q.Hinty, (QStringList{QString(), c.hint, QString()}));
        } else {
            EXPECT_EQ(q.Tlacitka, QStringList{QStringLiteral("Ukončit")});
        }
    }
}

TEST(UrUkonceni, LaterConditionsAreNotReadWhenAnEarlierOneFails)
{
    // Counts the calls of both callbacks through the whole test and is not set back between the
    // halves, so both checks expect zero.
    int dotazy = 0;
    TUrUkonceniPodminky p = jet();
    p.ZalohaPriUkonceni = false;
    p.PocetUzivatelu = [&] { return ++dotazy, 1; };
    p.DatumPosledniZalohy = [&] { return ++dotazy, TDateTime(0); };
    SestavUkonceniDotaz(p);
    EXPECT_EQ(dotazy, 0);

    // Starting again from jet() turns the exit backup on, so now it is the three users that must
    // stop the evaluation before the date is read.
    p = jet();
    p.PocetUzivatelu = [] { return 3; };
    p.DatumPosledniZalohy = [&] { return ++dotazy, TDateTime(0); };
    SestavUkonceniDotaz(p);
    EXPECT_EQ(dotazy, 0);
}

TEST(UrUkonceni, AnUnreadableBackupDateIsLoggedAndTold)
{
    QTemporaryDir dir;
    TLogMX &log = TLogMX::create();
    // The log is sent to the temporary directory before the question is built, because the warning
    // is written during that call.
    log.SetLogDir(dir.path() + QLatin1Char('/'));
    log.SetLogFile(QStringLiteral("PvrLog.txt"));
    TUrUkonceniPodminky p = jet();
    p.DatumPosledniZalohy = []() -> TDateTime { throw EInOutError(QStringLiteral("Soubor nelze číst")); };
    const TUrUkonceniDotaz q = SestavUkonceniDotaz(p);
    // Done before the log file is opened for reading, and while dir still exists: the temporary
    // directory is deleted when the test ends.
    TLogMX::reset();

    // A date that cannot be read does not take the backup away; the user is told about it in the
    // text and may still choose it.
    EXPECT_TRUE(q.ZalohaPovolena);
    EXPECT_EQ(q.Text, kNadpis + QStringLiteral("<br>Nelze ověřit datum poslední zálohy. Pravděpodobně máte nesprávně "
                                               "nastavený adresář záloh."));
    QFile f(dir.filePath(QStringLiteral("PvrLog.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log is stored in Windows-1250, so the bytes are decoded before the Czech message is
    // searched for.
    const QString text = FromWin1250(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("WARNING")));
    EXPECT_TRUE(text.contains(QStringLiteral("Chyba (EInOutError) při zjišťování data poslední zálohy: Soubor nelze číst")));
}

TEST(UrUkonceni, TheAnswerDecidesTheExit)
{
    const QString caption = QStringLiteral("Pelvar - evidence výroby");
    {
        // The backup button is offered and chosen.
        ScopedScriptedDialogs dialogs;
        // Starts as the opposite of the expected value, so the check also fails if the button is
        // not found.
        bool enabled = false;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Ukončit se zálohou")) enabled = b->isEnabled();
            SaveScreenshot(d, "ukonceni");
            // The click comes last because it answers the dialog; the button state and the
            // screenshot have to be taken before it.
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Ukončit se zálohou")) b->click();
        }));
        EXPECT_TRUE(ConfirmUkonceni(zaloha(kDnes - 20), caption));
        EXPECT_TRUE(enabled);
        // An assertion that stops the test, since the lines below index the first request.
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].title, caption);
        EXPECT_EQ(dialogs->requests()[0].buttons,
                  (QStringList{QStringLiteral("Ukončit se zálohou"), QStringLiteral("Ukončit"), QStringLiteral("&Storno")}));
        EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONQUESTION);
    }
    {
        // A disabled backup button; "Ukončit" ends without the backup.
        ScopedScriptedDialogs dialogs;
        bool enabled = true;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Ukončit se zálohou")) enabled = b->isEnabled();
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Ukončit")) b->click();
        }));
        TUrUkonceniPodminky p = jet();
        p.ZalohaPriUkonceni = false;
        EXPECT_FALSE(ConfirmUkonceni(p, caption));
        EXPECT_FALSE(enabled);
    }
    for (TTypDB typ : {tdMSJet, tdMSSQL}) {
        // Storno and Esc keep the program running.
        TUrUkonceniPodminky p = jet();
        p.TypDB = typ;
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Esc());
        // Staying in the program is reported by an exception because both return values already
        // mean that the program ends.
        EXPECT_THROW(ConfirmUkonceni(p, caption), EAbort);
        // Storno follows the exit buttons, so its index is 2 after the two of a local database and
        // 1 after the single one of a server database.
        dialogs->push(ScriptedAnswer::Press(typ == tdMSJet ? 2 : 1));
        EXPECT_THROW(ConfirmUkonceni(p, caption), EAbort);
    }
    {
        // The admin switch: no question at all.
        ScopedScriptedDialogs dialogs;
        TUrUkonceniPodminky p = jet();
        p.Admin = true;
        EXPECT_FALSE(ConfirmUkonceni(p, caption));
        EXPECT_TRUE(dialogs->requests().isEmpty());
    }
}
