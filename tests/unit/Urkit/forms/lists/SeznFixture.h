/*
 * Provides a list form with in-memory data and a fixture that creates, prepares and frees it.
 * make() frees the previous list, creates a new one through its class object, sets the INI file
 * and section prefix, lets the test adjust it and then calls Init, which builds fields, rows and
 * columns in that order. The helpers read the current list's table and grid, so make() has to be
 * called before them. Modifier keys come from the fixture through a query installed in SetUp and
 * removed in TearDown.
 */
#pragma once
// A list as the record list makes them: marks, the definitions of a small
// register of plants, five rows, a footer with a sum, a count and an
// average, the user's INI file in a temporary folder.

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "FormUrSeznClass.h"
#include "ScriptedDialogService.h"
#include "SeznGrid.h"
#include "uFormUrSeznBase.h"
#include "uDispecerFieldNameBase.h"
#include "uSortBase.h"
#include "QtTestText.h"

#include <QPushButton>

#include <QApplication>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

class TTestSezn : public TfFormUrSeznBase {
public:
    using TfFormUrSeznBase::TfFormUrSeznBase;

    QString ini;
    // Runs at the end of AddFieldDefVyber, so it sees the complete definitions; it must be set
    // before they are built, for which make() offers its before argument.
    std::function<void(TFieldDefsMXArray &)> tweakDefs;
    QList<int> details; // RefreshDetail's reasons
    bool acceptSelection = true;

    QString UserIniFileName() const override { return ini; }
    QString AplKodSekce() const override { return QStringLiteral("Pvr"); }
    // The list gets a cleared connection: its rows come from memory, not from a database.
    void GetPripojeni(TPripojeni &p) override { ClearPripojeni(p); }
    void RefreshDetail(int reason) override { details << reason; }
    bool CanAcceptSelection() override { return acceptSelection; }

    void AddFieldDefVyber(TFieldDefsMXArray &defs) override
    {
        TfFormUrSeznBase::AddFieldDefVyber(defs);
        auto add = [&defs](const char *name, TFieldType type, const char *label, TCalcTotal total = ctNull,
                           int width = 0) {
            TFieldDefMX d;
            d.FieldName = QString::fromLatin1(name);
            d.FieldType = type;
            d.Width = width;
            d.DisplayLabel = QString::fromUtf8(label);
            // An empty label hides the field, as with _Vyber and del.
            d.Visible = !d.DisplayLabel.isEmpty();
            d.ExistsInDB = true;
            d.CalcTotal = total;
            d.DefaultField = true;
            d.OrderIndex = static_cast<int>(defs.size());
            defs.push_back(d);
        };
        add("_Vyber", ftBoolean, "");
        defs.back().DisplayLabel = QStringLiteral("V");
        defs.back().Visible = false;
        defs.back().DisplayWidth = 22;
        add("Nazev", ftWideString, "Název", ctNull, 40);
        defs.back().DisplayWidth = 120;
        add("Castka", ftCurrency, "Částka", ctSum);
        defs.back().DisplayWidth = 90;
        add("Pocet", ftInteger, "Počet", ctCount);
        defs.back().DisplayWidth = 80;
        add("Sazba", ftFloat, "Sazba", ctAvg);
        defs.back().DisplayWidth = 70;
        add("Datum", ftDate, "Uvedení|do provozu");
        defs.back().DisplayWidth = 130;
        add("del", ftBoolean, "");
        if (tweakDefs) tweakDefs(defs);
    }

