/*
 * A line edit that holds a key, shows a matching description in an info box beside it, and lets
 * the user pick the key from a drop-down grid. Text, selection, key and the right to edit are
 * decided by m_logic: the event handlers pass keys, edits and caret moves to it, and syncView
 * copies its state back into the widgets whenever OnViewChanged fires. m_syncing keeps that
 * copying from being taken for user input. The popup is built at the first DropDown and reused;
 * closing it goes through hideList, whether a row is accepted or not. Leaving the control commits
 * the data.
 */
#include "uDBEls.h"

#include "DataSet.h"
#include "DataSource.h"
#include "EditButton.h"
#include "Field.h"
#include "PopupFrame.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"
#include "uDBGridMX.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

TCustomDBEls::TCustomDBEls(QWidget *parent) : QLineEdit(parent)
{
    m_info = new QLineEdit(this);
    m_info->setObjectName(QStringLiteral("EditInfo"));
    m_info->setFrame(false);
    m_info->setReadOnly(true);
    m_info->setEnabled(false);
    m_info->setFocusPolicy(Qt::NoFocus);
    QPalette p = m_info->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    // The box is permanently disabled, so its disabled colours are the ones seen; they take the
    // normal text colour to keep the description from being greyed.
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    m_info->setPalette(p);
    m_info->setAutoFillBackground(true);

    m_button = new EditButton(*this, EditButtonStyle::DropDown);
    m_button->OnClick = [this](bool) { buttonClicked(); };

    m_logic.OnViewChanged = [this] { syncView(); };
    m_logic.OnBeep = [] { QApplication::beep(); };
    connect(this, &QLineEdit::textEdited, this, Guarded([this] { textEditedByUser(); }));
    // The user's caret and selection are the logic's too.
    connect(this, &QLineEdit::selectionChanged, this, Guarded([this] { selectionByUser(); }));
    // Moving the caret with nothing selected sends no selectionChanged, so this signal is needed
    // as well.
    connect(this, &QLineEdit::cursorPositionChanged, this, Guarded([this] { selectionByUser(); }));
    // SetStyle ends in syncView, which uses m_info and m_button, so both have to exist by now.
    SetStyle(csDropDownListEh);
    layoutInfo();
}

TCustomDBEls::~TCustomDBEls()
{
    // The callback captures this object; once cleared, nothing the logic does during destruction
    // can reach syncView.
    m_logic.OnViewChanged = nullptr;
    m_buttons.clear();
    delete m_button;
}

EditButton *TCustomDBEls::AddEditButton(EditButtonStyle style)
{
    m_buttons.push_back(std::make_unique<EditButton>(*this, style));
    // Later changes reach the button through syncView; this gives it the state in force now.
    m_buttons.back()->SetAllowed(m_logic.EditAllowed());
    layoutInfo();
    return m_buttons.back().get();
}

::Field *TCustomDBEls::Field() const
{
    return m_logic.Field();
}

void TCustomDBEls::SetKeyFieldEditInfo(const QString &name)
{
    m_logic.KeyFieldEditInfo = name;
    m_logic.RefreshTextEditInfo();
    layoutInfo();
}

void TCustomDBEls::SetStyle(TDBLookupComboboxEhStyle style)
{
    m_logic.SetStyle(style);
    // The list style takes its text only from the list.
    setCursor(style == csDropDownListEh ? Qt::ArrowCursor : Qt::IBeamCursor);
    syncView();
}

void TCustomDBEls::SetReadOnly(bool readOnly)
{
    m_logic.ReadOnly = readOnly;
    syncView();
}

Variant TCustomDBEls::KeyValue() const
{
    // Only the first part of the key is returned. The null test comes first because SetKeyValue
    // stores a clear value as an empty key, on which front() is not allowed.
    return m_logic.KeyIsNull() ? Variant::null() : m_logic.KeyValue().front();
}

void TCustomDBEls::SetKeyValue(const Variant &value)
{
    m_logic.SetKeyValue(value.isClear() ? TElsKey() : TElsKey{value});
}

