// Every shipped template printed through the program's own print classes
// with the longest value each field allows (names, addresses, notes, the
// producer's settings, numbers of twelve digits, a year of months on one
// invoice): nothing is lost, nothing overlaps, nothing runs off the paper.
// The prepared pages say where each item printed; every text is measured as
// the outputs draw it. The PDFs are kept (PELVAR_SCREENSHOTS) to be looked at.

#include "HlaseniFixture.h"
#include "TiskFixture.h"

#include "HostedSezn.h"
#include "ReportPdfExport.h"
#include "ReportPreviewServices.h"
#include "ReportPreviewWindow.h"
#include "ReportPrintedWhole.h"
#include "ReportUnits.h"
#include "uFormUrSeznBase.h"
#include "uHlavniPvr.h"
#include "uPrintCtvrtletniVykaz.h"
#include "uPrintMesicniERU_1_12.h"
#include "uPrintRocniHlaseniOdhad.h"
#include "uPrintZaznamuFakVyd.h"
#include "uTiskDotazUr.h"
#include "uTiskPvr.h"
#include "uZavritSeznamy.h"

#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <map>

using namespace tisk;

namespace {

// Czech words to exactly `length` characters.
QString dlouhy(int length, const char *zacatek = "")
{
    // The leading space separates the repeated copies from each other and from the given
    // beginning. The text depends only on the arguments, so a test can build an expected value
    // again instead of keeping it.
    static const QString slova = qs(" Žluťoučký kůň úpěl ďábelské ódy u Vltavy");
    QString s = qs(zacatek);
    while (s.size() < length) s += slova;
    // The loop adds whole copies and overshoots, so the surplus is cut here. A beginning longer
    // than the length is cut as well.
    s.truncate(length);
    // A blank at the end could get lost on the way to the paper and make the comparison fail. It
    // is replaced, not removed, to keep the length: dlouhy(8, "Výrobna") is first cut to "Výrobna
    // " and then becomes "Výrobnax".
    if (s.endsWith(QLatin1Char(' '))) s.back() = QLatin1Char('x');
    return s;
}
// One word of `length` characters (an e-mail, a web address): it breaks anywhere.
QString slovo(int length)
{
    // The copies are joined without a space, so the result stays one word. One copy has 22
    // characters: for 255 the loop adds twelve, 264 in all, and the cut drops the last nine.
    QString s;
    while (s.size() < length) s += qs("vodni.elektrarna.lhota");
    s.truncate(length);
    return s;
}

// The printable area comes from the first page of the report's template and is applied to the
// prepared pages, so the report must have been prepared before this is called.
void expectPrintedWhole(const TTiskMX &print, const QStringList &values)
{
    ExpectPrintedWhole(print.Prepared(), print.Report().pages.front()->printableRect(), values);
}

// The producer's settings, each as long as its field allows.
std::map<QString, QString> dlouhyVyrobce()
{
    std::map<QString, QString> v;
    // Each value begins with its field's name, so the values differ from each other and a missing
    // one can be told from the message.
    for (const char *pole : {"firma_nazev", "firma_ulice", "firma_psc", "firma_mesto", "firma_ic", "firma_dic", "firma_tel",
                             "firma_ko", "NazevBanky", "cUctu", "KodUctu", "cLicencePodnikatele", "firma_region",
                             "firma_RejstrikText", "firma_RejstrikOddil", "firma_RejstrikVlozka"})
        v[qs(pole)] = dlouhy(255, pole);
    // An address has no spaces to wrap at, so it gets the single long word.
    v[qs("firma_email")] = slovo(255);
    v[qs("TextFak")] = dlouhy(1500, "Text faktury");
    return v;
}

// Sets up the longest settings and distributor once, and lets each test add its plant and invoice.
// What is stored and what is expected both come from dlouhy() with the same arguments, so a length
// changed in one place must be changed in the other.
struct DlouhaFaktura : TiskFixture {
    // Serves twice: SetUp() writes it into the settings, and hodnoty() lists the same values as
    // expected.
    std::map<QString, QString> firma = dlouhyVyrobce();
    QString kodVyrobny = QStringLiteral("VYROBNA-123456X");

