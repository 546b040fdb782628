#include "ReportError.h"
#include "ReportTemplate.h"
#include "ReportTextLayout.h"
#include "ReportUnits.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>

namespace {

// Where a band prints, which decides what of it may break or shrink.
enum class ReportFitPlace {
    Flow,  // down the page: texts break between lines, pictures shrink, lines and reaching frames are cut
    Label, // on a label: a label stands whole until its row is placed, so only what breaks in the row does
    Page,  // a page or column header or footer: nothing breaks
};

class ReportPageFit {
public:
    explicit ReportPageFit(const ReportPage &page) : m_page(page)
    {
        const QRectF printable = page.printableRect();
        m_paperRight = page.pageWidth() - printable.left();
        m_printable = m_flowRoom = printable.height();
        for (const ReportBand *b : pageBands())
            if (b) {
                m_flowRoom -= b->height;
                m_pageBands = true;
            }
    }

    void check()
    {
        // Bands of the flow taller than the room the headers and footers
        // leave go over pages in parts, their pictures scaled to the room, as
        // those taller than the page do: only no room at all is refused here.
        if (m_pageBands && m_flowRoom <= 0)
            throw EReportError(ReportPageBandsLeaveNoRoom(m_page));
        const double columnOffset = m_page.columns > 1 ? m_page.columnLeft(m_page.columns - 1) : 0;
        if (m_page.reportTitle)
            walk(*m_page.reportTitle, ReportFitPlace::Flow, m_flowRoom, 0, false);
        for (const ReportBand *b : pageBands())
            if (b) {
                const double offset = b == m_page.pageHeader.get() || b == m_page.pageFooter.get() ? 0 : columnOffset;
                walk(*b, ReportFitPlace::Page, m_flowRoom + b->height, offset, false);
            }
        for (const auto &b : m_page.bands)
            walkFlow(*b, columnOffset);
        if (m_page.reportSummary)
            walk(*m_page.reportSummary, ReportFitPlace::Flow, m_flowRoom, columnOffset, false);
    }

private:
    std::array<const ReportBand *, 4> pageBands() const
    {
        return {m_page.pageHeader.get(), m_page.columnHeader.get(), m_page.columnFooter.get(), m_page.pageFooter.get()};
    }

    // A band of the page's sequence: a label band puts its row and details on labels.
    void walkFlow(const ReportBand &band, double columnOffset)
    {
        if (band.isData() && band.columns > 0) {
            const double room = m_page.printableRect().width();
            const double width = band.columnWidth > 0 ? band.columnWidth
                                                      : (room - band.columnGap * (band.columns - 1)) / band.columns;
            const double labelOffset = (band.columns - 1) * (width + band.columnGap);
            walk(band, ReportFitPlace::Label, m_flowRoom, labelOffset, true);
            return;
        }
        walk(band, ReportFitPlace::Flow, m_flowRoom, columnOffset, false);
    }

    void walk(const ReportBand &band, ReportFitPlace place, double room, double offset, bool label)
    {
        for (const auto &o : band.objects)
            checkObject(*o, band, place, room, offset, label);
        if (band.child)
            walk(*band.child, place, room, offset, label);
        // A label band's header and footer print across the flow.
        const ReportFitPlace around = place == ReportFitPlace::Label ? ReportFitPlace::Flow : place;
        const double aroundOffset = label ? (m_page.columns > 1 ? m_page.columnLeft(m_page.columns - 1) : 0) : offset;
        for (const ReportBand *b : {band.header.get(), band.footer.get()})
            if (b)
                walk(*b, around, room, aroundOffset, false);
        if (band.groupFooter)
            walk(*band.groupFooter, place, room, offset, label);
        for (const auto &d : band.details) {
            if (place == ReportFitPlace::Flow)
                walkFlow(*d, offset);
            else
                walk(*d, place, room, offset, label);
        }
    }

    static bool breaksOrShrinks(const ReportObject &o, ReportFitPlace place)
    {
        switch (o.kind()) {
        case ReportComponentKind::Line:
        case ReportComponentKind::Table: return place != ReportFitPlace::Page;
        case ReportComponentKind::Shape: return place != ReportFitPlace::Page && o.stretch == ReportStretch::Max;
        case ReportComponentKind::Picture: return place == ReportFitPlace::Flow;
        case ReportComponentKind::Memo:
        case ReportComponentKind::RichText:
            return place == ReportFitPlace::Flow || (place == ReportFitPlace::Label && o.stretch != ReportStretch::None);
        default: return true;
        }
    }

    void checkObject(const ReportObject &o, const ReportBand &band, ReportFitPlace place, double room, double offset,
                     bool label)
    {
        // Rounding of a converted or hand-written template is no fault.
        const double slack = ReportUnitsPerMm;
        if (offset > 0) {
            const double right = o.kind() == ReportComponentKind::Line ? std::max(o.left, o.left + o.width)
                                                                     : o.left + o.width;
            const double limit = m_paperRight - offset + slack;
            if (right > limit)
                fail(o, band, "width", o.width, std::max(0.0, limit - o.left),
                     label ? "objekt musí ležet na papíře i na posledním štítku řady"
                           : "objekt musí ležet na papíře i v posledním sloupci stránky");
        }
        if (place == ReportFitPlace::Page) {
            const double bottom = std::max(o.top, o.top + o.height);
            if (bottom > room + slack)
                fail(o, band, "height", o.height, std::max(0.0, room - o.top),
                     "pás záhlaví nebo zápatí se mezi stránky nedělí a vyšší objekt by papír uřízl");
        } else if (!breaksOrShrinks(o, place) && o.height > room + slack) {
            refusePageBands(band, o.height);
            fail(o, band, "height", o.height, room,
                 o.kind() == ReportComponentKind::Memo || o.kind() == ReportComponentKind::RichText
                     ? "text pevné výšky na štítku se mezi stránky nedělí, vyšší by papír uřízl"
                     : "objekt se mezi stránky nedělí a vyšší by papír uřízl");
        }
        if (o.kind() == ReportComponentKind::Memo) {
            const auto &m = static_cast<const ReportMemo &>(o);
            checkLine(o, band, place, "fontSize", m.font, m.paddingY, room);
        } else if (o.kind() == ReportComponentKind::Table) {
            const auto &t = static_cast<const ReportTable &>(o);
            checkLine(o, band, place, "fontSize", t.cellStyle.font, t.paddingY, room);
            checkLine(o, band, place, "headerFontSize", t.headerStyle.font, t.paddingY, room);
        }
        checkLetter(o, band);
    }

