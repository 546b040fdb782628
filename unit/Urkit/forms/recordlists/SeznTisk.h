#pragma once
// A record list's prints: the document button of the print page and its menu
// item, the print tables (the rows a print takes are read again from the
// database with the fields the print needs, rather than copied from the
// list, which holds only its columns) and the card details of a user print.
// It works on the list through ISeznTiskHost.

#include "SeznTiskHost.h"
#include "SeznTiskPozadavek.h"

#include <functional>
#include <memory>

class DataSet;
class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class TSeznPrintDetail;

// The document print's controls (children of the list's print page and menu).
struct TSeznTiskDokladu {
    QGroupBox *gbTiskDokl = nullptr;
    QLabel *labTiskDokl = nullptr;
    QPushButton *btnTiskDokl = nullptr;
    QAction *mTiskDokladu = nullptr;
    QAction *mTiskDokladuOddelovac = nullptr;
};

class TSeznTisk {
public:
    explicit TSeznTisk(ISeznTiskHost &host);
    ~TSeznTisk();

    // Builds "Tisk dokladu" on the print page and "Dokladu" under "Tisk (F5)", hidden until SetTiskDokladuClick.
    const TSeznTiskDokladu &Build();
    void SetTiskDokladuClick(const std::function<void()> &click);
    bool MaTiskDokladu() const { return bool(FTiskDokladuClick); }
    // "Dokladu" names the current record's number when the table has it.
    void AfterScroll(DataSet &dataSet);

    std::unique_ptr<TAdoMD> CreatePrintTable(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs,
                                             bool useBeforeOpenTable, const StringArray &fieldNames);
    std::unique_ptr<TAdoMD> PrintMaster(const TFieldDefsMXArray &fieldDefs, TDotazTiskVyberZaznamu vyber, QString &name);
    std::unique_ptr<TAdoMD> TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames);

    // A user print's card details: made over its master, listed with the
    // print's data sets, following the panels the template prints, freed at its end.
    void UzivatelskyTiskMaster(TAdoMD &master);
    void UzivatelskyTiskDatasety(QList<std::pair<QString, DataSet *>> &datasets);
    void UzivatelskyTiskKonec();
    void SetUzivatelskyTiskDefinovaneDatasety(const StringArray &value);

private:
    ISeznTiskHost &FHost;
    TfFormUrSeznBase &FList;
    TSeznTiskDokladu FControls;
    std::function<void()> FTiskDokladuClick;
    std::unique_ptr<TSeznPrintDetail> FPrintDetail; // while a user print runs
};
