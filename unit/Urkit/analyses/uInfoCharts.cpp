/*
 * Draws a chart from the rows of a table and lets the user pick the columns, chart type, value
 * marks and points per page. ShowChart runs the whole path: RunSettings shows the settings and
 * stores the accepted choice in one shared TInfoChartsParametry, BuildChart reads it and hands a
 * copy of the data to DBChart1, and the window is then shown modally. The shared choice outlives
 * the window, so the next chart starts from it, even over another table, until InitParametry
 * resets it. Paging concerns the chart alone, which reports back through onPageChange.
 */
#include "uInfoCharts.h"

#include "AppUtilsMX.h"
#include "DataChart.h"
#include "DataSet.h"
#include "Field.h"
#include "FormPieces.h"
#include "MemTable.h"
#include "ReportPreviewServices.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uInputPanelMX.h"
#include "uInputValueMX.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>

namespace {

// Caps both the columns ticked in advance and those CheckSettings accepts.
constexpr int kMaxSloupcu = 10;
// These are positions in rgTypGrafu, whose items run from 0, vertical bars, to 4, pie. BuildChart
// casts the same number to ChartKind, so a new or moved item has to be matched here and in that
// enum.
constexpr int kPie = 4;
constexpr int kHorizontal = 1;
constexpr int kLine = 2;

// Values are read with AsFloat, so only the number types listed may be offered; text and dates
// fall to the default branch.
bool isChartable(const Field *field)
{
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
    }
}

bool isDate(const Field *field)
{
    return field->DataType() == ftDate || field->DataType() == ftDateTime;
}

} // namespace

// Built on the first call and returned by reference, so callers change the one shared copy.
TInfoChartsParametry &InfoChartsParametry()
{
    static TInfoChartsParametry parametry;
    return parametry;
}

// Walks the table once. The value at position n of each series belongs to category n, so two
// fields over three rows give two series of three values.
ChartData ChartDataFromTable(MemTable &table, const QString &labelField, const QList<Field *> &valueFields)
{
    ChartData data;
    Field *label = table.FieldByName(labelField);
    // The series are created first, in field order, so that index i in the loop below means the
    // same field in both lists.
    for (Field *f : valueFields) data.series.push_back({f->DisplayName().replace(QLatin1Char('|'), QStringLiteral(" - ")), {}});
    // Declared before the guard that restores the position, so it is destroyed after it: the
    // cursor is back in place before the controls are enabled again.
    const DisableControls vypnuto(table);
    const Bookmark keep = table.GetBookmark();
    const auto restore = qScopeGuard([&] {
        // The position may be null or no longer valid; the cursor then stays where the loop left
        // it.
        if (!keep.isNull() && table.BookmarkValid(keep)) table.GotoBookmark(keep);
    });
    for (table.First(); !table.Eof(); table.Next()) {
        data.categories << label->DisplayText();
        for (int i = 0; i < valueFields.size(); ++i)
            data.series[static_cast<size_t>(i)].values.push_back(valueFields[i]->AsFloat());
    }
    return data;
}

