// Printing on a printer of a real CUPS print server: the invoice and the
// invoice list are printed from the invoice list of the main window, through
// the print question with "Tisk" and a printer chosen there, and the PDF the
// printer wrote is read back (its texts, its paper, the stamp's pixels).
// Skipped, saying why, where no CUPS scheduler can run.

#include "TiskFixture.h"

#include "CupsPrintQueue.h"
#include "DialogService.h"
#include "HostedSezn.h"
#include "LineArtStamp.h"
#include "Screenshot.h"
#include "uFakVydSezn.h"
#include "uHlavniPvr.h"
#include "uTiskDotazUr.h"
#include "uZavritSeznamy.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace tisk;

namespace {

const QString Kancelar = QStringLiteral("Kancelar");
const QString PdfTiskarna = QStringLiteral("Pelvar_PDF");

// A tool of poppler-utils; its standard output.
QString poppler(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct TiskNaTiskarnu : TiskFixture {
    std::unique_ptr<CupsPrintQueue> cups;
    std::unique_ptr<TfHlavniPvr> hlavni;

    void SetUp() override
    {
        TiskFixture::SetUp();
        if (HasFatalFailure()) return;
        cups = std::make_unique<CupsPrintQueue>();
        if (!cups->skipReason().isEmpty()) GTEST_SKIP() << "no CUPS print server: " << cups->skipReason().toStdString();
        // The default printer is another one than the printer chosen.
        for (const QString &name : {Kancelar, PdfTiskarna}) {
            const QString chyba = cups->addPdfPrinter(name);
            ASSERT_TRUE(chyba.isEmpty()) << chyba.toStdString();
        }
        // The producer's stamp, from a PNG file.
        const QString razitkoSoubor = root + QStringLiteral("razitko.png");
        ASSERT_TRUE(LineArtStamp().save(razitkoSoubor));
        vyrobce({{"RazitkoPodpis", Variant(razitkoSoubor + QStringLiteral(";1"))}});
        Vyrobna p;
        ulozVyrobnu(p);
        ulozDistributoraSAdresou();
        Mesic duben;
        duben.mesic = 4;
        duben.vyroba = "900";
        duben.dodavka = "800";
        ulozFakturu(QStringLiteral("MVE1-0004"), duben);
        Mesic kveten = duben;
        kveten.mesic = 5;
        kveten.vyroba = "13000";
        kveten.dodavka = "12345";
        ulozFakturu(QStringLiteral("MVE1-0005"), kveten);

        hlavni = std::make_unique<TfHlavniPvr>();
        hlavni->FormCreate();
        hlavni->Init();
    }
    void TearDown() override
    {
        if (hlavni) {
            ZavritSeznamy();
            hlavni.reset();
        }
        cups.reset(); // the scheduler stops
        TiskFixture::TearDown();
    }

    // The invoice list of the main window on the invoice; nullptr when it does not open.
    TfFakVydSezn *faktury(const char *cislo)
    {
        IHostedSezn *hosted = hlavni->OpenSezn(1);
        auto *list = hosted ? dynamic_cast<TfFakVydSezn *>(hosted->Form()) : nullptr;
        EXPECT_TRUE(list && list->AdoMd()->Locate(QStringLiteral("cislo"), Variant(QString::fromLatin1(cislo))));
        return list;
    }
    // The print question answered as a user does: "Tisk", copies, the printer.
    static void tisknoutNa(TfTiskDotazUr &dotaz, const QString &tiskarna, int kopie,
                           const QString &screenshot = QString())
    {
        QStringList nabidka;
        for (int i = 0; i < dotaz.cbPrintersDokl->count(); ++i) nabidka << dotaz.cbPrintersDokl->itemText(i);
        EXPECT_EQ(nabidka, (QStringList{Kancelar, PdfTiskarna}));
        dotaz.rbTiskDokl->click();
        EXPECT_TRUE(dotaz.cbPrintersDokl->isEnabled());
        dotaz.editPocetKopiiDokl->setText(QString::number(kopie));
        dotaz.cbPrintersDokl->setCurrentIndex(dotaz.cbPrintersDokl->findText(tiskarna));
        if (!screenshot.isEmpty()) SaveScreenshot(dotaz, screenshot);
        dotaz.BtnOK->click();
    }
    // The same as the answer of the scripted print question.
    static ScriptedAnswer tisknoutNa(const QString &tiskarna, int kopie)
    {
        return ScriptedAnswer::Do([tiskarna, kopie](QDialog &d) {
            auto *dotaz = dynamic_cast<TfTiskDotazUr *>(&d);
            ASSERT_NE(dotaz, nullptr) << d.windowTitle().toStdString();
            tisknoutNa(*dotaz, tiskarna, kopie);
        });
    }
    // The PDF the chosen printer wrote, after its job ended; the other
    // printer printed nothing.
    QString vytisteno(const QString &screenshot)
    {
        const QString chyba = cups->waitForJobs();
        EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
        const QStringList ukoly = cups->completedJobs();
        EXPECT_EQ(ukoly.size(), 1) << ukoly.join(QLatin1Char('\n')).toStdString();
        for (const QString &u : ukoly) EXPECT_TRUE(u.startsWith(PdfTiskarna + QLatin1Char('-'))) << u.toStdString();
        EXPECT_FALSE(QFile::exists(cups->outputFile(Kancelar)));
        const QString pdf = cups->outputFile(PdfTiskarna);
        if (!QFile::exists(pdf)) {
            ADD_FAILURE() << "nothing printed\n" << cups->logTail().toStdString();
            return pdf;
        }
        SavePdfScreenshot(pdf, screenshot);
        KeepScreenshotCopy(pdf, screenshot + QStringLiteral(".pdf"));
        return pdf;
    }
};

} // namespace

// The invoice's print question runs modally as in the program, answered from
// a timer.
TEST_F(TiskNaTiskarnu, InvoicePrintsOnThePrinterChosenInThePrintQuestion)
{
    TfFakVydSezn *list = faktury("MVE1-0005");
    ASSERT_NE(list, nullptr);
    QStringList jinak; // any other window that came up
    bool odpovezeno = false;
    QTimer odpoved;
    QElapsedTimer cekani;
    cekani.start();
    QObject::connect(&odpoved, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (cekani.elapsed() > 30000) odpoved.stop();
            return;
        }
        if (auto *dotaz = dynamic_cast<TfTiskDotazUr *>(modal); dotaz && !odpovezeno) {
            odpovezeno = true;
            tisknoutNa(*dotaz, PdfTiskarna, 2, QStringLiteral("tisk_na_tiskarnu_dotaz"));
            return;
        }
        jinak << modal->windowTitle() + QStringLiteral(": ") + modal->objectName();
        if (auto *d = qobject_cast<QDialog *>(modal)) d->reject();
    });
    odpoved.start(50);
    std::unique_ptr<DialogService> skriptovana = SetDialogService(nullptr);
    const QString chyba = errorOf([&] { list->btnTiskFaktury->click(); });
    SetDialogService(std::move(skriptovana));
    odpoved.stop();
    ASSERT_TRUE(odpovezeno) << otazky();
    EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
    EXPECT_TRUE(jinak.isEmpty()) << jinak.join(QLatin1Char('\n')).toStdString();

    // Two copies of the one-page invoice, each whole, on A4.
    const QString pdf = vytisteno(QStringLiteral("tisk_na_tiskarnu_faktura"));
    const QStringList kopie = text(pdf).split(QChar(0x0C), Qt::SkipEmptyParts);
    ASSERT_EQ(kopie.size(), 2);
    for (const QString &t : kopie)
        for (const char *s : {"MVE1-0005", "05/2024", "E.ON Distribuce, a.s.", "CZ27232433",
                              "Vodní elektrárna Lhota s.r.o.", "1234567/0800", "31.5.2024", "17.6.2024",
                              "Celkem k úhradě", "Množství elektřiny dodané a vykázané z obnovitelného zdroje:"})
            EXPECT_TRUE(t.contains(qs(s))) << s << '\n' << t.toStdString();
    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();

    // The stamp reached the printer with its own pixels.
    const QStringList obrazky = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                    .mid(2);
    ASSERT_EQ(obrazky.size(), 2) << obrazky.join(QLatin1Char('\n')).toStdString(); // one on each copy
    for (const QString &o : obrazky) EXPECT_FALSE(o.contains(QLatin1String(" jpeg "))) << o.toStdString();
    poppler(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, root + QStringLiteral("obr")});
    const QImage zpet(root + QStringLiteral("obr-000.png"));
    const QImage puvodni = LineArtStamp();
    ASSERT_EQ(zpet.size(), puvodni.size());
    int jine = 0;
    for (int y = 0; y < puvodni.height(); ++y)
        for (int x = 0; x < puvodni.width(); ++x) jine += zpet.pixel(x, y) != puvodni.pixel(x, y);
    EXPECT_EQ(jine, 0);
}

