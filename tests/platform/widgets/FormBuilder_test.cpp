// Forms declared with the builder: every widget lands in the container it is
// declared in, in declaration order (the Tab key's order), labelled fields
// lie as their container's layout lays them, and actions run inside the
// exception boundary with their keys working in the whole window.

#include "Exception.h"
#include "FormBuilder.h"
#include "SignalGuard.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Declares small forms through FormBuilder and compares the Qt widgets, layouts and actions that
// result with what was declared. A builder is set on a root widget with a layout, and container
// calls such as groups, tabs and tool bars take a lambda whose declarations land in that
// container. Pointers filled inside the lambdas are read afterwards by the checks. The helper here
// walks the root's focus chain, which is a ring, until it is back at the window, and keeps the
// names of line edits only, so that tab bars and other helper widgets don't disturb the expected
// order.
QStringList focusChainNames(QWidget &window)
{
    QStringList names;
    for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        if (qobject_cast<QLineEdit *>(w)) names << w->objectName();
    return names;
}

TEST(FormBuilder, LabelledFieldsLieAsTheirContainersLayOutRows)
{
    QWidget form;
    FormBuilder b(&form, Lay::column());
    // Filled inside the lambdas below and dereferenced by the checks, so the lambdas must have run
    // by the time the container calls return.
    QLineEdit *inForm = nullptr, *inGrid = nullptr, *afterCell = nullptr, *inRow = nullptr, *unlabelled = nullptr;
    QGroupBox *formGroup = b.group("gbForm", "Formulář", Lay::fields(), [&] {
        inForm = b.labelled("Název:", b.make<QLineEdit>("editNazev"));
        // A null caption makes no label: row 1 of the form layout has a field item but no label
        // item.
        unlabelled = b.labelled(QString(), b.make<QLineEdit>("editBez"));
        b.add(b.make<QLabel>("labPres", "přes oba sloupce"));
    });
    QGroupBox *gridGroup = b.group("gbGrid", "Mřížka", Lay::grid(), [&] {
        inGrid = b.labelled("Kód:", b.make<QLineEdit>("editKod"));
        // Placed by hand in row 2, which leaves row 1 empty; the span of 2 covers columns 1 and 2.
        b.add(b.make<QLabel>("labBunka", "buňka"), {.row = 2, .column = 1, .columnSpan = 2});
        // The next free row is counted from the lowest one used, so this goes to row 3 and doesn't
        // fill the gap at row 1.
        afterCell = b.labelled("Město:", b.make<QLineEdit>("editMesto"));
        // The stretch goes to the row after the last one used: the fields end at row 3, so row 4
        // gets it.
        b.stretch(1);
    });
    b.nest(Lay::row().margins(0), [&] { inRow = b.labelled("Hledat:", b.make<QLineEdit>("editHledat"), {.stretch = 1}); });

    // A form layout makes the label itself, the field its buddy; a field
    // without a caption stands in the field column, a widget alone across both.
    auto *formLayout = qobject_cast<QFormLayout *>(formGroup->layout());
    // An ASSERT rather than an EXPECT, because the lines below dereference the pointer and the
    // test must stop here if the layout is of another class.
    ASSERT_NE(formLayout, nullptr);
    EXPECT_EQ(formLayout->fieldGrowthPolicy(), QFormLayout::ExpandingFieldsGrow);
    EXPECT_EQ(formLayout->labelAlignment(), Qt::AlignRight | Qt::AlignVCenter);
    auto *label = qobject_cast<QLabel *>(formLayout->itemAt(0, QFormLayout::LabelRole)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Název:"));
    EXPECT_EQ(label->buddy(), inForm);
    EXPECT_EQ(formLayout->itemAt(1, QFormLayout::LabelRole), nullptr);
    EXPECT_EQ(formLayout->itemAt(1, QFormLayout::FieldRole)->widget(), unlabelled);
    EXPECT_EQ(formLayout->itemAt(2, QFormLayout::SpanningRole)->widget()->objectName(), QStringLiteral("labPres"));

    // A grid takes label and field in the next free row, below a cell placed by hand.
    auto *grid = qobject_cast<QGridLayout *>(gridGroup->layout());
    ASSERT_NE(grid, nullptr);
    // Gives row, column, row span and column span. A widget that isn't in the grid has index -1
    // and leaves the start values -1, -1, 0, 0, which match no expected cell.
    auto cell = [grid](QWidget *w) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        return QList<int>{row, column, rowSpan, columnSpan};
    };
    // The label takes column 0 and the field column 1 of the same row.
    EXPECT_EQ(cell(inGrid), (QList<int>{0, 1, 1, 1}));
    EXPECT_EQ(qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->text(), QStringLiteral("Kód:"));
    EXPECT_EQ(cell(gridGroup->findChild<QLabel *>(QStringLiteral("labBunka"))), (QList<int>{2, 1, 1, 2}));
    EXPECT_EQ(cell(afterCell), (QList<int>{3, 1, 1, 1}));
    EXPECT_EQ(grid->rowStretch(4), 1);

    // A row takes the label and then the field with its stretch.
    auto *row = qobject_cast<QHBoxLayout *>(form.layout()->itemAt(2)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(qobject_cast<QLabel *>(row->itemAt(0)->widget())->text(), QStringLiteral("Hledat:"));
    EXPECT_EQ(row->itemAt(1)->widget(), inRow);
    // Index 1 is the field; the stretch passed to labelled() goes to it and not to the label at
    // index 0.
    EXPECT_EQ(row->stretch(1), 1);
    // The widgets of a layout without a widget of its own belong to the enclosing one.
    EXPECT_EQ(inRow->parentWidget(), &form);
}

TEST(FormBuilder, WidgetsAreMadeInTheirContainersInDeclarationOrder)
{
    QWidget form;
    FormBuilder b(&form, Lay::column());
    QWidget *first = nullptr, *hidden = nullptr;
    QTabWidget *tabs = b.tabs("pcStranky", [&] {
        // page() returns the page widget itself, which is compared below with the tab's content
        // and with the parent of the fields.
        first = b.page("tsPrvni", "První", Lay::form(), [&] {
            b.labelled("A:", b.make<QLineEdit>("editA"));
            b.labelled("B:", b.make<QLineEdit>("editB"));
        });
        b.page("tsDruha", "Druhá", Lay::column(), [&] { b.add(b.make<QLineEdit>("editC")); });
    });
    // A plain widget added inside a stack becomes a page of it. It holds no line edit, so it
    // leaves no trace in the focus order checked below.
    QStackedWidget *stack = b.stack("PageList", [&] { hidden = b.add(b.make<QWidget>("tsTisk")); });
    // The children become panes in the order declared: the line edit is pane 0 and the panel pane
    // 1.
    QSplitter *split = b.splitter("Splitter", Qt::Horizontal, [&] {
        b.add(b.make<QLineEdit>("editVlevo"));
        // tight() must clear both the margins and the spacing of the panel's layout; the two are
        // checked separately below.
        b.panel("panelVpravo", Lay::column().tight(), [&] { b.add(b.make<QLineEdit>("editVpravo")); });
    });

    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("První"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Druhá"));
    EXPECT_EQ(tabs->widget(0), first);
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("editB"))->parentWidget(), first);
    EXPECT_EQ(stack->widget(0), hidden);
    // Must hold before pane 1 is dereferenced below.
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(1)->objectName(), QStringLiteral("panelVpravo"));
    EXPECT_EQ(split->widget(1)->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(split->widget(1)->layout()->spacing(), 0);
    // editC lies on the tab page that isn't current, yet it is expected between editB and
    // editVlevo: the focus chain links hidden widgets too, so the order can be checked without
    // showing the form.
    EXPECT_EQ(focusChainNames(form), (QStringList{QStringLiteral("editA"), QStringLiteral("editB"), QStringLiteral("editC"),
                                                  QStringLiteral("editVlevo"), QStringLiteral("editVpravo")}));
}

