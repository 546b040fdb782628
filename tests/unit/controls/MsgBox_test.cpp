/*
 * Covers message boxes and what they rest on: flag and button handling, markup in messages, links
 * and mail, and messages shown by the log. Most tests queue scripted answers, call MsgBox or
 * UserDialog, and compare the returned number and the recorded request. Two tests run the real
 * modal loop instead, where timers started beforehand press keys or click buttons from inside it.
 * Link and mail tests swap the desktop services for ones that record the target, so nothing is
 * opened. AutoOdpoved is shared by the whole process and has to be switched off again after use.
 */
#include "ControlsServices.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "CoreServices.h"
#include "Exception.h"
#include "LogMX.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "UserDlg.h"
#include "WidgetsServices.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// One row of the flag table. captions and results run in parallel, so results[i] is what pressing
// button i returns.
struct FlagRow {
    int flags;
    QStringList captions;
    QList<int> results; // per button
    int escResult;      // Esc and the close button
};

// Global because the openUrl replacement captures nothing. It keeps the last address until it is
// cleared, so a test that expects no opening has to clear it first.
QUrl g_opened;
// Replaces the desktop services for as long as the object lives. One replacement holds this
// pointer, so the object must stay where it was made.
struct CaptureUrls {
    ScopedServices<TControlsServices> desktop;
    QStringList mailArgs;
    CaptureUrls()
    {
        g_opened.clear();
        // Both replacements report success, so the calling code carries on as if the browser or
        // mail program had started.
        desktop->openUrl = [](const QUrl &u) {
            g_opened = u;
            return true;
        };
        desktop->runMailClient = [this](const QStringList &a) {
            mailArgs = a;
            return true;
        };
    }
};
} // namespace

