#pragma once
// The list of attached documents that an edit form shows on its "Dokumenty"
// page, and the detail that loads and saves its rows with the record. New
// documents are sent to the storage chosen above the grid, or referenced
// where they lie when no storage is chosen; a document removed from a
// storage-backed row loses its file when the record is saved.

#include "MemTable.h"
#include "DataSource.h"
#include "uDetail.h"
#include "uFormMX.h"
#include "uUrPripojeni.h"

#include <functional>

class QComboBox;
class QPushButton;
class TDBGridMX;
class TPripojenyDokClass;
struct TUlozisteRec;

class TfPripojeneDokFormUr : public TFormMX {
public:
    // typTab: the table type of the owning records.
    TfPripojeneDokFormUr(QWidget *hostPanel, const TPripojenyDokClass &cls, const TPripojeni &pripojeni, int typTab);
    ~TfPripojeneDokFormUr() override;

    MemTable mdPripojeneDok;
    DataSource dsPripojeneDok{&mdPripojeneDok};
    QWidget *Panel1 = nullptr;
    TDBGridMX *Grid = nullptr;
    QComboBox *cbUloziste = nullptr; // first item: the file stays where it is
    QPushButton *btnPridat = nullptr, *btnOtevrit = nullptr, *btnOdebrat = nullptr, *btnGalerie = nullptr;

    const TPripojenyDokClass &ZaznamClass() const { return FZaznamClass; }
    // Fills the storage choice from the storage code list.
    void NactiUloziste();
    // Adds a document of a local file: sent to the chosen storage first.
    void PridatSoubor(const QString &soubor);
    // Asks for a file and adds it.
    void btnPridatClick();
    void btnOtevritClick();
    // Removes the current row: softly for a stored one (the edit form's
    // handlers), at once with its storage file for one not saved yet.
    void btnOdebratClick();
    void btnGalerieClick();

private:
    void calcFields(DataSet &ds);
    void newRecord(DataSet &ds);

    const TPripojenyDokClass &FZaznamClass;
    TPripojeni FPripojeni;
    int FTypTab;
};

// The detail of attached documents: rows of the master's table type; every
// row takes part in every write phase; files of removed storage documents
// are deleted once the save is committed.
class TDetailPripojeneDok : public TDetail {
public:
    TDetailPripojeneDok(TfPripojeneDokFormUr &form, const TPripojeni &pripojeni, const TZaznamClass &masterClass,
                        TDetailList &detailList);

    QString GetSqlWhere(int idRec) const override;
    bool ZaznamVeFazi(const TZaznamBase &zaznam, int faze) const override;
    void BeforePostZaznam(TZaznamBase &zaznam) override;
    void AfterCommit() override;

    int FcProvozovny = 0;
    bool FRozprac = false;

private:
    struct Soubor {
        QString KodUloziste, Cesta, NazevSouboru;
    };
    const TZaznamClass &FMasterClass;
    TPripojeni FPripojeni;
    mutable std::vector<Soubor> FSmazat;
};
