/*
 * Drives the lookup logic directly, with no widget, over in-memory tables: plants serve as the
 * list to choose from and invoices as the records that store the choice. SetUp fills the tables
 * and hooks the callbacks; a test using the shared logic object then connects it through bind or
 * bindFreeText. A record's key travels from the invoice through the data source into the logic,
 * which looks up the text and the info in the list. Typed or chosen keys travel back when the
 * dataset collects its data, on Post or UpdateRecord, while SetKeyValue writes at once.
 */
#include "DBElsLogic.h"

#include "DataSource.h"
#include "DatabaseError.h"
#include "Field.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "QtTestText.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Plants (Id, Zkratka, Nazev) as the list; invoices holding a plant's Id as the data.
class ElsLogicTest : public ::testing::Test {
protected:
    MemTable plants;
    DataSource plantsSource{&plants};
    MemTable invoices;
    DataSource invoicesSource{&invoices};
    TDBElsLogic els;
    int beeps = 0;
    int keyChanges = 0;

    void SetUp() override
    {
        plants.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        plants.GetFieldDefs().add(QStringLiteral("Zkratka"), ftWideString, 10);
        plants.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
        plants.Open();
        // FVE2 and FVE3 share a beginning on purpose: typing "f" has to stop at the first of them,
        // and "fve b" has to pass over FVE Úštěk to reach FVE Brno.
        const struct {
            int id;
            const char *code;
            const char *name;
        } rows[] = {{1, "MVE1", "MVE Žďár"}, {2, "FVE2", "FVE Úštěk"}, {3, "FVE3", "FVE Brno"}, {4, "VTE4", "VTE Cheb"}};
        for (const auto &r : rows)
            plants.AppendRecord({Variant(r.id), Variant(r.code), Variant(QString::fromUtf8(r.name))});
        invoices.GetFieldDefs().add(QStringLiteral("Cislo"), ftInteger);
        invoices.GetFieldDefs().add(QStringLiteral("IdVyrobny"), ftInteger);
        invoices.GetFieldDefs().add(QStringLiteral("Odberatel"), ftWideString, 40);
        invoices.Open();
        invoices.AppendRecord({Variant(1), Variant(2), Variant("Brno")});
        invoices.AppendRecord({Variant(2), Variant(99), Variant()}); // a plant since removed
        invoices.AppendRecord({Variant(3), Variant::null(), Variant()});
        // Tests start on invoice 1, whose plant is 2; the next ones hold the unknown code 99 and
        // Null.
        invoices.First();
        els.OnBeep = [this] { ++beeps; };
        els.OnKeyValueChanged = [this] { ++keyChanges; };
    }
    void bind(const char *dataField = "IdVyrobny")
    {
        els.KeyFieldEditInfo = QStringLiteral("Nazev");
        els.SetListSource(&plantsSource);
        els.SetKeyField(QStringLiteral("Id"));
        els.SetListField(QStringLiteral("Zkratka"));
        els.SetDataSourceOf(&invoicesSource);
        els.SetDataFieldName(QString::fromLatin1(dataField));
    }
    // Free text over the plants' names (the info shows the code), written to a text field.
    void bindFreeText()
    {
        // Key and list field are both the name, so the text is itself the key and fits the text
        // field Odberatel.
        els.SetStyle(csDropDownEh);
        els.KeyFieldEditInfo = QStringLiteral("Zkratka");
        els.SetListSource(&plantsSource);
        els.SetKeyField(QStringLiteral("Nazev"));
        els.SetListField(QStringLiteral("Nazev"));
        els.SetDataSourceOf(&invoicesSource);
        els.SetDataFieldName(QStringLiteral("Odberatel"));
    }
    Field *idVyrobny() { return invoices.FieldByName(QStringLiteral("IdVyrobny")); }
    // Gives -1 for a Null key, which no plant uses, and otherwise just the first element, so it
    // suits single-field keys.
    int key() const { return els.KeyIsNull() ? -1 : els.KeyValue().front().toInt(); }
};

