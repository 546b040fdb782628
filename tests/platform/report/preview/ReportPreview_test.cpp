/*
 * Prints prepared reports and drives the preview window that shows, searches, exports and prints
 * them. The printing tests call PrintReport directly, with a PDF file or a CUPS printer as the
 * target, and judge the result by the pages and text of the PDF or by the message of the
 * EReportError. The window tests mostly share a fixture that shows a two-page report and answers
 * the file and error dialogs from its own fields. Those answers count only while a ScopedServices
 * object holds them, so it is created before the action that would ask.
 */
#include "CupsPrintQueue.h"
#include "ExportTestSupport.h"
#include "ReportError.h"
#include "ReportPreviewServices.h"
#include "ReportPreviewWindow.h"
#include "ReportPrinting.h"
#include "SmallDisk.h"
#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

namespace {

// Reads the page count from the output of pdfinfo. Without a "Pages:" line, as for a file that is
// missing or damaged, it returns -1, which no expected count can equal.
int pdfPages(const QString &file)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(ReportPrintingTest, PdfPrinterGoesThroughThePrinterPathWithCopies)
{
    QTemporaryDir dir;
    MemTable table;
    const PreparedReport report = czechReport(table);
    ReportPrintOptions options;
    options.outputFileName = dir.filePath(QStringLiteral("tisk.pdf"));
    options.copies = 2;
    ASSERT_TRUE(PrintReport(report, options));
    // The report has two pages, and the two copies are written one after the other into the same
    // file, which makes four. For the same reason each text that stands once in the report is
    // found twice.
    EXPECT_EQ(pdfPages(options.outputFileName), 4);
    const QString text = runTool(QStringLiteral("pdftotext"), {options.outputFileName, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("Žluťoučký kůň č. 40")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Přehled výroben – ěščřžýáíé")), 2);

    // A file that cannot be written is named.
    ReportPrintOptions badFile;
    badFile.outputFileName = dir.filePath(QStringLiteral("chybi/tisk.pdf"));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        PrintReport(report, badFile);
        ADD_FAILURE() << "printed into a folder that does not exist";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(badFile.outputFileName));
    }

    // Printed over an earlier file on a disk with no room left: the earlier
    // file stays byte for byte and nothing is left beside it.
    SmallDisk disk(128 * 1024);
    // Where the small disk cannot be mounted this part is left out and the rest of the test still
    // runs.
    if (disk.mounted()) {
        ReportPrintOptions full;
        full.outputFileName = disk.path() + QStringLiteral("tisk.pdf");
        QFile old(full.outputFileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Written before the disk is filled, since afterwards there would be no room for it.
        old.write("old");
        old.close();
        QFile filler(disk.path() + QStringLiteral("plno"));
        // Unbuffered, so that write() meets the full disk itself; with a buffer it could accept a
        // block that never reaches the disk.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Writes blocks of 4096 bytes until one is cut short or fails, which means that the disk
        // is full.
        while (filler.write(QByteArray(4096, 'x')) == 4096) {
        }
        filler.close();
        EXPECT_THROW(PrintReport(report, full), EReportError);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        // Hidden files are listed as well, so a temporary file left behind under a name with a
        // leading dot would also be noticed.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("plno"), QStringLiteral("tisk.pdf")}));
    }

    // Checked only on a machine without printers, where no name can be found.
    if (ReportPrinterNames().isEmpty()) {
        ReportPrintOptions noPrinter;
        noPrinter.printerName = QStringLiteral("Nikde");
        EXPECT_THROW(PrintReport(report, noPrinter), EReportError);
    }
    const QStringList names = ReportPrinterNames();
    // The index of a printer is its place in the list of names. Without printers the loop does
    // nothing.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReportPrinterIndex(names[i]), i);
}

// On printers of a CUPS scheduler of the test's own: the printer named gets
// the job; a printer that refuses jobs ends the print with an error naming
// it instead of passing for printed.
TEST(ReportPrintingTest, CupsPrinterThatRefusesTheJobIsAnError)
{
    CupsPrintQueue cups;
    // An empty skipReason() means the scheduler is ready. The other calls on cups follow the same
    // pattern: an empty string is success, anything else is the text of the error.
    if (!cups.skipReason().isEmpty()) GTEST_SKIP() << "no CUPS print server: " << cups.skipReason().toStdString();
    for (const char *name : {"Sklad", "Porucha"}) {
        const QString error = cups.addPdfPrinter(QString::fromLatin1(name));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Only Porucha stops taking jobs; Sklad goes on accepting them, so the two prints differ in
    // nothing but the printer.
    const QString refused = cups.refuseJobs(QStringLiteral("Porucha"));
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    MemTable table;
    const PreparedReport report = czechReport(table);

    ReportPrintOptions options;
    options.printerName = QStringLiteral("Sklad");
    ASSERT_TRUE(PrintReport(report, options));
    // The scheduler works on a job after it has been handed over, so the output file is read only
    // once the queue is done.
    const QString waited = cups.waitForJobs();
    EXPECT_TRUE(waited.isEmpty()) << waited.toStdString();
    EXPECT_EQ(pdfPages(cups.outputFile(QStringLiteral("Sklad"))), 2);

    options.printerName = QStringLiteral("Porucha");
    try {
        PrintReport(report, options);
        ADD_FAILURE() << "a refused job passed for printed";
    } catch (const EReportError &e) {
        // The start of the message is the Czech text with the printer's name; the scheduler's own
        // English reason is looked for separately because its exact wording around those words is
        // not fixed here.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Tisk na tiskárnu \"Porucha\" se nepodařil.\n"
                                                          "Tiskárna nepřijímá tiskové úlohy.\n")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("not accepting jobs"))) << e.message().toStdString();
    }
    // The job never reached the printer, so there is no output file for it.
    EXPECT_FALSE(QFile::exists(cups.outputFile(QStringLiteral("Porucha"))));
}

