/*
 * Exercises the chart window in three ways: built directly to check its column list and control
 * rules, driven through scripted dialogs to cover the path from settings to drawn chart, and fed
 * from a real analysis result. Scripted answers are queued before the call that opens the dialogs,
 * since that call returns only once they have been dealt with, and are used up in order. The last
 * chosen settings are shared between windows, so the fixture resets them before each test and some
 * tests rely on them carrying over within the test.
 */
#include "AnalysisFixture.h"

#include "DataChart.h"
#include "LibraryServices.h"
#include "ReportPreviewServices.h"
#include "Screenshot.h"
#include "uInfoCharts.h"
#include "uInputValueMX.h"

#include <QLayout>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

namespace {

// A result of 30 days with twelve numeric columns, a text and a float column.
class ChartTest : public ::testing::Test {
protected:
    MemTable table;
    void SetUp() override
    {
        // The remembered settings outlive a window; without this reset a test would start from the
        // choice an earlier one left.
        TfInfoCharts::InitParametry();
        table.GetFieldDefs().add(QStringLiteral("Den"), ftDate);
        table.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 20);
        table.GetFieldDefs().add(QStringLiteral("Sazba"), ftFloat);
        // Twelve columns with K12 hidden below leave eleven to offer, one more than a chart
        // accepts, so the upper limit can be tested.
        for (int i = 1; i <= 12; ++i) table.GetFieldDefs().add(QStringLiteral("K%1").arg(i), ftCurrency);
        table.Open();
        table.FieldByName(QStringLiteral("K1"))->SetDisplayLabel(QStringLiteral("Výroba|kWh"));
        table.FieldByName(QStringLiteral("K12"))->SetVisible(false);
        for (int d = 1; d <= 30; ++d) {
            table.Append();
            table.FieldByName(QStringLiteral("Den"))->SetAsDateTime(EncodeDate(2012, 4, d));
            // Each value is day times column number, so an expected figure can be worked out: on
            // 11 April K1 holds 11 and K2 holds 22. K12 gets no values.
            for (int i = 1; i <= 11; ++i) table.FieldByName(QStringLiteral("K%1").arg(i))->SetAsFloat(d * i);
            table.Post();
        }
    }
    static QStringList offered(const TfInfoCharts &f)
    {
        QStringList out;
        for (int i = 0; i < f.clbSloupce->count(); ++i) out << f.clbSloupce->item(i)->text();
        return out;
    }
    // Ticks the first `count` columns and clears the others, so ticks from an earlier case or a
    // remembered choice do not linger.
    static void tick(TfInfoCharts &f, int count)
    {
        for (int i = 0; i < f.clbSloupce->count(); ++i)
            f.clbSloupce->item(i)->setCheckState(i < count ? Qt::Checked : Qt::Unchecked);
    }
    // Presses OK in the settings dialog after `setup` (on the chart window that lends its panel).
    static ScriptedAnswer settings(std::function<void(TfInfoCharts &)> setup, TfInfoCharts *&form)
    {
        // `setup` is copied, but `form` is captured by reference and filled only when the dialog
        // runs, so the caller's variable has to live until then.
        return ScriptedAnswer::Do([setup, &form](QDialog &dialog) {
            // While the settings are open, the panel sits inside the dialog and not in the chart
            // window. The right window is therefore the one whose panel has this dialog as an
            // ancestor; another chart window that happens to be open is passed over.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = dynamic_cast<TfInfoCharts *>(w); f && dialog.isAncestorOf(f->panelNastaveni)) form = f;
            setup(*form);
            dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        });
    }
};

} // namespace

TEST_F(ChartTest, OffersVisibleNumericColumnsButTheCategoryAndExcluded)
{
    TfInfoCharts f(table, QStringLiteral("Den"), {QStringLiteral("K3")}, false);
    // K3 is missing because it was excluded, K12 because it is hidden and Den because it is the
    // category. The text column Nazev and the float column Sazba are not expected either, which
    // leaves ten entries.
    QStringList expected{QStringLiteral("Výroba - kWh"), QStringLiteral("K2")};
    for (int i = 4; i <= 11; ++i) expected << QStringLiteral("K%1").arg(i);
    EXPECT_EQ(offered(f), expected);
    EXPECT_EQ(f.labVodorovnaOsa->text(), QStringLiteral("Den"));
    EXPECT_TRUE(f.rgTypGrafu->Button(2)->isEnabled()) << "a date category allows lines";
    // Lines are refused for a text category unless the last constructor argument allows them, as
    // the next window does.
    TfInfoCharts byName(table, QStringLiteral("Nazev"), {}, false);
    EXPECT_FALSE(byName.rgTypGrafu->Button(2)->isEnabled());
    TfInfoCharts allowed(table, QStringLiteral("Nazev"), {}, true);
    EXPECT_TRUE(allowed.rgTypGrafu->Button(2)->isEnabled());
}

