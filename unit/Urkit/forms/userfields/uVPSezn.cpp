/*
 * Shows the user field definitions in a tree under their record classes, lets the user change
 * them, and on acceptance writes them to the settings row in Cis and brings the stored values into
 * line. OpenVPSezn drives it: it loads FVPClass from the global list, fills the tree, runs the
 * dialog and calls DataSave. Tree nodes carry raw pointers to the definitions that FVPClass owns,
 * so a deletion only marks the definition. DataSave needs the global list in its old state to find
 * changed types and deleted fields, and replaces it only after the commit.
 */
#include "uVPSezn.h"
#include "FormPieces.h"

#include "ScopeGuard.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uCisZaznam.h"
#include "uTabUr.h"
#include "uUrClassList.h"
#include "uVPClass.h"
#include "uVPEdit.h"
#include "uZaznamDelete.h"
#include "uZaznamLog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Class nodes fill only this role and definition nodes only the next one, which is how NodeZaznam
// tells the two kinds apart.
constexpr int ClassRole = Qt::UserRole + 10;   // const TZaznamClass *
constexpr int ZaznamRole = Qt::UserRole + 11;  // TVPZaznam *
const QString NastaveniKod = QStringLiteral("VolnePozice");

// Two identities match only when all three parts agree; a match on TypTab alone would mix up the
// fields of classes that share a table number.
bool sameTable(const TTypTabAg &a, const TTypTabAg &b)
{
    return a.Apl == b.Apl && a.TypTab == b.TypTab && a.TypAg == b.TypAg;
}

// An identity with all three parts empty switches the dialog to showing every class, see
// NaplnStrom.
bool isEmptyIdentity(const TTypTabAg &t)
{
    return t.Apl == aplNull && t.TypTab == 0 && t.TypAg == 0;
}

// The settings code list's kind; 0 without a data module.
int typAgNastaveni()
{
    const TTabUr *tab = TabUr();
    const TCisZaznamClass *cls = tab ? tab->CisNasClass() : nullptr;
    if (!cls) return 0;
    try {
        return cls->GetTypAg();
    } catch (const Exception &) {
        // A failing lookup is treated like a missing data module, so the settings row can still be
        // created, with TypAg 0.
        return 0;
    }
}

// The empty value of a user field's kind as SQL.
QString emptySql(TTypVP typ, TTypDB typDB)
{
    switch (typ) {
    case vpString:
    case vpCis:
        return QStringLiteral("''");
    case vpDate:
        return QStringLiteral("null");
    case vpBool:
        // The text for false depends on the database type, so the kind of server has to be passed
        // in.
        return QString::number(BoolToSQL(false, typDB));
    default:
        return QStringLiteral("0");
    }
}

// The counterpart of emptySql for values set through a data set field. Both have to give the same
// empty value per kind, because convertChangedTypes empties a column with this one and
// clearDeleted with the other.
Variant emptyValue(TTypVP typ)
{
    switch (typ) {
    case vpString:
    case vpCis:
        return Variant(QString());
    case vpDate:
        return Variant::null();
    case vpBool:
        return Variant(false);
    default:
        return Variant(0);
    }
}
} // namespace

TApl TVPClassObjectClass::GetApl() const
{
    const TTabUr *tab = TabUr();
    // Without a data module there is nothing to ask, so a fixed application is reported.
    return tab ? tab->GetApl() : aplPelvar;
}

int TVPClassObjectClass::GetTypTab() const
{
    return TVPClass::GetTypTab();
}

