#pragma once
// The program as main() starts it, in this process: a fresh program folder,
// every library's services wired by WireServices, the start-up run and the
// main window made and shown. Dialogs are scripted; the desktop (links, the
// mail client) and the printers are stand-ins, and a wrong password is
// answered without the wait.

#include "StartFixture.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "uHlavniPvr.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uTabUr.h"
#include "uTiskDotaz.h"

#include <QApplication>
#include <QUrl>

#include <memory>

// A text of the program (UTF-8 in the source).
inline QString cz(const char *s)
{
    return QString::fromUtf8(s);
}

struct ProgramFixture : StartFixture {
    std::unique_ptr<TfHlavniPvr> hlavni;
    QList<QUrl> odkazy;
    QList<QStringList> postovniKlient;

    void SetUp() override
    {
        StartFixture::SetUp();
        // The desktop of the wiring is replaced; StartFixture restores the services.
        controls->openUrl = [this](const QUrl &url) {
            odkazy << url;
            return true;
        };
        controls->runMailClient = [this](const QStringList &args) {
            postovniKlient << args;
            return true;
        };
        printing->Tiskarny = [] {
            TTiskarny t;
            t.Nazvy = {QStringLiteral("Kancelář"), QStringLiteral("Sklad")};
            t.Aktualni = 0;
            return t;
        };
        SetUrHesloCekani({});
    }
    void TearDown() override
    {
        if (TabPvr() || TLogMX::exists()) UkonciAplikaci();
        hlavni.reset();
        StartFixture::TearDown();
    }

    // The start with the command line, as main() runs it.
    void spustit(const QStringList &argumenty = {})
    {
        SetProgramArguments(argumenty);
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
    }
    // The main window as main() makes it, shown, its posted messages handled.
    TfHlavniPvr &otevritHlavniOkno()
    {
        hlavni = std::make_unique<TfHlavniPvr>();
        hlavni->FormCreate();
        hlavni->Init();
        SetHlavniOknoUvolneni([this] {
            if (hlavni) hlavni->hide();
            hlavni.reset();
        });
        hlavni->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return *hlavni;
    }

    void exec(const QString &sql) { ExecSQL(sql, TabPvr()->GetPripojeni().dbServer); }
    void ulozVyrobnu(const QString &kod, TVyuctovaciObdobi obdobi)
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
        v->SetDefaultValues();
        v->SetCislo(kod);
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + kod);
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
        v->Post();
        // As the plant's editor does after saving.
        PvrModul()->mdVyrobny->RefreshRecord(QStringLiteral("id=%1").arg(v->Id()));
    }
};
