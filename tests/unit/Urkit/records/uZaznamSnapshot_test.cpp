// Putting records back as they were stored after a save whose transaction was
// rolled back, so that the next save writes their changes again.

#include "UrSaveFixture.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "uZaznamSnapshot.h"

using namespace urtest;

namespace {

// Adds the order lines shown in a grid to the database fixture. The helpers look at them from both
// sides, as table rows and as records, so a mismatch between the two shows up.
struct Snapshot : UrSaveDb {
    // The lines of order 1 in a memory table with a grid-only column "_del", one record per row.
    void loadLines(MemTable &mt, TZaznamList &list)
    {
        mt.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        mt.GetFieldDefs().add(QStringLiteral("IdZakazky"), ftInteger);
        mt.GetFieldDefs().add(QStringLiteral("Text"), ftWideString, 20);
        mt.GetFieldDefs().add(QStringLiteral("_del"), ftBoolean);
        mt.Open();
        // Sorting by Id gives the rows a known order, so that row 1 of the grid is the first line
        // inserted.
        const auto q = OpenQuery(QStringLiteral("SELECT Id, IdZakazky, Text FROM ZakazkaPol ORDER BY Id"), true, true,
                                 &db);
        for (; !q->Eof(); q->Next())
            mt.AppendRecord({q->GetFields()[0]->Value(), q->GetFields()[1]->Value(), q->GetFields()[2]->Value(),
                             Variant(false)});
        ZaznamListFromDataSet(false, mt, list, TZakazkaPolClass::Instance(), pripojeni);
    }
    // One string per row, "text|del" for a line struck out and "text|" otherwise, so a single
    // comparison covers order, text and mark.
    static QStringList gridRows(MemTable &mt)
    {
        QStringList out;
        for (int r = 0; r < mt.RecordCount(); ++r)
            out << mt.RowValue(r, mt.FieldByName(QStringLiteral("Text"))).toString() + QLatin1Char('|') +
                       (mt.RowValue(r, mt.FieldByName(QStringLiteral("_del"))).toBool() ? QStringLiteral("del")
                                                                                        : QString());
        return out;
    }
    // Reads each text through its record and not from the table, so a record bound to the wrong
    // row would give the wrong text.
    static QStringList listTexts(const TZaznamList &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) out << list.GetZaznam(i)->GetVariant(QStringLiteral("Text")).toString();
        return out;
    }
};

} // namespace

// Covers both kinds of record at once: z already has a row and must be updated again, while fresh
// has none and must be inserted again.
TEST_F(Snapshot, ARecordOfItsOwnIsWrittenAgainAfterARolledBackSave)
{
    auto stored = nova(QStringLiteral("Z1"), QStringLiteral("Mlýn"));
    stored->Post();
    auto z = nacti(stored->Id());
    z->SetStringValue(TZakazka::iNazev, QStringLiteral("Pila"));
    auto fresh = nova(QStringLiteral("Z2"));
    // Kept for comparison, because the save gives the record a key that the rollback makes
    // worthless.
    const int freshId = fresh->Id();

    // The snapshots must be taken before Post, while the change to Nazev still counts as unsaved.
    const TZaznamSnapshot before = TakeZaznamSnapshot(*z);
    const TZaznamSnapshot beforeNew = TakeZaznamSnapshot(*fresh);
    db.BeginTrans(QStringLiteral("Edit form"));
    z->Post();
    fresh->Post();
    // This is why a rollback of the database alone is not enough: the object believes "Pila" is
    // stored, and the next Post would skip it.
    EXPECT_FALSE(z->FieldChanged(TZakazka::iNazev)) << "written: the new value counts as stored";
    db.RollbackTrans();
    // Restored after the rollback, so that objects and database agree again on what is stored.
    RestoreZaznamSnapshot(*z, before);
    RestoreZaznamSnapshot(*fresh, beforeNew);

    EXPECT_TRUE(z->FieldChanged(TZakazka::iNazev));
    EXPECT_EQ(z->GetStringValue(TZakazka::iNazev), QStringLiteral("Pila"));
    // With its earlier key back, fresh is inserted by the next Post and does not try to update a
    // row that was rolled back.
    EXPECT_EQ(fresh->Id(), freshId);
    z->Post();
    fresh->Post();
    // "N" is the name nova gives when none is passed.
    EXPECT_EQ(rows(QStringLiteral("SELECT Cislo, Nazev FROM Zakazka ORDER BY Cislo")),
              (QStringList{QStringLiteral("Z1|Pila"), QStringLiteral("Z2|N")}));
}

