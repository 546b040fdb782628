/*
 * Builds the widget tree of a window from nested calls. A stack of frames records where new items
 * go: the top frame holds the host widget, the kind of container and, for grids, the next free
 * row. Container methods place their widget or layout in the top frame, then have within push a
 * frame for it, run the body and pop, so the nesting of the bodies becomes the nesting of the
 * widgets. Actions belong to the window and are also added to the tool bar or menu on top.
 */
#include "FormBuilder.h"

#include "SignalGuard.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

// --- Lay ---------------------------------------------------------------------------

Lay Lay::fields()
{
    // m_form marks this variant: make then lets the fields grow and aligns the labels to the
    // right. A Kind::Form without it keeps the QFormLayout defaults.
    Lay lay(Kind::Form);
    lay.m_form = true;
    return lay;
}

Lay Lay::margins(int left, int top, int right, int bottom) const
{
    // Changes a copy, as spacing does, so calls can be chained and one Lay can serve several
    // hosts.
    Lay lay = *this;
    lay.m_margins = true;
    lay.m_marginValues = QMargins(left, top, right, bottom);
    return lay;
}

Lay Lay::spacing(int pixels) const
{
    Lay lay = *this;
    lay.m_spacing = pixels;
    return lay;
}

QLayout *Lay::make(QWidget *host) const
{
    // Given a host, the constructor installs the layout on that widget at once. Given nullptr, the
    // caller has to add it to another layout, as labelled and nest do.
    QLayout *layout = nullptr;
    switch (m_kind) {
    case Kind::Column: layout = new QVBoxLayout(host); break;
    case Kind::Row: layout = new QHBoxLayout(host); break;
    case Kind::Grid: layout = new QGridLayout(host); break;
    case Kind::Form: {
        auto *form = new QFormLayout(host);
        if (m_form) {
            form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
            form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        layout = form;
        break;
    }
    }
    if (m_margins) layout->setContentsMargins(m_marginValues);
    // A negative value keeps the layout's default spacing, while 0 is a real setting that closes
    // the gaps.
    if (m_spacing >= 0) layout->setSpacing(m_spacing);
    return layout;
}

// --- FormBuilder -------------------------------------------------------------------

FormBuilder::FormBuilder(QWidget *host, const Lay &lay) : m_window(host)
{
    // The bottom frame. The method within pops only the frame it pushed, so this one remains for
    // calls outside any body.
    m_frames.push_back({host, Holder::Layout, lay.make(host), lay.kind()});
}

FormBuilder::~FormBuilder() = default;

QWidget *FormBuilder::host() const
{
    return top().host;
}

QLayout *FormBuilder::layout() const
{
    // The cast checks nothing by itself: the holder must be tested first, because target may just
    // as well be a splitter, tabs or a menu.
    return top().holder == Holder::Layout ? static_cast<QLayout *>(top().target) : nullptr;
}

void FormBuilder::within(const Frame &frame, const Body &body)
{
    // What the body adds lands inside the new frame, and calls after the pop land beside it again.
    // An empty body leaves an empty container.
    m_frames.push_back(frame);
    if (body) body();
    m_frames.pop_back();
}

void FormBuilder::place(QWidget *widget, const Place &at)
{
    Frame &f = top();
    switch (f.holder) {
    case Holder::Layout:
        switch (f.kind) {
        case Lay::Kind::Column:
        case Lay::Kind::Row: static_cast<QBoxLayout *>(f.target)->addWidget(widget, at.stretch, at.align); return;
        case Lay::Kind::Grid: {
            // A negative row means the next free one, so a second widget for the same row must
            // name that row. With nextRow 2 and a rowSpan of 2 the widget takes rows 2 and 3 and
            // nextRow becomes 4; a later widget put into row 1 leaves it at 4, because of the max.
            const int row = at.row < 0 ? f.nextRow : at.row;
            static_cast<QGridLayout *>(f.target)->addWidget(widget, row, at.column, at.rowSpan, at.columnSpan, at.align);
            f.nextRow = std::max(f.nextRow, row + at.rowSpan);
            return;
        }
        case Lay::Kind::Form: static_cast<QFormLayout *>(f.target)->addRow(widget); return;
        }
        return;
    case Holder::Splitter: static_cast<QSplitter *>(f.target)->addWidget(widget); return;
    // A Place carries no caption here, so a widget put straight into tabs gets a blank tab; page
    // is the method that sets one.
    case Holder::Tabs: static_cast<QTabWidget *>(f.target)->addTab(widget, QString()); return;
    case Holder::Stack: static_cast<QStackedWidget *>(f.target)->addWidget(widget); return;
    case Holder::ToolBar: static_cast<QToolBar *>(f.target)->addWidget(widget); return;
    case Holder::Menu: break;
    }
    Q_ASSERT_X(false, "FormBuilder", "a widget cannot go into a menu");
}

void FormBuilder::placeLayout(QLayout *layout, const Place &at)
{
    Frame &f = top();
    Q_ASSERT_X(f.holder == Holder::Layout, "FormBuilder", "a layout goes only into a layout");
    switch (f.kind) {
    case Lay::Kind::Column:
    // QBoxLayout::addLayout takes no alignment, so at.align has no effect in a row or column.
    case Lay::Kind::Row: static_cast<QBoxLayout *>(f.target)->addLayout(layout, at.stretch); return;
    case Lay::Kind::Grid: {
        const int row = at.row < 0 ? f.nextRow : at.row;
        static_cast<QGridLayout *>(f.target)->addLayout(layout, row, at.column, at.rowSpan, at.columnSpan, at.align);
        f.nextRow = std::max(f.nextRow, row + at.rowSpan);
        return;
    }
    // Without a label the layout spans both columns of the form.
    case Lay::Kind::Form: static_cast<QFormLayout *>(f.target)->addRow(layout); return;
    }
}

void FormBuilder::placeLabelled(const QString &caption, QWidget *field, const Place &at)
{
    Frame &f = top();
    Q_ASSERT_X(f.holder == Holder::Layout, "FormBuilder", "a labelled field goes only into a layout");
    switch (f.kind) {
    case Lay::Kind::Form:
        // The form layout makes the label, the field its buddy.
        static_cast<QFormLayout *>(f.target)->addRow(caption, field);
        return;
    case Lay::Kind::Grid: {
        auto *grid = static_cast<QGridLayout *>(f.target);
        const int row = at.row < 0 ? f.nextRow : at.row;
        // Labels go to column 0 and fields to column 1, whatever at.column says. An empty caption
        // leaves column 0 free, so the field still lines up with those above it.
        if (!caption.isEmpty()) grid->addWidget(new QLabel(caption, f.host), row, 0);
        grid->addWidget(field, row, 1, at.rowSpan, at.columnSpan, at.align);
        f.nextRow = std::max(f.nextRow, row + at.rowSpan);
        return;
    }
    case Lay::Kind::Column:
    case Lay::Kind::Row: {
        auto *box = static_cast<QBoxLayout *>(f.target);
        if (!caption.isEmpty()) box->addWidget(new QLabel(caption, f.host));
        box->addWidget(field, at.stretch, at.align);
        return;
    }
    }
}

void FormBuilder::labelled(const QString &caption, const Lay &lay, const Body &body)
{
    Frame &f = top();
    Q_ASSERT_X(f.holder == Holder::Layout, "FormBuilder", "a labelled field goes only into a layout");
    // Made without a host and attached to the outer layout before the body runs, so that widgets
    // added by the body already find their parent widget through it.
    QLayout *layout = lay.make(nullptr);
    switch (f.kind) {
    case Lay::Kind::Form: static_cast<QFormLayout *>(f.target)->addRow(caption, layout); break;
    case Lay::Kind::Grid: {
        auto *grid = static_cast<QGridLayout *>(f.target);
        if (!caption.isEmpty()) grid->addWidget(new QLabel(caption, f.host), f.nextRow, 0);
        // The label above used the same nextRow, so the increment must come only with this second
        // call.
        grid->addLayout(layout, f.nextRow++, 1);
        break;
    }
    case Lay::Kind::Column:
    case Lay::Kind::Row: {
        auto *box = static_cast<QBoxLayout *>(f.target);
        if (!caption.isEmpty()) box->addWidget(new QLabel(caption, f.host));
        box->addLayout(layout);
        break;
    }
    }
    // A layout is no widget, so the host stays the enclosing one while the body runs.
    within({f.host, Holder::Layout, layout, lay.kind()}, body);
}

QLabel *FormBuilder::label(const QString &text, const QString &name, const Place &at)
{
    return add(make<QLabel>(name, text), at);
}

QPushButton *FormBuilder::button(const QString &name, const QString &caption, const Place &at)
{
    return add(make<QPushButton>(name, caption), at);
}

void FormBuilder::stretch(int factor)
{
    Frame &f = top();
    if (f.holder != Holder::Layout) return;
    // In a grid the factor goes to the row after the last used one, and nextRow does not advance:
    // a widget placed later without a row would land in the stretching row, so this call belongs
    // at the end. In a form it does nothing.
    if (f.kind == Lay::Kind::Column || f.kind == Lay::Kind::Row)
        static_cast<QBoxLayout *>(f.target)->addStretch(factor);
    else if (f.kind == Lay::Kind::Grid)
        static_cast<QGridLayout *>(f.target)->setRowStretch(f.nextRow, factor);
}

QGroupBox *FormBuilder::group(const QString &name, const QString &title, const Lay &lay, const Body &body,
                              const Place &at)
{
    auto *group = add(make<QGroupBox>(name, title), at);
    within({group, Holder::Layout, lay.make(group), lay.kind()}, body);
    return group;
}

QWidget *FormBuilder::panel(const QString &name, const Lay &lay, const Body &body, const Place &at)
{
    auto *panel = add(make<QWidget>(name), at);
    within({panel, Holder::Layout, lay.make(panel), lay.kind()}, body);
    return panel;
}

void FormBuilder::nest(const Lay &lay, const Body &body, const Place &at)
{
    QLayout *layout = lay.make(nullptr);
    placeLayout(layout, at);
    within({host(), Holder::Layout, layout, lay.kind()}, body);
}

QSplitter *FormBuilder::splitter(const QString &name, Qt::Orientation orientation, const Body &body, const Place &at)
{
    auto *splitter = add(make<QSplitter>(name, orientation), at);
    // The kind has a meaning only together with Holder::Layout; Column merely fills the field
    // here, as in the tabs, stack and menu frames.
    within({splitter, Holder::Splitter, splitter, Lay::Kind::Column}, body);
    return splitter;
}

QTabWidget *FormBuilder::tabs(const QString &name, const Body &pages, const Place &at)
{
    auto *tabs = add(make<QTabWidget>(name), at);
    within({tabs, Holder::Tabs, tabs, Lay::Kind::Column}, pages);
    return tabs;
}

QStackedWidget *FormBuilder::stack(const QString &name, const Body &pages, const Place &at)
{
    auto *stack = add(make<QStackedWidget>(name), at);
    within({stack, Holder::Stack, stack, Lay::Kind::Column}, pages);
    return stack;
}

QWidget *FormBuilder::page(const QString &name, const QString &caption, const Lay &lay, const Body &body)
{
    const Frame &f = top();
    // The page is added directly rather than by place, which has no caption to give. The else
    // branch below takes whatever is not tabs for a stack, so the holder has to be one of the two.
    Q_ASSERT_X(f.holder == Holder::Tabs || f.holder == Holder::Stack, "FormBuilder", "a page goes into tabs or a stack");
    auto *page = make<QWidget>(name);
    if (f.holder == Holder::Tabs)
        static_cast<QTabWidget *>(f.target)->addTab(page, caption);
    else
        static_cast<QStackedWidget *>(f.target)->addWidget(page);
    within({page, Holder::Layout, lay.make(page), lay.kind()}, body);
    return page;
}

QToolBar *FormBuilder::toolBar(const QString &name, const Body &items, const Place &at)
{
    auto *bar = add(make<QToolBar>(name), at);
    within({bar, Holder::ToolBar, bar, Lay::Kind::Row}, items);
    return bar;
}

QMenu *FormBuilder::menuButton(const QString &name, const QString &caption, const Body &items)
{
    Q_ASSERT_X(top().holder == Holder::ToolBar, "FormBuilder", "a menu button goes into a tool bar");
    auto *button = make<QToolButton>(name);
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership; having the button as parent is what deletes the menu along
    // with it.
    auto *menu = new QMenu(button);
    button->setMenu(menu);
    add(button);
    within({menu, Holder::Menu, menu, Lay::Kind::Column}, items);
    return menu;
}

QAction *FormBuilder::newAction(const QString &name, const QString &text, const QList<QKeySequence> &keys,
                                std::function<void(bool)> handler)
{
    // The window is the parent because a tool bar or menu does not own the actions added to it.
    auto *a = new QAction(text, m_window);
    if (!name.isEmpty()) a->setObjectName(name);
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(a, &QAction::triggered, m_window, Guarded(std::move(handler)));
    const Frame &f = top();
    if (f.holder == Holder::ToolBar)
        static_cast<QToolBar *>(f.target)->addAction(a);
    else if (f.holder == Holder::Menu)
        static_cast<QMenu *>(f.target)->addAction(a);
    // The window's own actions, and any with keys: the keys work wherever
    // the focus is in the window, also while a menu is closed.
    if (!keys.isEmpty() || (f.holder != Holder::ToolBar && f.holder != Holder::Menu)) m_window->addAction(a);
    return a;
}

void FormBuilder::separator()
{
    // In a layout, splitter, tabs or stack the call does nothing.
    const Frame &f = top();
    if (f.holder == Holder::ToolBar)
        static_cast<QToolBar *>(f.target)->addSeparator();
    else if (f.holder == Holder::Menu)
        static_cast<QMenu *>(f.target)->addSeparator();
}
