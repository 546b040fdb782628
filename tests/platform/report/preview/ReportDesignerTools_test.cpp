// The designer's tools as a report author uses them with the mouse and the
// keyboard: several objects selected (rubber band, Shift+click), aligned,
// distributed and sized; objects dragged into another band and kept on the
// paper; a band's height dragged; fields dragged in from the tree; zoom and
// rulers on a landscape page; the preview of every page from the moment the
// designer opens; the check of expressions at "Uložit"; and the window's
// property pages freed with it.

#include "ExportTestSupport.h"
#include "ReportDesignArrange.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignCheckDialog.h"
#include "ReportDesignPreview.h"
#include "ReportDesignRuler.h"
#include "ReportDesignView.h"
#include "ReportDesignerProperties.h"
#include "ReportDesignerWindow.h"
#include "ReportPreviewServices.h"
#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A landscape A4 list: a title, a data band of three texts, a page footer.
const char *kLandscape =
    "<report name=\"Prehled\"><page name=\"Page1\" paper=\"A4\" orientation=\"landscape\">"
    "<reportTitle name=\"RT\" height=\"60\">"
    "<memo name=\"Nadpis\" left=\"0\" top=\"4\" width=\"400\" height=\"24\" fontSize=\"14\" bold=\"true\">"
    "Přehled výroby elektráren</memo></reportTitle>"
    "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"80\">"
    "<memo name=\"A\" left=\"10\" top=\"2\" width=\"120\" height=\"18\">[mdLide.&quot;Nazev&quot;]</memo>"
    "<memo name=\"B\" left=\"170\" top=\"60\" width=\"100\" height=\"14\">[mdLide.&quot;Mesto&quot;]</memo>"
    "<memo name=\"C\" left=\"320\" top=\"4\" width=\"110\" height=\"16\" hAlign=\"right\">[mdLide.&quot;Castka&quot;]</memo>"
    "</masterData>"
    "<pageFooter name=\"PF\" height=\"30\"/>"
    "</page></report>";

// The designer on a template with the people table, shown at a known size.
struct DesignerFixture {
    MemTable people;
    ReportDataSources sources;
    ReportVariables vars;
    ReportTemplate tpl;
    std::unique_ptr<ReportDesignerWindow> designer;
    QStringList errors;
    ScopedServices<ReportPreviewServices> services{[this] {
        ReportPreviewServices s;
        s.showError = [this](QWidget *, const QString &m) { errors << m; };
        return s;
    }()};

    explicit DesignerFixture(const QByteArray &xml = kLandscape, int rows = 2)
    {
        std::vector<Person> list;
        for (int i = 0; i < rows; ++i)
            list.push_back({i + 1, "Malá vodní elektrárna Štěchovice", "Praha", 1000 + i});
        fillPeople(people, {});
        for (const Person &p : list) {
            people.Append();
            people.FieldByName(QStringLiteral("Id"))->SetAsInteger(p.id);
            people.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(p.name));
            people.FieldByName(QStringLiteral("Mesto"))->SetAsString(QString::fromUtf8(p.town));
            people.FieldByName(QStringLiteral("Castka"))->SetAsCurrency(Currency(p.amount));
            people.Post();
        }
        sources.add(QStringLiteral("mdLide"), &people);
        vars.set(qs("Období"), Variant(qs("leden 2024")));
        tpl = ReportTemplate::fromXml(xml);
        designer = std::make_unique<ReportDesignerWindow>(tpl, sources, vars);
        designer->prepare = [this] {
            auto out = std::make_shared<PreparedReport>();
            PrepareReport(tpl, sources, vars, ReportHooks(), *out);
            return std::shared_ptr<const PreparedReport>(out);
        };
        designer->resize(1280, 820);
    }

    ReportDesignCanvas &canvas() { return *designer->canvas(); }
    template <class T = ReportObject>
    T *find(const char *name) { return tpl.findAs<T>(QString::fromLatin1(name)); }
    // A point of the canvas (widget pixels) at a point of a band (units).
    QPoint at(const char *band, QPointF bandPoint)
    {
        const auto *strip = canvas().stripOf(find<ReportBand>(band));
        return ((bandPoint + QPointF(canvas().contentLeft(), strip->top)) * canvas().zoom()).toPoint();
    }
    QPoint centre(const char *object) { return (canvas().objectRect(find(object)).center() * canvas().zoom()).toPoint(); }
    QAction *action(const char *name) { return designer->findChild<QAction *>(QString::fromLatin1(name)); }
    QStringList selectedNames()
    {
        QStringList names;
        for (const ReportObject *o : canvas().selectedObjects())
            names << o->name;
        return names;
    }
};

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

