/*
 * Lays out, paints and hit-tests the headings and buttons, and turns mouse and key input into
 * selection, clicks and collapsing. No rectangle is stored: CategoryBounds adds up heights from
 * the scroll position, and painting and hit-testing both go through it, so they agree. A change of
 * content, options, button height, size or font ends in relayout, which sets the scroll range and
 * repaints. The selected, hot and pressed buttons are plain pointers to items that the categories
 * own, so they must be reset before those items are destroyed. Mouse and keyboard clicks meet in
 * ClickButton.
 */
#include "CategoryButtons.h"

#include "AppUtilsMX.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

// --- Categories ------------------------------------------------------------------

void TButtonCategory::SetCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed) return;
    m_collapsed = collapsed;
    // Collapsing changes the content height, so the scroll range has to follow. The selection is
    // left alone: a selected button may now be hidden, and keyPressEvent then acts as if none were
    // selected.
    m_owner.relayout();
}

// Count() is read before the new item goes in, so the first item gets index 0. The returned
// pointer survives later additions, because a growing vector moves the unique_ptrs and not the
// items.
TButtonItem *TButtonCategory::AddItem(const QString &caption)
{
    m_items.push_back(std::make_unique<TButtonItem>(*this, Count()));
    m_items.back()->Caption = caption;
    m_owner.relayout();
    return m_items.back().get();
}

// --- The control -----------------------------------------------------------------

TCategoryButtons::TCategoryButtons(QWidget *parent) : QAbstractScrollArea(parent), m_buttonHeight(ScaleByDPI(24))
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt sends move events only while a mouse button is held, and the hot button
    // would not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    const QPalette &p = palette();
    RegularButtonColor = p.color(QPalette::Button);
    SelectedButtonColor = p.color(QPalette::Highlight).lighter(170);
    HotButtonColor = p.color(QPalette::Highlight).lighter(185);
}

TCategoryButtons::~TCategoryButtons() = default;

std::unique_ptr<TButtonCategory> TCategoryButtons::CreateCategory(int index)
{
    return std::make_unique<TButtonCategory>(*this, index);
}

TButtonCategory *TCategoryButtons::AddCategory(const QString &caption)
{
    // The count before the insertion is the index of the new category.
    m_categories.push_back(CreateCategory(CategoryCount()));
    m_categories.back()->Caption = caption;
    relayout();
    return m_categories.back().get();
}

void TCategoryButtons::ClearCategories()
{
    // These point into items that the next line destroys, so they are reset first.
    m_selected = m_hot = m_down = nullptr;
    m_categories.clear();
    relayout();
}

void TCategoryButtons::SetButtonOptions(TCatButtonOptions options)
{
    m_options = options;
    relayout();
}

void TCategoryButtons::SetButtonHeight(int height)
{
    m_buttonHeight = height;
    relayout();
}

// Selects without a click: OnButtonClicked does not run. Null clears the selection.
void TCategoryButtons::SetSelectedItem(TButtonItem *item)
{
    m_selected = item;
    if (item) ScrollIntoView(*item);
    viewport()->update();
}

// Measures with the same bold setting that DrawCategory paints with, so the text fits its band.
// With no DPI scaling, a font 13 high gives max(20, 19) = 20, one 18 high gives 24.
int TCategoryButtons::CaptionHeight() const
{
    QFont f = font();
    if (m_options.testFlag(boBoldCaptions)) f.setBold(true);
    return std::max(ScaleByDPI(20), QFontMetrics(f).height() + ScaleByDPI(6));
}

// Walks the categories from the top, starting above the viewport by the scrolled distance. With no
// scaling, a caption of 20 and three buttons of 24 take 20 + 72 + 2 = 94, so the next category
// starts 94 lower; collapsed, the same one takes 22. A category that is not in the list gives an
// empty rectangle.
QRect TCategoryButtons::CategoryBounds(const TButtonCategory &category) const
{
    int y = -verticalScrollBar()->value();
    const int w = viewport()->width();
    for (const auto &c : m_categories) {
        const int h = CaptionHeight() + (c->Collapsed() ? 0 : c->Count() * m_buttonHeight) + ScaleByDPI(2);
        if (c.get() == &category) return {0, y, w, h};
        y += h;
    }
    return {};
}

// A collapsed category gives an empty rectangle, which ScrollIntoView tests for. Otherwise the
// buttons stack below the caption: with the category at 94, a caption of 20 and buttons of 24,
// index 2 starts at 94 + 20 + 48 = 162.
QRect TCategoryButtons::ButtonRect(const TButtonItem &item) const
{
    const TButtonCategory &c = item.Category();
    if (c.Collapsed()) return {};
    const QRect bounds = CategoryBounds(c);
    const int margin = ScaleByDPI(2);
    const int width = m_options.testFlag(boFullSize) ? bounds.width() - 2 * margin : ScaleByDPI(24);
    return {margin, bounds.top() + CaptionHeight() + item.Index() * m_buttonHeight, width, m_buttonHeight};
}

