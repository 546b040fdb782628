#pragma once
// A record list's moves: the grid's popup with "Přesun na ... (kl. Tab)",
// the main menu's "Přesun na" that follows it, "Zpět na ..." to the main
// window's previous register, the Tab chooser, the document history, and
// the caption of the close button. It works on the list through
// ISeznPresunHost.

#include "SeznPresunHost.h"

class QAction;
class QMenu;
class QString;
class TSeznCloseButton;

// The menus the moves build (children of the list's widgets).
struct TSeznPresunMenu {
    QAction *mPresun = nullptr, *mPresunZpet = nullptr, *mPresunHistorie = nullptr;
    QMenu *pmDetailSezn = nullptr, *pmDetailSeznPresun = nullptr;
    QAction *pmDetailSeznOtevrit = nullptr, *pmDetailSeznEditovat = nullptr, *pmDetailSeznZavrit = nullptr;
};

class TSeznPresun {
public:
    explicit TSeznPresun(ISeznPresunHost &host);

    // Tags of the base's move items; a list class's items carry positive tags of their own.
    static constexpr int TagPresunZpet = 10001;
    static constexpr int TagPresunHistorie = 10002;

    // Builds and wires the popup, the main menu's item and the close button.
    const TSeznPresunMenu &Build();
    const TSeznPresunMenu &Menu() const { return FMenu; }
    QAction *AddPresunItem(const QString &caption, int tag);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Enabled and the list sits on a page of the main window.
    bool Offered() const;
    void RefreshPresunZpet();
    // Before the grid's popup and the tool bar's menus open.
    void PopupMenu();
    void ToolBarPopupMenu();
    void ShowPresunChooser();
    void ShowHistorieDokladu();
    // A modal list offers no moves.
    void AfterShow();
    TSeznCloseButton *CloseButton() const { return FCloseButton; }
    void SetBtnZavritCaption(const QString &value);

private:
    // Enables the move items for where the list sits; True when moves are offered.
    bool refresh();

    ISeznPresunHost &FHost;
    TfFormUrSeznBase &FList;
    TSeznPresunMenu FMenu;
    TSeznCloseButton *FCloseButton = nullptr; // owned by the button panel
    bool FEnabled = true;
};
