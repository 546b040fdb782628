/*
 * Tests the rich text editor dialog, from opening a stored value to what is written back. A script
 * first works on the open editor and a later answer closes it; the editing function then returns
 * true when the text or its format was changed. An unchanged value must come back exactly as
 * stored, because rewriting it as RTF would alter data the user merely looked at. Changed values
 * are read back with the RTF reader and compared by text and format, not by their RTF source. The
 * last tests repeat this on a dataset field, where the dataset's state shows whether anything was
 * written.
 */
#include "uRtfEdit.h"

#include "DataSet.h"
#include "Field.h"
#include "MemTable.h"
#include "QtTestText.h"
#include "RtfReader.h"
#include "ScriptedDialogService.h"
#include "Variant.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace {
// Typing, Czech letters included (QTest's key clicks take ASCII only).
void type(QWidget *w, const QString &text)
{
    // The key code is 0 and the letter travels in the event's text, which is what the editor
    // inserts. A release follows each press, as from a real keyboard.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// The cast is not checked, so an answer that uses it must be queued where the editor is the open
// dialog.
TfdbRtfEdit &form(QDialog &d)
{
    return static_cast<TfdbRtfEdit &>(d);
}

// Wraps a step on the editor as a scripted answer. Such a step leaves the dialog open unless it
// closes it itself, so the tests queue another answer to end it.
ScriptedAnswer onEditor(std::function<void(TfdbRtfEdit &)> f)
{
    return ScriptedAnswer::Do([f = std::move(f)](QDialog &d) { f(form(d)); });
}

// Selects the first occurrence of `text` in the editor.
void select(TfdbRtfEdit &f, const QString &text)
{
    const QTextCursor found = f.editor->document()->find(text, 0, QTextDocument::FindCaseSensitively);
    // In a helper, ASSERT leaves just the helper. The test is marked as failed, but the calling
    // script goes on with the old selection.
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    f.editor->setTextCursor(found);
}

// Looking around without typing: moving, selecting, opening the font list.
void browse(TfdbRtfEdit &f)
{
    // The keys go to the very end, select back to the start and then move without selecting. None
    // of this may count as a change.
    f.editor->setFocus();
    QTest::keyClick(f.editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f.editor, Qt::Key_Right);
    QTest::keyClick(f.editor, Qt::Key_Down);
    f.editor->selectAll();
}

// Three paragraphs with different formats: a centred bold heading in the serif font, an indented
// one, and a bulleted one. RTF gives font sizes in half points, so fs28 is 14 points and fs20 is
// 10; indents are in twips, 20 to a point.
const char *const kFormatted =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Liberation Sans;}"
    "{\\f1\\froman\\fcharset238 Liberation Serif;}}\r\n\\viewkind4\\uc1"
    "\\pard\\qc\\f1\\fs28\\b Nadpis \\'e8\\'e1sti\\b0\\par\r\n"
    "\\pard\\fi-360\\li720\\ri360\\f0\\fs20 Odsazen\\'fd odstavec\\par\r\n"
    "\\pard{\\pntext\\f0\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}\\fi-360\\li720 polo\\'9eka\\par\r\n}\r\n";

TEST(RtfEdit, OpeningAndClosingLeavesTheValueUntouched)
{
    // Null and the empty string are separate cases, since one must not turn into the other. Plain
    // text that merely contains RTF-like marks must not be rewritten as RTF either.
    const Variant values[] = {
        Variant::null(),
        Variant(QString()),
        Variant(qs("poznámka, která není RTF {\\b}")),
        Variant(qs(kFormatted)),
        Variant(qs("{\\rtf1 neukončené {\\b tučné \\'e")), // damaged RTF is shown as far as it goes
    };
    for (const bool readOnly : {false, true}) {
        for (const Variant &original : values) {
            SCOPED_TRACE(original.toString().toStdString());
            ScopedScriptedDialogs dialogs;
            dialogs->push(onEditor(browse));
            // The editable dialog is closed by its button and the read-only one by Esc. Both ways
            // must report no change.
            dialogs->push(readOnly ? ScriptedAnswer::Esc() : ScriptedAnswer::Press(0));
            Variant value = original;
            EXPECT_FALSE(EditRtfText(value, qs("Textová poznámka"), readOnly));
            EXPECT_EQ(value.isNull(), original.isNull());
            EXPECT_EQ(value.toString(), original.toString());
            // Two answers were used but just one dialog was opened: browsing leaves it open and
            // the second answer closes it.
            ASSERT_EQ(dialogs->requests().size(), 1);
            EXPECT_EQ(dialogs->requests()[0].kind, qs("RtfEdit"));
            EXPECT_EQ(dialogs->requests()[0].title, qs("Textová poznámka"));
            EXPECT_EQ(dialogs->requests()[0].buttons, QStringList{qs("Zavřít")});
            EXPECT_TRUE(dialogs->allAnswered());
        }
    }
}