// Every tool on three rectangles; the third is the one whose size the
// same-size tools give. Too few rectangles stay as they are.
TEST(ReportDesignArrangeTest, ToolsOnRectangles)
{
    const std::vector<QRectF> rects{{10, 2, 100, 18}, {150, 60, 60, 14}, {300, 4, 80, 16}};
    const struct {
        ReportArrange how;
        std::vector<QRectF> expected;
    } cases[] = {
        {ReportArrange::Left, {{10, 2, 100, 18}, {10, 60, 60, 14}, {10, 4, 80, 16}}},
        {ReportArrange::Right, {{280, 2, 100, 18}, {320, 60, 60, 14}, {300, 4, 80, 16}}},
        {ReportArrange::Top, {{10, 2, 100, 18}, {150, 2, 60, 14}, {300, 2, 80, 16}}},
        {ReportArrange::Bottom, {{10, 56, 100, 18}, {150, 60, 60, 14}, {300, 58, 80, 16}}},
        {ReportArrange::HorizontalCentre, {{145, 2, 100, 18}, {165, 60, 60, 14}, {155, 4, 80, 16}}},
        {ReportArrange::VerticalCentre, {{10, 29, 100, 18}, {150, 31, 60, 14}, {300, 30, 80, 16}}},
        {ReportArrange::DistributeHorizontally, {{10, 2, 100, 18}, {175, 60, 60, 14}, {300, 4, 80, 16}}},
        {ReportArrange::DistributeVertically, {{10, 2, 100, 18}, {150, 60, 60, 14}, {300, 32, 80, 16}}},
        {ReportArrange::SameWidth, {{10, 2, 80, 18}, {150, 60, 80, 14}, {300, 4, 80, 16}}},
        {ReportArrange::SameHeight, {{10, 2, 100, 16}, {150, 60, 60, 16}, {300, 4, 80, 16}}},
    };
    for (const auto &c : cases) {
        const auto got = ReportArrangedRects(rects, c.how, 2);
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(rectText(got[i]), rectText(c.expected[i])) << ReportArrangeCaption(c.how).toStdString() << " " << i;
    }
    const std::vector<QRectF> two{{10, 2, 100, 18}, {150, 60, 60, 14}};
    EXPECT_EQ(ReportArrangedRects(two, ReportArrange::DistributeHorizontally), two);
    EXPECT_EQ(ReportArrangedRects({two[0]}, ReportArrange::Left), std::vector<QRectF>{two[0]});

    // A line drawn right to left keeps its direction and length.
    ReportLine line;
    line.left = 200;
    line.width = -100;
    ReportMemo memo;
    memo.left = 50;
    memo.width = 20;
    ASSERT_TRUE(ReportArrangeObjects({&line, &memo}, ReportArrange::Left, &memo));
    EXPECT_EQ(line.left, 150);
    EXPECT_EQ(line.width, -100);
    EXPECT_EQ(memo.left, 50);
    EXPECT_FALSE(ReportArrangeObjects({&line, &memo}, ReportArrange::Left, &memo)) << "already aligned";
}

