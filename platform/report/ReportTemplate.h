#pragma once
// A report template: pages with paper and margins, bands on the pages and
// objects on the bands. The program reaches every band and object by its
// unique name (the ones it fills or switches are named "frx..."); the
// before-print hook of a preparation sees them by the same names.
//
// Geometry is in report units (1/96 inch, ReportUnits.h), relative to the
// band; paper and margins are in millimetres. The XML form is described in
// ReportTemplateFormat.md beside this file.
//
// Members are plain data: templates are built by the XML reader or by code
// and changed by print classes before and during preparation.

#include "ReportVariables.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// What a template may ask of a print, so that no template can stop every
// print of it: a band's height (report units), a data band's rowCount and
// the pages of one preparation.
constexpr double ReportMaxBandHeight = 100000;
constexpr int ReportMaxRowCount = 1000000;
constexpr int ReportMaxPages = 100000;
// A side of the paper (mm): the largest page PDF readers show is 200 inches.
constexpr double ReportMaxPaperSize = 5000;
// Font sizes in points.
constexpr double ReportMinFontSize = 1, ReportMaxFontSize = 400;
// What one preparation may do as a whole, whatever its bands' own limits:
// the data rows it walks (every row entered, in all data bands together,
// filtered out or not), the memory the items it places on its pages take
// (each item with the characters of its text or RTF: a list of 200 000 rows
// of short values in ten columns takes about 350 MB), and the items on one
// page.
constexpr long long ReportMaxRowsWalked = 10000000;
constexpr long long ReportMaxItemBytes = 1LL << 30;
constexpr size_t ReportMaxItemsPerPage = 20000;

enum class ReportHAlign { Left, Right, Center, Justify };
enum class ReportVAlign { Top, Center, Bottom };
// How an object's height follows its contents: not at all, grows only,
// exactly its contents, or to the bottom of its (stretched) band.
enum class ReportStretch { None, Grow, Actual, Max };
// Whether an object moves down when an object above it grows: always,
// only when that object overlaps it horizontally, or never.
enum class ReportShift { Always, WhenOverlapped, Never };
enum class ReportShapeKind { Rectangle, RoundRectangle, Ellipse };
enum class ReportFormatKind { Text, Numeric, DateTime, Boolean };

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    // The font in points, unhinted; ReportTextMetrics measures and draws
    // report text with a scaled copy of it.
    QFont toQFont() const;
    bool operator==(const ReportFont &) const = default;
};

struct ReportPen {
    QColor color = Qt::black;
    double width = 1;
    Qt::PenStyle style = Qt::SolidLine;
    bool operator==(const ReportPen &) const = default;
};

struct ReportFrame {
    bool left = false, top = false, right = false, bottom = false;
    ReportPen pen;
    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const ReportFrame &) const = default;
};

// How the values of a memo's expressions become text: Numeric takes a
// Format ("%2.2n") or FormatFloat ("#,##0.00") mask, DateTime a
// FormatDateTime pattern, Boolean "false text,true text".
struct ReportDisplayFormat {
    ReportFormatKind kind = ReportFormatKind::Text;
    QString format;
    // EReportError / EConvertError when the value does not fit the format.
    QString apply(const Variant &value) const;
    bool operator==(const ReportDisplayFormat &) const = default;
};

enum class ReportComponentKind { Page, Band, Memo, Line, Shape, Picture, RichText, Table };

class ReportComponent {
public:
    virtual ~ReportComponent() = default;
    virtual ReportComponentKind kind() const = 0;

    QString name;
    bool visible = true;
};

class ReportObject : public ReportComponent {
public:
    virtual std::unique_ptr<ReportObject> clone() const = 0;
    QRectF rect() const { return QRectF(left, top, width, height); }

    double left = 0, top = 0, width = 0, height = 0;
    ReportStretch stretch = ReportStretch::None;
    ReportShift shift = ReportShift::Always;
    // Free text the program keeps with the object; preparation ignores it.
    QString tagStr;
};

