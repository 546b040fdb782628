#pragma once
// The framework's record classes of the shared database: its base, the base
// of its code lists (whose rows may carry pictures), the users and user
// groups, and the VAT settings valid from a month on.

#include "uCisZaznam.h"
#include "uDPHStore.h"
#include "uUrClass.h"

class QImage;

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

// Base of the code lists of the shared database. A row may carry a small and
// a large picture (the icons of notifications): the file extension in one
// column and the bytes in another.
class TCisZaznamUrSpol : public TCisZaznam {
public:
    using TCisZaznam::TCisZaznam;
};
class TCisZaznamUrSpolClass : public TZaznamClassOf<TCisZaznamUrSpolClass, TCisZaznamClass, TCisZaznamUrSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisZaznamUrSpol"); }
    TApl GetApl() const override { return aplSpol; }
    // Size 1 is the small picture, 2 the large one; others are unexpected.
    // The column of the picture's file extension.
    virtual QString GetPictureTypeFieldName(int size) const;
    // The column of the picture's bytes.
    virtual QString GetPictureFieldName(int size) const;
    // The picture of the current row; a null image when the row has no
    // extension or no reader knows it.
    QImage GetPicture(DataSet &dataSet, int size) const;
    // The picture of the memory-table row with the code (without regard to
    // case); a null image when there is no such row.
    QImage GetPictureByKod(const QString &kod, int size) const;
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
    // Refuses a deletion of `mazanych` rows that would leave the table without a row.
    static void KontrolaSmazani(const TZaznamClass &cls, const TPripojeni &pripojeni, int mazanych = 1);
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
    // "Nelze smazat výchozí DPH" when the table has fewer than two rows.
    void BeforeDelete(const IntegerArray &poleId, const TPripojeni &pripojeni,
                      TTypSmazaniDoklSet typSmazaniDoklSet) const override;
    // The row's "_PlatiOd": the text of its first month (month 0 counts as January).
    void ReadRecordAfter(MemTable &memTable, Bookmark record, bool exportData, bool cachedField) const override;

    // Reloads the cache from the class's memory table and rebuilds the rate texts.
    void ReloadDPHStore() const;
    StringArray GetKodDPHStr() const;
    StringArray GetKodDPHStr2() const;
    StringArray GetKodDPHPrenos() const;
};