// Null over a heading, the side margins, the gap between categories, and beside the buttons when
// boFullSize is off.
TButtonItem *TCategoryButtons::GetButtonAt(const QPoint &pos) const
{
    for (const auto &c : m_categories) {
        if (c->Collapsed()) continue;
        for (int i = 0; i < c->Count(); ++i)
            if (ButtonRect(*c->Item(i)).contains(pos)) return c->Item(i);
    }
    return nullptr;
}

TButtonCategory *TCategoryButtons::GetCategoryAt(const QPoint &pos) const
{
    for (const auto &c : m_categories)
        if (CategoryBounds(*c).contains(pos)) return c.get();
    return nullptr;
}

void TCategoryButtons::ScrollIntoView(const TButtonItem &item)
{
    const QRect r = ButtonRect(item);
    if (r.isEmpty()) return;
    QScrollBar *bar = verticalScrollBar();
    // The rectangle is already scrolled, so a negative top is the distance to go back: top -30 at
    // value 100 gives 70. At the lower edge, bottom 210 in a viewport of 200 adds 11, which puts
    // the bottom at 199, the last visible row.
    if (r.top() < 0) bar->setValue(bar->value() + r.top());
    else if (r.bottom() > viewport()->height()) bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
}

// The selection is made first, so the handler already finds this button in SelectedItem().
void TCategoryButtons::ClickButton(TButtonItem &item)
{
    SetSelectedItem(&item);
    if (OnButtonClicked) OnButtonClicked(*this, item);
}

// Leaves out collapsed categories, but keeps buttons that are merely scrolled out of view, so the
// keys can reach them.
std::vector<TButtonItem *> TCategoryButtons::visibleButtons() const
{
    std::vector<TButtonItem *> out;
    for (const auto &c : m_categories)
        if (!c->Collapsed())
            for (int i = 0; i < c->Count(); ++i) out.push_back(c->Item(i));
    return out;
}

// Has to add up the same heights as CategoryBounds, or the scroll range would not match what is
// painted.
int TCategoryButtons::contentHeight() const
{
    int h = 0;
    for (const auto &c : m_categories)
        h += CaptionHeight() + (c->Collapsed() ? 0 : c->Count() * m_buttonHeight) + ScaleByDPI(2);
    return h;
}

void TCategoryButtons::relayout()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(m_buttonHeight);
    // Content of 500 in a viewport of 200 gives the range 0 to 300; content that fits gives 0 to
    // 0. Narrowing the range also pulls the current value back into it, for example after a
    // category collapses.
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    viewport()->update();
}

void TCategoryButtons::setHot(TButtonItem *item)
{
    // Mouse moves arrive in numbers; a repaint is needed only when the button under the pointer
    // changes.
    if (item == m_hot) return;
    m_hot = item;
    viewport()->update();
}

void TCategoryButtons::DrawCategory(const TButtonCategory &category, QPainter &canvas, const QRect &rect)
{
    // The rectangle passed in spans the whole category with its buttons; the heading is just its
    // top part.
    const QRect band(rect.left(), rect.top(), rect.width(), CaptionHeight());
    const QColor color = category.Color.isValid() ? category.Color : palette().color(QPalette::Window);
    if (m_options.testFlag(boGradientFill)) {
        QLinearGradient g(band.topLeft(), GradientDirection == Qt::Vertical ? band.bottomLeft() : band.topRight());
        g.setColorAt(0, color);
        g.setColorAt(1, color.darker(110));
        canvas.fillRect(band, g);
    } else {
        canvas.fillRect(band, color);
    }
    if (category.Caption.isEmpty()) return;
    QFont f = font();
    if (m_options.testFlag(boBoldCaptions)) f.setBold(true);
    canvas.setFont(f);
    canvas.setPen(palette().color(QPalette::WindowText));
    const QRect text = band.adjusted(ScaleByDPI(6), 0, -ScaleByDPI(4), 0);
    canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    canvas.fontMetrics().elidedText(category.Caption, Qt::ElideRight, text.width()));
}

void TCategoryButtons::DrawButton(const TButtonItem &button, QPainter &canvas, TButtonDrawState state,
                                  const QRect &rect)
{
    // Selected wins over hot, and pressed darkens whichever colour was chosen.
    QColor color = RegularButtonColor;
    if (state.testFlag(bdsSelected)) color = SelectedButtonColor;
    else if (state.testFlag(bdsHot)) color = HotButtonColor;
    if (state.testFlag(bdsDown)) color = color.darker(110);
    // A one-pixel outline reaches one pixel past the rectangle on the right and at the bottom, so
    // those sides are pulled in. The free row on top separates neighbouring buttons: of 24 rows,
    // the outline covers 1 to 23.
    const QRect r = rect.adjusted(0, 1, -1, -1);
    if (m_options.testFlag(boGradientFill)) {
        QLinearGradient g(r.topLeft(), GradientDirection == Qt::Vertical ? r.bottomLeft() : r.topRight());
        g.setColorAt(0, color.lighter(106));
        g.setColorAt(1, color.darker(104));
        canvas.fillRect(r, g);
    } else {
        canvas.fillRect(r, color);
    }
    canvas.setPen(palette().color(state & (bdsSelected | bdsHot) ? QPalette::Highlight : QPalette::Mid));
    canvas.drawRect(r);
    if (state.testFlag(bdsFocused)) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = r.adjusted(2, 2, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &canvas, this);
    }
    canvas.setFont(font());
    canvas.setPen(palette().color(QPalette::ButtonText));
    const QRect text = r.adjusted(ScaleByDPI(8), 0, -ScaleByDPI(4), 0);
    canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                    canvas.fontMetrics().elidedText(button.Caption, Qt::ElideRight, text.width()));
}

