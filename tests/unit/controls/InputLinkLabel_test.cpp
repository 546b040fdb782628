/*
 * Checks the editor for label texts with simple tags, first its conversion functions and then the
 * dialog itself. On opening, br tags become line breaks in the memo; on confirming, the breaks
 * turn back into tags or, depending on the style, into CR LF. Open works on the caller's string
 * and changes it only when the dialog is confirmed. The dialog tests queue their answers before
 * Open, and a dialog raised from within a script takes the next answer in the queue.
 */
#include "ScriptedDialogService.h"
#include "uInputLinkLabel.h"

#include <QColorDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Throws std::bad_cast if the open dialog is not the editor, for instance when the answers got out
// of step.
TfInputLinkLabel &editor(QDialog &dialog)
{
    return dynamic_cast<TfInputLinkLabel &>(dialog);
}

// The first position sets the anchor and the second drags the selection to its end. textCursor
// returns a copy, so nothing changes in the memo until the cursor is set back.
void select(QPlainTextEdit *memo, int start, int length)
{
    QTextCursor c = memo->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
}
} // namespace

TEST(LinkLabelMarkup, LineBreaksAndTags)
{
    // text goes into the memo form, and back is what that memo form gives under styls. back may
    // differ from text, as tag case and line ends are not remembered.
    struct Row {
        const char *what;
        QString text;
        QString memo;
        TEditStyls styls;
        QString back;
    };
    const Row rows[] = {
        {"tag in any case", QStringLiteral("a<BR>b<Br>c"), QStringLiteral("a\nb\nc"), {}, QStringLiteral("a<br>b<br>c")},
        {"line ends kept", QStringLiteral("a<br>b"), QStringLiteral("a\nb"), esNenahrazujEnter, QStringLiteral("a\r\nb")},
        {"Windows line ends", QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), {}, QStringLiteral("a<br>b")},
        {"other tags untouched", QStringLiteral("<b>x</b><br/>"), QStringLiteral("<b>x</b><br/>"), esHtml,
         QStringLiteral("<b>x</b><br/>")},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(LinkLabelToMemo(r.text), r.memo) << r.what;
        EXPECT_EQ(LinkLabelFromMemo(r.memo, r.styls), r.back) << r.what;
    }

    // start and length describe the selection. The result holds the new text and the caret, which
    // lands between the tags: start 1 plus the three characters of the opening tag gives 4.
    struct Insert {
        const char *what;
        QString text;
        int start, length;
        TTagInsert result;
    };
    // The selected text is dropped, not wrapped: the "x" of "axb" is gone. A length reaching past
    // the end is cut to the text, so 1 and 9 on "ab" remove only the "b".
    const Insert inserts[] = {
        {"selection replaced", QStringLiteral("axb"), 1, 1, {QStringLiteral("a<b></b>b"), 4}},
        {"at the caret", QStringLiteral("ab"), 2, 0, {QStringLiteral("ab<b></b>"), 5}},
        {"selection past the end", QStringLiteral("ab"), 1, 9, {QStringLiteral("a<b></b>"), 4}},
    };
    for (const Insert &i : inserts)
        EXPECT_EQ(InsertTagPair(i.text, i.start, i.length, QStringLiteral("<b>"), QStringLiteral("</b>")), i.result)
            << i.what;
    // Colours are the program's BGR numbers: red is 255, blue 16711680.
    EXPECT_EQ(ColorTag(Qt::red), QStringLiteral("<color=255>"));
    // Blue sits in the third byte: 255 × 65536 = 16711680.
    EXPECT_EQ(ColorTag(Qt::blue), QStringLiteral("<color=16711680>"));
}

