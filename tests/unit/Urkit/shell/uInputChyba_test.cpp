/*
 * Tests the form that sends a suggestion, question or error report: the texts it offers, the
 * message it builds, the attachment and the hand-over to the mail program. The first tests build
 * the form without showing it and read SestavZpravu, which turns the current state of the controls
 * into subject, recipient, body and attachment. The later ones run on the real database files of
 * ZalohaFixture, and those that send open the form modally with scripted answers queued
 * beforehand. The desktop launchers are replaced by recording hooks or left out, so no mail leaves
 * the test.
 */
#include "CapturedLog.h"
#include "QtTestText.h"
#include "ZalohaFixture.h"

#include "AppUtilsMX.h"
#include "ControlsServices.h"
#include "uInputChyba.h"
#include "uUrVyrobce.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace zalohatest;

// The form is initialised but not shown. typ and chyba are independent: tprChyba with chyba false
// is a question to support, with true an error report.
std::unique_ptr<TfInputChyba> form(TTypPripominky typ, bool chyba, TTypDB typDB = tdMSJet)
{
    auto f = std::make_unique<TfInputChyba>();
    f->Init(qs("Jana Nováková"), QStringLiteral("Exception at 0x1\r\nTStack"), typ, typDB, chyba, qs("Výrobce s.r.o."),
            QStringLiteral("Pelvar"));
    return f;
}

// What the desktop was asked to open or mail.
struct MailCapture {
    QList<QUrl> urls;
    QList<QStringList> mails;
    ScopedServices<TControlsServices> desktop;
    MailCapture()
    {
        // The comma operator records the call and then returns true, which tells the form that the
        // message was taken over.
        desktop->openUrl = [this](const QUrl &u) { return urls << u, true; };
        desktop->runMailClient = [this](const QStringList &a) { return mails << a, true; };
    }
};

} // namespace

