#pragma once
// The product's business records: plants (Vyrobny), distributors (Adr),
// monthly production (Vyroba) and issued invoices (Fak), on the record
// framework. The classes give table identity, field definitions, defaults,
// relations, sort completion, the pre-save rules, the invoice delete, the
// meter sums and the invoice amounts. The code-list classes and the
// registration are in uPvrCisClass.h.

#include "Currency.h"
#include "uDPHStore.h"
#include "uPvrConst.h"
#include "uPvrPole.h"
#include "uStdZaznamBase.h"

#include <QString>
#include <array>
#include <cstdint>

class DataSet;

// The metered quantities, and one value of each in kWh.
enum TTypKumulUdaj : uint8_t { kuNull, kuVyroba, kuDodavka, kuOdber, kuTechnologickaSpotreba, kuDodavkaNT, kuDodavkaVT };
using TKumulUdaje = std::array<Currency, 7>;
// The quantity's column in production and invoices; its cumulative value is
// the name followed by "Kumul", a plant's start states "PocStav_" and
// "Kumul_" followed by the name.
extern const std::array<QString, 7> KumulUdajPole;
// What the entry wizards show when a quantity's edit gets the focus.
extern const std::array<QString, 7> KumulUdajHint;

enum TTypFaktury : uint8_t { tfNull, tfMesicni, tfKumulovana, tfTextova };
enum TTypMesicniVykaz : uint8_t { tmvVyroba, tmvSpotreba };
// The print of a record's monthly statement: the statement (production,
// consumption or OTE) of a production row (_Vyroba) or an invoice (_Fak).
// The prints map each to its print class.
enum TPrintMesicniVykaz : uint8_t {
    pmvVyroba_Vyroba,
    pmvVyroba_Fak,
    pmvSpotreba_Vyroba,
    pmvSpotreba_Fak,
    pmvOTE_Vyroba,
    pmvOTE_Fak
};
// The editor a production entry opens in: the production editor or the
// invoice editor. The screens map each to its form class.
enum TUrFormVyroby : uint8_t { ufvVyrobaEdit, ufvFakVydEdit };

// --- The product's plain record ---

class TZaznam : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};
class TZaznamPvrClass : public TZaznamClassOf<TZaznamPvrClass, TZaznamClass, TZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TZaznam"); }
    TApl GetApl() const override { return aplPelvar; }
    QString GetTableName() const override { return NazevTabulkyPvr(GetTypTab()); }
};

// --- Numbered records of the product database ---

class TStdZaznam : public TStdZaznamBase {
public:
    using TStdZaznamBase::TStdZaznamBase;
    // The first field after the framework's document fields.
    static constexpr int iPrvniPole = TStdZaznamBase::iUpzn + 1;
};
class TStdZaznamClass : public TZaznamClassOf<TStdZaznamClass, TStdZaznamBaseClass, TStdZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TStdZaznam"); }
    TApl GetApl() const override { return aplPelvar; }
    QString GetTableName() const override { return NazevTabulkyPvr(GetTypTab()); }
    // The switch and the number-series filter live in the product data module.
    void SetGlobalDontSendRefresh(bool value) const override;
    const TCisRadaClass *GetCisRadaClass() const override;
    TTypTabAg GetFilterCisRady() const override;
    void ClearFilterCisRady() const override;
    void SetFilterCisRady(int typ, int kodPokl, const IntegerArray &poleId,
                          const IntegerArray &poleZakazanaId) const override;
    bool MaKodVarKodFix() const override { return false; }
    QString NazevFiltru(const QString &, const TPripojeni &) const override { return {}; }
};

// --- Plant ---

