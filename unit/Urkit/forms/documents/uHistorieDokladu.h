#pragma once
// The document history: the documents related to a record, in a window that
// opens any of them in its editor.

#include "MemTable.h"
#include "DataSource.h"
#include "uFormMX.h"
#include "uUrClass.h"
#include "uUrPripojeni.h"

#include <functional>
#include <memory>
#include <vector>

class TDBGridMX;
class QPushButton;

// One related document.
class TZaznamHistorieDokladu {
public:
    // From the current row of a dataset of the class.
    TZaznamHistorieDokladu(const TZaznamClass &cls, const DataSet &dataSet);
    virtual ~TZaznamHistorieDokladu() = default;
    // From a loaded record.
    static std::unique_ptr<TZaznamHistorieDokladu> CreateMaster(const TZaznamBase &zaznam);

    // Appends its row to the history table.
    virtual void PridejZaznamMd(MemTable &md) const;
    virtual int Compare(const TZaznamHistorieDokladu &) const { return 0; }
    virtual TFieldDefsMXArray GetFieldDefsMX() const { return {}; }
    virtual bool PouzitTridu(const TZaznamClass &) const { return true; }
    bool IsEqual(const TZaznamHistorieDokladu &item) const;

    TTypTabAg FTypTabAg;
    int FId = -1;
    QString FcDokl;

protected:
    TZaznamHistorieDokladu() = default;
};

class THistorieDokladu {
public:
    void Add(std::unique_ptr<TZaznamHistorieDokladu> item) { FItems.push_back(std::move(item)); }
    int Count() const { return int(FItems.size()); }
    TZaznamHistorieDokladu &Item(int i) const { return *FItems.at(size_t(i)); }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    // The first equal item, -1 when none.
    int FindDoklad(const TZaznamHistorieDokladu &item) const;
    // Every later item equal to an earlier one goes.
    void OdstranDuplicity();
    // A stable sort by the items' Compare: the order of collection stays among equals.
    void Sort();

private:
    std::vector<std::unique_ptr<TZaznamHistorieDokladu>> FItems;
};

// The editors of record classes, for opening a document of a class by id.
using TFormUrEditOpener = std::function<void(int id, const TPripojeni &pripojeni)>;
void RegisterFormUrEditOpener(const TZaznamClass &cls, TFormUrEditOpener opener);
// The opener of the class or its nearest ancestor; empty when none.
TFormUrEditOpener FindFormUrEditOpener(const TZaznamClass &cls);
void ClearFormUrEditOpeners();

class TfHistorieDokladu : public TFormMX {
public:
    explicit TfHistorieDokladu(QWidget *parent = nullptr);

    // "Nejsou žádné doklady k zobrazení." without documents; else the window, modally.
    static void ZobrazDoklady(const THistorieDokladu &doklady, const TPripojeni &pripojeni);

    void Fill(const THistorieDokladu &doklady);
    // Opens the current row's document in its editor, when its class has one.
    void btnOtevritClick();

    MemTable mdDoklady;
    DataSource dsDoklady{&mdDoklady};
    TDBGridMX *Grid = nullptr;
    QPushButton *btnOtevrit = nullptr, *btnZavrit = nullptr;
    TPripojeni Pripojeni;
};
