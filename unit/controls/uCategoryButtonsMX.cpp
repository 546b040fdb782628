/*
 * Turns a flat list of captions, or a menu, into a modal column of buttons under headings and
 * returns the number of the button clicked. InputBtn clears a chosen number shared by the whole
 * program, builds and shows the dialog, and reads the number back once ShowModal returns; in
 * between, the click handler writes it and closes the window. That number counts buttons across
 * categories and leaves headings out, which is why MenuToButtons can keep its tags in an array
 * indexed by it. The last choices live in a second program-wide store, searched by dialog caption.
 */
#include "uCategoryButtonsMX.h"

#include "AppUtilsMX.h"
#include "Colors.h"
#include "StrUtilsMX.h"
#include "uInputPanelMX.h"

#include <QAction>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
// The click handler and InputBtn meet only through this number; -1 stands for no choice.
int &chosen()
{
    static int index = -1;
    return index;
}

// names[i] and numbers[i] belong together, so both arrays must grow in the same step.
struct Storage {
    StringArray names;
    IntegerArray numbers;
};

Storage &storage()
{
    static Storage s;
    return s;
}

const QString heading = QStringLiteral("+");
} // namespace

QList<TCategoryEntry> ButtonsToCategories(const StringArray &buttons)
{
    // Starting with one unnamed category keeps out.last() valid when the first entry is a plain
    // button; an empty list returns just this one.
    QList<TCategoryEntry> out{TCategoryEntry()};
    for (int j = 0; j < buttons.size(); ++j) {
        const QString &entry = buttons[j];
        if (!entry.startsWith(heading)) {
            out.last().Buttons << entry;
            continue;
        }
        // A heading in first place names the category already there: "+A", "x", "+B", "y" gives A
        // with x and B with y, without an empty category in front.
        if (j > 0) out << TCategoryEntry();
        out.last().Caption = entry.mid(1, 255);
    }
    return out;
}

void MenuToButtons(const QList<QAction *> &items, StringArray &captions, IntegerArray &tags)
{
    for (QAction *item : items) {
        if (item->isSeparator()) {
            // The comparison is with a bare "+", so a separator right after a named heading still
            // adds its own.
            if (item->isVisible() && !captions.isEmpty() && captions.last() != heading)
                captions << heading + item->statusTip();
            continue;
        }
        if (!item->isVisible() || !item->isEnabled()) continue;
        const QList<QAction *> subItems = MenuSubItems(item);
        if (!subItems.isEmpty()) {
            captions << heading + item->text();
            // Sub-menus append to the same two arrays, which flattens any depth of nesting into
            // one row of headings and buttons.
            MenuToButtons(subItems, captions, tags);
        } else {
            captions << item->text();
            // Only leaves add a tag, since headings take no button number.
            tags << MenuItemTag(item);
        }
    }
}

// --- TStorageIndexMX -------------------------------------------------------------

void TStorageIndexMX::Add(const QString &IndexName, int AIndex)
{
    Storage &s = storage();
    const int i = StrArrayIndexOf(s.names, IndexName);
    if (i >= 0) {
        s.numbers[i] = AIndex;
        return;
    }
    s.names << IndexName;
    s.numbers << AIndex;
}

int TStorageIndexMX::GetIndex(const QString &IndexName)
{
    const Storage &s = storage();
    const int i = StrArrayIndexOf(s.names, IndexName);
    return i >= 0 ? s.numbers[i] : -1;
}

// --- TCategoryButtonsMX ----------------------------------------------------------

TCategoryButtonsMX::TCategoryButtonsMX(QWidget *parent) : TCategoryButtons(parent)
{
    GradientDirection = Qt::Vertical;
    RegularButtonColor = palette().color(QPalette::Button);
    SelectedButtonColor = HotButtonColor;
}

std::unique_ptr<TButtonCategory> TCategoryButtonsMX::CreateCategory(int index)
{
    return std::make_unique<TButtonCategoryMX>(*this, index);
}

int TCategoryButtonsMX::ChosenIndex()
{
    return chosen();
}

void TCategoryButtonsMX::SetChosenIndex(int index)
{
    chosen() = index;
}

int TCategoryButtonsMX::BtnHeight() const
{
    int h = 0;
    for (int i = 0; i < CategoryCount(); ++i) h += CategoryBounds(*Category(i)).height();
    return h;
}

void TCategoryButtonsMX::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos)
{
    const bool overButton = GetButtonAt(pos) != nullptr;
    // The first collapsed category found lifts the lock, and nothing in this class sets it again.
    if (FZakazatZabaleniCategory)
        for (int i = 0; i < CategoryCount(); ++i)
            if (Category(i)->Collapsed()) {
                FZakazatZabaleniCategory = false;
                break;
            }
    // While the lock holds, only a release over a button reaches the base class; one on a heading
    // or an empty spot ends here.
    if (overButton || !FZakazatZabaleniCategory) TCategoryButtons::MouseUp(button, shift, pos);
}