TEST(RtfEdit, TypedTextIsReturnedAsRtf)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        f.editor->setFocus();
        type(f.editor, qs("Příliš žluťoučký kůň"));
        QTest::keyClick(f.editor, Qt::Key_Return);
        // Braces are RTF syntax and Ω is not in code page 1250, so both need escaping when
        // written. The comparison below shows that they survive the round trip.
        type(f.editor, qs("úpěl ďábelské ódy {Ω}"));
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    Variant value = Variant::null();
    EXPECT_TRUE(EditRtfText(value, qs("Poznámka"), false));
    EXPECT_TRUE(IsRtfText(value.toString()));
    EXPECT_EQ(RtfToPlainText(value.toString()), qs("Příliš žluťoučký kůň\núpěl ďábelské ódy {Ω}"));
}

TEST(RtfEdit, DeletingAllTextGivesAnEmptyValue)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        f.editor->setFocus();
        f.editor->selectAll();
        QTest::keyClick(f.editor, Qt::Key_Delete);
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    Variant value(qs(kFormatted));
    EXPECT_TRUE(EditRtfText(value, qs("Poznámka"), false));
    // Deleted text is stored as an empty string, not as null, and not as an RTF shell with no text
    // in it.
    EXPECT_FALSE(value.isNull());
    EXPECT_EQ(value.toString(), QString());
}

TEST(RtfEdit, ToolBarShowsTheFormatOfTheSelection)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        // The selection lies in the heading: bold, centred, and 14 points from fs28.
        select(f, qs("Nadpis"));
        EXPECT_TRUE(f.BoldButton->isChecked());
        EXPECT_FALSE(f.ItalicButton->isChecked());
        EXPECT_TRUE(f.CenterAlign->isChecked());
        EXPECT_FALSE(f.LeftAlign->isChecked());
        EXPECT_EQ(f.FontName->currentText(), qs("Liberation Serif"));
        EXPECT_EQ(f.FontSize->value(), 14);
        EXPECT_FALSE(f.BulletsButton->isChecked());

        // 720 twips left, the first line 360 back, 360 right: 18 points first, 18 more for the rest.
        select(f, qs("Odsazený"));
        EXPECT_FALSE(f.BoldButton->isChecked());
        EXPECT_TRUE(f.LeftAlign->isChecked());
        EXPECT_EQ(f.FontSize->value(), 10);
        // The paragraph has a left indent of 720 twips, or 36 points, and its first line is 360
        // twips back, at 18 points. The markers stand 50 - 26 = 24 units apart on the ruler for
        // that difference of 18 points.
        EXPECT_EQ(f.FirstIndLeft, 26);
        EXPECT_EQ(f.LeftIndLeft, 50);
        // The right marker is measured from the ruler's right edge, so the expected value depends
        // on its width at run time.
        EXPECT_EQ(f.RightIndLeft, f.Ruler->contentsRect().width() - 38);

        select(f, qs("položka"));
        EXPECT_TRUE(f.BulletsButton->isChecked());
        // Visiting the tool bar's edits and leaving them changes nothing.
        f.FontName->setFocus();
        f.FontSize->setFocus();
        f.editor->setFocus();
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    Variant value(qs(kFormatted));
    EXPECT_FALSE(EditRtfText(value, qs("Poznámka"), false)) << "showing the format is no change";
    // The source is compared character by character, so even an equivalent rewrite of the RTF
    // would fail.
    EXPECT_EQ(value.toString(), qs(kFormatted));
}

