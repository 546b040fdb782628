// A message no mail client takes: the user is told, the failure logged, and
// the message can be copied or saved; the desktop's own launcher finds out
// that no mail program is set before it reports a message as handed over.

#include "AppUtilsMX.h"
#include "CapturedLog.h"
#include "ControlsServices.h"
#include "ErrorText.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "UndeliveredEmail.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The body has CRLF line ends, while the window, the clipboard and the file are expected to hold
// plain LF. The last field, the attachment, is empty.
const TEmailMessage Dotaz{QStringLiteral("podpora@example.cz"), QStringLiteral("Dotaz k programu Pelvar"),
                         QStringLiteral("Jak zadat odečet?\r\n\r\nUživatel: Jana"), QString()};

// A missing file gives the same empty string as an empty one; the waiting loop of the last test
// relies on that.
QString obsah(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A file dialog answered with a file name typed into its name field.
ScriptedAnswer soubor(const QString &file)
{
    // The name is captured by value because the answer runs later, when the dialog opens.
    // fileNameEdit is the object name of the name field in Qt's own file dialog, so a native
    // dialog would not have it.
    return ScriptedAnswer::Do([file](QDialog &d) {
        auto *jmeno = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(jmeno, nullptr);
        jmeno->setText(file);
        d.accept();
    });
}

} // namespace

// Answers are taken in the order they were pushed. The first works in the message window, and its
// click on the save button opens the file dialog, which takes the second answer before that click
// returns. One call therefore makes two requests.
TEST(UndeliveredEmail, NoMailClientTellsTheUserLogsItAndTheMessageCanBeCopiedAndSaved)
{
    ScopedServices<TControlsServices> desktop; // no launcher at all
    ScopedCapturedLog log;
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString cil = dir.filePath(QStringLiteral("dotaz.txt"));
    // Recipient and subject, a blank line, then the body with LF ends. Without an attachment its
    // line is left out.
    const QString ocekavany = QStringLiteral("Komu: podpora@example.cz\nPředmět: Dotaz k programu Pelvar\n\n"
                                             "Jak zadat odečet?\n\nUživatel: Jana");
    QString schranka, stav, navrh;
    // Results are gathered while the window is open and compared once the call has returned.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &f = dynamic_cast<TfUndeliveredEmail &>(d);
        EXPECT_EQ(f.editKomu->text(), Dotaz.Prijemce);
        EXPECT_EQ(f.editPredmet->text(), Dotaz.Predmet);
        EXPECT_EQ(f.memoText->toPlainText(), QStringLiteral("Jak zadat odečet?\n\nUživatel: Jana"));
        // The window is not shown yet, so isVisibleTo asks whether the field would appear along
        // with it; isVisible would be false for any field here.
        EXPECT_FALSE(f.editPriloha->isVisibleTo(&f));
        d.show();
        SaveScreenshot(d, "EmailNelzeOdeslat");
        EXPECT_TRUE(CaptionsShownWhole(d));
        f.btnKopirovat->click();
        schranka = QGuiApplication::clipboard()->text();
        navrh = f.NavrhSouboru();
        f.btnUlozit->click();
        // Read after the save click has returned, when the file dialog is already answered.
        stav = f.labStav->text();
        f.btnZavrit->click();
    }));
    dialogs->push(soubor(cil));
    EXPECT_FALSE(SendEmailOrKeep(Dotaz));

    ASSERT_EQ(dialogs->requests().size(), 2);
    const DialogRequest &okno = dialogs->requests()[0];
    EXPECT_EQ(okno.title, QStringLiteral("E-mail nelze odeslat"));
    EXPECT_TRUE(okno.text.contains(QStringLiteral("nepodařilo předat e-mailovému klientovi"))) << okno.text.toStdString();
    EXPECT_EQ(okno.buttons, (QStringList{QStringLiteral("Kopírovat do schránky"), QStringLiteral("Uložit do souboru..."),
                                          QStringLiteral("Zavřít")}));
    EXPECT_EQ(schranka, ocekavany);
    EXPECT_EQ(navrh, QDir::homePath() + QStringLiteral("/Dotaz k programu Pelvar.txt"));
    // The saved file ends with a line break that the clipboard text lacks.
    EXPECT_EQ(obsah(cil), ocekavany + QLatin1Char('\n'));
    EXPECT_EQ(stav, QStringLiteral("Zpráva je uložena v souboru \"%1\".").arg(QDir::toNativeSeparators(cil)));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("podpora@example.cz"))) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("se nepodařilo předat"))) << log.lines()[0].toStdString();
}

