/*
 * Turns libcurl result codes and HTTP status numbers into Czech text for the user. The two
 * functions are independent and keep no state, but their results differ in form: CurlErrorCzech
 * gives a lower-case clause without a full stop, to be set into a sentence by the caller, while
 * HttpStatusCzech gives a complete sentence. Codes without a wording of their own still yield a
 * text that carries the number.
 */
#include "NetworkErrorText.h"

namespace {
// Gives the server as the subject of a clause, in the nominative; an empty host leaves just the
// word "server". Messages that need another case of the noun build their own form.
QString server(const QString &host)
{
    return host.isEmpty() ? QStringLiteral("server") : QStringLiteral("server %1").arg(host);
}
} // namespace

// Each listed code has one label, and codes that mean the same to the user share a text. libcurl
// keeps some old names as aliases of newer ones, and two labels of equal value do not compile, so
// check the value before adding one.
QString CurlErrorCzech(CURLcode code, const QString &host)
{
    switch (code) {
    // Success gives a null string, so an empty result means there is nothing to report.
    case CURLE_OK: return QString();
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("adresa používá nepodporovaný protokol");
    case CURLE_URL_MALFORMAT: return QStringLiteral("adresa není platná");
    // The host is left out here, since the parameter names the server and not the proxy that was
    // not found.
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("proxy server nelze najít (ověřte jeho adresu v nastavení připojení)");
    case CURLE_COULDNT_RESOLVE_HOST:
        // With the host "abc" the clause begins "server abc nelze najít", without one "server
        // nelze najít".
        return QStringLiteral("%1 nelze najít (počítač je možná bez připojení k internetu, nebo je adresa serveru "
                              "chybná)")
            .arg(server(host));
    case CURLE_COULDNT_CONNECT:
        // Czech needs the dative after "k", so the helper's nominative does not fit: "k serveru
        // abc se nelze připojit".
        return (host.isEmpty() ? QStringLiteral("k serveru") : QStringLiteral("k serveru %1").arg(host)) +
               QStringLiteral(" se nelze připojit (server neodpovídá, nebo spojení blokuje firewall či proxy)");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("%1 neodpověděl včas").arg(server(host));
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("zabezpečené spojení se serverem se nepodařilo navázat");
    case CURLE_PEER_FAILED_VERIFICATION:
        // The genitive is needed here, so the host is again inserted by hand.
        return (host.isEmpty() ? QStringLiteral("certifikát serveru") : QStringLiteral("certifikát serveru %1").arg(host)) +
               QStringLiteral(" nelze ověřit, spojení proto nebylo navázáno");
    // Failures of the TLS setup or its files share one general text; the handshake and the
    // certificate check have their own above, because there the user can be told more.
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return QStringLiteral("zabezpečené spojení (SSL/TLS) se serverem selhalo");
    case CURLE_GOT_NOTHING: return QStringLiteral("server neposlal žádnou odpověď");
    case CURLE_SEND_ERROR: return QStringLiteral("data se nepodařilo odeslat, spojení se serverem se přerušilo");
    case CURLE_RECV_ERROR: return QStringLiteral("data se nepodařilo přijmout, spojení se serverem se přerušilo");
    case CURLE_PARTIAL_FILE: return QStringLiteral("přenos skončil předčasně, data nejsou úplná");
    // This code and the next concern the local side of the transfer, the storing of received data
    // and the reading of data to send, so their texts do not blame the server.
    case CURLE_WRITE_ERROR: return QStringLiteral("přijatá data nelze uložit");
    case CURLE_READ_ERROR: return QStringLiteral("odesílaná data nelze přečíst");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("server odmítl přijmout odesílaná data");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("pro přenos není dost paměti");
    // Reported when a callback of the program stops the transfer, so the wording is neutral and
    // names no fault.
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("přenos byl přerušen");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("server přesměrovává příliš mnohokrát");
    // The code does not carry the HTTP status; a caller that has the number gets a more exact text
    // from HttpStatusCzech.
    case CURLE_HTTP_RETURNED_ERROR: return QStringLiteral("server odpověděl chybou");
    case CURLE_LOGIN_DENIED: return QStringLiteral("server odmítl přihlášení (ověřte jméno a heslo)");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("server odepřel přístup");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("soubor na serveru neexistuje");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("na serveru není dost místa");
    case CURLE_REMOTE_FILE_EXISTS: return QStringLiteral("soubor na serveru již existuje");
    case CURLE_QUOTE_ERROR: return QStringLiteral("server odmítl příkaz");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT: return QStringLiteral("server odpověděl neočekávaně");
    // These arise while the separate FTP data connection is set up, which is why the text suggests
    // passive mode and a look at the firewall.
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
        return QStringLiteral("datové spojení se serverem FTP se nepodařilo navázat (zkuste pasivní režim, nebo "
                              "ověřte firewall)");
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_USE_REST: return QStringLiteral("server FTP odmítl přenos souboru");
    case CURLE_BAD_CONTENT_ENCODING: return QStringLiteral("odpověď serveru nelze rozbalit");
    case CURLE_FAILED_INIT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_BAD_FUNCTION_ARGUMENT: return QStringLiteral("síťový přenos nelze připravit");
    // The number keeps a code without its own text identifiable, including one that a newer
    // libcurl adds.
    default: return QStringLiteral("síťový přenos selhal (chyba %1)").arg(int(code));
    }
}

// The status is not checked for being an error: 200 would also be reported as "chybou HTTP 200",
// so call this for failed requests only.
QString HttpStatusCzech(int status)
{
    QString why;
    switch (status) {
    case 400: why = QStringLiteral("server požadavku nerozuměl"); break;
    case 401: why = QStringLiteral("server vyžaduje přihlášení"); break;
    case 403: why = QStringLiteral("server odepřel přístup"); break;
    case 404: why = QStringLiteral("požadovaná data na serveru nejsou"); break;
    case 405: why = QStringLiteral("server tento požadavek nepřijímá"); break;
    case 407: why = QStringLiteral("proxy server vyžaduje přihlášení"); break;
    case 408: why = QStringLiteral("server nedočkal požadavku"); break;
    case 413: why = QStringLiteral("odesílaná data jsou pro server příliš velká"); break;
    case 429: why = QStringLiteral("server je přetížen požadavky, zkuste to později"); break;
    case 500: why = QStringLiteral("vnitřní chyba serveru"); break;
    // Both come from a gateway that got no usable answer from the server behind it, so they share
    // a text.
    case 502:
    case 504: why = QStringLiteral("server za bránou neodpověděl"); break;
    case 503: why = QStringLiteral("služba serveru je dočasně nedostupná"); break;
    default: break;
    }
    const QString text = QStringLiteral("Server odpověděl chybou HTTP %1").arg(status);
    // 404 gives "Server odpověděl chybou HTTP 404: požadovaná data na serveru nejsou." and an
    // unlisted 418 gives "Server odpověděl chybou HTTP 418."; the reasons above therefore carry no
    // full stop of their own.
    return why.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + why + QLatin1Char('.');
}
