// Record list actions: the hint of an empty list, the mass edit of a field
// with a value list and the special-marking chooser.

#include "RecordListFixture.h"

#include "CategoryButtons.h"
#include "ChildControls.h"
#include "DBComboBox.h"
#include "FormUrSeznClass.h"
#include "uCategoryButtonsMX.h"
#include "uInputValueMX.h"

#include <QScopeGuard>

namespace {

using namespace reclist;

TEST_F(RecordListDb, AnEmptyEditableListPointsAtItsInsertButton)
{
    const QString hint = QStringLiteral("Zadejte nový záznam kliknutím na tlačítko Přidat nebo klávesou F3");
    // The first case meets all the conditions, and each of the others breaks one of them: the list
    // has rows, cannot be edited, or serves for picking documents in progress.
    const struct {
        const char *name;
        bool empty, readOnly;
        TRozpracMod mode;
        bool shown;
    } cases[] = {
        {"empty", true, false, rmNeresit, true},
        {"rows", false, false, rmNeresit, false},
        {"read-only", true, true, rmNeresit, false},
        {"picking documents in progress", true, false, rmAno, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        make([&c](TZakazkaSezn &l) {
            l.SetReadOnlySezn(c.readOnly);
            l.SetRozpracMod(c.mode);
            // The tests use positive ids, so this condition leaves the list without rows.
            if (c.empty) l.SetPovinneSQLWhere(QStringLiteral("Zakazka.Id < 0"));
        });
        list->OpenTable(list->PovinnaPodminka());
        // The hint is read after activation, which comes after opening because it depends on
        // whether any rows were loaded.
        list->FormActivate();
        EXPECT_EQ(list->LastHint(), c.shown ? hint : QString());
    }
}

TEST_F(RecordListDb, MassEditOfAValueListOffersItsValues)
{
    make();
    TFieldDefMX def = FindFieldDef(QStringLiteral("Mnozstvi"), list->FieldDefsMX());
    // Works on a copy of the definition and turns a numeric field into one with a value list.
    // Items holds the captions and KeyItems the stored values, paired by position, so "Velké"
    // stands for 50.
    def.FieldItem.TypFieldItem = tfiItem;
    def.Items = {QStringLiteral("Malé"), QStringLiteral("Velké")};
    def.KeyItems = {QStringLiteral("1"), QStringLiteral("50")};
    const struct {
        int index; // chosen entry
        Variant expected;
    } cases[] = {{2, Variant(50.0)}, {0, Variant::null()}};
    // The dialog puts an entry for the empty value in front, which shifts the captions by one.
    // Index 2 is therefore "Velké" and gives 50, and index 0 gives null.
    for (const auto &c : cases) {
        QStringList offered;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto *combo = FindChildControl<DBComboBox>(d, QStringLiteral("Mnozstvi"));
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
            combo->setCurrentIndex(c.index);
            static_cast<TfInputValueMX &>(d).btnOK()->click();
        }));
        Variant value;
        QString separator;
        // Both flags start as true, so the later check of extended proves that the call itself
        // cleared it.
        bool extended = true, atEnd = true;
        ASSERT_TRUE(list->InputHromadnaOpravaValue(def, value, separator, extended, atEnd));
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Prázdná hodnota"), QStringLiteral("Malé"), QStringLiteral("Velké")}));
        EXPECT_EQ(value.isNull(), c.expected.isNull());
        if (!c.expected.isNull()) {
            EXPECT_DOUBLE_EQ(value.toDouble(), c.expected.toDouble());
        }
        EXPECT_FALSE(extended);
    }
    // Cancelled: nothing to write.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfInputValueMX &>(d).btnClose()->click(); }));
    Variant value;
    QString separator;
    bool extended = false, atEnd = false;
    EXPECT_FALSE(list->InputHromadnaOpravaValue(def, value, separator, extended, atEnd));
}

// A list that offers two categories of special marking.
class TZakazkaSpecSezn : public TZakazkaSezn {
public:
    using TZakazkaSezn::TZakazkaSezn;
    void FillSpecSelect(TCategoryButtonsMX &buttons) override
    {
        // Both categories hold the same item captions, so the two indexes are needed to tell one
        // choice from another.
        for (const char *caption : {"Podle množství", "Podle data"}) {
            TButtonCategory *category = buttons.AddCategory(QString::fromUtf8(caption));
            category->AddItem(QStringLiteral("Malé"));
            category->AddItem(QStringLiteral("Velké"));
        }
    }
};

TEST_F(RecordListDb, SpecialMarkingRemembersTheLastChoice)
{
    make();
    try {
        list->SpecialSelect();
        ADD_FAILURE() << "a list without categories offered the chooser";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Funkce speciálního označování není dostupná  ") +
                                         list->objectName()))
            << e.message().toStdString();
    }

    TZakazkaSpecSezn *spec = CreateSeznForm<TZakazkaSpecSezn>();
    // The guard releases the list even when a failed ASSERT leaves the test early.
    const auto free = qScopeGuard([spec] { FreeSezn(spec); });
    QString title;
    dialogs->push(ScriptedAnswer::Do([&title](QDialog &d) {
        title = d.windowTitle();
        auto *buttons = FindChildControl<TCategoryButtonsMX>(d, QStringLiteral("SpecSelect"));
        ASSERT_NE(buttons, nullptr);
        // Picks the second item of the second category; both indexes count from 0, hence the two
        // values of 1 below. The click itself ends the dialog, so the script does not close it.
        buttons->ClickButton(*buttons->Category(1)->Item(1));
    }));
    spec->SpecialSelect();
    EXPECT_EQ(title, QStringLiteral("Označování"));
    EXPECT_EQ(spec->SpecSelectCtgIndex(), 1);
    EXPECT_EQ(spec->SpecSelectBtnIndex(), 1);

    // Next time the last choice is selected.
    const TButtonItem *selected = nullptr;
    dialogs->push(ScriptedAnswer::Do([&selected](QDialog &d) {
        auto *buttons = FindChildControl<TCategoryButtonsMX>(d, QStringLiteral("SpecSelect"));
        // Kept outside the script as well: if the dialog did not open or had nothing selected, the
        // pointer stays null and the check after the call fails.
        selected = buttons->SelectedItem();
        EXPECT_EQ(selected, buttons->Category(1)->Item(1));
        d.close();
    }));
    spec->SpecialSelect();
    EXPECT_NE(selected, nullptr);
    EXPECT_TRUE(dialogs->allAnswered());
}

} // namespace
