/*
 * Edits a link label's mark-up text in a plain memo and turns its line breaks to and from "<br>".
 * Open loads the converted text, runs the form modally and writes the result back only after OK.
 * The tag buttons all end in InsertTags, which takes the caret position from InsertTagPair and
 * makes the change through the memo's cursor. ResultText feeds both the preview and the final
 * answer, so the two use the same line-break style from FEditStyls.
 */
#include "uInputLinkLabel.h"

#include "FormPieces.h"
#include "AppUtilsMX.h"
#include "Colors.h"
#include "DialogService.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QString LinkLabelToMemo(const QString &text)
{
    static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    QString s = text;
    // CR LF is folded first, so the memo gets one kind of break: "a\r\nb<BR>c" becomes "a\nb\nc".
    // The memo no longer tells which breaks were tags; on the way back the style flag decides for
    // all of them. Only the exact form "<br>" matches, so "<br/>" stays as text.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.replace(br, QStringLiteral("\n"));
}

QString LinkLabelFromMemo(const QString &memoText, TEditStyls styls)
{
    QString s = memoText;
    // Without this step a CR LF would leave its CR behind in front of the "<br>". The lines "a"
    // and "b" give "a<br>b", or "a\r\nb" with esNenahrazujEnter.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.replace(QLatin1Char('\n'),
                     styls.testFlag(esNenahrazujEnter) ? QStringLiteral("\r\n") : QStringLiteral("<br>"));
}

TTagInsert InsertTagPair(const QString &text, int selStart, int selLength, const QString &open, const QString &close)
{
    // Both values are forced into the text: a start of 10 in a text of 6 becomes 6 and the length
    // 0, so the tags go to the end. With "abcdef", start 2, length 3 and the tags "<b>" and
    // "</b>", the selected "cde" is dropped, Text is "ab<b></b>f" and Caret is 2 + 3 = 5.
    const int start = std::clamp(selStart, 0, int(text.size()));
    const int length = std::clamp(selLength, 0, int(text.size()) - start);
    TTagInsert r;
    r.Text = text.left(start) + open + close + text.mid(start + length);
    r.Caret = start + int(open.size());
    return r;
}

QString ColorTag(const QColor &color)
{
    // Red sits in the lowest byte of a BGR number, so pure red gives "<color=255>" and pure blue
    // "<color=16711680>".
    return QStringLiteral("<color=%1>").arg(QColorToTColor(color));
}

TfInputLinkLabel::TfInputLinkLabel(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputLinkLabel"));
    setWindowTitle(QStringLiteral("HTML editor"));
    SetKeyPreview(true);
    resize(ScaleByDPI(460), ScaleByDPI(300));
    auto *top = new QVBoxLayout(this);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *tags = new QHBoxLayout(Panel2);
    tags->setContentsMargins(0, 0, 0, 0);
    auto speed = [&](const QString &caption, const char *name) {
        auto *b = new QToolButton(Panel2);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setMinimumWidth(ScaleByDPI(25));
        // Clicking a tag button must not take the focus from the memo, where the user is typing.
        b->setFocusPolicy(Qt::NoFocus);
        tags->addWidget(b);
        return b;
    };
    SpeedButton1 = speed(QStringLiteral("B"), "SpeedButton1");
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton2 = speed(QStringLiteral("I"), "SpeedButton2");
    QFont italic = SpeedButton2->font();
    italic.setItalic(true);
    SpeedButton2->setFont(italic);
    SpeedButton3 = speed(QStringLiteral("U"), "SpeedButton3");
    QFont underline = SpeedButton3->font();
    underline.setUnderline(true);
    SpeedButton3->setFont(underline);
    btnBarva = speed(QStringLiteral("Barva"), "btnBarva");
    tags->addStretch();
    top->addWidget(Panel2);

    const TMemoWithButtons memo =
        AddMemoWithButtons(top, this, QStringLiteral("GroupBox1"), QStringLiteral("Memo1"), QStringLiteral("Panel1"));
    GroupBox1 = memo.Box;
    Memo1 = memo.Memo;
    Panel1 = memo.Panel;
    btnUkazka = AddRowButton(memo.Buttons, Panel1, QStringLiteral("Ukázka"), QStringLiteral("btnUkazka"));
    const int glyph = LoadBitmapFromRes(QStringLiteral("tisk_ukazka_16"));
    // A missing glyph gives the index -1, which must not reach at(); the style's own icon stands
    // in then.
    btnUkazka->setIcon(glyph >= 0 ? ImageList16().at(glyph)
                                  : style()->standardIcon(QStyle::SP_FileDialogContentsView, nullptr, btnUkazka));
    memo.Buttons->addStretch();
    btnOK = AddRowButton(memo.Buttons, Panel1, QStringLiteral("OK"), QStringLiteral("btnOK"));
    btnClose = AddRowButton(memo.Buttons, Panel1, QStringLiteral("Zavřít"), QStringLiteral("btnClose"));

    QObject::connect(SpeedButton1, &QToolButton::clicked, this,
                     Guarded([this] { InsertTags(QStringLiteral("<b>"), QStringLiteral("</b>")); }));
    QObject::connect(SpeedButton2, &QToolButton::clicked, this,
                     Guarded([this] { InsertTags(QStringLiteral("<i>"), QStringLiteral("</i>")); }));
    QObject::connect(SpeedButton3, &QToolButton::clicked, this,
                     Guarded([this] { InsertTags(QStringLiteral("<u>"), QStringLiteral("</u>")); }));
    QObject::connect(btnBarva, &QToolButton::clicked, this, Guarded([this] { btnBarvaClick(); }));
    QObject::connect(btnUkazka, &QPushButton::clicked, this, Guarded([this] { btnUkazkaClick(); }));
    QObject::connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        FRes = true;
        accept();
    }));
    QObject::connect(btnClose, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
    Memo1->setFocus();
}

