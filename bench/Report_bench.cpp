// A list report of 1 000 and of 10 000 rows prepared and written to PDF,
// against the same text items drawn straight into a QPdfWriter with
// QPainter: what the engine adds to the raw drawing. And one text of 1 000
// and of 8 000 lines prepared over pages, plain and rich: splitting a text
// over pages costs in proportion to its length, so the longer one takes
// about eight times as long. And a photo per row of a list: what the
// prepared report and the process keep of 150 photos; and rich text with a
// phone's photo in every row; each beside the same photos decoded by a
// plain QImageReader at the size the print keeps of them. And what pictures
// take at most: a kilobyte declaring a gigapixel JPEG refused, rows of GIFs
// and BMPs read whole, phones' photos progressive and not (peaks above the
// start of each).

#include "Field.h"
#include "GifBmpWriters.h"
#include "MemTable.h"
#include "PlantPhoto.h"
#include "ReportEngine.h"
#include "ReportError.h"
#include "ReportPdfExport.h"
#include "ReportRtfCodec.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPdfWriter>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>
#include <sys/resource.h>

namespace {

const char *const Words[] = {"Šťastný", "chata", "Hrad", "čáp", "Cesta", "zámek", "Žába", "elektrárna",
                             "Voda", "turbína", "Řeka", "ostrov", "Měření", "dodávka", "Faktura", "úhrada"};

const char kListTemplate[] = R"(<report name="Seznam">
  <page name="Page1" paper="A4">
    <pageHeader name="Hlavicka" height="24">
      <memo name="hId" width="60" height="22" bold="true" frame="bottom" hAlign="right">Číslo</memo>
      <memo name="hNazev" left="60" width="300" height="22" bold="true" frame="bottom">Název</memo>
      <memo name="hKod" left="360" width="120" height="22" bold="true" frame="bottom">Město</memo>
      <memo name="hCastka" left="480" width="238" height="22" bold="true" frame="bottom" hAlign="right">Částka</memo>
    </pageHeader>
    <masterData name="Data" dataSet="Lide" height="18">
      <memo name="mId" width="60" height="18" hAlign="right">[Lide."Id"]</memo>
      <memo name="mNazev" left="60" width="300" height="18">[Lide."Nazev"]</memo>
      <memo name="mKod" left="360" width="120" height="18">[Lide."Mesto"]</memo>
      <memo name="mCastka" left="480" width="238" height="18" hAlign="right" formatKind="numeric" format="#,##0.00">[Lide."Castka"]</memo>
    </masterData>
    <pageFooter name="Paticka" height="20">
      <memo name="mStrana" width="718" height="20" hAlign="center">Strana [Page]</memo>
    </pageFooter>
  </page>
</report>)";

MemTable &people(int rowCount)
{
    static std::map<int, std::unique_ptr<MemTable>> tables;
    std::unique_ptr<MemTable> &table = tables[rowCount];
    if (!table) {
        table = std::make_unique<MemTable>();
        MemTable *t = table.get();
        auto &defs = t->GetFieldDefs();
        defs.add("Id", ftInteger);
        defs.add("Nazev", ftWideString, 60);
        defs.add("Mesto", ftWideString, 30);
        defs.add("Castka", ftCurrency);
        t->Open();
        t->BeginLoad(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            Variant *rec = t->AppendRecordData();
            const unsigned h = static_cast<unsigned>(i) * 2654435761u;
            rec[0] = Variant(i + 1);
            rec[1] = Variant(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(Words[h % 16]),
                                                          QString::fromUtf8(Words[(h >> 4) % 16]))
                                 .arg(i));
            rec[2] = Variant(QString::fromUtf8(Words[(h >> 8) % 16]));
            rec[3] = Variant(Currency::fromRaw(static_cast<int64_t>(h % 100000000)));
        }
        t->EndLoad();
    }
    return *table;
}

PreparedReport prepareList(int rowCount)
{
    static const ReportTemplate tpl = ReportTemplate::fromXml(kListTemplate);
    ReportDataSources sources;
    sources.add(QStringLiteral("Lide"), &people(rowCount));
    PreparedReport out;
    PrepareReport(tpl, sources, ReportVariables(), ReportHooks(), out);
    return out;
}

void BM_PrepareList(benchmark::State &state)
{
    for (auto _ : state) {
        PreparedReport r = prepareList(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(r.pages.size());
    }
}
BENCHMARK(BM_PrepareList)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000);