// A rubber band and Shift+clicks choose the objects; a tool from the menu
// arranges them in one step that undo takes back whole.
TEST(ReportDesignerToolsTest, SelectingSeveralAndArranging)
{
    DesignerFixture f;
    f.designer->show();
    ReportDesignCanvas &canvas = f.canvas();

    // From an empty place of the data band over A and B (not C).
    QTest::mousePress(&canvas, Qt::LeftButton, {}, f.at("MD", {4, 1}));
    QTest::mouseMove(&canvas, f.at("MD", {120, 40}));
    QTest::mouseMove(&canvas, f.at("MD", {240, 70}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, f.at("MD", {240, 70}));
    EXPECT_EQ(f.selectedNames(), (QStringList{"A", "B"}));
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, f.centre("C"));
    EXPECT_EQ(f.selectedNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(canvas.selected(), f.find("C")) << "the last clicked shows its properties";
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, f.centre("B"));
    EXPECT_EQ(f.selectedNames(), (QStringList{"A", "C"}));
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, f.centre("B"));
    EXPECT_EQ(f.selectedNames(), (QStringList{"A", "C", "B"}));

    f.action("actAlignTop")->trigger();
    EXPECT_EQ(f.find("A")->top, 2);
    EXPECT_EQ(f.find("B")->top, 2);
    EXPECT_EQ(f.find("C")->top, 2);
    f.action("actSameWidth")->trigger();
    EXPECT_EQ(f.find("A")->width, 100) << "the width of B, shown in the property editor";
    EXPECT_EQ(f.find("C")->width, 100);
    EXPECT_TRUE(f.designer->undo());
    EXPECT_EQ(f.find("A")->width, 120);
    EXPECT_EQ(f.find("B")->top, 2);
    EXPECT_TRUE(f.designer->undo());
    EXPECT_EQ(f.find("B")->top, 60);
    EXPECT_EQ(f.find("C")->top, 4);
    EXPECT_EQ(f.selectedNames(), (QStringList{"A", "C", "B"})) << "undo keeps the selection";
    EXPECT_TRUE(f.designer->redo());
    EXPECT_EQ(f.find("B")->top, 2);

    // Arrows move all of them, Delete deletes all of them, undo brings them back.
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_EQ(f.find("A")->left, 11);
    EXPECT_EQ(f.find("C")->left, 321);
    QTest::keyClick(&canvas, Qt::Key_Delete);
    EXPECT_EQ(f.find<ReportBand>("MD")->objects.size(), 0u);
    EXPECT_TRUE(f.designer->undo());
    EXPECT_EQ(f.find<ReportBand>("MD")->objects.size(), 3u);

    // A plain click on one of them selects it alone, and does not move it
    // onto the grid; a tool on one object does nothing.
    ASSERT_TRUE(f.designer->snapToGrid());
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, f.centre("A"));
    EXPECT_EQ(f.selectedNames(), QStringList{"A"});
    EXPECT_EQ(f.find("A")->left, 11);
    EXPECT_EQ(f.find("A")->top, 2);
    EXPECT_FALSE(f.designer->arrangeSelected(ReportArrange::Left));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('\n').toStdString();
}

// An object dragged onto another band goes into it where it was dropped;
// several selected move together; the line under a band sets its height.
// Each is one step to undo.
TEST(ReportDesignerToolsTest, DraggingIntoBandsAndBandHeights)
{
    DesignerFixture f;
    f.designer->show();
    f.designer->setSnapToGrid(false);
    ReportDesignCanvas &canvas = f.canvas();
    ReportObject *b = f.find("B");
    const QRectF before = canvas.objectRect(b);
    const QPointF drag(-40, -120); // from the data band up into the title
    const QPoint grab = f.centre("B");
    QTest::mousePress(&canvas, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&canvas, grab + QPoint(-10, -30));
    QTest::mouseMove(&canvas, grab + (drag * canvas.zoom()).toPoint());
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, grab + (drag * canvas.zoom()).toPoint());
    ASSERT_EQ(canvas.bandOfObject(b), f.find<ReportBand>("RT"));
    EXPECT_EQ(rectText(canvas.objectRect(b)), rectText(before.translated(drag))) << "the same place on the page";
    EXPECT_EQ(f.find<ReportBand>("MD")->objects.size(), 2u);
    EXPECT_EQ(canvas.selected(), b);
    EXPECT_TRUE(f.designer->undo());
    b = f.find("B");
    EXPECT_EQ(canvas.bandOfObject(b), f.find<ReportBand>("MD"));
    EXPECT_EQ(b->top, 60);

    // A and C together, by the mouse on A; dropped in their own band they stay there.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, f.centre("A"));
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, f.centre("C"));
    const QPoint a = f.centre("A");
    QTest::mousePress(&canvas, Qt::LeftButton, {}, a);
    QTest::mouseMove(&canvas, a + QPoint(10, 5));
    QTest::mouseMove(&canvas, a + QPoint(20, 10));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, a + QPoint(20, 10));
    EXPECT_EQ(f.find("A")->left, 30);
    EXPECT_EQ(f.find("A")->top, 12);
    EXPECT_EQ(f.find("C")->left, 340);
    EXPECT_EQ(f.find("C")->top, 14);

    // The line under the data band, dragged 16 units down; the footer moves with it.
    auto *md = f.find<ReportBand>("MD");
    const double footerTop = canvas.stripOf(f.find<ReportBand>("PF"))->top;
    const QPoint edge = f.at("MD", {500, md->height + 2});
    EXPECT_EQ(canvas.bandEdgeAt(QPointF(edge) / canvas.zoom()), md);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, edge);
    QTest::mouseMove(&canvas, edge + QPoint(0, 8));
    QTest::mouseMove(&canvas, edge + QPoint(0, 16));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, edge + QPoint(0, 16));
    EXPECT_EQ(md->height, 96);
    EXPECT_EQ(canvas.stripOf(f.find<ReportBand>("PF"))->top, footerTop + 16);
    EXPECT_EQ(f.designer->property(QStringLiteral("Výška [mm]")), QStringLiteral("25,4")) << "the band is selected";
    EXPECT_TRUE(f.designer->undo());
    EXPECT_EQ(f.find<ReportBand>("MD")->height, 80);
    EXPECT_EQ(f.find("A")->left, 30) << "one step back";
}

