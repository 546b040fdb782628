// A record list's moves: "Zpět na ..." to the main window's previous
// register, the move menus offered only on a page of the main window, and
// the Tab chooser over the move items.
#include "RecordListFixture.h"

#include "CapturedLog.h"
#include "CategoryButtons.h"
#include "ChildControls.h"
#include "SeznGrid.h"
#include "UrFormsServices.h"
#include "uCategoryButtonsMX.h"

#include <QMenu>
#include <QTest>

using namespace reclist;

namespace {

// Builds a register identification. Without a code the sub-register part stays a null string, so
// evidence(7) and evidence(7, "NEZ") differ in that part alone.
TEvidenceIdentifikace evidence(int id, const QString &kod = QString())
{
    TEvidenceIdentifikace e;
    e.IdEvidence = id;
    e.KodFiltruPodevidence = kod;
    return e;
}

// Clicks the chooser's button with that caption.
ScriptedAnswer chooseButton(const QString &caption)
{
    // The caption is captured by value because the answer runs later, when a key press opens the
    // chooser. By then the caller's temporary string is gone.
    return ScriptedAnswer::Do([caption](QDialog &dialog) {
        auto *c = FindChildControl<TCategoryButtonsMX>(dialog);
        // A failed ASSERT leaves only this lambda, not the test, so the tests also check what the
        // chosen move did.
        ASSERT_NE(c, nullptr);
        for (int k = 0; k < c->CategoryCount(); ++k)
            for (int b = 0; b < c->Category(k)->Count(); ++b)
                if (c->Category(k)->Item(b)->Caption == caption) {
                    QTest::mouseClick(c->viewport(), Qt::LeftButton, {},
                                      c->ButtonRect(*c->Category(k)->Item(b)).center());
                    // Stops at the first button with the caption, so the FAIL below is reached
                    // only when no category holds one.
                    return;
                }
        FAIL() << "no button " << caption.toStdString();
    });
}

// Captions in menu order. Separators are skipped so that an expected list holds only the moves
// themselves.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList t;
    for (const QAction *a : actions)
        if (!a->isSeparator()) t << a->text();
    return t;
}

} // namespace

class SeznPresun : public RecordListDb {
protected:
    ScopedServices<TUrFormsServices> forms;
    bool onPage = true;
    // An id of -1 stands for no register, so a test that assigns neither field runs without a way
    // back.
    TEvidenceIdentifikace predchozi = evidence(-1), aktivni = evidence(-1);
    int openedPredesla = 0;

    void SetUp() override
    {
        RecordListDb::SetUp();
        // These callbacks read the fixture's fields at the time of the call. A test changes the
        // situation by assigning onPage, predchozi or aktivni, without registering anything again.
        forms->IsOnMainPage = [this](const QWidget *) { return onPage; };
        forms->PredchoziEvidence = [this] { return predchozi; };
        forms->AktivniEvidence = [this] { return aktivni; };
        forms->OpenSeznPredesla = [this] { ++openedPredesla; };
        // Only register 7 has a name here, and only its sub-register "NEZ" has one below.
        // "Faktury" or "Nezaplacené" in a menu text therefore shows which of the two lookups
        // supplied it.
        forms->EvidenceNazev = [](int id) { return id == 7 ? QStringLiteral("Faktury") : QString(); };
        forms->PodevidenceNazev = [](int id, const QString &kod) {
            return id == 7 && kod == QStringLiteral("NEZ") ? QStringLiteral("Nezaplacené") : QString();
        };
    }
    // The window title is part of what the tests check: it appears in the chooser's title and at
    // the end of the logged message.
    TZakazkaSezn &openList()
    {
        TZakazkaSezn &l = make();
        l.setWindowTitle(QStringLiteral("Zakázky"));
        l.OpenTable(QStringLiteral("Zakazka.Id <= 5"));
        return l;
    }
};

TEST_F(SeznPresun, ZpetNaNamesTheMainWindowsPreviousRegister)
{
    struct Case {
        const char *name;
        TEvidenceIdentifikace predchozi, aktivni;
        bool enabled;
        QString text;
    };
    // The second and fourth cases both pair id 7 with id 7 and differ only in the code "NEZ". The
    // way back is thus judged by id and sub-register together, not by id alone.
    const Case cases[] = {
        {"no previous register", evidence(-1), evidence(3), false, QStringLiteral("Zpět na ...")},
        {"the previous register is the active one", evidence(7), evidence(7), false, QStringLiteral("Zpět na ...")},
        {"another register", evidence(7), evidence(3), true, QStringLiteral("Zpět na: Faktury")},
        {"a sub-register of the same register", evidence(7, QStringLiteral("NEZ")), evidence(7), true,
         QStringLiteral("Zpět na: Nezaplacené")},
    };
    TZakazkaSezn &l = openList();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        predchozi = c.predchozi;
        aktivni = c.aktivni;
        // One list goes through all the cases, so the popup handler has to work out both the text
        // and the enabled state anew on each call.
        l.pmDetailSeznPopup();
        EXPECT_EQ(l.mPresunZpet->isEnabled(), c.enabled);
        EXPECT_EQ(l.mPresunZpet->text(), c.text);
    }
    // Relies on the last case having left the action enabled, since a disabled QAction does not
    // emit triggered.
    l.mPresunZpet->trigger();
    EXPECT_EQ(openedPredesla, 1);
}

