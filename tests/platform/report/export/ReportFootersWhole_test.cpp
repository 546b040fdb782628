// Page and column footers that grow with the row the report stands on:
// wherever one ends a page it is measured again, the rows it pushes on are
// laid out again with the footer they meet there, in every page column;
// one that cannot fit an empty page is refused naming it. Each case is
// checked on its prepared pages and on its PDF (ReportPrintedWhole.h).

#include "ExportTestSupport.h"
#include "ReportError.h"
#include "ReportPdfExport.h"
#include "ReportPrintedWhole.h"
#include "Screenshot.h"

namespace {

QStringList footerLines(int count, const QString &prefix)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return lines;
}

// The texts of the items of that name on one page.
QStringList itemTexts(const PreparedPage &page, const QString &name)
{
    QStringList out;
    for (const PreparedItem &item : page.items)
        if (item.name == name && !item.text.isEmpty())
            out << item.text;
    return out;
}

class ReportFootersWholeTest : public ReportTestBase {
protected:
    QTemporaryDir dir;

    // Rows of "Id" (from 1), a row text "Text" and a footer note "Pata", registered as "Radky".
    void fillRows(MemTable &rows, const QStringList &texts, const QStringList &notes)
    {
        rows.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        rows.GetFieldDefs().add(QStringLiteral("Text"), ftWideMemo);
        rows.GetFieldDefs().add(QStringLiteral("Pata"), ftWideMemo);
        rows.Open();
        for (qsizetype i = 0; i < texts.size(); ++i)
            rows.AppendRecord({Variant(static_cast<int>(i + 1)), Variant(texts[i]), Variant(notes[i])});
        sources.add(QStringLiteral("Radky"), &rows);
    }

    // The PDF of the pages, kept to be looked at, checked for `lines` once each.
    void expectPdfWhole(const PreparedReport &r, const QRectF &printable, const QString &name, const QStringList &lines)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(r, file, {});
        KeepScreenshotCopy(file, ScreenshotTestName() + QLatin1Char('_') + name + QStringLiteral(".pdf"));
        ExpectPdfPrintedWhole(file, printable, lines);
    }
};

// 40 short rows; the page or column footer shows the row's note, and the
// last row's note is long: the footer that ends the last page is measured
// again and again as the rows it pushes on reach a new page, so every row
// prints once above it and the last page holds the whole note.
TEST_F(ReportFootersWholeTest, AFooterThatGrowsWithTheLastRowPrintsWhole)
{
    const struct {
        const char *name;
        const char *footer;
        const char *page; // the page's attributes
        int lines;
        int fontSize; // the note's
    } cases[] = {
        {"page_40", "pageFooter", "", 40, 10},
        {"page_55", "pageFooter", "", 55, 10},
        {"column_70", "columnFooter", R"(columns="2" columnGap="10")", 70, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemTable rows;
        QStringList texts, notes;
        for (int i = 1; i <= 40; ++i) {
            texts << QStringLiteral("Řádek %1").arg(i);
            notes << QStringLiteral("Poznámka k řádku %1").arg(i);
        }
        const QStringList note = footerLines(c.lines, QStringLiteral("Poznámka k poslednímu, řádek"));
        notes.last() = note.join(QLatin1Char('\n'));
        fillRows(rows, texts, notes);
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Paticky"><page name="Page1" paper="A4" %2>
          <masterData name="Data" dataSet="Radky" height="11"><memo name="mRadek" width="200" height="11" fontSize="7" paddingY="0">[Radky."Text"]</memo></masterData>
          <%1 name="Paticka" height="20"><memo name="mPata" width="330" height="20" stretch="grow" fontSize="%3">[Radky."Pata"]</memo></%1>
        </page></report>)")
                                                               .arg(QString::fromLatin1(c.footer), QString::fromLatin1(c.page))
                                                               .arg(c.fontSize)
                                                               .toUtf8());
        const PreparedReport r = prepare(tpl);
        const QRectF printable = tpl.pages.front()->printableRect();
        ExpectPrintedWhole(r, printable, {}, {{QStringLiteral("mRadek"), texts.join(QLatin1Char(' '))}});
        expectPdfWhole(r, printable, QString::fromLatin1(c.name), texts);
        // Each footer of the last page holds the whole note, and prints every line of it.
        const QStringList footers = itemTexts(r.pages.back(), QStringLiteral("mPata"));
        ASSERT_FALSE(footers.isEmpty());
        for (const QString &footer : footers)
            EXPECT_EQ(footer, note.join(QLatin1Char('\n')));
        PreparedReport last;
        last.pages.push_back(r.pages.back());
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral("_last.pdf"));
        ExportReportToPdf(last, file, {});
        QStringList printed = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")})
                                  .split(QLatin1Char('\n'));
        for (QString &line : printed)
            line = line.trimmed();
        for (const QString &line : note)
            EXPECT_EQ(printed.count(line), footers.size()) << line.toStdString();
    }
}