// Objects dragged, resized or moved by the keys stop at the paper's right
// edge (a template with an object past it would not load again).
TEST(ReportDesignerToolsTest, ObjectsStayOnThePaper)
{
    DesignerFixture f;
    f.designer->show();
    f.designer->setSnapToGrid(false);
    ReportDesignCanvas &canvas = f.canvas();
    // A4 landscape: the paper's right edge is 1 084.7 right of the printable area's left edge.
    const double edge = canvas.paperRight();
    ASSERT_NEAR(edge, 1122.52 - 37.8, 0.1);
    // The mouse pressed at `from` and let go `right` units right of it.
    const auto dragRight = [&](QPoint from, double right) {
        const QPoint to = from + (QPointF(right, 0) * canvas.zoom()).toPoint();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(&canvas, from + QPoint(10, 0));
        QTest::mouseMove(&canvas, to);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    };
    ReportObject *c = f.find("C");
    dragRight(f.centre("C"), 1000);
    EXPECT_NEAR(c->left + c->width, edge, 0.01);
    EXPECT_EQ(c->width, 110);
    QTest::keyClick(&canvas, Qt::Key_Right);
    QTest::keyClick(&canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(c->left + c->width, edge, 0.01);
    EXPECT_EQ(c->width, 110);

    // Its handle dragged far right: as wide as reaches the edge.
    ReportObject *a = f.find("A");
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, f.centre("A"));
    dragRight((canvas.objectRect(a).bottomRight() * canvas.zoom()).toPoint() - QPoint(2, 2), 2000);
    EXPECT_NEAR(a->left + a->width, edge, 0.01);
    EXPECT_EQ(a->left, 10);
    EXPECT_NO_THROW(ReportTemplate::fromXml(f.tpl.toXml()));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('\n').toStdString();
}

// A field dragged from the tree onto a band becomes a text with its
// expression where it was dropped; only fields, variables and system values
// can be dragged, and a drop beside the bands puts nothing anywhere.
TEST(ReportDesignerToolsTest, FieldDraggedFromTheTree)
{
    DesignerFixture f;
    f.designer->show();
    f.designer->setSnapToGrid(false);
    QTreeWidget &tree = *f.designer->dataTree();
    const auto fields = tree.findItems(QStringLiteral("Mesto"), Qt::MatchRecursive);
    ASSERT_EQ(fields.size(), 1);
    EXPECT_TRUE(fields[0]->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(fields[0]->parent()->flags() & Qt::ItemIsDragEnabled) << "a data set is no text";
    const QModelIndex index = tree.model()->index(fields[0]->parent()->indexOfChild(fields[0]), 0,
                                                  tree.model()->index(0, 0, tree.model()->index(0, 0)));
    ASSERT_EQ(tree.model()->data(index).toString(), QStringLiteral("Mesto"));
    std::unique_ptr<QMimeData> mime(tree.model()->mimeData({index}));
    ASSERT_TRUE(mime);

    ReportDesignCanvas &canvas = f.canvas();
    const auto drop = [&](QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
        QDropEvent dropped(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &dropped);
        return move.isAccepted() && dropped.isAccepted();
    };
    auto *footer = f.find<ReportBand>("PF");
    ASSERT_TRUE(drop(f.at("PF", {200, 6})));
    ASSERT_EQ(footer->objects.size(), 1u);
    auto *memo = dynamic_cast<ReportMemo *>(footer->objects.front().get());
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text, QStringLiteral("[mdLide.\"Mesto\"]"));
    EXPECT_EQ(memo->left, 200);
    EXPECT_EQ(memo->top, 6);
    EXPECT_EQ(canvas.selected(), memo);
    EXPECT_TRUE(f.designer->undo());
    EXPECT_TRUE(f.find<ReportBand>("PF")->objects.empty());

    const QPoint below = f.at("PF", {200, f.find<ReportBand>("PF")->height + 40});
    EXPECT_FALSE(drop(below));
    size_t objects = 0;
    f.tpl.forEachComponent([&](ReportComponent &c) { objects += dynamic_cast<ReportObject *>(&c) ? 1 : 0; });
    EXPECT_EQ(objects, 4u);
}

