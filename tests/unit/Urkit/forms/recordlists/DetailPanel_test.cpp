// The detail panel of a record list over a real database: user cards and
// their files, the card kinds, the loader thread and the card commands.
#include "RecordListFixture.h"

#include "CapturedLog.h"
#include "ChildControls.h"
#include "DBEdit.h"
#include "DatasetThread.h"
#include "DetailCardDesigner.h"
#include "DetailCardFiles.h"
#include "DetailCardLoader.h"
#include "DetailForm.h"
#include "Field.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Screenshot.h"
#include "SeznDetailPanel.h"
#include "SeznPrintDetail.h"
#include "TestPaths.h"
#include "UrFormsServices.h"
#include "uDBGridMX.h"
#include "uTabZaklad.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace reclist;

namespace {

// Wraps the body in a minimal Qt Designer form. The body lands directly inside the vertical
// layout, so it has to consist of layout items, or be empty for a card without controls.
QString cardUi(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Karta</class>"
                          "<widget class=\"QWidget\" name=\"Karta\"><property name=\"geometry\"><rect><x>0</x><y>0</y>"
                          "<width>400</width><height>80</height></rect></property>"
                          "<layout class=\"QVBoxLayout\" name=\"vl\">") +
           body + QStringLiteral("</layout></widget><resources/><connections/></ui>");
}

// Builds one layout item for cardUi: a line edit named by the first argument and bound by its
// DataField property to the field in the second. QLineEdit has no such property itself, hence
// stdset="0", which makes the form loader set it as a dynamic one.
QString edit(const QString &name, const QString &field)
{
    return QStringLiteral("<item><widget class=\"QLineEdit\" name=\"%1\"><property name=\"DataField\" "
                          "stdset=\"0\"><string>%2</string></property></widget></item>")
        .arg(name, field);
}

// Returns void because ASSERT_TRUE can be used just in such functions. Truncate replaces an
// earlier file of the same name, and the text goes out as UTF-8, which the Czech captions need.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Lines of an order shown in a grid card.
class TZakazkaPolGrid : public TDetailFormGrid {
public:
    using TDetailFormGrid::TDetailFormGrid;
    const TZaznamClass &GetZaznamClassDetail() const override { return urtest::TZakazkaPolClass::Instance(); }
    // The tests insert line "b" before "a" for the first order and expect a, b, so the sequence
    // they see comes from this clause and not from insertion.
    QString GetSqlOrderBy() const override { return QStringLiteral("ZakazkaPol.Text"); }
    QString GetNameFastReport() const override { return QStringLiteral("Polozky"); }
};

// A dataset card whose query keeps the loader busy for a while.
class TSlowCard : public TDetailFormDataset {
public:
    using TDetailFormDataset::TDetailFormDataset;
    // The %d takes the id of the wanted row. The subquery counts over a cross join of three copies
    // of the table, and a count is at least 0 in every case, so the condition costs time without
    // changing which row is returned.
    QString GetSQL() override
    {
        return QStringLiteral("select Zakazka.id, Zakazka.Nazev from Zakazka where Zakazka.id=%d and "
                              "(select count(*) from Zakazka a, Zakazka b, Zakazka c where a.id < 10 and b.id < 300) >= 0");
    }
};

// A grid computed from the order's row: its quantity and twice its amount.
class TZakazkaSouhrn : public TDetailFormMemGrid {
public:
    using TDetailFormMemGrid::TDetailFormMemGrid;
    QString GetNameFastReport() const override { return QStringLiteral("Souhrn"); }
    // The master fields the computation reads.
    void GetFieldNames(StringArray &names) override { names = {QStringLiteral("id"), QStringLiteral("Mnozstvi")}; }
    // The definitions are cleared first, so asking for them again does not double the columns.
    // Each caption equals its field name, and both columns must be visible for the grid to show
    // the two that the tests count.
    void GetGridFieldDefs(TFieldDefsMXArray &defs) override
    {
        defs.clear();
        for (const auto &[name, type] : {std::pair{"Popis", ftWideString}, std::pair{"Hodnota", ftInteger}}) {
            TFieldDefMX d;
            d.FieldName = QString::fromLatin1(name);
            d.DisplayLabel = d.FieldName;
            d.FieldType = type;
            d.Width = 20;
            d.Visible = true;
            defs.push_back(d);
        }
    }
    // Reads the computed table from its first row to the end as "Popis=Hodnota" texts, such as
    // "Množství=5". It moves the table's cursor and leaves it past the last row.
    QStringList rows()
    {
        QStringList out;
        for (AdoMDGrid().First(); !AdoMDGrid().Eof(); AdoMDGrid().Next())
            out << AdoMDGrid().FieldByName(QStringLiteral("Popis"))->AsString() + QLatin1Char('=') +
                       AdoMDGrid().FieldByName(QStringLiteral("Hodnota"))->AsString();
        return out;
    }

protected:
    // Takes the amount from the record it is handed, without relying on where the cursor of the
    // master data stands. The result table is emptied first, otherwise the lines of the previous
    // row would stay above the new ones. An amount of 5 gives the two rows 5 and 10.
    void ReadRecordAfter(MemTable &data, Bookmark record) override
    {
        const int mnozstvi = data.RecordValue(record, data.FieldByName(QStringLiteral("Mnozstvi"))).toInt();
        AdoMDGrid().EmptyTable();
        AdoMDGrid().AppendRecord({Variant(QStringLiteral("Množství")), Variant(mnozstvi)});
        AdoMDGrid().AppendRecord({Variant(QStringLiteral("Dvojnásobek")), Variant(2 * mnozstvi)});
    }
};

