/*
 * Gives report templates their behaviour: deep copying, page geometry, turning values into text,
 * the store of a table's cells, lookup by name, and the checks that refuse what a page cannot
 * print. A template owns its pages, pages own bands, and bands own objects and further bands, so
 * copying and visiting both run recursively down that tree. Finding a component and checking that
 * names are unique share one walk over it. checkSupported goes from paper and margins to columns,
 * then to the bands with their objects, and last to how the objects fit the page, so later steps
 * rely on what earlier ones let pass. The first refusal throws EReportError with a Czech message;
 * the checks change nothing in the template.
 */
#include "ReportTemplate.h"

#include "DateTime.h"
#include "FloatFormat.h"
#include "Format.h"
#include "ReportError.h"
#include "ReportExpression.h"
#include "ReportPictureDecode.h"
#include "ReportUnits.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

QFont ReportFont::toQFont() const
{
    QFont f(family);
    // Qt refuses a point size of 0 or less, so such a font falls back to 10 points here.
    f.setPointSizeF(size > 0 ? size : 10);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    // Without hinting, glyph widths scale evenly, so text measured at one resolution keeps its
    // line breaks at another.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

QString ReportDisplayFormat::apply(const Variant &value) const
{
    // Comes before the switch so that a clear value prints as nothing in every kind, rather than
    // as 0, a date or the false text.
    if (value.isClear())
        return QString();
    switch (kind) {
    case ReportFormatKind::Text:
        return ReportValueToText(value);
    case ReportFormatKind::Numeric:
        // Text in a numeric or date format passes through as it stands, with no attempt to convert
        // it.
        if (value.isString())
            return value.toString();
        // A "%" anywhere in the mask chooses Format; a mask without one, such as "#,##0.00", goes
        // to FormatFloat or FormatCurr.
        if (format.contains(QLatin1Char('%'))) {
            // Tested ahead of the other numbers so that a currency value reaches the formatter as
            // currency and does not pass through a double.
            if (value.type() == varCurrency)
                return Format(format, {value.toCurrency()});
            // Format takes an argument of the type its specifier expects. An integer 5 under "%d"
            // goes in as an integer, while under "%2.2n" the "n" makes this test fail and it goes
            // in as the double 5.0.
            if (value.isOrdinal() && !format.contains(QLatin1Char('f')) && !format.contains(QLatin1Char('n'))
                && !format.contains(QLatin1Char('m')) && !format.contains(QLatin1Char('e'))
                && !format.contains(QLatin1Char('g')))
                return Format(format, {static_cast<long long>(value.toInt64())});
            return Format(format, {value.toDouble()});
        }
        if (value.type() == varCurrency)
            return FormatCurr(format, value.toCurrency());
        return FormatFloat(format, value.toDouble());
    case ReportFormatKind::DateTime:
        if (value.isString())
            return value.toString();
        return FormatDateTime(format, value.toDateTime());
    case ReportFormatKind::Boolean: {
        // Only the first comma separates, so "Ne,Ano" gives "Ne" for false and "Ano" for true, and
        // the true text may hold further commas. Without a comma the mask is ignored and False or
        // True prints.
        const qsizetype comma = format.indexOf(QLatin1Char(','));
        const QString falseText = comma < 0 ? QStringLiteral("False") : format.left(comma);
        const QString trueText = comma < 0 ? QStringLiteral("True") : format.mid(comma + 1);
        return value.toBool() ? trueText : falseText;
    }
    }
    return ReportValueToText(value);
}

// Columns and rows go together because cells are stored by column position: rows kept without
// their columns would turn up under other captions. Styles and events stay.
void ReportTable::clear()
{
    m_columns.clear();
    m_rows.clear();
}

// Matches the caption exactly, case included, and returns -1 when no column has it.
int ReportTable::columnOf(const QString &key) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == key)
            return static_cast<int>(i);
    return -1;
}

