#include "ReportDesignerWindow.h"

#include "ReportDesignCanvas.h"
#include "ReportError.h"
#include "ReportPainter.h"
#include "ReportPreviewServices.h"
#include "ReportResultEditor.h"

#include "DataSet.h"
#include "Field.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr double kUnitsPerMm = 96.0 / 25.4;
const QStringList kAlign{QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed"),
                         QStringLiteral("Do bloku")};
enum TreeRole { RoleText = Qt::UserRole + 1 };

QString mm(double units)
{
    return QLocale(QLocale::Czech).toString(units / kUnitsPerMm, 'f', 1);
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("Ano") : QStringLiteral("Ne");
}

bool parseNumber(const QString &text, double &value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool parseYesNo(const QString &text, bool &value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("ano") || t == QLatin1String("1")) value = true;
    else if (t == QLatin1String("ne") || t == QLatin1String("0")) value = false;
    else return false;
    return true;
}

std::unique_ptr<ReportBand> &pageSlot(ReportPage &page, ReportBandType type)
{
    static std::unique_ptr<ReportBand> none;
    switch (type) {
    case ReportBandType::ReportTitle: return page.reportTitle;
    case ReportBandType::ReportSummary: return page.reportSummary;
    case ReportBandType::PageHeader: return page.pageHeader;
    case ReportBandType::PageFooter: return page.pageFooter;
    case ReportBandType::ColumnHeader: return page.columnHeader;
    case ReportBandType::ColumnFooter: return page.columnFooter;
    default: none.reset(); return none;
    }
}

// Removes a band from wherever it hangs in the page; true when found.
bool removeBand(std::unique_ptr<ReportBand> &slot, const ReportBand *band);
bool removeBandIn(std::vector<std::unique_ptr<ReportBand>> &list, const ReportBand *band)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == band) {
            list.erase(it);
            return true;
        }
        if (removeBand(*it, band)) return true;
    }
    return false;
}
bool removeBand(std::unique_ptr<ReportBand> &slot, const ReportBand *band)
{
    if (!slot) return false;
    if (slot.get() == band) {
        slot.reset();
        return true;
    }
    return removeBand(slot->header, band) || removeBand(slot->footer, band) || removeBand(slot->child, band) ||
           removeBand(slot->groupFooter, band) || removeBandIn(slot->details, band);
}

} // namespace

ReportDesignerWindow::ReportDesignerWindow(ReportTemplate &report, const ReportDataSources &sources,
                                           const ReportVariables &variables, QWidget *parent)
    : QDialog(parent), m_report(report), m_sources(sources), m_variables(variables)
{
    setObjectName(QStringLiteral("ReportDesignerWindow"));
    setWindowTitle(QStringLiteral("Návrh tiskové sestavy") + (report.name.isEmpty() ? QString() : QStringLiteral(" - ") + report.name));
    buildUi();
    fillTree();
    showPage();
    resize(1200, 800);
}

ReportDesignerWindow::~ReportDesignerWindow() = default;

void ReportDesignerWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    layout->addWidget(bar);
    auto action = [&](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("actNew", QStringLiteral("Nová sestava"), [this] { newReport(); });
    action("actSave", QStringLiteral("Uložit"), [this] {
        m_saveRequested = true;
        accept();
    });
    m_openFile = action("actOpenFile", QStringLiteral("Otevřít soubor"), [this] { loadFile(); });
    m_saveFile = action("actSaveFile", QStringLiteral("Uložit do souboru"), [this] { saveFile(); });
    setFilesAllowed(false);
    bar->addSeparator();
    action("actText", QStringLiteral("Text"), [this] { addObject(ReportComponentKind::Memo); });
    action("actLine", QStringLiteral("Čára"), [this] { addObject(ReportComponentKind::Line); });
    action("actShape", QStringLiteral("Obdélník"), [this] { addObject(ReportComponentKind::Shape); });
    action("actPicture", QStringLiteral("Obrázek"), [this] { addObject(ReportComponentKind::Picture); });
    auto *bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("Přidat pás"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    for (ReportBandType t : {ReportBandType::ReportTitle, ReportBandType::PageHeader, ReportBandType::ColumnHeader,
                             ReportBandType::MasterData, ReportBandType::ColumnFooter, ReportBandType::ReportSummary,
                             ReportBandType::PageFooter})
        connect(bandMenu->addAction(ReportBandTypeCaption(t)), &QAction::triggered, this, [this, t] { addBand(t); });
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    action("actDelete", QStringLiteral("Smazat"), [this] { deleteSelected(); });
    bar->addSeparator();
    action("actPreview", QStringLiteral("Obnovit náhled"), [this] { refreshPreview(); });
    action("actClose", QStringLiteral("Zavřít"), [this] { reject(); });

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(split, 1);

    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("DataTree"));
    m_tree->setHeaderLabel(QStringLiteral("Data a proměnné"));
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { insertFromTree(item); });

    auto *middle = new QWidget(split);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    m_pages = new QTabBar(middle);
    m_pages->setObjectName(QStringLiteral("PageTabs"));
    connect(m_pages, &QTabBar::currentChanged, this, [this](int i) { setCurrentPage(i); });
    middleLayout->addWidget(m_pages);
    auto *scroll = new QScrollArea(middle);
    scroll->setObjectName(QStringLiteral("ScrollArea"));
    scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new ReportDesignCanvas;
    scroll->setWidget(m_canvas);
    middleLayout->addWidget(scroll, 1);

    auto *right = new QSplitter(Qt::Vertical, split);
    m_properties = new QTableWidget(0, 2, right);
    m_properties->setObjectName(QStringLiteral("PropertyGrid"));
    m_properties->setHorizontalHeaderLabels({QStringLiteral("Vlastnost"), QStringLiteral("Hodnota")});
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->verticalHeader()->hide();
    connect(m_properties, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_fillingProperties || column != 1) return;
        const QString caption = m_properties->item(row, 0)->text();
        const QString value = m_properties->item(row, 1)->text();
        // The grid is rebuilt afterwards: not from inside its own signal.
        QTimer::singleShot(0, this, [this, caption, value] {
            if (!setProperty(caption, value)) fillProperties();
        });
    });
    m_preview = new QLabel(right);
    m_preview->setObjectName(QStringLiteral("lblPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_preview->setMinimumHeight(200);
    m_preview->setWordWrap(true);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 2);
    split->setSizes({220, 680, 300});

    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(400);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { refreshPreview(); });

    m_canvas->onChanged = [this] { changed(); };
    m_canvas->onSelectionChanged = [this](ReportComponent *) { fillProperties(); };
    m_canvas->onEditObject = [this](ReportObject *o) {
        auto *memo = dynamic_cast<ReportMemo *>(o);
        if (!memo) return;
        if (editMemo) {
            if (editMemo(*memo)) changed();
            return;
        }
        QString text = memo->text;
        if (ReportEditMemoText(this, QStringLiteral("Text"), text, runDialog) && text != memo->text)
            setProperty(QStringLiteral("Text"), text);
    };
}

void ReportDesignerWindow::setFilesAllowed(bool allowed)
{
    m_openFile->setVisible(allowed);
    m_saveFile->setVisible(allowed);
}

void ReportDesignerWindow::fillTree()
{
    m_tree->clear();
    auto *data = new QTreeWidgetItem(m_tree, {QStringLiteral("Data")});
    for (const auto &[name, dataSet] : m_sources.all()) {
        auto *source = new QTreeWidgetItem(data, {name});
        if (!dataSet) continue;
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const QString field = dataSet->GetFields()[i]->FieldName();
            auto *item = new QTreeWidgetItem(source, {field});
            item->setData(0, RoleText, QStringLiteral("[%1.\"%2\"]").arg(name, field));
        }
    }
    auto *vars = new QTreeWidgetItem(m_tree, {QStringLiteral("Proměnné")});
    QTreeWidgetItem *category = vars;
    for (const ReportVariables::Entry &e : m_variables.entries()) {
        if (e.isCategory()) {
            category = new QTreeWidgetItem(vars, {e.name.mid(1)});
            continue;
        }
        auto *item = new QTreeWidgetItem(category, {e.name});
        item->setData(0, RoleText, QStringLiteral("[%1]").arg(e.name));
    }
    auto *system = new QTreeWidgetItem(m_tree, {QStringLiteral("Systémové")});
    for (const char *v : {"Page", "TotalPages", "Date", "Time"}) {
        auto *item = new QTreeWidgetItem(system, {QString::fromLatin1(v)});
        item->setData(0, RoleText, QStringLiteral("[%1]").arg(QString::fromLatin1(v)));
    }
    m_tree->expandToDepth(0);
}

