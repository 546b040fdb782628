#pragma once
// The picture formats the program reads: Qt's image readers, named by the
// file extensions they stand for.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The extensions of every picture format that can be read, in lower case.
QStringList GraphicFileFormats();
// The reader format of a file extension (with or without the dot, without
// regard to case); empty when no reader takes it.
QByteArray FindGraphicClassByExt(const QString &ext);