// A print service that stopped: the message names the printer asked for
// (or the default one) and says in Czech what is wrong, never an empty name.
TEST(ReportPrintingTest, NoSchedulerNamesThePrinterAndSaysWhy)
{
    CupsPrintQueue cups;
    if (!cups.skipReason().isEmpty()) GTEST_SKIP() << "no CUPS print server: " << cups.skipReason().toStdString();
    const QString added = cups.addPdfPrinter(QStringLiteral("Sklad"));
    ASSERT_TRUE(added.isEmpty()) << added.toStdString();
    // Makes sure the printer is known while the scheduler still runs. The failure below is then
    // due to the stopped service and not to a wrong name.
    ASSERT_EQ(ReportPrinterNames(), QStringList{QStringLiteral("Sklad")});
    const QString stopped = cups.stopScheduler();
    ASSERT_TRUE(stopped.isEmpty()) << stopped.toStdString();
    MemTable table;
    const PreparedReport report = czechReport(table);
    // An empty printer name asks for the default printer, which has a first line of its own
    // because there is no name to put in it.
    const struct {
        const char *name;
        QString printer;
        QString first;
    } cases[] = {
        {"named", QStringLiteral("Sklad"), QStringLiteral("Tiskárnu \"Sklad\" nelze použít.")},
        {"the default", QString(), QStringLiteral("Výchozí tiskárnu nelze použít.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportPrintOptions options;
        options.printerName = c.printer;
        try {
            PrintReport(report, options);
            ADD_FAILURE() << "printed without a print service";
        } catch (const EReportError &e) {
            // value() gives an empty string for a line that is not there, so a message that is too
            // short fails the comparison instead of reading past the end of the list.
            const QStringList lines = e.message().split(QLatin1Char('\n'));
            EXPECT_EQ(lines.value(0), c.first) << e.message().toStdString();
            EXPECT_EQ(lines.value(1), QStringLiteral("Tiskový server (CUPS) neběží nebo není dostupný."))
                << e.message().toStdString();
        }
    }
}

// Each test gets a fresh window, report and folder. The window is declared after the report and
// the table, so it is destroyed before them.
class ReportPreviewTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MemTable table;
    std::shared_ptr<const PreparedReport> report;
    ReportPreviewWindow window;
    QStringList errors;
    QString saveAs;

    void SetUp() override
    {
        report = std::make_shared<PreparedReport>(czechReport(table));
        window.resize(800, 600);
        window.setReport(report);
        window.show();
        // Lets the window be laid out and painted, so that the sizes the tests read are the real
        // ones.
        QApplication::processEvents();
    }
    // The functions read saveAs and add to errors when they are called, so a test can set saveAs
    // after installing them. The struct is returned by value, and a test can add further answers
    // to it first.
    ReportPreviewServices scripted()
    {
        ReportPreviewServices s;
        s.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return saveAs; };
        s.showError = [this](QWidget *, const QString &message) { errors << message; };
        return s;
    }
    // Finds a part of the window by its object name and type; the result is null when either does
    // not match.
    template <class T>
    T *child(const char *name) { return window.findChild<T *>(QLatin1StringView(name)); }
};