TfVPSezn::TfVPSezn(QWidget *parent) : TFormMX(parent), FVPClass(std::make_unique<TVPClass>())
{
    setObjectName(QStringLiteral("fVPSezn"));
    setWindowTitle(QStringLiteral("Volné údaje"));
    resize(460, 420);
    auto *layout = new QHBoxLayout(this);
    jvStrom = new QTreeWidget(this);
    jvStrom->setObjectName(QStringLiteral("jvStrom"));
    jvStrom->setColumnCount(2);
    jvStrom->setHeaderHidden(true);
    jvStrom->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(jvStrom, 1);
    auto *side = new QVBoxLayout;
    btnPridat = AddRowButton(side, this, QStringLiteral("Přidat"), QStringLiteral("btnPridat"));
    btnSmazat = AddRowButton(side, this, QStringLiteral("Smazat"), QStringLiteral("btnSmazat"));
    btnOpravit = AddRowButton(side, this, QStringLiteral("Opravit"), QStringLiteral("btnOpravit"));
    auto *arrows = new QHBoxLayout;
    btnNahoru = new QToolButton(this);
    btnNahoru->setObjectName(QStringLiteral("btnNahoru"));
    btnNahoru->setArrowType(Qt::UpArrow);
    btnDolu = new QToolButton(this);
    btnDolu->setObjectName(QStringLiteral("btnDolu"));
    btnDolu->setArrowType(Qt::DownArrow);
    arrows->addWidget(btnNahoru);
    arrows->addWidget(btnDolu);
    side->addLayout(arrows);
    // The buttons stand in a column: not the OK/Zrušit row, but OK is the
    // default button all the same (it opens disabled, until a change).
    side->addStretch();
    btnOK = AddRowButton(side, this, QStringLiteral("OK"), QStringLiteral("BtnOK"));
    btnOK->setDefault(true);
    btnZavrit = AddRowButton(side, this, QStringLiteral("Zrušit"), QStringLiteral("BtnZrusit"));
    layout->addLayout(side);
    // OK stays disabled until setChanged runs, so an untouched dialog can only be closed by
    // cancelling and DataSave is not reached for nothing.
    btnOK->setEnabled(false);

    connect(btnPridat, &QPushButton::clicked, this, Guarded([this] { btnPridatClick(); }));
    connect(btnOpravit, &QPushButton::clicked, this, Guarded([this] { btnOpravitClick(); }));
    connect(btnSmazat, &QPushButton::clicked, this, Guarded([this] { btnSmazatClick(); }));
    connect(btnNahoru, &QToolButton::clicked, this, Guarded([this] { Posun(true); }));
    connect(btnDolu, &QToolButton::clicked, this, Guarded([this] { Posun(false); }));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    connect(jvStrom, &QTreeWidget::itemDoubleClicked, this, Guarded([this](QTreeWidgetItem *node) {
        // A double click on a class node does nothing here, because btnOpravitClick would raise an
        // error for it.
        if (NodeZaznam(node)) RunGuarded([this] { btnOpravitClick(); });
    }));
    connect(jvStrom, &QTreeWidget::currentItemChanged, this, Guarded([this] { updateButtons(); }));
}

// Defined here because the header only forward declares TVPClass, and unique_ptr needs the
// complete type to destroy FVPClass.
TfVPSezn::~TfVPSezn() = default;

TVPZaznam *TfVPSezn::NodeZaznam(QTreeWidgetItem *node) const
{
    // The pointer is read back as void *, the same type addDefinitionNode stored. With another
    // pointer type QVariant would give null and the node would pass for a class node. A class node
    // has no such data and gives null as well.
    return node ? static_cast<TVPZaznam *>(node->data(0, ZaznamRole).value<void *>()) : nullptr;
}

const TZaznamClass *TfVPSezn::nodeClass(QTreeWidgetItem *node) const
{
    // A definition node does not hold its class, so the question goes to its parent, which is the
    // class node it was added under.
    if (node && NodeZaznam(node)) node = node->parent();
    return node ? static_cast<const TZaznamClass *>(node->data(0, ClassRole).value<const void *>()) : nullptr;
}

// Searches the tree breadth first. Definition nodes are skipped, since nodeClass would answer for
// them with the class of their parent. Gives null when no class node has the identity.
QTreeWidgetItem *TfVPSezn::ClassNode(const TTypTabAg &typTabAg) const
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < jvStrom->topLevelItemCount(); ++i) pending << jvStrom->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *n = pending.takeFirst();
        if (NodeZaznam(n)) continue;
        if (const TZaznamClass *cls = nodeClass(n); cls && sameTable(cls->GetTypTabAg(), typTabAg)) return n;
        for (int i = 0; i < n->childCount(); ++i) pending << n->child(i);
    }
    return nullptr;
}

void TfVPSezn::refreshNode(QTreeWidgetItem *node)
{
    const TVPZaznam *vp = NodeZaznam(node);
    node->setText(0, vp->Nazev());
    // The kind's number is used directly as an index, so TypVPNazev has to keep the order of the
    // TTypVP values.
    node->setText(1, QStringLiteral("(") + TypVPNazev[size_t(vp->TypVP())] + QStringLiteral(")"));
}

