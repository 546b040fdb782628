/*
 * Compares the pixels a text needs with the pixels its widget or table column really has, and
 * words any shortfall as a googletest result. TextShownWhole first asks InsideWindow whether the
 * widget lies within its ancestors, then textProblem, which picks the measure by widget class.
 * CaptionsShownWhole repeats this for the labels and buttons below a root, while ColumnShownWhole
 * measures the model's data on its own. The figures come from current geometry, so a window has to
 * be shown and laid out before it is checked.
 */
#include "ShownWhole.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

// How a widget is named in a failure: its class, name and text.
std::string describe(const QWidget &w, const QString &text = QString())
{
    std::string out = w.metaObject()->className();
    if (!w.objectName().isEmpty()) out += " " + w.objectName().toStdString();
    if (!text.isEmpty()) out += " \"" + text.toStdString() + '"';
    return out;
}

// The text as drawn: "&" marks the next letter, "&&" stands for "&".
QString withoutMnemonic(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the character after it: "&File" gives "File", "A && B" gives
        // "A & B". An "&" at the very end has nothing to mark and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The width of the widest line in the widget's own font, as line breaks start a new line and do
// not add to the width.
int advance(const QWidget &w, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) width = std::max(width, w.fontMetrics().horizontalAdvance(line));
    return width;
}

// Room for the text of a push button: the style's contents less its icon and menu arrow.
int pushButtonRoom(const QPushButton &b)
{
    // The style works out the contents from this option, so the flat and menu features must be set
    // before it is asked.
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (b.isFlat()) opt.features |= QStyleOptionButton::Flat;
    if (b.menu()) opt.features |= QStyleOptionButton::HasMenu;
    int room = b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b).width();
    // The icon takes its width and a gap of 4 pixels from the room.
    if (!b.icon().isNull()) room -= b.iconSize().width() + 4;
    if (b.menu()) room -= b.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, &b);
    return room;
}

// The width a tool button's label takes: its text, the icon beside it, the frame.
int toolButtonNeed(const QToolButton &t, const QString &text)
{
    // Gives the width needed, not the room left, so the caller compares it with the button's full
    // width. With a text of 40, an icon of 16 and a frame of 1, an icon beside the text needs 40 +
    // 20 + 2 = 62 pixels, one under it 40 + 2 = 42.
    QStyleOptionToolButton opt;
    opt.initFrom(&t);
    const int frame = t.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &t);
    const int icon = t.icon().isNull() ? 0 : t.icon().actualSize(t.iconSize()).width();
    int label = advance(t, text);
    if (icon > 0 && t.toolButtonStyle() == Qt::ToolButtonTextBesideIcon) label += icon + 4;
    if (icon > 0 && t.toolButtonStyle() == Qt::ToolButtonTextUnderIcon) label = std::max(label, icon);
    return label + 2 * frame;
}

// Room for the text of a line edit: its contents less its text margins (which
// keep what the edit shows beside its text clear) and inner margins and the
// buttons of its actions.
int lineEditRoom(const QLineEdit &e)
{
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.rect = e.contentsRect();
    opt.lineWidth = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    QRect room = e.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &e);
    for (const QToolButton *child : e.findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&e)) continue;
        // A button right of the middle pulls in the right edge, any other the left edge. QRect's
        // right edge is the last pixel inside, hence the 1: a button starting at 80 leaves room up
        // to 79.
        if (child->geometry().center().x() > room.center().x())
            room.setRight(std::min(room.right(), child->x() - 1));
        else
            room.setLeft(std::max(room.left(), child->geometry().right() + 1));
    }
    const QMargins margins = e.textMargins();
    const int innerMargin = 2; // QLineEdit keeps two pixels either side of its text
    return room.width() - margins.left() - margins.right() - 2 * innerMargin;
}

// The style's edit field leaves out the arrow and the frame; whether the box is editable or framed
// can change that field, so both are passed on.
int comboBoxRoom(const QComboBox &c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(&c);
    opt.editable = c.isEditable();
    opt.frame = c.hasFrame();
    opt.currentText = c.currentText();
    return c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c).width();
}

