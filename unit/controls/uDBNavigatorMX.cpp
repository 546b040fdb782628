/*
 * Draws, enables, places and runs the buttons that move through a dataset and edit it. The rules
 * and the layouts are free functions over plain values, and the navigator classes feed them and
 * apply the results. Notices of the dataset come in through Link and end in applyEnabled, which
 * works out the button states afresh. A click passes from TNavButton to ButtonClicked, BtnClick
 * and DataSetAction, and TDBNavigatorMX can put an event of its own in place of the last step. A
 * change of size or of the visible buttons leads to Relayout.
 */
#include "uDBNavigatorMX.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DataSource.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>

// These tables and the captions below are indexed by TNavigateBtn, so a change in the order of
// that enum must be made in each of them. The names also become object names, such as "BtnFIRST".
const std::array<const char *, NavigateBtnCount> NavigateBtnNames = {
    "FIRST", "PRIOR", "NEXT", "LAST", "INSERT", "EDIT", "DELETE", "POST", "CANCEL", "REFRESH"};
const std::array<const char *, NavigateBtnCount> NavigateBtnDefaultHints = {
    "First record", "Prior record", "Next record", "Last record", "Insert record",
    "Edit record",  "Delete record", "Post edit",  "Cancel edit", "Refresh data"};

namespace {
const QString DeleteQuestion = QStringLiteral("Smazat záznam ?");
// The accented letters are UTF-8, so these are read with fromUtf8, unlike the names and hints
// above.
const char *const DefaultCaptions[] = {"První",  "Předch", "Další",  "Posled", "Přidat",
                                       "Opravit", "Smazat", "Uložit", "Storno", "Obnovit"};

bool isEditingButton(TNavigateBtn b)
{
    // Relies on the enum's order: Insert and everything after it count as editing, Refresh
    // included.
    return b >= nbInsert;
}

// The glyphs: arrows for moving, signs for editing, drawn in the text colour.
QIcon navigatorGlyph(TNavigateBtn b, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The colour is painted into the pixmap, so a later change of the palette does not reach a
    // glyph already made.
    QColor ink = QApplication::palette().color(QPalette::Text);
    switch (b) {
    case nbInsert: ink = QColor(0x1e, 0x7b, 0x34); break;
    case nbDelete:
    case nbCancel: ink = QColor(0xb0, 0x20, 0x20); break;
    case nbPost: ink = QColor(0x1e, 0x7b, 0x34); break;
    default: break;
    }
    p.setPen(QPen(ink, s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    // The tip's side gives the direction: a tip at 0.25 and a base at 0.7 point left, and a tip at
    // 0.75 with a base at 0.3 points right. Both are fractions of the size, as are the other
    // coordinates.
    auto triangle = [&](double tip, double base) {
        QPainterPath path;
        path.moveTo(tip, s / 2);
        path.lineTo(base, s * 0.2);
        path.lineTo(base, s * 0.8);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (b) {
    case nbFirst:
        p.drawLine(QPointF(s * 0.25, s * 0.2), QPointF(s * 0.25, s * 0.8));
        triangle(s * 0.3, s * 0.75);
        break;
    case nbPrior: triangle(s * 0.25, s * 0.7); break;
    case nbNext: triangle(s * 0.75, s * 0.3); break;
    case nbLast:
        p.drawLine(QPointF(s * 0.75, s * 0.2), QPointF(s * 0.75, s * 0.8));
        triangle(s * 0.7, s * 0.25);
        break;
    case nbInsert:
        p.drawLine(QPointF(s / 2, s * 0.2), QPointF(s / 2, s * 0.8));
        p.drawLine(QPointF(s * 0.2, s / 2), QPointF(s * 0.8, s / 2));
        break;
    case nbEdit:
        p.drawLine(QPointF(s * 0.25, s * 0.75), QPointF(s * 0.75, s * 0.25));
        p.drawLine(QPointF(s * 0.2, s * 0.8), QPointF(s * 0.35, s * 0.8));
        break;
    case nbDelete: p.drawLine(QPointF(s * 0.2, s / 2), QPointF(s * 0.8, s / 2)); break;
    case nbPost:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(s * 0.2, s * 0.55), QPointF(s * 0.42, s * 0.78), QPointF(s * 0.8, s * 0.25)}));
        break;
    case nbCancel:
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        break;
    case nbRefresh:
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from the right. The
        // arc starts at the top and runs 270 degrees to the right-hand side, which leaves the
        // upper right quarter open.
        p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 90 * 16, 270 * 16);
        p.setBrush(ink);
        triangle(s * 0.62, s * 0.42);
        break;
    }
    return QIcon(pm);
}
} // namespace