TEST(FormBuilder, ActionsRunInsideTheBoundaryAndTheirKeysWorkInTheWholeWindow)
{
    ScopedServices<TSignalGuardServices> services;
    QStringList caught;
    // Rethrowing is how the handler gets back the type of the exception. Only Exception is caught
    // here, so one of another type would leave the handler.
    services->handleException = [&caught](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            caught << x.message();
        }
    };
    QStringList ran;
    QWidget window;
    FormBuilder b(&window, Lay::column());
    QMenu *menu = nullptr;
    QAction *grid = nullptr;
    QToolBar *bar = b.toolBar("ToolBar", [&] {
        b.action("actUlozit", "Uložit", [&] { ran << QStringLiteral("uložit"); });
        // A handler with a bool parameter receives the checked state of the action; the handlers
        // without one ignore it.
        grid = b.action("actMrizka", "Mřížka", [&](bool on) { ran << (on ? QStringLiteral("mřížka zapnuta") : QStringLiteral("mřížka vypnuta")); });
        b.separator();
        menu = b.menuButton("btnZoom", "Lupa", [&] {
            b.action("actZvetsit", "Zvětšit", [&] { ran << QStringLiteral("zvětšit"); }, {QKeySequence(Qt::CTRL | Qt::Key_Plus)});
            // This action has no object name, so it is reached below by its position in the menu,
            // index 1.
            b.action({}, "Chyba", [] { throw Exception(QStringLiteral("chyba obsluhy")); });
        });
    });
    // Declared outside the tool bar's lambda, so it belongs to the window itself and not to the
    // bar.
    QAction *find = b.action("actHledat", "Hledat", [&] { ran << QStringLiteral("hledat"); }, {QKeySequence(Qt::CTRL | Qt::Key_F)});
    auto *edit = b.add(b.make<QLineEdit>("editText"));

    ASSERT_EQ(bar->actions().size(), 4); // two actions, the separator, the menu button
    EXPECT_EQ(bar->actions().at(0)->objectName(), QStringLiteral("actUlozit"));
    EXPECT_EQ(menu->actions().size(), 2);
    // The menu is a child of its button, so the button can be found from the menu that
    // menuButton() returns.
    EXPECT_EQ(qobject_cast<QToolButton *>(menu->parentWidget())->objectName(), QStringLiteral("btnZoom"));
    EXPECT_TRUE(window.actions().contains(find));

    window.show();
    // Qt matches window shortcuts only in the active window, so it is shown, activated and its
    // events processed before keys are sent.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QApplication::processEvents();
    // Keys of an action in a closed menu and of the window's own action.
    QTest::keyClick(edit, Qt::Key_Plus, Qt::ControlModifier);
    // The key goes to the focused line edit, not to the action, so it arrives only if the shortcut
    // holds for the whole window.
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    // Made checkable only now, and it starts unchecked, so the one trigger below turns it on and
    // the handler gets true.
    grid->setCheckable(true);
    grid->trigger();
    bar->actions().at(0)->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("zvětšit"), QStringLiteral("hledat"), QStringLiteral("mřížka zapnuta"),
                                QStringLiteral("uložit")}));
    // The handler throws, and Qt doesn't support exceptions passing through its signal code. No
    // throw alone would also hold if the action did nothing, so the caught message is checked as
    // well.
    EXPECT_NO_THROW(menu->actions().at(1)->trigger());
    EXPECT_EQ(caught, QStringList{QStringLiteral("chyba obsluhy")});
}

} // namespace
