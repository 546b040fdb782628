/*
 * Checks what TPvrAktualizaceProgramu derives from the settings file: the download addresses, the
 * contact e-mail and the key that verifies a package's signature. Each table-driven case rewrites
 * the settings first and only then creates the object, so the values it returns can be compared
 * with that case alone. The key test passes the returned key on to OveritPodpisSouboru, together
 * with a real file and signature.
 */
#include "StartFixture.h"

#include "PvrSettingsFile.h"
#include "TestSigningKey.h"
#include "uPvrAktualizaceProgramu.h"
#include "uUrPodpisBalicku.h"

#include <QFile>

namespace {

struct PvrAktualizace : StartFixture {
    // The settings file holds exactly these keys of section "Pelvar".
    void nastaveni(const PvrSettings &hodnoty)
    {
        // A later case may omit a key and expect its default: the third address case sets no
        // EmailInfo, so the second case's address must not survive.
        QFile::remove(PvrSettingsFileName());
        WritePvrSettings(hodnoty);
    }
};

TEST_F(PvrAktualizace, TheMakersAddressesComeFromTheSettings)
{
    struct Case {
        const char *name;
        PvrSettings klice;
        QString server;
        QString email;
    };
    const Case cases[] = {
        {"defaults", {}, QStringLiteral("https://www.pelvar.cz"), QStringLiteral("info@pelvar.cz")},
        {"a bare host goes over HTTPS",
         {{"WebServer", QStringLiteral("aktualizace.example.cz")}, {"EmailInfo", QStringLiteral("podpora@example.cz")}},
         QStringLiteral("https://aktualizace.example.cz"), QStringLiteral("podpora@example.cz")},
        {"scheme and port kept, trailing slash dropped", {{"WebServer", QStringLiteral("http://127.0.0.1:8080/")}},
         QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("info@pelvar.cz")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nastaveni(c.klice);
        const TPvrAktualizaceProgramu a;
        EXPECT_EQ(a.GetSetupName(), QStringLiteral("SetupPelvar.tar.gz"));
        EXPECT_EQ(a.GetUrlName(), c.server + QStringLiteral("/Pelvar/download/SetupPelvar.tar.gz"));
        EXPECT_EQ(a.GetUrlPodpis(), c.server + QStringLiteral("/Pelvar/download/SetupPelvar.tar.gz.sig"));
        EXPECT_EQ(a.GetUrlInfo(), c.server + QStringLiteral("/Pelvar/download/info.txt"));
        EXPECT_EQ(a.GetVyrobceEmailInfo(), c.email);
        EXPECT_EQ(a.GetPristupAutAktualizace(), -1);
    }
}

TEST_F(PvrAktualizace, TheSigningKeyIsASettingOnOneLine)
{
    const TestSigningKey vyrobce;
    const TestSigningKey cizi;
    const QString balik = root + QStringLiteral("SetupPelvar.tar.gz");
    {
        // The inner scope closes the file, which flushes the bytes to disk before the verification
        // reads them.
        QFile f(balik);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("package");
    }
    // Signed over the same bytes as the file holds, so only the configured key decides each
    // result.
    const QByteArray podpis = vyrobce.sign("package");
    struct Case {
        const char *name;
        QString klic;
        bool plati;
        // Empty means the reason is not compared, even where the verification fails, as with
        // another key.
        QString duvod;
    };
    const Case cases[] = {
        {"none set", QString(), false, QStringLiteral("Program nemá klíč k ověření podpisu.")},
        {"base64 body", vyrobce.publicBase64(), true, QString()},
        {"with the PEM lines on one line",
         QStringLiteral("-----BEGIN PUBLIC KEY----- ") + vyrobce.publicBase64() + QStringLiteral(" -----END PUBLIC KEY-----"),
         true, QString()},
        {"another key", cizi.publicBase64(), false, QString()},
        {"damaged", QStringLiteral("MCowBQYDK2Vw"), false, QStringLiteral("Klíč k ověření podpisu je poškozený.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nastaveni({{"AktualizaceKlic", c.klic}});
        QString duvod;
        EXPECT_EQ(OveritPodpisSouboru(balik, podpis, TPvrAktualizaceProgramu().GetVerejnyKlic(), &duvod), c.plati);
        if (!c.duvod.isEmpty()) {
            EXPECT_EQ(duvod, c.duvod);
        }
    }
}

} // namespace
