#pragma once
// The category-button chooser: a list of captions shown as a column of large
// buttons under category headings in the panel dialog; the number of the
// clicked button comes back. Entries beginning with "+" are headings. The
// chooser can be built from a menu and remembers, per dialog caption, the
// button chosen last (TStorageIndexMX) to preselect it next time.

#include "CategoryButtons.h"
#include "uClassMX.h"

#include <QList>

class QAction;

// One category of a button list: its heading and its buttons.
struct TCategoryEntry {
    QString Caption;
    QStringList Buttons;
    friend bool operator==(const TCategoryEntry &, const TCategoryEntry &) = default;
};
// The categories of a list of entries: the first one has an empty heading;
// an entry beginning with "+" names the current category when it is the
// first entry, and starts a new one after that (at most 255 characters of
// the heading are kept); any other entry is a button of the current category.
QList<TCategoryEntry> ButtonsToCategories(const StringArray &buttons);
// The captions (sub-menus and visible separators as "+" headings, a
// separator's heading being its status tip) and, per leaf, its tag, of the
// visible and enabled items in order; a separator adds nothing at the start
// or right after an empty heading.
void MenuToButtons(const QList<QAction *> &items, StringArray &captions, IntegerArray &tags);

class TButtonCategoryMX : public TButtonCategory {
public:
    using TButtonCategory::TButtonCategory;
};

// The button chosen last per dialog caption, for the running program.
// Captions compare trimmed and without regard to case.
class TStorageIndexMX {
public:
    static void Add(const QString &IndexName, int AIndex);
    // -1 when none is stored.
    static int GetIndex(const QString &IndexName);
};

class TCategoryButtonsMX : public TCategoryButtons {
public:
    explicit TCategoryButtonsMX(QWidget *parent = nullptr);

    // Shows the chooser. index is the button to preselect (with NastavitIndex
    // the one stored for the caption wins) and receives the chosen one.
    // True when a button was chosen.
    static bool InputBtn(int &index, const QString &Caption, const StringArray &Buttons,
                         const TCatButtonEvent &CatButtonEvent, bool NastavitIndex);
    // The same with ButtonClickedDefault as the click handler.
    static bool InputBtn(int &index, const QString &Caption, const StringArray &Buttons, bool NastavitIndex);
    // The chooser over the items of a menu bar or pop-up menu, or else of a
    // menu item; the tag of the chosen item, -1 when none was chosen.
    static int InputBtnFromMenu(const QWidget *Menu, const QAction *AMenuItem, const QString &Caption);

    // The height of all categories together.
    int BtnHeight() const;

    // The chooser's click handler: the chosen number is the button's position
    // among all buttons; the chooser's window closes.
    static void ButtonClickedDefault(TCategoryButtons &Sender, const TButtonItem &Button);
    // The number chosen in the open chooser, -1 while none; click handlers set it.
    static int ChosenIndex();
    static void SetChosenIndex(int index);

    bool FHotEnabled = false;
    // Categories may not be collapsed (until one is, by the program).
    bool FZakazatZabaleniCategory = true;

protected:
    std::unique_ptr<TButtonCategory> CreateCategory(int index) override;
    // A click on a heading does nothing while no category is collapsed.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos) override;
    // The button under the mouse when the window opens is not highlighted until the mouse moves.
    void DrawButton(const TButtonItem &button, QPainter &canvas, TButtonDrawState state, const QRect &rect) override;
};