// A description card whose texts the list class writes.
class TZakazkaPopis : public TDetailFormLinkLabelUrb {
public:
    using TDetailFormLinkLabelUrb::TDetailFormLinkLabelUrb;
    void GetPopis(QString &text) override { text = QStringLiteral("Zakázky se <b>počítají</b> v kusech."); }
    void GetNadpis(QString &text) override { text = QStringLiteral("O zakázkách"); }
};

const QString GridUi = QStringLiteral("<item><widget class=\"QTableView\" name=\"DBGridMX1\"/></item>");

} // namespace

// Gives each test its own program folder with a folder for card files, on top of the list and
// database of RecordListDb. A test writes its cards there, calls make() to build the list, and
// then works with the list's detail panel. The helpers that go through panel() need the list to
// exist.
class DetailPanel : public RecordListDb {
protected:
    QString dfm;
    ScopedServices<TUrFormsServices> forms;

    // The base runs first because the program folder is placed under its dir. The cache of card
    // descriptions is cleared so that nothing read for an earlier test is used with the new
    // folder.
    void SetUp() override
    {
        RecordListDb::SetUp();
        ProgramFolder::create(dir.path() + QStringLiteral("/prog"), TestResourcesDir());
        dfm = ProgramFolder::instance().ensure(ProgramFolder::Sub::Dfm);
        ClearDFMInfoCache();
    }
    // The base is torn down while the program folder is still set; the folder is reset last.
    void TearDown() override
    {
        RecordListDb::TearDown();
        ClearDFMInfoCache();
        ProgramFolder::reset();
    }

    // Writes the two files that make up a card: the form in .dfm and its description in .ini. The
    // extra text is appended inside the [set] section, so it must be made of whole "Key=value"
    // lines ending in a line break. Tests that expect the card in the list write it before make().
    void card(const QString &name, const QString &formName, const QString &userName, int poradi,
              const QString &body, const QString &extra = {})
    {
        writeFile(dfm + name + QStringLiteral(".dfm"), cardUi(body));
        writeFile(dfm + name + QStringLiteral(".ini"),
                  QStringLiteral("[set]\nFormName=%1\nUserName=%2\nPoradi=%3\n%4")
                      .arg(formName, userName)
                      .arg(poradi)
                      .arg(extra));
    }
    TSeznDetailPanel &panel() { return *list->DetailPanel(); }
    QStringList tabs()
    {
        QStringList t;
        for (int i = 0; i < panel().TabSetDetail->count(); ++i) t << panel().TabSetDetail->tabText(i);
        return t;
    }
    // Gives null both when no card form is shown and when the form has no such control, so a test
    // can assert the result before reading its text.
    DBEdit *cardEdit(const char *name)
    {
        QWidget *form = panel().DetailForm() ? panel().DetailForm()->Form() : nullptr;
        return form ? FindChildControl<DBEdit>(*form, QString::fromLatin1(name)) : nullptr;
    }
    int idOfRow(int row) { return table().RowValue(row, table().FieldByName(QStringLiteral("id"))).toInt(); }
    // A dataset card over the list's table on the loader thread.
    template <class Card = TDetailFormDataset>
    std::unique_ptr<Card> threadedCard(QWidget &host)
    {
        // The host, the source table, the field definitions and the thread switch are all set
        // before Init, which uses them to build the form and start the loader. The card is named
        // "Karta", so the caller must have written Karta.dfm beforehand. Callers declare the host
        // before the card, which means the card is destroyed first.
        auto c = std::make_unique<Card>(QStringLiteral("Karta"));
        c->SetPanelDetail(&host, nullptr);
        c->InitValue(list->AdoMd(), pripojeni, &TZakazkaClass::Instance());
        QString from;
        list->GetSqlFrom(true, from);
        c->InitList(list->FieldDefsMX(), {}, {}, from);
        c->SetMultiThread(true);
        c->Init();
        return c;
    }
    // Polls a condition for up to ten seconds. qWait runs the event loop between the checks, which
    // lets results queued by the loader thread reach the main thread; a plain sleep would hold
    // them back. The final call decides the result, so a condition met just at the limit still
    // counts.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) QTest::qWait(10);
        return done();
    }
};

