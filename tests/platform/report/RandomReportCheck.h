#pragma once
// Whether a random template (RandomReportTemplate.h) printed whole, checked
// on its prepared pages: every item within the printable area, every text
// whole in its box, no text over another or over a picture, rich text or
// line, every token of what prints once printed exactly once, every row
// under its own group's header (in reading order: page by page, column by
// column, top down), every picture printed and none as the grey stand-in
// for one that could not be read. Each fault comes back as a rule and what
// broke it, so a sweep can count faults by rule.

#include "PreparedReport.h"
#include "RandomReportTemplate.h"
#include "ReportRichTextLayout.h"
#include "ReportTextInk.h"
#include "ReportTextLayout.h"
#include "RtfReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace random_report {

struct Fault {
    QString rule;
    QString detail;
};

inline QString itemText(const PreparedItem &item)
{
    return DescribePreparedItem(item).left(140);
}

// The texts and boxes one page draws, and the faults among them.
class PageCheck {
public:
    PageCheck(const QRectF &printable, std::vector<Fault> &faults) : m_area(printable.adjusted(-0.5, -0.5, 0.5, 0.5)), m_faults(faults) {}

    void check(const PreparedPage &page, int number)
    {
        const QString where = QStringLiteral("page %1: ").arg(number);
        struct Drawn {
            const PreparedItem *item;
            QRectF rect;
        };
        std::vector<Drawn> texts, boxes;
        for (const PreparedItem &item : page.items) {
            const QRectF rect = item.rect.normalized();
            if (!(m_area.contains(rect.topLeft()) && m_area.contains(rect.bottomRight())))
                fault(QStringLiteral("off the printable area"), where + itemText(item));
            if (item.kind == PreparedItemKind::Line || item.kind == PreparedItemKind::Picture) {
                // A line has no height: a unit across it.
                boxes.push_back({&item, item.kind == PreparedItemKind::Line ? rect.adjusted(-0.5, -0.5, 0.5, 0.5) : rect});
                continue;
            }
            if (item.kind == PreparedItemKind::RichText) {
                const ReportRichTextLayout layout(item.text, rect.width());
                if (layout.lines().empty())
                    continue;
                const double bottom = layout.lines().back().bottom;
                if (bottom > rect.height() + 0.01)
                    fault(QStringLiteral("text outside its box"), where + QStringLiteral("rich text %1 tall in ").arg(bottom) + itemText(item));
                boxes.push_back({&item, QRectF(rect.left(), rect.top(), rect.width(), bottom)});
                continue;
            }
            if (item.kind != PreparedItemKind::Text || item.text.trimmed().isEmpty())
                continue;
            const ReportTextInk ink = ReportTextInkOf(item, rect, metrics(item.style->font));
            if (ink.widest > ink.inner + 0.01 || ink.rect.top() < rect.top() - 0.01
                || ink.rect.bottom() > rect.bottom() + 0.01)
                fault(QStringLiteral("text outside its box"), where + itemText(item));
            texts.push_back({&item, ink.rect});
        }
        const auto over = [](const QRectF &a, const QRectF &b) {
            const QRectF i = a.intersected(b);
            return i.width() > 0.5 && i.height() > 0.5;
        };
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (over(texts[i].rect, texts[j].rect))
                    fault(QStringLiteral("text over text"), where + itemText(*texts[i].item) + QStringLiteral(" | ") + itemText(*texts[j].item));
            for (const Drawn &b : boxes)
                if (over(texts[i].rect, b.rect))
                    fault(QStringLiteral("text over a box"), where + itemText(*texts[i].item) + QStringLiteral(" | ") + itemText(*b.item));
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].item->kind != PreparedItemKind::Line && boxes[j].item->kind != PreparedItemKind::Line
                    && over(boxes[i].rect, boxes[j].rect))
                    fault(QStringLiteral("box over box"), where + itemText(*boxes[i].item) + QStringLiteral(" | ") + itemText(*boxes[j].item));
    }

