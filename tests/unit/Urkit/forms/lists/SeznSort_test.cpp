/*
 * Sorts a list through header clicks, direct calls and the sort dialog, and compares the order of
 * the names with the expected one. All three routes fill the field names and directions kept in
 * Sort(), from which the table is ordered and the header's marker is set. After a sort the list
 * finds its former current row by id, so the tests check the current name as well as the order.
 */
#include "SeznFixture.h"

#include <QHeaderView>
#include <QTest>

namespace {

using SeznSort = SeznTest;

// Reads the rows by index instead of moving through the table, so the current row can still be
// checked after it.
QStringList names(TAdoMD &t)
{
    QStringList out;
    for (int r = 0; r < t.RecordCount(); ++r) out << t.RowValue(r, t.FieldByName(QStringLiteral("Nazev"))).toString();
    return out;
}

TEST_F(SeznSort, HeaderClicks)
{
    make();
    TSeznGrid *grid = list->DBGridEh1;
    QHeaderView *header = grid->horizontalHeader();
    // The modifiers are given twice, to the fixture's variable and to the mouse event, and the
    // variable is cleared afterwards so that later steps start without keys held. The click goes
    // to the middle of the section, away from the edges where a header is resized.
    const auto clickTitle = [&](const char *field, Qt::KeyboardModifiers mods = {}) {
        modifiers = mods;
        const int section = grid->FindColumn(QString::fromLatin1(field));
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
        modifiers = {};
    };
    goTo(4); // Gama stays current through every sort
    clickTitle("Castka");
    // By amount: 0, 7,25, 20, 100,50, 1000. The Down marker stands for ascending order, and a
    // second click on the same title reverses both.
    EXPECT_EQ(names(table()), (QStringList{"--", "Beta", "Ábel", "Alfa", "Gama"}));
    EXPECT_EQ(nazev(), QStringLiteral("Gama"));
    EXPECT_EQ(grid->Column(grid->FindColumn("Castka"))->TitleSortMarker(), SortMarker::Down);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), grid->FindColumn("Castka"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    clickTitle("Castka");
    EXPECT_EQ(names(table()), (QStringList{"Gama", "Alfa", "Ábel", "Beta", "--"}));
    EXPECT_EQ(grid->Column(grid->FindColumn("Castka"))->TitleSortMarker(), SortMarker::Up);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // By count, then (Ctrl) by rate: both fields, one marker.
    clickTitle("Pocet");
    clickTitle("Sazba", Qt::ControlModifier);
    EXPECT_EQ(list->Sort()->FFieldNames, (StringArray{"Pocet", "Sazba"}));
    // A second Ctrl+click on a field already in the sort turns its direction and does not add it
    // again.
    clickTitle("Sazba", Qt::ControlModifier);
    EXPECT_EQ(list->Sort()->FDesc, (BooleanArray{false, true}));
    EXPECT_EQ(grid->Column(grid->FindColumn("Pocet"))->TitleSortMarker(), SortMarker::Down);
    EXPECT_EQ(grid->Column(grid->FindColumn("Sazba"))->TitleSortMarker(), SortMarker::None);
    // Beta and "--" share the same count. Ascending by rate Beta comes first; descending, as here,
    // "--" does.
    EXPECT_EQ(names(table()), (QStringList{"--", "Beta", "Ábel", "Alfa", "Gama"})); // ties by Sazba, descending
    EXPECT_EQ(nazev(), QStringLiteral("Gama"));
    QString text;
    list->Sort()->GetNameSort(text);
    EXPECT_EQ(text, QStringLiteral("Počet, Sazba"));
    EXPECT_EQ(list->Sort()->FLastFieldNames, list->Sort()->FFieldNames);
    EXPECT_EQ(list->details.last(), 0);

    // With sorting off a click changes nothing.
    list->SetSortEnabled(false);
    clickTitle("Nazev");
    EXPECT_EQ(list->Sort()->FFieldNames, (StringArray{"Pocet", "Sazba"}));
    EXPECT_FALSE(list->mTrideni->isVisible());
}

TEST_F(SeznSort, WithoutSortFieldsOrIds)
{
    make();
    QString text;
    list->Sort()->GetNameSort(text);
    // With no sort fields the text is "--", and applying the sort must leave the order alone.
    EXPECT_EQ(text, QStringLiteral("--"));
    const QStringList before = names(table());
    list->ApplySort();
    EXPECT_EQ(names(table()), before);

    // Without "id" the first row becomes current after a sort.
    make(true, QStringLiteral("fTestSezn"), [](TTestSezn &l) {
        l.tweakDefs = [](TFieldDefsMXArray &defs) { TFieldDefsMXClass::DeleteFieldDefs(QStringLiteral("id"), defs); };
    });
    // Row 3 is Beta. With no id to find it by, the list ends on the first sorted row, which is
    // "--".
    goTo(3);
    list->Sort()->AddFiledName(QStringLiteral("Nazev"), false);
    list->ApplySort();
    EXPECT_EQ(nazev(), QStringLiteral("--"));
}

TEST_F(SeznSort, SortDialog)
{
    make(true, QStringLiteral("fTestSezn"), [](TTestSezn &l) {
        // Two columns of the same label are sorted by together.
        l.tweakDefs = [](TFieldDefsMXArray &defs) {
            // Gives Sazba the label that Pocet already has, so five columns make four buttons.
            defs[static_cast<size_t>(IndexOfFieldDef(QStringLiteral("Sazba"), defs))].DisplayLabel = QStringLiteral("Počet");
        };
    });
    ScopedScriptedDialogs dialogs;
    // Buttons count from 0, so 2 is the shared label "Počet" and brings both fields into the sort,
    // in column order.
    dialogs->push(ScriptedAnswer::Press(2));
    list->mTrideni->trigger();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Třídění"));
    EXPECT_EQ(dialogs->requests()[0].buttons, (QStringList{"Název", "Částka", "Počet", "Uvedení - do provozu"}));
    EXPECT_EQ(list->Sort()->FFieldNames, (StringArray{"Pocet", "Sazba"}));
    EXPECT_EQ(names(table()), (QStringList{"Beta", "--", "Ábel", "Alfa", "Gama"}));
    // The header can show one sorted section, and it is that of the first field.
    EXPECT_EQ(list->DBGridEh1->horizontalHeader()->sortIndicatorSection(), list->DBGridEh1->FindColumn("Pocet"));
}

} // namespace
