/*
 * Joins a line edit to a field: DataChange shows the field's text, and losing the focus commits
 * the edit's text through UpdateData and WriteText. Typing, pastes and drops are screened by
 * IsValidChar first; once the text has changed, textEditedByUser begins the edit of the record or
 * puts the old text back. SetTextQuietly and SetUserText set text from code, the first without
 * marking it as the user's change, the second with it. applyEditState combines the edit's own
 * read-only setting with what the record allows, and passes the latter to the buttons.
 */
#include "DBEdit.h"

#include "Field.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <memory>

namespace {
// QLineEdit's own limit: no limit of the field's.
constexpr int kLineEditMaxLength = 32767;
} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, Guarded([this] { textEditedByUser(); }));
}

DBEdit::~DBEdit()
{
    // The buttons' actions belong to the edit; drop them before QWidget goes.
    m_buttons.clear();
}

Variant DBEdit::Value() const
{
    if (Bound()) return Field() ? Field()->Value() : Variant::null();
    return text().isEmpty() ? Variant::null() : Variant(text());
}

void DBEdit::SetValue(const Variant &value)
{
    if (Bound()) {
        if (Field() && BeginEdit()) Field()->SetValue(value);
        return;
    }
    SetTextQuietly(value.toString());
}

EditButton *DBEdit::AddEditButton(EditButtonStyle style)
{
    const int index = EditButtonCount();
    m_buttons.push_back(std::make_unique<EditButton>(*this, style));
    // Buttons are only appended until the destructor, so the captured index stays the button's
    // place in m_buttons.
    m_buttons.back()->OnClick = [this, index](bool up) { EditButtonClick(index, up); };
    m_buttons.back()->SetAllowed(EditAllowed());
    return m_buttons.back().get();
}

void DBEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyEditState();
}

void DBEdit::applyEditState()
{
    const bool allowed = EditAllowed();
    // QLineEdit::setReadOnly sends ReadOnlyChange straight to changeEvent. Without the flag, an
    // edit with m_readOnly false on a locked record would store the shown true as its own setting
    // and stay read-only after the record is released.
    m_applyingState = true;
    QLineEdit::setReadOnly(m_readOnly || !allowed);
    m_applyingState = false;
    for (const auto &b : m_buttons) b->SetAllowed(allowed);
    update();
}

void DBEdit::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    // Set through the line edit itself (its property, a base pointer): that
    // is the own setting.
    if (e->type() == QEvent::ReadOnlyChange && !m_applyingState) {
        m_readOnly = QLineEdit::isReadOnly();
        // Applied again so that making the edit writable does not open it while the record is
        // locked.
        applyEditState();
    }
}

EditButton *DBEdit::GetEditButton(int index) const
{
    return index >= 0 && index < EditButtonCount() ? m_buttons[static_cast<size_t>(index)].get() : nullptr;
}

void DBEdit::EditButtonClick(int index, bool up)
{
    if (OnButtonClick) OnButtonClick(*this, index, up);
}

bool DBEdit::KeepsKey(int key) const
{
    return ((key == Qt::Key_Return || key == Qt::Key_Enter) && WantReturns) || PopupOpen();
}

bool DBEdit::FormChar(QChar ch)
{
    if (ch != QLatin1Char(' ')) return false;
    EditButton *first = GetEditButton(0);
    if (!first || first->Style() != EditButtonStyle::Ellipsis || !first->Visible()) return false;
    if (!text().isEmpty() && !isReadOnly()) return false;
    first->Click();
    return true;
}

QString DBEdit::FieldText(bool editing) const
{
    const ::Field *f = Field();
    if (!f) return QString();
    return editing ? f->Text() : f->DisplayText();
}

void DBEdit::WriteText(const QString &text)
{
    ::Field *f = Field();
    // A text the field cannot take gets the control's own message; a field
    // that reads its text itself answers for its own errors.
    if (!f->OnSetText)
        if (const QString chyba = FieldTextError(*f, text); !chyba.isEmpty()) RaiseValueError(chyba);
    f->SetText(text);
}

void DBEdit::DataChange()
{
    if (!Bound()) return;
    SetTextQuietly(FieldText(hasFocus()));
}

void DBEdit::UpdateData()
{
    WriteText(text());
}

void DBEdit::StateChange()
{
    applyEditState();
    // A text field takes no more than its size.
    const int limit = Bound() && Field() ? FieldTextLimit(*Field()) : 0;
    // A field limit of 20 gives 20; a limit of 0, also used when unbound, gives 32767.
    const int maxLength = limit > 0 ? limit : kLineEditMaxLength;
    if (this->maxLength() != maxLength) setMaxLength(maxLength);
}

bool DBEdit::insertFits(const QString &inserted)
{
    // With a limit of 20, pasting 8 characters over 5 selected ones in a text of 18 gives 18 - 5 +
    // 8 = 21 and is refused; QLineEdit would cut it.
    const qsizetype length = text().size() - selectedText().size() + inserted.size();
    if (length <= maxLength()) return true;
    const ::Field *f = Field();
    RefuseText(TextDoesNotFitMessage(f ? f->DisplayName() : accessibleName(), length, maxLength()));
    return false;
}