TEST_F(DetailPanel, DescriptionsReadWithOrWithoutSectionAndKeepDefaults)
{
    // This description has no section header and an order that is not a number. Its caption is
    // still read, the order falls back to 0, and the missing keys give a card that is visible and
    // editable.
    writeFile(dfm + QStringLiteral("A.ini"), QStringLiteral("FormName=X\nUserName=Bez sekce\nPoradi=abc\n"));
    writeFile(dfm + QStringLiteral("B.ini"),
              QStringLiteral("[set]\nFormName=X\nUserName=Sekce\nReadOnly=1\nVisible=0\nPoradi=3\n"
                             "FileNameDfm=Jina.dfm\nDetailFormClassName=TMrizka\n"));
    const TDFMInfo a = ReadDFMInfo(dfm + QStringLiteral("A.ini"));
    EXPECT_EQ(a.UserName, QStringLiteral("Bez sekce"));
    EXPECT_FALSE(a.ReadOnly);
    EXPECT_TRUE(a.Visible);
    EXPECT_EQ(a.Poradi, 0);
    EXPECT_EQ(a.CardName(), QStringLiteral("A"));
    const TDFMInfo b = ReadDFMInfo(dfm + QStringLiteral("B.ini"));
    EXPECT_TRUE(b.ReadOnly);
    EXPECT_FALSE(b.Visible);
    EXPECT_EQ(b.Poradi, 3);
    EXPECT_EQ(b.FileNameDfm, QStringLiteral("Jina.dfm"));
    EXPECT_EQ(b.DetailFormClassName, QStringLiteral("TMrizka"));

    // Written back into "set" and read the same.
    TDFMInfo c = a;
    c.UserName = QStringLiteral("Přejmenovaná");
    c.Poradi = 5;
    WriteDFMInfo(dfm + QStringLiteral("C.ini"), c);
    const TDFMInfo back = ReadDFMInfo(dfm + QStringLiteral("C.ini"));
    EXPECT_EQ(back.UserName, QStringLiteral("Přejmenovaná"));
    EXPECT_EQ(back.Poradi, 5);
    EXPECT_TRUE(back.Visible);
    // The values came from a file without any section, yet the written file has one.
    EXPECT_TRUE(IniFile(dfm + QStringLiteral("C.ini")).SectionExists(QStringLiteral("set")));
}

TEST_F(DetailPanel, CardNamesStayInTheFolderAndNumberOnFromTheHighest)
{
    // A name is refused when it is empty, holds a slash or backslash, or contains two dots in a
    // row, even in the middle as in "x..y". DetailCardPath throws for the same names instead of
    // returning a path.
    for (const char *bad : {"..", "../x", "a/b", "a\\b", "", "x..y"}) {
        EXPECT_FALSE(IsDetailCardName(QString::fromUtf8(bad))) << bad;
        EXPECT_THROW(DetailCardPath(QString::fromUtf8(bad), QStringLiteral(".dfm")), EErrorMX) << bad;
    }
    EXPECT_TRUE(IsDetailCardName(QStringLiteral("TZakazkaSeznDetail_1")));

    // With no card in the folder the numbering starts at 1.
    EXPECT_EQ(NextDetailCardName(QStringLiteral("TZakazkaSezn")), QStringLiteral("TZakazkaSeznDetail_1"));
    for (const char *f : {"TZakazkaSeznDetail_1.dfm", "TZakazkaSeznDetail_7.dfm", "TZakazkaSeznDetail_x.dfm",
                          "TJinySeznDetail_30.dfm"})
        writeFile(dfm + QString::fromLatin1(f), QString());
    // The highest number of this list is 7, so the next is 8 and the gap from 2 to 6 is not
    // filled. The suffix "x" is no number, and 30 belongs to another list.
    EXPECT_EQ(NextDetailCardName(QStringLiteral("TZakazkaSezn")), QStringLiteral("TZakazkaSeznDetail_8"));
}

