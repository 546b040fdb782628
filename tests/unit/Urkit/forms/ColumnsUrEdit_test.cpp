// The column editor over a simple list: showing and hiding grid columns,
// columns that must stay, frozen columns, rights, and the create-columns
// mode that changes the list's table.

#include "AdoMD.h"
#include "DataSource.h"
#include "Field.h"
#include "GridColumn.h"
#include "ScriptedDialogService.h"
#include "SeznGrid.h"
#include "SysUtilsMX.h"
#include "uColumnsEditMX.h"
#include "uColumnsUrEdit.h"
#include "uListClassDataset.h"
#include "uSeznSimple.h"
#include "uUrClassDictionary.h"
#include "QtTestText.h"

#include <QTreeWidgetItem>

namespace {

// The right defaults to 0, which the editor shows without asking for access; a column marked
// always cannot be hidden.
TFieldDefMX columnDef(const char *name, const char *label, int pravo = 0, bool always = false)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.DisplayLabel = qs(label);
    d.FieldType = ftWideString;
    d.Width = 20;
    d.Visible = true;
    d.Pravo = pravo;
    d.AlwaysVisible = always;
    return d;
}

// A list with one column for each rule tested here: Kod must stay visible, Nazev is free, Cena
// needs right 5.
class TfSeznTest : public TfSeznSimple {
public:
    using TfSeznSimple::TfSeznSimple;
    void AddFieldDefVyber(TFieldDefsMXArray &defs) override
    {
        TfSeznSimple::AddFieldDefVyber(defs);
        defs.push_back(columnDef("Kod", "Kód", 0, true));
        defs.push_back(columnDef("Nazev", "Název"));
        defs.push_back(columnDef("Cena", "Cena", 5));
    }
};

struct ColumnsEditor : ::testing::Test {
    ScopedScriptedDialogs scripted;
    std::unique_ptr<TfSeznTest> list{CreateSeznForm<TfSeznTest>()};
    QStringList rights;
    // Records each right asked for and refuses number 5 by throwing, so a test can check both the
    // outcome and whether the question was asked at all.
    TPristupProcedure pristup = [this](int pravo, const QString &, int, TDateTime, bool, const QString &, bool, bool) {
        rights << QString::number(pravo);
        if (pravo == 5) RaiseError(qs("Nemáte právo"));
    };
    ColumnsEditor() { list->Init(); }
    QTreeWidgetItem *node(TfColumnsUrEdit &f, const char *field)
    {
        // Nodes are matched by the field name kept in their user data, not by the label shown.
        for (QTreeWidgetItem *n : f.ColumnsEditMX1->AllNodes())
            if (n->data(0, Qt::UserRole).toString() == QString::fromLatin1(field)) return n;
        return nullptr;
    }
    // Toggles a node as a click on its check box does; the error text, empty when it toggled.
    QString click(TfColumnsUrEdit &f, const char *field)
    {
        QTreeWidgetItem *n = node(f, field);
        try {
            // The handler runs before the box changes and refuses by throwing. The abort has its
            // own branch because it carries no text to show; its reason was given in a message
            // box.
            f.ColumnChecked(f.ColumnsEditMX1, n);
        } catch (const EAbort &) {
            return qs("<abort>");
        } catch (const Exception &e) {
            return e.message();
        }
        // Reached only when the handler did not throw, so a refused click leaves the box as it
        // was.
        TColumnsEditMX::SetNodeChecked(n, !TColumnsEditMX::GetNodeChecked(n));
        return {};
    }
    // Looked up anew on every call, since the create-columns mode removes column objects and a
    // kept pointer would dangle.
    GridColumn *column(const char *field)
    {
        const int i = list->DBGridEh1->FindColumn(QString::fromLatin1(field));
        return i < 0 ? nullptr : list->DBGridEh1->Column(i);
    }
    bool run(bool vytvorit, const std::function<void(TfColumnsUrEdit &)> &steps)
    {
        // The editor is closed by a rejection. The toggles have changed the grid by then, and the
        // result does not depend on OK: the create-columns test gets true this way.
        scripted->push(ScriptedAnswer::Do([](QDialog &d) { d.reject(); }));
        return TfColumnsUrEdit::ColumnsEdit(list.get(), *list->DBGridEh1, pristup, vytvorit, list->FieldDefsMX(), steps);
    }
};

} // namespace

