/*
 * Covers the memo dialog together with its print layout, its RTF export and its printing. The pure
 * functions are checked with plain values. The dialog tests queue scripted answers and then call
 * InputMemo or InputMemoEx, which return only when the dialog has closed. Outside effects are
 * caught where they leave the program: opening a file goes to a recording replacement, a print
 * goes to a PDF that command-line tools read back, and a refused job needs a CUPS server, without
 * which its test is skipped.
 */
#include "ControlsServices.h"
#include "CupsPrintQueue.h"
#include "SysUtilsMX.h"
#include "AppUtilsMX.h"
#include "MemoPrint.h"
#include "RtfReader.h"
#include "ScriptedDialogService.h"
#include "uInputMemo.h"

#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A dialog of another type throws std::bad_cast here, which ends the script at once.
TfInputMemo &memo(QDialog &dialog)
{
    return dynamic_cast<TfInputMemo &>(dialog);
}

// Waits at most 30 seconds and returns the standard output. A program that cannot start gives an
// empty string, so the checks on its output fail rather than pass unnoticed.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Replaces how the desktop opens files for the lifetime of the object.
class OpenedUrls {
public:
    explicit OpenedUrls(bool succeed)
    {
        // The function captures this, so it must not be called after the object is gone. It
        // records the address in either case and only the returned success differs.
        m_services->openUrl = [this, succeed](const QUrl &url) {
            urls << url;
            return succeed;
        };
    }
    // Declared before the services, so that the list is destroyed after the replacement that
    // writes to it.
    QList<QUrl> urls;

private:
    ScopedServices<TControlsServices> m_services;
};
} // namespace

TEST(MemoPrintLayoutTest, OrientationTabsAndPages)
{
    const QString longLine(101, QLatin1Char('x'));
    QStringList eleven(11, QStringLiteral("krátký"));
    struct Row {
        const char *what;
        QStringList lines;
        bool landscape;
    };
    // A line of more than 100 characters turns the page to landscape only among the first eleven
    // lines. The last two rows mark that limit: the long line counts as the eleventh and is
    // ignored as the twelfth.
    const Row rows[] = {
        {"empty", {}, false},
        {"exactly 100", {QString(100, QLatin1Char('x'))}, false},
        {"101 in the first lines", QStringList{QStringLiteral("a"), longLine}, true},
        {"101 as the eleventh line", eleven.mid(0, 10) << longLine, true},
        {"long line later", eleven << longLine, false},
    };
    for (const Row &r : rows) EXPECT_EQ(MemoPrintLandscape(r.lines), r.landscape) << r.what;

    const int w = 7;
    // Each left edge follows from the lengths of the pieces before it. With a width of 7, the 3
    // characters of "abc" put the second piece at 1 + 20 × 7 = 141, and the 23 that follow put the
    // third at 1 + 61 × 7 = 428.
    EXPECT_EQ(MemoPieceLefts({QStringLiteral("abc"), QString(23, QLatin1Char('y')), QStringLiteral("z")}, w),
              (std::vector<int>{1, 1 + 20 * w, 1 + 61 * w}));
    // Lengths 15 and 16 lie on either side of a step: after 15 characters the next piece is 20
    // widths on, after 16 it is 36. An empty last piece still gets its position.
    EXPECT_EQ(MemoPieceLefts({QString(15, u'a'), QString(16, u'b'), QString(20, u'c'), QString()}, w),
              (std::vector<int>{1, 1 + 20 * w, 1 + 56 * w, 1 + 92 * w}));
    // The height is 1.1 times the font's, with halves rounded to the even number. Ordinary
    // rounding would give 17 here, while the next case comes out as 28 both ways.
    EXPECT_EQ(MemoLineHeight(15), 16); // 16.5 to the even neighbour
    EXPECT_EQ(MemoLineHeight(25), 28); // 27.5 to the even neighbour

    // Three rows fit a page of 10 + 3 × 20: the fourth line begins the next page.
    const auto items = MemoPrintLayout({QStringLiteral("a"), QStringLiteral("b\tc"), QStringLiteral("d"),
                                        QStringLiteral("e")},
                                       20, 5, 75);
    // Each item is page, left, top and text, with pages counted from 0. The piece after the tab
    // shares the top of its line and starts at 1 + 20 × 5 = 101. A fourth row would begin at 70
    // and end at 90, past the page height of 75.
    const std::vector<TMemoPrintItem> expected{{0, 1, 10, QStringLiteral("a")},
                                               {0, 1, 30, QStringLiteral("b")},
                                               {0, 101, 30, QStringLiteral("c")},
                                               {0, 1, 50, QStringLiteral("d")},
                                               {1, 1, 10, QStringLiteral("e")}};
    EXPECT_EQ(items, expected);
}

