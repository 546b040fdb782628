/*
 * Runs a settings window whose changes are kept in six storage scopes, each with a modified flag,
 * a parameter table and a data module that stores it. Data modules raise a flag through
 * MarkNasModified, the flags enable the save button and decide whether closing asks a question,
 * and Save writes the flagged scopes inside database transactions. The flags are lowered only
 * after every commit, so a failed save can be repeated. Construction has two steps: the
 * constructor builds the frame and Init, called once the descendant has added its pages, connects
 * them to the help bar. The help texts come from one XML document shared by all settings windows
 * of the process.
 */
#include "uNasUr.h"

#include "ScopeGuard.h"
#include "SignalGuard.h"
#include "UrFormsServices.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uCisZaznam.h"
#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "JclSimpleXMLMX.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "SysUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uInputLinkLabel.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uUrDialogServices.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kVychoziPopis =
    QStringLiteral("<color=8421504><b>Nápovědní lišta</b><br>(zde se zobrazí nápověda dle pohybu ve formuláři)</color>");

QPointer<TfNasUr> &openSettings()
{
    // A QPointer turns null by itself when the form is destroyed, so data modules never mark
    // through a dangling pointer. It holds one form only: the one constructed last.
    static QPointer<TfNasUr> form;
    return form;
}

std::unique_ptr<TJclSimpleXMLMX> &helpXml()
{
    static std::unique_ptr<TJclSimpleXMLMX> xml;
    return xml;
}

// Accepts null, so callers may pass the table of a data module that is not there.
bool editing(const DataSet *ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

DataSet *tableOf(const DataSource *s)
{
    return s ? s->GetDataSet() : nullptr;
}

} // namespace

// One storage scope: its flag, its table and the module that stores it.
struct TfNasUr::Scope {
    // Points into the form that built the list, so a Scope must not outlive that form. Writing
    // through it skips the setters, and the save button then has to be refreshed separately.
    bool *flag;
    // May be null when the module has no such table; the loops over the scopes test for it.
    DataSet *table;
    TTabZaklad *module;
    TUrNasSkupina skupina;
};

// Builds the frame with an empty PageList1. Nothing here may depend on the pages, because a
// descendant adds them only after this constructor has finished; such work belongs in Init.
TfNasUr::TfNasUr(QWidget *parent, int tabNas) : TFormMX(parent), FTabNas(tabNas)
{
    setObjectName(QStringLiteral("fNasUr"));
    setWindowTitle(QStringLiteral("Nastavení"));
    auto *layout = new QVBoxLayout(this);
    PageList1 = new QTabWidget(this);
    PageList1->setObjectName(QStringLiteral("PageList1"));
    layout->addWidget(PageList1, 1);

    panelKratkyPopis = new QWidget(this);
    panelKratkyPopis->setObjectName(QStringLiteral("panelKratkyPopis"));
    panelKratkyPopis->setFixedHeight(90);
    auto *hl = new QHBoxLayout(panelKratkyPopis);
    hl->setContentsMargins(0, 0, 0, 0);
    auto *gb = new QGroupBox(panelKratkyPopis);
    auto *gl = new QHBoxLayout(gb);
    LinkLabelPopis = new QLabel(gb);
    LinkLabelPopis->setObjectName(QStringLiteral("LinkLabelPopis"));
    LinkLabelPopis->setWordWrap(true);
    LinkLabelPopis->setTextFormat(Qt::RichText);
    gl->addWidget(LinkLabelPopis, 1);
    hl->addWidget(gb);
    layout->addWidget(panelKratkyPopis);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bl = new QHBoxLayout(Panel1);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Uložit"), Panel1);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Zavřít"), Panel1);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bl->addWidget(btnSave);
    bl->addWidget(btnClose);
    layout->addWidget(Panel1);
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(btnClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));
    resize(640, 520);

    // FormCreate.
    SetModifiedLocal(false);
    SetModifiedProg(false);
    SetModifiedUser(false);
    SetModifiedUserSpol(false);
    SetModifiedComputer(false);
    SetModifiedApl(false);
    // Remembers the list font as it was on opening, so that ApplyUserSeznSettings can tell a real
    // change from an untouched value. With no active table the defaults stay: size 8 and an empty
    // font name.
    if (const TTabSpolUr *spol = TabSpolUr(); spol && spol->mdParSys_User && spol->mdParSys_User->Active()) {
        const Field *size = spol->mdParSys_User->FindField(QStringLiteral("VelikostFontGridSezn"));
        FVelikostFontGridSezn = size ? size->AsInteger() : 8;
        const Field *name = spol->mdParSys_User->FindField(QStringLiteral("FontNameGridSezn"));
        FFontNameGridSezn = name ? name->AsString() : QString();
    }
    openSettings() = this;
}