TEST_F(ChartTest, SettingsAreCheckedBeforeOk)
{
    TfInfoCharts f(table, QStringLiteral("Den"), {}, false);
    // The cases sit on both sides of each limit: none, ten and eleven columns for kind 0, one and
    // two for the pie, kind 4. An empty message means the settings are accepted.
    const struct {
        int kind, ticked;
        const char *message;
    } cases[] = {
        {0, 0, "Vyberte alespoň jeden sloupec."},
        {0, 11, "Vybral/a jste příliš mnoho sloupců.\r\nMaximální počet sloupců: 10"},
        {4, 2, "U koláčového grafu smí být jen jedna proměnná!"},
        {0, 10, ""},
        {4, 1, ""},
    };
    for (const auto &c : cases) {
        f.rgTypGrafu->SetItemIndex(c.kind);
        tick(f, c.ticked);
        EXPECT_EQ(f.CheckSettings(), QString::fromUtf8(c.message)) << c.kind << " " << c.ticked;
    }

    // In the dialog: the refusal is a warning and the dialog stays open.
    ScopedScriptedDialogs dialogs;
    TfInfoCharts *form = nullptr;
    // Three answers are queued for two dialogs. OK with eleven columns raises the warning, the
    // warning is dismissed, and the third answer then presses cancel in the settings dialog, which
    // is still open.
    dialogs->push(settings([](TfInfoCharts &g) { tick(g, 11); }, form));
    dialogs->push(ScriptedAnswer::Press(0)); // the warning
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BtnZrusit"))->click(); }));
    TfInfoCharts g(table, QStringLiteral("Den"), {}, false);
    EXPECT_FALSE(g.RunSettings());
    // Had the settings been closed and opened again after the warning, there would be three
    // requests here.
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Nastavení grafu"));
    EXPECT_TRUE(dialogs->requests()[1].text.contains(QStringLiteral("Maximální počet sloupců: 10")))
        << dialogs->requests()[1].text.toStdString();
    EXPECT_EQ(dialogs->requests()[1].icon, 48);
}

TEST_F(ChartTest, DialogRulesForHorizontalBarsAndPie)
{
    TfInfoCharts f(table, QStringLiteral("Den"), {}, false);
    // Labels and paging are switched on first, so the change to horizontal bars has something to
    // take away.
    f.rgPopiskyHodnot->SetItemIndex(1);
    f.sePocetHodnot->setValue(10);
    f.rgTypGrafu->SetItemIndex(1);
    // OnClick() is called by hand after each change of kind, so the dependent controls are up to
    // date before they are checked.
    f.rgTypGrafu->OnClick();
    EXPECT_EQ(f.rgPopiskyHodnot->ItemIndex(), 0) << "paged horizontal bars carry no labels";
    EXPECT_FALSE(f.rgPopiskyHodnot->isEnabled());
    // Zero values per page means no paging, and the labels become available again. No OnClick() is
    // needed here, as the change of the number applies the rule by itself.
    f.sePocetHodnot->setValue(0);
    EXPECT_TRUE(f.rgPopiskyHodnot->isEnabled());
    // A value other than zero shows that choosing the pie really resets the paging and does not
    // just find it at zero.
    f.sePocetHodnot->setValue(5);
    f.rgTypGrafu->SetItemIndex(4);
    f.rgTypGrafu->OnClick();
    EXPECT_EQ(f.sePocetHodnot->value(), 0);
    EXPECT_FALSE(f.sePocetHodnot->isEnabled());
    // Going back to kind 0 has to unlock the box that the pie locked.
    f.rgTypGrafu->SetItemIndex(0);
    f.rgTypGrafu->OnClick();
    EXPECT_TRUE(f.sePocetHodnot->isEnabled());
}

