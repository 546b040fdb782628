#pragma once
// The network layer's HTTP side: GET into a text, a stream or a file and the
// log upload by POST, with the Czech error texts and the progress window; the
// proxy settings every transfer takes and the system proxy; the code-page
// conversion of text exports. Built on libcurl; HTTPS certificates are
// verified. Every call keeps its state to itself, so the picture thread and
// the main thread transfer at once. The FTP side is in SynaUtilsMXFtp.h.

#include "DateTime.h"
#include "Exception.h"
#include "PripojeniErrorMX.h"
#include "TransferInfoMX.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QIODevice;

// Proxy settings of a transfer; an empty ProxyHost means a direct connection.
struct TProxyNas {
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;

    friend bool operator==(const TProxyNas &, const TProxyNas &) = default;
};

void ClearProxyNas(TProxyNas &ProxyNas);

// The system's proxy for HTTP: the http_proxy (or HTTP_PROXY) variable of the
// environment, with no_proxy as the bypass list.
struct TSystemProxy {
    QString Host;
    QString Port;
    QString Bypass;
};
// Reads the environment now.
TSystemProxy QuerySystemProxy();
// Reads the system proxy and keeps it (once at start-up; again in tests).
void InitSystemProxy();
// True when the kept system proxy names a host (read at first use when
// InitSystemProxy has not run).
bool IsSystemProxy();

// Puts the system proxy's host and port (read again now) into ProxyNas and
// shows the proxy dialog (TCoreServices::proxyDialog); True when the user
// confirmed. Without a dialog the result is False.
bool EditProxyNas(TProxyNas &ProxyNas);

// A caller's progress handler: called for the bytes moved by the transfer.
using TSockStatusEvent = std::function<void(TTransferState &Transfer, TSockReason Reason, int64_t Value)>;

// The HTTP client of one request: time-out, and what the server answered.
class THttpClient {
public:
    // Milliseconds; a GET waits a fifth of it (18 000 ms by default).
    int Timeout = 90000;
    int ResultCode = 0;
    QString ResultString;
    // Header lines of the last response.
    QStringList Headers;
};

class THttpMX {
public:
    // One GET. The body goes to AStream when given (appended), else to the file
    // DstFileName (replaced), else into sData as text lines each ended by CR LF.
    // The target is written only on status 200. AHttp may be nil. A transport
    // failure raises EPripojeniError; another status a plain Exception.
    static void GetData(const QString &Url, const TProxyNas &ProxyNas, const TSockStatusEvent &AOnSockStatus,
                        const QString &DstFileName, QString &sData, QIODevice *AStream, THttpClient *AHttp);
    static QString GetText(const QString &Url, const TProxyNas &ProxyNas);
    // GET into a file; without a handler the built-in progress window shows.
    static void DownloadFile(const QString &Url, const QString &DstFileName, const TProxyNas &ProxyNas,
                             const TSockStatusEvent &AOnSockStatus = {});
    // The built-in progress handler.
    static void SockStatus(TTransferState &Transfer, TSockReason Reason, int64_t Value);
    // Posts the log lines dated on or after Datum, behind a header, as
    // upper-case hexadecimal digits of their Windows-1250 bytes to Url + "/TqrLog".
    // An empty excerpt, a transport failure and any answer but 2xx raise.
    static void SendLog(TDateTime Datum, const QString &FileName, const QString &Url, const TProxyNas &ProxyNas,
                        const TSockStatusEvent &AOnSockStatus, const QString &AppName,
                        const QString &NazevUzivatele, const QString &TypDB);
    // The body of SendLog (exposed for the log-sending form's preview and tests).
    static QByteArray LogBody(const QStringList &LogLines, const QString &AppName, const QString &NazevUzivatele,
                              const QString &TypDB);
};

// The value of the first line beginning with Key + ":" (without regard to
// case), trimmed; empty when none.
QString GetListValue(const QStringList &List, const QString &Key);

// Code-page conversions of text exports, by code: 1 "Ascii (bez češtiny)",
// 2 "Kamenický", 3 "Latin2 852", 4 unchanged (Windows-1250).
extern const std::array<QString, 5> CodePageNames;
QByteArray ConvertToCodePage(const QString &Text, int Kind);