TfNasUr::~TfNasUr()
{
    // The comparison keeps an older form from clearing the pointer of a newer one. Clearing it
    // here also hides this form from OpenSettings while the base destructors are still running.
    if (openSettings() == this) openSettings() = nullptr;
}

TfNasUr *TfNasUr::OpenSettings()
{
    return openSettings();
}

void TfNasUr::MarkNasModified(TUrNasSkupina skupina)
{
    // With no settings window open the call does nothing. This path only raises flags; Save lowers
    // them.
    if (TfNasUr *f = OpenSettings()) f->SetModified(skupina, true);
}

// Must run once, after the descendant's constructor: the pages have to exist to be found, and a
// second run would append the page caption to the title again.
void TfNasUr::Init()
{
    const bool bar = ShowKratkyPopis();
    if (!bar) {
        // Takes the hidden bar's height off the window, so the pages keep their size. At the
        // constructor's height of 520 and a bar of 90, the window becomes 430 high.
        const int h = panelKratkyPopis->height();
        panelKratkyPopis->hide();
        resize(width(), height() - h);
    } else {
        LinkLabelPopis->setText(kVychoziPopis);
        HelpXml();
        // The controls of the pages report the mouse to the help bar.
        for (QWidget *w : PageList1->findChildren<QWidget *>()) {
            // Without tracking Qt reports mouse moves only while a button is held, and the help
            // would not follow the pointer. Controls created after Init get neither tracking nor
            // the filter.
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
    // A page number out of range is ignored and the current page stays selected.
    if (FTabNas >= 0 && FTabNas < PageList1->count()) PageList1->setCurrentIndex(FTabNas);
    if (QWidget *page = PageList1->currentWidget()) {
        const QString pageCaption = PageList1->tabText(PageList1->currentIndex());
        setWindowTitle(windowTitle().isEmpty() ? pageCaption : windowTitle() + QStringLiteral(" - ") + pageCaption);
        (void)page;
    }
    FLockEvent = false;
}

// ---- flags -----------------------------------------------------------------------------

void TfNasUr::refreshSaveButton()
{
    // Uses btnSave, so the setters may be called only after the constructor has created the
    // button. GetModified is virtual: calls made during construction reach this class's version,
    // later ones reach a descendant's override.
    btnSave->setEnabled(GetModified());
}

void TfNasUr::SetModifiedUser(bool value) { FModifiedUser = value; refreshSaveButton(); }
void TfNasUr::SetModifiedUserSpol(bool value) { FModifiedUserSpol = value; refreshSaveButton(); }
void TfNasUr::SetModifiedComputer(bool value) { FModifiedComputer = value; refreshSaveButton(); }
void TfNasUr::SetModifiedLocal(bool value) { FModifiedLocal = value; refreshSaveButton(); }
void TfNasUr::SetModifiedProg(bool value) { FModifiedProg = value; refreshSaveButton(); }
void TfNasUr::SetModifiedApl(bool value) { FModifiedApl = value; refreshSaveButton(); }

void TfNasUr::SetModified(TUrNasSkupina skupina, bool value)
{
    switch (skupina) {
    case TUrNasSkupina::User: SetModifiedUser(value); break;
    case TUrNasSkupina::UserSpol: SetModifiedUserSpol(value); break;
    case TUrNasSkupina::Computer: SetModifiedComputer(value); break;
    case TUrNasSkupina::Local: SetModifiedLocal(value); break;
    case TUrNasSkupina::Prog: SetModifiedProg(value); break;
    case TUrNasSkupina::Apl: SetModifiedApl(value); break;
    }
}

bool TfNasUr::GetModified() const
{
    return FModifiedUser || FModifiedUserSpol || FModifiedComputer || FModifiedLocal || FModifiedProg || FModifiedApl;
}

std::vector<TfNasUr::Scope> TfNasUr::scopes() const
{
    // The list is built anew on each call, so it follows the modules present at that moment. With
    // only the shared module there are three entries, UserSpol, Computer and Apl; with only the
    // other one they are User, Local and Prog. The order here is also the order of posting.
    std::vector<Scope> out;
    // The method is const, but Save and its helpers need writable pointers to the flags.
    auto *self = const_cast<TfNasUr *>(this);
    TTabUr *tab = TabUr();
    TTabSpolUr *spol = TabSpolUr();
    if (tab) out.push_back({&self->FModifiedUser, tableOf(tab->DSmdParSys_User), tab, TUrNasSkupina::User});
    if (spol) {
        out.push_back({&self->FModifiedUserSpol, spol->mdParSys_User, spol, TUrNasSkupina::UserSpol});
        out.push_back({&self->FModifiedComputer, spol->mdParSys_Comp, spol, TUrNasSkupina::Computer});
    }
    if (tab) {
        out.push_back({&self->FModifiedLocal, tableOf(tab->DSmdParSys_Lokal), tab, TUrNasSkupina::Local});
        out.push_back({&self->FModifiedProg, tableOf(tab->DSmdParSys_Prog), tab, TUrNasSkupina::Prog});
    }
    if (spol) out.push_back({&self->FModifiedApl, spol->mdParSys_Apl, spol, TUrNasSkupina::Apl});
    return out;
}

// ---- saving ------------------------------------------------------------------------------

void TfNasUr::CheckNotReadOnly()
{
    // Without a data module there is no connection to test and the check passes. Raising here
    // stops Save before any value has been written.
    if (const TTabUr *tab = TabUr(); tab && tab->GetPripojeni().ReadOnly)
        RaiseError(QStringLiteral("Nelze měnit údaje, protože máte evidenci otevřenou jen pro čtení."));
}

void TfNasUr::PostModified()
{
    for (const Scope &s : scopes()) {
        if (!*s.flag || !s.table) continue;
        // The hooks run before the state of the table is tested, so a table that a hook switches
        // to editing is still posted below.
        if (s.skupina == TUrNasSkupina::Prog) BeforePostProg();
        if (s.skupina == TUrNasSkupina::Apl) BeforePostApl();
        if (editing(s.table)) s.table->Post();
        // A scope posted by an earlier attempt whose save failed is stored again.
        else s.module->UlozParSysTable(*s.table);
    }
}

// The order matters: pending control values go into the tables first, then the list settings are
// applied from them, and only then do the transactions begin. Any failure inside the guarded block
// leaves the flags set, and the exception goes on to the caller.
void TfNasUr::Save()
{
    CheckNotReadOnly();
    // A value typed into a control that still has the focus is part of what
    // is saved: the controls write their pending values before any check.
    for (const Scope &s : scopes())
        if (s.table && editing(s.table)) s.table->UpdateRecord();
    // Has to follow UpdateRecord, because it reads the new font and colour from the table fields.
    ApplyUserSeznSettings();
    TTabUr *tab = TabUr();
    TTabSpolUr *spol = TabSpolUr();
    std::vector<TAdoConnectionMX *> connections;
    if (tab) {
        // Each connection is entered once, since the local or the shared database may be the same
        // object as one already in the list, and a second BeginTrans on it would not be a separate
        // transaction.
        connections.push_back(&tab->dbServer);
        if (tab->GetPripojeni().dbLocal && tab->GetPripojeni().dbLocal != &tab->dbServer &&
            tab->GetPripojeni().dbLocal->Connected())
            connections.push_back(tab->GetPripojeni().dbLocal);
    }
    if (spol && std::find(connections.begin(), connections.end(), &spol->dbServer) == connections.end())
        connections.push_back(&spol->dbServer);
    // Holds only the connections whose BeginTrans succeeded, so when the second of three fails to
    // begin, just the first is rolled back.
    std::vector<TAdoConnectionMX *> begun;
    {
        // Also covers a commit that fails after another has gone through: the InTransaction test
        // skips connections whose transaction has already ended. The rows are reloaded after the
        // rollback, as an earlier read would still see the values being withdrawn.
        const auto rollback = OnScopeFailure([this, &begun] {
            for (auto it = begun.rbegin(); it != begun.rend(); ++it)
                if ((*it)->InTransaction()) (*it)->RollbackTrans();
            reloadStoredRows();
        });
        for (TAdoConnectionMX *c : connections) {
            if (!c->Connected()) continue;
            c->BeginTrans(QStringLiteral("TfNasUr.Save"));
            begun.push_back(c);
        }
        PostModified();
        // The local database first, then the product database, the shared one last.
        for (auto it = begun.rbegin(); it != begun.rend(); ++it) {
            (*it)->CommitTrans();
        }
        begun.clear();
    }
    // Reached only when all commits succeeded. The flags are written directly, hence the explicit
    // refresh of the button.
    for (const Scope &s : scopes()) *s.flag = false;
    refreshSaveButton();
    // Runs after the commits and outside the guard, so an override that raises no longer rolls
    // anything back.
    AfterSave();
}

// After a rollback the code-list rows the scopes were stored into hold values
// the database no longer has: they are read again, so that the next save
// finds its changes. The scopes' own tables keep what the user entered.
void TfNasUr::reloadStoredRows()
{
    for (const Scope &s : scopes()) {
        // Relies on the flags still being set after a failed save; they tell which scopes may have
        // been stored.
        if (!*s.flag || !s.table) continue;
        // Each scope has its own handler, so one unreadable row does not stop the others and its
        // error does not replace the failure that started the rollback.
        try {
            const TParSysResult klic = s.module->GetParSysKlic(*s.table);
            auto *cis = klic.ZaznamClass ? dynamic_cast<TAdoMD *>(klic.ZaznamClass->GetMemoryTable()) : nullptr;
            if (!cis || !cis->Active()) continue;
            // Only the one affected row is read again. The type is the remainder of the table's
            // Tag: a Tag of 2015 would give TypAg = 15.
            cis->RefreshRecord(Format("(TypAg = %d) AND (Kod = %s)", {cis->Tag() % 1000, QuotedStr(klic.Kod)}));
        } catch (const Exception &e) {
            WriteLog(lsWarning, QStringLiteral("Nastavení: řádek se nepodařilo znovu načíst: ") + e.message());
        }
    }
}

void TfNasUr::btnSaveClick()
{
    // An abort ends the save silently and the window stays open; other failures are logged and
    // shown. In both cases the flags remain set, so the button can be used again.
    try {
        Save();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        WriteLog(lsError, QStringLiteral("Nastavení se nepodařilo uložit: ") + e.message());
        MsgBox(QStringLiteral("Nastavení se nepodařilo uložit, změny zůstávají neuložené.\r\n") + e.message(),
               MB_ICONWARNING);
        return;
    }
    // Save has lowered the flags, so closing does not normally ask about the same changes again.
    if (!IsAdminParam()) close();
}

void TfNasUr::btnCloseClick()
{
    close();
}

void TfNasUr::ApplyUserSeznSettings()
{
    // Does nothing unless the shared user scope is flagged, so an unrelated save does not touch
    // the open lists.
    if (!FModifiedUserSpol) return;
    const TTabSpolUr *spol = TabSpolUr();
    if (!spol || !spol->mdParSys_User) return;
    if (const Field *c = spol->mdParSys_User->FindField(QStringLiteral("ColorNeaktivniText"));
        c && c->AsString() != GetColorNeaktivniText())
        FColorNeaktivniText = c->AsString();
    const Field *size = spol->mdParSys_User->FindField(QStringLiteral("VelikostFontGridSezn"));
    const Field *name = spol->mdParSys_User->FindField(QStringLiteral("FontNameGridSezn"));
    // A missing field falls back to the remembered value and so counts as unchanged. Going from
    // size 8 to 10 refreshes the lists once; the next save compares with 10 and leaves them alone.
    const int newSize = size ? size->AsInteger() : FVelikostFontGridSezn;
    const QString newName = name ? name->AsString() : FFontNameGridSezn;
    if (newSize != FVelikostFontGridSezn || newName != FFontNameGridSezn) {
        if (TfFormUrSeznList *lists = FormUrSeznList()) lists->RefreshFontSize(newSize, newName);
        FVelikostFontGridSezn = newSize;
        FFontNameGridSezn = newName;
    }
}

void TfNasUr::discardAll()
{
    // Cancels only tables in edit or insert state; a null table is skipped by the same test.
    for (const Scope &s : scopes())
        if (editing(s.table)) s.table->Cancel();
}

void TfNasUr::closeEvent(QCloseEvent *e)
{
    const TTabUr *tab = TabUr();
    const TTabSpolUr *spol = TabSpolUr();
    // A table left in edit state counts as a change even when nobody raised its flag. This is done
    // for the two user scopes only, and it must come before GetModified is asked.
    if (tab && editing(tableOf(tab->DSmdParSys_User))) FModifiedUser = true;
    if (spol && editing(spol->mdParSys_User)) FModifiedUserSpol = true;
    if (GetModified()) {
        const int answer = MsgBox(QStringLiteral("Uložit provedené změny ?"), MB_YESNOCANCEL | MB_ICONQUESTION);
        // A result of 0, meaning no answer, is treated as cancel, so the window stays open and
        // nothing is lost.
        if (answer == IDCANCEL || answer == 0) {
            e->ignore();
            return;
        }
        if (answer == IDYES) {
            try {
                // When saving fails the event is ignored, which keeps the window and the entered
                // values for another attempt.
                Save();
            } catch (const Exception &ex) {
                MsgBox(QStringLiteral("Nastavení se nepodařilo uložit, změny zůstávají neuložené.\r\n") + ex.message(),
                       MB_ICONWARNING);
                e->ignore();
                return;
            }
        } else {
            discardAll();
        }
    }
    // Reached only when the window is really going to close. A registered ReopenLists service
    // takes precedence; without one the open lists are just closed.
    if (FZnovuOtevritSeznamy) {
        if (const auto &reopen = UrFormsServices().ReopenLists) reopen();
        else if (TfFormUrSeznList *lists = FormUrSeznList()) lists->CloseAll();
    }
    TFormMX::closeEvent(e);
}

// ---- help bar ------------------------------------------------------------------------------

QString TfNasUr::HelpFileName()
{
    const QString dir = ProgramFolder::exists() ? ProgramFolder::instance().path(ProgramFolder::Sub::Help) : QString();
    // The application code is part of the name, so applications with different codes keep separate
    // help files: a code of ABC gives PopisNasABC.xml.
    return dir + QStringLiteral("/PopisNas") + AplKod(aplPelvar) + QStringLiteral(".xml");
}

TJclSimpleXMLMX &TfNasUr::HelpXml()
{
    // The file is read on the first call only. A missing or damaged file still yields a document,
    // so callers need no null check, and loading is not tried again until ResetHelpXml.
    auto &xml = helpXml();
    if (!xml) {
        xml = CreateSimpleXML();
        xml->Prolog().Encoding = QStringLiteral("windows-1250");
        xml->Prolog().Standalone = true;
        const QString file = HelpFileName();
        if (QFile::exists(file)) {
            try {
                xml->LoadFromFile(file);
            } catch (const Exception &e) {
                WriteLog(lsWarning, QStringLiteral("Nápověda nastavení je poškozená: ") + file + QStringLiteral(" ") + e.message());
            }
        }
    }
    return *xml;
}

void TfNasUr::ResetHelpXml()
{
    // References obtained earlier from HelpXml become invalid here; the next call creates a new
    // document and reads the file again.
    helpXml().reset();
}

QString TfNasUr::controlKey(const QWidget *control) const
{
    // Reading and writing both take the key from here, so renaming a control detaches it from its
    // stored text.
    return control->objectName();
}

QString TfNasUr::KratkyPopis(const QWidget *control) const
{
    const TJclSimpleXMLMX &xml = const_cast<TfNasUr *>(this)->HelpXml();
    const SimpleXmlElem *cls = xml.Root().Items().ItemNamed(objectName());
    if (!cls) return {};
    // Climbs from the control towards the form and stops before the form itself; unnamed widgets
    // are passed over. The first element found decides, even if its text is empty. A null control
    // gives an empty result.
    for (const QWidget *c = control; c && c != this; c = c->parentWidget()) {
        if (c->objectName().isEmpty()) continue;
        if (const SimpleXmlElem *e = cls->Items().ItemNamed(controlKey(c))) return e->Value;
    }
    return {};
}

void TfNasUr::UlozKratkyPopis(const QWidget *control, const QString &text)
{
    TJclSimpleXMLMX &xml = HelpXml();
    xml.Root().Name = QStringLiteral("root");
    SimpleXmlElem *cls = xml.Root().Items().ItemNamed(objectName());
    if (!cls) cls = &xml.Root().Items().Add(objectName());
    // The text is stored under the control's own name even if the one shown came from a parent, so
    // an edit gives the control its own text and leaves the parent's alone.
    const QString key = controlKey(control);
    SimpleXmlElem *e = cls->Items().ItemNamed(key);
    if (!e) e = &cls->Items().Add(key);
    e->Value = text;
    // Old attributes are removed first, so rewriting a text does not add OwnerForm and
    // OwnerFormName a second time.
    e->Properties().Clear();
    const bool ownForm = control->window() == this;
    e->Properties().Add(QStringLiteral("OwnerForm"), ownForm ? QStringLiteral("0") : QStringLiteral("-1"));
    e->Properties().Add(QStringLiteral("OwnerFormName"), ownForm ? QString() : control->window()->objectName());
    // The whole document is written after each edit, so there is no separate saving step when the
    // window closes.
    xml.SaveToFile(HelpFileName());
}

void TfNasUr::ZobrazKratkyPopis(const QWidget *control)
{
    const QString text = control ? KratkyPopis(control) : QString();
    LinkLabelPopis->setText(text.isEmpty() ? kVychoziPopis : text);
}

bool TfNasUr::eventFilter(QObject *watched, QEvent *event)
{
    if (!ShowKratkyPopis() || panelKratkyPopis->isHidden())
        return TFormMX::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Acts only when the pointer enters another control on the pages; moves within the same
        // control would otherwise look up the same text again and again.
        if (w && w->window() == this && w != FControlMouseFocus && PageList1->isAncestorOf(w)) {
            if (FControlMouseFocus) {
                QFont f = FControlMouseFocus->font();
                f.setUnderline(false);
                FControlMouseFocus->setFont(f);
                FControlMouseFocus = nullptr;
            }
            // The underline marks a control whose help can be edited by a click. Ctrl is tested
            // only on entry, so pressing it later over the same control does not add the
            // underline.
            if (IsCtrlDown()) {
                QFont f = w->font();
                f.setUnderline(true);
                w->setFont(f);
            }
            FControlMouseFocus = w;
            ZobrazKratkyPopis(w);
        }
    } else if (event->type() == QEvent::MouseButtonPress && IsCtrlDown() && FControlMouseFocus &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Edits the text of the control last entered by the mouse, which need not be the object
        // that received the click. Open changes the text in place, and it is stored only when the
        // dialog is confirmed.
        QString text = KratkyPopis(FControlMouseFocus);
        if (TfInputLinkLabel::Open(text)) {
            LinkLabelPopis->setText(text);
            UlozKratkyPopis(FControlMouseFocus, text);
        }
        // The click is consumed even after a cancelled dialog, so Ctrl+click never changes the
        // setting itself.
        return true;
    }
    return TFormMX::eventFilter(watched, event);
}
