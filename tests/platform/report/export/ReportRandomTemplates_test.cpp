// Random templates of every band and object a user can place in the
// designer (RandomReportTemplate.h), each with its own data: a template the
// designer accepts (it loads) prints whole (RandomReportCheck.h, and for
// every tenth its PDF: every word within the printable area, every token of
// what prints once there once) or is refused with a Czech message, within
// a time limit; one holding a damaged picture is refused naming it.
//
// The suite runs a fixed set of seeds. A sweep runs many once:
//   PELVAR_RANDOM_TEMPLATES=5000 test_report_export --gtest_filter='ReportRandomTemplates.Sweep'
// with, as wanted:
//   PELVAR_RANDOM_SEED=S      the first seed (100000)
//   PELVAR_RANDOM_DUMP=dir    where failing templates go (seed_N.xml: the
//                             template, its faults and data rows), and refusals.txt;
//                             without it <temp>/pelvar-random-<pid>, named on failure
//   PELVAR_RANDOM_PDF=1       the PDF checked for every template (and kept
//                             in the dump folder as seed_N.pdf when one is set)
//   PELVAR_RANDOM_LIMIT=s     the time limit of one preparation (20 s)
//   PELVAR_RANDOM_MINIMIZE=1  also the template made as small as still fails
//                             by its first rule (seed_N.min.xml)
//   PELVAR_RANDOM_DESCRIBE=1  the prepared pages item by item (seed_N.pages.txt)
//   PELVAR_RANDOM_FULLDATA=1  the data in a dump's comment uncut
//   PELVAR_RANDOM_XML=file    the seed's data printed with that template
//                             (a minimized or edited one) instead of its own
//   PELVAR_RANDOM_FOOTER_COLUMNS=1  every template with three page columns,
//                             a page footer that grows and a table with tall
//                             cells (RandomReportMaker::footerOverColumns)
//   PELVAR_RANDOM_SHAPES=a,b  only the seeds whose templates have all these
//                             shapes ("labels,picture autoSize"); the count
//                             is of seeds tried
// Titles of every length over page columns with growing footers, for
// many seeds (ReportRandomTemplates.TitleLengthsDecideNoRefusal):
//   PELVAR_RANDOM_TITLES=300 test_report_export --gtest_filter='ReportRandomTemplates.TitleLengths*'
// from PELVAR_RANDOM_SEED, with PELVAR_RANDOM_DUMP and PELVAR_RANDOM_LIMIT.
// A preparation that calls no hook for 10 s past the limit ends the run,
// naming its seed and leaving seed_N.hang.xml; the sweep goes on from the
// next seed when started again.

#include "ExportTestSupport.h"
#include "RandomReportCheck.h"
#include "RandomReportTemplate.h"
#include "ReportError.h"
#include "ReportPdfExport.h"
#include "ReportRtfCodec.h"
#include "ReportTextLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace random_report;

// Thrown by the hooks when a preparation runs past its time.
struct RandomTemplateTimedOut {};

struct RandomOutcome {
    enum Kind { Printed, Refused, Failed } kind = Printed;
    QString message; // the refusal's
    std::vector<Fault> faults;
    int pages = 0;
    double seconds = 0;
};

double limitSeconds()
{
    const QByteArray v = qgetenv("PELVAR_RANDOM_LIMIT");
    return v.isEmpty() ? 20 : v.toDouble();
}

// The data rows, for a comment (pictures by their size).
QString describeData(const RandomReport &r)
{
    QString head;
    for (int i = 0; i < r.master->RecordCount(); ++i) {
        QStringList fields;
        for (const char *f : {"Id", "Grp", "Txt", "Adr", "Nb", "Stk", "Pata", "Pata2", "Rtf", "Obr"}) {
            const Variant v = r.master->RowValue(i, r.master->FieldByName(QString::fromLatin1(f)));
            QString s = v.toString();
            if (QString::fromLatin1(f) == QLatin1StringView("Obr")) {
                QByteArray picture = v.toByteArray();
                QBuffer buffer(&picture);
                QImageReader reader(&buffer);
                const QSize size = reader.size();
                s = picture.isEmpty() ? QString()
                                      : QStringLiteral("%1 %2×%3")
                                            .arg(QString::fromLatin1(reader.format().toUpper()))
                                            .arg(size.width())
                                            .arg(size.height());
            }
            if (s.size() > 200)
                s = s.left(qEnvironmentVariableIsSet("PELVAR_RANDOM_FULLDATA") ? 100000 : 200) + QStringLiteral("…");
            fields << QStringLiteral("%1=%2").arg(QString::fromLatin1(f), s.replace(QLatin1Char('\n'), QStringLiteral("⏎")));
        }
        head += QStringLiteral("M %1\n").arg(fields.join(QStringLiteral(" | ")).replace(QStringLiteral("--"), QStringLiteral("- -")));
    }
    return head + QStringLiteral("D rows: %1\n").arg(r.detail->RecordCount());
}