// Stores a value, creating its column and row on first use; a second value for the same cell
// replaces the first. With columns A and B, a value for row 3 under "C" adds column 2 and makes
// row 3 three cells long, those under A and B staying empty unless set before.
void ReportTable::addValue(int row, const QString &column, const Variant &value)
{
    int c = columnOf(column);
    if (c < 0) {
        m_columns.push_back(column);
        c = static_cast<int>(m_columns.size()) - 1;
    }
    std::vector<Variant> &cells = m_rows[row];
    // A row is only as long as its last filled column needs, so rows differ in length and must be
    // read through value(), which checks the range.
    if (cells.size() <= static_cast<size_t>(c))
        cells.resize(static_cast<size_t>(c) + 1);
    cells[static_cast<size_t>(c)] = value;
}

std::vector<int> ReportTable::rowNumbers() const
{
    std::vector<int> rows;
    rows.reserve(m_rows.size());
    // The map is ordered by row number, which gives the ascending order without a sort.
    for (const auto &r : m_rows)
        rows.push_back(r.first);
    return rows;
}

Variant ReportTable::value(int row, int column) const
{
    const auto it = m_rows.find(row);
    if (it == m_rows.end() || column < 0 || static_cast<size_t>(column) >= it->second.size())
        return Variant();
    return it->second[static_cast<size_t>(column)];
}

namespace {
// Copies an owned band with everything nested in it, through ReportBand's copy constructor; a null
// band stays null.
template <class T>
std::unique_ptr<T> cloneBand(const std::unique_ptr<T> &band)
{
    return band ? std::make_unique<T>(*band) : nullptr;
}
} // namespace

// A deep copy, so that changing the copy leaves the source alone. The settings come over as a
// whole with their base class, but each owned band or list is named here: a new one added to the
// class must be added here too, or copies will lack it.
ReportBand::ReportBand(const ReportBand &o)
    : ReportComponent(o), ReportBandSettings(o), type(o.type), child(cloneBand(o.child)), header(cloneBand(o.header)),
      footer(cloneBand(o.footer)), groupFooter(cloneBand(o.groupFooter))
{
    objects.reserve(o.objects.size());
    // clone() is virtual, so a memo stays a memo; copying through the base type could not keep the
    // derived members.
    for (const auto &obj : o.objects)
        objects.push_back(obj->clone());
    details.reserve(o.details.size());
    for (const auto &d : o.details)
        details.push_back(std::make_unique<ReportBand>(*d));
}

// Deep copy in the manner of ReportBand's: settings as a whole, each owned band by name, so a new
// band member has to be added here as well.
ReportPage::ReportPage(const ReportPage &o)
    : ReportComponent(o), ReportPageSettings(o), reportTitle(cloneBand(o.reportTitle)),
      reportSummary(cloneBand(o.reportSummary)), pageHeader(cloneBand(o.pageHeader)),
      pageFooter(cloneBand(o.pageFooter)), columnHeader(cloneBand(o.columnHeader)),
      columnFooter(cloneBand(o.columnFooter))
{
    bands.reserve(o.bands.size());
    for (const auto &b : o.bands)
        bands.push_back(std::make_unique<ReportBand>(*b));
}

double ReportPage::pageWidth() const
{
    // Paper sizes are held as in portrait, so landscape swaps the sides: A4 (210 × 297 mm) is then
    // 297 mm wide.
    return MmToReportUnits(orientation == ReportOrientation::Portrait ? paperWidth : paperHeight);
}

double ReportPage::pageHeight() const
{
    return MmToReportUnits(orientation == ReportOrientation::Portrait ? paperHeight : paperWidth);
}

// The page less its margins, in report units with the paper's corner as origin. A4 portrait with
// margins of 10 mm gives 190 × 277 mm. Margins wider than the paper give a size of 0 or less,
// which checkSupported refuses.
QRectF ReportPage::printableRect() const
{
    const double l = MmToReportUnits(marginLeft), t = MmToReportUnits(marginTop);
    return QRectF(l, t, pageWidth() - l - MmToReportUnits(marginRight), pageHeight() - t - MmToReportUnits(marginBottom));
}

double ReportPage::effectiveColumnWidth() const
{
    // Fewer than one column counts as one, so the division below cannot be by zero.
    const int n = std::max(columns, 1);
    if (columnWidth > 0)
        return columnWidth;
    // The gaps come off first and the rest is shared out: a printable width of 700 with 3 columns
    // and gaps of 10 gives (700 - 20) / 3, about 226.67 each.
    return (printableRect().width() - columnGap * (n - 1)) / n;
}