void BM_ListToPdf(benchmark::State &state)
{
    size_t bytes = 0;
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const PreparedReport r = prepareList(rows);
        const QByteArray pdf = RenderReportToPdf(r, {QStringLiteral("Seznam"), {}, {}, QStringLiteral("Pelvar")});
        bytes = static_cast<size_t>(pdf.size());
    }
    state.counters["pages"] = static_cast<double>(prepareList(rows).pageCount());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListToPdf)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000);

// The baseline: the very texts, fonts and boxes of the prepared list, drawn
// with QPainter::drawText into a QPdfWriter of the same resolution.
void BM_RawTextToPdf(benchmark::State &state)
{
    struct Text {
        QRectF rect;
        QString text;
        int flags;
        int font;
        bool frame;
    };
    const PreparedReport r = prepareList(static_cast<int>(state.range(0)));
    std::vector<QFont> fonts;
    std::vector<std::vector<Text>> pages;
    for (const PreparedPage &p : r.pages) {
        std::vector<Text> texts;
        for (const PreparedItem &item : p.items) {
            const QFont f = item.style->font.toQFont();
            int font = -1;
            for (size_t i = 0; i < fonts.size(); ++i)
                if (fonts[i] == f)
                    font = static_cast<int>(i);
            if (font < 0) {
                fonts.push_back(f);
                font = static_cast<int>(fonts.size()) - 1;
            }
            const int align = item.style->hAlign == ReportHAlign::Right    ? Qt::AlignRight
                            : item.style->hAlign == ReportHAlign::Center ? Qt::AlignHCenter
                                                                          : Qt::AlignLeft;
            texts.push_back({item.rect.adjusted(2, 1, -2, -1), item.text, align | Qt::AlignTop | Qt::TextWordWrap, font,
                             item.style->frame.bottom});
        }
        pages.push_back(std::move(texts));
    }
    const double scale = 600.0 / 96.0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(600);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&writer);
            for (size_t p = 0; p < pages.size(); ++p) {
                if (p > 0)
                    writer.newPage();
                int current = -1;
                for (const Text &t : pages[p]) {
                    if (t.font != current) {
                        painter.setFont(fonts[static_cast<size_t>(t.font)]);
                        current = t.font;
                    }
                    const QRectF box(t.rect.left() * scale, t.rect.top() * scale, t.rect.width() * scale,
                                     t.rect.height() * scale);
                    painter.drawText(box, t.flags, t.text);
                    if (t.frame)
                        painter.drawLine(box.bottomLeft(), box.bottomRight());
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data().size());
    }
}
BENCHMARK(BM_RawTextToPdf)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000);

const char kLongTextTemplate[] = R"(<report name="Text">
  <page name="Page1" paper="A4">
    <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
    <masterData name="Data" height="20" rowCount="1">
      <memo name="mText" width="400" height="20" stretch="grow" paddingY="4" frame="all"/>
      <richText name="rText" width="600" height="20" stretch="grow" frame="all"/>
    </masterData>
    <pageFooter name="Paticka" height="20"><memo name="mStrana" width="300" height="20">Strana [Page]</memo></pageFooter>
  </page>
</report>)";

QString lineText(int i)
{
    return QStringLiteral("Řádek %1: Žluťoučký kůň úpěl ďábelské ódy").arg(i);
}

// The template with one of its two texts: `lines` lines of plain text, or
// as many one-line paragraphs of rich text.
ReportTemplate longText(int lines, bool rich)
{
    ReportTemplate tpl = ReportTemplate::fromXml(kLongTextTemplate);
    auto *memo = tpl.findAs<ReportMemo>(QStringLiteral("mText"));
    auto *richText = tpl.findAs<ReportRichText>(QStringLiteral("rText"));
    if (rich) {
        memo->visible = false;
        QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        for (int i = 1; i <= lines; ++i)
            rtf += QStringLiteral("\\pard{\\b %1}\\par ").arg(RtfEscapeText(lineText(i)));
        richText->rtf = rtf + QLatin1Char('}');
    } else {
        richText->visible = false;
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << lineText(i);
        memo->setPlainText(text.join(QLatin1Char('\n')));
    }
    return tpl;
}

