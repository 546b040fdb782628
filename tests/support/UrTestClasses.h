/*
 * Describes a few tables to the record framework and gives tests replacements for its SQL runners,
 * user-field definitions and list forms. The class objects name a table and its type numbers and
 * extend the field definitions of their base, and the index in a definition is the one by which a
 * record's value is reached. Variants such as TCisTest2Class inherit from another class object and
 * override only what differs. UrFramework and ScopedVPDefinitions work by lifetime, so a test
 * keeps them alive while it uses records.
 */
#pragma once
// Small record classes, a scripted SQL runner and a list-form double shared by
// the record-framework tests.

#include "DataSet.h"
#include "Field.h"
#include "MemTable.h"
#include "uFormUrSeznList.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrServices.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace urtest {

// A plant: Kod is its number and the key that invoices refer to.
class TVyrobna : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
    // Numbering starts at UrFirstSubclassIndex to keep clear of the base fields. GetFieldDefsMX
    // passes these same constants to def(), so a new field needs its own number here and a
    // definition there.
    static constexpr int iKod = UrFirstSubclassIndex;
    static constexpr int iNazev = UrFirstSubclassIndex + 1;
    static constexpr int iPozn = UrFirstSubclassIndex + 2;
    static constexpr int iVykon = UrFirstSubclassIndex + 3;
    static constexpr int iAktivni = UrFirstSubclassIndex + 4;
    static constexpr int iCena = UrFirstSubclassIndex + 5;
    static constexpr int iDatum = UrFirstSubclassIndex + 6;
    static constexpr int iPoznamkaVolna = UrFirstSubclassIndex + 7;
    // Goes up by one with each AfterLoad call, so a test can see how often the record was loaded.
    int loads = 0;
    void AfterLoad() override
    {
        // Counted before the base handler runs, so the call shows even if that handler throws.
        ++loads;
        TZaznamBase::AfterLoad();
    }
};

// A width of 0 gives the field no limit of its own, and inDb = false is for a field without a
// column in the table, such as _Smazat of the order class.
TFieldDefMX def(const char *name, TFieldType type, int index, int width = 0, bool inDb = true);

class TFakturaClass;

// The template arguments are the class itself, the class object it extends and the record type it
// stands for; TVyrobnaFiltrClass below extends this one in the same way.
class TVyrobnaClass : public TZaznamClassOf<TVyrobnaClass, TZaznamClass, TVyrobna> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobna"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 5; }
    QString GetTableName() const override { return QStringLiteral("Vyrobna"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Kod"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        // Starting from the base list keeps the common fields; a fresh list would hold only the
        // eight added here.
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, def("Kod", ftWideString, TVyrobna::iKod, 10));
        AddFieldDefMX(defs, def("Nazev", ftWideString, TVyrobna::iNazev, 20));
        AddFieldDefMX(defs, def("Pozn", ftWideMemo, TVyrobna::iPozn));
        AddFieldDefMX(defs, def("Vykon", ftInteger, TVyrobna::iVykon));
        AddFieldDefMX(defs, def("Aktivni", ftBoolean, TVyrobna::iAktivni));
        AddFieldDefMX(defs, def("Cena", ftCurrency, TVyrobna::iCena));
        AddFieldDefMX(defs, def("Datum", ftDateTime, TVyrobna::iDatum));
        TFieldDefMX volna = def("PoznamkaVolna", ftWideString, TVyrobna::iPoznamkaVolna, 10);
        // Among the fields added here only this one has PovolitNull set; the others keep what
        // def() leaves.
        volna.PovolitNull = true;
        AddFieldDefMX(defs, volna);
        return defs;
    }
    // Defined in the .cpp file, because its body calls TFakturaClass::Instance() and that class is
    // only declared at this point.
    TRelArray GetRelArray() const override;
};

// Plants whose saved filters are the code-list rows of agenda 42.
class TVyrobnaFiltrClass : public TZaznamClassOf<TVyrobnaFiltrClass, TVyrobnaClass, TVyrobna> {
public:
    static constexpr int FiltrTypAg = 42;
    QString ClassName() const override { return QStringLiteral("TVyrobnaFiltr"); }
    QString GetName() const override { return QStringLiteral("Výrobny"); }
    // Sets TypAg alone; the other members keep the defaults of TTypTabAg. Table, fields and
    // relation still come from TVyrobnaClass.
    TTypTabAg GetTypTabAgFiltr() const override
    {
        TTypTabAg ag;
        ag.TypAg = FiltrTypAg;
        return ag;
    }
};

// An invoice refers to its plant by KodVyrobny.
class TFaktura : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};
// KodVyrobny is 10 characters wide like Kod of the plants, so a full-length key fits.
// TVyrobnaClass::GetRelArray refers to it by name, so renaming the field means changing it there
// too.
class TFakturaClass : public TZaznamClassOf<TFakturaClass, TZaznamClass, TFaktura> {
public:
    QString ClassName() const override { return QStringLiteral("TFaktura"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 6; }
    QString GetTableName() const override { return QStringLiteral("Fak"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Cislo"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, def("Cislo", ftWideString, UrFirstSubclassIndex, 20));
        AddFieldDefMX(defs, def("KodVyrobny", ftWideString, UrFirstSubclassIndex + 1, 10));
        return defs;
    }
};

// A code list kind in a shared table: type column TypAg, soft-delete column Del.
class TCisTest : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};
class TCisTestClass : public TZaznamClassOf<TCisTestClass, TZaznamClass, TCisTest> {
public:
    QString ClassName() const override { return QStringLiteral("TCisTest"); }
    TApl GetApl() const override { return aplSpol; }
    int GetTypTab() const override { return 1; }
    // Goes with GetFieldType: that names the column and this the value that marks the rows of the
    // kind, here TypAg = 7.
    int GetTypAg() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("T"); }
    QString GetFieldType() const override { return QStringLiteral("TypAg"); }
    QString GetFieldDel() const override { return QStringLiteral("Del"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, def("Kod", ftWideString, UrFirstSubclassIndex, 15));
        return defs;
    }
};
// A second kind of the same table.
class TCisTest2Class : public TZaznamClassOf<TCisTest2Class, TCisTestClass, TCisTest> {
public:
    QString ClassName() const override { return QStringLiteral("TCisTest2"); }
    // Apart from the class name only this number differs from TCisTestClass, so the two kinds
    // share table, columns and fields and are told apart by 7 and 9.
    int GetTypAg() const override { return 9; }
};