void TCategoryButtons::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    for (const auto &c : m_categories) {
        const QRect bounds = CategoryBounds(*c);
        // Categories wholly above or below the viewport are skipped with their buttons.
        if (bounds.bottom() < 0 || bounds.top() > viewport()->height()) continue;
        DrawCategory(*c, p, bounds);
        if (c->Collapsed()) continue;
        for (int i = 0; i < c->Count(); ++i) {
            const TButtonItem *item = c->Item(i);
            TButtonDrawState state;
            if (item == m_selected) state |= bdsSelected;
            if (item == m_hot) state |= bdsHot;
            if (item == m_down) state |= bdsDown;
            // The focus frame goes on the selected button, so with nothing selected no focus
            // shows.
            if (item == m_selected && hasFocus()) state |= bdsFocused;
            DrawButton(*item, p, state, ButtonRect(*item));
        }
    }
}

void TCategoryButtons::mouseMoveEvent(QMouseEvent *e)
{
    setHot(GetButtonAt(e->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(e);
}

void TCategoryButtons::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Serves the pressed look; what gets clicked is decided by the position at release.
        m_down = GetButtonAt(e->position().toPoint());
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(e);
}

void TCategoryButtons::mouseReleaseEvent(QMouseEvent *e)
{
    m_down = nullptr;
    viewport()->update();
    // Releases of other mouse buttons are passed on too, so an override of MouseUp receives them.
    MouseUp(e->button(), e->modifiers(), e->position().toPoint());
}

void TCategoryButtons::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos)
{
    if (button != Qt::LeftButton) return;
    if (TButtonItem *item = GetButtonAt(pos)) {
        ClickButton(*item);
        return;
    }
    TButtonCategory *c = GetCategoryAt(pos);
    // The category's rectangle includes its buttons and margins, so the height is checked: a click
    // beside a button toggles nothing.
    if (c && pos.y() < CategoryBounds(*c).top() + CaptionHeight()) c->SetCollapsed(!c->Collapsed());
}

void TCategoryButtons::leaveEvent(QEvent *e)
{
    // No more moves arrive once the pointer is outside, so the highlight is dropped here.
    setHot(nullptr);
    QAbstractScrollArea::leaveEvent(e);
}

// The same keys that keyPressEvent handles; the two lists have to be kept in step.
bool TCategoryButtons::KeepsKey(int key) const
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return true;
    default: return false;
    }
}

void TCategoryButtons::keyPressEvent(QKeyEvent *e)
{
    const std::vector<TButtonItem *> buttons = visibleButtons();
    if (buttons.empty()) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // No selection, or one inside a collapsed category, is not found and gives -1.
    const auto at = std::find(buttons.begin(), buttons.end(), m_selected);
    const int current = at == buttons.end() ? -1 : int(at - buttons.begin());
    const int last = int(buttons.size()) - 1;
    // At least one button per page, and the inner max keeps a height of 0 from dividing. A
    // viewport of 200 with buttons of 24 moves by 8.
    const int page = std::max(1, viewport()->height() / std::max(1, m_buttonHeight));
    int next = current;
    switch (e->key()) {
    // With nothing selected, Up starts at the last button and Down at the first. The steps are
    // clamped, so the selection stops at the ends and does not wrap.
    case Qt::Key_Up: next = current < 0 ? last : std::max(0, current - 1); break;
    case Qt::Key_Down: next = current < 0 ? 0 : std::min(last, current + 1); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = last; break;
    case Qt::Key_PageUp: next = std::max(0, current - page); break;
    case Qt::Key_PageDown: next = std::min(last, std::max(0, current) + page); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing selected the key does nothing, yet it still counts as handled.
        if (current >= 0) ClickButton(*buttons[size_t(current)]);
        e->accept();
        return;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    // Moving by keys selects and scrolls, but does not click.
    SetSelectedItem(buttons[size_t(next)]);
    e->accept();
}

void TCategoryButtons::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The page step and the scroll range both depend on the viewport's height.
    relayout();
}

void TCategoryButtons::changeEvent(QEvent *e)
{
    // The caption height comes from the font, so the positions below each heading shift with it.
    if (e->type() == QEvent::FontChange) relayout();
    QAbstractScrollArea::changeEvent(e);
}

void TCategoryButtons::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    // paintEvent asks hasFocus() for the focus frame, so a change of focus needs a repaint.
    viewport()->update();
}

void TCategoryButtons::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}