class TVyrobna : public TStdZaznam {
public:
    using TStdZaznam::TStdZaznam;
    static constexpr int iNazev = PvrPoleIndex(VyrobnaPole, "Nazev", iPrvniPole);
    static constexpr int iZelenyBonus = PvrPoleIndex(VyrobnaPole, "ZelenyBonus", iPrvniPole);
    static constexpr int iIcAdr = PvrPoleIndex(VyrobnaPole, "icAdr", iPrvniPole);
    static constexpr int iVykupniCena = PvrPoleIndex(VyrobnaPole, "VykupniCena", iPrvniPole);
    static constexpr int iDecentralniVyrobniCena = PvrPoleIndex(VyrobnaPole, "DecentralniVyrobniCena", iPrvniPole);
    static constexpr int iVyrobniCisloElektromeru = PvrPoleIndex(VyrobnaPole, "VyrobniCisloElektromeru", iPrvniPole);
    static constexpr int idPripojeni = PvrPoleIndex(VyrobnaPole, "dPripojeni", iPrvniPole);
    static constexpr int iVykon = PvrPoleIndex(VyrobnaPole, "Vykon", iPrvniPole);
    static constexpr int iDruhOZE = PvrPoleIndex(VyrobnaPole, "DruhOZE", iPrvniPole);
    static constexpr int iVykupPrebytkuCena = PvrPoleIndex(VyrobnaPole, "VykupPrebytkuCena", iPrvniPole);
    static constexpr int iVyuctovaciObdobi = PvrPoleIndex(VyrobnaPole, "VyuctovaciObdobi", iPrvniPole);
    static constexpr int iPocStav_Vyroba = PvrPoleIndex(VyrobnaPole, "PocStav_Vyroba", iPrvniPole);
    static constexpr int iKumul_Rok = PvrPoleIndex(VyrobnaPole, "Kumul_Rok", iPrvniPole);
    static constexpr int iKumul_Vyroba = PvrPoleIndex(VyrobnaPole, "Kumul_Vyroba", iPrvniPole);
    static constexpr int iTransformacniZtrata = PvrPoleIndex(VyrobnaPole, "TransformacniZtrata", iPrvniPole);
    static constexpr int iKonstantaElektromeru = PvrPoleIndex(VyrobnaPole, "KonstantaElektromeru", iPrvniPole);

    QString Kod() const { return Cislo(); }
    // The plant sells in the green-bonus mode; an empty flag does not, as
    // for the invoices that copy it.
    bool ZelenyBonus() const { return GetBooleanValue(iZelenyBonus); }
    // The year of commissioning; this year when the date is empty.
    int RokUvedeniDoProvozu() const;
    TDruhOZE DruhOZE() const { return static_cast<TDruhOZE>(GetIntegerValue(iDruhOZE)); }
    TVyuctovaciObdobi VyuctovaciObdobi() const
    {
        return static_cast<TVyuctovaciObdobi>(GetIntegerValue(iVyuctovaciObdobi));
    }
    // The record class in which the plant's months are entered.
    const TZaznamClass &GetVyrobaClass() const;

    // The meter states when the plant was taken into the program (the first
    // four quantities; the tariff quantities 0).
    TKumulUdaje GetPocStav() const;
    // The plant's start cumulative values when they belong to the year, else zeros.
    TKumulUdaje GetKumulRocni(int rok) const;

    void SetDefaultValues() override;
};
class TVyrobnaClass : public TZaznamClassOf<TVyrobnaClass, TStdZaznamClass, TVyrobna> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobna"); }
    // The register's name, as messages (a table lock, say) name the class to the user.
    QString GetName() const override { return QStringLiteral("Výrobny"); }
    int GetTypTab() const override { return 5; }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Kod"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    StringArray GetRequiredFields() const override;
    TRelArray GetRelArray() const override;

    // The billing period of the plant with the code; 0 when there is none.
    TVyuctovaciObdobi GetVyuctovaciObdobi(const QString &kodVyrobny) const;
    // The regulator's price for a plant commissioned in the year with the
    // power (whole kW), by purchase price or green bonus; 0 when nothing
    // applies or the proxy dialog was cancelled. A failed connection is a user error.
    Currency GetVykupniCenaEru(int rokUvedeniDoProvozu, int vykon, bool zelenyBonus) const;
};

