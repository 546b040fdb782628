/*
 * Asks QImageReader for its formats on each call, so the answers follow the image plugins Qt
 * finds; a match is returned in the reader's own spelling.
 */
#include "GraphicFormats.h"

#include "StringFunctions.h"

#include <QImageReader>

QStringList GraphicFileFormats()
{
    QStringList out;
    for (const QByteArray &f : QImageReader::supportedImageFormats()) out << QString::fromLatin1(f).toLower();
    return out;
}

QByteArray FindGraphicClassByExt(const QString &ext)
{
    const QString e = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        if (SameText(QString::fromLatin1(f), e)) return f;
    return QByteArray();
}
