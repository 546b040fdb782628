/*
 * Maps RTF character-set numbers to code pages and turns bytes in a code page into text. decode()
 * takes one of three routes: the Windows-1250 table, a byte-for-character copy for Symbol-font
 * bytes, or a Qt decoder that decoderFor() creates on first use and keeps by code page.
 */
#include "RtfCodePage.h"

#include "Win1250.h"

#include <QStringDecoder>

int RtfCharsetCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return kRtfSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

RtfByteDecoder::RtfByteDecoder() = default;
RtfByteDecoder::~RtfByteDecoder() = default;

namespace {
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    default: return "windows-" + QByteArray::number(codePage);
    }
}
} // namespace

QStringDecoder *RtfByteDecoder::decoderFor(int codePage)
{
    // The map also holds null entries, so a code page for which even Windows-1252 gave no
    // converter is tried once, and decode() reads its bytes as Latin-1.
    auto it = m_decoders.find(codePage);
    if (it != m_decoders.end()) return it->second.get();
    auto decoder = std::make_unique<QStringDecoder>(codecName(codePage).constData());
    if (!decoder->isValid()) decoder = std::make_unique<QStringDecoder>("windows-1252");
    if (!decoder->isValid()) decoder.reset();
    return m_decoders.emplace(codePage, std::move(decoder)).first->second.get();
}

QString RtfByteDecoder::decode(const QByteArray &bytes, int codePage)
{
    // Windows-1250 through our own table, so stored notes decode the same
    // whatever converters the Qt build carries.
    if (codePage == 1250) return FromWin1250(bytes);
    if (codePage == kRtfSymbolCodePage) {
        QString out;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            out += b == 0xB7 ? QChar(0x2022) : QChar(b); // the Symbol font's bullet
        }
        return out;
    }
    QStringDecoder *decoder = decoderFor(codePage);
    if (!decoder) return QString::fromLatin1(bytes);
    // The same decoder serves each call for its code page. Half a multi-byte character left from
    // the previous call would otherwise join the first byte of this one.
    decoder->resetState();
    QString out = decoder->decode(bytes);
    if (decoder->hasError()) decoder->resetState();
    return out;
}
