/*
 * Extends the base data grid with editing vetoes per column, a jump to the next editable cell, a
 * find dialog, clipboard copying and a reader for saved column layouts. OnCanEditShow is asked
 * both when an editor is to open and when NextColumn looks for a target, while OnCanEditModify
 * guards the change itself. KeyDown and ShowEditor share m_tmpDisable: Esc sets it to keep the
 * always-shown editor away, and the next editor that does appear clears it.
 */
#include "uDBGridMX.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Exception.h"
#include "Field.h"
#include "GridClipboard.h"
#include "GridFindDialog.h"
#include "GridLocateText.h"
#include "IniFile.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>

TCustomDBGridMX::TCustomDBGridMX(QWidget *parent) : DBGrid(parent) {}

void TCustomDBGridMX::Assign(const QObject *source)
{
    // The cast comes before the setters, so a refused source leaves this grid as it was. A grid
    // derived straight from TCustomDBGridMX is refused too.
    const auto *grid = dynamic_cast<const TDBGridMX *>(source);
    if (!grid)
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a TDBGridMX")
                                .arg(source ? QString::fromLatin1(typeid(*source).name()) : QStringLiteral("nil")));
    SetAllowedOperations(grid->AllowedOperations());
    SetColor(grid->Color());
    SetDataSource(grid->GetDataSource());
    SetDrawMemoText(grid->DrawMemoText());
    SetFlat(grid->Flat());
    SetFooterColor(grid->FooterColor());
    SetRowHeight(grid->RowHeight());
    SetUseMultiTitle(grid->UseMultiTitle());
}