private:
    QRectF m_area;
    std::vector<Fault> &m_faults;
    std::map<QString, std::unique_ptr<ReportTextMetrics>> m_fonts;

    ReportTextMetrics &metrics(const ReportFont &f)
    {
        auto &m = m_fonts[f.toQFont().toString()];
        if (!m)
            m = std::make_unique<ReportTextMetrics>(f.toQFont());
        return *m;
    }
    void fault(const QString &rule, const QString &detail) { m_faults.push_back({rule, detail}); }
};

// The pictures a rich text item shows: its size, and whether it is the
// grey stand-in of a picture that could not be read.
inline void richTextPictures(const PreparedItem &item, int &pictures, int &standIns)
{
    if (!item.text.contains(QLatin1StringView("\\pict")))
        return;
    QTextDocument document;
    ReportLayOutRichText(item.text, item.rect.width(), document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat())
                continue;
            ++pictures;
            const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
            const QImage image = document.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            const QRgb p = image.isNull() ? 0 : image.pixel(image.width() / 4, image.height() / 2);
            if (image.isNull() || (qRed(p) == 224 && qGreen(p) == 224 && qBlue(p) == 224))
                ++standIns;
        }
}

// The faults of a whole print of the random report.
// Whether the headers alone on page `p` (what `onlyHeads` holds) could have
// stood with what follows them: the least of the next page's first band (a
// line of each text that breaks between lines, every other object whole,
// of what starts at its top) fits below them above the page's footers. A
// footer grown with the row may leave room for a header but not for it with
// its row on any page: the header then ends its page alone, as it must.
template <class OnlyHeads>
bool headersCouldStandWithWhatFollows(const ReportTemplate &tpl, const PreparedReport &prepared, size_t p,
                                      const OnlyHeads &onlyHeads)
{
    if (p + 1 >= prepared.pages.size())
        return true;
    static const QRegularExpression lone(QStringLiteral("^mH[0-9]+$|^mGrp$"));
    double headTop = 1e9, headBottom = -1e9;
    for (const PreparedItem &item : prepared.pages[p].items)
        if (lone.match(item.name).hasMatch()) {
            headTop = std::min(headTop, item.rect.normalized().top());
            headBottom = std::max(headBottom, item.rect.normalized().bottom());
        }
    if (headTop > headBottom)
        return true;
    double footerTop = tpl.pages.front()->printableRect().bottom();
    for (const PreparedItem &item : prepared.pages[p].items)
        if (item.rect.normalized().top() >= headBottom - 0.01)
            footerTop = std::min(footerTop, item.rect.normalized().top());
    double contentTop = 1e9;
    for (const PreparedItem &item : prepared.pages[p + 1].items)
        if (!onlyHeads(item))
            contentTop = std::min(contentTop, item.rect.normalized().top());
    double least = 0;
    for (const PreparedItem &item : prepared.pages[p + 1].items) {
        const QRectF rect = item.rect.normalized();
        if (onlyHeads(item) || rect.top() > contentTop + 0.5)
            continue;
        double h = rect.height();
        const auto *object = dynamic_cast<const ReportObject *>(tpl.find(item.name));
        if (item.kind == PreparedItemKind::Text && item.style && object && object->stretch != ReportStretch::None)
            h = std::min(h, item.style->paddingY + ReportTextMetrics(item.style->font.toQFont()).fontHeight());
        least = std::max(least, h);
    }
    return headBottom - headTop + least <= footerTop - headTop + 0.01;
}

