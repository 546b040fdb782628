// The marks of a list and its in-memory find.
#include "uFormUrSeznBase_p.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "SeznFindMatch.h"
#include "SeznGrid.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDispecerFieldNameBase.h"
#include "UrFormsServices.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <unordered_set>

namespace {
// Hits as a set: record numbers (from 1) or ids.
class HitSet {
public:
    // Turns the hits into a form that can be asked row by row. Record numbers become one flag per
    // row, ids a hash set, and the flag recordNumbers decides which of the two is filled.
    HitSet(const IntegerArray &hits, bool recordNumbers, int rowCount)
        : m_recordNumbers(recordNumbers)
    {
        if (recordNumbers) {
            m_rows.assign(static_cast<size_t>(std::max(rowCount, 0)), false);
            // Record numbers count from 1 and rows from 0, and numbers outside the table are
            // dropped: hits 1, 3 and 9 with four rows set the flags of rows 0 and 2 only.
            for (int n : hits)
                if (n >= 1 && n <= rowCount) m_rows[static_cast<size_t>(n - 1)] = true;
        } else {
            m_ids.insert(hits.begin(), hits.end());
        }
    }
    // Whether the row (0-based) is a hit; id is read only when the set holds ids.
    template <class IdOf>
    bool contains(int row, IdOf idOf) const
    {
        // Rows beyond the flags are no hits, so a caller need not check the range itself.
        if (m_recordNumbers) return row >= 0 && static_cast<size_t>(row) < m_rows.size() && m_rows[row];
        const Variant id = idOf(row);
        // A row whose id is Null never matches, whatever the hits are.
        return !id.isClear() && m_ids.count(id.toInt()) > 0;
    }

private:
    bool m_recordNumbers;
    std::vector<bool> m_rows;
    std::unordered_set<int> m_ids;
};
} // namespace

// Null while the table is closed or has no such field, so callers test the result. It is looked up
// on each call and no field pointer is kept across a reopening of the table.
Field *TfFormUrSeznBase::vyberField() const
{
    return FAdoMD->Active() ? FAdoMD->FindField(QStringLiteral("_Vyber")) : nullptr;
}

Field *TfFormUrSeznBase::filtrField() const
{
    return FAdoMD->Active() ? FAdoMD->FindField(QStringLiteral("_Filtr")) : nullptr;
}

// Asks the definitions, not the table, so it can be true while the table is closed. Marking needs
// both this and vyberField().
bool TfFormUrSeznBase::hasVyberDef() const
{
    return IndexOfFieldDef(QStringLiteral("_Vyber"), FFieldDefsMX) >= 0;
}

// The row counts from 0 in the current view. A Null mark, or a table without the mark field, reads
// as not marked.
bool TfFormUrSeznBase::rowMarked(int row) const
{
    const Field *f = vyberField();
    if (!f) return false;
    const Variant v = FAdoMD->RowValue(row, f);
    return !v.isClear() && v.toBool();
}

bool TfFormUrSeznBase::SelFieldVisible() const
{
    const int column = DBGridEh1->FindColumn(QStringLiteral("_vyber"));
    return column >= 0 && DBGridEh1->Column(column)->Visible();
}

// Every change of a mark in these methods comes through here, which keeps FSelCount in step with
// the table. The footer sums are not touched; the caller looks after them.
void TfFormUrSeznBase::SetSelMemoryRecord(bool value, Bookmark record)
{
    Field *f = vyberField();
    if (!f) return;
    const Variant current = FAdoMD->RecordValue(record, f);
    // Null equals unmarked here, so unmarking such a row writes nothing. Leaving early also keeps
    // FSelCount right when a row is marked twice.
    if ((!current.isClear() && current.toBool()) == value) return;
    // The lock is lowered for this one write and then gets its earlier value back, also when the
    // write raises an error.
    const bool guard = std::exchange(d->FLockSetValueVyber, false);
    const auto restore = qScopeGuard([this, guard] { d->FLockSetValueVyber = guard; });
    // Single marks repaint their row; bulk marks tell the grid once at the end.
    FAdoMD->SetRecordValue(record, f, Variant(value), !FAdoMD->ControlsDisabled());
    // Counted only after the write, so a write that raises leaves the count as it was.
    FSelCount += value ? 1 : -1;
}

