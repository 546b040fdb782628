/*
 * Runs a list's find from start to finish without a user. A hook takes the place of the find
 * dialog and hands over a prepared request, while scripted answers press the buttons of the
 * questions that follow. The tests then check the current row, the marks, the filter and the
 * footer. The order matters: the list is made first, because a request needs its field
 * definitions, and the answers are queued before the find starts.
 */
#include "SeznFixture.h"

#include "SysUtilsMX.h"

#include <QAbstractButton>

namespace {

class SeznFind : public SeznTest {
protected:
    ScopedScriptedDialogs dialogs;
    // The hook copies this at each find, so a test may change it between two finds on the same
    // list.
    TValueFind request;
    StringArray visibleAsked;
    // Counts the runs of the hook, so a key that must not open the find can be told from one whose
    // find asked nothing.
    int dialogRuns = 0;

    void SetUp() override
    {
        SeznTest::SetUp();
        // The hook is reached without a list instance and captures this fixture, so TearDown has
        // to take it away again. Returning true stands for a confirmed dialog.
        TfFormUrSeznBase::FindDialogHook() = [this](TfFormUrSeznBase &, const StringArray &visible, TValueFind &find) {
            ++dialogRuns;
            visibleAsked = visible;
            find = request;
            return true;
        };
    }
    void TearDown() override
    {
        TfFormUrSeznBase::FindDialogHook() = {};
        SeznTest::TearDown();
    }