// Empty when the text stands whole, else what is wrong.
std::string textProblem(const QWidget &w)
{
    const auto tooNarrow = [&](const QString &text, int need, int room) {
        return describe(w, text) + " needs " + std::to_string(need) + " px, has " + std::to_string(room);
    };
    if (const auto *l = qobject_cast<const QLabel *>(&w)) {
        // A label that shows a picture has no text and passes here.
        if (l->text().isEmpty()) return {};
        // A wrapped label adapts to its width by adding lines, so only its height can fall short.
        // Without wrapping the size hint tells both measures.
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height()) return describe(w, l->text()) + " needs " + std::to_string(need) + " px of height, has " + std::to_string(l->height());
            return {};
        }
        const QSize need = l->sizeHint();
        if (need.width() > l->width()) return tooNarrow(l->text(), need.width(), l->width());
        if (need.height() > l->height()) return describe(w, l->text()) + " is cut at the bottom";
        return {};
    }
    if (const auto *b = qobject_cast<const QPushButton *>(&w)) {
        const QString text = withoutMnemonic(b->text());
        if (text.isEmpty()) return {};
        const int need = advance(w, text), room = pushButtonRoom(*b);
        if (need > room) return tooNarrow(text, need, room);
        if (b->fontMetrics().height() > b->height()) return describe(w, text) + " is lower than its text";
        return {};
    }
    if (const auto *t = qobject_cast<const QToolButton *>(&w)) {
        const QString text = withoutMnemonic(t->text());
        // An icon-only button may still carry a text, but does not draw it.
        if (text.isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
        const int need = toolButtonNeed(*t, text);
        if (need > t->width()) return tooNarrow(text, need, t->width());
        return {};
    }
    // The size hint already counts the indicator and its spacing, so it is compared with the whole
    // width.
    if (qobject_cast<const QCheckBox *>(&w) || qobject_cast<const QRadioButton *>(&w)) {
        const auto *b = static_cast<const QAbstractButton *>(&w);
        if (b->text().isEmpty()) return {};
        const QSize need = b->sizeHint();
        if (need.width() > b->width()) return tooNarrow(b->text(), need.width(), b->width());
        if (b->fontMetrics().height() > b->height()) return describe(w, b->text()) + " is lower than its text";
        return {};
    }
    if (const auto *s = qobject_cast<const QAbstractSpinBox *>(&w)) {
        // The spin box is judged by its inner line edit, and a failure names that edit, not the
        // spin box.
        const auto *edit = s->findChild<const QLineEdit *>();
        return edit ? textProblem(*edit) : std::string();
    }
    if (const auto *e = qobject_cast<const QLineEdit *>(&w)) {
        // The text as displayed, so a password field is measured by its mask characters. A
        // placeholder is not measured.
        const QString text = e->displayText();
        if (text.isEmpty()) return {};
        const int need = advance(w, text), room = lineEditRoom(*e);
        return need > room ? tooNarrow(text, need, room) : std::string();
    }
    if (const auto *c = qobject_cast<const QComboBox *>(&w)) {
        // Only the current entry is measured; longer entries in the list do not count.
        const QString text = c->currentText();
        if (text.isEmpty()) return {};
        const int need = advance(w, text), room = comboBoxRoom(*c);
        return need > room ? tooNarrow(text, need, room) : std::string();
    }
    // A widget of any other class has no text measure and counts as whole.
    return {};
}

} // namespace

