#include "BrowserUrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <lz4.h>

#include <csignal>

namespace {
const QByteArray kMozLz4Magic("mozLz40\0", 8);
constexpr qint64 kMaxSessionBytes = 64 * 1024 * 1024;

// Firefox keeps a symbolic link "lock" to "address:+pid" while a profile is in use.
bool profileInUse(const QString &profileDir)
{
    const QString link = QFile::symLinkTarget(profileDir + QStringLiteral("/lock"));
    const qsizetype plus = link.lastIndexOf(QLatin1Char('+'));
    if (plus < 0) return false;
    bool ok = false;
    const qint64 pid = link.mid(plus + 1).toLongLong(&ok);
    return ok && pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

QJsonValue nth(const QJsonValue &array, const QJsonValue &oneBased)
{
    const QJsonArray a = array.toArray();
    const int i = oneBased.toInt(0) - 1;
    return i >= 0 && i < a.size() ? a.at(i) : QJsonValue();
}
} // namespace

std::optional<QByteArray> DecodeMozLz4(const QByteArray &data)
{
    if (data.size() < 12 || !data.startsWith(kMozLz4Magic)) return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(data.constData() + 8);
    if (size > kMaxSessionBytes) return std::nullopt;
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int n = LZ4_decompress_safe(data.constData() + 12, out.data(), static_cast<int>(data.size() - 12),
                                      static_cast<int>(size));
    if (n < 0 || static_cast<quint32>(n) != size) return std::nullopt;
    return out;
}

QString SelectedUrlFromSession(const QByteArray &json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonObject window = nth(root.value(QStringLiteral("windows")), root.value(QStringLiteral("selectedWindow"))).toObject();
    const QJsonObject tab = nth(window.value(QStringLiteral("tabs")), window.value(QStringLiteral("selected"))).toObject();
    const QJsonObject entry = nth(tab.value(QStringLiteral("entries")), tab.value(QStringLiteral("index"))).toObject();
    return entry.value(QStringLiteral("url")).toString();
}

QStringList FirefoxProfileRoots()
{
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/.mozilla/firefox"), home + QStringLiteral("/snap/firefox/common/.mozilla/firefox"),
            home + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox")};
}

QString FirefoxSessionUrl(const QStringList &profileRoots)
{
    QFileInfo newest;
    for (const QString &root : profileRoots) {
        const QFileInfoList profiles = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &profile : profiles) {
            const QFileInfo session(profile.filePath() + QStringLiteral("/sessionstore-backups/recovery.jsonlz4"));
            if (!session.isFile() || !profileInUse(profile.filePath())) continue;
            if (!newest.exists() || session.lastModified() > newest.lastModified()) newest = session;
        }
    }
    if (!newest.exists() || newest.size() > kMaxSessionBytes) return QString();
    QFile file(newest.filePath());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const std::optional<QByteArray> json = DecodeMozLz4(file.readAll());
    return json ? SelectedUrlFromSession(*json) : QString();
}

QString GetBrowserUrl()
{
    // The session store holds the bare address (no list of quoted fields to take apart).
    return FirefoxSessionUrl(FirefoxProfileRoots());
}
