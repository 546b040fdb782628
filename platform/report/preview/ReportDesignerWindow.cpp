/*
 * Runs the dialog in which a print template is edited: a data tree, a canvas, property grids and a
 * live preview around one ReportTemplate. An edit takes one path: checkpoint() stores a whole copy
 * of the template, the template is changed in place, then changed() lays the canvas out again,
 * refills the grids and restarts the preview timer. Undo and redo swap whole copies, so pointers
 * into the template do not survive them and the selection is found again by name. The canvas
 * reports back through callbacks, and saving first checks that the template reads back and its
 * expressions can be evaluated.
 */
#include "ReportDesignerWindow.h"

#include "ReportDesignArrange.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignCheckDialog.h"
#include "ReportDesignDataTree.h"
#include "ReportDesignPreview.h"
#include "ReportDesignView.h"
#include "ReportDesignerProperties.h"
#include "ReportError.h"
#include "ReportExpressionCheck.h"
#include "ReportPreviewServices.h"
#include "ReportResultEditor.h"

#include "FormBuilder.h"
#include "SignalGuard.h"
#include "WholeFileWriter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

// Also the unit of the shift in paste(): a copy that would cover an object lands two steps, 8
// units, to the right and down.
constexpr double kGridStep = 4; // report units
// Each step is a full copy of the template, so this bounds memory as well as history; checkpoint()
// drops the oldest copy beyond it.
constexpr size_t kUndoDepth = 100;

// A combo box for properties that take one of a list of words.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The list of words travels with the cell under Qt::UserRole, where fillProperties() puts it.
    // A cell with an empty list gets the ordinary text editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStringList choices = index.data(Qt::UserRole).toStringList();
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->addItems(choices);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor's type tells which branch createEditor() took, so the three methods need no
        // flag between them.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writing to the model makes the table emit cellChanged, and that is how the chosen word
        // reaches setProperty().
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Gives the page's own place for a band type of which a page holds one. The caller gets a
// reference, so it can both test whether the place is taken and fill it.
std::unique_ptr<ReportBand> &pageSlot(ReportPage &page, ReportBandType type)
{
    // Shared by all calls with a type that has no such place. It is emptied before each return, so
    // the caller sees a free slot, but a band put there would belong to no page.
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

// Where a data band or group stands in its sequence: the list and the place.
struct SequencePlace {
    // Null means not found. Otherwise list and index are good only until that list is changed.
    std::vector<std::unique_ptr<ReportBand>> *list = nullptr;
    size_t index = 0;
};

// Depth-first search through the list and the details nested in it. Headers, footers, children and
// group footers hang elsewhere and are not looked at, so for them the result has a null list.
SequencePlace findInSequence(std::vector<std::unique_ptr<ReportBand>> &list, const ReportBand *band)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == band)
            return {&list, i};
        if (SequencePlace p = findInSequence(list[i]->details, band); p.list)
            return p;
    }
    return {};
}

// Removes a band from wherever it hangs in the page; true when found. A
// group header leaves its inner band in its place.
bool removeBand(std::unique_ptr<ReportBand> &slot, const ReportBand *band);
// Works in turns with removeBand(): this one takes a list of bands, that one a single slot, and
// each calls the other for what hangs below. Both compare pointers only and read the band itself
// only after it was met, while it still exists.
bool removeBandIn(std::vector<std::unique_ptr<ReportBand>> &list, const ReportBand *band)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == band) {
            // The details are moved out before the erase, which destroys the header and everything
            // it still owns. Removing G from [G{D1}, D2] gives [D1, D2]; the group footer goes
            // with the header. A band of another type takes its details along.
            std::vector<std::unique_ptr<ReportBand>> inner;
            if (band->type == ReportBandType::GroupHeader)
                inner = std::move((*it)->details);
            // erase() gives the place where the removed band stood, so the inner bands keep its
            // position in the print order. The loop must end here, as its iterator no longer holds
            // after the change.
            it = list.erase(it);
            list.insert(it, std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
            return true;
        }
        if (removeBand(*it, band))
            return true;
    }
    return false;
}
bool removeBand(std::unique_ptr<ReportBand> &slot, const ReportBand *band)
{
    if (!slot)
        return false;
    if (slot.get() == band) {
        slot.reset();
        return true;
    }
    // Stops at the first branch that had the band, since a band hangs in one place only and is
    // destroyed once found.
    return removeBand(slot->header, band) || removeBand(slot->footer, band) || removeBand(slot->child, band) ||
           removeBand(slot->groupFooter, band) || removeBandIn(slot->details, band);
}

// The stem of the name a new band gets; uniqueName() adds the number, so the first data band
// becomes "MasterData1".
QString bandPrefix(ReportBandType type)
{
    switch (type) {
    case ReportBandType::ReportTitle: return QStringLiteral("ReportTitle");
    case ReportBandType::ReportSummary: return QStringLiteral("ReportSummary");
    case ReportBandType::PageHeader: return QStringLiteral("PageHeader");
    case ReportBandType::PageFooter: return QStringLiteral("PageFooter");
    case ReportBandType::ColumnHeader: return QStringLiteral("ColumnHeader");
    case ReportBandType::ColumnFooter: return QStringLiteral("ColumnFooter");
    case ReportBandType::Header: return QStringLiteral("Header");
    case ReportBandType::Footer: return QStringLiteral("Footer");
    case ReportBandType::MasterData: return QStringLiteral("MasterData");
    case ReportBandType::DetailData: return QStringLiteral("DetailData");
    case ReportBandType::GroupHeader: return QStringLiteral("GroupHeader");
    case ReportBandType::GroupFooter: return QStringLiteral("GroupFooter");
    case ReportBandType::Child: return QStringLiteral("Child");
    }
    return QStringLiteral("Band");
}

// A name without the number at its end ("Memo12" -> "Memo").
QString namePrefix(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isDigit())
        --end;
    // A name made of digits alone, such as "12", leaves no stem, so a general word takes its place
    // and the new name still starts with a letter.
    return end == 0 ? QStringLiteral("Objekt") : name.left(end);
}

} // namespace

ReportDesignerWindow::ReportDesignerWindow(ReportTemplate &report, const ReportDataSources &sources,
                                           const ReportVariables &variables, QWidget *parent)
    : QDialog(parent), m_report(report), m_sources(sources), m_variables(variables)
{
    setObjectName(QStringLiteral("ReportDesignerWindow"));
    setWindowTitle(QStringLiteral("Návrh tiskové sestavy") + (report.name.isEmpty() ? QString() : QStringLiteral(" - ") + report.name));
    // The order matters: fillTree() and showPage() use the tree, canvas and grids that buildUi()
    // creates.
    buildUi();
    fillTree();
    showPage();
    resize(1280, 820);
}

ReportDesignerWindow::~ReportDesignerWindow() = default;

