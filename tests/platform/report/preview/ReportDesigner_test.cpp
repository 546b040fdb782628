// The result editor ("Upravit výsledek") and the template designer: editing
// with the mouse and the keyboard, the property grid, the data tree, the
// preview, and output of the edited pages.

#include "ExportTestSupport.h"
#include "ReportBigPictures.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignerWindow.h"
#include "ReportPreviewServices.h"
#include "ReportResultEditor.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// QStringLiteral takes only a literal, so text that arrives as a const char *, such as the names
// in the case tables, is turned into a QString here.
QString u(const char *t) { return QString::fromUtf8(t); }

// A template of free-standing objects as "Upravit výsledek" gets it: one
// band holding the items at their place.
ReportTemplate resultTemplate()
{
    // Object positions are in units of 1/96 inch while the paper size is in millimetres. The tests
    // below count on these numbers: three objects in the band, Nadpis at top 10, Suma at left 10,
    // top 40 and height 20.
    return ReportTemplate::fromXml(pageXml(
        "<reportTitle name=\"RT\" height=\"180\">"
        "<memo name=\"Nadpis\" left=\"10\" top=\"10\" width=\"300\" height=\"20\">Výkaz výroby – leden</memo>"
        "<memo name=\"Suma\" left=\"10\" top=\"40\" width=\"200\" height=\"20\">Celkem 1 234,50 kWh</memo>"
        "<line name=\"Cara\" left=\"10\" top=\"70\" width=\"300\" height=\"0\"/>"
        "</reportTitle>",
        "paperWidth=\"100\" paperHeight=\"60\""));
}

// The returned function holds the template by reference, so each call prepares it with the edits
// made up to that moment. The template must therefore outlive the function and stay where it is;
// the tests declare it before the editor, which is then destroyed first.
std::function<std::shared_ptr<const PreparedReport>()> preparer(const ReportTemplate &tpl)
{
    return [&tpl] {
        auto out = std::make_shared<PreparedReport>();
        // No data sources, variables or hooks are needed, since the objects of the result template
        // hold plain text.
        PrepareReport(tpl, ReportDataSources(), ReportVariables(), ReportHooks(), *out);
        return std::shared_ptr<const PreparedReport>(out);
    };
}

QPoint widgetPoint(const ReportDesignCanvas &canvas, const QPointF &unitPoint)
{
    // toPoint() rounds to whole pixels, so a drag can differ from the asked distance by a fraction
    // of a unit. That is why the positions after a drag are compared with a tolerance of 1.
    return (unitPoint * canvas.zoom()).toPoint();
}

// Answers in place of the file and error dialogs. The functions capture this and read the fields
// when called, so a test can change saveAs or openFile after the services are installed. The
// object must not move and must outlive the scope that installs them, so it is declared before it.
// An empty saveAs or openFile plays the part of a cancelled choice.
struct ScriptedPreview {
    QString saveAs;
    QString openFile;
    QStringList errors;
    ReportPreviewServices services()
    {
        ReportPreviewServices s;
        s.openFileName = [this](QWidget *, const QString &, const QString &) { return openFile; };
        s.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return saveAs; };
        s.showError = [this](QWidget *, const QString &m) { errors << m; };
        return s;
    }
};

} // namespace