bool TfFormUrSeznBase::MarkingAllowed() const
{
    return MarkingAllowed(*DBGridEh1);
}

// A grid that is not a TSeznGrid has no MultiSelect switch to ask and counts as allowing marks. An
// open cell editor stops marking, since its keys belong to the text being edited.
bool TfFormUrSeznBase::MarkingAllowed(const TDBGridMX &grid) const
{
    const auto *seznGrid = dynamic_cast<const TSeznGrid *>(&grid);
    const bool multiSelect = !seznGrid || seznGrid->MultiSelect;
    return FAdoMD->Active() && !grid.EditorVisible() && multiSelect && !FAdoMD->IsEmpty();
}

// Marks one row and adjusts the footer by that row alone instead of summing the table again. It
// depends on the sums covering exactly the marked rows while FSelCount is above zero. recNo counts
// from 1.
void TfFormUrSeznBase::SetSelRec(bool value, bool refreshGrid, int recNo)
{
    if (!hasVyberDef() || !vyberField()) return;
    const int row = recNo < 0 ? FAdoMD->CurrentRow() : recNo - 1;
    // A row already in the wanted state must stop here, or its values would be added to or taken
    // from the sums a second time.
    if (row < 0 || row >= FAdoMD->RecordCount() || rowMarked(row) == value) return;
    const Bookmark record = FAdoMD->RowBookmark(row);
    // The first mark starts the footer over: from now on it covers the marked rows.
    if (FSelCount == 0) d->FFooterCalc.Clear();
    SetSelMemoryRecord(value, record);
    // Zero here means the last mark was just removed, so the footer goes back to covering all
    // rows: computed by the list if it always does so, otherwise left to the grid.
    if (FSelCount == 0) {
        // With controls disabled the branch below is skipped, so code that marks rows in that
        // state has to bring the column and the sums up to date itself.
        if (NeedExternalRecalc()) RecalcSumList();
        else setFooterExternal(false);
    } else if (!FAdoMD->ControlsDisabled()) {
        SetSelFieldVisible(true);
        d->FFooterExternal = true;
        addRowToFooter(value ? 1 : -1, row);
        if (refreshGrid) repaintGrids();
    }
    RefreshFooter();
}

// Reads the current row. The test for an empty table comes first because there is then no row to
// ask about.
bool TfFormUrSeznBase::GetSelRec() const
{
    if (!hasVyberDef() || !vyberField() || FAdoMD->IsEmpty()) return false;
    return rowMarked(FAdoMD->CurrentRow());
}

void TfFormUrSeznBase::SetCurrentMark(bool value)
{
    // SetSelRec would leave silently on a closed table; a direct command of the user gets a
    // message instead.
    if (!FAdoMD->Active()) RaiseError(QStringLiteral("Seznam je prázdný"));
    SetSelRec(value, true);
}

// Wraps markAll: the work runs with the controls disabled and a wait cursor, and the detail, grids
// and footer are refreshed once at the end rather than per row.
void TfFormUrSeznBase::SetSelRecAll(TTypSel typSel, const IntegerArray &hits, bool hledatCisloRadku)
{
    if (!hasVyberDef()) return;
    if (!FAdoMD->Active()) {
        // A closed table has no rows to unmark, so only the count is reset.
        if (typSel == tsZrusitOznaceni) FSelCount = 0;
        return;
    }
    Field *f = vyberField();
    if (!f) return;
    const bool hitOperation = typSel == tsOznacitDleVyberu_Pridat || typSel == tsOznacitDleVyberu_ZrusOzn;
    // Leaves before the cursor and controls are touched when there is nothing to do. With no hits
    // even the replacing operation stops here and the old marks stay.
    if (typSel == tsNull || (typSel == tsZrusitOznaceni && FSelCount == 0) || (hitOperation && hits.isEmpty())) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    FAdoMD->DisableControls();
    d->FTypSel = typSel;
    {
        // The guard sits in its own block so that the controls are enabled again before the hooks
        // and the repaint below run. It also restores the state when marking raises an error.
        const auto restore = qScopeGuard([this] {
            d->FTypSel = tsNull;
            FAdoMD->EnableControls();
            QApplication::restoreOverrideCursor();
        });
        markAll(typSel, hits, hledatCisloRadku);
    }
    RowChangeHooks(0);
    repaintGrids();
    RefreshFooter();
}

