// The record list: its controls, menus and their wiring, its registration
// among the open lists, its preparation, the pick mode, the forwarders to its
// collaborators (filters, notifications, moves, prints, messages) and its
// window events.
#include "uFormUrSezn_p.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "FormUrSeznClass.h"
#include "AdoUtilsMX.h"
#include "LogMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Field.h"
#include "Format.h"
#include "SignalGuard.h"
#include "StringFunctions.h"
#include "GridColumn.h"
#include "IniFile.h"
#include "SeznDetailPanel.h"
#include "SeznHistorieDokladu.h"
#include "uDBGridMX.h"
#include "SeznGrid.h"
#include "SeznLayout.h"
#include "SeznTextWindow.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDBNavigatorMX.h"
#include "uColumnsUrEdit.h"
#include "uDispecerFieldNameBase.h"
#include "uFormInfo.h"
#include "uFormUrSeznList.h"
#include "uFiltrSeznEngine.h"
#include "uPravaUtils.h"
#include "uSortBase.h"
#include "uStdZaznamBase.h"
#include "uTabUr.h"
#include "uToolBarMX.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"
#include "uVPClass.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QVBoxLayout>

// --- The registry's view of a list ------------------------------------------

namespace {
// A size above 0 and a name that is not empty replace the grid's.
void setRegistryGridFont(QWidget &grid, int size, const QString &name)
{
    // Changes a copy of the grid's present font, so a size of 0 or an empty name leaves that
    // property as it was.
    QFont font = grid.font();
    if (size > 0) font.setPointSize(size);
    if (!name.isEmpty()) font.setFamily(name);
    grid.setFont(font);
}

// Null when no detail card is open or when the card has no grid; DetailHasGrid and
// SetDetailGridFont both rely on that answer.
TDBGridMX *detailCardGrid(const TfFormUrSezn &list)
{
    auto *card = dynamic_cast<TDetailFormGridBase *>(list.DetailPanel()->DetailForm());
    return card ? card->GetDBGrid() : nullptr;
}
} // namespace

// These methods forward straight to the list without testing m_list, so none may be called after
// the registration has been detached from its form.
const TZaznamClass *TFormUrSeznAdapter::GetZaznamClass() const { return m_list->GetZaznamClass(); }
MemTable *TFormUrSeznAdapter::MemoryTable() const { return m_list->AdoMd(); }
TEvidenceIdentifikace TFormUrSeznAdapter::EvidenceIdentifikace() const { return m_list->EvidenceIdentifikace(); }
QString TFormUrSeznAdapter::FormName() const { return m_list->objectName(); }
QString TFormUrSeznAdapter::Caption() const { return m_list->windowTitle(); }
void TFormUrSeznAdapter::RefreshTable() { m_list->RefreshTable(); }

void TFormUrSeznAdapter::RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                                       bool afterInsertLocateRec)
{
    m_list->RefreshRecord(poleId, zaznamSeradit, progressBar, afterInsertLocateRec);
}

void TFormUrSeznAdapter::DeleteRecordAdoMD(const IntegerArray &poleId) { m_list->DeleteRecordAdoMD(poleId); }
void TFormUrSeznAdapter::RefreshFieldDefsDS() { m_list->RefreshFieldDefsMX(); }
bool TFormUrSeznAdapter::CanOpen(bool vyvolatChybu) const { return m_list->CanOpen(vyvolatChybu); }
void TFormUrSeznAdapter::DestroyUpzn() { m_list->DestroyUpzn(); }
void TFormUrSeznAdapter::Close() { m_list->close(); }
void TFormUrSeznAdapter::SetGridFont(int size, const QString &name) { setRegistryGridFont(*m_list->DBGridEh1, size, name); }
TDetailCardKind TFormUrSeznAdapter::DetailCardKind() const { return m_list->DetailPanel()->Kind(); }
bool TFormUrSeznAdapter::DetailHasGrid() const { return detailCardGrid(*m_list) != nullptr; }

void TFormUrSeznAdapter::SetDetailGridFont(int size, const QString &name)
{
    if (TDBGridMX *grid = detailCardGrid(*m_list)) setRegistryGridFont(*grid, size, name);
}

int TFormUrSeznAdapter::TabSetDetailIndex() const { return m_list->DetailPanel()->TabSetDetail->currentIndex(); }
void TFormUrSeznAdapter::TabSetDetailChange(int newTab) { m_list->DetailPanel()->TabSetDetailChange(newTab); }
bool TFormUrSeznAdapter::GetDetailMultiThread() const { return TSeznDetailPanel::DetailMultiThread(); }

// The list as the registry of open lists sees it. The registry owns it:
// freeing it frees the list; a list freed otherwise takes it along.
class TfFormUrSezn::TSeznRegistration : public TFormUrSeznAdapter {
public:
    using TFormUrSeznAdapter::TFormUrSeznAdapter;
    // Frees the form along with the registration. The form's pointer back is cleared first;
    // otherwise the form's destructor would find this registration and delete it a second time.
    ~TSeznRegistration() override
    {
        if (TfFormUrSezn *form = std::exchange(m_list, nullptr)) {
            form->FRegistration = nullptr;
            FreeSezn(form);
        }
    }
    // Called by the form's destructor before it deletes the registration, so that the destructor
    // above finds no form to free.
    void Detach() { m_list = nullptr; }
};

namespace {
// These names are keys in users' INI files; renaming one makes the list forget the sorts already
// stored.
const QString SortKeyFields = QStringLiteral("SortFileNames");
const QString SortKeyDesc = QStringLiteral("SortDesc");

// The sort of a record list: the record class builds the ORDER BY, the
// default is the class's number field, and the user's sort is kept in the
// grid's section of the user's INI file.
class TSort : public TSortBase {
public:
    explicit TSort(TfFormUrSezn *list) : TSortBase(list), m_list(list) {}

