/*
 * Builds a test database whose number series live twice: as rows of the table Cis and as records
 * of a memory table that the series class reads. addSeries fills both under the same id, draw asks
 * the series class for a number, and save posts a document that addDoc would otherwise insert by
 * plain SQL. The constructor fixes the current time and the destructor releases it.
 */
#include "CisRadaFixture.h"

#include "FrameworkTables.h"

namespace cisrada {

CisRadaDb::CisRadaDb()
{
    CreateFrameworkTables(db, "Pvr", {"Cis", "Log"});
    exec(qs("CREATE TABLE Dokl (Id COUNTER PRIMARY KEY, Cislo TEXT(15), CisloFix TEXT(15), CisloVar INTEGER, "
            "Datum DATETIME, dZaloz DATETIME, tZaloz DATETIME, KodUziv TEXT(15), PoznText MEMO)"));
    RegisterUrClass(rady);
    RegisterUrClass(doklady);
    RegisterUrClass(TDoklad2Class::Instance());
    for (const auto &[name, type] : std::vector<std::pair<const char *, TFieldType>>{
             {"Id", ftInteger}, {"Kod", ftWideString}, {"TypAg", ftInteger}, {"Nazev", ftWideString},
             {"Data", ftWideMemo}, {"Data1", ftWideMemo}, {"EditMode", ftInteger}, {"_CisloOd", ftInteger},
             {"_CisloDo", ftInteger}, {"_Maska", ftWideString}, {"_NazevPole", ftWideString},
             {"_Typ", ftInteger}, {"_KodPokl", ftInteger}})
        mt.AddField(qs(name), type, type == ftWideString ? 50 : 0);
    mt.SetTag(6010);
    mt.CreateDataSet();
    mt.SortByFields(qs("Kod"));
    rady.SetMemoryTable(&mt, nullptr, false);
    services->defaultPripojeni = [this](TApl) { return pripojeni; };
    // The list is a function's static and outlives the fixture, so without this a test would see
    // the calls of the one before.
    filterLog().calls.clear();
    // Series without a date field number by today.
    SetNowProvider([] { return Dnes; });
}

CisRadaDb::~CisRadaDb()
{
    SetNowProvider(nullptr);
}

int CisRadaDb::addSeries(const Rada &r)
{
    const QString kod = TCisRadaClass::FormatKod(r.cislo, MakeTypTabAg(aplPelvar, r.typTab, 0));
    const QString data =
        TCisRadaClass::NastaveniToData(r.cisloOd, r.cisloDo, r.maska, r.nazevPole, r.typ, r.kodPokl);
    exec(Format("INSERT INTO Cis (Kod, TypAg, Nazev, Data, Data1, EditMode) VALUES (%s, 10, 'Řada', %s, %s, 0)",
                {QuotedStr(kod), QuotedStr(data), r.data1.isEmpty() ? qs("NULL") : QuotedStr(r.data1)}));
    const int id = value(qs("SELECT @@IDENTITY")).toInt();
    // The values follow the order of the AddField calls in the constructor. The underscored fields
    // hold singly what Data holds packed together.
    mt.AppendRecord({Variant(id), Variant(kod), Variant(10), Variant(qs("Řada")), Variant(data),
                     r.data1.isEmpty() ? Variant::null() : Variant(r.data1), Variant(0), Variant(r.cisloOd),
                     Variant(r.cisloDo), Variant(r.maska), Variant(r.nazevPole), Variant(r.typ),
                     Variant(r.kodPokl)});
    return id;
}

void CisRadaDb::addDoc(const QString &cislo, TDateTime datum)
{
    exec(Format("INSERT INTO Dokl (Cislo, Datum) VALUES (%s, %s)",
                {QuotedStr(cislo), DateToSQL(tdMSJet, true, datum)}));
}

std::unique_ptr<TDoklad> CisRadaDb::doc(TDateTime datum, const TZaznamClass &cls)
{
    // The cast holds only for classes that create a TDoklad, as both document classes here do.
    std::unique_ptr<TDoklad> d(static_cast<TDoklad *>(cls.Create(pripojeni).release()));
    d->SetDefaultValues();
    d->SetDateTimeValue(TDoklad::iDatum, datum);
    return d;
}

QString CisRadaDb::draw(int id, TDateTime datum, int kodPokl)
{
    auto d = doc(datum);
    QString pevna;
    int promenna = 0;
    // The document only lends its date and is not posted here.
    return rady.GetNextValue(*d, id, 1, kodPokl, true, pripojeni, pripojeni, pevna, promenna);
}

void CisRadaDb::save(TAdoConnectionMX &conn, TDoklad &d, bool fail)
{
    // conn is only compared: the save itself runs on the document's own connection.
    EXPECT_EQ(d.GetPripojeni().dbServer, &conn);
    // Set anew on each call, so saving the same document again with fail = false replaces the
    // throwing hook.
    d.onAfterPost = [fail] {
        if (fail) throw EErrorMX(qs("Disk je plný."));
    };
    d.Post();
}

QStringList CisRadaDb::cislaDokladu()
{
    QStringList cisla;
    auto q = OpenQuery(qs("SELECT Cislo FROM Dokl ORDER BY Id"), true, true, &db);
    for (; !q->Eof(); q->Next()) cisla << q->FieldByName(qs("Cislo"))->AsString();
    return cisla;
}

} // namespace cisrada
