/*
 * Checks how notification settings are written to XML and read back, above all what a reader gets
 * when parts are absent. TUpznNas holds a single notification and TUpznNasCentral the settings
 * with a window size. SetTextToXml and GetTextFromXml work on the XML text directly, so a caller
 * can change the message without handling the object.
 */
#include "JclSimpleXMLMX.h"
#include "uUrUpzn.h"

#include <gtest/gtest.h>

TEST(Notification, NewNotificationRoundTripsWithTheDefaultLook)
{
    TUpznNas upzn;
    upzn.Text = QStringLiteral("Zkontrolujte odečet <elektroměru> & \"fakturu\"");
    upzn.Url = QStringLiteral("https://example.org/a?b=1");
    upzn.ZobrazitUpozorneniIndividual = true;
    upzn.ZobrazitUpozorneni->ListovaniEvidence = false;
    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("Upzn");
    upzn.SaveToXml(doc.Root());
    const QString xml = doc.SaveToString();
    // Colours are stored as text, by hexadecimal value or by name, and must come back as the same
    // numbers below.
    EXPECT_TRUE(xml.contains(QStringLiteral("ColorBackground=\"$00E7A67B\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("ColorText=\"clWindowText\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Bold=\"0\"")));

    TJclSimpleXMLMX again;
    again.LoadFromString(xml);
    TUpznNas back;
    back.LoadFromXml(again.Root());
    EXPECT_EQ(back.Text, upzn.Text);
    EXPECT_EQ(back.Url, upzn.Url);
    EXPECT_TRUE(back.ZobrazitUpozorneniIndividual);
    EXPECT_FALSE(back.ZobrazitUpozorneni->ListovaniEvidence);
    EXPECT_EQ(back.NastaveniVzhleduTextu.ColorBackground, 0x00E7A67B);
    EXPECT_EQ(back.NastaveniVzhleduTextu.ColorText, clWindowText);
    EXPECT_FALSE(back.NastaveniVzhleduTextu.Bold);
}

TEST(Notification, MissingPartsKeepDefaultsOrTakeTheirOwn)
{
    TJclSimpleXMLMX doc;
    doc.LoadFromString(QStringLiteral("<Upzn Text=\"x\"/>"));
    TUpznNas plain;
    plain.LoadFromXml(doc.Root());
    EXPECT_EQ(plain.NastaveniVzhleduTextu.ColorBackground, 0x00E7A67B);
    EXPECT_FALSE(plain.NastaveniVzhleduTextu.Bold);
    EXPECT_FALSE(plain.ZobrazitUpozorneniIndividual);

    doc.LoadFromString(QStringLiteral("<Upzn><NastaveniVzhleduTextu ColorBackground=\"clRed\"/></Upzn>"));
    TUpznNas look;
    look.LoadFromXml(doc.Root());
    // Bold differs by what is missing. Without the whole element the object keeps its false, but
    // an element without the attribute reads as true.
    EXPECT_TRUE(look.NastaveniVzhleduTextu.Bold);
    EXPECT_EQ(look.NastaveniVzhleduTextu.ColorBackground, clRed);

    doc.LoadFromString(QStringLiteral("<c><VelikostOkna TypVelikostOkna=\"1\" Height=\"90\"/></c>"));
    TUpznNasCentral central;
    central.LoadFromXml(doc.Root());
    EXPECT_EQ(central.VelikostOkna.TypVelikostOkna, voPevna);
    // The missing Width becomes -1, while the Height given beside it is read as 90.
    EXPECT_EQ(central.VelikostOkna.Width, -1);
    EXPECT_EQ(central.VelikostOkna.Height, 90);
    EXPECT_TRUE(central.ZobrazitUpozorneni->ListovaniEvidence);

    TJclSimpleXMLMX out;
    out.Root().Name = QStringLiteral("c");
    // Saving must clear old children first: of the two elements expected below, the first is
    // already VelikostOkna.
    out.Root().Items().Add(QStringLiteral("stary"));
    central.SaveToXml(out.Root());
    ASSERT_EQ(out.Root().Items().Count(), 2);
    EXPECT_EQ(out.Root().Items().Item(0).Name, QStringLiteral("VelikostOkna"));
}

TEST(Notification, SetTextKeepsTheOtherSettings)
{
    QString xml;
    // A blank text does not create a document where there was none.
    TUpznNas::SetTextToXml(QStringLiteral("  "), xml);
    EXPECT_TRUE(xml.isEmpty());
    EXPECT_EQ(TUpznNas::GetTextFromXml(xml), QString());
    TUpznNas::SetTextToXml(QStringLiteral("Pozor"), xml);
    EXPECT_EQ(TUpznNas::GetTextFromXml(xml), QStringLiteral("Pozor"));
    // Gives the stored document an address, so that the next call can show whether it changes the
    // text alone.
    xml.replace(QStringLiteral("Url=\"\""), QStringLiteral("Url=\"https://x\""));
    TUpznNas::SetTextToXml(QString(), xml);
    EXPECT_FALSE(xml.isEmpty()); // an existing document stays, with an empty text
    EXPECT_EQ(TUpznNas::GetTextFromXml(xml), QString());
    EXPECT_TRUE(xml.contains(QStringLiteral("https://x")));
}