TEST_F(ChartTest, ShowChartPagesAndRemembersTheChoice)
{
    ScopedScriptedDialogs dialogs;
    TfInfoCharts *form = nullptr;
    dialogs->push(settings(
        [](TfInfoCharts &g) {
            EXPECT_EQ(g.rgTypGrafu->ItemIndex(), 0);
            // Ten values per page split the 30 days into the three pages checked in the chart
            // window.
            EXPECT_EQ(g.sePocetHodnot->value(), 10);
            tick(g, 1);
            g.rgTypGrafu->SetItemIndex(3);
            g.rgPopiskyHodnot->SetItemIndex(1);
        },
        form));
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        auto &f = dynamic_cast<TfInfoCharts &>(dialog);
        EXPECT_EQ(f.DBChart1->title(), QStringLiteral("Denní výroba"));
        EXPECT_EQ(f.DBChart1->kind(), ChartKind::Point);
        EXPECT_FALSE(f.DBChart1->legendShown());
        EXPECT_EQ(f.labStranka->text(), QStringLiteral("Stránka 1 z 3"));
        EXPECT_FALSE(f.btnPrvni->isEnabled());
        EXPECT_FALSE(f.btnPredch->isEnabled());
        EXPECT_TRUE(f.btnDalsi->isEnabled());
        // Jumping to the last page and stepping back once lands on page 2, which covers rows 11 to
        // 20. Its first category is therefore 11 April, and its first K1 label is 11 * 1 = 11.
        f.btnPosl->click();
        EXPECT_EQ(f.labStranka->text(), QStringLiteral("Stránka 3 z 3"));
        EXPECT_FALSE(f.btnDalsi->isEnabled());
        EXPECT_FALSE(f.btnPosl->isEnabled());
        EXPECT_TRUE(f.btnPrvni->isEnabled());
        f.btnPredch->click();
        EXPECT_EQ(f.DBChart1->page(), 2);
        EXPECT_EQ(f.DBChart1->pageCategories().first(), QStringLiteral("11.4.2012"));
        EXPECT_EQ(f.DBChart1->markTexts(0).first(), QStringLiteral("11"));
        f.resize(900, 560);
        QApplication::processEvents();
        SaveScreenshot(f, "analyses-chart-points");
        // ShowChart() below does not return until the chart window is closed, so the script has to
        // close it.
        f.btnZavrit->click();
    }));
    TfInfoCharts::ShowChart(table, QStringLiteral("Den"), {}, false, QStringLiteral("Denní výroba"));
    EXPECT_TRUE(dialogs->allAnswered());

    // The next chart starts with the last choice; a cancelled dialog draws nothing.
    dialogs->push(settings(
        [](TfInfoCharts &g) {
            // These values come from the choice made in the first run, not from the defaults,
            // which would be 0 for the kind.
            EXPECT_EQ(g.rgTypGrafu->ItemIndex(), 3);
            EXPECT_EQ(g.rgPopiskyHodnot->ItemIndex(), 1);
            EXPECT_EQ(g.clbSloupce->item(0)->checkState(), Qt::Checked) << "the column drawn last";
            tick(g, 0);
        },
        form));
    dialogs->push(ScriptedAnswer::Press(0)); // no column ticked
    // This cancels the settings dialog left open behind the warning. No answer is queued for a
    // chart window, because none may appear.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BtnZrusit"))->click(); }));
    TfInfoCharts::ShowChart(table, QStringLiteral("Den"), {}, false, QString());
    EXPECT_TRUE(dialogs->allAnswered());
    // The remembered kind survives the cancelled dialog and goes back to 0 only through
    // InitParametry().
    EXPECT_EQ(InfoChartsParametry().TypGrafu, 3);
    TfInfoCharts::InitParametry();
    EXPECT_EQ(InfoChartsParametry().TypGrafu, 0);
    EXPECT_EQ(InfoChartsParametry().HodnotNaStranku, 10);
}

