// The grid's footer values and the geometry of its footer and frozen columns.

#include "DBGrid.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "Exception.h"
#include "Field.h"
#include "FloatFormat.h"
#include "FormatSettings.h"
#include "GridFooter.h"
#include "GridFrozenView.h"
#include "GridModel.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {
// One footer being summed over the rows.
struct FooterSum {
    int column;
    Field *field;
    FooterValueType type;
    // False leaves the field unread in the row loop, so it may be null then; true guarantees a
    // field.
    bool countValues; // a count of the field's values rather than of the rows
    // Only the accumulator chosen by sumKind is filled; the other two stay at their start values.
    int64_t integer = 0;
    Currency money;
    double real = 0;
    // Rows or non-Null values counted so far; also the divisor of an average.
    int count = 0;
};

// Integers and money are added up in their own types, so a long column does not collect the
// rounding errors of a double.
enum class SumKind { Integer, Money, Real };

// Needs a field. Computing the footer asks for it only for sums and averages, which are queued
// with a numeric field.
SumKind sumKind(const Field *f)
{
    if (IsIntegerFieldType(f->DataType())) return SumKind::Integer;
    if (IsMoneyFieldType(f->DataType())) return SumKind::Money;
    return SumKind::Real;
}
} // namespace

// The footer widget is created on first need and kept afterwards; going back to 0 rows only hides
// it, through the zero height in updateGeometries.
void DBGrid::SetFooterRowCount(int count)
{
    m_footerRows = std::clamp(count, 0, 1);
    if (m_footerRows > 0 && !m_footer) m_footer = new GridFooter(*this);
    footerChanged();
    updateGeometries();
}

void DBGrid::SetFooterExternalRecalc(bool on)
{
    m_footerExternal = on;
    footerChanged();
}

void DBGrid::RecalcFooter()
{
    footerChanged();
}

QWidget *DBGrid::FooterWidget() const
{
    return m_footer;
}

QTableView *DBGrid::FrozenView() const
{
    return m_frozen;
}

// Only marks the values stale and schedules a repaint. The rows are read again when FooterValue is
// next called, so several changes in a row cost one pass.
void DBGrid::footerChanged()
{
    m_footerDirty = true;
    if (m_footer) m_footer->update();
}

Variant DBGrid::FooterValue(int column)
{
    computeFooter();
    return column >= 0 && column < static_cast<int>(m_footerValues.size())
               ? m_footerValues[static_cast<size_t>(column)]
               : Variant::null();
}

void DBGrid::computeFooter()
{
    // The size check also catches columns added or removed since the last pass, even when nobody
    // marked the values stale.
    if (!m_footerDirty && static_cast<int>(m_footerValues.size()) == ColumnCount()) return;
    m_footerDirty = false;
    // Null is the result for every column the code below skips: no footer, no open dataset, an
    // unknown field, or a sum over a field that is not numeric.
    m_footerValues.assign(static_cast<size_t>(ColumnCount()), Variant::null());
    DataSet *ds = GetDataSet();
    std::vector<FooterSum> sums;
    for (int i = 0; i < ColumnCount(); ++i) {
        GridColumn *c = Column(i);
        if (c->FooterValue == FooterValueType::None) continue;
        // Handled before the dataset check, so external values show with a closed dataset too. A
        // FieldValue footer is still read from the field.
        if (m_footerExternal && c->FooterValue != FooterValueType::FieldValue) {
            m_footerValues[static_cast<size_t>(i)] = c->FooterExternalValue;
            continue;
        }
        if (!ds) continue;
        Field *f = c->FooterFieldName.isEmpty() ? c->GetField() : ds->FindField(c->FooterFieldName);
        if (c->FooterValue == FooterValueType::FieldValue) {
            if (f) m_footerValues[static_cast<size_t>(i)] = f->Value();
            continue;
        }
        // A count without a field counts the rows; sums and averages need a number.
        if (c->FooterValue == FooterValueType::Count) {
            // Only a named footer field makes the count skip Nulls. With 5 rows, 2 of them Null in
            // that field, the count is 3; without a name, or with one the dataset does not know,
            // it is 5.
            sums.push_back({i, f, c->FooterValue, f && !c->FooterFieldName.isEmpty()});
        } else if (f && IsNumericFieldType(f->DataType())) {
            sums.push_back({i, f, c->FooterValue, true});
        }
    }
    if (sums.empty()) return;
    const int rows = m_model->rowCount();
    // One pass over the rows serves all the columns, and each value is read through the model.
    for (int r = 0; r < rows; ++r)
        for (FooterSum &s : sums) {
            if (!s.countValues) {
                ++s.count;
                continue;
            }
            const Variant v = m_model->RowValue(r, s.field);
            // A Null adds nothing to the divisor either: 10, Null, 20 average to 15, not 10.
            if (v.isClear()) continue;
            ++s.count;
            if (s.type == FooterValueType::Count) continue;
            switch (sumKind(s.field)) {
            case SumKind::Integer: s.integer += v.toInt64(); break;
            case SumKind::Money: s.money += v.toCurrency(); break;
            case SumKind::Real: s.real += v.toDouble(); break;
            }
        }
    for (const FooterSum &s : sums) {
        Variant &out = m_footerValues[static_cast<size_t>(s.column)];
        if (s.type == FooterValueType::Count) {
            out = Variant(s.count);
            continue;
        }
        const SumKind kind = sumKind(s.field);
        // Without any values an integer sum is 0, while an average stays Null because the division
        // is skipped.
        if (s.type == FooterValueType::Sum) {
            out = kind == SumKind::Integer ? Variant(s.integer)
                  : kind == SumKind::Money ? Variant(s.money)
                                           : Variant(s.real);
        } else if (s.count > 0) {
            // Divided as a double so that integers keep their fraction: 1 and 2 average to 1.5.
            const double total = kind == SumKind::Integer ? static_cast<double>(s.integer)
                                 : kind == SumKind::Money ? s.money.toDouble()
                                                          : s.real;
            out = Variant(total / s.count);
        }
    }
}

