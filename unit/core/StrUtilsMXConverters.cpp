// The converters of StrUtilsMX: hexadecimal, RTF and XML text, link-label
// mark-up, URL parts, chunked SQL IN lists, name translation, and the string
// list kept in a file through an open descriptor.

#include "StrUtilsMX.h"

#include "Exception.h"
#include "RtfWriter.h"
#include "StringFunctions.h"
#include "TextLines.h"
#include "Win1250.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <unistd.h>

// HasLinkLabelTags and StripLinkLabelTags look for these as plain pieces of text, without regard
// to case. "<color=" has no closing bracket, so it is found whatever colour follows.
const std::array<QString, 14> LinkLabelTags = {
    QStringLiteral("<Link>"), QStringLiteral("</Link>"), QStringLiteral("<color="), QStringLiteral("</color>"),
    QStringLiteral("<b>"),    QStringLiteral("</b>"),    QStringLiteral("<i>"),     QStringLiteral("</i>"),
    QStringLiteral("<u>"),    QStringLiteral("</u>"),    QStringLiteral("<br>"),    QStringLiteral("</br>"),
    QStringLiteral("<p>"),    QStringLiteral("</p>")};

QByteArray StrToHex(const QByteArray &data)
{
    return data.toHex().toUpper();
}

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes its message from errno, so it must be called straight after the failing system call,
// before another call can change that value.
[[noreturn]] void ioError(const QString &what)
{
    throw EInOutError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}
} // namespace

// Reads the digits in pairs, in either case: "4a4B" gives the bytes 0x4A and 0x4B. The loop needs
// a full pair, so the last digit of an odd-length input is not read.
QByteArray HexToStr(const QByteArray &hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid hexadecimal byte").arg(QString::fromLatin1(hex.mid(i, 2))));
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

QString XmlEscape(const QString &text)
{
    QString s = text;
    // The ampersand must go first. Replaced last, it would also hit the ampersands just written,
    // and "<" would end as "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return s;
}

// The body text as the RTF codec writes it, so a search finds it in the
// notes that codec and rich edits store.
QString TextToRtf(const QByteArray &ansiText)
{
    return RtfEscapeText(FromWin1250(ansiText));
}

QString TextToRtf(const QString &text)
{
    return RtfEscapeText(text);
}

bool IsXmlText(const QString &text)
{
    return text.contains(QStringLiteral("<?xml"));
}

// Drops whatever stands before the first "<"; a text without one gives an empty string.
QString TrimToFirstTag(const QString &text)
{
    const qsizetype i = text.indexOf(QLatin1Char('<'));
    return i < 0 ? QString() : text.mid(i);
}

bool HasLinkLabelTags(const QString &text)
{
    const QString upper = AnsiUpperCase(text);
    for (const QString &tag : LinkLabelTags)
        if (upper.contains(AnsiUpperCase(tag))) return true;
    return false;
}

QString StripLinkLabelTags(const QString &text)
{
    QString s = text;
    for (const QString &tag : LinkLabelTags) s.remove(tag, Qt::CaseInsensitive);
    return s;
}

QString ExtractUrlPath(const QString &url)
{
    const qsizetype i = url.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : url.left(i + 1);
}

// Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole text is the name.
// Together with ExtractUrlPath it splits "a/b/c.txt" into "a/b/" and "c.txt".
QString ExtractUrlName(const QString &url)
{
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

// The values go in as they stand, so they must be ready SQL literals. Values 1 to 5 with prefix
// "ID IN", joiner "OR" and chunkSize 2 give "( ID IN (1, 2) OR ID IN (3, 4) OR ID IN (5))". An
// empty list gives an empty string.
QString ChunkedSqlIn(const QStringList &sqlValues, const QString &prefix, const QString &joiner, int chunkSize)
{
    MX_ASSERT(chunkSize > 0);
    if (sqlValues.isEmpty()) return QString();
    QString out;
    const qsizetype last = sqlValues.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (i % chunkSize == 0) out += QLatin1Char(' ') + prefix + QStringLiteral(" (");
        out += sqlValues[i];
        // A chunk closes when it is full or when the values run out; the joiner follows only if
        // another chunk comes.
        if (i % chunkSize == chunkSize - 1 || i == last) {
            out += QLatin1Char(')');
            if (i != last) out += QLatin1Char(' ') + joiner;
        } else {
            out += QStringLiteral(", ");
        }
    }
    // The outer parentheses keep the joined chunks one condition when the caller puts AND before
    // or after them.
    return QLatin1Char('(') + out + QLatin1Char(')');
}

QString IntArrayToSqlIn(const IntegerArray &ids, const QString &prefix, const QString &joiner, int emptyId,
                        int chunkSize)
{
    // An empty IN list is not valid SQL, so emptyId stands in for it: with -1 the result is " (ID
    // IN(-1))".
    if (ids.isEmpty()) return QStringLiteral(" (") + prefix + QLatin1Char('(') + IntToStr(emptyId) + QStringLiteral("))");
    QStringList values;
    values.reserve(ids.size());
    for (int id : ids) values << IntToStr(id);
    return ChunkedSqlIn(values, prefix, joiner, chunkSize);
}

QString StrArrayToSqlIn(const StringArray &items, const QString &prefix, const QString &joiner,
                        const QString &emptyValue, int chunkSize)
{
    if (items.isEmpty()) {
        // With no items and no emptyValue the result is empty, so the caller gets no condition at
        // all.
        if (emptyValue.isEmpty()) return QString();
        return QStringLiteral(" (") + prefix + QLatin1Char('(') + QuotedStr(emptyValue) + QStringLiteral("))");
    }
    QStringList values;
    values.reserve(items.size());
    for (const QString &item : items) values << QuotedStr(item);
    return ChunkedSqlIn(values, prefix, joiner, chunkSize);
}

// Items have the form "left=right", split at the first "=". With "Cena=Price" the name "cena"
// gives "Price", and in reverse "price" gives "Cena". The first match wins, and a name without a
// match comes back unchanged.
QString TranslateName(const StringArray &items, const QString &name, bool reverse)
{
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (!reverse && AnsiSameText(item.left(eq), name)) return item.mid(eq + 1);
        if (reverse && AnsiSameText(item.mid(eq + 1), name)) return item.left(eq);
    }
    return name;
}