    void GetAdditionalFieldNames(StringArray &names) override
    {
        if (const TZaznamClass *cls = m_list->GetZaznamClass()) names = cls->OrderBy_GetAdditionalFieldNames();
        else names.clear();
    }
    // The base sets its default first, then the class's number field is added if there is one. A
    // list without a class keeps the base's default.
    void SetSortDefault() override
    {
        TSortBase::SetSortDefault();
        if (const TZaznamClass *cls = m_list->GetZaznamClass()) {
            const QString number = cls->GetFieldNumber(false);
            if (!number.isEmpty()) AddFiledName(number, false, -1, true);
        }
    }
    void GetOrderBy(bool sql, const QString &sqlFrom, QString &result) override
    {
        const TZaznamClass *cls = m_list->GetZaznamClass();
        // Without a class there is nothing to build SQL from, so the SQL form is empty, while the
        // other form still comes from the base.
        if (!cls) {
            if (sql) result.clear();
            else TSortBase::GetOrderBy(false, sqlFrom, result);
            return;
        }
        // The class gets copies, so whatever it does to the arrays leaves the user's sort in
        // FFieldNames and FDesc untouched.
        StringArray names = FFieldNames;
        BooleanArray desc = FDesc;
        result = cls->GetOrderBy(names, desc, m_list->SeznTypDB(), m_list->AdoMd(), m_list->FieldDefsMX(), sql, false,
                                 sqlFrom);
    }
    void LoadFromIni(IniFile &ini, const QString &section)
    {
        const QString names = ini.ReadString(section, SortKeyFields, QString());
        // With nothing stored the sort stays as it was; Init clears it beforehand and then falls
        // back to the default.
        if (names.isEmpty()) return;
        FFieldNames = SplitToStrArray(names, QStringLiteral(";"), false, true, true);
        FDesc = StrToBoolArray(ini.ReadString(section, SortKeyDesc, QString()));
        // Both arrays are read by the same index and must be equally long. Three stored names with
        // only two flags get a third flag; surplus flags are cut off.
        FDesc.resize(FFieldNames.size());
    }
    // Joins the names with the semicolon that LoadFromIni splits by, so the two must change
    // together.
    void SaveToIni(IniFile &ini, const QString &section)
    {
        ini.WriteString(section, SortKeyFields, FFieldNames.join(QLatin1Char(';')));
        ini.WriteString(section, SortKeyDesc, BoolArrayToStr(FDesc));
    }

private:
    TfFormUrSezn *m_list;
};

// The column names of a record list: the columns, the fields it always
// needs and the fields the definitions require.
class TDispecerFieldName : public TDispecerFieldNameBase {
public:
    explicit TDispecerFieldName(TfFormUrSezn *list) : TDispecerFieldNameBase(list), m_list(list) {}
    // Collects names in three steps without duplicates: the base's columns, the fields the list
    // needs, and then the fields required by definitions already chosen.
    void GetFieldNames(StringArray &names) override
    {
        TDispecerFieldNameBase::GetFieldNames(names);
        StringArray required;
        m_list->GetRequiredFields(required);
        for (const QString &n : required)
            if (StrArrayIndexOf(names, n) < 0) names << n;
        // Requires is a list split by semicolons, with blanks trimmed: "A; B" adds A and B, each
        // only if it is not there yet.
        for (const TFieldDefMX &def : m_list->FieldDefsMX())
            if (StrArrayIndexOf(names, def.FieldName) >= 0 && !def.Requires.isEmpty())
                for (const QString &r : def.Requires.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (StrArrayIndexOf(names, r.trimmed()) < 0) names << r.trimmed();
    }

private:
    TfFormUrSezn *m_list;
};

// The menu owns the new action; the object name gives other code a way to find it.
QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

// The order matters. The controls and menus come first because TSeznFiltr is handed pointers to
// them and FTisk->Build inserts into the print page and print menu. The hosts come before the
// collaborators, which ask them for the list while being constructed. The detail panel and the
// registration wait for AfterConstruction.
TfFormUrSezn::TfFormUrSezn(QWidget *owner) : TfFormUrSeznBase(owner)
{
    setObjectName(QStringLiteral("fFormUrSezn"));
    buildControls();
    buildMenu();
    FHosts = std::make_unique<THosts>(*this);
    FUpzn = std::make_unique<TSeznUpzn>(static_cast<ISeznUpznHost &>(*FHosts));
    FPresun = std::make_unique<TSeznPresun>(static_cast<ISeznPresunHost &>(*FHosts));
    FZpravy = std::make_unique<TSeznZpravy>(static_cast<ISeznZpravyHost &>(*FHosts));
    FRefresh = std::make_unique<TSeznRefresh>(static_cast<ISeznRefreshHost &>(*FHosts));
    FSeznFiltr = std::make_unique<TSeznFiltr>(static_cast<ISeznFiltrHost &>(*FHosts),
                                              TSeznFiltrControls{.panelQuickFiltr = panelQuickFiltr,
                                                                 .checkboxQuickFiltr = checkboxQuickFiltr,
                                                                 .dateEditQuickFiltr = dateEditQuickFiltr,
                                                                 .labStatusFiltr = labStatusFiltr,
                                                                 .BtnZrusFiltr = BtnZrusFiltr,
                                                                 .mFiltr = mFiltr,
                                                                 .mQuickFiltr = mQuickFiltr,
                                                                 .mZrusitFiltr = mZrusitFiltr,
                                                                 .mOznacitDleFiltru = mOznacitDleFiltru,
                                                                 .mOddelovacNasFiltru = mOddelovacNasFiltru,
                                                                 .Nastavenvchozchfiltr1 = Nastavenvchozchfiltr1});
    FTisk = std::make_unique<TSeznTisk>(static_cast<ISeznTiskHost &>(*FHosts));
    // Build returns the controls' pointers, and the list keeps copies in its own members. Both
    // sides then refer to the same widgets, which their Qt parents own.
    const TSeznTiskDokladu &tisk = FTisk->Build();
    gbTiskDokl = tisk.gbTiskDokl;
    labTiskDokl = tisk.labTiskDokl;
    btnTiskDokl = tisk.btnTiskDokl;
    mTiskDokladu = tisk.mTiskDokladu;
    mTiskDokladuOddelovac = tisk.mTiskDokladuOddelovac;
    wireEvents();
    // The user chooses the columns; the list keeps them and its sort.
    SetFieldEditorEnabled(true);
}

// Handles a form freed other than through its registration. When the registration started it,
// FRegistration is already null and nothing is left to do here.
TfFormUrSezn::~TfFormUrSezn()
{
    if (TSeznRegistration *r = std::exchange(FRegistration, nullptr)) {
        // Without this, deleting the registration would free the form again while its destructor
        // is still running.
        r->Detach();
        if (TfFormUrSeznList *list = FormUrSeznList()) list->Delete(r);
        delete r;
    }
}

// Second stage of construction: checks the right to open, then makes the parts left out of the
// constructor. Until it has run FDetailPanel is null, which is why other methods test it before
// use.
void TfFormUrSezn::AfterConstruction()
{
    TfFormUrSeznBase::AfterConstruction();
    // Checked before the panel and the registration are made. With true, CanOpen hands the right
    // to PristupUr instead of answering false.
    MX_ASSERT_MSG(CanOpen(true), objectName());
    FDetailPanel = std::make_unique<TSeznDetailPanel>(static_cast<ISeznDetailHost &>(*FHosts));
    // The move menus are built only now, after the detail panel, and their actions are copied into
    // the list's members as the print controls were.
    const TSeznPresunMenu &presun = FPresun->Build();
    mPresun = presun.mPresun;
    mPresunZpet = presun.mPresunZpet;
    mPresunHistorie = presun.mPresunHistorie;
    pmDetailSezn = presun.pmDetailSezn;
    pmDetailSeznPresun = presun.pmDetailSeznPresun;
    pmDetailSeznOtevrit = presun.pmDetailSeznOtevrit;
    pmDetailSeznEditovat = presun.pmDetailSeznEditovat;
    pmDetailSeznZavrit = presun.pmDetailSeznZavrit;
    // A program without a registry of open lists still gets a working list; it is just not
    // registered, and OpenInstance cannot find it.
    if (TfFormUrSeznList *list = FormUrSeznList()) {
        FRegistration = new TSeznRegistration(*this);
        list->Add(FRegistration);
    }
    // HromadnaOpravaSkryta is asked here and not in buildMenu, so it runs once the object is fully
    // constructed and an override in a derived list can answer.
    mHromadnaOprava->setVisible(!HromadnaOpravaSkryta());
    RefreshMenu();
}

void TfFormUrSezn::BeforeDestruction()
{
    // The user's sort, for the next opening of the list.
    if (auto *sort = dynamic_cast<TSort *>(FSort.get()); sort && !UserIniFileName().isEmpty() && FAdoMD->Active()) {
        // A failure to write the sort is logged and goes no further, so the rest of the teardown
        // still runs.
        try {
            IniFile ini(UserIniFileName());
            sort->SaveToIni(ini, IniSection(QStringLiteral("DBGridEh1")));
        } catch (const Exception &e) {
            WriteLog(lsError, e.message());
        }
    }
    // Closes the notification window only if it shows a record of this list; another list's
    // notification stays open.
    FUpzn->Release();
    if (FDetailPanel) {
        // The state is stored while the card still exists, and only then is the card freed.
        FDetailPanel->StoreState();
        FDetailPanel->FreeDetailForm();
    }
    // The base comes last, because the steps above still use the list's table and settings.
    TfFormUrSeznBase::BeforeDestruction();
}

void TfFormUrSezn::RefreshDetail(int reason)
{
    TfFormUrSeznBase::RefreshDetail(reason);
    // The panel receives true for every reason except 1: RefreshDetail(0) passes true,
    // RefreshDetail(1) passes false.
    if (FDetailPanel) FDetailPanel->RefreshDetail(reason != 1);
}

// Gives an empty array while there is no detail panel, so a user print then simply has no card
// details.
TDetailFormMXArray TfFormUrSezn::GetDatasetPrintDetail(TAdoMD &master, const TPripojeni &pripojeni)
{
    return FDetailPanel ? FDetailPanel->GetDatasetPrintDetail(master, pripojeni) : TDetailFormMXArray();
}

void TfFormUrSezn::UzivatelskyTiskMaster(TAdoMD &master)
{
    TfFormUrSeznBase::UzivatelskyTiskMaster(master);
    FTisk->UzivatelskyTiskMaster(master);
}

void TfFormUrSezn::UzivatelskyTiskDatasety(QList<std::pair<QString, DataSet *>> &datasets)
{
    TfFormUrSeznBase::UzivatelskyTiskDatasety(datasets);
    FTisk->UzivatelskyTiskDatasety(datasets);
}

// Goes in the opposite order to UzivatelskyTiskMaster: the card details made over the master are
// freed before the base ends the print.
void TfFormUrSezn::UzivatelskyTiskKonec()
{
    FTisk->UzivatelskyTiskKonec();
    TfFormUrSeznBase::UzivatelskyTiskKonec();
}

void TfFormUrSezn::SetUzivatelskyTiskDefinovaneDatasety(const StringArray &value)
{
    TfFormUrSeznBase::SetUzivatelskyTiskDefinovaneDatasety(value);
    FTisk->SetUzivatelskyTiskDefinovaneDatasety(value);
}

void TfFormUrSezn::CloseDetailConnection()
{
    if (FDetailPanel) FDetailPanel->CloseDetailConnection();
}

// Init casts FSort to TSort without checking, so a list that overrides this method must still
// return a TSort.
std::unique_ptr<TSortBase> TfFormUrSezn::CreateSort()
{
    return std::make_unique<TSort>(this);
}

std::unique_ptr<TDispecerFieldNameBase> TfFormUrSezn::CreateDispecerFieldName()
{
    return std::make_unique<TDispecerFieldName>(this);
}

// Adds the quick filter to the header and puts the navigator and status bar under the grid. It
// relies on the base having made tsSeznam with a vertical layout, DBGridEh1 and panelHeader.
void TfFormUrSezn::buildControls()
{
    auto *page = static_cast<QVBoxLayout *>(tsSeznam->layout());

    panelQuickFiltr = new QWidget(panelHeader);
    panelQuickFiltr->setObjectName(QStringLiteral("panelQuickFiltr"));
    auto *quick = new QHBoxLayout(panelQuickFiltr);
    quick->setContentsMargins(4, 0, 4, 0);
    checkboxQuickFiltr = new QCheckBox(panelQuickFiltr);
    checkboxQuickFiltr->setObjectName(QStringLiteral("checkboxQuickFiltr"));
    Label1 = new QLabel(QStringLiteral("od"), panelQuickFiltr);
    Label1->setObjectName(QStringLiteral("Label1"));
    dateEditQuickFiltr = new QDateEdit(panelQuickFiltr);
    dateEditQuickFiltr->setObjectName(QStringLiteral("dateEditQuickFiltr"));
    dateEditQuickFiltr->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    dateEditQuickFiltr->setCalendarPopup(true);
    // The date starts disabled and its panel hidden; the controls are handed to TSeznFiltr, which
    // works with them from then on.
    dateEditQuickFiltr->setEnabled(false);
    quick->addWidget(checkboxQuickFiltr);
    quick->addWidget(Label1);
    quick->addWidget(dateEditQuickFiltr);
    panelQuickFiltr->setVisible(false);
    panelHeader->layout()->addWidget(panelQuickFiltr);

    panelDBNavig = new QWidget(tsSeznam);
    panelDBNavig->setObjectName(QStringLiteral("panelDBNavig"));
    auto *nav = new QHBoxLayout(panelDBNavig);
    nav->setContentsMargins(6, 2, 6, 2);
    DBNavigatorV1 = new TDBNavigatorMX(panelDBNavig);
    DBNavigatorV1->setObjectName(QStringLiteral("DBNavigatorV1"));
    DBNavigatorV1->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbRefresh});
    DBNavigatorV1->SetDataSource(&DSqSezn);
    QStringList captions;
    // The captions are addressed by button number, so the list needs an entry for every navigator
    // button, including those not shown; these stay empty.
    for (int i = 0; i < NavigateBtnCount; ++i) captions << QString();
    captions[nbInsert] = QStringLiteral("PŘIDAT");
    captions[nbDelete] = QStringLiteral("SMAZAT");
    captions[nbEdit] = QStringLiteral("OPRAVIT");
    captions[nbRefresh] = QStringLiteral("OBNOVIT");
    DBNavigatorV1->SetCaptions(captions);
    // The navigator places its buttons itself: a short window squeezes the
    // grid, never the buttons.
    DBNavigatorV1->setFixedHeight(ScaleByDPI(25));
    // Room for four visible buttons of 80 units each, 320 in all before scaling.
    DBNavigatorV1->setMinimumWidth(ScaleByDPI(4 * 80));
    panelDBNavig->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    nav->addWidget(DBNavigatorV1);
    nav->addStretch(1);
    // Under the grid, above the buttons.
    page->insertWidget(page->indexOf(DBGridEh1) + 1, panelDBNavig);

