#pragma once
// A data-aware date edit: the date typed as "d.M.yyyy" or picked from the
// calendar that drops down from its button (or Space offered by a form).
// Leaving the edit with a text that is no date asks OnInvalidDate; when the
// handler accepts, the edit shows the stored date again, otherwise the
// error is reported and the focus stays.

#include "DBEdit.h"
#include "DateTime.h"

class PopupFrame;
class QCalendarWidget;

class DBDateEdit : public DBEdit {
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    ~DBDateEdit() override;

    // Unbound: the date typed, Null when empty or no date.
    Variant Value() const override;
    void SetValue(const Variant &value) override;

    void DropDownCalendar();
    void CloseCalendar();
    bool CalendarVisible() const;
    QCalendarWidget *GetCalendar() const { return m_calendar; }

    bool PopupOpen() const override { return CalendarVisible(); }
    bool FormChar(QChar ch) override;

    // A text that is no date: set accept to go on with the stored date.
    std::function<void(DBDateEdit &edit, const QString &text, bool &accept)> OnInvalidDate;

protected:
    QString FieldText(bool editing) const override;
    void WriteText(const QString &text) override;
    bool IsValidChar(QChar ch) const override;
    // The edit's own message for what is no date.
    QString RefusedTextMessage(const QString &text) const override;
    void EditButtonClick(int index, bool up) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool checkText();
    void pick(TDateTime date);

    PopupFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