QString dumpFolder()
{
    // A name of this process's own: runs side by side never mix or overwrite each other's failures.
    return qEnvironmentVariableIsSet("PELVAR_RANDOM_DUMP")
               ? qEnvironmentVariable("PELVAR_RANDOM_DUMP")
               : QDir::temp().filePath(QStringLiteral("pelvar-random-%1").arg(QCoreApplication::applicationPid()));
}

// Ends the process naming the seed when a preparation runs far past its
// limit without calling a hook that could stop it, leaving its template
// and data in the dump folder.
class HangWatch {
public:
    HangWatch(const RandomReport &r, double seconds)
        : m_thread([this, &r, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_finished; })) {
                  QDir().mkpath(dumpFolder());
                  const QString path = QDir(dumpFolder()).filePath(QStringLiteral("seed_%1.hang.xml").arg(r.seed));
                  QFile xml(path);
                  if (xml.open(QIODevice::WriteOnly))
                      xml.write(QStringLiteral("<!-- seed %1 hangs: no hook called for %2 s\n%3-->\n")
                                    .arg(r.seed)
                                    .arg(seconds)
                                    .arg(describeData(r))
                                    .toUtf8()
                                + r.xml);
                  xml.close();
                  std::fprintf(stderr, "seed %llu: preparation hangs past %.0f s (rule: time limit), template in %s\n",
                               static_cast<unsigned long long>(r.seed), seconds, qPrintable(path));
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {
    }
    ~HangWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// The PDF of a whole print: every word within the printable area, every
// token of what prints once printed once.
void checkPdf(const RandomReport &r, const PreparedReport &prepared, const QRectF &printable, std::vector<Fault> &faults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nahodna.pdf"));
    ExportReportToPdf(prepared, file, {});
    if (qEnvironmentVariableIsSet("PELVAR_RANDOM_DUMP")) {
        // Kept to be looked at (pdftoppm) beside the dumped templates.
        const QDir dump(qEnvironmentVariable("PELVAR_RANDOM_DUMP"));
        dump.mkpath(QStringLiteral("."));
        const QString kept = dump.filePath(QStringLiteral("seed_%1.pdf").arg(r.seed));
        QFile::remove(kept);
        QFile::copy(file, kept);
    }
    const QRectF area(printable.left() * 0.75 - 2, printable.top() * 0.75 - 2, printable.width() * 0.75 + 4,
                      printable.height() * 0.75 + 4);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!r.once.isEmpty() && !boxes.contains(QLatin1StringView("<word")))
        faults.push_back({QStringLiteral("no text in the PDF"), QString()});
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        if (!area.contains(box)) {
            faults.push_back({QStringLiteral("off the printable area in the PDF"),
                              QStringLiteral("\"%1\" at %2, %3 pt").arg(m.captured(5)).arg(box.left()).arg(box.top())});
            break;
        }
    }
    QHash<QString, int> count;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &w : runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")})
                                .split(blanks, Qt::SkipEmptyParts))
        ++count[w];
    // A word longer than its box's line is broken inside (a narrow table
    // cell): the PDF shows it in pieces, so it is not counted there.
    QSet<QString> broken;
    std::map<QString, std::unique_ptr<ReportTextMetrics>> fonts;
    for (const PreparedPage &page : prepared.pages)
        for (const PreparedItem &item : page.items) {
            if (item.kind != PreparedItemKind::Text || !item.style)
                continue;
            auto &fm = fonts[item.style->font.toQFont().toString()];
            if (!fm)
                fm = std::make_unique<ReportTextMetrics>(item.style->font.toQFont());
            QSet<QString> whole;
            for (const ReportTextLine &line : fm->lines(item.text, item.rect.width() - 2 * item.style->paddingX, item.style->wordWrap))
                for (const QString &w : line.text.split(blanks, Qt::SkipEmptyParts))
                    whole.insert(w);
            for (const QString &w : item.text.split(blanks, Qt::SkipEmptyParts))
                if (!whole.contains(w))
                    broken.insert(w);
        }
    // Nor a word that a broken one's first piece may look like.
    const auto piece = [&broken](const QString &token) {
        return std::any_of(broken.begin(), broken.end(), [&token](const QString &w) { return w.startsWith(token); });
    };
    // And a word broken where a page cut its text between the word's pieces:
    // each piece stands in an item of its own.
    const auto inPieces = [&count](const QString &token) {
        if (count.value(token) != 0)
            return false;
        for (qsizetype k = 1; k < token.size(); ++k)
            if (count.value(token.left(k)) > 0 && count.value(token.mid(k)) > 0)
                return true;
        return false;
    };
    QStringList wrong;
    for (const QString &token : r.once)
        if (count.value(token) != 1 && !piece(token) && !inPieces(token))
            wrong << QStringLiteral("%1×%2").arg(token).arg(count.value(token));
    if (!wrong.isEmpty())
        faults.push_back({QStringLiteral("printed not once in the PDF"),
                          QStringLiteral("%1: %2").arg(wrong.size()).arg(wrong.mid(0, 12).join(QLatin1Char(' ')))});
}

