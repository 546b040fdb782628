// Data sets in front of templates: aliases from display labels, the alias
// rule of field definitions, label sheets, list sorting by group and list
// variables, export names from the master's field.

#include "ChildControls.h"
#include "ReportTestSupport.h"
#include "ReportExport.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uEditValue.h"
#include "uPrintSeznUr.h"
#include "uPrintUrDataset.h"
#include "uPrintUrServices.h"
#include "QtTestText.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Puts a fixed application name on whichever print class is given as Base, so the tests can run
// both the plain dataset print and the list print without writing a subclass for each.
template <class Base>
class Named : public Base {
public:
    QString GetNazevApl() const override { return QStringLiteral("Pelvar"); }
};

// Id, Nazev ("Jméno"), Mesto ("Město"), Castka ("Částka|Kč").
void people(MemTable &t)
{
    // The rows are out of name order on purpose, and the two "Adam" rows differ in Castka (30 for
    // Id 2, 20 for Id 3). A sort by name alone cannot decide between them, so a test can tell
    // whether the further sort field was used.
    fillPeople(t, {{1, "Cyril", "Brno", 10}, {2, "Adam", "Písek", 30}, {3, "Adam", "Brno", 20}, {4, "Bára", "Brno", 5}});
    t.FieldByName(QStringLiteral("Nazev"))->SetDisplayLabel(qs("Jméno"));
    t.FieldByName(QStringLiteral("Mesto"))->SetDisplayLabel(qs("Město"));
    t.FieldByName(QStringLiteral("Castka"))->SetDisplayLabel(qs("Částka|Kč"));
    // Leaves the cursor on Id 1. Tests that depend on the current record count from here.
    t.First();
}

QString page(const char *bands)
{
    return QString::fromUtf8(pageXml(bands, "paperWidth=\"100\" paperHeight=\"80\""));
}

// Answers one input dialog in two steps: the first types the text into its TEditValue, the second
// presses button 0 to confirm. The lambda captures the bare pointer, so the text must outlive the
// dialog; callers pass string literals.
void answerInput(ScriptedDialogService &dialogs, const char *text)
{
    dialogs.push(ScriptedAnswer::Do([text](QDialog &d) { FindChildControl<TEditValue>(d)->setText(qs(text)); }));
    dialogs.push(ScriptedAnswer::Press(0));
}

} // namespace

TEST(PrintUrDataset, FieldAliasesFromDisplayLabels)
{
    MemTable t;
    people(t);
    // A hidden field gets no alias, which is why Id is missing from the list expected below.
    t.FieldByName(QStringLiteral("Id"))->SetVisible(false);
    Named<TPrintSeznUr> print;
    print.SetDataset(&t, QStringLiteral("Seznam"));
    ASSERT_EQ(print.ListFrxDBDataset().size(), 1u);
    // Each alias reads field=label, in field order. The bar that splits a caption into lines is
    // replaced, so "Částka|Kč" becomes "Částka - Kč".
    EXPECT_EQ(print.ListFrxDBDataset()[0].FieldAliases,
              (StringArray{qs("Nazev=Jméno"), qs("Mesto=Město"), qs("Castka=Částka - Kč")}));
    EXPECT_EQ(print.MasterDataset(), &t);
    // A null dataset is accepted and the label is still resolved; the master is the one dataset
    // this print has.
    EXPECT_EQ(print.GetFieldName(nullptr, qs("Částka - Kč")), QStringLiteral("Castka"));
    EXPECT_EQ(print.GetFieldName(&t, qs("Město")), QStringLiteral("Mesto"));
    EXPECT_EQ(print.GetFieldName(&t, qs("město")), qs("město")); // labels compare exactly
    MemTable other;
    // The dataset was not given to this print, so there are no aliases to search and the label
    // comes back unchanged.
    EXPECT_EQ(print.GetFieldName(&other, qs("Město")), qs("Město"));
    StringArray labels{qs("Jméno"), qs("Neznámé")};
    // The array overload translates in place. A label it cannot find stays as it was, so the array
    // keeps its length and order.
    print.GetFieldName(&t, labels);
    EXPECT_EQ(labels, (StringArray{QStringLiteral("Nazev"), qs("Neznámé")}));

    // A plain dataset print uses no aliases; a template names the fields themselves.
    Named<TPrintUrDataset> plain;
    plain.SetDataset(&t, QStringLiteral("Seznam"));
    EXPECT_TRUE(plain.ListFrxDBDataset()[0].FieldAliases.isEmpty());
}