void prepareLongText(benchmark::State &state, bool rich)
{
    const ReportTemplate tpl = longText(static_cast<int>(state.range(0)), rich);
    ReportHooks hooks;
    hooks.richTextHeight = ReportRichTextHeight;
    int pages = 0;
    for (auto _ : state) {
        PreparedReport out;
        PrepareReport(tpl, ReportDataSources(), ReportVariables(), hooks, out);
        pages = out.pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_PrepareLongText(benchmark::State &state) { prepareLongText(state, false); }
BENCHMARK(BM_PrepareLongText)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(8000);

void BM_PrepareLongRichText(benchmark::State &state) { prepareLongText(state, true); }
BENCHMARK(BM_PrepareLongRichText)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(8000);

// A photo per row of a list, 2 000 × 2 000 pixels from a blob field (a
// plant's picture), printed 5 cm wide beside its name: what the prepared
// report keeps of the pictures (counted as the memory limit counts them) and
// the process's peak memory, against 16 MB of pixels a picture holds.
MemTable &photos(int rowCount)
{
    static std::map<int, std::unique_ptr<MemTable>> tables;
    std::unique_ptr<MemTable> &table = tables[rowCount];
    if (!table) {
        table = std::make_unique<MemTable>();
        table->GetFieldDefs().add("Id", ftInteger);
        table->GetFieldDefs().add("Nazev", ftWideString, 60);
        table->GetFieldDefs().add("Foto", ftBlob);
        table->Open();
        for (int i = 1; i <= rowCount; ++i)
            table->AppendRecord({Variant(i), Variant(QStringLiteral("Výrobna %1").arg(i)), Variant(PlantPhotoJpeg(i))});
    }
    return *table;
}

const char kPhotoTemplate[] = R"(<report name="Fotky">
  <page name="Page1" paper="A4">
    <masterData name="Data" dataSet="Vyrobny" height="195">
      <picture name="pFoto" width="189" height="189" dataSet="Vyrobny" dataField="Foto"/>
      <memo name="mNazev" left="200" width="300" height="20">[Vyrobny."Nazev"]</memo>
    </masterData>
    <pageFooter name="Paticka" height="20"><memo name="mStrana" width="300" height="20">Strana [Page] z [TotalPages]</memo></pageFooter>
  </page>
</report>)";

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_PicturePerRow(benchmark::State &state)
{
    static const ReportTemplate tpl = ReportTemplate::fromXml(kPhotoTemplate);
    ReportDataSources sources;
    sources.add(QStringLiteral("Vyrobny"), &photos(static_cast<int>(state.range(0))));
    long long kept = 0;
    int pages = 0;
    const long before = peakRssKb();
    for (auto _ : state) {
        PreparedReport out;
        PrepareReport(tpl, sources, ReportVariables(), ReportHooks(), out);
        kept = PreparedReportBytes(out);
        pages = out.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["prepared_MB"] = static_cast<double>(kept) / (1 << 20);
    // The data set's compressed photos were in memory before.
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024;
    state.counters["rss_before_MB"] = static_cast<double>(before) / 1024;
}
BENCHMARK(BM_PicturePerRow)->Unit(benchmark::kMillisecond)->Arg(150)->Iterations(1);

// The baseline of the picture benchmarks: the same photos decoded by a
// plain QImageReader at the size the print keeps of them, one after
// another; kept, where the print keeps their pixels (a picture object's
// item holds them), or let go of one by one (rich text keeps them encoded).
void plainDecodes(benchmark::State &state, const std::vector<QByteArray> &photos, const QSize &size, bool keep)
{
    for (auto _ : state) {
        std::vector<QImage> kept;
        for (QByteArray photo : photos) {
            QBuffer buffer(&photo);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setScaledSize(size);
            QImage image = reader.read();
            benchmark::DoNotOptimize(image.constBits());
            if (keep)
                kept.push_back(std::move(image));
        }
        benchmark::DoNotOptimize(kept.data());
    }
}

// What the photo benchmark keeps of each photo: 189 units at 300 dpi.
const QSize kPhotoPixels(591, 591);

void BM_PlainPicturePerRow(benchmark::State &state)
{
    MemTable &table = photos(static_cast<int>(state.range(0)));
    std::vector<QByteArray> jpegs;
    for (int row = 0; row < table.RecordCount(); ++row)
        jpegs.push_back(table.RowValue(row, table.FieldByName(QStringLiteral("Foto"))).toByteArray());
    plainDecodes(state, jpegs, kPhotoPixels, true);
}
BENCHMARK(BM_PlainPicturePerRow)->Unit(benchmark::kMillisecond)->Arg(150)->Iterations(1);

// Rich text from a field with a phone's photo of 5 600 × 5 600 pixels in
// every row, each its own, shown 15 cm wide (some 950 dpi as written): each
// photo is decoded once, at no more than the print needs, and the prepared
// text keeps it at 300 dpi.
const std::vector<QByteArray> &richTextPhotoJpegs(int rowCount)
{
    static std::map<int, std::vector<QByteArray>> made;
    std::vector<QByteArray> &jpegs = made[rowCount];
    for (int i = static_cast<int>(jpegs.size()) + 1; i <= rowCount; ++i)
        jpegs.push_back(PlantPhotoJpeg(i, 5600));
    return jpegs;
}

MemTable &richTextPhotos(int rowCount)
{
    static std::map<int, std::unique_ptr<MemTable>> tables;
    std::unique_ptr<MemTable> &table = tables[rowCount];
    if (!table) {
        table = std::make_unique<MemTable>();
        table->GetFieldDefs().add("Id", ftInteger);
        table->GetFieldDefs().add("Popis", ftWideMemo);
        table->Open();
        const std::vector<QByteArray> &jpegs = richTextPhotoJpegs(rowCount);
        for (int i = 1; i <= rowCount; ++i) {
            QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Výrobna %1\\par "
                                         "{\\pict\\jpegblip\\picw5600\\pich5600\\picwgoal8500\\pichgoal8500 ")
                              .arg(i);
            rtf += QString::fromLatin1(jpegs[static_cast<size_t>(i - 1)].toHex());
            rtf += QStringLiteral("}\\par }");
            table->AppendRecord({Variant(i), Variant(rtf)});
        }
    }
    return *table;
}

const char kRichTextPhotoTemplate[] = R"(<report name="Popisy">
  <page name="Page1" paper="A4">
    <masterData name="Data" dataSet="Vyrobny" height="40">
      <richText name="rPopis" width="600" height="40" stretch="grow" dataSet="Vyrobny" dataField="Popis"/>
    </masterData>
  </page>
</report>)";

