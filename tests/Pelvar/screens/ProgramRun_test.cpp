// The real program, started offscreen on a fresh program folder: alone,
// again, several at once, and beside the same start made in this process,
// which works with the forms as a user would.

#include "StartFixture.h"
#include "Screenshot.h"
#include "TestPaths.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DBEdit.h"
#include "ErrorText.h"
#include "Field.h"
#include "HostedSezn.h"
#include "PvrSettingsFile.h"
#include "QtTestText.h"
#include "uCisUziv.h"
#include "uCryptMX.h"
#include "uDistributorEdit.h"
#include "uDistributorSezn.h"
#include "uHlavniPvr.h"
#include "uLoginUr.h"
#include "uPrvniSpusteni.h"
#include "uPvrConst.h"
#include "uPvrModul.h"
#include "uTabSpolUr.h"
#include "uUrDialogServices.h"
#include "uUrSpol.h"
#include "uUzivEdit.h"
#include "uUrServiceWrapper.h"
#include "uVyrobnaEdit.h"
#include "uVyrobnaSezn.h"
#include "uZavritSeznamy.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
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
    void zalozitVeFormularich(const QString &kodUziv, const QString &nazevVyrobny, const QString &ic,
                              const std::function<void(DataSet &)> &doplnitVyrobnu = {})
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
            dialogs->push(ScriptedAnswer::Do([ic, nazevVyrobny, doplnitVyrobnu](QDialog &d) {
                auto &f = dynamic_cast<TfVyrobnaEdit &>(d);
                f.mdVyrobna.Edit();
                f.mdVyrobna.FieldByName(QStringLiteral("Nazev"))->SetValue(Variant(nazevVyrobny));
                f.mdVyrobna.FieldByName(QStringLiteral("icAdr"))->SetValue(Variant(ic));
                if (doplnitVyrobnu) doplnitVyrobnu(f.mdVyrobna);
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
    // Rows of the product database of the start in this process, columns joined by "|".
    static QStringList radky(const QString &sql)
    {
        QStringList out;
        const auto q = OpenQuery(sql, true, true, TabPvr()->GetPripojeni().dbServer);
        for (; !q->Eof(); q->Next()) {
            QStringList cols;
            for (int i = 0; i < q->FieldCount(); ++i) cols << q->GetFields()[i]->AsString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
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

// A new user on a new program folder: the program's first start makes the
// databases, the distributor and a monthly plant are entered in their
// registers, and the next start's main window opens the first-start wizard.
// It asks for the producer's name, which then names the supplier of every
// document, and its example invoice takes the first number of the new
// database's invoice series: no number is typed anywhere.
TEST_F(ProgramRun, ANewUserNamesTheProducerAndTheFirstInvoiceIsNumberedByTheSeries)
{
    QProcess &prvni = spustit();
    ASSERT_TRUE(cekatNaOkna(1)) << log().toStdString();
    ukoncit(prvni);
    zalozitVeFormularich(QStringLiteral("adm"), QStringLiteral("MVE Lhota"), QStringLiteral("27232433"), [](DataSet &v) {
        v.FieldByName(QStringLiteral("VyuctovaciObdobi"))->SetValue(Variant(int(voMesicni)));
        v.FieldByName(QStringLiteral("DruhOZE"))->SetValue(Variant(int(ozeVodni)));
        v.FieldByName(QStringLiteral("ZelenyBonus"))->SetValue(Variant(false));
        v.FieldByName(QStringLiteral("VykupniCena"))->SetValue(Variant(cur("3.5")));
    });

    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_TRUE(PvrModul()->NazevVyrobce().isEmpty()) << "a new database names no producer";
    QString chybaBezNazvu;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &p = dynamic_cast<TfPrvniSpusteni &>(d);
        auto dal = [&p] { p.btnNext->click(); };
        dal();
        ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fVyrobce);
        ASSERT_FALSE(p.editNazevVyrobce->isReadOnly());
        // Without the name the wizard stays and says what is missing.
        dialogs->push(ScriptedAnswer::Press(0));
        dal();
        chybaBezNazvu = dialogs->requests().last().text;
        ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fVyrobce);
        p.editNazevVyrobce->setText(QStringLiteral("Mlýn Lhota s.r.o."));
        SaveScreenshot(p, "prvni_vyrobce");
        dal();
        dal();
        dal();
        ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fVyroba) << otazky();
        DataSet &md = p.mdPruvodce;
        md.Edit();
        md.FieldByName(QStringLiteral("mesic"))->SetValue(Variant(3));
        md.FieldByName(QStringLiteral("rok"))->SetValue(Variant(2025));
        md.FieldByName(QStringLiteral("Odecet_Vyroba"))->SetValue(Variant(Currency(2200)));
        md.FieldByName(QStringLiteral("Odecet_Dodavka"))->SetValue(Variant(Currency(1600)));
        md.Post();
        dal();
        ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fTiskFaktury) << otazky();
        dal();
        dal();
        p.btnNe->click(); // no reminder to issue invoices
        ASSERT_EQ(p.GetFaze(), TfPrvniSpusteni::fKontakt);
        dal();
    }));
    {
        TfHlavniPvr hlavni;
        hlavni.FormCreate();
        hlavni.Init();
        hlavni.show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        EXPECT_EQ(hlavni.windowTitle(), QStringLiteral("Pelvar Mlýn Lhota s.r.o."));
        ZavritSeznamy();
    }
    EXPECT_EQ(chybaBezNazvu, QStringLiteral("Zadejte název výrobce"));
    // The example invoice stays, numbered by the year of issue (the month's last day) and the sequence.
    EXPECT_EQ(radky(QStringLiteral("select cislo, VS from Fak")), QStringList{QStringLiteral("2025/0001|20250001")});
    EXPECT_EQ(TabPvr()->GetAdrRec().Nazev, QStringLiteral("Mlýn Lhota s.r.o."));
    UkonciAplikaci();

    // The name is the database's: the program started again names it.
    const int oken = log().count(Otevreno);
    QProcess &druhy = spustit();
    ASSERT_TRUE(cekatNaOkna(oken + 1)) << log().toStdString();
    ukoncit(druhy);
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_EQ(TabPvr()->GetAdrRec().Nazev, QStringLiteral("Mlýn Lhota s.r.o."));
    UkonciAplikaci();
}

