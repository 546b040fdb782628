// The settings window's base on the real data modules: changes mark their
// scopes, "Uložit" stores every scope in its own database, a failure in the
// last scope rolls everything back and keeps the changes and their flags.

#include "../../records/TabUrFixture.h"

#include "ScriptedDialogService.h"
#include "UrFormsServices.h"
#include "uNasUr.h"
#include "uUrDialogServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace taburtest;

namespace {

// A settings window with one page and the help bar.
class TfNasTest : public TfNasUr {
public:
    // The page is added in the constructor, and its caption is what the window title shows after
    // opening: "Nastavení - Obecné".
    TfNasTest(QWidget *parent, int tabNas) : TfNasUr(parent, tabNas)
    {
        setObjectName(QStringLiteral("fNasTest"));
        auto *page = new QWidget;
        edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("editBarva"));
        PageList1->addTab(page, QStringLiteral("Obecné"));
    }
    bool ShowKratkyPopis() const override { return helpBar; }
    // The application's scope, posted last, fails while set.
    void BeforePostApl() override
    {
        if (failApl) throw EErrorMX(QStringLiteral("Disk je plný."));
    }
    bool failApl = false;
    // This is static because the window is created inside OpenNas, so a test has no object on
    // which to set it beforehand.
    inline static bool helpBar = false;
    QLineEdit *edit = nullptr;
};

// Works with two databases: the shared one reached through TabSpolUr() and the product's own,
// which belongs to tabUr. A save in the window spans both, so the tests check the data and the
// open transactions in each.
struct Settings : TabFixture {
    FakeUrShellServices shell;
    std::unique_ptr<TTabUrTest> tabUr;
    ScopedScriptedDialogs scripted;

    // The services are hooked up before the data modules start. The markNasModified hook links the
    // two sides: a change made in a data module's table reaches the open window through it and
    // marks the scope there. The shell hook returns the address of a member, so it is valid only
    // as long as the fixture lives.
    void SetUp() override
    {
        TabFixture::SetUp();
        ProgramFolder::instance().ensure(ProgramFolder::Sub::Tmp);
        ProgramFolder::instance().ensure(ProgramFolder::Sub::Help);
        // The element type is spelled out because the two instances have different classes, and a
        // braced list of unlike pointers cannot be deduced.
        for (const TZaznamClass *cls : std::initializer_list<const TZaznamClass *>{&TCisUzivNasClass::Instance(),
                                                                                   &urtest::TVyrobnaClass::Instance()})
            RegisterUrClass(*cls);
        (**services).shell = [this] { return &shell; };
        (**services).markNasModified = [](TUrNasSkupina s) { TfNasUr::MarkNasModified(s); };
        prepareSpol({});
        startSpol();
        tabUr = std::make_unique<TTabUrTest>();
        tabUr->Init(1, false, true);
        // The flag is static and outlives a test, so it is put back here in case the previous test
        // left it on.
        TfNasTest::helpBar = false;
    }
    void TearDown() override
    {
        // The product's data module goes first, before the base fixture tears down what it was
        // started on.
        tabUr.reset();
        TfNasUr::ResetHelpXml();
        TabFixture::TearDown();
    }
    // Leaves the record in edit state without posting. The value therefore exists only in the
    // table's buffer until the window saves or discards it.
    static void change(DataSet *table, const char *field, const Variant &v)
    {
        table->Edit();
        table->FieldByName(QString::fromLatin1(field))->SetValue(v);
    }
    QString lastRequest() { return scripted->requests().isEmpty() ? QString() : scripted->requests().last().text; }
    QString spolData(const QString &kod) { return VarToStr(spolValue(qs("SELECT Data FROM Cis WHERE Kod = '%1'").arg(kod))); }
    // Reads the product database, unlike spolData, which reads the shared one.
    QString pvrData(const QString &kod)
    {
        return VarToStr(SelectFirstValue(qs("SELECT Data FROM Cis WHERE Kod = '%1' AND TypAg = 2").arg(kod), &tabUr->dbServer));
    }
};

} // namespace

TEST_F(Settings, ChangesMarkTheirScopesAndSaveStoresThemAll)
{
    std::unique_ptr<TfNasTest> f(TfNasUr::OpenNas<TfNasTest>(0, false));
    EXPECT_EQ(f->windowTitle(), qs("Nastavení - Obecné"));
    EXPECT_FALSE(f->btnSave->isEnabled());
    // The test never touches the window's controls: it changes one table for each of the three
    // scopes, and the flags must follow from that alone.
    change(tabUr->DSmdParSys_User->GetDataSet(), "Barva", Variant(qs("modrá")));
    EXPECT_TRUE(f->ModifiedUser());
    EXPECT_TRUE(f->btnSave->isEnabled());
    change(TabSpolUr()->mdParSys_Comp, "FileSrv_RefreshInterval", Variant(42));
    change(TabSpolUr()->mdParSys_Apl, "ProxyHost", Variant(qs("proxy.example.cz")));
    EXPECT_TRUE(f->ModifiedComputer());
    EXPECT_TRUE(f->ModifiedApl());

    f->Save();
    EXPECT_FALSE(f->GetModified());
    EXPECT_FALSE(f->btnSave->isEnabled());
    // The user's scope ends up in the product database, the application's in the shared one, and
    // neither may be left with an open transaction.
    EXPECT_TRUE(pvrData(qs("adm")).contains(qs("modrá"))) << pvrData(qs("adm")).toStdString();
    EXPECT_TRUE(spolData(qs("AplNas")).contains(qs("proxy.example.cz")));
    EXPECT_FALSE(tabUr->dbServer.InTransaction());
    EXPECT_FALSE(TabSpolUr()->dbServer.InTransaction());
}

