#pragma once
// The framework's record classes of the shared database: its base, the users
// and user groups, and the VAT settings valid from a month on.

#include "uDPHStore.h"
#include "uUrClass.h"

// Base of every record whose table lies in the shared database.
class TZaznamUrSpol : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};
class TZaznamUrSpolClass : public TZaznamClassOf<TZaznamUrSpolClass, TZaznamClass, TZaznamUrSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TZaznamUrSpol"); }
    TApl GetApl() const override { return aplSpol; }
};

// Users and user groups, table "Uziv".
class TUzivUr : public TZaznamUrSpol {
public:
    using TZaznamUrSpol::TZaznamUrSpol;
    static constexpr int iIdSkupiny = UrFirstSubclassIndex, iSkupina = 45, iJmeno = 46, iZkratka = 47, iHeslo = 48,
                         iTel = 49, iEmail = 50, iFax = 51, iPozn = 52, iPrava = 53, iDel = 54, iPravaEx = 55;

    int Skupina() const { return GetIntegerValue(iSkupina); }
    QString Jmeno() const { return GetStringValue(iJmeno); }
    QString Zkratka() const { return GetStringValue(iZkratka); }
    QString Tel() const { return GetStringValue(iTel); }
    QString Email() const { return GetStringValue(iEmail); }
    QString Fax() const { return GetStringValue(iFax); }
    bool Del() const { return GetBooleanValue(iDel); }
    // Whether the user has no password: an empty stored hash lets anyone in.
    bool BezHesla() const { return GetStringValue(iHeslo).isEmpty(); }

    // Loads the user whose code (zkratka) is kod.
    void LoadZkratka(const QString &kod);
    // Takes over the rights of the group row of the memory table.
    virtual void PrevezmiVlastnosti(const DataSet &recParent);
    // New while its Id is Null.
    bool JeNovy(const StringArray &fieldNames = {}) const override;
};
class TUzivUrClass : public TZaznamClassOf<TUzivUrClass, TZaznamUrSpolClass, TUzivUr> {
public:
    QString ClassName() const override { return QStringLiteral("TUzivUr"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    QString GetFieldNumber(bool) const override { return QStringLiteral("zkratka"); }
    QString GetFieldDel() const override { return QStringLiteral("del"); }
    QString GetName() const override { return QStringLiteral("Uživatel"); }
    QString GetTableName() const override { return QStringLiteral("Uziv"); }
    // "Uživatel" in grammatical case 1..7, singular or plural.
    static QString GetNamePad(int pad, bool jednotneCislo) { return UzivNamePad(pad, jednotneCislo); }
    // The users without a password, for the administrator's overview: the SQL
    // that selects them ("Heslo" empty or Null).
    static QString SelectBezHeslaSQL();
};

// VAT settings valid from a month on, table "DPH" (named by the product's class).
class TZaznamDPH : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
    static constexpr int iyy = UrFirstSubclassIndex, imm = 45, iPlatceDPH = 46, iDPHs = 47, iDPHz = 48,
                         iLimitZDD = 49, iZapocitatSlevuDoDPH = 50, iZaokDPH = 51, iZaokDPHMaloobchod = 52,
                         iPlatiOd = 53;

    int yy() const { return GetIntegerValue(iyy); }
    int mm() const { return GetIntegerValue(imm); }
    bool PlatceDPH() const { return GetBooleanValue(iPlatceDPH); }
    Currency DPHs() const { return GetCurrencyValue(iDPHs); }
    Currency DPHz() const { return GetCurrencyValue(iDPHz); }

    // The settings in force at a date: the cache, reloaded from dphDataSet (or
    // the class's memory table) when it has nothing; EUrError when still
    // nothing and showError, else Id -1.
    virtual TDPH GetDPH(TDateTime datum, DataSet *dphDataSet, bool showError);
    TDPH GetDPH() { return GetDPH(Date(), nullptr, true); }

    void SetDefaultValues() override;
    void Load(int aId, const QString &aWhereCislo = {}, const QString &fieldNames = {}) override;
    // Inside the saving transaction: one row per month.
    void AfterPost() override;
    // The table never loses its last row.
    void KontrolaSmazani();
    QString GetNumberLog(bool raiseException) const override;
};
class TZaznamDPHClass : public TZaznamClassOf<TZaznamDPHClass, TZaznamClass, TZaznamDPH> {
public:
    QString ClassName() const override { return QStringLiteral("TZaznamDPH"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    StringArray GetRequiredFields() const override;
    QString GetFieldNumber(bool) const override { return QStringLiteral("yy"); }
    StringArray OrderBy_GetAdditionalFieldNames() const override;
    QString GetName() const override { return QStringLiteral("Evidence DPH"); }
    QString GetNumberLog(DataSet &dataSet, bool raiseException) const override;

    // Reloads the cache from the class's memory table and rebuilds the rate texts.
    void ReloadDPHStore() const;
    StringArray GetKodDPHStr() const;
    StringArray GetKodDPHStr2() const;
    StringArray GetKodDPHPrenos() const;
};
