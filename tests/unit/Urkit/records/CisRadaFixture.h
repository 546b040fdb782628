/*
 * Prepares a complete numbering environment over one temporary Jet file: the constructor creates
 * the framework tables and the table Dokl, registers the record classes and gives the series class
 * its memory table. A test adds a series with addSeries, which writes the same row to the database
 * and to the memory table, and then either draws a number directly or saves a document through its
 * Post. Both document classes store into Dokl and differ in the type number, which also picks
 * their series by the beginning of Kod. The filter log, the connection hook and the clock are
 * shared by the process, so fixture objects must follow one another, not overlap.
 */
#pragma once
// A database file with the code-list table "Cis" and a document table, the
// product's number-series class with its memory table, and document classes
// numbered by it. Documents are saved by the record save, with the change log.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DateTime.h"
#include "Format.h"
#include "Field.h"
#include "FrameworkTables.h"
#include "LogMX.h"
#include "MemTable.h"
#include "StringFunctions.h"
#include "UrTestClasses.h"
#include "Win1250.h"
#include "uCisRada.h"
#include "uStdZaznamBase.h"
#include "uUrClassList.h"

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand beside the Qt
// types in the global namespace; inside cisrada a failed comparison would not use them.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    // The separator is left out while i is 0, so {a, b} prints as ["a", "b"] and an empty list as
    // [].
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

namespace cisrada {

inline QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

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
    // The field definition of Datum registers this index and doc() sets the date by it, so both
    // must go on using the constant.
    static constexpr int iDatum = 52;
    // Runs inside the save's transaction, after the row is written.
    std::function<void()> onAfterPost;
    void AfterPost() override
    {
        // The base step goes first, so an exception from the hook comes after the base class has
        // done its own work for the row.
        TStdZaznamBase::AfterPost();
        if (onAfterPost) onAfterPost();
    }
};

struct SeriesFilterLog {
    QStringList calls;
};
// A static inside an inline function is one object for all source files. Entries stay until the
// next CisRadaDb clears them.
inline SeriesFilterLog &filterLog()
{
    static SeriesFilterLog log;
    return log;
}