// Works in three steps: changes the marks, shows or hides the mark column, then settles the
// footer. The two operations by hits keep the sums row by row; the others leave them to
// RecalcSumList.
void TfFormUrSeznBase::markAll(TTypSel typSel, const IntegerArray &hits, bool hledatCisloRadku)
{
    Field *f = vyberField();
    const int count = FAdoMD->RecordCount();
    Field *id = FAdoMD->FindField(QStringLiteral("id"));
    // Without an "id" field an empty value is returned, which matters only when the hits are ids.
    const auto idOf = [&](int row) { return id ? FAdoMD->RowValue(row, id) : Variant(); };
    const HitSet set(hits, hledatCisloRadku, count);
    const auto mark = [&](int row, bool value) { SetSelMemoryRecord(value, FAdoMD->RowBookmark(row)); };

    switch (typSel) {
    case tsZrusitOznaceni:
        for (int row = 0; row < count; ++row)
            if (rowMarked(row)) mark(row, false);
        break;
    case tsOznacitVse:
        // Rows already marked pass through SetSelMemoryRecord without effect, so the count rises
        // only by the new ones.
        for (int row = 0; row < count; ++row) mark(row, true);
        break;
    case tsInverze:
        for (int row = 0; row < count; ++row) {
            const Variant v = FAdoMD->RowValue(row, f);
            // A Null mark is skipped, so that row stays unmarked. With five rows holding True or
            // False and two of them marked, three are marked afterwards.
            if (!v.isClear()) mark(row, !v.toBool());
        }
        break;
    case tsOznacitDleVyberu_Pridat:
        // With no marks the sums may still cover every row and must be emptied before single rows
        // are added to them.
        if (FSelCount == 0) d->FFooterCalc.Clear();
        d->FFooterExternal = true;
        // Marked rows are passed over, otherwise their values would enter the sums twice.
        for (int row = 0; row < count; ++row)
            if (!rowMarked(row) && set.contains(row, idOf)) {
                mark(row, true);
                addRowToFooter(1, row);
            }
        break;
    case tsOznacitDleVyberu_ZrusOzn:
        if (FSelCount == 0) d->FFooterCalc.Clear();
        d->FFooterExternal = true;
        // Replaces the old marks in one pass. With rows 1 and 2 marked and hits 2 and 3, row 1 is
        // taken away, row 2 is taken away and added back, and row 3 is added: the count ends at 2
        // and the sums cover rows 2 and 3.
        for (int row = 0; row < count; ++row) {
            if (rowMarked(row)) {
                mark(row, false);
                addRowToFooter(-1, row);
            }
            if (set.contains(row, idOf)) {
                mark(row, true);
                addRowToFooter(1, row);
            }
        }
        break;
    case tsNull: break;
    }

    if (typSel == tsZrusitOznaceni) {
        // This may leave the column shown, when the list forbids hiding it.
        SetSelFieldVisible(false);
        FSelCount = 0;
    } else if (FSelCount > 0) {
        SetSelFieldVisible(true);
    }
    // Marking all or inverting leaves the sums to one pass; no marks left
    // gives the sums over every row.
    if (FSelCount == 0) {
        d->FFooterExternal = NeedExternalRecalc();
        RecalcSumList();
    } else if (typSel == tsOznacitVse || typSel == tsInverze) {
        d->FFooterExternal = true;
        RecalcSumList();
    }
}

