#pragma once
// Random templates a user can make in the designer, from a seed: paper and
// margins, page columns, a title and summary (up to several pages tall),
// page and column headers and footers (footers that grow with a note of the
// row the report stands on), master rows with detail rows and a child band,
// groups (reprinted, kept together, with a footer), data headers and
// footers, labels, and in the rows texts that grow, an auto-width memo
// beside a neighbour, texts stacked above a table a hook fills, rich text
// (with pictures), pictures from a blob field (up to 8 000 × 8 000), a
// picture in the title, lines and frames, and now and then an object of
// near-zero width or a picture whose data is damaged (a JPEG cut short). The
// data are memory tables made with the template.
// Made for a title of a given length (titleOverColumns), every template has
// page columns and footers that grow.
//
// Every text of the data is made of tokens that appear nowhere else
// ("r12y3": row 12, word 3), so a check can count each on the printed pages;
// the tokens of what prints once are listed in `once`. Objects never stand
// over each other as designed, so whatever prints over another was moved
// there by the print.

#include "Field.h"
#include "MemTable.h"
#include "RandomReportPictures.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace random_report {

// splitmix64: the same numbers from a seed on every machine.
class Dice {
public:
    // Seeds next to each other start far apart (not one step along the same sequence).
    explicit Dice(uint64_t seed) : m_state(seed)
    {
        m_state = next() ^ 0x632be59bd9b4e019ull;
    }
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // From lo to hi, both included.
    int range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    template <class T>
    const T &pick(std::initializer_list<T> items)
    {
        return *(items.begin() + range(0, static_cast<int>(items.size()) - 1));
    }

private:
    uint64_t m_state;
};

// A table's contents for one master row: rows of cells.
using TableRows = std::vector<QStringList>;

struct RandomReport {
    uint64_t seed = 0;
    QByteArray xml;
    // "M" (Id, Grp, GrpT, GrpF, Txt, Adr, Nb, Stk, Pata, Rtf, Obr, Pata2) and "D" (IdM, Txt).
    std::unique_ptr<MemTable> master, detail;
    // Tokens a whole print shows exactly once.
    QStringList once;
    // Each master row's group (by row id), when the rows stand in groups.
    std::map<int, int> rowGroup;
    bool grouped = false, keptGroups = false;
    // The page's columns as the checks need them.
    int columns = 1;
    // Pictures of the blob field that a whole print shows (one per row that has one),
    // pictures in the title, pictures in rich text.
    int fieldPictures = 0, titlePictures = 0, richPictures = 0;
    // What the table shows for each master row (index = row of the view).
    std::vector<TableRows> tables;
    QStringList tableCaptions;
    // The shapes the template holds, for sorting failures.
    std::set<QString> shapes;
    // A memo of near-zero width that holds text: the print can only be refused.
    bool nearZeroWidth = false;
    // A picture made damaged: the print is refused with the message this
    // pattern matches (naming the object, and its field and row), unless
    // refused before for something else; empty where none is. The template
    // holds `damagedMarker` where the picture's object prints.
    QString damagedPicture, damagedMarker;
    // As made, when narrowed to another template.
    QStringList allOnce;
    std::array<int, 3> allPictures{};
    QString allDamaged;

    // What a template of one's own (a smaller one, with the same data) is to
    // print: the tokens and pictures of the objects it still holds.
    void narrowTo(const QByteArray &otherXml)
    {
        if (allOnce.isEmpty())
            allOnce = once, allPictures = {fieldPictures, titlePictures, richPictures}, allDamaged = damagedPicture;
        const QString x = QString::fromUtf8(otherXml);
        const auto holds = [&x](const char *marker) { return x.contains(QLatin1StringView(marker)); };
        const std::map<QChar, bool> kept = {
            {u't', holds("t0y")}, {u's', holds("s0y")}, {u'r', holds("M.\"Txt\"")}, {u'a', holds("M.\"Adr\"")},
            {u'n', holds("M.\"Nb\"")}, {u'm', holds("m[M.\"Id\"]")}, {u'b', holds("M.\"Stk\"")}, {u'd', holds("D.\"Txt\"")},
            {u'k', holds("k[M.\"Id\"]")}, {u'e', holds("dataField=\"Rtf\"")}, {u'q', holds("<table")},
            {u'g', holds("M.\"GrpT\"")}, {u'u', holds("M.\"GrpF\"")}, {u'w', holds("w[M.\"Id\"]")},
            {u'h', holds(">hd1<")}, {u'f', holds(">fd1<")}};
        once.clear();
        for (const QString &token : allOnce)
            if (kept.at(token.front()))
                once << token;
        fieldPictures = holds("dataField=\"Obr\"") ? allPictures[0] : 0;
        titlePictures = holds("pLogo") ? allPictures[1] : 0;
        richPictures = holds("dataField=\"Rtf\"") ? allPictures[2] : 0;
        nearZeroWidth = holds("w[M.\"Id\"]");
        damagedPicture = !damagedMarker.isEmpty() && x.contains(damagedMarker) ? allDamaged : QString();
        grouped = holds("<groupHeader");
        keptGroups = QRegularExpression(QStringLiteral("<groupHeader [^>]*keepTogether=\"true\"")).match(x).hasMatch();
        xml = otherXml;
    }

