#pragma once
// Number series: the code-list rows that hand out the numbers of documents.
//
// A series row of "Cis" has the code "Apl;TypTab;TypAg;nnnn" of the document
// class it numbers, its settings as name=value lines in "Data" ("_CisloOd",
// "_CisloDo", "_Maska", "_NazevPole", "_Typ", "_KodPokl") and its counters in
// "Data1": "key=counter" entries joined by ";", one per period. The period key
// is the cash-desk code (two digits, when the mask has "pp"), "X", and the
// year, month and day as far as the mask has date parts: "X", "X2013",
// "X201302", "05X2013".
//
// Drawing a number re-reads the counters under a write lock on the series
// row, in the caller's transaction when one runs (so a failed save takes its
// number back) or in one of its own; two instances never get the same number.

#include "uCisRadaMaska.h"
#include "uCisZaznam.h"

#include <QList>

class TCisRadaClass;
class TStdZaznamBaseClass;

class TCisRada : public TCisZaznam, public TCisRadaMaska {
public:
    static constexpr int iCisloOd = 58;
    static constexpr int iCisloDo = 59;
    static constexpr int iMaska = 60;
    static constexpr int iNazevPole = 61;
    static constexpr int iTyp = 62;

    explicit TCisRada(const TZaznamClass &cls) : TCisZaznam(cls) {}
    const TCisRadaClass &RadaClass() const;

    int CisloOd() const { return GetIntegerValue(iCisloOd); }
    void SetCisloOd(int value) { SetIntegerValue(iCisloOd, value); }
    int CisloDo() const { return GetIntegerValue(iCisloDo); }
    void SetCisloDo(int value) { SetIntegerValue(iCisloDo, value); }
    QString Maska() const { return GetStringValue(iMaska); }
    void SetMaska(const QString &value) { SetStringValue(iMaska, value); }
    QString NazevPole() const { return GetStringValue(iNazevPole); }
    void SetNazevPole(const QString &value) { SetStringValue(iNazevPole, value); }
    int Typ() const { return GetIntegerValue(iTyp); }
    void SetTypCisRady(int value) { SetIntegerValue(iTyp, value); }

    void SetDefaultValues() override;
    // A record holding its own values takes the settings from the lines of "Data".
    void Load(int aId, const QString &aWhereCislo = {}, const QString &fieldNames = {}) override;
    using TCisZaznam::Load;
    // A changed mask or date field of a used series clears its counters.
    void BeforePost() override;
    // A base series (edit mode other than emEditAll) is refused; any other is
    // deleted as every record is, with the default options.
    TTypStornoDokl Delete(bool dontSendRefresh = false, TTypStornoDokl typStornoDokl = tsdSmazat,
                          TTypSmazaniDoklSet typSmazaniDoklSet = 0, bool dontRefreshSezn = false) override;

    // What the next number for a document of zaznamClass would be, for the
    // series editor; nothing is stored. The premises number is the storage
    // profile's.
    QString GetNextValue(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, TDateTime xDate, int kodPokl,
                         bool &byloPrepocitani, bool &byloPreteceni);
    // Raises "Číselná řada došla na konec!" when the series has overflowed.
    QString GetNextValue(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, TDateTime xDate, int kodPokl,
                         bool &byloPrepocitani);
    QString GetNextValue(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, TDateTime xDate, int kodPokl);

    // Saves the changed counters by the record save (on the server and on the
    // local database when the pair mirrors code lists) and copies the row into
    // the class's memory table. The caller holds the row's lock (NactiRadu) in
    // the transaction the save joins.
    void UlozCitace();
};

