#pragma once
// A database file with the code-list table "Cis" and a document table, the
// product's number-series class with its memory table, and document classes
// numbered by it. Documents are saved by the record save, with the change log.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DateTime.h"
#include "Format.h"
#include "Field.h"
#include "JetTestDb.h"
#include "LogMX.h"
#include "MemTable.h"
#include "QtTestText.h"
#include "StringFunctions.h"
#include "UrTestClasses.h"
#include "Win1250.h"
#include "uCisRada.h"
#include "uStdZaznamBase.h"
#include "uUrClassList.h"

#include <QFile>
#include <QTemporaryDir>

namespace cisrada {

// The product registers its own series class under the framework's name.
class TCisRadaPvr : public TCisRada {
public:
    using TCisRada::TCisRada;
};
class TCisRadaPvrClass : public TZaznamClassOf<TCisRadaPvrClass, TCisRadaClass, TCisRadaPvr> {
public:
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
};

// Documents with a date column; series of this class have codes "6;5;0;nnnn".
class TDoklad : public TStdZaznamBase {
public:
    using TStdZaznamBase::TStdZaznamBase;
    static constexpr int iDatum = 52;
    // Runs inside the save's transaction, after the row is written.
    std::function<void()> onAfterPost;
    void AfterPost() override
    {
        TStdZaznamBase::AfterPost();
        if (onAfterPost) onAfterPost();
    }
};

struct SeriesFilterLog {
    QStringList calls;
};
inline SeriesFilterLog &filterLog()
{
    static SeriesFilterLog log;
    return log;
}

template <class Self, int TypTab>
class TDokladClassBase : public TZaznamClassOf<Self, TStdZaznamBaseClass, TDoklad> {
public:
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return TypTab; }
    QString GetTableName() const override { return QStringLiteral("Dokl"); }
    QString GetFieldDatum() const override { return QStringLiteral("Datum"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TStdZaznamBaseClass::GetFieldDefsMX();
        AddFieldDefMX(defs, urtest::def("Datum", ftDateTime, TDoklad::iDatum));
        return defs;
    }
    const TCisRadaClass *GetCisRadaClass() const override { return &TCisRadaPvrClass::Instance(); }
    TTypTabAg GetFilterCisRady() const override { return MakeTypTabAg(aplPelvar, TypTab, 0); }
    // What the data module does: the series table shows this class's series
    // of a type, only the allowed ids when some are given, never the forbidden ones.
    void SetFilterCisRady(int typ, int kodPokl, const IntegerArray &poleId,
                          const IntegerArray &poleZakazanaId) const override
    {
        filterLog().calls << QStringLiteral("Set %1 %2").arg(typ).arg(kodPokl);
        const QString prefix = QStringLiteral("6;%1;0;").arg(TypTab);
        TCisRadaPvrClass::Instance().GetMemoryTable()->OnFilterRecord = [prefix, typ, poleId,
                                                                          poleZakazanaId](DataSet &ds, bool &accept) {
            const int id = ds.FieldByName(QStringLiteral("Id"))->AsInteger();
            accept = ds.FieldByName(QStringLiteral("Kod"))->AsString().startsWith(prefix) &&
                     (typ == 0 || ds.FieldByName(QStringLiteral("_Typ"))->AsInteger() == typ) &&
                     (poleId.isEmpty() || poleId.contains(id)) && !poleZakazanaId.contains(id);
        };
    }
    void ClearFilterCisRady() const override
    {
        filterLog().calls << QStringLiteral("Clear");
        TCisRadaPvrClass::Instance().GetMemoryTable()->OnFilterRecord = nullptr;
    }
    void SetGlobalDontSendRefresh(bool value) const override
    {
        filterLog().calls << QStringLiteral("DontSendRefresh %1").arg(value);
    }
};
class TDokladClass : public TDokladClassBase<TDokladClass, 5> {
public:
    QString ClassName() const override { return QStringLiteral("TDoklad"); }
};
class TDoklad2Class : public TDokladClassBase<TDoklad2Class, 7> {
public:
    QString ClassName() const override { return QStringLiteral("TDoklad2"); }
};

struct CisRadaDb : ::testing::Test, JetTestDb {
    urtest::UrFramework fw;
    ScopedServices<TUrServices> services;
    MemTable mt;
    const TCisRadaPvrClass &rady = TCisRadaPvrClass::Instance();
    const TDokladClass &doklady = TDokladClass::Instance();

    CisRadaDb();
    ~CisRadaDb() override;
    static constexpr TDateTime Dnes = 41316.5; // 11 February 2013, noon

    struct Rada {
        int cislo = 1;
        int typTab = 5;
        QString maska = qs("rrrr/@@@@");
        QString nazevPole;
        int cisloOd = 1;
        int cisloDo = 999999999;
        int typ = 0;
        int kodPokl = 0;
        QString data1;
    };
    // A series row in the database and in the memory table; its id.
    int addSeries(const Rada &r);
    QString data1(int id) { return VarToStr(value(Format("SELECT Data1 FROM Cis WHERE Id = %d", {id}))); }
    void addDoc(const QString &cislo, TDateTime datum = 0);
    std::unique_ptr<TDoklad> doc(TDateTime datum, const TZaznamClass &cls = TDokladClass::Instance());
    // The number a document dated `datum` draws from the series, stored.
    QString draw(int id, TDateTime datum, int kodPokl = 0);
    // The record save of a document on conn; `fail` breaks it after the row is written.
    static void save(TAdoConnectionMX &conn, TDoklad &d, bool fail = false);
    QStringList cislaDokladu();
};

} // namespace cisrada