void TCustomDBEls::SetRowHeight(int height)
{
    // Kept as well as applied, since the grid does not exist before the first opening; DropDown
    // applies it then.
    m_rowHeight = height;
    if (m_grid) m_grid->SetRowHeight(height);
}

void TCustomDBEls::SetWidthComboBox(int width)
{
    m_widthComboBox = width;
    layoutInfo();
}

QSize TCustomDBEls::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    s.setWidth(m_widthComboBox + 200);
    return s;
}

void TCustomDBEls::syncView()
{
    // The setters below emit the signals selectionByUser listens to. Without this flag a
    // half-copied state would be written back into the logic.
    if (m_syncing) return;
    m_syncing = true;
    // Setting equal text again would still clear the undo history and the selection.
    if (text() != m_logic.Text()) setText(m_logic.Text());
    // A selection shows only while the combo has the focus.
    if (m_logic.SelLength() > 0 && hasFocus()) setSelection(m_logic.SelStart(), m_logic.SelLength());
    else setCursorPosition(hasFocus() ? m_logic.SelStart() : 0);
    m_info->setText(m_logic.InfoText());
    // A long name shows from its start.
    m_info->setCursorPosition(0);
    const bool freeText = m_logic.Style() == csDropDownEh || m_logic.KeyTextIndependent();
    // While the record may not change, the key is shown read-only and the
    // buttons and the list are held off.
    const bool allowed = m_logic.EditAllowed();
    // Read-only stops Qt's own editing, but keyPressEvent still receives the keys, so the list
    // style can search through the logic.
    setReadOnly(!freeText || m_logic.ReadOnly || !allowed);
    m_button->SetAllowed(allowed);
    for (const auto &b : m_buttons) b->SetAllowed(allowed);
    m_syncing = false;
    // This waits until m_syncing is cleared, so that a view change caused by the closing is not
    // dropped.
    if (!allowed && ListVisible()) CloseUp(false);
}

void TCustomDBEls::layoutInfo()
{
    // The info box fills the part between the key and the drop-down button.
    int right = width() - 2;
    // Each visible button directly on the edit pushes the right edge to 2 pixels before it. With a
    // width of 300, a button at 280 and a key part of 80, the info box runs from 80 to 278 and is
    // 198 wide.
    for (QToolButton *b : findChildren<QToolButton *>())
        if (b->isVisible() && b->parentWidget() == this) right = std::min(right, b->geometry().left() - 2);
    const int left = m_widthComboBox;
    // Without a field to show the key has the whole width.
    const int infoWidth = m_logic.KeyFieldEditInfo.isEmpty() ? 0 : std::max(0, right - left);
    m_info->setGeometry(left, 1, infoWidth, height() - 2);
    m_info->setVisible(infoWidth > 0);
    // The info box lies on top of the edit; the margin keeps the key's text from running beneath
    // it.
    setTextMargins(0, 0, infoWidth, 0);
}

void TCustomDBEls::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    layoutInfo();
}

void TCustomDBEls::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) m_info->setEnabled(false);
}

// --- Drop-down ---------------------------------------------------------------

void TCustomDBEls::buttonClicked()
{
    // A handler replaces the drop-down altogether.
    if (OnButtonClick) {
        OnButtonClick(*this);
        return;
    }
    if (ListVisible()) CloseUp(false);
    else DropDown();
}

bool TCustomDBEls::FormChar(QChar ch)
{
    // A space opens a closed list. It counts as used even when DropDown declines to open, so True
    // does not prove that the list is showing.
    if (ch != u' ' || ListVisible()) return false;
    DropDown();
    return true;
}