QTreeWidgetItem *TfVPSezn::addDefinitionNode(QTreeWidgetItem *classNode, TVPZaznam &vp, int before)
{
    auto *node = new QTreeWidgetItem;
    node->setData(0, ZaznamRole, QVariant::fromValue(static_cast<void *>(&vp)));
    node->setData(0, VPNodeImageIndexRole, 39);
    // A negative position appends, which NaplnStrom uses while filling; btnPridatClick passes a
    // position so that the new node lands before nested class nodes.
    if (before >= 0) classNode->insertChild(before, node);
    else classNode->addChild(node);
    refreshNode(node);
    return node;
}

// Rebuilds the whole tree from FVPClass in two passes: first the classes without a master, then
// those with one, placed under their master's node. Within a class node the definitions are added
// before any nested class, and btnPridatClick counts on that order.
void TfVPSezn::NaplnStrom()
{
    ++FLockEvent;
    auto unlock = qScopeGuard([this] { --FLockEvent; });
    jvStrom->clear();
    const bool vse = isEmptyIdentity(FTypTabAg);
    std::vector<const TZaznamClass *> classes;
    if (UrClassList())
        if (auto list = UrClassList()->GetUrClassListMaVP())
            for (const TZaznamClass *cls : *list) classes.push_back(cls);
    auto classNode = [this](const TZaznamClass &cls, QTreeWidgetItem *parent) {
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(jvStrom);
        node->setData(0, ClassRole, QVariant::fromValue(static_cast<const void *>(&cls)));
        node->setData(0, VPNodeImageIndexRole, 30);
        node->setText(0, cls.GetName());
        QFont bold = node->font(0);
        bold.setBold(true);
        node->setFont(0, bold);
        return node;
    };
    auto addDefinitions = [this](QTreeWidgetItem *node, const TZaznamClass &cls) {
        // Definitions marked as deleted stay in the list until saving, so they have to be left out
        // here.
        for (const auto &vp : FVPClass->List())
            if (!vp->Del() && sameTable(vp->TypTabAg(), cls.GetTypTabAg())) addDefinitionNode(node, *vp);
    };
    for (const TZaznamClass *cls : classes)
        if (!cls->GetMasterClass() && (vse || sameTable(cls->GetTypTabAg(), FTypTabAg)))
            addDefinitions(classNode(*cls, nullptr), *cls);
    // The second pass needs the master nodes to exist already. The filter tests the master's
    // identity, so opening the dialog for one table also shows the classes that belong to it.
    for (const TZaznamClass *cls : classes) {
        const TZaznamClass *master = cls->GetMasterClass();
        if (!master || !(vse || sameTable(master->GetTypTabAg(), FTypTabAg))) continue;
        QTreeWidgetItem *parent = ClassNode(master->GetTypTabAg());
        MX_ASSERT(parent != nullptr);
        addDefinitions(classNode(*cls, parent), *cls);
    }
    if (vse) jvStrom->expandAll();
    else resize(width(), 200 + 25 * std::max(0, int(FVPClass->Count(FTypTabAg))));
    if (jvStrom->topLevelItemCount() > 0) jvStrom->setCurrentItem(jvStrom->topLevelItem(0));
    updateButtons();
}

void TfVPSezn::updateButtons()
{
    // currentItem may be null, for instance in an empty tree; NodeZaznam accepts that and both
    // buttons go off.
    const bool definice = NodeZaznam(jvStrom->currentItem()) != nullptr;
    btnSmazat->setEnabled(definice);
    btnOpravit->setEnabled(definice);
}

void TfVPSezn::setChanged()
{
    FDataChanged = true;
    btnOK->setEnabled(true);
}