TEST(LinkLabelEditor, ConfirmedUnchangedGivesLowerCaseTags)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputLinkLabel &e = editor(dialog);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("HTML editor"));
        EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("a\nb"));
        EXPECT_TRUE(e.btnBarva->isEnabled());
        e.btnOK->click();
    }));
    QString text = QStringLiteral("a<BR>b");
    EXPECT_TRUE(TfInputLinkLabel::Open(text));
    // Nothing was edited, yet the trip through the memo turned the tag into lower case.
    EXPECT_EQ(text, QStringLiteral("a<br>b"));

    dialogs->push(ScriptedAnswer::Press(1)); // "OK"
    text = QStringLiteral("a<BR>b");
    EXPECT_TRUE(TfInputLinkLabel::Open(text, esNenahrazujEnter, 500, 320));
    EXPECT_EQ(text, QStringLiteral("a\r\nb"));

    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        editor(dialog).Memo1->setPlainText(QStringLiteral("změna"));
        editor(dialog).btnClose->click();
    }));
    text = QStringLiteral("a<BR>b");
    EXPECT_FALSE(TfInputLinkLabel::Open(text));
    // Closing drops the edited memo, and even the upper-case tag stays as the caller wrote it.
    EXPECT_EQ(text, QStringLiteral("a<BR>b"));
    // Index 1 is the second Open, as the requests of all three pile up in one list. It also
    // explains the Press(1) above, which counts these buttons from 0.
    EXPECT_EQ(dialogs->requests()[1].buttons,
              (QStringList{QStringLiteral("Ukázka"), QStringLiteral("OK"), QStringLiteral("Zavřít")}));
}

TEST(LinkLabelEditor, TagButtonsAndPreview)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputLinkLabel &e = editor(dialog);
        select(e.Memo1, 0, 1);
        e.SpeedButton1->click();
        EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("<b></b>"));
        // The caret stands right after the opening tag, so the text inserted next falls inside the
        // pair.
        EXPECT_EQ(e.Memo1->textCursor().position(), 3);
        e.Memo1->insertPlainText(QStringLiteral("tučně"));
        // This click opens the colour dialog and returns only once the next queued answer has
        // closed it.
        e.btnBarva->click(); // the colour dialog below
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &colors = dynamic_cast<QColorDialog &>(dialog);
        colors.setCurrentColor(Qt::red);
        colors.accept();
    }));
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputLinkLabel &e = editor(dialog);
        EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("<b>tučně<color=255></color></b>"));
        // "<b>tučně" has 8 characters and "<color=255>" has 11, so the caret is at 19, between the
        // colour tags.
        EXPECT_EQ(e.Memo1->textCursor().position(), 19);
        e.btnBarva->click();
    }));
    dialogs->push(ScriptedAnswer::Esc()); // colour dialog cancelled: nothing changes
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputLinkLabel &e = editor(dialog);
        EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("<b>tučně<color=255></color></b>"));
        // Starts a new line in the memo, which comes back as a br tag in the final text.
        e.Memo1->appendPlainText(QStringLiteral("<u>konec</u>"));
        e.btnUkazka->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the preview
    dialogs->push(ScriptedAnswer::Press(1)); // "OK" of the editor
    QString text = QStringLiteral("x");
    ASSERT_TRUE(TfInputLinkLabel::Open(text));
    EXPECT_EQ(text, QStringLiteral("<b>tučně<color=255></color></b><br><u>konec</u>"));
    // The requests are the editor, two colour dialogs and the preview, so the preview has index 3.
    // Later scripts on the same editor add no request.
    const DialogRequest &preview = dialogs->requests()[3];
    // The preview gets the converted text with its br tags, the same as Open returns.
    EXPECT_EQ(preview.text, text);
    EXPECT_EQ(preview.icon, 64);
}

TEST(LinkLabelEditor, HtmlStyleHasNoColourButton)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        // Colour tags are not offered in this style, unlike in the default one tested above.
        EXPECT_FALSE(editor(dialog).btnBarva->isEnabled());
        dialog.reject();
    }));
    QString text;
    EXPECT_FALSE(TfInputLinkLabel::Open(text, esHtml));
}