// Ignores case in the name. For an unknown name it returns false and leaves width and height as
// they were.
bool ReportPaperSize(const QString &name, double &width, double &height)
{
    static const struct {
        const char *name;
        double w, h;
    } sizes[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
    for (const auto &s : sizes)
        if (name.compare(QLatin1StringView(s.name), Qt::CaseInsensitive) == 0) {
            width = s.w;
            height = s.h;
            return true;
        }
    return false;
}

ReportTemplate::ReportTemplate(const ReportTemplate &o) : name(o.name), variables(o.variables)
{
    pages.reserve(o.pages.size());
    for (const auto &p : o.pages)
        pages.push_back(std::make_unique<ReportPage>(*p));
}

ReportTemplate &ReportTemplate::operator=(const ReportTemplate &o)
{
    if (this != &o) {
        // The copy is complete before anything here is replaced, so an exception while copying
        // leaves this template as it was. std::move picks the move assignment; without it this
        // operator would call itself without end. Pointers obtained earlier from find() no longer
        // hold afterwards, since the old pages are destroyed.
        ReportTemplate copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Goes depth first: the band, its objects, header and child, then the details, then group footer
// and footer. The visitor may change components but must not add or remove objects or detail bands
// of the band being walked, as that would invalidate the loops' iterators.
void ForEachInBand(ReportBand &band, const std::function<void(ReportComponent &)> &visit)
{
    visit(band);
    for (auto &obj : band.objects)
        visit(*obj);
    for (ReportBand *nested : {band.header.get(), band.child.get()})
        if (nested)
            ForEachInBand(*nested, visit);
    for (auto &d : band.details)
        ForEachInBand(*d, visit);
    for (ReportBand *nested : {band.groupFooter.get(), band.footer.get()})
        if (nested)
            ForEachInBand(*nested, visit);
}

// Visits each page before its bands. The method is const, yet visitors get components they can
// change, because the constness of a unique_ptr does not extend to what it owns.
void ReportTemplate::forEachComponent(const std::function<void(ReportComponent &)> &visit) const
{
    for (const auto &page : pages) {
        visit(*page);
        for (ReportBand *b : {page->reportTitle.get(), page->pageHeader.get(), page->columnHeader.get()})
            if (b)
                ForEachInBand(*b, visit);
        for (auto &b : page->bands)
            ForEachInBand(*b, visit);
        for (ReportBand *b : {page->reportSummary.get(), page->columnFooter.get(), page->pageFooter.get()})
            if (b)
                ForEachInBand(*b, visit);
    }
}

ReportComponent *ReportTemplate::find(const QString &wanted) const
{
    ReportComponent *found = nullptr;
    forEachComponent([&](ReportComponent &c) {
        // The walk cannot be stopped early, so the test of found keeps the first match where names
        // repeat. Pages are candidates too, not just bands and objects.
        if (!found && c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = &c;
    });
    return found;
}

// Works on the absolute value and adds the sign last: -1234567.5 becomes "1234567.50",
// "1234567.5", "1234567,5", "1 234 567,5" and then "-1 234 567,5".
QString ReportLimitText(double v)
{
    // Infinities, NaN and numbers from 1e12 up are shown in short scientific form, as their digits
    // would only swell the message.
    if (!std::isfinite(v) || std::abs(v) >= 1e12)
        return QString::number(v, 'g', 3);
    QString s = QString::number(std::round(std::abs(v) * 100) / 100, 'f', 2);
    // There are always two decimals at this point, so the trimming stops at the point at the
    // latest: "100.00" becomes "100." and not "1".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype point = s.indexOf(QLatin1Char(','));
    // Runs from the right, so a space put in does not shift the places still to come.
    for (qsizetype i = (point < 0 ? s.size() : point) - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char(' '));
    // Added after the grouping, or "-100" would be split as "- 100". What rounds to zero, such as
    // -0.001, gets no minus.
    return v < 0 && s != QLatin1String("0") ? QLatin1Char('-') + s : s;
}

namespace {

// An attribute of a named component within [low, high].
void requireRange(const QString &owner, const char *attribute, double value, double low, double high, const char *why)
{
    // Both ends of the range are allowed. NaN and infinity are refused whatever the bounds.
    if (std::isfinite(value) && value >= low && value <= high)
        return;
    // All arguments go in by one arg() call, so a "%1" inside an object's name is not taken for a
    // placeholder.
    throw EReportError(QStringLiteral("Objekt \"%1\": %2=\"%3\" je mimo povolený rozsah %4 až %5 (%6)")
                           .arg(owner, QLatin1StringView(attribute), QString::number(value, 'g', 6), ReportLimitText(low),
                                ReportLimitText(high), QString::fromUtf8(why)));
}

// A width that must be more than 0: what is 0 wide prints nothing of itself.
void requireWidth(const QString &owner, const char *attribute, double value, const char *why)
{
    if (value > 0)
        return;
    throw EReportError(QStringLiteral("Objekt \"%1\": %2=\"%3\" musí být větší než 0 (%4)")
                           .arg(owner, QLatin1StringView(attribute), QString::number(value, 'g', 6), QString::fromUtf8(why)));
}

void requireFont(const QString &owner, const ReportFont &font, const char *attribute = "fontSize")
{
    requireRange(owner, attribute, font.size, ReportMinFontSize, ReportMaxFontSize, "velikost písma v bodech");
}

// Counts the band's own objects only; nested bands are counted when their own turn comes.
int tablesIn(const ReportBand &band)
{
    return static_cast<int>(std::count_if(band.objects.begin(), band.objects.end(), [](const auto &o) {
        return o->kind() == ReportComponentKind::Table;
    }));
}

} // namespace

// An object's place and sizes on the page's paper, its fonts and the lengths
// it draws with. A band's objects stand relative to the printable area's
// left edge (a column's or label's, which lie within it).
void ReportCheckObjectLimits(const ReportObject &o, const ReportPage &page)
{
    // Rounding of a converted or hand-written template is no fault.
    const double slack = ReportUnitsPerMm;
    const double paperWidth = page.pageWidth(), paperSide = std::max(paperWidth, page.pageHeight());
    const double marginLeft = page.printableRect().left();
    // The paper's edges as seen from the printable area's left edge, widened by 1 mm. A4 portrait
    // with a left margin of 10 mm runs from -11 mm to 201 mm.
    const double xLow = -marginLeft - slack, xHigh = paperWidth - marginLeft + slack;
    const QString &n = o.name;
    requireRange(n, "left", o.left, xLow, xHigh, "objekt musí začínat na papíře");
    requireRange(n, "top", o.top, -slack, ReportMaxBandHeight, "objekt nesmí začínat nad svým pásem");
    if (o.kind() == ReportComponentKind::Line) {
        // A line's width may be negative, as it may run leftwards, but its far end must stay on
        // the paper. On A4 with a 10 mm left margin a line from left 0 may go to -11 mm, the
        // nearer of the two bounds.
        const double low = std::max(xLow - o.left, -paperWidth - slack);
        requireRange(n, "width", o.width, low, paperWidth + slack, "čára musí začínat na papíře");
        requireRange(n, "width", o.width, low, xHigh - o.left, "čára musí ležet na papíře");
        // A negative height runs upwards, and the bound depends on top so that the end stays in
        // the band, give or take the slack.
        requireRange(n, "height", o.height, -slack - o.top, ReportMaxBandHeight - o.top,
                     "čára nesmí sahat nad svůj pás");
    } else {
        // The size alone is tested first and then the size from where the object stands, so the
        // message gives the fitting reason. On A4 with a 10 mm left margin, 150 mm passes here,
        // but with left at 100 mm only 101 mm remain and the next line refuses it.
        requireRange(n, "width", o.width, 0, paperWidth + slack, "nejvýš šířka papíru");
        requireRange(n, "width", o.width, 0, xHigh - o.left, "objekt musí ležet na papíře");
        // A top slightly above the band, let through by the slack, counts as 0 and so does not add
        // to the height allowed.
        requireRange(n, "height", o.height, 0, ReportMaxBandHeight - std::max(o.top, 0.0),
                     "pás je vysoký nejvýš 100 000");
    }
    const auto length = [&](const char *attribute, double value, double low) {
        requireRange(n, attribute, value, low, paperSide, "nejvýš velikost papíru");
    };
    // Less would draw a text above its box or its lines over each other.
    const auto spacing = [&](const char *attribute, double value) {
        requireRange(n, attribute, value, 0, paperSide, "nezáporné, nejvýš velikost papíru");
    };
    const auto pen = [&](const char *attribute, const ReportPen &p) { length(attribute, p.width, 0); };
    // The casts below rest on kind() telling the object's class; a new class needs a kind of its
    // own and a case here for its lengths to be checked.
    switch (o.kind()) {
    case ReportComponentKind::Memo: {
        const auto &m = static_cast<const ReportMemo &>(o);
        requireFont(n, m.font);
        spacing("paddingX", m.paddingX);
        spacing("paddingY", m.paddingY);
        spacing("lineSpacing", m.lineSpacing);
        pen("frameWidth", m.frame.pen);
        break;
    }
    case ReportComponentKind::Line: pen("lineWidth", static_cast<const ReportLine &>(o).pen); break;
    case ReportComponentKind::Shape: {
        const auto &s = static_cast<const ReportShape &>(o);
        pen("lineWidth", s.pen);
        length("cornerRadius", s.cornerRadius, 0);
        break;
    }
    case ReportComponentKind::Picture: pen("frameWidth", static_cast<const ReportPicture &>(o).frame.pen); break;
    case ReportComponentKind::RichText: pen("frameWidth", static_cast<const ReportRichText &>(o).frame.pen); break;
    case ReportComponentKind::Table: {
        const auto &t = static_cast<const ReportTable &>(o);
        requireFont(n, t.cellStyle.font);
        requireFont(n, t.headerStyle.font, "headerFontSize");
        // A width of 0 passes this range and is refused at the end, with a reason that fits it
        // better.
        requireRange(n, "columnWidth", t.columnWidth, 0, paperWidth + slack, "nejvýš šířka papíru");
        length("rowHeight", t.rowHeight, 0);
        length("headerHeight", t.headerHeight, 0);
        spacing("paddingX", t.paddingX);
        spacing("paddingY", t.paddingY);
        spacing("lineSpacing", t.lineSpacing);
        pen("frameWidth", t.cellStyle.frame.pen);
        break;
    }
    default: break;
    }
    // What is 0 wide prints nothing: but a line (upright), a memo or picture
    // that takes the width of its contents, and a table, whose columns have
    // widths of their own.
    const bool sized = o.kind() == ReportComponentKind::Line || o.kind() == ReportComponentKind::Table
                    || (o.kind() == ReportComponentKind::Memo && static_cast<const ReportMemo &>(o).autoWidth)
                    || (o.kind() == ReportComponentKind::Picture && static_cast<const ReportPicture &>(o).autoSize);
    if (!sized)
        requireWidth(n, "width", o.width, "objekt nulové šířky by se nevytiskl");
    // A table's own width may be 0, but that of its columns may not.
    if (o.kind() == ReportComponentKind::Table)
        requireWidth(n, "columnWidth", static_cast<const ReportTable &>(o).columnWidth,
                     "sloupec nulové šířky by se nevytiskl");
}

void ReportCheckColumnWidth(const ReportTable &table, double width)
{
    // The range also refuses negative, infinite and NaN widths, which leaves just 0 for the next
    // test. With no page at hand, the bound is the largest paper allowed rather than the one in
    // use.
    requireRange(table.name, "columnWidth", width, 0, MmToReportUnits(ReportMaxPaperSize), "nejvýš největší papír");
    requireWidth(table.name, "columnWidth", width, "sloupec nulové šířky by se nevytiskl");
}

namespace {

// Labels, tables and page columns where the engine can print them, and the
// limits of a band and its objects.
void checkBandSupported(const ReportBand &band, const ReportPage &page, bool topLevel, bool onLabel)
{
    if (!std::isfinite(band.height) || band.height < 0 || band.height >= ReportMaxBandHeight)
        throw EReportError(
            QStringLiteral("Výška pásu \"%1\" musí být nezáporné číslo menší než 100 000").arg(band.name));
    if (band.isData() && band.rowCount > ReportMaxRowCount)
        throw EReportError(QStringLiteral("Pás \"%1\" smí mít nejvýš 1 000 000 řádků (rowCount)").arg(band.name));
    for (const auto &o : band.objects)
        ReportCheckObjectLimits(*o, page);
    // The table renderer cuts a band into what stands above, the rows and what stands below around
    // a single table index, so a second table has no place in it.
    if (tablesIn(band) > 1)
        throw EReportError(QStringLiteral("Pás \"%1\" smí obsahovat jen jednu tabulku").arg(band.name));
    if (onLabel && tablesIn(band) > 0)
        throw EReportError(QStringLiteral("Tabulku v pásu \"%1\" nelze tisknout na štítku").arg(band.name));
    if (band.isData() && band.columns > 0) {
        // Recursive calls pass topLevel as false, so a data band inside a group or under another
        // data band cannot print labels.
        if (!topLevel || band.type != ReportBandType::MasterData)
            throw EReportError(
                QStringLiteral("Pás \"%1\": štítky (columns) může tisknout jen hlavní datový pás mimo skupiny").arg(band.name));
        if (page.columns > 1)
            throw EReportError(QStringLiteral("Stránka \"%1\" má sloupce a nemůže tisknout štítky pásu \"%2\"")
                                   .arg(page.name, band.name));
        if (band.columnWidth < 0 || band.columnGap < 0)
            throw EReportError(QStringLiteral("Šířka a mezera štítků pásu \"%1\" nesmí být záporné").arg(band.name));
        const double room = page.printableRect().width();
        // A width of 0 shares the printable width out as a page's columns do. Gaps that use it all
        // up, such as 8 labels with gaps of 100 in a room of 700, give 0 and are refused below.
        const double width = band.columnWidth > 0 ? band.columnWidth
                                                  : (room - band.columnGap * (band.columns - 1)) / band.columns;
        // Half a unit is allowed for rounding, since labels that fill the page exactly may add up
        // to slightly more.
        if (width <= 0 || width * band.columns + band.columnGap * (band.columns - 1) > room + 0.5)
            throw EReportError(QStringLiteral("Štítky pásu \"%1\" jsou širší než stránka").arg(band.name));
        onLabel = true;
    }
    // A child band prints with its row, so it stays on the label; header, footer and group footer
    // do not and are checked as ordinary bands.
    for (const ReportBand *b : {band.child.get(), band.header.get(), band.footer.get(), band.groupFooter.get()})
        if (b)
            checkBandSupported(*b, page, false, onLabel && b == band.child.get());
    for (const auto &d : band.details)
        checkBandSupported(*d, page, false, onLabel);
}

} // namespace

void ReportTemplate::checkSupported() const
{
    for (const auto &page : pages) {
        // Written as a negated condition so that NaN, for which every comparison is false, is
        // refused too.
        if (!(page->paperWidth > 0 && page->paperWidth <= ReportMaxPaperSize && page->paperHeight > 0
              && page->paperHeight <= ReportMaxPaperSize))
            throw EReportError(QStringLiteral("Papír stránky \"%1\" (%2 × %3 mm) musí mít strany větší než 0 a nejvýš 5 000 mm")
                                   .arg(page->name, ReportLimitText(page->paperWidth), ReportLimitText(page->paperHeight)));
        if (std::min({page->marginLeft, page->marginTop, page->marginRight, page->marginBottom}) < 0)
            throw EReportError(QStringLiteral("Okraje stránky \"%1\" nesmí být záporné").arg(page->name));
        if (page->columnWidth < 0 || page->columnGap < 0)
            throw EReportError(QStringLiteral("Šířka a mezera sloupců stránky \"%1\" nesmí být záporné").arg(page->name));
        if (page->columns < 1)
            throw EReportError(QStringLiteral("Stránka \"%1\" musí mít aspoň jeden sloupec").arg(page->name));
        // The gaps stand only between columns: 3 columns of 250 with gaps of 10 need 770.
        if (page->columns > 1 && page->columnWidth * page->columns + page->columnGap * (page->columns - 1)
                                     > page->printableRect().width() + 0.5)
            throw EReportError(QStringLiteral("Sloupce stránky \"%1\" jsou širší než stránka").arg(page->name));
        if (page->printableRect().width() <= 0 || page->printableRect().height() <= 0)
            throw EReportError(QStringLiteral("Okraje stránky \"%1\" nenechávají místo pro tisk").arg(page->name));
        for (const ReportBand *b : {page->reportTitle.get(), page->reportSummary.get(), page->pageHeader.get(),
                                    page->pageFooter.get(), page->columnHeader.get(), page->columnFooter.get()})
            if (b)
                checkBandSupported(*b, *page, false, false);
        for (const auto &b : page->bands) {
            // A group's innermost data band is no label band either.
            checkBandSupported(*b, *page, b->type == ReportBandType::MasterData, false);
        }
        // Comes last, when the paper, margins, columns and bands of this page have passed their
        // own limits.
        ReportCheckObjectsFitPage(*page);
    }
}

// Pages, bands and objects share one set of names, and each must have one. Case is folded because
// find() ignores it: "Memo1" and "memo1" would otherwise both pass while only the first could be
// found.
void ReportTemplate::checkNames() const
{
    QSet<QString> seen;
    forEachComponent([&](ReportComponent &c) {
        if (c.name.isEmpty())
            throw EReportError(QStringLiteral("Šablona obsahuje prvek bez názvu"));
        const QString key = c.name.toCaseFolded();
        if (seen.contains(key))
            throw EReportError(QStringLiteral("Název \"%1\" je v šabloně vícekrát").arg(c.name));
        seen.insert(key);
    });
}

// Only builds the message, for the caller to throw. It lists the bands present, in their order
// down the page.
QString ReportPageBandsLeaveNoRoom(const ReportPage &page)
{
    QStringList names;
    for (const ReportBand *b : {page.pageHeader.get(), page.columnHeader.get(), page.columnFooter.get(), page.pageFooter.get()})
        if (b)
            names << b->name;
    return QStringLiteral("Záhlaví a zápatí stránky \"%1\" (%2) nenechávají místo pro řádek dat")
        .arg(page.name, names.join(QStringLiteral(", ")));
}

const ReportBand *InnermostDataBand(const ReportBand &band)
{
    const ReportBand *cur = &band;
    // Follows the first inner band of each group: a group header in a group header around a master
    // data band gives that data band. Any band that is not a group header is returned as it is,
    // whatever its type.
    while (cur && cur->type == ReportBandType::GroupHeader)
        cur = cur->details.empty() ? nullptr : cur->details.front().get();
    return cur;
}

const ReportBand *FirstDataBand(const ReportPage &page)
{
    for (const auto &b : page.bands)
        if (const ReportBand *data = InnermostDataBand(*b)) return data;
    return nullptr;
}

// Returns an empty string on success and the decoder's error otherwise.
QString ReportPicture::readImage(const QByteArray &data, const QSizeF &printable)
{
    ReportEncodedPicture encoded(data);
    // A printable area under one unit a side is raised to 1 × 1, so the size asked of the decoder
    // is not empty. The factor turns units of 1/96 inch into pixels at ReportPictureDpi, and
    // rounding up below keeps the picture from falling short of that.
    const QSizeF most = printable.expandedTo(QSizeF(1, 1)) * (ReportPictureDpi / 96);
    const QImage read = encoded.within(QSize(static_cast<int>(std::ceil(most.width())), static_cast<int>(std::ceil(most.height()))));
    // Returns before any member is set, so a failed read leaves the former picture with its bytes.
    if (read.isNull())
        return encoded.error();
    image = read;
    m_imageData = data;
    // Ties the bytes to this very image: `image` shares its data and thus its key, and so do
    // copies of the object. Once another image is assigned or the pixels are changed, the keys
    // differ and imageData() returns nothing.
    m_imageKey = read.cacheKey();
    m_imageReduced = read.size() != encoded.pixels();
    return {};
}