// Ids are appended, so the caller's earlier content stays. Without a "_Vyber" or "id" field, or
// without marks, nothing is added.
void TfFormUrSeznBase::GetSelRecList(IntegerArray &ids, const std::function<bool(DataSet &)> &accept)
{
    Field *f = vyberField();
    Field *id = FAdoMD->FindField(QStringLiteral("id"));
    if (!f || !id || FSelCount == 0) return;
    const int count = FAdoMD->RecordCount();
    // Without a filter function the values are read by row number and the current row never moves.
    if (!accept) {
        for (int row = 0; row < count; ++row)
            if (rowMarked(row)) ids << FAdoMD->RowValue(row, id).toInt();
        return;
    }
    // Declared before the guard below and so destroyed after it: the original row is back before
    // the controls are enabled again, and the grid does not show the walk.
    const ::DisableControls quiet(*FAdoMD);
    const Bookmark current = FAdoMD->GetBookmark();
    const auto restore = qScopeGuard([this, current] {
        // The bookmark is checked because accept gets the live table and could have changed it.
        if (FAdoMD->BookmarkValid(current)) FAdoMD->GotoBookmark(current);
    });
    for (int row = 0; row < count; ++row) {
        if (!rowMarked(row)) continue;
        // accept looks at the current record, so the table has to stand on the row first. It must
        // not add, remove or reorder rows, since the walk goes by row number.
        FAdoMD->SetRecNo(row + 1);
        if (accept(*FAdoMD)) ids << id->AsInteger();
    }
}

IntegerArray TfFormUrSeznBase::GetSelRecList()
{
    IntegerArray ids;
    GetSelRecList(ids);
    return ids;
}

// Showing also freezes the column and puts it first; hiding deletes it. The frozen count rises and
// falls by one with it, for example from 1 to 2 and back to 1, so both directions have to stay
// paired.
void TfFormUrSeznBase::SetSelFieldVisible(bool value)
{
    if (!DatasetHasVyber()) return;
    int column = DBGridEh1->FindColumn(QStringLiteral("_vyber"));
    const bool visible = column >= 0 && DBGridEh1->Column(column)->Visible();
    // When nothing is to change, a shown mark column is still moved back to the front in case it
    // was dragged elsewhere. The frozen count must not rise again here.
    if (value == visible || (!value && d->FNedovolitSchovatPoleVyber)) {
        if (value && column > 0) DBGridEh1->MoveColumn(column, 0);
        return;
    }
    if (value) {
        if (column < 0) {
            if (!CreateColumn(QStringLiteral("_Vyber"))) return;
            // The index is looked up again because the column did not exist before.
            column = DBGridEh1->FindColumn(QStringLiteral("_vyber"));
        }
        DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() + 1);
        DBGridEh1->Column(column)->SetVisible(true);
        if (column > 0) DBGridEh1->MoveColumn(column, 0);
    } else {
        if (DBGridEh1->FrozenCols() > 0) DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() - 1);
        DeleteColumn(QStringLiteral("_vyber"));
    }
}

void TfFormUrSeznBase::JumpToMarked(bool forward)
{
    if (!vyberField() || FAdoMD->IsEmpty()) return;
    const int count = FAdoMD->RecordCount();
    const int current = FAdoMD->CurrentRow();
    // Starts beside the current row and does not wrap around: from the last row a forward jump
    // goes nowhere.
    for (int row = current + (forward ? 1 : -1); row >= 0 && row < count; row += forward ? 1 : -1)
        if (rowMarked(row)) {
            FAdoMD->SetRecNo(row + 1);
            return;
        }
}

// --- Keyboard and mouse ------------------------------------------------------

void TfFormUrSeznBase::gridKeyDown(TSeznGrid &grid, int &key, Qt::KeyboardModifiers modifiers)
{
    DBGridEhKeyDown(grid, key, modifiers);
}