TEST(MsgBox, FlagTableButtonsResultsEscAndClose)
{
    const QStringList ok{QStringLiteral("OK")};
    const QStringList okStorno{QStringLiteral("OK"), QStringLiteral("&Storno")};
    const QStringList yesNoStorno{QStringLiteral("&Ano"), QStringLiteral("&Ne"), QStringLiteral("&Storno")};
    const QStringList yesNo{QStringLiteral("&Ano"), QStringLiteral("&Ne")};
    // 36 is 32 + 4, and the icon part leaves the buttons as they are for 4. In each row Esc gives
    // the result of the last button: 0 for a lone OK, 2 for Storno, 7 for Ne.
    const FlagRow rows[] = {
        {0, ok, {0}, 0},           {2, ok, {0}, 0},          {1, okStorno, {1, 2}, 2},
        {3, yesNoStorno, {6, 7, 2}, 2}, {7, yesNoStorno, {6, 7, 2}, 2}, {4, yesNo, {6, 7}, 7},
        {5, yesNo, {6, 7}, 7},     {6, yesNo, {6, 7}, 7},    {36, yesNo, {6, 7}, 7},
    };
    for (const FlagRow &row : rows) {
        SCOPED_TRACE(row.flags);
        ScopedScriptedDialogs dialogs;
        // Queues one answer for each MsgBox call below. A row with three buttons needs five: three
        // presses, Esc and the close box.
        for (int i = 0; i < row.captions.size(); ++i) dialogs->push(ScriptedAnswer::Press(i));
        dialogs->push(ScriptedAnswer::Esc());
        dialogs->push(ScriptedAnswer::CloseBox());
        for (int i = 0; i < row.captions.size(); ++i) EXPECT_EQ(MsgBox(QStringLiteral("Text"), row.flags), row.results[i]);
        EXPECT_EQ(MsgBox(QStringLiteral("Text"), row.flags), row.escResult) << "Esc";
        EXPECT_EQ(MsgBox(QStringLiteral("Text"), row.flags), row.escResult) << "close";
        EXPECT_EQ(dialogs->requests().first().buttons, row.captions);
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

TEST(MsgBox, IconTitleAndTheFirstButtonFocused)
{
    ScopedScriptedDialogs dialogs;
    QWidget *focused = nullptr;
    QPushButton *first = nullptr;
    // Both pointers are read while the box exists and are only compared afterwards, never
    // followed.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // No button is made the default; the first one has the focus.
        focused = d.focusWidget();
        first = d.findChild<QPushButton *>(QStringLiteral("btn0"));
        first->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    // An empty title is given here, and the box is expected to show the program's name in its
    // place.
    EXPECT_EQ(MsgBox(QStringLiteral("Info"), 64, QString()), 0);
    EXPECT_EQ(focused, first);
    MsgBox(QStringLiteral("Otázka"), 36, QStringLiteral("Titulek"));
    MsgBox(QStringLiteral("Chyba"), 16 | 1);
    const auto &r = dialogs->requests();
    // The recorded icon is the icon part alone: the second call passes 36 and reports 32, the
    // third passes 16 | 1 and reports 16.
    EXPECT_EQ(r[0].icon, 64);
    EXPECT_EQ(r[0].title, QStringLiteral("Pelvar"));
    EXPECT_EQ(r[1].icon, 32);
    EXPECT_EQ(r[1].title, QStringLiteral("Titulek"));
    EXPECT_EQ(r[2].icon, 16);
}

TEST(MsgBox, AutoOdpovedAnswersButErrorsStillShow)
{
    ScopedScriptedDialogs dialogs;
    // No answers are queued for the next three calls, because no box may appear. They return Yes,
    // OK and 0, the first choice of each button set.
    AutoOdpoved = true;
    EXPECT_EQ(MsgBox(QStringLiteral("?"), 4 | 32), IDYES);
    EXPECT_EQ(MsgBox(QStringLiteral("?"), 1 | 48), IDOK);
    EXPECT_EQ(MsgBox(QStringLiteral("i"), 64), 0);
    EXPECT_TRUE(dialogs->requests().isEmpty());
    // The refusing button is pressed on purpose: an automatic answer would be IDYES, so IDNO
    // proves that the error box was really shown and answered.
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_EQ(MsgBox(QStringLiteral("chyba"), 4 | 16), IDNO);
    // A global switch; left on, it would answer the boxes of the tests that follow.
    AutoOdpoved = false;
    EXPECT_EQ(dialogs->requests().size(), 1);
}

// Enter in the real dialog, run modally as the program runs it: it presses
// the focused button, which is the default one where a caller names it.
TEST(MsgBox, EnterPressesTheFocusedOrDefaultButton)
{
    // Has to be called before the dialog, since the dialog blocks its caller. The timers fire
    // inside the modal loop that the dialog runs.
    auto enter = [] {
        // Pressed once the dialog runs; a dialog left open is closed after a while.
        QTimer::singleShot(50, [] {
            // The key goes to the widget that has the focus, as a real key press would, or to the
            // dialog itself when no widget has it.
            if (QWidget *d = QApplication::activeModalWidget())
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
        });
        QTimer::singleShot(5000, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->done(0);
        });
    };
    const struct {
        const char *name;
        std::function<int()> dialog;
        int expected;
    } cases[] = {
        {"Yes/No", [] { return MsgBox(QStringLiteral("Uložit záznam?"), 4 | 32); }, IDYES},
        {"Yes/No/Storno", [] { return MsgBox(QStringLiteral("Uložit záznam?"), 3 | 32); }, IDYES},
        {"OK/Storno", [] { return MsgBox(QStringLiteral("Pokračovat?"), 1 | 48); }, IDOK},
        {"an error's OK", [] { return MsgBox(QStringLiteral("<b>Chyba</b> při zápisu"), 16); }, 0},
        {"the caller's default",
         [] {
             // The last argument names button 1 as the default. Enter must then return 1, although
             // in the cases above it takes the first button.
             return UserDialog(QStringLiteral("Uložit?"), QStringLiteral("T"),
                               {QStringLiteral("&Uložit"), QStringLiteral("&Zahodit")}, true, 32, {}, true, -1, true,
                               {}, 0xFFFF, 1);
         },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        enter();
        EXPECT_EQ(c.dialog(), c.expected);
    }
}

// A box shown while another is open (a handler running inside the first
// box's modal loop) opens above it; the first stays open and each Show
// returns the button its own box was answered with. Both through
// QDialog::exec(), from a new box object and from the same one.
TEST(MsgBox, ABoxShownWhileAnotherIsOpenLeavesTheOtherOpenAndAnsweredByItsOwnButton)
{
    // Clicks a button of the topmost modal dialog by its caption. The "&" marks are taken out
    // first, so the table can name the buttons as the user reads them. A missing button is
    // reported as a failure, and the fallback timer below then ends the dialog.
    const auto klik = [](const char *caption) {
        QWidget *d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == QString::fromUtf8(caption)) return b->click();
        ADD_FAILURE() << "no button " << caption;
    };
    // Used for the outer and the inner box alike, so its message is replaced while the first box
    // is still open.
    TUserDlgMX sdileny;
    sdileny.Message = QStringList{QStringLiteral("Vnější")};
    sdileny.SetButtons({QStringLiteral("&Vnější"), QStringLiteral("&Druhé")});
    const struct {
        const char *name;
        std::function<int()> outer;
        std::function<int()> inner;
        const char *innerButton, *outerButton;
        int innerResult, outerResult;
    } cases[] = {
        {"a new box",
         [] { return MsgBox(QStringLiteral("Uložit záznam?"), 4 | 32); },
         [] { return MsgBox(QStringLiteral("Chyba při zápisu"), 16); }, "OK", "Ne", 0, IDNO},
        {"the same object", [&sdileny] { return sdileny.Show(); },
         [&sdileny] {
             sdileny.Message = QStringList{QStringLiteral("Vnitřní")};
             return sdileny.Show();
         },
         "Druhé", "Vnější", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Becomes null if the first box is deleted while the second one runs, so the check after
        // it never follows a dead pointer.
        QPointer<QWidget> prvni;
        // Neither expected inner result is -2, so an inner box that never ran cannot be taken for
        // an answered one.
        int vnitrni = -2;
        bool prvniOtevrene = false;
        // Runs inside the outer box's loop. It notes the outer box, arms a click for the inner one
        // and opens that, which blocks here until the click. Back from it, the outer box must
        // again be the active one, and a second click is armed to end it. Arming a click after
        // opening its box would be too late.
        QTimer::singleShot(50, [&] {
            prvni = QApplication::activeModalWidget();
            QTimer::singleShot(50, [&] { klik(c.innerButton); });
            vnitrni = c.inner();
            prvniOtevrene = prvni && prvni->isVisible() && QApplication::activeModalWidget() == prvni;
            QTimer::singleShot(50, [&] { klik(c.outerButton); });
        });
        // Ends a dialog that nobody answered, so that a failure does not hang the whole run.
        QTimer::singleShot(10000, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->done(0);
        });
        EXPECT_EQ(c.outer(), c.outerResult);
        EXPECT_EQ(vnitrni, c.innerResult);
        EXPECT_TRUE(prvniOtevrene);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // After both nested calls the shared object must no longer point at a form.
    EXPECT_EQ(sdileny.Frm, nullptr);
}

TEST(UserDialog, StornoAndEscAbortOtherButtonsReturnTheirIndex)
{
    ScopedScriptedDialogs dialogs;
    const QStringList buttons{QStringLiteral("&Uložit"), QStringLiteral("&Zahodit")};
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_EQ(UserDialog(QStringLiteral("Uložit?"), QStringLiteral("T"), buttons, true, 32), 1);
    EXPECT_EQ(dialogs->requests().last().buttons, buttons + QStringList{QStringLiteral("&Storno")});
    // Storno was added behind the two given buttons, which makes it index 2. It raises EAbort
    // instead of returning that index, and so do Esc and the close box.
    for (const ScriptedAnswer &a : {ScriptedAnswer::Press(2), ScriptedAnswer::Esc(), ScriptedAnswer::CloseBox()}) {
        dialogs->push(a);
        EXPECT_THROW(UserDialog(QStringLiteral("Uložit?"), QStringLiteral("T"), buttons, true, 32), EAbort);
    }
    // Without Storno, Esc and ButtonEscape -1 abort as well.
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_THROW(UserDialog(QStringLiteral("x"), QString(), buttons, false, 64), EAbort);
    // Esc not allowed: the dialog stays until a button is pressed.
    dialogs->push(ScriptedAnswer::Esc());
    dialogs->push(ScriptedAnswer::CloseBox());
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_EQ(UserDialog(QStringLiteral("x"), QString(), buttons, false, 64, {}, true, -1, false), 0);
    // A ButtonEscape index is what Esc reports.
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_EQ(UserDialog(QStringLiteral("x"), QString(), buttons, false, 64, {}, true, 1, true), 1);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST(UserDlg, PlaceholdersButtonsAndMinimumWidth)
{
    ScopedScriptedDialogs dialogs;
    TUserDlg dlg;
    dlg.Message = {QStringLiteral("Uložit :nazev?")};
    dlg.SetParam(QStringLiteral("Nazev"), QStringLiteral("Fakturu"));
    // The same name again replaces the value, so one parameter remains and the message reads
    // Faktura. The placeholder :nazev is matched without regard to case.
    dlg.SetParam(QStringLiteral("Nazev"), QStringLiteral("Faktura"));
    EXPECT_EQ(dlg.Params.size(), 1);
    EXPECT_EQ(dlg.ExpandedMessage(), QStringList{QStringLiteral("Uložit Faktura?")});
    // A width under the lower limit is raised to it: 10 becomes 20.
    dlg.SetButtonsMinWidth(10);
    EXPECT_EQ(dlg.ButtonsMinWidth(), 20);
    // Of the four captions the two empty ones get no button. "&Ok" at index 0 becomes the default
    // and "Abort" at index 1 the cancel button, which is also what Esc reports.
    dlg.SetButtons({QStringLiteral("&Ok"), QStringLiteral("Abort"), QStringLiteral(""), QStringLiteral("")});
    EXPECT_EQ(dlg.Default, 0);
    EXPECT_EQ(dlg.Cancel(), 1);
    EXPECT_EQ(dlg.ButtonEscape, 1);
    QStringList shown;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // Records name and caption together, which shows both the numbering of the buttons and
        // that no blank ones were made.
        for (QPushButton *b : d.findChildren<QPushButton *>()) shown << b->objectName() + QLatin1Char('=') + b->text();
        d.findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    }));
    EXPECT_EQ(dlg.Show(), 0);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("btn0=&Ok"), QStringLiteral("btn1=Abort")}));
    EXPECT_EQ(dialogs->requests().first().text, QStringLiteral("Uložit Faktura?"));
    EXPECT_EQ(dlg.Frm, nullptr);
}

