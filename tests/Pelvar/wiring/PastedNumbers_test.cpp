// Numbers pasted in the started program: "Evidence" → "Hodnocení zisku"
// refuses letters pasted into "Sazba za spotřebu" with the field's own
// message and keeps the price, and a price that is no number is named
// rather than taken as none; the evaluation then counts with the price.

#include "ProgramFixture.h"

#include "DBNumberEdit.h"
#include "DataSet.h"
#include "Field.h"
#include "ObdobiLogic.h"
#include "Screenshot.h"
#include "uInfoResultsPvr.h"
#include "uPvrInfoParam.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct PastedNumbers : ProgramFixture {
    // "Evidence" → "Hodnocení zisku", clicked in the main window's tree.
    void hodnoceniZisku()
    {
        QTreeWidget *strom = hlavni->jvStrom;
        strom->expandAll();
        for (QTreeWidgetItemIterator it(strom); *it; ++it)
            if ((*it)->parent() && (*it)->text(0) == cz("Hodnocení zisku")) {
                strom->scrollToItem(*it);
                QTest::mouseClick(strom->viewport(), Qt::LeftButton, {}, strom->visualItemRect(*it).center());
                return;
            }
        ADD_FAILURE() << "no Hodnocení zisku";
    }
    // The result's purchase from the distributor and the saving, summed.
    static QString soucty(TfInfoResultsPvr &r)
    {
        DataSet &t = *r.AdoMd();
        QStringList out;
        for (const char *pole : {"Nakup", "UsporaSpotreba"}) {
            Currency sum;
            Field *f = t.FieldByName(QLatin1String(pole));
            for (int i = 0; i < t.RecordCount(); ++i) sum = sum + t.RowValue(i, f).toCurrency();
            out << QString::number(sum.toDouble(), 'f', 2);
        }
        return out.join(u'/');
    }
};

TEST_F(PastedNumbers, LettersPastedIntoThePriceOfConsumptionAreRefusedAndThePriceStays)
{
    spustit();
    ulozVyrobnu(QStringLiteral("M1"), voMesicni);
    // January: 1375 kWh made, 1000 delivered, 100 bought.
    exec(QStringLiteral("INSERT INTO Fak (Cislo, mesic, rok, KodVyrobny, Vyroba, Dodavka, Odber, TechnologickaSpotreba, "
                        "dVystav, VykupniCena) VALUES ('F1', 1, 2024, 'M1', 1375, 1000, 100, 0, #2024-02-10#, 3)"));
    otevritHlavniOkno();

    QStringList vysledky;
    const auto vysledek = ScriptedAnswer::Do([&vysledky](QDialog &d) {
        vysledky << soucty(dynamic_cast<TfInfoResultsPvr &>(d));
        d.close();
    });
    // The price typed once.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfPvrInfoParam &>(d);
        f.elsVyrobna->SetKeyValue(Variant(QStringLiteral("M1")));
        f.SetObdobi(ObdobiMesic(1, 2024));
        f.activateWindow();
        f.edCenaSpotreba->setFocus();
        f.edCenaSpotreba->selectAll();
        QTest::keyClicks(f.edCenaSpotreba, QStringLiteral("4,80"));
        f.BtnOK->click();
    }));
    dialogs->push(vysledek);
    hodnoceniZisku();

    // Letters pasted over it: refused whole; then a price typed that is no
    // number: named at "OK", the dialog stays; the price as it was goes on.
    QString poVlozeni, poChybe;
    bool otevrenPoChybe = false;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &f = dynamic_cast<TfPvrInfoParam &>(d);
        f.activateWindow();
        QLineEdit *cena = f.edCenaSpotreba;
        cena->setFocus();
        cena->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("Sazba"));
        QTest::keyClick(cena, Qt::Key_V, Qt::ControlModifier);
        poVlozeni = cena->text();
        SaveScreenshot(f, "SazbaZaSpotrebu");
        cena->selectAll();
        QTest::keyClicks(cena, QStringLiteral("4-80"));
        f.BtnOK->click();
        otevrenPoChybe = f.isVisible();
        poChybe = cena->text();
        cena->setText(poVlozeni);
        f.BtnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the paste's message
    dialogs->push(ScriptedAnswer::Press(0)); // the price's message at "OK"
    dialogs->push(vysledek);
    hodnoceniZisku();
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();

    const QList<DialogRequest> &r = dialogs->requests();
    ASSERT_EQ(r.size(), 6) << otazky();
    EXPECT_EQ(r[3].text, cz("Hodnota \"Sazba\" není v poli \"Sazba za spotřebu\" platná: zadejte číslo."));
    EXPECT_EQ(r[4].text, cz("Hodnota \"4-80\" není v poli \"Sazba za spotřebu\" platná: zadejte číslo."));
    EXPECT_EQ(poVlozeni, QStringLiteral("4,80"));
    EXPECT_TRUE(otevrenPoChybe);
    EXPECT_EQ(poChybe, QStringLiteral("4-80"));
    // 100 kWh × 4,80 bought; 375 kWh × 4,80 used of the plant's own.
    EXPECT_EQ(vysledky, (QStringList{QStringLiteral("480.00/1800.00"), QStringLiteral("480.00/1800.00")}));
}

} // namespace
