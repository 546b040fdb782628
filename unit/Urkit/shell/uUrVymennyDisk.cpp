/*
 * Lists the mounted volumes, picks the one to use as the removable disk, and watches the mount
 * list for changes. A provider, when set, replaces the system's list for every later call. The
 * watcher only reports that something changed; its owner asks for the volumes again.
 */
#include "uUrVymennyDisk.h"

#include "SignalGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStorageInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

TUrSvazkyProvider &provider()
{
    static TUrSvazkyProvider p;
    return p;
}

// The kernel's removable flag of a block device ("/dev/sdb1"): a partition
// carries it on its disk.
bool kernelRemovable(const QByteArray &device)
{
    if (!device.startsWith("/dev/")) return false;
    // Resolves links, so that a device named through one still gives the kernel's name.
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty()) return false;
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty()) return false;
    // For "sdb1" the resolved path ends in "sdb/sdb1" and holds a "partition" file, so the flag is
    // read one folder up, in "sdb".
    if (QFileInfo::exists(sys + QStringLiteral("/partition"))) sys = QFileInfo(sys).path();
    QFile f(sys + QStringLiteral("/removable"));
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

// Desktops mount media that a user plugs in under these folders.
bool desktopMedia(const QString &root)
{
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
}

void drainMountList(int fd)
{
    // The mount list signals until it is read again from its start.
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

QList<TUrSvazek> PripojeneSvazky()
{
    if (provider()) return provider()();
    QList<TUrSvazek> list;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady()) continue;
        TUrSvazek v;
        v.Root = s.rootPath();
        if (!v.Root.endsWith(QLatin1Char('/'))) v.Root += QLatin1Char('/');
        v.Label = s.name();
        v.ReadOnly = s.isReadOnly();
        v.Removable = kernelRemovable(s.device()) || desktopMedia(v.Root);
        list << v;
    }
    return list;
}

void SetSvazkyProvider(TUrSvazkyProvider p)
{
    provider() = std::move(p);
}

QString NajdiVymennyDisk(const QList<TUrSvazek> &svazky)
{
    for (const TUrSvazek &v : svazky) {
        // Checked first: a write-protected stick is passed over even when it is removable or named
        // "FLASH".
        if (v.ReadOnly) continue;
        if (v.Removable || v.Label.toUpper().contains(QLatin1String("FLASH"))) return v.Root;
    }
    return QString();
}

QString NajdiVymennyDisk()
{
    return NajdiVymennyDisk(PripojeneSvazky());
}

TUrSledovaniDisku::TUrSledovaniDisku(QObject *parent) : QObject(parent)
{
    m_fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    // Without the mount list there is no notifier, and OnZmena runs only when Zmena() is called
    // directly.
    if (m_fd < 0) return;
    drainMountList(m_fd);
    // The kernel signals a changed mount table as an exceptional condition; the file always counts
    // as readable, so a Read notifier would fire endlessly.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, Guarded([this] {
        drainMountList(m_fd);
        Zmena();
    }));
}

TUrSledovaniDisku::~TUrSledovaniDisku()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
}

void TUrSledovaniDisku::Zmena()
{
    if (OnZmena) OnZmena();
}
