#pragma once
// Forms declared in one block. A FormBuilder makes a form's widgets in the
// order they are declared (the order the Tab key moves through them), names
// them (INI keys and tests find controls by their names) and puts each into
// the layout of the container it is declared in. Containers nest: a body
// declares what goes into one, and runs in place.
//
//   FormBuilder b(this, Lay::column());
//   b.group("gbZaklad", "Základní údaje", Lay::form(), [&] {
//       nazev = b.labelled("Název:", b.make<QLineEdit>("editNazev"));
//   });
//   b.nest(Lay::row(), [&] {
//       b.stretch();
//       ok = b.button("btnOK", "OK");
//   });
//
// A labelled field goes where its container's layout puts one: into a form
// layout as a row (the layout makes the label), into a grid as label and
// field in the next row, into a row or column as a label and then the field.

#include <QKeySequence>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QWidget;

// The layout of a container: a column, a row, a grid or a form (labels
// beside fields), with the style's margins and spacing unless given.
class Lay {
public:
    enum class Kind { Column, Row, Grid, Form };

    static Lay column() { return Lay(Kind::Column); }
    static Lay row() { return Lay(Kind::Row); }
    static Lay grid() { return Lay(Kind::Grid); }
    static Lay form() { return Lay(Kind::Form); }
    // The rows of fields of an edit form: labels at the right beside fields
    // that take the width.
    static Lay fields();

    Lay margins(int left, int top, int right, int bottom) const;
    Lay margins(int all) const { return margins(all, all, all, all); }
    Lay spacing(int pixels) const;
    // A column or row without margins and spacing.
    Lay tight() const { return margins(0).spacing(0); }

    Kind kind() const { return m_kind; }
    // The layout itself, with the options applied.
    QLayout *make(QWidget *host) const;

private:
    explicit Lay(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    bool m_margins = false;
    QMargins m_marginValues;
    int m_spacing = -1;
    bool m_form = false; // the edit forms' form layout
};

// Where a widget goes in its container: a stretch factor and alignment in a
// row or column; a cell (row -1: the next free row) in a grid.
struct Place {
    int stretch = 0;
    Qt::Alignment align = {};
    int row = -1;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

class FormBuilder {
public:
    using Body = std::function<void()>;

    // Lays out host, which has no layout yet.
    FormBuilder(QWidget *host, const Lay &lay);
    ~FormBuilder();
    FormBuilder(const FormBuilder &) = delete;
    FormBuilder &operator=(const FormBuilder &) = delete;

    // The widget new widgets are made in: the current container's.
    QWidget *host() const;
    // The current container's layout; null in a splitter, tabs, stack, tool
    // bar or menu.
    QLayout *layout() const;
    // The widget the builder started with, which owns the actions.
    QWidget *window() const { return m_window; }

    // A new widget W(args..., host()), named unless name is empty; placed
    // by add or labelled.
    template <class W, class... Args>
    W *make(const QString &name, Args &&...args)
    {
        auto *w = new W(std::forward<Args>(args)..., host());
        if (!name.isEmpty()) w->setObjectName(name);
        return w;
    }
    // A widget placed in the current container: in a form layout a row of
    // its own across both columns, in a splitter, tab widget or stack its
    // next part, in a tool bar its next item.
    template <class W>
    W *add(W *widget, const Place &at = {})
    {
        place(widget, at);
        return widget;
    }
    // A field with its caption (no caption: the field alone, in the field
    // column of a form layout).
    template <class W>
    W *labelled(const QString &caption, W *field, const Place &at = {})
    {
        placeLabelled(caption, field, at);
        return field;
    }
    // A row or column of widgets as the field of a caption.
    void labelled(const QString &caption, const Lay &lay, const Body &body);

    QLabel *label(const QString &text, const QString &name = {}, const Place &at = {});
    QPushButton *button(const QString &name, const QString &caption, const Place &at = {});
    // Space that takes what is left: in a grid, the next row's.
    void stretch(int factor = 1);

    // Containers, each filled by its body.
    QGroupBox *group(const QString &name, const QString &title, const Lay &lay, const Body &body,
                     const Place &at = {});
    QWidget *panel(const QString &name, const Lay &lay, const Body &body, const Place &at = {});
    // A layout without a widget of its own.
    void nest(const Lay &lay, const Body &body, const Place &at = {});
    QSplitter *splitter(const QString &name, Qt::Orientation orientation, const Body &body, const Place &at = {});
    // Tabs and a stack of pages: their bodies declare pages.
    QTabWidget *tabs(const QString &name, const Body &pages, const Place &at = {});
    QStackedWidget *stack(const QString &name, const Body &pages, const Place &at = {});
    // A page of the tabs (captioned) or of the stack being declared.
    QWidget *page(const QString &name, const QString &caption, const Lay &lay, const Body &body);

    // A tool bar and its items, and in it a button with a menu of items.
    QToolBar *toolBar(const QString &name, const Body &items, const Place &at = {});
    QMenu *menuButton(const QString &name, const QString &caption, const Body &items = {});
    // An action in the tool bar or menu being declared, or the window's own
    // elsewhere. Its keys work wherever the focus is in the window.
    // The handler takes the checked state or nothing.
    template <class F>
    QAction *action(const QString &name, const QString &text, F &&handler, const QList<QKeySequence> &keys = {})
    {
        return newAction(name, text, keys, [f = std::forward<F>(handler)](bool checked) mutable {
            if constexpr (std::is_invocable_v<F &, bool>)
                f(checked);
            else
                f();
        });
    }
    // A separator line in the tool bar or menu.
    void separator();

private:
    enum class Holder { Layout, Splitter, Tabs, Stack, ToolBar, Menu };
    struct Frame {
        QWidget *host;
        Holder holder;
        QObject *target; // the layout, splitter, tabs, stack, tool bar or menu
        Lay::Kind kind;
        int nextRow = 0;
    };

    void place(QWidget *widget, const Place &at);
    void placeLabelled(const QString &caption, QWidget *field, const Place &at);
    void placeLayout(QLayout *layout, const Place &at);
    void within(const Frame &frame, const Body &body);
    QAction *newAction(const QString &name, const QString &text, const QList<QKeySequence> &keys,
                       std::function<void(bool)> handler);
    Frame &top() { return m_frames.back(); }
    const Frame &top() const { return m_frames.back(); }

    QWidget *m_window;
    std::vector<Frame> m_frames;
};