QString DBEdit::RefusedTextMessage(const QString &text) const
{
    // Tried from the most exact message to the plainest: the field's own, one naming the field or
    // label, and one with the value alone.
    if (const ::Field *f = Field())
        if (QString chyba = FieldTextError(*f, text); !chyba.isEmpty()) return chyba;
    const QString label = Field() ? Field()->DisplayName() : ControlLabel(*this);
    if (label.isEmpty()) return QStringLiteral("Hodnota \"%1\" zde není platná.").arg(text);
    return QStringLiteral("Hodnota \"%1\" není v poli \"%2\" platná.").arg(text, label);
}

bool DBEdit::insertTyped(QString &inserted)
{
    const auto typeable = [this](const QString &t) {
        return std::all_of(t.cbegin(), t.cend(), [this](QChar ch) { return IsValidChar(ch); });
    };
    if (typeable(inserted)) return true;
    const QString trimmed = inserted.trimmed();
    // A DBDateEdit takes digits, dots and blanks but no line break, so "5.3.2024" followed by a
    // line break comes out as "5.3.2024". DBEdit's own IsValidChar takes everything, so there the
    // blanks stay.
    if (trimmed != inserted && typeable(trimmed)) {
        inserted = trimmed;
        return true;
    }
    RefuseText(RefusedTextMessage(trimmed));
    return false;
}

void DBEdit::pasteChecked()
{
    if (isReadOnly()) return;
    const QString clip = QApplication::clipboard()->text();
    QString inserted = clip;
    // Trimming comes first, so blanks that are left out do not count towards the length.
    if (!insertTyped(inserted) || !insertFits(inserted)) return;
    // What the clipboard holds, or without the blanks around it.
    if (inserted == clip) paste();
    else insert(inserted);
}

void DBEdit::contextMenuEvent(QContextMenuEvent *e)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste goes through the same check as Ctrl+V.
    if (auto *vlozit = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        // Qt's own connection has to go, or the action would paste twice, once unchecked.
        vlozit->disconnect();
        connect(vlozit, &QAction::triggered, this, Guarded([this] { pasteChecked(); }));
    }
    menu->exec(e->globalPos());
}

void DBEdit::dropEvent(QDropEvent *e)
{
    // Text moved inside the edit keeps its length and its characters.
    if (e->source() != this && e->mimeData()->hasText() && !isReadOnly()) {
        QString inserted = e->mimeData()->text();
        if (!insertTyped(inserted) || !insertFits(inserted)) {
            // An ignored drop tells the source that nothing was taken, so a move does not delete
            // its text.
            e->ignore();
            return;
        }
        if (inserted != e->mimeData()->text()) {
            // Dropped as it would be pasted: without the blanks around it.
            QMimeData trimmed;
            trimmed.setText(inserted);
            // The event only points at the data, which must outlive the dropEvent call.
            QDropEvent drop(e->position(), e->dropAction(), &trimmed, e->buttons(), e->modifiers(), e->type());
            drop.setDropAction(e->dropAction());
            QLineEdit::dropEvent(&drop);
            e->setAccepted(drop.isAccepted());
            return;
        }
    }
    QLineEdit::dropEvent(e);
}

void DBEdit::SetTextQuietly(const QString &t)
{
    m_settingText = true;
    setText(t);
    setModified(false);
    m_settingText = false;
}

bool DBEdit::SetUserText(const QString &t)
{
    // A pick longer than the field is refused, not cut to the edit's limit.
    if (t.size() > maxLength()) {
        const ::Field *f = Field();
        RefuseText(FieldTextTooLongMessage(f ? f->DisplayName() : accessibleName(), t.size(), maxLength()));
        return false;
    }
    // Begun only after the length check, so a refused pick does not put the record into edit.
    if (!BeginEdit()) return false;
    m_settingText = true;
    setText(t);
    // setText clears the modified flag, so it is set afterwards.
    setModified(true);
    m_settingText = false;
    SetModified();
    UserTextChanged();
    return true;
}

void DBEdit::textEditedByUser()
{
    if (m_settingText) return;
    // The text has already changed here, so a refusal has to load the stored one again.
    if (!BeginEdit()) {
        QApplication::beep();
        ResetData();
        return;
    }
    SetModified();
    UserTextChanged();
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste)) {
        e->accept();
        pasteChecked();
        return;
    }
    const QString typed = e->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint();
    // Ctrl and Alt combinations are shortcuts and pass on; a read-only edit leaves the key to
    // QLineEdit without a beep.
    if (printable && !isReadOnly() && !e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
        if (!IsValidChar(typed.at(0)) || !CanModifyValue()) {
            QApplication::beep();
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // A value modified but not yet written keeps the typed text.
    if (Bound() && Field() && !ValueModified()) SetTextQuietly(FieldText(true));
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // A pop-up of the edit's own takes the focus only for a while.
    if (!LeavesControl(e->reason())) return;
    if (!CommitData()) {
        RefocusAfterError(this);
        return;
    }
    if (Bound() && Field() && !ValueModified()) SetTextQuietly(FieldText(false));
}

void DBEdit::paintEvent(QPaintEvent *e)
{
    // Drawn first, so that the mark lies on top; its corners are (1,1), (7,1) and (1,7).
    QLineEdit::paintEvent(e);
    const ::Field *f = Field();
    if (!f || !f->Required() || !text().isEmpty() || !CanModifyValue()) return;
    // A required field still empty: a small red corner.
    QPainter p(this);
    QPainterPath corner;
    corner.moveTo(1, 1);
    corner.lineTo(7, 1);
    corner.lineTo(1, 7);
    corner.closeSubpath();
    p.fillPath(corner, QColor(Qt::red));
}
