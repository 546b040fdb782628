/*
 * Lets the user add, change and delete sub-register nodes directly in the tree the caller filled,
 * and reads the result back from that same tree. Adding and changing go through editPanel, which
 * fills the shared panel, runs it as an input panel and uses kontrola to refuse bad entries. Each
 * accepted change ends in zmena, whose flag enables saving and makes closing ask first. Saving
 * stores nothing by itself: it closes the dialog with a positive result, after which the caller
 * collects the array.
 */
#include "uNasPodevidenci.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "EvidenceNode.h"
#include "Field.h"
#include "Format.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uCisSpecialFiltr.h"
#include "uUrClass.h"
#include "uInputPanelMX.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// item may be null: updateButtons passes the current item unchecked, and the constructor already
// does so on an empty tree. EvidenceNodeData therefore has to accept null.
TTypNode typNode(const QTreeWidgetItem *item)
{
    return EvidenceNodeData(item).TypNode;
}
} // namespace

TfNasPodevidenci::TfNasPodevidenci(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fNasPodevidenci"));
    setWindowTitle(QStringLiteral("Nastavení podevidencí"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    tvEvidence = new QTreeWidget(this);
    tvEvidence->setObjectName(QStringLiteral("tvEvidence"));
    tvEvidence->setHeaderHidden(true);
    top->addWidget(tvEvidence, 1);
    auto *side = new QVBoxLayout;
    btnPridat = new QPushButton(QStringLiteral("Přidat podevidenci"), this);
    btnUpravit = new QPushButton(QStringLiteral("Upravit podevidenci"), this);
    btnSmazat = new QPushButton(QStringLiteral("Smazat podevidenci"), this);
    for (QPushButton *b : {btnPridat, btnUpravit, btnSmazat}) {
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter pressed in the
        // tree would trigger one of them.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch(1);
    top->addLayout(side);
    main->addLayout(top, 1);
    auto *note = new QLabel(QStringLiteral("Nastavení podevidencí je platné pouze pro aktuálně přihlášeného uživatele."),
                            this);
    note->setWordWrap(true);
    main->addWidget(note);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnUlozit = new QPushButton(QStringLiteral("Uložit"), this);
    btnUlozit->setObjectName(QStringLiteral("BtnSave"));
    btnZavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    btnZavrit->setObjectName(QStringLiteral("BtnZavrit"));
    for (QPushButton *b : {btnUlozit, btnZavrit}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    main->addLayout(bottom);

    // The edit panel lives hidden in the dialog until an input panel borrows it.
    PanelEdit = new QWidget(this);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto *form = new QFormLayout(PanelEdit);
    editEvidence = new QLineEdit(PanelEdit);
    editEvidence->setReadOnly(true);
    editNazev = new QLineEdit(PanelEdit);
    // The limit also applies to setText, so a longer name loaded for editing is cut to 100
    // characters.
    editNazev->setMaxLength(100);
    auto *filtr = new QWidget(PanelEdit);
    auto *h = new QHBoxLayout(filtr);
    h->setContentsMargins(0, 0, 0, 0);
    cbFiltr = new QComboBox(filtr);
    cbFiltr->setMinimumContentsLength(30);
    btnFiltr = new QToolButton(filtr);
    btnFiltr->setText(QStringLiteral("…"));
    h->addWidget(cbFiltr, 1);
    h->addWidget(btnFiltr);
    form->addRow(QStringLiteral("Evidence:"), editEvidence);
    form->addRow(QStringLiteral("Podevidence:"), editNazev);
    form->addRow(QStringLiteral("Filtr:"), filtr);
    PanelEdit->hide();
    resize(520, 460);

    connect(btnPridat, &QPushButton::clicked, this, Guarded([this] { Pridat(); }));
    connect(btnUpravit, &QPushButton::clicked, this, Guarded([this] { Upravit(); }));
    connect(btnSmazat, &QPushButton::clicked, this, Guarded([this] { Smazat(); }));
    connect(btnUlozit, &QPushButton::clicked, this, Guarded([this] { Ulozit(); }));
    connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    connect(btnFiltr, &QToolButton::clicked, this, Guarded([this] { vyberFiltr(); }));
    connect(tvEvidence, &QTreeWidget::currentItemChanged, this, Guarded([this] { updateButtons(); }));
    connect(tvEvidence, &QTreeWidget::itemDoubleClicked, this, Guarded([this](QTreeWidgetItem *item) {
        // Other nodes keep only the tree's own reaction to a double click, which is to expand or
        // collapse.
        if (typNode(item) != tnPodevidence) return;
        try {
            Upravit();
        } catch (...) {
            HandleBoundaryException(std::current_exception());
        }
    }));
    updateButtons();
}

// The caller fills the tree after construction, so expanding it and choosing a first node wait
// until the window is shown. A current item set beforehand is kept; no selection signal comes in
// that case, hence the explicit updateButtons.
void TfNasPodevidenci::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    tvEvidence->expandAll();
    if (!tvEvidence->currentItem() && tvEvidence->topLevelItemCount() > 0)
        tvEvidence->setCurrentItem(tvEvidence->topLevelItem(0));
    updateButtons();
}

void TfNasPodevidenci::updateButtons()
{
    const bool pod = typNode(tvEvidence->currentItem()) == tnPodevidence;
    btnUpravit->setEnabled(pod);
    btnSmazat->setEnabled(pod);
    btnUlozit->setEnabled(FDataChanged);
}

// The flag is never cleared again, so adding a node and deleting it still counts as a change.
void TfNasPodevidenci::zmena()
{
    FDataChanged = true;
    updateButtons();
}

// Pripojeni counts as empty when its dbServer is not set. The combo and the picker both ask here,
// so they read the filters of a register from the same place.
TPripojeni TfNasPodevidenci::pripojeni(const TZaznamClass &cls) const
{
    return Pripojeni.dbServer ? Pripojeni : cls.DefaultPripojeni();
}

// Rebuilds the combo for one register and selects kod in it. The register is remembered because
// vyberFiltr later reloads the list for it. Without a record class, or with TypAg 0, only the
// "<-->" entry remains and the picker button is disabled.
void TfNasPodevidenci::nacistFiltry(int idEvidence, const QString &kod)
{
    FIdEvidencePanel = idEvidence;
    cbFiltr->clear();
    cbFiltr->addItem(QStringLiteral("<-->"), QString());
    // Calling an unset std::function would throw, so a missing callback is treated like a register
    // without a record class.
    const TZaznamClass *cls = ZaznamClassEvidence ? ZaznamClassEvidence(idEvidence) : nullptr;
    const int typAg = cls ? cls->GetTypTabAgFiltr().TypAg : 0;
    btnFiltr->setEnabled(typAg != 0);
    if (typAg != 0) {
        const auto q = UrOpenQuery(GetConnection(pripojeni(*cls), true),
                                   Format(QStringLiteral("SELECT Kod, Nazev FROM Cis WHERE TypAg = %d ORDER BY Kod"),
                                          {typAg}));
        // The indexes follow the SELECT: column 1 is the name shown, column 0 the code kept as
        // item data.
        for (; !q->Eof(); q->Next())
            cbFiltr->addItem(q->GetFields()[1]->AsString(), q->GetFields()[0]->AsString());
    }
    // Index 0 stays when kod is empty or not among the filters; its code is empty, so kontrola
    // then demands a new choice. Case is ignored: "ab1" selects an entry with code "AB1".
    int at = 0;
    for (int i = 1; i < cbFiltr->count() && !kod.isEmpty(); ++i)
        if (cbFiltr->itemData(i).toString().compare(kod, Qt::CaseInsensitive) == 0) at = i;
    cbFiltr->setCurrentIndex(at);
}

// Only a confirmed pick reloads the combo, with the code that kod then holds. PanelEdit->window()
// is the window holding the panel at that moment, so the picker gets the input panel as its parent
// and not the dialog beneath it.
void TfNasPodevidenci::vyberFiltr()
{
    const TZaznamClass *cls = ZaznamClassEvidence ? ZaznamClassEvidence(FIdEvidencePanel) : nullptr;
    if (!cls) return;
    QString kod = cbFiltr->currentData().toString();
    // The saved-filter window may make new filters: the lookup is read again.
    if (TfCisSpecialFiltr::VyberKodFiltru(kod, pripojeni(*cls), nullptr, *cls, PanelEdit->window()))
        nacistFiltry(FIdEvidencePanel, kod);
}

// A filter may be used once per register, a name once in the whole tree. If "F1" is used under one
// register, "f1" is refused there but accepted under another. The node being edited is left out of
// both searches, otherwise confirming it unchanged would fail; for a new node edited is null and
// nothing is left out.
QString TfNasPodevidenci::kontrola(QTreeWidgetItem *evidence, QTreeWidgetItem *edited) const
{
    const QString nazev = editNazev->text().trimmed();
    if (nazev.isEmpty()) return QStringLiteral("Zadejte název podevidence");
    const QString kod = cbFiltr->currentData().toString();
    if (kod.isEmpty()) return QStringLiteral("Zadejte filtr");
    for (int i = 0; i < evidence->childCount(); ++i) {
        QTreeWidgetItem *child = evidence->child(i);
        const TEvidenceData d = EvidenceNodeData(child);
        if (child != edited && d.TypNode == tnPodevidence && d.KodFiltr.compare(kod, Qt::CaseInsensitive) == 0)
            return Format(QStringLiteral("Zadaný filtr %s již existuje v této evidenci"), {cbFiltr->currentText()});
    }
    // Register nodes are compared too, so a sub-register cannot take the name of a register.
    for (QTreeWidgetItemIterator it(tvEvidence); *it; ++it)
        if (*it != edited && (*it)->text(0).compare(nazev, Qt::CaseInsensitive) == 0)
            return Format(QStringLiteral("Název \"%s\" již existuje. Zadejte jiný název podevidence"), {nazev});
    return {};
}

// nazev and kod work both ways: they preset the panel and are overwritten only after OK, so a
// cancelled edit leaves the caller's values as they were.
bool TfNasPodevidenci::editPanel(const QString &caption, QTreeWidgetItem *evidence, QTreeWidgetItem *edited,
                                 QString &nazev, QString &kod)
{
    editEvidence->setText(evidence->text(0));
    editNazev->setText(nazev);
    nacistFiltry(EvidenceNodeData(evidence).IdEvidence, kod);
    // A failed check shows its message and sets caNone to keep the panel open with the entries in
    // place; otherwise action is left alone.
    const TCloseEvent check = [this, evidence, edited](QObject *, TCloseAction &action) {
        const QString chyba = kontrola(evidence, edited);
        if (chyba.isEmpty()) return;
        MsgBox(chyba, MB_ICONWARNING);
        action = caNone;
    };
    // The panel was never laid out in the dialog: the input panel takes its size.
    PanelEdit->resize(PanelEdit->sizeHint().expandedTo(QSize(360, 0)));
    if (!InputPanel(PanelEdit, editNazev, caption, true, 0, 0, bsSingle, check)) return false;
    // Trimmed just as in kontrola, so the name returned is the one that was checked.
    nazev = editNazev->text().trimmed();
    kod = cbFiltr->currentData().toString();
    return true;
}

void TfNasPodevidenci::Pridat()
{
    QTreeWidgetItem *evidence = tvEvidence->currentItem();
    // A selected sub-register stands for its register, so the new node becomes its sibling, not
    // its child.
    if (typNode(evidence) == tnPodevidence) evidence = evidence->parent();
    if (!evidence || typNode(evidence) != tnEvidence) {
        MsgBox(QStringLiteral("Označte položku evidence"), MB_ICONWARNING);
        return;
    }
    QString nazev, kod;
    if (!editPanel(QStringLiteral("Vytvoření nové podevidence"), evidence, nullptr, nazev, kod)) return;
    // Constructing the item with a parent appends it as the last child and gives the tree
    // ownership of it.
    auto *item = new QTreeWidgetItem(evidence, {nazev});
    item->setIcon(0, evidence->icon(0));
    // The node takes over the register's id; with the filter code this is what GetPodevidenceArray
    // later reads.
    SetEvidenceNodeData(item, {EvidenceNodeData(evidence).IdEvidence, tnPodevidence, kod});
    evidence->setExpanded(true);
    tvEvidence->setCurrentItem(item);
    zmena();
}

void TfNasPodevidenci::Upravit()
{
    QTreeWidgetItem *item = tvEvidence->currentItem();
    // The parent is required because editPanel takes the register's name and id from it.
    if (typNode(item) != tnPodevidence || !item->parent()) {
        MsgBox(QStringLiteral("Označte položku podevidence"), MB_ICONWARNING);
        return;
    }
    QString nazev = item->text(0);
    QString kod = EvidenceNodeData(item).KodFiltr;
    if (!editPanel(QStringLiteral("Podevidence"), item->parent(), item, nazev, kod)) return;
    item->setText(0, nazev);
    // Only the code is replaced in the copy, so the register id and node type survive the edit.
    TEvidenceData d = EvidenceNodeData(item);
    d.KodFiltr = kod;
    SetEvidenceNodeData(item, d);
    zmena();
}

void TfNasPodevidenci::Smazat()
{
    QTreeWidgetItem *item = tvEvidence->currentItem();
    if (typNode(item) != tnPodevidence) {
        MsgBox(QStringLiteral("Označte položku podevidence"), MB_ICONWARNING);
        return;
    }
    // Deleting the item also removes it from the tree, together with its children. The pointer is
    // dead from here on; zmena looks up the current item afresh.
    delete item;
    zmena();
}

// The change flag is not tested here. The tree must stay alive after closing, since the array is
// built from it.
void TfNasPodevidenci::Ulozit()
{
    SetRes(true);
    QDialog::done(QDialog::Accepted);
}

// Answering No does not undo the edits: the changed nodes stay in the tree, so the caller must go
// by the result before taking the array.
void TfNasPodevidenci::reject()
{
    if (FDataChanged && MsgBox(QStringLiteral("Uložit provedené změny ?"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Ulozit();
        return;
    }
    SetRes(false);
    QDialog::done(QDialog::Rejected);
}

// The iterator visits a parent before its children and includes collapsed branches, so the result
// does not depend on what is expanded.
TPodEvidenceArray TfNasPodevidenci::GetPodevidenceArray() const
{
    TPodEvidenceArray items;
    for (QTreeWidgetItemIterator it(tvEvidence); *it; ++it) {
        const TEvidenceData d = EvidenceNodeData(*it);
        if (d.TypNode == tnPodevidence) items.push_back({d.IdEvidence, (*it)->text(0), d.KodFiltr});
    }
    return items;
}
