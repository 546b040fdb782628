#pragma once
// A row of the code-list table "Cis". One table holds every small code list,
// settings record, stored filter, report template and number series side by
// side; the column "TypAg" tells the kinds apart. Each kind is a class derived
// from TCisZaznam whose memory table (kept by a data module) carries the kind
// in its Tag: application number * 1000 + kind.

#include "uUrClass.h"

class MemTable;
class TCisZaznamClass;

class TCisZaznam : public TZaznamBase {
public:
    static constexpr int iKod = 44;
    static constexpr int iTypAg = 45;
    static constexpr int iKodUziv = 46;
    static constexpr int iNazev = 47;
    static constexpr int iPozn = 48;
    static constexpr int iPoznText = 49;
    static constexpr int iData = 50;
    static constexpr int iData1 = 51;
    static constexpr int iDataBool = 52;
    static constexpr int iIdMaster = 53;
    static constexpr int iDel = 54;
    static constexpr int iMaPoznText = 55;
    static constexpr int iEditMode = 56;
    static constexpr int iUpzn = 57;

    explicit TCisZaznam(const TZaznamClass &cls) : TZaznamBase(cls) {}

    const TCisZaznamClass &CisClass() const;

    // When set, saving stamps the row with the current user's code.
    bool ZapisKodUziv = true;

    QString Kod() const { return GetStringValue(iKod); }
    void SetKod(const QString &value) { SetStringValue(iKod, value); }
    QString KodUziv() const { return GetStringValue(iKodUziv); }
    void SetKodUziv(const QString &value) { SetStringValue(iKodUziv, value); }
    QString Nazev() const { return GetStringValue(iNazev); }
    void SetNazev(const QString &value) { SetStringValue(iNazev, value); }
    QString Pozn() const { return GetStringValue(iPozn); }
    void SetPozn(const QString &value) { SetStringValue(iPozn, value); }
    QString CisData() const { return GetStringValue(iData); }
    void SetCisData(const QString &value) { SetStringValue(iData, value); }
    QString CisData1() const { return GetStringValue(iData1); }
    void SetCisData1(const QString &value) { SetStringValue(iData1, value); }
    QString CisDataBool() const { return GetStringValue(iDataBool); }
    void SetCisDataBool(const QString &value) { SetStringValue(iDataBool, value); }
    int IdMaster() const { return GetIntegerValue(iIdMaster); }
    void SetIdMaster(int value) { SetIntegerValue(iIdMaster, value); }
    // A missing or null column reads as emEditAll.
    TEditMode EditMode() const;
    void SetEditMode(TEditMode value);
    // The class's kind.
    int TypAg() const;
    void SetTyp(int aTyp) { SetIntegerValue(iTypAg, aTyp); }

    void SetDefaultValues() override;
    void BeforePost() override;
    // Name and code filled in, the code unique within the kind.
    void Kontrola() override;

    // Packs the row's own settings into "Data" before saving; nothing here.
    virtual void EncodeData(TZaznamList *detailList);
    // Stores the settings decoded from "Data" into the fields of the same
    // name, as value and old value, so decoding is not a change of the row.
    virtual void DecodeData(DataSet *detailDataSet);
};

class TCisZaznamClass : public TZaznamClassOf<TCisZaznamClass, TZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisZaznam"); }
    QString GetFieldSmazat() const override { return QStringLiteral("_del"); }
    int GetTypAg() const override { return GetTyp(); }
    bool GetLocal() const override { return true; }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    QString GetFieldNumber(bool) const override { return QStringLiteral("Kod"); }
    QString GetFieldType() const override { return QStringLiteral("TypAg"); }
    QString GetTableName() const override { return QStringLiteral("Cis"); }
    // Kinds that keep settings in "Data" show them as columns of the same name.
    void ReadRecordAfter(MemTable &memTable, Bookmark record, bool exportData, bool cachedField) const override;

    // The column whose text DecodeData decodes.
    virtual QString GetDataFieldName() const { return QStringLiteral("data"); }
    // The memory table's Tag modulo 1000; raises without a memory table.
    virtual int GetTyp() const;
    virtual QString GetFieldNameSort() const { return QStringLiteral("Kod"); }
    // The columns an update of an existing row carries over.
    virtual StringArray GetAktualizaceFieldNames() const;
    // Digits the next proposed numeric code is padded to; -1 for none.
    virtual int GetPocetZnakuKod() const { return -1; }
    virtual bool SetFieldGetText() const { return false; }
    virtual bool KodUlozenJakoInt() const { return false; }
    // The name/value pairs of a "Data" text; none unless the kind keeps settings there.
    virtual NVVArray DataToNVV(const QString &text) const;
    virtual bool TwoPhaseDelete() const { return false; }

    // The registered code-list class of a table identity, in registration
    // order; TCisZaznam itself when none.
    static const TCisZaznamClass &GetCisClass(const TTypTabAg &typTabAg);
    // -1 when no row of this kind has the code; idMaster 0 or more also
    // requires that master.
    int KodCisToId(const QString &kod, TAdoConnectionMX *db, int idMaster = -1) const;
    QString KodCisToNazev(const QString &kod, TAdoConnectionMX *db) const;
    StringArray IdToKodCis(const IntegerArray &poleId, TAdoConnectionMX *db) const;
    QString IdToKodCis(int id, TAdoConnectionMX *db) const;
    // System codes begin with "*".
    static bool SystemovyKod(const QString &kod);
    // The code of a new row in a tree of dotted codes (1, 1.1, 1.2.3): a first
    // sub-group of the predecessor, or the sibling after the last row of the
    // predecessor's master. idMaster receives the new row's master.
    static QString NovyKod_Tree(int idPredchudce, bool vytvoritPodskupinu, int &idMaster, MemTable &adoMD);
};

// The current user's code, empty while no coordinator runs.
QString UrAktualniKodUziv();