TEST_F(ReportPreviewTest, KeysAndButtonsTurnPagesAndZoom)
{
    SaveScreenshot(window, QStringLiteral("ReportPreview"));
    EXPECT_EQ(child<QLabel>("labPages")->text(), QStringLiteral("z 2"));
    QTest::keyClick(&window, Qt::Key_PageDown);
    // currentPage() counts from 0 and the page box from 1, so the second page is 1 here and 2 in
    // the box.
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_EQ(child<QSpinBox>("editPage")->value(), 2);
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(window.currentPage(), 0);
    // The other direction: a number put into the box turns the page.
    child<QSpinBox>("editPage")->setValue(2);
    EXPECT_EQ(window.currentPage(), 1);

    const PreparedPage &page = report->pages[0];
    const QSize viewport = child<QScrollArea>("scrollPage")->size();
    window.setZoom(ReportPreviewWindow::Zoom::WholePage);
    EXPECT_LE(window.zoomFactor() * page.height, viewport.height());
    EXPECT_LE(window.zoomFactor() * page.width, viewport.width());
    window.setZoom(ReportPreviewWindow::Zoom::PageWidth);
    // The page has to leave more than 24 but less than 60 pixels of the width free: in an area 800
    // wide it would be between 740 and 776.
    EXPECT_LT(window.zoomFactor() * page.width, viewport.width() - 24);
    EXPECT_GT(window.zoomFactor() * page.width, viewport.width() - 60);
    window.setZoom(ReportPreviewWindow::Zoom::Percent, 100);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window.zoomFactor(), 1.25);
    // The view is the page rounded up to whole pixels plus 24 for the desk, 12 on each side. A
    // page 800.5 units wide would give 1000.625, so 1001 + 24 = 1025.
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("pageView"))->width(),
              static_cast<int>(std::ceil(page.width * 1.25)) + 24);
}

// A page of 5 m by 5 m at 100 % is a widget of 18 898 pixels a side, but
// only the part around what the window shows is drawn: scrolled to the
// corner, the preview shows the page's content there.
TEST(ReportPreviewLargePageTest, OnlyThePartShownIsDrawn)
{
    auto report = std::make_shared<PreparedReport>();
    PreparedPage page;
    // The width and height are in units of 1/96 inch, the paper size in millimetres.
    page.width = page.height = 5000 * 96 / 25.4;
    page.paperWidth = page.paperHeight = 5000;
    auto box = std::make_shared<ReportItemStyle>();
    box->fill = QColor(0, 0, 255);
    box->pen.width = 0;
    // The square fills the last 100 units of the page in both directions, so it comes into view
    // only after scrolling to the end.
    page.items.push_back({PreparedItemKind::Shape, QStringLiteral("Box"),
                          QRectF(page.width - 100, page.height - 100, 100, 100), {}, {}, box});
    report->pages.push_back(page);
    ReportPreviewWindow window;
    window.resize(800, 600);
    window.setReport(report);
    window.show();
    window.setZoom(ReportPreviewWindow::Zoom::Percent, 100);
    QApplication::processEvents();

    auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("scrollPage"));
    const QSize shown = scroll->viewport()->size() * window.devicePixelRatioF();
    // At most three windows each way leaves room for one window's size around the part shown,
    // about 2400 by 1800 pixels for a view of 800 by 600. The check for more than 0 keeps a page
    // that was not drawn at all from passing.
    const auto withinThreeWindows = [&] {
        const QSize drawn = window.drawnPageSize();
        EXPECT_GT(drawn.width(), 0);
        EXPECT_LE(drawn.width(), 3 * shown.width());
        EXPECT_LE(drawn.height(), 3 * shown.height());
    };
    withinThreeWindows();
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The new part is drawn only when the events are handled, so this has to come before the
    // second check and the grab.
    QApplication::processEvents();
    withinThreeWindows();
    const QImage corner = scroll->viewport()->grab().toImage();
    // The square stands 12 pixels of desk and 100 of page in from the bottom right.
    const QPoint inSquare(corner.width() - 12 - 50, corner.height() - 12 - 50);
    EXPECT_EQ(corner.pixelColor(inSquare * corner.devicePixelRatio()), QColor(0, 0, 255));
    // This point is 12 + 50 + 100 = 162 in from the corner, past the 112 where the square ends, so
    // the white of the page shows.
    EXPECT_EQ(corner.pixelColor((inSquare - QPoint(100, 100)) * corner.devicePixelRatio()), QColor(Qt::white));
}