void ReportDesignerWindow::buildUi()
{
    FormBuilder b(this, Lay::column().margins(0));
    b.toolBar("ToolBar", [&] {
        b.action("actNew", "Nová sestava", [this] { newReport(); });
        b.action("actSave", "Uložit", [this] { saveAndClose(); });
        m_openFile = b.action("actOpenFile", "Otevřít soubor", [this] { loadFile(); });
        m_saveFile = b.action("actSaveFile", "Uložit do souboru", [this] { saveFile(); });
        // Has to follow the two actions above, because it uses both pointers. The file commands
        // stay hidden until the owner of the window allows them.
        setFilesAllowed(false);
        b.separator();
        m_undoAction = b.action("actUndo", "Zpět", [this] { undo(); }, {QKeySequence::Undo});
        m_redoAction = b.action("actRedo", "Znovu", [this] { redo(); }, {QKeySequence::Redo});
        b.action("actCut", "Vyjmout", [this] { cutSelected(); }, {QKeySequence::Cut});
        b.action("actCopy", "Kopírovat", [this] { copySelected(); }, {QKeySequence::Copy});
        b.action("actPaste", "Vložit", [this] { paste(); }, {QKeySequence::Paste});
        b.action("actDelete", "Smazat", [this] { deleteSelected(); });
        m_gridAction = b.action("actGrid", "Mřížka", [this](bool on) { setSnapToGrid(on); });
        m_gridAction->setCheckable(true);
        b.separator();
        // With nothing selected on the canvas, selection() falls back to the page, so this brings
        // up the page's properties.
        b.action("actPage", "Stránka", [this] { m_canvas->select(nullptr); });
        b.action("actPreview", "Obnovit náhled", [this] { refreshPreview(); });
        b.action("actClose", "Zavřít", [this] { reject(); });
    });
    // The second row: what goes into the template, and how it is arranged and shown.
    b.toolBar("InsertBar", [&] {
        b.action("actText", "Text", [this] { addObject(ReportComponentKind::Memo); });
        b.action("actRichText", "Formátovaný text", [this] { addObject(ReportComponentKind::RichText); });
        b.action("actLine", "Čára", [this] { addObject(ReportComponentKind::Line); });
        b.action("actShape", "Obdélník", [this] { addObject(ReportComponentKind::Shape); });
        b.action("actPicture", "Obrázek", [this] { addObject(ReportComponentKind::Picture); });
        b.action("actTable", "Tabulka", [this] { addObject(ReportComponentKind::Table); });
        b.action("actLoadPicture", "Načíst obrázek", [this] { choosePicture(); });
        b.menuButton("btnAddBand", "Přidat pás", [&] {
            for (ReportBandType t : {ReportBandType::ReportTitle, ReportBandType::PageHeader, ReportBandType::ColumnHeader,
                                     ReportBandType::GroupHeader, ReportBandType::Header, ReportBandType::MasterData,
                                     ReportBandType::DetailData, ReportBandType::Child, ReportBandType::Footer,
                                     ReportBandType::GroupFooter, ReportBandType::ColumnFooter, ReportBandType::ReportSummary,
                                     ReportBandType::PageFooter})
                b.action({}, ReportBandTypeCaption(t), [this, t] { addBand(t); });
        });
        b.menuButton("btnAggregate", "Agregace", [&] {
            for (const ReportDesignAggregate &a : ReportDesignAggregates()) {
                // Copied for the lambda, which runs when the user picks the command, long after
                // this loop.
                const ReportAggregateKind kind = a.kind;
                b.action({}, QString::fromUtf8(a.caption), [this, kind] { insertAggregate(kind); });
            }
        });
        b.separator();
        // Several selected objects: aligned, distributed, made the same size.
        b.menuButton("btnArrange", "Zarovnat", [&] {
            const struct {
                ReportArrange how;
                const char *name;
            } arrangeActions[] = {
                {ReportArrange::Left, "actAlignLeft"},
                {ReportArrange::HorizontalCentre, "actAlignHorizontalCentre"},
                {ReportArrange::Right, "actAlignRight"},
                {ReportArrange::Top, "actAlignTop"},
                {ReportArrange::VerticalCentre, "actAlignVerticalCentre"},
                {ReportArrange::Bottom, "actAlignBottom"},
                {ReportArrange::DistributeHorizontally, "actDistributeHorizontally"},
                {ReportArrange::DistributeVertically, "actDistributeVertically"},
                {ReportArrange::SameWidth, "actSameWidth"},
                {ReportArrange::SameHeight, "actSameHeight"},
            };
            for (const auto &a : arrangeActions) {
                // Separators split the menu into four groups: horizontal alignment, vertical
                // alignment, distribution and equal size. They depend on the order of the array
                // above.
                if (a.how == ReportArrange::Top || a.how == ReportArrange::DistributeHorizontally ||
                    a.how == ReportArrange::SameWidth)
                    b.separator();
                // The array lives only while the menu is built, so the command must hold its own
                // copy of the value and not the reference.
                const ReportArrange how = a.how;
                b.action(QString::fromLatin1(a.name), ReportArrangeCaption(how), [this, how] { arrangeSelected(how); });
            }
        });
        // Zoom: a step up or down (Ctrl++, Ctrl+-, Ctrl+wheel), 100 % (Ctrl+0), or
        // a step chosen; all in one menu, the keys working in the whole window.
        m_zoomMenu = b.menuButton("btnZoom", QString(), [&] {
            // Ctrl+= is accepted too, since on many keyboards plus is typed with Shift on that
            // key.
            b.action("actZoomIn", "Zvětšit", [this] { m_view->zoomIn(); },
                     {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
            b.action("actZoomOut", "Zmenšit", [this] { m_view->zoomOut(); }, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
            b.action("actZoom100", "Skutečná velikost", [this] { setZoomPercent(100); }, {QKeySequence(Qt::CTRL | Qt::Key_0)});
            b.separator();
            for (int percent : ReportDesignView::zoomLevels())
                b.action({}, QStringLiteral("%1 %").arg(percent), [this, percent] { setZoomPercent(percent); });
        });
    });

    QSplitter *split = b.splitter("Splitter", Qt::Horizontal, [&] {
        m_tree = b.add(b.make<ReportDesignDataTree>({}));
        connect(m_tree, &QTreeWidget::itemDoubleClicked, this, Guarded([this](QTreeWidgetItem *item) { insertFromTree(item); }));
        b.panel({}, Lay::column().tight(), [&] {
            m_pages = b.add(b.make<QTabBar>("PageTabs"));
            connect(m_pages, &QTabBar::currentChanged, this, Guarded([this](int i) { setCurrentPage(i); }));
            m_canvas = new ReportDesignCanvas;
            m_view = b.add(b.make<ReportDesignView>({}, m_canvas), {.stretch = 1});
            // The menu's parent is the tool button that opens it, so the button can show the
            // current zoom as its caption.
            m_view->onZoomChanged = [this](int percent) {
                qobject_cast<QToolButton *>(m_zoomMenu->parentWidget())->setText(QStringLiteral("Lupa %1 %").arg(percent));
            };
            // Called once by hand: the button was made with an empty caption and would stay so
            // until the first change of zoom.
            m_view->onZoomChanged(m_view->zoomPercent());
        });
        QSplitter *right = b.splitter({}, Qt::Vertical, [&] {
            m_propertyTabs = b.add(b.make<QTabWidget>("PropertyTabs"));
            for (const QString &tab : ReportDesignerPropertyTabs())
                addPropertyGrid(tab);
            m_preview = b.add(b.make<ReportDesignPreview>({}));
        });
        right->setStretchFactor(0, 3);
        right->setStretchFactor(1, 2);
        right->setSizes({460, 320});
    }, {.stretch = 1});
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 2);
    // The widths add up to 1280, the width the constructor gives the window.
    split->setSizes({200, 620, 460});

    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    // Each change restarts the wait, so the preview is prepared only after a pause. Changes at 0,
    // 300 and 600 ms give one preview at 1000 ms.
    m_previewTimer->setInterval(400);
    connect(m_previewTimer, &QTimer::timeout, this, Guarded([this] { refreshPreview(); }));
    // Needs the canvas, and the line after it needs both the canvas and the grid action, so the
    // two stand at the end.
    wireCanvas();
    setSnapToGrid(true);
}

void ReportDesignerWindow::addPropertyGrid(const QString &tab)
{
    // Owned by the tabs: a page without rows for the selection is not
    // among the tabs, and must still go with the window.
    auto *grid = new QTableWidget(0, 2, m_propertyTabs);
    // A child widget that is in no tab would otherwise be drawn over the tab widget once the
    // window shows.
    grid->hide();
    // The first grid has the plain name, the others carry their tab in it. This relies on the grid
    // being added to m_grids only at the end.
    grid->setObjectName(m_grids.empty() ? QStringLiteral("PropertyGrid") : QStringLiteral("PropertyGrid_") + tab);
    grid->setHorizontalHeaderLabels({QStringLiteral("Vlastnost"), QStringLiteral("Hodnota")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->verticalHeader()->hide();
    grid->setItemDelegateForColumn(1, new ChoiceDelegate(grid));
    grid->setProperty("tab", tab);
    // Filling the grids raises this signal too. Without the flag each refill would be taken for
    // typing and written back into the template.
    connect(grid, &QTableWidget::cellChanged, this, Guarded([this, grid](int row, int column) {
        if (m_fillingProperties || column != 1)
            return;
        // Both texts are copied now, because by the time the timer fires the rows may have been
        // rebuilt and the items deleted.
        const QString caption = grid->item(row, 0)->text();
        const QString value = grid->item(row, 1)->text();
        // The editor is rebuilt afterwards: not from inside its own signal.
        QTimer::singleShot(0, this, [this, caption, value] {
            if (!setProperty(caption, value))
                fillProperties();
        });
    }));
    // Grids stand in the order of ReportDesignerPropertyTabs(); propertyGrid(tab) and
    // fillProperties() index them by that position.
    m_grids.push_back(grid);
}

// What the canvas asks of the window: undo steps, changes, the selection's
// properties, dropped fields and the editors of objects.
void ReportDesignerWindow::wireCanvas()
{
    // The canvas changes objects itself, so it has to announce a change before making it; a copy
    // taken later would already hold the change.
    m_canvas->onAboutToChange = [this] { checkpoint(); };
    m_canvas->onChanged = [this] { changed(); };
    m_canvas->onSelectionChanged = [this](ReportComponent *) { fillProperties(); };
    // The undo step is taken inside addObjectTo(), before the memo exists. Setting the text
    // afterwards adds no second step, so one undo removes the memo together with its text. The
    // second changed() shows the text.
    m_canvas->onDropText = [this](ReportBand *band, const QPointF &at, const QString &text) {
        if (auto *memo = dynamic_cast<ReportMemo *>(addObjectTo(band, ReportComponentKind::Memo, at.x(), at.y()))) {
            memo->text = text;
            changed();
        }
    };
    m_canvas->onEditObject = [this](ReportObject *o) {
        if (auto *rich = dynamic_cast<ReportRichText *>(o)) {
            // The editor works on a copy. Cancelling, or confirming the same text, leaves the
            // template and the undo list as they were.
            QString rtf = rich->rtf;
            const bool edited = editRichText ? editRichText(rtf)
                                             : ReportEditMemoText(this, QStringLiteral("Formátovaný text"), rtf, runDialog);
            if (edited && rtf != rich->rtf) {
                checkpoint();
                rich->rtf = rtf;
                changed();
            }
            return;
        }
        auto *memo = dynamic_cast<ReportMemo *>(o);
        if (!memo)
            return;
        if (editMemo) {
            // This editor writes straight into the memo, so the copy must be taken before it
            // opens, and is thrown away when the editor reports no change.
            checkpoint();
            if (editMemo(*memo))
                changed();
            else
                m_undo.pop_back();
            return;
        }
        // Plain text goes through setProperty(), which makes its own undo step and checks. It acts
        // on selection(), so the edited memo has to be the selected component.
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

QTableWidget *ReportDesignerWindow::propertyGrid() const
{
    // The grid of the first tab, the one named plainly "PropertyGrid".
    return m_grids.front();
}

QTableWidget *ReportDesignerWindow::propertyGrid(const QString &tab) const
{
    // A caption that is no tab gives null; otherwise the position in the list of tabs is also the
    // position in m_grids.
    const qsizetype i = ReportDesignerPropertyTabs().indexOf(tab);
    return i < 0 ? nullptr : m_grids[size_t(i)];
}

void ReportDesignerWindow::fillTree()
{
    m_tree->fill(m_sources, m_variables);
}

void ReportDesignerWindow::showPage()
{
    {
        // Removing and adding tabs moves the current index. Unblocked, those signals would call
        // setCurrentPage() and switch the page in the middle of the rebuild.
        const QSignalBlocker block(m_pages);
        while (m_pages->count() > 0)
            m_pages->removeTab(0);
        for (const auto &p : m_report.pages)
            m_pages->addTab(p->name.isEmpty() ? QStringLiteral("Stránka") : p->name);
        m_pages->setCurrentIndex(m_page);
    }
    // A template without pages gives the canvas no page at all. The canvas must have its page
    // before fillProperties(), which asks it what is selected.
    m_canvas->setPage(m_page < int(m_report.pages.size()) ? m_report.pages[size_t(m_page)].get() : nullptr, false);
    fillProperties();
}

void ReportDesignerWindow::setCurrentPage(int page)
{
    // Choosing the page already shown does nothing, so the selection on the canvas is kept.
    if (page < 0 || page >= int(m_report.pages.size()) || page == m_page)
        return;
    m_page = page;
    showPage();
}

void ReportDesignerWindow::changed()
{
    // The closing half of an edit, after checkpoint() and the change itself. It brings everything
    // derived from the template up to date, so a change without it would leave stale strips, grids
    // and undo buttons.
    m_modified = true;
    m_canvas->relayout();
    fillProperties();
    m_undoAction->setEnabled(canUndo());
    m_redoAction->setEnabled(canRedo());
    // Starting a running timer begins its wait anew, which is what joins quick edits into one
    // preview.
    m_previewTimer->start();
}

// ---------------------------------------------------------------- undo

void ReportDesignerWindow::checkpoint()
{
    // The opening half of an edit: it must run before anything in the template is touched. Code
    // that then finds nothing to change has to take the copy off again, or undo would have a step
    // that does nothing.
    m_undo.push_back(std::make_unique<ReportTemplate>(m_report));
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
    // Once a new edit is made, the states undone before no longer follow from the template, so
    // they cannot be redone.
    m_redo.clear();
}

void ReportDesignerWindow::restore(ReportTemplate &&snapshot)
{
    // The selection comes back by name, in the template restored.
    const ReportComponent *selected = m_canvas->selected();
    // Names are copied out first, because assigning the snapshot destroys the components these
    // pointers lead to.
    const QString name = selected ? selected->name : QString();
    QStringList objects;
    for (const ReportObject *o : m_canvas->selectedObjects())
        if (o != selected)
            objects << o->name;
    m_report = std::move(snapshot);
    // The snapshot may have fewer pages than the template had. On the third page (index 2) with a
    // snapshot of one page the result is min(2, 0) = 0; without pages it is 0 as well.
    m_page = std::min(m_page, std::max(0, int(m_report.pages.size()) - 1));
    showPage();
    // A component that does not exist in the snapshot is not found, and the canvas keeps what
    // showPage() left it with.
    if (!name.isEmpty())
        selectComponent(name);
    // Several objects are selected again only when the main one came back as an object. Those
    // missing in the snapshot are left out.
    if (!objects.isEmpty() && dynamic_cast<ReportObject *>(m_canvas->selected())) {
        std::vector<ReportObject *> again;
        for (const QString &o : objects)
            if (auto *found = m_report.findAs<ReportObject>(o))
                again.push_back(found);
        // The main object was kept out of the list of names, so it is added once, at the end. The
        // cast rests on the check in the condition above.
        again.push_back(static_cast<ReportObject *>(m_canvas->selected()));
        m_canvas->selectObjects(again);
    }
    changed();
}

bool ReportDesignerWindow::undo()
{
    return step(m_undo, m_redo);
}

bool ReportDesignerWindow::redo()
{
    return step(m_redo, m_undo);
}

// One edit back (or forth): the template as it stands goes to the other list.
bool ReportDesignerWindow::step(std::vector<std::unique_ptr<ReportTemplate>> &from,
                                std::vector<std::unique_ptr<ReportTemplate>> &to)
{
    if (from.empty())
        return false;
    // With undo holding [A, B] and C on screen, undo leaves [A], puts C into redo and shows B;
    // redo then reverses it exactly. A step only moves one copy between the lists, so their total
    // does not grow and needs no trimming here.
    to.push_back(std::make_unique<ReportTemplate>(m_report));
    std::unique_ptr<ReportTemplate> snapshot = std::move(from.back());
    from.pop_back();
    restore(std::move(*snapshot));
    return true;
}

// ---------------------------------------------------------------- selection

QString ReportDesignerWindow::uniqueName(const QString &prefix) const
{
    // Takes the lowest free number: with Memo1 and Memo3 present the next is Memo2. The name
    // counts as taken only once its component is in the template, so each new object must be added
    // before the next name is asked for.
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!m_report.find(name))
            return name;
    }
}

void ReportDesignerWindow::refuse(const QString &message) const
{
    // The service takes a parent widget it may change, while this method is const so that const
    // code can report too.
    EffectiveReportPreviewServices().showError(const_cast<ReportDesignerWindow *>(this), message);
}

ReportComponent *ReportDesignerWindow::selection() const
{
    // What the property grid edits: the component selected on the canvas, else the page itself.
    // Null only when neither is there.
    if (ReportComponent *c = m_canvas->selected())
        return c;
    return m_page < int(m_report.pages.size()) ? m_report.pages[size_t(m_page)].get() : nullptr;
}

ReportBand *ReportDesignerWindow::targetBand() const
{
    // The band that new and pasted objects go into. With none selected it is the first strip on
    // the canvas; a page without bands gives null, and the callers then add nothing.
    ReportBand *band = m_canvas->selectedBand();
    if (!band && !m_canvas->strips().empty())
        band = m_canvas->strips().front().band;
    return band;
}

bool ReportDesignerWindow::selectComponent(const QString &name)
{
    // Searches all pages, not just the one shown, and ignores case. The first match in page and
    // band order wins.
    for (int p = 0; p < int(m_report.pages.size()); ++p) {
        ReportPage &page = *m_report.pages[size_t(p)];
        // A page is selected by having nothing selected on the canvas, as selection() then returns
        // the page.
        if (page.name.compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentPage(p);
            m_canvas->select(nullptr);
            return true;
        }
        for (ReportBand *b : ReportPageBands(page)) {
            // The band's own name goes before its objects; the test of hit below keeps the first
            // match.
            ReportComponent *hit = b->name.compare(name, Qt::CaseInsensitive) == 0 ? b : nullptr;
            for (const auto &o : b->objects)
                if (!hit && o->name.compare(name, Qt::CaseInsensitive) == 0)
                    hit = o.get();
            if (hit) {
                // The page goes first: switching it hands the canvas another page, so a selection
                // made earlier would not last.
                setCurrentPage(p);
                m_canvas->select(hit);
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- commands

void ReportDesignerWindow::newReport()
{
    // The whole old template becomes one undo step, so a new template started by mistake can be
    // taken back.
    checkpoint();
    ReportTemplate fresh;
    // Name and variables are carried over; pages and everything on them start afresh.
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
    // The texts the print fills, one below the other, as wide as the page.
    double top = 4;
    // Each text takes 14 units from 4 down: three of them stand at 4, 18 and 32 and leave top at
    // 46.
    for (const ReportRequiredText &r : requiredTexts) {
        auto memo = std::make_unique<ReportMemo>();
        memo->name = r.name;
        memo->top = top;
        memo->width = page->printableRect().width();
        memo->height = 14;
        memo->font.size = 7;
        memo->font.color = QColor(0x60, 0x60, 0x60);
        memo->allowExpressions = false;
        page->pageFooter->add(std::move(memo));
        top += 14;
    }
    // Grows the footer to hold all the texts with 6 units below: three texts give max(24, 52) =
    // 52, none or one keeps 24.
    page->pageFooter->height = std::max(24.0, top + 6);
    fresh.pages.push_back(std::move(page));
    m_report = std::move(fresh);
    // Set before showPage(), which reads it; the new template has a single page.
    m_page = 0;
    showPage();
    changed();
}

ReportObject *ReportDesignerWindow::addObject(ReportComponentKind kind, double left, double top)
{
    return addObjectTo(targetBand(), kind, left, top);
}

ReportObject *ReportDesignerWindow::addObjectTo(ReportBand *band, ReportComponentKind kind, double left, double top)
{
    // Builds the object complete with name and size first and touches the template only after all
    // refusals are past, so a refused object leaves no undo step. Returns null when there is no
    // band, the kind cannot be inserted or the band already has its table.
    if (!band)
        return nullptr;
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
    case ReportComponentKind::RichText: {
        auto r = std::make_unique<ReportRichText>();
        r->name = uniqueName(QStringLiteral("Rich"));
        r->width = 240;
        r->height = 40;
        r->rtf = QStringLiteral("{\\rtf1\\ansi Text\\par}");
        o = std::move(r);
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
    case ReportComponentKind::Table: {
        auto t = std::make_unique<ReportTable>();
        t->name = uniqueName(QStringLiteral("Table"));
        t->cellStyle.frame.setAll(true);
        t->headerStyle.frame.setAll(true);
        t->headerStyle.font.bold = true;
        t->headerStyle.hAlign = ReportHAlign::Center;
        t->width = 320;
        t->height = 20;
        o = std::move(t);
        break;
    }
    default: return nullptr;
    }
    // A band holds at most one table, whichever way the second would come from this method.
    if (kind == ReportComponentKind::Table &&
        std::any_of(band->objects.begin(), band->objects.end(),
                    [](const auto &x) { return x->kind() == ReportComponentKind::Table; })) {
        refuse(QStringLiteral("Pás \"%1\" smí obsahovat jen jednu tabulku").arg(band->name));
        return nullptr;
    }
    // From here on the template changes. The pointer returned by add() stays good, as the band
    // owns the object from now on.
    checkpoint();
    o->left = m_canvas->snapped(left);
    o->top = m_canvas->snapped(top);
    ReportObject *raw = band->add(std::move(o));
    // The band grows to hold the object: a memo 18 high placed at 10 raises a band of 24 to 28. At
    // least 1 unit is kept below the top of an object without height, such as a flat line.
    if (band->height < raw->top + raw->height)
        band->height = raw->top + std::max(raw->height, 1.0);
    m_canvas->relayout();
    m_canvas->select(raw);
    changed();
    return raw;
}

ReportBand *ReportDesignerWindow::addBand(ReportBandType type)
{
    if (m_page >= int(m_report.pages.size()))
        return nullptr;
    ReportPage &page = *m_report.pages[size_t(m_page)];
    ReportBand *selected = m_canvas->selectedBand();
    // The band is made before the checks and simply dropped when they fail. Where it goes depends
    // on its type: a slot of the page, the sequence of data bands, or a place on the selected
    // band.
    auto band = std::make_unique<ReportBand>(type);
    band->height = 24;
    band->name = uniqueName(bandPrefix(type));
    ReportBand *raw = band.get();
    // Common ending for a band already hung in the page. Moving the owning pointer does not move
    // the band, so raw is still right, while band itself is empty by now.
    const auto done = [&] {
        m_canvas->relayout();
        m_canvas->select(raw);
        changed();
        return raw;
    };
    switch (type) {
    case ReportBandType::ReportTitle:
    case ReportBandType::ReportSummary:
    case ReportBandType::PageHeader:
    case ReportBandType::PageFooter:
    case ReportBandType::ColumnHeader:
    case ReportBandType::ColumnFooter: {
        // A page has one band of each of these types. If it is there already, it is selected and
        // returned, with no undo step and nothing changed.
        std::unique_ptr<ReportBand> &slot = pageSlot(page, type);
        if (slot) {
            m_canvas->select(slot.get());
            return slot.get();
        }
        checkpoint();
        slot = std::move(band);
        return done();
    }
    case ReportBandType::MasterData:
        // Data bands added here go to the end of the page's sequence, whatever is selected.
        checkpoint();
        page.bands.push_back(std::move(band));
        return done();
    case ReportBandType::GroupHeader: {
        // Only a band in the sequence, or nested in the details of one, can be wrapped. A title,
        // page header or band footer gives no place and is refused; another group header is
        // accepted, which nests the groups.
        SequencePlace at = selected ? findInSequence(page.bands, selected) : SequencePlace{};
        if (!at.list) {
            refuse(QStringLiteral("Skupinu vložte kolem datového pásu: vyberte ho."));
            return nullptr;
        }
        checkpoint();
        // The group takes over the band's place in the list: wrapping B in [A, B] gives [A, G{B}].
        // Moving B into the details empties the slot but leaves the list alone, so the reference
        // still holds for the line that puts the group there.
        std::unique_ptr<ReportBand> &slot = (*at.list)[at.index];
        // The group takes the band whole, with its header, footer and details.
        band->details.push_back(std::move(slot));
        slot = std::move(band);
        return done();
    }
    case ReportBandType::GroupFooter:
        // Unlike the slots of a page, a footer that is already there is a refusal here and not a
        // selection.
        if (!selected || selected->type != ReportBandType::GroupHeader || selected->groupFooter) {
            refuse(QStringLiteral("Zápatí skupiny patří k záhlaví skupiny, které ještě zápatí nemá: vyberte ho."));
            return nullptr;
        }
        checkpoint();
        selected->groupFooter = std::move(band);
        return done();
    case ReportBandType::Header:
    case ReportBandType::Footer:
    case ReportBandType::DetailData: {
        if (!selected || !selected->isData()) {
            refuse(QStringLiteral("%1 patří k datovému pásu: vyberte ho.").arg(ReportBandTypeCaption(type)));
            return nullptr;
        }
        // For a detail band the reference has to name something, so it names the new band itself.
        // The type is tested before slot is used, and that case goes to the list of details
        // instead.
        std::unique_ptr<ReportBand> &slot = type == ReportBandType::Header   ? selected->header
                                            : type == ReportBandType::Footer ? selected->footer
                                                                             : band;
        if (type != ReportBandType::DetailData && slot) {
            m_canvas->select(slot.get());
            return slot.get();
        }
        checkpoint();
        if (type == ReportBandType::DetailData)
            selected->details.push_back(std::move(band));
        else
            slot = std::move(band);
        return done();
    }
    case ReportBandType::Child: {
        if (!selected) {
            refuse(QStringLiteral("Vyberte pás, pod kterým se má pokračování tisknout."));
            return nullptr;
        }
        checkpoint();
        // The new band goes to the end of the chain: with A followed by B, adding to A gives A, B,
        // C, so no continuation already there is replaced.
        ReportBand *last = selected;
        while (last->child)
            last = last->child.get();
        last->child = std::move(band);
        return done();
    }
    }
    return nullptr;
}

bool ReportDesignerWindow::deleteSelected()
{
    // Selected objects go first and are left to the canvas; a band is deleted only when no object
    // is selected.
    if (!m_canvas->selectedObjects().empty())
        return m_canvas->deleteSelected();
    auto *band = dynamic_cast<ReportBand *>(m_canvas->selected());
    if (!band || m_page >= int(m_report.pages.size()))
        return false;
    ReportPage &page = *m_report.pages[size_t(m_page)];
    // Taken before the search, because the search deletes the band as soon as it meets it. If
    // nothing was removed, the copy is taken off again below.
    checkpoint();
    bool removed = removeBandIn(page.bands, band);
    // The short circuit ends the search after the first success, when band no longer points to
    // anything.
    for (auto *slot : {&page.reportTitle, &page.reportSummary, &page.pageHeader, &page.pageFooter, &page.columnHeader,
                       &page.columnFooter})
        removed = removed || removeBand(*slot, band);
    if (!removed) {
        m_undo.pop_back();
        return false;
    }
    // The selected band was just destroyed. The selection must go before changed(), whose refill
    // of the grids reads the selected component.
    m_canvas->select(nullptr);
    changed();
    return true;
}

ReportMemo *ReportDesignerWindow::insertFromTree(QTreeWidgetItem *item)
{
    // The tree holds three sorts of items: aggregates, items with a text to insert, and plain
    // headings, which have neither and insert nothing.
    if (item && item->data(0, ReportDesignAggregateRole).isValid()) {
        // An aggregate of the field chosen in the tree before.
        return insertAggregate(ReportAggregateKind(item->data(0, ReportDesignAggregateRole).toInt()));
    }
    const QString text = item ? item->data(0, ReportDesignTextRole).toString() : QString();
    if (text.isEmpty())
        return nullptr;
    auto *memo = dynamic_cast<ReportMemo *>(addObject(ReportComponentKind::Memo));
    if (!memo)
        return nullptr;
    // The undo step was taken when the memo was added, so text and memo come and go as one edit.
    memo->text = text;
    changed();
    return memo;
}

ReportMemo *ReportDesignerWindow::insertAggregate(ReportAggregateKind kind)
{
    // The field: the one selected in the tree, else the last one clicked.
    QTreeWidgetItem *field = nullptr;
    // With more than one field selected the last in the list is used, as the loop does not stop.
    for (QTreeWidgetItem *i : m_tree->selectedItems())
        if (i->data(0, ReportDesignFieldRole).isValid())
            field = i;
    if (!field && m_tree->currentItem() && m_tree->currentItem()->data(0, ReportDesignFieldRole).isValid())
        field = m_tree->currentItem();
    // A count needs no field, so it is the one aggregate that may go on with field still null.
    if (!field && kind != ReportAggregateKind::Count) {
        refuse(QStringLiteral("Vyberte v seznamu dat pole, ze kterého se má počítat."));
        return nullptr;
    }
    // The data band of the field's data set on this page.
    QString dataBand;
    // The first band on this page that prints the data set is taken, compared without regard to
    // case. With no such band the name stays empty and is left out of the expression.
    if (field && m_page < int(m_report.pages.size()))
        for (ReportBand *b : ReportPageBands(*m_report.pages[size_t(m_page)]))
            if (b->isData() && b->dataSet.compare(field->data(0, ReportDesignDataSetRole).toString(), Qt::CaseInsensitive) == 0) {
                dataBand = b->name;
                break;
            }
    QString function;
    for (const ReportDesignAggregate &a : ReportDesignAggregates())
        if (a.kind == kind)
            function = QString::fromLatin1(a.function);
    QString args;
    // Here field cannot be null, as every kind but the count was refused above without one.
    if (kind != ReportAggregateKind::Count)
        args = QStringLiteral("%1.\"%2\"").arg(field->data(0, ReportDesignDataSetRole).toString(), field->data(0, ReportDesignFieldRole).toString());
    // A sum over field Price of data set Items printed by MasterData1 gets the arguments
    // Items."Price", MasterData1. A count gets the band alone, without a leading comma, or
    // nothing.
    if (!dataBand.isEmpty())
        args += (args.isEmpty() ? QString() : QStringLiteral(", ")) + dataBand;
    auto *memo = dynamic_cast<ReportMemo *>(addObject(ReportComponentKind::Memo));
    if (!memo)
        return nullptr;
    memo->text = QStringLiteral("[%1(%2)]").arg(function, args);
    // Aggregates of a field are aligned to the right; a count keeps the alignment a new memo has.
    if (kind != ReportAggregateKind::Count)
        memo->hAlign = ReportHAlign::Right;
    changed();
    return memo;
}

QString ReportDesignerWindow::property(const QString &caption) const
{
    const ReportComponent *c = selection();
    // The caption is looked up for the component at hand, so a property that does not apply to it
    // reads as empty, the same as an empty value.
    const ReportDesignerProperty *p = c ? FindReportDesignerProperty(*c, caption) : nullptr;
    return p ? p->get(*c) : QString();
}

bool ReportDesignerWindow::setProperty(const QString &caption, const QString &value)
{
    ReportComponent *c = selection();
    if (!c)
        return false;
    const ReportDesignerProperty *p = FindReportDesignerProperty(*c, caption);
    // The setter of a read-only property only says why it cannot be changed, and its answer is
    // used here as the message. An unknown caption returns false without a message.
    if (!p || p->kind == ReportPropertyKind::ReadOnly) {
        if (p)
            refuse(QStringLiteral("%1: %2").arg(caption, p->set(*c, value)));
        return false;
    }
    // Names are what restore() and selectComponent() find components by, so an empty or repeated
    // one is turned down before anything changes.
    if (caption == QStringLiteral("Název")) {
        const QString name = value.trimmed();
        if (name.isEmpty()) {
            refuse(QStringLiteral("%1: %2").arg(caption, QStringLiteral("Zadejte název.")));
            return false;
        }
        // Pages are compared separately, without regard to case. Keeping its own name in other
        // letters is allowed, since only a different component counts as a clash.
        ReportComponent *other = m_report.find(name);
        for (const auto &page : m_report.pages)
            if (page.get() != c && page->name.compare(name, Qt::CaseInsensitive) == 0)
                other = page.get();
        if (other && other != c) {
            refuse(QStringLiteral("%1: %2").arg(caption, QStringLiteral("Název \"%1\" už má jiný prvek.").arg(name)));
            return false;
        }
    }
    // The same value again is a success without an undo step, a refill or a new preview.
    if (p->get(*c) == value)
        return true;
    checkpoint();
    const QString why = p->set(*c, value);
    QString unsupported;
    if (why.isEmpty()) {
        // A value that fits its own property may still make the template as a whole one that is
        // not supported. That shows only after the value is set, so the check comes second.
        try {
            m_report.checkSupported();
        } catch (const EReportError &e) {
            unsupported = e.message();
        }
    }
    // The two failures are undone differently. A setter that gives a reason has changed nothing,
    // so only the copy is dropped; a value found unsupported is already in the template, so the
    // copy is put back. After that c points to a destroyed component and must not be used.
    if (!why.isEmpty() || !unsupported.isEmpty()) {
        // Nothing changed: the value before the edit comes back.
        std::unique_ptr<ReportTemplate> before = std::move(m_undo.back());
        m_undo.pop_back();
        if (!unsupported.isEmpty())
            restore(std::move(*before));
        refuse(QStringLiteral("%1: %2").arg(caption, why.isEmpty() ? unsupported : why));
        return false;
    }
    changed();
    return true;
}

void ReportDesignerWindow::fillProperties()
{
    // Makes the cellChanged handler ignore the items set below. It has to be cleared on the way
    // out, or nothing typed would be taken.
    m_fillingProperties = true;
    const ReportComponent *c = selection();
    // The open tab is remembered by its caption, as its index changes with the set of tabs shown.
    const QString current = m_propertyTabs->currentIndex() >= 0 ? m_propertyTabs->tabText(m_propertyTabs->currentIndex()) : QString();
    // Removing a tab does not delete its grid; m_grids still leads to it and it is filled and
    // added again below.
    while (m_propertyTabs->count() > 0)
        m_propertyTabs->removeTab(0);
    const QStringList &tabs = ReportDesignerPropertyTabs();
    for (int t = 0; t < tabs.size(); ++t) {
        QTableWidget *grid = m_grids[size_t(t)];
        // Cleared even with nothing selected, so no rows of an earlier component remain.
        grid->setRowCount(0);
        if (!c)
            continue;
        for (const ReportDesignerProperty &p : ReportDesignerProperties()) {
            if (p.tab != tabs[t] || !p.applies(*c))
                continue;
            const int r = grid->rowCount();
            grid->insertRow(r);
            auto *caption = new QTableWidgetItem(p.caption);
            caption->setFlags(Qt::ItemIsEnabled);
            grid->setItem(r, 0, caption);
            auto *value = new QTableWidgetItem(p.get(*c));
            if (p.kind == ReportPropertyKind::ReadOnly)
                value->setFlags(Qt::ItemIsEnabled);
            QStringList choices = p.choices;
            if (p.kind == ReportPropertyKind::YesNo)
                choices = {QStringLiteral("Ano"), QStringLiteral("Ne")};
            // ChoiceDelegate reads this list: Booleans get their two words, properties with
            // choices theirs, and an empty list means free text.
            value->setData(Qt::UserRole, choices);
            // Only a value written as #rrggbb gets a swatch of its colour; the word for no colour
            // has none.
            if (p.kind == ReportPropertyKind::Color && p.get(*c).startsWith(QLatin1Char('#')))
                value->setData(Qt::DecorationRole, QColor(p.get(*c)));
            grid->setItem(r, 1, value);
        }
        // A page without rows for this component gets no tab, so the index of a tab need not match
        // the index in m_grids.
        if (grid->rowCount() > 0)
            m_propertyTabs->addTab(grid, tabs[t]);
    }
    // If the remembered tab has no rows for the new selection, the first one stays open.
    for (int i = 0; i < m_propertyTabs->count(); ++i)
        if (m_propertyTabs->tabText(i) == current)
            m_propertyTabs->setCurrentIndex(i);
    m_fillingProperties = false;
}

bool ReportDesignerWindow::loadPicture(const QString &file)
{
    auto *picture = dynamic_cast<ReportPicture *>(m_canvas->selected());
    if (!picture) {
        refuse(QStringLiteral("Vyberte obrázek, do kterého se má načíst."));
        return false;
    }
    // A photo larger than the page prints (8 000 × 8 000 pixels, more than
    // the image reader decodes whole) is kept reduced, with its bytes.
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("Obrázek \"%1\" nelze načíst: %2").arg(file, source.errorString()));
        return false;
    }
    const QByteArray bytes = source.readAll();
    const ReportPage *page = m_page < int(m_report.pages.size()) ? m_report.pages[size_t(m_page)].get() : nullptr;
    // The image is read into a copy of the picture object. An unreadable file thus leaves the
    // template and the undo list untouched, and the copy keeps the name, position and other
    // settings of the original.
    ReportPicture read(*picture);
    const QString error = read.readImage(bytes, page ? page->printableRect().size() : QSizeF(794, 1123));
    if (!error.isEmpty()) {
        refuse(QStringLiteral("Obrázek \"%1\" nelze načíst: %2").arg(file, error));
        return false;
    }
    // Only now is success certain. The picture is assigned in place, so the canvas's pointer to it
    // as the selected object stays good.
    checkpoint();
    *picture = std::move(read);
    changed();
    return true;
}

void ReportDesignerWindow::choosePicture()
{
    const QString file = EffectiveReportPreviewServices().openFileName(
        this, QStringLiteral("Načíst obrázek"), QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (!file.isEmpty())
        loadPicture(file);
}

// ---------------------------------------------------------------- clipboard

bool ReportDesignerWindow::copySelected()
{
    // Bands are not copied: without selected objects the old contents of the clipboard stay and
    // the result is false.
    if (m_canvas->selectedObjects().empty())
        return false;
    m_clipboard.clear();
    // The clipboard owns clones, so later edits, deletion or undo do not reach what was copied.
    for (const ReportObject *o : m_canvas->selectedObjects())
        m_clipboard.push_back(o->clone());
    return true;
}

bool ReportDesignerWindow::cutSelected()
{
    // Copying comes first and its failure stops the deletion, so a selected band, which cannot be
    // copied, is not deleted by a cut.
    return copySelected() && deleteSelected();
}

ReportObject *ReportDesignerWindow::paste()
{
    ReportBand *band = targetBand();
    if (m_clipboard.empty() || !band)
        return nullptr;
    // One step for all the objects, so a single undo takes back the whole paste.
    checkpoint();
    std::vector<ReportObject *> pasted;
    for (const auto &copy : m_clipboard) {
        // A clone of the clone: the clipboard keeps its own and can be pasted again.
        std::unique_ptr<ReportObject> o = copy->clone();
        // Works only because each object is added to the band before the next is named. Pasting
        // copies of Memo1 and Memo2 beside them gives Memo3 and Memo4.
        o->name = uniqueName(namePrefix(copy->name));
        // Beside the original when pasted into its band, else where it stood.
        const bool sameBand = std::any_of(band->objects.begin(), band->objects.end(),
                                          [&](const auto &x) { return x->rect() == copy->rect(); });
        // True when some object of the band has exactly the copied rectangle, so the new one would
        // cover it. An original at (0, 0) then gives a copy at (8, 8).
        if (sameBand) {
            o->left += kGridStep * 2;
            o->top += kGridStep * 2;
        }
        ReportObject *raw = band->add(std::move(o));
        // Grows the band to the lower edge of the shifted object and never makes it lower than it
        // was.
        band->height = std::max(band->height, raw->top + std::max(raw->height, 0.0));
        pasted.push_back(raw);
    }
    m_canvas->relayout();
    m_canvas->selectObjects(pasted);
    changed();
    // The list cannot be empty here, as an empty clipboard was turned away above.
    return pasted.front();
}

void ReportDesignerWindow::setSnapToGrid(bool snap)
{
    m_canvas->setGrid(kGridStep, snap);
    // The tick may be set from code as well as by the user. Blocked, the action does not report
    // this back and call the method again.
    const QSignalBlocker block(m_gridAction);
    m_gridAction->setChecked(snap);
}

bool ReportDesignerWindow::snapToGrid() const
{
    return m_canvas->snapsToGrid();
}

// ---------------------------------------------------------------- preview and files

void ReportDesignerWindow::refreshPreview()
{
    // A preview asked for directly makes the waiting one needless, so it is cancelled.
    m_previewTimer->stop();
    // Without a function to prepare the report there is nothing to show; the flag below stays
    // unset.
    if (!prepare) {
        m_preview->setMessage(QString());
        return;
    }
    // A template being edited may fail anywhere (a format that does not fit
    // a value too): the preview says why, and nothing leaves the event loop.
    try {
        // An abort is caught on its own, ahead of the general handler, so a cancelled preparation
        // empties the preview instead of showing an error.
        m_preview->setReport(prepare());
    } catch (const EAbort &) {
        m_preview->setMessage(QString());
    } catch (const Exception &e) {
        m_preview->setMessage(QStringLiteral("Náhled nelze připravit: ") + e.message());
    }
    // Set after a failure too, so showing the window again does not repeat an attempt that already
    // showed its result.
    m_previewShown = true;
}

QLabel *ReportDesignerWindow::previewLabel() const
{
    return m_preview->pageLabel();
}

void ReportDesignerWindow::showEvent(QShowEvent *event)
{
    // The base class comes first, so that the window is shown before the preview is drawn. The
    // flag keeps a later show from preparing it again.
    QDialog::showEvent(event);
    // The preview is there as the designer opens, drawn for the room it has.
    if (prepare && !m_previewShown)
        refreshPreview();
}

// ---------------------------------------------------------------- arranging and zoom

bool ReportDesignerWindow::arrangeSelected(ReportArrange how)
{
    // Taken as a copy, in the same order as the trial objects below, which the loop at the end
    // relies on.
    const std::vector<ReportObject *> objects = m_canvas->selectedObjects();
    // The objects as they would stand: nothing changes, nothing to undo.
    std::vector<std::unique_ptr<ReportObject>> trial;
    std::vector<ReportObject *> trialObjects;
    const ReportObject *reference = nullptr;
    for (const ReportObject *o : objects) {
        trial.push_back(o->clone());
        trialObjects.push_back(trial.back().get());
        // The clone of the main selected object serves as the reference, because the arranging
        // works on clones and not on the originals.
        if (o == m_canvas->selected())
            reference = trial.back().get();
    }
    // A false result ends it here: only the clones were touched, so there is neither a change nor
    // an undo step.
    if (!ReportArrangeObjects(trialObjects, how, reference))
        return false;
    checkpoint();
    // Only position and size are taken over from the clones; the objects stay the same ones, so
    // the selection holds.
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i]->left = trialObjects[i]->left;
        objects[i]->top = trialObjects[i]->top;
        objects[i]->width = trialObjects[i]->width;
        objects[i]->height = trialObjects[i]->height;
    }
    changed();
    return true;
}

int ReportDesignerWindow::zoomPercent() const
{
    return m_view->zoomPercent();
}

void ReportDesignerWindow::setZoomPercent(int percent)
{
    m_view->setZoomPercent(percent);
}

// ---------------------------------------------------------------- saving

// "Uložit" closes only on a template that reads back as it stands, and whose
// expressions can be evaluated (or that the user stores knowing they cannot).
bool ReportDesignerWindow::saveAndClose()
{
    try {
        // The template is written and read back only to see whether that fails; the result is
        // thrown away.
        ReportTemplate::fromXml(m_report.toXml());
    } catch (const EReportError &e) {
        refuse(QStringLiteral("Sestavu nelze uložit: ") + e.message());
        return false;
    }
    // Goes round again after brackets were turned into text, as other problems may remain. It is
    // left when no problem is found or the user saves regardless; any other answer returns to the
    // designer with the window still open.
    for (;;) {
        std::vector<ReportExpressionProblem> problems = CheckReportRequiredTexts(m_report, requiredTexts);
        for (ReportExpressionProblem &p : CheckReportExpressions(m_report, m_sources, m_variables))
            problems.push_back(std::move(p));
        if (problems.empty())
            break;
        ReportDesignCheckDialog dialog(
            problems,
            [this](const ReportExpressionProblem &p) { return ReportCanPrintBracketsAsText(m_report, p, m_sources, m_variables); },
            this);
        // A hook, when set, runs the dialog in place of exec(), with a name to tell which dialog
        // it is.
        const int result = runDialog ? runDialog(dialog, QStringLiteral("ReportExpressionCheck")) : dialog.exec();
        // The dialog gives row numbers, which index the list it was made from; the problems are
        // copied out for use after it.
        std::vector<ReportExpressionProblem> chosen;
        for (size_t row : dialog.chosen())
            chosen.push_back(problems[row]);
        if (result == ReportDesignCheckDialog::SaveAnyway)
            break;
        // If none of the chosen problems can be turned into text, nothing was changed, and going
        // round would only ask the same again, so it falls through to the designer.
        if (result == ReportDesignCheckDialog::LiteralBrackets && printAsText(chosen))
            continue;
        // Back to the designer, at the object to correct.
        if (!chosen.empty())
            selectComponent(chosen.front().object);
        return false;
    }
    // Set before accept() ends the dialog, so that the code it returns to already finds the
    // request to save.
    m_saveRequested = true;
    accept();
    return true;
}

bool ReportDesignerWindow::printAsText(const std::vector<ReportExpressionProblem> &problems)
{
    // At least one problem must be convertible before a copy is taken, which keeps an undo step
    // without effect out of the list.
    if (std::none_of(problems.begin(), problems.end(), [this](const ReportExpressionProblem &p) {
            return ReportCanPrintBracketsAsText(m_report, p, m_sources, m_variables);
        }))
        return false;
    checkpoint();
    ReportPrintBracketsAsText(m_report, problems, m_sources, m_variables);
    changed();
    return true;
}

void ReportDesignerWindow::loadFile()
{
    const QString file = EffectiveReportPreviewServices().openFileName(this, QStringLiteral("Otevřít sestavu"),
                                                                       QStringLiteral("Sestava (*.fr3 *.xml)"));
    if (file.isEmpty())
        return;
    try {
        // The file is read completely into a separate template first. If that throws, the one
        // being edited, its undo list and the page shown stay as they are.
        ReportTemplate loaded = ReportTemplate::fromFile(file);
        // The template keeps the name it is known by, whatever the file says.
        loaded.name = m_report.name;
        checkpoint();
        m_report = std::move(loaded);
    } catch (const EReportError &e) {
        refuse(e.message());
        return;
    }
    // The page shown before may not exist in the loaded template, so it starts from the first.
    m_page = 0;
    showPage();
    changed();
}

void ReportDesignerWindow::saveFile()
{
    const QString file = EffectiveReportPreviewServices().saveFileName(this, QStringLiteral("Uložit sestavu"),
                                                                       m_report.name + QStringLiteral(".fr3"),
                                                                       QStringLiteral("Sestava (*.fr3)"));
    if (file.isEmpty())
        return;
    // An earlier template of the name stays whole until the new one is.
    try {
        // Writes the template as it stands, unsaved edits included. This is a copy only: the
        // window stays open and m_modified and m_saveRequested are left as they were.
        WriteFileWhole(file, m_report.toXml());
    } catch (const EInOutError &e) {
        refuse(e.message());
    }
}

QTreeWidget *ReportDesignerWindow::dataTree() const
{
    return m_tree;
}
