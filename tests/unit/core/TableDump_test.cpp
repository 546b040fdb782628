#include "dbUtilsMX.h"
#include "CoreServices.h"
#include "ProgressHookMX.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "MemTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct Rows : MemTable {
    explicit Rows(bool flags = true)
    {
        AddField(QStringLiteral("Id"), ftInteger);
        AddField(QStringLiteral("Nazev"), ftWideString, 30);
        AddField(QStringLiteral("Vykon"), ftFloat);
        if (flags) {
            AddField(QStringLiteral("_del"), ftBoolean);
            AddField(QStringLiteral("_zmena"), ftBoolean);
        }
        CreateDataSet();
    }
    void add(int id, const char *nazev, double vykon, bool del = false, bool zmena = true)
    {
        if (FindField(QStringLiteral("_del")))
            AppendRecord({Variant(id), Variant(nazev), Variant(vykon), Variant(del), Variant(zmena)});
        else
            AppendRecord({Variant(id), Variant(nazev), Variant(vykon)});
    }
    QString nazvy()
    {
        QStringList out;
        for (int r = 0; r < RecordCount(); ++r)
            out << RowValue(r, FieldByName(QStringLiteral("Id"))).toString() + u':' +
                       RowValue(r, FieldByName(QStringLiteral("Nazev"))).toString();
        return out.join(u' ');
    }
};

} // namespace

TEST(TableDump, LocatesByIdOrAppends)
{
    Rows target(false);
    target.add(1, "stará", 1);
    target.add(2, "druhá", 2);
    Rows source;
    source.add(2, "nová druhá", 20);
    source.add(3, "třetí", 30);
    TTableDump::TableDump(source, target, dmAllRecords);
    EXPECT_EQ(target.nazvy(), QStringLiteral("1:stará 2:nová druhá 3:třetí"));
    EXPECT_EQ(target.RecNo(), 1);

    TTableDump append;
    append.NoLocate = nlAppend;
    append.Dump(source, target);
    EXPECT_EQ(target.RecordCount(), 5);

    // NoInsert and nlEdit overwrite the current target record.
    TTableDump one;
    one.DumpMode = dmOneRecord;
    one.NoInsert = true;
    source.First();
    target.Last();
    one.Dump(source, target);
    EXPECT_EQ(target.RowValue(4, target.FieldByName(QStringLiteral("Nazev"))).toString(), QStringLiteral("nová druhá"));
    EXPECT_EQ(target.RecordCount(), 5);
}

TEST(TableDump, SoftDeletedAndUnchangedRows)
{
    Rows source;
    source.add(1, "jedna", 1);
    source.add(2, "smazaná", 2, true);
    source.add(3, "beze změny", 3, false, false);
    source.add(4, "čtyři", 4);
    Rows target(false);
    target.add(2, "v cíli", 2);
    TTableDump::TableDump(source, target, dmAllRecords);
    // The deleted row's counterpart and the source row go; the unchanged one is not copied.
    EXPECT_EQ(target.nazvy(), QStringLiteral("1:jedna 4:čtyři"));
    EXPECT_EQ(source.nazvy(), QStringLiteral("1:jedna 3:beze změny 4:čtyři"));

    Rows source2;
    source2.add(2, "smazaná", 2, true);
    source2.add(5, "pět", 5);
    Rows target2(false);
    target2.add(2, "v cíli", 2);
    TTableDump dump;
    dump.DeleteSourceOnly = true;
    dump.Dump(source2, target2);
    EXPECT_EQ(target2.nazvy(), QStringLiteral("2:smazaná 5:pět"));
    EXPECT_EQ(source2.nazvy(), QStringLiteral("5:pět"));

    // A delete handler's silent abort keeps the source row and the copy goes on.
    Rows source3;
    source3.add(2, "smazaná", 2, true);
    source3.add(6, "šest", 6);
    source3.BeforeDelete = [](DataSet &) { Abort(); };
    Rows target3(false);
    TTableDump::TableDump(source3, target3, dmAllRecords);
    EXPECT_EQ(source3.RecordCount(), 2);
    EXPECT_EQ(target3.nazvy(), QStringLiteral("6:šest"));

    // Without the flag fields every row is copied.
    Rows plain(false);
    plain.add(7, "sedm", 7);
    plain.add(8, "osm", 8);
    Rows target4(false);
    TTableDump::TableDump(plain, target4, dmAllRecords);
    EXPECT_EQ(target4.RecordCount(), 2);
}