void TCustomDBEls::buildPopup()
{
    m_popup = new PopupFrame(this);
    m_popup->setObjectName(QStringLiteral("DataListPopup"));
    auto *content = new QWidget(m_popup);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_specRow = new QPushButton(content);
    m_specRow->setObjectName(QStringLiteral("SpecRow"));
    m_specRow->setFlat(true);
    m_specRow->setFocusPolicy(Qt::NoFocus);
    m_specRow->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    // The list is closed as not accepted, so the grid's current row is not taken; the special row
    // is selected instead, and OnCloseUp still reports an acceptance.
    connect(m_specRow, &QPushButton::clicked, this, Guarded([this] {
        hideList(false);
        m_logic.SelectSpecRow();
        if (OnCloseUp) OnCloseUp(*this, true);
    }));
    layout->addWidget(m_specRow);
    m_grid = new TDBGridMX(content);
    m_grid->setObjectName(QStringLiteral("DataList"));
    m_grid->SetOptions(GridOptions(dgColLines) | dgRowSelect);
    m_grid->SetAutoFitColWidths(true);
    // The grid has the focus while the list is open, so its keys must pass through eventFilter
    // first.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::clicked, this, Guarded([this] { CloseUp(true); }));
    layout->addWidget(m_grid);
    m_grip = new QSizeGrip(content);
    m_grip->setObjectName(QStringLiteral("SizeGrip"));
    layout->addWidget(m_grip, 0, Qt::AlignRight | Qt::AlignBottom);
    m_popup->SetContent(content);
    // m_closing separates a hide made by hideList from one that comes from outside; without it
    // hideList would re-enter CloseUp.
    m_popup->OnHidden = [this] {
        // Closed from outside (a click elsewhere, Esc): nothing is accepted.
        if (!m_closing && m_logic.ListVisible) CloseUp(false);
    };
}

