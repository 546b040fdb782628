// A record list's notifications over a real database: which row's
// notification the window shows, by its own or the class's central show
// setting, and when browsing shows it.
#include "RecordListFixture.h"

#include "CapturedLog.h"
#include "Field.h"
#include "JclSimpleXMLMX.h"
#include "StringFunctions.h"
#include "UrFormsServices.h"
#include "uFormUrSeznList.h"
#include "uUrUpzn.h"
#include "uUrServices.h"

#include <QTest>
#include <optional>

using namespace reclist;

namespace {

// Orders whose rows carry a notification.
class TUpznZakazkaClass : public TZaznamClassOf<TUpznZakazkaClass, TZakazkaClass, TZakazka> {
public:
    // The UpznShow callback in the fixture compares this name, to check that a notification
    // arrives with this class and not with the parent one.
    QString ClassName() const override { return QStringLiteral("TUpznZakazka"); }
    bool GetMaUpzn() const override { return true; }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZakazkaClass::GetFieldDefsMX();
        // The new field takes the index right after iObr, so it does not collide with that one.
        // Its name has to match the column that SetUp adds to the table.
        AddFieldDefMX(defs, urtest::def("Upzn", ftWideMemo, TZakazka::iObr + 1));
        return defs;
    }
};

class TUpznSezn : public TZakazkaSezn {
public:
    using TZakazkaSezn::TZakazkaSezn;
    // Makes the list work with the class above, so its rows are read together with their
    // notification column.
    const TZaznamClass *GetZaznamClass() const override { return &TUpznZakazkaClass::Instance(); }
};

// Lets open() create the list through its form class, as CreateForm is called on this class's
// instance.
class TUpznSeznClass : public TfFormUrSeznClassOf<TUpznSeznClass, TfFormUrSeznClass, TUpznSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TUpznSezn"); }
};

// A notification: its text and, when given, its own browsing setting.
QString upzn(const QString &text, std::optional<bool> vlastniListovani = std::nullopt)
{
    TUpznNas nas;
    nas.Text = text;
    // Without the argument the individual flag is left alone and the central setting decides. With
    // it, the flag is raised and the row's own value counts, even when that value is false.
    if (vlastniListovani) {
        nas.ZobrazitUpozorneniIndividual = true;
        nas.ZobrazitUpozorneni->ListovaniEvidence = *vlastniListovani;
    }
    TJclSimpleXMLMX doc;
    // The root has to be named before the notification is saved into it. The resulting text is
    // what goes into the row's Upzn column.
    doc.Root().Name = QStringLiteral("Upzn");
    nas.SaveToXml(doc.Root());
    return doc.SaveToString();
}

// The main window's notification window as the lists see it.
struct FakeUpznOkno {
    QStringList shown; // "id:text" of every showing
    // Counts only closings that found a notification showing, so repeated close calls do not add
    // up.
    int closed = 0;
    bool showing = false;
};

} // namespace

class SeznUpzn : public RecordListDb {
protected:
    ScopedServices<TUrServices> records;
    ScopedServices<TUrFormsServices> forms;
    MemTable central;
    FakeUpznOkno okno;
    // Owned by the fixture from open() until TearDown frees it. It stays null in a test that never
    // opens the list.
    TUpznSezn *upznList = nullptr;