    void registerSources(ReportDataSources &sources) const
    {
        sources.add(QStringLiteral("M"), master.get());
        sources.add(QStringLiteral("D"), detail.get());
    }
};

inline QString xmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    return out;
}

// Words "<prefix><n>y<k>" on `lines` lines of 1 to `perLine` words.
inline QString tokenLines(Dice &dice, const QString &prefix, int lines, int perLine, QStringList &tokens)
{
    QStringList out;
    int k = 1;
    for (int l = 0; l < lines; ++l) {
        QStringList words;
        const int n = dice.range(1, perLine);
        for (int w = 0; w < n; ++w) {
            words << QStringLiteral("%1y%2").arg(prefix).arg(k++);
            tokens << words.back();
        }
        out << words.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('\n'));
}

// A line count: mostly one, now and then a few, rarely many.
inline int someLines(Dice &dice, int many)
{
    if (dice.chance(0.08))
        return dice.range(many / 2, many);
    if (dice.chance(0.25))
        return dice.range(2, 6);
    return 1;
}

// Objects placed on shelves down a band, side by side with gaps between,
// so that none stands over another as designed.
class BandLayout {
public:
    explicit BandLayout(double width) : m_width(width) {}
    double width() const { return m_width; }
    double top() const { return m_top; }
    // Ends the shelf: the next stands below its tallest object.
    void nextShelf(double gap = 2)
    {
        m_top += m_shelf + gap;
        m_shelf = 0;
        m_left = 0;
    }
    double left() const { return m_left; }
    double room() const { return m_width - m_left; }
    void place(double width, double height)
    {
        m_left += width + 6;
        m_shelf = std::max(m_shelf, height);
    }
    double height() const { return m_top + m_shelf; }

private:
    double m_width, m_top = 0, m_shelf = 0, m_left = 0;
};

inline QString num(double v)
{
    return QString::number(std::round(v * 100) / 100, 'f', 2);
}

inline double memoHeight(int fontSize)
{
    return std::ceil(fontSize * 96.0 / 72 * 1.25 + 4);
}

class RandomReportMaker {
public:
    explicit RandomReportMaker(uint64_t seed) : m_dice(seed), m_damage(seed ^ 0x5bd1e9955bd1e995ull)
    {
        m_r.seed = seed;
        m_damaging = m_damage.chance(0.12);
    }
    // Every template with three page columns (where the paper is wide
    // enough), a page footer whose note grows (to 45 lines on any row), a
    // table in the rows, often with a tall cell, and more rows. The dice
    // are thrown as often as without, so a seed's other choices stay.
    void footerOverColumns() { m_footerOverColumns = true; }
    // Every template with page columns (two or three, where the paper is
    // wide enough), a column footer and a page footer that grow with notes
    // of the rows (see fillRows), mostly few rows of a text alone, and a
    // report title of `lines` lines. The title's words come from dice of
    // their own: a seed's templates of any title length differ in nothing else.
    void titleOverColumns(int lines) { m_titleLines = lines; }

    RandomReport make()
    {
        choosePage();
        makeData();
        QString bands;
        if (m_dice.chance(0.55) || m_titleLines > 0)
            bands += title(QStringLiteral("reportTitle"), QStringLiteral("Titul"), QStringLiteral("t"));
        if (m_dice.chance(0.55))
            bands += pageBand(QStringLiteral("pageHeader"), QStringLiteral("ph"), false);
        if (m_columns > 1 && m_dice.chance(0.4))
            bands += pageBand(QStringLiteral("columnHeader"), QStringLiteral("ch"), false);
        bands += dataBands();
        if (m_dice.chance(0.45))
            bands += title(QStringLiteral("reportSummary"), QStringLiteral("Souhrn"), QStringLiteral("s"));
        if (m_columns > 1 && (m_dice.chance(0.45) || m_titleLines > 0))
            bands += pageBand(QStringLiteral("columnFooter"), QStringLiteral("cf"), true);
        if (m_dice.chance(0.65) || growingFooters())
            bands += pageBand(QStringLiteral("pageFooter"), QStringLiteral("pf"), true);
        m_r.xml = QStringLiteral("<report name=\"Nahodna\">\n<page name=\"Page1\" %1>\n%2</page>\n</report>\n")
                      .arg(m_pageAttributes, bands)
                      .toUtf8();
        m_r.columns = m_columns;
        return std::move(m_r);
    }

private:
    Dice m_dice;
    // Whether and which picture is damaged, thrown apart from m_dice: a
    // seed's template stays what it was before damage was made.
    Dice m_damage;
    bool m_damaging = false;
    QString m_richTextName;
    RandomReport m_r;
    QString m_pageAttributes;
    int m_columns = 1;
    double m_bandWidth = 0, m_pageRoom = 0;
    int m_rows = 0;
    int m_names = 0;
    bool m_footerOverColumns = false;
    int m_titleLines = 0;
    // Footers that grow with rows of many lines, over many rows.
    bool growingFooters() const { return m_footerOverColumns || m_titleLines > 0; }
    // Rows of a text alone, which many fit the columns below a title.
    bool m_plainRows = false;
    // An object of the rows, by chance, unless they are plain.
    bool optional(double chance) { return m_dice.chance(chance) && !m_plainRows; }