// --- Rules ---------------------------------------------------------------------

std::array<bool, NavigateBtnCount> NavigatorEnabledButtons(const TNavigatorState &s, TDSEnabledSet dse)
{
    // Everything starts as off. With an open, modifiable dataset browsing on the first of several
    // records, First, Prior, Post and Cancel stay off and the other buttons come on.
    std::array<bool, NavigateBtnCount> e{};
    if (!s.Enabled || !(s.LinkActive || dse.testFlag(dseInActive))) return e;
    const bool on = s.Enabled && s.LinkActive;
    // With dseReadOnly the editing buttons work as if the dataset could be modified, but the link
    // must still be active.
    const bool modifiable = on && (s.CanModify || dse.testFlag(dseReadOnly));
    // Moving.
    if (dse.testFlag(dseInActive)) {
        // With dseInActive the moving buttons ignore Bof and Eof, even while the dataset is open.
        e[nbFirst] = e[nbPrior] = e[nbNext] = e[nbLast] = true;
    } else {
        e[nbFirst] = e[nbPrior] = on && !s.Bof;
        e[nbNext] = e[nbLast] = on && !s.Eof;
    }
    // Bof and Eof together are taken to mean that there is no record to delete.
    e[nbDelete] = modifiable && !(s.Bof && s.Eof);
    // Editing (it decides Edit in the end).
    e[nbInsert] = modifiable || dse.testFlag(dseInActive);
    e[nbEdit] = modifiable && !s.Editing;
    // Post and Cancel are the reverse of Edit: on a modifiable dataset either Edit is on or these
    // two are.
    e[nbPost] = modifiable && s.Editing;
    e[nbCancel] = modifiable && s.Editing;
    e[nbRefresh] = modifiable;
    return e;
}

// Splits a length among the visible buttons. For 243 pixels and ten buttons the size is 24 and the
// rest 3; if aligned, the second, sixth and ninth button get 25, otherwise the total drops to 240.
// Pos and Size are indexed by button, not by place in the row.
TNavigatorLayout NavigatorLayout(int total, bool aligned, const TButtonSet &visible, int minButtonSize,
                                 int insertExtra)
{
    TNavigatorLayout l;
    // At least one button is assumed, which keeps the divisions below from dividing by zero when
    // none is visible.
    const int n = std::max(visible.count(), 1);
    // A length too short for the minimum size is raised: six buttons of at least 20 turn 100 into
    // 120.
    total = std::max(total, n * minButtonSize);
    if (!aligned) total -= total % n;
    l.Total = total;
    l.ButtonSize = total / n;
    const int rest = total - n * l.ButtonSize;
    // The rest goes one pixel at a time, spread over the buttons.
    int t = n / 2;
    // The other buttons pay for the wider Insert in equal whole pixels. With six visible and an
    // extra of 10 each of the five gives 2; an extra below 5 gives a shrink of 0, and then Insert
    // is not widened either.
    int shrink = n > 1 && insertExtra > 0 && visible.contains(nbInsert) ? insertExtra / (n - 1) : 0;
    int pos = 0;
    for (int i = 0; i < NavigateBtnCount; ++i) {
        const auto b = static_cast<TNavigateBtn>(i);
        if (!visible.contains(b)) continue;
        int size = l.ButtonSize;
        if (rest != 0) {
            // A running remainder spreads the spare pixels: each button takes the rest off t, and
            // the one that brings it below zero gets a pixel and puts n back. Starting at n / 2
            // keeps the wider buttons from gathering at one end.
            t -= rest;
            if (t < 0) {
                t += n;
                ++size;
            }
        }
        if (shrink > 0) size += b == nbInsert ? insertExtra : -shrink;
        l.Pos[static_cast<size_t>(i)] = pos;
        l.Size[static_cast<size_t>(i)] = size;
        pos += size;
    }
    // Hidden buttons just beyond the end.
    for (int i = 0; i < NavigateBtnCount; ++i)
        if (!visible.contains(static_cast<TNavigateBtn>(i))) {
            l.Pos[static_cast<size_t>(i)] = total + 1;
            l.Size[static_cast<size_t>(i)] = l.ButtonSize;
        }
    return l;
}

