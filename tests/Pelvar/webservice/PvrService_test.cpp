// The reminder service's messages: requests byte for byte as the golden
// envelopes, answers read or refused with a text naming what was wrong, and
// whole calls against a real HTTP server on 127.0.0.1.

#include "FileUtilsMX.h"
#include "PvrSettingsFile.h"
#include "LocalTestServer.h"
#include "ProgramFolder.h"
#include "PvrService.h"
#include "PvrServiceAnswers.h"
#include "SysUtilsMX.h"
#include "TestPaths.h"
#include "uPelvarWS.h"
#include "uPvrModul.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because a function with a return value cannot use the fatal
// form. A file that does not open is reported by name and read as empty, so the caller's
// comparison fails as well.
QByteArray golden(const char *name)
{
    QFile f(TestWebServiceGoldenDir() + QStringLiteral("/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The sample behind both Update.xml and GetNotifikace.xml. It carries a letter outside ASCII and
// the characters &, <, > and ", so the golden files also pin encoding and escaping. Changing a
// field here means changing those files too.
const Notifikace Vzor{QStringLiteral("7F3A-Č&<1>"), true, QStringLiteral("jan.novak@example.cz"),
                      FrekvenceMailu::Ctvtletne, 15, QStringLiteral("Nezapomeňte vystavit fakturu & \"hned\"")};

using pvrws::Envelope;
using pvrws::NotifikaceAnswer;
using pvrws::UpdateAnswer;

// The element content of a complete answer. The escaped &amp; has to come back as a plain & in
// Predmet. The parsing test and the call against the server both compare with these values, and
// the "cut off" case truncates an envelope built from them.
const QByteArray UplnaNotifikace = "<cLicence>ABC</cLicence><Aktivni>true</Aktivni><Email>a@b.cz</Email>"
                                   "<Frekvence>Mesicne</Frekvence><Den>12</Den><Predmet>Faktura &amp; výkaz</Predmet>";

const QByteArray Fault12 = pvrws::Fault("Databáze není dostupná");

// Runs the call and gives back the message of the EPvrServiceError it throws. An exception of
// another type is not caught here and fails the test by itself. A call that throws nothing yields
// "<no error>", so a missing refusal shows up as a readable mismatch.
QString chybaZ(const std::function<void()> &volani)
{
    try {
        volani();
    } catch (const EPvrServiceError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(PvrServiceRequests, EnvelopesMatchTheGoldenFiles)
{
    EXPECT_EQ(SoapRequestGetNotifikace(Vzor.cLicence), golden("GetNotifikace.xml"));
    EXPECT_EQ(SoapRequestUpdate(Vzor), golden("Update.xml"));
    // The variant taking separate parameters, with false, Nikdy, 0 and empty strings, fixes how
    // the lowest and empty values are written.
    EXPECT_EQ(SoapRequestUpdateHelper(Vzor.cLicence, false, QString(), FrekvenceMailu::Nikdy, 0, QString()),
              golden("Update_helper.xml"));
}

// A parameter's text as an XML reader on the server gets it from the envelope.
static QString textPrvku(const QByteArray &envelope, const QString &element)
{
    // Goes through a real XML parser, so entities are resolved and line ends normalised as the
    // standard demands. The first element with that local name counts. Malformed XML ends the loop
    // too, and "<missing>" keeps an absent element apart from an empty one.
    QXmlStreamReader r(envelope);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element) return r.readElementText();
    return QStringLiteral("<missing>");
}

// Texts reach the server as they were given, or are refused naming the parameter.
TEST(PvrServiceRequests, TextsArriveAsGivenOrAreRefused)
{
    // An XML reader turns a literal CR LF or a lone CR into LF, so these texts survive only if
    // each CR is sent as a character reference. The emoji is a surrogate pair in UTF-16 and must
    // pass, unlike the lone halves refused below.
    const QString vracene[] = {QStringLiteral("a\r\nb"), QStringLiteral("konec\r"), QStringLiteral("\r\r\n\tx"),
                               QStringLiteral("úsměv 😀 <&>")};
    for (const QString &text : vracene) {
        Notifikace n = Vzor;
        n.Predmet = text;
        n.Email = text;
        const QByteArray envelope = SoapRequestUpdate(n);
        EXPECT_EQ(textPrvku(envelope, QStringLiteral("Predmet")), text);
        EXPECT_EQ(textPrvku(envelope, QStringLiteral("Email")), text);
        EXPECT_FALSE(envelope.contains('\r'));
        EXPECT_EQ(textPrvku(SoapRequestGetNotifikace(text), QStringLiteral("cLicence")), text);
    }
    // Only the CR becomes a reference; the LF after it stays literal, since normalisation leaves
    // it alone.
    EXPECT_TRUE(SoapRequestUpdate(Notifikace{Vzor.cLicence, true, {}, FrekvenceMailu::Mesicne, 1, QStringLiteral("a\r\nb")})
                    .contains("<Predmet>a&#13;\nb</Predmet>"));

    // Characters XML 1.0 cannot carry even as references: control characters, U+FFFE and unpaired
    // surrogates. Positions in the message count from 1, so in "ab", U+0001, "cd" the bad one is
    // at 3, and a bad first character is at 1.
    const struct {
        QString text;
        const char *znak;
    } odmitnute[] = {
        {QStringLiteral("ab") + QChar(1) + QStringLiteral("cd"), "na pozici 3 obsahuje znak U+0001"},
        {QStringLiteral("a") + QChar(0), "na pozici 2 obsahuje znak U+0000"},
        {QStringLiteral("x") + QChar(0x1F), "na pozici 2 obsahuje znak U+001F"},
        {QStringLiteral("a") + QChar(0xFFFE), "na pozici 2 obsahuje znak U+FFFE"},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), "na pozici 2 obsahuje znak U+D800"},
        {QChar(0xDC00) + QStringLiteral("b"), "na pozici 1 obsahuje znak U+DC00"},
    };
    for (const auto &o : odmitnute) {
        SCOPED_TRACE(o.znak);
        Notifikace predmet = Vzor;
        predmet.Predmet = o.text;
        EXPECT_EQ(chybaZ([&] { SoapRequestUpdate(predmet); }),
                  QStringLiteral("Text prvku \"Predmet\" nelze odeslat na server Pelvar: ") + QString::fromUtf8(o.znak) +
                      QStringLiteral(", který XML nepřenese."));
        // The other arguments are valid here, so the refusal has to name cLicence. It must come
        // from each function that takes the identifier, not just from the one sending the whole
        // record.
        EXPECT_TRUE(chybaZ([&] { SoapRequestUpdateHelper(o.text, true, {}, FrekvenceMailu::Mesicne, 1, {}); })
                        .startsWith(QStringLiteral("Text prvku \"cLicence\"")));
        EXPECT_TRUE(chybaZ([&] { SoapRequestGetNotifikace(o.text); }).startsWith(QStringLiteral("Text prvku \"cLicence\"")));
    }
}

TEST(PvrServiceResponses, NotifikaceIsReadFromItsMembers)
{
    EXPECT_EQ(SoapResponseGetNotifikace(NotifikaceAnswer(UplnaNotifikace)),
              (Notifikace{QStringLiteral("ABC"), true, QStringLiteral("a@b.cz"), FrekvenceMailu::Mesicne, 12,
                          QStringLiteral("Faktura & výkaz")}));
    // Empty strings are left out by the service; SOAP 1.1 envelopes and "1" read as well.
    const QByteArray soap11 =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/><s:Body>"
        "<GetNotifikaceResponse xmlns=\"http://www.pelvar.cz/PelvarWS/\"><GetNotifikaceResult>"
        "<Aktivni>1</Aktivni><Frekvence>Ctvtletne</Frekvence><Den>0</Den>"
        "</GetNotifikaceResult></GetNotifikaceResponse></s:Body></s:Envelope>";
    // cLicence, Email and Predmet are absent from the answer and read as empty strings. Den 0 is
    // accepted, and the prefix s: and the empty Header make no difference.
    EXPECT_EQ(SoapResponseGetNotifikace(soap11), (Notifikace{{}, true, {}, FrekvenceMailu::Ctvtletne, 0, {}}));

    EXPECT_TRUE(SoapResponseBoolean(UpdateAnswer("true"), QStringLiteral("Update")));
    // Spaces around the value are trimmed before it is read.
    EXPECT_FALSE(SoapResponseBoolean(UpdateAnswer(" false "), QStringLiteral("Update")));
}

TEST(PvrServiceResponses, OddAnswersNameWhatIsWrong)
{
    // Email and Predmet are missing too, but those may be left out, so the one thing to complain
    // about is Aktivni.
    const QByteArray bezAktivni = "<cLicence>ABC</cLicence><Frekvence>Mesicne</Frekvence><Den>1</Den>";
    // update chooses the reader that gets the body, Update's Boolean or GetNotifikace's record.
    // chyba is a part of the expected message, and popis only labels a failure.
    const struct {
        const char *popis;
        QByteArray body;
        bool update;
        const char *chyba;
    } cases[] = {
        {"not XML", "Service Unavailable", false, "není platný dokument XML"},
        {"HTML page", "<html><body>Chyba 500", false, "místo prvku \"Envelope\" začíná prvkem \"html\""},
        {"empty", "", false, "neposlal žádnou odpověď"},
        {"no SOAP", "<?xml version=\"1.0\"?><root/>", false, "místo prvku \"Envelope\" začíná prvkem \"root\""},
        {"no body", "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"/>", false,
         "chybí prvek \"Body\""},
        {"fault 1.2", Fault12, false, "Server Pelvar ohlásil chybu: Databáze není dostupná"},
        {"fault 1.1",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
         "<faultcode>s:Client</faultcode><faultstring>Neznámý zákazník</faultstring></s:Fault></s:Body></s:Envelope>",
         true, "Server Pelvar ohlásil chybu: Neznámý zákazník"},
        {"other operation", UpdateAnswer("true"), false, "chybí prvek \"GetNotifikaceResponse\" (přišel \"UpdateResponse\")"},
        {"no result", Envelope("<GetNotifikaceResponse xmlns=\"http://www.pelvar.cz/PelvarWS/\"/>"), false,
         "chybí prvek \"GetNotifikaceResult\""},
        {"nil result",
         Envelope("<GetNotifikaceResponse xmlns=\"http://www.pelvar.cz/PelvarWS/\"><GetNotifikaceResult xsi:nil=\"true\"/>"
              "</GetNotifikaceResponse>"),
         false, "nevrátil žádné nastavení"},
        {"no Aktivni", NotifikaceAnswer(bezAktivni), false, "chybí prvek \"Aktivni\""},
        {"bad Den", NotifikaceAnswer("<Aktivni>true</Aktivni><Frekvence>Mesicne</Frekvence><Den>300</Den>"), false,
         "prvek \"Den\" neplatnou hodnotu \"300\""},
        {"bad Frekvence", NotifikaceAnswer("<Aktivni>true</Aktivni><Frekvence>Tydne</Frekvence><Den>1</Den>"), false,
         "prvek \"Frekvence\" neplatnou hodnotu \"Tydne\""},
        {"bad Boolean", UpdateAnswer("ano"), true, "prvek \"UpdateResult\" neplatnou hodnotu \"ano\""},
        {"cut off", NotifikaceAnswer(UplnaNotifikace).left(200), false, "není platný dokument XML"},
    };
    // The parsed result is thrown away, as each body must raise an error. One that is accepted
    // gives "<no error>", which contains none of the expected texts.
    for (const auto &c : cases) {
        const QString text = chybaZ([&] {
            if (c.update) (void)SoapResponseBoolean(c.body, QStringLiteral("Update"));
            else (void)SoapResponseGetNotifikace(c.body);
        });
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.chyba))) << c.popis << ": " << text.toStdString();
    }
}

