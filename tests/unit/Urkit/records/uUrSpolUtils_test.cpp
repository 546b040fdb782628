/*
 * Checks how errors are sorted, shown and logged, together with helpers for relative dates,
 * warnings and a work table. The Reporter fixture puts hooks in place of the message box, the
 * exception dialog and the lost-connection test, so a call to HandleAppException can be judged by
 * the strings it leaves behind. Boxes read as "flags:text" and log lines as "level:text". The
 * lists grow from call to call, so a test clears them between cases.
 */
#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "IniFile.h"
#include "SysUtilsMX.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Like a plain EErrorMX it is an error meant for the user, but its ZapsatWarning asks for a log
// entry too. BackgroundReportsLogWithoutShowing compares the two.
class ZapsatError : public EErrorMX {
public:
    using EErrorMX::EErrorMX;
    bool ZapsatWarning() const override { return true; }
};

// Records every box, dialog and log line the reporter produces.
struct Reporter : ::testing::Test {
    QStringList boxes, dialogs;
    CapturedLog writer;
    // An alias for the captured lines. It must stay below writer, because members are initialised
    // in the order of their declaration.
    QStringList &log = writer.lines;
    void SetUp() override
    {
        TUrServices &h = *services;
        h.msgBox = [this](const QString &text, int flags) {
            boxes << QStringLiteral("%1:%2").arg(flags).arg(text);
            return 0;
        };
        h.showExceptionDialog = [this](Exception &e, uint64_t) {
            dialogs << e.message();
            // The returned text is what the reporter adds to the log after the first line, so
            // REPORT is expected there again as "2+:REPORT".
            return QStringLiteral("REPORT");
        };
        // The word in the message decides, so a test can raise a lost connection without a real
        // database.
        h.isConnectionLost = [](const Exception &e) { return e.message().contains(QStringLiteral("spojení")); };
    }
    // Declared last and so destroyed first: the hooks capture this fixture and must not outlive
    // the lists they write to.
    ScopedServices<TUrServices> services;
};
} // namespace

TEST_F(Reporter, SortsExceptionsByKind)
{
    // The marker stands in the middle of a longer server message, so it must be found anywhere in
    // the text.
    const QString deadlock = QStringLiteral("Transaction (Process ID 52) ") + UrDeadlockMarker + QStringLiteral(".");
    Exception lost(QStringLiteral("ztráta spojení"));
    EErrorMX user(QStringLiteral("Vyplňte název."), MB_ICONINFORMATION);
    Exception dead(deadlock);
    Exception other(QStringLiteral("Access violation"));
    EXPECT_EQ(ClassifyException(lost), uekConnectionLost);
    EXPECT_EQ(ClassifyException(user), uekErrorMX);
    EXPECT_EQ(ClassifyException(ZapsatError(QStringLiteral("x"))), uekErrorMX);
    EXPECT_EQ(ClassifyException(dead), uekDeadlock);
    EXPECT_EQ(ClassifyException(other), uekOther);
    // A database that cannot be opened says so itself, though the failed open looks like a lost connection.
    EXPECT_EQ(ClassifyException(EDatabazeNelzeOtevrit(QStringLiteral("Databázi x se nepodařilo opravit. ztráta spojení"))),
              uekErrorMX);

    // An EAbort ends an operation silently, even with showing switched on and a log at hand.
    EAbort abort(QStringLiteral("ticho"));
    HandleAppException(abort, false, &writer, 0, true, true);
    EXPECT_TRUE(boxes.isEmpty() && dialogs.isEmpty() && log.isEmpty());

    // The box takes its icon from the exception itself: MB_ICONINFORMATION is 64. A plain user
    // error is not logged.
    HandleAppException(user, false, &writer, 0, true, true);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("64:Vyplňte název.")});
    EXPECT_TRUE(log.isEmpty());

    boxes.clear();
    // The fifth argument is false, which keeps a user error off the screen, yet a lost connection
    // is shown all the same. The log gets the headline alone, the box also the explanation.
    HandleAppException(lost, false, &writer, 0, false, true);
    EXPECT_EQ(log, QStringList{QStringLiteral("4:Došlo k přerušení spojení mezi aplikací a databází.")});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("16:<b>Došlo k přerušení spojení mezi aplikací a databází.</b>\r\n"
                                                   "Nejčastější příčinou")));

    boxes.clear();
    log.clear();
    // Also shown with the fifth argument false. The user reads a general text with the warning
    // icon, 48, while the log keeps the server's own message.
    HandleAppException(dead, false, &writer, 0, false, true);
    EXPECT_EQ(log, QStringList{QStringLiteral("3:Výjimka Exception: ") + deadlock});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("48:Operace selhala")));

    // A settings file that cannot be read: shown as it is and logged, never as a fault of the program.
    boxes.clear();
    log.clear();
    EIniFileError ini(QStringLiteral("Soubor nastavení \"/p/ini/PelvarApp.ini\" nelze přečíst, proto do něj nelze "
                                     "ani zapisovat.\r\n\r\nIs a directory"));
    HandleAppException(ini, true, &writer, 0, true, true);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("16:") + ini.message()});
    EXPECT_EQ(log, QStringList{QStringLiteral("3:") + ini.message()});
    EXPECT_TRUE(dialogs.isEmpty());

    boxes.clear();
    log.clear();
    // An unexpected error goes to the dialog instead of a box. It is logged at level 1 here; the
    // background case, with the second and fifth arguments false, expects level 2.
    HandleAppException(other, true, &writer, 0, true, true);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Access violation")});
    EXPECT_EQ(log, (QStringList{QStringLiteral("1:Výjimka Exception: Access violation"), QStringLiteral("2+:REPORT")}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(Reporter, BackgroundReportsLogWithoutShowing)
{
    EErrorMX quiet(QStringLiteral("Tabulka je zamčena."));
    HandleAppException(quiet, false, &writer, 0, false, true);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(log.isEmpty());

    ZapsatError logged(QStringLiteral("Přetečení číselné řady."));
    HandleAppException(logged, false, &writer, 0, false, true);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(log, QStringList{QStringLiteral("3:Přetečení číselné řady.")});

    log.clear();
    Exception other(QStringLiteral("boom"));
    // No dialog opens and so none supplies the report. The reporter must build the text itself,
    // which is why a system line is looked for.
    HandleAppException(other, false, &writer, 0, false, true);
    EXPECT_TRUE(dialogs.isEmpty());
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("2:Výjimka Exception: boom"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("2+:"))) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral("Systém  : ")));

    // Without a log nothing is written and nothing fails.
    HandleAppException(other, false, nullptr, 0, false, true);
}

