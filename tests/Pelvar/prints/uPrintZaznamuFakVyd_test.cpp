// The invoice print read back from its PDF. Expected figures are worked out
// by hand from the invoice's rules: the meter start is the plant's initial
// state plus the earlier months, the supply after loss drops the loss in
// whole kWh, each line is price × supply after loss, VAT 21 % to the haléř,
// the sum to pay rounded to 50 haléř.

#include "TiskFixture.h"

#include "ReportPreviewWindow.h"
#include "Screenshot.h"
#include "uPrintZaznamuFakVyd.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>

#include <cstdlib>

using namespace tisk;

namespace {

// Gives most tests here the same pair of invoices. The plant passed in, and an optional change of
// the May invoice, make the variants.
struct FakturaTisk : TiskFixture {
    // A monthly plant with 2 % loss and a decentralised price, its April
    // invoice (800 kWh) and the May one printed here (12,345 kWh supplied).
    int kvetnovaFaktura(Vyrobna p = {}, const std::function<void(TFakVyd &)> &uprava = {})
    {
        // The plant's code is held as a bare pointer and copied on into the months, so the
        // caller's string has to live until this returns.
        ulozVyrobnu(p);
        // One distributor serves all plants of a test; the flag keeps a second call from saving it
        // again.
        if (!maDistributora) ulozDistributoraSAdresou();
        maDistributora = true;
        const QString kod = QString::fromLatin1(p.kod);
        Mesic duben;
        duben.kodVyrobny = p.kod;
        duben.mesic = 4;
        duben.vyroba = "900";
        duben.dodavka = "800";
        // April is stored so that May does not begin at the initial state: its 800 kWh raise the
        // starting reading from 1000 to 1800. Invoice numbers start with the plant's code, so
        // several plants in one test do not collide.
        ulozFakturu(kod + QStringLiteral("-0004"), duben);
        Mesic kveten = duben;
        kveten.mesic = 5;
        kveten.vyroba = "13000";
        kveten.dodavka = "12345";
        // The change is applied to the May invoice alone; April stays as it is.
        return ulozFakturu(kod + QStringLiteral("-0005"), kveten, uprava);
    }
    bool maDistributora = false;
    // A plant on which each rule leaves a trace: a loss to deduct, a second price line and an
    // initial meter state other than zero.
    static Vyrobna mve()
    {
        Vyrobna p;
        p.decentralni = "0.025";
        p.ztrata = "2";
        p.pocDodavka = 1000;
        return p;
    }
};

} // namespace

TEST_F(FakturaTisk, MonthlyInvoicePrintsMeterLinesVatAndSumToPay)
{
    const int id = kvetnovaFaktura(mve());
    TPrintZaznamuFakVyd print(id);
    const QString t = tiskni(print);

    // 1000 + 800 before May; the loss of 12,345 kWh at 2 % is 246.9, so 247 kWh.
    EXPECT_EQ(radek(t, qs("1 800,00")), qs("1 800,00 14 145,00 12 345,00")) << t.toStdString();
    // The metered 12,345 kWh less 247 leaves 12,098, and 12,098 × 3.230 = 39,076.54.
    EXPECT_TRUE(radek(t, qs("Dodaná elektřina")).endsWith(qs("12 098,00 3,230 39 076,54 Kč"))) << t.toStdString();
    EXPECT_TRUE(radek(t, qs("Decentrální výroba")).endsWith(qs("12 098,00 0,025 302,45 Kč")));
    // The lines add up to the base: 39,076.54 + 302.45.
    EXPECT_TRUE(radek(t, qs("Základ DPH (21%)")).endsWith(qs("39 378,99 8 269,59 47 648,58"))) << t.toStdString();
    // 47,648.58 lies nearer to 47,648.50 than to 47,649.00, so the rounding goes down here.
    EXPECT_TRUE(radek(t, qs("Celkem k úhradě")).endsWith(qs("47 648,50 Kč")));
    EXPECT_TRUE(t.contains(qs("po odečtení transformační ztráty")));
    // The bank's name, with an apostrophe and brackets, prints as it is stored.
    for (const char *s : {"MVE1-0005", "05/2024", "E.ON Distribuce, a.s.", "CZ27232433", "Vodní elektrárna Lhota s.r.o.",
                          "Banka 'U Lípy' [Tábor]", "1234567/0800", "31.5.2024", "17.6.2024", "SM-77/2010", "OBJ-15",
                          "Vystavil: Jan Novák", "Číslo licence: 111234567",
                          "Množství elektřiny dodané a vykázané z obnovitelného zdroje:"})
        EXPECT_TRUE(t.contains(qs(s))) << s << '\n' << t.toStdString();
    // Parts of the form that belong to other kinds of plant, tariff or producer must be absent,
    // not merely empty.
    for (const char *s : {"Vlastní spotřeba", "Výkup přebytků", "není plátcem DPH", "Vysoký tarif"})
        EXPECT_FALSE(t.contains(qs(s))) << s;
}

