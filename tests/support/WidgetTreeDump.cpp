/*
 * Turns a widget tree into indented text, and the tab order into a list of names, so that windows
 * can be compared as strings. WidgetTreeText starts dump() at the root; dump() writes one line
 * from the class name, caption, actions and state, then calls itself for the child widgets.
 * TabOrderNames follows Qt's focus chain instead of the tree and shares only the class name
 * helper.
 */
#include "WidgetTreeDump.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The class the widget was made as, not the nearest one with a meta-object.
QString dynamicClassName(const QObject &o)
{
    const char *mangled = typeid(o).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it is released with free and not delete.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw name is used, so the line still tells the class.
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

QString oneLine(QString text)
{
    // A line break in a caption would split the single line a widget gets, so it is written as a
    // backslash and an n.
    return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// What the widget says to the user: its caption, title, text or tabs.
QString caption(const QWidget &w)
{
    // The first match wins: a window with a title is described by that title even if it is also a
    // label or a group box.
    if (w.isWindow() && !w.windowTitle().isEmpty()) return QStringLiteral("title=\"%1\"").arg(w.windowTitle());
    if (auto *label = qobject_cast<const QLabel *>(&w)) return QStringLiteral("text=\"%1\"").arg(oneLine(label->text()));
    if (auto *button = qobject_cast<const QAbstractButton *>(&w))
        return QStringLiteral("text=\"%1\"").arg(oneLine(button->text()));
    if (auto *group = qobject_cast<const QGroupBox *>(&w)) return QStringLiteral("title=\"%1\"").arg(group->title());
    if (auto *edit = qobject_cast<const QLineEdit *>(&w))
        return QStringLiteral("value=\"%1\" placeholder=\"%2\"").arg(edit->text(), edit->placeholderText());
    if (auto *combo = qobject_cast<const QComboBox *>(&w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return QStringLiteral("current=\"%1\" items=[%2]").arg(combo->currentText(), items.join(QLatin1Char('|')));
    }
    // The pages of a QTabWidget show up here too, because its inner tab bar is a child widget that
    // dump() reaches.
    if (auto *tabs = qobject_cast<const QTabBar *>(&w)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i) + (tabs->isTabVisible(i) ? QString() : QStringLiteral("(hidden)"));
        return QStringLiteral("tabs=[%1] current=%2").arg(texts.join(QLatin1Char('|'))).arg(tabs->currentIndex());
    }
    return {};
}

QString actions(const QWidget &w)
{
    QStringList out;
    for (const QAction *a : w.actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        QStringList keys;
        // Portable text spells the keys the same on every platform, so dumps stay comparable.
        for (const QKeySequence &k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
        // An action named copyAct with the text Copy and the key Ctrl+C gives
        // copyAct="Copy"{Ctrl+C}. All four parts go into one arg() call, so a %1 inside a text is
        // not taken for a placeholder.
        out << QStringLiteral("%1\"%2\"%3%4")
                   .arg(a->objectName().isEmpty() ? QString() : a->objectName() + QLatin1Char('='), a->text(),
                        keys.isEmpty() ? QString() : QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}'),
                        a->isVisible() ? QString() : QStringLiteral("(hidden)"));
    }
    return out.isEmpty() ? QString() : QStringLiteral(" actions=[%1]").arg(out.join(QLatin1Char(' ')));
}

void dump(const QWidget &w, const QWidget &root, int depth, bool geometry, QString &out)
{
    QString line = QString(depth * 2, QLatin1Char(' ')) + dynamicClassName(w);
    if (!w.objectName().isEmpty()) line += QStringLiteral(" #") + w.objectName();
    if (const QString c = caption(w); !c.isEmpty()) line += QLatin1Char(' ') + c;
    line += actions(w);
    // isVisibleTo() asks whether the widget would show if root were shown, so a window that was
    // never opened can be dumped; isVisible() would be false for all its widgets.
    if (!w.isVisibleTo(&root) && &w != &root) line += QStringLiteral(" hidden");
    if (!w.isEnabled()) line += QStringLiteral(" disabled");
    if (geometry) {
        // Positions add up through the parents: a button at 10,20 in a panel at 5,5 of the root is
        // written as @15,25. The root itself is put at 0,0, wherever it lies on the screen.
        const QPoint at = &w == &root ? QPoint() : w.mapTo(&root, QPoint());
        line += QStringLiteral(" @%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w.width()).arg(w.height());
    }
    out += line + QLatin1Char('\n');
    // children() also lists layouts, actions and other plain objects; the type check makes the
    // static_cast valid.
    for (const QObject *child : w.children())
        if (child->isWidgetType()) dump(static_cast<const QWidget &>(*child), root, depth + 1, geometry, out);
}

} // namespace

QString WidgetTreeText(const QWidget &root, bool geometry)
{
    QString out;
    dump(root, root, 0, geometry, out);
    return out;
}

QStringList TabOrderNames(const QWidget &root)
{
    QStringList names;
    const QWidget *w = &root;
    // The focus chain is a ring, so the walk ends when it is back at root. It starts there as
    // well, which is why the test comes after the step.
    do {
        w = w->nextInFocusChain();
        // The chain covers the whole window, so widgets outside root are dropped when root is only
        // a part of it. A widget with a focus proxy is left out because the proxy takes the focus
        // and has its own place in the chain.
        if (w != &root && root.isAncestorOf(w) && w->isVisibleTo(&root) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            names << (w->objectName().isEmpty() ? QLatin1Char('<') + dynamicClassName(*w) + QLatin1Char('>')
                                                : w->objectName());
    } while (w != &root);
    return names;
}