QString DBGrid::footerValueText(const GridColumn &c, const Variant &v) const
{
    // A count is not in the column's unit, so the display format is not applied to it.
    if (c.FooterValue == FooterValueType::Count || !v.isNumeric()) return v.toString();
    // The column's own format wins over the field's, for averages as well.
    if (!c.DisplayFormat().isEmpty()) return FormatFloat(c.DisplayFormat(), v.toDouble());
    const DataSet *ds = GetDataSet();
    const Field *f = c.FooterFieldName.isEmpty() ? c.GetField() : ds ? ds->FindField(c.FooterFieldName) : nullptr;
    if (!f) return v.isFloat() ? FloatToStr(v.toDouble()) : v.toString();
    // A sum or a value is shown as the field shows its values; an average
    // keeps its fraction, in the field's format when it has one.
    if (c.FooterValue == FooterValueType::Avg) {
        if (!f->DisplayFormat().isEmpty() && !IsIntegerFieldType(f->DataType()))
            return FormatFloat(f->DisplayFormat(), v.toDouble());
        return FloatToStr(v.toDouble());
    }
    // A value the field cannot format falls back to its plain text instead of letting the
    // exception out of the footer's drawing.
    try {
        return f->FormatValue(v, true);
    } catch (const Exception &) {
        return v.toString();
    }
}

// Both outputs are set before OnGetFooterParams, which therefore has the last word and sees an
// empty text for a Null value. FooterText and FooterBackground come through here too, so the
// handler runs on each of those queries.
void DBGrid::footerLook(int column, QColor &background, QString &text)
{
    GridColumn *c = Column(column);
    background = m_footerColor.isValid() ? m_footerColor : palette().color(QPalette::Button);
    text.clear();
    if (!c) return;
    const Variant v = FooterValue(column);
    if (!v.isClear()) text = footerValueText(*c, v);
    if (OnGetFooterParams) OnGetFooterParams(*c, background, text);
}

QString DBGrid::FooterText(int column)
{
    QColor background;
    QString text;
    footerLook(column, background, text);
    return text;
}

QColor DBGrid::FooterBackground(int column)
{
    QColor background;
    QString text;
    footerLook(column, background, text);
    return background;
}

// --- Geometry ----------------------------------------------------------------

