#pragma once
// What is wrong with a document the XML reader stopped at, in Czech, with
// where it stands: "řádek L, sloupec C: popis". Used by template reading.

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// `reader` has stopped with an error reading `source`.
QString ReportXmlFaultText(const QXmlStreamReader &reader, const QByteArray &source);