    // Builds a fresh request for one column, so nothing of the previous find remains. The list
    // must exist already, because the field definition is looked up in it. A "*" in the pattern
    // stands for any text: "*a" takes names ending in "a".
    void findText(const char *field, const char *pattern)
    {
        request = TValueFind();
        request.FindType = ftJednoPole;
        request.TypPole = tpHodnota;
        request.TypOperator = toRovno;
        request.FieldDefMX = FindFieldDef(QString::fromLatin1(field), list->FieldDefsMX());
        request.Value = Variant(QString::fromUtf8(pattern));
    }
    // Buttons are numbered from 0 in the order the question shows them: in the walk 0 is Ano, 1 is
    // Ne and 2 is "Označit vše". The answers are used up in the order given.
    void answer(std::initializer_list<int> buttons)
    {
        for (int b : buttons) dialogs->push(ScriptedAnswer::Press(b));
    }
    // The questions asked so far, as "title: text [buttons]".
    QStringList asked()
    {
        QStringList out;
        for (const DialogRequest &r : dialogs->requests())
            out << QStringLiteral("%1: %2 [%3]").arg(r.title, r.text, r.buttons.join('|'));
        return out;
    }
    // The index counts every dialog since the start of the test, not since the last find, and must
    // exist.
    QString walk(int i) { return dialogs->requests().at(i).text; }
};

const QString Next = QStringLiteral("Vyhledat další položku ?");

TEST_F(SeznFind, FindRecordsByColumnAndOverAllColumns)
{
    make(false);
    struct Case {
        const char *what;
        TValueFind find;
        QList<int> hits;
    } cases[4];
    findText("Nazev", "a*");
    cases[0] = {"a* finds Alfa and, without accents, Ábel", request, {1, 2}};
    findText("Nazev", "*");
    cases[1] = {"* alone takes every row", request, {1, 2, 3, 4, 5}};
    TValueFind number;
    number.FindType = ftJednoPole;
    number.TypOperator = toPriblizne;
    number.FieldDefMX = FindFieldDef(QStringLiteral("Pocet"), list->FieldDefsMX());
    number.Value = Variant(4);
    cases[2] = {"about 4 is 3 to 5", number, {1, 4}};
    TValueFind all;
    all.FindType = ftVse;
    all.Value = Variant(QStringLiteral("zdar"));
    cases[3] = {"over all columns", all, {}};
    for (const Case &c : cases) {
        IntegerArray hits;
        list->FindRecords(c.find, hits);
        EXPECT_EQ(hits, c.hits) << c.what;
    }
    TValueFind text;
    text.FindType = ftVse;
    // Upper case without the accent still finds Ábel in row 2, so neither case nor accents count.
    text.Value = Variant(QStringLiteral("ABEL"));
    IntegerArray hits;
    list->FindRecords(text, hits);
    EXPECT_EQ(hits, IntegerArray{2});
    text.Value = Variant(QStringLiteral("a*"));
    // The previous search left row 2 here; clearing it makes an empty result the work of the next
    // search alone.
    hits.clear();
    list->FindRecords(text, hits);
    EXPECT_TRUE(hits.isEmpty()) << "\"*\" has no meaning over all columns";
    text.FindType = ftNull;
    EXPECT_THROW(list->FindRecords(text, hits), EAssertionFailed);
}

TEST_F(SeznFind, WalkWithoutMarksAsksNoMarkingMode)
{
    make();
    findText("Nazev", "*a");
    answer({0, 0, 0, 0}); // Ano three times, then the message
    list->ShowFind(list->DispecerFieldName()->FFieldNamesCol);
    const QStringList q = asked();
    // Alfa, Beta and Gama match, which gives three questions and one closing message. The
    // assertion stops the test here if there are fewer, before q[3] is read.
    ASSERT_EQ(q.size(), 4) << q.join('\n').toStdString();
    EXPECT_EQ(q[0], QStringLiteral("Vyhledávání: Vyhledat další položku ? [Ano|Ne|Označit vše]"));
    EXPECT_TRUE(q[3].contains(QStringLiteral("Další výskyt nebyl nalezen")));
    EXPECT_EQ(nazev(), QStringLiteral("Gama")) << "the last hit stays current";
    EXPECT_EQ(visibleAsked, list->DispecerFieldName()->FFieldNamesCol);
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(SeznFind, NoHitsAndStoppedWalks)
{
    make();
    findText("Nazev", "x*");
    answer({0});
    list->ShowFind({});
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(walk(0).contains(QStringLiteral("Záznam nebyl nalezen")));

    findText("Nazev", "*a");
    answer({0, 1}); // Ano, then Ne at the second hit
    list->ShowFind({});
    // The count runs on from the first find: one message there and two questions here make 3. Ne
    // ends the walk without a closing message.
    EXPECT_EQ(dialogs->requests().size(), 3);
    EXPECT_EQ(nazev(), QStringLiteral("Beta"));

    // An empty request does nothing.
    request.Value = Variant::null();
    // The hook still confirms the request, but its value is null, so no question is added to the
    // 3.
    list->ShowFind({});
    EXPECT_EQ(dialogs->requests().size(), 3);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(SeznFind, FromThePositionWalksOnlyTheHitsFromTheCurrentRowOn)
{
    make();
    findText("Nazev", "*a");
    // Beta is the second of the three hits, so starting from it leaves out Alfa: two questions and
    // the message.
    ASSERT_TRUE(table().Locate(QStringLiteral("Nazev"), Variant(QStringLiteral("Beta"))));
    answer({0, 0, 0}); // Ano at Beta and at Gama, then the message
    list->mVyhledatOdPozice->trigger();
    const QStringList q = asked();
    ASSERT_EQ(q.size(), 3) << q.join('\n').toStdString();
    EXPECT_TRUE(q[2].contains(QStringLiteral("Další výskyt nebyl nalezen")));
    EXPECT_EQ(nazev(), QStringLiteral("Gama"));

    // The next find starts at the top again.
    answer({1});
    list->mVyhledat->trigger();
    EXPECT_EQ(nazev(), QStringLiteral("Alfa"));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(SeznFind, MarkingModes)
{
    struct Case {
        const char *what;
        int mode; // button of "Prohledat"
        QList<int> walkAnswers; // after "Označit vše": the question "Označení"
        QList<int> marksBeforeWalk;
        QList<int> marksAfter;
    } cases[] = {
        // Rows 1 and 2 marked; the hits of "*a" are 1, 3 and 4.
        {"Všechny položky: the hits join the marks", 0, {0}, {1, 2}, {1, 2, 3, 4}},
        {"Označené položky: only marked hits stay marked", 1, {0}, {1, 2}, {1}},
        {"Zrušit označení: the marks go before the walk", 2, {0}, {}, {1, 3, 4}},
    };
    // Each case gets a new list, but the dialog service keeps its requests for the whole test,
    // hence the index taken just before the find.
    for (const Case &c : cases) {
        make();
        list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1, 2}, true);
        QList<int> beforeWalk;
        dialogs->push(ScriptedAnswer::Press(c.mode));
        // Runs while the first question of the walk is open. The marks read here show what the
        // marking mode did by itself, before "Označit vše" applies the hits.
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            beforeWalk = markedRows();
            for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
                if (b->text() == QStringLiteral("Označit vše")) b->click();
        }));
        // Button 0 of "Označení" only marks the hits; button 1 would also hide the other rows.
        for (int a : c.walkAnswers) dialogs->push(ScriptedAnswer::Press(a));
        findText("Nazev", "*a");
        const int before = dialogs->requests().size();
        list->ShowFind({});
        EXPECT_EQ(dialogs->requests().at(before).title, QStringLiteral("Prohledat")) << c.what;
        EXPECT_EQ(dialogs->requests().at(before).buttons,
                  (QStringList{"Všechny položky", "Označené položky", "Zrušit označení", "&Storno"}))
            << c.what;
        EXPECT_EQ(beforeWalk, c.marksBeforeWalk) << c.what;
        // With marks 1, 2 and hits 1, 3, 4, the first mode gives the union, the second the
        // intersection (1), and the third the hits alone.
        EXPECT_EQ(markedRows(), c.marksAfter) << c.what;
        EXPECT_TRUE(dialogs->allAnswered()) << c.what;
    }
    // Cancelling the marking mode abandons the find.
    make();
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {2}, true);
    dialogs->push(ScriptedAnswer::Press(3));
    const int before = dialogs->requests().size();
    // The request of the last case is still set, so the find does reach the marking question.
    // EAbort comes from its &Storno button, before any walk question, and the mark on row 2
    // survives.
    EXPECT_THROW(list->ShowFind({}), EAbort);
    EXPECT_EQ(dialogs->requests().size(), before + 1);
    EXPECT_EQ(markedRows(), QList<int>{2});
}