// Saves a list with two deletions and one edit, rolls everything back, and then saves again to
// show that the restored records still write to the right rows.
TEST_F(Snapshot, RowsOfAListComeBackInTheirPlacesWithTheirValues)
{
    for (const char *t : {"a", "b", "c", "d"})
        ExecSQL(Format("INSERT INTO ZakazkaPol (IdZakazky, Text) VALUES (1, '%s')", {QString::fromLatin1(t)}), &db);
    MemTable mt;
    TZaznamList list;
    loadLines(mt, list);
    ASSERT_EQ(list.Count(), 4);

    // The user edits "a", strikes "b" and "d" out, and the cursor is on "c".
    auto edit = [&mt](int recNo, const char *field, const Variant &v) {
        // Record numbers start at 1 while list indexes start at 0, so row 2 here is the record at
        // index 1.
        mt.SetRecNo(recNo);
        mt.Edit();
        mt.FieldByName(QString::fromLatin1(field))->SetValue(v);
        mt.Post();
    };
    edit(1, "Text", Variant(QStringLiteral("a2")));
    edit(2, "_del", Variant(true));
    edit(4, "_del", Variant(true));
    // The state the user sees before saving: "a2|", "b|del", "c|", "d|del". The rollback must
    // bring back exactly this, including the edits not yet stored.
    const QStringList shown = gridRows(mt);

    {
        // Created before the first deletion, so it knows the complete list and the place of each
        // record.
        TZaznamListRestorePoint point(list);
        db.BeginTrans(QStringLiteral("Edit form"));
        // Backwards, because removing a record shifts those after it: "d" at index 3 goes first,
        // then "b" at index 1, and the indexes still to be visited do not move.
        for (int i = list.Count() - 1; i >= 0; --i) {
            TZaznamBase *z = list.GetZaznam(i);
            if (!z->GetVariant(QStringLiteral("_del")).toBool()) continue;
            z->Delete(true);
            // Removed through the restore point and not from the list directly, which lets
            // Rollback put the record back.
            point.Remove(z);
        }
        // Index 0 is still the edited line, since only records behind it were removed.
        list.GetZaznam(0)->Post(true);
        EXPECT_EQ(gridRows(mt), (QStringList{QStringLiteral("a2|"), QStringLiteral("c|")}));
        db.RollbackTrans();
        // The database is rolled back first and the list second; each undoes only its own side.
        point.Rollback();
    }

    EXPECT_EQ(gridRows(mt), shown);
    EXPECT_EQ(listTexts(list), (QStringList{QStringLiteral("a2"), QStringLiteral("b"), QStringLiteral("c"),
                                            QStringLiteral("d")}));
    // The table holds "a" again while the grid keeps "a2", so the edit is still waiting to be
    // saved.
    EXPECT_EQ(rows(QStringLiteral("SELECT Text FROM ZakazkaPol ORDER BY Id")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));

    // The second save writes everything again; each record is bound to its own row.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TZaznamBase *z = list.GetZaznam(i);
        if (!z->GetVariant(QStringLiteral("_del")).toBool()) continue;
        z->Delete(true);
        // This time the removal is final, so the list is changed directly and no restore point is
        // needed.
        list.Remove(z);
    }
    for (int i = 0; i < list.Count(); ++i) list.GetZaznam(i)->Post(true);
    // "a2" shows that the edit was written a second time, and the missing "b" and "d" that both
    // deletions reached their own rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT Text FROM ZakazkaPol ORDER BY Id")),
              (QStringList{QStringLiteral("a2"), QStringLiteral("c")}));
}
