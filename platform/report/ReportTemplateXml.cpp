// Reading and writing the XML form of report templates (ReportTemplateFormat.md).

#include "ReportTemplate.h"

#include "Currency.h"
#include "DateTime.h"
#include "ReportError.h"
#include "ReportXmlFault.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// Turns a report template into XML text and back. Reader walks the document once, front to back,
// and builds pages, bands and objects by recursive descent; Writer walks the finished tree and
// emits the same elements. Both share the name tables below, and both leave defaults implicit:
// Writer omits an attribute equal to its default, and Reader fills a missing one with a default,
// so the two sides must change together. Input that breaks the format ends in an EReportError, and
// no half-read template is returned.
template <class E>
struct EnumName {
    const char *name;
    E value;
};

// The strings are the attribute values stored in files, so changing one makes existing templates
// unreadable. The same table serves reading and writing. The first entry also has a special role,
// because enumName falls back to it.
const EnumName<ReportHAlign> kHAligns[] = {{"left", ReportHAlign::Left},
                                           {"right", ReportHAlign::Right},
                                           {"center", ReportHAlign::Center},
                                           {"justify", ReportHAlign::Justify}};
const EnumName<ReportVAlign> kVAligns[] = {
    {"top", ReportVAlign::Top}, {"center", ReportVAlign::Center}, {"bottom", ReportVAlign::Bottom}};
const EnumName<ReportStretch> kStretches[] = {{"none", ReportStretch::None},
                                              {"grow", ReportStretch::Grow},
                                              {"actual", ReportStretch::Actual},
                                              {"max", ReportStretch::Max}};
const EnumName<ReportShift> kShifts[] = {
    {"always", ReportShift::Always}, {"overlap", ReportShift::WhenOverlapped}, {"never", ReportShift::Never}};
const EnumName<ReportShapeKind> kShapes[] = {{"rectangle", ReportShapeKind::Rectangle},
                                             {"roundRectangle", ReportShapeKind::RoundRectangle},
                                             {"ellipse", ReportShapeKind::Ellipse}};
const EnumName<ReportFormatKind> kFormatKinds[] = {{"text", ReportFormatKind::Text},
                                                   {"numeric", ReportFormatKind::Numeric},
                                                   {"dateTime", ReportFormatKind::DateTime},
                                                   {"boolean", ReportFormatKind::Boolean}};
const EnumName<Qt::PenStyle> kPenStyles[] = {{"solid", Qt::SolidLine},
                                             {"dash", Qt::DashLine},
                                             {"dot", Qt::DotLine},
                                             {"dashDot", Qt::DashDotLine},
                                             {"dashDotDot", Qt::DashDotDotLine}};
const EnumName<ReportOrientation> kOrientations[] = {{"portrait", ReportOrientation::Portrait},
                                                     {"landscape", ReportOrientation::Landscape}};
// Here the names are element names, not attribute values. bandType looks an element up in this
// table, and writeBand uses it to name the element it opens.
const EnumName<ReportBandType> kBandElements[] = {
    {"reportTitle", ReportBandType::ReportTitle},   {"reportSummary", ReportBandType::ReportSummary},
    {"pageHeader", ReportBandType::PageHeader},     {"pageFooter", ReportBandType::PageFooter},
    {"columnHeader", ReportBandType::ColumnHeader}, {"columnFooter", ReportBandType::ColumnFooter},
    {"header", ReportBandType::Header},             {"footer", ReportBandType::Footer},
    {"masterData", ReportBandType::MasterData},     {"detailData", ReportBandType::DetailData},
    {"groupHeader", ReportBandType::GroupHeader},   {"groupFooter", ReportBandType::GroupFooter},
    {"child", ReportBandType::Child},
};

// Writer's half of the tables; Attrs::choice does the opposite lookup. The array is passed by
// reference so that N is deduced and the loop knows its length.
template <class E, size_t N>
const char *enumName(const EnumName<E> (&table)[N], E value)
{
    for (const auto &e : table)
        if (e.value == value)
            return e.name;
    // A value that the table lacks comes out under the first entry's name, so the result is never
    // null. Reordering a table changes this fallback.
    return table[0].name;
}

// ------------------------------------------------------------------ reader

class Reader {
public:
    // The bytes are kept beside the parser because failXml hands both to ReportXmlFaultText. One
    // Reader serves one document: the parser only moves forward, so read() can do its work once.
    explicit Reader(const QByteArray &xml) : m_source(xml), m_xml(xml) {}

    // Expects <report> as the root, then takes variables and pages in whatever order they come.
    // The element loops also stop when the parser hits an error, so most code below does not test
    // for errors; the check after the loops catches what ended them early.
    ReportTemplate read()
    {
        ReportTemplate tpl;
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("Chybí kořenový prvek <report>"));
        if (m_xml.name() != QLatin1StringView("report"))
            fail(QStringLiteral("Kořenový prvek musí být <report>, ne <%1>").arg(m_xml.name()));
        Attrs a(*this);
        tpl.name = a.text("name");
        a.done();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1StringView("variables"))
                readVariables(tpl.variables);
            else if (m_xml.name() == QLatin1StringView("page"))
                tpl.pages.push_back(readPage());
            else
                unknownElement();
        }
        // Nothing but comments and blanks may follow the report.
        while (!m_xml.hasError() && !m_xml.atEnd())
            m_xml.readNext();
        // This must come before the template is used. For a file cut off inside a page, the loops
        // simply end, and only this test tells that apart from a complete report.
        if (m_xml.hasError())
            failXml();
        // These checks need the whole template, so they run last. Their message gets the common
        // prefix but no line number, as the parser already stands at the end of the document by
        // then.
        try {
            tpl.checkNames();
            tpl.checkSupported();
        } catch (const EReportError &e) {
            throw EReportError(QStringLiteral("Šablona sestavy: %1").arg(e.message()));
        }
        return tpl;
    }