void DBGrid::updateGeometries()
{
    // Changing the viewport margins resizes the viewport, which can call this method again; the
    // flag ends that recursion.
    if (m_inGeometries) return;
    m_inGeometries = true;
    // The base class sets the margins for the headers and the scroll ranges without knowing of the
    // footer, so the bottom margin must be applied after it.
    QTableView::updateGeometries();
    // The footer takes the bottom of the viewport's place.
    const int footerHeight = m_footer && m_footerRows > 0 ? m_footer->RowHeight() * m_footerRows : 0;
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight) {
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
        // The row indicator ends where the rows do.
        if (!verticalHeader()->isHidden()) {
            const QRect vh = verticalHeader()->geometry();
            verticalHeader()->setGeometry(vh.left(), viewport()->geometry().top(), vh.width(), viewport()->height());
        }
        fitVerticalRange();
    }
    if (m_footer) {
        m_footer->setVisible(footerHeight > 0);
        const QRect vp = viewport()->geometry();
        const int left = verticalHeader()->isHidden() ? vp.left() : verticalHeader()->geometry().left();
        // QRect's right() and bottom() are the last pixels inside, hence the + 1. The footer
        // starts under the row indicator when that is shown.
        m_footer->setGeometry(left, vp.bottom() + 1, vp.right() + 1 - left, footerHeight);
        m_footer->raise();
        m_footer->update();
    }
    m_inGeometries = false;
    // Runs after the footer is placed, because the frozen view takes its height from the final
    // viewport.
    layoutFrozen();
    placeRowDetail();
}

// Example by rows: 10 rows of 30 pixels in a viewport of 100 give 3 fitting rows, so the range is
// 0 to 7 and the page step 3.
void DBGrid::fitVerticalRange()
{
    // The rows that fit the viewport, counted from the last one: the range
    // lets the last row scroll into view above the footer.
    const QHeaderView *vh = verticalHeader();
    const int height = viewport()->height();
    int visible = 0;
    int fitting = 0;
    int used = 0;
    bool full = false;
    for (int r = vh->count() - 1; r >= 0; --r) {
        if (vh->isSectionHidden(r)) continue;
        ++visible;
        // The loop goes on after the viewport is full, since the range needs the number of all
        // rows that are not hidden.
        if (full) continue;
        used += vh->sectionSize(r);
        if (used > height) full = true;
        else ++fitting;
    }
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerPixel) {
        bar->setRange(0, std::max(0, vh->length() - height));
        bar->setPageStep(height);
    } else {
        // Counting at least one fitting row keeps a last row taller than the viewport reachable
        // and the page step above zero.
        bar->setRange(0, std::max(0, visible - std::max(fitting, 1)));
        bar->setPageStep(std::max(fitting, 1));
        // At the end the last row sits on the footer.
        if (bar->maximum() > 0 && bar->value() == bar->maximum()) verticalHeader()->setOffsetToLastSection();
    }
}

// Stops at the header's count, so FrozenCols may exceed the number of columns.
int DBGrid::frozenWidth() const
{
    const QHeaderView *h = horizontalHeader();
    int width = 0;
    for (int i = 0; i < m_frozenCols && i < h->count(); ++i)
        if (!h->isSectionHidden(i)) width += h->sectionSize(i);
    return width;
}

void DBGrid::SetFrozenCols(int count)
{
    m_frozenCols = std::max(count, 0);
    if (m_frozenCols > 0 && !m_frozen) m_frozen = new GridFrozenView(*this);
    layoutFrozen();
    if (m_footer) m_footer->update();
}

void DBGrid::layoutFrozen()
{
    if (!m_frozen) return;
    const int width = frozenWidth();
    // While an editor is open the grid shows the frozen cells itself (scrolled to its left edge).
    if (width == 0 || m_editor) {
        m_frozen->hide();
        return;
    }
    m_frozen->Sync();
    const QRect vp = viewport()->geometry();
    const int top = horizontalHeader()->isHidden() ? vp.top() : horizontalHeader()->geometry().top();
    // Starts at the titles, so they stay in place with their columns, and ends with the viewport,
    // above the footer.
    m_frozen->setGeometry(vp.left(), top, std::min(width, vp.width()), vp.bottom() + 1 - top);
    m_frozen->show();
    m_frozen->raise();
    if (m_footer) m_footer->raise();
}

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozen || !m_frozen->isVisible() || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar *h = horizontalScrollBar();
    // The base class may scroll sideways to reveal the cell beneath the frozen view; the old
    // position is kept to undo that.
    const int before = h->value();
    QTableView::scrollTo(index, hint);
    // A frozen cell is always in sight: only the rows scroll.
    if (index.column() < m_frozenCols) {
        h->setValue(before);
        return;
    }
    // Another cell must not end under the frozen columns.
    const int covered = frozenWidth() - visualRect(index).left();
    if (covered > 0) h->setValue(h->value() - covered);
}