TEST_F(ReportPreviewTest, FindMarksTheNextMatchAcrossPages)
{
    // The text is searched in capitals and found in small letters, Czech accented ones included.
    EXPECT_TRUE(window.findNext(QStringLiteral("KŮŇ Č. 38")));
    EXPECT_EQ(window.foundPage(), 1);
    EXPECT_EQ(window.currentPage(), 1);
    // foundItem() is an index into the items of the page that foundPage() names, so the two belong
    // together.
    EXPECT_EQ(report->pages[1].items[static_cast<size_t>(window.foundItem())].text, QStringLiteral("Žluťoučký kůň č. 38"));
    // The next match of the same text goes around to the first page.
    EXPECT_TRUE(window.findNext(QStringLiteral("Strana")));
    EXPECT_EQ(window.foundPage(), 1);
    EXPECT_TRUE(window.findNext(QStringLiteral("Strana")));
    EXPECT_EQ(window.foundPage(), 0);
    EXPECT_FALSE(window.findNext(QStringLiteral("neexistuje")));
    EXPECT_EQ(child<QLabel>("labStatus")->text(), QStringLiteral("Text \"neexistuje\" nebyl nalezen."));
}

TEST_F(ReportPreviewTest, ExportMenuWritesTheChosenFileOrSaysWhyNot)
{
    const ScopedServices<ReportPreviewServices> services(scripted());
    saveAs = dir.filePath(QStringLiteral("cenik"));
    child<QAction>("actExportCSV")->trigger();
    // The chosen name had no ending, so the export added the one of its format.
    EXPECT_TRUE(QFile::exists(saveAs + QStringLiteral(".csv")));
    saveAs = dir.filePath(QStringLiteral("neni/cenik.pdf"));
    child<QAction>("actExportPDF")->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Nepodařilo se založit soubor"))) << errors[0].toStdString();
    saveAs.clear(); // cancelled
    // Called directly to see the return value; the error count stays at 1 because a cancelled
    // choice is not reported.
    EXPECT_FALSE(window.exportReport(ReportExportFormat::Excel));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(ReportPreviewTest, PrintAndPageSetupAskThroughTheServices)
{
    ReportPreviewServices s = scripted();
    const QString pdf = dir.filePath(QStringLiteral("tisk.pdf"));
    // Stands for a user who picks a PDF file and confirms. Printing goes on with the printer
    // object as it was set here.
    s.printDialog = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    s.pageSetup = [](QPageLayout &layout, QWidget *) {
        layout.setOrientation(QPageLayout::Landscape);
        return true;
    };
    const ScopedServices<ReportPreviewServices> services(s);
    int printed = 0;
    window.onPrinted = [&] { ++printed; };
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(pdfPages(pdf), 2);
    // A print refused before it starts asks nothing and prints nothing.
    int dialogs = 0;
    // The comma expression counts the call and then answers false, as a cancelled dialog would.
    s.printDialog = [&](QPrinter &, QWidget *) { return ++dialogs, false; };
    // Installed inside the first scope, so its answers apply from here on; at the end of the test
    // the two are undone in reverse order.
    const ScopedServices<ReportPreviewServices> counting(s);
    // Runs before the dialog is asked for, and what it throws passes out of printReport(), so
    // neither count changes.
    window.beforePrint = [] { throw Exception(QStringLiteral("refused")); };
    EXPECT_THROW(window.printReport(), Exception);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(printed, 1);
    window.beforePrint = nullptr;

    QPageLayout asked;
    // Is given the layout as the dialog left it and returns the report to show instead. The shared
    // report is const, so a copy loses its last page, and one page in the window afterwards proves
    // that the new report was taken.
    window.onPageSetup = [&](const QPageLayout &layout) {
        asked = layout;
        auto again = std::make_shared<PreparedReport>(*report);
        again->pages.pop_back();
        return std::shared_ptr<const PreparedReport>(again);
    };
    // Set again after the handler is in place; the action is expected to be enabled only from then
    // on.
    window.setReport(report);
    ASSERT_TRUE(child<QAction>("actPageSetup")->isEnabled());
    child<QAction>("actPageSetup")->trigger();
    EXPECT_EQ(asked.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(window.pageCount(), 1);
}

} // namespace
