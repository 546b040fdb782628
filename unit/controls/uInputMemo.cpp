/*
 * Runs a modal memo dialog and turns its text into a printout or an RTF file. InputMemo forwards
 * to InputMemoEx, which creates the form on the stack, fills it, hides the buttons not asked for,
 * shows it and copies the memo's text back into the caller's string. The closing buttons set FRes
 * before they end the dialog, and InputMemoEx asks for the outcome through Res(). Printing and the
 * editor hand-over both take their text from Lines(), so they work with the memo's current
 * content, edited or not.
 */
#include "uInputMemo.h"

#include "FormPieces.h"
#include "AppUtilsMX.h"
#include "Exception.h"
#include "FileUtilsMX.h"
#include "MemoPrint.h"
#include "ReportPrinting.h"
#include "RtfWriter.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uInputPrinter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

// The header opens one brace that stays open over the whole text; the brace added at the end
// closes it. Lines A and B give the header, escaped A, \par, escaped B, \par and "}"; an empty
// list gives the header and "}".
QString MemoRtfDocument(const QStringList &lines)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fmodern\\fprq1"
                                 "\\fcharset238 Courier;}{\\f1\\fswiss\\fcharset238{\\*\\fname Arial;}Arial CE;}} "
                                 "\\viewkind4\\uc1\\pard\\f0\\fs24\\fs20 ");
    for (const QString &line : lines) rtf += RtfEscapeText(line) + QStringLiteral("\\par\r\n");
    return rtf + QLatin1Char('}');
}

TfInputMemo::TfInputMemo(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputMemo"));
    SetKeyPreview(true);
    resize(ScaleByDPI(500), ScaleByDPI(350));
    auto *top = new QVBoxLayout(this);
    const TMemoWithButtons memo =
        AddMemoWithButtons(top, this, QStringLiteral("GroupBox1"), QStringLiteral("Memo1"), QStringLiteral("Panel1"));
    GroupBox1 = memo.Box;
    Memo1 = memo.Memo;
    Panel1 = memo.Panel;
    QHBoxLayout *buttons = memo.Buttons;
    auto button = [&](const QString &caption, const char *name) {
        return AddRowButton(buttons, Panel1, caption, QLatin1String(name));
    };
    BtnEditor = button(QStringLiteral("Vložit do editoru"), "BtnEditor");
    btnTisk = button(QStringLiteral("&Tisk"), "btnTisk");
    // The stretch splits the row: the buttons added before it stay at the left, the closing ones
    // after it go to the right.
    buttons->addStretch();
    BitBtn2 = button(QStringLiteral("OK"), "BitBtn2");
    BitBtn1 = button(QStringLiteral("Cancel"), "BitBtn1");
    Button1 = button(QStringLiteral("&Zavřít"), "Button1");

    // Shared by OK and the lone Button1, so a dialog without Cancel also reports a confirmation.
    // FRes is set first because accept() ends the modal run.
    auto confirm = [this] {
        FRes = true;
        accept();
    };
    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded(confirm));
    QObject::connect(Button1, &QPushButton::clicked, this, Guarded(confirm));
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
    QObject::connect(BtnEditor, &QPushButton::clicked, this, Guarded([this] { BtnEditorClick(); }));
    QObject::connect(btnTisk, &QPushButton::clicked, this, Guarded([this] { btnTiskClick(); }));

    ChoosePrinter = [](QPrinter &printer) {
        const int index = InputPrinter(QStringLiteral("Zvolte tiskárnu"), ApplicationTitle());
        const QStringList names = ReportPrinterNames();
        // InputPrinter gives an index into the same list, which is read again here. The range
        // check covers both its -1 and a list that has become shorter meanwhile.
        if (index < 0 || index >= names.size()) return false;
        printer.setPrinterName(names[index]);
        return true;
    };
}