    QString name(const char *prefix) { return QStringLiteral("%1%2").arg(QLatin1StringView(prefix)).arg(++m_names); }

    void choosePage()
    {
        double w = 210, h = 297;
        const int paper = m_dice.range(0, 9);
        QString attributes;
        if (paper < 4) {
            attributes = QStringLiteral("paper=\"A4\"");
        } else if (paper < 7) {
            attributes = QStringLiteral("paper=\"A5\"");
            w = 148;
            h = 210;
        } else {
            w = m_dice.range(90, 220);
            h = m_dice.range(70, 220);
            attributes = QStringLiteral("paperWidth=\"%1\" paperHeight=\"%2\"").arg(w).arg(h);
        }
        if (m_dice.chance(0.2)) {
            attributes += QStringLiteral(" orientation=\"landscape\"");
            std::swap(w, h);
        }
        const int margin = m_dice.pick({0, 5, 10, 15});
        attributes += QStringLiteral(" marginLeft=\"%1\" marginTop=\"%1\" marginRight=\"%1\" marginBottom=\"%1\"").arg(margin);
        const double printableWidth = (w - 2 * margin) * 96 / 25.4;
        m_pageRoom = (h - 2 * margin) * 96 / 25.4;
        m_columns = m_dice.chance(0.5) ? 1 : m_dice.range(2, 3);
        if (m_footerOverColumns)
            m_columns = 3;
        else if (m_titleLines > 0 && m_columns == 1)
            m_columns = 2;
        const int gap = m_dice.pick({0, 6, 10, 20});
        while (m_columns > 1 && (printableWidth - gap * (m_columns - 1)) / m_columns < 160)
            --m_columns;
        if (m_columns > 1) {
            attributes += QStringLiteral(" columns=\"%1\" columnGap=\"%2\"").arg(m_columns).arg(gap);
            m_r.shapes.insert(QStringLiteral("page columns"));
        }
        if (m_dice.chance(0.3))
            attributes += QStringLiteral(" titleBeforeHeader=\"false\"");
        m_bandWidth = (printableWidth - gap * (m_columns - 1)) / m_columns;
        m_pageAttributes = attributes;
    }

    void makeData()
    {
        m_rows = m_dice.chance(growingFooters() ? 0 : 0.1) ? 0 : m_dice.range(1, m_dice.chance(growingFooters() ? 0.7 : 0.2) ? 40 : 14);
        // Below a title, mostly as many rows as the page the title ends on holds.
        if (m_titleLines > 0)
            m_rows = m_dice.chance(0.25) ? m_rows : m_dice.range(1, 6);
        auto &m = m_r.master;
        m = std::make_unique<MemTable>();
        m->SetName(QStringLiteral("mdM"));
        for (const char *f : {"Id", "Grp"})
            m->GetFieldDefs().add(QString::fromLatin1(f), ftInteger);
        for (const char *f : {"GrpT", "GrpF", "Txt", "Adr", "Nb", "Stk", "Pata", "Rtf"})
            m->GetFieldDefs().add(QString::fromLatin1(f), ftWideMemo);
        m->GetFieldDefs().add(QStringLiteral("Obr"), ftBlob);
        m->GetFieldDefs().add(QStringLiteral("Pata2"), ftWideMemo);
        m->Open();
        auto &d = m_r.detail;
        d = std::make_unique<MemTable>();
        d->SetName(QStringLiteral("mdD"));
        d->GetFieldDefs().add(QStringLiteral("IdM"), ftInteger);
        d->GetFieldDefs().add(QStringLiteral("Txt"), ftWideMemo);
        d->Open();
    }

    // The rows' data, filled once the template says which fields print.
    struct RowFields {
        bool txt = false, adr = false, nb = false, stk = false, rtf = false, rtfPictures = false, picture = false,
             detail = false, table = false;
        bool bigPictures = false;
        int groups = 1;
    };