// A text item dragged with the mouse moves by the drag; the page exported to
// PDF shows it at the new place with the rewritten text.
TEST(ReportResultEditorTest, MovedAndRewrittenTextReachesThePdf)
{
    ReportTemplate tpl = resultTemplate();
    ReportResultEditor editor(tpl);
    editor.prepare = preparer(tpl);
    // Takes the place of showing the dialog: it types the new text into the dialog's field and
    // answers Accepted, as a user pressing OK would. It runs only when editSelectedText() is
    // called further down.
    editor.runDialog = [](QDialog &d, const QString &kind) {
        EXPECT_EQ(kind, QStringLiteral("ReportMemoText"));
        d.findChild<QPlainTextEdit *>(QStringLiteral("editText"))->setPlainText(u("Celkem 2 000 kWh (opraveno)"));
        return int(QDialog::Accepted);
    };
    editor.show();
    ReportDesignCanvas &canvas = *editor.canvas();
    // The editor changes the template it was given in place, so this pointer shows each edit
    // directly.
    const auto *suma = tpl.findAs<ReportMemo>(QStringLiteral("Suma"));
    // Taken before the drag, because the points of the press, the move and the release are all
    // reckoned from the old centre.
    const QRectF before = canvas.objectRect(suma);

    // The press selects the object under the pointer and the move carries it by (50, 60), so left
    // goes from 10 to 60 and top from 40 to 100.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, widgetPoint(canvas, before.center()));
    QTest::mouseMove(&canvas, widgetPoint(canvas, before.center() + QPointF(50, 60)));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, widgetPoint(canvas, before.center() + QPointF(50, 60)));
    EXPECT_EQ(canvas.selected(), suma);
    EXPECT_NEAR(suma->left, 60, 1);
    EXPECT_NEAR(suma->top, 100, 1);
    EXPECT_TRUE(editor.modified());

    // Keys: arrows move, Shift+arrows resize, F2 edits the text.
    QTest::keyClick(&canvas, Qt::Key_Right);
    // The plain arrow adds 1 to left (60 to 61), while Shift+Down leaves the top alone and adds 1
    // to the height (20 to 21).
    QTest::keyClick(&canvas, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR(suma->left, 61, 1);
    EXPECT_NEAR(suma->height, 21, 0.01);
    ASSERT_TRUE(editor.editSelectedText());
    EXPECT_FALSE(suma->allowExpressions);

    QTemporaryDir dir;
    ScriptedPreview scripted;
    // Given without an ending; the export adds ".pdf" itself, and the file is looked for under
    // that longer name.
    scripted.saveAs = dir.filePath(QStringLiteral("upraveno"));
    const ScopedServices<ReportPreviewServices> services(scripted.services());
    ASSERT_TRUE(editor.exportReport(ReportExportFormat::Pdf));
    const QString pdf = scripted.saveAs + QStringLiteral(".pdf");
    // With -bbox pdftotext writes each word as an element of its own with its coordinates. "Celkem
    // 2 000 kWh (opraveno)" therefore comes out in pieces, and ">2</word>" matches the 2 alone,
    // which the old text did not have.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral(">2</word>")));
    EXPECT_TRUE(text.contains(u(">(opraveno)</word>"))) << text.toStdString();
    // The moved text stands lower than the title by the drag (60 units = 45 pt).
    const auto yOf = [&](const QString &word) {
        // [^>]* keeps the match inside one tag, so the yMin found belongs to the word that follows
        // it. The word is escaped because "(opraveno)" has parentheses, which would otherwise form
        // a group. A word that is not found gives 0.
        const QRegularExpression re(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
        return re.match(text).captured(1).toDouble();
    };
    // The text began 30 units below the title and was dragged 60 further, which makes 90 units; at
    // 96 units and 72 points to the inch that is 67.5 points.
    EXPECT_NEAR(yOf(u("(opraveno)")) - yOf(u("Výkaz")), (100 - 10) * 0.75, 2);
}

TEST(ReportResultEditorTest, DeletingAndPagesAndFailedExports)
{
    ReportTemplate tpl = resultTemplate();
    // The second page is a full copy, so both pages have objects of the same names. This shows
    // that selecting by name and deleting stay within the current page.
    tpl.pages.push_back(std::make_unique<ReportPage>(*tpl.pages.front()));
    ReportResultEditor editor(tpl);
    editor.prepare = preparer(tpl);
    EXPECT_EQ(editor.pageCount(), 2);
    // Pages count from 0, so this is the copy.
    editor.setCurrentPage(1);
    ASSERT_TRUE(editor.selectObject(QStringLiteral("Nadpis")));
    QTest::keyClick(editor.canvas(), Qt::Key_Delete);
    // One of the three objects is gone from the copy, while the first page still has all of its
    // own.
    EXPECT_EQ(tpl.pages[1]->reportTitle->objects.size(), 2u);
    EXPECT_EQ(tpl.pages[0]->reportTitle->objects.size(), 3u);
    EXPECT_FALSE(editor.editSelectedText()) << "a band has no text";

    ScriptedPreview scripted;
    const ScopedServices<ReportPreviewServices> services(scripted.services());
    EXPECT_FALSE(editor.exportReport(ReportExportFormat::Pdf)) << "cancelled";
    scripted.saveAs = QStringLiteral("/nonexistent-dir/x.pdf");
    EXPECT_FALSE(editor.exportReport(ReportExportFormat::Pdf));
    // Two exports failed but only one error was shown: a cancelled choice, given by the empty
    // saveAs, returns false without a message.
    EXPECT_EQ(scripted.errors.size(), 1);
}

// The designer: an object put into a band from the data tree, changed in the
// property grid (refusing what does not fit), bands added and deleted, and a
// preview of the first page.
TEST(ReportDesignerTest, EditingThroughTreeGridAndBands)
{
    // The data sources are given the address of this table, so it is declared first and outlives
    // them and the designer.
    MemTable people;
    fillPeople(people, {{1, "Vodní elektrárna Štěchovice", "Praha", 100}});
    ReportDataSources sources;
    sources.add(QStringLiteral("mdLide"), &people);
    ReportVariables vars;
    vars.addCategory(QStringLiteral("Adresa"));
    vars.set(u("Název firmy"), Variant(u("Elektrárna s.r.o.")));
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(
        "<reportTitle name=\"RT\" height=\"30\"><memo name=\"M1\" left=\"0\" top=\"0\" width=\"200\" height=\"20\">"
        "[Název firmy]</memo></reportTitle>"
        "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"20\"></masterData>"));
    tpl.variables = vars;

    ReportDesignerWindow designer(tpl, sources, vars);
    // Captures by reference, so every refresh of the preview prepares the template as it has been
    // edited so far.
    designer.prepare = [&] {
        auto out = std::make_shared<PreparedReport>();
        PrepareReport(tpl, sources, vars, ReportHooks(), *out);
        return std::shared_ptr<const PreparedReport>(out);
    };
    ScriptedPreview scripted;
    const ScopedServices<ReportPreviewServices> services(scripted.services());

    // The tree lists the fields and the variables by category.
    const auto fields = designer.dataTree()->findItems(QStringLiteral("Mesto"), Qt::MatchRecursive);
    ASSERT_EQ(fields.size(), 1);
    ASSERT_EQ(designer.dataTree()->findItems(u("Název firmy"), Qt::MatchRecursive).size(), 1);
    // The band is selected first because the inserted field goes into the selected band; MD starts
    // out empty, so one object in it proves where the memo went.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MD")));
    ReportMemo *memo = designer.insertFromTree(fields.first());
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text, QStringLiteral("[mdLide.\"Mesto\"]"));
    EXPECT_EQ(tpl.findAs<ReportBand>(QStringLiteral("MD"))->objects.size(), 1u);
    EXPECT_EQ(memo->name, QStringLiteral("Memo1"));

    struct Case {
        const char *property;
        const char *value;
        bool ok;
    };
    // The cases run in order on the one inserted memo, which is still selected. M1 is refused as
    // the name of another object, while the decimal comma in "20,5" is accepted. Each refused
    // value shows one error, hence the four counted below.
    for (const Case &c : {Case{"Vlevo [mm]", "20,5", true}, Case{"Šířka [mm]", "abc", false},
                          Case{"Název", "M1", false}, Case{"Název", "frxMesto", true},
                          Case{"Tučné", "Ano", true}, Case{"Zarovnání", "Na střed", true},
                          Case{"Zarovnání", "šikmo", false}, Case{"Velikost písma", "0", false}})
        EXPECT_EQ(designer.setProperty(u(c.property), u(c.value)), c.ok) << c.property << " " << c.value;
    // 20.5 mm × 96 / 25.4 gives about 77.48 units; the refused values that came later left it
    // alone.
    EXPECT_NEAR(memo->left, 20.5 * 96 / 25.4, 0.01);
    EXPECT_EQ(memo->name, QStringLiteral("frxMesto"));
    EXPECT_TRUE(memo->font.bold);
    EXPECT_EQ(memo->hAlign, ReportHAlign::Center);
    EXPECT_EQ(scripted.errors.size(), 4);
    // The grid shows the selection's values.
    const QList<QTableWidgetItem *> name = designer.propertyGrid()->findItems(QStringLiteral("frxMesto"), Qt::MatchExactly);
    EXPECT_EQ(name.size(), 1);
    EXPECT_TRUE(designer.modified());

    designer.refreshPreview();
    EXPECT_FALSE(designer.previewLabel()->pixmap().isNull());
    // A wrong expression shows in the preview instead of failing.
    memo->text = QStringLiteral("[mdLide.\"Neni\"]");
    // Preparing fails on the unknown field, and the label then carries the message as text in
    // place of the picture of the page.
    designer.refreshPreview();
    EXPECT_TRUE(designer.previewLabel()->text().startsWith(u("Náhled nelze připravit"))) << designer.previewLabel()->text().toStdString();

    ReportBand *footer = designer.addBand(ReportBandType::PageFooter);
    ASSERT_TRUE(footer);
    EXPECT_EQ(tpl.pages[0]->pageFooter.get(), footer);
    // Asking again for a band the page can have only once returns the existing one, so the caller
    // gets a usable pointer either way.
    EXPECT_EQ(designer.addBand(ReportBandType::PageFooter), footer) << "one page footer";
    // deleteSelected() works on the selection, and the property edits above were made on the memo,
    // so the band has to be selected first.
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("MD")));
    EXPECT_TRUE(designer.deleteSelected());
    EXPECT_TRUE(tpl.pages[0]->bands.empty());
    // The band takes its objects with it, so the memo pointer must not be used from here on.
    EXPECT_EQ(tpl.find(QStringLiteral("frxMesto")), nullptr);

    // Starts over in the same template object: the pages are replaced by one with a title, a page
    // footer and one further band, but the variables stay.
    designer.newReport();
    ASSERT_EQ(tpl.pages.size(), 1u);
    EXPECT_TRUE(tpl.pages[0]->reportTitle && tpl.pages[0]->pageFooter);
    EXPECT_EQ(tpl.pages[0]->bands.size(), 1u);
    EXPECT_EQ(tpl.variables.value(u("Název firmy")).toString(), u("Elektrárna s.r.o."));
}

