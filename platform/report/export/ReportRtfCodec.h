#pragma once
// Rich text in outputs, through the RTF codec of platform/rtf: rich-text
// items drawn from the document their RTF reads into, the RTF export written
// from a document.

#include <QRectF>
#include <QString>

class QPainter;
class QTextDocument;
class ReportRichTextImages;

QString ReportDocumentToRtf(const QTextDocument &document);
// Draws the RTF into a rectangle of a painter in report units; its pictures
// read through `images` where given (the pictures drawn before kept).
void DrawReportRichText(QPainter &painter, const QString &rtf, const QRectF &rect,
                        ReportRichTextImages *images = nullptr);
// The height the RTF needs at a width, in report units (ReportHooks::richTextHeight).
double ReportRichTextHeight(const QString &rtf, double width);
