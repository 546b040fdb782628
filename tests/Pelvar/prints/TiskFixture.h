#pragma once
// The billing fixture's started program with a producer, a distributor and
// whatever plants, production and invoices a test writes; prints exported
// to PDF and read back as text with pdftotext (no-break spaces as blanks).
// With PELVAR_SCREENSHOTS naming a folder, the first page of every PDF is
// also rendered there as PNG.

#include "VyuctovaniFixture.h"

#include "AdoMD.h"
#include "DateTime.h"
#include "ErrorText.h"
#include "Field.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "uPrintUr.h"
#include "uPvrClass.h"
#include "uPvrModul.h"

#include <QDir>
#include <QProcess>

namespace tisk {

using vyuctovani::cur;
using vyuctovani::qs;

struct Vyrobna {
    const char *kod = "MVE1";
    TVyuctovaciObdobi obdobi = voMesicni;
    bool zelenyBonus = false;
    TTarifniSazba sazba = tsJednotarifni;
    const char *cena = "3.23", *decentralni = "0", *prebytky = "0", *ztrata = "0";
    int pocDodavka = 0, pocVyroba = 0;
    int napeti = 0;
    const char *vykon = "0";
};

// One production month or invoice; the cumulative values are those the
// billing stored on the row.
struct Mesic {
    const char *kodVyrobny = "MVE1";
    int mesic = 5, rok = 2024;
    const char *vyroba = "0", *dodavka = "0", *odber = "0", *tech = "0";
    const char *kumVyroba = "0", *kumDodavka = "0", *kumOdber = "0", *kumTech = "0";
};

struct TiskFixture : vyuctovani::VyuctovaniFixture {
    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        vyrobce({{"firma_nazev", Variant(qs("Vodní elektrárna Lhota s.r.o."))},
                 {"firma_ulice", Variant(qs("U Jezu 12"))},
                 {"firma_psc", Variant(qs("39001"))},
                 {"firma_mesto", Variant(qs("Tábor"))},
                 {"firma_ic", Variant(qs("12345678"))},
                 {"firma_ko", Variant(qs("Jan Novák"))},
                 {"NazevBanky", Variant(qs("Banka 'U Lípy' [Tábor]"))},
                 {"cUctu", Variant(qs("1234567"))},
                 {"KodUctu", Variant(qs("0800"))},
                 {"cLicencePodnikatele", Variant(qs("111234567"))},
                 {"PlatceDPH", Variant(true)}});
    }

    // Fields of the producer's settings record.
    void vyrobce(std::initializer_list<std::pair<const char *, Variant>> pole)
    {
        MemTable &lokal = *PvrModul()->mdParSys_Lokal;
        lokal.Edit();
        for (const auto &[name, value] : pole) lokal.FieldByName(QString::fromLatin1(name))->SetValue(value);
        lokal.Post();
    }