// A key set to 0 has been used up here. Marking keys are tried first, then the keys that also work
// when marking is not allowed, such as find and print.
void TfFormUrSeznBase::DBGridEhKeyDown(TDBGridMX &grid, int &key, Qt::KeyboardModifiers shift)
{
    if (!FAdoMD->Active()) {
        // On a closed table every key is swallowed, F5 and F7 included.
        key = 0;
        return;
    }
    const bool withShift = shift & Qt::ShiftModifier;
    const bool withCtrl = shift & Qt::ControlModifier;
    const bool keypad = shift & Qt::KeypadModifier;
    if (MarkingAllowed(grid)) {
        if ((key == Qt::Key_Space || key == Qt::Key_Insert) && !withShift && !withCtrl) {
            SetSelRec(!GetSelRec(), true);
            // Insert marks and moves on, so repeated presses mark a run of rows; Space stays on
            // the row.
            if (key == Qt::Key_Insert) FAdoMD->Next();
            key = 0;
        } else if (withShift && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            // The mark is switched before the move, so the row being left is the one affected.
            // Ctrl held together with Shift also ends here and does not jump to a marked row.
            SetSelRec(!GetSelRec(), true);
            if (key == Qt::Key_Down) FAdoMD->Next();
            else FAdoMD->Prior();
            key = 0;
        } else if (keypad && hasVyberDef() && key == Qt::Key_Plus) {
            SetSelRecAll(tsOznacitVse);
            key = 0;
        } else if (keypad && hasVyberDef() && key == Qt::Key_Minus) {
            SetSelRecAll(tsZrusitOznaceni);
            // The visible button tells that the list shows only found rows, so clearing the marks
            // also brings back the rest. isVisibleTo gives the button's own state even while the
            // window is hidden.
            if (BtnZrusFiltrBase->isVisibleTo(this)) ZobrazitVse();
            key = 0;
        } else if (keypad && hasVyberDef() && key == Qt::Key_Asterisk) {
            SetSelRecAll(tsInverze);
            key = 0;
        }
    }
    if (key == 0) return;
    if (withCtrl && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        JumpToMarked(key == Qt::Key_Down);
        key = 0;
    } else if ((key == Qt::Key_F7 && !withCtrl) || (withCtrl && key == Qt::Key_F)) {
        key = 0;
        ShowFind(FDispecerFieldName->FFieldNamesCol);
    } else if (key == Qt::Key_F5 && !withCtrl) {
        key = 0;
        ShowPrintPage();
    }
}

// Returns True when the click was used for marking, False when it was not.
bool TfFormUrSeznBase::gridMouseDown(TSeznGrid &grid, QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !FAdoMD->Active() || FAdoMD->IsEmpty()) return false;
    const QPoint pos = e->position().toPoint(); // viewport coordinates
    const int row = grid.RowAt(pos);
    if (row < 0) return false;
    const GridColumn *column = grid.Column(grid.ColumnAt(pos));
    if (column && column->FieldName().compare(QLatin1String("_vyber"), Qt::CaseInsensitive) == 0) {
        // A click in the mark column switches the clicked row without moving the current one. It
        // does not ask MarkingAllowed, unlike Ctrl with a click.
        SetSelRec(!rowMarked(row), true, row + 1);
        return true;
    }
    if ((e->modifiers() & Qt::ControlModifier) && MarkingAllowed(grid)) {
        // The move has to come first, because the next line reads and switches the mark of the
        // current row.
        FAdoMD->SetRecNo(row + 1);
        SetSelRec(!GetSelRec(), true);
        return true;
    }
    return false;
}

// --- Find --------------------------------------------------------------------

void TfFormUrSeznBase::ShowFind(const StringArray &visibleFieldNames)
{
    TValueFind find;
    // The dialog is a service that may not be set; then the find ends without a message.
    const auto &dialog = UrFormsServices().FindDialog;
    if (!dialog || !dialog(*this, visibleFieldNames, find)) return;
    // An interval needs both bounds to be searched; other operators need a value.
    const bool empty = find.TypOperator == toInterval ? find.Interval.size() < 2 : find.Value.isClear();
    if (empty) return;
    IntegerArray hits;
    FindRecords(find, hits);
    // The message also appears when there are hits but none can be reached, for instance when all
    // lie above the starting row.
    if (hits.isEmpty() || !FindNextDialog(hits, true))
        MsgBox(QStringLiteral("Záznam nebyl nalezen"), MB_ICONINFORMATION);
}

