#include "DBEdit.h"

#include "Field.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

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

void DBEdit::SetTextQuietly(const QString &t)
{
    m_settingText = true;
    setText(t);
    setModified(false);
    m_settingText = false;
}

bool DBEdit::SetUserText(const QString &t)
{
    if (!BeginEdit()) return false;
    m_settingText = true;
    setText(t);
    setModified(true);
    m_settingText = false;
    SetModified();
    UserTextChanged();
    return true;
}

void DBEdit::textEditedByUser()
{
    if (m_settingText) return;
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
    const QString typed = e->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint();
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
