#pragma once
// One libcurl easy handle with its callbacks as std::functions. An exception
// thrown in a callback stops the transfer and is raised again by Perform, so
// EAbort from a progress window reaches the caller unchanged. The handle keeps
// its connection between transfers until it is destroyed or reset.
// Used only by the network layer's sources; callers above see THttpMX and TFtpMX.

#include <curl/curl.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class CurlEasyMX {
public:
    CurlEasyMX();
    ~CurlEasyMX();
    CurlEasyMX(const CurlEasyMX &) = delete;
    CurlEasyMX &operator=(const CurlEasyMX &) = delete;

    CURL *Handle() const { return m_curl; }

    // Options back to their defaults (callbacks stay bound, connections stay open).
    void Reset();

    void Set(CURLoption option, long value); // curl_off_t is long here too
    void Set(CURLoption option, const QByteArray &value); // copied by libcurl
    void Set(CURLoption option, const QString &value) { Set(option, value.toUtf8()); }
    void Set(CURLoption option, curl_slist *value);        // kept until the next Set or Reset

    // Body bytes of a download.
    std::function<void(const char *data, size_t size)> OnWrite;
    // Bytes of an upload: fills at most `size` bytes, 0 at the end.
    std::function<size_t(char *buffer, size_t size)> OnRead;
    // Header lines; for FTP every reply line of the server.
    std::function<void(const QByteArray &line)> OnHeader;
    // Progress: totals and bytes so far in each direction.
    std::function<void(int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow)> OnProgress;

    // Runs the transfer; raises what a callback threw.
    CURLcode Perform();
    // The detail of a failure for the user, in Czech words naming the server;
    // libcurl's own message (LibraryErrorText) goes to the program's log.
    QString ErrorText(CURLcode code) const;
    // libcurl's message for this transfer, else the code's text (English).
    QString LibraryErrorText(CURLcode code) const;
    long ResponseCode() const;
    // A list of texts for list options; the list is owned by the handle.
    curl_slist *MakeList(const QStringList &items);

private:
    static size_t writeCb(char *ptr, size_t size, size_t nmemb, void *self);
    static size_t readCb(char *ptr, size_t size, size_t nmemb, void *self);
    static size_t headerCb(char *ptr, size_t size, size_t nmemb, void *self);
    static int progressCb(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    void bindCallbacks();
    void freeLists();

    CURL *m_curl = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
    std::exception_ptr m_pending;
    QList<curl_slist *> m_lists;
};

// The proxy of a transfer: an empty host means a direct connection, whatever
// the environment says. `tunnel` sends every connection through the proxy
// with CONNECT (needed for FTP through an HTTP proxy). Raises EPripojeniError
// with `failurePrefix` before the detail when the port is not a number.
void CurlApplyProxy(CurlEasyMX &curl, const QString &host, const QString &port, const QString &user,
                    const QString &password, bool tunnel, const QString &failurePrefix);

// Connection time-out and the longest time without any byte moving.
void CurlApplyTimeout(CurlEasyMX &curl, int milliseconds);