TEST_F(ElsLogicTest, ShowsTheRecordsKeyAndAStoredCodeTheListLacks)
{
    bind();
    EXPECT_EQ(key(), 2);
    EXPECT_EQ(els.Text(), QStringLiteral("FVE2"));
    EXPECT_EQ(els.InfoText(), QString::fromUtf8("FVE Úštěk"));
    EXPECT_FALSE(els.DataLink().IsModified());

    // Code 99 is not in the list: the code stays visible, the info says "--", the key is Null.
    invoices.Next();
    EXPECT_TRUE(els.KeyIsNull());
    EXPECT_EQ(els.Text(), QStringLiteral("99"));
    EXPECT_EQ(els.InfoText(), QStringLiteral("--"));
    // Opened and saved untouched: the stored code stays.
    invoices.Edit();
    // The logic's key is Null while the field holds 99, so a write without a prior change would
    // replace 99 with Null. The unmodified link prevents that.
    els.Focused = true;
    invoices.Post();
    EXPECT_EQ(idVyrobny()->AsInteger(), 99);

    invoices.Next();
    // A Null field also gives a Null key, but here there is no stored code to show, so the text is
    // empty.
    EXPECT_TRUE(els.KeyIsNull());
    EXPECT_EQ(els.Text(), QString());
    EXPECT_FALSE(els.DataLink().IsModified()); // showing records modifies nothing
}

TEST_F(ElsLogicTest, SettingTheKeyWritesItOrNullForAKeyTheListLacks)
{
    bind();
    // The call opens the edit itself and the field holds 3 straight away, before any Post.
    els.SetKeyValue({Variant(3)});
    EXPECT_EQ(invoices.State(), dsEdit);
    EXPECT_EQ(idVyrobny()->AsInteger(), 3);
    EXPECT_EQ(els.Text(), QStringLiteral("FVE3"));
    EXPECT_EQ(els.InfoText(), QStringLiteral("FVE Brno"));

    // A key set from code is treated differently from a stored one: 42 is dropped and the field
    // becomes Null, where the stored 99 stayed visible.
    els.SetKeyValue({Variant(42)});
    EXPECT_TRUE(els.KeyIsNull());
    EXPECT_TRUE(idVyrobny()->IsNull());
    EXPECT_EQ(els.Text(), QString());
    EXPECT_EQ(els.InfoText(), QStringLiteral("--"));

    // With a special row its second cell stands for "no key".
    els.SpecRow.Visible = true;
    els.SpecRow.CellsText = QStringList{QString::fromUtf8("<žádná>"), QString::fromUtf8("(bez výrobny)")};
    // The cells are assigned directly, so the logic must be told before it shows them. The key is
    // still Null from 42, which is why the special row's cells appear.
    els.SpecRowChanged();
    EXPECT_EQ(els.Text(), QString::fromUtf8("<žádná>"));
    EXPECT_EQ(els.InfoText(), QString::fromUtf8("(bez výrobny)"));
    // A special row without its second cell: the error is told once and "--" stays.
    ScopedScriptedDialogs dialogs;
    // The answer has to be queued first, because NoKeyText raises the message while it runs.
    dialogs->push(ScriptedAnswer::Press(0));
    els.SpecRow.CellsText = QStringList{QStringLiteral("x")};
    EXPECT_EQ(els.NoKeyText(), QStringLiteral("--"));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.startsWith(QString::fromUtf8("Chybě definované pole CellsText.  ")));
}

