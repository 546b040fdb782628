/*
 * Builds prepared reports with known content for the export tests and runs command line tools on
 * the files those tests produce. Both builders go the same way: fillPeople defines the fields and
 * opens the table, AppendRecord adds the rows, and PrepareReport joins them with an XML template
 * written in the code. The caller owns the table and hands over a new one for each report, because
 * fillPeople adds the field definitions on every call.
 */
#pragma once
// A two-page Czech report and the tools the export tests read files with.

#include "ReportTestSupport.h"

#include "DateTime.h"

#include <QProcess>
#include <QTemporaryDir>

// Two pages of a price list: title, framed header row, rows with money,
// dates and a long wrapped note, a page footer "Strana x z y".
inline PreparedReport czechReport(MemTable &table, int rows = 40)
{
    // The empty list leaves the table open with its fields and no rows. The rows are appended
    // below instead, because Person holds whole crowns and these amounts have decimals.
    fillPeople(table, {});
    // Amounts are raw ten-thousandths: row 1 gets 12345678, which is 1234.5678, and row 2 gets
    // 2469.1356. LL makes the product 64 bits wide; in int it would overflow from row 174 on.
    for (int i = 1; i <= rows; ++i)
        table.AppendRecord({Variant(i), Variant(QStringLiteral("Žluťoučký kůň č. %1").arg(i)),
                            Variant(i % 2 ? QStringLiteral("Ústí nad Labem") : QStringLiteral("Třeboň")),
                            Variant(Currency::fromRaw(i * 12345678LL))});
    // The three columns, 200 + 140 + 140, add up to the 480 of the title and the footer, so change
    // these widths together.
    const QByteArray xml = R"(<report name="Ceník">
      <page name="Page1" paper="A5">
        <reportTitle name="Titul" height="40">
          <memo name="mTitul" width="480" height="30" fontSize="16" bold="true" hAlign="center">Přehled výroben – ěščřžýáíé</memo>
        </reportTitle>
        <pageHeader name="Hlavicka" height="22">
          <memo name="hNazev" width="200" height="22" bold="true" frame="all" fill="#dddddd">Název</memo>
          <memo name="hMesto" left="200" width="140" height="22" bold="true" frame="all" fill="#dddddd">Město</memo>
          <memo name="hCastka" left="340" width="140" height="22" bold="true" frame="all" fill="#dddddd" hAlign="right">Částka</memo>
        </pageHeader>
        <masterData name="Data" dataSet="Lide" height="18">
          <memo name="mNazev" width="200" height="18" frame="left right bottom">[Lide."Nazev"]</memo>
          <memo name="mMesto" left="200" width="140" height="18" frame="right bottom">[Lide."Mesto"]</memo>
          <memo name="mCastka" left="340" width="140" height="18" frame="right bottom" hAlign="right"
                formatKind="numeric" format="#,##0.00">[Lide."Castka"]</memo>
        </masterData>
        <pageFooter name="Paticka" height="20">
          <line name="lPaticka" width="480" color="#808080"/>
          <memo name="mStrana" top="2" width="480" height="18" hAlign="right">Strana [Page] z [TotalPages]</memo>
        </pageFooter>
      </page></report>)";
    // The name must match both dataSet="Lide" and the [Lide."..."] expressions of the template.
    ReportDataSources sources;
    sources.add(QStringLiteral("Lide"), &table);
    PreparedReport out;
    PrepareReport(ReportTemplate::fromXml(xml), sources, ReportVariables(), ReportHooks(), out);
    return out;
}

// Runs a tool of poppler-utils and returns its standard output.
inline QString runTool(const QString &program, const QStringList &arguments)
{
    // The arguments go to the program as a list, without a shell, so paths with spaces need no
    // quoting. A program that cannot start gives an empty string, which the caller sees as a
    // failed comparison.
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One page for the data exports: a title over three columns, a header row,
// two rows (a name with quotes, money with thousands), a summary with a date
// and the sum.
inline PreparedReport dataReport(MemTable &table)
{
    // AppendRecord takes its values in the order of the fields defined here: Id, Nazev, Mesto,
    // Castka.
    fillPeople(table, {});
    // 1234.5678 has more decimals than the format #,##0.00 prints, so a test can tell an exported
    // value from its printed text 1 234,57.
    table.AppendRecord({Variant(1), Variant(QStringLiteral("Žluťoučký kůň")), Variant(QStringLiteral("Brno")),
                        Variant(Currency::fromRaw(12345678))});
    // The quotes in the name make the exports show their escaping. Both amounts together are
    // 1333.5678, printed as 1 333,57 Kč.
    table.AppendRecord({Variant(2), Variant(QStringLiteral("Pekárna \"U Nováků\"")), Variant(QStringLiteral("Třeboň")),
                        Variant(Currency(99))});
    // The columns start at 0, 40 and 240 and end at 340. The title is 300 wide, so its right edge
    // falls inside the amount column; the spreadsheet tests expect merged cells because of that.
    // SUM names the band Data, so renaming the band means changing the expression too.
    const QByteArray xml = R"(<report name="Výkaz">
      <page name="Page1" paper="A4" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0">
        <reportTitle name="Titul" height="20"><memo name="mTitul" width="300" height="20" bold="true">Výkaz; „Q1“ 2024</memo></reportTitle>
        <pageHeader name="Hlavicka" height="20">
          <memo name="hId" width="40" height="20" hAlign="right" frame="bottom">Č.</memo>
          <memo name="hNazev" left="40" width="200" height="20" frame="bottom">Název</memo>
          <memo name="hCastka" left="240" width="100" height="20" hAlign="right" frame="bottom" fill="#dddddd">Částka</memo>
        </pageHeader>
        <masterData name="Data" dataSet="Lide" height="20">
          <memo name="mId" width="40" height="20" hAlign="right">[Lide."Id"]</memo>
          <memo name="mNazev" left="40" width="200" height="20">[Lide."Nazev"]</memo>
          <memo name="mCastka" left="240" width="100" height="20" hAlign="right" formatKind="numeric" format="#,##0.00">[Lide."Castka"]</memo>
        </masterData>
        <reportSummary name="Souhrn" height="20">
          <memo name="mDatum" width="240" height="20">[Datum]</memo>
          <memo name="mCelkem" left="240" width="100" height="20" hAlign="right" bold="true" formatKind="numeric" format="#,##0.00 Kč">[SUM(Lide."Castka", Data)]</memo>
        </reportSummary>
      </page></report>)";
    ReportDataSources sources;
    sources.add(QStringLiteral("Lide"), &table);
    ReportVariables variables;
    // A fixed day keeps the expected files the same whenever the tests run.
    variables.set(QStringLiteral("Datum"), Variant::fromDateTime(EncodeDate(2024, 3, 5)));
    PreparedReport out;
    PrepareReport(ReportTemplate::fromXml(xml), sources, variables, ReportHooks(), out);
    return out;
}
