#pragma once
// The wizard through which every new production record and every new invoice
// is entered: the plant, the month and year, and where monthly quantities
// are wanted the meter readings at the end of the month, which become the
// month's quantities. It then opens the production or invoice editor for a
// new record with those values preset.

#include "DataSource.h"
#include "MemTable.h"
#include "uPrednastaveniVyroby.h"
#include "uPvrClass.h"
#include "uPvrPruvodce.h"

#include <array>
#include <memory>

class DBNumberEdit;
class QGroupBox;
class TDBEls;
class TfFormUrEdit;

class TfZapisVyuctovani : public TfPvrPruvodce {
public:
    explicit TfZapisVyuctovani(bool zapsatVyrobu);
    ~TfZapisVyuctovani() override;

    // Runs the wizard (production or invoice) and, when it finished, the
    // editor of the new record. True when the wizard finished.
    static bool Open(bool zapsatVyrobu);

    void SetFaze(int indexAktual, int indexNext, bool aNext) override;
    QString ClassName() const override { return QStringLiteral("TfZapisVyuctovani"); }

    // Reads the plants; an empty result is an error of the wizard's mode.
    void NactiVyrobny();
    const TVyrobna *Vyrobna() const { return FVyrobna.get(); }
    // The meter state at the start of the month, per quantity.
    const TKumulUdaje &CelkoveStavyElektomeru() const { return FCelkoveStavyElektomeru; }
    // The entered final reading (0 when empty) and the month's value of a quantity.
    Currency Odecet(TTypKumulUdaj typ) const;
    Currency MesicniHodnota(TTypKumulUdaj typ) const;
    bool OdecetZadan(TTypKumulUdaj typ) const;
    // Readings are wanted by the mode and the plant (production, or a monthly plant).
    bool StavyPotrebne() const;
    // What the editor of the new record takes: the plant and, where readings
    // are wanted, the month and year and the month's values of the readings
    // entered and shown.
    TPrednastaveniVyroby Prednastaveni() const;
    // Refuses a production, supply or consumption whose reading was entered
    // (above 0) and whose month's value is below 0.
    static void KontrolaZnamenek(const TKumulUdaje &odecty, const TKumulUdaje &mesicni);

    MemTable mdMesic;
    DataSource dsMesic{&mdMesic};
    std::unique_ptr<DataSet> mdVyrobny;
    DataSource dsVyrobny{nullptr};

    TDBEls *elsVyrobna = nullptr;
    TDBEls *elsMesic = nullptr;
    DBNumberEdit *editRok = nullptr;
    // The reading panels and their edits, indexed by quantity (the first four).
    std::array<QWidget *, 5> panel{};
    std::array<DBNumberEdit *, 5> editOdecet{};
    std::array<DBNumberEdit *, 5> editStavMesic{};
    std::array<DBNumberEdit *, 5> editPocStav{};

protected:
    int GetFazeImageIndex(int faze) const override;
    // A reading edit that gets the focus shows its quantity's hint.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nactiVyrobnu();
    void nabidkaCenyEru();
    void spocitejPocatecniStavy();
    void kontrolaZnamenek();
    void ukazMesicniHodnotu(TTypKumulUdaj typ);
    void otevritEditor();
    void dokoncit();

    bool FZapsatVyrobu;
    std::unique_ptr<TVyrobna> FVyrobna;
    TKumulUdaje FCelkoveStavyElektomeru{};
};