void TfVPSezn::btnPridatClick()
{
    QTreeWidgetItem *current = jvStrom->currentItem();
    if (!current) throw EErrorMX(QStringLiteral("Označte položku"), MB_ICONWARNING);
    // With a definition selected, the new one goes to the same class, so the class node above it
    // takes over as the target.
    if (NodeZaznam(current)) current = current->parent();
    const TZaznamClass *cls = nodeClass(current);
    if (!cls) throw EErrorMX(QStringLiteral("Označte položku"), MB_ICONWARNING);
    // A class whose PocetVP is 1 takes a single definition; other values of PocetVP set no limit
    // here.
    if (cls->PocetVP() == 1 && FVPClass->Count(cls->GetTypTabAg()) >= 1)
        throw EErrorMX(QStringLiteral("K této třídě lze přidat maximálně jeden volný údaj."), MB_ICONWARNING);
    // The new definition stays outside FVPClass until the edit dialog is confirmed, so a cancel
    // simply drops it. Length 30 and the text kind are the values the dialog starts with.
    auto vp = std::make_unique<TVPZaznam>();
    vp->SetDelka(30);
    vp->SetTypTabAg(cls->GetTypTabAg());
    vp->SetTypVP(vpString);
    if (!TfVPEdit::OpenVP(*vp, *FVPClass, true, true, cls,
                          QStringLiteral("Volné údaje") + QStringLiteral(" - ") + cls->GetName()))
        return;
    TVPZaznam &added = FVPClass->Add(std::move(vp));
    // Finds the end of the leading definition nodes. With the children definition, definition,
    // class the result is 2 and the new node is put between the last definition and the nested
    // class.
    int before = 0;
    while (before < current->childCount() && NodeZaznam(current->child(before))) ++before;
    jvStrom->setCurrentItem(addDefinitionNode(current, added, before));
    current->setExpanded(true);
    setChanged();
}

void TfVPSezn::btnOpravitClick()
{
    QTreeWidgetItem *node = jvStrom->currentItem();
    TVPZaznam *vp = NodeZaznam(node);
    if (!vp) throw EErrorMX(QStringLiteral("Označte položku"), MB_ICONWARNING);
    const TZaznamClass *cls = nodeClass(node);
    // Only a field already in the global list can have stored values, so one added in this session
    // may change its kind even when FPovolitZmenuTypu is false.
    const bool stored = VPClass() && VPClass()->FindVPZaznam(vp->TypTabAg(), vp->NazevPoleVP()) != nullptr;
    if (!TfVPEdit::OpenVP(*vp, *FVPClass, false, !stored || FPovolitZmenuTypu, cls,
                          QStringLiteral("Volné údaje") + QStringLiteral(" - ") + (cls ? cls->GetName() : QString())))
        return;
    refreshNode(node);
    setChanged();
}

void TfVPSezn::btnSmazatClick()
{
    QTreeWidgetItem *node = jvStrom->currentItem();
    TVPZaznam *vp = NodeZaznam(node);
    if (!vp) throw EErrorMX(QStringLiteral("Označte položku"), MB_ICONWARNING);
    TVPZaznam *found = FVPClass->FindVPZaznam(vp->TypTabAg(), vp->NazevPoleVP());
    MX_ASSERT(found != nullptr);
    // The definition is only marked and stays in the list, because clearDeleted and MaziHodnoty
    // find the fields to empty by this mark.
    found->SetDel(true);
    // Deleting the item takes it out of the tree; the definition it pointed to still belongs to
    // FVPClass.
    delete node;
    setChanged();
}

// Moves the selected definition by one place among its siblings, both in the tree and in FVPClass.
// At either end of the siblings, or next to a class node, it returns without a change.
void TfVPSezn::Posun(bool nahoru)
{
    QTreeWidgetItem *node = jvStrom->currentItem();
    TVPZaznam *vp = NodeZaznam(node);
    if (!vp) throw EErrorMX(QStringLiteral("Označte položku"), MB_ICONWARNING);
    QTreeWidgetItem *parent = node->parent();
    const int row = parent->indexOfChild(node);
    const int target = nahoru ? row - 1 : row + 1;
    if (target < 0 || target >= parent->childCount()) return;
    TVPZaznam *other = NodeZaznam(parent->child(target));
    if (!other) return; // a class node below
    // The item has to leave its old place before it is inserted again; target is still right after
    // that, because the neighbour slides into the freed row.
    parent->takeChild(row);
    parent->insertChild(target, node);
    jvStrom->setCurrentItem(node);
    // The list holds the definitions of all tables, so tree neighbours need not be list
    // neighbours. Swapping the two entries leaves the others in place: moving A2 up in A1, B1, A2
    // gives A2, B1, A1.
    auto &list = FVPClass->List();
    auto a = std::find_if(list.begin(), list.end(), [vp](const auto &p) { return p.get() == vp; });
    auto b = std::find_if(list.begin(), list.end(), [other](const auto &p) { return p.get() == other; });
    if (a != list.end() && b != list.end()) std::iter_swap(a, b);
    setChanged();
}

