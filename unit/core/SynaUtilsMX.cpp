/*
 * Runs each HTTP GET or log POST as one blocking libcurl transfer and works out the system proxy
 * from the environment. GetData and SendLog follow one path: set the options, bind the progress
 * and header callbacks, perform, then turn a transport error or an unwanted status into an
 * exception. The callbacks fill local objects of the running call, so those must outlive the
 * perform step. The only state shared between calls is the kept system proxy, which a mutex
 * guards.
 */
#include "SynaUtilsMX.h"

#include "CoreServices.h"
#include "CurlEasyMX.h"
#include "LogMX.h"
#include "NetworkErrorText.h"
#include "StringFunctions.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "TextLines.h"
#include "Win1250.h"
#include "WholeFileWriter.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>
#include <mutex>
#include <optional>

namespace {


// ------------------------------------------------------------ system proxy

struct KeptProxy {
    // Guards both read and proxy; neither may be touched without it once threads run.
    std::mutex mutex;
    bool read = false;
    TSystemProxy proxy;
};

// The function-local static is built at the first call, and the language makes that safe when
// several threads arrive together.
KeptProxy &keptProxy()
{
    static KeptProxy k;
    return k;
}

// The lower-case name wins. A value of blanks only counts as unset, so the upper-case name is then
// tried.
QString envValue(const char *lower, const char *upper)
{
    QString v = qEnvironmentVariable(lower);
    if (v.trimmed().isEmpty()) v = qEnvironmentVariable(upper);
    return v.trimmed();
}

// ------------------------------------------------------------ HTTP helpers

const QString ConnectFailedText = QStringLiteral(
    "Připojení na server se nezdařilo. Ověřte, zda je počítač připojen k internetu nebo správně nakonfigurován "
    "Proxy server.");
const QString GetFailedText = QStringLiteral("Získání dat ze serveru se nezdařilo.");
const QString SendFailedText = QStringLiteral("Chyba odeslání dat na server");

// Response headers: a status line starts every response (redirects and
// "100 Continue" included), so only the last response's lines are kept.
void collectHeader(THttpClient &http, const QByteArray &line)
{
    if (line.startsWith("HTTP/")) {
        http.Headers.clear();
        http.ResultString.clear();
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 2) http.ResultCode = parts[1].toInt();
        // Finds the second space, behind which the reason text begins. In "HTTP/1.1 404 Not Found"
        // the spaces are at 8 and 12, so the text starts at 13. A status line without a reason
        // leaves ResultString empty.
        const qsizetype reason = line.indexOf(' ', line.indexOf(' ') + 1);
        if (reason > 0) http.ResultString = QString::fromLatin1(line.mid(reason + 1)).trimmed();
        return;
    }
    if (!line.isEmpty()) http.Headers << QString::fromLatin1(line);
}

// The status in Czech words; the server's own status text goes to the log.
QString statusText(const THttpClient &http)
{
    WriteLog(lsWarning, QStringLiteral("Server odpověděl: %1 %2").arg(http.ResultCode).arg(http.ResultString));
    return HttpStatusCzech(http.ResultCode);
}

// These three codes point at the address itself, so GetData shows one plain message for them
// instead of libcurl's text. A scheme other than http or https ends here too, because
// applyCommonHttp allows only those two.
bool isAddressError(CURLcode rc)
{
    return rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_COULDNT_RESOLVE_HOST;
}

// Counts the bytes of one direction and hands them to the handler.
void bindProgress(CurlEasyMX &curl, TTransferState &t, const TSockStatusEvent &handler)
{
    // libcurl reports running totals while the handler wants steps, so the last totals live inside
    // the lambda: totals of 1000 and then 2500 are passed on as 1000 and 1500. The transfer state
    // and the handler are held by reference and must outlive the perform step.
    curl.OnProgress = [&t, &handler, lastDl = int64_t(0), lastUl = int64_t(0)](int64_t dlTotal, int64_t dlNow,
                                                                                  int64_t, int64_t ulNow) mutable {
        if (t.Aborted) Abort();
        // Without the reset a fall from 800 to 300 would give a step of -500 and the new bytes
        // would go uncounted; with it the step is 300.
        if (dlNow < lastDl) lastDl = 0; // a new response after a redirect
        if (dlTotal > 0) t.Size = dlTotal;
        const int64_t read = dlNow - lastDl;
        const int64_t written = ulNow - lastUl;
        lastDl = dlNow;
        lastUl = ulNow;
        if (!handler) return;
        if (read > 0) handler(t, TSockReason::ReadCount, read);
        if (written > 0) handler(t, TSockReason::WriteCount, written);
        // Checked again because the handler gets the state by reference and may have set the flag
        // just now.
        if (t.Aborted) Abort();
    };
}

