/*
 * Upgrades the product database step by step and works out which version its tables show. Kroky
 * pairs versions with structure and data steps, NoveSloupce lists the columns the structure steps
 * add, and provestKroky runs one kind of step over a range of versions. The structure pass has to
 * come before the data pass, because data steps write to columns that structure steps add.
 * SablonaVerzeDBPvr goes the other way and takes a complete database back to an older version,
 * while VerzeStrukturyDBPvr recognises a version from the database's own contents.
 */
#include "uUpravaStrukturyPvr.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "LocalMaintenance.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uCisRadaMaska.h"
#include "uPvrCisClass.h"
#include "uPvrClass.h"
#include "uZaznamTransakce.h"

#include <QRegularExpression>
#include <vector>

namespace {

// What a step needs to work: the connection and the kind of database behind it. The connection is
// borrowed, and the functions that build a Kontext check first that it is not null.
struct Kontext {
    TTypDB typDB;
    TAdoConnectionMX *db;

    int exec(const QString &sql) const { return ExecSQL(sql, db); }
    bool maTabulku(const QString &tabulka) const { return TableExists(tabulka, db, typDB); }
    // Adds the column when the table has none of the name; whether it was added.
    // A missing table is left alone: a new server database gets the
    // template's complete tables after the structure pass.
    bool pridat(const QString &tabulka, const QString &sloupec, TFieldType typ, int velikost = 0,
                const QString &vychozi = QString(), bool notNull = true) const
    {
        // False means that nothing was changed, whether the table is missing or the column is
        // already there. struktura7 relies on this to tell a new column from an old one.
        if (!maTabulku(tabulka) || FieldExistsInTable(tabulka, sloupec, db)) return false;
        AddTableColumn(tabulka, sloupec, typ, notNull, db, typDB, vychozi, velikost);
        return true;
    }
    // "update <table> set <column>=<value> where <column> is null" on a table that exists.
    void doplnit(const QString &tabulka, const QString &sloupec, const QString &hodnota) const
    {
        if (!maTabulku(tabulka)) return;
        // The value enters the statement as it stands, so a text would have to come already
        // quoted. Replacing nulls alone keeps the values already entered and makes a repeated run
        // harmless. The table is checked above but the column is not, so the structure step must
        // have run.
        exec(Format(QStringLiteral("update %s set %s=%s where %s is null"), {tabulka, sloupec, hodnota, sloupec}));
    }
};

const QString Vyrobny = QStringLiteral("Vyrobny");
const QString Fak = QStringLiteral("Fak");
const QString Adr = QStringLiteral("Adr");
const QString Nula = QStringLiteral("0");

QString qs(const char *text)
{
    return QString::fromLatin1(text);
}

// --- Structure pass ---

// A column a version added, as its structure step adds it: what the tables
// of a database show of its version.
struct NovySloupec {
    // Must equal the version of the step in Kroky that adds the column.
    int verze;
    // Plain character pointers let the whole table be constexpr; qs() makes a QString of them
    // where they are used.
    const char *tabulka;
    const char *sloupec;
    TFieldType typ;
    int velikost = 0;
    // The default as SQL text; null means none and reaches pridat as an empty string.
    const char *vychozi = nullptr;
    // False just for the memo TextFak, which may stay null.
    bool notNull = true;
};

// Three readers share these rows: pridatSloupce adds the columns, ukazujeVerzi takes their
// presence as the sign of a version, and SablonaVerzeDBPvr drops them. A row under the wrong
// version misleads all three. Versions 12 to 14 have no rows, because 12 changes a column's type
// and the other two change data.
constexpr NovySloupec NoveSloupce[] = {
    {1, "Vyrobny", "cObj", ftString, 15},
    {2, "Fak", "mesic", ftInteger},
    {2, "Fak", "rok", ftInteger},
    {3, "Vyrobny", "TarifniSazba", ftInteger, 0, "1"},
    {3, "Fak", "DodavkaNT", ftCurrency, 0, "0"},
    {3, "Fak", "DodavkaNTkumul", ftCurrency, 0, "0"},
    {3, "Fak", "DodavkaVT", ftCurrency, 0, "0"},
    {3, "Fak", "DodavkaVTkumul", ftCurrency, 0, "0"},
    {4, "Vyrobny", "DruhOZE", ftInteger, 0, "1"},
    {4, "Vyrobny", "VykupPrebytkuCena", ftCurrency, 0, "0"},
    {4, "Fak", "VykupPrebytkuCena", ftCurrency, 0, "0"},
    {5, "Vyrobny", "VyuctovaciObdobi", ftInteger, 0, "1"},
    {5, "Fak", "TextFak", ftMemo, 0, nullptr, false},
    {5, "Vyrobny", "PocStav_Vyroba", ftCurrency, 0, "0"},
    {5, "Vyrobny", "PocStav_Dodavka", ftCurrency, 0, "0"},
    {5, "Vyrobny", "PocStav_Odber", ftCurrency, 0, "0"},
    {5, "Vyrobny", "PocStav_TechnologickaSpotreba", ftCurrency, 0, "0"},
    // The existing plants' start values belong to this year: struktura7 sets them when it adds the column.
    {7, "Vyrobny", "Kumul_Rok", ftInteger, 0, "0"},
    {7, "Vyrobny", "Kumul_Vyroba", ftCurrency, 0, "0"},
    {7, "Vyrobny", "Kumul_Dodavka", ftCurrency, 0, "0"},
    {7, "Vyrobny", "Kumul_Odber", ftCurrency, 0, "0"},
    {7, "Vyrobny", "Kumul_TechnologickaSpotreba", ftCurrency, 0, "0"},
    {8, "Vyrobny", "cSmlouvy", ftString, 20},
    {8, "Vyrobny", "PredavaciMisto", ftString, 30},
    {9, "Adr", "KS", ftString, 10},
    {9, "Fak", "KS", ftString, 10},
    {10, "Vyrobny", "TransformacniZtrata", ftCurrency, 0, "0"},
    {10, "Fak", "TransformacniZtrata", ftCurrency, 0, "0"},
    // A meter constant of 0 would zero every reading: existing plants get 1.
    {11, "Vyrobny", "KonstantaElektromeru", ftInteger, 0, "1"},
};

// Adds the columns of a version; whether `sloupec` was among those added.
bool pridatSloupce(const Kontext &k, int verze, const char *sloupec = nullptr)
{
    bool pridan = false;
    // The order of the conditions matters: pridat is called for its effect, and the name is
    // compared only after it. With the name tested first, other columns of the version would not
    // be added. For version 7 and Kumul_Rok all five missing columns are added, but the result
    // speaks of Kumul_Rok alone.
    for (const NovySloupec &s : NoveSloupce)
        if (s.verze == verze &&
            k.pridat(qs(s.tabulka), qs(s.sloupec), s.typ, s.velikost, s.vychozi ? qs(s.vychozi) : QString(), s.notNull) &&
            sloupec && qstrcmp(s.sloupec, sloupec) == 0)
            pridan = true;
    return pridan;
}

void struktura1(const Kontext &k) { pridatSloupce(k, 1); }
void struktura2(const Kontext &k) { pridatSloupce(k, 2); }
void struktura3(const Kontext &k) { pridatSloupce(k, 3); }
void struktura4(const Kontext &k) { pridatSloupce(k, 4); }

void vytvoritVyrobu(const Kontext &k)
{
    const QString tabulka = TVyrobaClass::Instance().GetTableName();
    // An existing table is accepted as it is; its columns are not compared with the list below.
    if (k.maTabulku(tabulka)) return;
    auto typ = [&k](TFieldType t, int velikost = 0) { return GetSqlFieldType(t, k.typDB, velikost, k.db); };
    QStringList sloupce;
    // SQL Server makes a primary key clustered unless told otherwise, and a table can have just
    // one clustered index. That place is left for the index created at the end with ioClustered.
    sloupce << QStringLiteral("Id ") + typ(ftAutoInc) +
                   (k.typDB == tdMSSQL ? QStringLiteral(" PRIMARY KEY NONCLUSTERED") : QStringLiteral(" PRIMARY KEY"));
    sloupce << QStringLiteral("Cislo ") + typ(ftString, 15) + QStringLiteral(" NOT NULL")
            << QStringLiteral("CisloFix ") + typ(ftString, 15) << QStringLiteral("CisloVar ") + typ(ftInteger)
            << QStringLiteral("cFak ") + typ(ftString, 15) << QStringLiteral("KodUziv ") + typ(ftString, 15)
            << QStringLiteral("dZaloz ") + typ(ftDateTime) + QStringLiteral(" NOT NULL")
            << QStringLiteral("tZaloz ") + typ(ftDateTime) << QStringLiteral("PoznText ") + typ(ftMemo)
            << QStringLiteral("mesic ") + typ(ftInteger) + QStringLiteral(" NOT NULL")
            << QStringLiteral("rok ") + typ(ftInteger) + QStringLiteral(" NOT NULL")
            << QStringLiteral("KodVyrobny ") + typ(ftString, 15);
    for (const char *s : {"Vyroba", "VyrobaKumul", "Dodavka", "DodavkaKumul", "Odber", "OdberKumul",
                          "TechnologickaSpotreba", "TechnologickaSpotrebaKumul", "DodavkaVT", "DodavkaNT",
                          "DodavkaVTKumul", "DodavkaNTKumul"})
        sloupce << qs(s) + QLatin1Char(' ') + typ(ftCurrency) + QStringLiteral(" NOT NULL");
    k.exec(Format(QStringLiteral("CREATE TABLE %s("), {tabulka}) + sloupce.join(QStringLiteral(", ")) +
           QLatin1Char(')'));
    CreateTableIndex(tabulka, QStringLiteral("Mesic,Rok,KodVyrobny"), QStringLiteral("CisloFixCisloVar"), k.typDB,
                     k.db, {ioClustered});
}

void struktura5(const Kontext &k)
{
    // The one structure step that creates a table as well as columns, so ukazujeVerzi checks both
    // for version 5.
    vytvoritVyrobu(k);
    pridatSloupce(k, 5);
}

void struktura7(const Kontext &k)
{
    // The new column is not null and starts at 0, so data7, which fills nulls, would not set the
    // year. The update has no condition and touches all plants, which is why it must run only when
    // the column has just been added: later it would overwrite years already in use.
    if (pridatSloupce(k, 7, "Kumul_Rok")) k.exec(Format(QStringLiteral("update Vyrobny set Kumul_Rok=%d"), {YearOf(Date())}));
}

void struktura8(const Kontext &k) { pridatSloupce(k, 8); }
void struktura9(const Kontext &k) { pridatSloupce(k, 9); }
void struktura10(const Kontext &k) { pridatSloupce(k, 10); }
void struktura11(const Kontext &k) { pridatSloupce(k, 11); }

void struktura12(const Kontext &k)
{
    const QString sloupec = QStringLiteral("KonstantaElektromeru");
    if (!k.maTabulku(Vyrobny) || !FieldExistsInTable(Vyrobny, sloupec, k.db)) return;
    // A column that is no longer an integer has been converted already, so a second run stops
    // here.
    if (GetTableFieldType(Vyrobny, sloupec, k.db) != ftInteger) return;
    TChangeFieldType().Change(Vyrobny, sloupec, ftCurrency, 0, k.db, k.typDB, QStringLiteral("id"), true,
                              QStringLiteral("1"));
}

// Whether the tables show what the structure step of a version made.
bool ukazujeVerzi(const Kontext &k, int verze)
{
    // One missing table or column is enough to deny the version.
    for (const NovySloupec &s : NoveSloupce)
        if (s.verze == verze && (!k.maTabulku(qs(s.tabulka)) || !FieldExistsInTable(qs(s.tabulka), qs(s.sloupec), k.db)))
            return false;
    if (verze == 5) return k.maTabulku(TVyrobaClass::Instance().GetTableName());
    // Version 12 added no column, so its sign is the type: an integer KonstantaElektromeru still
    // means 11.
    if (verze == 12)
        return k.maTabulku(Vyrobny) && FieldExistsInTable(Vyrobny, QStringLiteral("KonstantaElektromeru"), k.db) &&
               GetTableFieldType(Vyrobny, QStringLiteral("KonstantaElektromeru"), k.db) != ftInteger;
    // Versions 13 and 14 would end here as shown, because nothing in the structure marks them;
    // VerzeStrukturyDBPvr therefore asks only up to 12 and checks the data for the rest.
    return true;
}

// --- Data pass ---

void data2(const Kontext &k)
{
    if (!k.maTabulku(Fak)) return;
    // Both values are derived from dVystav again on each run, so 17 May 2012 gives mesic 5 and rok
    // 2012. Invoices without that date keep what they have.
    k.exec(QStringLiteral("update Fak set mesic=Month(dVystav), rok=Year(dVystav) where dVystav is not null"));
}

void data3(const Kontext &k)
{
    // Serves tables that had the columns before but hold nulls in them; columns added by
    // struktura3 already carry the same values as defaults.
    k.doplnit(Vyrobny, qs("TarifniSazba"), QStringLiteral("1"));
    for (const char *s : {"DodavkaNT", "DodavkaNTKumul", "DodavkaVT", "DodavkaVTKumul"}) k.doplnit(Fak, qs(s), Nula);
}

void data4(const Kontext &k)
{
    k.doplnit(Vyrobny, qs("DruhOZE"), QString::number(ozeFotovoltaika));
    k.doplnit(Vyrobny, qs("VykupPrebytkuCena"), Nula);
    k.doplnit(Fak, qs("VykupPrebytkuCena"), Nula);
}

void data5(const Kontext &k)
{
    // The PocStav_ columns of this version are not filled here; struktura5 gives them 0 when it
    // adds them.
    k.doplnit(Vyrobny, qs("VyuctovaciObdobi"), QString::number(voMesicni));
}

void data7(const Kontext &k)
{
    // Reaches only plants whose year is null; any stored year stays, including 0.
    k.doplnit(Vyrobny, qs("Kumul_Rok"), QString::number(YearOf(Date())));
    for (const char *s : {"Kumul_Vyroba", "Kumul_Dodavka", "Kumul_Odber", "Kumul_TechnologickaSpotreba"})
        k.doplnit(Vyrobny, qs(s), Nula);
}

void data8(const Kontext &k)
{
    // The contract number was a global setting before plants had their own;
    // a column just added holds empty texts, not nulls.
    const QString cSmlouvy = NactiHodnotuCisNas(QStringLiteral("cSmlouvy"), k.db);
    // An empty result may mean an empty setting, an unknown name or no settings at all. In each
    // case there is no number to hand down to the plants.
    if (cSmlouvy.isEmpty() || !k.maTabulku(Vyrobny)) return;
    // Every plant without a contract number gets the same one, and plants that have their own keep
    // it. QuotedStr doubles any quote inside the setting, so it cannot end the SQL text early.
    k.exec(Format(QStringLiteral("update Vyrobny set cSmlouvy=%s where cSmlouvy is null or cSmlouvy=%s"),
                  {QuotedStr(cSmlouvy), QuotedStr(QString())}));
}

void data9(const Kontext &k)
{
    if (!k.maTabulku(Adr)) return;
    // Overwrites KS in the matching addresses even when it is already filled.
    k.exec(Format(QStringLiteral("update Adr set ks=%s where ic=%s"),
                  {QuotedStr(QStringLiteral("4444")), QuotedStr(QStringLiteral("28085400"))}));
}

void data10(const Kontext &k)
{
    k.doplnit(Vyrobny, qs("TransformacniZtrata"), Nula);
    k.doplnit(Fak, qs("TransformacniZtrata"), Nula);
}

void data11(const Kontext &k)
{
    k.doplnit(Vyrobny, qs("KonstantaElektromeru"), QStringLiteral("1"));
}

void data13(const Kontext &k)
{
    if (!k.maTabulku(Fak)) return;
    struct Cislo {
        int id;
        QString cislo;
    };
    // The numbers are collected first and the query is released at the end of its block, so the
    // updates do not change the table while it is being read.
    std::vector<Cislo> cisla;
    {
        const auto q = OpenQuery(Format(QStringLiteral("select * from fak where CisloFix is null or CisloFix = %s"),
                                        {QuotedStr(QString())}),
                                 true, true, k.db);
        for (q->First(); !q->Eof(); q->Next())
            cisla.push_back({q->FieldByName(QStringLiteral("Id"))->AsInteger(),
                             q->FieldByName(QStringLiteral("Cislo"))->AsString()});
    }
    // Numbers that do not fit the mask stay as they are.
    for (const Cislo &c : cisla) {
        int promenna = 0;
        QString pevna;
        if (!TCisRadaMaska::DecodeCislo(QStringLiteral("#/rr"), c.cislo, promenna, pevna)) continue;
        // Cislo itself stays unchanged; only the two parts taken from it are written.
        k.exec(Format(QStringLiteral("update Fak set CisloFix=%s, CisloVar=%d where Id=%d"),
                      {QuotedStr(pevna), promenna, c.id}));
    }
}

void data14(const Kontext &k)
{
    const QString tabulka = TZaznamDPHPvrClass::Instance().GetTableName();
    if (!k.maTabulku(tabulka)) return;
    // An existing row for January 2013 ends the step, so its rates are kept and a repeated run
    // adds no second one. A null count is read as 0.
    if (VarToIntDef(SelectFirstValue(Format(QStringLiteral("select count(*) from %s where yy=2013 and mm=1"), {tabulka}),
                                     k.db),
                    0) > 0)
        return;
    // Year and month become one number that sorts by time: December 2011 is 201112 and January
    // 2012 is 201201, so the maximum picks the latest month. Comparing mm alone would prefer
    // December of an older year.
    const auto posledni = OpenQuery(Format(QStringLiteral("SELECT * FROM %0:s WHERE yy*100+mm= (select max(yy*100+mm) "
                                                          "from %0:s ) "),
                                           {tabulka}),
                                    true, true, k.db);
    // The condition on Id is there to open the table's fields without its rows, ready for Append.
    const auto novy = OpenQuery(Format(QStringLiteral("SELECT * FROM %s WHERE Id = -1"), {tabulka}), true, false, k.db);
    novy->Append();
    // In an empty table there is nothing to copy, and the new row gets just its month and the two
    // rates.
    if (!posledni->IsEmpty()) {
        posledni->First();
        for (const auto &f : posledni->GetFields()) {
            const QString name = f->FieldName();
            // Fields that are not stored in the table are passed over, and so is the key, which
            // belongs to the old row. The other four names are set after the loop.
            if (f->FieldKind() != fkData ||
                StrArrayIndexOf({QStringLiteral("id"), QStringLiteral("yy"), QStringLiteral("mm"), QStringLiteral("DPHs"),
                                 QStringLiteral("DPHz")},
                                name) >= 0)
                continue;
            if (Field *cil = novy->FindField(name)) cil->SetValue(f->Value());
        }
    }
    novy->FieldByName(QStringLiteral("yy"))->SetAsInteger(2013);
    novy->FieldByName(QStringLiteral("mm"))->SetAsInteger(1);
    novy->FieldByName(QStringLiteral("DPHs"))->SetValue(Variant(Currency(15)));
    novy->FieldByName(QStringLiteral("DPHz"))->SetValue(Variant(Currency(21)));
    novy->Post();
}

// The upgrade's steps in order; a step applies to a database below its
// version. Each structure step's columns are in NoveSloupce.
struct Krok {
    int verze;
    // Null where the version changed only data, as in 13 and 14.
    void (*struktura)(const Kontext &);
    // Null where the structure step does the whole work, as in 1 and 12.
    void (*data)(const Kontext &);
};

// There was never a step 6.
constexpr Krok Kroky[] = {
    {1, struktura1, nullptr},   {2, struktura2, data2},    {3, struktura3, data3},   {4, struktura4, data4},
    {5, struktura5, data5},     {7, struktura7, data7},    {8, struktura8, data8},   {9, struktura9, data9},
    {10, struktura10, data10},  {11, struktura11, data11}, {12, struktura12, nullptr}, {13, nullptr, data13},
    {14, nullptr, data14},
};
// A new last step stops the build here. VerzeStrukturyDBPvr returns 12, 13 and 14 as literals and
// depends on the same number. The steps must also stay in ascending order, because the last one is
// taken as the goal of the upgrade.
static_assert(Kroky[std::size(Kroky) - 1].verze == 14);

// The structure steps after `od` up to `doVerze`, or the data steps, each
// in a transaction of its own. A local file's header keeps the version
// whose data step is done (user_version): then every structure step is
// too, as the structure pass runs before the data pass.
void provestKroky(int od, int doVerze, bool dataPass, const Kontext &k)
{
    for (const Krok &krok : Kroky) {
        // The range leaves out `od` and includes `doVerze`: from 4 to 8 the steps 5, 7 and 8 run,
        // and from 14 none does.
        if (od >= krok.verze || krok.verze > doVerze) continue;
        void (*provest)(const Kontext &) = dataPass ? krok.data : krok.struktura;
        // A local file needs its version raised even by a step without a data function. For 1 and
        // 12 the data pass therefore opens a transaction just to write the number.
        const bool zapsatVerzi = dataPass && k.typDB == tdMSJet;
        if (!provest && !zapsatVerzi) continue;
        TUrTransLevel transakce;
        transakce.Begin(k.db, Format(QStringLiteral("UpravaStrukturyDBPvr %d"), {krok.verze}));
        if (provest) provest(k);
        // Written before the commit, so that the version and the step's data belong to one
        // transaction and the header does not run ahead of the data.
        if (zapsatVerzi) SetLocalStructureVersion(k.db->Engine(), krok.verze);
        transakce.Commit();
    }
}

// Whether an invoice's number the mask splits still waits for step 13,
// which fills its fixed and variable parts.
bool cekaNaKrok13(const Kontext &k)
{
    if (!k.maTabulku(Fak)) return false;
    const auto q = OpenQuery(Format(QStringLiteral("select Cislo from fak where CisloFix is null or CisloFix = %s"),
                                    {QuotedStr(QString())}),
                             true, true, k.db);
    // The first number that can be split settles the answer. Numbers that do not fit the mask keep
    // an empty CisloFix even after data13, so counting them would hold the database at version 12
    // for good.
    for (q->First(); !q->Eof(); q->Next()) {
        int promenna = 0;
        QString pevna;
        if (TCisRadaMaska::DecodeCislo(QStringLiteral("#/rr"), q->FieldByName(QStringLiteral("Cislo"))->AsString(), promenna,
                                       pevna))
            return true;
    }
    return false;
}

// Whether the VAT table still waits for step 14's row of January 2013.
bool cekaNaKrok14(const Kontext &k)
{
    const QString tabulka = TZaznamDPHPvrClass::Instance().GetTableName();
    // A missing table counts as not waiting, since data14 would do nothing there either.
    return k.maTabulku(tabulka) &&
           VarToIntDef(SelectFirstValue(Format(QStringLiteral("select count(*) from %s where yy=2013 and mm=1"), {tabulka}),
                                        k.db),
                       0) == 0;
}

} // namespace

