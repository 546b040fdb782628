// The regulator's price table: the parser, and the plant's price fetched from
// a real HTTP server on 127.0.0.1.

#include "CoreServices.h"
#include "FileUtilsMX.h"
#include "PvrSettingsFile.h"
#include "LocalTestServer.h"
#include "ProgramFolder.h"
#include "SynaUtilsMX.h"
#include "uCenyEru.h"
#include "uPvrClass.h"
#include "QtTestText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prices are in thousandths, so 12150 reads as 12.15. A line applies to powers below its limit,
// and limit 0 means no upper bound: in 2010 a power of 29 fits both lines, 30 only the second.
const QString Tabulka = QStringLiteral("rok;limit;cena;bonus\r\n"
                                       "2010;30;12150;11280\r\n"
                                       "2010;0;5500;4630\r\n"
                                       "2011;100;7500;6610\r\n"
                                       "2012;0;6160;5080\r\n"
                                       "2012;0;x;5090\r\n");

// For 2010 and power 20 both 12.15 and 5.5 apply and the greater wins. For 2011 a power of 100 is
// no longer below the limit of 100, so the price is 0.
TEST(CenyEru, ParserPicksTheGreatestPriceThatApplies)
{
    const struct {
        int rok, vykon;
        bool bonus;
        const char *cena;
    } cases[] = {
        {2010, 20, false, "12.15"}, {2010, 20, true, "11.28"}, {2010, 30, false, "5.5"},
        {2010, 500, true, "4.63"},  {2011, 99, false, "7.5"},  {2011, 100, false, "0"},
        {2012, 1000, false, "6.16"}, // "x" reads 0, the other line wins
        {2012, 1000, true, "5.09"},  {2009, 5, false, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CenaEruZTextu(Tabulka, c.rok, c.vykon, c.bonus), cur(c.cena)) << c.rok << " " << c.vykon << " " << c.bonus;
    // The header alone, a blank last line, Unix line breaks.
    EXPECT_EQ(CenaEruZTextu(QStringLiteral("rok;limit;cena;bonus"), 2010, 1, false), Currency());
    // The first line is skipped whatever it holds, here just "h".
    EXPECT_EQ(CenaEruZTextu(QStringLiteral("h\n2010;0;1234;0\n\n"), 2010, 1, false), cur("1.234"));
}

TEST(CenyEru, MalformedLineIsNamed)
{
    const struct {
        const char *text;
        int rok;
        const char *chyba;
    } cases[] = {
        {"h\n2010;30;12150;11280\nrok 2011;0;1;1\n", 2010, "řádek 3: \"rok 2011;0;1;1\""},
        {"h\n2010;0;1\n", 2010, "řádek 2: \"2010;0;1\""},
        {"h\r\n2011;30;1;1\r\n2010;velky;1;1\r\n", 2010, "řádek 3: \"2010;velky;1;1\""},
    };
    for (const auto &c : cases) {
        try {
            CenaEruZTextu(QString::fromUtf8(c.text), c.rok, 10, false);
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const EErrorMX &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.chyba))) << e.message().toStdString();
        }
    }
    // A power limit that is no number in a line of another year is not read.
    EXPECT_EQ(CenaEruZTextu(QStringLiteral("h\n2011;velky;1;1\n2010;0;2000;0\n"), 2010, 10, false), Currency(2));
}

struct CenyEruServer : ::testing::Test {
    QTemporaryDir dir;
    ScopedServices<TCoreServices> core;
    void SetUp() override
    {
        // The Ini folder is made here, before server writes the product's settings.
        ProgramFolder::create(dir.path() + QStringLiteral("/"), QString()).ensure(ProgramFolder::Sub::Ini);
        // A proxy set on the machine would come between the test and its local server.
        // InitSystemProxy must follow, as it takes over the changed environment.
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        InitSystemProxy();
    }
    void TearDown() override
    {
        // Undoes the proxy that the dialog test sets, so it does not reach later tests.
        qunsetenv("http_proxy");
        InitSystemProxy();
        ProgramFolder::reset();
    }
    // GetVykupniCenaEru takes the address from these settings, so each call redirects the next
    // fetch.
    void server(const QString &adresa) { WritePvrSettings({{"WebServer", adresa}}); }
};

TEST_F(CenyEruServer, PlantsPriceFromTheMakersServer)
{
    LocalTestServer http(LocalTestServer::Kind::Http);
    http.put(QStringLiteral("pelvar/download/CenyEru.txt"), Tabulka.toLatin1());
    // The server speaks no HTTPS: the table comes over plain HTTP.
    server(QStringLiteral("127.0.0.1:%1").arg(http.port()));
    EXPECT_EQ(TVyrobnaClass::Instance().GetVykupniCenaEru(2010, 20, false), cur("12.15"));
    // 40 is above the limit of 30, which leaves the open-ended line with its bonus of 4630.
    EXPECT_EQ(TVyrobnaClass::Instance().GetVykupniCenaEru(2010, 40, true), cur("4.63"));
    server(QStringLiteral("http://127.0.0.1:%1").arg(http.port()));
    EXPECT_EQ(TVyrobnaClass::Instance().GetVykupniCenaEru(2009, 20, false), Currency());

    // A failed connection is a user error carrying its message.
    server(QStringLiteral("127.0.0.1:1"));
    try {
        TVyrobnaClass::Instance().GetVykupniCenaEru(2010, 20, false);
        ADD_FAILURE() << "no error";
    } catch (const EPripojeniError &) {
        ADD_FAILURE() << "the connection error passed on";
    } catch (const EErrorMX &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_EQ(e.Ikona(), 48);
    }
}

// The dialog is asked once, and its refusal gives a zero price and no exception. A fetch in spite
// of it would hit a port where nothing listens and raise an error.
TEST_F(CenyEruServer, CancelledProxyDialogFetchesNothing)
{
    qputenv("http_proxy", "http://127.0.0.1:1");
    InitSystemProxy();
    int dotazu = 0;
    core->proxyDialog = [&](TProxyNas &) {
        ++dotazu;
        return false;
    };
    server(QStringLiteral("127.0.0.1:1")); // nothing listens: a fetch would fail
    EXPECT_EQ(TVyrobnaClass::Instance().GetVykupniCenaEru(2010, 20, false), Currency());
    EXPECT_EQ(dotazu, 1);
}

} // namespace
