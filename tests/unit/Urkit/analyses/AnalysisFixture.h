/*
 * Gives tests a filled database and an analysis they can run against it. The fixture creates the
 * tables, analysis() binds a new analysis to that connection, and a test may change its public
 * members before running it. The analysis itself only overrides hooks, which supply the field
 * definitions and SQL parts, load the table, merge by id and then compute the shares.
 * openResults() and Cell() let a test look at the windows and rows that come out.
 */
#pragma once
// A production database on SQLite and a small analysis over it: the
// production of each plant summed over a period, the plant's name merged in
// from a second query, and each plant's share of the total computed after
// loading.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "LocalDbFixture.h"
#include "QtTestText.h"
#include "ScriptedDialogService.h"
#include "uInfoFunkce.h"
#include "uInfoResults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An empty label makes the field invisible. Labels are read as UTF-8 because they hold Czech text,
// while field names are plain Latin-1. A bar in a label separates two heading parts: the chart
// tests expect "Výroba|kWh" to be offered as "Výroba - kWh".
inline TFieldDefMX AnalysisDef(const char *name, TFieldType type, const char *label, TCalcTotal total = ctNull,
                               int width = 0)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.FieldType = type;
    d.Width = width;
    d.DisplayLabel = QString::fromUtf8(label);
    d.Visible = !d.DisplayLabel.isEmpty();
    d.ExistsInDB = true;
    d.CalcTotal = total;
    d.DisplayWidth = 110;
    return d;
}

class TVyrobaVyrobenAnalyza : public TInfoFunkce {
public:
    // Borrowed, not owned: Pripojit() hands it on as the connection, so it has to be set before
    // the run and outlive it.
    TAdoConnectionMX *db = nullptr;
    // A test can name a table that does not exist here to make the query fail.
    QString from = QStringLiteral("Vyroba");
    // When false, GetKomplexSelect() returns an empty string and the names stay empty.
    bool merge = true;
    std::function<void(TfInfoResults &)> onResults; // inside the shown window

    QString GetCaption() const override { return QStringLiteral("Výroba podle výroben"); }
    QString ClassName() const override { return QStringLiteral("TVyrobaVyrobenAnalyza"); }
    void Pripojit() override
    {
        AdoConnection = db;
        TypDB = tdMSJet;
    }
    void PrepareFieldDefs() override
    {
        FieldDefs = {AnalysisDef("Nazev", ftWideString, "Výrobna", ctNull, 40),
                     AnalysisDef("Vyroba", ftCurrency, "Výroba|kWh", ctSum),
                     AnalysisDef("Pocet", ftInteger, "Počet měsíců", ctSum),
                     AnalysisDef("Podil", ftCurrency, "Podíl %")};
        for (size_t i = 0; i < FieldDefs.size(); ++i) FieldDefs[i].OrderIndex = static_cast<int>(i) + 1;
    }
    QString GetSelect() const override
    {
        // The id alias carries the key that LocateKomplexRow() searches by; without it no name
        // could be matched to its sum.
        return QStringLiteral("IdVyrobna AS id, Sum(Vyroba) AS Vyroba, Count(*) AS Pocet");
    }
    QString GetFrom() const override { return from; }
    // The first day of 2012 is included, so the 100.5 of January counts and the 999 of December
    // 2011 does not.
    QString GetWhere() const override { return QStringLiteral("Datum >= #2012-01-01#"); }
    QString GetGroupBy() const override { return QStringLiteral("IdVyrobna"); }
    QString GetOrderBy() const override { return QStringLiteral("IdVyrobna"); }
    void LoadResults(TfInfoResults &results) override
    {
        TInfoFunkce::LoadResults(results);
        OpenSqlTable(*results.AdoMd(), {});
    }
    QString GetKomplexSelect() const override { return merge ? QStringLiteral("Id, Nazev") : QString(); }
    QString GetKomplexFrom() const override { return QStringLiteral("Vyrobny"); }
    bool LocateKomplexRow(DataSet &query, MemTable &table) override
    {
        // MergeKomplexRow() writes into the current row, so it depends on the position this search
        // leaves behind.
        return table.Locate(QStringLiteral("id"), query.FieldByName(QStringLiteral("Id"))->Value());
    }
    void MergeKomplexRow(DataSet &query, MemTable &table) override
    {
        table.FieldByName(QStringLiteral("Nazev"))->SetAsString(query.FieldByName(QStringLiteral("Nazev"))->AsString());
    }
    void AfterLoadResults(MemTable &table) override
    {
        Currency total;
        // The total must be complete before the first share is computed, hence two passes. Here
        // 400 + 600 gives 1000, and the first row gets 400 / 1000 * 100 = 40. An empty table skips
        // both loops, so nothing is divided.
        for (table.First(); !table.Eof(); table.Next()) total += table.FieldByName(QStringLiteral("Vyroba"))->AsCurrency();
        for (table.First(); !table.Eof(); table.Next()) {
            table.Edit();
            const double share = table.FieldByName(QStringLiteral("Vyroba"))->AsFloat() / total.toDouble() * 100;
            table.FieldByName(QStringLiteral("Podil"))->SetAsFloat(share);
            table.Post();
        }
    }
    void InitResultFormHook(TfInfoResults &form) override
    {
        form.InitGraf(QStringLiteral("Nazev"), false);
    }
    bool Maximalizovat() const override { return false; }
};