void BM_RichTextPicturePerRow(benchmark::State &state)
{
    static const ReportTemplate tpl = ReportTemplate::fromXml(kRichTextPhotoTemplate);
    ReportDataSources sources;
    sources.add(QStringLiteral("Vyrobny"), &richTextPhotos(static_cast<int>(state.range(0))));
    ReportHooks hooks;
    hooks.richTextHeight = ReportRichTextHeight;
    long long kept = 0;
    int pages = 0;
    for (auto _ : state) {
        PreparedReport out;
        PrepareReport(tpl, sources, ReportVariables(), hooks, out);
        kept = PreparedReportBytes(out);
        pages = out.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["prepared_MB"] = static_cast<double>(kept) / (1 << 20);
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024;
}
BENCHMARK(BM_RichTextPicturePerRow)->Unit(benchmark::kMillisecond)->Arg(12)->Iterations(1);

// The photos shown 8 500 twips (566.67 units) wide, at 300 dpi.
void BM_PlainRichTextPicturePerRow(benchmark::State &state)
{
    richTextPhotos(static_cast<int>(state.range(0))); // made before, as the print's are
    plainDecodes(state, richTextPhotoJpegs(static_cast<int>(state.range(0))), QSize(1771, 1771), false);
}
BENCHMARK(BM_PlainRichTextPicturePerRow)->Unit(benchmark::kMillisecond)->Arg(12)->Iterations(1);

// Memory above what the process held when a stretch began, at its
// highest since: the kernel's high-water mark, cleared at the start, with
// the heap's free memory handed back first.
class PeakGrowth {
public:
    PeakGrowth()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_start = status("VmRSS");
    }
    double megabytes() const { return double(status("VmHWM") - m_start) / 1024; }

private:
    static long long status(const QByteArray &key) // kB
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }
    long long m_start = 0;
};

// A print of the blob field "Foto" of rows holding `pictures`, in a
// picture object of `box` (its attributes) in every row; what the error
// said where it was refused.
QString printPictures(const std::vector<QByteArray> &pictures, const QByteArray &box)
{
    MemTable table;
    table.GetFieldDefs().add("Foto", ftBlob);
    table.Open();
    for (const QByteArray &picture : pictures)
        table.AppendRecord({Variant(picture)});
    ReportDataSources sources;
    sources.add(QStringLiteral("Vyrobny"), &table);
    const ReportTemplate tpl = ReportTemplate::fromXml(
        R"(<report name="Fotky"><page name="Page1" paper="A4"><masterData name="Data" dataSet="Vyrobny" height="200">)"
        R"(<picture name="pFoto" dataSet="Vyrobny" dataField="Foto" )"
        + box + "/></masterData></page></report>");
    try {
        PreparedReport out;
        PrepareReport(tpl, sources, ReportVariables(), ReportHooks(), out);
        benchmark::DoNotOptimize(out.pageCount());
    } catch (const EReportError &e) {
        return e.message();
    }
    return {};
}

