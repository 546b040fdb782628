#include "AnalysisFixture.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "SeznGrid.h"
#include "SysUtilsMX.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

namespace {

// A result list of period rows as an analysis leaves it.
class ResultsTest : public ::testing::Test {
protected:
    TfInfoResults *list = nullptr;

    void TearDown() override { FreeSezn(list); }

    void make(int rows, TFieldDefsMXArray extra = {})
    {
        list = TfInfoResultsClass::Instance().CreateForm(nullptr);
        list->setObjectName(QStringLiteral("InfoResult_TTest"));
        TFieldDefsMXArray defs{AnalysisDef("Obdobi", ftDate, ""), AnalysisDef("ObdobiStr", ftWideString, "Období", ctNull, 40),
                               AnalysisDef("Vyroba", ftCurrency, "Výroba", ctSum)};
        for (TFieldDefMX &d : extra) defs.push_back(d);
        for (size_t i = 0; i < defs.size(); ++i) defs[i].OrderIndex = static_cast<int>(i) + 1;
        list->Init(false, QStringLiteral("Výroba po měsících"), defs, QStringLiteral("Výrobna Slunečná"));
        list->CreateResultFields();
        MemTable &t = *list->AdoMd();
        t.CreateDataSet();
        // Months whose names sort differently from their dates.
        const std::vector<TObdobiRozepsani> months =
            rows == 0 ? std::vector<TObdobiRozepsani>{}
                      : RozepsatObdobi({trMesice, 0}, EncodeDate(2012, 1, 1), EncodeDate(2012, rows, 1));
        for (const TObdobiRozepsani &m : months) {
            t.Append();
            t.FieldByName(QStringLiteral("Obdobi"))->SetAsDateTime(m.Od);
            t.FieldByName(QStringLiteral("ObdobiStr"))->SetAsString(m.Text);
            t.FieldByName(QStringLiteral("Vyroba"))->SetAsFloat(100.0 * MonthOf(m.Od));
            t.Post();
        }
        list->CreateResultColumns();
        list->FinishLoad();
    }
    QStringList column(const char *field) const
    {
        QStringList out;
        MemTable &t = *list->AdoMd();
        for (int r = 1; r <= t.RecordCount(); ++r) out << Cell(t, r, field).toString();
        return out;
    }
};

} // namespace

TEST_F(ResultsTest, CaptionsSumsAndChronologicalSortByPeriodText)
{
    make(4);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Výsledky analýzy - Výroba po měsících"));
    EXPECT_EQ(list->labDetailPopisu->text(), QStringLiteral("Výrobna Slunečná"));
    EXPECT_EQ(list->IniSection(QStringLiteral("FormSize")).left(17), QStringLiteral("InfoResult_TTest_"))
        << "each analysis keeps its own INI sections";
    const auto footer = [this] { return list->DBGridEh1->FooterText(list->DBGridEh1->FindColumn(QStringLiteral("Vyroba"))); };
    EXPECT_EQ(footer(), QStringLiteral("1000"));
    list->SetSelRec(true, true, 2);
    list->SetSelRec(true, true, 4);
    EXPECT_EQ(footer(), QStringLiteral("600")) << "the marked rows only";

    list->Sort()->AddFiledName(QStringLiteral("ObdobiStr"), true, -1, true);
    list->ApplySort();
    EXPECT_EQ(column("ObdobiStr"), (QStringList{"duben 2012", "březen 2012", "únor 2012", "leden 2012"}));
    list->SaveLastSort();
    EXPECT_TRUE(list->LSetridenoDle->text().startsWith(QStringLiteral("Setříděno dle sloupce: ")));
}

TEST_F(ResultsTest, SortFieldsOfCodesAndNumbers)
{
    const struct {
        const char *defs; // definitions the list has, besides the period columns
        const char *sort;
        const char *expected;
    } cases[] = {
        {"", "ObdobiStr", "Obdobi"},
        {"KodFix;KodVar;Kod", "Kod desc", "KodFix desc, KodVar desc, Kod desc"},
        {"KodVar;Kod", "Kod", "KodVar, Kod"},
        {"Kod;KodPodskladu", "KodZbozi_KodPodskladu desc", "Kod desc, KodPodskladu desc"},
        {"CisloFix;CisloVar;Cislo", "Cislo", "CisloFix, CisloVar, Cislo"},
        {"CisloVar;Cislo", "Vyroba;Cislo desc", "Vyroba, Cislo desc, CisloVar desc"},
    };
    for (const auto &c : cases) {
        TFieldDefsMXArray extra;
        for (const QString &name : QString::fromLatin1(c.defs).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            extra.push_back(AnalysisDef("x", ftWideString, "x", ctNull, 10));
            extra.back().FieldName = name;
        }
        FreeSezn(list);
        make(1, extra);
        TSortBase &sort = *list->Sort();
        sort.Clear();
        for (const QString &part : QString::fromLatin1(c.sort).split(QLatin1Char(';'))) {
            const QStringList words = part.split(QLatin1Char(' '));
            sort.AddFiledName(words[0], words.size() > 1);
        }
        QString order;
        sort.GetOrderBy(false, QString(), order);
        EXPECT_EQ(order, QLatin1String(c.expected)) << c.sort;
    }
}

