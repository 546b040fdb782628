/*
 * Checks the notification window on three levels: the arithmetic of its layout, its behaviour on
 * the screen and the editing of its text in a database record. UpznLayout is called with
 * measurements made up by the test, so the expected rectangles can be worked out by hand. The
 * window cases set the owner's area, and the settings file where the position matters, before
 * Init; SetUpznFormParam then gives the content and ShowNoActivate shows it. The database case
 * adds a notification column and a record class that uses it, edits through the window's menu and
 * compares both the stored row and the window.
 */
#include "ChildControls.h"
#include "CisRadaFixture.h"
#include "IniFile.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uUrUpznEdit.h"
#include "uUrUpznForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A text of `lines` lines, each line 13 pixels high at any width.
TUpznLayoutVstup vstup(int lines, TTypVelikostOkna typ = voVarianbilni)
{
    TUpznLayoutVstup in;
    in.VelikostOkna.TypVelikostOkna = typ;
    in.LineHeight = 13;
    in.ViceHeight = 13;
    in.AttachmentHeight = 13;
    // The width is ignored, so the results depend neither on a font nor on wrapping. The line
    // count is captured by value because the callback is used after this function returns.
    in.TextHeight = [lines](int) { return lines * 13; };
    return in;
}

// The lines are joined without a closing line break, so the text has exactly n lines.
QString radky(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QStringLiteral("Řádek upozornění číslo %1").arg(i);
    return out.join(QLatin1Char('\n'));
}

} // namespace

