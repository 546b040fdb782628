/*
 * Checks a Qt item model laid over a MemTable in both directions. Changes made through the dataset
 * must reach the model as row inserts, removals, data changes or a single reset, and setData on
 * the model must run through the dataset's own edit and post. The fixture fills three rows, hides
 * one field and only then builds the model. The signal spies count from their creation on, so the
 * later counts in a test include its earlier steps.
 */
#include "DataSetTableModel.h"

#include "DataSource.h"
#include "DbTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

class DataSetTableModelTest : public ::testing::Test {
protected:
    // Declared before the model and the tester, so it is destroyed after both; the model works on
    // a pointer to this table.
    MemTable t;
    std::unique_ptr<DataSetTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    void SetUp() override
    {
        openSampleTable(t);
        appendRows(t, {{1, "a"}, {2, "b"}, {3, "c"}});
        t.First();
        t.FieldByName(QStringLiteral("Datum"))->SetVisible(false);
        model = std::make_unique<DataSetTableModel>(&t);
        // Qt's tester checks the model's consistency whenever it signals a change, and in Fatal
        // mode a violation ends the test program.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    QString cell(int row, int column) const { return model->data(model->index(row, column)).toString(); }
};

TEST_F(DataSetTableModelTest, ShowsVisibleFieldsAndDisplayTexts)
{
    EXPECT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazev"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("c"));
    // Column 0 is the integer Id, and numbers are aligned to the right.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    t.FieldByName(QStringLiteral("Datum"))->SetVisible(true);
    EXPECT_EQ(model->columnCount(), 4);
}

TEST_F(DataSetTableModelTest, FollowsInsertsDeletesAndEdits)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    t.Next();
    t.Insert(); // before row 1
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted and rowsRemoved is the first affected row, counted from 0.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model->rowCount(), 4);
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("nový"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("nový"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("b"));
    // Cancelling takes the unposted row out again, which the model must report as a removal and
    // not as a reset.
    t.Cancel();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model->rowCount(), 3);

    t.Append();
    t.FieldByName(QStringLiteral("Id"))->SetAsInteger(4);
    t.Post();
    // Append has already announced the row, so Post must not announce it a second time.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 3);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(cell(3, 0), QStringLiteral("4"));

    t.First();
    t.Next();
    changed.clear();
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("B"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    t.Post();
    EXPECT_EQ(cell(1, 1), QStringLiteral("B"));

    t.Delete();
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 1);
    EXPECT_EQ(model->rowCount(), 3);
    // Inserting, cancelling, posting and deleting must all get by without a reset, which would
    // cost a view its selection and scroll position.
    EXPECT_EQ(reset.count(), 0);

    t.SortByFields(QStringLiteral("Id desc"));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("4"));
    t.Close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

TEST_F(DataSetTableModelTest, EditsGoThroughTheDataSet)
{
    QStringList events;
    recordEvents(t, events);
    EXPECT_TRUE(model->flags(model->index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->setData(model->index(2, 1), QStringLiteral("cé")));
    // The cursor stood on the first row, so writing to row 2 scrolls there first, then edits and
    // posts by itself.
    EXPECT_EQ(events, (QStringList{"BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("cé"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("cé"));

    QString error;
    model->OnError = [&](const Exception &e) { error = e.message(); };
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("x")));
    EXPECT_EQ(error, QStringLiteral("'x' is not a valid integer value for field 'Id'"));
    // Ends any edit the refused value left open, so the next setData has to start its own.
    t.Cancel();

    // Abort is a silent refusal: setData returns false, but OnError is not called.
    t.BeforeEdit = [](DataSet &) { Abort(); };
    error.clear();
    EXPECT_FALSE(model->setData(model->index(1, 1), QStringLiteral("y")));
    EXPECT_TRUE(error.isEmpty());
    t.SetReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataSetTableModelTest, BulkChangesResetOnce)
{
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // Ten appended rows reach the model as one reset when the controls are enabled again: 3 + 10 =
    // 13.
    t.DisableControls();
    for (int i = 10; i < 20; ++i) t.AppendRecord({Variant(i), Variant("x")});
    t.EnableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->rowCount(), 13);

    // A bulk load writes straight into the row data and also ends in one reset.
    t.BeginLoad();
    t.AppendRecordData()[0] = Variant(99);
    t.EndLoad();
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model->rowCount(), 14);
}

} // namespace