// A landscape page scrolls sideways; the zoom comes from the menu, the keys
// and Ctrl+wheel (about the mouse); the rulers follow zooming and scrolling.
TEST(ReportDesignerToolsTest, ZoomRulersAndLandscapeScrolling)
{
    DesignerFixture f;
    f.designer->show();
    f.designer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.designer.get()));
    ReportDesignView &view = *f.designer->view();
    ReportDesignCanvas &canvas = f.canvas();
    EXPECT_EQ(f.designer->zoomPercent(), 100);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0) << "a landscape page is wider than the view";

    // The horizontal ruler's mark of a length stands over the same length on the canvas.
    const ReportDesignRuler &top = *view.horizontalRuler();
    const ReportDesignRuler &left = *view.verticalRuler();
    const auto canvasX = [&](double units) {
        return canvas.mapTo(&view, QPointF((canvas.contentLeft() + units) * canvas.zoom(), 0)).x() - top.x();
    };
    const auto canvasY = [&](const char *band, double units) {
        return canvas.mapTo(&view, QPointF(0, (canvas.stripOf(f.find<ReportBand>(band))->top + units) * canvas.zoom())).y() -
               left.y();
    };
    const auto rulersFollow = [&](const char *when) {
        SCOPED_TRACE(when);
        for (double units : {0.0, 300.0, 1000.0})
            EXPECT_NEAR(top.pixelAt(units), canvasX(units), 0.5) << units;
        EXPECT_NEAR(left.pixelAt(20, f.find<ReportBand>("MD")), canvasY("MD", 20), 0.5);
        EXPECT_NEAR(left.pixelAt(0, f.find<ReportBand>("PF")), canvasY("PF", 0), 0.5);
    };
    rulersFollow("at 100 %");
    const double at300 = top.pixelAt(300);
    view.horizontalScrollBar()->setValue(200);
    EXPECT_NEAR(top.pixelAt(300), at300 - 200, 0.5);
    rulersFollow("scrolled");

    // The keys, the menu and the action.
    QTest::keyClick(f.designer.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(f.designer->zoomPercent(), 125);
    QTest::keyClick(f.designer.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(f.designer.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(f.designer->zoomPercent(), 75);
    QTest::keyClick(f.designer.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(f.designer->zoomPercent(), 100);
    auto *zoomButton = f.designer->findChild<QToolButton *>(QStringLiteral("btnZoom"));
    ASSERT_TRUE(zoomButton && zoomButton->menu());
    for (QAction *a : zoomButton->menu()->actions())
        if (a->text() == QStringLiteral("400 %"))
            a->trigger();
    EXPECT_EQ(f.designer->zoomPercent(), 400);
    EXPECT_EQ(zoomButton->text(), QStringLiteral("Lupa 400 %"));
    EXPECT_FALSE(view.zoomIn()) << "the last step";
    f.designer->setZoomPercent(50);
    EXPECT_EQ(canvas.width(), canvas.sizeHint().width());
    EXPECT_NEAR(canvas.width(), (f.tpl.pages[0]->pageWidth() + 8) * 0.5, 2);
    EXPECT_GT(top.labelStepMm(), 10) << "labels thinned out when small";
    rulersFollow("at 50 %");

    // Ctrl+wheel zooms about the mouse: the page point under it stays (across:
    // the page is not tall enough to scroll down).
    f.designer->setZoomPercent(150);
    view.horizontalScrollBar()->setValue(300);
    const QPoint mouse = canvas.mapFrom(view.viewport(), QPoint(200, 150));
    const QPointF unitUnder = QPointF(mouse) / canvas.zoom();
    QWheelEvent wheel(QPointF(mouse), canvas.mapToGlobal(QPointF(mouse)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    EXPECT_EQ(f.designer->zoomPercent(), 200);
    const QPointF after = QPointF(canvas.mapFrom(view.viewport(), QPoint(200, 150))) / canvas.zoom();
    EXPECT_NEAR(after.x(), unitUnder.x(), 1);
    rulersFollow("wheel");
}

// The preview is drawn as the designer opens (through its own exec), and
// shows each page of the report in turn.
TEST(ReportDesignerToolsTest, PreviewOfEveryPageFromTheStart)
{
    DesignerFixture f(pageXml("<masterData name=\"MD\" dataSet=\"mdLide\" height=\"40\">"
                              "<memo name=\"A\" width=\"200\" height=\"20\">[Line]. [mdLide.&quot;Nazev&quot;]</memo>"
                              "</masterData>"),
                      20);
    ReportDesignPreview &preview = *f.designer->preview();
    bool checked = false;
    QTimer::singleShot(0, f.designer.get(), [&] {
        checked = true;
        EXPECT_FALSE(f.designer->previewLabel()->pixmap().isNull()) << "drawn without being asked";
        ASSERT_GT(preview.pageCount(), 3);
        auto *pages = preview.findChild<QLabel *>(QStringLiteral("lblPreviewPages"));
        EXPECT_EQ(pages->text(), QStringLiteral("Stránka 1 z %1").arg(preview.pageCount()));
        const QImage first = f.designer->previewLabel()->pixmap().toImage();
        QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("btnPreviewNext")), Qt::LeftButton);
        EXPECT_EQ(preview.page(), 1);
        EXPECT_EQ(pages->text(), QStringLiteral("Stránka 2 z %1").arg(preview.pageCount()));
        EXPECT_NE(f.designer->previewLabel()->pixmap().toImage(), first);
        preview.setPage(preview.pageCount() - 1);
        EXPECT_FALSE(preview.findChild<QToolButton *>(QStringLiteral("btnPreviewNext"))->isEnabled());
        // Fewer pages after an edit: the preview stands on the last one left.
        f.designer->selectComponent(QStringLiteral("MD"));
        f.designer->setProperty(QStringLiteral("Výška [mm]"), QStringLiteral("5"));
        f.designer->refreshPreview();
        EXPECT_EQ(preview.page(), preview.pageCount() - 1);
        f.designer->reject();
    });
    f.designer->exec();
    EXPECT_TRUE(checked);

    // A print class's own error while its pages are made (its hooks raise
    // what they raise): the preview says why, and the designer goes on.
    f.designer->prepare = [&f] {
        ReportHooks hooks;
        hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
            if (c.name == QStringLiteral("A"))
                throw EConvertError(qs("Částka není číslo"));
        };
        auto out = std::make_shared<PreparedReport>();
        PrepareReport(f.tpl, f.sources, f.vars, hooks, *out);
        return std::shared_ptr<const PreparedReport>(out);
    };
    f.designer->refreshPreview();
    EXPECT_EQ(f.designer->previewLabel()->text(), qs("Náhled nelze připravit: Částka není číslo"));
    EXPECT_EQ(preview.pageCount(), 0);
}

// "Uložit" checks every expression: a heading with a unit in brackets is
// offered as text, a wrong field is shown to be corrected, and a template
// may still be stored knowingly. Once through the dialog's own exec.
TEST(ReportDesignerToolsTest, SaveChecksExpressions)
{
    DesignerFixture f(pageXml("<reportTitle name=\"RT\" height=\"60\">"
                              "<memo name=\"Nadpis\" width=\"200\" height=\"20\">Výroba [kWh]</memo>"
                              "<memo name=\"Obdobi\" top=\"20\" width=\"200\" height=\"20\">[Období]: [MWh] celkem</memo>"
                              "</reportTitle>"
                              "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"20\">"
                              "<memo name=\"Pole\" width=\"200\" height=\"20\" dataSet=\"mdLide\" dataField=\"Obec\"/></masterData>"));
    QStringList shown;
    std::vector<std::function<int(ReportDesignCheckDialog &)>> answers;
    size_t next = 0;
    f.designer->runDialog = [&](QDialog &d, const QString &kind) {
        EXPECT_EQ(kind, QStringLiteral("ReportExpressionCheck"));
        auto &check = dynamic_cast<ReportDesignCheckDialog &>(d);
        QStringList rows;
        for (int r = 0; r < check.table()->rowCount(); ++r)
            rows << check.table()->item(r, 0)->text() + QLatin1Char('|') + check.table()->item(r, 1)->text();
        shown << rows.join(QLatin1Char(','));
        return next < answers.size() ? answers[next++](check) : int(QDialog::Rejected);
    };
    const auto press = [](ReportDesignCheckDialog &d, const char *button) {
        d.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        return d.result();
    };
    QAction *save = f.action("actSave");

    // The two texts' brackets as text: the heading has no expression left,
    // the period keeps its own; then the field is left to correct.
    answers.push_back([&](ReportDesignCheckDialog &d) {
        d.table()->selectRow(0);
        d.table()->selectionModel()->select(d.table()->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return press(d, "btnLiteral");
    });
    answers.push_back([&](ReportDesignCheckDialog &d) {
        d.table()->selectRow(0);
        EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("btnLiteral"))->isEnabled()) << "a field of its own is no text";
        return press(d, "btnCorrect");
    });
    save->trigger();
    EXPECT_EQ(shown, (QStringList{qs("Nadpis|kWh,Obdobi|MWh,Pole|mdLide.\"Obec\""), qs("Pole|mdLide.\"Obec\"")}));
    EXPECT_FALSE(f.designer->saveRequested());
    EXPECT_EQ(f.canvas().selected(), f.find("Pole")) << "shown to be corrected";
    const auto *heading = f.find<ReportMemo>("Nadpis");
    EXPECT_FALSE(heading->allowExpressions);
    EXPECT_EQ(heading->text, qs("Výroba [kWh]"));
    EXPECT_EQ(f.find<ReportMemo>("Obdobi")->text, qs("[Období]: ['[']MWh] celkem"));

    // Stored as it is, knowingly.
    shown.clear();
    answers.push_back([&](ReportDesignCheckDialog &d) { return press(d, "btnSaveAnyway"); });
    save->trigger();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(f.designer->saveRequested());

    // The dialog through its own exec, answered as a user would.
    DesignerFixture g(pageXml("<reportTitle name=\"RT\" height=\"60\">"
                              "<memo name=\"Nadpis\" width=\"200\" height=\"20\">Výroba [kWh]</memo></reportTitle>"));
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        SaveScreenshot(*d, QStringLiteral("DesignerExpressionCheck"));
        d->findChild<QPushButton *>(QStringLiteral("btnLiteral"))->click();
    });
    g.action("actSave")->trigger();
    EXPECT_TRUE(g.designer->saveRequested()) << "nothing left to check";
    PreparedReport out;
    PrepareReport(g.tpl, g.sources, g.vars, ReportHooks(), out);
    EXPECT_EQ(texts(out.pages.at(0)), QStringList{qs("Výroba [kWh]")});
    EXPECT_TRUE(g.designer->undo());
    EXPECT_TRUE(g.find<ReportMemo>("Nadpis")->allowExpressions);
}