TEST_F(SeznPresun, MovesAreOfferedOnlyOnAPageOfTheMainWindow)
{
    TZakazkaSezn &l = openList();
    QAction *faktury = l.AddPresunItem(QStringLiteral("Faktury zakázky"), 3);
    QAction *vyroba = l.AddPresunItem(QStringLiteral("Výroba"), 4);
    // Disabled so that its absence from the main menu's expected texts below shows that the
    // enabled state is respected.
    vyroba->setEnabled(false);
    predchozi = evidence(7);
    aktivni = evidence(3);

    l.ToolBarMX1PopupMenu();
    EXPECT_TRUE(l.pmDetailSeznPresun->menuAction()->isEnabled());
    // The main menu takes the enabled move items of the popup.
    EXPECT_EQ(texts(l.mPresun->menu()->actions()),
              (QStringList{faktury->text(), QStringLiteral("Historie dokladu"), QStringLiteral("Zpět na: Faktury")}));

    // Changing the flag alone updates nothing. The menus follow only when a popup handler runs
    // again, and both handlers are tried.
    onPage = false;
    l.ToolBarMX1PopupMenu();
    EXPECT_FALSE(l.pmDetailSeznPresun->menuAction()->isEnabled());
    EXPECT_TRUE(l.mPresun->menu()->actions().isEmpty());
    l.pmDetailSeznPopup();
    EXPECT_FALSE(l.pmDetailSeznPresun->menuAction()->isEnabled());
    // Makes sure no dialog has been asked for yet, so the check after the key press concerns that
    // key alone.
    ASSERT_TRUE(dialogs->requests().isEmpty());
    int key = Qt::Key_Tab;
    // The handler is called directly because this list has not been shown. No answer is scripted
    // either, as no dialog may open.
    l.DBGridEhKeyDown(*l.DBGridEh1, key, Qt::NoModifier);
    EXPECT_TRUE(dialogs->requests().isEmpty()) << "no chooser off the main window";
}

TEST_F(SeznPresun, TabOpensTheChooserAndRunsTheChosenMove)
{
    TZakazkaSezn &l = openList();
    int fakturyClicks = 0;
    QAction *faktury = l.AddPresunItem(QStringLiteral("Faktury zakázky"), 3);
    QObject::connect(faktury, &QAction::triggered, [&fakturyClicks] { ++fakturyClicks; });
    predchozi = evidence(7);
    aktivni = evidence(3);
    l.show(); // the grid's Tab navigation works in a shown window

    // The answer has to be queued before the key press, because the chooser opens and is answered
    // while the key is being handled.
    dialogs->push(chooseButton(QStringLiteral("Zpět na: Faktury")));
    QTest::keyClick(l.DBGridEh1, Qt::Key_Tab);
    // Has to be an ASSERT, since first() below must not be called on an empty list.
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests().first().title, QStringLiteral("Přesun z evidence Zakázky na ..."));
    // One button for each enabled move: the item added by this test, then the list's own two, in
    // menu order.
    EXPECT_EQ(dialogs->requests().first().buttons,
              (QStringList{QStringLiteral("Faktury zakázky"), QStringLiteral("Historie dokladu"),
                           QStringLiteral("Zpět na: Faktury")}));
    EXPECT_EQ(openedPredesla, 1);

    // A second round with another button. The count of the first move must stay at 1, which shows
    // that only the chosen action is triggered.
    dialogs->push(chooseButton(QStringLiteral("Faktury zakázky")));
    QTest::keyClick(l.DBGridEh1, Qt::Key_Tab);
    EXPECT_EQ(fakturyClicks, 1);
    EXPECT_EQ(openedPredesla, 1);

    // Leaving the chooser with Esc runs no move, so both counters keep their values.
    dialogs->push(ScriptedAnswer::Esc());
    QTest::keyClick(l.DBGridEh1, Qt::Key_Tab);
    EXPECT_EQ(fakturyClicks, 1);
    EXPECT_EQ(openedPredesla, 1);
}

TEST_F(SeznPresun, MoveItemWithoutTagStopsTheChooserAndNamesTheList)
{
    TZakazkaSezn &l = openList();
    // Added straight to the menu instead of through AddPresunItem, so the action gets no number.
    // One such item is enough to keep the whole chooser from opening.
    l.pmDetailSeznPresun->addAction(QStringLiteral("Bez čísla"));
    l.show();
    // Capturing starts before the key press, otherwise the message would be missed.
    ScopedCapturedLog log;
    QTest::keyClick(l.DBGridEh1, Qt::Key_Tab);
    EXPECT_TRUE(dialogs->requests().isEmpty());
    ASSERT_FALSE(log.lines().isEmpty());
    // Only the end of the line is compared, so anything logged before the message does not matter.
    // The window title "Zakázky" follows "Evidence" directly, without a space.
    EXPECT_TRUE(log.lines().last().endsWith(
        QStringLiteral("Polozky v menu podrizene pod pmDetailSeznPresun nemaji tag. EvidenceZakázky")))
        << log.lines().last().toStdString();
}