void TfFormUrSeznBase::VyhledatOdPozice()
{
    // Kept as a row from 0: on record 5 the walk starts at row 4, so the current record itself can
    // be found.
    d->FVyhledatOdRadku = FAdoMD->Active() && !FAdoMD->IsEmpty() ? std::max(FAdoMD->RecNo() - 1, 0) : 0;
    // Reset also when the find is cancelled by an exception, otherwise the next plain find would
    // start in the middle.
    const auto odZacatku = qScopeGuard([this] { d->FVyhledatOdRadku = 0; });
    ShowFind(FDispecerFieldName->FFieldNamesCol);
}

// Hits are appended in view order as record numbers, so they hold only until the table is sorted
// or filtered again.
void TfFormUrSeznBase::FindRecords(const TValueFind &find, IntegerArray &hits)
{
    if (!FAdoMD->Active()) return;
    const TNasVyhledatText nas = GetNasVyhledatText();
    const int count = FAdoMD->RecordCount();
    switch (find.FindType) {
    case ftJednoPole: {
        Field *f = FAdoMD->FindField(find.FieldDefMX.FieldName);
        if (!f) return;
        for (int row = 0; row < count; ++row)
            if (FindValueMatches(FAdoMD->RowValue(row, f), f->DataType(), find, nas)) hits << row + 1;
        return;
    }
    case ftVse: {
        std::vector<Field *> fields;
        // Only fields whose definition is visible take part, so a hit in a hidden value such as
        // "id" does not puzzle the user.
        for (const TFieldDefMX &def : FFieldDefsMX)
            if (def.Visible)
                if (Field *f = FAdoMD->FindField(def.FieldName)) fields.push_back(f);
        const QString searched = NormalizeFindText(find.Value.toString(), nas);
        for (int row = 0; row < count; ++row)
            for (Field *f : fields)
                if (NormalizeFindText(FAdoMD->RowDisplayText(row, f), nas).contains(searched)) {
                    hits << row + 1;
                    // One matching field is enough; going on would list the row several times.
                    break;
                }
        return;
    }
    case ftNull: break;
    }
    MX_ASSERT_MSG(false, QStringLiteral("FindType: %1").arg(int(find.FindType)));
}

TZpusobVyberu TfFormUrSeznBase::MarkModeQuery()
{
    // In a filtered view the question is not asked, because marking there always narrows the view.
    if (FAdoMD->Filtered()) return zvNull;
    return TZpusobVyberuCls(this).InputZpusobVyberu();
}

bool TfFormUrSeznBase::FindNextDialog(const IntegerArray &hits, bool hledatCisloRadku)
{
    if (!FAdoMD->Active()) return false;
    // Asked before the walk because the answer limits the rows visited. Choosing to cancel the old
    // marks clears them here, even if the user then marks nothing.
    const TZpusobVyberu zpusob = MarkModeQuery();
    QStringList buttons{QStringLiteral("Ano"), QStringLiteral("Ne")};
    // The third button is offered only where marks are possible, so answer 2 below always means
    // marking.
    if (FMultiSelectMX && hasVyberDef())
        buttons << (FAdoMD->Filtered() ? QStringLiteral("Zúžit výběr") : QStringLiteral("Označit vše"));
    Field *id = FAdoMD->FindField(QStringLiteral("id"));
    const auto idOf = [&](int row) { return id ? FAdoMD->RowValue(row, id) : Variant(); };
    const HitSet set(hits, hledatCisloRadku, FAdoMD->RecordCount());
    bool reached = false;
    int last = -1;
    for (int row = d->FVyhledatOdRadku; row < FAdoMD->RecordCount(); ++row) {
        if (!set.contains(row, idOf) || (zpusob == zvJenOznacene && !rowMarked(row))) continue;
        reached = true;
        last = row;
        FAdoMD->SetRecNo(row + 1);
        // The question stands over the grid, below the found row unless that is near the screen's bottom.
        const int rowTop = DBGridEh1->rowViewportPosition(row);
        const QPoint gridCentre = DBGridEh1->mapToGlobal(DBGridEh1->rect().center());
        int top = DBGridEh1->viewport()->mapToGlobal(QPoint(0, std::max(rowTop, 0))).y() + 30;
        // On a screen whose bottom is 1079 the limit is 949: a dialog due at 960 moves up to 800,
        // above the found row.
        if (const QScreen *screen = DBGridEh1->screen(); screen && top > screen->geometry().bottom() - 130) top -= 160;
        const int answer = UserDialog(QStringLiteral("Vyhledat další položku ?"), QStringLiteral("Vyhledávání"), buttons,
                                      false, MB_ICONQUESTION, {}, true, -1, true, {}, 0xFFFF, -1, top,
                                      gridCentre.x() - 100);
        // "Ne" ends the walk and leaves the list on the found row.
        if (answer == 1) return true;
        if (answer == 2) {
            MarkFoundRecords(hits, zpusob, hledatCisloRadku);
            return true;
        }
    }
    if (reached) {
        FAdoMD->SetRecNo(last + 1);
        MsgBox(QStringLiteral("Další výskyt nebyl nalezen"), MB_ICONINFORMATION);
    }
    return reached;
}