TEST_F(DetailPanel, ListOffersItsVisibleCardsInOrderAndShowsTheCurrentRow)
{
    // The second card is written before the first, so the expected tab order has to come from
    // Poradi and not from the order of writing. One of its edits is bound to a field that does not
    // exist, to show what happens to the rest of the card.
    card(QStringLiteral("K2"), QStringLiteral("TZakazkaSezn"), QStringLiteral("Druhá"), 2,
         edit(QStringLiteral("editNazev"), QStringLiteral("Nazev")) +
             edit(QStringLiteral("editChyba"), QStringLiteral("Neexistuje")) +
             edit(QStringLiteral("editPozn"), QStringLiteral("Pozn")));
    card(QStringLiteral("K1"), QStringLiteral("TZakazkaSezn"), QStringLiteral("První"), 1,
         edit(QStringLiteral("editCislo"), QStringLiteral("Cislo")));
    card(QStringLiteral("K3"), QStringLiteral("TZakazkaSezn"), QStringLiteral("Skrytá"), 3, QString(),
         QStringLiteral("Visible=0\n"));
    // This card belongs to another list. Its order 0 would put it in front of the others if the
    // form name were not compared.
    card(QStringLiteral("Cizi"), QStringLiteral("TJinySezn"), QStringLiteral("Cizí"), 0, QString());
    make();
    list->OpenTableDefFiltr(false, true);
    EXPECT_EQ(tabs(), QStringList({QStringLiteral("První"), QStringLiteral("Druhá")}));
    // Shown, the strip is tall enough for the captions of the tabs filled while it was hidden.
    list->resize(900, 600);
    list->show();
    QCoreApplication::processEvents();
    EXPECT_GE(panel().TabSetDetail->height(), panel().TabSetDetail->sizeHint().height());
    ASSERT_TRUE(panel().PanelDetailZobrazeni());
    ASSERT_TRUE(cardEdit("editCislo"));

    // Without the thread the card shows the list's own row; its fields join the list's.
    panel().TabSetDetail->setCurrentIndex(1);
    ASSERT_TRUE(cardEdit("editNazev"));
    EXPECT_TRUE(table().FindField(QStringLiteral("Pozn")));
    // A wrong field name does not stop the card from loading: this edit shows an error text while
    // its neighbours go on displaying their fields.
    EXPECT_EQ(cardEdit("editChyba")->text(), QStringLiteral("Chybná reference"));
    table().First();
    const QString first = cardEdit("editNazev")->text();
    table().Next();
    EXPECT_NE(cardEdit("editNazev")->text(), first);
    // A text that differs from the first row could still belong to a wrong row, so it is also
    // compared with the table's current record.
    EXPECT_EQ(cardEdit("editNazev")->text(), table().FieldByName(QStringLiteral("Nazev"))->AsString());

    // The shown card comes back with the list.
    make();
    EXPECT_EQ(panel().SelectedCard(), QStringLiteral("K2"));
}

TEST_F(DetailPanel, BrokenCardIsLoggedAndLeavesThePanelEmpty)
{
    // The XML breaks off in the middle of a tag, while the description beside it is intact. The
    // tab can therefore be offered from the .ini, and the failure comes when the form itself is
    // loaded.
    writeFile(dfm + QStringLiteral("Zly.dfm"), QStringLiteral("<ui><widget class="));
    writeFile(dfm + QStringLiteral("Zly.ini"), QStringLiteral("[set]\nFormName=TZakazkaSezn\nUserName=Zlá\n"));
    ScopedCapturedLog captured;
    make();
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("Zlá")});
    EXPECT_EQ(panel().DetailForm(), nullptr);
    EXPECT_TRUE(captured.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Karta detailního zobrazení je poškozená")));
    // The log has to name the file too, so that the broken card can be found among the others.
    EXPECT_TRUE(captured.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Zly.dfm")));
}

TEST_F(DetailPanel, GridCardListsTheLinesOfTheCurrentRow)
{
    // Order 1 gets two lines, order 2 gets one and order 3 none, which covers a sorted list, a
    // change of row and an empty grid.
    for (const auto &[id, text] : {std::pair{1, "b"}, std::pair{1, "a"}, std::pair{2, "c"}})
        ExecSQL(QStringLiteral("INSERT INTO ZakazkaPol (IdZakazky, Text) VALUES (%1, '%2')").arg(id).arg(text), &db);
    card(QStringLiteral("Mrizka"), QStringLiteral("TZakazkaSezn"), QStringLiteral("Položky"), 1,
         QStringLiteral("<item><widget class=\"QTableView\" name=\"DBGridMX1\"/></item>"),
         QStringLiteral("DetailFormClassName=TZakazkaPolGrid\n"));
    make([](TZakazkaSezn &l) {
        // The registered name must equal DetailFormClassName in the card's description, because
        // the panel uses it to pick the function that creates the card object.
        l.DetailPanel()->DetailFormClassList().Add(
            {QStringLiteral("TZakazkaPolGrid"),
             [](const QString &f) { return std::make_unique<TZakazkaPolGrid>(f); }, {}});
    });
    list->OpenTableDefFiltr(false, true);
    panel().SheetDetail_Refresh();
    auto *grid = dynamic_cast<TZakazkaPolGrid *>(panel().DetailForm());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->GetDBGrid());
    EXPECT_EQ(panel().Kind(), TDetailCardKind::Grid);
    // Walks the card's own dataset, not the list's, so reading the lines does not move the current
    // order.
    auto texts = [&] {
        QStringList t;
        for (grid->AdoMD().First(); !grid->AdoMD().Eof(); grid->AdoMD().Next())
            t << grid->AdoMD().FieldByName(QStringLiteral("Text"))->AsString();
        return t;
    };
    ASSERT_TRUE(list->LocateZaznam(QStringLiteral("id"), Variant(1)));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // The card's grid shows them under the class's labels.
    ASSERT_TRUE(grid->GetDBGrid()->GetFieldColumn(QStringLiteral("Text")));
    EXPECT_EQ(grid->GetDBGrid()->model()->rowCount(), 2);
    list->resize(720, 520);
    list->show();
    QApplication::processEvents();
    SaveScreenshot(*list, "seznam_s_detailem");
    ASSERT_TRUE(list->LocateZaznam(QStringLiteral("id"), Variant(2)));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("c")});
    ASSERT_TRUE(list->LocateZaznam(QStringLiteral("id"), Variant(3)));
    // An order without lines has to empty the grid; the line of order 2 must not remain.
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(DetailPanel, LoaderFollowsFastMovesAndLoadsOnlyTheLast)
{
    make();
    list->OpenTableDefFiltr(false, true);
    QWidget host;
    // A layout created with a widget as its parent is installed on that widget and deleted with
    // it, so it needs no variable.
    new QVBoxLayout(&host);
    writeFile(dfm + QStringLiteral("Karta.dfm"), cardUi(edit(QStringLiteral("editNazev"), QStringLiteral("Nazev"))));
    auto c = threadedCard(host);
    ASSERT_TRUE(c->Form());
    ASSERT_TRUE(c->DatasetThread()->isRunning());

    // Two moves before the main thread is free again: the first result is stale.
    c->Refresh(5, false);
    // msleep handles no events, unlike qWait. That keeps the result of row 5 undelivered until row
    // 7 has been requested, which is the situation under test.
    QThread::msleep(250); // the loader reads row 5 meanwhile; its result waits in the queue
    c->Refresh(7, false);
    ASSERT_TRUE(waitFor([&] { return c->LoadCount() > 0 && !c->Stale(); }));
    // The extra wait gives a late result of row 5 time to arrive. The count must still be 1
    // afterwards, which shows that the stale result was dropped and not merely overtaken.
    QTest::qWait(300);
    EXPECT_EQ(c->LoadCount(), 1);
    EXPECT_EQ(c->AdoMD().FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("N7"));
    EXPECT_EQ(FindChildControl<DBEdit>(*c->Form(), QStringLiteral("editNazev"))->text(), QStringLiteral("N7"));

    // The same id again: reloaded unless the caller says not to.
    c->Refresh(7, true);
    // No load is expected here, so there is no condition to wait for; a fixed pause gives an
    // unwanted one the chance to appear.
    QTest::qWait(300);
    EXPECT_EQ(c->LoadCount(), 1);
    c->Refresh(7, false);
    ASSERT_TRUE(waitFor([&] { return c->LoadCount() == 2; }));
}