// A page footer that grows with a row of a later page column, on pages of
// two and three columns with a text that splits over pages among the rows:
// the footer never stands over a row of an earlier column (nor over its
// column footer), and every row prints once.
TEST_F(ReportFootersWholeTest, APageFooterThatGrowsInALaterColumnCoversNoRow)
{
    QStringList texts, notes, all;
    for (int i = 1; i <= 400; ++i) {
        // Row 130 runs over pages; row 40, of 30 lines, moves on whole and
        // leaves the first column room at its end; the notes grow a line
        // every 25 rows.
        const QString name = QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'));
        const QStringList text = i == 130 ? footerLines(90, QStringLiteral("Dlouhý řádek 130, část"))
                               : i == 40  ? QStringList{name} + footerLines(29, name + QStringLiteral(" řádek"))
                                          : QStringList{name};
        texts << text.join(QLatin1Char('\n'));
        all += text;
        notes << footerLines(1 + i / 25, QStringLiteral("Pata %1").arg(i)).join(QLatin1Char('\n'));
    }
    MemTable rows;
    fillRows(rows, texts, notes);
    const struct {
        int columns;
        bool columnFooter; // a column footer above the page footer, which moves up with it
    } cases[] = {{3, false}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + (c.columnFooter ? " with column footers" : ""));
        const QString columnFooter = c.columnFooter ? QStringLiteral(R"(<columnFooter name="Sloupec" height="14">
            <memo name="mSloupec" width="150" height="14" fontSize="8">Konec sloupce</memo></columnFooter>)")
                                                    : QString();
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Sloupce"><page name="Page1" paper="A4" columns="%1" columnGap="10">
          <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
          %2
          <masterData name="Data" dataSet="Radky" height="18">
            <memo name="mRadek" width="200" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
          </masterData>
          <pageFooter name="Paticka" height="20"><memo name="mPata" width="600" height="20" stretch="grow">[Radky."Pata"]</memo></pageFooter>
        </page></report>)")
                                                               .arg(c.columns)
                                                               .arg(columnFooter)
                                                               .toUtf8());
        const PreparedReport r = prepare(tpl);
        const QRectF printable = tpl.pages.front()->printableRect();
        ExpectPrintedWhole(r, printable, {}, {{QStringLiteral("mRadek"), texts.join(QLatin1Char('\n'))}});
        expectPdfWhole(r, printable, QStringLiteral("columns_%1%2").arg(c.columns).arg(c.columnFooter ? "_footers" : ""),
                       all);
        EXPECT_GE(r.pageCount(), 3);
        if (c.columnFooter) {
            // Every column of a full page ends with its footer, right above the page footer.
            for (size_t p = 0; p + 1 < r.pages.size(); ++p) {
                const PreparedItem *pageFooter = findItem(r.pages[p], QStringLiteral("mPata"));
                ASSERT_TRUE(pageFooter);
                for (int k = 0; k < c.columns; ++k) {
                    const PreparedItem *footer = findItem(r.pages[p], QStringLiteral("mSloupec"), k);
                    ASSERT_TRUE(footer) << "page " << p + 1 << ", column " << k + 1;
                    EXPECT_NEAR(footer->rect.bottom(), pageFooter->rect.top(), 0.01) << "page " << p + 1 << ", column " << k + 1;
                }
            }
        }
    }
}