TEST(TableDump, TranslationsForbiddenFixedAndConverted)
{
    Rows source(false);
    source.add(1, "Výrobna", 12.5);
    MemTable target;
    target.AddField(QStringLiteral("Id"), ftInteger);
    target.AddField(QStringLiteral("Jmeno"), ftWideString, 30);
    target.AddField(QStringLiteral("Vykon"), ftFloat);
    target.AddField(QStringLiteral("Pozn"), ftWideString, 30);
    target.AddField(QStringLiteral("Aktivni"), ftBoolean);
    target.CreateDataSet();
    TTableDump dump;
    dump.PolePrekladu = {QStringLiteral("Nazev=Jmeno")};
    dump.varZakazanaPole = {QStringLiteral(" VYKON ")};
    dump.varDefFields = {QStringLiteral("Pozn=první"), QStringLiteral("pozn=pevná"), QStringLiteral("Aktivni=")};
    dump.Dump(source, target);
    target.First();
    EXPECT_EQ(target.FieldByName(QStringLiteral("Jmeno"))->AsString(), QStringLiteral("Výrobna"));
    EXPECT_TRUE(target.FieldByName(QStringLiteral("Vykon"))->IsNull());
    EXPECT_EQ(target.FieldByName(QStringLiteral("Pozn"))->AsString(), QStringLiteral("pevná"));
    EXPECT_TRUE(target.FieldByName(QStringLiteral("Aktivni"))->IsNull());

    // Stored texts convert into typed fields with UseConvert.
    MemTable texts;
    texts.AddField(QStringLiteral("Datum"), ftWideString, 20);
    texts.AddField(QStringLiteral("Vykon"), ftWideString, 20);
    texts.CreateDataSet();
    texts.AppendRecord({Variant("070320130000"), Variant("2,5")});
    MemTable typed;
    typed.AddField(QStringLiteral("Datum"), ftDateTime);
    typed.AddField(QStringLiteral("Vykon"), ftFloat);
    typed.CreateDataSet();
    TTableDump convert;
    convert.UseConvert = true;
    convert.Dump(texts, typed);
    EXPECT_EQ(typed.FieldByName(QStringLiteral("Datum"))->AsDateTime(), EncodeDate(2013, 3, 7));
    EXPECT_EQ(typed.FieldByName(QStringLiteral("Vykon"))->AsFloat(), 2.5);
}

TEST(TableDump, ErrorsNameTheFieldOrTheRowAndRestoreTheTarget)
{
    Rows source(false);
    source.add(1, "a", 1);
    source.add(2, "b", 2);
    source.AppendRecord({Variant(3), Variant::null(), Variant(3.0)});
    Rows target(false);
    target.FieldByName(QStringLiteral("Nazev"))->SetRequired(true);
    bool ownHandlerRan = false;
    target.BeforePost = [&](DataSet &) { ownHandlerRan = true; };
    int dumpPosts = 0;
    TTableDump dump;
    dump.BeforePost = [&](DataSet &) { ++dumpPosts; };
    try {
        dump.Dump(source, target);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" Řádek:3"))) << e.message().toStdString();
    }
    EXPECT_EQ(dumpPosts, 3);
    EXPECT_FALSE(ownHandlerRan);
    EXPECT_EQ(target.State(), dsBrowse);
    EXPECT_EQ(target.RecordCount(), 2);
    target.AppendRecord({Variant(9), Variant("x"), Variant(1.0)});
    EXPECT_TRUE(ownHandlerRan); // the target's own handler is back

    MemTable texts;
    texts.AddField(QStringLiteral("Id"), ftWideString, 10);
    texts.CreateDataSet();
    texts.AppendRecord({Variant("abc")});
    MemTable ints;
    ints.AddField(QStringLiteral("Id"), ftInteger);
    ints.CreateDataSet();
    try {
        TTableDump::TableDump(texts, ints, dmAllRecords);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\r\nField: Id"))) << e.message().toStdString();
    }
    EXPECT_EQ(ints.RecordCount(), 0);

    TTableDump bad;
    bad.NazevPoleId = QStringLiteral("Id;Nazev");
    EXPECT_THROW(bad.Dump(source, target), EAssertionFailed);
    TTableDump external;
    external.ShowProgressBar = spbExternal;
    EXPECT_THROW(external.Dump(source, target), EAssertionFailed);
}

TEST(TableDump, AppendedRowsGetTheIdTheTargetGenerated)
{
    QTemporaryDir dir;
    TAdoConnectionMX conn;
    conn.SetConnectionString(QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("dump.mdb"))));
    conn.Open();
    ExecSQL(QStringLiteral("CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Nazev VarChar(30), Vykon Float)"), &conn);
    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Nazev, Vykon) VALUES ('první', 1)"), &conn);

    Rows source(false);
    source.add(-1, "nová", 5);
    source.add(-2, "další", 6);
    std::unique_ptr<TADODataSetMX> table = OpenQuery(QStringLiteral("SELECT * FROM Vyrobny"), true, false, &conn);
    TTableDump dump;
    dump.varZakazanaPole = {QStringLiteral("Id")};
    dump.Dump(source, *table);
    EXPECT_EQ(source.nazvy(), QStringLiteral("2:nová 3:další"));
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Nazev FROM Vyrobny WHERE Id = 3"), &conn).toString(),
              QStringLiteral("další"));

    // NekopirujId leaves the source's ids alone.
    Rows keep(false);
    keep.add(-5, "pátá", 5);
    TTableDump dump2;
    dump2.varZakazanaPole = {QStringLiteral("Id")};
    dump2.NekopirujId = true;
    dump2.Dump(keep, *table);
    EXPECT_EQ(keep.nazvy(), QStringLiteral("-5:pátá"));
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), &conn).toInt(), 4);
}

