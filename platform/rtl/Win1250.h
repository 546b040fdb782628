#pragma once
// Conversion between Unicode and the Windows-1250 code page of the stored
// ANSI texts. Characters the code page lacks become "?".

#include <QByteArray>
#include <QString>

QByteArray ToWin1250(const QString &text);
QString FromWin1250(const QByteArray &bytes);
// True when every character of the text has a Windows-1250 byte.
bool IsWin1250Representable(const QString &text);
