// The real program, started offscreen on a fresh program folder: alone,
// again, several at once, and beside the same start made in this process,
// which works with the forms as a user would.

#include "StartFixture.h"
#include "TestPaths.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "HostedSezn.h"
#include "uDistributorEdit.h"
#include "uDistributorSezn.h"
#include "uHlavniPvr.h"
#include "uPvrModul.h"
#include "uUrSpol.h"
#include "uVyrobnaEdit.h"
#include "uVyrobnaSezn.h"
#include "uZavritSeznamy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// The log is written in the Czech Windows code page: the marker is its ASCII part.
const QString Otevreno = QStringLiteral("okno je otev");

struct ProgramRun : StartFixture {
    std::vector<std::unique_ptr<QProcess>> procesy;

    void TearDown() override
    {
        for (auto &p : procesy)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        StartFixture::TearDown();
    }

    QProcess &spustit(const QString &kodUziv = QString())
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELVAR_HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args;
        if (!kodUziv.isEmpty()) args << QStringLiteral("KodUziv=") + kodUziv;
        p->start(TestPelvarProgram(), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        procesy.push_back(std::move(p));
        return *procesy.back();
    }
    // Every log file of the run: a start in a new month moves the old one aside.
    QString log() const
    {
        QString text;
        const QDir tmp(root + QStringLiteral("tmp"));
        for (const QString &name : tmp.entryList({QStringLiteral("PvrLog.txt*")}, QDir::Files)) {
            QFile f(tmp.filePath(name));
            if (f.open(QIODevice::ReadOnly)) text += QString::fromLatin1(f.readAll());
        }
        return text;
    }
    // Waits until `count` main windows were opened in all (bounded); false
    // when a running program ended first.
    bool cekatNaOkna(int count)
    {
        QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired()) {
            if (log().count(Otevreno) >= count) return true;
            for (const auto &p : procesy)
                if (p->state() == QProcess::NotRunning && p->exitCode() != 0) return false;
            QThread::msleep(100);
        }
        return false;
    }
    // Asks the program to end as the system does, and waits for a clean end.
    static void ukoncit(QProcess &p)
    {
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    // More users in the shared database (a user may be logged in once).
    void pridatUzivatele(const QStringList &kody)
    {
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(root + QStringLiteral("Data/PvrSpol_01.mdb"), QString()));
        db.Open();
        for (const QString &kod : kody)
            ExecSQL(QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                                   "VALUES (0, 0, 'Uživatel %1', '%1', '', '', False)")
                        .arg(kod),
                    &db);
    }

    // The start-up in this process, a user at work in the plant and
    // distributor registers of its main window, and the clean-up.
    void zalozitVeFormularich(const QString &kodUziv, const QString &nazevVyrobny, const QString &ic)
    {
        SetProgramArguments({QStringLiteral("KodUziv=") + kodUziv});
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        {
            TfHlavniPvr hlavni;
            hlavni.FormCreate();
            hlavni.Init();
            auto *adr = dynamic_cast<TfDistributorSezn *>(hlavni.OpenSezn(3)->Form());
            ASSERT_NE(adr, nullptr);
            dialogs->push(ScriptedAnswer::Do([ic](QDialog &d) {
                auto &f = dynamic_cast<TfDistributorEdit &>(d);
                f.mdDistributor.Edit();
                f.mdDistributor.FieldByName(QStringLiteral("nazev"))->SetValue(Variant(QStringLiteral("Distributor ") + ic));
                f.mdDistributor.FieldByName(QStringLiteral("IC"))->SetValue(Variant(ic));
                f.mdDistributor.Post();
                f.btnSaveClick();
                f.close();
            }));
            adr->InsertRecord(-1, false);
            auto *vyrobny = dynamic_cast<TfVyrobnaSezn *>(hlavni.OpenSezn(4)->Form());
            ASSERT_NE(vyrobny, nullptr);
            dialogs->push(ScriptedAnswer::Do([ic, nazevVyrobny](QDialog &d) {
                auto &f = dynamic_cast<TfVyrobnaEdit &>(d);
                f.mdVyrobna.Edit();
                f.mdVyrobna.FieldByName(QStringLiteral("Nazev"))->SetValue(Variant(nazevVyrobny));
                f.mdVyrobna.FieldByName(QStringLiteral("icAdr"))->SetValue(Variant(ic));
                f.mdVyrobna.Post();
                f.btnSaveClick();
                f.close();
            }));
            vyrobny->InsertRecord(-1, false);
            EXPECT_TRUE(dialogs->allAnswered()) << otazky();
            ZavritSeznamy(); // as the clean-up does before the window goes
        }
        UkonciAplikaci();
        SetProgramArguments({});
    }
    // The plants' names and the distributors' company ids a new start reads.
    std::pair<QStringList, QStringList> pametoveTabulky()
    {
        InitAplikace(nullptr);
        std::pair<QStringList, QStringList> out;
        if (!TabPvr()) return out;
        TAdoMD &v = *PvrModul()->mdVyrobny;
        for (v.First(); !v.Eof(); v.Next()) out.first << v.FieldByName(QStringLiteral("Nazev"))->AsString();
        TAdoMD &a = *PvrModul()->mdAdrDistributor;
        for (a.First(); !a.Eof(); a.Next()) out.second << a.FieldByName(QStringLiteral("ic"))->AsString();
        out.first.sort();
        out.second.sort();
        UkonciAplikaci();
        return out;
    }
};

