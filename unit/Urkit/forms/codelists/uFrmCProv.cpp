/*
 * A control for choosing one of the premises, or all of them, which is the value 0. Init fills the
 * lookup and decides whether the control is visible and enabled, asking the OnCanVisible and
 * OnCanEnable hooks, so these must be set before it. The button and the Space key both lead to
 * VyberProvozovnu, which puts the chosen number into the lookup.
 */
#include "uFrmCProv.h"

#include "DBComboBox.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "SignalGuard.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"

#include "ApplicationMX.h"
#include "StringFunctions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QLabel>

TFrmCProv::TFrmCProv(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmCProv"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Label = new QLabel(QStringLiteral("Provozovna:"), this);
    Lookup = new DBComboBox(this);
    Lookup->setObjectName(QStringLiteral("LookupProvozovna"));
    // Key presses go to the lookup, not to this widget, so they have to be caught on their way
    // there.
    Lookup->installEventFilter(this);
    btnVyber = new QToolButton(this);
    btnVyber->setObjectName(QStringLiteral("btnVyberProvozovny"));
    btnVyber->setText(QStringLiteral("..."));
    l->addWidget(Label);
    l->addWidget(Lookup, 1);
    l->addWidget(btnVyber);
    connect(btnVyber, &QToolButton::clicked, this, Guarded([this] { VyberProvozovnu(); }));
}

bool TFrmCProv::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Lookup && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier) {
        RunGuarded([this] { VyberProvozovnu(); });
        return true; // Space only opens the choice
    }
    return QWidget::eventFilter(watched, e);
}

void TFrmCProv::VyberProvozovnu()
{
    TTabSpolUr *spol = TabSpolUr();
    if (!spol || !isEnabled() || Lookup->ReadOnly) return;
    // The value 0, all premises, is passed to the choice as an empty text.
    QString cislo = cProv() > 0 ? QString::number(cProv()) : QString();
    if (!spol->VyberProvozovnu(cislo)) return;
    // Converting to a number and back gives the plain form of the key, so "007" becomes "7"; text
    // that is not a number becomes "0".
    Lookup->SetValue(Variant(QString::number(StrToIntDef(cislo, 0))));
}

// One value shared by all instances and set through the returned reference. At 0, CanEnable skips
// the access check.
int &TFrmCProv::Pravo()
{
    static int pravo = 0;
    return pravo;
}

bool TFrmCProv::AllowVisible()
{
    const TTabSpolUr *spol = TabSpolUr();
    return spol && spol->MaReplikace();
}

bool TFrmCProv::CanVisible() const
{
    bool v = AllowVisible();
    if (OnCanVisible) OnCanVisible(v);
    return v;
}

bool TFrmCProv::CanEnable() const
{
    const TTabSpolUr *spol = TabSpolUr();
    bool e = FAllowEnabled && spol && spol->JeCentrala(-1);
    if (e && Pravo() > 0) {
        TTabUr *tab = TabUr();
        e = tab && tab->MaPristup(Pravo()) == prOK;
    }
    // The hook runs last, even when the conditions above have already refused.
    if (OnCanEnable) OnCanEnable(e);
    return e;
}

void TFrmCProv::Init(bool allowEnabled)
{
    FAllowEnabled = allowEnabled;
    QStringList items{QStringLiteral("<všechny provozovny>")};
    QStringList keys{QStringLiteral("0")};
    if (const TTabSpolUr *spol = TabSpolUr(); spol && spol->DSmdProvozovny) {
        if (DataSet *ds = spol->DSmdProvozovny->GetDataSet(); ds && ds->Active()) {
            Field *cislo = ds->FindField(QStringLiteral("Cislo"));
            Field *nazev = ds->FindField(QStringLiteral("Nazev"));
            // If either field is missing the loop does not run and only the entry for all premises
            // remains. Keys and items are added in pairs so that their positions match.
            for (int row = 0; cislo && nazev && row < ds->RecordCount(); ++row) {
                keys << ds->RowValue(row, cislo).toString();
                items << ds->RowValue(row, nazev).toString();
            }
        }
    }
    Lookup->SetItems(items, keys);
    setVisible(CanVisible());
    // Init can disable the control but not enable it again: one that is already disabled stays so.
    setEnabled(isEnabled() && CanEnable());
}

void TFrmCProv::Bind(DataSource *source, const QString &fieldName)
{
    Lookup->SetDataSource(source);
    Lookup->SetDataField(source ? fieldName : QString());
}

int TFrmCProv::cProv() const
{
    // An empty lookup counts as 0, the same as the entry for all premises.
    return Lookup->Value().isNull() ? 0 : Lookup->Value().toInt();
}