TEST_F(Settings, FailureInTheLastScopeLosesNothingAndKeepsTheFlags)
{
    std::unique_ptr<TfNasTest> f(TfNasUr::OpenNas<TfNasTest>(0, false));
    const QString userBefore = pvrData(qs("adm"));
    change(tabUr->DSmdParSys_User->GetDataSet(), "Barva", Variant(qs("zelená")));
    change(TabSpolUr()->mdParSys_Comp, "FileSrv_RefreshInterval", Variant(7));
    change(TabSpolUr()->mdParSys_Apl, "ProxyHost", Variant(qs("novy.example.cz")));
    // The application's scope is posted last, so by the time it fails the user's and the
    // computer's values have already been posted and have to be rolled back.
    f->failApl = true;

    // The button's handler reports the failure in a message box instead of letting the exception
    // out, so an answer must be waiting for it.
    scripted->push(ScriptedAnswer::Press(0));
    f->btnSaveClick();
    EXPECT_TRUE(lastRequest().contains(qs("Nastavení se nepodařilo uložit"))) << lastRequest().toStdString();
    EXPECT_TRUE(f->ModifiedUser());
    EXPECT_TRUE(f->ModifiedComputer());
    EXPECT_TRUE(f->ModifiedApl());
    EXPECT_TRUE(f->btnSave->isEnabled());
    EXPECT_EQ(pvrData(qs("adm")), userBefore) << "the product database was rolled back too";
    EXPECT_FALSE(spolData(qs("AplNas")).contains(qs("novy.example.cz")));
    EXPECT_FALSE(tabUr->dbServer.InTransaction());
    EXPECT_FALSE(TabSpolUr()->dbServer.InTransaction());
    EXPECT_EQ(TabSpolUr()->mdParSys_Apl->FieldByName(qs("ProxyHost"))->AsString(), qs("novy.example.cz"))
        << "the user's values are still there";

    // Once the database accepts it, saving again stores every scope.
    f->failApl = false;
    // The second save works without entering anything again, because the failed one kept both the
    // values and the flags.
    f->Save();
    EXPECT_FALSE(f->GetModified());
    EXPECT_TRUE(pvrData(qs("adm")).contains(qs("zelená")));
    EXPECT_TRUE(spolData(qs("AplNas")).contains(qs("novy.example.cz")));
}

TEST_F(Settings, ClosingAsksAndNoDiscardsEveryScope)
{
    std::unique_ptr<TfNasTest> f(TfNasUr::OpenNas<TfNasTest>(0, false));
    const QString before = spolData(qs("AplNas"));
    change(TabSpolUr()->mdParSys_Apl, "ProxyHost", Variant(qs("zahodit.example.cz")));
    f->show();
    scripted->push(ScriptedAnswer::Press(2)); // Cancel: stays open
    f->close();
    EXPECT_TRUE(f->isVisible());
    scripted->push(ScriptedAnswer::Press(1)); // No
    f->close();
    EXPECT_FALSE(f->isVisible());
    // After No the table is back in browse state with its old value. A record left in edit would
    // carry the discarded value into the next save.
    EXPECT_EQ(TabSpolUr()->mdParSys_Apl->State(), dsBrowse);
    EXPECT_NE(TabSpolUr()->mdParSys_Apl->FieldByName(qs("ProxyHost"))->AsString(), qs("zahodit.example.cz"));
    EXPECT_EQ(spolData(qs("AplNas")), before);
}

TEST_F(Settings, ClosingReopensTheListsOnlyWhenASettingAskedForIt)
{
    int reopened = 0;
    TUrFormsServices forms;
    forms.ReopenLists = [&reopened] { ++reopened; };
    const ScopedServices<TUrFormsServices> scope(std::move(forms));
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        // The counter is cleared in each pass, so the expected count is 1 or 0 for that window
        // alone.
        reopened = 0;
        std::unique_ptr<TfNasTest> f(TfNasUr::OpenNas<TfNasTest>(0, false));
        f->SetZnovuOtevritSeznamy(asked);
        f->show();
        f->close();
        EXPECT_EQ(reopened, asked ? 1 : 0);
    }
}

TEST_F(Settings, HelpBarShowsAndStoresAControlsText)
{
    TfNasTest::helpBar = true;
    std::unique_ptr<TfNasTest> withBar(TfNasUr::OpenNas<TfNasTest>(0, false));
    // The flag is switched off after the first window is built, so the second one is built without
    // the bar and the two heights can be compared.
    TfNasTest::helpBar = false;
    std::unique_ptr<TfNasTest> without(TfNasUr::OpenNas<TfNasTest>(0, false));
    EXPECT_GT(withBar->height(), without->height()) << "without the bar the window is shorter";
    EXPECT_TRUE(withBar->LinkLabelPopis->text().contains(qs("Nápovědní lišta")));

    withBar->UlozKratkyPopis(withBar->edit, qs("Barva <b>pozadí</b>"));
    // Dropping the loaded help texts forces the next read to go to the file, which proves that the
    // text was really written and not just remembered.
    TfNasUr::ResetHelpXml();
    EXPECT_EQ(withBar->KratkyPopis(withBar->edit), qs("Barva <b>pozadí</b>")) << "read back from the file";
    withBar->ZobrazKratkyPopis(withBar->edit);
    EXPECT_EQ(withBar->LinkLabelPopis->text(), qs("Barva <b>pozadí</b>"));
}
