#pragma once
// A record list of orders over a real database file: the order table of the
// record-framework tests filled with a few thousand rows, the registry of
// open lists, the change log and the coordinator, a stored-filter engine the
// test fills and a scripted dialog service.

#include "UrSaveFixture.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ScriptedDialogService.h"
#include "uFormUrSezn.h"

#include <QApplication>
#include <QPushButton>
#include <map>

namespace reclist {

using urtest::TZakazka;
using urtest::TZakazkaClass;

// Stored filters by code: a condition and a name.
class FakeFiltrEngine : public ISeznFiltrEngine {
public:
    std::map<QString, std::pair<QString, QString>> filters;
    QString picked; // what the filter choice answers; empty: cancelled
    bool GetFiltrSqlWhere(const QString &kod, bool, QString &where, QString &nazev) override
    {
        const auto it = filters.find(kod);
        if (it == filters.end()) return false;
        where = it->second.first;
        nazev = it->second.second;
        return true;
    }
    bool VyberKodFiltru(QString &kod) override
    {
        kod = picked;
        return !picked.isEmpty();
    }
};

class TZakazkaSezn : public TfFormUrSezn {
public:
    using TfFormUrSezn::TfFormUrSezn;

    TPripojeni pripojeni;
    QString ini;
    int cap = 100000;
    TTypStornoDokl storno = tsdSmazat;
    FakeFiltrEngine *engine = nullptr; // owned by the list after Init
    int failingId = -1;                // the mass edit fails on this record
    std::function<void(DataSet &, QString &, TTypeVM &)> dotazDelete;

    const TZaznamClass *GetZaznamClass() const override { return &TZakazkaClass::Instance(); }
    void GetPripojeni(TPripojeni &p) override { p = pripojeni; }
    // The order's name has no width of its own; a list field needs one.
    void AddFieldDefVyber(TFieldDefsMXArray &defs) override
    {
        TfFormUrSezn::AddFieldDefVyber(defs);
        for (TFieldDefMX &d : defs)
            if (d.FieldName == QStringLiteral("Nazev")) d.Width = 10;
    }
    QString UserIniFileName() const override { return ini; }
    QString AplKodSekce() const override { return QStringLiteral("Pvr"); }
    int GetMaxRecordCount() const override { return cap; }
    void GetQuickFiltrFieldName(QString &text) override { text = QStringLiteral("Zakazka.Datum"); }
    TTypStornoDokl GetTypStornoDokl() const override { return storno; }
    std::unique_ptr<ISeznFiltrEngine> CreateFiltrEngine() override
    {
        auto e = std::make_unique<FakeFiltrEngine>();
        engine = e.get();
        return e;
    }
    void DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM) override
    {
        TfFormUrSezn::DotazDelete(ds, text, typeVM);
        if (dotazDelete) dotazDelete(ds, text, typeVM);
    }
    void SetHromadnaOpravaValue(const TFieldDefMX &def, const Variant &value, TZaznamBase &zaznam, bool extended,
                                bool atEnd, const QString &separator) override
    {
        if (zaznam.Id() == failingId) throw EErrorMX(QStringLiteral("Záznam je zamčen."));
        TfFormUrSezn::SetHromadnaOpravaValue(def, value, zaznam, extended, atEnd, separator);
    }
};

class TZakazkaSeznClass : public TfFormUrSeznClassOf<TZakazkaSeznClass, TfFormUrSeznClass, TZakazkaSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaSezn"); }
};

// Lists the class makes itself (pickers, the sort of the class) reach the
// test database from their construction on (RecordListPickerDb sets it up).
class TZakazkaVyberSezn : public TZakazkaSezn {
public:
    explicit TZakazkaVyberSezn(QWidget *owner) : TZakazkaSezn(owner)
    {
        pripojeni = s_pripojeni;
        ini = s_ini;
    }
    static inline TPripojeni s_pripojeni;
    static inline QString s_ini;
};