QString decodeBody(const QByteArray &body)
{
    // A byte order mark of UTF-16 or UTF-32 decides the decoder here; UTF-8 and unmarked bodies
    // are left to DecodeTextBytes.
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(body);
    if (bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        return decoder(body);
    }
    return DecodeTextBytes(body);
}

void applyCommonHttp(CurlEasyMX &curl, const QString &url)
{
    curl.Set(CURLOPT_URL, url);
    curl.Set(CURLOPT_PROTOCOLS_STR, QByteArray("http,https"));
    curl.Set(CURLOPT_USERAGENT, QByteArray("Pelvar"));
}

} // namespace

// ------------------------------------------------------------ proxy

void ClearProxyNas(TProxyNas &ProxyNas)
{
    ProxyNas = TProxyNas{};
}

TSystemProxy QuerySystemProxy()
{
    TSystemProxy result;
    QString value = envValue("http_proxy", "HTTP_PROXY");
    result.Bypass = envValue("no_proxy", "NO_PROXY");
    if (value.isEmpty()) return result;
    // Values such as "proxy:3128" are common, and without a scheme QUrl would not see "proxy" as
    // the host. With the prefix the host becomes "proxy" and the port "3128".
    if (!value.contains(QStringLiteral("://"))) value.prepend(QStringLiteral("http://"));
    const QUrl url(value);
    if (!url.isValid()) return result;
    result.Host = url.host();
    // QUrl gives -1 when the address names no port; Port then stays empty.
    if (url.port() > 0) result.Port = QString::number(url.port());
    return result;
}

void InitSystemProxy()
{
    KeptProxy &k = keptProxy();
    // The environment is read before the lock is taken, so other threads wait only for the
    // copying.
    const TSystemProxy p = QuerySystemProxy();
    std::lock_guard lock(k.mutex);
    k.proxy = p;
    k.read = true;
}

bool IsSystemProxy()
{
    KeptProxy &k = keptProxy();
    {
        std::lock_guard lock(k.mutex);
        // The lock must end with this block: InitSystemProxy takes the same mutex, which is not
        // recursive, and would wait for itself.
        if (k.read) return !k.proxy.Host.isEmpty();
    }
    InitSystemProxy();
    std::lock_guard lock(k.mutex);
    return !k.proxy.Host.isEmpty();
}

bool EditProxyNas(TProxyNas &ProxyNas)
{
    const TSystemProxy system = QuerySystemProxy();
    ProxyNas.ProxyHost = system.Host;
    ProxyNas.ProxyPort = system.Port;
    const auto &dialog = CoreServices().proxyDialog;
    if (!dialog) return false;
    // The dialog works on a copy, so cancelling drops what the user typed. The system's host and
    // port put in above stay in ProxyNas even then.
    TProxyNas edited = ProxyNas;
    if (!dialog(edited)) return false;
    ProxyNas = edited;
    return true;
}

// ------------------------------------------------------------ GET

