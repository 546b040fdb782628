/*
 * Cuts text into lines and turns raw file bytes into text; the two functions are independent and
 * keep no state.
 */
#include "TextLines.h"

#include "Win1250.h"

#include <QStringDecoder>

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) ++i;
        lines << text.mid(start, i - start);
        // CR followed by LF counts as one break, so "a\r\n\r\nb" gives "a", "" and "b".
        if (i < n && text[i] == QLatin1Char('\r')) ++i;
        if (i < n && text[i] == QLatin1Char('\n')) ++i;
    }
    return lines;
}

QString DecodeTextBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // The error flag is valid after the decoding above, not before it.
    return utf8.hasError() ? FromWin1250(bytes) : text;
}