TEST(InputChyba, TheKindSetsTextsAndWhatIsOffered)
{
    struct Case {
        TTypPripominky typ;
        bool chyba;
        const char *popis;
        bool zavaznost;
        const char *predmet;
    };
    // tprChyba comes twice, because chyba alone changes its subject and recipient: false sends the
    // support question to EmailInfo, true the error report to EmailChyby. The description text is
    // the same for both.
    const Case cases[] = {
        {tprNull, false, "", true, "Pelvar"},
        {tprNamet, false, "Odeslání námětu k programu", false, "Námět k programu Pelvar"},
        {tprDotaz, false, "Odeslání dotazu k programu", false, "Dotaz k programu Pelvar"},
        {tprChyba, false, "Zde prosím popište okolnosti vzniku chyby a požadované správné chování.", true,
         "Dotaz na technickou podporu Pelvar"},
        {tprChyba, true, "Zde prosím popište okolnosti vzniku chyby a požadované správné chování.", true,
         "Zaslání chybového hlášení Pelvar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.predmet);
        auto f = form(c.typ, c.chyba);
        EXPECT_EQ(f->labPopis->text(), qs(c.popis));
        // isVisibleTo is needed because the form is never shown. Severity and the log box go
        // together: offered for tprNull and tprChyba, hidden for the other two kinds.
        EXPECT_EQ(f->rgZavaznost->isVisibleTo(f.get()), c.zavaznost);
        EXPECT_EQ(f->chbLog->isVisibleTo(f.get()), c.zavaznost);
        const TInputChybaZprava z = f->SestavZpravu();
        EXPECT_EQ(z.Predmet, qs(c.predmet));
        EXPECT_EQ(z.Prijemce, c.chyba ? UrVyrobce().EmailChyby : UrVyrobce().EmailInfo);
    }
    auto f = form(tprChyba, true);
    EXPECT_EQ(f->windowTitle(), qs("Odeslání připomínky k programu Pelvar"));
    EXPECT_EQ(f->rbVelka->text(), qs("Velká - jedná se o zásadní omezení práce s programem Pelvar"));
    EXPECT_TRUE(f->labInfo->text().contains(qs("e-mail pro společnost\r\nVýrobce s.r.o. a bude vložen")));
}

TEST(InputChyba, TheBodyCarriesTheReportLineByLine)
{
    // The version is set here so that the version line in the body has a known value.
    SetAppVersion(QStringLiteral("1.2.3.4"));
    // A question keeps the default severity although it does not show it.
    auto f = form(tprDotaz, false, tdNull);
    f->MEChyba->setPlainText(qs("Jak zadat odečet?"));
    // Line ends are CR LF throughout, and the stack text passed to Init goes in unchanged. With
    // tdNull the database type is printed as not available rather than left out.
    EXPECT_EQ(f->SestavZpravu().Telo, qs("Jak zadat odečet?\r\n\r\nPriorita: Malá\r\nPelvar Verze: 1.2.3.4\r\n"
                                         "Typ databáze: <není k dispozici>\r\n\r\nStack list:\r\nException at 0x1\r\n"
                                         "TStack\r\n\r\nUživatel: Jana Nováková"));
    auto g = form(tprChyba, true, tdMSSQL);
    g->rbKriticka->setChecked(true);
    const QString telo = g->SestavZpravu().Telo;
    EXPECT_TRUE(telo.contains(qs("\r\nPriorita: Kritická\r\n")));
    EXPECT_TRUE(telo.contains(qs("\r\nTyp databáze: MSSQL\r\n")));
    // The test never ticks chbLog, so no archive is made.
    EXPECT_TRUE(g->SestavZpravu().Priloha.isEmpty());
}

// Gives these tests the fixture's product database and shared database as real files, from which
// the attachment is made.
struct InputChybaPriloha : ZalohaFixture {};

TEST_F(InputChybaPriloha, TheAttachmentHoldsTheLogAndCopiesOfTheLocalDatabases)
{
    TLogMX::instance().Write(lsError, qs("chyba pro výrobce"));
    auto f = form(tprChyba, true);
    f->chbLog->setChecked(true);
    // SestavZpravu also makes the archive when chbLog is ticked, so the file exists once it
    // returns.
    const TInputChybaZprava z = f->SestavZpravu();
    ASSERT_FALSE(z.Priloha.isEmpty());
    EXPECT_EQ(QFileInfo(z.Priloha).fileName(), QStringLiteral("Apl.zog"));
    // In the program folder, private to the user, not in the shared temporary folder.
    EXPECT_EQ(z.Priloha, root + QStringLiteral("tmp/EmailPriloha/Apl.zog"));
    // obsah unpacks the archive and lists it; names and order both have to match.
    EXPECT_EQ(obsah(z.Priloha), (QStringList{QStringLiteral("PvrLog.txt"), QStringLiteral("Pvr_01_0001.mdb"),
                                             QStringLiteral("PvrSpol_01.mdb")}));

    // A server database is never copied: only the log and the local shared database go.
    modul->typDB = tdMSSQL;
    // The form was set up with tdMSJet and is not touched, so the choice has to come from the
    // module at the moment of building. The new archive must no longer hold the product database
    // listed before.
    EXPECT_EQ(obsah(f->SestavZpravu().Priloha),
              (QStringList{QStringLiteral("PvrLog.txt"), QStringLiteral("PvrSpol_01.mdb")}));
}

TEST_F(InputChybaPriloha, OkSendsThroughTheMailClientAndStornoSendsNothing)
{
    MailCapture capture;
    {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &f = static_cast<TfInputChyba &>(d);
            f.MEChyba->setPlainText(qs("Námět"));
            f.BtnOK->click();
        }));
        EXPECT_TRUE(TfInputChyba::InputChyba({}, qs("Jana"), QString(), tprNamet, tdMSJet, false, qs("Výrobce"),
                                             QStringLiteral("Pelvar")));
        // Nothing is attached, so the message goes out as a mailto link through openUrl and not
        // through runMailClient.
        ASSERT_EQ(capture.urls.size(), 1);
        EXPECT_EQ(capture.urls[0].scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(capture.urls[0].path(), UrVyrobce().EmailInfo);
    }
    {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &f = static_cast<TfInputChyba &>(d);
            f.chbLog->setChecked(true);
            f.BtnOK->click();
        }));
        EXPECT_TRUE(TfInputChyba::InputChyba({}, qs("Jana"), QStringLiteral("stack"), tprChyba, tdMSJet, true,
                                             qs("Výrobce"), QStringLiteral("Pelvar")));
        ASSERT_EQ(capture.mails.size(), 1);
        const QStringList &args = capture.mails[0];
        EXPECT_EQ(args.last(), UrVyrobce().EmailChyby);
        // The path follows its switch as a separate argument. indexOf gives -1 when the switch is
        // missing, and the last check would then look at args[0], hence the ASSERT.
        const qsizetype attach = args.indexOf(QStringLiteral("--attach"));
        ASSERT_GE(attach, 0);
        EXPECT_TRUE(args[attach + 1].endsWith(QStringLiteral("/Apl.zog")));
    }
    {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfInputChyba &>(d).BtnZrusit->click(); }));
        EXPECT_FALSE(TfInputChyba::InputChyba({}, qs("Jana"), QString(), tprDotaz, tdMSJet, false, qs("Výrobce"),
                                              QStringLiteral("Pelvar")));
        // capture spans the three blocks: one link and one mail came before, so a total of 2 means
        // that Storno added nothing.
        EXPECT_EQ(capture.urls.size() + capture.mails.size(), 2);
    }
}