// A row that may split stands at a page's end with a text of one line and,
// beside it, one of three lines, in boxes of wide padding, and a frame down
// the row: the page ends within the second text's lines, which leaves the
// first text's box little more than its line; the footer that grows with
// the row then ends the row's room within that text's top padding. What
// moves on keeps its text's line whole in its box, its top padding above
// it, wherever the row stands on the page (each height of the page header).
TEST_F(ReportFootersWholeTest, ARowCutWhereAFooterGrowsKeepsItsLinesInTheirBoxes)
{
    const struct {
        const char *footer;
        const char *page; // the page's attributes
    } cases[] = {{"pageFooter", ""}, {"columnFooter", R"(columns="2" columnGap="10")"}};
    for (const auto &c : cases) {
        for (int header = 20; header < 44; ++header) {
            SCOPED_TRACE(c.footer + std::string(", header ") + std::to_string(header));
            QStringList texts, notes, rowNames;
            for (int i = 1; i <= 45; ++i) {
                texts << (i == 42 ? footerLines(3, QStringLiteral("Vedle")).join(QLatin1Char('\n')) : QStringLiteral("Vedle"));
                notes << (i == 42 ? footerLines(2, QStringLiteral("Pata")).join(QLatin1Char('\n')) : QStringLiteral("Pata"));
                rowNames << QStringLiteral("Řádek %1").arg(i);
            }
            MemTable rows;
            fillRows(rows, texts, notes);
            const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Mezery"><page name="Page1" paper="A4" %2>
              <pageHeader name="Hlavicka" height="%3"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
              <masterData name="Data" dataSet="Radky" height="24" allowSplit="true">
                <memo name="mRadek" width="110" height="24" stretch="grow" fontSize="8" paddingY="6">Řádek [Radky."Id"]</memo>
                <memo name="mVedle" left="115" width="60" height="24" stretch="grow" fontSize="8" paddingY="6">[Radky."Text"]</memo>
                <rect name="rRam" width="180" height="24" stretch="max"/>
              </masterData>
              <%1 name="Paticka" height="14"><memo name="mPata" width="300" height="14" stretch="grow">[Radky."Pata"]</memo></%1>
            </page></report>)")
                                                                   .arg(QString::fromLatin1(c.footer), QString::fromLatin1(c.page))
                                                                   .arg(header)
                                                                   .toUtf8());
            const PreparedReport r = prepare(tpl);
            const QRectF printable = tpl.pages.front()->printableRect();
            ExpectPrintedWhole(r, printable, {}, {{QStringLiteral("mRadek"), rowNames.join(QLatin1Char(' '))}});
            if (header == 26)
                expectPdfWhole(r, printable, QStringLiteral("padding_%1").arg(QString::fromLatin1(c.footer)), {});
        }
    }
}

// A page or column footer that grows taller than an empty page has room
// for, or leaves it no room for a row, stops the print with an error
// naming it; one that is that tall by design is refused when the template
// loads.
TEST_F(ReportFootersWholeTest, AFooterTallerThanAnEmptyPageIsRefused)
{
    const struct {
        const char *footer;
        const char *page;
        const char *height;
        int longNote; // the row whose note is long, of `lines` lines
        int lines;
        const char *message;
    } cases[] = {
        // The last row's note, measured where the page ends; the first row's, where it starts.
        {"pageFooter", "", "20", 5, 120,
         R"(Zápatí stránky "Paticka" by bylo vysoké 2 027,5, prázdná stránka mu dává nejvýš 1 026,93)"},
        {"pageFooter", "", "20", 1, 120,
         R"(Zápatí stránky "Paticka" by bylo vysoké 2 027,5, prázdná stránka mu dává nejvýš 1 026,93)"},
        {"columnFooter", R"(columns="2")", "20", 5, 120,
         R"(Zápatí sloupce "Paticka" by bylo vysoké 2 027,5, prázdná stránka mu dává nejvýš 1 026,93)"},
        // It fits the page but leaves no room for a row.
        {"pageFooter", "", "20", 5, 60,
         R"(Zápatí stránky "Paticka" by bylo vysoké 1 013,75 a nenechalo na stránce místo pro řádek dat)"},
        {"pageFooter", "", "1100", 0, 0,
         R"(Šablona sestavy: Záhlaví a zápatí stránky "Page1" (Hlavicka, Paticka) nenechávají místo pro řádek dat)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.footer + std::string(" ") + c.height + " " + std::to_string(c.longNote) + " " + std::to_string(c.lines));
        QStringList texts, notes;
        for (int i = 1; i <= 5; ++i) {
            texts << QStringLiteral("Řádek %1").arg(i);
            notes << (i == c.longNote ? footerLines(c.lines, QStringLiteral("Dlouhá poznámka")).join(QLatin1Char('\n'))
                                      : QStringLiteral("Poznámka %1").arg(i));
        }
        MemTable rows;
        fillRows(rows, texts, notes);
        try {
            prepare(QStringLiteral(R"(<report name="Vysoka"><page name="Page1" paper="A4" %2>
              <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
              <masterData name="Data" dataSet="Radky" height="20"><memo name="mRadek" width="200" height="20">[Radky."Text"]</memo></masterData>
              <%1 name="Paticka" height="%3"><memo name="mPata" width="300" height="20" stretch="grow">[Radky."Pata"]</memo></%1>
            </page></report>)")
                        .arg(QString::fromLatin1(c.footer), QString::fromLatin1(c.page), QString::fromLatin1(c.height))
                        .toUtf8());
            ADD_FAILURE() << "printed";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

} // namespace
