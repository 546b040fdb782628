/*
 * Shows the faults found in a report template as a table and lets the user choose how to go on.
 * The constructor copies the faults, fills one row for each and wires the buttons. Table rows and
 * the stored faults share their indexes, which is how a selection leads back to its faults. Every
 * change of the selection goes through updateButtons(), which asks the caller's predicate about
 * the chosen rows. The dialog changes no template itself: it closes with a result code, and
 * chosen() tells which rows the answer concerns.
 */
#include "ReportDesignCheckDialog.h"

#include "SignalGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

ReportDesignCheckDialog::ReportDesignCheckDialog(const std::vector<ReportExpressionProblem> &problems,
                                                 const std::function<bool(const ReportExpressionProblem &)> &literal,
                                                 QWidget *parent)
    : QDialog(parent), m_problems(problems), m_literal(literal)
{
    setObjectName(QStringLiteral("ReportExpressionCheck"));
    // A fault without an expression is a text the print needs.
    const bool expressions = std::any_of(m_problems.begin(), m_problems.end(),
                                         [](const ReportExpressionProblem &p) { return !p.expression.isEmpty(); });
    const bool texts = std::any_of(m_problems.begin(), m_problems.end(),
                                   [](const ReportExpressionProblem &p) { return p.expression.isEmpty(); });
    // One fault without an expression is enough for the general title and heading. With a mixed
    // list, say one of each kind, the title is "Kontrola sestavy" while the hint about brackets
    // below is still shown.
    setWindowTitle(texts ? QStringLiteral("Kontrola sestavy") : QStringLiteral("Kontrola výrazů"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(texts ? QStringLiteral("Sestava by se nevytiskla:")
                                     : QStringLiteral("Tyto výrazy sestavy nelze vyhodnotit, sestava by se nevytiskla:"),
                               this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    m_table = new QTableWidget(int(m_problems.size()), 3, this);
    m_table->setObjectName(QStringLiteral("tblProblems"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Prvek"), QStringLiteral("Výraz"), QStringLiteral("Chyba")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    // Row r must stay fault r, because chosen() returns row numbers that are used directly as
    // indexes into m_problems. Sorting the table would break this.
    for (int r = 0; r < int(m_problems.size()); ++r) {
        const ReportExpressionProblem &p = m_problems[size_t(r)];
        m_table->setItem(r, 0, new QTableWidgetItem(p.object));
        m_table->setItem(r, 1, new QTableWidgetItem(p.expression));
        m_table->setItem(r, 2, new QTableWidgetItem(p.message));
    }
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The first row is selected so that chosen() has an answer from the start.
    if (!m_problems.empty())
        m_table->selectRow(0);
    layout->addWidget(m_table, 1);

    auto *hint = new QLabel(QStringLiteral("Hranatá závorka, která se má vytisknout, se v textu píše jako ['[']: "
                                           "Výroba ['[']kWh].\nText úplně bez výrazů má Výrazy = Ne."),
                            this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    // The advice is about brackets in expressions, so it is hidden when only texts are missing.
    hint->setVisible(expressions);
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    auto *correct = new QPushButton(QStringLiteral("Opravit"), this);
    correct->setObjectName(QStringLiteral("btnCorrect"));
    correct->setDefault(true);
    m_literalButton = new QPushButton(QStringLiteral("Závorky jako text"), this);
    m_literalButton->setObjectName(QStringLiteral("btnLiteral"));
    auto *save = new QPushButton(QStringLiteral("Přesto uložit"), this);
    save->setObjectName(QStringLiteral("btnSaveAnyway"));
    buttons->addWidget(correct);
    buttons->addWidget(m_literalButton);
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Closes with Rejected, the same result as Esc, so the caller can't tell the two apart.
    connect(correct, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_literalButton, &QPushButton::clicked, this, Guarded([this] { done(LiteralBrackets); }));
    connect(save, &QPushButton::clicked, this, Guarded([this] { done(SaveAnyway); }));
    connect(m_table, &QTableWidget::itemSelectionChanged, this, Guarded([this] { updateButtons(); }));
    // The first row was selected before the signal was connected, so the button's initial state
    // has to be set by hand.
    updateButtons();
    resize(760, 360);
}

// Rows are tested from the top, so the result is ascending whatever the order of clicking: row 2
// and then row 0 gives {0, 2}.
std::vector<size_t> ReportDesignCheckDialog::chosen() const
{
    std::vector<size_t> rows;
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (m_table->selectionModel()->isRowSelected(r, QModelIndex()))
            rows.push_back(size_t(r));
    // Ctrl+click can take out the last selected row and still leave it current; that row then
    // counts as chosen. An empty table has current row -1 and gives an empty result.
    if (rows.empty() && m_table->currentRow() >= 0)
        rows.push_back(size_t(m_table->currentRow()));
    return rows;
}

// One mendable fault among the chosen rows is enough to enable the button, so the choice may also
// hold faults the predicate refuses. Without a predicate, or with no row chosen, it stays
// disabled; the predicate is tested first because calling an empty std::function throws.
void ReportDesignCheckDialog::updateButtons()
{
    bool any = false;
    for (size_t r : chosen())
        any = any || (m_literal && m_literal(m_problems[r]));
    m_literalButton->setEnabled(any);
}

void ReportDesignCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Rows as tall as their wrapped text, in the width the columns have now.
    m_table->resizeRowsToContents();
}