// In the basic case two lines make 26 pixels and the window adds 45, giving 71. The label is 180
// wide in a window of 200, with 10 pixels left free on either side.
TEST(UpznLayout, TheWindowFollowsTheTextUpToItsLimit)
{
    struct Case {
        const char *name;
        TUpznLayoutVstup in;
        QRect label;
        bool vice;
        QSize size;
    };
    // Thirty lines need 390 pixels, over the limit of 300. Since 300 / 13 gives 23 whole lines,
    // the label is 299 high, while the window height counts the full 300: 300 + 45 + 13 + 13 =
    // 371.
    TUpznLayoutVstup dlouhy = vstup(30);
    TUpznLayoutVstup maxi = vstup(30, voPevna);
    maxi.Maximized = true;
    // Exactly the height at which all thirty lines fit, 390 + 45 = 435, so nothing is left for
    // "Více...".
    maxi.VelikostOkna.Height = 30 * 13 + 45;
    // In a fixed window the label takes the room there is, not the height of the text: 130 pixels
    // are ten whole lines, although two lines need just 26.
    TUpznLayoutVstup priloha = vstup(2, voPevna);
    priloha.Attachment = true;
    TUpznLayoutVstup maly = vstup(2, voPevna);
    // Less than the 45 pixels taken around the text, so no room is left by the calculation and the
    // minimum of one line applies. The second line is then behind "Více...".
    maly.VelikostOkna.Height = 20;
    TUpznLayoutVstup modal = vstup(2);
    modal.Modal = true;
    const Case cases[] = {
        {"a short text", vstup(2), QRect(10, 30, 180, 26), false, QSize(200, 26 + 45)},
        // 300 pixels cut to 23 whole lines; the rest behind "Více...".
        {"a long text", dlouhy, QRect(10, 30, 180, 299), true, QSize(200, 300 + 45 + 13 + 13)},
        {"maximized", maxi, QRect(10, 30, 180, 390), false, QSize(200, 435)},
        // Fixed 200 × 200: the attachment takes its line at the bottom.
        {"fixed with an attachment", priloha, QRect(10, 30, 180, 130), false, QSize(200, 200)},
        // A window too low for any text still shows one line.
        {"fixed and too low", maly, QRect(10, 30, 180, 13), true, QSize(200, 20)},
        {"modal", modal, QRect(10, 30, 180, 26), false, QSize(200, 26 + 45 + 25 + 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TUpznLayout l = UpznLayout(c.in);
        EXPECT_EQ(l.Label, c.label);
        EXPECT_EQ(l.ViceVisible, c.vice);
        EXPECT_EQ(l.Size, c.size);
        // QRect::bottom() is the last row inside the rectangle, so the row after it is the first
        // one below the label.
        if (c.vice) {
            EXPECT_EQ(l.Vice.top(), l.Label.bottom() + 1);
        }
    }
    // The attachment under the text, or at the bottom of a fixed window.
    TUpznLayoutVstup text = vstup(2);
    text.Attachment = true;
    // Under the text the attachment starts at 30 + 26 + 10 = 66; in the fixed window it is counted
    // from the bottom, 200 - 13 - 10 = 177.
    EXPECT_EQ(UpznLayout(text).Attachment, QRect(10, 30 + 26 + 10, 180, 13));
    EXPECT_EQ(UpznLayout(priloha).Attachment, QRect(10, 200 - 13 - 10, 180, 13));
    // The icon narrows the text and moves down beside a text of more than 35 pixels.
    TUpznLayoutVstup ikona = vstup(2);
    ikona.Image = true;
    EXPECT_EQ(UpznLayout(ikona).Image, QRect(10, 10, 48, 48));
    // The text begins after the icon and a gap: 10 + 48 + 10 = 68.
    EXPECT_EQ(UpznLayout(ikona).Label.left(), 68);
    // Three lines make 39 pixels, just over the limit of 35, while the two lines before made 26
    // and left the icon at 10.
    ikona.TextHeight = [](int) { return 39; };
    EXPECT_EQ(UpznLayout(ikona).Image.top(), 30);
}

TEST(UrUpznForm, ALongTextIsCutAndMaximizingShowsItWhole)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("uziv.ini"));
    // Clear of the screen's bottom strip, which the window keeps off.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -100, -100);
    QPoint roh;
    {
        // The window lives in its own block because the settings file is read after the window has
        // been destroyed.
        TfUrUpznForm w;
        w.SetIniFile(ini);
        w.SetOwnerFormPosition(area);
        w.Init();
        TUpznFormParam p;
        // Forty lines are meant to be too many for the 300 pixel limit, so "Více..." and the
        // maximize button have to appear.
        p.Text = radky(40);
        p.Attachment = QStringLiteral("https://example.invalid/navod.pdf");
        p.AttachmentName = QStringLiteral("Návod");
        w.SetUpznFormParam(p);
        w.ShowNoActivate();
        EXPECT_TRUE(w.Showing());
        EXPECT_TRUE(w.LabelZobrazitVice->isVisible());
        EXPECT_TRUE(w.tbMaximize->isVisible());
        EXPECT_EQ(w.LinkLabelAttachment->text(), QStringLiteral("Návod"));
        EXPECT_LE(w.Layout().Label.height(), 300);
        // The window is placed by its bottom right corner, which meets the corner of the given
        // area. Maximizing keeps the right edge there.
        EXPECT_EQ(w.geometry().bottomRight(), area.bottomRight());
        SaveScreenshot(w, "upzn");

        w.Maximize();
        EXPECT_TRUE(w.Maximized());
        EXPECT_FALSE(w.LabelZobrazitVice->isVisible());
        EXPECT_GE(w.Layout().Label.height(), w.Layout().TextHeight);
        EXPECT_EQ(w.geometry().right(), area.right());

        // The close button: closed until shown again; closing ends the maximized state.
        w.tbClose->click();
        EXPECT_FALSE(w.Showing());
        EXPECT_TRUE(w.UpznDocasneUzavren());
        EXPECT_FALSE(w.Maximized());
        w.ShowNoActivate();
        EXPECT_FALSE(w.UpznDocasneUzavren());

        // A short text: no "Více...", the window as high as the text.
        p.Text = QStringLiteral("Krátký text");
        // The parameters are reused from the long text, so the attachment has to be cleared or it
        // would be shown again.
        p.Attachment.clear();
        p.AttachmentName.clear();
        w.SetUpznFormParam(p);
        w.ShowNoActivate();
        EXPECT_FALSE(w.LabelZobrazitVice->isVisible());
        EXPECT_FALSE(w.LinkLabelAttachment->isVisible());
        EXPECT_EQ(w.width(), 200);
        // Stands for the user dragging the window away from its default corner.
        w.move(area.topLeft() + QPoint(100, 100));
        // QRect::bottomRight() is the last pixel inside the window. Adding one gives left + width
        // and top + height, which are the values the settings file keeps.
        roh = w.geometry().bottomRight() + QPoint(1, 1);
    }
    // The corner the user left it at comes back at the next start.
    IniFile f(ini);
    EXPECT_EQ(f.ReadInteger(QStringLiteral("UpznFormPosition"), QStringLiteral("LeftWidth"), 0), roh.x());
    EXPECT_EQ(f.ReadInteger(QStringLiteral("UpznFormPosition"), QStringLiteral("TopHeight"), 0), roh.y());
    TfUrUpznForm w;
    w.SetIniFile(ini);
    w.SetOwnerFormPosition(area);
    w.Init();
    TUpznFormParam p;
    p.Text = QStringLiteral("Text");
    w.SetUpznFormParam(p);
    w.ShowNoActivate();
    // A new window with the same file must end at the stored corner and not in the corner of the
    // area, where it would go by default.
    EXPECT_EQ(w.geometry().bottomRight() + QPoint(1, 1), roh);
}