TEST(PrintUrDataset, AliasRuleOfFieldDefinitions)
{
    // Builds a definition whose label equals its name and whose FDisplayLabelSezn is filled, so
    // that a changed label or a cleared list label shows up in the checks.
    auto def = [](const char *name, bool visible, bool vp) {
        TFieldDefMX d;
        d.FieldName = qs(name);
        d.DisplayLabel = qs(name);
        d.FDisplayLabelSezn = QStringLiteral("Seznam");
        d.Visible = visible;
        d.IsVP = vp;
        return d;
    };
    const TFieldDefsMXArray defs{def("Nazev", false, false), def("Mesto", true, false), def("VP07", true, true),
                                 def("VP02", false, true)};

    TFieldDefsMXArray d = defs;
    QString select;
    // With false as the third argument the alias list decides visibility: the hidden Nazev is
    // switched on, the visible Mesto is switched off. The key "NAZEV" finds "Nazev", so field
    // names match regardless of case.
    AplikujAliasy(d, {qs("NAZEV=Název elektrárny")}, false, select);
    EXPECT_TRUE(d[0].Visible);
    EXPECT_EQ(d[0].DisplayLabel, qs("Název elektrárny"));
    EXPECT_TRUE(d[0].FDisplayLabelSezn.isEmpty());
    EXPECT_FALSE(d[1].Visible);
    // Of the two IsVP definitions, the one that came in visible is put into the select text and
    // gets a label ending in its digits, "VP07" giving "Volný údaj 07". VP02 came in hidden, so it
    // is left out and keeps its label.
    EXPECT_EQ(select, QStringLiteral("VolnePozice.VP07"));
    EXPECT_EQ(d[2].DisplayLabel, qs("Volný údaj 07"));
    EXPECT_EQ(d[3].DisplayLabel, QStringLiteral("VP02"));

    // Lists keep the visibility of fields without an alias.
    d = defs;
    select.clear();
    Named<TPrintSeznUr> list;
    list.GetFieldDefsMXAliases(d); // no master aliases: nothing changes
    EXPECT_TRUE(d[1].Visible);
    // With true, Mesto stays visible although it has no alias, and Nazev is still switched on by
    // its own.
    AplikujAliasy(d, {qs("Nazev=Název")}, true, select);
    EXPECT_TRUE(d[1].Visible);
    EXPECT_TRUE(d[0].Visible);
}