TEST_F(DetailPanel, LoaderEndsCleanlyWhileItsQueryRuns)
{
    make();
    list->OpenTableDefFiltr(false, true);
    QWidget host;
    new QVBoxLayout(&host);
    writeFile(dfm + QStringLiteral("Karta.dfm"), cardUi(edit(QStringLiteral("editNazev"), QStringLiteral("Nazev"))));
    auto c = threadedCard<TSlowCard>(host);
    c->Refresh(3, false);
    // Destroying an idle loader would prove nothing, so the test goes on only once the thread is
    // working on row 3.
    ASSERT_TRUE(waitFor([&] { return c->DatasetThread()->Processing() && c->DatasetThread()->RequestedId() == 3; }));
    ScopedCapturedLog captured;
    c.reset(); // waits for the query, never for this thread
    QTest::qWait(50);
    // The message announces a forced end of the thread. Its absence shows that the thread finished
    // by itself, which is why the log is captured before the card is destroyed.
    EXPECT_FALSE(captured.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Násilné ukončení DatasetThread")));
}

TEST_F(DetailPanel, LoaderErrorsAreLoggedWithTheThreadNameAndLoadingGoesOn)
{
    make();
    list->OpenTableDefFiltr(false, true);
    QWidget host;
    new QVBoxLayout(&host);
    writeFile(dfm + QStringLiteral("Karta.dfm"), cardUi(edit(QStringLiteral("editNazev"), QStringLiteral("Nazev"))));
    auto c = threadedCard(host);
    ScopedCapturedLog captured;
    // The statement is replaced in the thread alone. The card keeps its own text, which is used
    // below to put the working query back.
    c->DatasetThread()->SetSql(QStringLiteral("select Nic from Neexistuje where id=%d"));
    c->Refresh(4, false);
    ASSERT_TRUE(waitFor([&] { return captured.lines().join(QLatin1Char('\n')).contains(QStringLiteral("ThreadName: TDatasetThread Karta")); }));
    c->DatasetThread()->SetSql(c->Sql());
    c->Refresh(4, false);
    // The failed request does not count as a load, so the first success brings the counter to 1.
    ASSERT_TRUE(waitFor([&] { return c->LoadCount() == 1; }));
    EXPECT_EQ(c->AdoMD().FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("N4"));
}

TEST_F(DetailPanel, CardCommandsCreateRenameAndDeleteFiles)
{
    make();
    list->OpenTableDefFiltr(false, true);
    // Queues two answers for one prompt: the first types the name, the second presses button 0.
    // They run later, when the command opens its dialog, so they must be queued before the click,
    // and the text is captured by value.
    auto answerText = [this](const QString &text) {
        dialogs->push(ScriptedAnswer::Do([text](QDialog &d) { d.findChild<QLineEdit *>()->setText(text); }));
        dialogs->push(ScriptedAnswer::Press(0));
    };

    // Not saved in the designer: nothing stays.
    forms->DetailCardDesigner = [](const QString &, const TFieldDefsMXArray &, QWidget *) { return false; };
    answerText(QStringLiteral("Neuložená"));
    panel().mNovaKartaClick();
    EXPECT_TRUE(QDir(dfm).entryList({QStringLiteral("TZakazkaSezn*")}, QDir::Files).isEmpty());

    // Saved: the card starts as the shipped template, gets its description and is shown.
    QString designed;
    // The stub notes the path it was given and reports a save without touching the file. Whatever
    // the panel shows afterwards is therefore what the new card was created with.
    forms->DetailCardDesigner = [&designed](const QString &file, const TFieldDefsMXArray &, QWidget *) {
        designed = file;
        return true;
    };
    answerText(QStringLiteral("Moje karta"));
    panel().mNovaKartaClick();
    // The number is 1 again, because the abandoned card left no file behind that would have raised
    // it.
    EXPECT_EQ(designed, dfm + QStringLiteral("TZakazkaSeznDetail_1.dfm"));
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("Moje karta")});
    EXPECT_TRUE(panel().PanelDetailZobrazeni());
    ASSERT_TRUE(panel().DetailForm() && panel().DetailForm()->Form());
    // This label comes from the shipped template, so finding it proves that the new card was
    // filled from there.
    EXPECT_TRUE(panel().DetailForm()->Form()->findChild<QLabel *>(QStringLiteral("labNapoveda")));
    const TDFMInfo info = ReadDFMInfo(dfm + QStringLiteral("TZakazkaSeznDetail_1.ini"));
    EXPECT_EQ(info.FormName, QStringLiteral("TZakazkaSezn"));
    EXPECT_EQ(info.Poradi, 1);

    // Renaming changes the caption only.
    answerText(QStringLiteral("Přejmenovaná"));
    panel().mPrejmenovatKartuClick();
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("Přejmenovaná")});
    // The card is still known by its old file name; the new caption lives in the description.
    EXPECT_EQ(panel().SelectedCard(), QStringLiteral("TZakazkaSeznDetail_1"));

    // The popup's items follow the card.
    panel().pmDetailPopup();
    EXPECT_TRUE(panel().mSmazatKartu->isEnabled());

    panel().mSmazatKartuClick();
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_FALSE(QFile::exists(dfm + QStringLiteral("TZakazkaSeznDetail_1.dfm")));
    EXPECT_FALSE(QFile::exists(dfm + QStringLiteral("TZakazkaSeznDetail_1.ini")));
    // With its last card deleted the panel has nothing to show and hides itself.
    EXPECT_FALSE(panel().PanelDetailZobrazeni());
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(DetailPanel, ReadOnlyCardCannotBeEditedAndHidingAsksFirst)
{
    card(QStringLiteral("Pevna"), QStringLiteral("TZakazkaSezn"), QStringLiteral("Pevná"), 1,
         edit(QStringLiteral("editCislo"), QStringLiteral("Cislo")), QStringLiteral("ReadOnly=1\n"));
    make();
    // Opening the popup is what updates its items, so it has to run before they are checked. A
    // read-only card blocks editing and deleting, while creating another card stays possible.
    panel().pmDetailPopup();
    EXPECT_FALSE(panel().mUpravitkartu->isEnabled());
    EXPECT_FALSE(panel().mSmazatKartu->isEnabled());
    EXPECT_TRUE(panel().mNovaKarta->isEnabled());

    // The same command is triggered twice. Esc leaves the panel shown, and button 0 confirms and
    // hides it. Each answer is queued first because the dialog opens inside trigger().
    dialogs->push(ScriptedAnswer::Esc());
    panel().mPanelDetailZobrazeni->trigger();
    EXPECT_TRUE(panel().PanelDetailZobrazeni());
    dialogs->push(ScriptedAnswer::Press(0));
    panel().mPanelDetailZobrazeni->trigger();
    EXPECT_FALSE(panel().PanelDetailZobrazeni());
    EXPECT_EQ(panel().mZobrazeniDetailu->text(), QStringLiteral("Zobrazit detaily"));
    EXPECT_TRUE(lastDialogText().contains(QStringLiteral("Panel detailu položky bude schován.")));
}