// Self is handed on to TZaznamClassOf, so each derived class gets an Instance of its own. TypTab
// enters both the type key of the series and the prefix of their filter.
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
    // What the data module does: the series table shows this class's series of a type.
    void SetFilterCisRady(int typ, int kodPokl, const IntegerArray &, const IntegerArray &) const override
    {
        filterLog().calls << QStringLiteral("Set %1 %2").arg(typ).arg(kodPokl);
        // For type 5 this gives "6;5;0;". The closing semicolon keeps out codes whose third part
        // merely starts with 0.
        const QString prefix = QStringLiteral("6;%1;0;").arg(TypTab);
        // The filter runs long after this call has returned, so prefix and typ are captured by
        // value.
        TCisRadaPvrClass::Instance().GetMemoryTable()->OnFilterRecord = [prefix, typ](DataSet &ds, bool &accept) {
            // A typ of 0 turns the second condition off; with typ 2 just the rows whose _Typ is 2
            // pass. kodPokl goes into the log but does not narrow the rows.
            accept = ds.FieldByName(QStringLiteral("Kod"))->AsString().startsWith(prefix) &&
                     (typ == 0 || ds.FieldByName(QStringLiteral("_Typ"))->AsInteger() == typ);
        };
    }
    void ClearFilterCisRady() const override
    {
        filterLog().calls << QStringLiteral("Clear");
        // Both document classes read the same series table, so a filter left in place would go on
        // hiding the series of the other one.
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

// Members are destroyed in reverse order: the connection is gone before dir removes the folder
// with its file.
struct CisRadaDb : ::testing::Test {
    QTemporaryDir dir;
    urtest::UrFramework fw;
    TAdoConnectionMX db;
    TPripojeni pripojeni;
    MemTable mt;
    const TCisRadaPvrClass &rady = TCisRadaPvrClass::Instance();
    const TDokladClass &doklady = TDokladClass::Instance();

    CisRadaDb()
    {
        db.SetConnectionString(JetConnectionString(dbFile(), QString()));
        db.Open();
        pripojeni.dbServer = &db;
        pripojeni.TypDB = tdMSJet;
        CreateFrameworkTables(db, "Pvr", {"Cis", "Log"});
        exec(qs("CREATE TABLE Dokl (Id COUNTER PRIMARY KEY, Cislo TEXT(15), CisloFix TEXT(15), CisloVar INTEGER, "
                "Datum DATETIME, dZaloz DATETIME, tZaloz DATETIME, KodUziv TEXT(15), PoznText MEMO)"));
        RegisterUrClass(rady);
        RegisterUrClass(doklady);
        RegisterUrClass(TDoklad2Class::Instance());
        // The order of these columns is the order of the values addSeries passes to AppendRecord,
        // so the two lists must change together. Just the text columns get a size, 50.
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
        // The same connection is returned whatever application is asked for. The lambda holds
        // this, so the hook must not outlive the fixture.
        SetDefaultPripojeniHook([this](TApl) { return pripojeni; });
        filterLog().calls.clear();
        // Series without a date field number by today.
        SetNowProvider([] { return Dnes; });
    }
    ~CisRadaDb() override
    {
        // Both hooks are removed before the members are destroyed, because the connection hook
        // reads pripojeni.
        SetNowProvider(nullptr);
        SetDefaultPripojeniHook(nullptr);
    }
    // The whole part counts days and the fraction is the time of day: 41275 is 1 January 2013, 41
    // days more give 11 February, and .5 is noon.
    static constexpr TDateTime Dnes = 41316.5; // 11 February 2013, noon

    QString dbFile() const { return dir.filePath(qs("Pvr_01_0001.mdb")); }
    void exec(const QString &sql) { ExecSQL(sql, &db); }
    Variant value(const QString &sql) { return SelectFirstValue(sql, &db); }

    // The defaults describe series 1 of TDokladClass; a series for TDoklad2Class needs typTab 7.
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
    int addSeries(const Rada &r)
    {
        const QString kod = TCisRadaClass::FormatKod(r.cislo, MakeTypTabAg(aplPelvar, r.typTab, 0));
        const QString data =
            TCisRadaClass::NastaveniToData(r.cisloOd, r.cisloDo, r.maska, r.nazevPole, r.typ, r.kodPokl);
        // An empty data1 becomes NULL in the database and a null Variant in the memory table, so
        // the two copies agree. The word NULL must stay unquoted, or it would be stored as text.
        exec(Format("INSERT INTO Cis (Kod, TypAg, Nazev, Data, Data1, EditMode) VALUES (%s, 10, 'Řada', %s, %s, 0)",
                    {QuotedStr(kod), QuotedStr(data), r.data1.isEmpty() ? qs("NULL") : QuotedStr(r.data1)}));
        // @@IDENTITY gives the last counter value made on this connection, so no other insert may
        // come between.
        const int id = value(qs("SELECT @@IDENTITY")).toInt();
        mt.AppendRecord({Variant(id), Variant(kod), Variant(10), Variant(qs("Řada")), Variant(data),
                         r.data1.isEmpty() ? Variant::null() : Variant(r.data1), Variant(0), Variant(r.cisloOd),
                         Variant(r.cisloDo), Variant(r.maska), Variant(r.nazevPole), Variant(r.typ),
                         Variant(r.kodPokl)});
        return id;
    }
    QString data1(int id) { return VarToStr(value(Format("SELECT Data1 FROM Cis WHERE Id = %d", {id}))); }
    void addDoc(const QString &cislo, TDateTime datum = 0)
    {
        // The row is inserted by plain SQL, past the record save, so it draws nothing from a
        // series and leaves no change-log row.
        exec(Format("INSERT INTO Dokl (Cislo, Datum) VALUES (%s, %s)",
                    {QuotedStr(cislo), DateToSQL(tdMSJet, true, datum)}));
    }
    std::unique_ptr<TDoklad> doc(TDateTime datum, const TZaznamClass &cls = TDokladClass::Instance())
    {
        // The cast holds because both document classes create TDoklad; a class with another record
        // type must not be passed in.
        std::unique_ptr<TDoklad> d(static_cast<TDoklad *>(cls.CreateFree(pripojeni).release()));
        // Defaults come first, so that they cannot overwrite the date set next.
        d->SetDefaultValues();
        d->SetDateTimeValue(TDoklad::iDatum, datum);
        return d;
    }
    // The number a document dated `datum` draws from the series, stored.
    QString draw(int id, TDateTime datum, int kodPokl = 0)
    {
        // The document is not saved, it just supplies the date. What the call leaves in pevna and
        // promenna is dropped.
        auto d = doc(datum);
        QString pevna;
        int promenna = 0;
        return rady.GetNextValue(*d, id, 1, kodPokl, true, pripojeni, pripojeni, pevna, promenna);
    }
    // The record save of a document on conn; `fail` breaks it after the row is written.
    static void save(TAdoConnectionMX &conn, TDoklad &d, bool fail = false)
    {
        // Post uses the connection the document carries, not conn, so this catches a test that
        // mixes up two connections.
        EXPECT_EQ(d.GetPripojeni().dbServer, &conn);
        // The hook is set anew at each save, so a document whose save was broken can be saved
        // again with fail left false.
        d.onAfterPost = [fail] {
            if (fail) throw EErrorMX(qs("Disk je plný."));
        };
        d.Post();
    }
    QStringList cislaDokladu()
    {
        QStringList cisla;
        auto q = OpenQuery(qs("SELECT Cislo FROM Dokl ORDER BY Id"), true, true, &db);
        for (; !q->Eof(); q->Next()) cisla << q->FieldByName(qs("Cislo"))->AsString();
        return cisla;
    }
};

// The program's log in a temporary folder, for one test.
struct TestLog {
    QTemporaryDir dir;
    TestLog()
    {
        TLogMX &log = TLogMX::create();
        log.SetLogDir(dir.path() + QStringLiteral("/"));
        log.SetLogFile(QStringLiteral("PvrLog.txt"));
    }
    // This body runs before dir is destroyed, so the log is dropped while its folder still exists.
    ~TestLog() { TLogMX::reset(); }
    QString text() const
    {
        QFile f(dir.path() + QStringLiteral("/PvrLog.txt"));
        // A log file that cannot be opened reads as empty text, so a test expecting no entries
        // needs no special case.
        return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
    }
};

} // namespace cisrada