// The table must stay alive as long as the form, which goes back to it for the checked fields and
// the chart data. The field xLabelsSource has to exist, as it is used without a check.
TfInfoCharts::TfInfoCharts(MemTable &table, const QString &xLabelsSource, const StringArray &zakazaneSloupce,
                           bool carovyEnabled, QWidget *parent, const StringArray &vychoziSloupce)
    : TFormMX(parent), FTable(table), FXLabelsSource(xLabelsSource)
{
    setObjectName(QStringLiteral("fInfoCharts"));
    setWindowTitle(QStringLiteral("Graf"));
    resize(900, 600);
    auto *main = new QVBoxLayout(this);
    DBChart1 = new DataChart(this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    main->addWidget(DBChart1, 1);

    auto *bottom = new QHBoxLayout;
    btnZavrit = AddRowButton(bottom, this, QStringLiteral("Zavřít"), QStringLiteral("btnZavrit"));
    btnTisk = AddRowButton(bottom, this, QStringLiteral("Tisk"), QStringLiteral("btnTisk"));
    btnKopirovat = AddRowButton(bottom, this, QStringLiteral("Kopírovat do schránky"), QStringLiteral("btnKopirovat"));
    bottom->addStretch(1);
    labStranka = new QLabel(this);
    labStranka->setObjectName(QStringLiteral("labStranka"));
    bottom->addWidget(labStranka);
    btnPrvni = AddRowButton(bottom, this, QStringLiteral("První"), QStringLiteral("btnPrvni"));
    btnPredch = AddRowButton(bottom, this, QStringLiteral("Předch."), QStringLiteral("btnPredch"));
    btnDalsi = AddRowButton(bottom, this, QStringLiteral("Další"), QStringLiteral("btnDalsi"));
    btnPosl = AddRowButton(bottom, this, QStringLiteral("Posl."), QStringLiteral("btnPosl"));
    main->addLayout(bottom);

    connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    connect(btnTisk, &QPushButton::clicked, this, Guarded([this] { Tisk(); }));
    connect(btnKopirovat, &QPushButton::clicked, this, Guarded([this] { KopirovatDoSchranky(); }));
    connect(btnPrvni, &QPushButton::clicked, this, Guarded([this] { DBChart1->setPage(1); }));
    connect(btnPredch, &QPushButton::clicked, this, Guarded([this] { DBChart1->setPage(DBChart1->page() - 1); }));
    connect(btnDalsi, &QPushButton::clicked, this, Guarded([this] { DBChart1->setPage(DBChart1->page() + 1); }));
    connect(btnPosl, &QPushButton::clicked, this, Guarded([this] { DBChart1->setPage(DBChart1->pageCount()); }));
    // The panel listens to the chart and not to the buttons, so it follows a page change from
    // whatever source.
    DBChart1->onPageChange = [this] { UpdatePagePanel(); };

    // Has to come first: the lines below fill the label, radio group and list that it creates.
    buildSettingsPanel();
    Field *category = table.FieldByName(xLabelsSource);
    labVodorovnaOsa->setText(category->DisplayName().replace(QLatin1Char('|'), QStringLiteral(" - ")));
    // A line chart is offered when the horizontal axis is a date, or when the caller allows it for
    // other categories.
    rgTypGrafu->Button(kLine)->setEnabled(isDate(category) || carovyEnabled);
    int widest = 0;
    const QFontMetrics metrics(clbSloupce->font());
    for (int i = 0; i < table.GetFields().Count(); ++i) {
        Field *f = table.GetFields()[i];
        // The category itself, hidden fields and fields that are not numbers are never offered.
        if (f == category || !f->Visible() || !isChartable(f)) continue;
        if (zakazaneSloupce.contains(f->FieldName(), Qt::CaseInsensitive)) continue;
        auto *item = new QListWidgetItem(f->DisplayName().replace(QLatin1Char('|'), QStringLiteral(" - ")), clbSloupce);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The visible text is a label, so the field name is kept beside it; checkedFields finds
        // the field by that name.
        item->setData(Qt::UserRole, f->FieldName());
        widest = std::max(widest, metrics.horizontalAdvance(item->text()) + 24);
    }
    // Two columns of entries unless one is wider than half the list.
    const bool single = widest > clbSloupce->width() / 2 - 20;
    // The list is 420 wide, so an entry over 190 leads to one column; otherwise each cell is 206
    // wide. An empty size turns the grid off.
    clbSloupce->setGridSize(single ? QSize() : QSize(clbSloupce->width() / 2 - 4, metrics.height() + 6));
    predvybratSloupce(vychoziSloupce);
}

// The columns of the last chart when any is offered here, else the given
// ones, else the first: OK draws a chart at once.
void TfInfoCharts::predvybratSloupce(const StringArray &vychozi)
{
    // Ticks the offered columns that are named, up to the limit, and tells whether there was any.
    // Names not offered here are passed over, so a list from another table does no harm.
    auto zaskrtnout = [this](const StringArray &nazvy) {
        int pocet = 0;
        for (int i = 0; i < clbSloupce->count() && pocet < kMaxSloupcu; ++i) {
            QListWidgetItem *item = clbSloupce->item(i);
            if (!nazvy.contains(item->data(Qt::UserRole).toString(), Qt::CaseInsensitive)) continue;
            item->setCheckState(Qt::Checked);
            ++pocet;
        }
        return pocet > 0;
    };
    // The second call runs only when the first ticked nothing, so the two sources never mix.
    if (zaskrtnout(InfoChartsParametry().Sloupce) || zaskrtnout(vychozi)) return;
    if (clbSloupce->count() > 0) clbSloupce->item(0)->setCheckState(Qt::Checked);
}

TfInfoCharts::~TfInfoCharts() = default;

void TfInfoCharts::buildSettingsPanel()
{
    panelNastaveni = new QWidget(this);
    panelNastaveni->setObjectName(QStringLiteral("panelNastaveni"));
    // The panel is a child of the chart window but in none of its layouts, so it stays hidden
    // until RunSettings gives it to InputPanel.
    panelNastaveni->setVisible(false);
    auto *grid = new QGridLayout(panelNastaveni);
    grid->addWidget(new QLabel(QStringLiteral("Vodorovná osa:"), panelNastaveni), 0, 0);
    labVodorovnaOsa = new QLabel(panelNastaveni);
    labVodorovnaOsa->setObjectName(QStringLiteral("labVodorovnaOsa"));
    grid->addWidget(labVodorovnaOsa, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vykreslit údaje:"), panelNastaveni), 1, 0, Qt::AlignTop);
    clbSloupce = new QListWidget(panelNastaveni);
    clbSloupce->setObjectName(QStringLiteral("clbSloupce"));
    clbSloupce->setFixedSize(420, 150);
    clbSloupce->setFlow(QListView::TopToBottom);
    clbSloupce->setWrapping(true);
    clbSloupce->setResizeMode(QListView::Adjust);
    grid->addWidget(clbSloupce, 1, 1);
    auto *radios = new QHBoxLayout;
    rgTypGrafu = new TRadioGroup(panelNastaveni);
    rgTypGrafu->setObjectName(QStringLiteral("rgTypGrafu"));
    rgTypGrafu->setTitle(QStringLiteral("Typ grafu"));
    rgTypGrafu->SetItems({QStringLiteral("Sloupcový vertikální"), QStringLiteral("Sloupcový horizontální"),
                          QStringLiteral("Čárový"), QStringLiteral("Bodový"), QStringLiteral("Koláčový")});
    rgPopiskyHodnot = new TRadioGroup(panelNastaveni);
    rgPopiskyHodnot->setObjectName(QStringLiteral("rgPopiskyHodnot"));
    rgPopiskyHodnot->setTitle(QStringLiteral("Popisky hodnot"));
    // The order counts: settingsChanged uses item 0 for no marks, and BuildChart casts the
    // position to ChartMarks.
    rgPopiskyHodnot->SetItems({QStringLiteral("Žádné"), QStringLiteral("Hodnoty"), QStringLiteral("Procenta"),
                               QStringLiteral("Procenta z celku")});
    radios->addWidget(rgTypGrafu);
    radios->addWidget(rgPopiskyHodnot);
    grid->addLayout(radios, 2, 0, 1, 2);
    auto *perPage = new QHBoxLayout;
    const QString hint = QStringLiteral(
        "Větší počet hodnot v grafu je možné rozdělit do několika \"stránek\", mezi kterými lze přepínat.");
    auto *perPageLabel = new QLabel(QStringLiteral("Počet hodnot na stránku:"), panelNastaveni);
    perPageLabel->setToolTip(hint);
    sePocetHodnot = new QSpinBox(panelNastaveni);
    sePocetHodnot->setObjectName(QStringLiteral("sePocetHodnot"));
    sePocetHodnot->setRange(0, 100);
    sePocetHodnot->setToolTip(hint);
    perPage->addWidget(perPageLabel);
    perPage->addWidget(sePocetHodnot);
    perPage->addWidget(new QLabel(QStringLiteral("(0=všechny)"), panelNastaveni));
    perPage->addStretch(1);
    grid->addLayout(perPage, 3, 0, 1, 2);

    // Both controls lead to one handler, because the rule for horizontal bars depends on type and
    // page size together.
    rgTypGrafu->OnClick = [this] { settingsChanged(); };
    connect(sePocetHodnot, &QSpinBox::valueChanged, this, Guarded([this] { settingsChanged(); }));
}

// Brings the dependent controls in line with the type. Horizontal bars with, say, 20 values per
// page switch the marks to none and lock them; with 0 per page the marks are free again.
void TfInfoCharts::settingsChanged()
{
    const int kind = rgTypGrafu->ItemIndex();
    if (kind == kHorizontal && sePocetHodnot->value() > 0) {
        rgPopiskyHodnot->SetItemIndex(0);
        rgPopiskyHodnot->setEnabled(false);
    } else {
        rgPopiskyHodnot->setEnabled(true);
    }
    if (kind == kPie) {
        // Without the block, setting the value would call this method again through valueChanged.
        const QSignalBlocker block(sePocetHodnot);
        sePocetHodnot->setValue(0);
        sePocetHodnot->setEnabled(false);
    } else {
        sePocetHodnot->setEnabled(true);
    }
}

// The result follows the list, which was filled in the table's field order, so the series come in
// that order however the user ticked them. The fields still belong to the table.
QList<Field *> TfInfoCharts::checkedFields() const
{
    QList<Field *> out;
    for (int i = 0; i < clbSloupce->count(); ++i)
        if (clbSloupce->item(i)->checkState() == Qt::Checked)
            out << FTable.FieldByName(clbSloupce->item(i)->data(Qt::UserRole).toString());
    return out;
}

// An empty text means the settings are fine. The pie rule comes last, so a pie with 11 columns
// reports the general limit and one with 2 reports the pie rule.
QString TfInfoCharts::CheckSettings() const
{
    const int count = CheckedItemCount(clbSloupce);
    if (count == 0) return QStringLiteral("Vyberte alespoň jeden sloupec.");
    if (count > kMaxSloupcu)
        return QStringLiteral("Vybral/a jste příliš mnoho sloupců.\r\nMaximální počet sloupců: %1").arg(kMaxSloupcu);
    if (rgTypGrafu->ItemIndex() == kPie && count > 1)
        return QStringLiteral("U koláčového grafu smí být jen jedna proměnná!");
    return {};
}

// The shared settings are written only after the panel is accepted; on cancel they stay as they
// were.
bool TfInfoCharts::RunSettings()
{
    TInfoChartsParametry &p = InfoChartsParametry();
    rgTypGrafu->SetItemIndex(p.TypGrafu);
    // The remembered type may be the line chart, which can be disabled for this table; vertical
    // bars take its place.
    if (!rgTypGrafu->Button(p.TypGrafu)->isEnabled()) rgTypGrafu->SetItemIndex(0);
    rgPopiskyHodnot->SetItemIndex(p.PopiskyHodnot);
    sePocetHodnot->setValue(p.HodnotNaStranku);
    // Called directly, because setting a spin box to the value it already has emits no signal and
    // the locks would not be brought up to date.
    settingsChanged();
    const bool ok = InputPanel(panelNastaveni, rgTypGrafu, QStringLiteral("Nastavení grafu"), true, 0, 0, bsSizeable,
                               [this](QObject *, TCloseAction &action) {
                                   const QString error = CheckSettings();
                                   if (error.isEmpty()) return;
                                   MsgBox(error, MB_ICONWARNING);
                                   // Refuses the close, so the panel stays open and the user can
                                   // correct the choice.
                                   action = caNone;
                               });
    if (!ok) return false;
    p.TypGrafu = rgTypGrafu->ItemIndex();
    p.PopiskyHodnot = rgPopiskyHodnot->ItemIndex();
    p.HodnotNaStranku = sePocetHodnot->value();
    // Cleared first so that columns of earlier charts do not pile up. Names are stored, not
    // fields, because the next chart may have another table.
    p.Sloupce.clear();
    for (const Field *f : checkedFields()) p.Sloupce << f->FieldName();
    return true;
}

// Needs an accepted RunSettings before it, since it takes both the shared settings and the ticked
// columns as they stand.
void TfInfoCharts::BuildChart(const QString &title)
{
    const TInfoChartsParametry &p = InfoChartsParametry();
    DBChart1->setTitle(title);
    DBChart1->setKind(static_cast<ChartKind>(p.TypGrafu));
    DBChart1->setMarks(static_cast<ChartMarks>(p.PopiskyHodnot));
    DBChart1->setPointsPerPage(p.HodnotNaStranku);
    DBChart1->setChartData(ChartDataFromTable(FTable, FXLabelsSource, checkedFields()));
    // Fills the page label for the first time, whether or not the chart reported a page change
    // while loading.
    UpdatePagePanel();
}

// On page 1 of 3 only the two forward buttons work, on page 3 only the two backward ones; with a
// single page all four are off. This keeps the page buttons from stepping outside the range.
void TfInfoCharts::UpdatePagePanel()
{
    const int page = DBChart1->page();
    const int count = DBChart1->pageCount();
    labStranka->setText(QStringLiteral("Stránka %1 z %2").arg(page).arg(count));
    btnPrvni->setEnabled(page > 1);
    btnPredch->setEnabled(page > 1);
    btnDalsi->setEnabled(page < count);
    btnPosl->setEnabled(page < count);
}

void TfInfoCharts::Tisk()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog, so that what the user picks there has the last word.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(DBChart1->title());
    if (!EffectiveReportPreviewServices().printDialog(printer, this)) return;
    DBChart1->printTo(printer);
}

void TfInfoCharts::KopirovatDoSchranky()
{
    const int format = UserDialog(QStringLiteral("Zvolte formát obrázku"), QStringLiteral("Kopírování grafu do schránky"),
                                  {QStringLiteral("&Bitmapa"), QStringLiteral("&SVG")}, true, MB_ICONQUESTION);
    const QSize size = DBChart1->size();
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto *mime = new QMimeData;
    if (format == 0)
        mime->setImageData(DBChart1->toImage(size));
    else
        mime->setData(QStringLiteral("image/svg+xml"), DBChart1->toSvg(size));
    QApplication::clipboard()->setMimeData(mime);
}

// Forgets the columns of the last chart along with the type, marks and page size.
void TfInfoCharts::InitParametry()
{
    InfoChartsParametry() = TInfoChartsParametry();
}

void TfInfoCharts::ShowChart(MemTable &table, const QString &xLabelsSource, const StringArray &zakazaneSloupce,
                             bool carovyEnabled, const QString &title, const StringArray &vychoziSloupce)
{
    // Checked before the form is built, because its constructor reads the category field at once.
    MX_ASSERT_MSG(table.FindField(xLabelsSource) != nullptr,
                  QStringLiteral("The chart's category field %1 is missing").arg(xLabelsSource));
    TfInfoCharts form(table, xLabelsSource, zakazaneSloupce, carovyEnabled, QApplication::activeWindow(),
                      vychoziSloupce);
    // Cancelled settings end the call before any data is read for the chart.
    if (!form.RunSettings()) return;
    form.BuildChart(title);
    form.ShowModal();
}
