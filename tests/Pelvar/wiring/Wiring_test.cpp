#include "Wiring.h"

#include "ControlsServices.h"
#include "PvrDomainServices.h"
#include "CoreServices.h"
#include "ReportPreviewServices.h"
#include "ShellServices.h"
#include "TestPaths.h"
#include "UrFormsServices.h"
#include "WidgetsServices.h"
#include "uHlaseniServices.h"
#include "uPrintUrServices.h"
#include "uUrServices.h"
#include "UrTestClasses.h"
#include "uFormUrSeznList.h"
#include "uUrUpzn.h"
#include "uUrUpznForm.h"
#include "uUrVyrobce.h"
#include "PvrSettingsFile.h"
#include "ProgramFolder.h"
#include "ScriptedDialogService.h"
#include "uListClassDataset.h"
#include "uPvrDokClass.h"

#include <QDialog>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// "Struct.member" of every member, split by whether the installed services hold it.
template <class S>
void collect(const char *structName, QStringList &set, QStringList &empty)
{
    Services<S>().forEachMember([&](const char *member, bool isSet) {
        (isSet ? set : empty) << QString::fromLatin1(structName) + QLatin1Char('.') + QString::fromLatin1(member);
    });
}

// Every library's services as the wiring fills them, for one test.
struct WiredServices {
    ScopedServices<TCoreServices> core;
    ScopedServices<TWidgetsServices> widgets;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TUrServices> records;
    ScopedServices<TShellServices> shell;
    ScopedServices<ReportPreviewServices> reportPreview;
    ScopedServices<TUrFormsServices> forms;
    ScopedServices<TPrintUrServices> printing;
    ScopedServices<THlaseniServices> hlaseni;
    ScopedServices<TPvrDomainServices> domain;
    WiredServices() { WireServices(); }
};
} // namespace

TEST(Wiring, EveryServiceIsWiredOrKnownToWaitForItsLayer)
{
    const WiredServices wired;

    QStringList set, empty;
    collect<TCoreServices>("TCoreServices", set, empty);
    collect<TWidgetsServices>("TWidgetsServices", set, empty);
    collect<TControlsServices>("TControlsServices", set, empty);
    collect<TUrServices>("TUrServices", set, empty);
    collect<TShellServices>("TShellServices", set, empty);
    collect<ReportPreviewServices>("ReportPreviewServices", set, empty);
    collect<TUrFormsServices>("TUrFormsServices", set, empty);
    collect<TPrintUrServices>("TPrintUrServices", set, empty);
    collect<THlaseniServices>("THlaseniServices", set, empty);
    collect<TPvrDomainServices>("TPvrDomainServices", set, empty);
    QStringList pending = PendingServices();
    empty.sort();
    pending.sort();
    // Nothing forgotten: an empty member waits for a layer not built yet, and
    // a wired one is no longer listed as waiting.
    EXPECT_EQ(empty, pending);
    EXPECT_FALSE(set.isEmpty());
}

TEST(Wiring, ListsReachTheNotificationWindowAndTheMainWindow)
{
    const WiredServices wired;
    const TUrFormsServices &s = UrFormsServices();
    TUpznNas nas;
    nas.Text = QStringLiteral("Revize elektroměru");
    TVelikostOkna velikost;
    EXPECT_FALSE(s.UpznShow(nas, velikost, urtest::TVyrobnaClass::Instance(), 3, TPripojeni())) << "no window";
    EXPECT_FALSE(s.UpznShowing());

    TfUrUpznForm okno;
    SetUrUpznForm(&okno);
    EXPECT_TRUE(s.UpznShow(nas, velikost, urtest::TVyrobnaClass::Instance(), 3, TPripojeni()));
    EXPECT_TRUE(okno.isVisible());
    EXPECT_EQ(okno.UpznFormParam().Text, QStringLiteral("Revize elektroměru"));
    EXPECT_TRUE(s.UpznShowing());
    s.UpznClose();
    EXPECT_FALSE(okno.isVisible());
    EXPECT_FALSE(s.UpznDocasneUzavren());
    s.UpznShow(nas, velikost, urtest::TVyrobnaClass::Instance(), 3, TPripojeni());
    okno.ZavritUzivatelem();
    EXPECT_TRUE(s.UpznDocasneUzavren());
    SetUrUpznForm(nullptr);

    // Without a main window: no previous register, nothing restoring.
    EXPECT_EQ(s.PredchoziEvidence().IdEvidence, -1);
    EXPECT_EQ(s.AktivniEvidence().IdEvidence, -1);
    EXPECT_FALSE(s.RestoringForm());
    EXPECT_EQ(s.AktivniSeznam(), nullptr);
}


TEST(Wiring, TheMakersAddressesAreTheProductsSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    ProgramFolder::create(root, TestResourcesDir());
    const auto reset = qScopeGuard([] { ProgramFolder::reset(); });
    WritePvrSettings({{"WebServer", QStringLiteral("aktualizace.example.cz")},
                      {"EmailChyby", QStringLiteral("chyby@example.cz")},
                      {"EmailInfo", QStringLiteral("info@example.cz")}});
    const WiredServices wired;
    const TUrVyrobce vyrobce = UrVyrobce();
    EXPECT_EQ(vyrobce.WebServer.toStdString(), "https://aktualizace.example.cz");
    EXPECT_EQ(vyrobce.EmailChyby.toStdString(), "chyby@example.cz");
    EXPECT_EQ(vyrobce.EmailInfo.toStdString(), "info@example.cz");
    EXPECT_EQ(vyrobce.PodporaServer, TUrVyrobce().PodporaServer);
}

TEST(Wiring, TheAdministratorsClassListAndTheProductsDocumentClasses)
{
    const WiredServices wired;
    // The product data module's attachment and storage classes.
    const TZaznamClass *dokumenty = PvrDomainServices().PripojenyDokClass();
    ASSERT_EQ(dokumenty, &TPripojenyDokPvrClass::Instance());
    EXPECT_EQ(dokumenty->GetTableName(), QStringLiteral("PripojeneDok"));
    const TZaznamClass *uloziste = PvrDomainServices().CisUlozisteClass();
    ASSERT_EQ(uloziste, &TCisUlozistePvrClass::Instance());
    EXPECT_EQ(uloziste->GetTypAg(), 5);

    // "ListClassDataSet" opens the record-class list.
    ScopedScriptedDialogs dialogs;
    QString caption;
    dialogs->push(ScriptedAnswer::Do([&caption](QDialog &d) {
        caption = dynamic_cast<TfListClassDataset &>(d).windowTitle();
        d.close();
    }));
    ShellServices().OpenListClassDataSet();
    EXPECT_EQ(caption, QStringLiteral("UrClassDataSets"));
}