TNavButtonContent NavButtonContentLayout(const QSize &client, const QSize &glyphSize, const QSize &textSize,
                                         Qt::ToolButtonStyle layout, int margin, int spacing)
{
    // No glyph or no caption (an invalid size among them) takes no room.
    const QSize glyph = glyphSize.isEmpty() ? QSize(0, 0) : glyphSize;
    const QSize text = textSize.isEmpty() ? QSize(0, 0) : textSize;
    // Along the layout's axis (x beside, y under) and across it.
    const bool beside = layout != Qt::ToolButtonTextUnderIcon;
    auto along = [beside](const QSize &s) { return beside ? s.width() : s.height(); };
    auto across = [beside](const QSize &s) { return beside ? s.height() : s.width(); };
    // A single part needs no gap; with the spacing at 0 a margin of -1 simply centres it.
    if (along(text) == 0 || along(glyph) == 0) spacing = 0;
    const int room = along(client);
    if (margin == -1) {
        if (spacing == -1) {
            // With both values at -1 the free room is cut into three equal gaps. In a room of 90 a
            // glyph of 14 and a text of 40 leave 36, so the margin and spacing are 12 and the text
            // starts at 38.
            margin = (room - (along(glyph) + along(text))) / 3;
            spacing = margin;
        } else {
            // With a fixed spacing the two parts are centred as one block: in the same room a
            // spacing of 4 gives (90 - 58 + 1) / 2 = 16.
            margin = (room - (along(glyph) + spacing + along(text)) + 1) / 2;
        }
    } else if (spacing == -1) {
        // With a fixed margin the text is centred in what the glyph leaves: a margin of 4 leaves
        // 72 for a text of 40, so the spacing is 16.
        spacing = (room - (margin + along(glyph)) - along(text)) / 2;
    }
    const int glyphAlong = margin;
    const int textAlong = glyphAlong + along(glyph) + spacing;
    // The added 1 rounds half a pixel up: a glyph of 14 in a height of 25 starts at 6.
    const int glyphAcross = (across(client) - across(glyph) + 1) / 2;
    const int textAcross = (across(client) - across(text) + 1) / 2;
    TNavButtonContent c;
    c.Glyph = beside ? QPoint(glyphAlong, glyphAcross) : QPoint(glyphAcross, glyphAlong);
    c.Text = beside ? QPoint(textAlong, textAcross) : QPoint(textAcross, textAlong);
    return c;
}

// --- Buttons -------------------------------------------------------------------

TNavButton::TNavButton(TDBNavigMX &navigator, TNavigateBtn index)
    : QToolButton(&navigator), m_navigator(navigator), FIndex(index)
{
    setObjectName(QStringLiteral("Btn") + QString::fromLatin1(NavigateBtnNames[static_cast<size_t>(index)]));
    // The navigator takes the keyboard focus as a whole and only marks one of its buttons, so the
    // buttons must not take it themselves.
    setFocusPolicy(Qt::NoFocus);
    setIcon(navigatorGlyph(index, 16));
    // The glyphs are drawn at 16 or 18 pixels and scaled down to this size when painted.
    setIconSize(QSize(14, 14));
    setAutoRaise(navigator.Flat());
    // Mouse clicks, the repeats of a held button and the navigator's Space key all arrive through
    // this one signal.
    connect(this, &QToolButton::clicked, &navigator, Guarded([this] { m_navigator.ButtonClicked(FIndex); }));
}

void TNavButton::mousePressEvent(QMouseEvent *e)
{
    // The mark moves even if the button press brings no focus, so later arrow keys start from the
    // button last pressed.
    m_navigator.setFocusedButton(FIndex);
    if (m_navigator.focusPolicy() & Qt::TabFocus && !m_navigator.hasFocus())
        m_navigator.setFocus(Qt::MouseFocusReason);
    QToolButton::mousePressEvent(e);
}