// The settings open at the size their layout asks for, can be resized, and
// have the given columns ticked: OK draws the chart at once.
TEST_F(ChartTest, SettingsDialogIsLaidOutWithItsColumnsPreselected)
{
    ScopedScriptedDialogs dialogs;
    QStringList zaskrtnute;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        TfInfoCharts *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = dynamic_cast<TfInfoCharts *>(w); c && dialog.isAncestorOf(c->panelNastaveni)) f = c;
        // A failed assertion leaves just this lambda, not the whole test, and the lines below
        // would otherwise use a null pointer.
        ASSERT_NE(f, nullptr);
        // Pending layout events have to be handled first, or the sizes measured below would not be
        // final.
        QApplication::processEvents();
        const QSize potreba = f->panelNastaveni->layout()->totalSizeHint();
        EXPECT_GE(f->panelNastaveni->width(), potreba.width());
        EXPECT_GE(f->panelNastaveni->height(), potreba.height());
        EXPECT_GE(dialog.width(), potreba.width());
        EXPECT_NE(dialog.minimumSize(), dialog.maximumSize()) << "the dialog can be resized";
        for (int i = 0; i < f->clbSloupce->count(); ++i)
            if (f->clbSloupce->item(i)->checkState() == Qt::Checked) zaskrtnute << f->clbSloupce->item(i)->text();
        SaveScreenshot(dialog, "analyses-chart-settings.png");
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    }));
    // Starting from -1 tells a chart window that never opened from one that drew no series.
    int serie = -1;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        serie = int(dynamic_cast<TfInfoCharts &>(dialog).DBChart1->chartData().series.size());
        dialog.reject();
    }));
    TfInfoCharts::ShowChart(table, QStringLiteral("Den"), {}, false, QStringLiteral("Výroba"),
                            {QStringLiteral("K2"), QStringLiteral("K3")});
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(zaskrtnute, (QStringList{QStringLiteral("K2"), QStringLiteral("K3")}));
    EXPECT_EQ(serie, 2);
}

TEST_F(ChartTest, PrintsToPdfAndCopiesToTheClipboard)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graf.pdf"));
    ScopedServices<ReportPreviewServices> services;
    // Stands in for the print dialog: it sends the output to a PDF file in the temporary folder,
    // and returning true accepts the print.
    services->printDialog = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    InfoChartsParametry().TypGrafu = 0;
    TfInfoCharts f(table, QStringLiteral("Den"), {}, false);
    tick(f, 2);
    // Draws the ticked columns straight into the window, so neither the settings nor a modal loop
    // is involved.
    f.BuildChart(QStringLiteral("Výroba po dnech"));
    f.resize(900, 560);
    f.DBChart1->setMarks(ChartMarks::Values);
    QApplication::processEvents();
    SaveScreenshot(f, "analyses-chart-bars");
    f.Tisk();
    QProcess text;
    // The external tool pdftotext must be installed; the dash makes it write to standard output.
    // If it cannot start, the wait returns false and the test stops here. Finding the title and
    // the series name in its output shows that they were printed as real text.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Výroba po dnech"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Výroba - kWh")));
    KeepScreenshotCopy(pdf, QStringLiteral("analyses-chart.pdf"));

    ScopedScriptedDialogs dialogs;
    // In the format question button 1 puts SVG on the clipboard and button 0, pressed further
    // down, puts a bitmap there.
    dialogs->push(ScriptedAnswer::Press(1));
    f.KopirovatDoSchranky();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Kopírování grafu do schránky"));
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Zvolte formát obrázku"));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml")).contains("<svg"));
    dialogs->push(ScriptedAnswer::Press(0));
    f.KopirovatDoSchranky();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(AnalysisDbTest, ChartDataFromAResult)
{
    ScopedScriptedDialogs dialogs;
    ChartData data;
    // The data is copied out while the window is open, since the table goes away together with the
    // result list.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        auto &results = dynamic_cast<TfInfoResults &>(dialog);
        MemTable &t = *results.AdoMd();
        // Moving to row 2, the last one, makes a lost position visible: reading the table from the
        // start without restoring it would leave another current row.
        t.Last();
        data = ChartDataFromTable(t, QStringLiteral("Nazev"), {t.FieldByName(QStringLiteral("Vyroba"))});
        EXPECT_EQ(t.RecNo(), 2) << "the current row stays";
        dialog.close();
    }));
    TInfoFunkceBase::Run([this] { return std::unique_ptr<TInfoFunkceBase>(analysis()); });
    EXPECT_EQ(data.categories, (QStringList{QStringLiteral("Slunečná"), QStringLiteral("Mlýn na Úpě")}));
    ASSERT_EQ(data.series.size(), 1u);
    EXPECT_EQ(data.series[0].title, QStringLiteral("Výroba - kWh"));
    // The sums per plant, 100.5 + 200.25 + 99.25 and 600, arrive as plain doubles in row order.
    EXPECT_EQ(data.series[0].values, (std::vector<double>{400, 600}));
}