// Seven words of a value are read: position, width, sort marker, visible, sort index, drop-down
// rows and drop-down width, as in "2,120,1,1,1,10,200". A missing or unreadable word leaves its
// property alone, except that position and sort index then count as 0. The result counts the
// columns with a value, whatever params holds.
int TCustomDBGridMX::RestoreColumnsLayoutIniMX(const QString &iniFileName, const QString &section,
                                               TColumnRestoreParams params)
{
    IniFile ini(iniFileName);
    int found = 0;
    bool autoFit = false;
    {
        // The batch lasts to the end of this inner block, so auto-fit, switched off while the
        // saved widths are set, comes back only after it.
        const DBGridLayoutBatch batch(*this);
        autoFit = AutoFitColWidths();
        if (autoFit) SetAutoFitColWidths(false);
        QStringList order;
        std::vector<int> sortIndex(static_cast<size_t>(ColumnCount()), 0);
        static const QRegularExpression separators(QStringLiteral("[ ,]+"));
        for (int i = 0; i < ColumnCount(); ++i) {
            GridColumn *c = Column(i);
            const QString value = ini.ReadString(section, objectName() + QLatin1Char('.') + c->FieldName(), QString());
            if (value.isEmpty()) continue;
            ++found;
            const QStringList words = value.split(separators, Qt::SkipEmptyParts);
            // The n-th word as a number; ok False when missing or not a number.
            auto word = [&words](int n, bool &ok) {
                ok = false;
                return n <= words.size() ? words[n - 1].toInt(&ok) : 0;
            };
            bool ok;
            const int position = word(1, ok);
            const bool movable = i >= FrozenCols();
            // Padding to three digits makes the text sort follow the numbers: "002=" comes before
            // "010=", while a plain "10" would come before "2".
            if (movable) order << IntToStrZero(position, 3) + QLatin1Char('=') + c->FieldName();
            if ((params & crpColWidths) && movable)
                if (const int w = word(2, ok); ok) c->SetWidth(w);
            if (params & crpSortMarker)
                if (const int m = word(3, ok); ok && m >= 0 && m <= static_cast<int>(SortMarker::Up))
                    c->SetTitleSortMarker(static_cast<SortMarker>(m));
            if (params & crpColVisible)
                if (const int v = word(4, ok); ok) c->SetVisible(v != 0);
            if (params & crpSortMarker) sortIndex[static_cast<size_t>(i)] = word(5, ok);
            if (params & crpDropDownRows)
                if (const int r = word(6, ok); ok) c->DropDownRows = r;
            if (params & crpDropDownWidth)
                if (const int w = word(7, ok); ok) c->DropDownWidth = w;
        }
        // Columns without a saved value get sort index 0 here, so no old index survives beside the
        // restored ones.
        if (params & crpSortMarker)
            for (int i = 0; i < ColumnCount(); ++i) Column(i)->TitleSortIndex = sortIndex[static_cast<size_t>(i)];
        if (params & crpColIndex) {
            std::sort(order.begin(), order.end(),
                      [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            // Columns on the same field read the same key and give equal entries; one is kept, and
            // the loop below moves the columns of that name together.
            order.erase(std::unique(order.begin(), order.end(),
                                    [](const QString &a, const QString &b) {
                                        return a.compare(b, Qt::CaseInsensitive) == 0;
                                    }),
                        order.end());
            try {
                for (int k = 0; k < order.size(); ++k) {
                    const QString name = order[k].mid(order[k].indexOf(QLatin1Char('=')) + 1);
                    std::vector<GridColumn *> columns;
                    for (int i = 0; i < ColumnCount(); ++i)
                        if (Column(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0) columns.push_back(Column(i));
                    // A move shifts the other indexes, so the columns were gathered as pointers
                    // and each index is looked up just before its move. With one frozen column the
                    // third entry (k = 2) goes to index 3.
                    for (GridColumn *c : columns) MoveColumn(ColumnIndex(c), FrozenCols() + k);
                }
            } catch (const Exception &) {
                // A column that cannot move leaves the rest of the layout to apply.
            }
        }
    }
    if (autoFit) SetAutoFitColWidths(true);
    return found;
}

GridColumn *TCustomDBGridMX::GetFieldColumn(const QString &fieldName) const
{
    return Column(FindColumn(fieldName));
}

// A null field finds nothing; without that test it would match a column that has no field.
GridColumn *TCustomDBGridMX::FindColumn(const Field *field) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (field && Column(i)->GetField() == field) return Column(i);
    return nullptr;
}

int TCustomDBGridMX::FindColumn(const QString &fieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// With a font height of 13, a grid that is not flat and shows row lines gives 13 + 3 + 1 = 17.
int TCustomDBGridMX::RowHeightMX() const
{
    const QFontMetrics fm(font());
    return fm.height() + (Flat() ? 1 : 3) + (Options() & dgRowLines ? 1 : 0);
}

// Lets NextColumn test a column before selecting it, which CanEditShow cannot do because it judges
// the selected column.
bool TCustomDBGridMX::columnEditable(int index)
{
    GridColumn *c = Column(index);
    if (!c || !c->Visible() || c->ReadOnly()) return false;
    bool enabled = true;
    if (OnCanEditShow) OnCanEditShow(this, c, enabled);
    return enabled;
}

void TCustomDBGridMX::NextColumn()
{
    for (int i = SelectedIndex() + 1; i < ColumnCount(); ++i)
        if (columnEditable(i)) {
            SetSelectedIndex(i);
            return;
        }
    DataSet *ds = GetDataSet();
    if (!ds) return;
    // A record being inserted is posted before RecNo and RecordCount are compared. On record 5 of
    // 5 the grid then appends if it may, and otherwise the selection stays where it was.
    if (ds->State() == dsInsert) ds->Post();
    if (ds->RecNo() != ds->RecordCount()) ds->Next();
    else if (AllowedOperations() & alopAppend) ds->Append();
    else return;
    for (int i = 0; i < ColumnCount(); ++i)
        if (columnEditable(i)) {
            SetSelectedIndex(i);
            return;
        }
}

// False adds the option whether or not it was set before, so use it only to end a suppression.
void TCustomDBGridMX::SetTmpDisable_AlwaysShowEditor(bool value)
{
    m_tmpDisable = value;
    if (value) SetOptions(Options() & ~GridOptions(dgAlwaysShowEditor));
    else SetOptions(Options() | dgAlwaysShowEditor);
}

bool TCustomDBGridMX::CanEditModify()
{
    bool enabled = true;
    if (OnCanEditModify) OnCanEditModify(this, SelectedColumn(), enabled);
    return enabled && DBGrid::CanEditModify();
}

bool TCustomDBGridMX::CanEditShow()
{
    // A veto ends the matter; without one the base class still has the last word.
    if (OnCanEditShow && SelectedColumn()) {
        bool enabled = true;
        OnCanEditShow(this, SelectedColumn(), enabled);
        if (!enabled) return false;
    }
    return DBGrid::CanEditShow();
}

void TCustomDBGridMX::ShowEditor()
{
    const GridColumn *c = SelectedColumn();
    if (!c || c->ReadOnly()) {
        HideEditor();
        return;
    }
    DBGrid::ShowEditor();
    // Showing an editor ends a suppression of the always-shown editor.
    if (m_tmpDisable && EditorVisible()) SetTmpDisable_AlwaysShowEditor(false);
    if (QWidget *editor = Editor(); editor && EditorVisible()) {
        QPalette p = editor->palette();
        p.setColor(QPalette::Base, CellBackground(SelectedIndex(), p.color(QPalette::Base)));
        editor->setPalette(p);
    }
}

void TCustomDBGridMX::ShowFindDialog()
{
    // The settings are made on first use and taken back however the dialog was closed, so the next
    // search starts from them.
    if (!m_findSettings) m_findSettings = std::make_shared<TGridFindSettings>();
    TfGridFindDlg dialog(*this, *m_findSettings);
    dialog.ShowModal();
    *m_findSettings = dialog.Settings();
}

void TCustomDBGridMX::KeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (FindDialogEnabled && key == Qt::Key_F && modifiers == Qt::ControlModifier && !EditorVisible()) {
        key = 0;
        ShowFindDialog();
        return;
    }
    const DataSet *ds = GetDataSet();
    // Only a browsing dataset gets this treatment; during an edit or insert Esc goes on to the
    // base class.
    if (key == Qt::Key_Escape && EditorVisible() && !m_tmpDisable && (Options() & dgAlwaysShowEditor) && ds &&
        ds->State() == dsBrowse) {
        SetTmpDisable_AlwaysShowEditor(true);
        key = 0;
        return;
    }
    DBGrid::KeyDown(key, modifiers);
}

bool TCustomDBGridMX::BeginColumnDrag(int column)
{
    return ColMoving && DBGrid::BeginColumnDrag(column);
}

void TCustomDBGridMX::MouseDown(QMouseEvent *e)
{
    m_inMouseDown = true;
    // The flag is reset on leaving by an exception as well.
    const auto done = OnScopeExit([this] { m_inMouseDown = false; });
    DBGrid::MouseDown(e);
}

bool TCustomDBGridMX::IncrementalSearchMatches(const QString &cellText, const QString &searched) const
{
    return LocateTextMatches(cellText, searched, TLocateTextMatching::FromBeginning, true);
}

double TCustomDBGridMX::CalculatorStartValue(const QString &text) const
{
    return text.isEmpty() ? 0 : StrToFloatLoose(text, true, false);
}

void TCustomDBGridMX::CopyToClipboard(bool onlyMarked)
{
    GridRowFilter marked;
    if (onlyMarked)
        marked = [this](int row) {
            // A null mark counts as unmarked and is tested before the conversion to Boolean.
            const Variant v = RowValue(row, QStringLiteral("_Vyber"));
            return !v.isClear() && v.toBool();
        };
    CopyGridToClipboard(*this, marked);
}