TEST_F(ProgramRun, FirstStartCreatesTheDatabaseAndASecondStartOpensIt)
{
    QProcess &prvni = spustit();
    ASSERT_TRUE(cekatNaOkna(1)) << log().toStdString();
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Data/Pvr_01_0001.mdb")));
    ukoncit(prvni);
    const int oken = log().count(Otevreno);
    QProcess &druhy = spustit();
    ASSERT_TRUE(cekatNaOkna(oken + 1)) << log().toStdString();
    ukoncit(druhy);
}

TEST_F(ProgramRun, FourUsersStartedAtOnceOnOneFolderAllComeUpBesideAWriter)
{
    QProcess &prvni = spustit();
    ASSERT_TRUE(cekatNaOkna(1)) << log().toStdString();
    ukoncit(prvni);
    pridatUzivatele({QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u4"), QStringLiteral("u5")});

    const int oken = log().count(Otevreno);
    for (const char *kod : {"adm", "u2", "u3", "u4"}) spustit(QString::fromLatin1(kod));
    ASSERT_TRUE(cekatNaOkna(oken + 4)) << log().toStdString();
    // A fifth user saves through the forms while the four work on the same files.
    zalozitVeFormularich(QStringLiteral("u5"), QStringLiteral("Střecha školy"), QStringLiteral("11111111"));
    for (size_t i = 1; i < procesy.size(); ++i) {
        EXPECT_EQ(procesy[i]->state(), QProcess::Running) << i;
        ukoncit(*procesy[i]);
    }
    EXPECT_EQ(pametoveTabulky(), (std::pair<QStringList, QStringList>{{QStringLiteral("Střecha školy")},
                                                                      {QStringLiteral("11111111")}}));
}

TEST_F(ProgramRun, RecordsMadeThroughTheFormsAreThereAfterTheProgramRanAgain)
{
    QProcess &prvni = spustit();
    ASSERT_TRUE(cekatNaOkna(1)) << log().toStdString();
    ukoncit(prvni);
    zalozitVeFormularich(QStringLiteral("adm"), QStringLiteral("Mlýn na Vltavě"), QStringLiteral("22222222"));

    // The program starts on the folder again and ends cleanly.
    const int oken = log().count(Otevreno);
    QProcess &druhy = spustit();
    ASSERT_TRUE(cekatNaOkna(oken + 1)) << log().toStdString();
    ukoncit(druhy);
    EXPECT_EQ(pametoveTabulky(), (std::pair<QStringList, QStringList>{{QStringLiteral("Mlýn na Vltavě")},
                                                                      {QStringLiteral("22222222")}}));
}

} // namespace
