#pragma once
// The framework's main window. The product's main window derives from it and
// supplies the registers, their groups and what the base cannot know (the
// abstract operations below). There is one instance per program,
// fUrHlavniZaklad().
//
// The base owns the evidence tree (register groups with their registers and
// sub-registers), the pager whose pages each host one list form (one page per
// register identity; tabs move by dragging and close by their button), the
// tool bar over the main menu with the administrator menu, and a side panel
// for large buttons. It saves the open pages, the window placement and the
// last chosen menu item in the user's INI file and restores them at the next
// start. Esc returns to the menu item chosen last.

#include "EvidenceNode.h"
#include "uFormMX.h"
#include "uFormUrSeznList.h"
#include "uUrSpol.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IHostedSezn;
class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAdvOfficePageMX;
class TAdvOfficePagerMX;
class TToolBarMX;
class TfFormInfo;
class TfUrUpznForm;
struct THostedSeznClass;

void ClearEvidenceData(TEvidenceData &data);
TEvidenceIdentifikace EvidenceDataToIdentifikace(const TEvidenceData &data);

// The text of a page's tab: at most 10 characters or one word stay on one
// line, otherwise the first word, a line break and the other words.
QString PageCaption(const QString &caption);
// The saved pages of "FormSezn": split at ";", trimmed, empty and repeated items dropped.
QStringList SplitFormSezn(const QString &text);
// The text of "Aktivní záznamy" in the administrator menu. error: a
// failure while listing the records (the listing stops there).
QString AktivniZaznamyText(const std::vector<std::pair<QString, int>> &zaznamy, const QString &error,
                           const QStringList &otevreneSeznamy);

class TfUrHlavniZaklad : public TFormMX {
public:
    explicit TfUrHlavniZaklad(QWidget *parent = nullptr);
    ~TfUrHlavniZaklad() override;

    // The second step of creation (what the form does once it exists): the
    // caption, the admin menu, the registers, the sub-registers and the
    // stored placement. The product calls it, then builds the tree.
    virtual void FormCreate();

    // --- Controls ---
    QSplitter *Splitter1;
    QWidget *panelIcon;
    QScrollArea *JvScrollingWindow1;
    QWidget *PanelStrom;
    QTreeWidget *jvStrom;
    QWidget *PanelNasPodevidence;
    QToolButton *sbNasPodevidene;
    TAdvOfficePagerMX *AdvOfficePager1;
    TToolBarMX *ToolBarMX1;
    QMenuBar *MainMenu1;
    QMenu *Admin1;
    QAction *mAdminException;
    QAction *mAdminThreadedException;
    QAction *mAdminListClassDataSet;
    QAction *mAdminSelfTest;
    QAction *mAdminAktivniZaznamy;
    QAction *mAdminSendLog;

    // --- State ---
    bool HlavniOknoInicializovano() const { return FHlavniOknoInicializovano; }
    bool RestoringForm() const { return FRestoringForm; }
    // Called by the product's close handler between saving the settings and the log offer.
    std::function<void()> OnCloseMainForm;
    const TEvidenceArray &Evidence() const { return FEvidence; }
    const TPodEvidenceArray &PodEvidence() const { return FPodEvidence; }
    const TEvidenceIdentifikace &PredchoziEvidence() const { return FPredchoziEvidence; }

    // --- Lists on the pages ---
    // The list on the active page, or null.
    IHostedSezn *AktivniSeznam() const;
    // Its identity; IdEvidence -1 when no page is active.
    TEvidenceIdentifikace AktivniEvidence() const;
    IHostedSezn *OpenSezn(int idEvidence);
    // Activates the page of that identity or opens the list on a new page;
    // null when the register has no list or the list refused to open.
    // (By value: the identity may be the window's own previous register.)
    IHostedSezn *OpenSezn(const TEvidenceIdentifikace identita);
    void OpenSeznPredesla();
    // The list's window is being freed: its page leaves the pager.
    void ListPageClosed(QWidget *listForm);
    bool IsOnPage(const QWidget *listForm) const;
    bool IsOnlyVisiblePage(const QWidget *listForm) const;
    // The text of a sub-register's tree node; empty when not found.
    QString PodevidenceNazev(int idEvidence, const QString &kodFiltru) const;
    QString EvidenceNazev(int idEvidence) const;

    // --- The tree ---
    // The first node in tree order with that register, type and filter code.
    QTreeWidgetItem *FindStromIdEvidence(QTreeWidget *tree, int idEvidence, const QString &kodFiltru,
                                         TTypNode typNode) const;
    // Builds the tree of the groups and registers (only the list registers when asked).
    void VytvoritStrom(QTreeWidget *tree, bool jenSeznamy);
    static TEvidenceData NodeData(const QTreeWidgetItem *item);
    // Opens the register of a node (a click).
    void OpenEvidence(QTreeWidgetItem *item);