TEST_F(ElsLogicTest, KeyTableOfTheDropDownListStyle)
{
    bind();
    els.Focused = true;
    // Typing locates by the beginning of the list text; what matches nothing changes nothing.
    els.SelectAll();
    EXPECT_TRUE(els.KeyPress(u'v'));
    EXPECT_EQ(key(), 4);
    EXPECT_EQ(els.Text(), QStringLiteral("VTE4"));
    // One character is typed and the other three of "VTE4" are completed and selected, so the next
    // key would replace them.
    EXPECT_EQ(els.SelStart(), 1);
    EXPECT_EQ(els.SelLength(), 3);
    EXPECT_TRUE(els.KeyPress(u'x'));
    EXPECT_EQ(key(), 4);
    // Backspace shortens the typed part from 1 to 0, so the following "f" is searched for alone
    // and finds FVE2.
    EXPECT_TRUE(els.KeyPress(u'\b'));
    EXPECT_EQ(els.SelStart(), 0);
    EXPECT_TRUE(els.KeyPress(u'f'));
    EXPECT_EQ(els.Text(), QStringLiteral("FVE2"));

    // Up and Down walk the list; Up stays on the first record.
    struct Step {
        int key;
        int expected;
    };
    // Starting from key 2, Down gives 3 and 4 and then stays on the last record; Up goes back 3,
    // 2, 1 and stays there.
    for (const Step s : {Step{Qt::Key_Down, 3}, Step{Qt::Key_Down, 4}, Step{Qt::Key_Down, 4}, Step{Qt::Key_Up, 3},
                         Step{Qt::Key_Up, 2}, Step{Qt::Key_Up, 1}, Step{Qt::Key_Up, 1}}) {
        EXPECT_TRUE(els.KeyDown(s.key, Qt::NoModifier));
        EXPECT_EQ(key(), s.expected) << s.key;
    }
    EXPECT_EQ(idVyrobny()->AsInteger(), 2); // written only when the data are asked for
    // Post makes the logic hand over its pending key, so the field goes from 2 to 1 only here.
    invoices.Post();
    EXPECT_EQ(idVyrobny()->AsInteger(), 1);

    // A key the list lacks: Up starts at the first record.
    invoices.Next();
    EXPECT_TRUE(els.KeyDown(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(key(), 1);
    invoices.Cancel();
}

TEST_F(ElsLogicTest, DeleteClearsARequiredKeyOnlyWhenTheWholeTextIsSelected)
{
    bind();
    // Of the four combinations, just a required field with a partial selection refuses the
    // deletion.
    const struct {
        bool required;
        bool wholeSelected;
        bool cleared;
    } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}, {false, true, true}};
    for (const auto &c : cases) {
        invoices.First();
        invoices.Cancel();
        // Every round needs a key to delete; the text is then "FVE2", of which SetSelection(1, 1)
        // covers the "V" alone.
        els.SetKeyValue({Variant(2)});
        idVyrobny()->SetRequired(c.required);
        if (c.wholeSelected) els.SelectAll();
        else els.SetSelection(1, 1);
        EXPECT_TRUE(els.KeyDown(Qt::Key_Delete, Qt::NoModifier)); // consumed either way
        EXPECT_EQ(els.KeyIsNull(), c.cleared) << c.required << c.wholeSelected;
        EXPECT_EQ(els.Text().isEmpty(), c.cleared);
        // Collects the pending key into the field without posting, so the Cancel below can discard
        // it and invoice 1 holds 2 again.
        invoices.UpdateRecord();
        EXPECT_EQ(idVyrobny()->IsNull(), c.cleared);
        invoices.Cancel();
    }
}

TEST_F(ElsLogicTest, FreeTextStyleWritesTheTextAndIntegerKeysRefuseSigns)
{
    bindFreeText();
    // The text has 10 characters and the caret stands at 10, after the last one. No plant has this
    // name, so the key is Null, yet the text itself is stored.
    els.TextEdited(QString::fromUtf8("Nová firma"), 10, 0, false);
    EXPECT_TRUE(els.KeyIsNull());
    invoices.Post();
    EXPECT_EQ(invoices.FieldByName(QStringLiteral("Odberatel"))->AsString(), QString::fromUtf8("Nová firma"));
    // Typed at the end: completed from the list, the rest selected.
    els.TextEdited(QStringLiteral("fve b"), 5, 0, true);
    // The list's spelling replaces the typed "fve b", and the selection starts at 5, right behind
    // the typed characters.
    EXPECT_EQ(els.Text(), QStringLiteral("FVE Brno"));
    EXPECT_EQ(els.SelStart(), 5);
    EXPECT_EQ(els.InfoText(), QStringLiteral("FVE3"));
    invoices.Cancel();

    // An integer key field: signs and letters beep and are refused, digits pass.
    TDBElsLogic codes;
    int beeped = 0;
    codes.OnBeep = [&] { ++beeped; };
    codes.SetStyle(csDropDownEh);
    codes.SetListSource(&plantsSource);
    codes.SetKeyField(QStringLiteral("Id"));
    codes.SetListField(QStringLiteral("Id"));
    const struct {
        QChar ch;
        bool refused;
    } keys[] = {{u'+', true}, {u'-', true}, {u'a', true}, {u'5', false}};
    for (const auto &k : keys) {
        const int before = beeped;
        // True means the key was consumed, here by refusing it; false for "5" leaves the character
        // to the editor.
        EXPECT_EQ(codes.KeyPress(k.ch), k.refused) << QString(k.ch).toStdString();
        EXPECT_EQ(beeped - before, k.refused ? 1 : 0);
    }
}

