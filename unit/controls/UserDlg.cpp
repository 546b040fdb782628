/*
 * Builds message boxes by hand from a text, an optional icon and a row or column of buttons, and
 * returns the index of the pressed button. Show expands the parameters, creates and measures the
 * label through virtual methods, places the buttons and runs the form through the dialog service.
 * TUserDlgMX overrides those methods to turn simple tags into rich text with links, and falls back
 * to the plain label when there are none. Frm and lblMessage belong to the current run and are put
 * back when a nested one ends.
 */
#include "UserDlg.h"

#include "CoreServices.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"

#include "DialogService.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace {

// The fallback of 1024 keeps the width limits usable when there is no screen.
int screenWidth()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

// Tells whether the tag stands at pos, ignoring case. The length test comes first, so a tag cut
// off by the end of the text does not match.
bool at(const QString &text, qsizetype pos, const char *tag)
{
    const QLatin1String t(tag);
    return text.size() - pos >= t.size() && QStringView(text).mid(pos, t.size()).compare(t, Qt::CaseInsensitive) == 0;
}

// Colour tags and link tags with everything up to ">" removed, then every tag.
QString plainForMeasure(QString line)
{
    // Matches opening tags only, with or without a value. Closing tags begin with a slash and are
    // left to StripLinkLabelTags.
    static const QRegularExpression colorOrLink(QStringLiteral("<(color|link)[^>]*>"),
                                                QRegularExpression::CaseInsensitiveOption);
    line.remove(colorOrLink);
    return StripLinkLabelTags(line);
}

// Reads a decimal number or a hexadecimal one after "$". The lowest byte is red, so "$0000FF" and
// "255" both give pure red, and "$FF0000" gives blue. On failure color is left unchanged.
bool parseDelphiColor(const QString &value, QColor &color)
{
    const QString v = value.trimmed();
    bool ok = false;
    long long n = v.startsWith(QLatin1Char('$')) ? v.mid(1).toLongLong(&ok, 16) : v.toLongLong(&ok, 10);
    if (!ok || n < 0 || n > 0xFFFFFF) return false; // system colours have no fixed value
    color = QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    return true;
}
} // namespace

