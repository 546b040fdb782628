/*
 * Builds and runs the formula picker. A tab bar drives a stack of three pages (functions, data
 * fields, variables), and the items that can be picked carry their expression text in a data role.
 * Open shows the dialog, has UlozitVyber note the tab and, in the data and variable trees, the
 * item in state shared by later dialogs, then takes the result from ExprText. A function whose
 * TypPrintFnc is above zero gets its parameter from the print before the text is returned. Window
 * placement is handled separately, by the show and hide events.
 */
#include "ufrxEditExprMX.h"

#include "DataSet.h"
#include "DialogService.h"
#include "Field.h"
#include "FormPieces.h"
#include "SignalGuard.h"
#include "uFrxFormPlacement.h"
#include "uPrintUr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Both roles sit in column 0. Heading and group items are given neither, so they read back as an
// empty string and false, which is how the other methods tell them from real choices.
enum Role { RoleExpr = Qt::UserRole + 1, RoleFnc };

const QString kClassName = QStringLiteral("TfFrxEditExprMX");

// The tab and the item chosen last, shared by the runs of the program.
struct PosledniVyber {
    int tab = 0;
    QString expr;
};
// The function-local static is handed out by reference, so what UlozitVyber writes is what the
// next dialog's ObnovitVyber reads. It lives in memory only: a new process starts on tab 0 with no
// item.
PosledniVyber &posledniVyber()
{
    static PosledniVyber v;
    return v;
}

} // namespace

TfFrxEditExprMX::TfFrxEditExprMX(TPrintUr *print, QWidget *parent) : QDialog(parent), FPrint(print)
{
    setObjectName(QStringLiteral("TfFrxEditExprMX"));
    setWindowTitle(QStringLiteral("Vložit vzorec"));
    auto *hlavniPanel = new QVBoxLayout(this);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("FTabs"));
    FTabs->addTab(QStringLiteral("Funkce"));
    FTabs->addTab(QStringLiteral("Data"));
    FTabs->addTab(QStringLiteral("Proměnné"));
    hlavniPanel->addWidget(FTabs);
    FPages = new QStackedWidget(this);
    hlavniPanel->addWidget(FPages, 1);

    auto *panelFunkce = new QWidget(FPages);
    panelFunkce->setObjectName(QStringLiteral("panelFunkce"));
    auto *fl = new QVBoxLayout(panelFunkce);
    fl->setContentsMargins(0, 0, 0, 0);
    FunkceTree = new QTreeWidget(panelFunkce);
    FunkceTree->setObjectName(QStringLiteral("FunkceTree"));
    FunkceTree->setHeaderHidden(true);
    fl->addWidget(FunkceTree, 1);
    JvLinkLabel1 = new QLabel(panelFunkce);
    JvLinkLabel1->setObjectName(QStringLiteral("JvLinkLabel1"));
    JvLinkLabel1->setWordWrap(true);
    JvLinkLabel1->setMinimumHeight(40);
    fl->addWidget(JvLinkLabel1);
    FPages->addWidget(panelFunkce);

    FDataTree = new QTreeWidget(FPages);
    FDataTree->setObjectName(QStringLiteral("FDataTree"));
    FDataTree->setHeaderHidden(true);
    FPages->addWidget(FDataTree);
    auto *variables = new QTreeWidget(FPages);
    variables->setObjectName(QStringLiteral("VariablesTree"));
    variables->setHeaderHidden(true);
    FPages->addWidget(variables);
    // The tab index is used directly as the page index, so pages must be added to the stack in the
    // same order as the tabs.
    connect(FTabs, &QTabBar::currentChanged, FPages, &QStackedWidget::setCurrentIndex);

    // The functions the print offers, in order.
    auto *root = new QTreeWidgetItem(FunkceTree, {QStringLiteral("Funkce")});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    if (FPrint)
        for (const TPrintFnc &f : FPrint->PrintFncs()) {
            auto *item = new QTreeWidgetItem(root, {f.Nazev});
            item->setData(0, RoleFnc, true);
            item->setData(0, RoleExpr, f.Nazev);
        }
    FunkceTree->expandAll();
    connect(FunkceTree, &QTreeWidget::currentItemChanged, this, Guarded([this](QTreeWidgetItem *item) { ShowPopis(item); }));

    if (FPrint) {
        // A source without a dataset still appears as a node, just with no fields under it.
        for (const auto &[name, ds] : FPrint->DataSources().all()) {
            auto *source = new QTreeWidgetItem(FDataTree, {name});
            if (!ds) continue;
            for (int i = 0; i < ds->FieldCount(); ++i) {
                const QString field = ds->GetFields()[i]->FieldName();
                auto *item = new QTreeWidgetItem(source, {field});
                // A source "Seznam" with the field "Nazev" gives [Seznam."Nazev"].
                item->setData(0, RoleExpr, QStringLiteral("[%1.\"%2\"]").arg(name, field));
            }
        }
        // Stays null until the first category entry; variables listed before it go to the top
        // level of the tree, later ones under the category read last.
        QTreeWidgetItem *category = nullptr;
        for (const ReportVariables::Entry &e : FPrint->Variables().entries()) {
            if (e.isCategory()) {
                // The first character of a category's name is left out of the caption, and the
                // item gets no expression because a category cannot be picked.
                category = new QTreeWidgetItem(variables, {e.name.mid(1)});
                continue;
            }
            auto *item = category ? new QTreeWidgetItem(category, {e.name}) : new QTreeWidgetItem(variables, {e.name});
            item->setData(0, RoleExpr, QStringLiteral("[%1]").arg(e.name));
        }
        variables->expandAll();
    }
    // A double click in the data means "OK".
    for (QTreeWidget *tree : {FDataTree, variables})
        connect(tree, &QTreeWidget::itemDoubleClicked, this, Guarded([this](QTreeWidgetItem *item) {
            // Source and category nodes have no expression, so a double click on them leaves the
            // dialog open.
            if (!item->data(0, RoleExpr).toString().isEmpty()) accept();
        }));

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver =
        AddOkZrusitRow(buttons, this, QStringLiteral("btnOK"), QStringLiteral("btnStorno"), QStringLiteral("Storno"));
    hlavniPanel->addLayout(buttons);
    connect(zaver.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(zaver.Zrusit, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 460);
    // Must stay last: it needs the filled trees, and the tab connection above so that choosing the
    // tab also switches the page.
    ObnovitVyber();
}