void ReportDesignerWindow::showPage()
{
    {
        const QSignalBlocker block(m_pages);
        while (m_pages->count() > 0) m_pages->removeTab(0);
        for (const auto &p : m_report.pages) m_pages->addTab(p->name.isEmpty() ? QStringLiteral("Stránka") : p->name);
        m_pages->setCurrentIndex(m_page);
    }
    m_canvas->setPage(m_page < int(m_report.pages.size()) ? m_report.pages[size_t(m_page)].get() : nullptr, false);
    fillProperties();
}

void ReportDesignerWindow::setCurrentPage(int page)
{
    if (page < 0 || page >= int(m_report.pages.size()) || page == m_page) return;
    m_page = page;
    showPage();
}

void ReportDesignerWindow::changed()
{
    m_modified = true;
    m_canvas->relayout();
    fillProperties();
    m_previewTimer->start();
}

QString ReportDesignerWindow::uniqueName(const QString &prefix) const
{
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!m_report.find(name)) return name;
    }
}

void ReportDesignerWindow::newReport()
{
    ReportTemplate fresh;
    fresh.name = m_report.name;
    fresh.variables = m_report.variables;
    auto page = std::make_unique<ReportPage>();
    page->name = QStringLiteral("Page1");
    page->reportTitle = std::make_unique<ReportBand>(ReportBandType::ReportTitle);
    page->reportTitle->name = QStringLiteral("ReportTitle1");
    page->reportTitle->height = 40;
    auto data = std::make_unique<ReportBand>(ReportBandType::MasterData);
    data->name = QStringLiteral("MasterData1");
    data->height = 20;
    page->bands.push_back(std::move(data));
    page->pageFooter = std::make_unique<ReportBand>(ReportBandType::PageFooter);
    page->pageFooter->name = QStringLiteral("PageFooter1");
    page->pageFooter->height = 24;
    fresh.pages.push_back(std::move(page));
    m_report = std::move(fresh);
    m_page = 0;
    showPage();
    changed();
}

bool ReportDesignerWindow::selectComponent(const QString &name)
{
    for (int p = 0; p < int(m_report.pages.size()); ++p)
        for (ReportBand *b : ReportPageBands(*m_report.pages[size_t(p)])) {
            ReportComponent *hit = b->name.compare(name, Qt::CaseInsensitive) == 0 ? b : nullptr;
            for (const auto &o : b->objects)
                if (!hit && o->name.compare(name, Qt::CaseInsensitive) == 0) hit = o.get();
            if (hit) {
                setCurrentPage(p);
                m_canvas->select(hit);
                return true;
            }
        }
    return false;
}

