// What the user reads of a network failure: every libcurl failure and every
// HTTP error status in Czech words, the server named where it is about
// reaching it.

#include "NetworkErrorText.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace {

// English words libcurl's and servers' own texts are made of.
const QRegularExpression &englishWords()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(the|an|not|could|couldn|can|cannot|failed|failure|error|host|resolve|resolving|connect|"
                       "connection|unknown|access|denied|timeout|timed|out|of|is|was|received|send|sending|"
                       "file|operation|unsupported|protocol|bad|function|argument|read|write|peer|certificate|"
                       "remote|found|request|internal|unavailable|gateway|forbidden|unauthorized|too|many|"
                       "reply|response|empty|malformed|url|aborted|callback|memory|login|disk|full)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Every code libcurl knows, and a few beyond its list.
TEST(NetworkErrorText, EveryLibcurlFailureIsCzechWords)
{
    for (int c = 1; c < int(CURL_LAST) + 5; ++c) {
        SCOPED_TRACE(c);
        const QString text = CurlErrorCzech(CURLcode(c), QStringLiteral("ws.pelvar.cz"));
        EXPECT_FALSE(text.trimmed().isEmpty());
        const QRegularExpressionMatch m = englishWords().match(text);
        EXPECT_FALSE(m.hasMatch()) << m.captured().toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(CurlErrorCzech(CURLE_OK, QString()), QString());
}

// The failures about reaching the server name it (or say "server" when no
// host is known), so an offline user sees which address was tried.
TEST(NetworkErrorText, FailuresToReachTheServerNameIt)
{
    const struct {
        CURLcode code;
        const char *withHost, *withoutHost;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST,
         "server ws.pelvar.cz nelze najít (počítač je možná bez připojení k internetu, nebo je adresa serveru chybná)",
         "server nelze najít (počítač je možná bez připojení k internetu, nebo je adresa serveru chybná)"},
        {CURLE_COULDNT_CONNECT,
         "k serveru ws.pelvar.cz se nelze připojit (server neodpovídá, nebo spojení blokuje firewall či proxy)",
         "k serveru se nelze připojit (server neodpovídá, nebo spojení blokuje firewall či proxy)"},
        {CURLE_OPERATION_TIMEDOUT, "server ws.pelvar.cz neodpověděl včas", "server neodpověděl včas"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(CurlErrorCzech(c.code, QStringLiteral("ws.pelvar.cz")), QString::fromUtf8(c.withHost));
        EXPECT_EQ(CurlErrorCzech(c.code, QString()), QString::fromUtf8(c.withoutHost));
    }
}

// Every status a server may answer with that is no success: its number and
// Czech words, never the server's own status text.
TEST(NetworkErrorText, EveryHttpErrorStatusIsCzechWordsWithItsNumber)
{
    for (int status = 300; status < 600; ++status) {
        SCOPED_TRACE(status);
        const QString text = HttpStatusCzech(status);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Server odpověděl chybou HTTP %1").arg(status))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u'.'));
        const QRegularExpressionMatch m = englishWords().match(text);
        EXPECT_FALSE(m.hasMatch()) << m.captured().toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(HttpStatusCzech(404), QString::fromUtf8("Server odpověděl chybou HTTP 404: požadovaná data na serveru nejsou."));
    EXPECT_EQ(HttpStatusCzech(418), QString::fromUtf8("Server odpověděl chybou HTTP 418."));
}

} // namespace
