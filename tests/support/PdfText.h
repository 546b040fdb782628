#pragma once
// The text of a PDF the tests wrote, as pdftotext reads it with its layout
// kept (columns stay on their lines).

#include <QProcess>
#include <QString>

inline QString PdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