// 1 911 kWh at 12.150 and 0.025: the lines 23 218,65 and 47,78 (47.775 to
// the even haler) make the base, 21 % of it the VAT, both the total.
TEST_F(FakturaTisk, PrintedRecapAddsUp)
{
    // The same energy is billed as one month and as three, and must give the same figures. Without
    // VAT the base itself is rounded: 23,266.43 becomes 23,266.50.
    const struct {
        const char *name;
        TVyuctovaciObdobi obdobi;
        bool platce;
        const char *rekapitulace, *kUhrade;
    } cases[] = {
        {"monthly", voMesicni, true, "23 266,43 4 885,95 28 152,38", "28 152,50 Kč"},
        {"quarterly, three months", voCtvrtletni, true, "23 266,43 4 885,95 28 152,38", "28 152,50 Kč"},
        {"not a VAT payer", voMesicni, false, "", "23 266,50 Kč"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each pass, because the last case turns the VAT off for the whole producer.
        vyrobce({{"PlatceDPH", Variant(c.platce)}});
        Vyrobna p;
        // p.kod only points into this array, so the array has to outlive the saving of plant,
        // months and invoice.
        const QByteArray kod = "V" + QByteArray::number(++n);
        p.kod = kod.constData();
        p.obdobi = c.obdobi;
        p.cena = "12.15";
        p.decentralni = "0.025";
        ulozVyrobnu(p);
        // The distributor is shared by all cases and saved with the first one only.
        if (n == 1) ulozDistributoraSAdresou();
        Mesic m;
        m.kodVyrobny = p.kod;
        m.dodavka = "1911";
        m.vyroba = "1911";
        const QString cislo = QString::fromLatin1(kod) + QStringLiteral("-1");
        // The quarter is split into three rows of 637 kWh, together 1911, tied to the invoice by
        // its number.
        if (c.obdobi != voMesicni) {
            for (int mesic : {4, 5, 6}) {
                Mesic v = m;
                v.mesic = mesic;
                v.dodavka = v.vyroba = "637";
                ulozVyrobu(v, cislo);
            }
            // Month 0 marks an invoice that covers no single month.
            m.mesic = 0;
        }
        TPrintZaznamuFakVyd print(ulozFakturu(cislo, m));
        const QString t = tiskni(print);
        EXPECT_TRUE(radek(t, qs("Dodaná elektřina")).endsWith(qs("1 911,00 12,150 23 218,65 Kč"))) << t.toStdString();
        EXPECT_TRUE(radek(t, qs("Decentrální výroba")).endsWith(qs("1 911,00 0,025 47,78 Kč"))) << t.toStdString();
        if (c.platce)
            EXPECT_TRUE(radek(t, qs("Základ DPH (21%)")).endsWith(qs(c.rekapitulace))) << t.toStdString();
        else
            EXPECT_FALSE(t.contains(qs("Rekapitulace DPH"))) << t.toStdString();
        EXPECT_TRUE(radek(t, qs("Celkem k úhradě")).endsWith(qs(c.kUhrade))) << t.toStdString();
    }
}

TEST_F(FakturaTisk, ProducerSettingsAndPlantChooseWhatPrints)
{
    // The cases run against one database in this order, and a producer setting made by one stays
    // in force for the following ones.
    const struct {
        const char *name;
        std::function<void(FakturaTisk &, Vyrobna &)> nastav;
        std::vector<const char *> ano, ne;
    } cases[] = {
        {"not a VAT payer, e-mail without phone",
         [](FakturaTisk &f, Vyrobna &) {
             // Without VAT no tax is added and the taxable date prints as "--", which is why
             // 31.5.2024 must not appear. The sum to pay is the base 39,378.99 rounded to
             // 39,379.00.
             f.vyrobce({{"PlatceDPH", Variant(false)}, {"firma_email", Variant(qs("lhota@example.cz"))}});
         },
         {"Dodavatel není plátcem DPH.", "Email: lhota@example.cz", "Celkem k úhradě: 39 379,00 Kč", "Datum zdanitelného plnění: --"},
         {"Rekapitulace DPH", "Tel:", "31.5.2024"}},
        {"phone set",
         [](FakturaTisk &f, Vyrobna &) {
             // Also turns the VAT back on and empties the e-mail, undoing what the first case
             // stored.
             f.vyrobce({{"PlatceDPH", Variant(true)}, {"firma_email", Variant(QString())},
                        {"firma_tel", Variant(qs("381 123 456"))}});
         },
         {"Tel: 381 123 456", "Rekapitulace DPH"},
         {"Email:"}},
        {"no loss: the supply as metered",
         [](FakturaTisk &, Vyrobna &p) { p.ztrata = "0"; },
         {"12 345,00 3,230 39 874,35 Kč", "12 345,00 0,025 308,62 Kč"},
         {"transformační ztráty"}},
        {"surplus purchase price",
         [](FakturaTisk &, Vyrobna &p) { p.prebytky = "0.5"; },
         {"Výkup přebytků 12 098,00 0,500 6 049,00 Kč"},
         {}},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray kod = "P" + QByteArray::number(++i);
        Vyrobna p = mve();
        p.kod = kod.constData();
        // Runs before the plant is saved: a case may store producer settings or change the plant,
        // and both have to be in place for the print.
        c.nastav(*this, p);
        TPrintZaznamuFakVyd print(kvetnovaFaktura(p));
        QString t = tiskni(print);
        // Runs of spaces and line breaks become single spaces, so the expected texts can span
        // columns and lines.
        const QString plain = t.simplified();
        for (const char *s : c.ano) EXPECT_TRUE(plain.contains(qs(s))) << s << '\n' << t.toStdString();
        for (const char *s : c.ne) EXPECT_FALSE(plain.contains(qs(s))) << s;
    }
}

// Each tariff starts at its end reading less the month's supply: 37,345 - 7,345 = 30,000 and
// 25,000 - 5,000 = 20,000. The two supplies add up to the 12,345 kWh of the invoice.
TEST_F(FakturaTisk, TwoRateMeterPrintsBothTariffs)
{
    Vyrobna p = mve();
    p.sazba = tsDvoutarifni;
    const int id = kvetnovaFaktura(p, [](TFakVyd &f) {
        f.SetVariant(QStringLiteral("DodavkaNT"), Variant(Currency(5000)));
        f.SetVariant(QStringLiteral("DodavkaVT"), Variant(Currency(7345)));
        f.SetVariant(QStringLiteral("DodavkaNTKumul"), Variant(Currency(25000)));
        f.SetVariant(QStringLiteral("DodavkaVTKumul"), Variant(Currency(37345)));
    });
    TPrintZaznamuFakVyd print(id);
    const QString t = tiskni(print);
    EXPECT_EQ(radek(t, qs("Vysoký tarif (VT)")), qs("Vysoký tarif (VT) 30 000,00 37 345,00 7 345,00")) << t.toStdString();
    EXPECT_EQ(radek(t, qs("Nízký tarif (NT)")), qs("Nízký tarif (NT) 20 000,00 25 000,00 5 000,00"));
    EXPECT_EQ(radek(t, qs("Celkem VT + NT")), qs("Celkem VT + NT 12 345,00"));
    // The starting reading of the single-rate row must not appear beside the tariff rows.
    EXPECT_FALSE(t.contains(qs("1 800,00")));
}

// The year decides: an invoice with the bonus is refused for 2013, while for 2012 it prints and
// meters production instead of supply.
TEST_F(FakturaTisk, GreenBonusFrom2013IsRefusedAnd2012PrintsProduction)
{
    Vyrobna p;
    p.zelenyBonus = true;
    p.pocVyroba = 500;
    ulozVyrobnu(p);
    ulozDistributoraSAdresou();
    Mesic m;
    m.rok = 2013;
    m.vyroba = "13000";
    m.dodavka = "12345";
    // The bonus is set on the invoice as well as on the plant.
    const int id2013 = ulozFakturu(QStringLiteral("FV-2013"), m, [](TFakVyd &f) { f.SetBooleanValue(TFakVyd::iZelenyBonus, true); });
    {
        TPrintZaznamuFakVyd print(id2013);
        // The refusal comes with the printing, not with creating the object.
        const QString chyba = errorOf([&] { pdf(print); });
        EXPECT_TRUE(chyba.contains(qs("Fakturu nelze tisknout"))) << chyba.toStdString();
        EXPECT_TRUE(chyba.contains(qs("Vytiskněte \"Výkaz OTE\"")));
        // The refusal must come before any file is written.
        EXPECT_TRUE(QDir(root + QStringLiteral("pdf")).entryList(QDir::Files).isEmpty());
    }

    Mesic duben;
    duben.mesic = 4;
    duben.rok = 2012;
    duben.vyroba = "700";
    ulozFakturu(QStringLiteral("FV-1204"), duben, [](TFakVyd &f) { f.SetBooleanValue(TFakVyd::iZelenyBonus, true); });
    // Only the year changes; 13,000 produced and 12,345 supplied stay, so the two invoices differ
    // in nothing else that matters here.
    m.rok = 2012;
    const int id2012 = ulozFakturu(QStringLiteral("FV-1205"), m, [](TFakVyd &f) { f.SetBooleanValue(TFakVyd::iZelenyBonus, true); });
    TPrintZaznamuFakVyd print(id2012);
    const QString t = tiskni(print);
    // Production is metered: 500 + 700 before May, 13,000 in May.
    EXPECT_EQ(radek(t, qs("1 200,00")), qs("1 200,00 14 200,00 13 000,00")) << t.toStdString();
    // Own consumption 13,000 - 12,345 = 655 kWh at 3.23.
    EXPECT_TRUE(radek(t, qs("Vlastní spotřeba")).endsWith(qs("655,00 3,230 2 115,65 Kč")));
    EXPECT_TRUE(t.contains(qs("Zelený bonus za množství elektřiny dodané a vykázané z obnovitelného zdroje:")));
}

TEST_F(FakturaTisk, QuarterlyInvoiceListsItsMonthsAndTextInvoicePrintsItsText)
{
    Vyrobna p;
    p.obdobi = voCtvrtletni;
    p.pocDodavka = 250;
    ulozVyrobnu(p);
    ulozDistributoraSAdresou();
    // Stored out of order on purpose: the printed list has to come out sorted by month.
    for (int mesic : {6, 4, 5}) {
        Mesic m;
        m.mesic = mesic;
        m.rok = 2012;
        m.dodavka = "1000";
        // The rows carry the number of the invoice saved further down, which is how it finds its
        // months.
        ulozVyrobu(m, QStringLiteral("FV-Q2"));
    }
    Mesic kvartal;
    kvartal.mesic = 0;
    kvartal.rok = 2012;
    kvartal.dodavka = "3000";
    {
        TPrintZaznamuFakVyd print(ulozFakturu(QStringLiteral("FV-Q2"), kvartal));
        const QString t = tiskni(print);
        EXPECT_TRUE(t.contains(qs("04/2012, 05/2012, 06/2012"))) << t.toStdString();
        // The initial state of 250 plus three times 1,000 kWh gives the end reading 3,250.
        EXPECT_EQ(radek(t, qs("250,00")), qs("250,00 3 250,00 3 000,00"));
    }

    // No production months and a plant not billed monthly: a text invoice.
    TPrintZaznamuFakVyd print(ulozFakturu(QStringLiteral("FV-T1"), kvartal, [](TFakVyd &f) {
        // The brackets must survive as typed: the text is printed as data and not evaluated like
        // an expression of the template.
        f.SetVariant(QStringLiteral("TextFak"), Variant(qs("Fakturujeme nájem trafostanice [Q2].")));
    }));
    const QString t = tiskni(print);
    EXPECT_TRUE(t.contains(qs("Fakturujeme nájem trafostanice [Q2]."))) << t.toStdString();
    // Without production months there is no period to name.
    EXPECT_TRUE(radek(t, qs("Vyúčtovací období")).endsWith(qs("--")));
    for (const char *s : {"Dodaná elektřina", "Počáteční stav", "Decentrální výroba"}) EXPECT_FALSE(t.contains(qs(s))) << s;
}

// The two gaps differ in weight: without a distributor the user is told and the invoice prints,
// without its plant the print fails.
TEST_F(FakturaTisk, MissingPlantStopsAndMissingDistributorIsOnlyToldAbout)
{
    // No distributor is saved in this test, which is what brings up the message.
    ulozVyrobnu(mve());
    Mesic m;
    m.dodavka = "100";
    const int bezDistributora = ulozFakturu(QStringLiteral("FV-1"), m);
    dialogs->push(ScriptedAnswer::Press(0));
    const qsizetype pred = dialogs->requests().size();
    TPrintZaznamuFakVyd print(bezDistributora);
    const QString t = tiskni(print);
    ASSERT_EQ(dialogs->requests().size(), pred + 1);
    EXPECT_EQ(dialogs->requests().back().text,
              qs("<b>Distributor nebyl nalezen.</b><br>Otevřete fakturu, záložka fakturační údaje a zadejte distributora"));
    EXPECT_EQ(dialogs->requests().back().icon, 64);
    EXPECT_TRUE(t.contains(qs("FV-1")));

    const int bezVyrobny =
        ulozFakturu(QStringLiteral("FV-2"), m, [](TFakVyd &f) { f.SetKodVyrobny(QStringLiteral("JINA")); });
    // Creating the print for an unknown plant still succeeds; the error comes from printing, so
    // only that is wrapped.
    TPrintZaznamuFakVyd chybna(bezVyrobny);
    EXPECT_TRUE(errorOf([&] { pdf(chybna); }).endsWith(qs("Chybně uvedena výrobna na faktuře")));
}

// A text invoice whose 130 lines are longer than a page: the text continues
// over three pages, every line once and in order; the invoice's head stands on the
// first page only, its sums after the text on the last, and every page has
// its footer with the printed-by line and its number.
TEST_F(FakturaTisk, LongInvoiceTextRunsOverThePagesWhole)
{
    Vyrobna p;
    p.obdobi = voCtvrtletni;
    ulozVyrobnu(p);
    ulozDistributoraSAdresou();
    QStringList lines;
    for (int i = 1; i <= 130; ++i)
        lines << qs("Řádek %1 textu faktury: nájem trafostanice a údržba přípojky").arg(i, 3, 10, QLatin1Char('0'));
    Mesic kvartal;
    kvartal.mesic = 0;
    kvartal.rok = 2012;
    kvartal.dodavka = "3000";
    TPrintZaznamuFakVyd print(ulozFakturu(QStringLiteral("FV-T9"), kvartal, [&](TFakVyd &f) {
        f.SetVariant(QStringLiteral("TextFak"), Variant(lines.join(QLatin1Char('\n'))));
    }));
    const QString file = pdf(print);
    // Each page's text ends with a form feed, so splitting leaves an empty piece after the last
    // page, removed on the next line.
    QStringList pages = text(file).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(qs("Strana %1 z 3").arg(i + 1))) << i + 1;
        EXPECT_TRUE(pages[i].contains(qs("Vytiskl"))) << i + 1;
        // Comparing with the page index checks both sides at once: the head is there on the first
        // page and absent from the others. The sum to pay is checked likewise for the last.
        EXPECT_EQ(pages[i].contains(qs("Faktura – daňový doklad")), i == 0) << i + 1;
        EXPECT_EQ(pages[i].contains(qs("Celkem k úhradě")), i == 2) << i + 1;
        EXPECT_TRUE(pages[i].contains(qs(" textu faktury"))) << "the text runs on page " << i + 1;
    }
    // Every line once, in order, each whole on one page.
    const QString all = pages.join(QLatin1Char('\n'));
    // The search moves forward only, which proves the order.
    qsizetype at = 0;
    for (const QString &line : lines) {
        // The line break belongs to the search, so a line that was wrapped or cut would not be
        // found.
        const qsizetype found = all.indexOf(line + QLatin1Char('\n'), at);
        // A line not found gives -1, which is below any value of at, so absence and wrong order
        // both fail here.
        ASSERT_GE(found, at) << line.toStdString();
        // A second search over the rest of the text catches a line printed twice, for instance at
        // a page break.
        EXPECT_EQ(all.indexOf(line + QLatin1Char('\n'), found + 1), -1) << line.toStdString();
        at = found + line.size();
    }
    EXPECT_LT(all.indexOf(lines.last()), all.indexOf(qs("Celkem k úhradě")));
    // The three pages as pictures, to look at: pdftoppm numbers them after the name.
    if (const QString pictures = ScreenshotPath(QStringLiteral("LongInvoiceText")); !pictures.isEmpty()) {
        // Runs only when a screenshot path is given; the tool pdftoppm has to be installed then.
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), file, pictures}), 0);
    }
}

