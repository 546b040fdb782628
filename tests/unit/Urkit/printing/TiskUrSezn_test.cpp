// The list printed the way it is shown: widths from the grid fitted to the
// page, captions broken on several lines, the sum row, the title table, the
// list's own state kept, and a long list exported to PDF.

#include "DataSource.h"
#include "MemTableRows.h"
#include "PdfText.h"
#include "ReportPreviewServices.h"
#include "ReportPrintedWhole.h"
#include "ReportTestSupport.h"
#include "ReportTextLayout.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "TestPaths.h"
#include "uDBGridMX.h"
#include "uTiskDotazUr.h"
#include "uTiskUrSezn.h"
#include "QtTestText.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QByteArray Layout()
{
    QFile f(TestResourcesDir() + QStringLiteral("/sestavy/UrSezn.fr3"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TFieldDefMX def(const char *name, const char *label, TCalcTotal total = ctNull, const char *format = "")
{
    TFieldDefMX d;
    d.FieldName = qs(name);
    d.DisplayLabel = qs(label);
    d.Visible = true;
    d.CalcTotal = total;
    d.DisplayFormat = qs(format);
    return d;
}

class TestTisk : public TTiskUrSezn {
public:
    QString GetNazevApl() const override { return QStringLiteral("Pelvar"); }
    QString GetInfoProgram() const override { return qs("Vytiskl Pelvar 1.0"); }
    QString GetKodUziv() const override { return QStringLiteral("ADM"); }
};

// Plants: code, name, output (kW, summed) and price (summed, money format).
struct Seznam {
    MemTable md;
    DataSource ds{&md};
    TDBGridMX grid;
    std::unique_ptr<TTiskSeznNas> nas;
    QTemporaryDir dir;

    // With `notes`, row i also has a note column "Poznámka" holding notes[i - 1].
    explicit Seznam(int rows = 3, const QStringList &notes = {})
    {
        md.GetFieldDefs().add(QStringLiteral("Kod"), ftWideString, 10);
        md.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
        md.GetFieldDefs().add(QStringLiteral("Vykon"), ftInteger);
        md.GetFieldDefs().add(QStringLiteral("Cena"), ftCurrency);
        if (!notes.isEmpty())
            md.GetFieldDefs().add(QStringLiteral("Poznamka"), ftWideMemo);
        md.Open();
        for (int i = 1; i <= rows; ++i) {
            md.Append();
            md.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("V-%1").arg(i, 4, 10, QLatin1Char('0')));
            md.FieldByName(QStringLiteral("Nazev"))->SetAsString(qs("Malá vodní elektrárna Štěpánov %1").arg(i));
            md.FieldByName(QStringLiteral("Vykon"))->SetAsInteger(i * 10);
            md.FieldByName(QStringLiteral("Cena"))->SetAsCurrency(Currency::fromDouble(i * 1000.5));
            if (!notes.isEmpty())
                md.FieldByName(QStringLiteral("Poznamka"))->SetAsString(notes.value(i - 1));
            md.Post();
        }
        md.First();
        grid.SetDataSource(&ds);
        TFieldDefsMXArray defs{def("Kod", "Kód"), def("Nazev", "Název výrobny"),
                               def("Vykon", "Výkon|kW", ctSum), def("Cena", "Cena", ctSum, "#,##0.00")};
        if (!notes.isEmpty())
            defs.push_back(def("Poznamka", "Poznámka"));
        nas = TTiskSeznNas::Create(nullptr, QString(), defs);
        nas->FieldNamesMaster = {"Kod", "Nazev", "Vykon", "Cena"};
        if (!notes.isEmpty())
            nas->FieldNamesMaster << QStringLiteral("Poznamka");
        nas->Nadpis = qs("Přehled výroben");
    }
    void sirka(const char *field, int width)
    {
        GridColumn *c = grid.AddColumn();
        c->SetFieldName(qs(field));
        c->SetWidth(width);
    }
    // Prints through the question, exporting to PDF; the file.
    QString tisk(TestTisk &tisk)
    {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &form = static_cast<TfTiskDotazUr &>(d);
            // The list print offers preview and the editable result, no design.
            EXPECT_TRUE(form.rbNahled->isEnabled());
            EXPECT_TRUE(form.rbDesignPreview->isEnabled());
            EXPECT_FALSE(form.rbNavrh->isVisibleTo(&form));
            form.rbExportDokl->setChecked(true);
            form.cbExport->setCurrentIndex(0);
            form.BtnOK->click();
        }));
        const QString file = dir.filePath(QStringLiteral("seznam.pdf"));
        ReportPreviewServices services;
        services.saveFileName = [file](QWidget *, const QString &, const QString &proposed, const QString &) {
            EXPECT_TRUE(proposed.endsWith(QStringLiteral("Report_ADM.pdf"))) << proposed.toStdString();
            return file;
        };
        ScopedServices<ReportPreviewServices> scope(services);
        tisk.ShowReport();
        return file;
    }
};

