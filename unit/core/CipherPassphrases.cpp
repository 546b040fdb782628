#include "CipherPassphrases.h"

namespace {
TCipherPassphraseHook &hook()
{
    static TCipherPassphraseHook h;
    return h;
}
} // namespace

QString DefaultCipherPassphrase(TCipherPassphrase Kind)
{
    switch (Kind) {
    case TCipherPassphrase::Profile: return QStringLiteral("PvrUloz19");
    case TCipherPassphrase::UpdateRequest: return QStringLiteral("tqrinfo");
    case TCipherPassphrase::ProxyPassword: return QStringLiteral("PvrProxy1");
    case TCipherPassphrase::FtpPassword: return QStringLiteral("PvrFtp1");
    }
    return {};
}

void SetCipherPassphraseHook(TCipherPassphraseHook Hook)
{
    hook() = std::move(Hook);
}

QString CipherPassphrase(TCipherPassphrase Kind)
{
    if (const auto &h = hook()) {
        const QString value = h(Kind);
        if (!value.isEmpty()) return value;
    }
    return DefaultCipherPassphrase(Kind);
}