TEST_F(DetailPanel, CloseButtonNamesTheRegisterOnlyWhenNarrow)
{
    make();
    list->show();
    list->resize(600, 500);
    // Resizing takes effect through events, so the loop must run before the width and the caption
    // are read.
    QTest::qWait(20);
    // The short caption is expected on a narrow button panel. The width is asserted first so that
    // a layout change shows up as a broken precondition and not as a wrong text.
    ASSERT_LT(list->panelTlacitka->width(), 700);
    EXPECT_EQ(list->BtnZavrit->text(), QStringLiteral("Zavřít evidenci "));
    list->SetBtnZavritCaption(QStringLiteral("Zavřít výrobny"));
    list->resize(1000, 500);
    QTest::qWait(20);
    EXPECT_EQ(list->BtnZavrit->text(), QStringLiteral("Zavřít výrobny"));
    // The button must grow with its caption: the width of the text in the button's own font plus
    // 30 pixels.
    EXPECT_GE(list->BtnZavrit->minimumWidth(),
              QFontMetrics(list->BtnZavrit->font()).horizontalAdvance(QStringLiteral("Zavřít výrobny")) + 30);
}

TEST_F(DetailPanel, ComputedGridCardFollowsTheRowWithAndWithoutTheLoader)
{
    card(QStringLiteral("Souhrn"), QStringLiteral("TZakazkaSezn"), QStringLiteral("Souhrn"), 1, GridUi,
         QStringLiteral("DetailFormClassName=TZakazkaSouhrn\n"));
    make([](TZakazkaSezn &l) {
        l.DetailPanel()->DetailFormClassList().Add(
            {QStringLiteral("TZakazkaSouhrn"), [](const QString &f) { return std::make_unique<TZakazkaSouhrn>(f); }, {}});
    });
    list->OpenTable(QStringLiteral("Zakazka.Id <= 10"));
    panel().SheetDetail_Refresh();
    auto *souhrn = dynamic_cast<TZakazkaSouhrn *>(panel().DetailForm());
    ASSERT_TRUE(souhrn);
    EXPECT_EQ(panel().Kind(), TDetailCardKind::GridBase);
    ASSERT_TRUE(souhrn->GetDBGrid());
    // These are the two columns defined in GetGridFieldDefs; the fields of the master row do not
    // appear as columns.
    EXPECT_EQ(souhrn->GetDBGrid()->ColumnCount(), 2);
    // Without the loader the list's own row is handed over.
    ASSERT_TRUE(list->LocateZaznam(QStringLiteral("id"), Variant(5)));
    EXPECT_EQ(souhrn->rows(), QStringList({QStringLiteral("Množství=5"), QStringLiteral("Dvojnásobek=10")}));
    ASSERT_TRUE(list->LocateZaznam(QStringLiteral("id"), Variant(7)));
    EXPECT_EQ(souhrn->rows().first(), QStringLiteral("Množství=7"));

    // With the loader the master row is read on its thread, then computed.
    QWidget host;
    new QVBoxLayout(&host);
    writeFile(dfm + QStringLiteral("Karta.dfm"), cardUi(GridUi));
    // Declared after the host, so the card and its loader are gone before the widget that holds
    // its form.
    TZakazkaSouhrn threaded(QStringLiteral("Karta"));
    threaded.SetPanelDetail(&host, nullptr);
    threaded.InitValue(&host, list->AdoMd(), pripojeni, &TZakazkaClass::Instance());
    threaded.SetMultiThread(true);
    threaded.Init();
    threaded.Refresh(9, false);
    ASSERT_TRUE(waitFor([&] { return threaded.LoadCount() > 0; }));
    // The card keeps two tables. AdoMD holds the single master row that was read, and the computed
    // lines are in AdoMDGrid, which rows() walks.
    EXPECT_EQ(threaded.AdoMD().RecordCount(), 1) << "the master row";
    EXPECT_EQ(threaded.rows(), QStringList({QStringLiteral("Množství=9"), QStringLiteral("Dvojnásobek=18")}));
}

