#pragma once
// Numbered documents: records with a table of their own whose number comes
// from a number series (plants, distributors, production records, invoices).
// The number may be split into a fixed part and the series' counter; the
// record carries its creation date, time and user and a text note.
//
// A document told to take its number from a series (SetCisloZRady) draws it
// in BeforePost, that is inside the save's transaction: the counter is
// stored only when the save commits, so a failed save leaves no gap. Post
// hands a failed save's number back and ends the series after a good one.

#include "uCisRadaMaska.h"
#include "uUrClass.h"


class TCisRadaClass;
class TStdZaznamBaseClass;

class TStdZaznamBase : public TZaznamBase {
public:
    static constexpr int iCislo = 44;
    static constexpr int iCisloFix = 45;
    static constexpr int iCisloVar = 46;
    static constexpr int idZaloz = 47;
    static constexpr int itZaloz = 48;
    static constexpr int iKodUziv = 49;
    static constexpr int iPoznText = 50;
    static constexpr int iUpzn = 51;

    explicit TStdZaznamBase(const TZaznamClass &cls) : TZaznamBase(cls) {}
    const TStdZaznamBaseClass &StdClass() const;

    QString Cislo() const { return GetStringValue(iCislo); }
    void SetCislo(const QString &value) { SetStringValue(iCislo, value); }
    QString CisloFix() const { return GetStringValue(iCisloFix); }
    void SetCisloFix(const QString &value) { SetStringValue(iCisloFix, value); }
    int CisloVar() const { return GetIntegerValue(iCisloVar); }
    void SetCisloVar(int value) { SetIntegerValue(iCisloVar, value); }
    TDateTime dZaloz() const { return GetDateTimeValue(idZaloz); }
    void SetdZaloz(TDateTime value) { SetDateTimeValue(idZaloz, value); }
    TDateTime tZaloz() const { return GetDateTimeValue(itZaloz); }
    void SettZaloz(TDateTime value) { SetDateTimeValue(itZaloz, value); }
    QString KodUziv() const { return GetStringValue(iKodUziv); }
    void SetKodUziv(const QString &value) { SetStringValue(iKodUziv, value); }
    QString PoznText() const { return GetStringValue(iPoznText); }
    void SetPoznText(const QString &value) { SetStringValue(iPoznText, value); }

    void SetDefaultValues() override;
    // Draws a pending number from its series, then logs a document left without a number.
    void BeforePost() override;
    // The record save; a failure forgets the number drawn, a success ends the series.
    void Post(bool dontSendRefresh = false, DataSet *aDataSet = nullptr, DataSet *aDataSetVP = nullptr,
              bool aNeprovadetRelace = false) override;

    // The next save draws the number from series idCisRady (0 = none) when
    // the number is empty then; the premises number is the storage profile's.
    void SetCisloZRady(int idCisRady, int kodPokl = 0);
    int IdCisRadyPriUlozeni() const { return FIdCisRady; }
    // Whether the number was drawn by a save that has not ended yet.
    bool CisloVydano() const { return FCisloVydano; }
    // After a failed save: the record forgets the number it drew, whose
    // counter the rollback took back; the next save draws again.
    void VratCisloZRady();
    // After a successful save: the series is done with.
    void CisloZRadyUlozeno();

private:
    int FIdCisRady = 0;
    int FKodPokl = 0;
    bool FCisloVydano = false;
};

class TStdZaznamBaseClass : public TZaznamClassOf<TStdZaznamBaseClass, TZaznamClass, TStdZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TStdZaznamBase"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    QString GetFieldNumber(bool) const override { return QStringLiteral("Cislo"); }
    // A class that keeps numbers whole puts the number's length into its "Var" column.
    void ReadRecordAfter(MemTable &memTable, Bookmark record, bool exportData, bool cachedField) const override;
    bool CislujeZCiselnychRad() const override { return GetCisRadaClass() != nullptr; }
    bool MaKodVarKodFix() const override { return true; }

    // Switches off (True) or on the refresh notices sent while series rows are saved.
    virtual void SetGlobalDontSendRefresh(bool value) const;
    // The number-series class that numbers this class; null for none.
    virtual const TCisRadaClass *GetCisRadaClass() const;
    // The table identity whose series apply to this class.
    virtual TTypTabAg GetFilterCisRady() const;
    // The keys and captions of the series types the series editor offers.
    virtual void NaplnCBTypCisRady(StringArray &keyItems, StringArray &listItems) const;
    virtual void ClearFilterCisRady() const;
    // The document's date column; none here.
    virtual QString GetFieldDatum() const { return {}; }
    virtual QString NazevFiltru(const QString &kod, const TPripojeni &pripojeni) const;
    // Filters the series memory table to this class's series of a type and
    // cash desk (0 = any), within poleId and without poleZakazanaId when given.
    virtual void SetFilterCisRady(int typ, int kodPokl, const IntegerArray &poleId,
                                  const IntegerArray &poleZakazanaId) const;
    // The placeholders this class's series may use.
    virtual TCisRadaVlastnosti GetCisRadaVlastnosti() const { return {}; }

    // The earliest and latest date of the class's documents; the default
    // period when there are none.
    TObdobi GetRozsahObdobi(const TPripojeni &pripojeni) const;
    // Clears the counters of every series of this class.
    void ResetujCisRady() const;
    // For classes whose number column is "Kod": Cislo, CisloFix, CisloVar
    // become Kod, KodFix, KodVar.
    static void FieldDefsCisloToKod(TFieldDefsMXArray &fieldDefsMX);
};