inline std::vector<Fault> CheckRandomPrint(const RandomReport &r, const ReportTemplate &tpl, const PreparedReport &prepared)
{
    const ReportPage &page = *tpl.pages.front();
    std::vector<Fault> faults;
    if (prepared.pageCount() == 0) {
        faults.push_back({QStringLiteral("no pages"), QString()});
        return faults;
    }
    const QRectF printable = page.printableRect();
    PageCheck pages(printable, faults);
    QHash<QString, int> count;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int fieldPictures = 0, titlePictures = 0, richPictures = 0, standIns = 0;
    // Group headers and rows in reading order.
    struct Placed {
        int page, column;
        double top;
        int group; // a header's group
        int row;   // a row's id by its text's first line; -1 for another part of a row, -2 for a group's footer
    };
    std::vector<Placed> reading;
    static const QRegularExpression rowToken(QStringLiteral("^r(\\d+)y")), groupToken(QStringLiteral("^g(\\d+)$")),
        rowPart(QStringLiteral("^(mRow|mAdr|mNa|mNb|mStk|rRtf|tTab|pObr|mDet|mK|mW|lL)[0-9]*$"));
    const double columnStep = page.effectiveColumnWidth() + page.columnGap;
    // What only heads or ends a page: page and column headers and footers,
    // data headers, and the headers of groups kept together (one that is
    // not may end a page alone).
    static const QRegularExpression headerPart(QStringLiteral("^(mP|mN|mH)[0-9]+$|^mGrp$"));
    const auto onlyHeads = [&r](const PreparedItem &item) {
        return headerPart.match(item.name).hasMatch() && (r.keptGroups || item.name != QLatin1StringView("mGrp"));
    };
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const PreparedPage &pg = prepared.pages[p];
        pages.check(pg, static_cast<int>(p) + 1);
        // A page holds something of the report besides its headers and
        // footers (unless there is nothing else: no rows, no title).
        if (prepared.pages.size() > 1 && std::all_of(pg.items.begin(), pg.items.end(), onlyHeads)
            && headersCouldStandWithWhatFollows(tpl, prepared, p, onlyHeads))
            faults.push_back({QStringLiteral("page of headers alone"), QStringLiteral("page %1").arg(p + 1)});
        for (const PreparedItem &item : pg.items) {
            const int column = r.columns > 1 ? static_cast<int>((item.rect.left() - printable.left() + 0.5) / columnStep) : 0;
            if (item.kind == PreparedItemKind::Text) {
                for (const QString &word : item.text.split(blanks, Qt::SkipEmptyParts))
                    ++count[word];
            } else if (item.kind == PreparedItemKind::RichText) {
                for (const QString &word : RtfToPlainText(item.text).split(blanks, Qt::SkipEmptyParts))
                    ++count[word];
                richTextPictures(item, richPictures, standIns);
            } else if (item.kind == PreparedItemKind::Picture) {
                const bool shown = item.style && !item.style->image.isNull();
                if (item.name == QLatin1StringView("pObr"))
                    fieldPictures += shown;
                else if (item.name.startsWith(QLatin1StringView("pLogo")))
                    titlePictures += shown;
            }
            if (!r.grouped)
                continue;
            if (item.name == QLatin1StringView("mGrp")) {
                const QRegularExpressionMatch m = groupToken.match(item.text.trimmed());
                if (m.hasMatch())
                    reading.push_back({static_cast<int>(p), column, item.rect.top(), m.captured(1).toInt(), 0});
            } else if (rowPart.match(item.name).hasMatch()) {
                // A row by its text's first line, or another part of a row
                // (one split over pages goes on without its text's first line).
                const QRegularExpressionMatch m = rowToken.match(item.text.trimmed());
                const bool first = item.name == QLatin1StringView("mRow") && m.hasMatch();
                reading.push_back({static_cast<int>(p), column, item.rect.top(), 0, first ? m.captured(1).toInt() : -1});
            } else if (item.name.startsWith(QLatin1StringView("mGF"))) {
                // A group's footer: a header reprinted above it alone (the
                // group's rows all stood before) is not alone.
                reading.push_back({static_cast<int>(p), column, item.rect.top(), 0, -2});
            }
        }
    }
    // A word longer than its box's line (in a narrow table cell) is broken
    // inside, and where the cell is cut over pages its pieces stand in two
    // items: the word is printed when its pieces are, and its first piece
    // is no word of its own. The first piece is what fits a line, the most
    // of the word: tried longest first, so that a short prefix followed by
    // a page number ("q1y2v1" and "12" for "q1y2v112") is not taken for it.
    QHash<QString, int> pieces;
    const auto printedInPieces = [&](const QString &token) {
        for (qsizetype k = token.size() - 1; k >= 1; --k)
            if (count.value(token.left(k)) > pieces.value(token.left(k)) && count.value(token.mid(k)) > 0) {
                ++pieces[token.left(k)];
                return true;
            }
        return false;
    };
    QStringList missing, repeated;
    for (const QString &token : r.once)
        if (count.value(token) == 0 && !printedInPieces(token))
            missing << token;
    for (const QString &token : r.once) {
        const int n = count.value(token) - pieces.value(token);
        if (n > 1)
            repeated << QStringLiteral("%1×%2").arg(token).arg(n);
    }
    const auto list = [](const QStringList &tokens) {
        return QStringLiteral("%1: %2%3").arg(tokens.size()).arg(tokens.mid(0, 12).join(QLatin1Char(' ')),
                                                              tokens.size() > 12 ? QStringLiteral(" …") : QString());
    };
    if (!missing.isEmpty())
        faults.push_back({QStringLiteral("text missing"), list(missing)});
    if (!repeated.isEmpty())
        faults.push_back({QStringLiteral("text repeated"), list(repeated)});
    if (fieldPictures != r.fieldPictures || titlePictures != r.titlePictures || richPictures != r.richPictures || standIns > 0)
        faults.push_back({QStringLiteral("picture missing"),
                          QStringLiteral("field %1 of %2, title %3 of %4, rich text %5 of %6 (%7 grey stand-ins)")
                              .arg(fieldPictures)
                              .arg(r.fieldPictures)
                              .arg(titlePictures)
                              .arg(r.titlePictures)
                              .arg(richPictures)
                              .arg(r.richPictures)
                              .arg(standIns)});
    const bool headers = std::any_of(reading.begin(), reading.end(), [](const Placed &p) { return p.row == 0; });
    const bool rows = std::any_of(reading.begin(), reading.end(), [](const Placed &p) { return p.row > 0; });
    if (r.grouped && headers && rows) {
        std::stable_sort(reading.begin(), reading.end(), [](const Placed &a, const Placed &b) {
            return a.page != b.page ? a.page < b.page : a.column != b.column ? a.column < b.column : a.top < b.top;
        });
        int group = 0;
        for (size_t i = 0; i < reading.size(); ++i) {
            const Placed &p = reading[i];
            if (p.row == 0) {
                group = p.group;
                // A group kept together moves on with its header: some of
                // its rows stand right below it.
                const bool alone = i + 1 == reading.size() || reading[i + 1].page != p.page || reading[i + 1].column != p.column
                                || reading[i + 1].row == 0;
                if (r.keptGroups && alone) {
                    faults.push_back({QStringLiteral("group header without its rows"),
                                      QStringLiteral("group %1 (page %2, column %3)").arg(p.group).arg(p.page + 1).arg(p.column + 1)});
                    break;
                }
                continue;
            }
            if (p.row < 0)
                continue;
            const int own = r.rowGroup.at(p.row);
            if (own != group) {
                faults.push_back({QStringLiteral("row under another group's header"),
                                  QStringLiteral("row %1 of group %2 under the header of group %3 (page %4, column %5)")
                                      .arg(p.row)
                                      .arg(own)
                                      .arg(group)
                                      .arg(p.page + 1)
                                      .arg(p.column + 1)});
                break;
            }
        }
    }
    return faults;
}

// Whether a refusal's message is one a user can read: not empty, in Czech.
inline bool CzechMessage(const QString &message)
{
    static const QRegularExpression czech(
        QStringLiteral("[ěščřžýáíéúůťďňóĚŠČŘŽÝÁÍÉÚŮŤĎŇÓ]|\\b(Chyba|Objekt|Šablona|nelze|není|musí)\\b"));
    return !message.trimmed().isEmpty() && czech.match(message).hasMatch();
}

} // namespace random_report
