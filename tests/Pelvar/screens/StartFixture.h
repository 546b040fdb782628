#pragma once
// The program's start on a fresh program folder in a temporary directory:
// the shipped files installed, every library's services wired as the
// program wires them, dialogs scripted and the end of the program recorded
// instead of done.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "PvrDomainServices.h"
#include "PvrScreensServices.h"
#include "ReportPreviewServices.h"
#include "ScriptedDialogService.h"
#include "ShellServices.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "TestPaths.h"
#include "UrFormsServices.h"
#include "WidgetsServices.h"
#include "Win1250.h"
#include "Wiring.h"
#include "uExceptionHandlerMX.h"
#include "uPrintUrServices.h"
#include "uStartPvr.h"
#include "uTabPvr.h"
#include "uUrServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

struct StartFixture : ::testing::Test {
    QTemporaryDir dir;
    QString root;
    ScopedServices<TCoreServices> core;
    ScopedServices<TWidgetsServices> widgets;
    ScopedServices<TSignalGuardServices> signalGuard;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TUrServices> records;
    ScopedServices<TShellServices> shell;
    ScopedServices<ReportPreviewServices> reportPreview;
    ScopedServices<TUrFormsServices> forms;
    ScopedServices<TPrintUrServices> printing;
    ScopedServices<TPvrDomainServices> domain;
    ScopedServices<TPvrScreensServices> screens;
    ScopedScriptedDialogs dialogs;
    int ukonceni = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        ProgramFolder::create(root, TestResourcesDir()).installShippedFiles();
        WireServices();
        shell->terminateApplication = [this] { ++ukonceni; };
        SetProgramArguments({});
    }
    void TearDown() override
    {
        if (TabPvr() || TLogMX::exists()) UkonciAplikaci();
        ResetApplicationTerminated();
        SetProgramArguments({});
        ProgramFolder::reset();
    }

    QString logText() const
    {
        QFile f(root + QStringLiteral("tmp/PvrLog.txt"));
        // The log is written in Windows-1250.
        return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString();
    }
    // Starts the program, the questions answered with these buttons in turn,
    // and returns the texts shown meanwhile.
    QStringList start(const QList<int> &answers = {0, 0, 0, 0})
    {
        const qsizetype asked = dialogs->requests().size();
        for (const int button : answers) dialogs->push(ScriptedAnswer::Press(button));
        InitAplikace(nullptr);
        QStringList shown;
        for (const DialogRequest &r : dialogs->requests().mid(asked)) shown << r.text;
        return shown;
    }
    // The questions asked, for a failure's message.
    std::string otazky()
    {
        QStringList texts;
        for (const DialogRequest &r : dialogs->requests()) texts << r.title + QStringLiteral(": ") + r.text;
        return texts.join(QLatin1Char('\n')).toStdString();
    }
    // A start that adds plants with texts long enough to fill several
    // pages, written by the program in one transaction, and the end after it.
    void addPlants(int count)
    {
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        TAdoConnectionMX *db = TabPvr()->GetPripojeni().dbServer;
        db->BeginTrans(QStringLiteral("vyrobny"));
        for (int i = 1; i <= count; ++i)
            ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('V%1', 'Výrobna číslo %1 %2')")
                        .arg(i)
                        .arg(QString(60, QChar(u'a' + i % 26))),
                    db);
        db->CommitTrans();
        UkonciAplikaci();
    }
    QString loginIni() const
    {
        QFile f(root + QStringLiteral("ini/PvrLogin.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};
