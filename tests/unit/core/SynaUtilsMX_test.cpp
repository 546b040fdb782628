// HTTP transfer against a real server on 127.0.0.1, the log upload, the proxy
// settings and the code-page conversion.
#include "SynaUtilsMX.h"

#include "CoreServices.h"

#include "LocalTestServer.h"
#include "StringFunctions.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "Win1250.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

template <class E>
QString errorMessageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    ADD_FAILURE() << "no exception of the expected class";
    return {};
}

// A progress window that records its texts; abortAfter > 0 asks to abort
// once that many texts were set.
struct FakeWindowLog {
    QStringList texts;
    int abortAfter = 0;
};

class FakeWindow : public TTransferInfoMX {
public:
    explicit FakeWindow(FakeWindowLog &log) : m_log(log) {}
    void SetText(const QString &text) override { m_log.texts << text; }
    void ProcessMessages() override {}
    bool Aborted() const override { return m_log.abortAfter > 0 && m_log.texts.size() >= m_log.abortAfter; }

private:
    FakeWindowLog &m_log;
};

class ScopedFakeWindows {
public:
    explicit ScopedFakeWindows(FakeWindowLog &log)
    {
        m_services->transferInfoWindow = [&log](const QString &text) -> std::unique_ptr<TTransferInfoMX> {
            log.texts << text;
            return std::make_unique<FakeWindow>(log);
        };
    }

private:
    ScopedServices<TCoreServices> m_services;
};

class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(HttpGet, BodyAsTextLinesEachEndedByCrLf)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    struct Case {
        const char *name;
        QByteArray body;
        QString path;
        QString expected;
    } cases[] = {
        {"two lines, no final break", "první\ndruhý", {}, QStringLiteral("první\r\ndruhý\r\n")},
        {"Windows-1250 without a mark", ToWin1250(QStringLiteral("Výkupní ceny\r\n2024;5")), {},
         QStringLiteral("Výkupní ceny\r\n2024;5\r\n")},
        {"UTF-8 mark", "\xEF\xBB\xBF" + QStringLiteral("ěščř").toUtf8(), {}, QStringLiteral("ěščř\r\n")},
        {"empty body", "", {}, QString()},
        {"after a redirect", "cíl", QStringLiteral("redirect/"), QStringLiteral("cíl\r\n")},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("t%1.txt").arg(i++);
        server.put(file, c.body);
        EXPECT_EQ(THttpMX::GetText(server.url(c.path + file), TProxyNas{}), c.expected);
    }
}

TEST(HttpGet, BodyIntoFileAndAppendedToStream)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    QByteArray binary;
    for (int i = 0; i < 70000; ++i) binary += char(i * 7);
    server.put(QStringLiteral("setup.bin"), binary);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("SetupPelvar.exe"));
    writeFile(target, "older installer");
    THttpMX::DownloadFile(server.url(QStringLiteral("setup.bin")), target, TProxyNas{}, [](auto &, auto, auto) {});
    EXPECT_EQ(readFile(target), binary);

    QByteArray data("head:");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    QString text = QStringLiteral("stale");
    THttpClient http;
    THttpMX::GetData(server.url(QStringLiteral("setup.bin?type=image/png")), TProxyNas{}, {}, QString(), text,
                     &buffer, &http);
    EXPECT_EQ(data, "head:" + binary);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(http.ResultCode, 200);
    EXPECT_EQ(GetListValue(http.Headers, QStringLiteral("content-type")), QStringLiteral("image/png"));
}

TEST(HttpGet, StatusOtherThan200RaisesAndLeavesTheTargetAlone)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("info.txt"));
    writeFile(target, "ver=1.0");
    const struct {
        QString path;
        QString detail;
    } cases[] = {
        {QStringLiteral("missing.txt"), QStringLiteral("Odkaz na data neexistuje")},
        {QStringLiteral("status/500"), QString::fromUtf8("Server odpověděl chybou HTTP 500: vnitřní chyba serveru.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString msg = errorMessageOf<Exception>([&] {
            THttpMX::DownloadFile(server.url(c.path), target, TProxyNas{}, [](auto &, auto, auto) {});
        });
        EXPECT_EQ(msg, QStringLiteral("Získání dat ze serveru se nezdařilo.") + CRLF + c.detail);
        EXPECT_EQ(readFile(target), "ver=1.0");
    }
    // Not a connection failure: callers tell the two apart.
    try {
        THttpMX::GetText(server.url(QStringLiteral("missing.txt")), TProxyNas{});
        FAIL();
    } catch (const EPripojeniError &) {
        FAIL() << "a 404 is no connection failure";
    } catch (const Exception &) {
    }
}

