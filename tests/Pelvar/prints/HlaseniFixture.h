#pragma once
// The regulator's reports over a started program on a fresh program folder:
// a producer in region 3 with an address, a licence and a contact person, a distributor,
// plants and their months written straight into the product database, and
// the reports exported as PDF and read back as text.

#include "StartFixture.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uPrintUr.h"
#include "uPvrModul.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

struct HlaseniFixture : StartFixture {
    static constexpr const char *Distributor = "Distribuce Jih, a.s.";

    void SetUp() override
    {
        StartFixture::SetUp();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        nastaveni("firma_nazev", Variant(QStringLiteral("Solární Týn s.r.o.")));
        nastaveni("firma_ulice", Variant(QStringLiteral("Na Výsluní 7")));
        nastaveni("firma_psc", Variant(QStringLiteral("37501")));
        nastaveni("firma_mesto", Variant(QStringLiteral("Týn nad Vltavou")));
        nastaveni("firma_region", Variant(QStringLiteral("Jižní Čechy")));
        nastaveni("firma_IdKraje", Variant(3));
        nastaveni("cLicencePodnikatele", Variant(QStringLiteral("111234567")));
        nastaveni("firma_ko", Variant(QStringLiteral("Jana Dvořáková")));
        exec(Format(QStringLiteral("insert into Adr (Kod, TypAg, nazev, ic) values ('D1', 2, %s, '28000001')"),
                    {QuotedStr(QString::fromUtf8(Distributor))}));
    }
    void TearDown() override
    {
        SetNowProvider({});
        StartFixture::TearDown();
    }

    void exec(const QString &sql) { ExecSQL(sql, TabPvr()->GetPripojeni().dbServer); }
    // A field of the producer's settings record.
    static void nastaveni(const char *pole, const Variant &value)
    {
        MemTable &lokal = *PvrModulNutny().mdParSys_Lokal;
        lokal.Edit();
        lokal.FieldByName(QString::fromLatin1(pole))->SetValue(value);
        lokal.Post();
    }
    // A plant; the plants table is refreshed and stands on it.
    void vyrobna(const QString &kod, const QString &nazev, const char *vykon, int obdobi = 2,
                 const QString &icAdr = QStringLiteral("28000001"), int napeti = 22000, int druh = 1)
    {
        exec(Format(QStringLiteral("insert into Vyrobny (Kod, Nazev, AdresaVyrobny, icAdr, Vykon, NapetiVedeni, DruhOZE, "
                                   "VyuctovaciObdobi, ZelenyBonus) values (%s, %s, %s, %s, %s, %d, %d, %d, False)"),
                    {QuotedStr(kod), QuotedStr(nazev), QuotedStr(QStringLiteral("Polní 12, Týn nad Vltavou ") + kod),
                     QuotedStr(icAdr), QString::fromLatin1(vykon), napeti, druh, obdobi}));
        TAdoMD &vyrobny = *PvrModulNutny().mdVyrobny;
        vyrobny.Close();
        vyrobny.Open();
        vyrobny.Locate(QStringLiteral("Kod"), Variant(kod), {});
    }
    // A production row (quantities in kWh as decimal texts).
    void vyroba(const QString &kod, int mesic, int rok, const char *vyroba, const char *techSpotreba = "0",
                const char *dodavka = "0")
    {
        static int cislo = 0;
        exec(Format(QStringLiteral("insert into Vyroba (Cislo, dZaloz, mesic, rok, KodVyrobny, Vyroba, VyrobaKumul, "
                                   "Dodavka, DodavkaKumul, Odber, OdberKumul, TechnologickaSpotreba, "
                                   "TechnologickaSpotrebaKumul, DodavkaVT, DodavkaNT, DodavkaVTKumul, DodavkaNTKumul) "
                                   "values ('%d', #2024-01-01#, %d, %d, %s, %s, 0, %s, 0, 0, 0, %s, 0, 0, 0, 0, 0)"),
                    {++cislo, mesic, rok, QuotedStr(kod), QString::fromLatin1(vyroba), QString::fromLatin1(dodavka),
                     QString::fromLatin1(techSpotreba)}));
    }

    // The report exported as PDF; its text (no-break spaces as blanks). With
    // PELVAR_SCREENSHOTS naming a folder, its first page is rendered there as PNG.
    QString pdf(TPrintUr &print, const QString &name)
    {
        print.SetShowDialogExport(false);
        const QString dirOut = root + QStringLiteral("out/");
        QDir().mkpath(dirOut);
        print.SetDirDstExport(dirOut);
        const QString file = print.ShowReport(ttPDF, true);
        EXPECT_FALSE(file.isEmpty());
        if (!file.isEmpty()) SavePdfScreenshot(file, name);
        return pdfText(file);
    }
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00A0), QLatin1Char(' '));
    }
    // The value of a report variable after preparation.
    static QString promenna(TPrintUr &print, const char *name)
    {
        return VarToStr(print.Variables().value(QString::fromUtf8(name)));
    }
    // Clicks a named button of the shown dialog.
    static ScriptedAnswer stisknout(const char *button)
    {
        return ScriptedAnswer::Do([button](QDialog &d) {
            QPushButton *b = d.findChild<QPushButton *>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
        });
    }
    // The texts of the questions asked so far.
    QStringList texty()
    {
        QStringList out;
        for (const DialogRequest &r : dialogs->requests()) out << r.title + QStringLiteral(": ") + r.text;
        return out;
    }
    static void dnes(int rok, int mesic, int den)
    {
        SetNowProvider([t = EncodeDate(rok, mesic, den) + 0.5] { return t; });
    }
};