    // A text's box holds one letter: narrower, not even one would show (its
    // paddings give way as it prints, ReportObjectRenderer). A memo of auto
    // width takes the width of its text, and one with no text of its own
    // shows nothing (what a program gives it is checked as it prints); rich
    // text is measured with the default font.
    void checkLetter(const ReportObject &o, const ReportBand &band)
    {
        switch (o.kind()) {
        case ReportComponentKind::Memo: {
            const auto &m = static_cast<const ReportMemo &>(o);
            if (!m.autoWidth && (!m.text.isEmpty() || !m.dataField.isEmpty()))
                requireLetter(o, band, "width", m.width, m.font, "do užšího textu se nevejde ani jedno písmeno");
            break;
        }
        case ReportComponentKind::RichText: {
            const auto &r = static_cast<const ReportRichText &>(o);
            if (!r.rtf.isEmpty() || !r.dataField.isEmpty())
                requireLetter(o, band, "width", r.width, ReportFont(), "do užšího textu se nevejde ani jedno písmeno");
            break;
        }
        case ReportComponentKind::Table: {
            const auto &t = static_cast<const ReportTable &>(o);
            const char *why = "do užšího sloupce se nevejde ani jedno písmeno";
            requireLetter(o, band, "columnWidth", t.columnWidth, t.cellStyle.font, why);
            if (t.showHeader)
                requireLetter(o, band, "columnWidth", t.columnWidth, t.headerStyle.font, why);
            break;
        }
        default: break;
        }
    }

    void requireLetter(const ReportObject &o, const ReportBand &band, const char *attribute, double width,
                       const ReportFont &font, const char *why)
    {
        const double needed = letterWidth(font);
        if (width >= needed - 0.01)
            return;
        throw EReportError(QStringLiteral("Objekt \"%1\" v pásu \"%2\": %3=\"%4\" musí být aspoň %5 (%6)")
                               .arg(o.name, band.name, QLatin1StringView(attribute), QString::number(width, 'g', 6),
                                    ReportLimitText(needed), QString::fromUtf8(why)));
    }

    // One line of the font between the paddings fits the room.
    void checkLine(const ReportObject &o, const ReportBand &band, ReportFitPlace place, const char *attribute,
                   const ReportFont &font, double paddingY, double room)
    {
        const double line = lineHeight(font);
        if (line + 2 * std::max(0.0, paddingY) <= room + ReportUnitsPerMm)
            return;
        if (place != ReportFitPlace::Page)
            refusePageBands(band, line + 2 * std::max(0.0, paddingY));
        throw EReportError(QStringLiteral("Objekt \"%1\" v pásu \"%2\": %3=\"%4\" je příliš velké písmo: jeho řádek je vysoký "
                                          "%5, stránka pásu dává nejvýš %6")
                               .arg(o.name, band.name, QLatin1StringView(attribute), QString::number(font.size, 'g', 6),
                                    ReportLimitText(line + 2 * std::max(0.0, paddingY)), ReportLimitText(room)));
    }

    // The height of a line of the font and the width of a letter as wide
    // as most (ReportTextMetrics::letterWidth) as the print measures them;
    // 0 without fonts (no GUI application), where nothing can print anyway.
    double lineHeight(const ReportFont &font) { return measured(font).first; }
    double letterWidth(const ReportFont &font) { return measured(font).second; }
    std::pair<double, double> measured(const ReportFont &font)
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return {0, 0};
        const QFont f = font.toQFont();
        const QString key = f.key();
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            const ReportTextMetrics metrics(f);
            it = m_fonts.emplace(key, std::pair(metrics.fontHeight(), metrics.letterWidth())).first;
        }
        return it->second;
    }

    // What of a row (not of the title or summary) the flow cannot give,
    // `height`, would fit a page without its headers and footers: they
    // leave the row no room, and are named.
    void refusePageBands(const ReportBand &band, double height) const
    {
        if (m_pageBands && &band != m_page.reportTitle.get() && &band != m_page.reportSummary.get()
            && height <= m_printable + ReportUnitsPerMm)
            throw EReportError(ReportPageBandsLeaveNoRoom(m_page));
    }

    [[noreturn]] static void fail(const ReportObject &o, const ReportBand &band, const char *attribute, double value,
                                  double high, const char *why)
    {
        throw EReportError(QStringLiteral("Objekt \"%1\" v pásu \"%2\": %3=\"%4\" je mimo povolený rozsah 0 až %5 (%6)")
                               .arg(o.name, band.name, QLatin1StringView(attribute), QString::number(value, 'g', 6),
                                    ReportLimitText(high), QString::fromUtf8(why)));
    }

    const ReportPage &m_page;
    double m_paperRight = 0, m_flowRoom = 0, m_printable = 0;
    bool m_pageBands = false; // the page has headers or footers
    std::map<QString, std::pair<double, double>> m_fonts;
};

} // namespace

void ReportCheckObjectsFitPage(const ReportPage &page)
{
    ReportPageFit(page).check();
}
