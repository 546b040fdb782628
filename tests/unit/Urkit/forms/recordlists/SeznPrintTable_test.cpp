// The record list's print tables: the rows a print takes read again from the
// database (the current one, the marked ones in slices of ids, or all the
// list's condition gives with the marked ones marked), with the fields the
// print needs.

#include "RecordListFixture.h"

#include "Field.h"

#include <QSet>

namespace {

using namespace reclist;

QSet<int> idsOf(TAdoMD &t, bool onlyMarked)
{
    QSet<int> ids;
    Field *vyber = t.FindField(QStringLiteral("_vyber"));
    for (t.First(); !t.Eof(); t.Next())
        if (!onlyMarked || (vyber && !vyber->IsNull() && vyber->AsBoolean()))
            ids.insert(t.FieldByName(QStringLiteral("id"))->AsInteger());
    return ids;
}

TEST_F(RecordListDb, PrintTablesReadTheChosenRowsAgain)
{
    make();
    // Quantities below 10: some 300 rows of the 3000.
    list->OpenTable(QStringLiteral("Zakazka.Mnozstvi < 10"));
    const int shown = rowCount();
    ASSERT_GT(shown, 250);
    ASSERT_LT(shown, Rows);
    // Marks across more than one slice of ids.
    IntegerArray marked;
    for (table().First(); !table().Eof() && marked.size() < 250; table().Next())
        marked << table().FieldByName(QStringLiteral("id"))->AsInteger();
    markIds(marked);
    ASSERT_EQ(list->SelCount(), marked.size());
    const QSet<int> all = idsOf(table(), false);
    table().Locate(QStringLiteral("id"), Variant(marked.last()));
    const int current = marked.last();

    const StringArray names = list->RequiredFieldNames({QStringLiteral("Nazev"), QStringLiteral("_Vyber")});
    EXPECT_TRUE(names.contains(QStringLiteral("id"))) << "the record's key always comes along";
    const struct {
        TDotazTiskVyberZaznamu vyber;
        QSet<int> rows;
        QSet<int> marks;
    } cases[] = {
        {dtvzAktual, {current}, {}},
        {dtvzOznaceny, QSet<int>(marked.begin(), marked.end()), {}},
        {dtvzVse, all, QSet<int>(marked.begin(), marked.end())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.vyber));
        const std::unique_ptr<TAdoMD> t = list->CreatePrintTable(c.vyber, list->FieldDefsMX(), true, names);
        EXPECT_EQ(idsOf(*t, false), c.rows);
        EXPECT_EQ(idsOf(*t, true), c.marks);
        EXPECT_TRUE(t->FindField(QStringLiteral("Nazev")));
    }
    // The list is left as it was.
    EXPECT_EQ(rowCount(), shown);
    EXPECT_EQ(list->SelCount(), marked.size());
    EXPECT_EQ(table().FieldByName(QStringLiteral("id"))->AsInteger(), current);

    // A user print's master needs the list to name it.
    QString name;
    EXPECT_THROW(list->GetDatasetPrintMaster(list->FieldDefsMX(), dtvzVse, name), EAssertionFailed);
}

} // namespace
