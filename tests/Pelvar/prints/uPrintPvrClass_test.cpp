// What every product print adds after its template is loaded: the contact
// person and the stamp picture of the producer's settings.

#include "TiskFixture.h"

#include "ReportTemplate.h"
#include "ReportVariables.h"
#include "uPrintPvrClass.h"

#include <QImage>

using namespace tisk;

namespace {

// A template cut down to one stamp picture, enough to watch what AfterLoadReport does with it.
struct RazitkoTisk : TiskFixture {
    ReportTemplate sablona;
    ReportPicture *razitko = nullptr;
    ReportVariables vars;

    void SetUp() override
    {
        TiskFixture::SetUp();
        sablona = ReportTemplate::fromXml(QByteArrayLiteral(
            "<report name=\"R\"><page name=\"Page1\"><reportTitle name=\"T\" height=\"100\">"
            "<picture name=\"frxPictureRazitko\" left=\"0\" top=\"0\" width=\"100\" height=\"60\"/>"
            "</reportTitle></page></report>"));
        // The pointer leads into sablona, so it holds only as long as that template is not
        // replaced.
        razitko = sablona.findAs<ReportPicture>(QStringLiteral("frxPictureRazitko"));
        ASSERT_NE(razitko, nullptr);
        // The 4 × 4 picture marks the untouched state: afterwards a null image means cleared, 30 ×
        // 20 means loaded from the file, and 4 × 4 means left alone.
        QImage puvodni(4, 4, QImage::Format_RGB32);
        puvodni.fill(Qt::blue);
        razitko->image = puvodni;
    }
    // The setting is stored first, because AfterLoadReport takes the stamp from the producer's
    // settings.
    void pridej(const QString &razitkoPodpis)
    {
        vyrobce({{"RazitkoPodpis", Variant(razitkoPodpis)}});
        TPrintPvrClass::AfterLoadReport(sablona, vars, false);
    }
};

} // namespace

TEST_F(RazitkoTisk, ContactPersonAndAnEmptySettingClearTheStamp)
{
    pridej(QString());
    EXPECT_EQ(vars.value(QStringLiteral("KontaktniOsoba")).toString(), qs("Jan Novák"));
    EXPECT_EQ(vars.categoryOf(QStringLiteral("KontaktniOsoba")), qs("Základní údaje"));
    EXPECT_TRUE(razitko->image.isNull());
}

TEST_F(RazitkoTisk, StampFileIsLoadedWithItsScaling)
{
    const QString soubor = root + QStringLiteral("razitko.png");
    QImage obrazek(30, 20, QImage::Format_RGB32);
    obrazek.fill(Qt::red);
    ASSERT_TRUE(obrazek.save(soubor));
    // The setting joins the path and a flag with a semicolon; with 0 the picture keeps its own
    // size instead of being stretched.
    pridej(soubor + QStringLiteral(";0"));
    EXPECT_EQ(razitko->image.size(), QSize(30, 20));
    EXPECT_FALSE(razitko->stretched);
    EXPECT_TRUE(razitko->autoSize);
}

TEST_F(RazitkoTisk, MissingStampFileIsToldAndThePrintGoesOn)
{
    const QString soubor = root + QStringLiteral("chybi.png");
    dialogs->push(ScriptedAnswer::Press(0));
    pridej(soubor + QStringLiteral(";1"));
    ASSERT_FALSE(dialogs->requests().isEmpty());
    EXPECT_EQ(dialogs->requests().back().text, qs("Nebyl nalezen soubor s razítkem-podpisem firmy.\n") + soubor +
                                                   qs("\n\nOpravte v nastavení tisku"));
    EXPECT_EQ(dialogs->requests().back().icon, 16);
    // A missing file leaves the template's picture in place, whereas an empty setting clears it.
    EXPECT_EQ(razitko->image.size(), QSize(4, 4));
}
