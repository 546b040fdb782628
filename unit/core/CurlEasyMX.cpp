/*
 * Runs network transfers through libcurl, which is loaded on first use and reached through a table
 * of function pointers. A handle registers static callbacks with itself as their context; they
 * forward to the std::function members and store what those throw, because an exception must not
 * unwind through libcurl's C code. Perform raises the stored exception once libcurl has returned.
 * Option lists are kept beside the handle, as libcurl holds only pointers to them. The two free
 * functions translate proxy and time-out settings into options and are to be called before
 * Perform.
 */
#include "CurlEasyMX.h"

#include "NetworkErrorText.h"
#include "LogMX.h"
#include "PripojeniErrorMX.h"

#include <QUrl>

#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

// curl_easy_setopt takes its value as a variadic argument, so nothing would convert a long to a
// different curl_off_t type.
static_assert(std::is_same_v<curl_off_t, long>, "Set(long) passes curl_off_t options");

namespace {
// libcurl and the two dozen libraries it needs (TLS, Kerberos, LDAP, SSH...)
// are loaded when the first transfer needs them, not with the program:
// loading them at start cost a noticeable part of every start-up.
struct CurlApi {
    // The pointer types come from curl's own header, so calls through the table are checked
    // against the declared signatures.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// Looks up one function and notes the first name not found; later misses do not overwrite it, so
// the error names a single function.
template <class F>
void curlSymbol(void *library, const char *name, F &out, QString &missing)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    if (!out && missing.isEmpty()) missing = QString::fromLatin1(name);
}

// The loaded library, initialised once; raises when it cannot be loaded.
const CurlApi &curlApi()
{
    static CurlApi api;
    static QString failure;
    static std::once_flag once;
    // A failure is stored, not thrown: an exception leaving the lambda would make call_once try
    // again. As it is, every later call raises the same stored text without loading anew.
    std::call_once(once, [] {
        // Never unloaded: handles may live until the process ends.
        void *library = dlopen(PELVAR_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = QString::fromLocal8Bit(dlerror());
            return;
        }
        QString missing;
        curlSymbol(library, "curl_global_init", api.global_init, missing);
        curlSymbol(library, "curl_easy_init", api.easy_init, missing);
        curlSymbol(library, "curl_easy_cleanup", api.easy_cleanup, missing);
        curlSymbol(library, "curl_easy_reset", api.easy_reset, missing);
        curlSymbol(library, "curl_easy_setopt", api.easy_setopt, missing);
        curlSymbol(library, "curl_easy_perform", api.easy_perform, missing);
        curlSymbol(library, "curl_easy_getinfo", api.easy_getinfo, missing);
        curlSymbol(library, "curl_easy_strerror", api.easy_strerror, missing);
        curlSymbol(library, "curl_slist_append", api.slist_append, missing);
        curlSymbol(library, "curl_slist_free_all", api.slist_free_all, missing);
        if (!missing.isEmpty()) {
            failure = QStringLiteral("%1 has no %2").arg(QLatin1String(PELVAR_CURL_LIBRARY), missing);
            return;
        }
        // Global initialisation has to precede the first easy handle; inside call_once it also
        // cannot run on two threads at the same time.
        api.global_init(CURL_GLOBAL_DEFAULT);
    });
    if (!failure.isEmpty()) throw Exception(QStringLiteral("libcurl: ") + failure);
    return api;
}
} // namespace

CurlEasyMX::CurlEasyMX()
{
    // When this fails the constructor throws and the destructor does not run, so no null handle is
    // ever cleaned up.
    m_curl = curlApi().easy_init();
    if (!m_curl) throw Exception(QStringLiteral("libcurl: curl_easy_init failed"));
    bindCallbacks();
}

CurlEasyMX::~CurlEasyMX()
{
    // The handle goes before the lists, since its options may still point to them.
    curlApi().easy_cleanup(m_curl);
    freeLists();
}

void CurlEasyMX::Reset()
{
    // The order matters: the reset makes the handle forget its lists, then they can be freed. It
    // also clears the error buffer and the callbacks, which therefore have to be bound again.
    curlApi().easy_reset(m_curl);
    freeLists();
    bindCallbacks();
}

void CurlEasyMX::bindCallbacks()
{
    m_error[0] = 0;
    curlApi().easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    // No signals: transfers run on worker threads too.
    curlApi().easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps the raw address of this object for its callbacks and error buffer, so the
    // object must not move; copying is deleted in the class.
    curlApi().easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlEasyMX::writeCb);
    curlApi().easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curlApi().easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlEasyMX::readCb);
    curlApi().easy_setopt(m_curl, CURLOPT_READDATA, this);
    curlApi().easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CurlEasyMX::headerCb);
    curlApi().easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    curlApi().easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlEasyMX::progressCb);
    curlApi().easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    // libcurl leaves the progress callback uncalled unless this option is switched off.
    curlApi().easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
}