// --- Distributor ---

class TDistributor : public TStdZaznam {
public:
    using TStdZaznam::TStdZaznam;
    static constexpr int iTypAg = PvrPoleIndex(DistributorPole, "TypAg", iPrvniPole);
    static constexpr int iKS = PvrPoleIndex(DistributorPole, "KS", iPrvniPole);
    static constexpr int iSplatnost = PvrPoleIndex(DistributorPole, "Splatnost", iPrvniPole);

    QString KS() const { return GetStringValue(iKS); }
    void SetDefaultValues() override;
    void BeforePost() override;
};
class TDistributorClass : public TZaznamClassOf<TDistributorClass, TStdZaznamClass, TDistributor> {
public:
    QString ClassName() const override { return QStringLiteral("TDistributor"); }
    QString GetName() const override { return QStringLiteral("Distributoři"); }
    int GetTypTab() const override { return 6; }
    int GetTypAg() const override { return 2; }
    QString GetFieldNumber(bool) const override { return QStringLiteral("kod"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    StringArray GetRequiredFields() const override;
    TTypTabAg GetTypTabAgFiltr() const override;
};

// --- Production and invoices ---

class TVyrobaBase : public TStdZaznam {
public:
    using TStdZaznam::TStdZaznam;
    static constexpr int imesic = PvrPoleIndex(VyrobaBasePole, "mesic", iPrvniPole);
    static constexpr int irok = PvrPoleIndex(VyrobaBasePole, "rok", iPrvniPole);
    static constexpr int iKodVyrobny = PvrPoleIndex(VyrobaBasePole, "KodVyrobny", iPrvniPole);
    static constexpr int iVyroba = PvrPoleIndex(VyrobaBasePole, "Vyroba", iPrvniPole);
    static constexpr int iDodavka = PvrPoleIndex(VyrobaBasePole, "Dodavka", iPrvniPole);
    static constexpr int iOdber = PvrPoleIndex(VyrobaBasePole, "Odber", iPrvniPole);
    static constexpr int iTechnologickaSpotreba = PvrPoleIndex(VyrobaBasePole, "TechnologickaSpotreba", iPrvniPole);
    static constexpr int iPrvniVlastniPole = iPrvniPole + static_cast<int>(std::size(VyrobaBasePole));

    QString KodVyrobny() const { return GetStringValue(iKodVyrobny); }
    void SetKodVyrobny(const QString &kod) { SetStringValue(iKodVyrobny, kod); }
    // Month 1 and year 2000 when empty; writing sets both fields.
    TMesicRok MesicRok() const;
    void SetMesicRok(const TMesicRok &value);

    void SetDefaultValues() override;
};
class TVyrobaBaseClass : public TZaznamClassOf<TVyrobaBaseClass, TStdZaznamClass, TVyrobaBase> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobaBase"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("cislo"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    StringArray GetRequiredFields() const override;
    // Production rows stay grouped by plant and month.
    void OrderBy_ReplaceFieldName(StringArray &fieldNames, BooleanArray &desc) const override;
    // The print of a record's monthly statement.
    virtual TPrintMesicniVykaz GetPrintZaznamuMesicniVykazBaseClass(TTypMesicniVykaz typ, bool zelenyBonus) const;

    // Whether the record with the id is paid by green bonus (an invoice's own
    // flag, a production row's plant's).
    virtual bool MaZelenyBonus(int id) const;
    // The OTE statement replaces the monthly statement from 2013 for green-bonus plants.
    bool MaVykazOTE(int id) const;
    // Asks which monthly statement to print; false when cancelled.
    static bool InputTypMesicniVykaz(TTypMesicniVykaz &typ);
    // The editor of a production entry: production only when it is asked
    // for and the plant's months are not entered on invoices.
    static TUrFormVyroby GetUrFormClass(const TZaznamClass &vyrobaClass, bool zapsatVyrobu);

    // --- Meter sums, on the class's table ---
    // The quantity summed over the plant's months before the given one.
    Currency GetCelkovyStavElektomeru(const QString &kodVyrobny, TTypKumulUdaj typ, int maxRok, int maxMesic) const;
    // The cumulative values the month builds on; false when they cannot be
    // known (a gap in the months, a missing plant).
    bool GetPredchoziKumulUdaje(const QString &kodVyrobny, int aId, TKumulUdaje &kumul, int mesic, int rok) const;
    TKumulUdaje GetRocniKumulUdaje(const QString &kodVyrobny, int rok) const;
    TKumulUdaje GetMesicniKumulUdaje(const QString &kodVyrobny, int mesic, int rok) const;
    // The six cumulative fields of the dataset's current row.
    static TKumulUdaje GetKumulUdaje(DataSet &ds);
};

class TVyroba : public TVyrobaBase {
public:
    using TVyrobaBase::TVyrobaBase;
    static constexpr int icFak = iPrvniVlastniPole;