class TZakazkaVyberSeznClass
    : public TfFormUrSeznClassOf<TZakazkaVyberSeznClass, TZakazkaSeznClass, TZakazkaVyberSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaVyberSezn"); }
};

// Order i: number "Z0001".., name "N<i>", quantity i % 100, amount i,
// every tenth cancelled, every third in progress.
struct Row {
    int i;
    int mnozstvi() const { return i % 100; }
    bool del() const { return i % 10 == 0; }
    bool rozprac() const { return i % 3 == 0; }
};

class RecordListDb : public urtest::UrSaveDb {
protected:
    static constexpr int Rows = 3000;
    ScopedScriptedDialogs dialogs;
    TZakazkaSezn *list = nullptr;

    void SetUp() override
    {
        UrSaveDb::SetUp();
        SetModifierKeyQuery([] { return Qt::KeyboardModifiers(); });
        db.BeginTrans(QStringLiteral("fill"));
        for (int i = 1; i <= Rows; ++i) {
            const Row r{i};
            ExecSQL(QStringLiteral("INSERT INTO Zakazka (Cislo, Nazev, Mnozstvi, Castka, Del, Rozprac) VALUES "
                                   "('Z%1', 'N%2', %3, %4, %5, %6)")
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(r.mnozstvi())
                        .arg(i)
                        .arg(r.del() ? -1 : 0)
                        .arg(r.rozprac() ? -1 : 0),
                    &db);
        }
        db.CommitTrans();
    }
    void TearDown() override
    {
        if (list) FreeSezn(list); // also leaves the registry
        list = nullptr;
        SetModifierKeyQuery({});
        UrSaveDb::TearDown();
    }

    // A prepared list; before() runs before Init.
    TZakazkaSezn &make(const std::function<void(TZakazkaSezn &)> &before = {})
    {
        if (list) FreeSezn(list);
        list = TZakazkaSeznClass::Instance().CreateForm(nullptr);
        list->pripojeni = pripojeni;
        list->ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
        if (before) before(*list);
        list->Init();
        return *list;
    }
    TAdoMD &table() const { return *list->AdoMd(); }
    int rowCount() const { return table().RecordCount(); }
    bool listHas(int id) const { return table().FindRec(QStringLiteral("id"), Variant(id)) >= 0; }
    QString nazevOf(int id) const
    {
        const int row = table().FindRec(QStringLiteral("id"), Variant(id));
        return row < 0 ? QString() : table().RowValue(row, table().FieldByName(QStringLiteral("Nazev"))).toString();
    }
    void markIds(const IntegerArray &ids) { list->SetSelRecAll(tsOznacitDleVyberu_Pridat, ids, false); }
    QString lastDialogText() { return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text; }
    // Expected count of rows by a predicate over the fixture's rows.
    static int expected(const std::function<bool(const Row &)> &pred)
    {
        int n = 0;
        for (int i = 1; i <= Rows; ++i) n += pred(Row{i}) ? 1 : 0;
        return n;
    }
};

// The fixture whose lists of TZakazkaVyberSeznClass reach its database.
class RecordListPickerDb : public RecordListDb {
protected:
    void SetUp() override
    {
        RecordListDb::SetUp();
        TZakazkaVyberSezn::s_pripojeni = pripojeni;
        TZakazkaVyberSezn::s_ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    }
    // The picker shows the preselected number; it moves by `move` rows and
    // is confirmed, or cancelled.
    void answerPicker(const QString &preselected, int move, bool ok)
    {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &l = static_cast<TZakazkaVyberSezn &>(d);
            EXPECT_TRUE(l.VyberZaznamu());
            EXPECT_EQ(l.AdoMd()->FieldByName(QStringLiteral("Cislo"))->AsString(), preselected);
            l.AdoMd()->MoveBy(move);
            (ok ? l.btnOK : l.btnZrusit)->click();
        }));
    }
};

} // namespace reclist