bool TfVPSezn::OpenVPSezn(const TTypTabAg &typTabAg, const TPripojeni &pripojeni, bool povolitZmenuTypu)
{
    TfVPSezn form;
    form.FPripojeni = pripojeni;
    form.FPovolitZmenuTypu = povolitZmenuTypu;
    form.FTypTabAg = typTabAg;
    const auto q = UrOpenQuery(pripojeni.dbServer,
                               Format("SELECT Id FROM Cis WHERE Kod = %s", {SafeQuotedStr(NastaveniKod, 0)}));
    // When the row does not exist yet, FIdNastaveni keeps its -1 and storeXml inserts one.
    if (!q->IsEmpty()) form.FIdNastaveni = q->FieldByName(QStringLiteral("Id"))->AsInteger();
    // The user works on the dialog's own list, so cancelling leaves the global definitions as they
    // were.
    if (VPClass()) form.FVPClass->Assign(*VPClass());
    if (!isEmptyIdentity(typTabAg)) form.resize(form.width(), 200);
    form.NaplnStrom();
    if (form.ShowModal() != QDialog::Accepted) return false;
    form.DataSave();
    return true;
}

// Writes the definitions text to the settings row, inserting the row first when its Id is not
// known. DataSave calls this twice; the Id read back after an insert makes the second call an
// update instead of a second row.
void TfVPSezn::storeXml(const QString &xml)
{
    TAdoConnectionMX *db = FPripojeni.dbServer;
    if (FIdNastaveni < 0) {
        // The condition Id = -1 is there to open an empty set with the right columns, into which
        // the new row is appended.
        const auto q = OpenQuery(QStringLiteral("SELECT Id, Kod, TypAg, Nazev, Data, EditMode FROM Cis WHERE Id = -1"), true,
                                 false, db);
        q->Append();
        q->FieldByName(QStringLiteral("Kod"))->SetAsString(NastaveniKod);
        q->FieldByName(QStringLiteral("TypAg"))->SetAsInteger(typAgNastaveni());
        q->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Volné údaje"));
        q->FieldByName(QStringLiteral("Data"))->SetAsString(xml);
        q->FieldByName(QStringLiteral("EditMode"))->SetAsInteger(emEditAll);
        q->Post();
        // The new Id is not taken from the inserted record but read back by the code, so Kod has
        // to identify the row.
        const auto id = UrOpenQuery(db, Format("SELECT Id FROM Cis WHERE Kod = %s", {SafeQuotedStr(NastaveniKod, 0)}));
        FIdNastaveni = id->FieldByName(QStringLiteral("Id"))->AsInteger();
    } else {
        const auto q = OpenQuery(Format("SELECT Id, Data FROM Cis WHERE Id = %d", {FIdNastaveni}), true, false, db);
        q->Edit();
        q->FieldByName(QStringLiteral("Data"))->SetAsString(xml);
        q->Post();
    }
    // Other instances read new definitions from the change log of this row.
    const TTabUr *tab = TabUr();
    if (const TCisZaznamClass *cls = tab ? tab->CisNasClass() : nullptr)
        cls->Log(FIdNastaveni, QString(), true, FPripojeni, sqlUpdate, 0, NastaveniKod);
}