void TfFrxEditExprMX::ObnovitVyber()
{
    const PosledniVyber &v = posledniVyber();
    // Covers the -1 a tab bar reports when it has no current tab, as well as an index beyond the
    // tabs.
    if (v.tab < 0 || v.tab >= FTabs->count()) return;
    FTabs->setCurrentIndex(v.tab);
    auto *tree = qobject_cast<QTreeWidget *>(FPages->widget(v.tab));
    if (!tree || v.expr.isEmpty()) return;
    // The trees are rebuilt for each dialog, so the item is found by its expression text. When
    // this print does not offer that expression, nothing is selected and only the tab is restored.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, RoleExpr).toString() == v.expr) {
            tree->setCurrentItem(*it);
            break;
        }
}

void TfFrxEditExprMX::UlozitVyber() const
{
    PosledniVyber &v = posledniVyber();
    v.tab = FTabs->currentIndex();
    const auto *tree = qobject_cast<const QTreeWidget *>(FPages->currentWidget());
    const QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    // A group node, or no current item, stores an empty text, which ObnovitVyber takes as "restore
    // the tab only".
    v.expr = item ? item->data(0, RoleExpr).toString() : QString();
}

void TfFrxEditExprMX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RestoreFrxFormPlacement(*this, FPrint ? FPrint->GetIniFile() : QString(), kClassName);
}

void TfFrxEditExprMX::hideEvent(QHideEvent *event)
{
    // Hiding follows OK and cancel alike, so the placement is kept even when the choice is not.
    SaveFrxFormPlacement(*this, FPrint ? FPrint->GetIniFile() : QString(), kClassName);
    QDialog::hideEvent(event);
}

void TfFrxEditExprMX::ShowPopis(QTreeWidgetItem *item)
{
    QString popis;
    // The item is null when the tree loses its current item; then, and for the heading, the
    // description is cleared.
    if (item && item->data(0, RoleFnc).toBool() && FPrint)
        popis = GetPrintFnc(item->text(0), FPrint->PrintFncs(), false).Popis;
    JvLinkLabel1->setText(popis);
}

QString TfFrxEditExprMX::ExprText() const
{
    if (FTabs->currentIndex() == 0) {
        const QTreeWidgetItem *item = FunkceTree->currentItem();
        return item && item->data(0, RoleFnc).toBool() ? item->text(0) : QString();
    }
    // The cast is unchecked: it holds because each page after the first is itself a tree. A new
    // tab with another kind of page would need its own branch above.
    const auto *tree = static_cast<const QTreeWidget *>(FPages->currentWidget());
    const QTreeWidgetItem *item = tree->currentItem();
    return item ? item->data(0, RoleExpr).toString() : QString();
}

void TfFrxEditExprMX::resizeEvent(QResizeEvent *event)
{
    // At 96 dpi the bar is 22 pixels high, at 120 dpi 26. Qt also sends a resize event on the
    // first show, so the height is set before the user sees the dialog.
    FTabs->setFixedHeight(logicalDpiY() >= 97 ? 26 : 22);
    QDialog::resizeEvent(event);
}

QString TfFrxEditExprMX::Open(QWidget *owner)
{
    return Open(PrintUrAktivni(), owner);
}

QString TfFrxEditExprMX::Open(TPrintUr *print, QWidget *owner)
{
    TfFrxEditExprMX form(print, owner);
    DialogRequest request;
    request.kind = QStringLiteral("TfFrxEditExprMX");
    request.title = form.windowTitle();
    // Cancelling returns before UlozitVyber, so the selection remembered from the last OK stays.
    if (Dialogs().exec(form, request) != QDialog::Accepted) return {};
    form.UlozitVyber();
    QString expr = form.ExprText();
    if (print && !expr.isEmpty()) {
        // A bracketed field or variable is not among the functions, gets a negative index and is
        // returned unchanged.
        const int i = IndexOfPrintFnc(expr, print->PrintFncs());
        if (i >= 0 && print->PrintFncs()[size_t(i)].TypPrintFnc > 0) {
            QString parametr;
            print->DosaditParametrFnc(print->PrintFncs()[size_t(i)].TypPrintFnc, parametr);
            // A function "Suma" with the parameter "Cena" becomes "=Suma(Cena)"; if the parameter
            // stays empty, the result is "=Suma()". With TypPrintFnc 0 the bare name is returned.
            expr = QStringLiteral("=%1(%2)").arg(expr, parametr);
        }
    }
    return expr;
}