// No mail client takes the message: the user is told, with the address,
// the form stays open with what was typed (OK may be pressed again), and
// only Storno ends it, as not sent.
TEST_F(InputChybaPriloha, NoMailClientKeepsTheFormOpenWithTheTextAndOffersItForCopying)
{
    ScopedServices<TControlsServices> desktop; // no launcher
    ScopedScriptedDialogs dialogs;
    ScopedCapturedLog log;
    QString zbyloVTextu;
    int vysledek = -1;
    // The two scripted answers nest: BtnOK->click() opens the second dialog, which takes the
    // second answer, and only then returns here. They are therefore queued in the order in which
    // the dialogs open.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &f = static_cast<TfInputChyba &>(d);
        f.MEChyba->setPlainText(qs("Jak zadat odečet?"));
        f.BtnOK->click();
        // Read right after OK, before Storno sets the final result: the form must not have been
        // accepted.
        vysledek = d.result();
        zbyloVTextu = f.MEChyba->toPlainText();
        f.BtnZrusit->click();
    }));
    QString adresa, kopie;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &okno = dynamic_cast<TfUndeliveredEmail &>(d);
        adresa = okno.editKomu->text();
        okno.btnKopirovat->click();
        kopie = QGuiApplication::clipboard()->text();
        okno.btnZavrit->click();
    }));
    EXPECT_FALSE(TfInputChyba::InputChyba({}, qs("Jana"), QString(), tprDotaz, tdMSJet, false, qs("Výrobce"),
                                          QStringLiteral("Pelvar")));
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_NE(vysledek, int(QDialog::Accepted));
    EXPECT_EQ(zbyloVTextu, qs("Jak zadat odečet?"));
    EXPECT_EQ(adresa, UrVyrobce().EmailInfo);
    // The clipboard text starts with recipient and subject, then the body, with plain LF line ends
    // where SestavZpravu uses CR LF.
    EXPECT_TRUE(kopie.startsWith(qs("Komu: %1\nPředmět: Dotaz k programu Pelvar\n\nJak zadat odečet?\n").arg(adresa)))
        << kopie.toStdString();
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(qs("se nepodařilo předat e-mailovému klientovi"))) << log.lines()[0].toStdString();
}