    void SetUp() override
    {
        TiskFixture::SetUp();
        MemTable &lokal = *PvrModul()->mdParSys_Lokal;
        // The settings are changed in the module's memory table only; these tests never restart
        // the module, so nothing has to be stored.
        lokal.Edit();
        for (const auto &[pole, hodnota] : firma) lokal.FieldByName(pole)->SetAsString(hodnota);
        lokal.Post();
        ulozDistributora();
    }
    // A plant with every text as long as its column allows.
    void ulozVyrobnu(TVyuctovaciObdobi obdobi, TTarifniSazba sazba = tsJednotarifni, bool zelenyBonus = false)
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni);
        v->SetDefaultValues();
        v->SetCislo(kodVyrobny);
        v->SetStringValue(TVyrobna::iNazev, dlouhy(50, "Výrobna"));
        v->SetVariant(QStringLiteral("AdresaVyrobny"), Variant(dlouhy(200, "Adresa výrobny")));
        v->SetVariant(QStringLiteral("PredavaciMisto"), Variant(dlouhy(30, "EAN")));
        v->SetVariant(QStringLiteral("cSmlouvy"), Variant(dlouhy(20, "Smlouva")));
        v->SetVariant(QStringLiteral("cObj"), Variant(dlouhy(15, "Objednávka")));
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
        v->SetIntegerValue(TVyrobna::iDruhOZE, ozeVodni);
        v->SetBooleanValue(TVyrobna::iZelenyBonus, zelenyBonus);
        v->SetVariant(QStringLiteral("TarifniSazba"), Variant(int(sazba)));
        v->SetVariant(QStringLiteral("NapetiVedeni"), Variant(400000));
        v->SetCurrencyValue(TVyrobna::iVykon, cur("999999999999"));
        v->SetCurrencyValue(TVyrobna::iVykupniCena, cur("0.999"));
        v->SetCurrencyValue(TVyrobna::iDecentralniVyrobniCena, cur("0.025"));
        v->SetCurrencyValue(TVyrobna::iVykupPrebytkuCena, cur("0.1"));
        v->SetCurrencyValue(TVyrobna::iTransformacniZtrata, cur("2"));
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba, cur("223456789012"));
        // Addresses the field by its position after iPocStav_Vyroba, so this line depends on the
        // order of the fields in TVyrobna.
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba + 1, cur("223456789012"));
        v->SetDateTimeValue(TVyrobna::idPripojeni, EncodeDate(2010, 3, 15));
        // The same number as the distributor's IC in ulozDistributora(); it ties the plant to that
        // distributor, so the two must stay equal.
        v->SetStringValue(TVyrobna::iIcAdr, QStringLiteral("27232433"));
        v->Post();
        // The record was saved through its own object, so the module's table has to be read again
        // to contain it.
        PvrModul()->mdVyrobny->Refresh();
    }
    void ulozDistributora()
    {
        auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), pripojeni);
        d->SetDefaultValues();
        d->SetCislo(QStringLiteral("DISTRIBUTOR"));
        d->SetVariant(QStringLiteral("nazev"), Variant(dlouhy(80, "Distributor")));
        d->SetVariant(QStringLiteral("IC"), Variant(QStringLiteral("27232433")));
        d->SetVariant(QStringLiteral("DIC"), Variant(dlouhy(20, "CZ")));
        for (const char *pole : {"sUlice", "sMesto", "ko", "tel", "Fax"})
            d->SetVariant(qs(pole), Variant(dlouhy(50, pole)));
        d->SetVariant(QStringLiteral("sPSC"), Variant(QStringLiteral("370 49")));
        d->Post();
        PvrModul()->mdAdrDistributor->Refresh();
    }
    // Twelve-digit quantities of a month.
    Mesic mesic(int m) const
    {
        Mesic v;
        // Repeats the starting value of kodVyrobny, so the two must be changed together. A test
        // that uses another plant code has to set this field itself, as MonthlyStatements does.
        v.kodVyrobny = "VYROBNA-123456X";
        // Callers pass 0 for an invoice that is not for one single month.
        v.mesic = m;
        v.rok = 2012;
        v.vyroba = "687654321098";
        v.dodavka = "576543210987";
        v.odber = "165432109876";
        v.tech = "54321098765";
        // Each cumulative figure is larger than the month's own, as with 698877665544 against
        // 687654321098 for the production.
        v.kumVyroba = "698877665544";
        v.kumDodavka = "587766554433";
        v.kumOdber = "176655443322";
        v.kumTech = "65544332211";
        return v;
    }
    int faktura(const Mesic &m, const std::function<void(TFakVyd &)> &uprava = {},
                const QString &cislo = QStringLiteral("2024/000000001"))
    {
        return ulozFakturu(cislo, m, [&](TFakVyd &f) {
            f.SetVariant(QStringLiteral("KS"), Variant(QStringLiteral("0123456789")));
            f.SetVariant(QStringLiteral("VyrobniCisloElektromeru"), Variant(dlouhy(30, "Elektroměr")));
            // The caller's changes come last, so they can override the values set above. The test
            // is needed because calling an empty std::function throws.
            if (uprava) uprava(f);
        });
    }
    QStringList hodnoty() const
    {
        QStringList out;
        // Goes through the whole settings map, so a field added to dlouhyVyrobce() is expected on
        // the invoice too unless it is left out here.
        for (const auto &[pole, hodnota] : firma)
            if (pole != QLatin1String("firma_region")) // the invoice has no region
                out << hodnota;
        out << dlouhy(80, "Distributor") << dlouhy(30, "Elektroměr") << dlouhy(20, "Smlouva") << dlouhy(15, "Objednávka");
        for (const char *pole : {"sUlice", "sMesto", "ko", "tel", "Fax"}) out << dlouhy(50, pole);
        return out;
    }
    void vytiskni(TPrintUr &print, const QStringList &values)
    {
        // pdf() comes first because the check reads the prepared pages. The copy is kept before
        // the check, so the PDF is there to look at even when the check fails.
        const QString file = pdf(print);
        KeepScreenshotCopy(file, ScreenshotTestName() + QStringLiteral(".pdf"));
        expectPrintedWhole(print, values);
    }
};

