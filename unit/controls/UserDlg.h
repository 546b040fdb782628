#pragma once
// The configurable message dialog: a message with ":name" placeholders, an
// icon and a row or column of buttons on a small modal form, run through the
// dialog service. TUserDlgMX shows messages with mark-up (bold, italic,
// underline, colours, line breaks, links) as rich text.

#include "AppUtilsMX.h"
#include "StdIcons.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "uClassMX.h" // TDefaultIcons

class QDialog;
class TUserDlgForm;

enum TWAV { wavNone, wavFile, wavAsterisk, wavExclamation, wavQuestion, wavDefault, wavResource };

class TUserDlg {
public:
    TUserDlg();
    virtual ~TUserDlg();
    TUserDlg(const TUserDlg &) = delete;
    TUserDlg &operator=(const TUserDlg &) = delete;

    QString Preview; // designer texts, no effect
    QString About;
    bool AllowEscape = false; // Esc and the close button may end the dialog
    QStringList Message;      // the lines of the message
    QStringList Params;       // "Name=Value" lines for ":Name" placeholders
    QString Title;
    int BtnNo = -1; // the pressed button, the result of Show
    QFont Font;
    QColor BackColor;
    TWAV WAV = wavNone;
    QString CustomWAV;
    bool ButtonsSameWidth = true;
    bool ButtonsShowGlyph = false;
    int Default = -1; // the default button, -1 none
    Qt::CursorShape ButtonsCursor = Qt::ArrowCursor;
    quint16 ButtonsEnabled = 0xFFFF; // bit i enables button i
    QStringList Hints;
    bool VedleSebe = true;  // side by side, else stacked
    int ButtonEscape = -1;  // what Esc reports

    // Also fills Default ("OK") and Cancel ("CANCEL", "ABORT") while they are -1.
    void SetButtons(const QStringList &captions);
    const QStringList &Buttons() const { return m_buttons; }
    // Also sets ButtonEscape.
    void SetCancel(int index);
    int Cancel() const { return m_cancel; }
    void SetButtonsMinWidth(int width) { m_buttonsMinWidth = width < 20 ? 20 : width; }
    int ButtonsMinWidth() const { return m_buttonsMinWidth; }
    void SetIcon(TDefaultIcons icon) { m_icon = icon; }
    TDefaultIcons Icon() const { return m_icon; }
    // Sets Icon to icCustom; `code` is the message-box icon code it stands for.
    void SetCustomIcon(const QIcon &icon, int code = 0);
    const QIcon &CustomIcon() const { return m_customIcon; }
    void SetParam(const QString &name, const QString &value);

    int Show(int aTop = 0, int aLeft = 0);

    // Exist only while Show runs.
    QDialog *Frm = nullptr;
    QLabel *lblMessage = nullptr;

    // The message with the placeholders replaced (what Show displays).
    QStringList ExpandedMessage() const;

protected:
    virtual QLabel *CreateMessageLabel(QWidget *parent, const QString &text);
    virtual void SetMessageText(const QString &text);
    virtual QString GetMessageText() const;
    virtual void InitMessageLabel(QLabel *) {}
    virtual void FitToMessage(const QStringList &lines, int iconHeight);
    int iconCode() const;

private:
    friend class TUserDlgForm;
    void pressed(TUserDlgForm &form, int index);
    void escapePressed(TUserDlgForm &form);

    QStringList m_buttons{QStringLiteral("&OK"), QStringLiteral("&Cancel")};
    int m_cancel = -1;
    int m_buttonsMinWidth = 75;
    TDefaultIcons m_icon = icNone;
    QIcon m_customIcon;
    int m_customIconCode = 0;
};

class TUserDlgMX : public TUserDlg {
public:
    LinkClickHandler OnLinkClick; // empty: links open through OpenLink
    // The message control when it shows mark-up, else nullptr.
    QLabel *LinkLabel() const { return m_linkLabel.data(); }

protected:
    QLabel *CreateMessageLabel(QWidget *parent, const QString &text) override;
    void SetMessageText(const QString &text) override;
    QString GetMessageText() const override;
    void FitToMessage(const QStringList &lines, int iconHeight) override;

private:
    QPointer<QLabel> m_linkLabel; // null once its form is gone
    QString m_markup;
};

// The mark-up as Qt rich text: other text is escaped, colours are Delphi
// BGR values (decimal or "$" hex), a link's href is its text ("<link=target>" names it).
QString MarkupToHtml(const QString &text);
// A link text with "@" opens as "mailto:" + text, any other as it is, through OpenSafeUrl.
bool OpenLink(const QString &linkText);
// Height in pixels of a mark-up text wrapped at `width` in `font` at `fontSize` points.
int LinkTextHeight(const QString &text, const QFont &font, int width, int fontSize);
