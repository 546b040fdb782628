/*
 * Answers which passphrase is in force by asking the installed hook first and falling back to a
 * fixed text per kind; nothing is cached, so a changed answer of the hook counts from the next
 * call.
 */
#include "CipherPassphrases.h"

#include "CoreServices.h"

QString DefaultCipherPassphrase(TCipherPassphrase Kind)
{
    switch (Kind) {
    case TCipherPassphrase::Profile: return QStringLiteral("PvrUloz19");
    case TCipherPassphrase::UpdateRequest: return QStringLiteral("PvrAktual1");
    case TCipherPassphrase::ProxyPassword: return QStringLiteral("PvrProxy1");
    case TCipherPassphrase::FtpPassword: return QStringLiteral("PvrFtp1");
    }
    return {};
}

QString CipherPassphrase(TCipherPassphrase Kind)
{
    if (const auto &h = CoreServices().cipherPassphrase) {
        const QString value = h(Kind);
        if (!value.isEmpty()) return value;
    }
    return DefaultCipherPassphrase(Kind);
}
