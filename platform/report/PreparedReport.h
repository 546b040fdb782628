#pragma once
// A prepared report: pages of positioned items (text, line, shape, picture,
// rich text) in report units (1/96 inch) from the paper's top-left corner.
// Every output (printer, PDF, images, data exports, preview) draws or reads
// these items; nothing is evaluated any more.

#include "ReportTemplate.h"

#include <QLineF>
#include <QStringList>
#include <memory>
#include <unordered_set>
#include <vector>

enum class PreparedItemKind { Text, Line, Shape, Picture, RichText };

// How an item looks; shared by the prints of one object (and by equal
// table cells), so items stay small.
struct ReportItemStyle {
    // Text.
    ReportFont font;
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    bool wordWrap = true;
    double paddingX = 2, paddingY = 1, lineSpacing = 2;
    // How the memo formatted its value (the data exports format typed cells alike).
    ReportDisplayFormat displayFormat;
    // Text, rich text, picture.
    ReportFrame frame;
    QColor fill; // also of a shape
    // Line and shape outline.
    ReportPen pen;
    ReportShapeKind shape = ReportShapeKind::Rectangle;
    double cornerRadius = 0;
    // Picture.
    QImage image;
    bool stretched = true, keepAspect = true, center = false;

    bool operator==(const ReportItemStyle &) const = default;
};

struct PreparedItem {
    PreparedItemKind kind = PreparedItemKind::Text;
    QString name; // the template object's name
    // On the page. A line runs from the top-left to the bottom-right corner
    // (its width or height may be negative).
    QRectF rect;
    // Text: the printed text. RichText: the RTF.
    QString text;
    // Text: the typed value when the memo's text is one expression (numbers
    // and dates for the data exports); Empty otherwise.
    Variant value;
    std::shared_ptr<const ReportItemStyle> style;

    QLineF line() const { return QLineF(rect.topLeft(), rect.bottomRight()); }
};

struct PreparedPage {
    double width = 0, height = 0; // report units, oriented
    ReportOrientation orientation = ReportOrientation::Portrait;
    double paperWidth = 210, paperHeight = 297; // millimetres, portrait
    std::vector<PreparedItem> items;
};

class PreparedReport {
public:
    QString title;
    std::vector<PreparedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
    void clear() { pages.clear(); }
    // Appends another report's pages after these.
    void append(PreparedReport &&other);
};

// The memory prepared items take, as a preparation counts it against
// ReportMaxItemBytes: each item with the characters of its text, and the
// pixels of each picture once, however many items show it (a template's
// logo on every page shares its pixels).
class PreparedItemBytes {
public:
    // What the item adds to the items counted so far.
    long long add(const PreparedItem &item);
    void clear() { m_pictures.clear(); }

private:
    std::unordered_set<qint64> m_pictures;
};
// The memory of all the report's items, counted so.
long long PreparedReportBytes(const PreparedReport &report);

// One line per item, for comparing prepared reports without pixels:
//   Text Memo1 (37.8,75.6 100x18) "Hello"
//   Line Line1 (0,20 -> 200,20)
QString DescribePreparedItem(const PreparedItem &item);
// The items of one page, in drawing order.
QStringList DescribePreparedPage(const PreparedPage &page);
