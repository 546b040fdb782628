/*
 * Shows the change log of a record and, on tabs below it, the logs of its nested records. Init
 * builds one tab for each detail that has a table, each with its own memory table, data source and
 * grid. Fill then loads the logs, rebuilds the grid columns and shows either the grid or a panel
 * saying that nothing changed. Init has to run before Fill, which uses the panels it creates.
 * FOmezenyLog decides between the latest changes and all of them, and btnZobrazitVseClick switches
 * it off for good.
 */
#include "uLog.h"

#include "Colors.h"
#include "DBGrid.h"
#include "Field.h"
#include "Format.h"
#include "GridColumn.h"
#include "SignalGuard.h"
#include "uDetail.h"
#include "uTabSpolUr.h"
#include "uUrClass.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The %s takes the name of the record class or of the detail.
const QString TextZadnaZmena = QStringLiteral("V zobrazeném období nebyla provedena žádná změna v evidenci %s.");

DBGrid *newGrid(QWidget *parent, const QString &name, DataSource *source)
{
    auto *grid = new DBGrid(parent);
    grid->setObjectName(name);
    grid->SetDataSource(source);
    grid->SetUseMultiTitle(true);
    return grid;
}
} // namespace

TfLog::TfLog(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fLog"));
    setWindowTitle(QStringLiteral("Protokol změn"));
    resize(820, 560);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(splitter, 1);

    gbLog = new QGroupBox(QStringLiteral("Log událostí"), splitter);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    auto *logLayout = new QVBoxLayout(gbLog);
    DBGELog = newGrid(gbLog, QStringLiteral("DBGELog"), &dsLog);
    logLayout->addWidget(DBGELog);
    splitter->addWidget(gbLog);

    gbDetaily = new QGroupBox(QStringLiteral("Log událostí vnořené evidence"), splitter);
    gbDetaily->setObjectName(QStringLiteral("gbDetaily"));
    auto *detailLayout = new QVBoxLayout(gbDetaily);
    JvPCDetaily = new QTabWidget(gbDetaily);
    JvPCDetaily->setObjectName(QStringLiteral("JvPCDetaily"));
    detailLayout->addWidget(JvPCDetaily);
    splitter->addWidget(gbDetaily);

    auto *panel = new QHBoxLayout;
    auto *labels = new QVBoxLayout;
    LPocetZaznamu = new QLabel(this);
    LPocetZaznamu->setObjectName(QStringLiteral("LPocetZaznamu"));
    LZobrazitVse = new QLabel(this);
    LZobrazitVse->setObjectName(QStringLiteral("LZobrazitVse"));
    labels->addWidget(LPocetZaznamu);
    labels->addWidget(LZobrazitVse);
    panel->addLayout(labels, 1);
    btnZobrazitVse = new QPushButton(QStringLiteral("Zobrazit vše"), this);
    btnZobrazitVse->setObjectName(QStringLiteral("btnZobrazitVse"));
    btnZobrazitVse->setToolTip(QStringLiteral("Zobrazit všechny události záznamu v daném časovém rozmezí"));
    btnZavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    btnZavrit->setObjectName(QStringLiteral("BtnZavrit"));
    panel->addWidget(btnZobrazitVse);
    panel->addWidget(btnZavrit);
    layout->addLayout(panel);
    connect(btnZobrazitVse, &QPushButton::clicked, this, Guarded([this] { btnZobrazitVseClick(); }));
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
}

TfLog::~TfLog() = default;

// The number of changes shown at first comes from the user's settings. It is 10 when those
// settings are not loaded, are closed or hold no row, or when the value is null.
int TfLog::LogDataInterval()
{
    const TTabSpolUr *spol = TabSpolUr();
    const DataSet *user = spol ? spol->mdParSys_User : nullptr;
    if (user && user->Active() && !user->IsEmpty())
        if (const Field *f = user->FindField(QStringLiteral("LogData_Interval")); f && !f->IsNull())
            return f->AsInteger();
    return 10;
}