    void fillRows(const RowFields &f)
    {
        QStringList none;
        const int groups = std::max(1, std::min(f.groups, std::max(m_rows, 1)));
        int detailRow = 0;
        const bool longLastNote = m_dice.chance(0.3);
        // Below a title of any length, the column footer shows a note as
        // long on every row, the page footer one of a line on every row but
        // the last (which it shows where the report ends): the footers are as
        // tall wherever a page ends, the page footer growing at the end.
        const int columnNote = m_titleLines > 0 ? (m_dice.chance(0.3) ? 1 : m_dice.range(2, 30)) : 0;
        const int lastNote = m_titleLines > 0 && m_dice.chance(0.7) ? m_dice.range(3, 20) : 0;
        for (int i = 1; i <= m_rows; ++i) {
            const int group = 1 + (i - 1) * groups / std::max(m_rows, 1);
            m_r.rowGroup[i] = group;
            QStringList &once = m_r.once;
            const QString txt = f.txt ? tokenLines(m_dice, QStringLiteral("r%1").arg(i), someLines(m_dice, 60), 3, once) : QString();
            QString adr;
            if (f.adr) {
                // One long line, or a few: the memo widens to it and wraps where it must stop.
                adr = tokenLines(m_dice, QStringLiteral("a%1").arg(i), m_dice.chance(0.3) ? m_dice.range(2, 4) : 1,
                                 m_dice.pick({2, 6, 14}), once);
            }
            const QString nb = f.nb ? QStringLiteral("n%1").arg(i) : QString();
            if (f.nb)
                once << nb;
            const QString stk = f.stk ? tokenLines(m_dice, QStringLiteral("b%1").arg(i), someLines(m_dice, 30), 3, once) : QString();
            QString note;
            {
                const bool last = i == m_rows;
                const int lines = last && lastNote > 0   ? lastNote
                                  : last && longLastNote ? m_dice.pick({5, 20, 40, 70, 200})
                                  : m_titleLines > 0     ? 1
                                  : m_dice.chance(0.1)   ? m_dice.range(3, growingFooters() ? 45 : 25)
                                                         : 1;
                note = tokenLines(m_dice, QStringLiteral("f%1").arg(i), lines, 2, none);
            }
            const QString columnNoteText =
                columnNote > 0 ? tokenLines(m_dice, QStringLiteral("c%1").arg(i), columnNote, 2, none) : QString();
            QString rtf;
            if (f.rtf) {
                rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs%1 ").arg(m_dice.pick({16, 20, 24}));
                const int paragraphs = someLines(m_dice, 40);
                int pictures = 0;
                QStringList words;
                for (int p = 0; p < paragraphs; ++p) {
                    QStringList tokens;
                    tokenLines(m_dice, QStringLiteral("e%1p%2").arg(i).arg(p), 1, 6, tokens);
                    once += tokens;
                    rtf += QStringLiteral("\\pard%1 %2\\par ").arg(m_dice.chance(0.3) ? QStringLiteral("\\fi240\\sa80") : QString(),
                                                                  tokens.join(QLatin1Char(' ')));
                    if (f.rtfPictures && m_dice.chance(0.3)) {
                        const auto [w, h] = pictureSize(f.bigPictures);
                        ++m_r.richPictures;
                        ++pictures;
                        if (damageNow(QStringLiteral("dataField=\"Rtf\""),
                                      QStringLiteral("^Chyba v objektu \"%1\": %2\\. obrázek textu nelze načíst, jeho data jsou "
                                                     "poškozená \\(pole M\\.\"Rtf\", %3\\. řádek\\)$")
                                          .arg(m_richTextName)
                                          .arg(pictures)
                                          .arg(i)))
                            rtf += QStringLiteral("\\pard %1\\par ").arg(rtfPicture(damagedJpeg(w, h), w, h, true));
                        else
                            rtf += QStringLiteral("\\pard %1\\par ").arg(rtfPicture(picturePng(w, h, i * 40), w, h));
                    }
                }
                rtf += QLatin1Char('}');
            }
            QByteArray picture;
            if (f.picture && m_dice.chance(0.8)) {
                const auto [w, h] = pictureSize(f.bigPictures);
                picture = damageNow(QStringLiteral("dataField=\"Obr\""),
                                    QStringLiteral("^Chyba v objektu \"pObr\": obrázek z pole M\\.\"Obr\" v %1\\. řádku nelze "
                                                   "načíst: obrázek ve formátu JPEG je poškozený$")
                                        .arg(i))
                            ? damagedJpeg(w, h)
                            : picturePng(w, h, i * 30);
                ++m_r.fieldPictures;
            }
            m_r.master->AppendRecord({Variant(i), Variant(group), Variant(QStringLiteral("g%1").arg(group)),
                                      Variant(QStringLiteral("u%1").arg(group)), Variant(txt), Variant(adr), Variant(nb),
                                      Variant(stk), Variant(note), Variant(rtf), Variant(picture), Variant(columnNoteText)});
            if (f.detail) {
                const int details = m_dice.chance(0.3) ? 0 : m_dice.range(1, m_dice.chance(0.15) ? 25 : 4);
                for (int k = 0; k < details; ++k) {
                    ++detailRow;
                    m_r.detail->AppendRecord(
                        {Variant(i), Variant(tokenLines(m_dice, QStringLiteral("d%1").arg(detailRow), someLines(m_dice, 40), 3, once))});
                }
            }
            if (f.table) {
                TableRows rows;
                const int count = m_dice.chance(0.2) ? m_dice.range(10, 60) : m_dice.range(0, 6);
                const bool tall = m_dice.chance(m_footerOverColumns ? 0.5 : 0.15);
                for (int t = 0; t < count; ++t) {
                    QStringList cells;
                    for (int c = 0; c < m_r.tableCaptions.size(); ++c) {
                        const QString prefix = QStringLiteral("q%1y%2z%3").arg(i).arg(t).arg(c);
                        if (c == 1 && (tall ? t == count / 2 : m_dice.chance(0.1))) {
                            QStringList lines;
                            const int n = tall ? m_dice.pick({20, 60, 120}) : m_dice.range(2, 6);
                            for (int l = 0; l < n; ++l)
                                lines << QStringLiteral("%1v%2").arg(prefix).arg(l);
                            m_r.once += lines;
                            cells << lines.join(QLatin1Char('\n'));
                        } else {
                            cells << prefix;
                            m_r.once << prefix;
                        }
                    }
                    rows.push_back(cells);
                }
                m_r.tables.push_back(rows);
            }
        }
    }