    // --- Saving and restoring ---
    void RestoreFormSezn();
    void SaveFormSezn();
    // "%s_%d_%d": the window's name, the storage number, the database number.
    QString SekceFormSezn() const;
    // The identities of the visible pages, each followed by ";".
    virtual QString GetFormSeznList() const;
    virtual void SaveFormSettings();

    // --- Other operations ---
    // Esc: back to the menu item chosen last (see MenuPath.h).
    void ReopenLastMenu();
    // Logs the locks the user still holds (the close handler's last step).
    void CheckAllUnlocked();
    // The exit question with the main window's caption; raises EAbort when
    // the user stays. Sets the data module's UkoncitSeZalohou.
    void ConfirmUkonceni();
    // After the settings are saved: offers to send the log when an error was
    // logged during this run.
    void OfferSendLog();
    // The user form of a right: checks the right, then shows the form modally.
    void EditUziv(const std::function<TFormMX *(QWidget *owner)> &formClass, int pravo);
    // Shows the notification of the active list (message 0x1404).
    void ShowAktivniUpzn();
    void CloseUpzn() override;

    // Private messages of the main window.
    static constexpr int WM_SHOW_UPZN = 0x1404;
    static constexpr int WM_SHORTCUT_CTRL_N = 0x1704;
    static constexpr int WM_FREE_INFO_PAGE = 0x1705;
    // Posts one of them to the window.
    void PostMessage(int message);

    // --- Virtual operations ---
    virtual void OnRestoreNoConnection() = 0;
    virtual void OpenDefaultSezn() = 0;
    virtual bool CanRecommendBackup() const { return true; }
    virtual void ShortcutCtrlN() = 0;
    virtual void BeforeOpenEvidence(int idEvidence) { (void)idEvidence; }
    virtual void OpenEvidenceOther(int idEvidence) { (void)idEvidence; }
    virtual void OpenEvidenceTyp1(int idEvidence) = 0;
    // Element 0 is ignored; element n is the caption of group n.
    virtual QStringList GetSkupiny() const = 0;
    virtual TEvidenceArray GetEvidence() const = 0;
    virtual int GetSkupinaImageIndex() const = 0;
    // The first show: the tree expanded, its first node selected.
    virtual void AfterFirstShow();
    // Creates the notification window at the bottom-right corner of the work
    // area (or where the user left it); the product calls it after creation.
    virtual void Init();
    virtual void OpenSeznModal(const THostedSeznClass &seznClass);
    virtual void PendingRefresh() {}
    // "Self test" of the administrator menu: the product's checks; none here.
    virtual void SelfTest() {}
    virtual void SetEnabledControls() {}
    // The images of the tree and the pages.
    virtual QList<QIcon> StromImages() const;

    // The user's INI file (the shared data module's), the storage and
    // database numbers (the coordinator's), and whether the product
    // database is connected.
    virtual QString IniAppLoc() const;
    virtual int CisloUloziste() const;
    virtual int CisloDatabaze() const;
    virtual bool ProduktPripojen() const;
    // Raises "Žádná databáze není aktivní." when it is not.
    void CheckPripojeniAktivni() const;

protected:
    bool KeyDown(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void customEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // The page-change hook after a list page opened; nothing here.
    virtual void PageChanged() {}

private:
    void buildMenu();
    void loadPodEvidence();
    void nastaveniPodevidenci();
    void pagerChanging(TAdvOfficePageMX *from, TAdvOfficePageMX *to);
    void closePage(TAdvOfficePageMX *page);
    void removePage(TAdvOfficePageMX *page);
    void freeInfoPage();
    TAdvOfficePageMX *findPage(const QWidget *listForm) const;
    void setPredchozi();
    void threadedException();
    void showAktivniZaznamy();
    void replayKeys(QList<int> keys);

    bool FHlavniOknoInicializovano = false;
    bool FRestoringForm = false;
    TEvidenceArray FEvidence;
    TPodEvidenceArray FPodEvidence;
    TEvidenceIdentifikace FPredchoziEvidence;
    // The notification window (UrUpznForm()), from Init to the end.
    std::unique_ptr<TfUrUpznForm> FUpznForm;
    // An optional information page; nothing in this program creates one.
    QWidget *FTabSheetInfo = nullptr;
};

// The main window while it exists (null before its constructor and from the start of its destructor).
TfUrHlavniZaklad *fUrHlavniZaklad();