QLabel *TfLog::emptyPanel(QWidget *parent, const QString &nazev)
{
    auto *panel = new QLabel(Format(TextZadnaZmena, {nazev}), parent);
    panel->setObjectName(QStringLiteral("PanelInfoZadnyZaznam"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
    panel->setFixedHeight(50);
    panel->setContentsMargins(10, 0, 10, 0);
    // The parent needs its QVBoxLayout before this call; without one the panel would be a child of
    // the page but placed by no layout.
    if (auto *l = qobject_cast<QVBoxLayout *>(parent->layout())) {
        l->setContentsMargins(30, 30, 30, 30);
        l->addWidget(panel, 0, Qt::AlignTop);
    }
    // Stays hidden until showGrid finds that there are no rows.
    panel->hide();
    return panel;
}

// Both arguments may be null. The record and the details are kept as plain pointers, so they must
// live as long as the window is used.
void TfLog::Init(TZaznamBase *zaznam, TDetailList *detailList)
{
    FZaznam = zaznam;
    FPanelInfoZadnyZaznam = emptyPanel(gbLog, zaznam ? zaznam->Class().GetName() : QString());
    if (detailList)
        for (int i = 0; i < detailList->Count(); ++i) {
            TDetail &detail = detailList->GetDetail(i);
            QString table;
            try {
                table = detail.ZaznamClass().GetTableName();
            } catch (const Exception &) {
                // a class without a table has no log of its own
            }
            if (table.isEmpty()) continue;
            auto dump = std::make_unique<TDumpDetail>();
            dump->Detail = &detail;
            // The table lies on the heap, so the data source and the grid keep a valid pointer to
            // it when the holder moves into the list.
            dump->AdoMd = std::make_unique<MemTable>();
            dump->Source = std::make_unique<DataSource>(dump->AdoMd.get());
            auto *page = new QWidget(JvPCDetaily);
            // Numbered by the position in the detail list, not by the tab: if detail 1 is skipped,
            // the pages are tsDetail0 and tsDetail2.
            page->setObjectName(QStringLiteral("tsDetail%1").arg(i));
            auto *pageLayout = new QVBoxLayout(page);
            dump->Grid = newGrid(page, QStringLiteral("GridDetail%1").arg(i), dump->Source.get());
            pageLayout->addWidget(dump->Grid);
            dump->PanelInfoZadnyZaznam = emptyPanel(page, detail.Nazev());
            JvPCDetaily->addTab(page, detail.Nazev());
            DumpDetailList.push_back(std::move(dump));
        }
    if (JvPCDetaily->count() > 0) {
        JvPCDetaily->setCurrentIndex(0);
    } else {
        // Without tabs the lower half is hidden and the window shrinks by its preferred height,
        // but not below 200: from 560, a height of 250 leaves 310, while 400 would leave 160 and
        // gives 200.
        const int h = gbDetaily->sizeHint().height();
        gbDetaily->hide();
        resize(width(), std::max(200, height() - h));
    }
}

void TfLog::applyColumns(DBGrid &grid, const TLogGridColumns &columns)
{
    grid.BeginLayout();
    grid.ClearColumns();
    for (const TFieldDefMX &def : columns.Columns) {
        // A described column is skipped when the grid has no dataset or the dataset lacks the
        // field, so no grid column is left without data.
        if (!grid.GetDataSet() || !grid.GetDataSet()->FindField(def.FieldName)) continue;
        GridColumn *c = grid.AddColumn();
        // A definition without a display width takes the common default of the log.
        c->SetFieldName(def.FieldName);
        c->SetWidth(def.DisplayWidth > 0 ? def.DisplayWidth : columns.DefaultWidth);
    }
    grid.EndLayout();
    // The handler outlives this call and keeps its own copy of the colours, so it does not depend
    // on the caller's columns, which Fill resets on each run.
    const std::vector<TColor> colors = columns.Colors;
    grid.OnGetCellParams = [colors, &grid](GridColumn &column, GridCellLook &look) {
        const int i = grid.ColumnIndex(&column);
        // Columns beyond the end of the colour list and those marked clNone keep their normal
        // look, and a focused cell keeps its highlight.
        if (i >= 0 && size_t(i) < colors.size() && colors[size_t(i)] != clNone && !look.Focused)
            look.Background = TColorToQColor(colors[size_t(i)]);
    };
}

// Grid and panel are never shown together; a table that was never opened counts as one without
// rows.
void TfLog::showGrid(DBGrid &grid, QLabel &panel, const DataSet &ds)
{
    const bool rows = ds.Active() && !ds.IsEmpty();
    grid.setVisible(rows);
    panel.setVisible(!rows);
}

void TfLog::Fill()
{
    // The limit of -1 stands for the whole log and is handed on to both kinds of dump.
    const int limit = FOmezenyLog ? LogDataInterval() : -1;
    // Frozen columns are released before the columns are rebuilt and set again once the new count
    // is known.
    DBGELog->SetFrozenCols(0);
    if (FZaznam) {
        FColumns = {};
        FZaznam->DumpLog(mdLog, limit, &FColumns);
        applyColumns(*DBGELog, FColumns);
    }
    showGrid(*DBGELog, *FPanelInfoZadnyZaznam, mdLog);
    // Freezes three columns only if at least one more is left to scroll: with 3 columns none is
    // frozen, with 4 the first three are.
    if (DBGELog->ColumnCount() > 3) DBGELog->SetFrozenCols(3);

    for (const auto &d : DumpDetailList) {
        d->Grid->SetFrozenCols(0);
        d->Columns = {};
        const TZaznamClass &cls = d->Detail->ZaznamClass();
        // A detail is loaded only when there is a record and the detail class names the field that
        // points to its master; otherwise its tab shows the panel.
        if (FZaznam && !cls.GetFieldIdMaster().isEmpty())
            cls.DumpLogDetail(*d->AdoMd, limit, FZaznam->Id(), cls.GetFieldIdMaster(), FZaznam->GetPripojeni(),
                              &d->Detail->ZaznamList(), &d->Columns);
        applyColumns(*d->Grid, d->Columns);
        showGrid(*d->Grid, *d->PanelInfoZadnyZaznam, *d->AdoMd);
        if (d->Grid->ColumnCount() > 4) d->Grid->SetFrozenCols(4);
    }

    if (FOmezenyLog) {
        LPocetZaznamu->setText(Format("Zobrazujete posledních %d změn záznamu.", {limit}));
        LZobrazitVse->setText(QStringLiteral("Tlačítkem Zobrazit vše zobrazíte všechny změny."));
    } else {
        LPocetZaznamu->setText(QStringLiteral("Zobrazujete všechny změny záznamu."));
        LZobrazitVse->setText(QStringLiteral("Tlačítkem Zobrazit vše aktualizujete výpis."));
    }
}

// The first click lifts the limit and later ones reload the full log, as the label text says. The
// guard enables the button again even if Fill throws.
void TfLog::btnZobrazitVseClick()
{
    FOmezenyLog = false;
    btnZobrazitVse->setEnabled(false);
    auto enable = qScopeGuard([this] { btnZobrazitVse->setEnabled(true); });
    Fill();
}

void TfLog::ShowLog(TZaznamBase *zaznam, TDetailList *detailList)
{
    TfLog form;
    form.Init(zaznam, detailList);
    form.Fill();
    form.ShowModal();
}