namespace {
struct FakeBar : TProgressMX {
    int steps = 0, stopAfter;
    explicit FakeBar(int stop) : stopAfter(stop) {}
    void SetMax(int) override {}
    void SetText(const QString &) override {}
    bool Step() override { return ++steps < stopAfter; }
};
} // namespace

TEST(TableDump, ProgressStepsAndACancelStopsTheCopySilently)
{
    Rows source(false);
    for (int i = 1; i <= 5; ++i) source.add(i, "x", i);
    Rows target(false);
    FakeBar *created = nullptr;
    QString caption;
    int max = 0;
    std::optional<ScopedServices<TCoreServices>> services(std::in_place);
    (*services)->progressWindow = [&](int aMax, const QString &, const QString &aCaption, bool aShowStorno) {
        auto bar = std::make_unique<FakeBar>(aShowStorno ? 2 : 100);
        created = bar.get();
        caption = aCaption;
        max = aMax;
        return std::unique_ptr<TProgressMX>(std::move(bar));
    };
    TTableDump dump;
    dump.ShowProgressBar = spbButton;
    dump.UserTableName = QStringLiteral("Výrobny");
    EXPECT_THROW(dump.Dump(source, target), EAbort);
    EXPECT_EQ(caption, QStringLiteral("Nahrávám data - Výrobny"));
    EXPECT_EQ(max, 5);
    EXPECT_EQ(target.RecordCount(), 2);

    Rows target2(false);
    TTableDump quiet;
    quiet.ShowProgressBar = spbNoButton;
    quiet.Dump(source, target2);
    EXPECT_EQ(target2.RecordCount(), 5);
    services.reset();

    FakeBar external(3);
    TTableDump ext;
    ext.ShowProgressBar = spbExternal;
    ext.ExternalProgressBar = &external;
    Rows target3(false);
    EXPECT_THROW(ext.Dump(source, target3), EAbort);
    EXPECT_EQ(external.steps, 3);
    EXPECT_EQ(target3.RecordCount(), 3);
}

TEST(TableDump, MultiCopyFiltersAndArrays)
{
    Rows source(false);
    source.add(1, "vzor", 7);
    Rows target(false);
    target.add(10, "a", 0);
    target.add(11, "b", 0);
    TTableDump multi;
    multi.DumpMode = dmMultiCopy;
    multi.varZakazanaPole = {QStringLiteral("Id")};
    source.First();
    multi.Dump(source, target);
    EXPECT_EQ(target.nazvy(), QStringLiteral("10:vzor 11:vzor"));

    Rows filtered(false);
    TTableDump filter;
    filter.FiltrDataSet = [](DataSet &ds) { return ds.FieldByName(QStringLiteral("Id"))->AsInteger() != 10; };
    filter.FiltrDataSet2 = [](DataSet &ds) { return ds.FieldByName(QStringLiteral("Id"))->AsInteger() != 12; };
    target.add(12, "c", 0);
    filter.Dump(target, filtered);
    EXPECT_EQ(filtered.nazvy(), QStringLiteral("11:vzor"));

    // Record to array: slots named, a name translated, a forbidden one skipped, a fixed one as text.
    TTableDump toArray;
    toArray.PoleNazvu = {QStringLiteral("Vykon"), QStringLiteral("Jmeno"), QStringLiteral("Id"), QStringLiteral("Navic")};
    toArray.PolePrekladu = {QStringLiteral("Nazev=Jmeno")};
    toArray.varZakazanaPole = {QStringLiteral("Id")};
    toArray.varDefFields = {QStringLiteral("Vykon=99")};
    VariantArray arr;
    source.First();
    toArray.Dump(source, arr);
    ASSERT_EQ(arr.size(), 4);
    EXPECT_TRUE(arr[0] == Variant("99"));
    EXPECT_TRUE(arr[1] == Variant("vzor"));
    EXPECT_TRUE(arr[2].isEmpty());
    EXPECT_TRUE(arr[3].isEmpty());
    // Without names the slots follow the fields, forbidden ones taking none.
    TTableDump plain;
    plain.varZakazanaPole = {QStringLiteral("Id")};
    plain.Dump(source, arr);
    ASSERT_EQ(arr.size(), 3);
    EXPECT_TRUE(arr[0] == Variant("vzor"));
    EXPECT_TRUE(arr[2].isEmpty());

    // Array to record: the current record is edited and posted.
    TTableDump fromArray;
    fromArray.PoleNazvu = {QStringLiteral("Nazev"), QStringLiteral("Vykon")};
    target.First();
    fromArray.Dump(VariantArray{Variant("z pole"), Variant(3.5)}, target);
    EXPECT_EQ(target.State(), dsBrowse);
    EXPECT_EQ(target.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("z pole"));
    EXPECT_EQ(target.FieldByName(QStringLiteral("Vykon"))->AsFloat(), 3.5);
    EXPECT_EQ(target.FieldByName(QStringLiteral("Id"))->AsInteger(), 10);
}