// The code in the message is enough to recognise the error. The explanation is put in front of the
// original text in the exception object itself, so the caller sees the longer message too.
TEST_F(Reporter, ServerConnectionErrorGetsItsExplanation)
{
    Exception e(QStringLiteral("In-page error C0000006"));
    HandleAppException(e, false, &writer, 0, true, true);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nastala chyba připojení k serveru. Program je nutné restartovat.")));
    EXPECT_TRUE(e.message().endsWith(QStringLiteral("\r\n\r\nIn-page error C0000006")));
}

TEST_F(Reporter, AFailureInsideTheReporterIsShownOnlyWhenAsked)
{
    // The hook throws while the reporter is still sorting the error. With the last argument false
    // the failure is swallowed; with true the inner message is shown in the dialog and in a box,
    // and the outer one in neither.
    services->isConnectionLost = [](const Exception &) -> bool { throw Exception(QStringLiteral("vnitřní")); };
    Exception e(QStringLiteral("vnější"));
    HandleAppException(e, false, &writer, 0, true, false);
    EXPECT_TRUE(boxes.isEmpty() && dialogs.isEmpty());
    HandleAppException(e, false, &writer, 0, true, true);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("vnitřní")});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("0:Nastala chyba AppOnException.\r\nvnitřní")});
}

TEST(UrSpolUtils, RelativeDateWordsAndWarnings)
{
    SetNowProvider([] { return EncodeDateTime(2024, 3, 5, 12, 0, 0, 0); });
    const TDateTime today = EncodeDate(2024, 3, 5);
    EXPECT_EQ(DateToRelativeText(today), QStringLiteral("Dnes"));
    EXPECT_EQ(DateToRelativeText(today - 1), QStringLiteral("Včera"));
    EXPECT_EQ(DateToRelativeText(today + 1), QStringLiteral("Zítra"));
    // Words are used for whole days only. Noon of the same day is not equal to today's date, so it
    // is printed as 5.3.2024.
    EXPECT_EQ(DateToRelativeText(today + 0.5), QStringLiteral("5.3.2024"));
    EXPECT_EQ(DateToRelativeText(today + 2), QStringLiteral("7.3.2024"));
    SetNowProvider({});

    QStringList boxes;
    ScopedServices<TUrServices> services;
    services->msgBox = [&](const QString &t, int f) {
        boxes << QStringLiteral("%1:%2").arg(f).arg(t);
        return 0;
    };
    CapturedLog writer;
    const QStringList &log = writer.lines;
    // The prefix "Pozor: " belongs to the box; the log gets the bare text. Without a writer the
    // box is still shown.
    ShowPozorAndLog(QStringLiteral("Chybí kurz."), &writer);
    ShowPozorAndLog(QStringLiteral("Bez logu."), nullptr);
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("48:Pozor: Chybí kurz."), QStringLiteral("48:Pozor: Bez logu.")}));
    EXPECT_EQ(log, QStringList{QStringLiteral("3:Chybí kurz.")});
    EXPECT_EQ(UrStavPripojeniTexty[3], QStringLiteral("chyba připojení"));
}

TEST(KopirovatSablonu, WorkTableFoundAndDropped)
{
    // Declared before the connection, so the folder is removed after the connection to the file in
    // it is gone.
    QTemporaryDir dir;
    TAdoConnectionMX db;
    db.SetConnectionString(QStringLiteral("Data source=\"%1\"").arg(dir.filePath(QStringLiteral("x.mdb"))));
    db.Open();
    EXPECT_FALSE(ExistujeKopirovatSablonu(&db, tdMSJet));
    ExecSQL(QStringLiteral("CREATE TABLE KopirovatSablonu (Id Integer)"), &db);
    EXPECT_TRUE(ExistujeKopirovatSablonu(&db, tdMSJet));
    DropKopirovatSablonu(&db);
    EXPECT_FALSE(ExistujeKopirovatSablonu(&db, tdMSJet));
}