TEST(ReportDesignerTest, BandsInShowingOrderAndHits)
{
    // The bands are written out of order on purpose (PF, MD, RT, PH), so the order expected below
    // can come only from ReportPageBands.
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(
        "<pageFooter name=\"PF\" height=\"20\"/>"
        "<masterData name=\"MD\" height=\"20\"><memo name=\"A\" left=\"10\" top=\"2\" width=\"50\" height=\"10\">a</memo>"
        "<memo name=\"B\" left=\"30\" top=\"2\" width=\"50\" height=\"10\">b</memo></masterData>"
        "<reportTitle name=\"RT\" height=\"30\"/><pageHeader name=\"PH\" height=\"20\"/>"));
    QStringList names;
    for (const ReportBand *b : ReportPageBands(*tpl.pages[0])) names << b->name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("RT"), QStringLiteral("PH"), QStringLiteral("MD"), QStringLiteral("PF")}));

    ReportDesignCanvas canvas;
    canvas.setPage(tpl.pages[0].get(), false);
    const auto *md = canvas.stripOf(tpl.findAs<ReportBand>(QStringLiteral("MD")));
    ASSERT_TRUE(md);
    // Where two objects overlap the later one is hit; the caption selects the band.
    ReportBand *band = nullptr;
    // Across the band A covers 10 to 60 and B 30 to 80, so 40 lies in both and 15 only in A. 5
    // below the top of the strip is within the 2 to 12 that both cover.
    EXPECT_EQ(canvas.objectAt(QPointF(4 + 40, md->top + 5), &band), tpl.find(QStringLiteral("B")));
    EXPECT_EQ(canvas.objectAt(QPointF(4 + 15, md->top + 5)), tpl.find(QStringLiteral("A")));
    // A hit on the caption returns no object and tells the band through the second argument, so a
    // caller has to look at both.
    EXPECT_EQ(canvas.objectAt(QPointF(4 + 15, md->captionTop + 2), &band), nullptr);
    EXPECT_EQ(band, tpl.find(QStringLiteral("MD")));
}