// A text ("memo") with "[...]" expressions; dataSet and dataField are a
// shorthand for the text [DataSet."Field"].
class ReportMemo : public ReportObject {
public:
    ReportComponentKind kind() const override { return ReportComponentKind::Memo; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportMemo>(*this); }
    // Sets a text that prints as it is, brackets included.
    void setPlainText(const QString &plain)
    {
        text = plain;
        allowExpressions = false;
    }

    QString text;
    ReportFont font;
    ReportFrame frame;
    QColor fill; // invalid: transparent
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    bool allowExpressions = true;
    bool hideZeros = false;
    ReportDisplayFormat displayFormat;
    double paddingX = 2, paddingY = 1, lineSpacing = 2;
    QString dataSet, dataField;
};

// A straight line from (left, top) to (left + width, top + height).
class ReportLine : public ReportObject {
public:
    ReportComponentKind kind() const override { return ReportComponentKind::Line; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportLine>(*this); }

    ReportPen pen;
};

class ReportShape : public ReportObject {
public:
    ReportComponentKind kind() const override { return ReportComponentKind::Shape; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportShape>(*this); }

    ReportShapeKind shape = ReportShapeKind::Rectangle;
    ReportPen pen;
    QColor fill;
    double cornerRadius = 6;
};

// A picture: set by code, stored in the template, or read from a blob field.
// Not stretched, it is drawn at one report unit per picture pixel; with
// autoSize the object takes the picture's size.
class ReportPicture : public ReportObject {
public:
    ReportComponentKind kind() const override { return ReportComponentKind::Picture; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportPicture>(*this); }

    QImage image;
    bool stretched = true;
    bool keepAspect = true;
    bool center = false;
    bool autoSize = false;
    ReportFrame frame;
    QString dataSet, dataField;

    // The bytes (PNG, JPEG, BMP) `image` was read from, as a template holds
    // them, while `image` is still what was read: written back unchanged.
    // Empty once the image is set anew.
    QByteArray imageData() const { return image.cacheKey() == m_imageKey ? m_imageData : QByteArray(); }
    // `image` has fewer pixels than its bytes hold (a picture larger than
    // its page prints, kept smaller): it prints from the bytes, decoded at
    // what its box needs.
    bool imageReduced() const { return m_imageReduced && !imageData().isEmpty(); }
    // Reads the picture from its bytes (PNG, JPEG, BMP, GIF) as a template
    // keeps it on a page of `printable` units to print on: whole up to 300
    // dpi of that, a larger one reduced to it (decoded no larger), with its
    // bytes. What is wrong (in Czech) when they hold no picture that can be
    // read; nothing changes then.
    QString readImage(const QByteArray &data, const QSizeF &printable);

private:
    QByteArray m_imageData;
    qint64 m_imageKey = 0;
    bool m_imageReduced = false;
};

// Rich text held as RTF, with "[...]" expressions in its text as a memo has
// them; outputs render it through the RTF codec.
class ReportRichText : public ReportObject {
public:
    ReportComponentKind kind() const override { return ReportComponentKind::RichText; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportRichText>(*this); }

    QString rtf;
    ReportFrame frame;
    QColor fill;
    bool allowExpressions = true; // "[...]" in the text are expressions
    QString dataSet, dataField;
};

struct ReportTableCellStyle {
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    QColor fill;
    ReportFont font;
    ReportFrame frame;
};

// A table filled cell by cell while the report prints (a cross-tab): rows
// are numbered, columns keyed by their caption in the order the columns
// first receive a value. It prints as a header row of the captions and a row
// per number; a table longer than the page continues on the next page with
// the header repeated. A table wider than the page prints its columns in
// groups that fit, each group on new pages with all the rows, or, with
// fitWidth, shrinks to the page. The events shape columns, cells and rows as
// they print.
class ReportTable : public ReportObject {
public:
    ReportComponentKind kind() const override { return ReportComponentKind::Table; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportTable>(*this); }

    void clear();
    void addValue(int row, const QString &column, const Variant &value);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const QString &columnKey(int column) const { return m_columns.at(static_cast<size_t>(column)); }
    int columnOf(const QString &key) const;
    // Row numbers in ascending order.
    std::vector<int> rowNumbers() const;
    // Empty when the cell has no value.
    Variant value(int row, int column) const;

