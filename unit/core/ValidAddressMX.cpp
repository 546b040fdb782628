/*
 * Checks the form of typed e-mail and web addresses, the first by scanning characters, the second
 * by a regular expression built from the flags; nothing is looked up on the network.
 */
#include "ValidAddressMX.h"

#include <QRegularExpression>

namespace {
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAddressChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
}

bool allAddressChars(const QString &part)
{
    if (part.isEmpty()) return false;
    for (QChar c : part)
        if (!isAddressChar(c)) return false;
    return true;
}
} // namespace

bool IsValidEmail(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at < 0 || text.indexOf(u'@', at + 1) >= 0) return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (!allAddressChars(local) || !allAddressChars(domain)) return false;
    // Without a dot lastIndexOf gives -1, so the whole domain is tested: "a@host" passes,
    // "a@host1" does not, and "a@host." fails on the empty last part.
    const QString last = domain.mid(domain.lastIndexOf(u'.') + 1);
    if (last.isEmpty()) return false;
    for (QChar c : last)
        if (!isAsciiLetter(c)) return false;
    return true;
}

bool IsValidUrl(const QString &text, int flags)
{
    const QString scheme = flags & vufFtpHttps ? QStringLiteral("(?:https?|ftp)://") : QStringLiteral("http://");
    const QString start = flags & vufWww ? QStringLiteral("(?:%1|www\\.)").arg(scheme) : scheme;
    const QString label = QStringLiteral("[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
    const QString port = flags & vufPort ? QStringLiteral("(?::[0-9]{1,5})?") : QString();
    const QRegularExpression re(QStringLiteral("^%1%2(?:\\.%2)*%3(?:[/?#][^\\s]*)?$").arg(start, label, port),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}