// "Otevřít soubor" takes the file the services answer: a template replaces
// the edited one under its name, a damaged file is reported and changes
// nothing, a cancelled choice changes nothing.
TEST(ReportDesignerTest, OpenFileAsksTheServices)
{
    QTemporaryDir dir;
    // Returns the full path. The file is closed when f goes out of scope, so its content is on
    // disk before the designer opens it.
    auto write = [&](const char *name, const QByteArray &content) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    };
    const QString good = write("Jina.fr3", pageXml("<reportTitle name=\"Jiny\" height=\"30\"></reportTitle>"));
    // Cut off inside a tag, so the XML cannot be parsed.
    const QString bad = write("Vadna.fr3", "<report><page");
    ReportTemplate tpl = resultTemplate();
    tpl.name = QStringLiteral("Vykaz");
    ReportDesignerWindow designer(tpl, ReportDataSources(), ReportVariables());
    designer.setFilesAllowed(true);
    ScriptedPreview scripted;
    const ScopedServices<ReportPreviewServices> services(scripted.services());
    QAction *open = designer.findChild<QAction *>(QStringLiteral("actOpenFile"));
    ASSERT_TRUE(open);

    struct Case {
        QString file;
        bool loaded;
        int errors;
    };
    // The cases build on each other. The error count is a running total, so the good file still
    // shows the 1 left by the damaged one, and the good file comes last because its band would
    // stay in the template.
    for (const Case &c : {Case{QString(), false, 0}, Case{bad, false, 1}, Case{good, true, 1}}) {
        scripted.openFile = c.file;
        open->trigger();
        EXPECT_EQ(tpl.find(QStringLiteral("Jiny")) != nullptr, c.loaded) << c.file.toStdString();
        EXPECT_EQ(scripted.errors.size(), c.errors) << c.file.toStdString();
    }
    EXPECT_EQ(tpl.name, QStringLiteral("Vykaz"));
    EXPECT_TRUE(designer.modified());
}

