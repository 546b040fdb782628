// The list's print page: which records a print takes, the copy of those
// rows, the list prints and the exports. The report itself is the printing
// layer's, reached through TUrFormsServices::TiskSeznamu.

#include "SignalGuard.h"
#include "uFormUrSeznBase_p.h"

#include "AdoMD.h"
#include "ChybaPristupu.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Exception.h"
#include "Field.h"
#include "FieldTypes.h"
#include "SeznGrid.h"
#include "UrFormsServices.h"
#include "dbUtilsMX.h"
#include "uCategoryButtonsMX.h"
#include "uCisZaznam.h"
#include "uInputPanelMX.h"
#include "uUrPripojeni.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>

// Prints and exports the rows of a list. While the print page is open as a dialog, its buttons
// only leave their action in d->FTiskovaAkce, and ShowPrintPage runs it once the dialog has
// returned. The list prints and the Excel and Word exports build a request in tiskovyPozadavek and
// hand it to the TiskSeznamu service, which gets callbacks for the choice of records and for a
// copy of the rows. Document prints and user templates have services of their own. A service that
// is not set raises an error, except for opening a file, which falls back to the desktop.
bool TfFormUrSeznBase::OtevritSoubor(const QString &fileName)
{
    if (const auto &otevrit = UrFormsServices().OtevritSoubor) return otevrit(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// This implementation has no detail rows: it returns null and leaves both field names as they
// came. The request's Detail callback passes that null on.
std::unique_ptr<TAdoMD> TfFormUrSeznBase::GetDatasetPrintDetail(const TFieldDefsMXArray &, QString &, QString &)
{
    return nullptr;
}

void TfFormUrSeznBase::wirePrintPage()
{
    // Wraps a method twice: the inner lambda binds it to this form, the outer one hands it to
    // spustitTiskovouAkci, which can then put it off until the dialog has closed.
    const auto akce = [this](void (TfFormUrSeznBase::*krok)()) {
        return [this, krok] { spustitTiskovouAkci([this, krok] { (this->*krok)(); }); };
    };
    connect(btnAktualniSeznam, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::TiskAktualniSeznam)));
    connect(btnVyberSloupcuPredTiskem, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::TiskVyberSloupcu)));
    connect(btnSchranka, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::ExportSchranka)));
    connect(btnMSExcel, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::ExportExcel)));
    connect(btnMSWord, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::ExportWord)));
    // The two menu actions skip that wrapper, because they open the page or print without it
    // instead of being pressed inside it.
    connect(mTiskSeznamu, &QAction::triggered, this, Guarded([this] { TiskSeznamuMenu(); }));
    connect(mExportSeznamu, &QAction::triggered, this,
            Guarded([this] { ShowPrintPage(gbExportSeznamu); }));
    connect(btnVyberSloupcuZDefinic, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::TiskZDefinic)));
    connect(btnUzivatelskyTisk, &QPushButton::clicked, this, Guarded(akce(&TfFormUrSeznBase::UzivatelskyTisk)));
    // Enabled by Init for a list that stores settings or templates.
    btnVyberSloupcuZDefinic->setEnabled(false);
    btnUzivatelskyTisk->setEnabled(false);
}

void TfFormUrSeznBase::spustitTiskovouAkci(const std::function<void()> &akce)
{
    // A button pressed in the print page's dialog closes it first; the action
    // runs once the dialog has given the panel back.
    if (auto *dialog = dynamic_cast<TfInputPanelMX *>(panelTisk->window()); dialog && d->FPrintPageOpen) {
        // Stored before the close, since ShowPrintPage picks it up after the dialog returns.
        d->FTiskovaAkce = akce;
        dialog->btnCloseClick();
        return;
    }
    RunGuarded(akce);
}

