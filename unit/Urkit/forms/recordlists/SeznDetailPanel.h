#pragma once
// The detail panel of a record list: the tab strip of the user's cards for
// this list, the card of the selected tab for the current row, the popup
// "Nastavení detailů" with the card commands, and showing or hiding the
// panel. The list owns it and calls RefreshDetail after every move.

#include "DetailCardFiles.h"
#include "DetailForm.h"
#include "uFormUrSeznList.h"

#include <QString>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QToolButton;
class QWidget;
class ISeznDetailHost;
class TfFormUrSeznBase;

class TSeznDetailPanel {
public:
    explicit TSeznDetailPanel(ISeznDetailHost &list);
    ~TSeznDetailPanel();
    TSeznDetailPanel(const TSeznDetailPanel &) = delete;
    TSeznDetailPanel &operator=(const TSeznDetailPanel &) = delete;

    QWidget *panelTabs;
    QTabBar *TabSetDetail; // tab data: the card name
    QToolButton *SpeedButton1;
    QMenu *pmDetail;
    QAction *mUpravitkartu, *mNovaKarta, *mSmazatKartu, *mPrejmenovatKartu, *mPanelDetailZobrazeni;
    QAction *mZobrazeniDetailu; // under the list's "Nastavení sloupců"
    QWidget *cardHost;          // the card form's parent

    // The panel classes the list offers; a card naming none gets the dataset card.
    TDetailFormClassList &DetailFormClassList() { return FDetailFormClassList; }
    TDetailForm *DetailForm() const { return FDetailForm.get(); }
    TDetailFormMX *DetailFormMX() const;
    TDetailCardKind Kind() const;
    // The storage profile's flag: database cards load on a thread of their own.
    static bool DetailMultiThread();

    // The list's name in card descriptions (its class name).
    QString DetailFormName() const;
    // The tabs of the cached descriptions that belong to this list.
    void FillDetailTabs();
    // Reloads the cache and the tabs and selects the card (or the first tab).
    void ReloadDetailTabs(const QString &cardName);
    void SheetDetail_Refresh();
    // Builds the card of a tab.
    void TabSetDetailChange(int newTab);
    QString SelectedCard() const;
    // The card shows the list's current row.
    void RefreshDetail(bool nevolatRequery);
    void CloseDetailConnection();
    // Frees the card (before the list's table goes).
    void FreeDetailForm();

    bool PanelDetailVisible() const { return FPanelDetailVisible; }
    void SetPanelDetailVisible(bool value);
    bool PanelDetailZobrazeni() const { return FPanelDetailZobrazeni; }
    void SetPanelDetailZobrazeni(bool value);
    // "Zobrazení detailů" toggles; the popup item asks before hiding.
    void mZobrazeniDetailuClick();
    void mPanelDetailZobrazeniClick();
    // Enables the popup's items for the current state.
    void pmDetailPopup();

    // A panel object of every grid card class the list offers, without a
    // card, over a print table (no thread, printing), initialised.
    TDetailFormMXArray GetDatasetPrintDetail(TAdoMD &master, const TPripojeni &pripojeni);

    // The card commands.
    void mUpravitkartuClick();
    void mNovaKartaClick();
    void mSmazatKartuClick();
    void mPrejmenovatKartuClick();

    // The card shown last and whether the panel was shown, in the list's section.
    void StoreState();
    void RestoreState();

private:
    const TDFMInfo *selectedInfo() const;
    void applyHeight();
    int currentJoinId(const TDetailFormMX &mx) const;

    ISeznDetailHost &FHost;
    TfFormUrSeznBase &FList;
    QLabel *FHeading;
    TDetailFormClassList FDetailFormClassList;
    std::unique_ptr<TDetailForm> FDetailForm;
    bool FPanelDetailVisible = false;
    bool FPanelDetailZobrazeni = false;
    bool FListReloaded = false;
};
