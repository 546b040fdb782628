/*
 * Exports one small prepared report to the data formats and checks what the files hold: CSV and
 * plain text byte for byte, the zipped office formats by searching their XML members, HTML and RTF
 * by typical fragments. The fixture prepares the report anew for every test and gives it a
 * temporary folder to write into. The last three tests look at the target file instead: a failed
 * export must leave the earlier file as it was, and a successful one must replace it and keep its
 * permissions.
 */
#include "ExportTestSupport.h"
#include "LockedPaths.h"
#include "SmallDisk.h"
#include "ReportError.h"
#include "ReportExport.h"
#include "ReportHtmlExport.h"
#include "ReportOutputFile.h"
#include "ReportRtfCodec.h"
#include "ReportTextExport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Printed amounts separate thousands with this character. It is joined into the expected texts by
// name because in the source it would look like a plain space.
const QString nbsp(QChar(0x00A0));

// The option -p sends only the member's bytes to standard output, without file names, so the
// result can be compared as it is. A member that does not exist gives an empty string.
QString unzipped(const QString &zip, const QString &member)
{
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
}

// Each test runs on its own fixture object, so a test may change the report or fill the folder
// without touching the others. QTemporaryDir deletes the folder with its files when the fixture
// goes.
class ReportDataExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MemTable table;
    PreparedReport report;
    void SetUp() override { report = dataReport(table); }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(ReportDataExportTest, CsvIsUtf8WithBomAndSemicolonsByteForByte)
{
    // Every line has three fields. The title is quoted because it contains a semicolon, and two
    // empty fields follow it; the bakery's name is quoted with its inner quotes doubled. The date
    // covers the first two columns, so an empty field stands between it and the sum.
    const QString expected = QStringLiteral("\"Výkaz; „Q1“ 2024\";;\r\n"
                                            "Č.;Název;Částka\r\n"
                                            "1;Žluťoučký kůň;1") + nbsp + QStringLiteral("234,57\r\n"
                                            "2;\"Pekárna \"\"U Nováků\"\"\";99,00\r\n"
                                            "5.3.2024;;1") + nbsp + QStringLiteral("333,57 Kč\r\n");
    const QString file = ExportReport(ReportExportFormat::Csv, report, path("vykaz.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
}

TEST_F(ReportDataExportTest, TextLinesUpColumnsByteForByte)
{
    const QString sp = QStringLiteral(" ");
    // Columns are 2, 18 and 11 characters wide with one space between them, so each line with an
    // amount ends at character 33. The widths come from the longest texts, such as 18 for the
    // bakery's name and 11 for the sum with Kč. For the second person that gives 21 characters, 7
    // spaces and the 5 of 99,00. The title runs across the columns and does not widen them.
    const QString expected = QStringLiteral("Výkaz; „Q1“ 2024\n")
        + QStringLiteral("Č. Název") + sp.repeated(19) + QStringLiteral("Částka\n")
        + QStringLiteral(" 1 Žluťoučký kůň") + sp.repeated(9) + QStringLiteral("1") + nbsp + QStringLiteral("234,57\n")
        + QStringLiteral(" 2 Pekárna \"U Nováků\"") + sp.repeated(7) + QStringLiteral("99,00\n")
        + QStringLiteral("5.3.2024") + sp.repeated(14) + QStringLiteral("1") + nbsp + QStringLiteral("333,57 Kč\n");
    const QString file = ExportReport(ReportExportFormat::Text, report, path("vykaz.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected);
}

TEST_F(ReportDataExportTest, XlsxHoldsTypedCellsFormattedAsPrinted)
{
    const QString file = ExportReport(ReportExportFormat::Excel, report, path("vykaz.xlsx"));
    const QString sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The cell keeps the full 1234.5678, and rounding to two decimals is left to the cell's
    // format. The style number may be any, since it depends on the order in which styles are
    // written. Row 1 is the title and row 2 the header, so the first person is in row 3.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C3\" s=\"\\d+\"><v>1234.5678</v></c>")))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A3\" s=\"\\d+\"><v>1</v></c>"))));
    // Spreadsheets store a date as a count of days: 1 January 2024 is 45292, and 5 March comes 64
    // days later, which makes 45356.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A5\" s=\"\\d+\"><v>45356</v></c>"))));
    // With t="s" the cell holds an index into sharedStrings.xml instead of the text, so the text
    // itself is looked up there below.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B3\" s=\"\\d+\" t=\"s\">"))));
    // The title's right edge at 300 splits the amount column into C (240 to 300) and D (300 to
    // 340). The title therefore covers A to C, and each amount covers C and D.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:C1\"/>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"C3:D3\"/>")));
    const QString styles = unzipped(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    // The currency text is quoted inside the number format, so the cell stays a number. The quotes
    // appear as &quot; because the format is an XML attribute.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00&quot; Kč&quot;\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"d.m.yyyy\"")));
    EXPECT_TRUE(unzipped(file, QStringLiteral("xl/sharedStrings.xml")).contains(QStringLiteral("<t>Pekárna \"U Nováků\"</t>")));
}

TEST_F(ReportDataExportTest, OdsHoldsTypedCellsWithTheMimetypeFirst)
{
    const QString file = ExportReport(ReportExportFormat::OpenOfficeCalc, report, path("vykaz.ods"));
    // The option -Z1 lists the member names one per line in archive order. An OpenDocument package
    // has its mimetype first so that programs can recognise the file from its first bytes.
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file}).split(QLatin1Char('\n')).first(),
              QStringLiteral("mimetype"));
    EXPECT_EQ(unzipped(file, QStringLiteral("mimetype")), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    const QString content = unzipped(file, QStringLiteral("content.xml"));
    EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1234.5678\""))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"date\" office:date-value=\"2024-03-05\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("office:value-type=\"string\"><text:p>Žluťoučký kůň</text:p>")));
    EXPECT_TRUE(content.contains(QStringLiteral("table:number-columns-spanned=\"3\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"")));
    EXPECT_TRUE(content.contains(QStringLiteral("<number:text> Kč</number:text>")));
}

TEST_F(ReportDataExportTest, OdtAndHtmlCarryTheText)
{
    const QString odt = ExportReport(ReportExportFormat::OpenOfficeWriter, report, path("vykaz.odt"));
    const QString content = unzipped(odt, QStringLiteral("content.xml"));
    // The space after the name matters: it matches the table element with its attributes and not
    // table:table-row or table:table-cell.
    EXPECT_TRUE(content.contains(QStringLiteral("table:table "))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("Žluťoučký kůň")));

    const QString html = QString::fromUtf8(ReportToHtml(report));
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral(">Pekárna &quot;U Nováků&quot;</div>")));
    // The page title comes from the name attribute of the report, not from the text of its title
    // band.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Výkaz</title>")));
}

