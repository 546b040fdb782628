/*
 * Adds dates to the plain edit: text is parsed by readDate, which accepts blank text as no date,
 * and a calendar pop-up built on first use supplies picks. A picked date goes through SetUserText
 * as if the user had typed it, and so waits to be written when the edit is left. On leaving,
 * checkText judges the text before DBEdit commits it; WriteText parses it once more and puts the
 * date into the field.
 */
#include "DBDateEdit.h"

#include "Exception.h"
#include "Field.h"
#include "PopupFrame.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace {
// An empty text is no date but a valid entry; a text is valid when it reads as a date.
bool readDate(const QString &text, TDateTime &date)
{
    date = 0;
    return text.trimmed().isEmpty() || TryStrToDate(text.trimmed(), date);
}
} // namespace

DBDateEdit::DBDateEdit(QWidget *parent) : DBEdit(parent)
{
    AddEditButton(EditButtonStyle::DropDown);
}

DBDateEdit::~DBDateEdit() = default;

Variant DBDateEdit::Value() const
{
    if (Bound()) return DBEdit::Value();
    TDateTime d = 0;
    // readDate is true for blank text too and leaves the date 0, so blank text is told apart
    // first.
    if (text().trimmed().isEmpty() || !readDate(text(), d)) return Variant::null();
    return Variant::fromDateTime(d);
}

void DBDateEdit::SetValue(const Variant &value)
{
    if (Bound()) {
        DBEdit::SetValue(value);
        return;
    }
    SetTextQuietly(value.isClear() ? QString() : DateToStr(DateOf(value.toDateTime())));
}

QString DBDateEdit::FieldText(bool editing) const
{
    const ::Field *f = Field();
    if (!f || f->IsNull()) return QString();
    // While editing, the date alone: that is what the edit writes back.
    return editing ? DateToStr(DateOf(f->AsDateTime())) : f->DisplayText();
}

QString DBDateEdit::RefusedTextMessage(const QString &text) const
{
    return QStringLiteral("\"%1\" není platný datum.").arg(text);
}

void DBDateEdit::WriteText(const QString &text)
{
    TDateTime d = 0;
    // RaiseValueError throws, so a text that is no date leaves the field untouched.
    if (!readDate(text, d)) RaiseValueError(RefusedTextMessage(text));
    if (text.trimmed().isEmpty()) Field()->Clear();
    else Field()->SetValue(Variant::fromDateTime(d));
}

bool DBDateEdit::IsValidChar(QChar ch) const
{
    // Screens single characters only; whether they form a date is for readDate to judge.
    return ch.isDigit() || ch == u'.' || ch == u' ' || ch == u'/' || ch == u'-';
}

void DBDateEdit::EditButtonClick(int index, bool up)
{
    if (index == 0) {
        if (CalendarVisible()) CloseCalendar();
        else DropDownCalendar();
        return;
    }
    DBEdit::EditButtonClick(index, up);
}

bool DBDateEdit::FormChar(QChar ch)
{
    if (ch != u' ') return false;
    DropDownCalendar();
    return true;
}

void DBDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Down && e->modifiers().testFlag(Qt::AltModifier)) {
        DropDownCalendar();
        e->accept();
        return;
    }
    DBEdit::keyPressEvent(e);
}

void DBDateEdit::DropDownCalendar()
{
    if (CalendarVisible() || isReadOnly() || !CanModifyValue()) return;
    if (!m_popup) {
        m_popup = new PopupFrame(this);
        m_popup->setObjectName(QStringLiteral("CalendarPopup"));
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setGridVisible(true);
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setLocale(QLocale(QLocale::Czech));
        m_popup->SetContent(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, Guarded([this](QDate d) { pick(QDateToDateTime(d)); }));
        connect(m_calendar, &QCalendarWidget::activated, this, Guarded([this](QDate d) { pick(QDateToDateTime(d)); }));
    }
    TDateTime current = 0;
    readDate(text(), current);
    // Blank text leaves current at 0, and the calendar then opens on today.
    m_calendar->setSelectedDate(DateTimeToQDate(current > 0 ? current : Date()));
    m_popup->ShowAt(this);
}

void DBDateEdit::pick(TDateTime date)
{
    m_popup->hide();
    // If the edit may not begin, SetUserText changes nothing and the calendar is closed all the
    // same.
    SetUserText(DateToStr(date));
    setFocus(Qt::PopupFocusReason);
}

void DBDateEdit::CloseCalendar()
{
    if (m_popup && m_popup->isVisible()) m_popup->hide();
    setFocus(Qt::PopupFocusReason);
}

bool DBDateEdit::CalendarVisible() const
{
    return m_popup && m_popup->isVisible();
}

bool DBDateEdit::checkText()
{
    TDateTime d = 0;
    if (readDate(text(), d)) return true;
    bool accept = false;
    // A handler that leaves accept false gets no built-in message, which is kept for edits without
    // a handler.
    if (OnInvalidDate) OnInvalidDate(*this, text(), accept);
    if (accept) {
        if (Bound()) ResetData();
        else SetTextQuietly(QString());
        return true;
    }
    if (!OnInvalidDate) {
        try {
            // Thrown and caught on the spot, because HandleWidgetError takes the error as an
            // exception pointer.
            RaiseValueError(QStringLiteral("\"%1\" není platný datum.").arg(text()));
        } catch (...) {
            HandleWidgetError(std::current_exception());
        }
    }
    return false;
}

void DBDateEdit::focusOutEvent(QFocusEvent *e)
{
    if (LeavesControl(e->reason()) && !checkText()) {
        // Passes over DBEdit's handler, which would try to commit the bad text.
        QLineEdit::focusOutEvent(e);
        RefocusAfterError(this);
        return;
    }
    DBEdit::focusOutEvent(e);
}