// A template a program handed the designer with a text 0 wide, or a table
// column 0 wide: "Uložit" names the object and stays in the designer, and
// the width cannot be typed in either.
TEST(ReportDesignerToolsTest, SaveRefusesAZeroWidth)
{
    for (const char *what : {"memo", "column"}) {
        SCOPED_TRACE(what);
        DesignerFixture f(pageXml("<masterData name=\"MD\" dataSet=\"mdLide\" height=\"40\">"
                                  "<memo name=\"A\" width=\"120\" height=\"18\">[mdLide.&quot;Nazev&quot;]</memo>"
                                  "<table name=\"T\" top=\"20\" width=\"200\" height=\"20\"/></masterData>",
                                  "paper=\"A4\""));
        const bool memo = qstrcmp(what, "memo") == 0;
        if (memo)
            f.find("A")->width = 0;
        else
            f.find<ReportTable>("T")->columnWidth = 0;
        f.action("actSave")->trigger();
        EXPECT_FALSE(f.designer->saveRequested());
        ASSERT_EQ(f.errors.size(), 1);
        EXPECT_TRUE(f.errors.front().startsWith(
            memo ? qs("Sestavu nelze uložit: Šablona sestavy: Objekt \"A\": width=\"0\" musí být větší než 0")
                 : qs("Sestavu nelze uložit: Šablona sestavy: Objekt \"T\": columnWidth=\"0\" musí být větší než 0")))
            << f.errors.front().toStdString();
    }
    DesignerFixture g;
    ASSERT_TRUE(g.designer->selectComponent(QStringLiteral("A")));
    EXPECT_FALSE(g.designer->setProperty(qs("Šířka [mm]"), QStringLiteral("0")));
    EXPECT_EQ(g.find("A")->width, 120);
}