void TfFormUrSeznBase::MarkFoundRecords(const IntegerArray &hits, TZpusobVyberu zpusob, bool hledatCisloRadku)
{
    if (FAdoMD->Filtered()) {
        // Marks first, filter afterwards: hits given as record numbers refer to the rows as they
        // are shown now.
        SetSelRecAll(tsOznacitDleVyberu_ZrusOzn, hits, hledatCisloRadku);
        // The view narrows with the marks: a row stays shown while it is marked.
        if (Field *filtr = filtrField(); filtr && vyberField())
            for (int row = 0; row < FAdoMD->RecordCount(); ++row)
                FAdoMD->SetRecordValue(FAdoMD->RowBookmark(row), filtr, Variant(rowMarked(row)));
        // Switching the filter off and on applies it anew to the changed "_Filtr" values.
        FAdoMD->SetFiltered(false);
        FAdoMD->SetFiltered(true);
        RecalcSumList();
    } else {
        // Stays 0, which means only marking, when the table has no "_Filtr" field and the question
        // is not asked.
        int answer = 0;
        if (filtrField())
            answer = UserDialog(QStringLiteral("Označit nebo označit a zobrazit jen vyhledané položky ?"),
                                QStringLiteral("Označení"),
                                {QStringLiteral("Pouze označit"), QStringLiteral("Označit a zobrazit jen vyhledané")},
                                false, MB_ICONQUESTION);
        {
            const ::DisableControls quiet(*FAdoMD);
            TZpusobVyberuCls(this).SelZpusobVyberu(zpusob, hits, hledatCisloRadku);
        }
        if (answer == 1) {
            Field *filtr = filtrField();
            Field *vyber = vyberField();
            // Taken before the filter is set, since afterwards RecordCount gives only the rows
            // shown.
            const int total = FAdoMD->RecordCount();
            // Goes over the stored records and writes False as well as True, so values from an
            // earlier narrowing do not linger.
            for (int i = 0; i < FAdoMD->StoredRecordCount(); ++i) {
                const Bookmark record = FAdoMD->StoredRecord(i);
                const Variant v = vyber ? FAdoMD->RecordValue(record, vyber) : Variant(false);
                FAdoMD->SetRecordValue(record, filtr, Variant(!v.isClear() && v.toBool()));
            }
            FAdoMD->SetFilter(QStringLiteral("_Filtr=true"));
            FAdoMD->SetFiltered(true);
            RecalcSumList();
            showFilteredStatus(FAdoMD->RecordCount(), total);
        }
    }
    if (!FAdoMD->ControlsDisabled()) RowChangeHooks(0);
}

void TfFormUrSeznBase::showFilteredStatus(int shown, int total)
{
    StatusBarBase->setVisible(true);
    // The button's visibility is also what the keypad minus checks to decide whether to show all
    // rows.
    BtnZrusFiltrBase->setVisible(true);
    const QString hint = QStringLiteral("Počet zobrazených záznamů %1\r\nZ celkového počtu %2\r\n\r\nKliknutím na "
                                        "tlačítko \"%3\" zobrazíte všechny záznamy.")
                             .arg(shown)
                             .arg(total)
                             .arg(BtnZrusFiltrBase->text());
    labStatusBarBase->setText(QStringLiteral("Počet zobrazených záznamů %1 z %2").arg(shown).arg(total));
    if (isVisible()) ShowBalloonHint(this, BtnZrusFiltrBase, hint, TBalloonIcon::Info, QString(), 5000, 0);
}

