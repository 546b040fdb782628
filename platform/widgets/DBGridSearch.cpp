// The grid's text search: a search of one column for a text, and the
// incremental search of what the user types into cells that cannot be edited.

#include "DBGrid.h"

#include "DataSetTableModel.h"
#include "GridModel.h"
#include "StringFunctions.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

int DBGrid::SearchColumn() const
{
    if (!(m_options & dgRowSelect)) return SelectedIndex();
    // The first column shown at the left edge of the scrolled part.
    const int at = horizontalHeader()->logicalIndexAt(frozenWidth() + 1);
    return at >= 0 ? at : SelectedIndex();
}

bool DBGrid::LocateText(int column, bool fromCurrent, const TextMatcher &matches)
{
    if (!Column(column) || !GetDataSet()) return false;
    const int rows = m_model->rowCount();
    // The rows are read in place: the cursor moves only to a row found.
    for (int r = fromCurrent ? m_source->CurrentModelRow() + 1 : 0; r < rows; ++r) {
        if (!matches(m_model->data(m_model->index(r, column)).toString())) continue;
        setCurrentIndex(m_model->index(r, column));
        return m_source->CurrentModelRow() == r;
    }
    return false;
}

bool DBGrid::IncrementalSearchMatches(const QString &cellText, const QString &searched) const
{
    return AnsiUpperCase(cellText).startsWith(AnsiUpperCase(searched));
}

void DBGrid::StopIncrementalSearch()
{
    m_searchText.clear();
    if (m_searchLabel) m_searchLabel->hide();
}

bool DBGrid::incrementalKey(QKeyEvent *e)
{
    if (!(m_options & dgIncSearch) || EditorVisible()) return false;
    const QString typed = e->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint() &&
                           !e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier);
    if (IncrementalSearching() && e->key() == Qt::Key_Backspace) {
        m_searchText.chop(1);
        if (m_searchText.isEmpty()) StopIncrementalSearch();
        else showSearchText();
        return true;
    }
    if (!printable) {
        // Any other key but a modifier ends the search and does its own work.
        const bool modifierOnly = e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control ||
                                  e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta;
        if (!modifierOnly) StopIncrementalSearch();
        return false;
    }
    // Typing into a cell that can be edited edits it.
    if (!IncrementalSearching() && CanEditShow() && CanEditModify()) return false;
    const int column = SelectedIndex();
    const int rows = m_model->rowCount();
    if (column < 0 || rows == 0) return true;
    const QString wanted = m_searchText + typed;
    // From the current row down, then from the top.
    const int start = std::max(m_source->CurrentModelRow(), 0);
    for (int k = 0; k < rows; ++k) {
        const int r = (start + k) % rows;
        if (!IncrementalSearchMatches(m_model->data(m_model->index(r, column)).toString(), wanted)) continue;
        m_searchText.clear(); // moving ends a search; this one goes on
        setCurrentIndex(m_model->index(r, column));
        if (m_source->CurrentModelRow() == r) {
            m_searchText = wanted;
            showSearchText();
        }
        return true;
    }
    QApplication::beep();
    return true;
}

void DBGrid::showSearchText()
{
    if (!m_searchLabel) {
        m_searchLabel = new QLabel(viewport());
        m_searchLabel->setObjectName(QStringLiteral("IncSearchText"));
        m_searchLabel->setAutoFillBackground(true);
        m_searchLabel->setForegroundRole(QPalette::HighlightedText);
        m_searchLabel->setBackgroundRole(QPalette::Highlight);
    }
    const QRect cell = visualRect(currentIndex());
    m_searchLabel->setText(m_searchText);
    m_searchLabel->adjustSize();
    m_searchLabel->move(cell.left() + 1, cell.top() + (cell.height() - m_searchLabel->height()) / 2);
    m_searchLabel->show();
}