// The preview's export starts in the user's documents with the invoice's
// number as the file name (its "/" would make a folder of it).
TEST_F(FakturaTisk, PreviewExportProposesTheInvoiceNumberInTheDocuments)
{
    // Qt on Linux takes the documents folder from user-dirs.dirs in the configuration folder, so a
    // private copy of that file leads it into root.
    const QString config = root + QStringLiteral("config");
    QDir().mkpath(config);
    QDir().mkpath(root + QStringLiteral("Dokumenty"));
    {
        // The inner scope closes the file, so its content is on disk before the print looks for
        // the folder.
        QFile f(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("XDG_DOCUMENTS_DIR=\"" + (root + QStringLiteral("Dokumenty")).toUtf8() + "\"\n");
    }
    const QByteArray puvodni = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // The environment belongs to the whole process, so the guard puts it back even when an ASSERT
    // leaves the test early. An empty old value counts as unset.
    const auto obnovit = qScopeGuard([&] {
        if (puvodni.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", puvodni);
    });

    // The slash has to turn into an underscore: 2024/0005 is proposed as Faktura_2024_0005.
    TPrintZaznamuFakVyd print(kvetnovaFaktura(mve(), [](TFakVyd &f) { f.SetCislo(QStringLiteral("2024/0005")); }));
    QString navrh;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        // The name is read while the preview is open. The cast is unchecked, so this step must
        // meet the preview and no other dialog.
        navrh = static_cast<ReportPreviewWindow &>(d).exportFile;
        d.reject();
    }));
    print.ShowReport(ttNahled, true);
    EXPECT_EQ(navrh, root + QStringLiteral("Dokumenty/Faktura_2024_0005"));
}