// Calls through the product settings against a local server.
struct PvrServiceServer : ::testing::Test {
    QTemporaryDir dir;
    LocalTestServer http{LocalTestServer::Kind::Http};
    const QString endpoint = QStringLiteral("PelvarWS/PvrService.asmx");

    void SetUp() override
    {
        // The program folder is moved into the temporary directory before the settings are
        // written. TearDown resets it while that directory still exists, because the fixture's
        // members are destroyed only afterwards.
        ProgramFolder::create(dir.path() + QStringLiteral("/"), QString()).ensure(ProgramFolder::Sub::Ini);
        WritePvrSettings({{"WebServis", QStringLiteral("http://127.0.0.1:%1/").arg(http.port())}});
    }
    void TearDown() override { ProgramFolder::reset(); }
    // The status goes into a separate entry beside the body, and only when it differs from 200.
    void odpoved(const QByteArray &body, int status = 200)
    {
        http.put(endpoint, body);
        if (status != 200) http.put(endpoint + QStringLiteral(".status"), QByteArray::number(status));
    }
    QByteArray prijato() const { return http.read(QStringLiteral("post_PvrService.asmx")); }
};

TEST_F(PvrServiceServer, CallsPostTheEnvelopeAndReadTheAnswer)
{
    odpoved(NotifikaceAnswer(UplnaNotifikace));
    const TNotifikace n = TPelvarWS::GetNotifikace(Vzor.cLicence);
    EXPECT_EQ(prijato(), golden("GetNotifikace.xml"));
    // SOAP 1.2 carries the action as a parameter of the content type, where SOAP 1.1 used a header
    // of its own.
    EXPECT_EQ(http.read(QStringLiteral("post_PvrService.asmx.content-type")),
              QByteArray("application/soap+xml; charset=utf-8; action=\"http://www.pelvar.cz/PelvarWS/GetNotifikace\""));
    EXPECT_TRUE(n.Aktivni);
    EXPECT_EQ(n.Frekvence, fmMesicne);
    EXPECT_EQ(n.Den, 12);
    EXPECT_EQ(n.Predmet, QStringLiteral("Faktura & výkaz"));
    // The answer has no such element, so the field stays 0.
    EXPECT_EQ(n.PoslDatum, 0);

    // Both answers are tried, so the result must come from the reply and not merely from the call
    // having succeeded.
    for (const bool answer : {true, false}) {
        odpoved(UpdateAnswer(answer ? "true" : "false"));
        // PoslDatum is set to 45000.5, yet the request must still equal the golden file, which
        // proves that it is not sent.
        TNotifikace record{Vzor.cLicence, true, Vzor.Email, fmCtvrtletne, 15, Vzor.Predmet, 45000.5};
        EXPECT_EQ(TPelvarWS::Update(record), answer);
        EXPECT_EQ(prijato(), golden("Update.xml"));
    }
}