QString TfInputLinkLabel::ResultText() const
{
    return LinkLabelFromMemo(Memo1->toPlainText(), FEditStyls);
}

void TfInputLinkLabel::InsertTags(const QString &open, const QString &close)
{
    QTextCursor cursor = Memo1->textCursor();
    // Computed before the insertion, while the cursor still holds the old selection. Only the
    // caret is used from the result; the text itself changes through the cursor below, whose
    // insertText replaces the selection just as InsertTagPair does.
    const TTagInsert r = InsertTagPair(Memo1->toPlainText(), cursor.selectionStart(),
                                       cursor.selectionEnd() - cursor.selectionStart(), open, close);
    // Through the cursor, so that the change can be undone.
    cursor.insertText(open + close);
    // Moves the anchor along with the caret, so nothing stays selected and typing goes on between
    // the two tags.
    cursor.setPosition(r.Caret);
    Memo1->setTextCursor(cursor);
    Memo1->setFocus();
}

void TfInputLinkLabel::btnBarvaClick()
{
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled colour dialog leaves the memo and its selection untouched.
    if (Dialogs().exec(dialog, {QStringLiteral("ColorDialog"), windowTitle(), QString(), {}, 0}) !=
        QDialog::Accepted)
        return;
    InsertTags(ColorTag(dialog.selectedColor()), QStringLiteral("</color>"));
}

void TfInputLinkLabel::btnUkazkaClick()
{
    MsgBox(ResultText(), MB_ICONINFORMATION, QString());
}

bool TfInputLinkLabel::Open(QString &AText, TEditStyls EditStyls, int AWidth, int AHeight)
{
    TfInputLinkLabel form(QApplication::activeWindow());
    // Must be set before the form is shown, as the preview already reads it through ResultText.
    form.FEditStyls = EditStyls;
    // Each size is judged by itself: a width of 600 with a height of 0 changes the width and keeps
    // the height set by the constructor.
    form.resize(AWidth > 0 ? AWidth : form.width(), AHeight > 0 ? AHeight : form.height());
    form.btnBarva->setEnabled(!EditStyls.testFlag(esHtml));
    form.Memo1->setPlainText(LinkLabelToMemo(AText));
    form.ShowModal({QStringLiteral("InputLinkLabel"), form.windowTitle(), AText, {}, 0});
    // Without a confirmation the caller's AText stays exactly as passed in, its original line
    // breaks included.
    if (!form.Res()) return false;
    AText = form.ResultText();
    return true;
}