namespace {

// The first page of a PDF as a picture at 50 dpi.
QImage firstPage(const QString &pdfFile, const QString &prefix)
{
    // With -singlefile the picture is named by the prefix alone, without a page number, which the
    // loading below depends on.
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                                            QStringLiteral("-singlefile"), pdfFile, prefix}),
              0);
    // The conversion gives four bytes per pixel, which pixelsNear relies on.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Pixels of a page near `colour`.
int pixelsNear(const QImage &page, const QColor &colour)
{
    // Each channel may differ by 12, because JPEG and scaling shift the colours a little: a red of
    // 200 matches from 188 to 212.
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        // Reads the row as QRgb values, so the image must be in a 32-bit format.
        const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            count += std::abs(qRed(line[x]) - colour.red()) <= 12 && std::abs(qGreen(line[x]) - colour.green()) <= 12
                  && std::abs(qBlue(line[x]) - colour.blue()) <= 12;
    }
    return count;
}

} // namespace

// The stamp and signature of the invoice settings print as they are: a
// JPEG of them cut to 40 % is named as the invoice prints ("Chyba načtení
// obrázku." with the file), and the invoice prints without it, never with
// a stamp whose lower part is grey.
TEST_F(FakturaTisk, StampPrintsWholeOrIsNamedAndLeftOut)
{
    const QColor ink(200, 0, 200), grey(128, 128, 128);
    // A single flat colour, so that printed stamp can be recognised by counting pixels.
    QImage stamp(440, 220, QImage::Format_RGB32);
    stamp.fill(ink);
    const QString whole = root + QStringLiteral("razitko.jpg"), cut = root + QStringLiteral("razitko-orez.jpg");
    ASSERT_TRUE(stamp.save(whole, "JPEG", 90));
    {
        // The inner scope closes both files, so the cut one is complete on disk before it is read.
        QFile in(whole), out(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        out.write(bytes.left(bytes.size() * 4 / 10));
    }
    // Secures the premise: Qt loads the cut file without an error, so a check for a null image
    // alone would let it through to the print.
    ASSERT_FALSE(QImage(cut).isNull()) << "Qt's reader prints the cut stamp with its lower part grey";
    const int id = kvetnovaFaktura(mve());
    // Stores the stamp setting and prints the same invoice anew, so the pictures compared below
    // differ in the stamp alone.
    const auto printed = [&](const QString &setting, const QString &name) {
        vyrobce({{"RazitkoPodpis", Variant(setting)}});
        TPrintZaznamuFakVyd print(id);
        return firstPage(pdf(print), root + name);
    };
    const QImage none = printed(QString(), QStringLiteral("bez"));
    ASSERT_TRUE(dialogs->requests().isEmpty());
    const QImage withStamp = printed(whole + QStringLiteral(";1"), QStringLiteral("cele"));
    EXPECT_TRUE(dialogs->requests().isEmpty());
    // The invoice without a stamp has no pixel of this colour, so whatever is counted comes from
    // the stamp.
    EXPECT_GT(pixelsNear(withStamp, ink), 1000);
    EXPECT_EQ(pixelsNear(none, ink), 0);

    dialogs->push(ScriptedAnswer::Press(0));
    const QImage withCut = printed(cut + QStringLiteral(";1"), QStringLiteral("orez"));
    // The list covers the whole test, so one request means the two earlier prints asked nothing
    // and the cut stamp is named once.
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, qs("Chyba načtení obrázku.\n") + cut + qs("\n\nOpravte v nastavení tisku"));
    EXPECT_EQ(dialogs->requests()[0].icon, 16);
    EXPECT_EQ(pixelsNear(withCut, ink), 0);
    // The page may have grey of its own, so the count is compared with the print without a stamp
    // and not with zero.
    EXPECT_EQ(pixelsNear(withCut, grey), pixelsNear(none, grey));
}