    // Whether the picture about to be made is the damaged one: the first
    // the dice choose, in a template that is to have one. `marker` and
    // `refusal` go to RandomReport::damagedPicture.
    bool damageNow(const QString &marker, const QString &refusal)
    {
        if (!m_damaging || !m_r.damagedPicture.isEmpty() || !m_damage.chance(0.35))
            return false;
        m_r.damagedPicture = refusal;
        m_r.damagedMarker = marker;
        m_r.shapes.insert(QStringLiteral("damaged picture"));
        return true;
    }

    std::pair<int, int> pictureSize(bool big)
    {
        if (big && m_dice.chance(0.25)) {
            m_r.shapes.insert(QStringLiteral("big picture"));
            return m_dice.pick<std::pair<int, int>>({{2500, 2500}, {8000, 6000}, {8000, 8000}, {5600, 5600}, {300, 9000}});
        }
        return m_dice.pick<std::pair<int, int>>({{40, 30}, {120, 90}, {20, 400}, {30, 900}, {1500, 40}, {400, 300}});
    }

    QString memo(const QString &name, double left, double top, double width, int fontSize, const QString &text,
                 const QString &more = QString())
    {
        return QStringLiteral("<memo name=\"%1\" left=\"%2\" top=\"%3\" width=\"%4\" height=\"%5\" fontSize=\"%6\" %7>%8</memo>\n")
            .arg(name, num(left), num(top), num(width), num(memoHeight(fontSize)))
            .arg(fontSize)
            .arg(more, text);
    }

    // How a text of the data grows: it always may, so that all of it prints.
    QString stretchAttribute(bool max = true)
    {
        const char *kind = m_dice.pick({"grow", "grow", "actual", "max"});
        return QStringLiteral("stretch=\"%1\"").arg(QLatin1StringView(!max && kind[0] == 'm' ? "grow" : kind));
    }

    // A title or summary: a text of a few lines, now and then taller than a page.
    QString title(const QString &element, const QString &bandName, const QString &prefix)
    {
        const int fontSize = m_dice.pick({8, 10, 12});
        // The title spans the page; the summary flows in the page's columns.
        BandLayout l(element == QLatin1StringView("reportTitle") ? m_bandWidth * m_columns : m_bandWidth);
        int lines = m_dice.range(1, 3);
        if (m_dice.chance(0.3)) {
            lines = m_dice.pick({40, 80, 150});
            m_r.shapes.insert(element + QStringLiteral(" taller than a page"));
        }
        QString objects;
        const bool ofLength = m_titleLines > 0 && element == QLatin1StringView("reportTitle");
        QStringList thrown;
        QString text = tokenLines(m_dice, prefix + QStringLiteral("0"), lines, 3, ofLength ? thrown : m_r.once);
        if (ofLength) {
            Dice words(m_r.seed ^ 0x7469746c65ull);
            text = tokenLines(words, prefix + QStringLiteral("0"), m_titleLines, 3, m_r.once);
        }
        objects += memo(name("mT"), 0, 0, std::min(300.0, l.width() * 0.6), fontSize, xmlEscaped(text),
                        QStringLiteral("stretch=\"grow\" expressions=\"false\""));
        l.place(std::min(300.0, l.width() * 0.6), memoHeight(fontSize));
        if (element == QLatin1StringView("reportTitle") && m_dice.chance(0.25) && l.room() > 60) {
            const auto [w, h] = pictureSize(m_dice.chance(0.3));
            const QString logo = name("pLogo");
            // Refused as the template loads.
            const QByteArray png = damageNow(QStringLiteral("\"%1\"").arg(logo),
                                             QStringLiteral("^Šablona sestavy, řádek [0-9]+: Obrázek \"%1\" nelze načíst: obrázek "
                                                            "ve formátu JPEG je poškozený$")
                                                 .arg(logo))
                                       ? damagedJpeg(w, h)
                                       : picturePng(w, h, 200);
            objects += QStringLiteral("<picture name=\"%1\" left=\"%2\" width=\"%3\" height=\"%4\"%5>%6</picture>\n")
                           .arg(logo, num(l.left()), num(std::min(l.room(), 120.0)), num(m_dice.pick({20, 60, 200})),
                                m_dice.chance(0.3) ? QStringLiteral(" autoSize=\"true\"") : QString(),
                                QString::fromLatin1(png.toBase64()));
            ++m_r.titlePictures;
            m_r.shapes.insert(QStringLiteral("picture in the title"));
        }
        return QStringLiteral("<%1 name=\"%2\" height=\"%3\">\n%4</%1>\n")
            .arg(element, bandName, num(memoHeight(fontSize) + m_dice.pick({0, 0, 10})), objects);
    }