// A JPEG written through libjpeg a row at a time: progressive where asked,
// `fill` giving a row's RGB samples.
QByteArray writeJpeg(int width, int height, bool progressive, const std::function<void(unsigned char *, int)> &fill)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (c.next_scanline < c.image_height) {
        fill(row.data(), int(c.next_scanline));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// A kilobyte of progressive JPEG whose frame header declares 65 500 ×
// 65 500 pixels (its coefficients alone would take 12.6 GB) in a box 100
// units square of each fitting (0 stretched, 1 out of its proportions, 2 at
// its own size, 3 centred): refused at once; the time and the peak above
// the start.
void BM_DeclaredPictureRefused(benchmark::State &state)
{
    static const QByteArray bomb = [] {
        QByteArray jpeg = writeJpeg(16, 16, true, [](unsigned char *row, int y) {
            for (int i = 0; i < 48; ++i)
                row[i] = static_cast<unsigned char>(i * 13 + y * 7);
        });
        const qsizetype frame = jpeg.indexOf(QByteArrayView("\xff\xc2", 2));
        qToBigEndian<quint16>(65500, jpeg.data() + frame + 5);
        qToBigEndian<quint16>(65500, jpeg.data() + frame + 7);
        return jpeg;
    }();
    const char *const boxes[] = {R"(width="100" height="100")", R"(width="100" height="100" keepAspect="false")",
                                 R"(width="100" height="100" stretched="false")",
                                 R"(width="100" height="100" stretched="false" center="true")"};
    const QByteArray box = boxes[state.range(0)];
    const PeakGrowth peak;
    QString error;
    for (auto _ : state)
        error = printPictures({bomb}, box);
    if (!error.contains(QStringLiteral("příliš velký")))
        state.SkipWithError("not refused as too big");
    state.counters["bytes"] = double(bomb.size());
    state.counters["peak_MB"] = peak.megabytes();
}
BENCHMARK(BM_DeclaredPictureRefused)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

// Rows each with a GIF (arg 1 = 0) or a BMP of runs (1) of their own,
// 3 000 × 3 000 pixels, in boxes 5 cm wide: the peak above the start grows
// with the 1.4 MB each row prints, not with the 36 MB of a picture decoded
// whole.
void BM_IndexedPicturePerRow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool bmp = state.range(1) == 1;
    std::vector<QByteArray> pictures;
    for (int row = 0; row < rows; ++row) {
        const QList<QRgb> colours{QColor::fromHsv(row * 47 % 360, 200, 200).rgb(), qRgb(255, 255, 255), qRgb(0, 0, 0),
                                  QColor::fromHsv((row * 47 + 180) % 360, 200, 200).rgb()};
        const auto pixel = [](int x, int y) { return (x / 6 + y / 9) % 4; };
        pictures.push_back(bmp ? RunLengthBmp(3000, 3000, colours, pixel) : LzwGif(3000, 3000, colours, pixel));
    }
    const PeakGrowth peak;
    for (auto _ : state)
        printPictures(pictures, R"(width="189" height="189")");
    state.counters["picture_MB"] = double(pictures.front().size()) / (1 << 20);
    state.counters["peak_MB"] = peak.megabytes();
}
BENCHMARK(BM_IndexedPicturePerRow)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{10, 40, 80}, {0, 1}})
    ->Iterations(1);

// A phone's photo of 48 megapixels (8 000 × 6 000) and one of 100 (10 000 ×
// 10 000), progressive (arg 1 = 1) or in one scan (0), in a box 5 cm wide:
// libjpeg gathers a progressive one whole as coefficients (some 3 bytes a
// pixel) before any line comes out.
void BM_PhotoPeak(benchmark::State &state)
{
    const int megapixels = int(state.range(0));
    const QSize pixels = megapixels == 48 ? QSize(8000, 6000) : QSize(10000, 10000);
    const QByteArray photo = writeJpeg(pixels.width(), pixels.height(), state.range(1) == 1, [&](unsigned char *row, int y) {
        for (int x = 0; x < pixels.width(); ++x) {
            row[3 * x] = static_cast<unsigned char>(x * 255 / pixels.width());
            row[3 * x + 1] = static_cast<unsigned char>(y * 255 / pixels.height());
            row[3 * x + 2] = static_cast<unsigned char>((x ^ y) & 0xff);
        }
    });
    const PeakGrowth peak;
    QString error;
    for (auto _ : state)
        error = printPictures({photo}, R"(width="189" height="189")");
    if (!error.isEmpty())
        state.SkipWithError(error.toUtf8().constData());
    state.counters["photo_MB"] = double(photo.size()) / (1 << 20);
    state.counters["peak_MB"] = peak.megabytes();
}
BENCHMARK(BM_PhotoPeak)->Unit(benchmark::kMillisecond)->ArgsProduct({{48, 100}, {0, 1}})->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