RandomOutcome runRandomTemplate(const RandomReport &r, bool pdf, PreparedReport *keep = nullptr)
{
    RandomOutcome out;
    const auto refused = [&out, &r](const QString &message) {
        out.kind = RandomOutcome::Refused;
        out.message = message;
        if (!CzechMessage(message))
            out.faults.push_back({QStringLiteral("refused without a Czech message"), message});
        if (message.contains(QStringLiteral("100 000 stránek")))
            out.faults.push_back({QStringLiteral("endless pages"), message});
        // Nothing here is made taller by a hook: a text or a table breaks
        // between its lines and a picture is scaled to the page, so an
        // object refused while printing is a print that could have been whole.
        static const QRegularExpression objectTooTall(QStringLiteral("^Objekt \"[^\"]+\" se nevejde na stránku"));
        if (objectTooTall.match(message).hasMatch())
            out.faults.push_back({QStringLiteral("refused an object that breaks or scales"), message});
        // A picture is unreadable only where it was made damaged, and named so.
        if (!r.damagedPicture.isEmpty() && QRegularExpression(r.damagedPicture).match(message).hasMatch())
            return;
        if (message.contains(QStringLiteral("nelze načíst")))
            out.faults.push_back({QStringLiteral("refused a picture as unreadable"), message});
    };
    ReportTemplate tpl;
    try {
        tpl = ReportTemplate::fromXml(r.xml);
    } catch (const EReportError &e) {
        refused(e.message());
        return out;
    } catch (const std::exception &e) {
        out.kind = RandomOutcome::Failed;
        out.faults.push_back({QStringLiteral("exception"), QStringLiteral("loading: %1").arg(QString::fromUtf8(e.what()))});
        return out;
    }
    ReportDataSources sources;
    r.registerSources(sources);
    const double limit = limitSeconds();
    QElapsedTimer clock;
    clock.start();
    ReportHooks hooks;
    hooks.richTextHeight = [&](const QString &rtf, double width) {
        if (clock.elapsed() > limit * 1000)
            throw RandomTemplateTimedOut();
        return ReportRichTextHeight(rtf, width);
    };
    hooks.beforePrint = [&](ReportComponent &c, const ReportPrintState &state) {
        if (clock.elapsed() > limit * 1000)
            throw RandomTemplateTimedOut();
        auto *table = dynamic_cast<ReportTable *>(&c);
        if (!table)
            return;
        table->clear();
        const int row = state.currentRow(QStringLiteral("M"));
        if (row < 0 || row >= static_cast<int>(r.tables.size()))
            return;
        const TableRows &rows = r.tables[static_cast<size_t>(row)];
        for (size_t t = 0; t < rows.size(); ++t)
            for (qsizetype k = 0; k < rows[t].size(); ++k)
                table->addValue(static_cast<int>(t), r.tableCaptions[k], Variant(rows[t][k]));
    };
    PreparedReport prepared;
    try {
        HangWatch watch(r, limit + 10);
        PrepareReport(tpl, sources, ReportVariables(), hooks, prepared);
    } catch (const RandomTemplateTimedOut &) {
        out.seconds = clock.elapsed() / 1000.0;
        out.kind = RandomOutcome::Failed;
        out.faults.push_back({QStringLiteral("time limit"), QStringLiteral("stopped after %1 s").arg(out.seconds)});
        return out;
    } catch (const EReportError &e) {
        out.seconds = clock.elapsed() / 1000.0;
        refused(e.message());
        return out;
    } catch (const std::exception &e) {
        out.seconds = clock.elapsed() / 1000.0;
        out.kind = RandomOutcome::Failed;
        out.faults.push_back({QStringLiteral("exception"), QString::fromUtf8(e.what())});
        return out;
    }
    out.seconds = clock.elapsed() / 1000.0;
    if (out.seconds > limit)
        out.faults.push_back({QStringLiteral("time limit"), QStringLiteral("printed after %1 s").arg(out.seconds)});
    out.pages = prepared.pageCount();
    out.faults = [&] {
        std::vector<Fault> faults = std::move(out.faults);
        for (Fault &f : CheckRandomPrint(r, tpl, prepared))
            faults.push_back(std::move(f));
        return faults;
    }();
    if (r.nearZeroWidth)
        out.faults.push_back({QStringLiteral("near-zero width printed"), QString()});
    if (!r.damagedPicture.isEmpty())
        out.faults.push_back({QStringLiteral("damaged picture printed"), r.damagedPicture});
    if (pdf && out.faults.empty())
        checkPdf(r, prepared, tpl.pages.front()->printableRect(), out.faults);
    if (!out.faults.empty())
        out.kind = RandomOutcome::Failed;
    if (keep)
        *keep = std::move(prepared);
    return out;
}