// The texts the list table printed on a page, in order.
QStringList bunky(const PreparedPage &page, const char *name = "CrossData")
{
    QStringList out;
    for (const PreparedItem &item : page.items)
        if (item.name == qs(name))
            out << item.text;
    return out;
}

} // namespace

TEST(TiskUrSezn, WidthsFromTheGridFittedToThePage)
{
    Seznam s;
    s.sirka("Kod", 120);
    s.sirka("Vykon", 60);
    TestTisk tisk;
    tisk.Init(s.nas.get(), &s.md, Layout(), false, &s.grid);
    // The grid's width; a field without one prints 40 wide.
    EXPECT_EQ(FindFieldDef(QStringLiteral("Kod"), tisk.FieldDefsMX()).DisplayWidth, 120);
    EXPECT_EQ(FindFieldDef(QStringLiteral("Nazev"), tisk.FieldDefsMX()).DisplayWidth, 40);
    EXPECT_EQ(FindFieldDef(QStringLiteral("Vykon"), tisk.FieldDefsMX()).DisplayWidth, 60);

    // The columns share the page's width in proportion; the last takes what rounding left.
    TFieldDefsMXArray defs{def("A", "A"), def("B", "B"), def("C", "C")};
    defs[0].DisplayWidth = 100;
    defs[1].DisplayWidth = 100;
    defs[2].DisplayWidth = 100;
    TTiskUrSezn::UpravitSirky(defs, {"A", "B", "C"}, 718);
    EXPECT_EQ(defs[0].DisplayWidth, 239);
    EXPECT_EQ(defs[1].DisplayWidth, 239);
    EXPECT_EQ(defs[2].DisplayWidth, 240);
    // A column whose share rounds to nothing keeps a unit: one 0 wide would not print.
    defs[0].DisplayWidth = 5;
    defs[1].DisplayWidth = 4000;
    defs[2].DisplayWidth = 4000;
    TTiskUrSezn::UpravitSirky(defs, {"A", "B", "C"}, 718);
    EXPECT_EQ(defs[0].DisplayWidth, 1);
    EXPECT_EQ(defs[0].DisplayWidth + defs[1].DisplayWidth + defs[2].DisplayWidth, 718);

    s.tisk(tisk);
    const PreparedPage &page = tisk.Prepared().pages.at(0);
    double sirka = 0;
    for (const PreparedItem &item : page.items)
        if (item.name == QStringLiteral("CrossData") && item.rect.top() < page.items.front().rect.top() + 200)
            sirka = std::max(sirka, item.rect.right());
    // Portrait A4 less 10 mm margins: 718 units wide, starting 37.8 from the edge.
    EXPECT_NEAR(sirka, 37.8 + 718, 1.5);
}

TEST(TiskUrSezn, CaptionsOnSeveralLines)
{
    struct Case {
        int columns;
        TPrinterOrientation orientation;
        const char *label;
        const char *printed;
    };
    const Case cases[] = {
        {8, TPrinterOrientation::Portrait, "Název výrobny", "Název\nvýrobny"},
        {8, TPrinterOrientation::Landscape, "Název výrobny", "Název výrobny"},
        {13, TPrinterOrientation::Landscape, "Název výrobny", "Název\nvýrobny"},
        {7, TPrinterOrientation::Portrait, "Název výrobny", "Název výrobny"},
        // A part longer than 17 characters breaks them also with few columns.
        {2, TPrinterOrientation::Landscape, "Instalovaný výkon elektrárny", "Instalovaný\nvýkon\nelektrárny"},
        // One "|" prints on two lines.
        {2, TPrinterOrientation::Portrait, "Výkon|kW", "Výkon\nkW"},
        // Three caption lines already: no more breaking.
        {8, TPrinterOrientation::Portrait, "Cena|bez DPH|Kč", "Cena\nbez DPH\nKč"},
    };
    for (const Case &c : cases) {
        MemTable md;
        TFieldDefsMXArray defs;
        StringArray names;
        for (int i = 0; i < c.columns; ++i) {
            const QString name = QStringLiteral("F%1").arg(i);
            md.GetFieldDefs().add(name, ftWideString, 10);
            defs.push_back(def("", i == 0 ? c.label : "Pole"));
            defs.back().FieldName = name;
            names << name;
        }
        md.Open();
        auto nas = TTiskSeznNas::Create(nullptr, QString(), defs);
        nas->FieldNamesMaster = names;
        nas->PrinterOrientation = c.orientation;
        TestTisk tisk;
        tisk.Init(nas.get(), &md, Layout(), false, nullptr);
        EXPECT_EQ(GetFieldDefLabel(tisk.FieldDefsMX().front()), qs(c.printed)) << c.columns << " " << c.label;
        EXPECT_TRUE(tisk.PathHeightHeader());
    }
}