TEST(MemoRtf, EditorFileKeepsBackslashesBracesAndCzech)
{
    const QString rtf = MemoRtfDocument({QStringLiteral("C:\\data"), QStringLiteral("{Žluťoučký} kůň")});
    // The header announces code page 1250, which the escaped Czech letters depend on.
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("C:\\\\data\\par\r\n")));
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("\\par\r\n}")));
    QTextDocument doc;
    // Reading the file back shows that the escapes are not only present but also mean the original
    // text. Trimming removes what the closing \par of the last line leaves behind.
    ReadRtf(rtf, doc);
    EXPECT_EQ(doc.toPlainText().trimmed(), QStringLiteral("C:\\data\n{Žluťoučký} kůň"));
}

TEST(InputMemoDialog, ButtonsFollowTheCallersChoice)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputMemo &m = memo(dialog);
        // Without a choice of buttons there is one closing button, Button1, and it has the focus.
        EXPECT_FALSE(m.BitBtn1->isVisible());
        EXPECT_FALSE(m.BitBtn2->isVisible());
        EXPECT_TRUE(m.Button1->isVisible());
        EXPECT_TRUE(m.Button1->hasFocus());
        EXPECT_FALSE(m.BtnEditor->isVisible());
        EXPECT_FALSE(m.btnTisk->isVisible());
        EXPECT_EQ(m.GroupBox1->title(), QStringLiteral("Poznámka"));
        EXPECT_EQ(m.windowTitle(), ApplicationTitle());
        EXPECT_EQ(m.size(), QSize(420, 260));
        m.Memo1->setPlainText(QStringLiteral("nový text"));
        m.Button1->click();
    }));
    QString text = QStringLiteral("starý");
    EXPECT_TRUE(InputMemo(text, QStringLiteral("Poznámka"), QString(), false, false, ssVertical, 420, 260));
    EXPECT_EQ(text, QStringLiteral("nový text"));

    // Cancelled: False, and still the memo's text.
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputMemo &m = memo(dialog);
        EXPECT_TRUE(m.BitBtn1->isVisible());
        EXPECT_TRUE(m.BitBtn2->isVisible());
        EXPECT_FALSE(m.Button1->isVisible());
        EXPECT_TRUE(m.BtnEditor->isVisible());
        EXPECT_TRUE(m.Memo1->isReadOnly());
        EXPECT_EQ(m.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Read-only stops the user's typing, not setPlainText, so the script can still change the
        // text.
        m.Memo1->setPlainText(m.Memo1->toPlainText() + QStringLiteral("\nřádek"));
        m.BitBtn1->click();
    }));
    text = QStringLiteral("první\r\ndruhý");
    EXPECT_FALSE(InputMemoEx(text, QString(), true, QStringLiteral("Log"), TInputMemoButtons(imbCancel) | imbEditor,
                             ssBoth, 400, 300));
    // The result is False and the text is changed all the same, so a caller has to look at the
    // result before using it. The line breaks return as CR LF, though the memo itself holds plain
    // LF.
    EXPECT_EQ(text, QStringLiteral("první\r\ndruhý\r\nřádek"));

    // Not shown: False and the text as it was.
    text = QStringLiteral("beze změny");
    // The last argument keeps the dialog from being shown, so no answer is queued for it.
    EXPECT_FALSE(InputMemoEx(text, QString(), false, QString(), {}, ssNone, 300, 200, false));
    EXPECT_EQ(text, QStringLiteral("beze změny"));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST(InputMemoDialog, EditorGetsAPrivateRtfFile)
{
    ScopedScriptedDialogs dialogs;
    OpenedUrls desktop(true);
    QStringList files;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        TfInputMemo &m = memo(dialog);
        m.BtnEditor->click();
        // The name must be read after each click, as the next click replaces it.
        files << m.EditorFileName();
        m.BtnEditor->click();
        files << m.EditorFileName();
        m.Button1->click();
    }));
    QString text = QStringLiteral("C:\\data\n{závorky}");
    InputMemoEx(text, QString(), false, QString(), imbEditor, ssNone, 300, 200);
    // The list is indexed in the loop below, so a wrong count has to end the test here.
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_NE(files[0], files[1]); // each hand-over a file of its own
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(desktop.urls[i], QUrl::fromLocalFile(files[i]));
        EXPECT_TRUE(files[i].startsWith(QDir::tempPath()));
        EXPECT_TRUE(files[i].endsWith(QStringLiteral(".rtf")));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(files[i]).constData(), &st), 0);
        // Only the owner may read or write the file, whatever else is in the shared temporary
        // folder.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile f(files[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        EXPECT_TRUE(rtf.contains("C:\\\\data\\par"));
        // Braces from the text are escaped so that they don't open RTF groups, and á is written as
        // e1, its Windows-1250 byte.
        EXPECT_TRUE(rtf.contains("\\{z\\'e1vorky\\}\\par"));
        // The dialog leaves its files in place after closing, so the test removes them.
        QFile::remove(files[i]);
    }
}