void TCategoryButtonsMX::DrawButton(const TButtonItem &button, QPainter &canvas, TButtonDrawState state,
                                    const QRect &rect)
{
    // Only the first hot drawing is toned down: it sets FHotEnabled, so later ones pass unchanged.
    if (state.testFlag(bdsHot) && !FHotEnabled) {
        FHotEnabled = true;
        state &= ~TButtonDrawState(bdsHot);
    }
    TCategoryButtons::DrawButton(button, canvas, state, rect);
}

void TCategoryButtonsMX::ButtonClickedDefault(TCategoryButtons &Sender, const TButtonItem &Button)
{
    // With 3 buttons in the first category, the button with Index() 1 in the second gets number 3
    // + 1 = 4.
    int before = 0;
    for (int i = 0; i < Sender.CategoryCount() && Sender.Category(i) != &Button.Category(); ++i)
        before += Sender.Category(i)->Count();
    SetChosenIndex(before + Button.Index());
    if (QWidget *form = Sender.window(); form && form != &Sender) form->close();
}

bool TCategoryButtonsMX::InputBtn(int &index, const QString &Caption, const StringArray &Buttons,
                                  const TCatButtonEvent &CatButtonEvent, bool NastavitIndex)
{
    // Without this reset, a window closed without a click would return the choice of an earlier
    // chooser.
    SetChosenIndex(-1);
    // The caller's index is overwritten here, even if the dialog is then dismissed.
    if (NastavitIndex && TStorageIndexMX::GetIndex(Caption) >= 0) index = TStorageIndexMX::GetIndex(Caption);

    auto buttons = std::make_unique<TCategoryButtonsMX>();
    buttons->setObjectName(QStringLiteral("CategoryButtons"));
    buttons->SetButtonOptions((DefaultButtonOptions() & ~TCatButtonOptions(boVerticalCategoryCaptions)) |
                              boFullSize | boBoldCaptions);
    int width = ScaleByDPI(350);
    int height = ScaleByDPI(70);
    TButtonItem *preselected = nullptr;
    QStringList captions;
    int i = 0;
    const QList<TCategoryEntry> categories = ButtonsToCategories(Buttons);
    for (const TCategoryEntry &entry : categories) {
        TButtonCategory *category = buttons->AddCategory(entry.Caption);
        category->Color = TColorToQColor(clWhite);
        if (category->Index() > 0) height += ScaleByDPI(20);
        for (const QString &caption : entry.Buttons) {
            TButtonItem *item = category->AddItem(caption);
            height += buttons->ButtonHeight();
            // i runs on across categories, the same count ButtonClickedDefault uses; an index
            // outside the list preselects nothing.
            if (i == index) preselected = item;
            captions << caption;
            ++i;
        }
    }
    buttons->OnButtonClicked = CatButtonEvent;

    TfInputPanelMX form;
    form.SetKeyPreview(true);
    form.PanelBtn->hide();
    form.setWindowTitle(Caption);
    buttons->setParent(form.Content());
    // The buttons have two owners, the unique_ptr and their parent widget. The guard is declared
    // after the form, so it runs before the form is destroyed and detaches them; otherwise the
    // form would delete them first and the unique_ptr a second time.
    const auto release = qScopeGuard([&] { buttons->setParent(nullptr); });
    auto *fill = new QVBoxLayout(form.Content());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(buttons.get());
    form.setFixedSize(width, height);
    if (preselected) buttons->SetSelectedItem(preselected);
    buttons->setFocus(Qt::OtherFocusReason);
    form.ShowModal({QStringLiteral("InputBtn"), Caption, QString(), captions, 0});

    // A custom click handler has to call SetChosenIndex, or the result is False and nothing is
    // remembered.
    const int chosenNumber = ChosenIndex();
    if (chosenNumber < 0) return false;
    index = chosenNumber;
    if (NastavitIndex) TStorageIndexMX::Add(Caption, chosenNumber);
    return true;
}

bool TCategoryButtonsMX::InputBtn(int &index, const QString &Caption, const StringArray &Buttons, bool NastavitIndex)
{
    return InputBtn(index, Caption, Buttons, &TCategoryButtonsMX::ButtonClickedDefault, NastavitIndex);
}

int TCategoryButtonsMX::InputBtnFromMenu(const QWidget *Menu, const QAction *AMenuItem, const QString &Caption)
{
    StringArray captions;
    IntegerArray tags;
    MenuToButtons(Menu ? Menu->actions() : MenuSubItems(AMenuItem), captions, tags);
    int index = 0;
    if (!InputBtn(index, Caption, captions, true)) return -1;
    // The chosen number indexes tags directly, because both count leaves in the same order.
    return index >= 0 && index < tags.size() ? tags[index] : -1;
}