bool UpravaStrukturyDBPvr(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db)
{
    MX_ASSERT(db != nullptr);
    // The goal is the last version in Kroky, so the caller gives only the starting one. A full
    // upgrade takes two calls, with dataPass false and then true; from version 12 the first runs
    // no step and the second runs 13 and 14.
    provestKroky(cVerDb, Kroky[std::size(Kroky) - 1].verze, dataPass, {typDB, db});
    return true;
}

void KrokyStrukturyDBPvr(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db)
{
    MX_ASSERT(db != nullptr);
    // Steps 13 and 14 may lie in the range but are passed over, having no structure function.
    provestKroky(od, doVerze, false, {typDB, db});
}

void KrokyDatDBPvr(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db)
{
    MX_ASSERT(db != nullptr);
    // The columns written here must exist, so the structure steps of the same range have to be
    // done before. On a local file this also raises the stored version.
    provestKroky(od, doVerze, true, {typDB, db});
}

std::vector<int> VerzeDBPvr()
{
    // 0 stands for a database before the first step, which gives 0, 1, 2, 3, 4, 5, 7 and so on to
    // 14.
    std::vector<int> verze{0};
    for (const Krok &krok : Kroky) verze.push_back(krok.verze);
    return verze;
}

void SablonaVerzeDBPvr(int verze, TTypDB typDB, TAdoConnectionMX *db)
{
    MX_ASSERT(db != nullptr);
    const Kontext k{typDB, db};
    // Drops what is newer than the wanted version. For 8 that means KS, TransformacniZtrata and
    // KonstantaElektromeru, each from the tables listed for it, together with the values they
    // hold.
    for (const NovySloupec &s : NoveSloupce)
        if (s.verze > verze && k.maTabulku(qs(s.tabulka)) && FieldExistsInTable(qs(s.tabulka), qs(s.sloupec), db))
            DropTableColumn(qs(s.tabulka), qs(s.sloupec), typDB, db);
    if (verze < 5 && k.maTabulku(TVyrobaClass::Instance().GetTableName()))
        k.exec(QStringLiteral("DROP TABLE ") + TVyrobaClass::Instance().GetTableName());
    // The VAT of January 2013 came as step 14's row.
    const QString dph = TZaznamDPHPvrClass::Instance().GetTableName();
    if (verze < 14 && k.maTabulku(dph)) k.exec(Format(QStringLiteral("DELETE FROM %s WHERE yy=2013 AND mm=1"), {dph}));
    // Version 11 added the meter constant as an integer; 12 made it an amount.
    if (verze == 11) {
        // The loop above kept this column, as its version is not higher than 11. Dropping it and
        // adding it again brings back the integer type, without which VerzeStrukturyDBPvr would
        // see version 12. The stored constants are lost and the default 1 takes their place.
        const QString sloupec = QStringLiteral("KonstantaElektromeru");
        if (FieldExistsInTable(Vyrobny, sloupec, db)) DropTableColumn(Vyrobny, sloupec, typDB, db);
        pridatSloupce(k, 11);
    }
}