// The administrator adds a user in the users' code list of the admin menu
// (after the manager password) and the user starts the program beside the
// first one; renamed and retired there, he can no longer start it.
TEST_F(ProgramRun, AUserAddedByTheAdministratorStartsTheProgramUntilRetired)
{
    QProcess &prvni = spustit();
    ASSERT_TRUE(cekatNaOkna(1)) << log().toStdString();
    ukoncit(prvni);
    // The installation's manager password, until one is set.
    WritePvrSettings({{"VychoziMngrHeslo", QStringLiteral("Sprava-1")}});
    // What the manager types: the password asked, or a new one twice.
    QStringList hesla;
    QString heslo = QStringLiteral("Sprava-1");
    QStringList noveHeslo;
    records->inputValues = [&](const QString &caption, std::vector<TUrInputValue> &values) {
        hesla << caption + QStringLiteral(": ") + values.at(0).Label;
        if (values.size() == 2) {
            values[0].Value = noveHeslo.value(0);
            values[1].Value = noveHeslo.value(1);
        } else {
            values[0].Value = heslo;
        }
        return true;
    };
    // The users' code list of the administrator menu, with what `prace` does in it.
    auto vSeznamu = [&](const std::function<void(TfCisUziv &)> &prace) {
        SetProgramArguments({QStringLiteral("admin")});
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        {
            TfHlavniPvr hlavni;
            hlavni.FormCreate();
            hlavni.Init();
            ASSERT_TRUE(hlavni.Admin1->menuAction()->isVisible());
            dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
                prace(dynamic_cast<TfCisUziv &>(d));
                d.close();
            }));
            hlavni.mUzivatele->trigger();
            EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        }
        UkonciAplikaci();
        SetProgramArguments({});
    };
    // The user's edit form as the list opens it, and what is typed there.
    auto vEditoru = [&](const std::function<void(TfUzivEdit &)> &psani) {
        dialogs->push(ScriptedAnswer::Do([psani](QDialog &d) {
            auto &f = dynamic_cast<TfUzivEdit &>(d);
            psani(f);
            f.btnSaveClick();
            f.close();
        }));
    };
    auto radek = [](TfCisUziv &s, const QString &zkratka) {
        return s.DataSetCis()->Locate(QStringLiteral("Zkratka"), Variant(zkratka), loCaseInsensitive);
    };

    vSeznamu([&](TfCisUziv &s) {
        EXPECT_TRUE(radek(s, QStringLiteral("adm")));
        SaveScreenshot(s, "uzivatele_seznam");
        vEditoru([](TfUzivEdit &f) {
            EXPECT_FALSE(f.editZkratka->ReadOnly()) << "a new user's code is typed";
            f.mdUziv.Edit();
            f.mdUziv.FieldByName(QStringLiteral("Jmeno"))->SetAsString(QStringLiteral("Jan Novák"));
            f.mdUziv.FieldByName(QStringLiteral("Zkratka"))->SetAsString(QStringLiteral("jan"));
            f.mdUziv.Post();
            f.editHeslo->setText(QStringLiteral("tajne-heslo"));
            f.editHesloZnovu->setText(QStringLiteral("tajne-heslo"));
            ASSERT_EQ(f.lbPrava->count(), 2);
            f.lbPrava->item(1)->setCheckState(Qt::Unchecked); // "Právo 1"
            SaveScreenshot(f, "uzivatele_editor");
        });
        s.DBNavigatorV1ClickInsert();
        EXPECT_TRUE(radek(s, QStringLiteral("jan")));
        EXPECT_EQ(s.DataSetCis()->FieldByName(QStringLiteral("Jmeno"))->AsString(), QStringLiteral("Jan Novák"));

        // The manager sets his own password in place of the installation's.
        noveHeslo = QStringList{QStringLiteral("Nove-2"), QStringLiteral("Nove-3")};
        EXPECT_EQ(errorOf([&] { s.ZmenitMngrHeslo(); }), QStringLiteral("EErrorMX: Zadaná hesla se neshodují."));
        noveHeslo = QStringList{QStringLiteral("Nove-2"), QStringLiteral("Nove-2")};
        dialogs->push(ScriptedAnswer::Press(0)); // "Manažerské heslo bylo změněno."
        s.actMngrHeslo->trigger();
        const QString hash = TabSpolUr()->MngrHeslo(aplPelvar);
        EXPECT_TRUE(CheckSaltedHashSHA1(hash, QStringLiteral("Nove-2"), 4));
        EXPECT_FALSE(CheckSaltedHashSHA1(hash, QStringLiteral("Sprava-1"), 4));
    });
    EXPECT_EQ(hesla, (QStringList{QStringLiteral("Kontrola přístupu: Zadejte managerské heslo:"),
                                  QStringLiteral("Manažerské heslo: Nové manažerské heslo:"),
                                  QStringLiteral("Manažerské heslo: Nové manažerské heslo:")}));
    // From now on the list opens with the manager's own password.
    heslo = QStringLiteral("Nove-2");
    {
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(root + QStringLiteral("Data/PvrSpol_01.mdb"), QString()));
        db.Open();
        const auto q = OpenQuery(QStringLiteral("SELECT Heslo, Prava, Skupina, del FROM Uziv WHERE Zkratka = 'jan'"),
                                 true, true, &db);
        ASSERT_FALSE(q->IsEmpty());
        const QString heslo = q->FieldByName(QStringLiteral("Heslo"))->AsString();
        EXPECT_FALSE(heslo.contains(QStringLiteral("tajne"))) << "only the salted hash is stored";
        EXPECT_TRUE(CheckSaltedHashSHA1(heslo, QStringLiteral("tajne-heslo"), 4));
        EXPECT_EQ(q->FieldByName(QStringLiteral("Prava"))->AsString(), QStringLiteral("Pvr=10"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("Skupina"))->AsInteger(), 0);
        EXPECT_FALSE(q->FieldByName(QStringLiteral("del"))->AsBoolean());
    }

    // The new user works beside the administrator; his start asks for his password.
    const int oken = log().count(Otevreno);
    QProcess &spravce = spustit();
    ASSERT_TRUE(cekatNaOkna(oken + 1)) << log().toStdString();
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &login = dynamic_cast<TfLoginUr &>(d);
        login.DBEEHeslo->setText(QStringLiteral("tajne-heslo"));
        login.btnOK->click();
    }));
    SetProgramArguments({QStringLiteral("KodUziv=jan")});
    InitAplikace(nullptr);
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    EXPECT_EQ(UrServiceWrapper()->KodUziv(), QStringLiteral("jan"));
    UkonciAplikaci();
    SetProgramArguments({});
    ukoncit(spravce);

    // Renamed, then retired: the row stays, struck through.
    vSeznamu([&](TfCisUziv &s) {
        ASSERT_TRUE(radek(s, QStringLiteral("jan")));
        vEditoru([](TfUzivEdit &f) {
            EXPECT_TRUE(f.editZkratka->ReadOnly()) << "the login code stays";
            f.mdUziv.Edit();
            f.mdUziv.FieldByName(QStringLiteral("Jmeno"))->SetAsString(QStringLiteral("Jan Nový"));
            f.mdUziv.Post();
        });
        s.DataEdit();
        ASSERT_TRUE(radek(s, QStringLiteral("jan")));
        EXPECT_EQ(s.DataSetCis()->FieldByName(QStringLiteral("Jmeno"))->AsString(), QStringLiteral("Jan Nový"));
        dialogs->push(ScriptedAnswer::Press(0)); // "Vyřadit uživatele ... ?": Ano
        s.DBNavigatorV1ClickDelete();
        ASSERT_TRUE(radek(s, QStringLiteral("jan")));
        EXPECT_TRUE(s.DataSetCis()->FieldByName(QStringLiteral("del"))->AsBoolean());
        // The logged-in administrator is never retired.
        ASSERT_TRUE(radek(s, QStringLiteral("adm")));
        EXPECT_EQ(errorOf([&] { s.DBNavigatorV1ClickDelete(); }),
                  QStringLiteral("EErrorMX: Přihlášeného uživatele nelze vyřadit."));
        EXPECT_FALSE(s.DataSetCis()->FieldByName(QStringLiteral("del"))->AsBoolean());
    });

    dialogs->push(ScriptedAnswer::Press(0));
    SetProgramArguments({QStringLiteral("KodUziv=jan")});
    InitAplikace(nullptr);
    EXPECT_EQ(TabPvr(), nullptr);
    EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Uživatel jan neexistuje!")) << otazky();
    SetProgramArguments({});
}

} // namespace