TEST(InputMemoDialog, EditorThatDoesNotStartIsReported)
{
    ScopedScriptedDialogs dialogs;
    OpenedUrls desktop(false);
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) { memo(dialog).BtnEditor->click(); }));
    // Answers the error message raised inside the click above; the script after it runs on the
    // memo dialog again.
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        EXPECT_TRUE(dialog.isVisible()); // the dialog stays
        // The file is written before the desktop is asked to open it, so it has a name to clean up
        // even after the failure.
        QFile::remove(memo(dialog).EditorFileName());
        dialog.reject();
    }));
    QString text = QStringLiteral("x");
    InputMemoEx(text, QString(), false, QString(), imbEditor, ssNone, 300, 200);
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Nelze otevří program WordPad"));
    EXPECT_EQ(dialogs->requests()[1].icon, 16);
}

TEST(InputMemoDialog, PrintsEveryLineOnPagesThenSaysHotovo)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("memo.pdf"));
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Řádek %1 žluťoučký kůň").arg(i);
    lines[3] = QStringLiteral("Výroba\tDodávka celkem za rok\tMWh");

    ScopedScriptedDialogs dialogs;
    QString printedWhenDone;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        TfInputMemo &m = memo(dialog);
        // Takes the place of the printer dialog and sends the print to a PDF file. It has to be
        // set before the print button is clicked.
        m.ChoosePrinter = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        m.btnTisk->click();
    }));
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        // "Hotovo" comes when the whole document is there.
        printedWhenDone = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        dialog.accept();
    }));
    dialogs->push(ScriptedAnswer::Press(1)); // "&Zavřít"
    QString text = lines.join(QLatin1Char('\n'));
    InputMemoEx(text, QString(), true, QStringLiteral("Seznam"), imbTisk, ssVertical, 400, 300);

    // Just the memo and the final message: the replaced printer choice opened no dialog.
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Hotovo"));
    for (int i = 1; i <= 150; ++i) {
        if (i == 4) continue;
        EXPECT_TRUE(printedWhenDone.contains(QStringLiteral("Řádek %1 žluťoučký kůň\n").arg(i))) << i;
    }
    // The layout mode fills the gaps between columns with a varying number of spaces, hence the
    // pattern.
    EXPECT_TRUE(printedWhenDone.contains(QRegularExpression(QStringLiteral("Výroba +Dodávka celkem za rok +MWh"))));
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    ASSERT_TRUE(pages.hasMatch());
    // With 150 lines, more than one page proves that the text went on past the first page break.
    EXPECT_GT(pages.captured(1).toInt(), 1);
}

// A printer whose print server refuses the job: the memo's print says so,
// naming the printer and what failed, instead of passing for printed.
TEST(MemoPrintLayoutTest, AJobThePrinterRefusesIsAnError)
{
    CupsPrintQueue cups;
    if (!cups.skipReason().isEmpty()) GTEST_SKIP() << "no CUPS print server: " << cups.skipReason().toStdString();
    const QString added = cups.addPdfPrinter(QStringLiteral("Porucha"));
    // These helpers return an empty string on success and otherwise the reason, which is shown
    // with the failure.
    ASSERT_TRUE(added.isEmpty()) << added.toStdString();
    const QString refused = cups.refuseJobs(QStringLiteral("Porucha"));
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("Porucha"));
    // Makes sure that Qt has accepted the new printer; otherwise the test would print somewhere
    // else.
    ASSERT_EQ(printer.printerName(), QStringLiteral("Porucha"));
    try {
        PrintMemoLines(printer, {QStringLiteral("Řádek")}, QStringLiteral("Seznam"));
        // Reached only when printing returns normally, which would mean that the refusal went
        // unnoticed.
        ADD_FAILURE() << "a refused job passed for printed";
    } catch (const EErrorMX &e) {
        // Only the beginning is compared, so the message may go on with further details.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Tisk na tiskárnu \"Porucha\" se nepodařil.\n"
                                                          "Tiskárna nepřijímá tiskové úlohy.")))
            << e.message().toStdString();
    }
}

TEST(InputMemoDialog, CancelledPrinterChoiceEndsSilently)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) { memo(dialog).btnTisk->click(); }));
    // ChoosePrinter is not set here, so the dialog's own printer choice opens and takes this
    // answer.
    dialogs->push(ScriptedAnswer::Esc()); // the printer choice
    dialogs->push(ScriptedAnswer::Press(1)); // "&Zavřít"
    QString text = QStringLiteral("a");
    InputMemoEx(text, QString(), true, QString(), imbTisk, ssVertical, 300, 200);
    // The memo and the printer choice are the only dialogs: after a cancelled choice there is
    // neither a "Hotovo" nor an error message.
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].kind, QStringLiteral("InputPrinter"));
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Zvolte tiskárnu"));
    EXPECT_TRUE(dialogs->allAnswered());
}