TEST_F(TiskNaTiskarnu, InvoiceListPrintsOnThePrinterChosenInThePrintQuestion)
{
    TfFakVydSezn *list = faktury("MVE1-0005");
    ASSERT_NE(list, nullptr);
    dialogs->push(tisknoutNa(PdfTiskarna, 1));
    // A list prints through the system's print dialog, which offers the printer chosen.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto *tisk = dynamic_cast<QPrintDialog *>(&d);
        ASSERT_NE(tisk, nullptr) << d.windowTitle().toStdString();
        EXPECT_EQ(tisk->printer()->printerName(), PdfTiskarna);
        d.accept();
    }));
    const QString chyba = errorOf([&] { list->btnAktualniSeznam->click(); });
    EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(dialogs->requests().size(), 2) << otazky();

    const QString t = text(vytisteno(QStringLiteral("tisk_na_tiskarnu_seznam")));
    for (const char *s : {"MVE1-0004", "MVE1-0005", "Počet: 2"})
        EXPECT_TRUE(t.contains(qs(s))) << s << '\n' << t.toStdString();
}

// A printer that refuses jobs: the print ends with a message naming it, not
// as printed.
TEST_F(TiskNaTiskarnu, PrinterRefusingTheJobEndsTheInvoicePrintWithAMessage)
{
    const QString odmita = cups->refuseJobs(PdfTiskarna);
    ASSERT_TRUE(odmita.isEmpty()) << odmita.toStdString();
    TfFakVydSezn *list = faktury("MVE1-0005");
    ASSERT_NE(list, nullptr);
    dialogs->push(tisknoutNa(PdfTiskarna, 1));
    dialogs->push(ScriptedAnswer::Press(0));
    const QString chyba = errorOf([&] { list->btnTiskFaktury->click(); });
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    const QString zprava = chyba.isEmpty() && !dialogs->requests().isEmpty() ? dialogs->requests().back().text : chyba;
    EXPECT_TRUE(zprava.contains(qs("Tisk na tiskárnu \"Pelvar_PDF\" se nepodařil."))) << zprava.toStdString();
    EXPECT_TRUE(cups->waitForJobs().isEmpty());
    EXPECT_TRUE(cups->completedJobs().isEmpty());
    EXPECT_FALSE(QFile::exists(cups->outputFile(PdfTiskarna)));
}