ReportObject *ReportDesignerWindow::addObject(ReportComponentKind kind, double left, double top)
{
    ReportBand *band = m_canvas->selectedBand();
    if (!band && !m_canvas->strips().empty()) band = m_canvas->strips().front().band;
    if (!band) return nullptr;
    std::unique_ptr<ReportObject> o;
    switch (kind) {
    case ReportComponentKind::Memo: {
        auto m = std::make_unique<ReportMemo>();
        m->name = uniqueName(QStringLiteral("Memo"));
        m->width = 160;
        m->height = 18;
        m->text = QStringLiteral("Text");
        o = std::move(m);
        break;
    }
    case ReportComponentKind::Line: {
        auto l = std::make_unique<ReportLine>();
        l->name = uniqueName(QStringLiteral("Line"));
        l->width = 160;
        o = std::move(l);
        break;
    }
    case ReportComponentKind::Shape: {
        auto s = std::make_unique<ReportShape>();
        s->name = uniqueName(QStringLiteral("Shape"));
        s->width = 80;
        s->height = 40;
        o = std::move(s);
        break;
    }
    case ReportComponentKind::Picture: {
        auto p = std::make_unique<ReportPicture>();
        p->name = uniqueName(QStringLiteral("Picture"));
        p->width = 80;
        p->height = 60;
        o = std::move(p);
        break;
    }
    default: return nullptr;
    }
    o->left = left;
    o->top = top;
    ReportObject *raw = band->add(std::move(o));
    if (band->height < raw->top + raw->height) band->height = raw->top + std::max(raw->height, 1.0);
    m_canvas->relayout();
    m_canvas->select(raw);
    changed();
    return raw;
}

ReportBand *ReportDesignerWindow::addBand(ReportBandType type)
{
    if (m_page >= int(m_report.pages.size())) return nullptr;
    ReportPage &page = *m_report.pages[size_t(m_page)];
    auto band = std::make_unique<ReportBand>(type);
    band->height = 24;
    QString prefix = QStringLiteral("Band");
    switch (type) {
    case ReportBandType::ReportTitle: prefix = QStringLiteral("ReportTitle"); break;
    case ReportBandType::ReportSummary: prefix = QStringLiteral("ReportSummary"); break;
    case ReportBandType::PageHeader: prefix = QStringLiteral("PageHeader"); break;
    case ReportBandType::PageFooter: prefix = QStringLiteral("PageFooter"); break;
    case ReportBandType::ColumnHeader: prefix = QStringLiteral("ColumnHeader"); break;
    case ReportBandType::ColumnFooter: prefix = QStringLiteral("ColumnFooter"); break;
    case ReportBandType::MasterData: prefix = QStringLiteral("MasterData"); break;
    default: return nullptr;
    }
    band->name = uniqueName(prefix);
    ReportBand *raw = band.get();
    if (type == ReportBandType::MasterData) {
        page.bands.push_back(std::move(band));
    } else {
        std::unique_ptr<ReportBand> &slot = pageSlot(page, type);
        if (slot) {
            m_canvas->select(slot.get());
            return slot.get();
        }
        slot = std::move(band);
    }
    m_canvas->relayout();
    m_canvas->select(raw);
    changed();
    return raw;
}

bool ReportDesignerWindow::deleteSelected()
{
    if (dynamic_cast<ReportObject *>(m_canvas->selected())) return m_canvas->deleteSelected();
    auto *band = dynamic_cast<ReportBand *>(m_canvas->selected());
    if (!band || m_page >= int(m_report.pages.size())) return false;
    ReportPage &page = *m_report.pages[size_t(m_page)];
    bool removed = removeBandIn(page.bands, band);
    for (auto *slot : {&page.reportTitle, &page.reportSummary, &page.pageHeader, &page.pageFooter, &page.columnHeader,
                       &page.columnFooter})
        removed = removed || removeBand(*slot, band);
    if (!removed) return false;
    m_canvas->select(nullptr);
    changed();
    return true;
}

ReportMemo *ReportDesignerWindow::insertFromTree(QTreeWidgetItem *item)
{
    const QString text = item ? item->data(0, RoleText).toString() : QString();
    if (text.isEmpty()) return nullptr;
    auto *memo = dynamic_cast<ReportMemo *>(addObject(ReportComponentKind::Memo));
    if (!memo) return nullptr;
    memo->text = text;
    changed();
    return memo;
}

