/*
 * Opens a transfer's progress window on the first text, refreshes it at a limited rate and turns
 * an abort in it into an exception.
 */
#include "TransferInfoMX.h"

#include "CoreServices.h"
#include "Exception.h"
#include "FloatFormat.h"

namespace {
constexpr qint64 UpdateIntervalMs = 100;
} // namespace

std::unique_ptr<TTransferInfoMX> CreateTransferInfoMX(const QString &text)
{
    const auto &create = CoreServices().transferInfoWindow;
    return create ? create(text) : nullptr;
}

void TTransferState::Show(const QString &text)
{
    if (Aborted) return;
    if (!m_window) {
        // One attempt per state: after a null result or CloseWindow no window opens again.
        if (m_windowTried) return;
        m_windowTried = true;
        m_window = CreateTransferInfoMX(text);
        m_shown = text;
        m_sinceUpdate.start();
        return;
    }
    // A text that comes too early is dropped, not queued.
    if (m_sinceUpdate.elapsed() < UpdateIntervalMs) return;
    m_sinceUpdate.restart();
    if (text != m_shown) {
        m_window->SetText(text);
        m_shown = text;
    }
    m_window->ProcessMessages();
    if (m_window->Aborted()) {
        // Set before Abort, which leaves by exception.
        Aborted = true;
        Abort();
    }
}

void TTransferState::CloseWindow()
{
    m_window.reset();
}

QString FormatKb(double kb)
{
    return FormatFloat(QStringLiteral(",0.00"), kb);
}