// Scans the text once from left to right. A recognised tag writes its HTML, moves i past itself
// and continues; everything else is escaped or copied one character at a time and reaches the
// increment at the end. An unknown or unfinished tag is therefore shown as the text it is.
QString MarkupToHtml(const QString &text)
{
    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('<')) {
            if (at(text, i, "<color=")) {
                // The 7 is the length of the opening part up to the equals sign. If no closing
                // bracket follows, control drops to the escape below and the tag appears
                // literally.
                const qsizetype gt = text.indexOf(QLatin1Char('>'), i + 7);
                if (gt >= 0) {
                    QColor color;
                    // A colour that cannot be read still opens a span, because the closing colour
                    // tag will later write the matching end.
                    if (parseDelphiColor(text.mid(i + 7, gt - i - 7), color))
                        out += QStringLiteral("<span style=\"color:%1\">").arg(color.name());
                    else
                        out += QStringLiteral("<span>");
                    i = gt + 1;
                    continue;
                }
            } else if (at(text, i, "<link=")) {
                // A link naming its own target: "<Link=LinkInsert>Přidat</Link>".
                const qsizetype gt = text.indexOf(QLatin1Char('>'), i + 6);
                if (gt >= 0) {
                    // Escaping keeps a quote inside the target from ending the attribute.
                    out += QStringLiteral("<a href=\"%1\">").arg(text.mid(i + 6, gt - i - 6).trimmed().toHtmlEscaped());
                    i = gt + 1;
                    continue;
                }
            } else if (at(text, i, "<link>")) {
                // A link without a target uses its own visible text, with tags stripped, as the
                // target. If the end tag is missing, the rest of the text counts as the link.
                qsizetype end = text.indexOf(QLatin1String("</link>"), i + 6, Qt::CaseInsensitive);
                if (end < 0) end = n;
                const QString target = plainForMeasure(text.mid(i + 6, end - i - 6)).trimmed();
                out += QStringLiteral("<a href=\"%1\">").arg(target.toHtmlEscaped());
                // Skips only the opening tag, so the link text itself goes through the loop and
                // may hold further tags.
                i += 6;
                continue;
            } else {
                // Each entry includes its closing bracket, so none is the start of another and
                // their order does not matter. The closing br tag is swallowed.
                static const struct {
                    const char *tag;
                    const char *html;
                } simple[] = {{"</link>", "</a>"}, {"</color>", "</span>"}, {"<b>", "<b>"},   {"</b>", "</b>"},
                              {"<i>", "<i>"},      {"</i>", "</i>"},        {"<u>", "<u>"},   {"</u>", "</u>"},
                              {"<br>", "<br>"},    {"</br>", ""},           {"<p>", "<p>"},   {"</p>", "</p>"}};
                bool matched = false;
                for (const auto &s : simple)
                    if (at(text, i, s.tag)) {
                        out += QLatin1String(s.html);
                        i += qsizetype(strlen(s.tag));
                        matched = true;
                        break;
                    }
                if (matched) continue;
            }
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QLatin1Char('&')) {
            out += QLatin1String("&amp;");
        } else if (c == QLatin1Char('"')) {
            out += QLatin1String("&quot;");
        } else if (c == QLatin1Char('\r')) {
            // A CR LF pair counts as one break; a lone CR or LF counts as one too.
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            out += QLatin1String("<br>");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("<br>");
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// Text with an at sign is taken as a mail address and gets the "mailto:" prefix unless it already
// has it. The result is that of OpenSafeUrl.
bool OpenLink(const QString &linkText)
{
    QString target = linkText.trimmed();
    if (target.contains(QLatin1Char('@')) && !target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        target = QStringLiteral("mailto:") + target;
    return OpenSafeUrl(target);
}

int LinkTextHeight(const QString &text, const QFont &font, int width, int fontSize)
{
    QString t = text;
    // Breaks must become line feeds before the tags are stripped, or the lines would run together.
    t.replace(QLatin1String("<br>"), QLatin1String("\n"), Qt::CaseInsensitive);
    QFont f(font);
    if (fontSize > 0) f.setPointSize(fontSize);
    // The very tall rectangle leaves only the width to limit the wrapping. Bold text is measured
    // in the normal weight, as its tags are gone by then.
    return QFontMetrics(f).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, plainForMeasure(t)).height();
}

// --- the dialog form -----------------------------------------------------------

class TUserDlgForm : public QDialog {
public:
    TUserDlgForm(TUserDlg *owner, QWidget *parent) : QDialog(parent), m_owner(owner) {}
    // The box may be left without pressing a button when an escape button is set or AllowEscape
    // permits it. Show uses the same test to decide on the close button in the title bar.
    bool canEscape() const { return m_owner->ButtonEscape >= 0 || m_owner->AllowEscape; }
    QPushButton *defaultButton = nullptr;
    // The pressed button of this form's run (BtnNo once Show returns).
    int result = -1;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Esc is consumed even when escaping is not allowed. Passed on to QDialog, it would reject
        // the dialog and close a box that has to be answered.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (canEscape()) m_owner->escapePressed(*this);
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // Covers closing through the window itself. When allowed, result keeps the value Show
        // preset, since no button handler runs.
        if (!canEscape()) {
            e->ignore();
            return;
        }
        QDialog::closeEvent(e);
    }
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // Enter presses the focused button: the default one, else the first
        // that can take the focus, as the system's message boxes do.
        QPushButton *focus = defaultButton && defaultButton->isEnabled() ? defaultButton : nullptr;
        // Also taken when the default button is disabled. If all buttons are disabled, the focus
        // is left as it is.
        if (!focus)
            for (QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) // in their order
                if (b->isEnabled()) {
                    focus = b;
                    break;
                }
        if (focus) focus->setFocus();
        switch (m_owner->WAV) {
        case wavAsterisk:
        case wavExclamation:
        case wavQuestion:
        case wavDefault: QApplication::beep(); break;
        default: break; // sound files and resources are not played
        }
    }

private:
    // Not owned. The form lives only inside the owner's Show, so the owner outlives it.
    TUserDlg *m_owner;
};