void TNavButton::paintEvent(QPaintEvent *e)
{
    if (!OwnContentLayout || toolButtonStyle() == Qt::ToolButtonIconOnly ||
        toolButtonStyle() == Qt::ToolButtonTextOnly) {
        QToolButton::paintEvent(e);
    } else {
        // The button's face by the style, glyph and caption where the navigator places them.
        QStylePainter face(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The style gets an option without text and icon, so it paints only the face; both are
        // then drawn at the places worked out below.
        option.text.clear();
        option.icon = QIcon();
        face.drawComplexControl(QStyle::CC_ToolButton, option);
        const QSize glyph = icon().isNull() ? QSize() : iconSize();
        // Measured with the same mnemonic flag as it is drawn with, so an "&" takes no width, and
        // a caption with line breaks gets its full height.
        const QSize caption =
            text().isEmpty() ? QSize() : fontMetrics().boundingRect(QRect(), Qt::TextShowMnemonic, text()).size();
        TNavButtonContent c = NavButtonContentLayout(size(), glyph, caption, toolButtonStyle(), Margin, Spacing);
        // The content moves by the style's own offsets while the button is down, as it would if
        // the style had drawn it.
        if (isDown() || isChecked()) {
            const QPoint shift(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                               style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
            c.Glyph += shift;
            c.Text += shift;
        }
        if (!glyph.isEmpty())
            icon().paint(&face, QRect(c.Glyph, glyph), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        if (!caption.isEmpty()) {
            face.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
            face.drawText(QRect(c.Text, caption), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
        }
    }
    // Both ways of painting reach this point; the focus frame goes on the marked button alone, and
    // only while the navigator has the focus.
    if (!m_navigator.hasFocus() || m_navigator.FocusedButton() != FIndex) return;
    QPainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(3, 3, -3, -3);
    if (isDown()) option.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
}

// --- TDBNavigMX ----------------------------------------------------------------

class TDBNavigMX::Link : public DataLink {
public:
    explicit Link(TDBNavigMX &navigator) : m_navigator(&navigator) {}
    void Detach() { m_navigator = nullptr; }

protected:
    void EditingChanged() override
    {
        if (m_navigator) m_navigator->EditingChanged();
    }
    void DataSetChanged() override
    {
        if (m_navigator) m_navigator->DataChanged();
    }
    void ActiveChanged() override
    {
        if (m_navigator) m_navigator->ActiveChanged();
    }

private:
    TDBNavigMX *m_navigator;
};

TDBNavigMX::TDBNavigMX(QWidget *parent) : QFrame(parent), FDataLink(std::make_unique<Link>(*this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::TabFocus);
    // The forms' small font: captions fit beside the glyphs.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    // Qt holds back the resize event of a widget not yet shown, so no Relayout runs before the
    // buttons below exist.
    resize(241, 25);
    for (int i = 0; i < NavigateBtnCount; ++i) {
        auto *b = new TNavButton(*this, static_cast<TNavigateBtn>(i));
        b->setGeometry(i * 20, 0, 20, 18);
        Buttons[static_cast<size_t>(i)] = b;
    }
    // Prior and Next repeat while held: 400 ms, then every 100 ms.
    for (TNavigateBtn b : {nbPrior, nbNext}) {
        Button(b)->NavStyle |= nsAllowTimer;
        Button(b)->setAutoRepeat(true);
        Button(b)->setAutoRepeatDelay(400);
        Button(b)->setAutoRepeatInterval(100);
    }
    applyHints();
    // Comes last because it sets the enabled state of each entry in Buttons, which must be filled
    // by then.
    ActiveChanged();
}

TDBNavigMX::~TDBNavigMX()
{
    // Detach comes first: taking the source away can send notices, and these must not reach a
    // navigator that is being destroyed.
    FDataLink->Detach();
    FDataLink->SetDataSource(nullptr);
}

::DataSource *TDBNavigMX::GetDataSource() const
{
    return FDataLink->GetDataSource();
}

void TDBNavigMX::SetDataSource(::DataSource *source)
{
    FDataLink->SetDataSource(source);
    // Sets the buttons again directly, without relying on the link to report the change.
    ActiveChanged();
}

void TDBNavigMX::SetVisibleButtons(const TButtonSet &buttons)
{
    FVisibleButtons = buttons;
    for (int i = 0; i < NavigateBtnCount; ++i) Buttons[static_cast<size_t>(i)]->setVisible(buttons.contains(static_cast<TNavigateBtn>(i)));
    Relayout();
}

void TDBNavigMX::SetHints(const QStringList &hints)
{
    QStringList defaults;
    for (const char *h : NavigateBtnDefaultHints) defaults << QString::fromLatin1(h);
    // A list equal to the defaults is stored as an empty one, which applyHints shows as the
    // defaults again.
    FHints = hints == defaults ? QStringList() : hints;
    applyHints();
}

void TDBNavigMX::applyHints()
{
    for (int i = 0; i < NavigateBtnCount; ++i) {
        QString hint = QString::fromLatin1(NavigateBtnDefaultHints[static_cast<size_t>(i)]);
        // A missing or empty entry falls back to its default: a list of "" and "Back" changes only
        // the hint of Prior.
        if (i < FHints.size() && !FHints[i].isEmpty()) hint = FHints[i];
        Buttons[static_cast<size_t>(i)]->setToolTip(hint);
    }
}

void TDBNavigMX::SetFlat(bool flat)
{
    FFlat = flat;
    for (TNavButton *b : Buttons) b->setAutoRaise(flat);
}

void TDBNavigMX::SetDSEnabled(TDSEnabledSet value)
{
    FDSEnabled = value;
    ActiveChanged();
}

void TDBNavigMX::UpperCase()
{
    // Works once on the captions present now; captions set later keep the case they are given.
    for (TNavButton *b : Buttons) b->setText(b->text().toUpper());
}

TNavigatorState TDBNavigMX::State() const
{
    TNavigatorState s;
    s.Enabled = isEnabled();
    s.LinkActive = FDataLink->Active();
    // The dataset is asked only while the link is active; otherwise the state keeps the initial
    // values of TNavigatorState.
    const DataSet *ds = FDataLink->Active() ? FDataLink->GetDataSet() : nullptr;
    if (ds) {
        s.CanModify = ds->CanModify();
        s.Bof = ds->Bof();
        s.Eof = ds->Eof();
        s.Editing = ds->State() == dsEdit || ds->State() == dsInsert;
        s.HasRecords = !ds->IsEmpty();
    }
    return s;
}

void TDBNavigMX::applyEnabled()
{
    const std::array<bool, NavigateBtnCount> enabled = NavigatorEnabledButtons(State(), FDSEnabled);
    for (int i = 0; i < NavigateBtnCount; ++i) Buttons[static_cast<size_t>(i)]->setEnabled(enabled[static_cast<size_t>(i)]);
}

// Each notice sets every button again: the rules read the whole state.
void TDBNavigMX::DataChanged()
{
    applyEnabled();
}

void TDBNavigMX::EditingChanged()
{
    applyEnabled();
}

void TDBNavigMX::ActiveChanged()
{
    applyEnabled();
}

void TDBNavigMX::changeEvent(QEvent *e)
{
    QFrame::changeEvent(e);
    // The rules read isEnabled, and while the navigator is disabled they switch off each button by
    // itself. Enabling it again would therefore leave them off if the rules were not run anew.
    if (e->type() == QEvent::EnabledChange) ActiveChanged();
}

void TDBNavigMX::DataSetAction(TNavigateBtn index)
{
    DataSet *ds = FDataLink->GetDataSet();
    if (!ds) return;
    switch (index) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbEdit: ds->Edit(); break;
    case nbDelete:
        // Without ConfirmDelete the question is skipped; with it, any answer except Cancel deletes
        // the record.
        if (!ConfirmDelete || MsgBox(DeleteQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDCANCEL) ds->Delete();
        break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    }
}

void TDBNavigMX::BtnClick(TNavigateBtn index)
{
    // With no source or a closed one both BeforeAction and the dataset action are left out, but
    // OnClick below still runs. It also runs after a deletion the user declined. An exception from
    // BeforeAction stops the action and OnClick alike.
    if (GetDataSource() && GetDataSource()->State() != dsInactive) {
        if (BeforeAction) BeforeAction(this, index);
        DataSetAction(index);
    }
    if (OnClick) OnClick(this, index);
}

void TDBNavigMX::ButtonClicked(TNavigateBtn index)
{
    BtnClick(index);
}

void TDBNavigMX::Relayout()
{
    const TNavigatorLayout l = NavigatorLayout(width(), Aligned, FVisibleButtons, 20);
    SetButtonWidth(l.ButtonSize);
    const int h = std::max(height(), 18);
    for (int i = 0; i < NavigateBtnCount; ++i)
        Buttons[static_cast<size_t>(i)]->setGeometry(l.Pos[static_cast<size_t>(i)], 0, l.Size[static_cast<size_t>(i)], h);
    // The resize comes back through resizeEvent to this method. With six buttons a width of 241
    // becomes 240, and the second run finds the width equal to the total and ends. With Aligned
    // set the navigator keeps its width.
    if (!Aligned && l.Total != width()) resize(l.Total, h);
}

void TDBNavigMX::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    Relayout();
}

void TDBNavigMX::setFocusedButton(TNavigateBtn b)
{
    const TNavigateBtn old = m_focused;
    m_focused = b;
    // The mark is drawn in paintEvent, so the button losing it and the one getting it both have to
    // be repainted.
    Button(old)->update();
    Button(b)->update();
}

void TDBNavigMX::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Space:
        // Goes through click and so takes the same path as the mouse. Space is accepted even when
        // the marked button is disabled.
        if (Button(m_focused)->isEnabled()) Button(m_focused)->click();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The focus mark moves to the next visible button, stopping at the ends.
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        for (int i = m_focused + step; i >= 0 && i < NavigateBtnCount; i += step)
            if (FVisibleButtons.contains(static_cast<TNavigateBtn>(i))) {
                setFocusedButton(static_cast<TNavigateBtn>(i));
                break;
            }
        break;
    }
    // Other keys go to the base class and return before the accept below, which would claim them
    // as used.
    default: QFrame::keyPressEvent(e); return;
    }
    e->accept();
}