void TCustomDBEls::DropDown()
{
    if (ListVisible() || !m_logic.ListActive() || !m_logic.EditAllowed()) return;
    setFocus(Qt::OtherFocusReason);
    // Called before the list and DropDownBox are read, so what the handler changes in them applies
    // to this opening.
    if (OnDropDown) OnDropDown(*this);
    if (!m_popup) buildPopup();
    ::DataSet *list = m_logic.ListDataSet();
    if (!list) return;
    m_grid->SetDataSource(m_logic.EffectiveListSource());
    m_grid->SetRowHeight(m_rowHeight);
    m_grid->OnGetCellParams = OnDropDownBoxGetCellParams;
    m_grid->BeginLayout();
    // The columns are made anew on each opening and so follow the logic's present list fields.
    m_grid->ClearColumns();
    for (const ::Field *f : m_logic.ListFields()) m_grid->AddColumn()->SetFieldName(f->FieldName());
    m_grid->EndLayout();
    m_grid->SetOptions(DropDownBox.ShowTitles ? m_grid->Options() | dgTitles : m_grid->Options() & ~GridOptions(dgTitles));
    const TElsSpecRow &spec = m_logic.SpecRow;
    m_specRow->setVisible(spec.Visible);
    m_specRow->setText(spec.CellsText.join(QStringLiteral("   ")));
    m_logic.LocateKey();
    m_logic.ListVisible = true;

    // As many rows as the list has, up to the box's rows.
    const int rows = std::max(1, std::min(list->RecordCount(), DropDownBox.Rows));
    // An empty list still gets one row. With 3 records and Rows at 7, the height is 3 rows plus
    // the frame and, if shown, the titles.
    const int height = rows * listRowHeight() + gridChromeHeight();
    m_grid->setFixedHeight(height);
    int w = width();
    // A width of -1 fits the columns' data, a positive one is taken as given, and 0 keeps the
    // control's width. In each case the list ends up no narrower than the control.
    if (DropDownBox.Width == -1) {
        int sum = 2 * m_grid->frameWidth() + 4;
        for (int i = 0; i < m_grid->ColumnCount(); ++i) sum += m_grid->DataWidth(*m_grid->Column(i)) + 12;
        w = sum;
    } else if (DropDownBox.Width > 0) {
        w = DropDownBox.Width;
    }
    w = std::max(w, width());
    m_popup->setFixedWidth(w);
    m_grip->setVisible(DropDownBox.Sizable);
    int popupHeight = 0;
    if (DropDownBox.Sizable) {
        // The window takes the height the fixed grid gives it; then the grid
        // is freed to follow the grip (never narrower than the control).
        m_grid->parentWidget()->layout()->invalidate();
        m_grid->parentWidget()->updateGeometry();
        m_popup->layout()->invalidate();
        popupHeight = m_popup->sizeHint().height();
        m_grid->setMinimumHeight(listRowHeight() + gridChromeHeight());
        m_grid->setMaximumHeight(QWIDGETSIZE_MAX);
        m_popup->setMinimumWidth(width());
        m_popup->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_popup->ShowAt(this, w, popupHeight);
    // rememberUserSize compares with this to tell whether the user dragged the grip.
    m_shownSize = QSize(w, height);
    // focusOutEvent ignores this focus reason, so handing the focus to the grid neither closes the
    // list nor commits the data.
    m_grid->setFocus(Qt::PopupFocusReason);
}

int TCustomDBEls::listRowHeight() const
{
    return m_grid->verticalHeader()->defaultSectionSize();
}

// DropDown adds this to the rows' height and rememberUserSize takes it off again, so both must use
// the same sum. It reads m_grid and needs the popup built.
int TCustomDBEls::gridChromeHeight() const
{
    int h = 2 * m_grid->frameWidth();
    if (DropDownBox.ShowTitles) h += m_grid->horizontalHeader()->sizeHint().height();
    return h;
}

QStringList TCustomDBEls::listColumns() const
{
    QStringList names;
    for (int i = 0; i < m_grid->ColumnCount(); ++i) names << m_grid->Column(i)->FieldName();
    return names;
}

void TCustomDBEls::hideList(bool accept)
{
    m_closing = true;
    if (m_popup) m_popup->hide();
    m_closing = false;
    rememberUserSize();
    // The logic receives the field names in the order of the grid's columns, or an empty list when
    // no grid was ever built.
    m_logic.CloseUp(accept, m_grid ? listColumns() : QStringList());
}

void TCustomDBEls::rememberUserSize()
{
    if (!DropDownBox.Sizable || !m_grid) return;
    const QSize now(m_popup->width(), m_grid->height());
    // An untouched size is not stored; otherwise a Width of -1 would turn into a fixed number
    // after the first opening.
    if (now == m_shownSize) return;
    // Half a row is added so that the division rounds to the nearest row. With a row height of 20
    // and 24 for frame and titles, a grid 130 high gives 116 / 20 = 5 rows, and one 135 high gives
    // 121 / 20 = 6.
    DropDownBox.Rows = std::max(1, (now.height() - gridChromeHeight() + listRowHeight() / 2) / listRowHeight());
    DropDownBox.Width = now.width();
}

void TCustomDBEls::CloseUp(bool accept)
{
    if (!ListVisible()) return;
    hideList(accept);
    if (OnCloseUp) OnCloseUp(*this, accept);
    // This reason keeps focusInEvent from selecting the whole text as it does on a normal entry.
    setFocus(Qt::PopupFocusReason);
}

void TCustomDBEls::SelectNextValue(bool isPrior)
{
    m_logic.SelectNextValue(isPrior);
}

void TCustomDBEls::UpdateData()
{
    m_logic.CommitData();
}

bool TCustomDBEls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress) return QLineEdit::eventFilter(watched, event);
    auto *e = static_cast<QKeyEvent *>(event);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: CloseUp(true); return true;
    case Qt::Key_Escape: CloseUp(false); return true;
    default: break;
    }
    // Typing while the list is open searches it.
    if (e->text().size() == 1 && (e->text().at(0).isPrint() || e->text().at(0) == u'\b')) {
        // The character is used up here, so the grid's own keyboard search does not act on it too.
        m_logic.KeyPress(e->text().at(0));
        return true;
    }
    // Other keys, such as the arrows, go on to the grid and move its row.
    return false;
}

// --- Keys, mouse, focus ------------------------------------------------------