::testing::AssertionResult InsideWindow(const QWidget &widget)
{
    const QWidget *window = widget.window();
    if (!widget.isVisibleTo(window)) return ::testing::AssertionFailure() << describe(widget) << " is hidden";
    // The test above only tells whether the widget would show along with its window. A window
    // never shown may not have laid out its children, so their positions would mean little.
    if (window != &widget && !window->isVisible())
        return ::testing::AssertionFailure() << describe(widget) << ": its window is not shown";
    // Every ancestor on the way up clips its children, so fitting the window alone is not enough:
    // a label scrolled out of a scroll area's viewport fails at the viewport. A child at x 90 and
    // 20 wide runs out of a parent 100 wide.
    for (const QWidget *p = widget.parentWidget(); p; p = p->parentWidget()) {
        const QRect r(widget.mapTo(p, QPoint(0, 0)), widget.size());
        if (!p->rect().contains(r))
            return ::testing::AssertionFailure()
                   << describe(widget) << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                   << " runs out of " << describe(*p) << " (" << p->width() << "x" << p->height() << ")";
        if (p == window) break;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TextShownWhole(const QWidget &widget)
{
    if (auto inside = InsideWindow(widget); !inside) return inside;
    if (const std::string problem = textProblem(widget); !problem.empty())
        return ::testing::AssertionFailure() << problem;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CaptionsShownWhole(const QWidget &root)
{
    std::string problems;
    int checked = 0;
    for (const QWidget *w : root.findChildren<QWidget *>()) {
        // Dialogs and popups can be children of the root yet are windows of their own; they are
        // left out, as is whatever is hidden below the root, such as the pages of other tabs.
        if (w->window() != root.window() || !w->isVisibleTo(&root)) continue;
        if (!qobject_cast<const QLabel *>(w) && !qobject_cast<const QAbstractButton *>(w)) continue;
        bool inView = false;
        // Buttons and labels inside an item view belong to the view, not to the form's captions.
        // The walk stops before the root, so a root that is itself a view still has its children
        // checked.
        for (const QWidget *p = w->parentWidget(); p && p != &root; p = p->parentWidget())
            inView = inView || qobject_cast<const QAbstractItemView *>(p);
        if (inView) continue;
        ++checked;
        // Problems are gathered instead of stopping at the first, so one run names every cut
        // caption.
        if (auto shown = TextShownWhole(*w); !shown) problems += std::string(problems.empty() ? "" : "; ") + shown.message();
    }
    if (!problems.empty()) return ::testing::AssertionFailure() << problems;
    // Finding nothing to check is a failure, or a wrong or empty root would pass unnoticed.
    if (checked == 0) return ::testing::AssertionFailure() << describe(root) << " shows no caption";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ColumnShownWhole(const QTableView &view, int column)
{
    const QAbstractItemModel *model = view.model();
    if (!model || column < 0 || column >= model->columnCount())
        return ::testing::AssertionFailure() << describe(view) << " has no column " << column;
    if (view.isColumnHidden(column)) return ::testing::AssertionFailure() << describe(view) << ": column " << column << " is hidden";
    const QHeaderView *header = view.horizontalHeader();
    const int width = header->sectionSize(column);
    std::string problems;
    if (header->isVisible()) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        int need = advance(*header, title) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // The sort arrow takes room only in the column that is sorted at the moment, so the same
        // title can fit before sorting and fail after it.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
            need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        if (need > width)
            problems += "title \"" + title.toStdString() + "\" needs " + std::to_string(need) + " px";
    }
    // Item text is inset on both sides by the focus frame margin and one pixel. With a frame
    // margin of 2 that makes 6, so a text of 60 pixels needs a column of 66.
    const int margin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        const QString text = model->data(index, Qt::DisplayRole).toString();
        // A row may bring its own font, such as bold, which is wider than the view's.
        const QVariant font = model->data(index, Qt::FontRole);
        const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view.font());
        int need = 0, height = 0;
        if (view.wordWrap()) {
            // Wrapped at blanks; a word wider than the column is still cut.
            const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width - margin), 1 << 20), Qt::TextWordWrap, text);
            // The text was laid out in the column's width less the margin, at least 1 pixel, with
            // practically unlimited height. The result is wider than that only when a single word
            // does not fit.
            need = r.width() + margin;
            height = r.height();
        } else {
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (const QString &line : lines) need = std::max(need, fm.horizontalAdvance(line) + margin);
            // An empty text still splits into one line, so its row must be at least one line high.
            height = int(lines.size()) * fm.lineSpacing();
        }
        if (need > width)
            problems += std::string(problems.empty() ? "" : "; ") + "row " + std::to_string(row) + " \"" +
                        text.toStdString() + "\" needs " + std::to_string(need) + " px";
        if (height > view.rowHeight(row))
            problems += std::string(problems.empty() ? "" : "; ") + "row " + std::to_string(row) + " needs " +
                        std::to_string(height) + " px of height, has " + std::to_string(view.rowHeight(row));
    }
    if (!problems.empty())
        return ::testing::AssertionFailure() << describe(view) << " column " << column << " (" << width
                                             << " px): " << problems;
    return ::testing::AssertionSuccess();
}