TEST_F(PvrServiceServer, TransportFailuresAreReported)
{
    // A fault that arrives with HTTP 500 is reported by its own text, not by the status. The next
    // case has no SOAP in the body, so there the status is what gets named.
    odpoved(Fault12, 500);
    EXPECT_EQ(chybaZ([] { TPelvarWS::Update(TNotifikace{}); }),
              QStringLiteral("Server Pelvar ohlásil chybu: Databáze není dostupná"));

    odpoved("<html>Service Unavailable</html>", 503);
    EXPECT_EQ(chybaZ([] { TPelvarWS::Update(TNotifikace{}); }), QStringLiteral("Server Pelvar odpověděl chybou HTTP 503."));

    // No answer within the time limit ends the call.
    odpoved(UpdateAnswer("true"));
    WritePvrSettings({{"WebServisTimeout", QStringLiteral("1")},
                      {"WebServis", QStringLiteral("http://127.0.0.1:%1/slow/4000").arg(http.port())}});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(chybaZ([] { TPelvarWS::Update(TNotifikace{}); }), QStringLiteral("Server Pelvar neodpověděl do 1 s."));
    // The bound leaves room above the 1 s limit but stays under the 4000 asked of the slow path,
    // so waiting for the answer would fail here.
    EXPECT_LT(timer.elapsed(), 3500);

    // Nobody listening; HTTPS to a server that speaks none (the check is not
    // skipped). The usual time limit: on a busy machine the failed handshake
    // may take longer than the second above.
    for (const QString &url : {QStringLiteral("http://127.0.0.1:1"), QStringLiteral("https://127.0.0.1:%1").arg(http.port())}) {
        WritePvrSettings({{"WebServis", url}, {"WebServisTimeout", QStringLiteral("30")}});
        const QString chyba = chybaZ([] { TPelvarWS::GetNotifikace(QStringLiteral("x")); });
        // Just the beginning is compared, as the reason after it differs between the two
        // addresses.
        EXPECT_TRUE(chyba.startsWith(QStringLiteral("Spojení se serverem Pelvar se nezdařilo: ")))
            << url.toStdString() << ": " << chyba.toStdString();
    }
}