TEST(TiskUrSezn, SumRowAndTheListsOwnState)
{
    Seznam s(3);
    s.nas->TiskSoucty = true;
    s.md.SetFilter(QStringLiteral("Vykon >= 10"));
    s.md.SetFiltered(true);
    s.md.SetRecNo(2);
    bool scrolled = false;
    s.md.AfterScroll = [&scrolled](DataSet &) { scrolled = true; };
    TestTisk tisk;
    tisk.Init(s.nas.get(), &s.md, Layout(), false, &s.grid);
    s.tisk(tisk);

    const QStringList cells = bunky(tisk.Prepared().pages.at(0));
    ASSERT_EQ(cells.size(), 4 * 5) << cells.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cells.mid(0, 4), (QStringList{qs("Kód"), qs("Název výrobny"), qs("Výkon\nkW"), qs("Cena")}));
    EXPECT_EQ(cells.mid(4, 4), (QStringList{qs("V-0001"), qs("Malá vodní elektrárna Štěpánov 1"), qs("10"), qs("1\u00a0000,50 Kč")}));
    // "Počet" in the first column that does not sum; the sums in the display format.
    EXPECT_EQ(cells.mid(16, 4), (QStringList{qs("Počet: 3"), QString(), qs("60"), qs("6\u00a0003,00")}));

    // The sum row is silver; the header is silver and lifted.
    const PreparedPage &page = tisk.Prepared().pages.at(0);
    const PreparedItem *soucet = nullptr;
    const PreparedItem *hlavicka = nullptr;
    for (const PreparedItem &item : page.items) {
        if (item.text == qs("Počet: 3"))
            soucet = &item;
        if (item.text == qs("Kód"))
            hlavicka = &item;
    }
    ASSERT_TRUE(soucet && hlavicka);
    EXPECT_EQ(soucet->style->fill, QColor(0xc0, 0xc0, 0xc0));
    EXPECT_EQ(hlavicka->style->fill, QColor(0xc0, 0xc0, 0xc0));

    EXPECT_EQ(s.md.RecNo(), 2);
    EXPECT_TRUE(s.md.Filtered());
    EXPECT_EQ(s.md.Filter(), QStringLiteral("Vykon >= 10"));
    scrolled = false;
    s.md.Next();
    EXPECT_TRUE(scrolled);
}