    // A page or column header or footer: a fixed text, in a footer also now
    // and then the note of the row the report stands on, which grows.
    QString pageBand(const QString &element, const QString &token, bool footer)
    {
        const int fontSize = m_dice.pick({7, 8, 10});
        const double width = element.startsWith(QLatin1StringView("page")) ? m_bandWidth * m_columns : m_bandWidth;
        QString objects = memo(name("mP"), 0, 0, std::min(width / 2 - 6, 150.0), fontSize,
                               element == QLatin1StringView("pageFooter") ? QStringLiteral("%1 [Page]").arg(token) : token);
        double height = memoHeight(fontSize);
        if (footer && m_rows > 0
            && (m_dice.chance(0.6) || (m_footerOverColumns && element == QLatin1StringView("pageFooter")) || m_titleLines > 0)) {
            // The note of the row the report stands on, growing with it.
            objects += memo(name("mN"), std::min(width / 2, 156.0), 0, width - std::min(width / 2, 156.0) - 2, fontSize,
                            m_titleLines > 0 && element == QLatin1StringView("columnFooter") ? QStringLiteral("[M.\"Pata2\"]")
                                                                                             : QStringLiteral("[M.\"Pata\"]"),
                            QStringLiteral("stretch=\"grow\""));
            m_r.shapes.insert(QStringLiteral("growing ") + element);
        }
        QString more;
        if (element == QLatin1StringView("pageHeader") && m_dice.chance(0.2))
            more = QStringLiteral(" printOnFirstPage=\"false\"");
        return QStringLiteral("<%1 name=\"%2\" height=\"%3\"%4>\n%5</%1>\n").arg(element, name("B"), num(height), more, objects);
    }

