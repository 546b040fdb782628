#pragma once
// The code pages of RTF text: the one a font's character set implies, and the
// decoding of "\'xx" bytes (and raw 8-bit bytes) in a given code page.

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>

class QStringDecoder;

// Code page of an \fcharset value; 0 when the character set names none (DEFAULT_CHARSET).
int RtfCharsetCodePage(int charset);

// The code page the symbol character set stands for: Symbol-font bytes.
constexpr int kRtfSymbolCodePage = 42;

class RtfByteDecoder {
public:
    RtfByteDecoder();
    ~RtfByteDecoder();
    // Decodes bytes of the code page; unknown code pages fall back to Windows-1252.
    QString decode(const QByteArray &bytes, int codePage);

private:
    QStringDecoder *decoderFor(int codePage);
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};