    QString cFak() const { return GetStringValue(icFak); }
    void SetDefaultValues() override;
    // A new row takes its number inside the save's transaction.
    void BeforePost() override;
};
class TVyrobaClass : public TZaznamClassOf<TVyrobaClass, TVyrobaBaseClass, TVyroba> {
public:
    QString ClassName() const override { return QStringLiteral("TVyroba"); }
    int GetTypTab() const override { return 8; }
    QString GetName() const override { return QStringLiteral("Výroba"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    TTypTabAg GetTypTabAgFiltr() const override;
    TPrintMesicniVykaz GetPrintZaznamuMesicniVykazBaseClass(TTypMesicniVykaz typ, bool zelenyBonus) const override;
    bool MaZelenyBonus(int id) const override;
    // One more than the greatest id of the table, read on the connection.
    static int DalsiCislo(TAdoConnectionMX *db);
};

class TFakVyd : public TVyrobaBase {
public:
    using TVyrobaBase::TVyrobaBase;
    static constexpr int idVystav = PvrPoleIndex(FakVydPole, "dVystav", iPrvniVlastniPole);
    static constexpr int idZdan = PvrPoleIndex(FakVydPole, "dZdan", iPrvniVlastniPole);
    static constexpr int idUhrady = PvrPoleIndex(FakVydPole, "dUhrady", iPrvniVlastniPole);
    static constexpr int iIcAdr = PvrPoleIndex(FakVydPole, "icAdr", iPrvniVlastniPole);
    static constexpr int iVS = PvrPoleIndex(FakVydPole, "VS", iPrvniVlastniPole);
    static constexpr int iKS = PvrPoleIndex(FakVydPole, "KS", iPrvniVlastniPole);
    static constexpr int iCenaBDz = PvrPoleIndex(FakVydPole, "CenaBDz", iPrvniVlastniPole);
    static constexpr int iCenaDPHz = PvrPoleIndex(FakVydPole, "CenaDPHz", iPrvniVlastniPole);
    static constexpr int iCenaSD = PvrPoleIndex(FakVydPole, "CenaSD", iPrvniVlastniPole);
    static constexpr int iCenaKUhrade = PvrPoleIndex(FakVydPole, "CenaKUhrade", iPrvniVlastniPole);
    static constexpr int iZbyvaUhradit = PvrPoleIndex(FakVydPole, "ZbyvaUhradit", iPrvniVlastniPole);
    static constexpr int iVyrobniCisloElektromeru = PvrPoleIndex(FakVydPole, "VyrobniCisloElektromeru", iPrvniVlastniPole);
    static constexpr int iZelenyBonus = PvrPoleIndex(FakVydPole, "ZelenyBonus", iPrvniVlastniPole);
    static constexpr int iVykupniCena = PvrPoleIndex(FakVydPole, "VykupniCena", iPrvniVlastniPole);
    static constexpr int iDecentralniVyrobniCena = PvrPoleIndex(FakVydPole, "DecentralniVyrobniCena", iPrvniVlastniPole);
    static constexpr int iVykupPrebytkuCena = PvrPoleIndex(FakVydPole, "VykupPrebytkuCena", iPrvniVlastniPole);
    static constexpr int iTransformacniZtrata = PvrPoleIndex(FakVydPole, "TransformacniZtrata", iPrvniVlastniPole);

    bool ZelenyBonus() const { return GetBooleanValue(iZelenyBonus); }

    void SetDefaultValues() override;
    // Left to pay from the payment date, the variable symbol from the number.
    void BeforePost() override;

    // The transformation loss of a supplied quantity in whole kWh.
    Currency PrepocetTransformacniZtrata(Currency hodnota) const;
    // The same for a loss given in percent (the evaluations read it from the row).
    static Currency TransformacniZtrata(Currency hodnota, Currency ztrataProcent);
    // The invoice's figures as printed: each line rounded to the haler, the
    // base the sum of the lines, the VAT the base times the rate rounded to
    // the haler, the total base plus VAT, to pay the total to 0.50.
    struct Castky {
        Currency Dodavka;      // purchase price x the supply after the loss
        Currency Decentralni;  // decentralised price x the same supply
        Currency Prebytky;     // surplus price x the same supply
        Currency Spotreba;     // green bonus: purchase price x own consumption
        Currency Zaklad, DPH, Celkem, KUhrade;
    };
    Castky SpocitatCastky(const TDPH &dph, bool platceDPH) const;
    // Recomputes the price without VAT, the VAT, the total and the amount to
    // pay from the quantities, the prices and the VAT settings; platceDPH is
    // the producer's setting.
    void PrepocetCena(const TDPH &dph, bool platceDPH);
    // The same with the product data module's setting.
    void PrepocetCena(const TDPH &dph);
    // The earliest month of the production rows billed by the invoice; zeros when none.
    TMesicRok GetMinMesicRok() const;

    // Copies the plant's prices and identifiers into the invoice.
    void SetDefaultValuesVyrobna(const QString &kodVyrobny);
    void SetDefaultValuesVyrobna(const TVyrobna &vyrobna);
    void SetDefaultValuesDistributor(const TDistributor &distributor);
};
class TFakVydClass : public TZaznamClassOf<TFakVydClass, TVyrobaBaseClass, TFakVyd> {
public:
    QString ClassName() const override { return QStringLiteral("TFakVyd"); }
    int GetTypTab() const override { return 7; }
    QString GetName() const override { return QStringLiteral("Vydané faktury"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    StringArray GetRequiredFields() const override;
    TRelArray GetRelArray() const override;
    TTypTabAg GetTypTabAgFiltr() const override;
    bool MaKodVarKodFix() const override { return true; }
    TCisRadaVlastnosti GetCisRadaVlastnosti() const override { return TCisRadaVlastnosti(crvDatum); }
    TPrintMesicniVykaz GetPrintZaznamuMesicniVykazBaseClass(TTypMesicniVykaz typ, bool zelenyBonus) const override;
    bool MaZelenyBonus(int id) const override;

    // Deleting invoices releases the production months they billed, in the same transaction.
    TTypStornoDokl Delete(TZaznamList *aZaznamList, const IntegerArray &aPoleId, const TPripojeni &pripojeni,
                          bool dontSendRefresh, TTypStornoDokl typStornoDokl, TTypSmazaniDoklSet typSmazaniDoklSet,
                          bool dontRefreshSezn, int aIdMaster, const QString &logCislo) const override;
    using TZaznamClass::Delete;

    TTypFaktury GetTypFaktury(int id) const;
    int PocetFakVRoce(int rok) const;
};

// The record of a class bound to nothing, on the product connection.
template <class Record, class Class>
std::unique_ptr<Record> CreatePvrZaznam(const Class &cls, const TPripojeni &pripojeni)
{
    return std::unique_ptr<Record>(static_cast<Record *>(cls.Create(pripojeni).release()));
}