TEST_F(PvrServiceServer, CustomerIdentifierIsMadeOnceAndKept)
{
    const QString id = PvrIdZakaznika();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(PvrIdZakaznika(), id);
    EXPECT_EQ(PvrNastaveni().IdZakaznika, id);
    // An identifier already in the settings is returned as it stands, even one of 9 characters
    // instead of 36, and the new value is picked up by the next call.
    WritePvrSettings({{"IdZakaznika", QStringLiteral("VLASTNI-1")}});
    EXPECT_EQ(PvrIdZakaznika(), QStringLiteral("VLASTNI-1"));
}

// A server whose certificate no authority vouches for is refused, even when
// it names the host.
TEST(PvrServiceTls, UntrustedCertificateIsRefused)
{
    QTemporaryDir certs;
    const QString cert = certs.filePath(QStringLiteral("cert.pem"));
    const QString key = certs.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // A self-signed certificate whose subjectAltName matches the host, so the name check has
    // nothing to object to and trust alone decides. -nodes leaves the key without a passphrase.
    // The openssl program must be on the path.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();

    LocalTestServer https(LocalTestServer::Kind::Http, {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key});
    https.put(QStringLiteral("PelvarWS/PvrService.asmx"), UpdateAnswer("true"));
    // The proxy gets its full address directly, so this test needs neither the settings nor the
    // fixture.
    PvrServiceSoap proxy(TPvrServiceSpojeni{QStringLiteral("https://127.0.0.1:%1/PelvarWS/PvrService.asmx").arg(https.port())});
    const QString text = chybaZ([&] { proxy.Update(Notifikace{}); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Spojení se serverem Pelvar se nezdařilo: "))) << text.toStdString();
    EXPECT_EQ(text, QString::fromUtf8("Spojení se serverem Pelvar se nezdařilo: certifikát serveru 127.0.0.1 nelze "
                                      "ověřit, spojení proto nebylo navázáno"));
    // No request was recorded: the refusal comes before the envelope, with the customer's data, is
    // sent.
    EXPECT_FALSE(https.exists(QStringLiteral("post_PvrService.asmx")));
}
