#pragma once
// Test helpers for RTF documents. A readable description of a document's text and formatting, one line per
// paragraph, so tests compare documents and show what differs. Properties a
// fragment leaves unset are resolved against the document's default font, and
// neighbouring runs that look the same are one run.

#include <QString>
#include <ostream>

class QTextDocument;

QString DocumentSignature(const QTextDocument &doc);

inline QString qs(const char *s)
{
    return QString::fromUtf8(s);
}

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