void TCustomDBEls::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && e->modifiers().testFlag(Qt::AltModifier))) {
        // Closing by key accepts the current row, whereas a second press on the drop-down button
        // discards it.
        if (ListVisible()) CloseUp(true);
        else DropDown();
        e->accept();
        return;
    }
    if (m_logic.KeyDown(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    // In this style the edit is read-only and Qt would ignore the paste, so the clipboard text
    // goes to the logic.
    if (e->matches(QKeySequence::Paste) && m_logic.Style() == csDropDownListEh && !m_logic.KeyTextIndependent()) {
        m_logic.Paste(QApplication::clipboard()->text());
        e->accept();
        return;
    }
    const QString typed = e->text();
    const bool character = typed.size() == 1 && (typed.at(0).isPrint() || typed.at(0) == u'\b') &&
                           !e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier);
    if (character) {
        // The list opens before the character is handled, and the same character still goes on to
        // KeyPress below. Backspace does not open it.
        if (DropDownBox.AutoDrop && !ListVisible() && m_logic.ListActive() && typed.at(0) != u'\b') DropDown();
        if (m_logic.KeyPress(typed.at(0))) {
            e->accept();
            return;
        }
        // Asked before Qt changes the text, so a refused edit leaves nothing to undo.
        if (!m_logic.KeyTextIndependent() && !m_logic.CanModify(true)) {
            QApplication::beep();
            e->accept();
            return;
        }
        // textEdited fires inside the base call below, so the flag must be set before it and
        // cleared after. Typing "c" with the caret behind "ab" sets it; a backspace, a selection
        // or a caret further left does not, and a paste finds it False.
        m_typedAtEnd = typed.at(0) != u'\b' && !hasSelectedText() && cursorPosition() == text().size();
    }
    QLineEdit::keyPressEvent(e);
    m_typedAtEnd = false;
}

void TCustomDBEls::textEditedByUser()
{
    if (m_syncing) return;
    // selectionStart() is -1 without a selection, so the caret position stands in for it.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    m_logic.TextEdited(text(), start, length, m_typedAtEnd);
    syncView();
}

void TCustomDBEls::selectionByUser()
{
    if (m_syncing) return;
    if (hasSelectedText()) m_logic.SetSelection(selectionStart(), static_cast<int>(selectedText().size()));
    else m_logic.SetSelection(cursorPosition(), 0);
}

void TCustomDBEls::mousePressEvent(QMouseEvent *e)
{
    // The list style opens its list with a click on the text.
    if (m_logic.Style() == csDropDownListEh && e->button() == Qt::LeftButton &&
        e->position().x() < m_widthComboBox) {
        setFocus(Qt::MouseFocusReason);
        if (ListVisible()) CloseUp(false);
        else DropDown();
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TCustomDBEls::wheelEvent(QWheelEvent *e)
{
    // Without the focus test, scrolling a form with the pointer over this control would change its
    // key.
    if (ListVisible() || !hasFocus() || e->modifiers() != Qt::NoModifier || m_logic.ReadOnly) {
        QLineEdit::wheelEvent(e);
        return;
    }
    const int delta = e->angleDelta().y();
    // Turning the wheel up gives a positive delta and moves to the previous value.
    if (delta != 0) SelectNextValue(delta > 0);
    e->accept();
}

void TCustomDBEls::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    m_logic.Focused = true;
    // Entering the list style selects its text: typing searches afresh.
    if (e->reason() != Qt::PopupFocusReason && m_logic.Style() == csDropDownListEh) m_logic.SelectAll();
    syncView();
}

void TCustomDBEls::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Passing the focus to the drop-down list or switching to another window does not count as
    // leaving: nothing is committed and the logic still regards the control as focused.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    m_logic.Focused = false;
    // Closed without accepting before the commit, so a row that was merely highlighted does not
    // become the key.
    if (ListVisible()) CloseUp(false);
    // When the commit fails, the user is brought back to this control.
    if (!m_logic.CommitData()) RefocusAfterError(this);
}