private:
    // A fault in the XML itself is named before what it left unfinished
    // (an element cut short, a picture's data broken off).
    [[noreturn]] void fail(const QString &message) const
    {
        // Callers may therefore report whatever they noticed first. If picture data is broken off
        // by a truncated file, readPicture fails on the data, yet the user sees the XML error.
        if (m_xml.hasError())
            failXml();
        // The message is inserted last, so a percent sign followed by a digit in text quoted from
        // the document is not taken for a placeholder. The line number is where the parser stands
        // now, so a check gives a useful line only if it runs before reading moves on.
        throw EReportError(QStringLiteral("Šablona sestavy, řádek %1: %2").arg(m_xml.lineNumber()).arg(message));
    }
    [[noreturn]] void failXml() const
    {
        throw EReportError(QStringLiteral("Šablona sestavy, %1").arg(ReportXmlFaultText(m_xml, m_source)));
    }
    [[noreturn]] void unknownElement() const { fail(QStringLiteral("Neznámý prvek <%1>").arg(m_xml.name())); }

    // The attributes of the current element; every one must be taken.
    class Attrs {
    public:
        // Takes its own copy of the attributes, so it must be made while the parser still stands
        // on the start tag. The getters note each name they are asked for; done() then rejects
        // attributes nobody asked for. Call done() before reading the element's content, since its
        // message uses the parser's current element name and line.
        explicit Attrs(Reader &r) : m_r(r), m_attrs(r.m_xml.attributes()) {}

        bool has(const char *name) const { return m_attrs.hasAttribute(QLatin1StringView(name)); }
        // Notes the name as used even when the attribute is absent. A present but empty attribute
        // gives an empty string, not the default.
        QString text(const char *name, const QString &def = {})
        {
            m_used.insert(QLatin1StringView(name));
            return has(name) ? m_attrs.value(QLatin1StringView(name)).toString() : def;
        }
        // The number must use a decimal point: "1.5" is accepted and "1,5" is refused. A missing
        // attribute gives the default, but a present and empty one is an error.
        double number(const char *name, double def)
        {
            // The comma expression calls text() only to note the name as used, drops its result
            // and returns def. The other typed getters do the same.
            if (!has(name))
                return text(name), def;
            bool ok = false;
            const double v = text(name).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(v))
                bad(name);
            return v;
        }
        // Whole numbers only: "3" passes, while "3.0" and "3000000000", which does not fit an int,
        // are both refused.
        int integer(const char *name, int def)
        {
            if (!has(name))
                return text(name), def;
            bool ok = false;
            const int v = text(name).trimmed().toInt(&ok);
            if (!ok)
                bad(name);
            return v;
        }
        // Accepts true, 1, false and 0 in exactly this lower-case spelling, with blanks around
        // them ignored. Writer only emits the two words.
        bool boolean(const char *name, bool def)
        {
            if (!has(name))
                return text(name), def;
            const QString v = text(name).trimmed();
            if (v == QLatin1StringView("true") || v == QLatin1StringView("1"))
                return true;
            if (v == QLatin1StringView("false") || v == QLatin1StringView("0"))
                return false;
            // No return is needed here: bad() is declared noreturn and always throws.
            bad(name);
        }
        // There are three outcomes: a missing attribute gives the default, "none" gives an invalid
        // QColor standing for no colour, and other text must be something QColor can parse, such
        // as "#ff0000" or "red". The word "none" lets a file switch off a colour whose default is
        // a real one.
        QColor color(const char *name, const QColor &def)
        {
            if (!has(name))
                return text(name), def;
            const QString v = text(name).trimmed();
            if (v == QLatin1StringView("none"))
                return QColor();
            QColor c(v);
            if (!c.isValid())
                bad(name);
            return c;
        }
        // The match is case-sensitive, so "left" is found and "Left" is an error. Unlike enumName,
        // an unknown name never falls back to the first entry.
        template <class E, size_t N>
        E choice(const char *name, const EnumName<E> (&table)[N], E def)
        {
            if (!has(name))
                return text(name), def;
            const QString v = text(name).trimmed();
            for (const auto &e : table)
                if (v == QLatin1StringView(e.name))
                    return e.value;
            bad(name);
        }
        // Catches misspelt attributes and ones that do not apply to the element. For example,
        // rowCount on a page header is refused here, because readBand only asks for it on data
        // bands.
        void done() const
        {
            for (const QXmlStreamAttribute &attr : m_attrs)
                if (!m_used.contains(attr.name().toString()))
                    m_r.fail(QStringLiteral("Neznámý atribut \"%1\" prvku <%2>").arg(attr.name(), m_r.m_xml.name()));
        }

    private:
        [[noreturn]] void bad(const char *name) const
        {
            m_r.fail(QStringLiteral("Neplatná hodnota \"%1\" atributu \"%2\"")
                         .arg(m_attrs.value(QLatin1StringView(name)), QLatin1StringView(name)));
        }
        Reader &m_r;
        QXmlStreamAttributes m_attrs;
        QSet<QString> m_used;
    };

    // Variables may stand directly under <variables> or inside a <category>. The nesting is not
    // kept as a tree: a category is added to the same list, and the variables read after it follow
    // it there. Document order therefore matters.
    void readVariables(ReportVariables &vars)
    {
        // No getter is called before done(), so an attribute on <variables> itself is an error.
        Attrs(*this).done();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1StringView("category")) {
                Attrs a(*this);
                vars.addCategory(a.text("name"));
                a.done();
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() != QLatin1StringView("variable"))
                        unknownElement();
                    readVariable(vars);
                }
            } else if (m_xml.name() == QLatin1StringView("variable")) {
                readVariable(vars);
            } else {
                unknownElement();
            }
        }
    }

    // Turns the element's text into a Variant according to the type attribute, which defaults to
    // text. Each branch sets ok instead of failing on the spot, so a bad value gets one common
    // message. With type="integer", the text "12x" leaves ok false and is reported with the value,
    // the name and the type.
    void readVariable(ReportVariables &vars)
    {
        Attrs a(*this);
        const QString name = a.text("name");
        const QString type = a.text("type", QStringLiteral("text"));
        a.done();
        if (name.trimmed().isEmpty())
            fail(QStringLiteral("Proměnná bez názvu"));
        // Reads up to the closing tag, so the caller's loop goes on with the next sibling. A child
        // element in here is an XML error. The raw text is kept untrimmed because blanks are part
        // of a text variable's value.
        const QString raw = m_xml.readElementText();
        Variant value;
        bool ok = true;
        if (type == QLatin1StringView("text")) {
            value = Variant(raw);
        } else if (type == QLatin1StringView("integer")) {
            const qlonglong v = raw.trimmed().toLongLong(&ok);
            value = Variant(static_cast<int64_t>(v));
        } else if (type == QLatin1StringView("number")) {
            value = Variant(raw.trimmed().toDouble(&ok));
        } else if (type == QLatin1StringView("money")) {
            Currency c;
            // Money is parsed from its decimal text straight into Currency, without passing
            // through a double and its rounding. Writer uses the matching toDecimalText.
            ok = Currency::tryFromDecimalText(raw.trimmed(), c);
            value = Variant(c);
        } else if (type == QLatin1StringView("date")) {
            // The text is tried as an ISO date with time first. If that fails, it is tried as a
            // plain date, and ok is set back to true when this works.
            const QDateTime dt = QDateTime::fromString(raw.trimmed(), Qt::ISODate);
            ok = dt.isValid();
            if (ok)
                value = Variant::fromDateTime(QDateTimeToDateTime(dt));
            else if (const QDate d = QDate::fromString(raw.trimmed(), Qt::ISODate); d.isValid()) {
                value = Variant::fromDateTime(QDateToDateTime(d));
                ok = true;
            }
        } else if (type == QLatin1StringView("boolean")) {
            // Stricter than the boolean attributes: 1 and 0 are not accepted, and the text is not
            // trimmed, so blanks around the word make the value invalid.
            ok = raw == QLatin1StringView("true") || raw == QLatin1StringView("false");
            value = Variant(raw == QLatin1StringView("true"));
        } else {
            fail(QStringLiteral("Neznámý typ proměnné \"%1\"").arg(type));
        }
        if (!ok)
            fail(QStringLiteral("Hodnota \"%1\" proměnné \"%2\" není typu %3").arg(raw, name, type));
        vars.set(name, value);
    }

    // Page attributes come first, then the bands. A single-slot band, such as the page header, may
    // appear once; master data and group bands are collected in document order.
    std::unique_ptr<ReportPage> readPage()
    {
        auto page = std::make_unique<ReportPage>();
        Attrs a(*this);
        page->name = a.text("name");
        const QString paper = a.text("paper");
        // The named format is applied before the explicit sizes are read, and its results become
        // their defaults. So a page with both paper and paperWidth="100" is 100 wide and takes its
        // height from the named format.
        if (!paper.isEmpty() && !ReportPaperSize(paper, page->paperWidth, page->paperHeight))
            fail(QStringLiteral("Neznámý formát papíru \"%1\"").arg(paper));
        page->paperWidth = a.number("paperWidth", page->paperWidth);
        page->paperHeight = a.number("paperHeight", page->paperHeight);
        page->orientation = a.choice("orientation", kOrientations, page->orientation);
        page->marginLeft = a.number("marginLeft", page->marginLeft);
        page->marginTop = a.number("marginTop", page->marginTop);
        page->marginRight = a.number("marginRight", page->marginRight);
        page->marginBottom = a.number("marginBottom", page->marginBottom);
        page->titleBeforeHeader = a.boolean("titleBeforeHeader", page->titleBeforeHeader);
        page->columns = a.integer("columns", page->columns);
        page->columnWidth = a.number("columnWidth", page->columnWidth);
        page->columnGap = a.number("columnGap", page->columnGap);
        a.done();
        if (page->paperWidth <= 0 || page->paperHeight <= 0)
            fail(QStringLiteral("Rozměry papíru musí být kladné"));
        // Must follow the size, orientation and margins and precede the bands, since readPicture
        // uses it for pictures in them. Margins that use up the paper would leave an empty or
        // negative size; expandedTo raises each side to at least 1.
        m_printable = page->printableRect().size().expandedTo(QSizeF(1, 1));
        while (m_xml.readNextStartElement()) {
            const ReportBandType type = bandType();
            // The slot is checked before readBand runs, while the parser still stands on the
            // second element. The message then names that element and its line.
            auto single = [&](std::unique_ptr<ReportBand> &slot) {
                if (slot)
                    fail(QStringLiteral("Stránka smí mít jen jeden prvek <%1>").arg(m_xml.name()));
                slot = readBand(type);
            };
            switch (type) {
            case ReportBandType::ReportTitle: single(page->reportTitle); break;
            case ReportBandType::ReportSummary: single(page->reportSummary); break;
            case ReportBandType::PageHeader: single(page->pageHeader); break;
            case ReportBandType::PageFooter: single(page->pageFooter); break;
            case ReportBandType::ColumnHeader: single(page->columnHeader); break;
            case ReportBandType::ColumnFooter: single(page->columnFooter); break;
            case ReportBandType::MasterData:
            case ReportBandType::GroupHeader: page->bands.push_back(readBand(type)); break;
            // Detail data, headers, footers, child bands and group footers are valid band elements
            // but need a parent band, so they are refused at page level.
            default: fail(QStringLiteral("Prvek <%1> nepatří přímo na stránku").arg(m_xml.name()));
            }
        }
        return page;
    }

    // Only looks at the current element and does not move the parser. An unknown name throws, so
    // the result is always a type from the table.
    ReportBandType bandType() const
    {
        for (const auto &e : kBandElements)
            if (m_xml.name() == QLatin1StringView(e.name))
                return e.value;
        unknownElement();
    }

    // Reads one band with its objects and, by calling itself, the bands nested in it. On entry the
    // parser stands on the band's start tag, on return at its end tag. Attributes specific to a
    // band type are asked for only on that type, so done() refuses them elsewhere; writeBand
    // repeats the same conditions.
    std::unique_ptr<ReportBand> readBand(ReportBandType type)
    {
        auto band = std::make_unique<ReportBand>(type);
        Attrs a(*this);
        band->name = a.text("name");
        band->height = a.number("height", 0);
        band->visible = a.boolean("visible", true);
        band->stretch = a.boolean("stretch", false);
        band->keepTogether = a.boolean("keepTogether", false);
        band->allowSplit = a.boolean("allowSplit", false);
        band->startNewPage = a.boolean("startNewPage", false);
        if (type == ReportBandType::PageHeader || type == ReportBandType::PageFooter) {
            band->printOnFirstPage = a.boolean("printOnFirstPage", true);
            band->printOnLastPage = a.boolean("printOnLastPage", true);
        }
        if (type == ReportBandType::Header || type == ReportBandType::GroupHeader)
            band->reprintOnNewPage = a.boolean("reprintOnNewPage", false);
        if (band->isData()) {
            band->dataSet = a.text("dataSet");
            band->rowCount = a.integer("rowCount", 1);
            band->filter = a.text("filter");
            band->masterFields = a.text("masterFields");
            band->detailFields = a.text("detailFields");
            band->columns = a.integer("columns", 0);
            band->columnWidth = a.number("columnWidth", 0);
            band->columnGap = a.number("columnGap", 0);
        }
        if (type == ReportBandType::GroupHeader)
            band->condition = a.text("condition");
        a.done();
        // The upper limit is exclusive. Zero is allowed and is also what a missing height gives.
        if (band->height < 0 || band->height >= ReportMaxBandHeight)
            fail(QStringLiteral("Výška pásu \"%1\" musí být nezáporné číslo menší než 100 000").arg(band->name));
        if (band->isData() && band->rowCount > ReportMaxRowCount)
            fail(QStringLiteral("Pás \"%1\" smí mít nejvýš 1 000 000 řádků (rowCount)").arg(band->name));
        // Both lists or neither: the test compares the two empty states, so masterFields="id"
        // without detailFields fails, while leaving out both passes.
        if (band->isData() && (band->masterFields.isEmpty() != band->detailFields.isEmpty()))
            fail(QStringLiteral("Pás \"%1\" musí mít masterFields i detailFields").arg(band->name));
        if (type == ReportBandType::GroupHeader && band->condition.trimmed().isEmpty())
            fail(QStringLiteral("Skupina \"%1\" nemá podmínku").arg(band->name));

        while (m_xml.readNextStartElement()) {
            // readObjectInto returns false without having moved the parser, so the same element
            // can be looked up as a nested band next. A name that is neither an object nor a band
            // fails in bandType.
            if (readObjectInto(*band))
                continue;
            const ReportBandType nested = bandType();
            auto single = [&](std::unique_ptr<ReportBand> &slot) {
                if (slot)
                    fail(QStringLiteral("Pás smí mít jen jeden prvek <%1>").arg(m_xml.name()));
                slot = readBand(nested);
            };
            // These branches are the nesting rules. A child band fits into every band; headers,
            // footers, details and groups fit into a data band; a group footer fits only into a
            // group header. Unlike a page, a data band takes no nested masterData.
            if (nested == ReportBandType::Child) {
                single(band->child);
            } else if (band->isData() && nested == ReportBandType::Header) {
                single(band->header);
            } else if (band->isData() && nested == ReportBandType::Footer) {
                single(band->footer);
            } else if (band->isData() && (nested == ReportBandType::DetailData || nested == ReportBandType::GroupHeader)) {
                band->details.push_back(readBand(nested));
            } else if (type == ReportBandType::GroupHeader && nested == ReportBandType::GroupFooter) {
                single(band->groupFooter);
            } else if (type == ReportBandType::GroupHeader
                       && (nested == ReportBandType::GroupHeader || nested == ReportBandType::MasterData
                           || nested == ReportBandType::DetailData)) {
                // A group holds one data band or one nested group, whereas a data band may have
                // several details. Together with the check after the loop, a group that is
                // returned has exactly one entry in details.
                if (!band->details.empty())
                    fail(QStringLiteral("Skupina \"%1\" smí obsahovat jen jeden datový pás nebo skupinu").arg(band->name));
                band->details.push_back(readBand(nested));
            } else {
                fail(QStringLiteral("Prvek <%1> nepatří do pásu \"%2\"").arg(m_xml.name(), band->name));
            }
        }
        if (type == ReportBandType::GroupHeader && band->details.empty())
            fail(QStringLiteral("Skupina \"%1\" neobsahuje datový pás").arg(band->name));
        return band;
    }

    // A picture is kept whole up to what its page prints of it at most, the
    // printable area at 300 dpi; a larger one (a photo of 8 000 × 8 000
    // pixels) is kept reduced to that and prints from its bytes.
    void readPicture(ReportPicture &p, const QByteArray &data)
    {
        // An empty string from readImage means success. The limit is the printable area of the
        // page being read, so this relies on readPage having set m_printable before the bands.
        if (const QString error = p.readImage(data, m_printable); !error.isEmpty())
            fail(QStringLiteral("Obrázek \"%1\" nelze načíst: %2").arg(p.name, error));
    }

    // Only takes attributes; the caller adds those of its own object type and then calls done().
    // Calling done() in here would refuse everything specific to that type.
    void readCommon(Attrs &a, ReportObject &o)
    {
        o.name = a.text("name");
        o.left = a.number("left", 0);
        o.top = a.number("top", 0);
        o.width = a.number("width", 0);
        o.height = a.number("height", 0);
        o.visible = a.boolean("visible", true);
        o.stretch = a.choice("stretch", kStretches, ReportStretch::None);
        o.shift = a.choice("shift", kShifts, ReportShift::Always);
        o.tagStr = a.text("tagStr");
    }
    // The values already in the font serve as defaults, so the caller can preset them, as the
    // table does with its bold header. A prefix lets two fonts share one element: with "header",
    // "fontSize" becomes "headerFontSize" and "bold" becomes "headerBold".
    void readFont(Attrs &a, ReportFont &f, const char *prefix = "")
    {
        const QByteArray p(prefix);
        auto key = [&](const char *name) {
            // The getters take a plain char pointer, so the built name must outlive this lambda;
            // m_keys holds it. A growing vector moves the QByteArray objects, but their character
            // data stays in place, so pointers given out earlier still hold.
            m_keys.push_back(p.isEmpty() ? QByteArray(name) : p + QByteArray(name).left(1).toUpper() + QByteArray(name).mid(1));
            return m_keys.back().constData();
        };
        f.family = a.text(key("fontName"), f.family);
        f.size = a.number(key("fontSize"), f.size);
        f.bold = a.boolean(key("bold"), f.bold);
        f.italic = a.boolean(key("italic"), f.italic);
        f.underline = a.boolean(key("underline"), f.underline);
        f.strikeOut = a.boolean(key("strikeOut"), f.strikeOut);
        f.color = a.color(key("fontColor"), f.color);
        if (f.size <= 0)
            fail(QStringLiteral("Velikost písma musí být kladná"));
    }
    // The caller passes the attribute names because they differ by element: a line or shape uses
    // color, lineWidth and lineStyle, a frame uses frameColor, frameWidth and frameStyle.
    void readPen(Attrs &a, ReportPen &pen, const char *colorName, const char *widthName, const char *styleName)
    {
        pen.color = a.color(colorName, pen.color);
        pen.width = a.number(widthName, pen.width);
        pen.style = a.choice(styleName, kPenStyles, pen.style);
    }
    // Sides are words separated by blanks, so frame="left top" sets two of them. Words only switch
    // sides on, and with a missing or empty attribute the sides stay as the object was built.
    void readFrame(Attrs &a, ReportFrame &f)
    {
        const QStringList sides = a.text("frame").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &s : sides) {
            if (s == QLatin1StringView("all"))
                f.setAll(true);
            else if (s == QLatin1StringView("left"))
                f.left = true;
            else if (s == QLatin1StringView("top"))
                f.top = true;
            else if (s == QLatin1StringView("right"))
                f.right = true;
            else if (s == QLatin1StringView("bottom"))
                f.bottom = true;
            else
                fail(QStringLiteral("Neplatná strana rámečku \"%1\"").arg(s));
        }
        readPen(a, f.pen, "frameColor", "frameWidth", "frameStyle");
    }

    // Reads the current element if it is an object and appends it to the band. True means the
    // element was consumed up to its end tag; false means nothing was read. Objects keep their
    // document order in band.objects.
    bool readObjectInto(ReportBand &band)
    {
        const auto n = m_xml.name();
        if (n == QLatin1StringView("memo")) {
            auto m = std::make_unique<ReportMemo>();
            Attrs a(*this);
            readCommon(a, *m);
            readFont(a, m->font);
            readFrame(a, m->frame);
            m->fill = a.color("fill", QColor());
            m->hAlign = a.choice("hAlign", kHAligns, m->hAlign);
            m->vAlign = a.choice("vAlign", kVAligns, m->vAlign);
            m->wordWrap = a.boolean("wordWrap", m->wordWrap);
            m->autoWidth = a.boolean("autoWidth", m->autoWidth);
            m->allowExpressions = a.boolean("expressions", m->allowExpressions);
            m->hideZeros = a.boolean("hideZeros", m->hideZeros);
            m->displayFormat.kind = a.choice("formatKind", kFormatKinds, m->displayFormat.kind);
            m->displayFormat.format = a.text("format");
            m->paddingX = a.number("paddingX", m->paddingX);
            m->paddingY = a.number("paddingY", m->paddingY);
            m->lineSpacing = a.number("lineSpacing", m->lineSpacing);
            m->dataSet = a.text("dataSet");
            m->dataField = a.text("dataField");
            a.done();
            m->text = m_xml.readElementText();
            band.objects.push_back(std::move(m));
        } else if (n == QLatin1StringView("line")) {
            auto l = std::make_unique<ReportLine>();
            Attrs a(*this);
            readCommon(a, *l);
            readPen(a, l->pen, "color", "lineWidth", "lineStyle");
            a.done();
            // Moves on to the end tag, which the caller's loop relies on. Content inside a line,
            // and likewise a rect or a table, is passed over without an error.
            m_xml.skipCurrentElement();
            band.objects.push_back(std::move(l));
        } else if (n == QLatin1StringView("rect")) {
            auto s = std::make_unique<ReportShape>();
            Attrs a(*this);
            readCommon(a, *s);
            s->shape = a.choice("shape", kShapes, s->shape);
            readPen(a, s->pen, "color", "lineWidth", "lineStyle");
            s->fill = a.color("fill", QColor());
            s->cornerRadius = a.number("cornerRadius", s->cornerRadius);
            a.done();
            m_xml.skipCurrentElement();
            band.objects.push_back(std::move(s));
        } else if (n == QLatin1StringView("picture")) {
            auto p = std::make_unique<ReportPicture>();
            Attrs a(*this);
            readCommon(a, *p);
            p->stretched = a.boolean("stretched", p->stretched);
            p->keepAspect = a.boolean("keepAspect", p->keepAspect);
            p->center = a.boolean("center", p->center);
            p->autoSize = a.boolean("autoSize", p->autoSize);
            readFrame(a, p->frame);
            p->dataSet = a.text("dataSet");
            p->dataField = a.text("dataField");
            a.done();
            // The default fromBase64 skips characters outside its alphabet, so line breaks and
            // indentation in the data do no harm. Empty data is valid: the picture then stays
            // without an image.
            const QByteArray data = QByteArray::fromBase64(m_xml.readElementText().toLatin1());
            if (!data.isEmpty())
                readPicture(*p, data);
            band.objects.push_back(std::move(p));
        } else if (n == QLatin1StringView("richText")) {
            auto r = std::make_unique<ReportRichText>();
            Attrs a(*this);
            readCommon(a, *r);
            readFrame(a, r->frame);
            r->fill = a.color("fill", QColor());
            r->allowExpressions = a.boolean("expressions", r->allowExpressions);
            r->dataSet = a.text("dataSet");
            r->dataField = a.text("dataField");
            a.done();
            r->rtf = m_xml.readElementText();
            band.objects.push_back(std::move(r));
        } else if (n == QLatin1StringView("table")) {
            auto t = std::make_unique<ReportTable>();
            t->cellStyle.frame.setAll(true);
            t->headerStyle.frame.setAll(true);
            // Set before the header font is read, because readFont uses the present value as its
            // default. Without headerBold the header is bold; headerBold="false" turns that off.
            t->headerStyle.font.bold = true;
            Attrs a(*this);
            readCommon(a, *t);
            readFont(a, t->cellStyle.font);
            readFont(a, t->headerStyle.font, "header");
            // In a table, frame is a plain true or false, not the list of sides that readFrame
            // understands. The header takes over the cells' frame, and after the pen is read also
            // its pen, so the file has no separate attributes for it.
            t->cellStyle.frame.setAll(a.boolean("frame", true));
            t->headerStyle.frame = t->cellStyle.frame;
            readPen(a, t->cellStyle.frame.pen, "frameColor", "frameWidth", "frameStyle");
            t->headerStyle.frame.pen = t->cellStyle.frame.pen;
            t->cellStyle.fill = a.color("fill", QColor());
            t->headerStyle.fill = a.color("headerFill", QColor());
            t->cellStyle.hAlign = a.choice("hAlign", kHAligns, t->cellStyle.hAlign);
            t->headerStyle.hAlign = a.choice("headerHAlign", kHAligns, ReportHAlign::Center);
            t->showHeader = a.boolean("showHeader", t->showHeader);
            t->columnWidth = a.number("columnWidth", t->columnWidth);
            t->rowHeight = a.number("rowHeight", t->rowHeight);
            t->headerHeight = a.number("headerHeight", t->headerHeight);
            t->paddingX = a.number("paddingX", t->paddingX);
            t->paddingY = a.number("paddingY", t->paddingY);
            t->lineSpacing = a.number("lineSpacing", t->lineSpacing);
            t->wordWrap = a.boolean("wordWrap", t->wordWrap);
            t->fitWidth = a.boolean("fitWidth", t->fitWidth);
            a.done();
            m_xml.skipCurrentElement();
            band.objects.push_back(std::move(t));
        } else {
            return false;
        }
        return true;
    }

    QByteArray m_source;
    QXmlStreamReader m_xml;
    // Set by readPage before its bands are read, and replaced with each new page.
    QSizeF m_printable; // of the page being read
    std::vector<QByteArray> m_keys; // attribute names built from a prefix
};