TEST(HttpGet, UnreachableServerAndInvalidAddress)
{
    QString closedUrl;
    {
        LocalTestServer server(LocalTestServer::Kind::Http);
        closedUrl = server.url(QStringLiteral("a.txt"));
    }
    const QString first = QStringLiteral(
        "Připojení na server se nezdařilo. Ověřte, zda je počítač připojen k internetu nebo správně "
        "nakonfigurován Proxy server.");
    const QString closed = errorMessageOf<EPripojeniError>([&] { THttpMX::GetText(closedUrl, TProxyNas{}); });
    // In Czech words naming the server; libcurl's English is for the log.
    EXPECT_EQ(closed, first + CRLF +
                          QString::fromUtf8("k serveru 127.0.0.1 se nelze připojit (server neodpovídá, nebo spojení "
                                            "blokuje firewall či proxy)"));

    const QString invalid =
        errorMessageOf<EPripojeniError>([&] { THttpMX::GetText(QStringLiteral("htps://x/y"), TProxyNas{}); });
    EXPECT_EQ(invalid, first + CRLF + QStringLiteral("Adresa není platná"));
}

TEST(HttpGet, SlowServerRunsIntoTheTimeOut)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    server.put(QStringLiteral("a.txt"), "late");
    THttpClient http;
    http.Timeout = 1000; // a GET waits a fifth of it; stalls are counted in whole seconds
    QElapsedTimer timer;
    timer.start();
    QString text;
    EXPECT_THROW(THttpMX::GetData(server.url(QStringLiteral("slow/6000/a.txt")), TProxyNas{}, {}, QString(), text,
                                  nullptr, &http),
                 EPripojeniError);
    EXPECT_LT(timer.elapsed(), 4000);
}

TEST(HttpGet, ProxyFieldsAreUsedAndAnEmptyHostIgnoresTheEnvironment)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    server.put(QStringLiteral("CenyEru.txt"), "2010;30;12,15");
    // The test server answers proxy requests too: the host is never resolved.
    TProxyNas proxy{QStringLiteral("127.0.0.1"), QString::number(server.port()), QStringLiteral("jan"),
                    QStringLiteral("heslo")};
    EXPECT_EQ(THttpMX::GetText(QStringLiteral("http://pelvar.invalid/CenyEru.txt"), proxy),
              QStringLiteral("2010;30;12,15\r\n"));

    // A proxy in the environment that leads nowhere must not be taken.
    ScopedEnv env("http_proxy", "http://127.0.0.1:9/");
    EXPECT_EQ(THttpMX::GetText(server.url(QStringLiteral("CenyEru.txt")), TProxyNas{}),
              QStringLiteral("2010;30;12,15\r\n"));

    proxy.ProxyPort = QStringLiteral("port");
    const QString msg = errorMessageOf<EPripojeniError>(
        [&] { THttpMX::GetText(QStringLiteral("http://pelvar.invalid/CenyEru.txt"), proxy); });
    EXPECT_TRUE(msg.endsWith(QStringLiteral("Port proxy serveru není platný: \"port\""))) << msg.toStdString();
}

TEST(HttpProgress, CounterTextsAndAbort)
{
    FakeWindowLog log;
    ScopedFakeWindows windows(log);
    TTransferState t;
    THttpMX::SockStatus(t, TSockReason::WriteCount, 500); // not counted while downloading
    EXPECT_EQ(t.Bytes, 0);
    THttpMX::SockStatus(t, TSockReason::ReadCount, 1234567);
    EXPECT_DOUBLE_EQ(t.TotalKb(), 1234.567);
    ASSERT_EQ(log.texts.size(), 1);
    EXPECT_EQ(log.texts[0], QStringLiteral("Stahuji soubor ze serveru\r\nPočet Kbyte staženo: 1\u00A0234,57\r\n"
                                           "Velikost souboru v Kbyte: Nezjištěna"));

    TTransferState up;
    up.Downloading = false;
    THttpMX::SockStatus(up, TSockReason::WriteCount, 2500);
    EXPECT_EQ(log.texts.last(), QStringLiteral("Odesílám na server\r\nPočet Kbyte odesláno: 2,50"));

    // Esc in the window: the next due update stops the transfer silently.
    log.abortAfter = 1;
    QThread::msleep(110);
    EXPECT_THROW(THttpMX::SockStatus(t, TSockReason::ReadCount, 1000), EAbort);
    EXPECT_TRUE(t.Aborted);
    THttpMX::SockStatus(t, TSockReason::ReadCount, 1000); // nothing happens any more
    EXPECT_EQ(t.Bytes, 1235567);
}