TEST(Markup, DetectionStrippingAndRichText)
{
    // Tags are recognised in either case. A lone "<" or ">" between blanks is ordinary text, as
    // the third line shows.
    EXPECT_TRUE(HasLinkLabelTags(QStringLiteral("a <B>b</b>")));
    EXPECT_TRUE(HasLinkLabelTags(QStringLiteral("<color=255>x")));
    EXPECT_FALSE(HasLinkLabelTags(QStringLiteral("a < b > c")));
    EXPECT_EQ(StripLinkLabelTags(QStringLiteral("<B>x</b> <color=255>y</color>")), QStringLiteral("x 255>y"));

    // A colour number keeps red in its lowest byte, so 255 turns into #ff0000 and $800000 into
    // #000080, while a colour name yields a span without a colour. A line break in the text and a
    // br tag both give one br, and a closing br tag gives nothing. Tags that are not known are
    // escaped and shown as text.
    const struct {
        const char *markup;
        const char *html;
    } cases[] = {
        {"a <b>tučně</b> <i>i</i> <u>u</u>", "a <b>tučně</b> <i>i</i> <u>u</u>"},
        {"<color=255>červená</color>", "<span style=\"color:#ff0000\">červená</span>"},
        {"<color=$800000>modrá</color>", "<span style=\"color:#000080\">modrá</span>"},
        {"<color=clRed>x</color>", "<span>x</span>"},
        {"1<br>2\r\n3</br>", "1<br>2<br>3"},
        {"<Link>www.example.cz</link>", "<a href=\"www.example.cz\">www.example.cz</a>"},
        {"<Link=LinkInsert>Přidat (F3)</Link>", "<a href=\"LinkInsert\">Přidat (F3)</a>"},
        {"<Link=\"x\">a</Link>", "<a href=\"&quot;x&quot;\">a</a>"},
        {"x < 3 & \"y\" <script>", "x &lt; 3 &amp; &quot;y&quot; &lt;script&gt;"},
    };
    for (const auto &c : cases) EXPECT_EQ(MarkupToHtml(QString::fromUtf8(c.markup)), QString::fromUtf8(c.html)) << c.markup;
}

