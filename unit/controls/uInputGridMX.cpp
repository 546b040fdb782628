/*
 * Shows a data source's rows in a modal grid for editing, picking or both. ShowInputGrid builds
 * the form, binds grid and navigator to the same source and lets the mode choose the button page,
 * the navigator's visibility and the editing rights. The OK buttons set FRes and then accept;
 * done() reads FRes to post or cancel a pending edit before the dialog may close. The caller gets
 * the flag back through Res().
 */
#include "uInputGridMX.h"

#include "AppUtilsMX.h"
#include "ExceptionBoundary.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "dbUtilsMX.h"
#include "SignalGuard.h"
#include "uDBGridMX.h"
#include "uDBNavigatorMX.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

void DeletedRowLook(GridCellLook &look)
{
    look.Foreground = QColor(0x80, 0x80, 0x80);
    look.Font.setBold(false);
    look.Font.setItalic(false);
    look.Font.setUnderline(false);
    look.Font.setStrikeOut(true);
}

TfInputGridMX::TfInputGridMX(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputGridMX"));
    SetKeyPreview(true);
    resize(ScaleByDPI(560), ScaleByDPI(400));
    auto *top = new QVBoxLayout(this);

    PanelVyber = new QWidget(this);
    PanelVyber->setObjectName(QStringLiteral("PanelVyber"));
    auto *panel = new QHBoxLayout(PanelVyber);
    panel->setContentsMargins(0, 0, 0, 0);
    Navigator = new TDBNavigatorMX(PanelVyber);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->OnClickInsert = [this](QObject *) { NavigatorClickInsert(); };
    panel->addWidget(Navigator, 1);

    JvPLButtons = new QStackedWidget(PanelVyber);
    JvPLButtons->setObjectName(QStringLiteral("JvPLButtons"));
    // The stretch goes in first, so buttons added later line up at the right edge. JvPLButtons
    // must exist before this runs.
    auto page = [this](const char *name) {
        auto *p = new QWidget(JvPLButtons);
        p->setObjectName(QLatin1String(name));
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addStretch();
        JvPLButtons->addWidget(p);
        return p;
    };
    auto button = [](QWidget *p, const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, p);
        b->setObjectName(QLatin1String(name));
        p->layout()->addWidget(b);
        return b;
    };
    JvSPZavrit = page("JvSPZavrit");
    btnClose = button(JvSPZavrit, QStringLiteral("OK"), "btnClose");
    JvSPVyber = page("JvSPVyber");
    btnOK = button(JvSPVyber, QStringLiteral("OK"), "btnOK");
    btnZrusit = button(JvSPVyber, QStringLiteral("Storno"), "btnZrusit");
    panel->addWidget(JvPLButtons);
    top->addWidget(PanelVyber);

    Grid = new TDBGridMX(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->OnGetCellParams = [this](GridColumn &column, GridCellLook &look) { GridGetCellParams(column, look); };
    top->addWidget(Grid, 1);

    // FRes goes first: accept() leads into done(), which posts a pending edit only when the flag
    // is already True.
    auto confirm = [this] {
        FRes = true;
        accept();
    };
    QObject::connect(btnClose, &QPushButton::clicked, this, Guarded(confirm));
    QObject::connect(btnOK, &QPushButton::clicked, this, Guarded(confirm));
    // "Storno" leaves the result as it is.
    QObject::connect(btnZrusit, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    QObject::connect(Grid, &QAbstractItemView::doubleClicked, this, Guarded([this] { GridDblClick(); }));
}

void TfInputGridMX::GridDblClick()
{
    // Acts in both picking modes, where btnOK's page is on top; in igmEdit a double click does
    // nothing here. Clicking btnOK keeps a single path for confirming.
    if (JvPLButtons->currentWidget() == JvSPVyber) btnOK->click();
}

void TfInputGridMX::GridGetCellParams(GridColumn &, GridCellLook &look)
{
    const DataSet *ds = Grid->GetDataSet();
    if (!ds || !ds->FindField(QStringLiteral("_del"))) return;
    // Read from the row in look.Row, not from the data set's current record. A clear value counts
    // as not deleted.
    const Variant del = Grid->RowValue(look.Row, QStringLiteral("_del"));
    if (!del.isClear() && del.toBool()) DeletedRowLook(look);
}

void TfInputGridMX::NavigatorClickInsert()
{
    if (DataSet *ds = Grid->GetDataSet()) ds->Append();
}

void TfInputGridMX::done(int r)
{
    if (DataSet *ds = Grid->GetDataSet()) {
        try {
            if (FRes) PostIfEditing(ds);
            else CancelIfEditing(ds);
        } catch (...) {
            // The row is not lost: the dialog stays open to correct it.
            HandleBoundaryException(std::current_exception());
            // Takes the confirmation back: done() chooses by this flag, so a later Storno would
            // otherwise try to post the same row again instead of cancelling it. Returning skips
            // the base done(), which would close the dialog.
            FRes = false;
            return;
        }
    }
    TFormMX::done(r);
}

bool ShowInputGrid(::DataSource *ADataSource, const QString &ACaption, TInputGridMode AMode)
{
    TfInputGridMX form;
    form.SetRes(false);
    form.Grid->SetDataSource(ADataSource);
    // A grid without designed columns shows every visible field.
    if (form.Grid->ColumnCount() == 0) form.Grid->AddDefaultColumns();
    form.Navigator->SetDataSource(ADataSource);
    form.setWindowTitle(ACaption);
    // igmEdit gets the navigator and a single OK, igmVyber gets OK and Storno without the
    // navigator, igmVyberEdit the navigator with OK and Storno.
    form.Navigator->setVisible(AMode != igmVyber);
    form.JvPLButtons->setCurrentWidget(AMode == igmEdit ? form.JvSPZavrit : form.JvSPVyber);
    if (AMode == igmVyber) {
        form.Grid->SetOptions(form.Grid->Options() & ~GridOptions(dgEditing));
        form.Grid->SetAllowedOperations({});
    }
    form.ShowModal({QStringLiteral("InputGrid"), ACaption, QString(), {}, 0});
    return form.Res();
}
