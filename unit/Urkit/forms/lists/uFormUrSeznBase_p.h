#pragma once
// The list base's private part, for the base's own sources only: the state
// that descendants do not use and the link that keeps the footer stale-aware.

#include "uFormUrSeznBase.h"

#include "AdoMD.h"
#include "DataLink.h"
#include "SeznFooter.h"

class TfFormUrSeznBase::TPrivate {
public:
    // Follows the table for the footer the grid would compute itself: every
    // change of the rows (not a mere move) makes the sums stale.
    class FooterLink : public DataLink {
    public:
        explicit FooterLink(TfFormUrSeznBase &list) : m_list(list) {}

    protected:
        void ActiveChanged() override { m_list.footerDataChanged(); }
        void DataSetChanged() override { m_list.footerDataChanged(); }
        void DataSetScrolled(int) override {}
        void RecordChanged(Field *) override { m_list.footerDataChanged(); }

    private:
        TfFormUrSeznBase &m_list;
    };

    // Kept in the order the list declared them, so they go in the same order.
    int FLockEvent = 0;
    bool FShowVyhledavani = false;
    TFieldDefsMXArray FFieldDefsMXItems;
    int FColumnCount = 0;
    bool FStoredVisibleColumns = false;
    int FIdCisPrint = -1;
    bool FMultiSelect = false;
    bool FResMultiSelect = false;
    QString FIniSectionRefixName;
    TEvidenceIdentifikace FEvidenceIdentifikace;
    bool FRestoreFormSizeMX = false;
    StringArray FFieldDatumJakoText;
    bool FLockSetValueVyber = true;
    bool FNeprovadetIncSearch = false;
    TTypSel FTypSel = tsNull;
    // The first row (from 0) the find walks; above 0 only during "Vyhledat od pozice".
    int FVyhledatOdRadku = 0;
    std::unique_ptr<TAdoMD> FAdoMDOwned;
    bool FNedovolitSchovatPoleVyber = false;
    bool FUzivatelskyTisk_Design = false;
    StringArray FUzivatelskyTisk_DefinovaneDatasety;

    bool FSortEnabled = true;
    bool FPrintPageOpen = false;
    std::function<void()> FTiskovaAkce;
    bool FFooterExternal = false;
    bool FFooterDirty = true;
    TSeznFooterCalc FFooterCalc;
    QString FColumnsAtLoad;
    bool FDestructionPrepared = false;
    bool FFooterRecalcPending = false;
    std::unique_ptr<FooterLink> FFooterLink;
};