TEST(HttpProgress, DownloadShowsTheWindowAndAnAbortLeavesTheFile)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    server.put(QStringLiteral("big.bin"), QByteArray(300000, 'x'));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("big.bin"));
    {
        FakeWindowLog log;
        ScopedFakeWindows windows(log);
        THttpMX::DownloadFile(server.url(QStringLiteral("big.bin")), target, TProxyNas{});
        ASSERT_FALSE(log.texts.isEmpty());
        EXPECT_TRUE(log.texts[0].startsWith(QStringLiteral("Stahuji soubor ze serveru\r\nPočet Kbyte staženo: ")));
        EXPECT_TRUE(log.texts[0].endsWith(QStringLiteral("Velikost souboru v Kbyte: 300,00")));
    }
    writeFile(target, "kept");
    EXPECT_THROW(THttpMX::DownloadFile(server.url(QStringLiteral("big.bin")), target, TProxyNas{},
                                       [](TTransferState &, TSockReason, int64_t) { Abort(); }),
                 EAbort);
    EXPECT_EQ(readFile(target), "kept");
}

TEST(SendLog, PostsTheHexBodyOfTheRecentLinesAndTreatsNon2xxAsFailure)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    SetAppVersion(QStringLiteral("1.2.3.4"));
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("PvrLog.txt"));
    const TDateTime today = Date();
    const QString oldLine = DateTimeToStrCompact(today - 3) + QStringLiteral("\tstarý řádek");
    const QString newLine = DateTimeToStrCompact(today) + QStringLiteral("\tERROR\tnový řádek");
    writeFile(logFile, ToWin1250(oldLine + CRLF + newLine + CRLF));

    const QString url = server.url(QStringLiteral("TqrIsapi.dll"));
    THttpMX::SendLog(today - 1, logFile, url, TProxyNas{}, {}, QStringLiteral("Pvr"), QStringLiteral("Jan Novák"),
                     QStringLiteral("MSJet"));
    const QByteArray body = server.read(QStringLiteral("post_TqrLog"));
    EXPECT_EQ(body, QByteArray("0D0A0D0A") + QByteArray("2D").repeated(22) + StrToHex(ToWin1250(
                        CRLF + QStringLiteral("Uživatel: Jan Novák") + CRLF + QStringLiteral("Pvr Verze 1.2.3.4") +
                        CRLF + QStringLiteral("TypDB: MSJet") + CRLF + CRLF + newLine)));

    const QString failed = errorMessageOf<Exception>([&] {
        THttpMX::SendLog(today - 1, logFile, server.url(QStringLiteral("status/500")), TProxyNas{}, {},
                         QStringLiteral("Pvr"), QStringLiteral("Jan"), QStringLiteral("MSJet"));
    });
    EXPECT_EQ(failed, QString::fromUtf8("Chyba odeslání dat na server \r\nServer odpověděl chybou HTTP 500: vnitřní chyba serveru."));

    // Nothing recent: refused before any connection.
    QFile::remove(server.root() + QStringLiteral("/post_TqrLog"));
    EXPECT_EQ(errorMessageOf<Exception>([&] {
                  THttpMX::SendLog(today + 1, logFile, url, TProxyNas{}, {}, QStringLiteral("Pvr"),
                                   QStringLiteral("Jan"), QStringLiteral("MSJet"));
              }),
              QStringLiteral("Prázdný log nelze odeslat"));
    EXPECT_FALSE(server.exists(QStringLiteral("post_TqrLog")));
}

