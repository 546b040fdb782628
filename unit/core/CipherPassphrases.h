#pragma once
// The passphrases under which stored or sent texts are enciphered with
// EncryptStr. They are settings, not constants: the core's services may supply
// other values (an empty answer keeps the default), and every caller asks
// CipherPassphrase() for the value in force.
//
// Defaults (the only place they are written down):
//   Profile        "PvrUloz19"  password of a storage profile in PvrLogin.ini
//   UpdateRequest  "PvrAktual1" user-information block of the update request
//   ProxyPassword  "PvrProxy1"  the "ProxyPass" system parameter
//   FtpPassword    "PvrFtp1"    the FTP password in stored FTP parameters
// Changing a default makes values written under the old one unreadable.

#include <QString>

enum class TCipherPassphrase { Profile, UpdateRequest, ProxyPassword, FtpPassword };

QString DefaultCipherPassphrase(TCipherPassphrase Kind);

QString CipherPassphrase(TCipherPassphrase Kind);
