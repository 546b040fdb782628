// The record list's special-marking chooser: categories of marking commands
// that a descendant list offers.
#include "uFormUrSezn.h"

#include "AppUtilsMX.h"
#include "SysUtilsMX.h"
#include "uCategoryButtonsMX.h"
#include "uInputPanelMX.h"

#include <QAction>
#include <QScopeGuard>
#include <QVBoxLayout>

// Adds no category, and SpecialSelect() asserts that there is at least one, so a list that offers
// the chooser has to fill it.
void TfFormUrSezn::FillSpecSelect(TCategoryButtonsMX &buttons)
{
    (void)buttons;
}

// Keeps the two indexes so that the next SpecialSelect() can preselect the same button, then
// closes the window holding the buttons. The test against this keeps the list open when the
// buttons sit in the list's own window.
void TfFormUrSezn::SpecSelectClick(TCategoryButtons &sender, const TButtonItem &item)
{
    FSpecSelectBtnIndex = item.Index();
    FSpecSelectCtgIndex = item.Category().Index();
    if (QWidget *w = sender.window(); w && w != this) w->close();
}

void TfFormUrSezn::SpecialSelect()
{
    auto buttons = std::make_unique<TCategoryButtonsMX>();
    buttons->setObjectName(QStringLiteral("SpecSelect"));
    buttons->SetButtonOptions((TCategoryButtons::DefaultButtonOptions() & ~TCatButtonOptions(boVerticalCategoryCaptions)) |
                              boFullSize | boBoldCaptions);
    FillSpecSelect(*buttons);
    MX_ASSERT_MSG(buttons->CategoryCount() > 0,
                  QStringLiteral("Funkce speciálního označování není dostupná") + QStringLiteral("  ") + objectName());
    buttons->OnButtonClicked = [this](TCategoryButtons &sender, const TButtonItem &item) {
        SpecSelectClick(sender, item);
    };
    // The last choice: its category open, its button selected.
    if (FSpecSelectCtgIndex >= 0 && FSpecSelectCtgIndex < buttons->CategoryCount()) {
        // The categories are built anew on each call and may be fewer than last time, so both
        // saved indexes are checked against the present counts.
        TButtonCategory *category = buttons->Category(FSpecSelectCtgIndex);
        category->SetCollapsed(false);
        if (FSpecSelectBtnIndex >= 0 && FSpecSelectBtnIndex < category->Count())
            buttons->SetSelectedItem(category->Item(FSpecSelectBtnIndex));
    }

    TfInputPanelMX form(this);
    form.SetKeyPreview(true);
    form.PanelBtn->hide();
    form.setWindowTitle(QStringLiteral("Označování"));
    buttons->setParent(form.Content());
    // The buttons belong to the unique_ptr, but as a child widget they would also be deleted by
    // the form. Being declared after the form, the guard runs before the form's destructor and
    // takes them out.
    const auto release = qScopeGuard([&buttons] { buttons->setParent(nullptr); });
    auto *fill = new QVBoxLayout(form.Content());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(buttons.get());
    form.setFixedSize(ScaleByDPI(350), ScaleByDPI(425));
    buttons->setFocus(Qt::OtherFocusReason);
    form.ShowModal();
}