// Moves stored values into the new column of each field whose kind and column name changed. The
// old kind comes from the global list, so this has to run before DataSave loads the new
// definitions there.
void TfVPSezn::convertChangedTypes()
{
    const TVPClass *global = VPClass();
    if (!global) return;
    for (const auto &vp : FVPClass->List()) {
        // A field with no original column name, or with the same one as before, has no values to
        // move.
        if (vp->Del() || vp->NazevPoleVP().isEmpty() || vp->PuvodniNazevPoleVP().isEmpty() ||
            vp->PuvodniNazevPoleVP() == vp->NazevPoleVP())
            continue;
        TVPZaznam *old = global->FindVPZaznam(vp->TypTabAg(), vp->PuvodniNazevPoleVP());
        if (!old || old->TypVP() == vp->TypVP()) continue;
        TVPClassObjectClass::Instance().CheckReadOnly(FPripojeni);
        // Column names become part of the SQL text and cannot be passed as parameters, so both go
        // through CheckNazevPoleVP first.
        const QString oldCol = TVPZaznam::CheckNazevPoleVP(old->NazevPoleVP(), old->TypVP(), old->Nazev(), old->TypTabAg());
        const QString newCol = TVPZaznam::CheckNazevPoleVP(vp->NazevPoleVP(), vp->TypVP(), vp->Nazev(), vp->TypTabAg());
        const auto q = OpenQuery(Format("select id, %s, %s from %s where (TypTab=%d) and (TypAg=%d)",
                                        {oldCol, newCol, VPTableName, vp->TypTabAg().TypTab, vp->TypTabAg().TypAg}),
                                 true, false, FPripojeni.dbServer);
        const TZaznamClass *owner = UrClassList() ? UrClassByTypTabAg(vp->TypTabAg()) : nullptr;
        QStringList failed;
        struct Change {
            int id;
            Variant value;
        };
        // The converted values are collected before anything is written, so the user can be asked
        // about all failures of this field while its records are still unchanged.
        std::vector<Change> changes;
        for (q->First(); !q->Eof(); q->Next()) {
            const Variant value = q->FieldByName(oldCol)->Value();
            // Records without a value are left out: there is nothing to convert and they need no
            // log entry.
            if (value.isNull() || value.isEmpty()) continue;
            try {
                changes.push_back({q->FieldByName(QStringLiteral("id"))->AsInteger(),
                                   TVPZaznam::PrevodVPZaznam(old->TypVP(), *vp, value)});
            } catch (const Exception &) {
                failed << value.toString();
                // A value that cannot be converted is kept as a change to null, so after the user
                // agrees its old column is emptied too.
                changes.push_back({q->FieldByName(QStringLiteral("id"))->AsInteger(), Variant::null()});
            }
        }
        if (!failed.isEmpty()) {
            const QString text = Format("Nastala změna typu volné údaje. Pole: %s ", {vp->Nazev()}) +
                                 QStringLiteral("\r\nNásledující hodnoty nelze převést. Data budou ztracena.\r\n"
                                                "Pokračovat ?\r\n\r\n------------------------\r\n") +
                                 failed.join(QStringLiteral("\r\n"));
            // One question covers all failed values of the field. Any answer but yes calls Abort()
            // before the first of its records is edited.
            if (MsgBox(text, MB_YESNO | MB_ICONWARNING, QStringLiteral("Info")) != IDYES) Abort();
        }
        for (const Change &c : changes) {
            if (!q->Locate(QStringLiteral("id"), Variant(c.id))) continue;
            q->Edit();
            q->FieldByName(newCol)->SetValue(c.value);
            // The value moves rather than being copied: when a text field becomes a date, the new
            // column gets the date and the old one an empty string.
            q->FieldByName(oldCol)->SetValue(emptyValue(old->TypVP()));
            q->Post();
            if (owner)
                owner->LogVP(c.id, FormatZmenaPole(oldCol, QString(), zlNazev) + FormatZmenaPole(newCol, QString(), zlNazev),
                             true, FPripojeni, sqlUpdate, QString());
        }
        // The deletion is done by the argument of the log call, so dropping this line as mere
        // logging would leave the code list in place. It runs only when the old kind was a code
        // list.
        if (old->TypVP() == vpCis) WriteLog(lsInfo, Format("Smazán číselník volných údajů. Počet: %d", {old->DeleteCisVPVse()}));
    }
}

