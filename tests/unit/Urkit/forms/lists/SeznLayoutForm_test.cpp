/*
 * Checks what a list restores when it is made and stores when it is freed, using sections of an
 * ini file in the fixture's directory, and how its columns follow the field definitions. A typical
 * test writes the ini file, calls make with a setup function, inspects the grid, then frees the
 * list and reads the file again. The held modifier keys and the form services are shared state
 * that influences make, so they have to be set before it and put back afterwards. The last tests
 * cover the admin listings and the filling in of records read into memory.
 */
#include "SeznFixture.h"

#include "IniFile.h"
#include "UrFormsServices.h"

namespace {

using SeznLayoutForm = SeznTest;

// Walks the columns in grid order and skips the hidden ones, so a comparison checks both
// visibility and position.
QStringList visibleColumns(TTestSezn &l)
{
    QStringList out;
    for (int i = 0; i < l.DBGridEh1->ColumnCount(); ++i)
        if (l.DBGridEh1->Column(i)->Visible()) out << l.DBGridEh1->Column(i)->FieldName();
    return out;
}

// Passed to make as its setup step, because the tests look at the restored columns as soon as make
// returns.
const auto withEditor = [](TTestSezn &l) { l.SetFieldEditorEnabled(true); };

TEST_F(SeznLayoutForm, StoredColumnsBySection)
{
    const QString ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    // The section name is the list's prefix, then the grid's name and a suffix; the value is the
    // visible fields separated by semicolons. Two of the five columns are named here, so the other
    // three must come up hidden.
    IniFile(ini).WriteString(QStringLiteral("fTestSezn_DBGridEh1_Pvr_0"), QStringLiteral("ColVisible"),
                             QStringLiteral("Nazev;Castka"));
    const QStringList all{"Nazev", "Castka", "Pocet", "Sazba", "Datum"};

    make(false, QStringLiteral("fTestSezn"), withEditor);
    EXPECT_EQ(visibleColumns(*list), (QStringList{"Nazev", "Castka"})) << "a window of its own";
    {
        // The same list on a page of the main window has a section of its own.
        TUrFormsServices s;
        // Puts the list on a page of the main window for as long as scope lives. The section
        // written above then no longer applies and all five columns show.
        s.IsOnMainPage = [](const QWidget *) { return true; };
        const ScopedServices<TUrFormsServices> scope(std::move(s));
        make(false, QStringLiteral("fTestSezn"), withEditor);
        EXPECT_EQ(visibleColumns(*list), all);
        // Freed inside the block, while the service still reports a page, so what the list stores
        // on its way out does not touch the window's section that the next steps read.
        FreeSezn(list);
        list = nullptr;
    }
    // Must be set before make, which is where the stored columns would be applied, and reset below
    // so that the next list reads them again.
    modifiers = Qt::ShiftModifier;
    make(false, QStringLiteral("fTestSezn"), withEditor);
    EXPECT_EQ(visibleColumns(*list), all) << "Shift ignores the stored columns";
    modifiers = {};

    // What the user shows and hides is stored when the list goes.
    make(false, QStringLiteral("fTestSezn"), withEditor);
    // Changes two separate things, visibility and width, so that the next make can show that both
    // survive. Nothing is read back from the file until FreeSezn has run.
    list->DBGridEh1->Column(list->DBGridEh1->FindColumn("Pocet"))->SetVisible(true);
    list->DBGridEh1->Column(list->DBGridEh1->FindColumn("Castka"))->SetWidth(150);
    FreeSezn(list);
    list = nullptr;
    EXPECT_EQ(IniFile(ini).ReadString(QStringLiteral("fTestSezn_DBGridEh1_Pvr_0"), QStringLiteral("ColVisible"), {}),
              QStringLiteral("Nazev;Castka;Pocet"));
    make(false, QStringLiteral("fTestSezn"), withEditor);
    EXPECT_EQ(visibleColumns(*list), (QStringList{"Nazev", "Castka", "Pocet"}));
    EXPECT_EQ(list->DBGridEh1->Column(list->DBGridEh1->FindColumn("Castka"))->Width(), 150);
    modifiers = Qt::ShiftModifier;
    make(false, QStringLiteral("fTestSezn"), withEditor);
    // The width of 150 is in the file by now, so any other width means that it was not applied.
    EXPECT_NE(list->DBGridEh1->Column(list->DBGridEh1->FindColumn("Castka"))->Width(), 150)
        << "Shift ignores the stored widths";
}

TEST_F(SeznLayoutForm, ListWithoutPrefixNeverStoresColumns)
{
    const QString ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    // With an empty prefix the section name would begin with the underscore. The value planted
    // here serves twice: if it were read, just Nazev would show, and if it were overwritten, the
    // check after the list is freed would see another text.
    IniFile(ini).WriteString(QStringLiteral("_DBGridEh1_Pvr_0"), QStringLiteral("ColVisible"), QStringLiteral("Nazev"));
    make(false, QString(), [](TTestSezn &l) {
        l.SetFieldEditorEnabled(true);
        l.SetRestoreFormSizeMX(true);
    });
    EXPECT_EQ(visibleColumns(*list), (QStringList{"Nazev", "Castka", "Pocet", "Sazba", "Datum"}));
    // Gives the list something to store: a column layout that must not reach the file and a size
    // that must.
    list->DBGridEh1->Column(list->DBGridEh1->FindColumn("Pocet"))->SetVisible(false);
    list->resize(555, 333);
    FreeSezn(list);
    list = nullptr;
    IniFile file(ini);
    EXPECT_EQ(file.ReadString(QStringLiteral("_DBGridEh1_Pvr_0"), QStringLiteral("ColVisible"), {}), QStringLiteral("Nazev"));
    // The size is kept even without a prefix, in a section that starts with the underscore, so
    // only the columns depend on having one.
    EXPECT_EQ(file.ReadInteger(QStringLiteral("_FormSize_Pvr_0"), QStringLiteral("Width"), 0), 555);
    EXPECT_EQ(file.ReadInteger(QStringLiteral("_FormSize_Pvr_0"), QStringLiteral("Height"), 0), 333);
}

TEST_F(SeznLayoutForm, WindowSizeCutToTheMainWindow)
{
    const QString ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    IniFile(ini).WriteInteger(QStringLiteral("fTestSezn_FormSize_Pvr_0"), QStringLiteral("Width"), 1200);
    IniFile(ini).WriteInteger(QStringLiteral("fTestSezn_FormSize_Pvr_0"), QStringLiteral("Height"), 300);
    // Declared before scope, so it is destroyed after it and the service never hands out a
    // dangling pointer.
    QWidget main;
    main.resize(800, 600);
    TUrFormsServices s;
    s.MainWindow = [&main] { return &main; };
    const ScopedServices<TUrFormsServices> scope(std::move(s));
    const auto sized = [](TTestSezn &l) { l.SetRestoreFormSizeMX(true); };
    make(false, QStringLiteral("fTestSezn"), sized);
    // Width and height are limited separately: 1200 is cut to the main window's 800, while 300 is
    // below 600 and stays.
    EXPECT_EQ(list->size(), QSize(800, 300));
    modifiers = Qt::ShiftModifier;
    make(false, QStringLiteral("fTestSezn"), sized);
    EXPECT_NE(list->size(), QSize(800, 300)) << "Shift keeps the designed size";
}

TEST_F(SeznLayoutForm, ColumnsFromDefinitions)
{
    make(false);
    // The second argument decides what happens with a field that has no definition: false raises
    // an assertion, true lets it pass.
    EXPECT_THROW(list->CreateColumns({QStringLiteral("Neni")}, false), EAssertionFailed);
    EXPECT_NO_THROW(list->CreateColumns({QStringLiteral("Neni")}, true));

    // Definitions taken anew: labels follow, a column without a definition goes.
    list->tweakDefs = [](TFieldDefsMXArray &defs) {
        // The removal comes first and the index of Nazev is looked up afterwards, so it is valid
        // for the shortened array.
        TFieldDefsMXClass::DeleteFieldDefs(QStringLiteral("Sazba"), defs);
        defs[static_cast<size_t>(IndexOfFieldDef(QStringLiteral("Nazev"), defs))].DisplayLabel = QStringLiteral("Jméno");
    };
    // Nothing changes until the definitions are taken anew; this call runs the hook set above and
    // brings grid, table and field name list into line.
    list->RefreshFieldDefsMX();
    EXPECT_EQ(list->DBGridEh1->FindColumn(QStringLiteral("Sazba")), -1);
    EXPECT_EQ(table().FieldByName(QStringLiteral("Nazev"))->DisplayLabel(), QStringLiteral("Jméno"));
    EXPECT_EQ(list->DispecerFieldName()->FFieldNamesCol, (StringArray{"Nazev", "Castka", "Pocet", "Datum"}));
}

TEST_F(SeznLayoutForm, AdminListings)
{
    make(false);
    ScopedScriptedDialogs dialogs;
    // Answers are queued before the dialogs open, one for each listing, since each call shows a
    // dialog and waits for its button.
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    list->ShowAdminListing(false);
    list->ShowAdminListing(true);
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Info - Pelvar"));
    // The first listing describes the fields, with name and label separated by tabs; the second
    // shows data, recognised by a name from the rows.
    EXPECT_TRUE(dialogs->requests()[0].text.contains(QStringLiteral("Castka\tČástka\t")));
    EXPECT_TRUE(dialogs->requests()[1].text.contains(QStringLiteral("Alfa")));
}

TEST_F(SeznLayoutForm, RowsCompletedAfterReading)
{
    MemTable t;
    for (auto [name, type, size] : {std::tuple{"_vyber", ftBoolean, 0}, std::tuple{"Pocet", ftInteger, 0},
                                    std::tuple{"Castka", ftCurrency, 0}, std::tuple{"Sazba", ftFloat, 0},
                                    std::tuple{"Aktivni", ftBoolean, 0}, std::tuple{"PoznText", ftWideMemo, 0},
                                    std::tuple{"Pozn", ftWideMemo, 0}})
        t.GetFieldDefs().add(QString::fromLatin1(name), type, size);
    t.Open();
    // Values go by position, in the order of the definitions above. The two memo fields get the
    // same text on purpose, to show that the field's name decides whether it is turned into RTF.
    t.AppendRecord({Variant(), Variant(), Variant(), Variant(), Variant(), Variant(QStringLiteral("abc")),
                    Variant(QStringLiteral("abc"))});
    t.AppendRecord({Variant(true), Variant(7), Variant(), Variant(), Variant(true),
                    Variant(QStringLiteral("{\\rtf1 hotovo}")), Variant()});
    make(false);
    // The table is a separate one, not the list's own: the list supplies the rules and the records
    // are changed in place.
    for (int i = 0; i < t.StoredRecordCount(); ++i) list->NormalizeMemoryRecord(t, t.StoredRecord(i));
    const auto value = [&t](int row, const char *field) { return t.RowValue(row, t.FieldByName(QString::fromLatin1(field))); };
    // Nulls become false or zero in boolean, integer and currency fields, while a null float stays
    // null.
    EXPECT_EQ(value(0, "_vyber"), Variant(false));
    EXPECT_EQ(value(0, "Pocet"), Variant(0));
    EXPECT_EQ(value(0, "Castka").toCurrency(), Currency());
    EXPECT_TRUE(value(0, "Sazba").isNull());
    EXPECT_EQ(value(0, "Aktivni"), Variant(false));
    EXPECT_TRUE(value(0, "PoznText").toString().startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0")));
    EXPECT_TRUE(value(0, "PoznText").toString().contains(QStringLiteral("\\fs16 abc\\lang1029")));
    EXPECT_EQ(value(0, "Pozn").toString(), QStringLiteral("abc"));
    // Values that are already there must survive, and text that already is RTF must not be wrapped
    // a second time.
    EXPECT_EQ(value(1, "Pocet"), Variant(7));
    EXPECT_EQ(value(1, "PoznText").toString(), QStringLiteral("{\\rtf1 hotovo}"));
    EXPECT_TRUE(value(1, "Pozn").isNull());
}

} // namespace