    void SetUp() override
    {
        // The base fixture goes first, because the statement below needs its database. The column
        // must exist before a list is opened, since the class's field definitions name it.
        RecordListDb::SetUp();
        ExecSQL(QStringLiteral("ALTER TABLE Zakazka ADD COLUMN Upzn MEMO"), &db);
        central.AddField(QStringLiteral("Upzn"), ftWideMemo);
        central.CreateDataSet();
        // The table gets one record with an empty text, so the field handed out below has a
        // current row to work on.
        central.AppendRecord({Variant(QString())});
        records->upznNasCentralField = [this] { return central.FieldByName(QStringLiteral("Upzn")); };
        // Stands in for the real notification window: it notes the id and text and raises the
        // showing flag, which UpznShowing then reports back to the list.
        forms->UpznShow = [this](const TUpznNas &nas, const TVelikostOkna &, const TZaznamClass &cls, int id,
                                 const TPripojeni &) {
            EXPECT_EQ(cls.ClassName(), QStringLiteral("TUpznZakazka"));
            okno.shown << QStringLiteral("%1:%2").arg(id).arg(nas.Text);
            okno.showing = true;
            return true;
        };
        forms->UpznClose = [this] {
            if (okno.showing) ++okno.closed;
            okno.showing = false;
        };
        forms->UpznShowing = [this] { return okno.showing; };
    }
    void TearDown() override
    {
        // The list goes before the base fixture, whose connection it uses.
        if (upznList) FreeSezn(upznList);
        upznList = nullptr;
        RecordListDb::TearDown();
    }
    // An empty text is stored as NULL, which is the case of a row without a notification. The
    // update goes straight to the database, so an open list does not see it until it reads the row
    // again.
    void setUpzn(int id, const QString &xml)
    {
        ExecSQL(QStringLiteral("UPDATE Zakazka SET Upzn = %1 WHERE Id = %2")
                    .arg(xml.isEmpty() ? QStringLiteral("NULL") : QuotedStr(xml))
                    .arg(id),
                &db);
    }
    // Changes the class's setting only. A list that has already read it keeps its copy until
    // DestroyUpzn or RefreshUpzn drops it.
    void setCentral(bool listovani)
    {
        TUpznNasCentral nas;
        nas.ZobrazitUpozorneni->ListovaniEvidence = listovani;
        TUpznZakazkaClass::Instance().SetUpznNasCentral(nas);
    }
    TUpznSezn &open()
    {
        upznList = TUpznSeznClass::Instance().CreateForm(nullptr);
        // The connection is assigned before Init and OpenTable, so the list reads the same
        // database that setUpzn writes to.
        upznList->pripojeni = pripojeni;
        upznList->Init();
        upznList->OpenTable(QStringLiteral("Zakazka.Id <= 10"));
        return *upznList;
    }
    // Moves the list to the row with that id. A failed ASSERT ends only this helper, and the
    // calling test carries on.
    void go(int id) { ASSERT_TRUE(upznList->LocateZaznam(QStringLiteral("id"), Variant(id))); }
};

TEST_F(SeznUpzn, ShowsTheRowsNotificationByItsOwnOrTheCentralSetting)
{
    struct Case {
        const char *name;
        QString xml;
        bool central;
        bool shown;
    };
    const Case cases[] = {
        {"no notification", QString(), true, false},
        {"central setting shows", upzn(QStringLiteral("Revize")), true, true},
        {"central setting hides", upzn(QStringLiteral("Revize")), false, false},
        {"own setting shows over a hiding central one", upzn(QStringLiteral("Revize"), true), false, true},
        {"own setting hides over a showing central one", upzn(QStringLiteral("Revize"), false), true, false},
    };
    // Case i belongs to the row with id i + 1. The texts are written before the list opens, so it
    // reads them with its rows.
    for (int i = 0; i < int(std::size(cases)); ++i) setUpzn(i + 1, cases[i].xml);
    TUpznSezn &list = open();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        setCentral(cases[i].central);
        list.DestroyUpzn(); // the central setting is read anew
        okno = {};
        okno.showing = true; // the previous row's notification
        // Moving alone shows nothing here, as the list is not on an active page. What okno.shown
        // holds afterwards comes from the explicit ShowUpzn call.
        go(i + 1);
        list.ShowUpzn();
        EXPECT_EQ(okno.closed, 1) << "the previous notification closes first";
        // The second case, i = 1, sits on row 2 and expects "2:Revize". A hidden notification
        // expects an empty list, though the previous one is closed all the same.
        EXPECT_EQ(okno.shown, cases[i].shown ? QStringList{QStringLiteral("%1:Revize").arg(i + 1)} : QStringList());
    }
}