void THttpMX::GetData(const QString &Url, const TProxyNas &ProxyNas, const TSockStatusEvent &AOnSockStatus,
                      const QString &DstFileName, QString &sData, QIODevice *AStream, THttpClient *AHttp)
{
    sData.clear();
    THttpClient own;
    // A caller that passes its own client sets the time-out through it and can still read the
    // status and headers after an exception. The answer fields are emptied first, so nothing of an
    // earlier request shows through.
    THttpClient &http = AHttp ? *AHttp : own;
    http.ResultCode = 0;
    http.ResultString.clear();
    http.Headers.clear();

    TTransferState transfer;
    transfer.Downloading = true;
    // Closes the progress window on every way out, exceptions included.
    const auto closeWindow = qScopeGuard([&] { transfer.CloseWindow(); });

    CurlEasyMX curl;
    applyCommonHttp(curl, Url);
    curl.Set(CURLOPT_REDIR_PROTOCOLS_STR, QByteArray("http,https"));
    curl.Set(CURLOPT_FOLLOWLOCATION, 1L);
    curl.Set(CURLOPT_MAXREDIRS, 5L);
    curl.Set(CURLOPT_ACCEPT_ENCODING, QByteArray(""));
    CurlApplyTimeout(curl, http.Timeout / 5);
    CurlApplyProxy(curl, ProxyNas.ProxyHost, ProxyNas.ProxyPort, ProxyNas.ProxyUser, ProxyNas.ProxyPass, false,
                   ConnectFailedText);
    bindProgress(curl, transfer, AOnSockStatus);
    curl.OnHeader = [&](const QByteArray &line) { collectHeader(http, line); };

    // The body of a 200 answer only; a file target is replaced when complete.
    const bool toFile = !AStream && !DstFileName.isEmpty();
    QByteArray body;
    std::optional<WholeFileWriter> file;
    // Opened by the first bytes of a 200 answer, so a failed request never opens the target. Later
    // calls find the writer already there.
    auto openFile = [&] {
        if (!file) file.emplace(DstFileName);
    };
    curl.OnWrite = [&](const char *data, size_t size) {
        // Bodies of redirects and error pages also arrive here and must not reach the target.
        if (curl.ResponseCode() != 200) return;
        if (toFile) {
            openFile();
            file->write(data, qint64(size));
        } else {
            body.append(data, qsizetype(size));
        }
    };

    const CURLcode rc = curl.Perform();
    if (rc != CURLE_OK) {
        const QString detail = isAddressError(rc) ? QStringLiteral("Adresa není platná") : curl.ErrorText(rc);
        throw EPripojeniError(ConnectFailedText + CRLF + detail);
    }
    http.ResultCode = int(curl.ResponseCode());
    if (http.ResultCode != 200) {
        const QString detail =
            http.ResultCode == 404 ? QStringLiteral("Odkaz na data neexistuje") : statusText(http);
        throw Exception(GetFailedText + CRLF + detail);
    }
    if (AStream) {
        // A seekable stream is moved to its end so that the body is appended; a sequential one,
        // such as a socket, has no position to set.
        if (!AStream->isSequential()) AStream->seek(AStream->size());
        if (AStream->write(body) != body.size())
            throw EInOutError(QStringLiteral("Data nelze zapsat: %1").arg(AStream->errorString()));
    } else if (toFile) {
        // An empty 200 body never called OnWrite, so the writer is created here and an empty file
        // still results.
        openFile();
        file->commit();
    } else {
        for (const QString &line : SplitTextLines(decodeBody(body))) sData += line + CRLF;
    }
}

QString THttpMX::GetText(const QString &Url, const TProxyNas &ProxyNas)
{
    QString text;
    GetData(Url, ProxyNas, {}, QString(), text, nullptr, nullptr);
    return text;
}

void THttpMX::DownloadFile(const QString &Url, const QString &DstFileName, const TProxyNas &ProxyNas,
                           const TSockStatusEvent &AOnSockStatus)
{
    QString unused;
    GetData(Url, ProxyNas, AOnSockStatus ? AOnSockStatus : TSockStatusEvent(&THttpMX::SockStatus), DstFileName,
            unused, nullptr, nullptr);
}

void THttpMX::SockStatus(TTransferState &Transfer, TSockReason Reason, int64_t Value)
{
    if (Transfer.Aborted) return;
    // Only the payload's direction counts: the server's short answer to an upload must not add to
    // the bytes sent.
    const bool counts = Transfer.Downloading ? Reason == TSockReason::ReadCount : Reason == TSockReason::WriteCount;
    if (!counts) return;
    Transfer.Bytes += Value;
    QString text;
    if (Transfer.Downloading) {
        // Size stays 0 until the server announces a length, and the text then says the size is
        // unknown. A kilobyte is 1000 bytes here, so 2 500 000 bytes are shown as 2500.
        const QString size = Transfer.Size > 0 ? FormatKb(double(Transfer.Size) / 1000.0) : QStringLiteral("Nezjištěna");
        text = QStringLiteral("Stahuji soubor ze serveru") + CRLF
               + QStringLiteral("Počet Kbyte staženo: %1").arg(FormatKb(Transfer.TotalKb())) + CRLF
               + QStringLiteral("Velikost souboru v Kbyte: %1").arg(size);
    } else {
        text = QStringLiteral("Odesílám na server") + CRLF
               + QStringLiteral("Počet Kbyte odesláno: %1").arg(FormatKb(Transfer.TotalKb()));
    }
    Transfer.Show(text);
}