TEST(TiskUrSezn, TitleCompanyAndSignatures)
{
    TTitle title;
    TTiskUrSezn::AddTitleColumnValue(title, qs("Rok"), qs("2024"), 0);
    TTiskUrSezn::AddTitleColumnValue(title, qs("Výrobna"), qs("Štěpánov"), 1);
    TTiskUrSezn::AddTitleColumnValue(title, qs("Měsíc"), qs("3"), 0);
    TTiskUrSezn::AddTitleColumnValue(title, qs("Typ"), qs("Malá vodní elektrárna"), 1);
    ASSERT_EQ(title.TitleColumns.size(), 2u);
    EXPECT_EQ(title.RecordCount, 2);
    EXPECT_EQ(title.TitleColumns[0].Names, (QStringList{qs("Rok"), qs("Měsíc")}));
    EXPECT_EQ(title.TitleColumns[1].Values, (QStringList{qs("Štěpánov"), qs("Malá vodní elektrárna")}));
    // A new column gets as many lines as the first; the pair goes into its first.
    TTiskUrSezn::AddTitleColumnValue(title, qs("Stav"), qs("ok"), 2);
    EXPECT_EQ(title.TitleColumns[2].Names, (QStringList{qs("Stav"), QString()}));

    Seznam s(1);
    s.nas->TiskFirma = false;
    s.nas->PodpisSezn().Visible = true;
    s.nas->PodpisSezn().frxPodpis1 = qs("Vyhotovil");
    s.nas->PodpisSezn().frxPodpisValue2 = qs("Jan Novák");
    TestTisk tisk;
    tisk.Init(s.nas.get(), &s.md, Layout(), false, nullptr);
    tisk.FTitle = title;
    const QString pdf = s.tisk(tisk);
    KeepScreenshotCopy(pdf, QStringLiteral("TiskUrSeznTitul.pdf"));
    const PreparedPage &page = tisk.Prepared().pages.at(0);
    EXPECT_EQ(bunky(page, "CrossTitle").mid(0, 3), (QStringList{qs("Rok"), qs("2024"), QString()}));
    // Every name and value stands whole in its cell.
    for (const PreparedItem &item : page.items) {
        if (item.name != qs("CrossTitle") || item.text.isEmpty()) continue;
        EXPECT_LE(ReportTextMetrics(item.style->font.toQFont()).width(item.text) + 2 * item.style->paddingX,
                  item.rect.width())
            << item.text.toStdString();
    }
    EXPECT_EQ(bunky(page, "frxNadpis"), QStringList{qs("Přehled výroben")});
    EXPECT_EQ(bunky(page, "frxPopisDat"), QStringList{qs("Seznam")});
    EXPECT_TRUE(bunky(page, "frxFirma").isEmpty());
    EXPECT_EQ(bunky(page, "frxPodpis1"), QStringList{qs("Vyhotovil")});
    EXPECT_EQ(bunky(page, "frxPodpisValue2"), QStringList{qs("Jan Novák")});
}

TEST(TiskUrSezn, EmptyListAndCancelledQuestion)
{
    Seznam s(0);
    TestTisk tisk;
    tisk.Init(s.nas.get(), &s.md, Layout(), false, nullptr);
    try {
        tisk.ShowReport();
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Seznam je prázdný"));
        EXPECT_EQ(e.Ikona(), 48);
    }

    Seznam jeden(1);
    TestTisk zruseny;
    zruseny.Init(jeden.nas.get(), &jeden.md, Layout(), false, nullptr);
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfTiskDotazUr &>(d).BtnZavrit->click(); }));
    EXPECT_THROW(zruseny.ShowReport(), EAbort);
    EXPECT_TRUE(zruseny.Prepared().isEmpty());

    TestTisk spatny;
    EXPECT_THROW(spatny.Init(jeden.nas.get(), &jeden.md, "<report><nic/></report>", false, nullptr), EErrorMX);
}

TEST(TiskUrSezn, LongListToPdf)
{
    Seznam s(5000);
    s.nas->TiskSoucty = true;
    s.nas->PrinterOrientation = TPrinterOrientation::Landscape;
    s.sirka("Kod", 80);
    s.sirka("Nazev", 260);
    s.sirka("Vykon", 70);
    s.sirka("Cena", 100);
    TestTisk tisk;
    tisk.Init(s.nas.get(), &s.md, Layout(), false, &s.grid);
    const QString pdf = s.tisk(tisk);
    const int pages = tisk.Prepared().pageCount();
    EXPECT_GT(pages, 100);
    EXPECT_EQ(tisk.Prepared().pages.front().orientation, ReportOrientation::Landscape);

    const QString text = PdfText(pdf);
    KeepScreenshotCopy(pdf, QStringLiteral("TiskUrSezn.pdf"));
    EXPECT_TRUE(text.contains(qs("Přehled výroben")));
    EXPECT_TRUE(text.contains(qs("Strana 1 z %1").arg(pages)));
    EXPECT_TRUE(text.contains(qs("Strana %1 z %1").arg(pages)));
    EXPECT_TRUE(text.contains(qs("Malá vodní elektrárna Štěpánov 5000")));
    // 10 + 20 + ... + 50000 kW and 1000.5 × (1 + ... + 5000).
    EXPECT_TRUE(text.contains(qs("Počet: 5000")));
    EXPECT_TRUE(text.contains(qs("125025000")));
    EXPECT_TRUE(text.contains(QRegularExpression(qs("Počet: 5000 +125025000 +12.508.751.250,00"))));
    // The caption repeats on every page.
    EXPECT_EQ(text.count(qs("Název výrobny")), pages);
}