TEST_F(ColumnsEditor, ShowAndHideColumnsWithTheirRules)
{
    ASSERT_NE(column("Nazev"), nullptr);
    const bool zmena = run(false, [this](TfColumnsUrEdit &f) {
        EXPECT_TRUE(TColumnsEditMX::GetNodeChecked(node(f, "Nazev")));
        // The refusal comes as an error text and the box stays checked.
        EXPECT_EQ(click(f, "Kod"), qs("Tento sloupec musí být vždy zobrazen"));
        EXPECT_TRUE(TColumnsEditMX::GetNodeChecked(node(f, "Kod")));
        EXPECT_EQ(click(f, "Nazev"), QString());
        EXPECT_FALSE(column("Nazev")->Visible());
        EXPECT_EQ(click(f, "Nazev"), QString());
        EXPECT_TRUE(column("Nazev")->Visible());
        // Hidden first, the right is checked when it comes back.
        EXPECT_EQ(click(f, "Cena"), QString());
        // Hiding Cena passed without a question; showing it asks for right 5, is refused, and the
        // column stays hidden.
        EXPECT_EQ(click(f, "Cena"), qs("Nemáte právo"));
        EXPECT_FALSE(column("Cena")->Visible());
    });
    // Visibility alone is not reported as a change; only the create-columns mode returns true.
    EXPECT_FALSE(zmena);
    // A single question in the whole run: neither hiding Cena nor toggling Nazev, whose right is
    // 0, asked for access.
    EXPECT_EQ(rights, QStringList{qs("5")});
}

TEST_F(ColumnsEditor, FrozenColumnsKeepEnoughVisible)
{
    list->DBGridEh1->SetFrozenCols(1);
    // Of the three columns Kod and Nazev stay visible. Hiding Nazev too would leave one visible
    // column for one frozen, which is too few.
    column("Cena")->SetVisible(false); // one frozen and two visible
    run(false, [this](TfColumnsUrEdit &f) {
        scripted->push(ScriptedAnswer::Press(0));
        // The reason is shown in a message box and then the click aborts, so the text has to be
        // read from the dialog requests.
        EXPECT_EQ(click(f, "Nazev"), qs("<abort>"));
        EXPECT_EQ(scripted->requests().last().text, qs("Příliš málo zobrazených sloupců."));
        EXPECT_TRUE(column("Nazev")->Visible());
    });
}

TEST_F(ColumnsEditor, CreateColumnsModeChangesTheListsTable)
{
    const bool zmena = run(true, [this](TfColumnsUrEdit &f) {
        EXPECT_EQ(click(f, "Nazev"), QString());
        // In this mode a cleared box deletes the grid column, where the other mode only makes it
        // invisible.
        EXPECT_EQ(column("Nazev"), nullptr) << "the column is removed";
        // The click in the failure text is evaluated only if the comparison fails, so a passing
        // run toggles the column once here.
        EXPECT_EQ(click(f, "Nazev"), QString()) << click(f, "Nazev").toStdString();
        ASSERT_NE(column("Nazev"), nullptr);
        EXPECT_TRUE(column("Nazev")->Visible());
        // The set of columns no longer fits the loaded data, so the data set is left closed.
        EXPECT_FALSE(list->AdoMd()->Active()) << "the list reloads its data afterwards";
    });
    EXPECT_TRUE(zmena);
}

TEST(ListClassDataset, OneRowPerDictionaryEntry)
{
    CreateUrClassDictionary();
    // The dictionary is global. The guard frees it even when an assertion leaves the test early,
    // so later tests do not meet these entries.
    auto cleanup = qScopeGuard([] { FreeUrClassDictionary(); });
    TAdoMD md;
    md.SetName(qs("mdVyrobna"));
    UrClassDictionary()->SetDataSet(qs("TVyrobna"), std::make_unique<TUrClassDictionaryItem>(
                                                         TUrClassDictionaryItem{qs("TVyrobna"), &md, nullptr}));
    TAdoMD druha;
    druha.SetName(qs("mdDist"));
    UrClassDictionary()->SetDataSet(qs("TDistributor"), std::make_unique<TUrClassDictionaryItem>(
                                                             TUrClassDictionaryItem{qs("TDistributor"), &druha, nullptr}));
    std::unique_ptr<TfListClassDataset> f(TfListClassDatasetClass::Instance().CreateForm(nullptr));
    f->Init();
    f->Naplnit();
    TAdoMD &t = *f->AdoMd();
    ASSERT_EQ(t.RecordCount(), UrClassDictionary()->Count());
    t.First();
    // Rows follow the order of registration; by name TDistributor would come first.
    EXPECT_EQ(t.FieldByName(qs("ClassName"))->AsString(), qs("TVyrobna"));
    EXPECT_EQ(t.FieldByName(qs("DataSetName"))->AsString(), qs("mdVyrobna"));
    EXPECT_EQ(t.FieldByName(qs("DataSetOwner"))->AsString(), QString()) << "a table of no data module";
    t.Next();
    EXPECT_EQ(t.FieldByName(qs("ClassName"))->AsString(), qs("TDistributor"));
    EXPECT_EQ(f->DBGridEh1->Column(1)->Title(), qs("DatasetName"));
}