// The texts a print needs: "Nová sestava" puts them in the page footer, so a
// new report saves without a word; one deleted later is named at "Uložit",
// which goes back to the designer ("Opravit") or stores the report knowingly.
TEST(ReportDesignerRequiredTexts, NewReportHoldsThemAndSaveNamesTheMissingOne)
{
    DesignerFixture f;
    f.designer->requiredTexts = {{qs("frxInfoProgram"), qs("údaj o programu, který sestavu vytiskl")}};
    QStringList shown;
    std::vector<const char *> buttons;
    f.designer->runDialog = [&](QDialog &d, const QString &kind) {
        EXPECT_EQ(kind, QStringLiteral("ReportExpressionCheck"));
        auto &check = dynamic_cast<ReportDesignCheckDialog &>(d);
        EXPECT_EQ(check.windowTitle(), qs("Kontrola sestavy"));
        EXPECT_EQ(check.findChild<QLabel *>(QStringLiteral("lblHeading"))->text(), qs("Sestava by se nevytiskla:"));
        for (int r = 0; r < check.table()->rowCount(); ++r)
            shown << check.table()->item(r, 0)->text() + QLatin1Char('|') + check.table()->item(r, 2)->text();
        EXPECT_FALSE(check.findChild<QPushButton *>(QStringLiteral("btnLiteral"))->isEnabled());
        const char *button = buttons.empty() ? "btnCorrect" : buttons.front();
        if (!buttons.empty())
            buttons.erase(buttons.begin());
        check.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        return check.result();
    };

    f.action("actNew")->trigger();
    const auto *info = f.find<ReportMemo>("frxInfoProgram");
    ASSERT_TRUE(info);
    EXPECT_EQ(f.tpl.pages.at(0)->pageFooter->objects.front().get(), info) << "in the page footer";
    EXPECT_FALSE(info->allowExpressions);
    f.action("actSave")->trigger();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.designer->saveRequested());

    DesignerFixture g;
    g.designer->requiredTexts = f.designer->requiredTexts;
    g.designer->runDialog = f.designer->runDialog;
    const QString missing = qs("frxInfoProgram|Sestavě chybí text \"frxInfoProgram\" (údaj o programu, který sestavu "
                               "vytiskl), bez něj se nevytiskne. Vložte text s tímto názvem, nejlépe do zápatí stránky.");
    g.action("actSave")->trigger();
    EXPECT_EQ(shown, QStringList{missing});
    EXPECT_FALSE(g.designer->saveRequested()) << "back to the designer";
    shown.clear();
    buttons = {"btnSaveAnyway"};
    g.action("actSave")->trigger();
    EXPECT_EQ(shown, QStringList{missing});
    EXPECT_TRUE(g.designer->saveRequested()) << "stored knowingly";
}