// A list whose notes run over pages: a 150-line note splits between its
// lines, every cell of its row continuing on the next pages under the
// repeated captions; a 40-line note, which fits a page, stays whole. All of
// it on paper, every line once, on the pages and in the PDF.
TEST(TiskUrSezn, LongNotesPrintWhole)
{
    QStringList note150, note40;
    for (int i = 1; i <= 150; ++i)
        note150 << qs("Revize turbíny č. %1 – výměna těsnění").arg(i);
    for (int i = 1; i <= 40; ++i)
        note40 << qs("Měření průtoku č. %1").arg(i);
    Seznam s(6, {qs("bez závad"), note150.join(QLatin1Char('\n')), qs("oprava"), note40.join(QLatin1Char('\n')),
                 QString(), qs("poslední")});
    s.nas->TiskSoucty = true;
    s.sirka("Kod", 60);
    s.sirka("Nazev", 200);
    s.sirka("Vykon", 50);
    s.sirka("Cena", 80);
    s.sirka("Poznamka", 250);
    TestTisk tisk;
    tisk.Init(s.nas.get(), &s.md, Layout(), false, &s.grid);
    const QString pdf = s.tisk(tisk);
    KeepScreenshotCopy(pdf, QStringLiteral("TiskUrSeznPoznamky.pdf"));
    const PreparedReport &r = tisk.Prepared();
    ASSERT_GE(r.pageCount(), 3);
    const QRectF printable = tisk.Report().pages.front()->printableRect();
    ExpectPrintedWhole(r, printable, {qs("Počet: 6"), qs("poslední")});
    // The note column: its caption on every page, each note whole and once, in order.
    double left = -1;
    for (const PreparedItem &item : r.pages.front().items)
        if (item.name == qs("CrossData") && item.text == qs("Poznámka"))
            left = item.rect.left();
    ASSERT_GE(left, 0);
    QStringList notes;
    int captions = 0;
    for (const PreparedPage &page : r.pages)
        for (const PreparedItem &item : page.items) {
            if (item.name != qs("CrossData") || std::abs(item.rect.left() - left) > 0.5 || item.text.isEmpty())
                continue;
            if (item.text == qs("Poznámka"))
                ++captions;
            else
                notes << item.text;
        }
    EXPECT_EQ(captions, r.pageCount());
    EXPECT_EQ(notes.join(QLatin1Char('\n')),
              QStringList({qs("bez závad"), note150.join(QLatin1Char('\n')), qs("oprava"), note40.join(QLatin1Char('\n')),
                           qs("poslední")})
                  .join(QLatin1Char('\n')));
    EXPECT_TRUE(notes.contains(note40.join(QLatin1Char('\n'))));
    // The first line of each note stands beside the row's other cells.
    ExpectPdfPrintedWhole(pdf, printable, note150.mid(1) + note40.mid(1));
}

namespace {
// Settings of a list whose rows have production months under them.
class NasSVyrobou : public TTiskSeznNas {
public:
    using TTiskSeznNas::TTiskSeznNas;
    TFieldDefsMXArray GetFieldDefsMXDetail() const override
    {
        return {def("IdVyrobny", "Výrobna"), def("Mesic", "Měsíc"), def("Vyroba", "Výroba")};
    }
};
} // namespace