TEST_F(ElsLogicTest, CompoundKeysCompareElementWiseAndAFailedComparisonIsUnequal)
{
    MemTable months;
    months.GetFieldDefs().add(QStringLiteral("Rok"), ftInteger);
    months.GetFieldDefs().add(QStringLiteral("Mesic"), ftInteger);
    months.GetFieldDefs().add(QStringLiteral("Popis"), ftWideString, 20);
    months.Open();
    // Both rows share the year 2024, so a comparison stopping at the first element would find
    // March for the key of April.
    months.AppendRecord({Variant(2024), Variant(3), Variant(QString::fromUtf8("březen 2024"))});
    months.AppendRecord({Variant(2024), Variant(4), Variant(QString::fromUtf8("duben 2024"))});
    DataSource monthsSource(&months);
    TDBElsLogic m;
    m.KeyFieldEditInfo = QStringLiteral("Popis");
    m.SetListSource(&monthsSource);
    m.SetKeyField(QStringLiteral("Rok;Mesic"));
    m.SetListField(QStringLiteral("Popis"));
    m.SetKeyValue({Variant(2024), Variant(4)});
    EXPECT_EQ(m.InfoText(), QString::fromUtf8("duben 2024"));
    int changes = 0;
    // Attached after the first SetKeyValue, so the count covers only the calls below.
    m.OnKeyValueChanged = [&] { ++changes; };
    m.SetKeyValue({Variant(2024), Variant(4)}); // equal: nothing happens
    EXPECT_EQ(changes, 0);
    // "abc" cannot be compared with the integer year. That counts as unequal instead of throwing,
    // so the key changes to one the list lacks and becomes Null.
    EXPECT_NO_THROW(m.SetKeyValue({Variant("abc"), Variant(4)}));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m.KeyIsNull());
    m.SetKeyValue({Variant(2024)}); // one value for two key fields: not found
    EXPECT_TRUE(m.KeyIsNull());
}

TEST_F(ElsLogicTest, NotInListMayAddTheTextAndLookupFieldsBringTheirList)
{
    bindFreeText();
    QString asked;
    // Called when the text is written, not while typing. Setting recheck makes the logic search
    // the list again, so it finds the plant just appended and the key is no longer Null.
    els.OnNotInList = [&](const QString &text, bool &recheck) {
        asked = text;
        plants.AppendRecord({Variant(5), Variant("BPS5"), Variant(text)});
        recheck = true;
    };
    els.TextEdited(QString::fromUtf8("Bioplyn Únanov"), 14, 0, false);
    EXPECT_TRUE(els.KeyIsNull());
    invoices.Post();
    EXPECT_EQ(asked, QString::fromUtf8("Bioplyn Únanov"));
    EXPECT_EQ(els.KeyValue(), TElsKey{Variant(QString::fromUtf8("Bioplyn Únanov"))});
    EXPECT_EQ(els.InfoText(), QStringLiteral("BPS5"));
    EXPECT_EQ(invoices.FieldByName(QStringLiteral("Odberatel"))->AsString(), QString::fromUtf8("Bioplyn Únanov"));

    // A lookup field: its key fields are written, its dataset is the list.
    MemTable data;
    data.GetFieldDefs().add(QStringLiteral("IdVyrobny"), ftInteger);
    Field *lookup = data.AddField(QStringLiteral("Vyrobna"), ftWideString, 40, fkLookup);
    lookup->SetLookupDataSet(&plants);
    lookup->SetKeyFields(QStringLiteral("IdVyrobny"));
    lookup->SetLookupKeyFields(QStringLiteral("Id"));
    lookup->SetLookupResultField(QStringLiteral("Nazev"));
    data.AddField(QStringLiteral("IdVyrobny"), ftInteger);
    data.Open();
    // Values follow the order in which the fields were added: Vyrobna first, left empty because it
    // is looked up, then IdVyrobny with plant 3.
    data.AppendRecord({Variant(), Variant(3)});
    DataSource dataSource(&data);
    TDBElsLogic l;
    l.SetDataSourceOf(&dataSource);
    l.SetDataFieldName(QStringLiteral("Vyrobna"));
    EXPECT_TRUE(l.LookupMode());
    // In lookup mode the list and its keys come from the field's own definition, so the logic's
    // KeyField stays empty and a separate list source is refused.
    EXPECT_EQ(l.KeyField(), QString());
    EXPECT_EQ(l.Text(), QStringLiteral("FVE Brno"));
    EXPECT_THROW(l.SetListSource(&plantsSource), EDatabaseError);
    l.SetKeyValue({Variant(1)});
    EXPECT_EQ(data.FieldByName(QStringLiteral("IdVyrobny"))->AsInteger(), 1);
    EXPECT_EQ(l.Text(), QString::fromUtf8("MVE Žďár"));

    // The list may not be the data's own dataset.
    TDBElsLogic circular;
    circular.SetDataSourceOf(&invoicesSource);
    DataSource again(&invoices);
    EXPECT_THROW(circular.SetListSource(&again), EDatabaseError);
}

} // namespace
