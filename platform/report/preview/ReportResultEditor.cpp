/*
 * Lets a user correct a report's result page by page on a design canvas, then print or export it.
 * Edits go straight into the ReportTemplate the editor was given, and every text edit or canvas
 * change it is told of sets the modified flag. Output never comes from the canvas: printing and
 * exporting first ask the prepare callback for a PreparedReport, so each output is built after the
 * edits made so far. The memo text dialog is a free function that the editor calls with its own
 * runDialog hook.
 */
#include "ReportResultEditor.h"

#include "ReportDesignCanvas.h"
#include "ReportError.h"
#include "ReportExportDialog.h"
#include "ReportPreviewServices.h"
#include "ReportTemplate.h"
#include "SignalGuard.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Works on a copy held by the edit box: the caller's text is written only when the dialog is
// accepted, so after Storno it is as it was. A true result means accepted, not changed; the caller
// compares the texts itself.
bool ReportEditMemoText(QWidget *parent, const QString &caption, QString &text,
                        const std::function<int(QDialog &, const QString &)> &runDialog)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ReportMemoText"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QPlainTextEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("editText"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 220);
    const int result = runDialog ? runDialog(dialog, QStringLiteral("ReportMemoText")) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    text = edit->toPlainText();
    return true;
}

// Only a reference to the report is kept, so the report must outlive the editor. buildUi has to
// come before showPage, which uses the canvas, the page box and the label made there.
ReportResultEditor::ReportResultEditor(ReportTemplate &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("ReportResultEditor"));
    setWindowTitle(QStringLiteral("Upravit výsledek") + (report.name.isEmpty() ? QString() : QStringLiteral(" - ") + report.name));
    buildUi();
    showPage();
    resize(900, 700);
}

ReportResultEditor::~ReportResultEditor() = default;

void ReportResultEditor::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    layout->addWidget(bar);
    auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, Guarded(slot));
        return a;
    };
    action("actPrint", QStringLiteral("Tisk"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printReport(); });
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    for (ReportExportFormat f : ReportExportFormats()) {
        QAction *a = menu->addAction(ReportExportCaption(f));
        // The format is captured by value, because the loop variable is gone by the time the menu
        // is used.
        connect(a, &QAction::triggered, this, Guarded([this, f] { exportReport(f); }));
    }
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    bar->addSeparator();
    action("actEditText", QStringLiteral("Upravit text"), QKeySequence(Qt::Key_F2), [this] { editSelectedText(); });
    action("actDelete", QStringLiteral("Smazat prvek"), {}, [this] { m_canvas->deleteSelected(); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Stránka "), bar));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("sePage"));
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    m_pagesLabel = new QLabel(bar);
    bar->addWidget(m_pagesLabel);
    // The box counts pages from 1, m_page from 0: choosing 3 shows index 2.
    connect(m_pageBox, &QSpinBox::valueChanged, this, Guarded([this](int v) { setCurrentPage(v - 1); }));
    bar->addSeparator();
    action("actClose", QStringLiteral("Zavřít"), QKeySequence(Qt::Key_Escape), [this] { accept(); });

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollArea"));
    scroll->setBackgroundRole(QPalette::Dark);
    // Made without a parent, since setWidget below gives it to the scroll area, which then owns
    // it.
    m_canvas = new ReportDesignCanvas;
    m_canvas->setZoom(1.0);
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(scroll, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);

    // A change may have moved or resized the selected object, so the selection handler is run by
    // hand to bring the status line up to date.
    m_canvas->onChanged = [this] {
        markModified();
        m_canvas->onSelectionChanged(m_canvas->selected());
    };
    m_canvas->onEditObject = [this](ReportObject *) { editSelectedText(); };
    m_canvas->onSelectionChanged = [this](ReportComponent *c) {
        const auto *o = dynamic_cast<const ReportObject *>(c);
        const QLocale cz(QLocale::Czech);
        // Report units are 1/96 inch: 192 units give 192 * 25.4 / 96 = 50.8 mm, shown with the
        // Czech decimal comma as 50,8.
        auto mm = [&cz](double units) { return cz.toString(units * 25.4 / 96, 'f', 1); };
        m_status->setText(o ? QStringLiteral("%1: %2 × %3 mm na %4; %5 mm")
                                  .arg(o->name, mm(o->width), mm(o->height), mm(o->left), mm(o->top))
                            : QString());
    };
}

int ReportResultEditor::pageCount() const
{
    return int(m_report.pages.size());
}

void ReportResultEditor::setCurrentPage(int page)
{
    // With no pages every index is refused here, so m_page keeps its value.
    if (page < 0 || page >= pageCount() || page == m_page) return;
    m_page = page;
    showPage();
}

void ReportResultEditor::showPage()
{
    m_canvas->setPage(m_page < pageCount() ? m_report.pages[size_t(m_page)].get() : nullptr, true);
    // Without the blocker, setting the range or the value would emit valueChanged and call
    // setCurrentPage from inside this refresh. The maximum is set before the value because a spin
    // box clamps a value to its range; it stays at least 1 even for a report without pages.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setMaximum(std::max(1, pageCount()));
    m_pageBox->setValue(m_page + 1);
    m_pagesLabel->setText(QStringLiteral(" z %1 ").arg(pageCount()));
}

// Looks only through the strips the canvas holds now and turns no page. The first name that
// matches without regard to case wins.
bool ReportResultEditor::selectObject(const QString &name)
{
    for (const auto &strip : m_canvas->strips())
        for (const auto &o : strip.band->objects)
            if (o->name.compare(name, Qt::CaseInsensitive) == 0) {
                m_canvas->select(o.get());
                return true;
            }
    return false;
}

bool ReportResultEditor::editSelectedText()
{
    auto *memo = dynamic_cast<ReportMemo *>(m_canvas->selected());
    if (!memo) return false;
    QString text = memo->text;
    // False covers a cancelled dialog and an accepted but unchanged text alike, so neither marks
    // the report modified.
    if (!ReportEditMemoText(this, QStringLiteral("Upravit text"), text, runDialog) || text == memo->text) return false;
    // The result prints its text as it stands.
    memo->setPlainText(text);
    m_canvas->update();
    markModified();
    return true;
}

void ReportResultEditor::markModified()
{
    m_modified = true;
}

// Null means either that no prepare callback is set, which is silent, or that it raised
// EReportError, which has been shown here already. Callers just stop on null; other exceptions
// pass through.
std::shared_ptr<const PreparedReport> ReportResultEditor::prepared()
{
    if (!prepare) return nullptr;
    try {
        return prepare();
    } catch (const EReportError &e) {
        EffectiveReportPreviewServices().showError(this, e.message());
        return nullptr;
    }
}

bool ReportResultEditor::printReport()
{
    const auto report = prepared();
    if (!report) return false;
    // Called only once a report is ready, and outside the try below: what it raises leaves this
    // method before anything is printed.
    if (beforePrint) beforePrint();
    // A copy, so that the parent and the title filled in for this job don't stay in the stored
    // options.
    ReportPrintOptions options = m_printOptions;
    options.parent = this;
    if (options.documentName.isEmpty()) options.documentName = report->title;
    try {
        return PrintReport(*report, options);
    } catch (const EReportError &e) {
        EffectiveReportPreviewServices().showError(this, e.message());
        return false;
    }
}

bool ReportResultEditor::exportReport(ReportExportFormat format)
{
    const auto report = prepared();
    return report && ExportReportWithDialog(this, *report, format, m_exportOptions);
}