namespace {

// Documents whose rows carry a notification.
class TDoklUpznClass : public cisrada::TDokladClassBase<TDoklUpznClass, 9> {
public:
    // SetZaznam is given this same name to say which class the record belongs to.
    QString ClassName() const override { return QStringLiteral("TDoklUpzn"); }
    bool GetMaUpzn() const override { return true; }
};

// Extends the document database with what notifications need: a column for them in Dokl, the
// registered class and an empty central settings row.
struct UpznUpravit : cisrada::CisRadaDb {
    MemTable nas; // the central settings
    UpznUpravit()
    {
        exec(QStringLiteral("ALTER TABLE Dokl ADD COLUMN Upzn MEMO"));
        RegisterUrClass(TDoklUpznClass::Instance());
        nas.AddField(QStringLiteral("Upzn"), ftWideMemo);
        nas.CreateDataSet();
        nas.AppendRecord({Variant(QString())});
        services->upznNasCentralField = [this] { return nas.FieldByName(QStringLiteral("Upzn")); };
    }
    // Reads the row straight from the database, so the check does not rely on what the window
    // holds.
    QString storedText(int id)
    {
        return TUpznNas::GetTextFromXml(VarToStr(value(QStringLiteral("SELECT Upzn FROM Dokl WHERE Id = %1").arg(id))));
    }
    static ScriptedAnswer edit(const QString &text, bool ok)
    {
        // Text and answer are captured by value, because the callback runs when the dialog opens,
        // after edit() has returned.
        return ScriptedAnswer::Do([text, ok](QDialog &d) {
            auto *f = FindChildControl<TfrmUrUpznEdit>(d);
            ASSERT_NE(f, nullptr);
            f->editText->setPlainText(text);
            ok ? d.accept() : d.reject();
        });
    }
};

} // namespace

TEST_F(UpznUpravit, TheEditedTextIsStoredWithTheRecordAndShownAgain)
{
    addDoc(QStringLiteral("D1"));
    // The table holds a single document at this point, so the query needs no condition.
    const int id = value(QStringLiteral("SELECT Id FROM Dokl")).toInt();
    TfUrUpznForm w;
    w.SetOwnerFormPosition(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -100, -100));
    w.Init();
    TUpznFormParam p;
    p.Text = QStringLiteral("Starý text");
    w.SetUpznFormParam(p);
    w.ShowNoActivate();
    EXPECT_FALSE(w.MenuItemUpravitText->isVisible()) << "no record to edit";

    // The edit command needs a record and a connection. Its visibility is checked again after the
    // window has been shown anew.
    w.SetZaznam(QStringLiteral("TDoklUpzn"), id);
    w.SetPripojeni(pripojeni);
    w.ShowNoActivate();
    EXPECT_TRUE(w.MenuItemUpravitText->isVisible());
    ScopedScriptedDialogs dialogs;
    dialogs->push(edit(QStringLiteral("Revize elektroměru"), true));
    // Returns after the scripted editor has been answered, so the database and the window can be
    // compared at once.
    w.MenuItemUpravitText->trigger();
    EXPECT_EQ(storedText(id), QStringLiteral("Revize elektroměru"));
    EXPECT_EQ(w.UpznFormParam().Text, QStringLiteral("Revize elektroměru"));
    EXPECT_EQ(w.LinkLabel->text(), QStringLiteral("Revize elektroměru"));
    EXPECT_TRUE(w.Showing());

    // Storno keeps what is stored; an emptied text removes the notification.
    dialogs->push(edit(QStringLiteral("Jiný text"), false));
    w.MenuItemUpravitText->trigger();
    EXPECT_EQ(storedText(id), QStringLiteral("Revize elektroměru"));
    dialogs->push(edit(QString(), true));
    w.MenuItemUpravitText->trigger();
    // An emptied text is stored as NULL, not as a document with an empty text.
    EXPECT_TRUE(value(QStringLiteral("SELECT Upzn FROM Dokl WHERE Id = %1").arg(id)).isNull());
    // Confirms that each of the three scripted edits was really used by a dialog.
    EXPECT_TRUE(dialogs->allAnswered());
}