// A monthly invoice with every block shown: meter table, supply, the
// decentralised and surplus prices with their loss notes, the VAT recap.
TEST_F(DlouhaFaktura, MonthlyInvoice)
{
    ulozVyrobnu(voMesicni);
    TPrintZaznamuFakVyd print(faktura(mesic(5)));
    vytiskni(print, hodnoty() << QStringLiteral("2024/000000001"));
}

// A year of months on one invoice of a plant billed yearly, with a two-rate
// meter and the production paid by green bonus (2012).
TEST_F(DlouhaFaktura, InvoiceOfAYearOfMonths)
{
    ulozVyrobnu(voRocni, tsDvoutarifni, true);
    // The months belong to the invoice through its number, which must be the same as the default
    // of faktura().
    for (int m = 1; m <= 12; ++m) ulozVyrobu(mesic(m), QStringLiteral("2024/000000001"));
    Mesic rok = mesic(0);
    TPrintZaznamuFakVyd print(faktura(rok, [](TFakVyd &f) {
        f.SetBooleanValue(TFakVyd::iZelenyBonus, true);
        for (const char *pole : {"DodavkaNT", "DodavkaVT", "DodavkaNTKumul", "DodavkaVTKumul"})
            f.SetVariant(qs(pole), Variant(cur("344444444444")));
    }));
    QStringList mesice;
    // Two digits padded with a zero, so May is "05/2012". Joined below, the twelve form one
    // expected text, "01/2012, 02/2012" and so on, which must be printed in this order.
    for (int m = 1; m <= 12; ++m) mesice << QStringLiteral("%1/2012").arg(m, 2, 10, QLatin1Char('0'));
    vytiskni(print, hodnoty() << mesice.join(QStringLiteral(", ")));
}

// A text invoice: its long text instead of the quantities, one long
// paragraph or 150 of them over several pages.
TEST_F(DlouhaFaktura, TextInvoice)
{
    ulozVyrobnu(voCtvrtletni);
    QStringList odstavce;
    // The lengths go round in a cycle of seven, from 60 to 300 characters: paragraph 1 has 100,
    // paragraph 6 has 300 and paragraph 7 has 60. The paragraphs thus wrap to different numbers of
    // lines and meet the page ends in different places.
    for (int i = 1; i <= 150; ++i) odstavce << dlouhy(60 + i % 7 * 40, qPrintable(QStringLiteral("Odstavec %1:").arg(i)));
    const QString texty[] = {dlouhy(3000, "Fakturujeme"), odstavce.join(QLatin1Char('\n'))};
    int cislo = 0;
    for (const QString &text : texty) {
        SCOPED_TRACE(text.left(20).toStdString());
        TPrintZaznamuFakVyd print(faktura(
            mesic(0), [&](TFakVyd &f) { f.SetVariant(QStringLiteral("TextFak"), Variant(text)); },
            QStringLiteral("2024/00000000%1").arg(++cislo)));
        vytiskni(print, hodnoty() << text);
    }
}