TEST_F(SeznFind, ShowOnlyTheHitsAndNarrow)
{
    make();
    findText("Nazev", "*a");
    answer({2, 1}); // "Označit vše", then "Označit a zobrazit jen vyhledané"
    list->ShowFind({});
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].title, QStringLiteral("Označení"));
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Označit nebo označit a zobrazit jen vyhledané položky ?"));
    EXPECT_TRUE(table().Filtered());
    EXPECT_EQ(table().RecordCount(), 3);
    // Marks are counted by position in the filtered view: the hits 1, 3 and 4 of the full list are
    // now 1, 2 and 3.
    EXPECT_EQ(markedRows(), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(list->BtnZrusFiltrBase->isVisible());
    // The footer covers only the rows shown: 1107,75 here against 1127,75 for all five.
    EXPECT_EQ(footer("Castka"), QStringLiteral("1107,75"));

    // A second find in the filtered view asks no marking mode and narrows.
    request = TValueFind();
    request.FindType = ftJednoPole;
    request.TypOperator = toVetsi;
    request.FieldDefMX = FindFieldDef(QStringLiteral("Castka"), list->FieldDefsMX());
    request.Value = Variant(50);
    // In a filtered view button 2 reads "Zúžit výběr" and acts at once, without the "Označení"
    // question, so one answer is enough.
    answer({2});
    list->ShowFind({});
    ASSERT_EQ(dialogs->requests().size(), 3);
    EXPECT_EQ(dialogs->requests()[2].buttons.value(2), QStringLiteral("Zúžit výběr"));
    EXPECT_EQ(table().RecordCount(), 2);
    EXPECT_EQ(markedRows(), (QList<int>{1, 2}));
    EXPECT_EQ(footer("Castka"), QStringLiteral("1100,5"));

    // Keypad - clears the marks and shows every row again.
    key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(table().Filtered());
    EXPECT_EQ(table().RecordCount(), 5);
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_FALSE(list->BtnZrusFiltrBase->isVisible());
    EXPECT_EQ(footer("Castka"), QStringLiteral("1127,75"));
}

TEST_F(SeznFind, KeysOpenTheFind)
{
    make();
    findText("Nazev", "x*");
    // Nothing matches "x*", so each of the two finds needs one answer, for its message.
    answer({0, 0});
    key(Qt::Key_F7);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogRuns, 2);
    // Ctrl+F7 must not open the find, so the count stays at 2.
    key(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(dialogRuns, 2);
}

} // namespace
