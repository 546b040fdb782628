#include "SysUtilsMX.h"

#include "CoreServices.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {
class CommandLine : public ::testing::Test {
protected:
    void TearDown() override { SetProgramArguments({}); }
};

TEST_F(CommandLine, AdminSwitchIsAWholeArgument)
{
    const struct {
        QStringList args;
        bool admin;
    } cases[] = {
        {{QStringLiteral("ADMIN")}, true},
        {{QStringLiteral("x"), QStringLiteral("admin")}, true},
        {{QStringLiteral("admin=1")}, false},
        {{QStringLiteral("/admin")}, false},
        {{}, false},
    };
    for (const auto &c : cases) {
        SetProgramArguments(c.args);
        EXPECT_EQ(IsAdminParam(), c.admin) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CommandLine, ValueOfTheFirstMatchingSwitch)
{
    SetProgramArguments({QStringLiteral("KodUzivatel=x"), QStringLiteral("koduziv=abc"), QStringLiteral("KodUziv=xyz"),
                         QStringLiteral("Uloziste=connect_2")});
    EXPECT_EQ(GetParamValue(QStringLiteral("KodUziv")), QStringLiteral("abc"));
    EXPECT_EQ(GetParamValue(QStringLiteral("uloziste")), QStringLiteral("connect_2"));
    EXPECT_EQ(GetParamValue(QStringLiteral("cDb")), QString());
    SetProgramArguments({QStringLiteral("KodUzivatel=x")});
    EXPECT_EQ(GetParamValue(QStringLiteral("KodUziv")), QString());
}

TEST(Versions, ParseAndCompare)
{
    EXPECT_EQ(StrToVersion(QStringLiteral("2.1")), TLongVersion::make(2, 1, 0, 0));
    EXPECT_EQ(StrToVersion(QStringLiteral("2,1,3,7")), TLongVersion::make(2, 1, 3, 7));
    EXPECT_EQ(StrToVersion(QString()), TLongVersion());
    EXPECT_EQ(StrToVersion(QStringLiteral("2..5")), TLongVersion::make(2, 0, 5, 0));
    EXPECT_THROW(StrToVersion(QStringLiteral("2.x")), EConvertError);
    EXPECT_EQ(CompareVersions(StrToVersion(QStringLiteral("2.1.10")), StrToVersion(QStringLiteral("2.1.9.99"))), -1);
    EXPECT_EQ(CompareVersions(StrToVersion(QStringLiteral("2.1.9.99")), StrToVersion(QStringLiteral("2.1.10"))), 1);
    EXPECT_EQ(CompareVersions(StrToVersion(QStringLiteral("2.1")), StrToVersion(QStringLiteral("2.1.0.0"))), 0);
    SetAppVersion(QStringLiteral("1.4.2.17"));
    EXPECT_EQ(GetAppLongVersion(), TLongVersion::make(1, 4, 2, 17));
    EXPECT_EQ(GetAppVersion(), QStringLiteral("1.4.2.17"));
}

TEST(Errors, RaiseHelpersCarryIconAndClearTypedKeysFirst)
{
    {
        int flushed = 0;
        ScopedServices<TCoreServices> services;
        services->flushKeyboardMessages = [&] { ++flushed; };
        try {
            RaiseError(QStringLiteral("Chyba"), MB_ICONERROR);
            FAIL();
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Chyba"));
            EXPECT_EQ(e.Ikona(), MB_ICONERROR);
            EXPECT_FALSE(e.ZapsatWarning());
            EXPECT_EQ(flushed, 1);
        }
    }
    try {
        RaiseErrorFmt(QStringLiteral("Pole %s: %s"), {QStringLiteral("Kod"), QStringLiteral("chybí")});
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Pole Kod: chybí"));
        EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
    }
    try {
        RaiseUnexpected(QStringLiteral("TTypDB 7"));
    } catch (const EErrorMX &) {
        FAIL() << "must not be a user-facing error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), UnexpectedExceptionText + QStringLiteral("\r\nTTypDB 7"));
    }
}

TEST(SystemReport, SectionsInOrderAndOnlyWhenAvailable)
{
    QStringList report;
    GetSystemReport(srStack, 0xFFFFFFFFu, &report);
    EXPECT_TRUE(report.isEmpty());

    try {
        throw Exception(QStringLiteral("x"));
    } catch (const Exception &) {
    }
    QObject form;
    form.setObjectName(QStringLiteral("fHlavni"));
    QObject edit(&form);
    edit.setObjectName(QStringLiteral("EdKod"));
    GetSystemReport(srStack | srSystem | srModules | srControls, CurrentThreadId(), &report, &edit);
    const QString text = report.join(QLatin1Char('\n'));
    const qsizetype stack = text.indexOf(QStringLiteral("Zásobník, generovaný ")),
                    system = text.indexOf(QStringLiteral("Systém  : ")),
                    modules = text.indexOf(QStringLiteral("Seznam nahraných modulů:")),
                    controls = text.indexOf(QStringLiteral("Hierachie aktivních ovládacích prvků:"));
    EXPECT_GE(stack, 0);
    EXPECT_GT(system, stack);
    EXPECT_GT(modules, system);
    EXPECT_GT(controls, modules);
    EXPECT_TRUE(text.contains(QStringLiteral("Paměť         : ")));
    EXPECT_TRUE(text.contains(QStringLiteral("PixelsPerInch : 96, DPIKoef: 1,00")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("QObject \"EdKod\"\nQObject \"fHlavni\"\n") + QString(78, QLatin1Char('-'))));
    EXPECT_THROW(GetSystemReport(srSystem, 0, nullptr), EAssertionFailed);
}

TEST(Helpers, MakeIdentAndPrinterIndex)
{
    EXPECT_EQ(MakeIdent(QStringLiteral("1. čtvrtletí")), QStringLiteral("____tvrtlet_"));
    EXPECT_EQ(MakeIdent(QStringLiteral("abc_1")), QStringLiteral("abc_1"));
    EXPECT_EQ(GetPrinterIndexByName(QStringLiteral("x")), -1); // no printers
    ScopedServices<TCoreServices> services;
    services->printerNames = [] { return QStringList{QStringLiteral("PDF"), QStringLiteral("Laser")}; };
    services->currentPrinterIndex = [] { return 1; };
    EXPECT_EQ(GetPrinterIndexByName(QStringLiteral("pdf")), 0);
    EXPECT_EQ(GetPrinterIndexByName(QStringLiteral("none")), 1);
    EXPECT_EQ(GetPrinterIndexByName(QString()), 1);
}
} // namespace