TEST(Markup, MessageWithTagsUsesTheLinkLabelPlainTextAPlainLabel)
{
    ScopedScriptedDialogs dialogs;
    // AutoText is neither of the expected formats, so a callback that never ran would make the
    // comparison fail.
    Qt::TextFormat bold = Qt::AutoText, plain = Qt::AutoText;
    QString boldText;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto *l = d.findChild<QLabel *>(QStringLiteral("lblMessage"));
        bold = l->textFormat();
        boldText = l->text();
        d.reject();
    }));
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        plain = d.findChild<QLabel *>(QStringLiteral("lblMessage"))->textFormat();
        d.reject();
    }));
    // This text has a tag and must come out as rich text, with its line break turned into a br.
    // The next one has a bare "<" and stays plain, so the sign is shown as it is.
    MsgBox(QStringLiteral("Faktura <b>123</b>\r\nje uložena"), 64);
    MsgBox(QStringLiteral("a < b"), 64);
    EXPECT_EQ(bold, Qt::RichText);
    EXPECT_EQ(boldText, QStringLiteral("Faktura <b>123</b><br>je uložena"));
    EXPECT_EQ(plain, Qt::PlainText);
}

TEST(Links, OnlyWebAndMailTargetsOpenMailtoIsEncoded)
{
    CaptureUrls urls;
    // A bare mail address gets the mailto scheme, and a name starting with www gets http.
    EXPECT_TRUE(OpenLink(QStringLiteral("info@example.cz")));
    EXPECT_EQ(g_opened.toString(), QStringLiteral("mailto:info@example.cz"));
    EXPECT_TRUE(OpenLink(QStringLiteral("www.example.cz")));
    EXPECT_EQ(g_opened.toString(), QStringLiteral("http://www.example.cz"));
    EXPECT_TRUE(OpenLink(QStringLiteral("https://example.cz/a?b=1")));
    for (const char *bad : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "smb://server/share",
                            "calc.exe", "http://"}) {
        // The successful calls above, or an earlier round, may have left an address here, and the
        // check below has to see that this call opened nothing.
        g_opened.clear();
        EXPECT_FALSE(OpenLink(QString::fromLatin1(bad))) << bad;
        EXPECT_TRUE(g_opened.isEmpty()) << bad;
    }

    // The characters that would split the query, such as "&", "=", "?" and "#", are part of the
    // texts and must arrive encoded. The line break becomes %0D%0A.
    const QUrl url = MailtoUrl(QStringLiteral("a@b.cz"), QStringLiteral("Hlášení & chyba"),
                               QStringLiteral("ř=1\r\n?x#y"));
    EXPECT_EQ(QString::fromLatin1(url.toEncoded()),
              QStringLiteral("mailto:a@b.cz?subject=Hl%C3%A1%C5%A1en%C3%AD%20%26%20chyba&body=%C5%99%3D1%0D%0A%3Fx%23y"));

    // The length of the body decides the way: 999 characters still fit into a mailto address,
    // while from 1000 on the mail program is started with arguments.
    EXPECT_TRUE(SendEmail(QStringLiteral("a@b.cz"), QStringLiteral("S"), QString(999, QLatin1Char('x')), QString()));
    EXPECT_EQ(g_opened.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(urls.mailArgs.isEmpty());
    g_opened.clear();
    EXPECT_TRUE(SendEmail(QStringLiteral("a@b.cz"), QStringLiteral("S"), QString(1000, QLatin1Char('x')), QString()));
    EXPECT_TRUE(g_opened.isEmpty());
    ASSERT_FALSE(urls.mailArgs.isEmpty());
    // The recipient comes after all the options.
    EXPECT_EQ(urls.mailArgs.last(), QStringLiteral("a@b.cz"));
    EXPECT_TRUE(urls.mailArgs.contains(QStringLiteral("--body")));
}

