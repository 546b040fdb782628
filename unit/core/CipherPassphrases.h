#pragma once
// The passphrases under which stored or sent texts are enciphered with
// EncryptStr. They are settings, not constants: the start-up may install a
// hook that supplies other values (an empty answer keeps the default), and
// every caller asks CipherPassphrase() for the value in force.
//
// Defaults (the only place they are written down):
//   Profile        "PvrUloz19"  password of a storage profile in PvrLogin.ini
//   UpdateRequest  "tqrinfo"    user-information block of the update request
//   ProxyPassword  "PvrProxy1"  the "ProxyPass" system parameter
//   FtpPassword    "PvrFtp1"    the FTP password in stored FTP parameters
// Changing a default makes values written under the old one unreadable.

#include <QString>
#include <functional>

enum class TCipherPassphrase { Profile, UpdateRequest, ProxyPassword, FtpPassword };

QString DefaultCipherPassphrase(TCipherPassphrase Kind);

using TCipherPassphraseHook = std::function<QString(TCipherPassphrase)>;
// Installs (or, with an empty hook, removes) the source of configured values.
void SetCipherPassphraseHook(TCipherPassphraseHook Hook);

QString CipherPassphrase(TCipherPassphrase Kind);