TEST(TiskUrSezn, DetailTablePrintsInBuiltBands)
{
    Seznam s(2);
    s.md.GetFieldDefs();
    MemTable vyroba;
    FillMemTable(vyroba, {{"IdVyrobny", ftWideString, 10}, {"Mesic", ftInteger}, {"Vyroba", ftInteger}},
                 {{"V-0002", 1, 700}, {"V-0001", 1, 500}, {"V-0001", 2, 650}});
    auto nas = TTiskSeznNas::Create<NasSVyrobou>(nullptr, QString(), s.nas->FieldDefsMXMaster());
    nas->FieldNamesMaster = {"Kod", "Vykon"};
    nas->SetFieldNamesDetail({"Mesic", "Vyroba"});
    nas->TiskSoucty = true;
    s.sirka("Kod", 100);
    s.sirka("Vykon", 100);
    s.grid.Column(1)->FooterValue = FooterValueType::Sum;
    s.grid.SetFooterRowCount(1);

    TestTisk tisk;
    tisk.SetDataSetDetail(&vyroba, QStringLiteral("Kod"), QStringLiteral("IdVyrobny"));
    tisk.Init(nas.get(), &s.md, Layout(), false, &s.grid);
    EXPECT_TRUE(tisk.ManualBuild());
    s.tisk(tisk);
    QStringList texty = texts(tisk.Prepared().pages.at(0));
    texty.removeIf([](const QString &t) { return t.isEmpty(); });
    const qsizetype od = texty.indexOf(qs("Kód:"));
    ASSERT_GE(od, 0) << texty.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texty.mid(od, 18),
              (QStringList{qs("Kód:"), qs("V-0001"), qs("Výkon kW:"), qs("10"), qs("Měsíc:"), qs("1"), qs("Výroba:"), qs("500"),
                           qs("Měsíc:"), qs("2"), qs("Výroba:"), qs("650"), qs("Kód:"), qs("V-0002"), qs("Výkon kW:"), qs("20"),
                           qs("Měsíc:"), qs("1")}));
    // The grid's footer gives the sums; the first column without one names the row.
    EXPECT_TRUE(texty.contains(qs("Součty:")));
    EXPECT_TRUE(texty.contains(qs("30")));
}

// A column narrower than its caption, in the bands built for a detail
// table (caption beside value): the caption leaves its value half the
// column and wraps; every value prints, nothing is 0 wide.
TEST(TiskUrSezn, NarrowColumnBesideItsCaption)
{
    Seznam s(2);
    MemTable vyroba;
    FillMemTable(vyroba, {{"IdVyrobny", ftWideString, 10}, {"Mesic", ftInteger}, {"Vyroba", ftInteger}},
                 {{"V-0002", 1, 700}, {"V-0001", 1, 500}});
    auto nas = TTiskSeznNas::Create<NasSVyrobou>(nullptr, QString(), s.nas->FieldDefsMXMaster());
    nas->FieldNamesMaster = {"Kod", "Nazev", "Vykon"};
    nas->SetFieldNamesDetail({"Mesic", "Vyroba"});
    s.sirka("Kod", 100);
    s.sirka("Nazev", 500);
    s.sirka("Vykon", 30);

    TestTisk tisk;
    tisk.SetDataSetDetail(&vyroba, QStringLiteral("Kod"), QStringLiteral("IdVyrobny"));
    tisk.Init(nas.get(), &s.md, Layout(), false, &s.grid);
    ASSERT_TRUE(tisk.ManualBuild());
    s.tisk(tisk);
    ASSERT_GT(tisk.Prepared().pageCount(), 0);
    const QStringList texty = texts(tisk.Prepared().pages.at(0));
    for (const char *text : {"Výkon kW:", "10", "20", "500", "700"})
        EXPECT_TRUE(texty.contains(qs(text))) << text;
    for (const PreparedItem &item : tisk.Prepared().pages.at(0).items) {
        if (item.kind == PreparedItemKind::Text) {
            EXPECT_GT(item.rect.width(), 0) << DescribePreparedItem(item).toStdString();
        }
    }
}

namespace {
// Production months under the plants: none under the first, one under the
// second, two under the third. The output shares the plants' column by its
// caption; the month has a column of its own.
struct SeznamSMesici : Seznam {
    MemTable vyroba;

    SeznamSMesici() : Seznam(3)
    {
        FillMemTable(vyroba, {{"IdVyrobny", ftWideString, 10}, {"Mesic", ftWideString, 10}, {"Vyroba", ftInteger}},
                     {{"V-0003", "2024/01", 7}, {"V-0002", "2024/03", 5}, {"V-0003", "2024/02", 8}});
        vyroba.First();
        nas->TiskSoucty = true;
        TTiskSeznNasDetail &detail = nas->TiskSeznNasDetail();
        detail.FieldDefsMX = {def("IdVyrobny", "Výrobna"), def("Mesic", "Měsíc"), def("Vyroba", "VÝKON|KW", ctSum)};
        detail.FieldNames = {"Mesic", "Vyroba"};
    }
};

// The table's rows as its cells' texts, the header first.
std::vector<QStringList> radky(const PreparedPage &page, int columns)
{
    const QStringList cells = bunky(page);
    std::vector<QStringList> out;
    for (qsizetype i = 0; i + columns <= cells.size(); i += columns)
        out.push_back(cells.mid(i, columns));
    EXPECT_EQ(cells.size() % columns, 0) << cells.join(QLatin1Char('|')).toStdString();
    return out;
}
} // namespace

