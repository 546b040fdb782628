#pragma once
// The state of one running network transfer and the information window that
// shows its progress. Each transfer owns its state, so transfers on several
// threads never share counters, flags or windows. The window comes from
// TCoreServices::transferInfoWindow; without one (tests, other threads)
// transfers run without a window.

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The window a transfer writes its progress into; Esc in it asks to abort.
class TTransferInfoMX {
public:
    virtual ~TTransferInfoMX() = default;
    virtual void SetText(const QString &text) = 0;
    // Lets the window repaint and take the abort key.
    virtual void ProcessMessages() = 0;
    virtual bool Aborted() const = 0;
};

// The window of the installed services for the first text; nullptr when
// there is none (no window on this thread).
std::unique_ptr<TTransferInfoMX> CreateTransferInfoMX(const QString &text);

// The reason of a progress event: bytes that arrived or that were sent.
enum class TSockReason { ReadCount, WriteCount };

class TTransferState {
public:
    // True for a download, False for an upload.
    bool Downloading = true;
    // Set when the user aborted; later events do nothing.
    bool Aborted = false;
    // Bytes counted so far.
    int64_t Bytes = 0;
    // The size the server announced, 0 when unknown.
    int64_t Size = 0;

    // Kilobytes of 1000 bytes.
    double TotalKb() const { return static_cast<double>(Bytes) / 1000.0; }

    // Shows the text: the first call opens the window, later calls replace the
    // text and process the window's messages at most every 100 ms. An abort
    // asked in the window marks the transfer aborted and raises EAbort.
    void Show(const QString &text);
    bool HasWindow() const { return m_window != nullptr; }
    // Closes the window.
    void CloseWindow();

private:
    std::unique_ptr<TTransferInfoMX> m_window;
    bool m_windowTried = false;
    QString m_shown;
    QElapsedTimer m_sinceUpdate;
};

// Kilobytes written with thousands separators and two decimals.
QString FormatKb(double kb);