int VerzeStrukturyDBPvr(TTypDB typDB, TAdoConnectionMX *db)
{
    MX_ASSERT(db != nullptr);
    const Kontext k{typDB, db};
    int verze = 0;
    for (const Krok &krok : Kroky) {
        // The search ends at the first version without its traces, even if columns of later ones
        // are present. With everything up to version 5 but no Kumul_Rok the result is 5, and
        // without cObj it is 0.
        if (krok.verze > 12 || !ukazujeVerzi(k, krok.verze)) break;
        verze = krok.verze;
    }
    // 13 and 14 changed only data: shown by whether their effect is there.
    if (verze < 12) return verze;
    // Step 13 is checked before 14, so a database still waiting for both is reported as 12 and
    // neither step is skipped.
    if (cekaNaKrok13(k)) return 12;
    return cekaNaKrok14(k) ? 13 : 14;
}

QString NactiHodnotuCisNas(const QString &name, TAdoConnectionMX *db)
{
    // Data holds the settings as lines of text: the first is not used here, the second has the
    // names and the third the values, both separated by tabs. With the names A and B and the
    // values 1 and 2, asking for B finds index 1 and returns 2.
    const Variant data = SelectFirstValue(
        Format(QStringLiteral("select Data from cis where TypAg=%d"), {TCisNasPvrClass::Instance().GetTyp()}), db);
    const QStringList radky = data.toString().split(QRegularExpression(QStringLiteral("\r\n|\n")));
    // A missing row, a null or a text cut short ends here with an empty result, which the caller
    // cannot tell from an empty value.
    if (radky.size() < 3) return QString();
    const int index = StrArrayIndexOf(radky[1].split(QLatin1Char('\t')), name);
    const QStringList hodnoty = radky[2].split(QLatin1Char('\t'));
    // The line of values may be shorter than the line of names, hence the check of the upper
    // bound. Escaped line breaks are restored only after the splitting; done earlier, a break
    // inside a value would shift the lines.
    return index >= 0 && index < hodnoty.size() ? UnescapeLineBreaks(hodnoty[index]) : QString();
}
