#include "StartFixture.h"

#include "uHlavniPvr.h"
#include "uPrvniSpusteni.h"
#include "uPvrClass.h"
#include "uPvrModul.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "MemTable.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

struct HlavniPvr : StartFixture {
    std::unique_ptr<TfHlavniPvr> hlavni;
    int pruvodce = 0;

    void SetUp() override
    {
        StartFixture::SetUp();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr);
    }
    void TearDown() override
    {
        hlavni.reset();
        StartFixture::TearDown();
    }
    void ulozVyrobnu(const QString &kod, TVyuctovaciObdobi obdobi)
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
        v->SetDefaultValues();
        v->SetCislo(kod);
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + kod);
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
        v->Post();
    }
    // The window as the start-up makes it, shown, with its posted messages handled.
    TfHlavniPvr &otevrit(bool skutecnyPruvodce = false)
    {
        // The plants as a new start reads them.
        PvrModul()->mdVyrobny->SetActive(false);
        PvrModul()->mdVyrobny->SetActive(true);
        hlavni = std::make_unique<TfHlavniPvr>();
        hlavni->FormCreate();
        hlavni->Init();
        if (!skutecnyPruvodce) hlavni->PrvniSpusteniWizard = [this] { ++pruvodce; };
        hlavni->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return *hlavni;
    }
    void exec(const QString &sql) { ExecSQL(sql, TabPvr()->GetPripojeni().dbServer); }
};

TEST_F(HlavniPvr, TheWindowShowsTheRegistersMenusAndVersion)
{
    TfHlavniPvr &w = otevrit();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pelvar"));
    EXPECT_EQ(w.jvStrom->topLevelItemCount(), 4);
    EXPECT_NE(w.FindStromIdEvidence(w.jvStrom, 4, QString(), tnEvidence), nullptr); // "Výrobny"
    QStringList menus;
    for (QAction *a : w.MainMenu1->actions()) menus << a->text();
    EXPECT_TRUE(menus.contains(QStringLiteral("Nastavení")));
    EXPECT_TRUE(menus.contains(QStringLiteral("Systém")));
    EXPECT_EQ(w.StatusVerze->text(), QStringLiteral("Verze: ") + GetAppVersion() + QLatin1Char(' '));
    EXPECT_EQ(pruvodce, 0); // no plant yet
}

TEST_F(HlavniPvr, FirstStartWizardRunsForOnePlantWithNothingBilled)
{
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    otevrit();
    EXPECT_EQ(pruvodce, 1);
}

TEST_F(HlavniPvr, TheFirstStartIsTheRealWizardAndTheAdminMenuRunsItAgain)
{
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    QString shown;
    dialogs->push(ScriptedAnswer::Do([&shown](QDialog &d) {
        auto &w = dynamic_cast<TfPrvniSpusteni &>(d);
        shown = w.labAktualniFazeQueloVer02->text();
        w.btnStorno->click();
    }));
    TfHlavniPvr &w = otevrit(true);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(shown, QStringLiteral("Úvod"));

    // From the menu, and the caption follows a producer renamed inside.
    MemTable &lokal = *PvrModul()->mdParSys_Lokal;
    w.PrvniSpusteniWizard = [&] {
        ++pruvodce;
        lokal.Edit();
        lokal.FieldByName(QStringLiteral("firma_nazev"))->SetValue(Variant(QStringLiteral("Mlýn Pod Skalou")));
        lokal.Post();
    };
    w.mPruvodce->trigger();
    EXPECT_EQ(pruvodce, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pelvar Mlýn Pod Skalou"));
}

TEST_F(HlavniPvr, FirstStartWizardStaysAwayOnceBilledOrWithTwoPlants)
{
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    exec(QStringLiteral("INSERT INTO Fak (Cislo, KodVyrobny) VALUES ('2024/0001', '01')"));
    otevrit();
    EXPECT_EQ(pruvodce, 0);
    hlavni.reset();

    ulozVyrobnu(QStringLiteral("02"), voRocni);
    exec(QStringLiteral("DELETE FROM Fak"));
    otevrit();
    EXPECT_EQ(pruvodce, 0);
}

TEST_F(HlavniPvr, PrintedRegistersOnlyTellWhereToPrint)
{
    TfHlavniPvr &w = otevrit();
    dialogs->push(ScriptedAnswer::Press(0));
    w.OpenEvidence(w.FindStromIdEvidence(w.jvStrom, 5, QString(), tnEvidence));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.contains(QStringLiteral("Fakturu vytiskněte v seznamu faktur.")));
}

TEST_F(HlavniPvr, AFolderThatCannotBeWrittenIsNamedInTheWarning)
{
    EXPECT_TRUE(TfHlavniPvr::VarovaniAdresare(root).isEmpty());
    QFile soubor(root + QStringLiteral("soubor"));
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
    soubor.close();
    const QString jinam = root + QStringLiteral("soubor/Pelvar/");
    const QString text = TfHlavniPvr::VarovaniAdresare(jinam);
    EXPECT_TRUE(text.contains(jinam)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nelze zapisovat")));
}

} // namespace
