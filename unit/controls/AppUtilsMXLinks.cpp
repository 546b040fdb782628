// Links and e-mail of the application utilities: what reaches the desktop.

#include "AppUtilsMX.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

// --- Links and e-mail --------------------------------------------------------

DesktopHooks &GetDesktopHooks()
{
    static DesktopHooks hooks{
        [](const QUrl &url) { return QDesktopServices::openUrl(url); },
        [](const QStringList &args) { return QProcess::startDetached(QStringLiteral("xdg-email"), args); },
    };
    return hooks;
}

bool OpenSafeUrl(const QString &target)
{
    const QString t = target.trimmed();
    QUrl url;
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) url = QUrl(QStringLiteral("http://") + t);
    else url = QUrl(t);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(web || mail)) return false;
    const auto &open = GetDesktopHooks().openUrl;
    return open && open(url);
}

QUrl MailtoUrl(const QString &recipient, const QString &subject, const QString &body)
{
    const QByteArray text = "mailto:" + QUrl::toPercentEncoding(recipient, "@") + "?subject=" +
                            QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool SendEmail(const QString &recipient, const QString &subject, const QString &body, const QString &attachment)
{
    if (attachment.isEmpty() && body.size() < 1000) {
        const auto &open = GetDesktopHooks().openUrl;
        return open && open(MailtoUrl(recipient, subject, body));
    }
    // Arguments go to the program as they are: no shell in between.
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    if (!attachment.isEmpty() && QFileInfo::exists(attachment)) args << QStringLiteral("--attach") << attachment;
    args << recipient;
    const auto &run = GetDesktopHooks().runMailClient;
    return run && run(args);
}