void ReportDesignerWindow::fillProperties()
{
    m_fillingProperties = true;
    m_properties->setRowCount(0);
    auto row = [this](const QString &caption, const QString &value) {
        const int r = m_properties->rowCount();
        m_properties->insertRow(r);
        auto *c = new QTableWidgetItem(caption);
        c->setFlags(Qt::ItemIsEnabled);
        m_properties->setItem(r, 0, c);
        m_properties->setItem(r, 1, new QTableWidgetItem(value));
    };
    ReportComponent *c = m_canvas->selected();
    if (c) {
        row(QStringLiteral("Název"), c->name);
        row(QStringLiteral("Viditelný"), yesNo(c->visible));
    }
    if (auto *o = dynamic_cast<ReportObject *>(c)) {
        row(QStringLiteral("Vlevo [mm]"), mm(o->left));
        row(QStringLiteral("Nahoře [mm]"), mm(o->top));
        row(QStringLiteral("Šířka [mm]"), mm(o->width));
        row(QStringLiteral("Výška [mm]"), mm(o->height));
    }
    if (auto *m = dynamic_cast<ReportMemo *>(c)) {
        row(QStringLiteral("Text"), m->text);
        row(QStringLiteral("Písmo"), m->font.family);
        row(QStringLiteral("Velikost písma"), QLocale(QLocale::Czech).toString(m->font.size));
        row(QStringLiteral("Tučné"), yesNo(m->font.bold));
        row(QStringLiteral("Kurzíva"), yesNo(m->font.italic));
        row(QStringLiteral("Zarovnání"), kAlign.value(int(m->hAlign)));
        row(QStringLiteral("Rámeček"), yesNo(m->frame.any()));
        row(QStringLiteral("Zalamovat"), yesNo(m->wordWrap));
    }
    if (auto *b = dynamic_cast<ReportBand *>(c)) {
        row(QStringLiteral("Výška [mm]"), mm(b->height));
        if (b->isData()) {
            row(QStringLiteral("Datová sada"), b->dataSet);
            row(QStringLiteral("Počet řádků"), QString::number(b->rowCount));
        }
        row(QStringLiteral("Nová stránka"), yesNo(b->startNewPage));
    }
    m_fillingProperties = false;
}

bool ReportDesignerWindow::setProperty(const QString &caption, const QString &value)
{
    ReportComponent *c = m_canvas->selected();
    if (!c) return false;
    auto refuse = [this, &caption](const QString &why) {
        EffectiveReportPreviewServices().showError(this, QStringLiteral("%1: %2").arg(caption, why));
        return false;
    };
    auto *o = dynamic_cast<ReportObject *>(c);
    auto *m = dynamic_cast<ReportMemo *>(c);
    auto *b = dynamic_cast<ReportBand *>(c);
    double number = 0;
    bool flag = false;
    const bool isMm = caption.endsWith(QLatin1String("[mm]"));
    if (isMm && (!parseNumber(value, number) || number < -10000 || number > 10000))
        return refuse(QStringLiteral("Zadejte číslo v milimetrech."));
    const double units = number * kUnitsPerMm;
    if (caption == QStringLiteral("Název")) {
        const QString name = value.trimmed();
        if (name.isEmpty()) return refuse(QStringLiteral("Zadejte název."));
        if (ReportComponent *other = m_report.find(name); other && other != c)
            return refuse(QStringLiteral("Název \"%1\" už má jiný prvek.").arg(name));
        c->name = name;
    } else if (caption == QStringLiteral("Viditelný") || caption == QStringLiteral("Tučné") ||
               caption == QStringLiteral("Kurzíva") || caption == QStringLiteral("Rámeček") ||
               caption == QLatin1String("Zalamovat") || caption == QStringLiteral("Nová stránka")) {
        if (!parseYesNo(value, flag)) return refuse(QStringLiteral("Zadejte Ano nebo Ne."));
        if (caption == QStringLiteral("Viditelný")) c->visible = flag;
        else if (caption == QStringLiteral("Nová stránka") && b) b->startNewPage = flag;
        else if (!m) return false;
        else if (caption == QStringLiteral("Tučné")) m->font.bold = flag;
        else if (caption == QStringLiteral("Kurzíva")) m->font.italic = flag;
        else if (caption == QStringLiteral("Rámeček")) m->frame.setAll(flag);
        else m->wordWrap = flag;
    } else if (o && caption == QLatin1String("Vlevo [mm]")) {
        o->left = std::max(0.0, units);
    } else if (o && caption == QStringLiteral("Nahoře [mm]")) {
        o->top = std::max(0.0, units);
    } else if (o && caption == QStringLiteral("Šířka [mm]")) {
        o->width = o->kind() == ReportComponentKind::Line ? units : std::max(1.0, units);
    } else if (o && caption == QStringLiteral("Výška [mm]")) {
        o->height = o->kind() == ReportComponentKind::Line ? units : std::max(1.0, units);
    } else if (b && caption == QStringLiteral("Výška [mm]")) {
        if (units < 0) return refuse(QStringLiteral("Výška nemůže být záporná."));
        b->height = units;
    } else if (m && caption == QLatin1String("Text")) {
        m->text = value;
    } else if (m && caption == QStringLiteral("Písmo")) {
        if (value.trimmed().isEmpty()) return refuse(QStringLiteral("Zadejte písmo."));
        m->font.family = value.trimmed();
    } else if (m && caption == QStringLiteral("Velikost písma")) {
        if (!parseNumber(value, number) || number < 1 || number > 400) return refuse(QStringLiteral("Zadejte velikost 1 až 400."));
        m->font.size = number;
    } else if (m && caption == QStringLiteral("Zarovnání")) {
        const int i = kAlign.indexOf(value.trimmed());
        if (i < 0) return refuse(kAlign.join(QStringLiteral(", ")));
        m->hAlign = ReportHAlign(i);
    } else if (b && caption == QStringLiteral("Datová sada")) {
        b->dataSet = value.trimmed();
    } else if (b && caption == QStringLiteral("Počet řádků")) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        if (!ok || n < 0) return refuse(QStringLiteral("Zadejte celé číslo."));
        b->rowCount = n;
    } else {
        return false;
    }
    changed();
    return true;
}

