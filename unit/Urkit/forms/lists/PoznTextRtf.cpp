#include "PoznTextRtf.h"

#include "RtfWriter.h"

namespace {
const char *const Header = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}{\\f1\\fnil MS Sans "
                           "Serif;}}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs16 ";
const char *const Footer = "\\lang1029\\f1\\par }";
} // namespace

QString PoznTextToRtf(const QString &text)
{
    // The font table names no code page for the text, so only seven-bit
    // text goes through as it is; ASCII runs are escaped by the codec.
    QString body;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart) body += RtfEscapeText(text.mid(runStart, end - runStart));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < 0x80) continue;
        flush(i);
        body += QStringLiteral("\\u%1?").arg(static_cast<int16_t>(ch));
        runStart = i + 1;
    }
    flush(text.size());
    return QString::fromLatin1(Header) + body + QString::fromLatin1(Footer);
}