class AnalysisDbTest : public LocalDb {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the statements below need its open connection.
        LocalDb::SetUp();
        ExecSQL(QStringLiteral("CREATE TABLE Vyrobny (Id INTEGER PRIMARY KEY, Nazev VarChar(40))"), &db);
        ExecSQL(QStringLiteral("CREATE TABLE Vyroba (Id COUNTER PRIMARY KEY, IdVyrobna INTEGER, Datum DATETIME, "
                               "Vyroba CURRENCY)"),
                &db);
        ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Id, Nazev) VALUES (1, 'Slunečná')"), &db);
        ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Id, Nazev) VALUES (2, 'Mlýn na Úpě')"), &db);
        // Plant 1: three months of 2012 and one of 2011 (outside the period); plant 2: one month.
        const struct {
            int plant;
            const char *date;
            const char *kwh;
        } rows[] = {{1, "2011-12-01", "999"},
                    {1, "2012-01-01", "100.5"},
                    {1, "2012-02-01", "200.25"},
                    {1, "2012-02-29", "99.25"},
                    {2, "2012-03-01", "600"}};
        // The amounts are kept as text so they enter the SQL exactly as written. Within the period
        // plant 1 adds up to 100.5 + 200.25 + 99.25 = 400 over three rows, and plant 2 to 600 over
        // one.
        for (const auto &r : rows)
            ExecSQL(QStringLiteral("INSERT INTO Vyroba (IdVyrobna, Datum, Vyroba) VALUES (%1, #%2#, %3)")
                        .arg(r.plant)
                        .arg(QLatin1String(r.date), QLatin1String(r.kwh)),
                    &db);
    }

    std::unique_ptr<TVyrobaVyrobenAnalyza> analysis()
    {
        auto a = std::make_unique<TVyrobaVyrobenAnalyza>();
        a->db = &db;
        return a;
    }

    static QList<TfInfoResults *> openResults()
    {
        QList<TfInfoResults *> out;
        // allWidgets() also finds a result embedded in another widget, which a search of top-level
        // windows would miss.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *r = dynamic_cast<TfInfoResults *>(w)) out << r;
        return out;
    }
};

// The value of a field in a row (from 1) of the result.
inline Variant Cell(DataSet &table, int recNo, const char *field)
{
    // RowValue() counts rows from 0, so record 1 is read as index 0.
    return table.RowValue(recNo - 1, table.FieldByName(QString::fromLatin1(field)));
}