    StatusBar1 = new QWidget(tsSeznam);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(ScaleByDPI(19) + 4);
    auto *status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(2, 0, 2, 0);
    BtnZrusFiltr = new QPushButton(QStringLiteral("Zrušit filtr"), StatusBar1);
    BtnZrusFiltr->setObjectName(QStringLiteral("BtnZrusFiltr"));
    BtnZrusFiltr->setVisible(false);
    labStatusFiltr = new QLabel(StatusBar1);
    labStatusFiltr->setObjectName(QStringLiteral("labStatusFiltr"));
    labStatusSort = new QLabel(StatusBar1);
    labStatusSort->setObjectName(QStringLiteral("labStatusSort"));
    status->addWidget(BtnZrusFiltr);
    status->addWidget(labStatusFiltr, 1);
    status->addWidget(labStatusSort, 1);
    // Placed by the navigator's position, so the page reads grid, navigator, status bar whatever
    // else the base has put on it.
    page->insertWidget(page->indexOf(panelDBNavig) + 1, StatusBar1);
}

// Adds the list's own menus to the menu bar the base made. Every action gets its object name here,
// and wireEvents connects the actions afterwards.
void TfFormUrSezn::buildMenu()
{
    auto top = [this](const char *name, const QString &caption, QAction *before) {
        auto *menu = new QMenu(caption, MainMenu1);
        QAction *item = menu->menuAction();
        item->setObjectName(QString::fromLatin1(name));
        MainMenu1->insertAction(before, item);
        return menu;
    };
    // The three menus are all inserted before this same action, so they appear in the order of the
    // code. If the bar has only one item the value is null and the menus are appended.
    QAction *first = MainMenu1->actions().value(1); // after "Admin"
    QMenu *nova = top("mNovyZaznam", QStringLiteral("Nový záznam"), first);
    mNovyZaznam = nova->menuAction();
    mNovaPolozka = addItem(nova, "mNovaPolozka", QStringLiteral("Nová položka"));
    mNovaPolozkaVzor = addItem(nova, "mNovaPolozkaVzor", QStringLiteral("Nová položka dle vzoru"));
    mKopiePolozky = addItem(nova, "mKopiePolozky", QStringLiteral("Kopie položky"));
    QMenu *oprava = top("mOpravaMenu", QStringLiteral("Oprava"), first);
    mOpravaMenu = oprava->menuAction();
    mOprava = addItem(oprava, "mOprava", QStringLiteral("Oprava"));
    mHromadnaOprava = addItem(oprava, "mHromadnaOprava", QStringLiteral("Hromadná oprava"));
    oprava->addSeparator();
    mSmazatStorno = addItem(oprava, "mSmazatStorno", QStringLiteral("Smazání-storno"));
    oprava->addSeparator();
    Vyhledat2 = addItem(oprava, "Vyhledat2", QStringLiteral("Vyhledat"));
    QMenu *filtr = top("mFiltr", QStringLiteral("Filtr"), first);
    mFiltr = filtr->menuAction();
    Vbrfiltru1 = addItem(filtr, "Vbrfiltru1", QStringLiteral("Výběr filtru"));
    mQuickFiltr = addItem(filtr, "mQuickFiltr", QStringLiteral("Časový filtr"));
    mZrusitFiltr = addItem(filtr, "mZrusitFiltr", QStringLiteral("Zrušit filtr"));
    // Kept in a member because the separator is shown and hidden together with the default filter
    // item below it.
    mOddelovacNasFiltru = filtr->addSeparator();
    mOddelovacNasFiltru->setObjectName(QStringLiteral("mOddelovacNasFiltru"));
    Nastavenvchozchfiltr1 = addItem(filtr, "Nastavenvchozchfiltr1", QStringLiteral("Nastavení výchozího filtru"));
    // These two items join the marking menu that the base already made, instead of getting a menu
    // of their own.
    QMenu *marks = mOznacovani->menu();
    mOznacitDleFiltru = addItem(marks, "mOznacitDleFiltru", QStringLiteral("Označit dle filtru"));
    mSpecialSelect = addItem(marks, "mSpecialSelect", QStringLiteral("Speciální označování"));
    mSpecialSelect->setVisible(false);

    mNovaPolozka->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F3));
    mOprava->setShortcut(QKeySequence(Qt::Key_F6));
    mSmazatStorno->setShortcut(QKeySequence(Qt::Key_F8));
    mOznacitDleFiltru->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F7));
    Vyhledat2->setShortcut(QKeySequence(Qt::Key_F7));
    // With this context a key works only while the focus is inside the list, so several open lists
    // can share F6, F7 and F8 without the keys becoming ambiguous.
    for (QAction *a : {mNovaPolozka, mOprava, mSmazatStorno, mOznacitDleFiltru, Vyhledat2})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // There is no filter to cancel yet, and the default filter item with its separator stays
    // hidden at first.
    mZrusitFiltr->setEnabled(false);
    Nastavenvchozchfiltr1->setVisible(false);
    mOddelovacNasFiltru->setVisible(false);
    // Without a template flag a class offers no new record by template.
    mNovaPolozkaVzor->setVisible(false);
    RefreshMenu();
}