class TCisRadaClass : public TZaznamClassOf<TCisRadaClass, TCisZaznamClass, TCisRada>, public TCisRadaMaska {
public:
    QString ClassName() const override { return QStringLiteral("TCisRada"); }
    QString GetName() const override { return QStringLiteral("Číselná řada"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    // No right is checked in the framework.
    virtual void CheckPravo() const {}
    // The data source of the cash-desk code list the series editor offers.
    virtual DataSource *GetDSmdCisPokladny() const { return nullptr; }

    // The class registered under this class's name (the product's own
    // subclass); raises "Třída %s nebyla nalezena." when none is.
    const TCisRadaClass &Registrovana() const;

    // The next number of series idCisRady for a document. With zapisHodnotu
    // the counter of the document's period is stored; without it nothing is,
    // not even after a recount. pevnaCast receives the
    // text before the variable part, "|" and the text after it; promennaCast
    // the counter. Raises EPreteceniCisRady when the series is used up.
    QString GetNextValue(TZaznamBase &zaznam, int idCisRady, int cProv, int kodPokl, bool zapisHodnotu,
                         const TPripojeni &pripojeniZaznam, const TPripojeni &pripojeniCisRada, QString &pevnaCast,
                         int &promennaCast) const;
    // Stores cislo as the counter of the document's period, also below the stored one.
    void PostCislo(TZaznamBase &zaznam, int idCisRady, int kodPokl, int cislo, const TPripojeni &pripojeni) const;
    // Clears the counters of every series of the memory table, so the next
    // numbers are counted again from the documents.
    void ReIndex(const TPripojeni &pripojeni) const;
    // Sets "Data1" of the series ids (in the database and the memory table) to data1.
    void NastavData1(const IntegerArray &ids, const Variant &data1, const TPripojeni &pripojeni) const;
    // The default series of a document class for a series type and cash
    // desk (the lowest code the class's filter shows); Null when none.
    Variant GetIdCisRady(const TStdZaznamBaseClass &stdZaznamClass, int typ, int kodPokl) const;
    // The series that could have produced value for this document.
    IntegerArray VratVyhovujiciRady(TZaznamBase &zaznam, const QString &value, int typDokl, int kodPokl,
                                    const TPripojeni &pripojeni) const;

    static QString FormatKod(int kod, const TTypTabAg &typTabAgSezn);
    int KodToId(int kod, const TTypTabAg &typTabAgSezn, int typAgCisRada, const TPripojeni &aPripojeni) const;
    using TCisZaznamClass::KodCisToId;
    int KodCisToId(int kod, const TTypTabAg &typTabAgSezn) const;
    // The series row of the memory table as one line of the dump form (values
    // separated by ";"), for log messages; empty without a memory table or row.
    QString AsString(int id) const;

    // The period key of a mask for a cash desk and a date.
    static QString GetKlicObdobi(const QString &maska, int kodPokl, TDateTime date);
    // The document's date in field nazevPole, today when no field is named.
    static TDateTime GetDatumDokladu(const TZaznamBase &zaznam, const QString &nazevPole);
    // The counter stored for a period key; -1 when there is none or it is not a number.
    static int CitacObdobi(const QString &data1, const QString &klic);
    // data1 with the key's entry set to hodnota (replaced, or appended).
    static QString NastavCitac(const QString &data1, const QString &klic, int hodnota);
    // The "Data" text of a series' settings.
    static QString NastaveniToData(int cisloOd, int cisloDo, const QString &maska, const QString &nazevPole, int typ,
                                   int kodPokl);
    // The value of one setting in a "Data" text; empty when absent.
    static QString HodnotaNastaveni(const QString &data, const QString &nazev);
    // The greatest counter among the documents' numbers that fit the mask for
    // the date, at least cisloOd - 1.
    static int MaxCisloVDatabazi(const QString &maska, int cisloOd, TDateTime date, int kodPokl, int cProv,
                                 const TZaznamClass &zaznamClass, const TPripojeni &pripojeni);
    // The dates held by the existing numbers of the mask, each once.
    static void NaplnYMDList(const QString &maska, const TZaznamClass &zaznamClass, const TPripojeni &pripojeni,
                             QList<TYMD> &ymdList);

private:
    // The series record with its counters as the database holds them; with
    // zamknout the row is locked for the rest of the transaction first.
    std::unique_ptr<TCisRada> NactiRadu(int idCisRady, const TPripojeni &pripojeni, bool zamknout) const;
};

// The premises number of the storage profile; the profile's default while no coordinator runs.
int UrCisloProvozovny();
