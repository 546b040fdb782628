#pragma once
// How the designer and the result editor draw an object of a template: its
// text with the expressions as written, lines, shapes, pictures, rich text,
// and a table as its header row and two rows of empty cells. Texts without
// a frame get a dotted outline, so an empty one can still be found.

#include <QRectF>

class QPainter;
class ReportObject;

// Draws the object into `rect` (report units, the painter scaled to them).
void DrawReportDesignObject(QPainter &painter, const ReportObject &object, const QRectF &rect);