void TDBNavigMX::focusInEvent(QFocusEvent *e)
{
    QFrame::focusInEvent(e);
    Button(m_focused)->update();
}

void TDBNavigMX::focusOutEvent(QFocusEvent *e)
{
    QFrame::focusOutEvent(e);
    Button(m_focused)->update();
}

// --- TDBNavigatorMX ------------------------------------------------------------

TDBNavigatorMX::TDBNavigatorMX(QWidget *parent) : TDBNavigMX(parent)
{
    for (int i = nbInsert; i < NavigateBtnCount; ++i) Buttons[static_cast<size_t>(i)]->setIcon(navigatorGlyph(static_cast<TNavigateBtn>(i), 18));
    SetButtonLayout(Qt::ToolButtonTextBesideIcon);
    applyContentLayout();
    QStringList captions;
    for (const char *c : DefaultCaptions) captions << QString::fromUtf8(c);
    SetCaptions(captions);
    // The moving buttons keep their glyphs and captions but stay hidden until another set of
    // visible buttons is chosen.
    SetVisibleButtons({nbInsert, nbEdit, nbDelete, nbPost, nbCancel, nbRefresh});
}

// A "|" in a caption becomes a line break on the button, while FCaptions keeps the text as given.
// A list shorter than the number of buttons leaves the remaining captions as they are. The layout
// follows because it depends on the Insert caption.
void TDBNavigatorMX::SetCaptions(const QStringList &captions)
{
    FCaptions = captions;
    for (int i = 0; i < NavigateBtnCount && i < captions.size(); ++i) {
        QString c = captions[i];
        c.replace(QLatin1Char('|'), QLatin1Char('\n'));
        Buttons[static_cast<size_t>(i)]->setText(c);
    }
    Relayout();
}