TEST(Markup, LinkClickGoesToTheHandlerOrOpensTheLink)
{
    CaptureUrls urls;
    ScopedScriptedDialogs dialogs;
    QString clicked;
    // Emits the label's signal directly, so no mouse position is needed, and then presses the
    // first button to end the box. Used for both calls below.
    auto clickLink = ScriptedAnswer::Do([](QDialog &d) {
        emit d.findChild<QLabel *>(QStringLiteral("lblMessage"))->linkActivated(QStringLiteral("podpora@example.cz"));
        d.findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    });
    dialogs->push(clickLink);
    // A handler is passed, so it receives the link and nothing may be opened. The second call has
    // none, and the address then goes through the usual way and comes out as mailto.
    UserDialog(QStringLiteral("Pište na <link>podpora@example.cz</link>"), QString(), {QStringLiteral("OK")}, false,
               64, {}, true, -1, true, [&](const QString &l) { clicked = l; });
    EXPECT_EQ(clicked, QStringLiteral("podpora@example.cz"));
    EXPECT_TRUE(g_opened.isEmpty());
    dialogs->push(clickLink);
    UserDialog(QStringLiteral("Pište na <link>podpora@example.cz</link>"), QString(), {QStringLiteral("OK")}, false, 64);
    EXPECT_EQ(g_opened.toString(), QStringLiteral("mailto:podpora@example.cz"));
}