// A label sheet started at position 5 of 3 columns: the first four positions
// stay empty, the data follow in order; start 1 leaves nothing empty;
// cancelling the question prints nothing.
TEST(PrintUrDataset, LabelSheetStartsAtTheChosenLabel)
{
    MemTable t;
    people(t);
    // The memo sits at 0,0 of its band, so the position of a printed memo is also the corner of
    // its label. The checks on left and top rely on this.
    const QString tpl = page("<masterData name=\"frxMasterData\" dataSet=\"Lide\" columns=\"3\" height=\"40\">"
                             "<memo name=\"Jmeno\" left=\"0\" top=\"0\" width=\"100\" height=\"18\">"
                             "[Lide.\"Nazev\"]</memo></masterData>");
    struct Case {
        const char *start;
        double firstLeft; // in column widths
        double firstTop;  // in label heights
    };
    // Start 5 is index 4 counted from zero. With 3 columns that is row 4 / 3 = 1 and column 4 % 3
    // = 1, so the first label stands one column in and one label height (40) down.
    for (const Case &c : {Case{"5", 1, 1}, Case{"1", 0, 0}}) {
        ScopedScriptedDialogs dialogs;
        // The answer has to be queued before ShowReport, because the question is asked while the
        // report is being prepared.
        answerInput(*dialogs, c.start);
        Named<TPrintUrDataset> print;
        print.SetDataset(&t, QStringLiteral("Lide"));
        print.SetDataSablona(tpl);
        print.ShowReport(ttPrepare, true);
        EXPECT_TRUE(print.Stitky());
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].title, qs("Tisk štítků"));
        const PreparedPage &p = print.Prepared().pages.at(0);
        EXPECT_EQ(texts(p), (QStringList{qs("Cyril"), qs("Adam"), qs("Adam"), qs("Bára")})) << c.start;
        // 100 * 3.7795 is 377.95, and a third of it is about 126. Start 5 therefore expects left
        // near 126 and top near 40; the tolerance of 1 absorbs rounding.
        const double columnWidth = 100 * 3.7795 / 3;
        EXPECT_NEAR(p.items.front().rect.left(), c.firstLeft * columnWidth, 1) << c.start;
        EXPECT_NEAR(p.items.front().rect.top(), c.firstTop * 40, 1) << c.start;
        EXPECT_EQ(t.RecordCount(), 4); // the data set gets no empty rows
        // The PDF is written when a path comes back; an empty path skips the export and leaves the
        // test result unaffected.
        if (const QString kept = ScreenshotPath(qs("Stitky%1.pdf").arg(qs(c.start))); !kept.isEmpty())
            ExportReport(ReportExportFormat::Pdf, print.Prepared(), kept, {});
    }

    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(1));
    Named<TPrintUrDataset> print;
    print.SetDataset(&t, QStringLiteral("Lide"));
    print.SetDataSablona(tpl);
    // Cancelling leaves ShowReport as EAbort, before a page has been prepared.
    EXPECT_THROW(print.ShowReport(ttPrepare, true), EAbort);
    EXPECT_TRUE(print.Prepared().pages.empty());

    // Without columns there is no label mode and no question.
    Named<TPrintUrDataset> plain;
    plain.SetDataset(&t, QStringLiteral("Lide"));
    plain.SetDataSablona(page("<masterData name=\"frxMasterData\" dataSet=\"Lide\" height=\"20\"/>"));
    plain.ShowReport(ttPrepare, true);
    EXPECT_FALSE(plain.Stitky());
}

// Two group headers that both name a field by its caption: the data are
// sorted by the second one's field, then by the further sort fields; the
// caller's order is back after the print.
TEST(PrintSeznUr, SortsByTheTemplatesGroup)
{
    MemTable t;
    people(t);
    Named<TPrintSeznUr> print;
    print.SetDataset(&t, QStringLiteral("Seznam"));
    // "Neni" is not a field of the table. It must be passed over without spoiling the sort by
    // Castka that stands before it.
    print.SetFieldNameSort({QStringLiteral("Castka"), QStringLiteral("Neni")});
    // The conditions sit inside quoted XML attributes, so their own quotes are written as &quot;.
    // GH2 is the inner group, and its caption "Jméno" has to be translated back to the field Nazev
    // before the data can be sorted.
    print.SetDataSablona(page("<groupHeader name=\"GH1\" condition=\"Seznam.&quot;Město&quot;\" height=\"0\">"
                              "<groupHeader name=\"GH2\" condition=\"Seznam.&quot;Jméno&quot;\" height=\"0\">"
                              "<masterData name=\"MD\" dataSet=\"Seznam\" height=\"18\">"
                              "<memo name=\"Id\" left=\"0\" top=\"0\" width=\"100\" height=\"18\">[Seznam.\"Id\"]</memo>"
                              "</masterData></groupHeader></groupHeader>"));
    print.ShowReport(ttPrepare, true);
    EXPECT_EQ(print.DefinovaneDatasety(), (StringArray{QStringLiteral("Seznam")}));
    // By name the order is Adam, Adam, Bára, Cyril; Castka puts Id 3 (20) before Id 2 (30), giving
    // 3, 2, 4, 1. Sorting by the outer group's city first would give 3, 4, 1, 2 instead.
    EXPECT_EQ(texts(print.Prepared().pages.at(0)), (QStringList{qs("3"), qs("2"), qs("4"), qs("1")}));
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 1);

    // A group header that names no field warns, and the list prints unsorted.
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    Named<TPrintSeznUr> unsorted;
    unsorted.SetDataset(&t, QStringLiteral("Seznam"));
    unsorted.SetDataSablona(page("<groupHeader name=\"GH1\" condition=\"1\" height=\"0\">"
                                 "<masterData name=\"MD\" dataSet=\"Seznam\" height=\"18\">"
                                 "<memo name=\"Id\" left=\"0\" top=\"0\" width=\"100\" height=\"18\">[Seznam.\"Id\"]"
                                 "</memo></masterData></groupHeader>"));
    unsorted.ShowReport(ttPrepare, true);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].icon, 48);
    EXPECT_TRUE(dialogs->requests()[0].text.contains(qs("nebude správně")));
    EXPECT_EQ(texts(unsorted.Prepared().pages.at(0)), (QStringList{qs("1"), qs("2"), qs("3"), qs("4")}));
}