void TDBNavigatorMX::SetNavigOrientation(TNavigOrientation value)
{
    FNavigOrientation = value;
    Relayout();
}

void TDBNavigatorMX::SetButtonLayout(Qt::ToolButtonStyle style)
{
    for (TNavButton *b : Buttons) b->setToolButtonStyle(style);
}

void TDBNavigatorMX::SetButtonMargin(int value)
{
    FButtonMargin = value;
    applyContentLayout();
}

void TDBNavigatorMX::SetButtonSpacing(int value)
{
    FButtonSpacing = value;
    applyContentLayout();
}

// Each button paints from its own copy of the margin and spacing, so a change of either has to be
// handed out here before it shows.
void TDBNavigatorMX::applyContentLayout()
{
    for (TNavButton *b : Buttons) {
        b->OwnContentLayout = true;
        b->Margin = FButtonMargin;
        b->Spacing = FButtonSpacing;
        b->update();
    }
}

// A null pointer means that the button has no event of its own, as with the moving buttons; an
// empty function means that no handler is set. Callers have to test both.
const std::function<void(QObject *)> *TDBNavigatorMX::editingEvent(TNavigateBtn index) const
{
    switch (index) {
    case nbInsert: return &OnClickInsert;
    case nbEdit: return &OnClickEdit;
    case nbDelete: return &OnClickDelete;
    case nbPost: return &OnClickPost;
    case nbCancel: return &OnClickCancel;
    case nbRefresh: return &OnClickRefresh;
    default: return nullptr;
    }
}