// One final break is dropped, not all of them: "a\nb\n" gives two lines, "a\n\n" gives "a" and an
// empty line, and a lone "\n" gives an empty list.
QStringList TfInputMemo::Lines() const
{
    QString text = Memo1->toPlainText();
    // A final line break ends the last line; it starts no empty one.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Raises EInOutError when the file cannot be created or written; a desktop that fails to open it
// leads to a message, and the file stays.
void TfInputMemo::BtnEditorClick()
{
    // A file of its own, readable by the user alone, for every hand-over.
    QTemporaryFile file(GetTempDir() + QStringLiteral("text_XXXXXX.rtf"));
    // Otherwise the file would vanish with this local object at the end of the method, while the
    // other program may still be loading it. The failure branch below therefore removes it by
    // hand.
    file.setAutoRemove(false);
    if (!file.open())
        throw EInOutError(QStringLiteral("Nelze založit dočasný soubor: %1").arg(file.errorString()));
    // The RTF is seven-bit: the writer escapes everything else.
    const QByteArray rtf = MemoRtfDocument(Lines()).toLatin1();
    // The size comparison catches a short write, and flush() brings out errors such as a full disk
    // that buffering would hide until later.
    if (file.write(rtf) != rtf.size() || !file.flush()) {
        // Taken before remove(), which may replace the error text.
        const QString why = file.errorString();
        file.remove();
        throw EInOutError(QStringLiteral("Nelze zapsat soubor \"%1\": %2").arg(file.fileName(), why));
    }
    file.close();
    // Set after the whole document is written, so a failed attempt leaves the earlier name in
    // place.
    m_editorFile = file.fileName();

    bool started = false;
    try {
        started = OpenUrlOnDesktop(QUrl::fromLocalFile(m_editorFile));
    } catch (const std::exception &) {
        started = false;
    }
    if (!started) MsgBox(QStringLiteral("Nelze otevří program WordPad"), MB_ICONERROR | MB_OK);
}

void TfInputMemo::btnTiskClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // An unset chooser counts as a refusal; the test comes first because calling an empty
    // std::function throws.
    if (!ChoosePrinter || !ChoosePrinter(printer)) return;
    // Raises when the printer fails, so "Hotovo" means that everything was printed.
    PrintMemoLines(printer, Lines(), windowTitle());
    MsgBox(QStringLiteral("Hotovo"), MB_OK);
}

bool InputMemoEx(QString &AText, const QString &ALabel, bool AReadOnly, const QString &ACaption,
                 TInputMemoButtons AButtons, TScrollStyle AScrollBars, int AWidth, int AHeight, bool AShow)
{
    TfInputMemo form;
    form.GroupBox1->setTitle(ALabel);
    form.setWindowTitle(ACaption.isEmpty() ? ApplicationTitle() : ACaption);
    form.Memo1->setPlainText(AText);
    form.Memo1->setReadOnly(AReadOnly);

    // One flag picks the set of closing buttons: OK with Cancel, or Button1 alone.
    const bool cancel = AButtons.testFlag(imbCancel);
    form.BitBtn1->setVisible(cancel);
    form.BitBtn2->setVisible(cancel);
    form.Button1->setVisible(!cancel);
    form.BtnEditor->setVisible(AButtons.testFlag(imbEditor));
    form.btnTisk->setVisible(AButtons.testFlag(imbTisk));
    if (!cancel) form.Button1->setFocus();
    else form.Memo1->setFocus();

    const bool horizontal = AScrollBars == ssHorizontal || AScrollBars == ssBoth;
    const bool vertical = AScrollBars == ssVertical || AScrollBars == ssBoth;
    form.Memo1->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    form.Memo1->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Without a horizontal bar the lines wrap, as they would be cut off otherwise.
    form.Memo1->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // The caller gives both sizes; none given keeps the designed ones.
    form.resize(AWidth > 0 ? AWidth : form.width(), AHeight > 0 ? AHeight : form.height());

    // With AShow false nothing appears and the result is false, but the text still makes its way
    // through the memo and back.
    if (AShow) form.ShowModal({QStringLiteral("InputMemo"), form.windowTitle(), ALabel, {}, 0});
    const bool res = AShow && form.Res();
    // Text with Windows line ends goes back with them: an untouched text stays as it was.
    const bool crlf = AText.contains(QStringLiteral("\r\n"));
    // The line-end test has to come before this assignment, which replaces the text it looks at.
    // The memo returns bare "\n", so "a\r\nb" arrives as "a\nb" and is widened again.
    AText = form.Memo1->toPlainText();
    if (crlf) AText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return res;
}

// The short form offers neither the editor nor the print button, and it always shows the dialog.
bool InputMemo(QString &AText, const QString &ALabel, const QString &ACaption, bool AReadOnly, bool AWithCancel,
               TScrollStyle AScrollBars, int AWidth, int AHeight)
{
    return InputMemoEx(AText, ALabel, AReadOnly, ACaption, AWithCancel ? TInputMemoButtons(imbCancel)
                                                                        : TInputMemoButtons(),
                       AScrollBars, AWidth, AHeight, true);
}