// "Načíst obrázek" with a photo larger than the reader decodes whole: the
// picture is kept reduced to what its page prints, with the file's bytes,
// which the saved template holds as they were.
TEST(ReportDesignerTest, ABigPictureLoadsAndIsSavedAsItWas)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("fotka.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bigPictureJpeg());
    // Closed before the designer reads the file, as the last bytes may still be in the buffer
    // until then.
    file.close();
    ReportTemplate tpl = resultTemplate();
    ReportDesignerWindow designer(tpl, ReportDataSources(), ReportVariables());
    ScriptedPreview scripted;
    scripted.openFile = file.fileName();
    const ScopedServices<ReportPreviewServices> services(scripted.services());
    ASSERT_TRUE(designer.selectComponent(QStringLiteral("RT")));
    // The cast is valid because a picture is the kind of object asked for. The new object is also
    // the one that the load action then fills.
    auto *picture = static_cast<ReportPicture *>(designer.addObject(ReportComponentKind::Picture, 10, 100));
    ASSERT_TRUE(picture);
    designer.findChild<QAction *>(QStringLiteral("actLoadPicture"))->trigger();
    EXPECT_TRUE(scripted.errors.isEmpty()) << scripted.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(picture->imageReduced());
    // The page is 100 × 60 mm: 709 pixels high at 300 dpi.
    EXPECT_EQ(picture->image.size(), QSize(709, 709));
    // Goes through XML and back, so the bytes compared are those the saved template holds and not
    // the reduced image kept in memory.
    const ReportTemplate saved = ReportTemplate::fromXml(tpl.toXml());
    EXPECT_EQ(saved.findAs<ReportPicture>(picture->name)->imageData(), bigPictureJpeg());
}