void TStringListMX::LoadFromHandle(int handle)
{
    // Reading starts at the beginning wherever the descriptor stood. It stays open, as the caller
    // owns it.
    if (::lseek(handle, 0, SEEK_SET) < 0) ioError(QStringLiteral("Seek"));
    QByteArray bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(handle, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before it read anything, so it is simply repeated.
            if (errno == EINTR) continue;
            ioError(QStringLiteral("Read"));
        }
        if (n == 0) break;
        bytes.append(buf, n);
    }
    if (bytes.isEmpty()) return;
    QStringList::operator=(SplitTextLines(DecodeTextBytes(bytes)));
}

void TStringListMX::SaveToHandle(int handle) const
{
    if (::lseek(handle, 0, SEEK_SET) < 0) ioError(QStringLiteral("Seek"));
    // Truncation gets three tries with 10 ms between them, so a lasting failure is reported after
    // about 20 ms.
    for (int attempt = 1;; ++attempt) {
        if (::ftruncate(handle, 0) == 0) break;
        if (attempt == 3) ioError(QStringLiteral("Truncate"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QString text;
    for (const QString &line : *this) text += line + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One write may take fewer bytes than offered; done moves on by what was taken and the
        // loop sends the rest.
        const ssize_t n = ::write(handle, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ioError(QStringLiteral("Write"));
        }
        done += n;
    }
}

// Lines holding only white space count as empty too.
void TStringListMX::RemoveEmptyLines()
{
    removeIf([](const QString &line) { return Trim(line).isEmpty(); });
}