// ------------------------------------------------------------ log upload

QByteArray THttpMX::LogBody(const QStringList &LogLines, const QString &AppName, const QString &NazevUzivatele,
                            const QString &TypDB)
{
    QStringList lines;
    lines << CRLF + CRLF + QString(22, QLatin1Char('-'));
    lines << QStringLiteral("Uživatel: ") + NazevUzivatele;
    lines << QStringLiteral("%1 %2 %3").arg(AppName, QStringLiteral("Verze"), GetAppVersion());
    lines << QStringLiteral("TypDB: ") + TypDB;
    lines << QString();
    lines << LogLines;
    // Each Windows-1250 byte becomes two digits, "A" for example "41", so the body is plain ASCII
    // and twice as long as the text. HexToStr turns it back.
    return StrToHex(ToWin1250(lines.join(CRLF)));
}

void THttpMX::SendLog(TDateTime Datum, const QString &FileName, const QString &Url, const TProxyNas &ProxyNas,
                      const TSockStatusEvent &AOnSockStatus, const QString &AppName, const QString &NazevUzivatele,
                      const QString &TypDB)
{
    // The excerpt is read and checked before the window or the connection exists, so an empty one
    // fails without touching the network.
    const QStringList logLines = ReadLogSince(FileName, Datum);
    if (logLines.isEmpty()) throw Exception(QStringLiteral("Prázdný log nelze odeslat"));
    const QByteArray body = LogBody(logLines, AppName, NazevUzivatele, TypDB);

    TTransferState transfer;
    transfer.Downloading = false;
    const auto closeWindow = qScopeGuard([&] { transfer.CloseWindow(); });
    THttpClient http;

    CurlEasyMX curl;
    applyCommonHttp(curl, Url + QStringLiteral("/TqrLog"));
    CurlApplyTimeout(curl, http.Timeout);
    const QString failure = SendFailedText + QStringLiteral(" ");
    CurlApplyProxy(curl, ProxyNas.ProxyHost, ProxyNas.ProxyPort, ProxyNas.ProxyUser, ProxyNas.ProxyPass, false,
                   failure);
    curl.Set(CURLOPT_POST, 1L);
    // The size must be set before the body: libcurl copies the data in the next call and takes the
    // length from here.
    curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl.Set(CURLOPT_COPYPOSTFIELDS, body);
    // The empty "Expect:" removes that header, so libcurl does not wait for a "100 Continue"
    // before sending a larger body.
    curl.Set(CURLOPT_HTTPHEADER, curl.MakeList({QStringLiteral("Content-Type: text/plain"), QStringLiteral("Expect:")}));
    bindProgress(curl, transfer, AOnSockStatus);
    curl.OnHeader = [&](const QByteArray &line) { collectHeader(http, line); };
    curl.OnWrite = [](const char *, size_t) {};

    const CURLcode rc = curl.Perform();
    if (rc != CURLE_OK) throw EPripojeniError(failure + CRLF + curl.ErrorText(rc));
    http.ResultCode = int(curl.ResponseCode());
    // Only a 2xx answer means the server took the log.
    if (http.ResultCode < 200 || http.ResultCode > 299) throw Exception(failure + CRLF + statusText(http));
}

// ------------------------------------------------------------ headers

QString GetListValue(const QStringList &List, const QString &Key)
{
    // The colon belongs to the match, so the key "Content" does not find "Content-Type:
    // text/plain". The first matching line wins.
    const QString prefix = Key + QLatin1Char(':');
    for (const QString &line : List)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size()).trimmed();
    return QString();
}