TEST(SendLog, UnreachableServerIsAConnectionFailure)
{
    QString url;
    {
        LocalTestServer server(LocalTestServer::Kind::Http);
        url = server.url(QStringLiteral("TqrIsapi.dll"));
    }
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("PvrLog.txt"));
    writeFile(logFile, ToWin1250(DateTimeToStrCompact(Date()) + QStringLiteral("\tINFO\tstart") + CRLF));
    const QString msg = errorMessageOf<EPripojeniError>([&] {
        THttpMX::SendLog(Date() - 1, logFile, url, TProxyNas{}, {}, QStringLiteral("Pvr"), QStringLiteral("Jan"),
                         QStringLiteral("MSJet"));
    });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Chyba odeslání dat na server \r\n"))) << msg.toStdString();
}

TEST(Proxy, SystemProxyFromTheEnvironment)
{
    const struct {
        QByteArray env;
        QString host;
        QString port;
    } cases[] = {
        {"http://jan:tajne@proxy.firma.cz:3128/", QStringLiteral("proxy.firma.cz"), QStringLiteral("3128")},
        {"10.0.0.1:8080", QStringLiteral("10.0.0.1"), QStringLiteral("8080")},
        {"proxy.firma.cz", QStringLiteral("proxy.firma.cz"), QString()},
        {"", QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.env.toStdString());
        ScopedEnv lower("http_proxy", c.env);
        ScopedEnv upper("HTTP_PROXY", "");
        const TSystemProxy p = QuerySystemProxy();
        EXPECT_EQ(p.Host, c.host);
        EXPECT_EQ(p.Port, c.port);
        InitSystemProxy();
        EXPECT_EQ(IsSystemProxy(), !c.host.isEmpty());
    }
}

TEST(Proxy, EditProxyNasStartsFromTheSystemProxy)
{
    ScopedEnv env("http_proxy", "http://proxy.firma.cz:3128");
    TProxyNas p{QStringLiteral("stary"), QStringLiteral("1"), QStringLiteral("jan"), QStringLiteral("heslo")};

    ScopedServices<TCoreServices> services;
    services->proxyDialog = {};
    EXPECT_FALSE(EditProxyNas(p));

    TProxyNas shown;
    services->proxyDialog = [&](TProxyNas &edited) {
        shown = edited;
        edited.ProxyPort = QStringLiteral("8080");
        return false;
    };
    EXPECT_FALSE(EditProxyNas(p));
    EXPECT_EQ(shown, (TProxyNas{QStringLiteral("proxy.firma.cz"), QStringLiteral("3128"), QStringLiteral("jan"),
                                QStringLiteral("heslo")}));
    EXPECT_EQ(p, shown); // cancelled: the system host and port, the earlier user and password

    services->proxyDialog = [](TProxyNas &edited) {
        edited.ProxyUser = QStringLiteral("petr");
        return true;
    };
    EXPECT_TRUE(EditProxyNas(p));
    EXPECT_EQ(p.ProxyUser, QStringLiteral("petr"));

    ClearProxyNas(p);
    EXPECT_EQ(p, TProxyNas{});
}

TEST(HttpHelpers, GetListValue)
{
    const QStringList headers{QStringLiteral("Server: test"), QStringLiteral("Content-Type:  image/jpeg "),
                              QStringLiteral("content-type: text/plain")};
    EXPECT_EQ(GetListValue(headers, QStringLiteral("CONTENT-TYPE")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(GetListValue(headers, QStringLiteral("Content-Length")), QString());
    EXPECT_EQ(GetListValue(headers, QStringLiteral("Content")), QString());
}

TEST(CodePage, ConversionsByKind)
{
    const QString text = QStringLiteral("Příliš žluťoučký kůň");
    const struct {
        int kind;
        QByteArray expected;
    } cases[] = {
        {1, "Prilis zlutoucky kun"},
        {2, QByteArray::fromHex("50a9a16c69a820916c759f6f75876b98206b96a4")},
        {3, QByteArray::fromHex("50fda16c69e720a76c759c6f759f6bec206b85e5")},
        {4, ToWin1250(text)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ConvertToCodePage(text, c.kind).toHex(), c.expected.toHex());
    }
    // Characters a code page lacks become "?".
    EXPECT_EQ(ConvertToCodePage(QStringLiteral("€ ß"), 2), QByteArray("? \xE1"));
    EXPECT_EQ(ConvertToCodePage(QStringLiteral("€"), 3), QByteArray("?"));
    EXPECT_THROW(ConvertToCodePage(text, 5), EAssertionFailed);
    EXPECT_EQ(CodePageNames[2], QStringLiteral("Kamenický"));
}