TEST_F(SeznUpzn, CentralSettingIsKeptUntilTheListsAreToldItChanged)
{
    setUpzn(1, upzn(QStringLiteral("Revize")));
    setCentral(true);
    TUpznSezn &list = open();
    go(1);
    list.ShowUpzn();
    ASSERT_EQ(okno.shown.size(), 1);
    // The list is not told about this change, so the next ShowUpzn still shows the notification by
    // the old setting.
    setCentral(false);
    list.ShowUpzn();
    EXPECT_EQ(okno.shown.size(), 2) << "read once per list";
    // The notification settings changed: every open list drops its copy.
    FormUrSeznList()->RefreshUpzn();
    // After the refresh the list works with the new, hiding setting, so the count of showings
    // stays at 2 below.
    EXPECT_FALSE(okno.showing);
    list.ShowUpzn();
    EXPECT_EQ(okno.shown.size(), 2);
}

TEST_F(SeznUpzn, BrowsingShowsOnlyTheActiveListsNotification)
{
    setCentral(true);
    for (int id : {1, 2, 3}) setUpzn(id, upzn(QStringLiteral("U%1").arg(id)));
    TUpznSezn &list = open();
    okno = {};
    go(2);
    EXPECT_TRUE(okno.shown.isEmpty()) << "neither the active page nor the active window";

    QWidget main;
    bool restoring = false;
    // From here on the fixture describes an active main window with this list on its active page.
    // Each condition is then taken away in turn.
    forms->MainWindow = [&main] { return &main; };
    forms->AktivniSeznam = [&list]() -> QWidget * { return &list; };
    forms->RestoringForm = [&restoring] { return restoring; };
    main.show();
    QApplication::setActiveWindow(&main);
    // Window activation is asynchronous. Without the wait, the next move could still find the
    // window inactive and show nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    go(3);
    EXPECT_EQ(okno.shown, QStringList{QStringLiteral("3:U3")});
    restoring = true;
    go(1);
    EXPECT_EQ(okno.shown.size(), 1) << "not while the main window restores its pages";
    restoring = false;
    // The main window is active and not restoring again, so only the missing active list can hold
    // the notification back.
    forms->AktivniSeznam = [] { return nullptr; };
    go(2);
    EXPECT_EQ(okno.shown.size(), 1) << "another list is on the active page";

    // The list's own message shows it once the activation is over.
    QCoreApplication::postEvent(&list, new QEvent(QEvent::Type(QEvent::User + TfFormUrSezn::WM_SHOW_UPZN)));
    QCoreApplication::processEvents();
    EXPECT_EQ(okno.shown.last(), QStringLiteral("2:U2"));
}

TEST_F(SeznUpzn, ReReadRowShowsItsNewNotificationWhileTheWindowShows)
{
    setCentral(true);
    setUpzn(4, upzn(QStringLiteral("Stará")));
    TUpznSezn &list = open();
    go(4);
    list.ShowUpzn();
    setUpzn(4, upzn(QStringLiteral("Nová")));
    // Only this call brings the new text into the list. As the window is showing, the current
    // row's notification is shown again with it.
    list.RefreshRecord(4, false);
    EXPECT_EQ(okno.shown.last(), QStringLiteral("4:Nová"));
    // Plays the notification window being closed. After that, re-reading the row must not open it
    // again.
    okno.showing = false;
    setUpzn(4, upzn(QStringLiteral("Třetí")));
    list.RefreshRecord(4, false);
    EXPECT_EQ(okno.shown.last(), QStringLiteral("4:Nová")) << "a closed window stays closed";
}

TEST_F(SeznUpzn, DamagedNotificationIsLoggedAndBrowsingGoesOn)
{
    setCentral(true);
    // The attribute and the element are never closed, so the text cannot be parsed as XML.
    setUpzn(5, QStringLiteral("<Upzn Text=\"nedokončeno"));
    setUpzn(6, upzn(QStringLiteral("Celá")));
    ScopedCapturedLog log;
    TUpznSezn &list = open();
    go(5);
    // The parsing error must not reach the caller, or moving through the rows would break off at
    // the damaged one. It is logged with the row's id instead.
    EXPECT_NO_THROW(list.ShowUpzn());
    EXPECT_TRUE(okno.shown.isEmpty());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral("(id 5)"))) << log.lines().last().toStdString();
    // The next row's intact notification still shows, so the damaged one leaves nothing behind
    // that blocks the list.
    go(6);
    list.ShowUpzn();
    EXPECT_EQ(okno.shown, QStringList{QStringLiteral("6:Celá")});
}
