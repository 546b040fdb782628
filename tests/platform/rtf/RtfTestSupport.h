#pragma once
// Test helpers for RTF documents. A readable description of a document's text and formatting, one line per
// paragraph, so tests compare documents and show what differs. Properties a
// fragment leaves unset are resolved against the document's default font, and
// neighbouring runs that look the same are one run.

#include <QString>
#include <ostream>
#include "QtTestText.h"

class QTextDocument;

QString DocumentSignature(const QTextDocument &doc);

