#pragma once
// The address a running web browser shows. Browsers on Linux answer no
// outside questions, so the address is read from what the browser itself
// keeps on disk: Firefox's session store of a profile in use (the selected
// tab of the selected window, as of the browser's last save, which it
// repeats every few seconds). Other browsers are not asked.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The address, or empty when no browser answers or anything fails.
QString GetBrowserUrl();

// The folders that hold Firefox profiles for the user (plain, snap and flatpak installations).
QStringList FirefoxProfileRoots();
// The address from the newest session store of a profile under the roots
// that a running Firefox holds (its "lock" names a live process); empty when none.
QString FirefoxSessionUrl(const QStringList &profileRoots);
// The contents of a "mozLz40" file; nothing for a damaged or oversized one.
std::optional<QByteArray> DecodeMozLz4(const QByteArray &data);
// The selected tab's current address in a session's JSON; empty when there is none.
QString SelectedUrlFromSession(const QByteArray &json);