TEST(RtfEdit, ToolBarFormatsTheSelectionOrTheTextToCome)
{
    // Bold without a selection only sets how new text will look: no change.
    {
        // The inner block ends this set of scripted dialogs before the second part of the test
        // installs its own.
        ScopedScriptedDialogs dialogs;
        dialogs->push(onEditor([](TfdbRtfEdit &f) { f.BoldButton->click(); }));
        dialogs->push(ScriptedAnswer::Press(0));
        Variant value(qs("{\\rtf1 ahoj}"));
        EXPECT_FALSE(EditRtfText(value, qs("Poznámka"), false));
    }
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        select(f, qs("světe"));
        f.BoldButton->click();
        f.UnderlineButton->click();
        QLineEdit *name = f.FontName->lineEdit();
        // The old name is selected so that typing replaces it, and Return makes the box apply the
        // new one to the selected word.
        name->selectAll();
        QTest::keyClicks(name, qs("Liberation Mono"));
        QTest::keyClick(name, Qt::Key_Return);
        f.FontSize->setValue(18);
        // Alignment and bullets apply to the whole paragraph, while bold, underline, font and size
        // apply just to the selected word.
        f.CenterAlign->click();
        EXPECT_TRUE(f.CenterAlign->isChecked());
        EXPECT_FALSE(f.LeftAlign->isChecked());
        f.BulletsButton->click();
        // New text typed at the end takes the attributes set without a selection.
        f.editor->moveCursor(QTextCursor::End);
        f.ItalicButton->click();
        // The tool button was used last, so the focus is put back in the editor before typing. The
        // italic set there must not be lost on the way.
        f.editor->setFocus();
        type(f.editor, qs(" kurzíva"));
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    Variant value(qs("{\\rtf1\\ansi\\ansicpg1250 ahoj sv\\'ecte\\par}"));
    ASSERT_TRUE(EditRtfText(value, qs("Poznámka"), false));

    QTextDocument doc;
    ReadRtf(value.toString(), doc);
    EXPECT_EQ(doc.toPlainText(), qs("ahoj světe kurzíva"));
    // Returns the format of the first letter of a text. A cursor reports the format of the
    // character before it, so it is placed one past the start: "světe" begins at 5, and position 6
    // reads the letter at 5.
    auto at = [&](const char *text) {
        QTextCursor c = doc.find(qs(text), 0, QTextDocument::FindCaseSensitively);
        c.setPosition(c.selectionStart() + 1);
        return c.charFormat();
    };
    EXPECT_FALSE(at("ahoj").font().bold());
    EXPECT_TRUE(at("světe").font().bold());
    EXPECT_TRUE(at("světe").fontUnderline());
    EXPECT_EQ(at("světe").fontFamilies().toStringList().value(0), qs("Liberation Mono"));
    EXPECT_EQ(at("světe").fontPointSize(), 18);
    EXPECT_TRUE(at("kurzíva").fontItalic());
    EXPECT_FALSE(at("ahoj").fontItalic());
    // The alignment may also hold vertical flags, so these are masked off before the comparison.
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    ASSERT_NE(doc.begin().textList(), nullptr);
    EXPECT_EQ(doc.begin().textList()->format().style(), QTextListFormat::ListDisc);
}

TEST(RtfEdit, FontDialogFormatsTheSelection)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        select(f, qs("ahoj"));
        f.EditFontCmd->trigger();
    }));
    // The font dialog opens while the first script is still inside trigger(). This answer
    // therefore goes to the font dialog, and the next one to the editor beneath it.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &fontDialog = static_cast<QFontDialog &>(d);
        QFont chosen(qs("Liberation Serif"));
        chosen.setPointSize(16);
        chosen.setItalic(true);
        fontDialog.setCurrentFont(chosen);
        // The font is set before the dialog is accepted, since the editor gets the font that is
        // current at that moment.
        d.done(QDialog::Accepted); // the font dialog takes its current font
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    Variant value(qs("{\\rtf1 ahoj}"));
    ASSERT_TRUE(EditRtfText(value, qs("Poznámka"), false));
    EXPECT_EQ(dialogs->requests()[1].kind, qs("FontDialog"));
    QTextDocument doc;
    ReadRtf(value.toString(), doc);
    QTextCursor c(&doc);
    // Position 1 reads the format of the first letter, as a cursor looks at the character before
    // it.
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), qs("Liberation Serif"));
    EXPECT_EQ(c.charFormat().fontPointSize(), 16);
    EXPECT_TRUE(c.charFormat().fontItalic());
}