QString describeFaults(uint64_t seed, const RandomOutcome &o)
{
    QString text = QStringLiteral("seed %1:").arg(seed);
    for (const Fault &f : o.faults)
        text += QStringLiteral("\n  [%1] %2").arg(f.rule, f.detail.left(400));
    return text;
}

// The template and its data, to read or reproduce a failure.
void dumpRandomTemplate(const RandomReport &r, const RandomOutcome &o, const QString &folder)
{
    QDir().mkpath(folder);
    QFile xml(QDir(folder).filePath(QStringLiteral("seed_%1.xml").arg(r.seed)));
    if (xml.open(QIODevice::WriteOnly)) {
        QString head = QStringLiteral("<!-- %1\n").arg(describeFaults(r.seed, o).replace(QStringLiteral("--"), QStringLiteral("- -")));
        head += QStringLiteral("shapes: %1\n").arg(QStringList(r.shapes.begin(), r.shapes.end()).join(QStringLiteral(", ")));
        head += describeData(r) + QStringLiteral("-->\n");
        xml.write(head.toUtf8());
        xml.write(r.xml);
    }
}

bool hasRule(const RandomOutcome &o, const QString &rule)
{
    return std::any_of(o.faults.begin(), o.faults.end(), [&](const Fault &f) { return f.rule == rule; });
}

// The template made smaller while it still breaks `rule` with the seed's
// data: bands and objects left out one by one (a group unwrapped around
// its rows), as long as that leaves the fault. The generator writes every
// object and every band's start and end on lines of their own.
QByteArray minimizeTemplate(RandomReport &r, const QString &rule)
{
    static const QRegularExpression object(QStringLiteral("^<(memo|picture|table|line|richText) ")),
        band(QStringLiteral("^<(reportTitle|pageHeader|columnHeader|reportSummary|columnFooter|pageFooter|header|footer|child|detailData|groupFooter|groupHeader) "));
    QElapsedTimer clock;
    clock.start();
    const QByteArray original = r.xml;
    QStringList lines = QString::fromUtf8(r.xml).split(QLatin1Char('\n'));
    bool smaller = true;
    while (smaller && clock.elapsed() < 120000) {
        smaller = false;
        for (qsizetype i = 0; i < lines.size() && clock.elapsed() < 120000; ++i) {
            const QString line = lines[i].trimmed();
            std::vector<qsizetype> drop;
            if (object.match(line).hasMatch()) {
                // The rows and group headers the checks find their way by stay.
                if (line.contains(QLatin1StringView("name=\"mRow\"")) || line.contains(QLatin1StringView("name=\"mGrp\"")))
                    continue;
                drop.push_back(i);
            } else if (const QRegularExpressionMatch m = band.match(line); m.hasMatch()) {
                const QString close = QStringLiteral("</%1>").arg(m.captured(1));
                qsizetype end = i;
                while (end < lines.size() && !lines[end].contains(close))
                    ++end;
                if (end == lines.size())
                    continue;
                if (m.captured(1) == QLatin1StringView("groupHeader")) {
                    if (rule.contains(QLatin1StringView("group")))
                        continue; // the checks of groups need the group
                    // Unwrapped: its rows stay, its header text and footer go.
                    drop = {i, i + 1, end};
                    for (qsizetype k = i + 1; k < end; ++k)
                        if (lines[k].trimmed().startsWith(QLatin1StringView("<groupFooter")))
                            for (qsizetype e = k; e < end; ++e) {
                                drop.push_back(e);
                                if (lines[e].contains(QLatin1StringView("</groupFooter>")))
                                    break;
                            }
                } else {
                    for (qsizetype k = i; k <= end; ++k)
                        drop.push_back(k);
                }
            } else {
                continue;
            }
            QStringList tried;
            for (qsizetype k = 0; k < lines.size(); ++k)
                if (std::find(drop.begin(), drop.end(), k) == drop.end())
                    tried << lines[k];
            r.narrowTo(tried.join(QLatin1Char('\n')).toUtf8());
            if (hasRule(runRandomTemplate(r, false), rule)) {
                lines = tried;
                smaller = true;
                --i;
            }
        }
    }
    const QByteArray reduced = lines.join(QLatin1Char('\n')).toUtf8();
    r.narrowTo(original);
    return reduced;
}

