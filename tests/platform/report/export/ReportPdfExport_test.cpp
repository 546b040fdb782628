/*
 * Exports a prepared two-page report to a PDF in a temporary directory, then reads it back with
 * the external tools pdfinfo and pdftotext, so the checks cover the written file and not the
 * exporter's own state.
 */
#include "ExportTestSupport.h"
#include "ReportError.h"
#include "ReportImageExport.h"
#include "ReportPdfExport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

TEST(ReportPdfExportTest, WritesPagesTextAndDocumentInfo)
{
    QTemporaryDir dir;
    MemTable table;
    const PreparedReport report = czechReport(table);
    ASSERT_EQ(report.pageCount(), 2);
    const QString file = dir.filePath(QStringLiteral("cenik.pdf"));
    ExportReportToPdf(report, file,
                      {QStringLiteral("Ceník výroben"), QStringLiteral("Morvex s.r.o."), QStringLiteral("Přehled"),
                       QStringLiteral("PELVAR")});
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    // The closing \n ties the match to exactly 2: without it, 20 pages would pass as well.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // The run of blanks is pdfinfo's own column alignment and has to match to the character.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Ceník výroben"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Morvex s.r.o."))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Přehled"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         PELVAR"))) << info.toStdString();
    // A5 is 148 × 210 mm, about 419.5 × 595.3 points, expected here in whole points.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       420 x 595 pts (A5)"))) << info.toStdString();

    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // pdftotext ends a page with a form feed, so two pages split into three parts, the last one
    // empty.
    const QStringList pages = text.split(QChar(0x0C));
    // Stops the test here, as pages[1] below would be out of range.
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Přehled výroben – ěščřžýáíé")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Žluťoučký kůň č. 1")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ústí nad Labem")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 234,57")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Strana 1 z 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Strana 2 z 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Žluťoučký kůň č. 40")));
}

} // namespace