void CurlEasyMX::freeLists()
{
    for (curl_slist *l : m_lists) curlApi().slist_free_all(l);
    m_lists.clear();
}

void CurlEasyMX::Set(CURLoption option, long value)
{
    curlApi().easy_setopt(m_curl, option, value);
}

void CurlEasyMX::Set(CURLoption option, const QByteArray &value)
{
    curlApi().easy_setopt(m_curl, option, value.constData());
}

void CurlEasyMX::Set(CURLoption option, curl_slist *value)
{
    curlApi().easy_setopt(m_curl, option, value);
}

curl_slist *CurlEasyMX::MakeList(const QStringList &items)
{
    // An empty input gives null, which as an option value means no list. The temporary UTF-8 text
    // is enough because curl_slist_append copies it.
    curl_slist *list = nullptr;
    for (const QString &item : items) list = curlApi().slist_append(list, item.toUtf8().constData());
    // A list stays allocated until Reset or the destructor, even when another one has replaced it
    // in the option.
    if (list) m_lists << list;
    return list;
}

CURLcode CurlEasyMX::Perform()
{
    // libcurl may fail without writing a message; the text of an earlier transfer would then be
    // reported for this one.
    m_error[0] = 0;
    m_pending = nullptr;
    const CURLcode rc = curlApi().easy_perform(m_curl);
    // A callback's exception takes precedence over the result code, which would only say that the
    // transfer was aborted. The member is emptied first, so the handle does not keep the exception
    // alive.
    if (m_pending) {
        std::exception_ptr p = m_pending;
        m_pending = nullptr;
        std::rethrow_exception(p);
    }
    return rc;
}

QString CurlEasyMX::LibraryErrorText(CURLcode code) const
{
    if (m_error[0]) return QString::fromUtf8(m_error, qsizetype(std::strlen(m_error))).trimmed();
    return QString::fromUtf8(curlApi().easy_strerror(code));
}

// Besides returning the user's text, each call writes a warning to the log, so call it once per
// failure. It must come before Reset or another Perform, which clear the message it reads.
QString CurlEasyMX::ErrorText(CURLcode code) const
{
    char *url = nullptr;
    curlApi().easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &url);
    const QString host = url ? QUrl(QString::fromUtf8(url)).host() : QString();
    WriteLog(lsWarning, QStringLiteral("Síťový přenos se nezdařil, libcurl %1: %2").arg(int(code)).arg(LibraryErrorText(code)));
    return CurlErrorCzech(code, host);
}

long CurlEasyMX::ResponseCode() const
{
    // Stays 0 when no response has arrived.
    long code = 0;
    curlApi().easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

size_t CurlEasyMX::writeCb(char *ptr, size_t size, size_t nmemb, void *p)
{
    auto *self = static_cast<CurlEasyMX *>(p);
    const size_t n = size * nmemb;
    try {
        // Without a receiver the bytes are dropped but reported as taken; a smaller count would
        // make libcurl end the transfer.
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
        // Without a source the answer is 0, which libcurl takes as the end of the upload.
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
        // The data is not zero-terminated, so its length is passed along. Line ends are removed;
        // the blank line closing HTTP headers therefore arrives as an empty text.
        if (self->OnHeader) {
            QByteArray line(ptr, qsizetype(n));
            while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
            self->OnHeader(line);
        }
        return n;
    } catch (...) {
        self->m_pending = std::current_exception();
        // Any count other than n stops the transfer, and n is not 0 for a received line.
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
        // A value other than 0 makes libcurl abort; this is how a cancel raised in OnProgress ends
        // a transfer.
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
    // An empty port sets no option, leaving the choice to the proxy text or libcurl's default.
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
    // libcurl reads 0 as its own long default, so zero and negative values become 1 ms.
    const long ms = std::max(1, milliseconds);
    curl.Set(CURLOPT_CONNECTTIMEOUT_MS, ms);
    // The stall limit counts whole seconds: at least one.
    curl.Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds up: 1500 ms gives (1500 + 999) / 1000 = 2 seconds. This limits a stall, not the whole
    // transfer, which may run as long as data keeps moving.
    curl.Set(CURLOPT_LOW_SPEED_TIME, std::max(1L, (ms + 999) / 1000));
}