    QString dataBands()
    {
        RowFields f;
        if (m_titleLines > 0)
            m_plainRows = m_dice.chance(0.6);
        const bool labels = m_columns == 1 && m_dice.chance(0.08);
        const bool groups = !labels && optional(0.45);
        f.groups = groups ? m_dice.range(1, 6) : 1;
        f.bigPictures = m_dice.chance(0.08);
        double labelWidth = m_bandWidth;
        QString labelAttributes;
        if (labels) {
            const int across = m_dice.range(2, 4);
            labelWidth = (m_bandWidth - 10 * (across - 1)) / across;
            if (labelWidth < 100) {
                labelWidth = m_bandWidth;
            } else {
                labelAttributes = QStringLiteral(" columns=\"%1\" columnWidth=\"%2\" columnGap=\"10\"").arg(across).arg(num(labelWidth));
                m_r.shapes.insert(QStringLiteral("labels"));
            }
        }
        BandLayout l(labelWidth);
        QString objects;
        const int fontSize = m_dice.pick({7, 8, 10, 12});
        const double h = memoHeight(fontSize);

        // First shelf: the row's text, a picture and a neighbour beside it.
        f.txt = true;
        const double textWidth = std::max(90.0, l.width() * m_dice.pick({0.3, 0.5, 0.7}));
        objects += memo(QStringLiteral("mRow"), 0, 0, std::min(textWidth, l.width()), fontSize, QStringLiteral("[M.\"Txt\"]"),
                        stretchAttribute() + (m_dice.chance(0.2) ? QStringLiteral(" frame=\"all\"") : QString()));
        l.place(std::min(textWidth, l.width()), h);
        if (optional(0.35) && l.room() > 50) {
            f.picture = true;
            const double pw = std::min(l.room(), static_cast<double>(m_dice.pick({30, 60, 120})));
            const bool autoSize = m_dice.chance(0.2);
            objects += QStringLiteral("<picture name=\"pObr\" left=\"%1\" width=\"%2\" height=\"%3\" dataSet=\"M\" dataField=\"Obr\"%4%5/>\n")
                           .arg(num(l.left()), num(pw), num(m_dice.pick({20, 40, 90})),
                                autoSize ? QStringLiteral(" autoSize=\"true\"") : QString(),
                                m_dice.chance(0.3) ? QStringLiteral(" stretched=\"false\"") : QString());
            l.place(pw, 90);
            m_r.shapes.insert(autoSize ? QStringLiteral("picture autoSize") : QStringLiteral("picture"));
            if (autoSize)
                l.nextShelf(); // it takes the picture's width: nothing beside it
        }
        if (l.room() > 90 && m_dice.chance(0.3)) {
            f.nb = true;
            objects += memo(name("mNb"), l.left(), l.top(), 80, fontSize, QStringLiteral("[M.\"Nb\"]"));
            l.place(80, h);
        }
        l.nextShelf();

        // An auto-width memo with a neighbour to its right.
        if (optional(0.3)) {
            f.adr = true;
            const double aw = std::max(60.0, l.width() * 0.25);
            objects += memo(QStringLiteral("mAdr"), 0, l.top(), aw, fontSize, QStringLiteral("[M.\"Adr\"]"),
                            QStringLiteral("autoWidth=\"true\" ") + stretchAttribute());
            m_r.shapes.insert(QStringLiteral("auto width"));
            if (l.width() - aw > 200 && m_dice.chance(0.7)) {
                const double nl = aw + 10 + m_dice.range(0, static_cast<int>(l.width() - aw - 110));
                objects += memo(name("mNa"), nl, l.top(), 80, fontSize, QStringLiteral("m[M.\"Id\"]"));
                for (int i = 1; i <= m_rows; ++i)
                    m_r.once << QStringLiteral("m%1").arg(i);
                m_r.shapes.insert(QStringLiteral("auto width beside a neighbour"));
            }
            l.place(l.width(), h);
            l.nextShelf();
        }
        // A text that grows, stacked below.
        if (optional(0.3)) {
            f.stk = true;
            objects += memo(name("mStk"), 0, l.top(), std::max(90.0, l.width() * 0.5), fontSize, QStringLiteral("[M.\"Stk\"]"),
                            stretchAttribute());
            l.place(l.width(), h);
            l.nextShelf();
        }
        // Rich text.
        if (optional(0.2)) {
            f.rtf = true;
            f.rtfPictures = m_dice.chance(0.3);
            m_richTextName = name("rRtf");
            objects += QStringLiteral("<richText name=\"%1\" top=\"%2\" width=\"%3\" height=\"%4\" dataSet=\"M\" dataField=\"Rtf\" %5/>\n")
                           .arg(m_richTextName, num(l.top()), num(std::max(100.0, l.width() * 0.8)), num(20), stretchAttribute(false));
            m_r.shapes.insert(f.rtfPictures ? QStringLiteral("rich text with pictures") : QStringLiteral("rich text"));
            l.place(l.width(), 20);
            l.nextShelf();
        }
        // A table the hook fills, below what grows.
        if (!labels && (m_dice.chance(0.25) || m_footerOverColumns)) {
            f.table = true;
            const int columns = m_dice.range(2, 3);
            for (int c = 0; c < columns; ++c)
                m_r.tableCaptions << QStringLiteral("Sl%1").arg(c);
            const double cw = std::max(70.0, std::min(160.0, (l.width() - 4) / columns));
            objects += QStringLiteral("<table name=\"tTab\" top=\"%1\" width=\"%2\" height=\"20\" fontSize=\"8\" columnWidth=\"%3\"%4/>\n")
                           .arg(num(l.top()), num(l.width()), num(cw),
                                m_dice.chance(0.2) ? QStringLiteral(" showHeader=\"false\"") : QString());
            m_r.shapes.insert(f.adr || f.stk || f.rtf ? QStringLiteral("table below growing objects") : QStringLiteral("table"));
            l.place(l.width(), 20);
            l.nextShelf();
        }
        // A memo of near-zero width.
        if (optional(0.03)) {
            objects += memo(name("mW"), 0, l.top(), m_dice.pick({0.01, 0.5, 3.0}), fontSize, QStringLiteral("w[M.\"Id\"]"));
            m_r.nearZeroWidth = true;
            m_r.shapes.insert(QStringLiteral("near-zero width"));
            l.place(3, h);
            l.nextShelf();
        }
        // A line under the row.
        if (optional(0.25)) {
            objects += QStringLiteral("<line name=\"%1\" top=\"%2\" width=\"%3\"/>\n").arg(name("lL"), num(l.top() + 1), num(l.width() - 2));
            l.place(l.width(), 3);
            l.nextShelf();
        }
        QString band = QStringLiteral("<masterData name=\"Data\" dataSet=\"M\" height=\"%1\"%2%3%4>\n%5")
                           .arg(num(l.height() + m_dice.pick({0, 0, 4})), labelAttributes,
                                m_dice.chance(0.15) ? QStringLiteral(" keepTogether=\"true\"") : QString(),
                                m_dice.chance(0.15) ? QStringLiteral(" allowSplit=\"true\"") : QString(), objects);
        // Its header and footer.
        if (optional(0.3)) {
            const bool reprint = m_dice.chance(0.5);
            band += QStringLiteral("<header name=\"DHead\" height=\"%1\"%2>%3</header>\n")
                        .arg(num(h), reprint ? QStringLiteral(" reprintOnNewPage=\"true\"") : QString(),
                             memo(name("mH"), 0, 0, 100, fontSize, QStringLiteral("hd1")));
            if (!reprint && !groups && m_rows > 0) // in groups it heads each group's rows
                m_r.once << QStringLiteral("hd1");
            m_r.shapes.insert(reprint ? QStringLiteral("reprinted data header") : QStringLiteral("data header"));
        }
        if (optional(0.3)) {
            band += QStringLiteral("<footer name=\"DFoot\" height=\"%1\">%2</footer>\n").arg(num(h), memo(name("mF"), 0, 0, 100, fontSize, QStringLiteral("fd1")));
            if (!groups && m_rows > 0)
                m_r.once << QStringLiteral("fd1");
        }
        if (optional(0.2)) {
            band += QStringLiteral("<child name=\"Dite\" height=\"%1\">%2</child>\n")
                        .arg(num(h), memo(name("mK"), 0, 0, 100, fontSize, QStringLiteral("k[M.\"Id\"]")));
            for (int i = 1; i <= m_rows; ++i)
                m_r.once << QStringLiteral("k%1").arg(i);
            m_r.shapes.insert(QStringLiteral("child band"));
        }
        if (!labels && optional(0.3)) {
            f.detail = true;
            band += QStringLiteral("<detailData name=\"Detail\" dataSet=\"D\" masterFields=\"Id\" detailFields=\"IdM\" height=\"%1\"%2>%3</detailData>\n")
                        .arg(num(h), m_dice.chance(0.15) ? QStringLiteral(" keepTogether=\"true\"") : QString(),
                             memo(QStringLiteral("mDet"), 20, 0, std::max(90.0, l.width() - 30), fontSize, QStringLiteral("[D.\"Txt\"]"),
                                  stretchAttribute()));
            m_r.shapes.insert(QStringLiteral("detail rows"));
        }
        band += QStringLiteral("</masterData>\n");
        for (int i = 1; i <= m_rows; ++i)
            if (m_r.nearZeroWidth)
                m_r.once << QStringLiteral("w%1").arg(i);

        if (groups) {
            m_r.grouped = true;
            const bool reprint = m_dice.chance(0.5), keep = m_dice.chance(0.35), footer = m_dice.chance(0.4);
            QString g = QStringLiteral("<groupHeader name=\"Skupina\" condition=\"M.&quot;Grp&quot;\" height=\"%1\"%2%3%4>\n%5%6")
                            .arg(num(h), reprint ? QStringLiteral(" reprintOnNewPage=\"true\"") : QString(),
                                 keep ? QStringLiteral(" keepTogether=\"true\"") : QString(),
                                 m_dice.chance(0.1) ? QStringLiteral(" startNewPage=\"true\"") : QString(),
                                 memo(QStringLiteral("mGrp"), 0, 0, 100, fontSize, QStringLiteral("[M.\"GrpT\"]")), band);
            if (footer)
                g += QStringLiteral("<groupFooter name=\"SkupinaPata\" height=\"%1\">%2</groupFooter>\n")
                         .arg(num(h), memo(name("mGF"), 0, 0, 100, fontSize, QStringLiteral("[M.\"GrpF\"]")));
            g += QStringLiteral("</groupHeader>\n");
            band = g;
            m_r.shapes.insert(reprint ? QStringLiteral("reprinted group header") : QStringLiteral("group"));
            if (keep) {
                m_r.keptGroups = true;
                m_r.shapes.insert(QStringLiteral("kept-together group"));
            }
            fillRows(f);
            std::set<int> seen;
            for (const auto &[row, group] : m_r.rowGroup)
                seen.insert(group);
            for (const int group : seen) {
                if (!reprint)
                    m_r.once << QStringLiteral("g%1").arg(group);
                if (footer)
                    m_r.once << QStringLiteral("u%1").arg(group);
            }
        } else {
            fillRows(f);
        }
        return band;
    }
};

// `footerOverColumns`: see RandomReportMaker::footerOverColumns().
inline RandomReport MakeRandomReport(uint64_t seed, bool footerOverColumns = false)
{
    RandomReportMaker maker(seed);
    if (footerOverColumns)
        maker.footerOverColumns();
    return maker.make();
}

// See RandomReportMaker::titleOverColumns().
inline RandomReport MakeTitleOverColumnsReport(uint64_t seed, int titleLines)
{
    RandomReportMaker maker(seed);
    maker.titleOverColumns(titleLines);
    return maker.make();
}

} // namespace random_report