    // Template style.
    ReportTableCellStyle cellStyle;
    ReportTableCellStyle headerStyle;
    bool showHeader = true;
    double columnWidth = 80;
    double rowHeight = 0;    // minimum; rows grow to their text
    double headerHeight = 0; // minimum
    double paddingX = 2, paddingY = 1, lineSpacing = 2;
    bool wordWrap = true;
    bool fitWidth = false; // shrinks columns and fonts to the page's width

    // Events: a column's width, a data cell's style, the header cell's style
    // (with how far it is lifted up and made taller), a row's height.
    std::function<void(ReportTable &, int column, double &width)> onColumnWidth;
    std::function<void(ReportTable &, int row, int column, ReportTableCellStyle &)> onCell;
    std::function<void(ReportTable &, int column, ReportTableCellStyle &, double &lift)> onColumnHeader;
    std::function<void(ReportTable &, int row, double &height)> onRowHeight;

private:
    std::vector<QString> m_columns;
    std::map<int, std::vector<Variant>> m_rows;
};

enum class ReportBandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,      // above the rows of a data band
    Footer,      // below the rows of a data band
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Child,
};

// The settings of a band (everything but its name, visibility, objects and
// nested bands); copied as a whole, so a new setting is never left out.
struct ReportBandSettings {
    double height = 0;
    bool stretch = false;        // grows to its objects
    bool keepTogether = false;   // data: a row with its details; group: the whole group
    bool allowSplit = false;     // breaks across pages where it stands, even when it would fit a page whole
    bool startNewPage = false;
    bool printOnFirstPage = true; // page header and footer
    bool printOnLastPage = true;
    bool reprintOnNewPage = false; // data header and group header

    // Data bands: the rows of a data source, or rowCount rows without one;
    // a filter expression; a detail band takes the rows whose detailFields
    // equal the master's masterFields (names separated by ";").
    QString dataSet;
    int rowCount = 1;
    QString filter;
    QString masterFields, detailFields;
    // Label columns: rows placed across `columns` columns, then down.
    int columns = 0;
    double columnWidth = 0, columnGap = 0;
    // Label columns: positions left empty before the first row, so a sheet
    // partly used already prints from its first free label. Set by the
    // program, not stored in the template's file.
    int skipLabels = 0;

    // Group header: the group changes when the condition's value does.
    QString condition;
};

class ReportBand : public ReportComponent, public ReportBandSettings {
public:
    explicit ReportBand(ReportBandType type = ReportBandType::MasterData) : type(type) {}
    ReportBand(const ReportBand &other);
    ReportBand &operator=(const ReportBand &) = delete;
    ReportComponentKind kind() const override { return ReportComponentKind::Band; }
    bool isData() const { return type == ReportBandType::MasterData || type == ReportBandType::DetailData; }
    template <class T>
    T *add(std::unique_ptr<T> object)
    {
        T *raw = object.get();
        objects.push_back(std::move(object));
        return raw;
    }

    ReportBandType type;

    std::vector<std::unique_ptr<ReportObject>> objects;
    std::unique_ptr<ReportBand> child;          // printed right after this band
    std::unique_ptr<ReportBand> header, footer; // data bands
    // Data bands: detail bands and groups printed after each row; group
    // header: its one inner band (a nested group header or a data band).
    std::vector<std::unique_ptr<ReportBand>> details;
    std::unique_ptr<ReportBand> groupFooter;
};

enum class ReportOrientation { Portrait, Landscape };

// The settings of a page (paper, margins, columns); copied as a whole.
struct ReportPageSettings {
    // Paper in millimetres as it stands in portrait.
    double paperWidth = 210, paperHeight = 297;
    ReportOrientation orientation = ReportOrientation::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool titleBeforeHeader = true;
    // Columns: the data flows down the first column, then the next; the
    // title, page header and page footer span the page, column header and
    // footer stand in every column. Width 0: the page shared out.
    int columns = 1;
    double columnWidth = 0, columnGap = 0; // report units
};

class ReportPage : public ReportComponent, public ReportPageSettings {
public:
    ReportPage() = default;
    ReportPage(const ReportPage &other);
    ReportPage &operator=(const ReportPage &) = delete;
    ReportComponentKind kind() const override { return ReportComponentKind::Page; }