TEST(TiskUrSezn, DetailRowsUnderEachRow)
{
    SeznamSMesici s;
    {
        TestTisk tisk;
        tisk.SetDataSetDetail(&s.vyroba, QStringLiteral("Kod"), QStringLiteral("IdVyrobny"));
        tisk.Init(s.nas.get(), &s.md, Layout(), false, nullptr);
        EXPECT_FALSE(tisk.ManualBuild());
        EXPECT_EQ(s.nas->FieldNamesMaster, (StringArray{"Kod", "Nazev", "Vykon", "Cena", "Detail_Mesic"}));
        const QString pdf = s.tisk(tisk);

        const QString e;
        const std::vector<QStringList> expected{
            {qs("Kód"), qs("Název výrobny"), qs("Výkon\nkW"), qs("Cena"), qs("Měsíc")},
            {qs("V-0001"), qs("Malá vodní elektrárna Štěpánov 1"), qs("10"), qs("1\u00a0000,50 Kč"), e},
            {qs("V-0002"), qs("Malá vodní elektrárna Štěpánov 2"), qs("20"), qs("2\u00a0001,00 Kč"), e},
            {e, e, qs("5"), e, qs("2024/03")},
            {qs("V-0003"), qs("Malá vodní elektrárna Štěpánov 3"), qs("30"), qs("3\u00a0001,50 Kč"), e},
            {e, e, qs("7"), e, qs("2024/01")},
            {e, e, qs("8"), e, qs("2024/02")},
            // Counted and summed over the plants only.
            {qs("Počet: 3"), e, qs("60"), qs("6\u00a0003,00"), e},
        };
        EXPECT_EQ(radky(tisk.Prepared().pages.at(0), 5), expected);

        const QString text = PdfText(pdf);
        // The month under its plant, on a line of its own with its output.
        EXPECT_TRUE(text.contains(QRegularExpression(qs("\\n +5 +2024/03\\n")))) << text.toStdString();
        EXPECT_LT(text.indexOf(qs("V-0002")), text.indexOf(qs("2024/03")));
        EXPECT_LT(text.indexOf(qs("2024/03")), text.indexOf(qs("V-0003")));
        SavePdfScreenshot(pdf, QStringLiteral("TiskUrSeznDetail"));
    }
    // The settings get their own columns back with the print.
    EXPECT_EQ(s.nas->FieldNamesMaster, (StringArray{"Kod", "Nazev", "Vykon", "Cena"}));
    EXPECT_LT(IndexOfFieldDef(QStringLiteral("Detail_Mesic"), s.nas->FieldDefsMXMaster()), 0);
    // The detail table is where it was.
    EXPECT_EQ(s.vyroba.RecNo(), 1);
}

TEST(TiskUrSezn, NoDetailRowsWithoutDetailFieldNamesOrALink)
{
    // Without detail field names the detail table prints in the built bands
    // (here without detail columns); the list's table gets no detail rows.
    SeznamSMesici s;
    s.nas->TiskSeznNasDetail().FieldNames.clear();
    s.nas->TiskSoucty = false; // the built bands take their sums from a grid
    TestTisk tisk;
    tisk.SetDataSetDetail(&s.vyroba, QStringLiteral("Kod"), QStringLiteral("IdVyrobny"));
    tisk.Init(s.nas.get(), &s.md, Layout(), false, nullptr);
    EXPECT_EQ(s.nas->FieldNamesMaster.size(), 4);
    s.tisk(tisk);
    const QStringList texty = texts(tisk.Prepared().pages.at(0));
    EXPECT_TRUE(texty.contains(qs("V-0003")));
    for (const char *detail : {"2024/01", "2024/02", "2024/03", "Měsíc"})
        EXPECT_FALSE(texty.contains(qs(detail))) << detail;

    // A link naming a field the detail table lacks is named in the error.
    SeznamSMesici chybna;
    TestTisk spatny;
    spatny.SetDataSetDetail(&chybna.vyroba, QStringLiteral("Kod"), QStringLiteral("Vyrobna"));
    spatny.Init(chybna.nas.get(), &chybna.md, Layout(), false, nullptr);
    try {
        chybna.tisk(spatny);
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Vyrobna\""))) << e.message().toStdString();
    }
}