// The monthly production, consumption and OTE statements of a month.
TEST_F(DlouhaFaktura, MonthlyStatements)
{
    const struct {
        const char *name;
        TTypMesicniVykaz typ;
        bool zelenyBonus;
    } cases[] = {{"production", tmvVyroba, false}, {"consumption", tmvSpotreba, false}, {"OTE", tmvVyroba, true}};
    // Production and OTE ask for the same statement type; what sets them apart is the green bonus
    // of the plant.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass saves a new plant, so the code must differ. It is padded to 15 characters,
        // which gives "V-productionXXX"; leftJustified() does not shorten a longer one, so a case
        // name may have at most 13.
        kodVyrobny = QStringLiteral("V-%1").arg(QString::fromLatin1(c.name)).leftJustified(15, QLatin1Char('X'));
        ulozVyrobnu(voCtvrtletni, tsJednotarifni, c.zelenyBonus);
        Mesic m = mesic(5);
        // The bytes are held in a local variable so that the pointer taken from them stays valid
        // while the month is saved.
        const QByteArray kod = kodVyrobny.toLatin1();
        m.kodVyrobny = kod.constData();
        m.rok = 2024;
        const auto print = CreatePrintMesicniVykaz(TVyrobaClass::Instance(), ulozVyrobu(m), c.typ);
        const QString file = pdf(*print);
        KeepScreenshotCopy(file, ScreenshotTestName() + QLatin1Char('_') + QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        expectPrintedWhole(*print, {dlouhy(50, "Výrobna"), dlouhy(200, "Adresa výrobny"), dlouhy(30, "EAN"),
                                    firma.at(qs("firma_nazev")), firma.at(qs("firma_ic")),
                                    firma.at(qs("cLicencePodnikatele")), firma.at(qs("firma_ko"))});
    }
}