TEST(UndeliveredEmail, AFileThatCannotBeWrittenIsNamedAndNothingElseChanges)
{
    QTemporaryDir dir;
    TfUndeliveredEmail f(Dotaz);
    // The folder chybi does not exist, so the file cannot be opened for writing. The error must
    // name the path, and the status line stays empty because nothing was saved.
    const QString nelze = dir.filePath(QStringLiteral("chybi/dotaz.txt"));
    const QString chyba = errorOf([&] { f.UlozitDo(nelze); });
    EXPECT_TRUE(chyba.contains(QStringLiteral("Zprávu nelze uložit do souboru \"%1\": ").arg(nelze))) << chyba.toStdString();
    EXPECT_FALSE(QFile::exists(nelze));
    EXPECT_TRUE(f.labStav->text().isEmpty());

    // A subject with characters no file name takes; the attachment is shown.
    TfUndeliveredEmail zaloha({QString(), QStringLiteral("Záloha: a/b"), QString(), QStringLiteral("/tmp/z/Pvr.zip")});
    // The colon and the slash each become an underscore and the blank stays, so "Záloha: a/b"
    // gives "Záloha_ a_b".
    EXPECT_EQ(zaloha.NavrhSouboru(), QDir::homePath() + QStringLiteral("/Záloha_ a_b.txt"));
    EXPECT_TRUE(zaloha.editPriloha->isVisibleTo(&zaloha));
    // An empty body hides its field, yet the text keeps the recipient line without a value and the
    // blank line that ends the header.
    EXPECT_FALSE(zaloha.memoText->isVisibleTo(&zaloha));
    EXPECT_EQ(zaloha.Text(), QStringLiteral("Komu: \nPředmět: Záloha: a/b\nPříloha: /tmp/z/Pvr.zip\n\n"));
}

TEST(UndeliveredEmail, AMessageTheMailClientTakesShowsNothing)
{
    ScopedServices<TControlsServices> desktop;
    QList<QUrl> urls;
    // The comma operator records the address first and then returns true, which tells the caller
    // that a mail client took the message.
    desktop->openUrl = [&urls](const QUrl &u) { return urls << u, true; };
    ScopedScriptedDialogs dialogs;
    ScopedCapturedLog log;
    EXPECT_TRUE(SendEmailOrKeep(Dotaz));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(dialogs->requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

// The desktop's launcher, with stand-ins of xdg-utils on the PATH: a mailto
// link or a message reaches a launcher only when xdg-mime names a mail program.
TEST(UndeliveredEmail, TheDesktopsLauncherHandsAMessageOverOnlyWhenAMailProgramIsSet)
{
    QTemporaryDir bin;
    const QString spusteno = bin.filePath(QStringLiteral("spusteno.txt"));
    // Writes an executable shell script under the given name. Writing it again replaces the old
    // body, which is how each case changes the answer of xdg-mime.
    const auto skript = [&](const char *name, const QByteArray &body) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // Each launch appends its own path and arguments to one file, so the file shows which launcher
    // ran and with what.
    const QByteArray zapis = "echo \"$0 $*\" >> '" + spusteno.toLocal8Bit() + "'\n";
    skript("xdg-email", zapis);
    skript("xdg-open", zapis);
    const QByteArray path = qgetenv("PATH");
    // The folder goes first so that its scripts are found before any installed tools of the same
    // name. The former PATH is put back at the end for the tests that follow.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const struct {
        const char *name;
        QByteArray mime;
        bool prevzato;
    } cases[] = {
        {"no mail program set", "exit 0\n", false},
        {"a mail program set", "echo thunderbird.desktop\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A record left by an earlier case would look like a launch in this one.
        QFile::remove(spusteno);
        skript("xdg-mime", c.mime);
        EXPECT_EQ(DesktopHasMailClient(), c.prevzato);
        EXPECT_EQ(SystemRunMailClient({QStringLiteral("--subject"), QStringLiteral("S"), QStringLiteral("a@b.cz")}),
                  c.prevzato);
        if (!c.prevzato) {
            EXPECT_FALSE(SystemOpenUrl(MailtoUrl(QStringLiteral("a@b.cz"), QStringLiteral("S"), {})));
        }
        // The launcher may return before its script has written anything, so the file is polled
        // for up to 100 * 20 ms, which is 2 seconds. When no launch is expected the loop ends at
        // once.
        for (int i = 0; i < 100 && c.prevzato && obsah(spusteno).isEmpty(); ++i) QThread::msleep(20);
        EXPECT_EQ(obsah(spusteno).contains(QStringLiteral("xdg-email --subject S a@b.cz")), c.prevzato)
            << obsah(spusteno).toStdString();
    }
    qputenv("PATH", path);
}