    // What a loading list does: fields, rows, columns.
    void Init() override
    {
        TfFormUrSeznBase::Init();
        CreateFieldDefs(FFieldDefsMX, *FAdoMD, true, {});
        FAdoMD->CreateDataSet();
        // Row 3 has no Pocet and is marked del. With Castka in ten-thousandths, 1005000 is 100.50
        // and the five rows add up to 1127.75.
        struct Row {
            int id;
            const char *nazev;
            int64_t castka; // ten-thousandths
            Variant pocet;
            double sazba;
            bool del;
        } rows[] = {{1, "Alfa", 1005000, Variant(3), 2.0, false},
                    {2, "Ábel", 200000, Variant(1), 4.0, false},
                    {3, "Beta", 72500, Variant::null(), 6.0, true},
                    {4, "Gama", 10000000, Variant(5), 8.0, false},
                    {5, "--", 0, Variant(0), 10.0, false}};
        for (const Row &r : rows) {
            FAdoMD->Append();
            // id may be missing from the definitions, so it is looked up with FindField and
            // skipped if absent; the fields below are used without such a check.
            if (Field *id = FAdoMD->FindField(QStringLiteral("id"))) id->SetAsInteger(r.id);
            FAdoMD->FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(r.nazev));
            FAdoMD->FieldByName(QStringLiteral("Castka"))->SetAsCurrency(Currency::fromRaw(r.castka));
            FAdoMD->FieldByName(QStringLiteral("Pocet"))->SetValue(r.pocet);
            FAdoMD->FieldByName(QStringLiteral("Sazba"))->SetAsFloat(r.sazba);
            FAdoMD->FieldByName(QStringLiteral("Datum"))->SetAsDateTime(44000 + r.id);
            FAdoMD->FieldByName(QStringLiteral("del"))->SetAsBoolean(r.del);
            FAdoMD->Post();
        }
        // As after a load: empty marks read as False.
        for (int i = 0; i < FAdoMD->StoredRecordCount(); ++i) NormalizeMemoryRecord(*FAdoMD, FAdoMD->StoredRecord(i));
        // Appending leaves the cursor on the last row; tests start from the first.
        FAdoMD->First();
        // Columns have to exist before saved positions and widths can be applied to them.
        CreateColumnsAll();
        RestoreColumnPosWidth();
    }

    using TfFormUrSeznBase::FFieldDefsMX;
};

class TTestSeznClass : public TfFormUrSeznClassOf<TTestSeznClass, TfFormUrSeznBaseClass, TTestSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TTestSezn"); }
};

class SeznTest : public ::testing::Test {
protected:
    // One folder per test, so lists made one after another in a test share the same INI file.
    QTemporaryDir dir;
    TTestSezn *list = nullptr;

    void SetUp() override { SetModifierKeyQuery([this] { return modifiers; }); }
    void TearDown() override
    {
        // The list goes first, while the key query still works; the query is then cleared because
        // it captures this fixture.
        if (list) FreeSezn(list);
        SetModifierKeyQuery({});
    }

    // A new list, prepared; shown when asked.
    TTestSezn *make(bool show = true, const QString &prefix = QStringLiteral("fTestSezn"),
                    std::function<void(TTestSezn &)> before = {})
    {
        if (list) FreeSezn(list);
        list = TTestSeznClass::Instance().CreateForm(nullptr);
        list->ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
        list->SetIniSectionPrefixName(prefix);
        if (before) before(*list);
        list->Init();
        if (show) {
            list->resize(720, 360);
            list->show();
            // Lets pending show and resize events be handled before the test looks at the grid.
            QApplication::processEvents();
        }
        return list;
    }

    TAdoMD &table() const { return *list->AdoMd(); }
    QString nazev() const { return table().FieldByName(QStringLiteral("Nazev"))->AsString(); }
    int id() const { return table().FieldByName(QStringLiteral("id"))->AsInteger(); }
    bool marked(int recNo) const
    {
        // Record numbers start at 1, rows at 0: record 1 is row 0 for RowValue. An empty mark
        // counts as unmarked.
        const Variant v = table().RowValue(recNo - 1, table().FieldByName(QStringLiteral("_Vyber")));
        return !v.isClear() && v.toBool();
    }
    QList<int> markedRows() const
    {
        QList<int> rows;
        for (int r = 1; r <= table().RecordCount(); ++r)
            if (marked(r)) rows << r;
        return rows;
    }
    QString footer(const char *field) const
    {
        const int c = list->DBGridEh1->FindColumn(QString::fromLatin1(field));
        return c < 0 ? QStringLiteral("<no column>") : list->DBGridEh1->FooterText(c);
    }
    // Calls the grid's key handler directly, without an event. m goes just to the handler; code
    // that asks the modifier query sees the modifiers member, which a test sets separately.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        int code = k;
        list->DBGridEhKeyDown(*list->DBGridEh1, code, m);
    }
    void goTo(int recNo) { table().SetRecNo(recNo); }

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

