#pragma once
// Whether a report prints whole, checked on its prepared pages and on the
// PDF written from them.
//
// On the prepared pages every item lies within the printable area; every
// text stands whole in its box as the outputs draw it (a number on one
// line), and so does every rich text; no two texts, and no text and a line,
// a picture or rich text, stand over each other (nothing prints under another
// band); every value given prints somewhere, and an object given with its
// whole text prints exactly that over all pages: every line once, in order.
// On the PDF every word lies within the printable area and every line given
// is printed exactly once. For programs that link the report engine.

#include "PreparedReport.h"
#include "ReportRichTextLayout.h"
#include "ReportTextInk.h"
#include "ReportTextLayout.h"
#include "RtfReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace printed_whole {

inline std::string describe(const PreparedItem &item)
{
    return DescribePreparedItem(item).left(160).toStdString();
}

inline QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return text.remove(blanks);
}

// What an item draws, where it draws it.
struct Drawn {
    const PreparedItem *item;
    QRectF rect;
};

inline bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF i = a.intersected(b);
    return i.width() > 0.5 && i.height() > 0.5;
}

} // namespace printed_whole

// The checks on the prepared pages. `values` each print somewhere (blanks
// aside); `objects` maps an object's name to the text it prints over all its
// parts on all pages together (blanks aside).
inline void ExpectPrintedWhole(const PreparedReport &r, const QRectF &printable, const QStringList &values = {},
                               const std::map<QString, QString> &objects = {})
{
    using namespace printed_whole;
    ASSERT_GT(r.pageCount(), 0);
    const QRectF area = printable.adjusted(-0.5, -0.5, 0.5, 0.5);
    std::map<QString, std::unique_ptr<ReportTextMetrics>> fonts;
    const auto metrics = [&](const ReportFont &f) -> ReportTextMetrics & {
        auto &m = fonts[f.toQFont().toString()];
        if (!m)
            m = std::make_unique<ReportTextMetrics>(f.toQFont());
        return *m;
    };
    // Amounts ("1 234,50 Kč") and dates.
    static const QRegularExpression number(QStringLiteral(
        "^([-−]?[0-9]{1,3}([ \u00A0][0-9]{3})*(,[0-9]+)?( ?(Kč|kWh|MWh|MW|kW|%))?|[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4})$"));
    std::map<QString, QString> printed; // each object's texts, its parts on all pages joined
    for (size_t p = 0; p < r.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const PreparedPage &page = r.pages[p];
        std::vector<Drawn> texts, others;
        for (const PreparedItem &item : page.items) {
            const QRectF rect = item.rect.normalized();
            EXPECT_TRUE(area.contains(rect.topLeft()) && area.contains(rect.bottomRight()))
                << "off the printable area: " << describe(item);
            if (item.kind == PreparedItemKind::Line || item.kind == PreparedItemKind::Picture) {
                // A line has no height: a unit across it; touching an edge is no overlap.
                others.push_back({&item, rect.adjusted(-0.5, -0.5, 0.5, 0.5)});
                continue;
            }
            if (item.kind == PreparedItemKind::RichText) {
                printed[item.name] += RtfToPlainText(item.text) + QLatin1Char(' ');
                const ReportRichTextLayout layout(item.text, rect.width());
                if (layout.lines().empty())
                    continue;
                const double bottom = layout.lines().back().bottom;
                EXPECT_LE(bottom, rect.height() + 0.01) << "rich text taller than its box: " << describe(item);
                others.push_back({&item, QRectF(rect.left(), rect.top(), rect.width(), bottom)});
                continue;
            }
            if (item.kind != PreparedItemKind::Text)
                continue;
            printed[item.name] += item.text + QLatin1Char(' ');
            if (item.text.trimmed().isEmpty())
                continue;
            const ReportTextInk ink = ReportTextInkOf(item, rect, metrics(item.style->font));
            EXPECT_LE(ink.widest, ink.inner + 0.01) << "wider than its box: " << describe(item);
            if (number.match(item.text.trimmed()).hasMatch()) {
                EXPECT_EQ(ink.lines, 1u) << "a number on several lines: " << describe(item);
            }
            // Drawn as the painter places it, clipped by nothing.
            EXPECT_TRUE(ink.rect.top() >= rect.top() - 0.01 && ink.rect.bottom() <= rect.bottom() + 0.01)
                << "taller than its box: " << describe(item);
            texts.push_back({&item, ink.rect});
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(texts[i].rect, texts[j].rect))
                    << "over each other:\n" << describe(*texts[i].item) << '\n' << describe(*texts[j].item);
            for (const Drawn &o : others)
                EXPECT_FALSE(overlap(texts[i].rect, o.rect))
                    << "over a text:\n" << describe(*texts[i].item) << '\n' << describe(*o.item);
        }
        for (size_t i = 0; i < others.size(); ++i)
            for (size_t j = i + 1; j < others.size(); ++j)
                if (others[i].item->kind != PreparedItemKind::Line && others[j].item->kind != PreparedItemKind::Line) {
                    EXPECT_FALSE(overlap(others[i].rect, others[j].rect))
                        << "over each other:\n" << describe(*others[i].item) << '\n' << describe(*others[j].item);
                }
    }
    for (const QString &v : values)
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(),
                                [&](const auto &o) { return withoutBlanks(o.second).contains(withoutBlanks(v)); }))
            << "missing: " << v.toStdString();
    for (const auto &[name, text] : objects)
        EXPECT_TRUE(withoutBlanks(printed[name]) == withoutBlanks(text))
            << name.toStdString() << " prints not exactly its text, once: "
            << printed[name].left(200).toStdString() << " … " << printed[name].right(200).toStdString();
}

// The checks on a PDF: every word within the printable area (report units
// from the paper's corner), every line of `lines` printed exactly once as a
// line of its own.
inline void ExpectPdfPrintedWhole(const QString &pdf, const QRectF &printable, const QStringList &lines)
{
    const auto run = [](const QStringList &arguments) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), arguments);
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // pdftotext measures in points, 72 to the inch; a word's box is its font's, a little above and below the line.
    const QRectF area(printable.left() * 0.75 - 2, printable.top() * 0.75 - 2, printable.width() * 0.75 + 4,
                      printable.height() * 0.75 + 4);
    const QString boxes = run({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++words;
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        EXPECT_TRUE(area.contains(box)) << "off the printable area in the PDF: \"" << m.captured(5).toStdString()
                                        << "\" at " << box.top() << " pt";
    }
    EXPECT_GT(words, 0) << "no text in " << pdf.toStdString();
    std::map<QString, int> count;
    for (const QString &line : run({QStringLiteral("-raw"), pdf, QStringLiteral("-")}).split(QLatin1Char('\n')))
        ++count[line.trimmed()];
    for (const QString &line : lines)
        EXPECT_EQ(count[line.trimmed()], 1) << "printed not once in the PDF: " << line.toStdString();
}