// --- TUserDlg --------------------------------------------------------------------

TUserDlg::TUserDlg()
{
    Font = QApplication::font();
    BackColor = QApplication::palette().color(QPalette::Button);
}

TUserDlg::~TUserDlg() = default;

// Picks the default and cancel buttons from the captions, ignoring case and ampersands: "&OK" and
// "Cancel" give Default 0 and cancel 1. The first match wins, and an index that is already set is
// kept.
void TUserDlg::SetButtons(const QStringList &captions)
{
    m_buttons = captions;
    for (int i = 0; i < captions.size(); ++i) {
        const QString c = UpperCase(QString(captions[i]).remove(QLatin1Char('&')));
        if (Default == -1 && c == QLatin1String("OK")) Default = i;
        if (m_cancel == -1 && (c == QLatin1String("CANCEL") || c == QLatin1String("ABORT"))) SetCancel(i);
    }
}

// Sets two things: m_cancel is the result when the window is closed by its title bar, ButtonEscape
// the result of the Esc key. A negative index switches the escape button off.
void TUserDlg::SetCancel(int index)
{
    m_cancel = index;
    ButtonEscape = index >= 0 ? index : -1;
}

// The code travels with the icon because the dialog request holds a number, not a picture.
void TUserDlg::SetCustomIcon(const QIcon &icon, int code)
{
    m_customIcon = icon;
    m_customIconCode = code;
    m_icon = icCustom;
}

// An existing name is replaced in place, so there is one entry for it and its position stays. The
// position counts, because ExpandedMessage applies the parameters in list order.
void TUserDlg::SetParam(const QString &name, const QString &value)
{
    const QString line = name + QLatin1Char('=') + value;
    for (QString &p : Params)
        if (AnsiSameText(p.section(QLatin1Char('='), 0, 0), name)) {
            p = line;
            return;
        }
    Params << line;
}

QStringList TUserDlg::ExpandedMessage() const
{
    QStringList lines = Message;
    for (QString &line : lines)
        for (const QString &p : Params) {
            // Entries without a name or an equals sign are skipped; an empty name would make every
            // colon a placeholder.
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0) continue;
            // Replaces ":name" wherever it occurs, even at the start of a longer word. With File=a
            // listed first, ":FileName" becomes "aName", so a longer name has to come before a
            // shorter one it begins with. A value that contains a later placeholder is expanded as
            // well.
            line.replace(QLatin1Char(':') + p.left(eq), p.mid(eq + 1), Qt::CaseInsensitive);
        }
    // Values may hold line breaks.
    QString joined = lines.join(QLatin1Char('\n'));
    joined.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty string would give one empty line, so an empty message is returned as an
    // empty list.
    return Message.isEmpty() ? QStringList() : joined.split(QLatin1Char('\n'));
}

int TUserDlg::iconCode() const
{
    switch (m_icon) {
    case icCustom: return m_customIconCode;
    case icWarning: return MB_ICONWARNING;
    case icError: return MB_ICONERROR;
    case icInformation: return MB_ICONINFORMATION;
    case icConfirmation: return MB_ICONQUESTION;
    case icNone: break;
    }
    return 0;
}

