/*
 * Follows an analysis from its SQL text to the displayed result: joining the clauses, loading and
 * merging, showing the list modally, embedding it in another widget or handing it to a caller. The
 * failure tests check that a cancelled or broken run leaves no result window behind. The database
 * tests share the fixture's two plants, while the SQL and period tests use a small analysis that
 * never opens a connection.
 */
#include "AnalysisFixture.h"

#include "DebugInfoMX.h"
#include "Exception.h"
#include "Screenshot.h"
#include "SeznGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// An analysis with only the parts BuildSql reads.
class TSqlPartsAnalyza : public TInfoFunkce {
public:
    // Set by each case and returned unchanged by the getters; an empty string stands for a clause
    // that is not wanted.
    QString where, groupBy, having, orderBy;
    QString GetCaption() const override { return QStringLiteral("SQL"); }
    QString ClassName() const override { return QStringLiteral("TSqlPartsAnalyza"); }
    void PrepareFieldDefs() override {}
    QString GetSelect() const override { return QStringLiteral("a, b"); }
    QString GetFrom() const override { return QStringLiteral("T"); }
    QString GetWhere() const override { return where; }
    QString GetGroupBy() const override { return groupBy; }
    QString GetHaving() const override { return having; }
    QString GetOrderBy() const override { return orderBy; }
};

} // namespace

TEST(InfoFunkceSql, ClausesOnlyWhenGiven)
{
    struct Case {
        const char *where, *groupBy, *having, *orderBy, *sql;
    } cases[] = {
        {"", "", "", "", "SELECT a, b FROM T"},
        {"a > 1", "", "", "", "SELECT a, b FROM T WHERE a > 1"},
        {"", "a", "", "b", "SELECT a, b FROM T GROUP BY a ORDER BY b"},
        {"a > 1", "a, b", "Count(*) > 2", "a DESC",
         "SELECT a, b FROM T WHERE a > 1 GROUP BY a, b HAVING Count(*) > 2 ORDER BY a DESC"},
    };
    for (const Case &c : cases) {
        TSqlPartsAnalyza a;
        a.where = QLatin1String(c.where);
        a.groupBy = QLatin1String(c.groupBy);
        a.having = QLatin1String(c.having);
        a.orderBy = QLatin1String(c.orderBy);
        EXPECT_EQ(a.BuildSql(), QLatin1String(c.sql));
    }
}

TEST_F(AnalysisDbTest, RunLoadsMergesComputesAndShowsModally)
{
    ScopedScriptedDialogs dialogs;
    QStringList seen;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        // Everything is read inside the script because Run() frees the result list once the dialog
        // has closed.
        auto &results = dynamic_cast<TfInfoResults &>(dialog);
        DataSet &t = *results.AdoMd();
        EXPECT_EQ(results.objectName(), QStringLiteral("InfoResult_TVyrobaVyrobenAnalyza"));
        EXPECT_EQ(results.windowTitle(), QStringLiteral("Výsledky analýzy - Výroba podle výroben"));
        EXPECT_EQ(results.labPopisSeznamu->text(), QStringLiteral("Výroba podle výroben"));
        EXPECT_EQ(t.RecNo(), 1) << "the first row is current";
        for (int r = 1; r <= t.RecordCount(); ++r)
            seen << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(Cell(t, r, "id").toInt())
                        .arg(Cell(t, r, "Nazev").toString(), Cell(t, r, "Vyroba").toString(),
                             Cell(t, r, "Pocet").toString(),
                             QString::number(Cell(t, r, "Podil").toDouble(), 'f', 2));
        // The list's sums: every row while none is marked.
        const int col = results.DBGridEh1->FindColumn(QStringLiteral("Vyroba"));
        // The footer may group thousands with a no-break space, which is removed so that 400 + 600
        // compares equal to 1000.
        EXPECT_EQ(results.DBGridEh1->FooterText(col).remove(QChar(0xA0)), QStringLiteral("1000"));
        EXPECT_TRUE(results.btnGraf->isEnabled());
        results.resize(960, 420);
        QApplication::processEvents();
        SaveScreenshot(results, "analyses-result-list");
        dialog.close();
    }));
    TInfoFunkceBase::Run([this] { return std::unique_ptr<TInfoFunkceBase>(analysis()); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 Slunečná 400 3 40.00"), QStringLiteral("2 Mlýn na Úpě 600 1 60.00")}));
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(openResults().isEmpty()) << "the result list is freed after it closes";
}

TEST_F(AnalysisDbTest, CancelledParametersShowNothing)
{
    struct TCancelled : TVyrobaVyrobenAnalyza {
        bool ZadatParametry() override { return false; }
    };
    ScopedScriptedDialogs dialogs; // any dialog would fail: none is scripted
    TInfoFunkceBase::Run([this] {
        // analysis() returns the base type, so the derived one is built here and needs its
        // connection set by hand.
        auto a = std::make_unique<TCancelled>();
        a->db = &db;
        return std::unique_ptr<TInfoFunkceBase>(std::move(a));
    });
    EXPECT_TRUE(dialogs->requests().isEmpty());
    EXPECT_TRUE(openResults().isEmpty());
}

TEST_F(AnalysisDbTest, FailingQueryFreesTheResultAndAttachesItsSql)
{
    // The debug lines are shared by the whole program; clearing them makes sure the SQL found
    // below comes from this query.
    ClearDebugInfo();
    ScopedScriptedDialogs dialogs;
    auto a = analysis();
    // The table name is wrong on purpose: the query fails while loading, after the result object
    // has been made and before it could be shown.
    a->from = QStringLiteral("NeniTabulka");
    EXPECT_THROW(a->Vykonat(), Exception);
    EXPECT_TRUE(openResults().isEmpty());
    EXPECT_TRUE(DebugInfoLines().join(QLatin1Char('\n')).contains(QStringLiteral("FROM NeniTabulka")))
        << DebugInfoLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs->requests().isEmpty()) << "the failing result is never shown";
}