// Empties the columns of the fields marked as deleted. A field missing from the global list was
// never saved, so it is skipped. Like convertChangedTypes, this relies on the global list still
// holding the old definitions.
void TfVPSezn::clearDeleted()
{
    const TVPClass *global = VPClass();
    if (!global) return;
    for (const auto &vp : FVPClass->List()) {
        if (!vp->Del()) continue;
        TVPZaznam *stored = global->FindVPZaznam(vp->TypTabAg(), vp->NazevPoleVP());
        if (!stored) continue;
        TVPClassObjectClass::Instance().CheckReadOnly(FPripojeni);
        const QString col =
            TVPZaznam::CheckNazevPoleVP(stored->NazevPoleVP(), stored->TypVP(), stored->Nazev(), stored->TypTabAg());
        // One bulk update handles all records of the table and kind. The IS NOT NULL condition
        // spares those that never had a value, so they are not counted in the log either.
        const int rows = TVPClassObjectClass::Instance().HromadnyUpdate(
            0, Format("%s = %s", {col, emptySql(stored->TypVP(), FPripojeni.TypDB)}),
            Format("(TypTab = %d) AND (TypAg = %d) AND (%s IS NOT NULL)",
                   {stored->TypTabAg().TypTab, stored->TypTabAg().TypAg, col}),
            {col}, FPripojeni, true);
        WriteLog(lsInfo, Format("Smazány údaje volné údaje. Počet: %d", {rows}));
        // As in convertChangedTypes, the code list is deleted by the argument of the log call.
        WriteLog(lsInfo, Format("Smazán číselník volných údajů. Počet: %d", {vp->DeleteCisVPVse()}));
    }
}

int TfVPSezn::PravoNastaveni() const
{
    const TTabUr *tab = TabUr();
    const TCisZaznamClass *cls = tab ? tab->CisNasClass() : nullptr;
    if (!cls) return -1;
    const int hromadna = cls->GetPristup(tpHromadnaOprava);
    // Only -1 falls back to the plain edit right. A bulk right of 0 is returned as it is and means
    // no restriction.
    return hromadna != -1 ? hromadna : cls->GetPristup(tpOprava);
}

bool TfVPSezn::MaziHodnoty() const
{
    const TVPClass *global = VPClass();
    if (!global) return false;
    // A field added and deleted in the same session is not in the global list, so it does not
    // count and asks for no right.
    for (const auto &vp : FVPClass->List())
        if (vp->Del() && global->FindVPZaznam(vp->TypTabAg(), vp->NazevPoleVP())) return true;
    return false;
}

void TfVPSezn::KontrolaPravaNastaveni() const
{
    const int pravo = PravoNastaveni();
    if (pravo <= 0) return;
    if (TTabUr *tab = TabUr()) {
        tab->PristupUr(pravo);
        return;
    }
    // The base PravoNastaveni returns -1 without a data module and so ends above; this line is
    // reached only with an override that names a right of its own.
    if (!UrMaPristup(pravo)) RaiseError(QStringLiteral("<b>K této operaci nemáte přístup.</b>"), MB_ICONWARNING);
}

void TfVPSezn::DataSave()
{
    // Clearing a deleted field empties it in every record: the settings right
    // guards it before anything is written.
    if (MaziHodnoty()) KontrolaPravaNastaveni();
    TAdoConnectionMX *db = FPripojeni.dbServer;
    const QString xmlAll = FVPClass->ListToStr(false, false);
    db->BeginTrans(QStringLiteral("TfVPSezn.DataSave"));
    {
        // Takes effect only when the block is left by an exception, so a failure in any of the
        // three steps undoes the others as well.
        const auto rollback = OnScopeFailure([db] { db->RollbackTrans(); });
        storeXml(xmlAll);
        convertChangedTypes();
        clearDeleted();
        db->CommitTrans();
    }

    std::vector<TTypTabAg> changed;
    // Keeps each table once, so lists of a table with several changed fields are refreshed a
    // single time.
    auto note = [&changed](const TTypTabAg &t) {
        for (const TTypTabAg &c : changed)
            if (sameTable(c, t)) return;
        changed.push_back(t);
    };
    for (const auto &vp : FVPClass->List()) {
        // The comparison needs the old global definitions, so it has to stand before StrToList. A
        // table is noted when a definition is deleted, new or different from the stored one.
        const TVPZaznam *g = VPClass() ? VPClass()->FindVPZaznam(vp->TypTabAg(), vp->NazevPoleVP()) : nullptr;
        if (vp->Del() || !g || !TVPZaznam::SameVPZaznam(*g, *vp)) note(vp->TypTabAg());
    }
    const QString xml = FVPClass->ListToStr(false, true);
    // When there was no global list, one is created now, so that the new definitions can be used
    // without a restart.
    if (!VPClass()) CreateVPClass();
    VPClass()->StrToList(xml);
    storeXml(xml);
    for (const TTypTabAg &t : changed)
        if (TfFormUrSeznList *lists = FormUrSeznList()) lists->RefreshVP(t);
}