    // Sizes in report units, oriented.
    double pageWidth() const;
    double pageHeight() const;
    QRectF printableRect() const;
    // The width of one column and its left edge from the printable area's.
    double effectiveColumnWidth() const;
    double columnLeft(int column) const { return column * (effectiveColumnWidth() + columnGap); }

    std::unique_ptr<ReportBand> reportTitle, reportSummary, pageHeader, pageFooter, columnHeader, columnFooter;
    // Data bands and group headers, printed in order.
    std::vector<std::unique_ptr<ReportBand>> bands;
};

// Paper sizes known by name ("A4", "A3", "A5", "Letter", "Legal"), portrait, in millimetres.
bool ReportPaperSize(const QString &name, double &width, double &height);

class ReportTemplate {
public:
    ReportTemplate() = default;
    ReportTemplate(const ReportTemplate &other);
    ReportTemplate &operator=(const ReportTemplate &other);
    ReportTemplate(ReportTemplate &&) = default;
    ReportTemplate &operator=(ReportTemplate &&) = default;

    // Our XML form; EReportError names the line and what is wrong.
    static ReportTemplate fromXml(const QByteArray &xml);
    static ReportTemplate fromFile(const QString &path);
    QByteArray toXml() const;

    bool isEmpty() const { return pages.empty(); }
    // A band or object by name (without regard to case), null when none.
    ReportComponent *find(const QString &name) const;
    template <class T>
    T *findAs(const QString &name) const { return dynamic_cast<T *>(find(name)); }
    void forEachComponent(const std::function<void(ReportComponent &)> &visit) const;
    // EReportError for an empty or repeated name.
    void checkNames() const;
    // EReportError naming what the engine cannot print as the template asks
    // (labels, tables and page columns where they cannot stand, columns
    // wider than the page, a page header and footer that leave no room for
    // a row, an object off the paper) or what is beyond the limits above.
    void checkSupported() const;

    QString name;
    ReportVariables variables;
    std::vector<std::unique_ptr<ReportPage>> pages;
};

// A number as the limit messages show it: thousands apart, a decimal comma,
// at most two decimals.
QString ReportLimitText(double value);
// EReportError naming the object and attribute when the object does not
// lie across the page's paper (from the printable area's left edge), is
// larger than it, is 0 wide (but a line, a table, a memo of auto width or a
// picture that takes its size), or has a font size or a length (padding, pen, table
// column) beyond the limits; paddings and line spacing are not negative.
void ReportCheckObjectLimits(const ReportObject &object, const ReportPage &page);
// EReportError naming the table when a width its events give a column is
// not more than 0 (or beyond the largest paper), as the template's
// columnWidth is refused.
void ReportCheckColumnWidth(const ReportTable &table, double width);
// Whether a page's objects fit the paper where their bands print: an object
// lies within the paper across (in the last page column or label too), one
// line of a text with its paddings fits the room a page gives its band, and
// an object that neither breaks between pages nor is scaled to the page (a
// frame that does not reach down its band; on a label or in a page or
// column header or footer also a picture or a text of fixed height) is no
// taller than that room. The room of a band that flows down the page is the
// printable height less the page and column headers and footers; that of a
// page or column header or footer the printable height less the others.
// What does not fit would be cut by the paper, so it is refused naming the
// object, its band and the attribute (EReportError); where it would fit the
// page without its headers and footers, and where those leave the flow no
// room at all, they are named instead (ReportPageBandsLeaveNoRoom).
void ReportCheckObjectsFitPage(const ReportPage &page);
// The refusal of a page whose headers and footers leave its rows no room.
QString ReportPageBandsLeaveNoRoom(const ReportPage &page);
// Visits a band, its objects and every band nested in it.
void ForEachInBand(ReportBand &band, const std::function<void(ReportComponent &)> &visit);
// The data band whose rows a band stands for: the band itself, or under a
// group header the innermost data band (null when the group has none).
const ReportBand *InnermostDataBand(const ReportBand &band);
// The data band of the page's first sequence that has one, whose row the
// bands outside any sequence (title, headers, footers, summary) see.
const ReportBand *FirstDataBand(const ReportPage &page);