// ------------------------------------------------------------------ writer

class Writer {
public:
    // Writes straight into the caller's array, which must outlive the Writer. The buffer has to be
    // open before the XML writer emits anything. Nested elements are indented by one space per
    // level.
    explicit Writer(QByteArray *out) : m_buffer(out)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_xml.setDevice(&m_buffer);
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
    }

    // Produces the whole document in one call. Attributes must follow directly on their start
    // element, so each method below writes them before it writes text or child elements.
    void write(const ReportTemplate &tpl)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        text("name", tpl.name);
        if (!tpl.variables.isEmpty())
            writeVariables(tpl.variables);
        for (const auto &page : tpl.pages)
            writePage(*page);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // An attribute equal to the default is left out. For most text attributes the default is
    // empty, so empty names, filters and data sets do not appear in the file.
    void text(const char *name, const QString &value, const QString &def = {})
    {
        if (value != def)
            m_xml.writeAttribute(QLatin1StringView(name), value);
    }
    void number(const char *name, double value, double def)
    {
        // Twelve significant digits hide rounding noise: 0.1 + 0.2 is written as 0.3. Counts also
        // pass through here as doubles; an int has at most ten digits, so it never turns into
        // exponent form and Attrs::integer can read it back.
        if (value != def)
            m_xml.writeAttribute(QLatin1StringView(name), QString::number(value, 'g', 12));
    }
    void boolean(const char *name, bool value, bool def)
    {
        if (value != def)
            m_xml.writeAttribute(QLatin1StringView(name), value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void color(const char *name, const QColor &value, const QColor &def)
    {
        if (value == def)
            return;
        // An invalid colour that differs from the default is written as "none"; leaving it out
        // would bring the default colour back on reading.
        if (!value.isValid())
            m_xml.writeAttribute(QLatin1StringView(name), QStringLiteral("none"));
        else
            m_xml.writeAttribute(QLatin1StringView(name),
                                 value.alpha() == 255 ? value.name(QColor::HexRgb) : value.name(QColor::HexArgb));
    }
    template <class E, size_t N>
    void choice(const char *name, const EnumName<E> (&table)[N], E value, E def)
    {
        if (value != def)
            m_xml.writeAttribute(QLatin1StringView(name), QLatin1StringView(enumName(table, value)));
    }

    // Rebuilds the nesting from the flat list, where a category entry stands before its variables.
    // The entries A (category), x, B (category), y give x inside A and y inside B. A category
    // stays open until the next one or the end of the list.
    void writeVariables(const ReportVariables &vars)
    {
        m_xml.writeStartElement(QStringLiteral("variables"));
        bool inCategory = false;
        for (const auto &e : vars.entries()) {
            if (e.isCategory()) {
                if (inCategory)
                    m_xml.writeEndElement();
                m_xml.writeStartElement(QStringLiteral("category"));
                // The stored name of a category entry carries one extra leading character, which
                // is dropped here. The reader passes the bare name to addCategory.
                m_xml.writeAttribute(QStringLiteral("name"), e.name.mid(1));
                inCategory = true;
                continue;
            }
            m_xml.writeStartElement(QStringLiteral("variable"));
            m_xml.writeAttribute(QStringLiteral("name"), e.name);
            const Variant &v = e.value;
            QString type = QStringLiteral("text"), value = v.toString();
            // Money, dates and booleans are tested before the broader isOrdinal and isFloat, so
            // neither of those can claim them. A value that matches no test is written as text by
            // toString.
            if (v.type() == varCurrency) {
                type = QStringLiteral("money");
                value = v.toCurrency().toDecimalText();
            } else if (v.type() == varDate) {
                type = QStringLiteral("date");
                value = DateTimeToQDateTime(v.toDateTime()).toString(Qt::ISODate);
            } else if (v.type() == varBoolean) {
                type = QStringLiteral("boolean");
                value = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            } else if (v.isOrdinal()) {
                type = QStringLiteral("integer");
            } else if (v.isFloat()) {
                type = QStringLiteral("number");
                // Seventeen significant digits are enough to restore a double exactly, unlike the
                // twelve used for attributes.
                value = QString::number(v.toDouble(), 'g', 17);
            }
            // The type is left out for text because readVariable assumes text when the attribute
            // is missing.
            if (type != QLatin1StringView("text"))
                m_xml.writeAttribute(QStringLiteral("type"), type);
            m_xml.writeCharacters(value);
            m_xml.writeEndElement();
        }
        if (inCategory)
            m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    void writePage(const ReportPage &p)
    {
        // A fresh page supplies the defaults, as it does in readPage. Changing a default in
        // ReportPage therefore changes what existing files without that attribute mean.
        const ReportPage d;
        m_xml.writeStartElement(QStringLiteral("page"));
        text("name", p.name);
        number("paperWidth", p.paperWidth, d.paperWidth);
        number("paperHeight", p.paperHeight, d.paperHeight);
        choice("orientation", kOrientations, p.orientation, d.orientation);
        number("marginLeft", p.marginLeft, d.marginLeft);
        number("marginTop", p.marginTop, d.marginTop);
        number("marginRight", p.marginRight, d.marginRight);
        number("marginBottom", p.marginBottom, d.marginBottom);
        boolean("titleBeforeHeader", p.titleBeforeHeader, d.titleBeforeHeader);
        number("columns", p.columns, d.columns);
        number("columnWidth", p.columnWidth, d.columnWidth);
        number("columnGap", p.columnGap, d.columnGap);
        // Written in page order: title and headers, then the data bands, then summary and footers.
        // The reader does not need this order for the single slots, but the order within p.bands
        // carries meaning and is kept.
        for (const ReportBand *b : {p.reportTitle.get(), p.pageHeader.get(), p.columnHeader.get()})
            if (b)
                writeBand(*b);
        for (const auto &b : p.bands)
            writeBand(*b);
        for (const ReportBand *b : {p.reportSummary.get(), p.columnFooter.get(), p.pageFooter.get()})
            if (b)
                writeBand(*b);
        m_xml.writeEndElement();
    }

    // Writes the band's attributes, then its objects and nested bands, calling itself for the
    // latter. The type conditions must match those in readBand, because an attribute written for a
    // type that does not ask for it makes the file unreadable.
    void writeBand(const ReportBand &b)
    {
        const ReportBand d(b.type);
        m_xml.writeStartElement(QLatin1StringView(enumName(kBandElements, b.type)));
        text("name", b.name);
        // With -1 as the default, the height is written even when it is 0, since valid heights are
        // not negative.
        number("height", b.height, -1);
        boolean("visible", b.visible, true);
        boolean("stretch", b.stretch, false);
        boolean("keepTogether", b.keepTogether, false);
        boolean("allowSplit", b.allowSplit, false);
        boolean("startNewPage", b.startNewPage, false);
        if (b.type == ReportBandType::PageHeader || b.type == ReportBandType::PageFooter) {
            boolean("printOnFirstPage", b.printOnFirstPage, true);
            boolean("printOnLastPage", b.printOnLastPage, true);
        }
        if (b.type == ReportBandType::Header || b.type == ReportBandType::GroupHeader)
            boolean("reprintOnNewPage", b.reprintOnNewPage, false);
        if (b.isData()) {
            text("dataSet", b.dataSet);
            number("rowCount", b.rowCount, 1);
            text("filter", b.filter);
            text("masterFields", b.masterFields);
            text("detailFields", b.detailFields);
            number("columns", b.columns, 0);
            number("columnWidth", b.columnWidth, 0);
            number("columnGap", b.columnGap, 0);
        }
        if (b.type == ReportBandType::GroupHeader)
            text("condition", b.condition);
        if (b.header)
            writeBand(*b.header);
        for (const auto &o : b.objects)
            writeObject(*o);
        if (b.child)
            writeBand(*b.child);
        for (const auto &dt : b.details)
            writeBand(*dt);
        if (b.groupFooter)
            writeBand(*b.groupFooter);
        if (b.footer)
            writeBand(*b.footer);
        m_xml.writeEndElement();
    }

    void writeCommon(const ReportObject &o)
    {
        text("name", o.name);
        number("left", o.left, 0);
        number("top", o.top, 0);
        number("width", o.width, 0);
        number("height", o.height, 0);
        boolean("visible", o.visible, true);
        choice("stretch", kStretches, o.stretch, ReportStretch::None);
        choice("shift", kShifts, o.shift, ReportShift::Always);
        text("tagStr", o.tagStr);
    }
    // The second font is the set of defaults to compare with, and it must equal what the reader
    // starts from. The prefix builds attribute names exactly as readFont does.
    void writeFont(const ReportFont &f, const ReportFont &d, const QByteArray &prefix = {})
    {
        auto key = [&](const char *name) {
            m_keys.push_back(prefix.isEmpty() ? QByteArray(name)
                                              : prefix + QByteArray(name).left(1).toUpper() + QByteArray(name).mid(1));
            return m_keys.back().constData();
        };
        text(key("fontName"), f.family, d.family);
        number(key("fontSize"), f.size, d.size);
        boolean(key("bold"), f.bold, d.bold);
        boolean(key("italic"), f.italic, d.italic);
        boolean(key("underline"), f.underline, d.underline);
        boolean(key("strikeOut"), f.strikeOut, d.strikeOut);
        color(key("fontColor"), f.color, d.color);
    }
    void writePen(const ReportPen &p, const char *colorName, const char *widthName, const char *styleName)
    {
        const ReportPen d;
        color(colorName, p.color, d.color);
        number(widthName, p.width, d.width);
        choice(styleName, kPenStyles, p.style, d.style);
    }
    void writeFrame(const ReportFrame &f)
    {
        QStringList sides;
        // Four sides shorten to "all". With left and top only, the list becomes "left top"; with
        // no side it is empty and text() leaves the attribute out.
        if (f.left && f.top && f.right && f.bottom)
            sides << QStringLiteral("all");
        else {
            if (f.left)
                sides << QStringLiteral("left");
            if (f.top)
                sides << QStringLiteral("top");
            if (f.right)
                sides << QStringLiteral("right");
            if (f.bottom)
                sides << QStringLiteral("bottom");
        }
        text("frame", sides.join(QLatin1Char(' ')));
        writePen(f.pen, "frameColor", "frameWidth", "frameStyle");
    }

    void writeObject(const ReportObject &o)
    {
        // The kind decides the static_cast, so kind() must tell the true class of the object.
        // Default-built objects named d give the values to compare with, as the reader starts from
        // such objects too.
        switch (o.kind()) {
        case ReportComponentKind::Memo: {
            const auto &m = static_cast<const ReportMemo &>(o);
            const ReportMemo d;
            m_xml.writeStartElement(QStringLiteral("memo"));
            writeCommon(m);
            writeFont(m.font, d.font);
            writeFrame(m.frame);
            color("fill", m.fill, d.fill);
            choice("hAlign", kHAligns, m.hAlign, d.hAlign);
            choice("vAlign", kVAligns, m.vAlign, d.vAlign);
            boolean("wordWrap", m.wordWrap, d.wordWrap);
            boolean("autoWidth", m.autoWidth, d.autoWidth);
            boolean("expressions", m.allowExpressions, d.allowExpressions);
            boolean("hideZeros", m.hideZeros, d.hideZeros);
            choice("formatKind", kFormatKinds, m.displayFormat.kind, d.displayFormat.kind);
            text("format", m.displayFormat.format);
            number("paddingX", m.paddingX, d.paddingX);
            number("paddingY", m.paddingY, d.paddingY);
            number("lineSpacing", m.lineSpacing, d.lineSpacing);
            text("dataSet", m.dataSet);
            text("dataField", m.dataField);
            m_xml.writeCharacters(m.text);
            m_xml.writeEndElement();
            break;
        }
        case ReportComponentKind::Line: {
            const auto &l = static_cast<const ReportLine &>(o);
            m_xml.writeStartElement(QStringLiteral("line"));
            writeCommon(l);
            writePen(l.pen, "color", "lineWidth", "lineStyle");
            m_xml.writeEndElement();
            break;
        }
        case ReportComponentKind::Shape: {
            const auto &s = static_cast<const ReportShape &>(o);
            const ReportShape d;
            m_xml.writeStartElement(QStringLiteral("rect"));
            writeCommon(s);
            choice("shape", kShapes, s.shape, d.shape);
            writePen(s.pen, "color", "lineWidth", "lineStyle");
            color("fill", s.fill, d.fill);
            number("cornerRadius", s.cornerRadius, d.cornerRadius);
            m_xml.writeEndElement();
            break;
        }
        case ReportComponentKind::Picture: {
            const auto &p = static_cast<const ReportPicture &>(o);
            const ReportPicture d;
            m_xml.writeStartElement(QStringLiteral("picture"));
            writeCommon(p);
            boolean("stretched", p.stretched, d.stretched);
            boolean("keepAspect", p.keepAspect, d.keepAspect);
            boolean("center", p.center, d.center);
            boolean("autoSize", p.autoSize, d.autoSize);
            writeFrame(p.frame);
            text("dataSet", p.dataSet);
            text("dataField", p.dataField);
            // Bytes held by the picture go out unchanged, so saving again does not re-encode them.
            // Only a picture that has an image but no bytes is encoded, as PNG. With neither, the
            // element stays empty, which the reader accepts.
            if (const QByteArray data = p.imageData(); !data.isEmpty()) {
                m_xml.writeCharacters(QString::fromLatin1(data.toBase64()));
            } else if (!p.image.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                p.image.save(&buffer, "PNG");
                m_xml.writeCharacters(QString::fromLatin1(png.toBase64()));
            }
            m_xml.writeEndElement();
            break;
        }
        case ReportComponentKind::RichText: {
            const auto &r = static_cast<const ReportRichText &>(o);
            m_xml.writeStartElement(QStringLiteral("richText"));
            writeCommon(r);
            writeFrame(r.frame);
            color("fill", r.fill, QColor());
            boolean("expressions", r.allowExpressions, true);
            text("dataSet", r.dataSet);
            text("dataField", r.dataField);
            m_xml.writeCharacters(r.rtf);
            m_xml.writeEndElement();
            break;
        }
        case ReportComponentKind::Table: {
            const auto &t = static_cast<const ReportTable &>(o);
            const ReportTable d;
            ReportFont headerDefault;
            // Mirrors the bold preset in the reader: a bold header needs no attribute, and one
            // that is not bold is written as headerBold="false".
            headerDefault.bold = true;
            m_xml.writeStartElement(QStringLiteral("table"));
            writeCommon(t);
            writeFont(t.cellStyle.font, ReportFont());
            writeFont(t.headerStyle.font, headerDefault, "header");
            // The table format has just one on/off flag for the frame, so a single set side is
            // enough to count as framed, and reading then sets all four sides. The header's own
            // frame and pen are not written, since the reader copies them from the cells.
            boolean("frame", t.cellStyle.frame.any(), true);
            writePen(t.cellStyle.frame.pen, "frameColor", "frameWidth", "frameStyle");
            color("fill", t.cellStyle.fill, QColor());
            color("headerFill", t.headerStyle.fill, QColor());
            choice("hAlign", kHAligns, t.cellStyle.hAlign, ReportHAlign::Left);
            choice("headerHAlign", kHAligns, t.headerStyle.hAlign, ReportHAlign::Center);
            boolean("showHeader", t.showHeader, d.showHeader);
            number("columnWidth", t.columnWidth, d.columnWidth);
            number("rowHeight", t.rowHeight, d.rowHeight);
            number("headerHeight", t.headerHeight, d.headerHeight);
            number("paddingX", t.paddingX, d.paddingX);
            number("paddingY", t.paddingY, d.paddingY);
            number("lineSpacing", t.lineSpacing, d.lineSpacing);
            boolean("wordWrap", t.wordWrap, d.wordWrap);
            boolean("fitWidth", t.fitWidth, d.fitWidth);
            m_xml.writeEndElement();
            break;
        }
        default: break;
        }
    }

    // Declared before m_xml, so it is destroyed after it and the XML writer never outlives its
    // device.
    QBuffer m_buffer;
    QXmlStreamWriter m_xml;
    std::vector<QByteArray> m_keys;
};

} // namespace

// The entry point for text already in memory; fromFile ends here too. Throws EReportError both for
// broken XML and for a template that does not follow the format.
ReportTemplate ReportTemplate::fromXml(const QByteArray &xml)
{
    Reader reader(xml);
    return reader.read();
}

ReportTemplate ReportTemplate::fromFile(const QString &path)
{
    QFile file(path);
    // Only this error names the file. Faults found later in the content give a line but no path,
    // so a caller handling several files has to add the path itself.
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Šablonu sestavy \"%1\" nelze otevřít: %2").arg(path, file.errorString()));
    return fromXml(file.readAll());
}

// The result starts with an XML declaration and can be given back to fromXml. Values equal to
// their defaults do not appear in it.
QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    {
        // The inner scope ends the Writer and its buffer before out is returned, so nothing still
        // points at the array by then.
        Writer writer(&out);
        writer.write(*this);
    }
    return out;
}
