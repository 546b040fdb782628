#pragma once
// A product database file with a small order class, its detail lines, user
// fields and the change log, and the process's coordinator on a temporary lock
// directory: saves and deletions run as the program runs them.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "JetTestDb.h"
#include "FrameworkTables.h"
#include "UrCoordinatorFixture.h"
#include "StrUtilsMX.h"
#include "UrTestClasses.h"
#include "uUrClassList.h"
#include "uZaznamList.h"

// Separates the parts of a logged change text (three ESC characters).
inline const QString Esc3 = QStringLiteral("\x1b\x1b\x1b");

namespace urtest {

// An order: its number, a short name, a note, incremental quantity and
// amount, a date, a password hash, the soft-delete and work-in-progress flags.
class TZakazka : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
    static constexpr int iCislo = UrFirstSubclassIndex;
    static constexpr int iNazev = UrFirstSubclassIndex + 1;
    static constexpr int iPozn = UrFirstSubclassIndex + 2;
    static constexpr int iMnozstvi = UrFirstSubclassIndex + 3;
    static constexpr int iCastka = UrFirstSubclassIndex + 4;
    static constexpr int iDatum = UrFirstSubclassIndex + 5;
    static constexpr int iHeslo = UrFirstSubclassIndex + 6;
    static constexpr int iDel = UrFirstSubclassIndex + 7;
    static constexpr int iRozprac = UrFirstSubclassIndex + 8;
    static constexpr int iSmazat = UrFirstSubclassIndex + 9;
    static constexpr int iCas = UrFirstSubclassIndex + 10;
    static constexpr int iObr = UrFirstSubclassIndex + 11;
    int beforePosts = 0;
    int afterPosts = 0;
    std::function<void()> onAfterPost;
    void BeforePost() override
    {
        ++beforePosts;
        TZaznamBase::BeforePost();
    }
    void AfterPost() override
    {
        ++afterPosts;
        if (onAfterPost) onAfterPost();
    }
};

class TZakazkaClass : public TZaznamClassOf<TZakazkaClass, TZaznamClass, TZakazka> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazka"); }
    QString GetName() const override { return QStringLiteral("Zakázka"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("Zakazka"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Cislo"); }
    QString GetFieldDel() const override { return QStringLiteral("Del"); }
    QString GetFieldRozprac() const override { return QStringLiteral("Rozprac"); }
    QString GetFieldSmazat() const override { return QStringLiteral("_Smazat"); }
    // User fields only where a test asks for them.
    static inline bool maVP = false;
    bool GetMaVP() const override { return maVP; }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        auto add = [&defs](TFieldDefMX d, const char *label) {
            d.DisplayLabel = QString::fromUtf8(label);
            AddFieldDefMX(defs, d);
        };
        add(def("Cislo", ftWideString, TZakazka::iCislo, 20), "Číslo");
        add(def("Nazev", ftWideString, TZakazka::iNazev), "Název"); // no width: the column cuts
        add(def("Pozn", ftWideMemo, TZakazka::iPozn), "Poznámka");
        TFieldDefMX mnozstvi = def("Mnozstvi", ftInteger, TZakazka::iMnozstvi);
        mnozstvi.IncSave = true;
        add(mnozstvi, "Množství");
        TFieldDefMX castka = def("Castka", ftCurrency, TZakazka::iCastka);
        castka.IncSave = true;
        add(castka, "Částka");
        TFieldDefMX datum = def("Datum", ftDateTime, TZakazka::iDatum);
        datum.PovolitNull = true;
        add(datum, "Datum");
        TFieldDefMX heslo = def("Heslo", ftWideString, TZakazka::iHeslo, 50);
        heslo.DisplayLog = zlNazev;
        add(heslo, "Heslo");
        add(def("Del", ftBoolean, TZakazka::iDel), "Zrušeno");
        add(def("Rozprac", ftBoolean, TZakazka::iRozprac), "Rozpracováno");
        add(def("_Smazat", ftBoolean, TZakazka::iSmazat, 0, false), "");
        TFieldDefMX cas = def("Cas", ftTime, TZakazka::iCas);
        cas.PovolitNull = true;
        add(cas, "Čas");
        TFieldDefMX obr = def("Obr", ftBlob, TZakazka::iObr);
        obr.PovolitNull = true;
        add(obr, "Obrázek");
        return defs;
    }
};

// A line of an order: it has no number of its own, so deletions log none.
class TZakazkaPol : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
    QString GetNumberLog(bool) const override { return {}; }
};

class TZakazkaPolClass : public TZaznamClassOf<TZakazkaPolClass, TZaznamClass, TZakazkaPol> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaPol"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 8; }
    QString GetTableName() const override { return QStringLiteral("ZakazkaPol"); }
    QString GetFieldIdMaster() const override { return QStringLiteral("IdZakazky"); }
    const TZaznamClass *GetMasterClass() const override { return &TZakazkaClass::Instance(); }
    QString GetNumberLog(DataSet &, bool) const override { return {}; }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, def("IdZakazky", ftInteger, UrFirstSubclassIndex));
        TFieldDefMX text = def("Text", ftWideString, UrFirstSubclassIndex + 1, 20);
        text.DisplayLabel = QStringLiteral("Text");
        AddFieldDefMX(defs, text);
        return defs;
    }
};

// One user field of orders: "Pole1", a text of 30 characters.
class ZakazkaVP : public IUrVPDefinitions {
public:
    bool Loaded() const override { return true; }
    bool FindField(const TTypTabAg &t, const QString &fieldName, TUrVPFieldInfo &info) const override
    {
        if (!(t == TZakazkaClass::Instance().GetTypTabAg()) || fieldName != QStringLiteral("Pole1")) return false;
        info.Nazev = QStringLiteral("Barva");
        info.kind = TUrVPFieldInfo::Text;
        info.Delka = 30;
        return true;
    }
    QString SelectSQL(const TTypTabAg &t) const override
    {
        return t == TZakazkaClass::Instance().GetTypTabAg() ? QStringLiteral("Id, Pole1") : QString();
    }
};

class UrSaveDb : public UrCoordinator {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each row of the query as its columns joined by "|".
    QStringList rows(const QString &sql);
    int count(const QString &table);
    // The product database's change counter as the other instances read it.
    int counter();
    std::unique_ptr<TZakazka> nova(const QString &cislo, const QString &nazev = QStringLiteral("N"));
    std::unique_ptr<TZakazka> nacti(int id);

    std::unique_ptr<UrFramework> fw;
    ZakazkaVP vp;
    std::optional<ScopedVPDefinitions> vpDefinitions;
    TAdoConnectionMX db;
    TPripojeni pripojeni;
};

} // namespace urtest