// The text is ignored here; TUserDlgMX uses it to choose the kind of label. The explicit plain
// format stops Qt from reading tags in the message as HTML.
QLabel *TUserDlg::CreateMessageLabel(QWidget *parent, const QString &)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void TUserDlg::SetMessageText(const QString &text)
{
    QString t = text;
    lblMessage->setText(t.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// Reads the label of the current run, so it is meant to be called while Show is running, for
// example from a handler.
QString TUserDlg::GetMessageText() const
{
    return lblMessage->text();
}

// Needs the label at its final x position and with its text set, because both enter the
// calculation. The form takes the widest line plus margins, up to 60 percent of the screen width.
void TUserDlg::FitToMessage(const QStringList &lines, int iconHeight)
{
    const QFontMetrics fm(Frm->font());
    int widest = 0;
    for (const QString &l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    int width = widest + lblMessage->x() + ScaleByDPI(18);
    const int limit = screenWidth() * 6 / 10;
    int textHeight;
    if (width > limit) {
        lblMessage->setWordWrap(true);
        // Takes the excess off the label. At scale 1 on a 1920 wide screen the limit is 1152; with
        // widest 1400 and x 8 the width would be 1426, so the label shrinks by 274 to 1126.
        const int labelWidth = widest - (width - limit);
        width = limit;
        textHeight = lblMessage->heightForWidth(labelWidth);
        lblMessage->resize(labelWidth, textHeight);
    } else {
        textHeight = int(lines.size()) * fm.boundingRect(QLatin1String("W")).height();
        lblMessage->resize(widest + 2, std::max(textHeight, fm.height()));
    }
    Frm->resize(width, std::max(textHeight, iconHeight) + ScaleByDPI(20));
}

// Show reads form.result after the run, so it has to be set before accept ends the loop.
void TUserDlg::pressed(TUserDlgForm &form, int index)
{
    form.result = index;
    form.accept();
}

void TUserDlg::escapePressed(TUserDlgForm &form)
{
    // This is -1 when only AllowEscape let the key through.
    form.result = ButtonEscape;
    form.accept();
}

// Returns the index of the pressed button, the cancel index when the window was closed, or -1 when
// there is none. An aTop of 0 means centred, and aLeft is then ignored.
int TUserDlg::Show(int aTop, int aLeft)
{
    if (const auto &hide = CoreServices().hideAutocompletePopups) hide();
    // A box shown while another one is open (from a handler that runs
    // inside that box's modal loop) opens above it. The other box stays as
    // it is: its own Show owns it and frees it when its run ends, and what
    // it asks is still answered by the user.
    QWidget *mainForm = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : QApplication::activeWindow();
    auto *form = new TUserDlgForm(this, mainForm);
    // Declared before restore, so on leaving, even by an exception, Frm and lblMessage are reset
    // first and the form is deleted after that.
    std::unique_ptr<TUserDlgForm> owned(form);
    // The controls of an outer run of this object come back when this one ends.
    struct Restore {
        TUserDlg *d;
        QDialog *frm;
        QLabel *label;
        ~Restore()
        {
            d->Frm = frm;
            d->lblMessage = label;
        }
    } restore{this, Frm, lblMessage};
    Frm = form;
    form->setObjectName(QStringLiteral("TUserDlgForm"));
    form->setFont(Font);
    form->setWindowTitle(Title);
    if (BackColor.isValid()) {
        QPalette pal = form->palette();
        pal.setColor(QPalette::Window, BackColor);
        form->setPalette(pal);
        form->setAutoFillBackground(true);
    }

    const QStringList lines = ExpandedMessage();
    const QString text = lines.join(QLatin1String("\r\n"));
    lblMessage = CreateMessageLabel(form, text);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->move(ScaleByDPI(8), ScaleByDPI(8));
    InitMessageLabel(lblMessage);
    SetMessageText(QString());

    int iconHeight = 0;
    if (m_icon != icNone) {
        // Used as it is for icCustom; the other kinds replace it below.
        QIcon icon = m_customIcon;
        switch (m_icon) {
        case icWarning: icon = LoadStdIcon(StdIconKind::Warning); break;
        case icError: icon = LoadStdIcon(StdIconKind::Error); break;
        case icInformation: icon = LoadStdIcon(StdIconKind::Information); break;
        case icConfirmation: icon = LoadStdIcon(StdIconKind::Question); break;
        default: break;
        }
        auto *image = new QLabel(form);
        image->setObjectName(QStringLiteral("imgIcon"));
        const int size = ScaleByDPI(32);
        image->setPixmap(icon.pixmap(size, size));
        image->setGeometry(ScaleByDPI(10), ScaleByDPI(10), size, size);
        iconHeight = size;
        // Moves the label to the right of the icon, at scale 1 to 10 + 32 + 10 = 52. This has to
        // happen before FitToMessage, which reads the position.
        lblMessage->move(image->geometry().right() + 1 + ScaleByDPI(10), ScaleByDPI(8));
    }
    SetMessageText(text);
    FitToMessage(lines, iconHeight);

    QStringList captions = m_buttons;
    while (!captions.isEmpty() && captions.last().isEmpty()) captions.removeLast();
    // Empty captions at the end were dropped, while those in between keep their place so that the
    // indices stay valid. With nothing left, the box gets a single OK button.
    if (captions.isEmpty()) captions << QStringLiteral("OK");

    const QFontMetrics fm(form->font());
    int formWidth = form->width();
    int formHeight = form->height();
    QList<QPushButton *> buttons;
    int widest = 0;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions[i], form);
        b->setObjectName(QStringLiteral("btn%1").arg(i));
        // Bit i of the mask enables button i: a value of 5 leaves buttons 0 and 2 enabled and
        // disables button 1. Buttons from index 16 on are not covered by the mask and stay
        // enabled.
        b->setEnabled(i < 16 ? (ButtonsEnabled >> i) & 1 : true);
        b->setCursor(ButtonsCursor);
        if (i < Hints.size() && !Hints[i].isEmpty()) b->setToolTip(Hints[i]);
        int glyph = 0;
        if (ButtonsShowGlyph) {
            // The picture is looked up by caption, so "&OK" asks for GLOK.png. A button without
            // such a resource shows only its text.
            const QString res = QStringLiteral(":/glyphs/GL%1.png").arg(UpperCase(QString(captions[i]).remove(QLatin1Char('&'))));
            if (QFile::exists(res)) {
                b->setIcon(QIcon(res));
                glyph = ScaleByDPI(16);
            }
        }
        b->resize(fm.horizontalAdvance(QString(captions[i]).remove(QLatin1Char('&'))) + glyph + ScaleByDPI(16), ScaleByDPI(25));
        // A focused button is the one Enter presses.
        b->setAutoDefault(true);
        if (i == Default) {
            b->setDefault(true);
            form->defaultButton = b;
        }
        // The index is captured by value. With the form as context, the connection ends together
        // with it.
        QObject::connect(b, &QPushButton::clicked, form, Guarded([this, form, i] { pressed(*form, i); }));
        widest = std::max(widest, b->width());
        buttons << b;
    }
    const int minWidth = ScaleByDPI(m_buttonsMinWidth);
    int spanWidth = 0;
    int lastBottom = formHeight;
    if (VedleSebe) {
        int x = ScaleByDPI(8);
        for (QPushButton *b : buttons) {
            const int w = ButtonsSameWidth ? std::max(widest, minWidth) : std::max(b->width(), minWidth);
            b->setGeometry(x, formHeight, w, ScaleByDPI(25));
            x += w + ScaleByDPI(5);
        }
        // Removes the gap after the last button and the left margin. Two buttons 75 wide leave x
        // at 168, and 168 - 5 - 8 = 155 is their real span.
        spanWidth = x - ScaleByDPI(5) - ScaleByDPI(8);
        lastBottom = formHeight + ScaleByDPI(25);
    } else {
        // Stacked buttons start at least 50 scaled pixels from the top, even under a short
        // message.
        int y = std::max(ScaleByDPI(50), formHeight);
        for (QPushButton *b : buttons) {
            const int w = ButtonsSameWidth ? std::max(widest, minWidth) : std::max(b->width(), minWidth);
            b->setGeometry(ScaleByDPI(8), y, w, ScaleByDPI(25));
            spanWidth = std::max(spanWidth, w);
            y += ScaleByDPI(25) + ScaleByDPI(4);
        }
        lastBottom = y - ScaleByDPI(4);
    }
    formHeight = lastBottom + ScaleByDPI(15);
    if (formWidth < spanWidth + ScaleByDPI(16)) {
        formWidth = spanWidth + ScaleByDPI(16);
    } else {
        // Centres the buttons, which already begin at the margin of 8. A form 300 wide with a span
        // of 155 gives 72 - 8 = 64, so the first button moves to x 72.
        const int shift = (formWidth - spanWidth) / 2 - ScaleByDPI(8);
        for (QPushButton *b : buttons) b->move(b->x() + shift, b->y());
    }
    form->setFixedSize(formWidth, formHeight);

    // CustomizeWindowHint drops the default title bar buttons, so a close button appears only when
    // the box may be escaped.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
    if (form->canEscape()) {
        flags |= Qt::WindowCloseButtonHint;
        // Preset for closing through the title bar, which sets no result of its own.
        form->result = m_cancel;
    } else {
        form->result = -1;
    }
    form->setWindowFlags(flags);

    if (aTop != 0) {
        form->move(aLeft, aTop);
    } else if (mainForm) {
        form->move(mainForm->frameGeometry().center() - QPoint(formWidth / 2, formHeight / 2));
    } else if (const QScreen *s = QGuiApplication::primaryScreen()) {
        form->move(s->availableGeometry().center() - QPoint(formWidth / 2, formHeight / 2));
    }

    HideBalloonHint(QString());
    // Passes the captions actually shown, including the OK added for an empty list, so an index in
    // the request equals the index Show returns.
    DialogRequest request{QStringLiteral("UserDlg"), Title, lines.join(QLatin1Char('\n')), captions, iconCode()};
    Dialogs().exec(*form, request);
    // The result of exec is not used, since a button press and Esc both end in accept; only
    // form->result tells them apart.
    BtnNo = form->result;
    return BtnNo;
}

// --- TUserDlgMX ------------------------------------------------------------------

QLabel *TUserDlgMX::CreateMessageLabel(QWidget *parent, const QString &text)
{
    // Cleared for each run, because the other overrides take a null m_linkLabel as the sign to use
    // the plain base version.
    m_linkLabel = nullptr;
    if (!HasLinkLabelTags(text)) return TUserDlg::CreateMessageLabel(parent, text);
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With Qt opening links itself, linkActivated would not be emitted and OnLinkClick could not
    // take over.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, Guarded([this](const QString &link) {
        if (OnLinkClick) OnLinkClick(link);
        else OpenLink(link);
    }));
    m_linkLabel = label;
    return label;
}

