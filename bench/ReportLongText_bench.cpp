// One text of 1 000 and of 8 000 lines prepared over pages, plain and rich:
// splitting a text over pages costs in proportion to its length, so the
// longer one takes about eight times as long.

#include "ReportEngine.h"
#include "ReportRtfCodec.h"
#include "RtfWriter.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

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