// Seeds that still fail on the engine as it is, each with what fails:
// left out of the fixed set until the engine prints them whole (the sweep
// still runs their shapes).
const std::map<uint64_t, const char *> kKnownFailing = {};

// Seeds from sweeps, each a shape that once printed wrong: kept groups'
// headers left alone below titles, beside columns, above pictures scaled
// before a footer grew, after blank space left of a cut band, opened where
// a title filled its page (1200119), headers repeated at the top of a
// column nothing else went to (901323, 1201270); a picture of autoSize
// taller than the page on a label (500078), one filling the page beside a
// text that runs past its end (600032); a kept group taller than the next
// page moved on past the paper (630799), a table's header row repeated in
// a column below the title too short for it (650126, and the group
// header repeated above it left alone: 1734502); a page made for footers
// that only the last row's blank space reached into (2000407); a data
// header left alone above a first row whose picture was scaled to a whole
// page (2100255, 2100321); a page begun for the last row's blank rest
// (2002057, 2101931), or for a kept row's, the next row moving on from
// below its blank rest there (2100517); the room a picture left when scaled again to grown
// footers going on as a page of nothing (1201214); a kept row opened in
// blank space a grown page footer took, moved on from below the footer's
// top (2300282); the room between a row's objects going on over columns
// in pieces that print nothing (3100589); a column footer grown with the
// rows of one column leaving the next column short, a kept group's header
// alone at its top (3500562); a first row below a data header heading
// the page moved on by a grown footer, leaving the header alone (3800340);
// a data header gone on below a title that filled its page left alone by
// a group starting a new page (3800433); a group's header repeated above
// nothing in a column laid out again below a grown footer (701374,
// 1300634, 3800072); kept groups' headers heading columns below the title
// left alone by their first row, which went on to the next column or page
// once a footer grew (801723, 1500464); footers grown to leave a kept
// group's or data header room, but not for a line below it, named
// (175, 802607, 1301878, 4300896); a data header gone on below a title that
// filled its page left alone by a kept group moving on from below it
// (2100416); a kept group's header right below a data header heading the
// page moved on with its first row by a grown footer (2100911); a page
// begun for a kept row's blank rest, the next row moving on from below it
// there (2100517); a group's header repeated on a page that only the blank
// rest of its last row went on to, above the next group's header (4700239).
const uint64_t kSweepSeeds[] = {500024,  500078,  500193,  500764,  501480,  501617,  600032,  630799,
                                650126,  700562,  700676,  701374,  800578,  801723,  802272,  802607,
                                802853,  901323,  901477,  1200119, 1201214, 1201270, 1300634, 1301878,
                                1500464, 1734502, 2000407, 2002057, 2100255, 2100321, 2100416, 2100517,
                                2100911, 2101931, 2300282, 3100589, 3500562, 3800072, 3800340, 3800433,
                                4300896, 4700239};