TEST(MsgBox, CzechTextAndButtonsShowWhole)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Uložení dokladu"));
        const auto *message = d.findChild<QLabel *>(QStringLiteral("lblMessage"));
        ASSERT_TRUE(message);
        // Only the start is compared, because the message contains tags and its later part is
        // turned into HTML.
        EXPECT_TRUE(message->text().startsWith(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy.")))
            << message->text().toStdString();
        EXPECT_TRUE(CaptionsShownWhole(d));
        SaveScreenshot(d, "msgbox");
        // Button 1 is "&Ne", which is why the call returns IDNO.
        d.findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    }));
    EXPECT_EQ(MsgBox(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy.\r\nUložit <b>fakturu</b> "
                                    "<color=255>č. 2024/001</color>?"),
                     4 | 32, QStringLiteral("Uložení dokladu")),
              IDNO);
}

TEST(MsgBox, TheLogShowsItsMessagesThroughTheVisualLayer)
{
    // Holds the core services that the log asks to show a message; the replacement ends with the
    // test.
    ScopedServices<TCoreServices> core;
    TWidgetsServices widgets;
    ProvideVisualServices(*core, widgets);
    // The log file is written here and goes away together with the directory.
    QTemporaryDir dir;
    TLogMX log;
    log.SetLogDir(dir.path() + QLatin1Char('/'));
    log.SetLogFile(QStringLiteral("PvrLog.txt"));
    ScopedScriptedDialogs dialogs;
    // One answer is enough: the second Write leaves out the last argument, so its message goes to
    // the file and must not open a box.
    dialogs->push(ScriptedAnswer::Press(0));
    log.Write(lsError, QStringLiteral("Nelze zapsat refresh."), true);
    log.Write(lsError, QStringLiteral("jen do souboru"));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Nelze zapsat refresh."));
    EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONERROR);
}