void TfFormUrSeznBase::ShowPrintPage(QGroupBox *group)
{
    // Starts with an empty slot, so closing the page without choosing an action runs nothing.
    d->FTiskovaAkce = nullptr;
    {
        // With a group, the others are hidden for the time of the dialog.
        QList<QGroupBox *> hidden;
        // isHidden reads the group's own flag. isVisible would also be false for a group whose
        // parent is not on screen, and such a group would be left out of the hiding.
        for (QGroupBox *g : panelTisk->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            if (group && g != group && !g->isHidden()) {
                g->setVisible(false);
                hidden << g;
            }
        d->FPrintPageOpen = true;
        // Wrapped texts would let the dialog shrink to its buttons.
        const int minimumWidth = panelTisk->minimumWidth();
        // Only ever widens: if the scaled value is 420, a minimum of 300 becomes 420 and one of
        // 600 stays.
        panelTisk->setMinimumWidth(std::max(minimumWidth, ScaleByDPI(420)));
        // Restores the page when the dialog throws as well. The guard is declared after hidden and
        // so is destroyed before it, which keeps the captured reference valid.
        const auto restore = qScopeGuard([this, &hidden, minimumWidth] {
            d->FPrintPageOpen = false;
            panelTisk->setMinimumWidth(minimumWidth);
            for (QGroupBox *g : hidden) g->setVisible(true);
        });
        panelTisk->adjustSize();
        TfInputPanelMX::InputPanelMX(panelTisk, DefaultPrintButton(), QStringLiteral("Tisk"), false);
    }
    // Stands outside the block so that the flag, the width and the groups are restored before the
    // action starts. The exchange empties the slot first, so an action that throws is not left
    // behind for later.
    if (const std::function<void()> akce = std::exchange(d->FTiskovaAkce, nullptr)) akce();
}

void TfFormUrSeznBase::TiskSeznamuMenu()
{
    // With only one of the two column prints usable it runs without the page.
    if (!btnVyberSloupcuZDefinic->isEnabled() && !btnUzivatelskyTisk->isEnabled()) {
        if (btnAktualniSeznam->isEnabled()) TiskAktualniSeznam();
        else {
            // With the other three buttons disabled, the column choice is the only print left, so
            // it has to be usable.
            MX_ASSERT(btnVyberSloupcuPredTiskem->isEnabled());
            TiskVyberSloupcu();
        }
        return;
    }
    ShowPrintPage(gbTiskSeznamu);
}

TDotazTiskVyberZaznamu TfFormUrSeznBase::ZobrazDotazTiskVyberZaznamu(bool nedotazovatNaAktualni)
{
    const bool oznacene = SelCount() > 0;
    // With nothing marked and the current record not on offer, only one answer would remain, so
    // the question is skipped.
    if (!oznacene && nedotazovatNaAktualni) return dtvzVse;
    QStringList buttons;
    QList<TDotazTiskVyberZaznamu> answers;
    if (!nedotazovatNaAktualni) {
        buttons << QStringLiteral("Aktuální záznam");
        answers << dtvzAktual;
    }
    buttons << QStringLiteral("Označené záznamy") << QStringLiteral("Vše");
    // Kept parallel to buttons, so the dialog's index selects the value: 1 means the marked
    // records when the current one is offered, 0 when it is not.
    answers << dtvzOznaceny << dtvzVse;
    quint16 enabled = 0xFFFF;
    // Clears the bit of the button for marked records. Nothing marked gets this far only with all
    // three buttons present, so the index is 1 and the mask goes from 0xFFFF to 0xFFFD.
    if (!oznacene) enabled &= ~quint16(1u << buttons.indexOf(QStringLiteral("Označené záznamy")));
    // Cancelling raises the silent abort.
    const int answer = UserDialog(QStringLiteral("Vytisknout"), QStringLiteral("Tisk seznamu"), buttons, true,
                                  MB_ICONQUESTION, {}, true, -1, true, {}, enabled);
    // An index outside the list falls back to all records.
    return answers.value(answer, dtvzVse);
}

// Builds a separate dataset with the fields of fieldDefs and copies the chosen rows into it; the
// caller owns the result. An inactive or empty list gives a copy without copied rows, not null.
std::unique_ptr<TAdoMD> TfFormUrSeznBase::KopieZaznamuProTisk(TDotazTiskVyberZaznamu vyber,
                                                             const TFieldDefsMXArray &fieldDefs)
{
    TAdoMD &zdroj = *FAdoMD;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Held at false while copying; the guard below puts the former value back, whichever way the
    // method ends.
    const bool guard = std::exchange(d->FLockSetValueVyber, false);
    const auto restoreGuard = qScopeGuard([this, guard] { d->FLockSetValueVyber = guard; });

    auto kopie = std::make_unique<TAdoMD>();
    CreateFieldDefs(fieldDefs, *kopie, false, {});
    QString select;
    BeforeOpenTable(*kopie, select);
    kopie->CreateDataSet();
    if (!zdroj.Active()) return kopie;

    const Bookmark current = zdroj.GetBookmark();
    {
        const DisableControls off(zdroj);
        // Declared after off and therefore run before it, so the list returns to its row while its
        // controls are still disabled. An empty list has no row to return to.
        const auto back = qScopeGuard([&zdroj, current] {
            if (zdroj.RecordCount() > 0) zdroj.GotoBookmark(current);
        });
        TTableDump dump;
        dump.NoLocate = nlAppend;
        dump.NazevPoleId.clear();
        // The copier's soft-delete handling would delete rows from the list.
        dump.NazevPoleDel.clear();
        dump.NazevPoleZmena.clear();
        // The current record is selected by this mode; marked records go through all rows and are
        // picked by the filter below.
        dump.DumpMode = vyber == dtvzAktual ? dmOneRecord : dmAllRecords;
        // A row counts as marked only if the _vyber field exists, is not null and is true, so a
        // list without that field yields no rows here.
        if (vyber == dtvzOznaceny)
            dump.FiltrDataSet = [](DataSet &ds) {
                const Field *f = ds.FindField(QStringLiteral("_vyber"));
                return f && !f->IsNull() && f->AsBoolean();
            };
        // The limit is exclusive: 1000 rows still copy without the progress bar, 1001 ask for it.
        if (zdroj.RecordCount() > 1000) dump.ShowProgressBar = spbButton;
        if (!zdroj.IsEmpty()) dump.Dump(zdroj, *kopie);
    }
    // Copying leaves the position wherever it ended; a reader that goes on from the current row
    // needs the start.
    kopie->First();
    return kopie;
}

// Gathers the form's state for the printing layer. No rows are copied here; that happens when the
// Kopie or TabulkaNastaveni callback is called. The callbacks capture this form, so it must
// outlive the request. The method may ask the user for a settings class, so it can also abort.
TSeznTiskPozadavek TfFormUrSeznBase::tiskovyPozadavek(TSeznTiskRezim rezim)
{
    TSeznTiskPozadavek p;
    p.Rezim = rezim;
    p.OwnerName = objectName();
    p.Caption = windowTitle();
    p.PopisDat = GetPopisDat();
    p.CisTiskClass = CisTiskClass();
    p.FieldDefsMX = FFieldDefsMX;
    // Keeps the grid's column order and takes only visible columns that have a field name and a
    // field behind it.
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        if (const GridColumn *c = DBGridEh1->Column(i); c->Visible() && !c->FieldName().isEmpty() && c->GetField())
            p.SloupceMrizky << c->FieldName();
    p.Pripojeni = Pripojeni();
    p.Grid = DBGridEh1;
    p.MaOznacene = SelCount() > 0;
    p.Dotaz = [this](bool nedotazovat) { return ZobrazDotazTiskVyberZaznamu(nedotazovat); };
    p.Kopie = [this](TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &defs) {
        return KopieZaznamuProTisk(vyber, defs);
    };
    p.TabulkaNastaveni = [this](TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames) {
        return TabulkaTiskuNastaveni(vyber, fieldNames);
    };
    p.Detail = [this](const TFieldDefsMXArray &defs, QString &masterFields, QString &detailFields) {
        return GetDatasetPrintDetail(defs, masterFields, detailFields);
    };
    // The settings class: the only one, or the user's choice among several.
    const std::vector<TTiskSeznNasTrida> tridy = TiskSeznNasTridy();
    // A single class is taken without asking; with none, Trida keeps its default.
    if (tridy.size() == 1) p.Trida = tridy.front();
    else if (tridy.size() > 1) {
        StringArray nazvy;
        for (const TTiskSeznNasTrida &t : tridy) nazvy << t.Nazev;
        int index = 0;
        // nazvy was filled in the order of tridy, so the chosen index fits both. A refusal aborts
        // before any request reaches the service.
        if (!TCategoryButtonsMX::InputBtn(index, QStringLiteral("Tisk - ") + windowTitle(), nazvy, false))
            Abort();
        p.Trida = tridy.at(static_cast<size_t>(index));
    }
    return p;
}

// Passes on the service's string: the exports take it as the name of the file to open, the list
// prints ignore it.
QString TfFormUrSeznBase::tiskniPozadavek(const TSeznTiskPozadavek &pozadavek)
{
    const auto &tisk = UrFormsServices().TiskSeznamu;
    if (!tisk) RaiseError(QStringLiteral("Tisk seznamu není v této instalaci k dispozici."));
    return tisk(pozadavek);
}

void TfFormUrSeznBase::TiskAktualniSeznam()
{
    tiskniPozadavek(tiskovyPozadavek(TSeznTiskRezim::AktualniSeznam));
}

void TfFormUrSeznBase::TiskVyberSloupcu()
{
    // This print needs a settings class, a condition that TiskAktualniSeznam does not set.
    MX_ASSERT(CisTiskClass() != nullptr);
    tiskniPozadavek(tiskovyPozadavek(TSeznTiskRezim::VyberSloupcu));
}

void TfFormUrSeznBase::TiskZDefinic()
{
    MX_ASSERT(CisTiskClass() != nullptr);
    tiskniPozadavek(tiskovyPozadavek(TSeznTiskRezim::ZDefinic));
}

// True only when rows are marked and the user picks the second button, index 1. With nothing
// marked there is no question and everything is exported.
bool TfFormUrSeznBase::dotazExportOznacene()
{
    if (SelCount() == 0) return false;
    // Cancelling raises the silent abort.
    return UserDialog(QStringLiteral("Exportovat záznamy do jiné aplikace pomocí schránky"),
                      QStringLiteral("Exportovat"), {QStringLiteral("Všechny"), QStringLiteral("Označené položky")},
                      true, MB_ICONINFORMATION) == 1;
}

void TfFormUrSeznBase::ExportSchranka()
{
    // The question is evaluated first, so cancelling it leaves the clipboard untouched and the
    // message unshown.
    DBGridEh1->CopyToClipboard(dotazExportOznacene());
    MsgBox(QStringLiteral("Nyní může otevřít aplikaci do které chcete data vložit.<br>Data v cílové aplikaci vložíte "
                          "pomocí klávesové zkratky Ctrl+V"),
           MB_ICONINFORMATION);
}

void TfFormUrSeznBase::exportDoAplikace(TSeznTiskRezim rezim, const QString &aplikace)
{
    const bool oznacene = dotazExportOznacene();
    TSeznTiskPozadavek p = tiskovyPozadavek(rezim);
    // Replaces the callback set by tiskovyPozadavek with the answer already given, so the
    // service's query does not open a second dialog.
    p.Dotaz = [oznacene](bool) { return oznacene ? dtvzOznaceny : dtvzVse; };
    const QString soubor = tiskniPozadavek(p);
    // An empty name means there is no file to open, and the export ends without an error.
    if (soubor.isEmpty()) return;
    if (!OtevritSoubor(soubor))
        RaiseError(QStringLiteral("Volaná aplikace \"%1\" není nainstalována").arg(aplikace), MB_ICONERROR);
}

void TfFormUrSeznBase::ExportExcel()
{
    exportDoAplikace(TSeznTiskRezim::Excel, QStringLiteral("Tabulkový procesor"));
}

void TfFormUrSeznBase::ExportWord()
{
    exportDoAplikace(TSeznTiskRezim::Word, QStringLiteral("Textový editor"));
}

// --- Document print --------------------------------------------------------

void TfFormUrSeznBase::TiskDokladu(int id, TTypTisk typTisk, int pravo)
{
    // Comes before the ids are collected, so the access error precedes any question to the user.
    if (pravo > 0) ChybaPristupu(pravo);
    IntegerArray ids;
    // An id of -1 means that no document was given; the marked rows or the current one are used
    // instead.
    if (id != -1) ids << id;
    else {
        bool oznacene = false;
        if (SelCount() > 0)
            // "Storno" raises the silent abort.
            oznacene = UserDialog(QStringLiteral("Tisk dokladu"), QStringLiteral("Tisk"),
                                  {QStringLiteral("Aktuální záznam"), QStringLiteral("Označené záznamy")}, true,
                                  MB_ICONQUESTION) == 1;
        if (oznacene) ids = GetSelRecList();
        else {
            // An inactive dataset, an empty one and one without an id field all give null here, so
            // they share one message with a null id.
            const Field *pole = FAdoMD->Active() && !FAdoMD->IsEmpty() ? FAdoMD->FindField(QStringLiteral("id")) : nullptr;
            if (!pole || pole->IsNull()) RaiseError(QStringLiteral("Není žádný záznam"), MB_ICONWARNING);
            ids << pole->AsInteger();
        }
    }
    const auto &tisk = UrFormsServices().TiskDokladu;
    if (!tisk) RaiseError(QStringLiteral("Tisk dokladu není v této instalaci k dispozici."));
    tisk(*this, ids, typTisk, pravo);
}

// --- User prints ---------------------------------------------------------

namespace {
const auto &uzivatelskyTiskSluzba()
{
    return UrFormsServices().UzivatelskyTisk;
}
void nedostupnyTisk()
{
    RaiseError(QStringLiteral("Tisk seznamu není v této instalaci k dispozici."));
}
} // namespace

void TfFormUrSeznBase::UzivatelskyTisk()
{
    const TCisZaznamClass *sablony = CisPrintSeznClass();
    MX_ASSERT(sablony != nullptr);
    const auto &otevrit = UrFormsServices().UzivatelskeSablony;
    if (!otevrit) nedostupnyTisk();
    otevrit(*this, *sablony, d->FIdCisPrint);
}

void TfFormUrSeznBase::UzivatelskyTiskMenu(int idCis)
{
    const TCisZaznamClass *sablony = CisPrintSeznClass();
    MX_ASSERT(sablony != nullptr);
    const auto radek = UrOpenQuery(sablony->PrefDb(sablony->DefaultPripojeni()),
                                   QStringLiteral("select * from cis where id=%1 ").arg(idCis));
    // A menu entry can outlive its template: if the row has been deleted since the menu was built,
    // the count is 0 and the print stops here.
    MX_ASSERT_MSG(radek->RecordCount() == 1, QStringLiteral("Cis id=%1: %2 rows").arg(idCis).arg(radek->RecordCount()));
    Field *data = radek->FindField(QStringLiteral("data"));
    // The template may be stored as text or as binary data; any other field type is refused before
    // the service sees it.
    MX_ASSERT_MSG(data && (IsMemoFieldType(data->DataType()) || IsBinaryFieldType(data->DataType())), QStringLiteral("Cis id=%1: no template field").arg(idCis));
    if (!uzivatelskyTiskSluzba()) nedostupnyTisk();
    uzivatelskyTiskSluzba()(*this, *data);
}

// Rebuilds the template entries of the print menu: the old ones are removed by their name prefix,
// then the templates that ask for a place in the menu are added in the order of Kod.
void TfFormUrSeznBase::RefreshMenuItemTiskUziv()
{
    QMenu *menu = mTisk->menu();
    bool zmena = false;
    // actions() returns a list of its own, so removing entries from the menu does not disturb the
    // loop.
    for (QAction *a : menu->actions())
        if (a->objectName().startsWith(QLatin1String("MenuItemUzivTisk"))) {
            menu->removeAction(a);
            // Deletion waits for the event loop, so an entry whose own signal is still being
            // handled is not destroyed under it.
            a->deleteLater();
            zmena = true;
        }
    // Also covers the early return below: when the old entries are gone and there is no template
    // class, the menu is still refreshed.
    const auto obnovit = qScopeGuard([this, &zmena] {
        if (zmena) RefreshMenu();
    });
    const TCisZaznamClass *sablony = CisPrintSeznClass();
    if (!sablony) return;
    const auto radky = UrOpenQuery(sablony->PrefDb(sablony->DefaultPripojeni()),
                                   QStringLiteral("select data1, nazev, id from cis where TypAg=%1 order by Kod")
                                       .arg(sablony->GetTyp()));
    bool oddelovac = false;
    for (radky->First(); !radky->Eof(); radky->Next()) {
        bool vMenu = false;
        try {
            // Letter case in the name is ignored and the last match wins; a template without this
            // setting stays out of the menu.
            for (const TNVV &nvv : sablony->DataToNVV(radky->FieldByName(QStringLiteral("data1"))->AsString()))
                if (nvv.Name.compare(QLatin1String("_ZobrazitVMenu"), Qt::CaseInsensitive) == 0)
                    vMenu = !nvv.Value.isClear() && nvv.Value.toBool();
        } catch (const Exception &) {
            // A damaged setting leaves the template out of the menu; the template list still offers it.
        }
        if (!vMenu) continue;
        if (!oddelovac) {
            // Added only before the first entry, so no stray separator appears without templates.
            // Its name carries the prefix, so the next rebuild removes it too.
            menu->addSeparator()->setObjectName(QStringLiteral("MenuItemUzivTisk"));
            oddelovac = zmena = true;
        }
        // Copied by value into the handler, because the query has moved on and is gone by the time
        // the entry is clicked.
        const int id = radky->FieldByName(QStringLiteral("id"))->AsInteger();
        QAction *item = menu->addAction(radky->FieldByName(QStringLiteral("nazev"))->AsString());
        // Template 12 becomes MenuItemUzivTisk12, which the prefix test at the top of this method
        // recognises.
        item->setObjectName(QStringLiteral("MenuItemUzivTisk%1").arg(id));
        item->setData(id);
        connect(item, &QAction::triggered, this, Guarded([this, id] { UzivatelskyTiskMenu(id); }));
    }
}

// Ignores the requested field names and copies all the fields in FFieldDefsMX.
std::unique_ptr<TAdoMD> TfFormUrSeznBase::TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &)
{
    return KopieZaznamuProTisk(vyber, FFieldDefsMX);
}

// Unlike TabulkaTiskuNastaveni, copies the fields the caller passes in, and also sets the name of
// the resulting table.
std::unique_ptr<TAdoMD> TfFormUrSeznBase::GetDatasetPrintMaster(const TFieldDefsMXArray &fieldDefs,
                                                              TDotazTiskVyberZaznamu vyber, QString &name)
{
    name = QStringLiteral("Master");
    return KopieZaznamuProTisk(vyber, fieldDefs);
}