TEST_F(AnalysisDbTest, EmbeddedResultMovesIntoTheParent)
{
    // `host` is declared before the analysis and so destroyed after it. The embedded result
    // belongs to `parent` and therefore lives on until `host` deletes its children.
    QWidget host;
    auto *parent = new QWidget(&host);
    // The layout installs itself on `parent`, which then owns it, so no pointer is kept.
    new QVBoxLayout(parent);
    auto a = analysis();
    a->merge = false;
    a->FParent = parent;
    ScopedScriptedDialogs dialogs;
    a->Vykonat();
    EXPECT_TRUE(dialogs->requests().isEmpty()) << "an embedded result is not shown modally";
    const QList<TfInfoResults *> results = openResults();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->parentWidget(), parent) << "freed with the parent";
    // Embedding keeps the result object alive but hides its button panel and moves its pages
    // directly into the parent.
    EXPECT_TRUE(results[0]->panelTlacitka->isHidden());
    EXPECT_EQ(results[0]->PageList->parentWidget(), parent);
    EXPECT_EQ(Cell(*results[0]->AdoMd(), 2, "Nazev").toString(), QString()) << "nothing merged";
}

TEST_F(AnalysisDbTest, WrapperRunHandsTheFilledListToTheCaller)
{
    TfInfoResults *results = nullptr;
    QObject wrapper;
    // The analysis goes in by ownership and comes back to the caller, while the list is returned
    // through the reference. Holding on to `a` keeps the analysis alive as long as the list is in
    // use.
    std::unique_ptr<TInfoFunkce> a = TInfoFunkce::WrapperRun(analysis(), &wrapper, results);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(a->Wrapper, &wrapper);
    EXPECT_EQ(results->AdoMd()->RecordCount(), 2);
    // Nobody closes this list in a dialog, so the test has to free it itself.
    FreeSezn(results);
}

namespace {

// Fills period tables and counts the rows it was asked to complete.
class TObdobiAnalyza : public TSqlPartsAnalyza {
public:
    int rowsCompleted = 0;
    void FillObdobiRow(MemTable &table) override
    {
        // The count is raised before it is stored, so the first row gets 1, and the number in the
        // last row equals the number of calls.
        ++rowsCompleted;
        table.FieldByName(QStringLiteral("Poradi"))->SetAsInteger(rowsCompleted);
    }
};

void createPeriodFields(MemTable &table, const QString &)
{
    // Fields that already exist are left alone, so calling this again for the same table adds no
    // duplicates.
    if (table.GetFieldDefs().count() > 0) return;
    table.GetFieldDefs().add(QStringLiteral("Obdobi"), ftDate);
    table.GetFieldDefs().add(QStringLiteral("ObdobiStr"), ftWideString, 60);
    table.GetFieldDefs().add(QStringLiteral("Poradi"), ftInteger);
}

} // namespace

TEST(InfoFunkceObdobi, FillsOneRowPerPeriodThroughTheRowHook)
{
    TObdobiAnalyza a;
    TAdoMD table;
    // Neither date falls on a quarter boundary. 15 March lies in the first quarter and 2 May in
    // the second, so two rows are expected, and the second begins on 1 April rather than on a date
    // from the range.
    a.FillObdobi(table, {trCtvrtleti, 0}, EncodeDate(2012, 3, 15), EncodeDate(2012, 5, 2), createPeriodFields);
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(a.rowsCompleted, 2);
    EXPECT_EQ(Cell(table, 1, "ObdobiStr").toString(), QStringLiteral("První čtvrtletí 2012"));
    EXPECT_EQ(Cell(table, 2, "ObdobiStr").toString(), QStringLiteral("Druhé čtvrtletí 2012"));
    EXPECT_EQ(Cell(table, 2, "Obdobi").toDouble(), EncodeDate(2012, 4, 1));
    EXPECT_EQ(Cell(table, 2, "Poradi").toInt(), 2);
    // The rows were filled in by code and not by a query, so there is nothing to load from the
    // database.
    EXPECT_FALSE(table.LoadFromAdo());
}

TEST(InfoFunkceObdobi, NoBreakdownIsAnError)
{
    TObdobiAnalyza a;
    MemTable table;
    // The exception has to come before the table is given fields or opened, which the check on
    // Active() confirms.
    EXPECT_THROW(a.FillObdobi(table, {trNerozepisovat, 0}, EncodeDate(2012, 1, 1), EncodeDate(2012, 2, 1),
                              createPeriodFields),
                 Exception);
    EXPECT_FALSE(table.Active()) << "the table is not touched";
}