// The user-field definitions the framework sees for the object's lifetime.
struct ScopedVPDefinitions {
    explicit ScopedVPDefinitions(const IUrVPDefinitions *definitions)
    {
        // The lambda copies the pointer, not the definitions, so the object passed in must outlive
        // this one. UrSaveDb keeps to that by resetting its holder in TearDown, while its vp
        // member still exists.
        services->vpDefinitions = [definitions] { return definitions; };
    }
    ScopedServices<TUrServices> services;
};

// RAII: the framework's registries for one test.
struct UrFramework {
    // Classes are registered after this has run, as UrSaveDb::SetUp does, and the destructor shuts
    // the registry down again.
    UrFramework();
    ~UrFramework();
};

// A query result built by the test.
std::unique_ptr<MemTable> table(const QStringList &columns, const std::vector<TFieldType> &types,
                                const std::vector<std::vector<Variant>> &rows);

// Records every SQL text and answers queries from a script.
struct ScriptedSql {
    // Texts of opened queries in call order; statements holds those that were executed without a
    // result.
    QStringList queries;
    QStringList statements;
    // When set, it answers every query, so a script for several queries must choose by the SQL
    // text.
    std::function<std::unique_ptr<DataSet>(const QString &sql)> answer;
    // Returned by each executed statement. With the default 0, code that checks for a changed row
    // sees none until a test sets another number.
    int rowsAffected = 0;

    // Installs runners that capture this, so no SQL may run through them once the object is gone.
    // Declared after UrFramework in the same scope, it is destroyed first and the runners are
    // reset right after.
    ScriptedSql();
};

// A list form that writes down what the registry asked of it.
class FakeSeznam : public IFormUrSezn {
public:
    // A null journal turns the notes off; any other must outlive the form, because the destructor
    // still writes "freed" to it.
    FakeSeznam(const TZaznamClass *cls, QStringList *journal, QString name = QStringLiteral("fSezn"));
    ~FakeSeznam() override;
    const TZaznamClass *GetZaznamClass() const override { return m_class; }
    // The interface wants a mutable table from a const method, hence the cast; m_mt itself is not
    // declared const, so changing it through the pointer is allowed on a non-const form.
    MemTable *MemoryTable() const override { return const_cast<MemTable *>(&m_mt); }
    TEvidenceIdentifikace EvidenceIdentifikace() const override { return evidence; }
    QString FormName() const override { return m_name; }
    QString Caption() const override { return QStringLiteral("Seznam ") + m_name; }
    void RefreshTable() override { note(QStringLiteral("RefreshTable")); }
    void RefreshRecord(const IntegerArray &ids, bool seradit, TfProgressBarMX *, bool locate) override
    {
        // The journal line holds only the number of ids, so the ids are kept here. Two ids with
        // seradit true and locate false are noted as "fSezn RefreshRecord 2 1 0".
        lastIds = ids;
        note(QStringLiteral("RefreshRecord %1 %2 %3").arg(ids.size()).arg(seradit).arg(locate));
    }
    void DeleteRecordAdoMD(const IntegerArray &ids) override
    {
        lastIds = ids;
        note(QStringLiteral("DeleteRecordAdoMD %1").arg(ids.size()));
    }
    void RefreshFieldDefsDS() override { note(QStringLiteral("RefreshFieldDefsDS")); }
    bool CanOpen(bool) const override { return canOpen; }
    void DestroyUpzn() override { note(QStringLiteral("DestroyUpzn")); }
    void Close() override { note(QStringLiteral("Close")); }
    void SetGridFont(int size, const QString &name) override
    {
        note(QStringLiteral("GridFont %1 %2").arg(size).arg(name));
    }
    TDetailCardKind DetailCardKind() const override { return detailKind; }
    bool DetailHasGrid() const override { return detailHasGrid; }
    void SetDetailGridFont(int size, const QString &) override { note(QStringLiteral("DetailFont %1").arg(size)); }
    int TabSetDetailIndex() const override { return 2; }
    void TabSetDetailChange(int tab) override { note(QStringLiteral("TabSetDetailChange %1").arg(tab)); }
    bool GetDetailMultiThread() const override { return multiThread; }

    // The table has the columns id and KodVyrobny and no rows until a test adds them through this
    // reference.
    MemTable &mt() { return m_mt; }
    // From here to canOpen these are settings: the getters above return them unchanged, so a test
    // sets them before the form is asked.
    TEvidenceIdentifikace evidence;
    TDetailCardKind detailKind = TDetailCardKind::None;
    bool detailHasGrid = false;
    bool multiThread = false;
    bool canOpen = true;
    IntegerArray lastIds;

private:
    void note(const QString &what);
    const TZaznamClass *m_class;
    QStringList *m_journal;
    QString m_name;
    MemTable m_mt;
};

} // namespace urtest
