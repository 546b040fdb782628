#include "CurlEasyMX.h"

#include "PripojeniErrorMX.h"

#include <cstring>
#include <mutex>
#include <type_traits>

static_assert(std::is_same_v<curl_off_t, long>, "Set(long) passes curl_off_t options");

namespace {
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlEasyMX::CurlEasyMX()
{
    globalInit();
    m_curl = curl_easy_init();
    if (!m_curl) throw Exception(QStringLiteral("libcurl: curl_easy_init failed"));
    bindCallbacks();
}

CurlEasyMX::~CurlEasyMX()
{
    curl_easy_cleanup(m_curl);
    freeLists();
}

void CurlEasyMX::Reset()
{
    curl_easy_reset(m_curl);
    freeLists();
    bindCallbacks();
}

void CurlEasyMX::bindCallbacks()
{
    m_error[0] = 0;
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    // No signals: transfers run on worker threads too.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlEasyMX::writeCb);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlEasyMX::readCb);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CurlEasyMX::headerCb);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlEasyMX::progressCb);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
}

void CurlEasyMX::freeLists()
{
    for (curl_slist *l : m_lists) curl_slist_free_all(l);
    m_lists.clear();
}

void CurlEasyMX::Set(CURLoption option, long value)
{
    curl_easy_setopt(m_curl, option, value);
}

void CurlEasyMX::Set(CURLoption option, const QByteArray &value)
{
    curl_easy_setopt(m_curl, option, value.constData());
}

void CurlEasyMX::Set(CURLoption option, curl_slist *value)
{
    curl_easy_setopt(m_curl, option, value);
}

curl_slist *CurlEasyMX::MakeList(const QStringList &items)
{
    curl_slist *list = nullptr;
    for (const QString &item : items) list = curl_slist_append(list, item.toUtf8().constData());
    if (list) m_lists << list;
    return list;
}

CURLcode CurlEasyMX::Perform()
{
    m_error[0] = 0;
    m_pending = nullptr;
    const CURLcode rc = curl_easy_perform(m_curl);
    if (m_pending) {
        std::exception_ptr p = m_pending;
        m_pending = nullptr;
        std::rethrow_exception(p);
    }
    return rc;
}

QString CurlEasyMX::ErrorText(CURLcode code) const
{
    if (m_error[0]) return QString::fromUtf8(m_error, qsizetype(std::strlen(m_error))).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

long CurlEasyMX::ResponseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

size_t CurlEasyMX::writeCb(char *ptr, size_t size, size_t nmemb, void *p)
{
    auto *self = static_cast<CurlEasyMX *>(p);
    const size_t n = size * nmemb;
    try {
        if (self->OnWrite) self->OnWrite(ptr, n);
        return n;
    } catch (...) {
        self->m_pending = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
}

size_t CurlEasyMX::readCb(char *ptr, size_t size, size_t nmemb, void *p)
{
    auto *self = static_cast<CurlEasyMX *>(p);
    try {
        return self->OnRead ? self->OnRead(ptr, size * nmemb) : 0;
    } catch (...) {
        self->m_pending = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

size_t CurlEasyMX::headerCb(char *ptr, size_t size, size_t nmemb, void *p)
{
    auto *self = static_cast<CurlEasyMX *>(p);
    const size_t n = size * nmemb;
    try {
        if (self->OnHeader) {
            QByteArray line(ptr, qsizetype(n));
            while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
            self->OnHeader(line);
        }
        return n;
    } catch (...) {
        self->m_pending = std::current_exception();
        return 0;
    }
}

int CurlEasyMX::progressCb(void *p, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto *self = static_cast<CurlEasyMX *>(p);
    try {
        if (self->OnProgress) self->OnProgress(dlTotal, dlNow, ulTotal, ulNow);
        return 0;
    } catch (...) {
        self->m_pending = std::current_exception();
        return 1;
    }
}

void CurlApplyProxy(CurlEasyMX &curl, const QString &host, const QString &port, const QString &user,
                    const QString &password, bool tunnel, const QString &failurePrefix)
{
    if (host.trimmed().isEmpty()) {
        // Empty string, not unset: unset would let libcurl take a proxy from the environment.
        curl.Set(CURLOPT_PROXY, QByteArray(""));
        return;
    }
    QString proxy = host.trimmed();
    if (!proxy.contains(QStringLiteral("://"))) {
        if (proxy.contains(QLatin1Char(':')) && !proxy.startsWith(QLatin1Char('['))) proxy = u'[' + proxy + u']';
        proxy.prepend(QStringLiteral("http://"));
    }
    curl.Set(CURLOPT_PROXY, proxy);
    if (!port.trimmed().isEmpty()) {
        bool ok = false;
        const int p = port.trimmed().toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            throw EPripojeniError(failurePrefix + QStringLiteral("\r\nPort proxy serveru není platný: \"%1\"").arg(port));
        curl.Set(CURLOPT_PROXYPORT, long(p));
    }
    if (!user.isEmpty()) {
        curl.Set(CURLOPT_PROXYUSERNAME, user);
        curl.Set(CURLOPT_PROXYPASSWORD, password);
    }
    if (tunnel) curl.Set(CURLOPT_HTTPPROXYTUNNEL, 1L);
}

void CurlApplyTimeout(CurlEasyMX &curl, int milliseconds)
{
    const long ms = std::max(1, milliseconds);
    curl.Set(CURLOPT_CONNECTTIMEOUT_MS, ms);
    // The stall limit counts whole seconds: at least one.
    curl.Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.Set(CURLOPT_LOW_SPEED_TIME, std::max(1L, (ms + 999) / 1000));
}