void TUserDlgMX::SetMessageText(const QString &text)
{
    if (!m_linkLabel) return TUserDlg::SetMessageText(text);
    // Keeps the markup beside the label, which holds only the HTML. GetMessageText and
    // FitToMessage work from this copy.
    m_markup = text;
    m_markup.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    m_linkLabel->setText(MarkupToHtml(m_markup));
}

QString TUserDlgMX::GetMessageText() const
{
    if (!m_linkLabel) return TUserDlg::GetMessageText();
    QString t = m_markup;
    // Breaks come back as CR LF here, including br tags the message itself contained, whereas the
    // plain version returns LF.
    return t.replace(QLatin1String("<br>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
}

void TUserDlgMX::FitToMessage(const QStringList &lines, int iconHeight)
{
    if (!m_linkLabel) return TUserDlg::FitToMessage(lines, iconHeight);
    QString all = m_markup;
    all.replace(QLatin1String("<br>"), QLatin1String("\n"), Qt::CaseInsensitive);
    QFont bold = Frm->font();
    bold.setBold(true);
    int widest = 0;
    for (const QString &line : all.split(QLatin1Char('\n'))) {
        // A line with a bold tag is measured as if all of it were bold, so the label does not come
        // out too narrow.
        const QFontMetrics fm(line.contains(QLatin1String("<b>"), Qt::CaseInsensitive) ? bold : Frm->font());
        widest = std::max(widest, fm.horizontalAdvance(plainForMeasure(line)));
    }
    int width = std::min(widest + m_linkLabel->x() + ScaleByDPI(18), screenWidth() - ScaleByDPI(20));
    // With widest 300 and x 52 at scale 1, width is 370 and the label gets 304, the text plus 4
    // spare pixels. The form is widened by the same 4 below.
    const int labelWidth = width - m_linkLabel->x() - ScaleByDPI(18) + ScaleByDPI(4);
    // heightForWidth gives a usable height only with word wrap switched on, so this has to come
    // first.
    m_linkLabel->setWordWrap(true);
    const int textHeight = m_linkLabel->heightForWidth(labelWidth);
    m_linkLabel->resize(labelWidth, textHeight);
    Frm->resize(width + ScaleByDPI(4), std::max(textHeight, iconHeight) + ScaleByDPI(20));
}