TEST_F(ResultsTest, BreakdownMenusAndOpeningTheRecord)
{
    make(3);
    QList<int> breakdowns;
    list->OnRozepsani = [&](DataSet &ds, int tag) {
        EXPECT_EQ(&ds, list->AdoMd());
        breakdowns << tag;
    };
    int opened = 0;
    list->OnOpenRecord = [&](TfInfoResults &) { ++opened; };

    list->btnRozepsat->click(); // no menu: tag 0
    EXPECT_EQ(breakdowns, QList<int>{0});
    EXPECT_EQ(list->miRozepsat->text(), QStringLiteral("Rozepsat údaje..."));

    QMenu menu;
    for (int tag : {1, 2, 3}) SetMenuItemTag(menu.addAction(QStringLiteral("Položka %1").arg(tag)), tag);
    list->SetRozepsatMenu(&menu, {2});
    EXPECT_EQ(list->miRozepsat->text(), QStringLiteral("Rozepsat údaje"));
    ASSERT_NE(list->ButtonMenu(), nullptr);
    ASSERT_NE(list->miRozepsat->menu(), nullptr);
    for (QMenu *m : {list->ButtonMenu(), list->miRozepsat->menu()}) {
        ASSERT_EQ(m->actions().size(), 3);
        EXPECT_TRUE(m->actions()[0]->isEnabled());
        EXPECT_FALSE(m->actions()[1]->isEnabled()) << "excluded in both menus";
        m->actions()[2]->trigger();
    }
    EXPECT_EQ(breakdowns, (QList<int>{0, 3, 3}));

    list->btnOtevrit->click();
    list->aOtevrit->trigger();
    EXPECT_EQ(opened, 2);
    list->SetPovolitOtevreni(false);
    EXPECT_FALSE(list->btnOtevrit->isEnabled());
    list->OtevritKartu();
    EXPECT_EQ(opened, 2);

    list->SetPovolitRozepsani(false);
    EXPECT_FALSE(list->btnRozepsat->isEnabled());
    EXPECT_EQ(list->ButtonMenu(), nullptr);
}

TEST_F(ResultsTest, EmptyResultRefusesBreakdownAndOpensNothing)
{
    make(0);
    ASSERT_EQ(list->AdoMd()->RecordCount(), 0);
    int calls = 0;
    list->OnRozepsani = [&](DataSet &, int) { ++calls; };
    list->OnOpenRecord = [&](TfInfoResults &) { ++calls; };
    try {
        list->Rozepsat(0);
        ADD_FAILURE() << "no error";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Není vybrán žádný záznam!"));
        EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
    }
    list->OtevritKartu();
    EXPECT_EQ(calls, 0);
}

TEST_F(ResultsTest, ItemInformationMenu)
{
    make(2);
    EXPECT_FALSE(list->btnKomplexInfo->isEnabled()) << "no menu, nothing to do";
    QMenu menu;
    for (int tag : {7, 8}) SetMenuItemTag(menu.addAction(QStringLiteral("Info %1").arg(tag)), tag);
    QList<int> tags;
    list->OnKomplexInfo = [&](DataSet &, int tag) { tags << tag; };
    list->SetKomplexInfoMenu(&menu);
    EXPECT_TRUE(list->btnKomplexInfo->isEnabled());
    list->SetKomplexInfoEnabled(8, false);
    EXPECT_FALSE(list->KomplexInfoMenu()->actions()[1]->isEnabled());
    EXPECT_FALSE(list->miKomplexInfo->menu()->actions()[1]->isEnabled());
    list->KomplexInfoMenu()->actions()[0]->trigger();
    EXPECT_EQ(tags, QList<int>{7});
    list->SetKomplexInfoMenu(nullptr);
    EXPECT_FALSE(list->btnKomplexInfo->isEnabled());
    EXPECT_FALSE(list->OnKomplexInfo);
}

// The detail page list moves into the row detail panel of rows whose
// "MaDetail" is set and back under the list when the panel is switched off.
TEST_F(ResultsTest, DetailPagesInTheRowDetailPanel)
{
    make(4, {AnalysisDef("MaDetail", ftBoolean, "")});
    MemTable &t = *list->AdoMd();
    for (int r : {2, 4}) {
        t.SetRecNo(r);
        t.Edit();
        t.FieldByName(QStringLiteral("MaDetail"))->SetAsBoolean(true);
        t.Post();
    }
    t.First();
    list->SetDetailVisible(true);
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(list->PLDetail->parentWidget(), list->Splitter);

    list->SetRowDetailPanelVisible(true);
    const auto inPanelUnder = [this, &t](int recNo) {
        t.SetRecNo(recNo);
        QApplication::processEvents();
        return list->PLDetail->parentWidget() == list->DBGridEh1 && list->PLDetail->isVisible();
    };
    EXPECT_FALSE(inPanelUnder(1));
    EXPECT_TRUE(inPanelUnder(2));
    EXPECT_FALSE(inPanelUnder(3));
    EXPECT_TRUE(inPanelUnder(4));
    EXPECT_EQ(list->DBGridEh1->RowDetailRow(), 3);

    list->SetRowDetailPanelVisible(false);
    QApplication::processEvents();
    EXPECT_EQ(list->PLDetail->parentWidget(), list->Splitter);
    EXPECT_TRUE(list->PLDetail->isVisible());
    EXPECT_TRUE(list->PLDetail->mask().isEmpty());
    EXPECT_EQ(list->DBGridEh1->rowHeight(3), list->DBGridEh1->rowHeight(0));
}
