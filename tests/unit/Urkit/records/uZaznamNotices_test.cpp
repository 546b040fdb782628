// Refresh notices, the memory-table row hook and notification settings.

#include "AdoMD.h"
#include "JclSimpleXMLMX.h"
#include "UrSaveFixture.h"
#include "uUrServices.h"
#include "uUrUpzn.h"

using namespace urtest;

namespace {

// Orders whose memory-table rows get a derived column.
class TZakazkaMTClass : public TZaznamClassOf<TZakazkaMTClass, TZakazkaClass, TZakazka> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaMT"); }
    // Reads and writes through the given bookmark, so the result does not depend on where the
    // table's cursor stands. The table must have both Cislo and _Popis.
    void ReadRecordAfter(MemTable &mt, Bookmark rec, bool, bool) const override
    {
        const QString cislo = mt.RecordValue(rec, mt.FieldByName(QStringLiteral("Cislo"))).toString();
        mt.SetRecordValue(rec, mt.FieldByName(QStringLiteral("_Popis")), Variant(QStringLiteral("Zakázka ") + cislo));
    }
};

// Unlike the deletion tests it creates no orders, so the change counter still reads -1 when a test
// begins.
struct Notices : UrSaveDb {
    QStringList journal;
    void SetUp() override
    {
        UrSaveDb::SetUp();
        FormUrSeznList()->Add(new FakeSeznam(&TZakazkaClass::Instance(), &journal, QStringLiteral("zakazky")));
    }
};

} // namespace

TEST_F(Notices, ListsAndOtherInstancesHearOfChanges)
{
    const TZakazkaClass &c = TZakazkaClass::Instance();
    c.SendRefreshSezn({4, 5}, true);
    // The first number is how many ids were sent, the second the flag passed in.
    EXPECT_EQ(journal, QStringList{"zakazky RefreshRecord 2 1 1"});
    journal.clear();
    auto z = nova(QStringLiteral("Z1"));
    // Holds back both kinds of notice: the open list hears nothing and the counter for other
    // instances does not move.
    z->Post(true); // the notices left to the caller
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(counter(), -1);
    // Reaches the lists only; the counter needs SendRefresh.
    z->SendRefreshSezn(false);
    EXPECT_EQ(journal, QStringList{"zakazky RefreshRecord 1 0 1"});

    // Inside a transaction the counter rises when it ends.
    db.BeginTrans(QStringLiteral("Post"));
    z->SendRefresh();
    EXPECT_EQ(counter(), -1);
    db.CommitTrans();
    // The first notice takes the counter from -1 to 1. Raising it before the commit would make
    // others reload data they cannot see yet.
    EXPECT_EQ(counter(), 1);
    // The shared application has a counter file of its own, four bytes long.
    TZaznamClass::SendRefresh(aplSpol, false);
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Spol_0")).size(), 4);
}

TEST_F(Notices, MemoryTableRowsGetTheClassesDerivedColumns)
{
    nova(QStringLiteral("Z1"))->Post();
    TAdoMD md;
    md.SetADOConnection(&db);
    md.SetLoadFromAdo(true);
    md.SetCommandText(QStringLiteral("SELECT Id, Cislo FROM Zakazka"));
    md.AddField(QStringLiteral("Id"), ftInteger);
    md.AddField(QStringLiteral("Cislo"), ftWideString, 20);
    // Not part of the SELECT, so only the row hook can fill it.
    md.AddField(QStringLiteral("_Popis"), ftWideString, 40);
    const TZakazkaMTClass &c = TZakazkaMTClass::Instance();
    c.SetMemoryTable(&md, nullptr, true);
    // Must be set before Open, because the rows are loaded, and the hook is called, while the
    // table opens.
    md.OnReadRecordAfter = [&c](MemTable &mt, Bookmark rec) { c.ReadRecordAfterEvent(mt, rec); };
    md.Open();
    EXPECT_EQ(md.FieldByName(QStringLiteral("_Popis"))->AsString(), QStringLiteral("Zakázka Z1"));
    EXPECT_EQ(c.GetMemoryTable(), &md);
    // The same table registered for another class moves there.
    TZakazkaClass::Instance().SetMemoryTable(&md, nullptr, true);
    EXPECT_EQ(c.GetMemoryTable(), nullptr);
    // The class instance outlives this local table, so the registration has to be removed before
    // the table goes.
    TZakazkaClass::Instance().UnRegisterMemoryTable();
}

TEST_F(Notices, CentralNotificationSettingsLiveInOneDocument)
{
    MemTable nas;
    nas.AddField(QStringLiteral("Upzn"), ftWideMemo);
    nas.CreateDataSet();
    // One row with an empty text plays the central record; the service below hands out its field
    // for reading and writing.
    nas.AppendRecord({Variant(QString())});
    ScopedServices<TUrServices> services;
    services->upznNasCentralField = [&nas] { return nas.FieldByName(QStringLiteral("Upzn")); };
    const TZakazkaClass &c = TZakazkaClass::Instance();

    // Empty: the defaults.
    TZobrazitUpozorneni zobrazit;
    // Set against the default, so the true that follows shows that the call really filled it in.
    zobrazit.ListovaniEvidence = false;
    c.GetZobrazitUpozorneni(zobrazit, QString());
    EXPECT_TRUE(zobrazit.ListovaniEvidence);

    TUpznNasCentral central;
    central.VelikostOkna.Width = 250;
    central.ZobrazitUpozorneni->ListovaniEvidence = false;
    c.SetUpznNasCentral(central);
    central.VelikostOkna.Width = 150;
    // Saving a class again replaces its element: three saves by two classes leave two elements,
    // and the width read back is 150, not 250.
    c.SetUpznNasCentral(central);
    TUpznNasCentral other;
    TVyrobnaClass::Instance().SetUpznNasCentral(other);

    TJclSimpleXMLMX doc;
    doc.LoadFromString(nas.FieldByName(QStringLiteral("Upzn"))->AsString());
    EXPECT_EQ(doc.Root().Name, QStringLiteral("Upzn"));
    ASSERT_EQ(doc.Root().Items().Count(), 2);
    EXPECT_EQ(doc.Root().Items().Item(0).Name, QStringLiteral("TZakazka"));
    EXPECT_EQ(doc.Root().Items().Item(1).Name, QStringLiteral("TVyrobna"));

    TUpznNasCentral read;
    c.GetUpznNasCentral(read);
    EXPECT_EQ(read.VelikostOkna.Width, 150);
    // With no settings of the record's own, the central false applies.
    c.GetZobrazitUpozorneni(zobrazit, QString());
    EXPECT_FALSE(zobrazit.ListovaniEvidence);

    // A record's own settings win when they say so.
    QString xml;
    TUpznNas::SetTextToXml(QStringLiteral("Pozor"), xml);
    TUpznNas individual;
    c.GetUpznNas(individual, xml);
    // This flag gives the record's settings precedence; its own true then beats the central false.
    individual.ZobrazitUpozorneniIndividual = true;
    individual.ZobrazitUpozorneni->ListovaniEvidence = true;
    auto own = CreateSimpleXML();
    own->Root().Name = QStringLiteral("Upzn");
    individual.SaveToXml(own->Root());
    c.GetZobrazitUpozorneni(zobrazit, own->SaveToString());
    EXPECT_TRUE(zobrazit.ListovaniEvidence);
}