void ReportDesignerWindow::refreshPreview()
{
    m_previewTimer->stop();
    if (!prepare) {
        m_preview->setText(QString());
        return;
    }
    try {
        const auto report = prepare();
        if (!report || report->pages.empty()) {
            m_preview->setPixmap({});
            m_preview->setText(QStringLiteral("Sestava nemá žádnou stránku."));
            return;
        }
        const PreparedPage &page = report->pages.front();
        const double scale = 280.0 / std::max(page.width, 1.0);
        QImage image(QSize(int(page.width * scale), int(page.height * scale)), QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(int(96 * scale / 0.0254));
        image.setDotsPerMeterY(int(96 * scale / 0.0254));
        {
            QPainter painter(&image);
            ReportPainter().drawPage(painter, page);
            painter.setPen(Qt::gray);
            painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
        }
        m_preview->setPixmap(QPixmap::fromImage(image));
    } catch (const EReportError &e) {
        m_preview->setPixmap({});
        m_preview->setText(QStringLiteral("Náhled nelze připravit: ") + e.message());
    }
}

void ReportDesignerWindow::loadFile()
{
    const QString file = EffectiveReportPreviewServices().openFileName(this, QStringLiteral("Otevřít sestavu"),
                                                                       QStringLiteral("Sestava (*.fr3 *.xml)"));
    if (file.isEmpty()) return;
    try {
        ReportTemplate loaded = ReportTemplate::fromFile(file);
        loaded.name = m_report.name;
        m_report = std::move(loaded);
    } catch (const EReportError &e) {
        EffectiveReportPreviewServices().showError(this, e.message());
        return;
    }
    m_page = 0;
    showPage();
    changed();
}

void ReportDesignerWindow::saveFile()
{
    const QString file = EffectiveReportPreviewServices().saveFileName(this, QStringLiteral("Uložit sestavu"),
                                                                       m_report.name + QStringLiteral(".fr3"),
                                                                       QStringLiteral("Sestava (*.fr3)"));
    if (file.isEmpty()) return;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_report.toXml()) < 0)
        EffectiveReportPreviewServices().showError(this, QStringLiteral("Soubor nelze zapsat: ") + file);
}