TEST(RtfEdit, PrintsThroughThePrintDialog)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(qs("poznamka.pdf"));
    ScopedScriptedDialogs dialogs;
    // The order of the answers follows the nesting: a click in the editor opens the print dialog,
    // which takes the next answer. This runs twice, cancelled first and accepted second, and the
    // last answer closes the editor.
    dialogs->push(onEditor([](TfdbRtfEdit &f) { f.PrintButton->click(); }));
    dialogs->push(ScriptedAnswer::Esc()); // cancelled: nothing printed
    dialogs->push(onEditor([](TfdbRtfEdit &f) { f.PrintButton->click(); }));
    dialogs->push(ScriptedAnswer::Do([pdf](QDialog &d) {
        auto &printDialog = static_cast<QPrintDialog &>(d);
        // Output goes to a PDF file, so the test needs no real printer and can look at the result.
        printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog.printer()->setOutputFileName(pdf);
        d.done(QDialog::Accepted);
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    Variant value(qs(kFormatted));
    // The editor is opened read-only, so this also shows that printing stays possible where
    // editing is not.
    EXPECT_FALSE(EditRtfText(value, qs("Poznámka"), true)) << "printing is no change";
    EXPECT_EQ(dialogs->requests()[1].kind, qs("PrintDialog"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first five bytes mark a PDF file. They show that something was printed, not how it
    // looks.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

// Gives each test an open in-memory table with one record whose memo holds short RTF text.
class RtfEditFieldTest : public ::testing::Test {
protected:
    MemTable table;
    // Belongs to the table, so it is valid as long as the table is and must not be deleted here.
    Field *note = nullptr;

    void SetUp() override
    {
        table.GetFieldDefs().add(qs("Id"), ftInteger);
        table.GetFieldDefs().add(qs("PoznText"), ftWideMemo);
        table.Open();
        table.AppendRecord({Variant(1), Variant(qs("{\\rtf1 p\\'f9vodn\\'ed}"))});
        // The field reads the current record, so the cursor is put on the one just added.
        table.First();
        note = table.FieldByName(qs("PoznText"));
    }
};

TEST_F(RtfEditFieldTest, ChangeIsStoredInTheField)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        f.editor->moveCursor(QTextCursor::End);
        f.editor->setFocus();
        type(f.editor, qs(" doplněná"));
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_TRUE(EditRtfField(*note, qs("Textová poznámka"), false));
    // The new text is in the field but the record is not posted: the dataset stays in edit state,
    // and the caller decides whether to post or cancel.
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(RtfToPlainText(note->AsString()), qs("původní doplněná"));
}

TEST_F(RtfEditFieldTest, NoChangeLeavesTheDatasetAlone)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor(browse));
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(EditRtfField(*note, qs("Textová poznámka"), false));
    // Browse state shows that the dataset was not even switched to editing, so a look at the note
    // leaves nothing to post.
    EXPECT_EQ(table.State(), dsBrowse);
}

TEST_F(RtfEditFieldTest, ReadOnlyNeverWritesTheField)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(onEditor([](TfdbRtfEdit &f) {
        // Nothing that edits is offered; typing and deleting do nothing.
        for (QToolButton *b : {f.CutButton, f.PasteButton, f.UndoButton, f.BoldButton, f.ItalicButton,
                               f.UnderlineButton, f.LeftAlign, f.CenterAlign, f.RightAlign, f.BulletsButton})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(f.FontName->isEnabled());
        EXPECT_FALSE(f.FontSize->isEnabled());
        EXPECT_TRUE(f.CopyButton->isEnabled());
        EXPECT_TRUE(f.PrintButton->isEnabled());
        // The text area takes the colour of a button, so the user can see that it cannot be
        // edited.
        EXPECT_EQ(f.editor->palette().color(QPalette::Base), f.editor->palette().color(QPalette::Button));
        f.editor->setFocus();
        f.editor->selectAll();
        QTest::keyClick(f.editor, Qt::Key_Delete);
        type(f.editor, qs("přepsáno"));
        // The paste action and Ctrl+B are tried directly, since a disabled button alone would not
        // stop a menu command or a shortcut.
        f.EditPasteCmd->trigger();
        QTest::keyClick(f.editor, Qt::Key_B, Qt::ControlModifier);
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(EditRtfField(*note, qs("Textová poznámka"), true));
    EXPECT_EQ(table.State(), dsBrowse);
    // The stored RTF is compared, not its plain text, so a change of format alone would be noticed
    // too.
    EXPECT_EQ(note->AsString(), qs("{\\rtf1 p\\'f9vodn\\'ed}"));
}
} // namespace
