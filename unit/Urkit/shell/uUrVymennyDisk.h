#pragma once
// Removable media for the backup: the mounted volumes read from the system's
// mount list, the choice of the removable one, and a watcher that reports
// when a volume is mounted or unmounted.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

// One mounted volume.
struct TUrSvazek {
    QString Root;          // the mount point, with a trailing "/"
    QString Label;         // the volume name
    bool Removable = false; // the kernel reports the device removable, or the desktop mounted it as media
    bool ReadOnly = false;
};

// The volumes mounted now.
QList<TUrSvazek> PripojeneSvazky();
// Tests put their own list in place of the system's; empty restores it.
using TUrSvazkyProvider = std::function<QList<TUrSvazek>()>;
void SetSvazkyProvider(TUrSvazkyProvider provider);

// The root of the first writable volume that is removable or whose name
// contains "FLASH" (in any case); empty when there is none.
QString NajdiVymennyDisk(const QList<TUrSvazek> &svazky);
QString NajdiVymennyDisk();

// Calls OnZmena whenever the mount list changes, for as long as it lives.
class TUrSledovaniDisku : public QObject {
public:
    explicit TUrSledovaniDisku(QObject *parent = nullptr);
    ~TUrSledovaniDisku() override;

    std::function<void()> OnZmena;
    // The reaction to a change; the notifier calls it, tests may too.
    void Zmena();

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
