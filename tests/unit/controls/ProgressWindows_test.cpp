/*
 * Exercises the windows shown while long work runs: the progress bar, the info window and the
 * start-up screen. Work and windows share one thread, so the tests queue an event, let the window
 * pump messages and then read the flag it has set. The pump is selective: timers run, input for
 * other windows is thrown away, and a request to cancel gets through. The last test drives the
 * same progress window through the non-visual TProgressMX interface, which needs the visual
 * services to be provided first.
 */
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "CoreServices.h"
#include "ProgressHookMX.h"
#include "uFormInfo.h"
#include "uProgressBarMX.h"
#include "uUvod.h"
#include "WidgetsServices.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

TEST(ProgressBar, CreationStepsAndTheCancelButtonHeight)
{
    std::unique_ptr<TfProgressBarMX> p(CreateProgressBar(10, QStringLiteral("Kopíruji"), QString(), -1, -1, false, true));
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Čekejte prosím"));
    EXPECT_EQ(p->gb1->title(), QStringLiteral("Kopíruji"));
    EXPECT_EQ(p->Max(), 10);
    const int h = p->height();
    // The window already has room for the button, so asking for it again changes nothing. Hiding
    // it takes 22 pixels off the height.
    p->SetShowStorno(true);
    EXPECT_EQ(p->height(), h);
    p->SetShowStorno(false);
    EXPECT_EQ(p->height(), h - 22);
    p->DoStep(2);
    EXPECT_EQ(p->Position(), 2);
    // A new maximum starts the count again: the position goes from 2 back to 0.
    p->SetMax(20);
    EXPECT_EQ(p->Position(), 0);

    // The position is given as top, then left: 30 and 40 put the window at x 40, y 30.
    std::unique_ptr<TfProgressBarMX> q(CreateProgressBar(5, QString(), QStringLiteral("Export"), 30, 40, false, false));
    EXPECT_EQ(q->windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(q->pos(), QPoint(40, 30));
}

TEST(ProgressBar, PumpDropsOtherInputKeepsTimersAndTakesTheCancelClick)
{
    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    std::unique_ptr<TfProgressBarMX> p(CreateProgressBar(10, QStringLiteral("Práce"), QString(), -1, -1, true, true));
    // Events left over from showing the two windows are handled first, so the pump below starts
    // with the ones this test queues.
    QApplication::processEvents();

    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    // The letter meant for the other window's edit is dropped, not delayed, so the user cannot
    // change data while the work runs. The timer queued beside it must still fire.
    p->ProcessMessagesWnd();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(p->Storno());

    // Esc in the window asks to cancel; the window stays.
    QApplication::postEvent(p.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    p->ProcessMessagesWnd();
    EXPECT_TRUE(p->Storno());
    EXPECT_TRUE(p->isVisible());

    p->hide();
    p->show(); // showing clears the flag
    EXPECT_FALSE(p->Storno());
    const QPointF centre = QPointF(p->btnCancel->rect().center());
    // A click needs both a press and a release on the button. Unlike Esc, which just sets the
    // flag, this click also hides the window.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QApplication::postEvent(p->btnCancel, new QMouseEvent(t, centre, p->btnCancel->mapToGlobal(centre),
                                                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    p->ProcessMessagesWnd();
    EXPECT_TRUE(p->Storno());
    EXPECT_FALSE(p->isVisible());
}

TEST(FormInfo, SizeTextAndAbort)
{
    TfFormInfo::ShowInfo(QStringLiteral("nikam")); // no window: nothing happens
    std::unique_ptr<TfFormInfo> f(ShowFormInfo(QString(30, QLatin1Char('x'))));
    EXPECT_EQ(f->size(), QSize(274, 75));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("\n\n") + QString(30, QLatin1Char('x')));
    EXPECT_EQ(TfFormInfo::GetForm(), f.get());
    const int h = f->height();
    // Further text is added on a line of its own and the window grows to fit it. InfoText keeps
    // returning the text the window was opened with.
    TfFormInfo::ShowInfo(QStringLiteral("další"));
    EXPECT_TRUE(f->Label1->text().endsWith(QStringLiteral("\ndalší")));
    EXPECT_GT(f->height(), h);
    EXPECT_EQ(f->InfoText(), QString(30, QLatin1Char('x')));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so no pumping is needed before Aborted is
    // read.
    QApplication::sendEvent(f.get(), &esc);
    EXPECT_TRUE(f->Aborted());
}

// Every text goes in with a line feed before it, so the label starts with an empty line and
// earlier steps stay visible above the latest one.
TEST(Uvod, EachStepAddsALineAfterAnEmptyFirstOne)
{
    TfUvod u;
    u.SetText(QStringLiteral("Načítám nastavení"));
    u.SetText(QStringLiteral("Otevírám databázi"));
    EXPECT_EQ(u.label1->text(), QStringLiteral("\nNačítám nastavení\nOtevírám databázi"));
    EXPECT_EQ(u.windowTitle(), QStringLiteral("Úvodní obrazovka.."));
}

TEST(ProgressBar, NonVisualLayerStepsTheWindowThroughItsHook)
{
    ScopedServices<TCoreServices> core;
    TWidgetsServices widgets;
    // This connects the visual layer to the core services. It has to come before CreateProgressMX,
    // which would otherwise have no window to open.
    ProvideVisualServices(*core, widgets);
    const std::unique_ptr<TProgressMX> progress =
        CreateProgressMX(3, QStringLiteral("Mažu tabulku"), QStringLiteral("Mazání"), true);
    TfProgressBarMX *shown = nullptr;
    // TProgressMX gives no access to its window, so the test looks for a visible progress bar
    // among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<TfProgressBarMX *>(w); p && p->isVisible()) shown = p;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Mazání"));
    progress->SetText(QStringLiteral("Mažu tabulku: Fak"));
    EXPECT_EQ(shown->gb1->title(), QStringLiteral("Mažu tabulku: Fak"));
    EXPECT_TRUE(progress->Step());
    EXPECT_EQ(shown->Position(), 1);
    QApplication::postEvent(shown, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Step handles the queued Esc itself and reports it in its result. Code that loops over Step
    // must stop when it returns false.
    EXPECT_FALSE(progress->Step()); // the user cancelled
}
