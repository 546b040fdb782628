#pragma once
// The program's pictures by name: the resources ":/glyphs/<name>.png" built
// from images/ShellImages.txt. Names are matched without regard to case.

#include <QIcon>
#include <QString>

// Makes the resources known; runs once, every loader calls it.
void InitShellImages();
// The picture at 16 or 48 pixels (any other size is a programming error);
// a name without a picture is a programming error as well.
QIcon LoadShellImage(const QString &name, int size);
bool ShellImageExists(const QString &name);