void TDBNavigatorMX::ButtonClicked(TNavigateBtn index)
{
    // An editing button's own event replaces everything else while there are data.
    const auto *event = editingEvent(index);
    // Here the event runs without BeforeAction. On a closed dataset the click falls through to
    // BtnClick, which calls BeforeAction and then the event, provided dseInActive lets it past.
    if (isEditingButton(index) && GetDataSource() && GetDataSource()->State() != dsInactive && event && *event) {
        (*event)(this);
        return;
    }
    BtnClick(index);
}

void TDBNavigatorMX::BtnClick(TNavigateBtn index)
{
    const bool active = GetDataSource() && GetDataSource()->State() != dsInactive;
    // Unlike in the base class, a click without an open dataset ends here unless dseInActive is
    // set.
    if (!active && !DSEnabled().testFlag(dseInActive)) return;
    if (BeforeAction) BeforeAction(this, index);
    const auto *event = editingEvent(index);
    // The button's event takes the place of DataSetAction, and so also of the question asked there
    // before a deletion.
    if (event && *event) {
        (*event)(this);
        return;
    }
    DataSetAction(index);
}

void TDBNavigatorMX::Relayout()
{
    if (FNavigOrientation == noHorizontal) {
        // A long Insert caption widens its button at the others' cost.
        int extra = 0;
        const QString insert = Buttons[nbInsert]->text();
        if (VisibleButtons().contains(nbInsert) && insert.size() >= 9) {
            const QFontMetrics fm(Buttons[nbInsert]->font());
            // The caption is measured in upper case, so it still fits after UpperCase. If it takes
            // 80 pixels and the reference text 60, the extra is 20, and with six visible buttons
            // each of the others gives up 4.
            extra = std::max(0, fm.horizontalAdvance(insert.toUpper()) - fm.horizontalAdvance(QStringLiteral("PRIDATXY")));
        }
        const TNavigatorLayout l = NavigatorLayout(width(), Aligned, VisibleButtons(), 20, extra);
        SetButtonWidth(l.ButtonSize);
        const int h = std::max(height(), 18);
        for (int i = 0; i < NavigateBtnCount; ++i)
            Buttons[static_cast<size_t>(i)]->setGeometry(l.Pos[static_cast<size_t>(i)], 0, l.Size[static_cast<size_t>(i)], h);
        if (!Aligned && l.Total != width()) resize(l.Total, h);
        return;
    }
    // The same split runs along the height with a minimum of 18, and its positions and sizes are
    // used as y and height. Each button takes the full width, at least 20.
    const TNavigatorLayout l = NavigatorLayout(height(), Aligned, VisibleButtons(), 18);
    SetButtonWidth(std::max(width(), 20));
    const int w = std::max(width(), 20);
    for (int i = 0; i < NavigateBtnCount; ++i)
        Buttons[static_cast<size_t>(i)]->setGeometry(0, l.Pos[static_cast<size_t>(i)], w, l.Size[static_cast<size_t>(i)]);
    if (!Aligned && l.Total != height()) resize(w, l.Total);
}