TEST_F(ReportDataExportTest, HtmlPicturesAreOptional)
{
    // The report's template has no picture, so one is put straight into the prepared page.
    PreparedItem picture;
    picture.kind = PreparedItemKind::Picture;
    picture.rect = QRectF(10, 10, 20, 20);
    auto style = std::make_shared<ReportItemStyle>();
    style->image = QImage(4, 4, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before use.
    style->image.fill(Qt::red);
    picture.style = style;
    report.pages[0].items.push_back(picture);
    // An embedded picture is a data URI inside the page, so the HTML needs no file beside it.
    // Without pictures the whole img element must be gone, not just its source.
    EXPECT_TRUE(ReportToHtml(report, true).contains("src=\"data:image/png;base64,"));
    EXPECT_FALSE(ReportToHtml(report, false).contains("<img"));
}

TEST_F(ReportDataExportTest, RtfGoesThroughTheCodec)
{
    const QString file = ExportReport(ReportExportFormat::Rtf, report, path("vykaz.rtf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // \tqr is a right-aligned tab stop, which lines up the amounts; \'e1 is the byte code of á,
    // and \tab moves to the amount's column.
    EXPECT_TRUE(rtf.contains("\\tqr")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("Pek\\'e1rna")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\tab 99,00")) << rtf.constData();
}

// A disk with no room left: every format keeps the earlier file of its
// name byte for byte, leaves nothing beside it and says it could not write.
TEST_F(ReportDataExportTest, ExportOntoAFullDiskKeepsTheOldFile)
{
    SmallDisk disk(256 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    // The old files are written while there is still room. Each QFile closes at the end of its
    // pass, so its bytes are on the disk before the filler takes the rest.
    for (ReportExportFormat format : ReportExportFormats()) {
        QFile old(disk.path() + QStringLiteral("vykaz") + ReportExportExtension(format));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // Whatever room is left goes to a file of its own.
        QFile filler(disk.path() + QStringLiteral("plno"));
        // Unbuffered, so that write reports the lack of room at once. With a buffer it could
        // accept a block that never reaches the disk.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Stops at the first block that is not written whole, whether write returns a smaller
        // count or -1.
        while (filler.write(block) == block.size()) {
        }
    }
    // Hidden files are listed too, so a temporary file with a leading dot would show up as a
    // difference. The filler is part of this list.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    for (ReportExportFormat format : ReportExportFormats()) {
        SCOPED_TRACE(ReportExportCaption(format).toStdString());
        const QString target = disk.path() + QStringLiteral("vykaz") + ReportExportExtension(format);
        try {
            ExportReport(format, report, target);
            // ADD_FAILURE does not end the test, so the remaining formats are still tried.
            ADD_FAILURE() << "exported onto a full disk";
        } catch (const EReportError &e) {
            // Only the beginning is compared, which leaves room for a cause after the common
            // message.
            EXPECT_TRUE(e.message().startsWith(ReportCannotCreateMessage(target))) << e.message().toStdString();
        }
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
}

TEST_F(ReportDataExportTest, ExportIntoReadOnlyFolderKeepsTheOldFile)
{
    const QString folder = path("zamceno");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The files must exist before the folder is locked, as none can be created in it afterwards.
    for (ReportExportFormat format : ReportExportFormats()) {
        QFile old(folder + QStringLiteral("/vykaz") + ReportExportExtension(format));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    LockedFolder lock(folder);
    // Without the lock the exports could succeed, and the test would report errors that say
    // nothing about the export.
    if (!lock.locked())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    for (ReportExportFormat format : ReportExportFormats()) {
        const QString target = folder + QStringLiteral("/vykaz") + ReportExportExtension(format);
        try {
            ExportReport(format, report, target);
            ADD_FAILURE() << "no error for " << ReportExportCaption(format).toStdString();
        } catch (const EReportError &e) {
            // Here the whole message is compared, including the path, unlike on the full disk.
            EXPECT_EQ(e.message(), QStringLiteral("Nepodařilo se založit soubor %1.\nOvěřte, zda daný adresář existuje, "
                                                  "a zda k němu máte přístup pro zápis.")
                                       .arg(target));
        }
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old")) << ReportExportCaption(format).toStdString();
    }
    // One old file per format and nothing more, so no export left a temporary file. The cast
    // avoids comparing a signed with an unsigned number.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), static_cast<int>(ReportExportFormats().size()));
}

TEST_F(ReportDataExportTest, ExportReplacesAnEarlierFileKeepingItsPermissions)
{
    const QString target = path("vykaz.csv");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Owner-only access is narrower than what a new file usually gets, so the check below can tell
    // kept permissions from default ones.
    old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ExportReport(ReportExportFormat::Csv, report, target);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds together with the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The escaped quote also ends the hex escape before it. A digit or a letter from a to f right
    // after \xBF would be read as part of that escape.
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF\"Výkaz"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vykaz.csv")});
}

} // namespace