    void ulozVyrobnu(const Vyrobna &p) // a plant with everything the prints show
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni);
        v->SetDefaultValues();
        v->SetCislo(QString::fromLatin1(p.kod));
        v->SetStringValue(TVyrobna::iNazev, qs("Malá vodní elektrárna ") + QString::fromLatin1(p.kod));
        v->SetVariant(QStringLiteral("AdresaVyrobny"), Variant(qs("Lhota u Tábora 5")));
        v->SetVariant(QStringLiteral("PredavaciMisto"), Variant(qs("EAN 859182400100")));
        v->SetVariant(QStringLiteral("cSmlouvy"), Variant(qs("SM-77/2010")));
        v->SetVariant(QStringLiteral("cObj"), Variant(qs("OBJ-15")));
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, p.obdobi);
        v->SetIntegerValue(TVyrobna::iDruhOZE, ozeVodni);
        v->SetBooleanValue(TVyrobna::iZelenyBonus, p.zelenyBonus);
        v->SetVariant(QStringLiteral("TarifniSazba"), Variant(int(p.sazba)));
        v->SetVariant(QStringLiteral("NapetiVedeni"), Variant(p.napeti));
        v->SetCurrencyValue(TVyrobna::iVykon, cur(p.vykon));
        v->SetCurrencyValue(TVyrobna::iVykupniCena, cur(p.cena));
        v->SetCurrencyValue(TVyrobna::iDecentralniVyrobniCena, cur(p.decentralni));
        v->SetCurrencyValue(TVyrobna::iVykupPrebytkuCena, cur(p.prebytky));
        v->SetCurrencyValue(TVyrobna::iTransformacniZtrata, cur(p.ztrata));
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba, Currency(p.pocVyroba));
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba + 1, Currency(p.pocDodavka));
        v->SetDateTimeValue(TVyrobna::idPripojeni, EncodeDate(2010, 3, 15));
        v->SetStringValue(TVyrobna::iIcAdr, QStringLiteral("27232433"));
        v->Post();
        PvrModul()->mdVyrobny->Refresh();
    }
    // The distributor with the address and ids an invoice prints.
    void ulozDistributoraSAdresou()
    {
        auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), pripojeni);
        d->SetDefaultValues();
        d->SetCislo(QStringLiteral("EON"));
        d->SetVariant(QStringLiteral("nazev"), Variant(qs("E.ON Distribuce, a.s.")));
        d->SetVariant(QStringLiteral("IC"), Variant(QStringLiteral("27232433")));
        d->SetVariant(QStringLiteral("DIC"), Variant(QStringLiteral("CZ27232433")));
        d->SetVariant(QStringLiteral("sUlice"), Variant(qs("F. A. Gerstnera 2151/6")));
        d->SetVariant(QStringLiteral("sMesto"), Variant(qs("České Budějovice")));
        d->SetVariant(QStringLiteral("sPSC"), Variant(QStringLiteral("37049")));
        d->Post();
        PvrModul()->mdAdrDistributor->Refresh();
    }

    static void naplnMesic(TVyrobaBase &z, const Mesic &m)
    {
        z.SetKodVyrobny(QString::fromLatin1(m.kodVyrobny));
        z.SetIntegerValue(TVyrobaBase::imesic, m.mesic);
        z.SetIntegerValue(TVyrobaBase::irok, m.rok);
        const char *hodnoty[] = {m.vyroba, m.dodavka, m.odber, m.tech};
        const char *kumul[] = {m.kumVyroba, m.kumDodavka, m.kumOdber, m.kumTech};
        for (int k = kuVyroba; k <= kuTechnologickaSpotreba; ++k) {
            z.SetVariant(KumulUdajPole[k], Variant(cur(hodnoty[k - kuVyroba])));
            z.SetVariant(KumulUdajPole[k] + QStringLiteral("Kumul"), Variant(cur(kumul[k - kuVyroba])));
        }
    }
    // A production row; its id.
    int ulozVyrobu(const Mesic &m, const QString &cFak = QString())
    {
        auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), pripojeni);
        v->SetDefaultValues();
        naplnMesic(*v, m);
        if (!cFak.isEmpty()) v->SetVariant(QStringLiteral("cFak"), Variant(cFak));
        v->Post();
        return v->Id();
    }
    // An invoice with its amounts computed as the editor computes them
    // (VAT 21 % for a VAT payer); `uprava` sets anything else first. Its id.
    int ulozFakturu(const QString &cislo, const Mesic &m, const std::function<void(TFakVyd &)> &uprava = {})
    {
        auto f = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), pripojeni);
        f->SetDefaultValues();
        f->SetCislo(cislo);
        f->SetDefaultValuesVyrobna(QString::fromLatin1(m.kodVyrobny));
        naplnMesic(*f, m);
        f->SetDateTimeValue(TFakVyd::idVystav, EncodeDate(2024, 6, 3));
        f->SetDateTimeValue(TFakVyd::idZdan, EncodeDate(2024, 5, 31));
        f->SetVariant(QStringLiteral("dSplat"), Variant::fromDateTime(EncodeDate(2024, 6, 17)));
        f->SetStringValue(TFakVyd::iIcAdr, QStringLiteral("27232433"));
        if (uprava) uprava(*f);
        TDPH dph;
        dph.DPHz = Currency(21);
        f->PrepocetCena(dph, PvrModul()->PlatceDPH());
        f->Post();
        return f->Id();
    }

    // The print exported to PDF; the file.
    QString pdf(TPrintUr &print)
    {
        const QString out = root + QStringLiteral("pdf/");
        QDir().mkpath(out);
        print.SetShowDialogExport(false);
        print.SetDirDstExport(out);
        const QString file = print.ShowReport(ttPDF, true);
        EXPECT_FALSE(file.isEmpty());
        if (!file.isEmpty()) SavePdfScreenshot(file, ScreenshotTestName());
        return file;
    }
    // The PDF as text, laid out as printed, no-break spaces as blanks.
    static QString text(const QString &pdfFile)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xA0), QLatin1Char(' '));
    }
    QString tiskni(TPrintUr &print) { return text(pdf(print)); }
    // The line of the text holding the label, blanks collapsed; empty when none.
    static QString radek(const QString &text, const QString &label)
    {
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(label)) return line.simplified();
        return QString();
    }
    // The messages the print showed.
    QStringList zpravy()
    {
        QStringList out;
        for (const DialogRequest &r : dialogs->requests()) out << r.text;
        return out;
    }
};

} // namespace tisk