// The property pages that the selection does not show go with the window.
TEST(ReportDesignerToolsTest, PropertyPagesFreedWithTheWindow)
{
    std::vector<QPointer<QWidget>> grids;
    {
        DesignerFixture f;
        f.designer->selectComponent(QStringLiteral("MD"));
        for (const QString &tab : ReportDesignerPropertyTabs())
            grids.emplace_back(f.designer->propertyGrid(tab));
        ASSERT_LT(f.designer->propertyTabs()->count(), int(grids.size())) << "some pages are not shown";
    }
    for (size_t i = 0; i < grids.size(); ++i)
        EXPECT_TRUE(grids[i].isNull()) << ReportDesignerPropertyTabs()[qsizetype(i)].toStdString();
}

// Pictures to look at: the landscape list at two zoom levels, its three texts
// selected and aligned.
TEST(ReportDesignerToolsTest, ScreenshotsOfALandscapeReport)
{
    DesignerFixture f;
    f.designer->show();
    QTest::mouseClick(&f.canvas(), Qt::LeftButton, {}, f.centre("A"));
    QTest::mouseClick(&f.canvas(), Qt::LeftButton, Qt::ShiftModifier, f.centre("B"));
    QTest::mouseClick(&f.canvas(), Qt::LeftButton, Qt::ShiftModifier, f.centre("C"));
    ASSERT_TRUE(f.designer->arrangeSelected(ReportArrange::Top));
    ASSERT_TRUE(f.designer->arrangeSelected(ReportArrange::DistributeHorizontally));
    f.designer->setZoomPercent(75);
    QApplication::processEvents();
    SaveScreenshot(*f.designer, QStringLiteral("DesignerLandscape_75"));
    f.designer->setZoomPercent(150);
    f.designer->view()->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    SaveScreenshot(*f.designer, QStringLiteral("DesignerLandscape_150"));
    EXPECT_EQ(f.selectedNames(), (QStringList{"A", "B", "C"}));
}
