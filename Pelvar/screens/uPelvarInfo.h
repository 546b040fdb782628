#pragma once
// The product's evaluations on the analysis engine: the production of one
// plant month by month over a period ("Hodnocení výroby"), and the same
// months or invoices valued in money ("Hodnocení zisku"): invoiced supply,
// purchase from the distributor and the savings from own consumption. Both
// ask for the plant and the period, show their rows with footer sums and a
// chart, and open the record behind a row.
//
//   TInfoFunkceBase::Run<THodnoceniVyroby>();

#include "uInfoFunkce.h"
#include "uInfoParamsPvr.h"

#include <memory>

class TVyrobna;

class TInfoFunkcePvr : public TInfoFunkce {
public:
    const TfFormUrSeznBaseClass &ResultFormClass() const override;
    // The result list takes the parameters of the run.
    void InitResultForm(TfInfoResults &form) override;
    // "Období: " and the period.
    QString GetDetailCaption() const override;
};

class THodnoceniBase : public TInfoFunkcePvr {
public:
    THodnoceniBase();
    ~THodnoceniBase() override;

    // The first plant when none was chosen yet, then the dialog.
    bool ZadatParametry() override;
    // Loads the plant, then runs.
    void Vykonat() override;
    void PrepareFieldDefs() override;
    void InitResultGrid(TfInfoResults &results) override;
    void LoadResults(TfInfoResults &results) override;
    QString GetSelect() const override;
    QString GetWhere() const override;
    QString GetOrderBy() const override;
    // No second query.
    void MergeKomplex(TfInfoResults &) override {}
    // The period of every row.
    void AfterLoadResults(MemTable &table) override;

    // The evaluated plant (no row loaded when its code does not exist); null before the run.
    const TVyrobna *Vyrobna() const { return FVyrobna.get(); }
    bool ZelenyBonus() const;
    // Whether the rows are invoices (else production months).
    virtual bool RadkyFaktur() const = 0;

protected:
    // The months of the period, and the plant, on the table.
    QString WhereMesicRok(const QString &table) const;
    // The dialog with these extra properties.
    static bool Dialog(TVlastnostiParams zobrazeni);

    std::unique_ptr<TVyrobna> FVyrobna;
};

class THodnoceniVyroby : public THodnoceniBase {
public:
    QString GetCaption() const override { return QStringLiteral("Hodnocení výroby"); }
    QString ClassName() const override { return QStringLiteral("THodnoceniVyroby"); }
    // The plant's production table: its invoices for a monthly-billed plant.
    QString GetFrom() const override;
    bool ZadatParametry() override;
    bool RadkyFaktur() const override;
};

class THodnoceniZisku : public THodnoceniBase {
public:
    QString GetCaption() const override { return QStringLiteral("Hodnocení zisku"); }
    QString ClassName() const override { return QStringLiteral("THodnoceniZisku"); }
    // Always the invoices.
    QString GetFrom() const override;
    bool ZadatParametry() override;
    void PrepareFieldDefs() override;
    QString GetSelect() const override;
    // The months of a monthly-billed plant, else the issue dates.
    QString GetWhere() const override;
    QString GetOrderBy() const override { return QStringLiteral("dVystav"); }
    // The money columns of every row.
    void AfterLoadResults(MemTable &table) override;
    bool RadkyFaktur() const override { return true; }
};