TEST_F(DetailPanel, DescriptionCardShowsTheTextsOfItsClass)
{
    card(QStringLiteral("Popis"), QStringLiteral("TZakazkaSezn"), QStringLiteral("Popis"), 1,
         QStringLiteral("<item><widget class=\"QLabel\" name=\"LinkLabelPopis\"/></item>"),
         QStringLiteral("DetailFormClassName=TZakazkaPopis\n"));
    make([](TZakazkaSezn &l) {
        // The list gets a description of its own, so the last check can tell whether the card
        // shows the text of its class or that of the list.
        l.labPopisSeznamu->setText(QStringLiteral("Seznam zakázek\nText seznamu"));
        l.DetailPanel()->DetailFormClassList().Add(
            {QStringLiteral("TZakazkaPopis"), [](const QString &f) { return std::make_unique<TZakazkaPopis>(f); }, {}});
    });
    panel().SheetDetail_Refresh();
    auto *popis = dynamic_cast<TZakazkaPopis *>(panel().DetailForm());
    ASSERT_TRUE(popis);
    EXPECT_EQ(popis->Nadpis(), QStringLiteral("O zakázkách"));
    auto *label = popis->Form()->findChild<QLabel *>(QStringLiteral("LinkLabelPopis"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->text().contains(QStringLiteral("<b>počítají</b>")));
    EXPECT_FALSE(label->text().contains(QStringLiteral("Text seznamu")));
}

TEST_F(DetailPanel, UserPrintDetailsFollowThePrintTableRows)
{
    for (const auto &[id, text] : {std::pair{1, "b"}, std::pair{1, "a"}, std::pair{2, "c"}})
        ExecSQL(QStringLiteral("INSERT INTO ZakazkaPol (IdZakazky, Text) VALUES (%1, '%2')").arg(id).arg(text), &db);
    make([](TZakazkaSezn &l) {
        TDetailFormClassList &classes = l.DetailPanel()->DetailFormClassList();
        classes.Add({QStringLiteral("TZakazkaPolGrid"), [](const QString &f) { return std::make_unique<TZakazkaPolGrid>(f); }, {}});
        classes.Add({QStringLiteral("TZakazkaSouhrn"), [](const QString &f) { return std::make_unique<TZakazkaSouhrn>(f); }, {}});
        classes.Add({QStringLiteral("TSlowCard"), [](const QString &f) { return std::make_unique<TSlowCard>(f); }, {}});
    });
    // The print table: the rows being printed.
    TAdoMD master;
    // The cards take their input from these fields: the order lines are looked up by id, and the
    // summary is computed from Mnozstvi.
    master.AddField(QStringLiteral("id"), ftInteger);
    master.AddField(QStringLiteral("Mnozstvi"), ftInteger);
    master.CreateDataSet();
    int ownScrolls = 0;
    master.AfterScroll = [&ownScrolls](DataSet &) { ++ownScrolls; };
    // The amounts are ten times the id. In the list's table row 5 holds 5, so a summary of 20 for
    // row 2 shows that the value was taken from the print table.
    for (int id : {1, 2, 3}) master.AppendRecord({Variant(id), Variant(10 * id)});
    master.First();

    auto lines = [](TDetailFormMX &d) {
        QStringList t;
        for (d.AdoMD().First(); !d.AdoMD().Eof(); d.AdoMD().Next()) t << d.AdoMD().FieldByName(QStringLiteral("Text"))->AsString();
        return t;
    };
    {
        // The object lives just inside this block, because the check after it needs the print
        // table's event to have been released.
        TSeznPrintDetail print(master, list->GetDatasetPrintDetail(master, pripojeni));
        // Three classes are registered, but TSlowCard is no grid and is left out of printing.
        ASSERT_EQ(print.Details().size(), 2u) << "grid cards only";
        EXPECT_EQ(print.Datasets()[0].first, QStringLiteral("Polozky"));
        EXPECT_EQ(print.Datasets()[1].first, QStringLiteral("Souhrn"));
        auto &polozky = *print.Details()[0];
        auto &souhrn = static_cast<TZakazkaSouhrn &>(*print.Details()[1]);
        EXPECT_TRUE(polozky.Printing());
        // A card made for printing holds data alone; no form is created for it.
        EXPECT_EQ(polozky.Form(), nullptr);

        // Printing: only the datasets the template uses follow the rows.
        print.Follow(false, {QStringLiteral("POLOZKY")});
        // The template asks for "POLOZKY" while the card calls itself "Polozky", so names are
        // matched without regard to case. Follow also loads the current row at once, before any
        // move.
        EXPECT_EQ(lines(polozky), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        master.Next();
        EXPECT_EQ(lines(polozky), QStringList{QStringLiteral("c")});
        // The summary was not named by the template, so moving to the next row did not make it
        // load anything.
        EXPECT_EQ(souhrn.LoadCount(), 0);
        EXPECT_GE(ownScrolls, 1) << "the print table's own event still runs";

        // Designing: all of them.
        print.Follow(true, {});
        // Switching to design mode loads the summary straight away for row 2, without waiting for
        // the next move.
        EXPECT_EQ(souhrn.rows().first(), QStringLiteral("Množství=20"));
        master.Next();
        EXPECT_TRUE(lines(polozky).isEmpty());
        EXPECT_EQ(souhrn.rows().first(), QStringLiteral("Množství=30"));
    }
    // The count is taken after the print object is gone. A single move must then add exactly 1:
    // fewer would mean that the event was lost, more that it was chained twice.
    const int before = ownScrolls;
    master.First();
    EXPECT_EQ(ownScrolls, before + 1) << "the print table's event is given back";
}
