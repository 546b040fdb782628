#pragma once
// Reading text the way the run time's string list does: lines end at CR LF,
// CR or LF, a break at the very end starts no extra line; file bytes are
// UTF-8 (with or without BOM) when valid, else Windows-1250.

#include <QByteArray>
#include <QString>
#include <QStringList>

QStringList SplitTextLines(const QString &text);
QString DecodeTextBytes(const QByteArray &bytes);
