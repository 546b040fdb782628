// Links and e-mail of the application utilities: what reaches the desktop.

#include "AppUtilsMX.h"

#include "ControlsServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

// --- Links and e-mail --------------------------------------------------------

bool OpenUrlOnDesktop(const QUrl &url)
{
    // The service may be unset; testing it first gives False instead of a call through an empty
    // function.
    const auto &open = ControlsServices().openUrl;
    return open && open(url);
}

bool RunDesktopMailClient(const QStringList &xdgEmailArgs)
{
    const auto &run = ControlsServices().runMailClient;
    return run && run(xdgEmailArgs);
}

// Runs xdg-mime and waits for it, so the caller can be blocked for some seconds: up to 3 for the
// start, 5 for the answer and 1 more after a kill.
bool DesktopHasMailClient()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForStarted(3000)) return true;
    if (!query.waitForFinished(5000)) {
        // The short wait after the kill lets the process end before the QProcess object is
        // destroyed.
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    // A crashed query says nothing about mail programs, so it counts as "cannot tell". After a
    // normal exit only the output decides; the exit code is not looked at.
    if (query.exitStatus() != QProcess::NormalExit) return true;
    // Both the desktop's launcher and xdg-email hand the message to this
    // program; without one xdg-open only complains on its standard error.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool SystemOpenUrl(const QUrl &url)
{
    // Only a mailto link pays for the query; web addresses go straight to the desktop.
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 && !DesktopHasMailClient())
        return false;
    return QDesktopServices::openUrl(url);
}

bool SystemRunMailClient(const QStringList &xdgEmailArgs)
{
    // True means that xdg-email was started, not that a message was sent: the process is detached
    // and its result is not awaited.
    return DesktopHasMailClient() && QProcess::startDetached(QStringLiteral("xdg-email"), xdgEmailArgs);
}

bool OpenSafeUrl(const QString &target)
{
    const QString t = target.trimmed();
    QUrl url;
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) url = QUrl(QStringLiteral("http://") + t);
    else url = QUrl(t);
    const QString scheme = url.scheme().toLower();
    // The scheme alone is not enough: a web address needs a host and a mail link a recipient, so
    // "mailto:?subject=x" is refused for its empty path.
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(web || mail)) return false;
    return OpenUrlOnDesktop(url);
}

QUrl MailtoUrl(const QString &recipient, const QString &subject, const QString &body)
{
    // Encoding each part keeps characters such as & and ? from starting a new field: the subject
    // "A & B" becomes "A%20%26%20B". The @ of the recipient stays readable.
    const QByteArray text = "mailto:" + QUrl::toPercentEncoding(recipient, "@") + "?subject=" +
                            QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool SendEmail(const QString &recipient, const QString &subject, const QString &body, const QString &attachment)
{
    // The length is counted in QString characters before encoding: a body of 999 goes through the
    // link, one of 1000 through the mail client.
    if (attachment.isEmpty() && body.size() < 1000) return OpenUrlOnDesktop(MailtoUrl(recipient, subject, body));
    // Arguments go to the program as they are: no shell in between.
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    // A path that does not exist is left out and the message goes on without an attachment.
    if (!attachment.isEmpty() && QFileInfo::exists(attachment)) args << QStringLiteral("--attach") << attachment;
    args << recipient;
    return RunDesktopMailClient(args);
}
