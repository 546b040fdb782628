// Code-page conversions of text exports: the plain-letter text, Kamenický
// (code page 895, by our own table: iconv does not know it) and Latin 2
// (code page 852, through iconv).

#include "SynaUtilsMX.h"

#include "StrUtilsMX.h"
#include "Win1250.h"

#include <cerrno>
#include <iconv.h>

const std::array<QString, 5> CodePageNames = {QString(), QStringLiteral("Ascii (bez češtiny)"),
                                              QStringLiteral("Kamenický"), QStringLiteral("Latin2 852"), QString()};

namespace {

// Kamenický bytes 0x80..0xAF; the rest of the upper half is the box drawing of
// code page 437, of which only the few characters below occur in our texts.
const char16_t KamenickyUpper[48] = {
    u'Č', u'ü', u'é', u'ď', u'ä', u'Ď', u'Ť', u'č', u'ě', u'Ě', u'Ĺ', u'Í', u'ľ', u'ĺ', u'Ä', u'Á',
    u'É', u'ž', u'Ž', u'ô', u'ö', u'Ó', u'ů', u'Ú', u'ý', u'Ö', u'Ü', u'Š', u'Ľ', u'Ý', u'Ř', u'ť',
    u'á', u'í', u'ó', u'ú', u'ň', u'Ň', u'Ů', u'Ô', u'š', u'ř', u'ŕ', u'Ŕ', u'¼', u'§', u'«', u'»'};

struct Extra {
    char16_t ch;
    unsigned char byte;
};
const Extra KamenickyExtra[] = {{u'ß', 0xE1}, {u'µ', 0xE6}, {u'±', 0xF1}, {u'÷', 0xF6},
                                {u'°', 0xF8}, {u'·', 0xFA}, {u'²', 0xFD}, {u'\u00A0', 0xFF}};

char kamenickyByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) return char(u);
    for (int i = 0; i < 48; ++i)
        if (KamenickyUpper[i] == u) return char(0x80 + i);
    for (const Extra &e : KamenickyExtra)
        if (e.ch == u) return char(e.byte);
    return '?';
}

QByteArray toKamenicky(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) out += kamenickyByte(c);
    return out;
}

// Characters code page 852 lacks become "?".
QByteArray toCp852(const QString &text)
{
    iconv_t cd = iconv_open("CP852", "UTF-8");
    if (cd == iconv_t(-1)) throw Exception(QStringLiteral("Převod do kódové stránky 852 není k dispozici."));
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        QByteArray in = QString(c).toUtf8();
        char buffer[8];
        char *inPtr = in.data();
        size_t inLeft = size_t(in.size());
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            out += '?';
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            out.append(buffer, qsizetype(sizeof buffer - outLeft));
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray ConvertToCodePage(const QString &Text, int Kind)
{
    switch (Kind) {
    case 1: return ToWin1250(RemoveDiacritics(Text));
    case 2: return toKamenicky(Text);
    case 3: return toCp852(Text);
    case 4: return ToWin1250(Text);
    default: MX_ASSERT_MSG(false, QStringLiteral("ConvertToCodePage: kind %1").arg(Kind));
    }
    return {};
}