TEST(PrintSeznUr, ListVariablesAndExportName)
{
    QTemporaryDir dir;
    MemTable t;
    people(t);
    TPrintUrServices s;
    s.NazevDatabaze = [] { return QStringLiteral("Provoz 2026"); };
    // The hook must be installed before ShowReport, which takes the [Databáze] text of the title
    // from it. The other two variables come from SetNazev and SetPopis.
    const ScopedServices<TPrintUrServices> scope(s);
    Named<TPrintSeznUr> print;
    print.SetNazev(qs("Elektrárny"));
    print.SetPopis(qs("Všechny"));
    print.SetDataset(&t, QStringLiteral("Seznam"));
    print.SetDataSablona(
        page("<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" left=\"0\" top=\"0\" width=\"300\" "
             "height=\"18\">[Název]/[Popis]/[Databáze]</memo></reportTitle>"));
    // With the dialog off nobody is asked for a target, so the folder has to be set by the caller.
    print.SetShowDialogExport(false);
    print.SetDirDstExport(dir.path());
    const QString file = print.ShowReport(ttText, true);
    EXPECT_EQ(print.Variables().categoryOf(QStringLiteral("Popis")), QStringLiteral("Informace"));
    EXPECT_EQ(texts(print.Prepared().pages.at(0)), (QStringList{qs("Elektrárny/Všechny/Provoz 2026")}));
    // The file is named after SetNazev with the accents removed, "Elektrárny" becoming
    // "Elektrarny"; the extension follows from ttText.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Elektrarny.txt"));
}

namespace {

// A dataset print kept in a template file whose export is named by the
// master's "Id".
class FilePrint : public Named<TPrintUrDataset> {
public:
    QString file;
    QString GetFileNameSestava() const override { return file; }
    QString GetExportFieldName() const override { return QStringLiteral("Id"); }
};

} // namespace

TEST(PrintUrDataset, ExportNamedAfterTheTemplateFileAndTheMastersField)
{
    QTemporaryDir dir;
    MemTable t;
    people(t);
    // Moves the master to Id 2, the number expected at the end of the file name.
    t.Next();
    FilePrint print;
    print.file = dir.filePath(qs("Faktura.xml"));
    QFile f(print.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pageXml("<reportTitle name=\"RT\" height=\"20\"/>"));
    // Closing flushes the template to disk; the print reads it from there, as no template text is
    // set in this test.
    f.close();
    EXPECT_EQ(print.TypUlozisteSablona(), tusFile);
    print.SetDataset(&t, QStringLiteral("Lide"));
    print.SetShowDialogExport(false);
    print.SetDirDstExport(dir.path());
    const QString out = print.ShowReport(ttPDF, true);
    // The name joins the template file's base name and the current master value: "Faktura", "_"
    // and 2.
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("Faktura_2.pdf"));
}