// Seeds of templates with three page columns, a growing page footer and
// tables of tall cells (PELVAR_RANDOM_FOOTER_COLUMNS) that once printed
// wrong: a rich text laid out again above its column's top (501021), a
// page footer grown over the rows of a column a kept-together group left
// (504228), a word broken over pages counted twice (500899), blank space
// left of a band starting a page of headers alone (505849, 506400), and
// the room between a row's objects going on over columns in pieces that
// print nothing (3300052), a kept group's header left alone at a column's
// top laid out again, its first row's picture leaving no break there, and
// the row's table header row printed twice (4200132).
const uint64_t kFooterOverColumnsSeeds[] = {500899, 501021, 504228, 505849, 506400, 3300052, 4200132};

TEST(ReportRandomTemplates, FixedSeedsPrintWholeOrAreRefused)
{
    int printed = 0, refusedCount = 0;
    QStringList failures;
    std::vector<std::pair<uint64_t, bool>> seeds; // a seed, and whether of footers over columns
    for (uint64_t seed = 1; seed <= 300; ++seed)
        seeds.emplace_back(seed, false);
    for (const uint64_t seed : kSweepSeeds)
        seeds.emplace_back(seed, false);
    for (const uint64_t seed : kFooterOverColumnsSeeds)
        seeds.emplace_back(seed, true);
    for (const auto &[seed, footerOverColumns] : seeds) {
        // PELVAR_RANDOM_KNOWN=1 runs the left-out seeds too, to see which print whole by now.
        if (!footerOverColumns && kKnownFailing.count(seed) && !qEnvironmentVariableIsSet("PELVAR_RANDOM_KNOWN"))
            continue;
        const RandomReport r = MakeRandomReport(seed, footerOverColumns);
        const RandomOutcome o = runRandomTemplate(r, seed % 10 == 0);
        if (!o.faults.empty()) {
            failures << describeFaults(seed, o);
            if (qEnvironmentVariableIsSet("PELVAR_RANDOM_DUMP"))
                dumpRandomTemplate(r, o, qEnvironmentVariable("PELVAR_RANDOM_DUMP"));
        }
        else if (o.kind == RandomOutcome::Refused)
            ++refusedCount;
        else
            ++printed;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failing:\n" << failures.join(QLatin1Char('\n')).toStdString();
    // Most print: a generator that made only refusals would test little.
    EXPECT_GT(printed, refusedCount) << printed << " printed, " << refusedCount << " refused";
}

// Runs many seeds once (PELVAR_RANDOM_TEMPLATES) and sorts the failures by
// rule and by the shapes of their templates.
TEST(ReportRandomTemplates, Sweep)
{
    const int count = qEnvironmentVariableIntValue("PELVAR_RANDOM_TEMPLATES");
    if (count <= 0)
        GTEST_SKIP() << "set PELVAR_RANDOM_TEMPLATES to sweep";
    const uint64_t first = qEnvironmentVariableIsSet("PELVAR_RANDOM_SEED") ? qgetenv("PELVAR_RANDOM_SEED").toULongLong() : 100000;
    const QString dump = dumpFolder();
    const bool pdf = qEnvironmentVariableIntValue("PELVAR_RANDOM_PDF") > 0;
    const QStringList wantedShapes = qEnvironmentVariable("PELVAR_RANDOM_SHAPES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::map<QString, int> byRule, byShape, shapesSeen, refusals;
    int printed = 0, refusedCount = 0, failed = 0;
    double slowest = 0;
    uint64_t slowestSeed = 0;
    std::vector<double> printSeconds, refusalSeconds;
    QDir().mkpath(dump);
    QFile refusalLog(QDir(dump).filePath(QStringLiteral("refusals.txt")));
    refusalLog.open(QIODevice::WriteOnly);
    for (uint64_t seed = first; seed < first + static_cast<uint64_t>(count); ++seed) {
        RandomReport r = MakeRandomReport(seed, qEnvironmentVariableIntValue("PELVAR_RANDOM_FOOTER_COLUMNS") > 0);
        if (!std::all_of(wantedShapes.begin(), wantedShapes.end(), [&](const QString &w) { return r.shapes.count(w) > 0; }))
            continue;
        if (qEnvironmentVariableIsSet("PELVAR_RANDOM_XML")) {
            // The seed's data with a template of one's own (a minimized one, edited).
            QFile file(qEnvironmentVariable("PELVAR_RANDOM_XML"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            r.narrowTo(file.readAll());
        }
        PreparedReport pages;
        const RandomOutcome o = runRandomTemplate(r, pdf, &pages);
        if (qEnvironmentVariableIntValue("PELVAR_RANDOM_DESCRIBE") > 0) {
            // The prepared pages item by item, to see a failure.
            QDir().mkpath(dump);
            QFile described(QDir(dump).filePath(QStringLiteral("seed_%1.pages.txt").arg(seed)));
            if (described.open(QIODevice::WriteOnly))
                for (int p = 0; p < pages.pageCount(); ++p)
                    described.write((QStringLiteral("page %1\n").arg(p + 1)
                                     + DescribePreparedPage(pages.pages[static_cast<size_t>(p)]).join(QLatin1Char('\n'))
                                     + QLatin1Char('\n'))
                                        .toUtf8());
        }
        for (const QString &s : r.shapes)
            ++shapesSeen[s];
        if (o.seconds > slowest) {
            slowest = o.seconds;
            slowestSeed = seed;
        }
        if (o.faults.empty()) {
            if (o.kind == RandomOutcome::Refused) {
                ++refusedCount;
                refusalSeconds.push_back(o.seconds);
                static const QRegularExpression names(QStringLiteral("\"[^\"]*\"|[0-9][0-9 ,.]*"));
                ++refusals[QString(o.message).replace(names, QStringLiteral("…")).left(120)];
                refusalLog.write(QStringLiteral("seed %1: %2 | %3\n")
                                     .arg(seed)
                                     .arg(o.message, QStringList(r.shapes.begin(), r.shapes.end()).join(QStringLiteral(", ")))
                                     .toUtf8());
            } else {
                ++printed;
                printSeconds.push_back(o.seconds);
            }
            continue;
        }
        ++failed;
        std::set<QString> rules;
        for (const Fault &f : o.faults)
            rules.insert(f.rule);
        for (const QString &rule : rules)
            ++byRule[rule];
        for (const QString &s : r.shapes)
            ++byShape[s];
        std::printf("%s\n  shapes: %s (%.2f s)\n", qPrintable(describeFaults(seed, o)),
                    qPrintable(QStringList(r.shapes.begin(), r.shapes.end()).join(QStringLiteral(", "))), o.seconds);
        std::fflush(stdout);
        dumpRandomTemplate(r, o, dump);
        if (qEnvironmentVariableIntValue("PELVAR_RANDOM_MINIMIZE") > 0) {
            QFile min(QDir(dump).filePath(QStringLiteral("seed_%1.min.xml").arg(seed)));
            if (min.open(QIODevice::WriteOnly))
                min.write(QStringLiteral("<!-- seed %1, %2; run ReportRandomTemplates.Sweep with PELVAR_RANDOM_SEED=%1 "
                                         "PELVAR_RANDOM_TEMPLATES=1 PELVAR_RANDOM_XML=(this file)\n%3-->\n")
                              .arg(seed)
                              .arg(o.faults.front().rule, describeData(r))
                              .toUtf8()
                          + minimizeTemplate(r, o.faults.front().rule));
        }
    }
    std::printf("\n%d templates from seed %llu: %d printed whole, %d refused, %d failed; slowest %.2f s (seed %llu)\n", count,
                static_cast<unsigned long long>(first), printed, refusedCount, failed, slowest,
                static_cast<unsigned long long>(slowestSeed));
    const auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::printf("median time: %.3f s printed, %.3f s refused\n", median(printSeconds), median(refusalSeconds));
    std::printf("failures by rule:\n");
    for (const auto &[rule, n] : byRule)
        std::printf("  %5d  %s\n", n, qPrintable(rule));
    std::printf("failures by shape (of templates with the shape):\n");
    for (const auto &[shape, n] : byShape)
        std::printf("  %5d / %5d  %s\n", n, shapesSeen[shape], qPrintable(shape));
    std::printf("refusals:\n");
    for (const auto &[message, n] : refusals)
        std::printf("  %5d  %s\n", n, qPrintable(message));
    std::printf("failing templates in %s\n", qPrintable(dump));
    EXPECT_EQ(failed, 0);
}

// The lines of the title the first page holds when it runs over the page
// (0 when that print is refused).
int titleLinesOnFirstPage(uint64_t seed)
{
    const RandomReport r = MakeTitleOverColumnsReport(seed, 400);
    PreparedReport pages;
    if (runRandomTemplate(r, false, &pages).kind != RandomOutcome::Printed || pages.pages.empty())
        return 0;
    int lines = 0;
    for (const PreparedItem &item : pages.pages.front().items)
        if (item.kind == PreparedItemKind::Text && item.text.contains(QLatin1StringView("t0y")))
            lines += static_cast<int>(item.text.count(QLatin1Char('\n'))) + 1;
    return lines;
}

// A seed's templates of page columns and footers that grow (the column
// footer as tall wherever a page ends, the page footer growing with the last
// row, RandomReportMaker::titleOverColumns) with titles of every length up
// to a little past the first page's end: each prints whole or is refused,
// and no length is refused where the lengths beside it both print: where
// footers leave no room is decided on the page the rows stand on, not by
// where the title ends. (Runs of refused lengths may be right: footers
// show the row a page ends on, and where the last row's note ends the page
// the title ends on, or a title's line fits no page below the footers
// grown with it, some lengths of the title are refused with reason.)
// Faults are returned; `printed` and `refused` count the lengths.
QStringList titleLengthFaults(uint64_t seed, int &printed, int &refused)
{
    QStringList faults;
    // A title that runs over the page refused: the lengths of a short page.
    const int onFirstPage = titleLinesOnFirstPage(seed);
    const int last = onFirstPage > 0 ? onFirstPage + 3 : 24;
    std::vector<RandomOutcome> outcomes;
    for (int lines = 1; lines <= last; ++lines) {
        const RandomReport r = MakeTitleOverColumnsReport(seed, lines);
        outcomes.push_back(runRandomTemplate(r, false));
        const RandomOutcome &o = outcomes.back();
        if (!o.faults.empty()) {
            faults << QStringLiteral("title of %1 lines, %2").arg(lines).arg(describeFaults(seed, o));
            if (qEnvironmentVariableIsSet("PELVAR_RANDOM_DUMP"))
                dumpRandomTemplate(r, o, qEnvironmentVariable("PELVAR_RANDOM_DUMP"));
        }
        printed += o.kind == RandomOutcome::Printed;
        refused += o.kind == RandomOutcome::Refused;
    }
    for (size_t i = 1; i + 1 < outcomes.size(); ++i) {
        if (outcomes[i].kind != RandomOutcome::Refused || outcomes[i - 1].kind != RandomOutcome::Printed
            || outcomes[i + 1].kind != RandomOutcome::Printed)
            continue;
        const int lines = static_cast<int>(i) + 1;
        faults << QStringLiteral("seed %1, title of %2 lines: refused between lengths that print: %3")
                      .arg(seed)
                      .arg(lines)
                      .arg(outcomes[i].message);
        if (qEnvironmentVariableIsSet("PELVAR_RANDOM_DUMP")) {
            RandomOutcome o = outcomes[i];
            o.faults.push_back({QStringLiteral("refused between title lengths that print"), o.message});
            dumpRandomTemplate(MakeTitleOverColumnsReport(seed, lines), o, qEnvironmentVariable("PELVAR_RANDOM_DUMP"));
        }
    }
    return faults;
}

// Seeds whose footers once left no room on the page a title of one length
// ended on, where titles a line shorter and a line longer printed.
const uint64_t kTitleLengthSeeds[] = {100064, 100068, 100079};

// Title lengths over page columns with growing footers (titleLengthFaults)
// for a few seeds; many with PELVAR_RANDOM_TITLES (see the top).
TEST(ReportRandomTemplates, TitleLengthsDecideNoRefusal)
{
    const int count = qEnvironmentVariableIntValue("PELVAR_RANDOM_TITLES");
    const uint64_t from = qEnvironmentVariableIsSet("PELVAR_RANDOM_SEED") ? qgetenv("PELVAR_RANDOM_SEED").toULongLong() : 100000;
    std::vector<uint64_t> seeds(std::begin(kTitleLengthSeeds), std::end(kTitleLengthSeeds));
    if (count > 0) {
        seeds.clear();
        for (uint64_t seed = from; seed < from + static_cast<uint64_t>(count); ++seed)
            seeds.push_back(seed);
    }
    int printed = 0, refused = 0;
    QStringList faults;
    for (const uint64_t seed : seeds)
        faults += titleLengthFaults(seed, printed, refused);
    if (count > 0)
        std::printf("%d seeds from %llu: %d titles printed whole, %d refused, %d faults\n", count,
                    static_cast<unsigned long long>(from), printed, refused, static_cast<int>(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