// Lifts the filter only; the marks and the "_Filtr" values stay as they are.
void TfFormUrSeznBase::ZobrazitVse()
{
    FAdoMD->SetFilter(QString());
    FAdoMD->SetFiltered(false);
    if (!FAdoMD->ControlsDisabled()) RowChangeHooks(0);
    StatusBarBase->setVisible(false);
    BtnZrusFiltrBase->setVisible(false);
    RecalcSumList();
}

// --- TZpusobVyberuCls ----------------------------------------------------------

TZpusobVyberu TZpusobVyberuCls::InputDialog()
{
    // The order must match the captions and hints below, because the button's index picks the
    // value.
    static const TZpusobVyberu answers[] = {zvDalsiOznacit, zvJenOznacene, zvZnovuOznacit};
    const int answer = UserDialog(
        QStringLiteral("Prohledat"), QStringLiteral("Prohledat"),
        {QStringLiteral("Všechny položky"), QStringLiteral("Označené položky"), QStringLiteral("Zrušit označení")},
        true, MB_ICONQUESTION,
        {QStringLiteral("Přidat další položky k již označeným"),
         QStringLiteral("Vybrat dle zadané podmínky jen z označených položek"),
         QStringLiteral("Před zahájením vyhledávání zrušit dosavadní označení")});
    // Closing the question without a choice gives up the whole find, not just this step.
    if (answer < 0 || answer > 2) Abort();
    return answers[answer];
}

TZpusobVyberu TZpusobVyberuCls::InputZpusobVyberu()
{
    // Without marks there is nothing to choose between, and zvNull later behaves as plain adding.
    if (FfFormUrSezn->SelCount() == 0) return zvNull;
    const TZpusobVyberu zpusob = InputDialog();
    if (zpusob == zvZnovuOznacit) FfFormUrSezn->SetSelRecAll(tsZrusitOznaceni);
    return zpusob;
}

void TZpusobVyberuCls::SelZpusobVyberu(TZpusobVyberu zpusob, const IntegerArray &hits, bool hledatCisloRadku)
{
    switch (zpusob) {
    case zvJenOznacene: {
        // The marks become the marked rows among the hits.
        TAdoMD *table = FfFormUrSezn->AdoMd();
        Field *vyber = table->FindField(QStringLiteral("_Vyber"));
        Field *id = table->FindField(QStringLiteral("id"));
        const HitSet set(hits, hledatCisloRadku, table->RecordCount());
        const auto idOf = [&](int row) { return id ? table->RowValue(row, id) : Variant(); };
        IntegerArray kept;
        // The rows to keep are collected before the marks are cleared, since they are read from
        // them. With records 1, 2 and 5 marked and hits 2, 5 and 7, records 2 and 5 remain.
        for (int row = 0; vyber && row < table->RecordCount(); ++row) {
            const Variant v = table->RowValue(row, vyber);
            if (!v.isClear() && v.toBool() && set.contains(row, idOf)) kept << row + 1;
        }
        FfFormUrSezn->SetSelRecAll(tsZrusitOznaceni);
        // kept holds record numbers even when the hits were ids, hence True. If it is empty this
        // call does nothing and the list ends without marks.
        FfFormUrSezn->SetSelRecAll(tsOznacitDleVyberu_Pridat, kept, true);
        return;
    }
    case zvNull:
    case zvDalsiOznacit:
    // Old marks need no clearing for zvZnovuOznacit: InputZpusobVyberu did that when the user
    // chose it.
    case zvZnovuOznacit: FfFormUrSezn->SetSelRecAll(tsOznacitDleVyberu_Pridat, hits, hledatCisloRadku); return;
    }
    // Every case above returns, so only a value outside the listed ones gets here.
    RaiseUnexpected(QStringLiteral("TZpusobVyberu: %1").arg(int(zpusob)));
}