// Connects menus, buttons and the navigator to the list's methods. The lambdas read members when
// the event comes, not now, so they may use objects that are made or replaced after the
// constructor.
void TfFormUrSezn::wireEvents()
{
    connect(mNovaPolozka, &QAction::triggered, this, Guarded([this] { InsertRecord(-1, false); }));
    connect(mNovaPolozkaVzor, &QAction::triggered, this, Guarded([this] { NovaPolozkaDleVzoru(); }));
    connect(mKopiePolozky, &QAction::triggered, this, Guarded([this] { KopiePolozky(); }));
    connect(mOprava, &QAction::triggered, this, Guarded([this] { EditRecord(EditableFlags()); }));
    // The preview button and the menu item open the record in the same way, with the flags
    // EditableFlags gives at the moment of the click.
    connect(btnNahled, &QPushButton::clicked, this, Guarded([this] { EditRecord(EditableFlags()); }));
    connect(mHromadnaOprava, &QAction::triggered, this, Guarded([this] { HromadnaOprava(); }));
    connect(mSpecialSelect, &QAction::triggered, this, Guarded([this] { SpecialSelect(); }));
    connect(mSmazatStorno, &QAction::triggered, this, Guarded([this] { DBNavigatorV1ClickDelete(); }));
    // The names are read at the click, so the search offers the columns shown at that time.
    connect(Vyhledat2, &QAction::triggered, this, Guarded([this] { ShowFind(FDispecerFieldName->FFieldNamesCol); }));
    connect(Vbrfiltru1, &QAction::triggered, this, Guarded([this] { VyberFiltru(); }));
    connect(Nastavenvchozchfiltr1, &QAction::triggered, this, Guarded([this] { NastaveniVychozihoFiltru(); }));
    connect(mQuickFiltr, &QAction::triggered, this, Guarded([this] { QuickFiltrMenu(); }));
    connect(mZrusitFiltr, &QAction::triggered, this, Guarded([this] { ZrusitFiltrMenu(); }));
    connect(mOznacitDleFiltru, &QAction::triggered, this, Guarded([this] { OznacitDleFiltru(); }));
    connect(BtnZrusFiltr, &QPushButton::clicked, this, Guarded([this] { ZrusitFiltrTlacitko(); }));
    connect(checkboxQuickFiltr, &QCheckBox::toggled, this,
            Guarded([this](bool on) { FSeznFiltr->QuickFiltrToggled(on); }));
    connect(dateEditQuickFiltr, &QDateEdit::dateChanged, this, Guarded([this] { FSeznFiltr->QuickFiltrDateChanged(); }));
    DBNavigatorV1->OnClickInsert = Guarded([this] { DBNavigatorV1ClickInsert(); });
    DBNavigatorV1->OnClickEdit = Guarded([this] { DBNavigatorV1ClickEdit(); });
    DBNavigatorV1->OnClickDelete = Guarded([this] { DBNavigatorV1ClickDelete(); });
    DBNavigatorV1->OnClickRefresh = Guarded([this] { RefreshTable(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, Guarded([this] {
                // A double click does nothing over a closed table. In pick mode it equals pressing
                // OK; otherwise it edits, but only when there is a row and the table has an id to
                // open it by.
                if (!FAdoMD->Active()) return;
                if (FVyberZaznamu) btnOKClick();
                else if (!FAdoMD->IsEmpty() && FAdoMD->FindField(QStringLiteral("id"))) DBNavigatorV1ClickEdit();
            }));
}

// --- Properties --------------------------------------------------------------

TAdoConnectionMX *TfFormUrSezn::SeznConnection()
{
    return GetConnection(Pripojeni(), LocalConnection());
}

// Falls back to tdMSJet in two cases: when the call leaves the variable as it was, and when it
// reports tdNull. Callers therefore always get a definite type.
TTypDB TfFormUrSezn::SeznTypDB()
{
    TTypDB typDB = tdMSJet;
    GetConnectionTypDB(Pripojeni(), LocalConnection(), typDB);
    return typDB == tdNull ? tdMSJet : typDB;
}

void TfFormUrSezn::SetEvidenceIdentifikace(const TEvidenceIdentifikace &value)
{
    TfFormUrSeznBase::SetEvidenceIdentifikace(value);
    // A list limited to a sub-register by a filter code hides its filter controls; clearing the
    // code shows them again.
    SetFiltrVisible(value.KodFiltruPodevidence.isEmpty());
}

// Adds the sub-register's code to the section name, so each sub-register keeps its own columns and
// sort. For the form "fFormUrSezn", an empty prefix and the code "A1" the result is
// "fFormUrSezn_A1".
QString TfFormUrSezn::GetIniSectionPrefixName() const
{
    const QString prefix = TfFormUrSeznBase::GetIniSectionPrefixName();
    const QString base = prefix.isEmpty() ? objectName() : prefix;
    const QString sub = EvidenceIdentifikace().KodFiltruPodevidence;
    return sub.isEmpty() ? base : base + QLatin1Char('_') + sub;
}

bool TfFormUrSezn::LocalConnection() const
{
    const TZaznamClass *cls = GetZaznamClass();
    return cls && cls->GetLocal();
}

void TfFormUrSezn::GetPripojeni(TPripojeni &pripojeni)
{
    const TZaznamClass *cls = GetZaznamClass();
    // The connection is taken from the record class, so a list that gives no class must override
    // this method.
    MX_ASSERT_MSG(cls, QStringLiteral("Seznam nemá třídu záznamů: ") + objectName());
    pripojeni = cls->DefaultPripojeni();
}

// A right of 0 or less, a list without a class and a program without TabUr all mean that nothing
// is checked and the list may open. The flag decides whether a real right is put to PristupUr or
// answered here with true or false.
bool TfFormUrSezn::CanOpen(bool vyvolatChybu) const
{
    const TZaznamClass *cls = GetZaznamClass();
    const int pravo = cls ? cls->GetPristup(tpSezn) : -1;
    if (pravo <= 0 || !TabUr()) return true;
    if (vyvolatChybu) {
        TabUr()->PristupUr(pravo);
        return true;
    }
    return TabUr()->MaPristup(pravo, aplNull) == prOK;
}

QString TfFormUrSezn::currentUserCode() const
{
    return UrServiceWrapper() ? UrServiceWrapper()->KodUziv() : QString();
}

// Here a granted right restricts the list. No class, no TabUr or a right of 0 or less gives false,
// so the list is then not limited to the user's own records.
bool TfFormUrSezn::ownRecordsOnly() const
{
    const TZaznamClass *cls = GetZaznamClass();
    if (!cls || !TabUr()) return false;
    const int pravo = cls->GetPristup(tpLimitUziv);
    return pravo > 0 && TabUr()->MaPristup(pravo, cls->GetApl()) == prOK;
}

void TfFormUrSezn::AddRequiredField(const QString &fieldName)
{
    // Keeps the names unique, so adding the same field again, as a repeated Init does, changes
    // nothing.
    if (StrArrayIndexOf(FRequireFields, fieldName) < 0) FRequireFields << fieldName;
}

void TfFormUrSezn::AddRequiredField(const StringArray &fieldNames)
{
    for (const QString &n : fieldNames) AddRequiredField(n);
}

// Removes only what AddRequiredField added. A field that the class or the sort requires still
// comes back from GetRequiredFields.
void TfFormUrSezn::DeleteRequiredField(const QString &fieldName)
{
    const int i = StrArrayIndexOf(FRequireFields, fieldName);
    if (i >= 0) FRequireFields.removeAt(i);
}

// Joins the class's fields, those added to the list and those of the sort. With a class, names is
// overwritten; without one, the sort's fields are appended to what the caller passed and
// FRequireFields is not used.
void TfFormUrSezn::GetRequiredFields(StringArray &names)
{
    if (const TZaznamClass *cls = GetZaznamClass()) {
        names = cls->GetRequiredFields();
        for (const QString &n : FRequireFields)
            if (StrArrayIndexOf(names, n) < 0) names << n;
    }
    // The sort's fields must be loaded even when their columns are hidden, or the rows could not
    // be ordered by them.
    for (const QString &n : FSort->FFieldNames)
        if (!n.isEmpty() && StrArrayIndexOf(names, n) < 0) names << n;
}

// Completes a choice of names for loading. Both Init and the print tables use it, so a change here
// affects the list and its prints alike.
StringArray TfFormUrSezn::RequiredFieldNames(StringArray names)
{
    StringArray required;
    GetRequiredFields(required);
    // A needed field is added only if the list has a definition for it; a name without a
    // definition is passed over.
    for (const QString &n : required)
        if (StrArrayIndexOf(names, n) < 0 && IndexOfFieldDef(n, FFieldDefsMX) >= 0) names << n;
    for (const TFieldDefMX &def : FFieldDefsMX)
        if (StrArrayIndexOf(names, def.FieldName) >= 0 && !def.Requires.isEmpty())
            for (const QString &r : def.Requires.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (StrArrayIndexOf(names, r.trimmed()) < 0) names << r.trimmed();
    return names;
}

// --- Definitions and preparation ---------------------------------------------

void TfFormUrSezn::AddFieldDefVyber(TFieldDefsMXArray &fieldDefs)
{
    // The base's definitions come first, because hasDef then keeps the class from adding a column
    // of the same name again.
    TfFormUrSeznBase::AddFieldDefVyber(fieldDefs);
    auto hasDef = [&fieldDefs](const QString &name) { return IndexOfFieldDef(name, fieldDefs) >= 0; };
    if (FMultiSelectMX) {
        if (!hasDef(QStringLiteral("_Vyber"))) {
            TFieldDefMX vyber;
            vyber.FieldName = QStringLiteral("_Vyber");
            vyber.FieldType = ftBoolean;
            vyber.DisplayLabel = QStringLiteral("V");
            vyber.DisplayWidth = 22;
            vyber.OrderIndex = -1;
            fieldDefs.push_back(vyber);
        }
        // Both marking fields are required, so they are loaded whatever columns the user has
        // chosen.
        AddRequiredField(StringArray{QStringLiteral("_Vyber"), QStringLiteral("_Filtr")});
    }
    // Drops the base's id definition so that hasDef no longer finds it, and a class with its own
    // id definition can add that one in the loop below.
    if (const int i = IndexOfFieldDef(QStringLiteral("id"), fieldDefs); i >= 0) fieldDefs.erase(fieldDefs.begin() + i);
    const TZaznamClass *cls = GetZaznamClass();
    if (!cls) return;
    // A column denied by a right is not offered anywhere: columns, prints, find.
    auto denied = [cls](const TFieldDefMX &def) {
        // A definition with the right 0 is open to everyone, and without TabUr no column is
        // denied.
        return def.Pravo != 0 && TabUr() && TabUr()->MaPristup(def.Pravo, cls->GetApl()) != prOK;
    };
    for (const TFieldDefMX &def : cls->GetFieldDefsMX()) {
        // A definition marked IsVP is taken only if it is visible and the class has such fields;
        // other definitions are skipped only when denied or already present.
        if ((def.IsVP && (!def.Visible || !cls->GetMaVP())) || denied(def) || hasDef(def.FieldName)) continue;
        // Works on a copy, so the unit added to the label does not get into the class's own
        // definitions. A label "Cena" with the unit "Kč" becomes "Cena|(Kč)".
        TFieldDefMX d = def;
        if (d.IsVP && VPClass())
            if (const TVPZaznam *vp = VPClass()->FindVPZaznam(cls->GetTypTabAg(), d.FieldName); vp && !vp->Jednotka().isEmpty())
                d.DisplayLabel += QStringLiteral("|(") + vp->Jednotka() + QLatin1Char(')');
        fieldDefs.push_back(d);
    }
    fieldDefs = TFieldDefsMXClass::FieldDefsMXSort(fieldDefs);
}

void TfFormUrSezn::RefreshFieldDefsMX()
{
    TfFormUrSeznBase::RefreshFieldDefsMX();
    // The filters keep their own definitions, so they must be told whenever the list's change;
    // otherwise conditions would be built from the old columns.
    FSeznFiltr->SetFieldDefs(FFieldDefsMX);
}

// Leaves the list alone when the editor is cancelled. Otherwise the table is closed, its fields
// are made again for the new columns, and the rows are loaded anew.
void TfFormUrSezn::ShowColumnsEditor()
{
    if (!TfColumnsUrEdit::ColumnsEdit(this, *DBGridEh1, UrServices().pristupProcedure, true, ColumnsEditorDefs()))
        return;
    // The fields are rebuilt below, which must not happen over an open table.
    if (FAdoMD->Active()) FAdoMD->Close();
    StringArray names;
    if (FVytvoritVsechnaPole) {
        for (const TFieldDefMX &def : FFieldDefsMX) names << def.FieldName;
    } else {
        FDispecerFieldName->GetFieldNames(names);
    }
    CreateFieldDefs(FFieldDefsMX, *FAdoMD, true, names);
    OpenTable();
    // After the reload the caption of the document print and the detail card are brought up to the
    // current row, unless the table's controls are disabled.
    if (!FAdoMD->ControlsDisabled()) {
        DoAfterScroll(*FAdoMD);
        RefreshDetail(0);
    }
}

// Prepares the list but loads no rows; that is left to OpenTable or the filter methods. Each step
// feeds the next: the base's Init, the card's fields, the sort, the chosen columns, the table's
// fields, the grid and finally the filters.
void TfFormUrSezn::Init()
{
    const TZaznamClass *cls = GetZaznamClass();
    // The notification text is read from the row, so its column has to be loaded even when the
    // grid does not show it. It is required before the field names are collected.
    if (cls && cls->GetMaUpzn()) AddRequiredField(QStringLiteral("Upzn"));
    SetLockEvent(true);
    // The lock is released on every way out, so a failed preparation does not leave the events
    // locked.
    const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
    TfFormUrSeznBase::Init();
    // The card's fields join the list's before its table is made.
    if (FDetailPanel && !FVyberZaznamu) {
        FDetailPanel->SetPanelDetailVisible(true);
        FDetailPanel->RestoreState();
    }
    FAdoMD->SetADOConnection(SeznConnection());
    FAdoMD->SetLoadFromAdo(true);

    // The sort: the user's, else the default.
    auto *sort = static_cast<TSort *>(FSort.get());
    // Cleared first, so a second Init does not mix the previous sort with the stored one.
    sort->Clear();
    // Holding Shift while the list opens ignores the stored sort, and the same key state is passed
    // to the choice of columns below.
    if (FFieldEditorEnabled && !UserIniFileName().isEmpty() && !IsShiftDown()) {
        IniFile ini(UserIniFileName());
        sort->LoadFromIni(ini, IniSection(QStringLiteral("DBGridEh1")));
    }
    // Decided before the names are collected, because GetRequiredFields adds the fields of
    // whichever sort applies.
    if (sort->FFieldNames.isEmpty()) sort->SetSortDefault();

    BeforeCreateFieldDefs();
    // The fields: the columns the list shows and the ones it needs.
    QString stored;
    if (!UserIniFileName().isEmpty()) {
        IniFile ini(UserIniFileName());
        stored = ini.ReadString(IniSection(QStringLiteral("DBGridEh1")), SeznKeyColVisible, QString());
    }
    const TSeznColumnChoice choice = ChooseSeznColumns(FFieldDefsMX, GetIniSectionPrefixName(), FFieldEditorEnabled,
                                                       stored, IsShiftDown(), FPrvniSpusteniZobrazitVsechnySloupce);
    StringArray names = choice.Names;
    // With no names chosen, the visible definitions are used, leaving out those marked JenDS.
    if (names.isEmpty())
        for (const TFieldDefMX &def : FFieldDefsMX)
            if (def.Visible && !def.JenDS) names << def.FieldName;
    names = RequiredFieldNames(names);
    if (FAdoMD->Active()) FAdoMD->Close();
    CreateFieldDefs(FFieldDefsMX, *FAdoMD, true, names);
    // Columns are made over an open table: an empty one until the first load.
    FAdoMD->SetLoadFromAdo(false);
    // With loading switched off this makes an empty table in memory and runs no query. It is
    // closed again, and loading switched back on, once the columns exist.
    FAdoMD->CreateDataSet();
    CreateColumnsAll();
    // Told true when the choice gave no names and the visible definitions were used instead.
    AfterCreateColumns(choice.Names.isEmpty());
    // Runs after the columns exist, since there is nothing to place or size before that.
    RestoreColumnPosWidth();
    FAdoMD->Close();
    FAdoMD->SetLoadFromAdo(true);

    // The default filter and the stored filters.
    FSeznFiltr->Prepare(!FPovinneSQLWhere.isEmpty());
    // Made late in the preparation because the engine is constructed with the list's definitions
    // and search text as they are now. It is null for a class without a filter agenda.
    FSeznFiltr->SetEngine(CreateFiltrEngine());
    // Only a class with a template flag offers a new record by template.
    bool vzor = false;
    // A class that raises an error here counts as one without a template flag: the item stays
    // hidden and the list still opens.
    try {
        vzor = cls && !cls->GetFieldDefVzor().FieldName.isEmpty();
    } catch (const Exception &) {
    }
    mNovaPolozkaVzor->setVisible(vzor);
    RefreshMenu();
}

// Lets the record class finish each row after the base has normalised it; without a class the
// base's work is all there is.
void TfFormUrSezn::NormalizeMemoryRecord(MemTable &data, Bookmark record)
{
    TfFormUrSeznBase::NormalizeMemoryRecord(data, record);
    if (const TZaznamClass *cls = GetZaznamClass())
        cls->ReadRecordAfter(data, record, false, FCachedFieldReadRecordAfter);
}

// Shows the name of the sort in the status bar whenever the base saves it, so the text follows the
// sort in use.
void TfFormUrSezn::SaveLastSort()
{
    TfFormUrSeznBase::SaveLastSort();
    QString name;
    FSort->GetNameSort(name);
    labStatusSort->setText(QStringLiteral("Řazeno") + QStringLiteral(": ") + name);
}

void TfFormUrSezn::AutoHeight()
{
    TfFormUrSeznBase::AutoHeight();
    // The base does not count the status bar this class adds, so its height is added on top, but
    // only when the bar is shown.
    if (StatusBar1->isVisibleTo(this)) resize(width(), height() + StatusBar1->height());
}

// The field name is compared without regard to case, the user code exactly. An empty cell is ruled
// out, so a missing user code does not turn blank cells bold.
void TfFormUrSezn::CellParams(GridColumn &column, GridCellLook &look)
{
    TfFormUrSeznBase::CellParams(column, look);
    // The user's own records in bold.
    if (column.FieldName().compare(QLatin1String("KodUziv"), Qt::CaseInsensitive) == 0 &&
        !look.Text.isEmpty() && look.Text == currentUserCode())
        look.Font.setBold(true);
}

// --- Hints -------------------------------------------------------------------

void TfFormUrSezn::ShowHint(QWidget *at, const QString &text, int timeMs, int width)
{
    // Remembered even when the list is hidden and no balloon appears, so FLastHint holds the last
    // text asked for, not the last one seen.
    FLastHint = text;
    if (isVisible()) ShowBalloonHint(this, at, text, TBalloonIcon::Info, QString(), timeMs, width);
}

// Offers the hint only where a record can really be added: an open but empty table, a list that is
// not read-only, and a visible navigator.
void TfFormUrSezn::FormActivate()
{
    if (FAdoMD->Active() && FAdoMD->IsEmpty() && !FReadOnlySezn && FRozpracMod != rmAno &&
        DBNavigatorV1->isVisibleTo(this))
        ShowHint(DBNavigatorV1->Button(nbInsert),
                 QStringLiteral("Zadejte nový záznam kliknutím na tlačítko Přidat nebo klávesou F3"), 6000, 130);
}

// --- Pick mode ---------------------------------------------------------------

void TfFormUrSezn::SetVyberZaznamu(bool value)
{
    TfFormUrSeznBase::SetVyberZaznamu(value);
    // Set here so that leaving pick mode also restores the editing behaviour; the two flags always
    // end up opposite.
    FEnterEditRecord = !value;
}

namespace {
// A list made for one call; it leaves the registry when freed.
struct TemporarySezn {
    TfFormUrSezn *form;
    // The class may create any list form, so the cast is checked; a form that is not a
    // TfFormUrSezn stops here.
    explicit TemporarySezn(const TfFormUrSeznBaseClass &cls) : form(dynamic_cast<TfFormUrSezn *>(cls.Create(nullptr)))
    {
        MX_ASSERT(form);
    }
    ~TemporarySezn() { FreeSezn(form); }
    // Copying is forbidden because two copies would free the same form twice.
    TemporarySezn(const TemporarySezn &) = delete;
    TemporarySezn &operator=(const TemporarySezn &) = delete;
};
} // namespace

// Opens a list for one pick and returns the id of the chosen record. The id passed in only sets
// the starting row, when above 0; after a cancelled pick id is -1, not the old value.
bool TfFormUrSezn::VyberRecord(const TfFormUrSeznBaseClass &cls, int &id, TRozpracMod rozpracMod, bool readOnly,
                               const QString &povinneSQLWhere)
{
    const int given = id;
    id = -1;
    return vyber(
        cls, rozpracMod, readOnly, povinneSQLWhere,
        [given](TfFormUrSezn &form) {
            if (given > 0) form.LocateZaznam(QStringLiteral("id"), Variant(given));
        },
        [&id](TfFormUrSezn &form) { id = form.AdoMd()->FieldByName(QStringLiteral("id"))->AsInteger(); });
}

// As above, but by the record's number. The number passed in is the starting row, and the string
// is left empty when nothing is picked.
bool TfFormUrSezn::VyberRecord(const TfFormUrSeznBaseClass &cls, QString &cislo, TRozpracMod rozpracMod,
                               bool readOnly, const QString &povinneSQLWhere)
{
    const QString given = cislo;
    cislo.clear();
    // Filled by the first function and read by the second. Both run inside vyber, in that order,
    // so the references to local variables stay valid.
    QString field;
    return vyber(
        cls, rozpracMod, readOnly, povinneSQLWhere,
        [&given, &field](TfFormUrSezn &form) {
            MX_ASSERT(form.GetZaznamClass());
            field = form.GetZaznamClass()->GetFieldNumber(true);
            if (!given.isEmpty()) form.LocateZaznam(field, Variant(given));
        },
        [&cislo, &field](TfFormUrSezn &form) { cislo = form.AdoMd()->FieldByName(field)->AsString(); });
}

// Unlike the two methods above, this one leaves value as it was when the pick is cancelled.
bool TfFormUrSezn::VyberHodnotu(const TfFormUrSeznBaseClass &cls, const QString &fieldName, QString &value)
{
    const QString given = value;
    return vyber(
        cls, rmNull, false, QString(),
        [&given, &fieldName](TfFormUrSezn &form) {
            // A field the list lacks fails here, before the window shows.
            form.AdoMd()->FieldByName(fieldName);
            if (!given.isEmpty()) form.LocateZaznam(fieldName, Variant(given));
        },
        [&value, &fieldName](TfFormUrSezn &form) { value = form.AdoMd()->FieldByName(fieldName)->AsString(); });
}

// Shared course of a pick: make a temporary list, prepare and load it, find the starting row, show
// the window, take the result. locate runs before the window shows; take runs only after a real
// pick, while the form still exists.
bool TfFormUrSezn::vyber(const TfFormUrSeznBaseClass &cls, TRozpracMod rozpracMod, bool readOnly,
                         const QString &povinneSQLWhere, const std::function<void(TfFormUrSezn &)> &locate,
                         const std::function<void(TfFormUrSezn &)> &take)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TemporarySezn temp(cls);
    TfFormUrSezn *form = temp.form;
    // Must come before Init, which leaves out the detail panel in pick mode.
    form->SetVyberZaznamu(true);
    form->SetReadOnlySezn(readOnly);
    form->SetPovinneSQLWhere(povinneSQLWhere);
    form->Init();
    // rmNull means that the caller has no wish, so the list keeps its own mode.
    if (rozpracMod != rmNull) form->SetRozpracMod(rozpracMod);
    form->OpenTableDefFiltr(true, false);
    locate(*form);
    // The wait cursor has to go before the user works in the window. The guard is dismissed first,
    // as otherwise the cursor would be restored twice; until here it covers errors while loading.
    cursor.dismiss();
    QApplication::restoreOverrideCursor();
    // Modal, so closing does not free it: the temporary object does.
    form->setModal(true);
    // Accepting an empty or closed list is not a pick, as there is no row for take to read.
    const bool picked = form->ShowModal() == QDialog::Accepted && form->AdoMd()->Active() && !form->AdoMd()->IsEmpty();
    if (picked) take(*form);
    return picked;
}

// Finds the first registered list made by this very class object, compared by address. Returns
// null without a registry or when no such list is open.
TfFormUrSezn *TfFormUrSezn::OpenInstance(const TfFormUrSeznBaseClass &cls)
{
    const TfFormUrSeznList *list = FormUrSeznList();
    for (int i = 0; list && i < list->Count(); ++i)
        if (auto *r = dynamic_cast<TSeznRegistration *>(list->GetItem(i)))
            if (r->Form() && r->Form()->FormClass() == &cls) return r->Form();
    return nullptr;
}

// An open list answers with the sort in use now. Otherwise a temporary list is prepared, which
// restores the stored or default sort, and is freed again without loading any rows.
QString TfFormUrSezn::GetSortSql(const TfFormUrSeznBaseClass &cls)
{
    QString orderBy;
    if (TfFormUrSezn *open = OpenInstance(cls)) {
        open->FSort->GetOrderBy(true, QString(), orderBy);
        return orderBy;
    }
    TemporarySezn temp(cls);
    temp.form->Init();
    temp.form->FSort->GetOrderBy(true, QString(), orderBy);
    return orderBy;
}

void TfFormUrSezn::AssignSort(const TfFormUrSeznBaseClass &cls, TSortBase &sort)
{
    // Without an open list, a new one restores the sort from the section the list itself keeps it in.
    if (TfFormUrSezn *open = OpenInstance(cls)) {
        sort.Assign(*open->FSort);
        return;
    }
    TemporarySezn temp(cls);
    temp.form->Init();
    sort.Assign(*temp.form->FSort);
}

// --- Filters (TSeznFiltr) -----------------------------------------------------

bool TfFormUrSezn::FiltrVisible() const { return FSeznFiltr->FiltrVisible(); }
// Most filter methods only pass the call on to TSeznFiltr, which holds the filter's state and
// controls.
void TfFormUrSezn::SetFiltrVisible(bool value) { FSeznFiltr->SetFiltrVisible(value); }
ISeznFiltrEngine *TfFormUrSezn::Filtr() const { return FSeznFiltr->Engine(); }
const TDefFiltrRec &TfFormUrSezn::DefFiltrRec() const { return FSeznFiltr->DefFiltrRec(); }
// The second argument says whether the list has a mandatory condition; Init passes the same value
// to Prepare.
void TfFormUrSezn::SetDefFiltrRec(const TDefFiltrRec &rec) { FSeznFiltr->SetDefFiltrRec(rec, !FPovinneSQLWhere.isEmpty()); }
// A list with other stored filters can override this; null means the list has none.
std::unique_ptr<ISeznFiltrEngine> TfFormUrSezn::CreateFiltrEngine() { return TFiltrSeznEngine::ForList(*this, GetZaznamClass()); }
void TfFormUrSezn::OpenTableFiltr(const QString &kod, bool bezDotazu) { FSeznFiltr->OpenTableFiltr(kod, bezDotazu); }
void TfFormUrSezn::OpenTableDefFiltr(bool hlasitChybuDefFiltr, bool bezDotazu)
{
    FSeznFiltr->OpenTableDefFiltr(hlasitChybuDefFiltr, bezDotazu);
}
void TfFormUrSezn::VyberFiltru() { FSeznFiltr->VyberFiltru(); }
void TfFormUrSezn::OznacitDleFiltru() { FSeznFiltr->OznacitDleFiltru(); }
void TfFormUrSezn::MarkByFiltr(const QString &kod) { FSeznFiltr->MarkByFiltr(kod); }
void TfFormUrSezn::NastaveniVychozihoFiltru() { FSeznFiltr->NastaveniVychozihoFiltru(); }
void TfFormUrSezn::ZrusitFiltrMenu() { FSeznFiltr->ZrusitFiltrMenu(); }
void TfFormUrSezn::ZrusitFiltrTlacitko() { FSeznFiltr->ZrusitFiltrTlacitko(); }
void TfFormUrSezn::QuickFiltrMenu() { FSeznFiltr->QuickFiltrMenu(); }
void TfFormUrSezn::SetQuickFiltr(bool on, TDateTime date) { FSeznFiltr->SetQuickFiltr(on, date); }
void TfFormUrSezn::SetFiltrText(const QString &text, bool cancelVisible) { FSeznFiltr->SetFiltrText(text, cancelVisible); }
void TfFormUrSezn::SpecialSelect() { FSeznFiltr->SpecialSelect(); }
int TfFormUrSezn::SpecSelectBtnIndex() const { return FSeznFiltr->SpecSelectBtnIndex(); }
int TfFormUrSezn::SpecSelectCtgIndex() const { return FSeznFiltr->SpecSelectCtgIndex(); }
void TfFormUrSezn::FillSpecSelect(TCategoryButtonsMX &buttons) { (void)buttons; }
void TfFormUrSezn::SpecSelectClick(TCategoryButtons &sender, const TButtonItem &item)
{
    FSeznFiltr->SpecSelectClick(sender, item);
}

void TfFormUrSezn::ShowFind(const StringArray &visibleFieldNames)
{
    // The filter part gets the first chance to search; the base's search opens only when it
    // answers false.
    if (!FSeznFiltr->ShowFind(visibleFieldNames)) TfFormUrSeznBase::ShowFind(visibleFieldNames);
}


// --- Notifications (TSeznUpzn) -----------------------------------------------

void TfFormUrSezn::ShowUpzn() { FUpzn->Show(); }
void TfFormUrSezn::CloseUpzn() { TSeznUpzn::Close(); }
void TfFormUrSezn::DestroyUpzn() { FUpzn->Destroy(); }
bool TfFormUrSezn::GetUpznDocasneUzavren() const { return TSeznUpzn::DocasneUzavren(); }
void TfFormUrSezn::RefreshUpznIfShowing() { FUpzn->RefreshIfShowing(); }
// Of the notification's settings only the one for browsing the register counts here; TSeznUpzn
// asks this for the record's own setting and for the central one.
bool TfFormUrSezn::IsZobrazitUpozorneni(const TZobrazitUpozorneni &setting) const { return setting.ListovaniEvidence; }

void TfFormUrSezn::AfterScrollHook()
{
    TfFormUrSeznBase::AfterScrollHook();
    // Follows the base's handling, so the notification is chosen for the row the list has already
    // moved to.
    FUpzn->AfterScroll();
}

// --- Moves (TSeznPresun) ----------------------------------------------------

QAction *TfFormUrSezn::AddPresunItem(const QString &caption, int tag) { return FPresun->AddPresunItem(caption, tag); }
bool TfFormUrSezn::EnabledDetailMenuPresun() const { return FPresun->Enabled(); }
void TfFormUrSezn::SetEnabledDetailMenuPresun(bool value) { FPresun->SetEnabled(value); }
bool TfFormUrSezn::GetEnabledDetailMenuPresun() const { return FPresun->Offered(); }
void TfFormUrSezn::RefreshPresunZpet(DataSet &) { FPresun->RefreshPresunZpet(); }
void TfFormUrSezn::pmDetailSeznPopup() { FPresun->PopupMenu(); }
void TfFormUrSezn::ToolBarMX1PopupMenu() { FPresun->ToolBarPopupMenu(); }
void TfFormUrSezn::ShowPresunChooser() { FPresun->ShowPresunChooser(); }
THistorieDokladuClass TfFormUrSezn::GetHistorieDokladuClass() const { return {}; }
THistorieDokladuClass TfFormUrSezn::THosts::PresunHostHistorieDokladuClass() const { return m_list.GetHistorieDokladuClass(); }
void TfFormUrSezn::ShowHistorieDokladu() { FPresun->ShowHistorieDokladu(); }
void TfFormUrSezn::SetBtnZavritCaption(const QString &value) { FPresun->SetBtnZavritCaption(value); }
TSeznCloseButton *TfFormUrSezn::CloseButton() const { return FPresun->CloseButton(); }

// --- Prints (TSeznTisk) -----------------------------------------------------

void TfFormUrSezn::SetTiskDokladuClick(const std::function<void()> &click) { FTisk->SetTiskDokladuClick(click); }
bool TfFormUrSezn::MaTiskDokladu() const { return FTisk->MaTiskDokladu(); }

// While a document print is set, its button is the default one; without it the base decides.
QPushButton *TfFormUrSezn::DefaultPrintButton() const
{
    return MaTiskDokladu() ? btnTiskDokl : TfFormUrSeznBase::DefaultPrintButton();
}

void TfFormUrSezn::TiskDokladu(int id, TTypTisk typTisk)
{
    const TZaznamClass *cls = GetZaznamClass();
    // The right to print comes from the record class; -1 stands for no class, and thus no right to
    // name.
    TfFormUrSeznBase::TiskDokladu(id, typTisk, cls ? cls->GetPristup(tpTisk) : -1);
}

void TfFormUrSezn::DoAfterScroll(DataSet &dataSet)
{
    TfFormUrSeznBase::DoAfterScroll(dataSet);
    // Keeps the record number in the document print's menu caption in step with the current row.
    FTisk->AfterScroll(dataSet);
}

// Has no usable default: a list whose print asks for the report name must override it, otherwise
// the assertion stops the print and names the list.
QString TfFormUrSezn::GetPrintDatasetName() const
{
    AssertionFailed("GetPrintDatasetName", __FILE__, __LINE__, objectName());
}

std::unique_ptr<TAdoMD> TfFormUrSezn::CreatePrintTable(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs,
                                                       bool useBeforeOpenTable, const StringArray &fieldNames)
{
    return FTisk->CreatePrintTable(vyber, fieldDefs, useBeforeOpenTable, fieldNames);
}

std::unique_ptr<TAdoMD> TfFormUrSezn::GetDatasetPrintMaster(const TFieldDefsMXArray &fieldDefs,
                                                          TDotazTiskVyberZaznamu vyber, QString &name)
{
    return FTisk->PrintMaster(fieldDefs, vyber, name);
}

std::unique_ptr<TAdoMD> TfFormUrSezn::TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames)
{
    return FTisk->TabulkaTiskuNastaveni(vyber, fieldNames);
}

// --- E-mail and SMS (TSeznZpravy) -------------------------------------------

void TfFormUrSezn::VytvoritEmail() { FZpravy->VytvoritEmail(); }
void TfFormUrSezn::VytvoritSms() { FZpravy->VytvoritSms(); }
int TfFormUrSezn::GetTypSms() const { return TSeznZpravy::DefaultTypSms(); }

// --- Window events -----------------------------------------------------------

void TfFormUrSezn::showEvent(QShowEvent *e)
{
    TfFormUrSeznBase::showEvent(e);
    FPresun->AfterShow();
    ShowUpzn();
}

void TfFormUrSezn::closeEvent(QCloseEvent *e)
{
    TfFormUrSeznBase::closeEvent(e);
    // The base may refuse the close; the list then stays open and its notification stays with it.
    if (e->isAccepted()) CloseUpzn();
}

// Takes the list's two own messages first and ends them here with true. An activation is
// different: it only triggers the hint and still goes on to the base.
bool TfFormUrSezn::event(QEvent *e)
{
    if (TSeznRefresh::IsMismatchEvent(e)) {
        ShowHint(StatusBar1, QStringLiteral("Přidaný/upravený záznam neodpovídá definici filtru"), 5000);
        return true;
    }
    if (FUpzn->HandleEvent(e)) return true;
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return TfFormUrSeznBase::event(e);
}

void TfFormUrSezn::changeEvent(QEvent *e)
{
    TfFormUrSeznBase::changeEvent(e);
    // Only posts a message when a notification is due. It comes back through event(), where
    // HandleEvent shows the notification after the activation has finished.
    if (e->type() == QEvent::ActivationChange) FUpzn->ActivationChanged();
}