// The regulator's reports of a plant with the longest names and twelve-digit figures.
struct DlouhaHlaseni : HlaseniFixture {
    // Fifteen characters, the same length that the other long plant codes in these tests have.
    const QString kod = QStringLiteral("VYROBNA-123456X");
    void SetUp() override
    {
        HlaseniFixture::SetUp();
        // TextFak is left out, and no report below expects it. The temporary byte array lives
        // until nastaveni() returns, so the pointer is good for that call.
        for (const auto &[pole, hodnota] : dlouhyVyrobce())
            if (pole != QLatin1String("TextFak")) nastaveni(pole.toLatin1().constData(), Variant(hodnota));
        // Without a condition, so the distributor's name is the long one whichever address row the
        // plant points to.
        exec(Format(QStringLiteral("update Adr set nazev = %s"), {QuotedStr(dlouhy(80, "Distributor"))}));
        exec(Format(QStringLiteral("insert into Vyrobny (Kod, Nazev, AdresaVyrobny, icAdr, Vykon, NapetiVedeni, DruhOZE, "
                                   "VyuctovaciObdobi, ZelenyBonus) values (%s, %s, %s, '28000001', 999999999999, "
                                   "400000, 1, 2, False)"),
                    {QuotedStr(kod), QuotedStr(dlouhy(50, "Výrobna")), QuotedStr(dlouhy(200, "Adresa výrobny"))}));
        TAdoMD &vyrobny = *PvrModulNutny().mdVyrobny;
        // The plant was inserted by plain SQL, past this table, so the table is closed and opened
        // to read it.
        vyrobny.Close();
        vyrobny.Open();
        // Makes the new plant the current row before its months are saved.
        vyrobny.Locate(QStringLiteral("Kod"), Variant(kod), {});
        // Fills all of 2024, so the quarterly and the monthly report find figures for whichever
        // period they ask.
        for (int m = 1; m <= 12; ++m) vyroba(kod, m, 2024, "987654321098", "654321098765", "876543210987");
    }
    // What every report of the plant prints.
    QStringList hodnoty()
    {
        // The beginnings are the field names, as dlouhyVyrobce() uses them; with another beginning
        // the text would not match the stored one.
        return {dlouhy(200, "Adresa výrobny"), dlouhy(255, "cLicencePodnikatele"), dlouhy(255, "firma_nazev"),
                dlouhy(255, "firma_ko")};
    }
    void vytiskni(TPrintUr &print, const QString &name, const QStringList &values)
    {
        pdf(print, name);
        const QDir out(root + QStringLiteral("out/"));
        // The full name of the PDF is not known here, so whatever PDF lies in the output folder is
        // copied.
        for (const QString &f : out.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            KeepScreenshotCopy(out.filePath(f), ScreenshotTestName() + QStringLiteral(".pdf"));
        expectPrintedWhole(print, values);
    }
};

TEST_F(DlouhaHlaseni, QuarterlyReport)
{
    TPrintCtvrtletniVykaz print;
    // The plant and the period must be set before vytiskni(), which prepares the pages.
    print.SetKodVyrobny(kod);
    print.SetCtvrtleti(2);
    print.SetRok(2024);
    vytiskni(print, qs("ctvrtletni"), hodnoty() << dlouhy(255, "firma_region") << dlouhy(80, "Distributor"));
}

TEST_F(DlouhaHlaseni, MonthlyRegulatorReport)
{
    TPrintMesicniERU_1_12 print;
    print.SetKodVyrobny(kod);
    print.SetMesic(5);
    print.SetRok(2024);
    vytiskni(print, qs("eru"), hodnoty() << dlouhy(255, "firma_region") << dlouhy(50, "Výrobna"));
}

TEST_F(DlouhaHlaseni, AnnualEstimate)
{
    TPrintRocniHlaseniOdhad print;
    print.SetKodVyrobny(kod);
    print.SetRok(2025);
    // The largest value of a 32-bit int. The other two are one and two less, so the three figures
    // can be told apart on the paper.
    print.FVyroba = 2147483647;
    print.FTechSpotreba = 2147483646;
    print.FDodavka = 2147483645;
    vytiskni(print, qs("rocni"), hodnoty() << dlouhy(50, "Výrobna"));
}

// The plants' list printed from its page of the main window the way it is
// shown, into the preview: the list report's layout over pages with eighty
// plants of the longest codes and names.
TEST_F(DlouhaHlaseni, ListReport)
{
    // The codes are V and fourteen digits, from V00000000000001 to V00000000000080. The rows are
    // inserted before the main window is made, so the list finds them when it opens.
    for (int i = 1; i <= 80; ++i)
        exec(Format(QStringLiteral("insert into Vyrobny (Kod, Nazev, AdresaVyrobny, icAdr, Vykon, VyuctovaciObdobi) "
                                   "values (%s, %s, %s, '28000001', 999999999999, 2)"),
                    {QuotedStr(QStringLiteral("V%1").arg(i, 14, 10, QLatin1Char('0'))), QuotedStr(dlouhy(50, "Výrobna")),
                     QuotedStr(dlouhy(200, "Adresa výrobny"))}));
    TfHlavniPvr hlavni;
    hlavni.FormCreate();
    hlavni.Init();
    // Declared after hlavni, so it runs before the window is destroyed, and it closes the lists
    // also when an assertion leaves the test early.
    const auto zavrit = qScopeGuard([] { ZavritSeznamy(); });
    // A cast to a reference throws when the page is of another class, so the test stops here and
    // does not go on with a null pointer.
    auto &seznam = dynamic_cast<TfFormUrSeznBase &>(*hlavni.OpenSezn(4)->Form());
    // Both answers are queued before the click below, because the dialogs open while the click is
    // being handled. Their order is the order of the dialogs: first the print question, then the
    // preview.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &dotaz = dynamic_cast<TfTiskDotazUr &>(d);
        dotaz.rbNahled->setChecked(true);
        dotaz.BtnOK->click();
    }));
    PreparedReport prepared;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &nahled = dynamic_cast<ReportPreviewWindow &>(d);
        ASSERT_TRUE(nahled.report());
        // Copied, because the preview window and its report are gone by the time the pages are
        // checked.
        prepared = *nahled.report();
        d.reject();
    }));
    seznam.btnAktualniSeznam->click();
    // The report is filled in by the second answer only, so both must have run before it is used.
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    const QString file = root + QStringLiteral("seznam.pdf");
    ExportReportToPdf(prepared, file, {});
    KeepScreenshotCopy(file, ScreenshotTestName() + QStringLiteral(".pdf"));
    SavePdfScreenshot(file, ScreenshotTestName());
    // The list must run over to a second page; the check also guards the access to the first page
    // below.
    ASSERT_GE(prepared.pageCount(), 2);
    const PreparedPage &page = prepared.pages.front();
    // There is no print object to ask for the printable area here, so it is taken as the page less
    // 10 mm on each side: a page 210 mm wide leaves 190 mm.
    const double okraj = MmToReportUnits(10);
    // The code of the last plant is expected, so a list that stopped before its end would fail.
    ExpectPrintedWhole(prepared, QRectF(okraj, okraj, page.width - 2 * okraj, page.height - 2 * okraj),
                       {dlouhy(50, "Výrobna"), QStringLiteral("V00000000000080")});
}

} // namespace
