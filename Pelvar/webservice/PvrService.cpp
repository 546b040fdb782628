/*
 * Builds SOAP 1.2 requests for the reminder service, posts them over libcurl and turns the replies
 * into values or an EPvrServiceError. A call takes three steps: a SoapRequest function writes the
 * envelope, Post sends it and returns the body of a 2xx reply, and a SoapResponse function reads
 * that body through readResult. The operation name ties the steps together: it names the request
 * element, ends the SOAP action and prefixes the expected Response and Result elements, so the
 * same name must go to all three.
 */
#include "PvrService.h"

#include "CurlEasyMX.h"
#include "SynaUtilsMX.h"
#include "uPvrModul.h"
#include "uTabSpolUr.h"

#include <QMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>

const QString PvrServiceNamespace = QStringLiteral("http://www.pelvar.cz/PelvarWS/");
const QString PvrServiceEndpointPath = QStringLiteral("/PelvarWS/PvrService.asmx");
const QString PvrServiceWsdlPath = QStringLiteral("/PelvarWS/PvrService.asmx?WSDL");

namespace {

const QString Soap12Ns = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString Soap11Ns = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// Indexed by the enum's numeric value, so the order must match FrekvenceMailu: Mesicne is 1 and
// gives the second name. These spellings are what travels on the wire.
const std::array<QString, 3> FrekvenceNazvy{QStringLiteral("Nikdy"), QStringLiteral("Mesicne"),
                                           QStringLiteral("Ctvtletne")};

QString xsdBoolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Writes the envelope around one operation element; `body` writes its parameters.
template <class Body>
QByteArray envelope(const QString &operation, Body body)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // A namespace written before a start element is declared on that element, so all three
    // prefixes land on Envelope.
    w.writeNamespace(XsiNs, QStringLiteral("xsi"));
    w.writeNamespace(XsdNs, QStringLiteral("xsd"));
    w.writeNamespace(Soap12Ns, QStringLiteral("soap12"));
    w.writeStartElement(Soap12Ns, QStringLiteral("Envelope"));
    w.writeStartElement(Soap12Ns, QStringLiteral("Body"));
    // Closing Body's start tag first puts the service's namespace on the operation element.
    w.writeCharacters(QString());
    w.writeDefaultNamespace(PvrServiceNamespace);
    w.writeStartElement(PvrServiceNamespace, operation);
    body(w);
    // Closes the operation, Body and Envelope, in that order; body(w) must have closed whatever it
    // opened, or these calls would end the wrong elements.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Being noreturn lets value-returning functions such as parseBoolean and readResult end in this
// call without a return statement.
[[noreturn]] void chyba(const QString &text)
{
    throw EPvrServiceError(text);
}

QString q(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Whether XML 1.0 can carry the character at i (a surrogate pair counts as one).
bool xmlZnak(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    // Half a pair passes only beside its partner: for D83D DE00 the first unit looks ahead and the
    // second looks back, while a lone half fails.
    if (QChar::isHighSurrogate(c)) return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode());
    if (QChar::isLowSurrogate(c)) return i > 0 && QChar::isHighSurrogate(text[i - 1].unicode());
    return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// A parameter's text as the server must read it back: a CR as "&#13;" (a
// parser would turn a raw one into a line feed), and a character XML cannot
// carry refused, naming the parameter, instead of dropped.
void writeText(QXmlStreamWriter &w, const QString &element, const QString &text)
{
    // The whole text is checked before the element is opened. The reported position counts UTF-16
    // units from 1: a 0x1B at index 2 is reported as position 3, U+001B.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!xmlZnak(text, i))
            chyba(QStringLiteral("Text prvku %1 nelze odeslat na server Pelvar: na pozici %2 obsahuje znak U+%3, "
                                 "který XML nepřenese.")
                      .arg(q(element))
                      .arg(i + 1)
                      .arg(QStringLiteral("%1").arg(text[i].unicode(), 4, 16, QLatin1Char('0')).toUpper()));
    w.writeStartElement(PvrServiceNamespace, element);
    qsizetype from = 0;
    // "a", CR, LF, "b" goes out as "a", the reference, then a raw line feed and "b". After a final
    // CR, `from` equals the length and the last write is empty.
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        w.writeCharacters(text.mid(from, cr - from));
        w.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    w.writeCharacters(text.mid(from));
    w.writeEndElement();
}

void writeNotifikace(QXmlStreamWriter &w, const Notifikace &n)
{
    writeText(w, QStringLiteral("cLicence"), n.cLicence);
    writeText(w, QStringLiteral("Aktivni"), xsdBoolean(n.Aktivni));
    writeText(w, QStringLiteral("Email"), n.Email);
    writeText(w, QStringLiteral("Frekvence"), FrekvenceMailuText(n.Frekvence));
    writeText(w, QStringLiteral("Den"), QString::number(n.Den));
    writeText(w, QStringLiteral("Predmet"), n.Predmet);
}

// The operation's result element as read from a response: its text, or its
// child elements' texts by local name; nil when marked xsi:nil.
struct Vysledek {
    bool nil = false;
    QString text;
    QMap<QString, QString> deti;
};

// Expects the reader on the Fault start tag. The code stands ahead of the readable text in both
// SOAP versions, so it is kept as a fallback for a fault without a text element. The first code
// wins: a Subcode's Value does not replace the main one.
QString faultText(QXmlStreamReader &r)
{
    // SOAP 1.2: Reason/Text; SOAP 1.1: faultstring. Whichever comes first.
    QString code;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"Fault") break;
        if (!r.isStartElement()) continue;
        if (r.name() == u"Text" || r.name() == u"faultstring") return r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        if (r.name() == u"Value" && code.isEmpty()) code = r.readElementText().trimmed();
        if (r.name() == u"faultcode" && code.isEmpty()) code = r.readElementText().trimmed();
    }
    return code;
}

QString faultMessage(const QString &text)
{
    return QStringLiteral("Server Pelvar ohlásil chybu: %1").arg(text.isEmpty() ? QStringLiteral("(bez popisu)") : text);
}

// The fault's text when the body is a SOAP fault.
std::optional<QString> faultOf(const QByteArray &body)
{
    // Looks for a Fault at any depth. A body that breaks as XML before one, such as an HTML error
    // page, gives nullopt, and Post then reports the HTTP status.
    QXmlStreamReader r(body);
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError()) return std::nullopt;
        if (!r.isStartElement()) continue;
        if (r.name() == u"Fault" && (r.namespaceUri() == Soap12Ns || r.namespaceUri() == Soap11Ns)) return faultText(r);
    }
    return std::nullopt;
}

// Walks the start tags with `stav` as the level reached so far: Envelope, Body, the operation's
// Response, then its Result. When the input ends early, the state tells which element to report as
// missing.
Vysledek readResult(const QByteArray &body, const QString &operation)
{
    const QString response = operation + QStringLiteral("Response");
    const QString result = operation + QStringLiteral("Result");
    if (body.trimmed().isEmpty()) chyba(QStringLiteral("Server Pelvar neposlal žádnou odpověď."));
    QXmlStreamReader r(body);
    enum { Start, Envelope, Body, Response } stav = Start;
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError()) break;
        if (!r.isStartElement()) continue;
        const bool soapNs = r.namespaceUri() == Soap12Ns || r.namespaceUri() == Soap11Ns;
        switch (stav) {
        case Start:
            if (!soapNs || r.name() != u"Envelope")
                chyba(QStringLiteral("Odpověď serveru Pelvar není zpráva SOAP: místo prvku \"Envelope\" začíná prvkem %1.")
                          .arg(q(r.name().toString())));
            stav = Envelope;
            break;
        case Envelope:
            // Anything beside Body, such as a Header, is skipped with its whole content, so
            // nothing nested in it can be taken for Body.
            if (soapNs && r.name() == u"Body") stav = Body;
            else r.skipCurrentElement();
            break;
        case Body:
            if (soapNs && r.name() == u"Fault") chyba(faultMessage(faultText(r)));
            if (r.name() != response)
                chyba(QStringLiteral("V odpovědi serveru Pelvar chybí prvek %1 (přišel %2).")
                          .arg(q(response), q(r.name().toString())));
            stav = Response;
            break;
        case Response: {
            if (r.name() != result) {
                r.skipCurrentElement();
                break;
            }
            Vysledek v;
            v.nil = r.attributes().value(XsiNs, QStringLiteral("nil")) == u"true";
            while (!r.atEnd()) {
                r.readNext();
                // readElementText consumes a child up to and including its end tag, so the first
                // end tag seen here is the result's own.
                if (r.isEndElement()) break;
                if (r.isCharacters()) v.text += r.text();
                // A repeated child replaces the earlier one; an empty child is stored as an empty
                // string, which `required` accepts as present.
                if (r.isStartElement()) v.deti.insert(r.name().toString(), r.readElementText(QXmlStreamReader::IncludeChildElements));
            }
            // This leaves the switch, not the loop; the loop then stops because atEnd() is true
            // after an error, and the check below raises it.
            if (r.hasError()) break;
            return v;
        }
        }
    }
    // Checked before the state, because a broken document also stops early and would otherwise be
    // reported as a missing element.
    if (r.hasError())
        chyba(QStringLiteral("Odpověď serveru Pelvar není platný dokument XML (%1, řádek %2).")
                  .arg(r.errorString())
                  .arg(r.lineNumber()));
    switch (stav) {
    case Start: chyba(QStringLiteral("Odpověď serveru Pelvar neobsahuje žádný prvek XML."));
    case Envelope: chyba(QStringLiteral("V odpovědi serveru Pelvar chybí prvek \"Body\"."));
    case Body: chyba(QStringLiteral("V odpovědi serveru Pelvar chybí prvek %1.").arg(q(response)));
    case Response: break;
    }
    chyba(QStringLiteral("V odpovědi serveru Pelvar chybí prvek %1.").arg(q(result)));
}

// Takes the four spellings of xsd:boolean, case-sensitively: " 1 " passes after trimming, "True"
// and an empty text are refused.
bool parseBoolean(const QString &text, const QString &element)
{
    const QString t = text.trimmed();
    if (t == u"true" || t == u"1") return true;
    if (t == u"false" || t == u"0") return false;
    chyba(QStringLiteral("V odpovědi serveru Pelvar má prvek %1 neplatnou hodnotu %2.").arg(q(element), q(t)));
}

// The reference points into v.deti, so it is valid only while v lives unchanged.
const QString &required(const Vysledek &v, const QString &element)
{
    const auto it = v.deti.constFind(element);
    if (it == v.deti.cend()) chyba(QStringLiteral("V odpovědi serveru Pelvar chybí prvek %1.").arg(q(element)));
    return *it;
}

} // namespace

QString FrekvenceMailuText(FrekvenceMailu value)
{
    return FrekvenceNazvy.at(static_cast<size_t>(value));
}

// The match is exact and case-sensitive, so callers trim the text first.
std::optional<FrekvenceMailu> FrekvenceMailuFromText(const QString &text)
{
    for (size_t i = 0; i < FrekvenceNazvy.size(); ++i)
        if (FrekvenceNazvy[i] == text) return static_cast<FrekvenceMailu>(i);
    return std::nullopt;
}

QByteArray SoapRequestGetNotifikace(const QString &cLicence)
{
    return envelope(QStringLiteral("GetNotifikace"), [&](QXmlStreamWriter &w) {
        writeText(w, QStringLiteral("cLicence"), cLicence);
    });
}

QByteArray SoapRequestUpdate(const Notifikace &request)
{
    return envelope(QStringLiteral("Update"), [&](QXmlStreamWriter &w) {
        // Update's fields sit one level deeper, inside `request`; Update_helper puts the same
        // fields directly under its operation element.
        w.writeStartElement(PvrServiceNamespace, QStringLiteral("request"));
        writeNotifikace(w, request);
        w.writeEndElement();
    });
}

QByteArray SoapRequestUpdateHelper(const QString &cLicence, bool Aktivni, const QString &Email,
                                   FrekvenceMailu Frekvence, uint8_t Den, const QString &Predmet)
{
    return envelope(QStringLiteral("Update_helper"), [&](QXmlStreamWriter &w) {
        writeNotifikace(w, Notifikace{cLicence, Aktivni, Email, Frekvence, Den, Predmet});
    });
}

// The text fields cLicence, Email and Predmet may be absent and then become empty strings;
// Aktivni, Frekvence and Den must be present and valid, or the call fails.
Notifikace SoapResponseGetNotifikace(const QByteArray &body)
{
    const Vysledek v = readResult(body, QStringLiteral("GetNotifikace"));
    if (v.nil || v.deti.isEmpty()) chyba(QStringLiteral("Server Pelvar nevrátil žádné nastavení připomenutí."));
    Notifikace n;
    n.cLicence = v.deti.value(QStringLiteral("cLicence"));
    n.Aktivni = parseBoolean(required(v, QStringLiteral("Aktivni")), QStringLiteral("Aktivni"));
    n.Email = v.deti.value(QStringLiteral("Email"));
    const QString frekvence = required(v, QStringLiteral("Frekvence")).trimmed();
    const std::optional<FrekvenceMailu> f = FrekvenceMailuFromText(frekvence);
    if (!f)
        chyba(QStringLiteral("V odpovědi serveru Pelvar má prvek %1 neplatnou hodnotu %2.")
                  .arg(q(QStringLiteral("Frekvence")), q(frekvence)));
    n.Frekvence = *f;
    const QString den = required(v, QStringLiteral("Den")).trimmed();
    bool ok = false;
    const uint value = den.toUInt(&ok);
    // The range is checked before narrowing, since 256 would wrap to 0 as a uint8_t. toUInt itself
    // refuses empty text and "-1".
    if (!ok || value > 255)
        chyba(QStringLiteral("V odpovědi serveru Pelvar má prvek %1 neplatnou hodnotu %2.").arg(q(QStringLiteral("Den")), q(den)));
    n.Den = static_cast<uint8_t>(value);
    n.Predmet = v.deti.value(QStringLiteral("Predmet"));
    return n;
}

// False is an ordinary answer and is returned; a nil result, a fault or an unreadable text raises
// instead.
bool SoapResponseBoolean(const QByteArray &body, const QString &operation)
{
    const Vysledek v = readResult(body, operation);
    if (v.nil) chyba(QStringLiteral("Server Pelvar nevrátil výsledek operace %1.").arg(q(operation)));
    return parseBoolean(v.text, operation + QStringLiteral("Result"));
}

// ---- transport ---------------------------------------------------------------------------

QByteArray PvrServiceSoap::Post(const QString &operation, const QByteArray &envelope)
{
    CurlEasyMX curl;
    curl.Set(CURLOPT_URL, m_spojeni.Url);
    // The address may come from the caller, so libcurl is held to HTTP and HTTPS; another scheme,
    // such as file, fails the transfer.
    curl.Set(CURLOPT_PROTOCOLS_STR, QByteArray("http,https"));
    curl.Set(CURLOPT_USERAGENT, QByteArray("Pelvar"));
    // Certificates are checked (libcurl's defaults, stated so no one turns them off by accident).
    curl.Set(CURLOPT_SSL_VERIFYPEER, 1L);
    curl.Set(CURLOPT_SSL_VERIFYHOST, 2L);
    CurlApplyTimeout(curl, m_spojeni.TimeoutMs);
    // Limits the whole transfer. libcurl reads 0 as no limit, hence at least 1 ms.
    curl.Set(CURLOPT_TIMEOUT_MS, long(std::max(1, m_spojeni.TimeoutMs)));
    const QString neuspech = QStringLiteral("Spojení se serverem Pelvar se nezdařilo: ");
    CurlApplyProxy(curl, m_spojeni.ProxyHost, m_spojeni.ProxyPort, m_spojeni.ProxyUser, m_spojeni.ProxyPass, false,
                   neuspech);
    curl.Set(CURLOPT_POST, 1L);
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once; without
    // it libcurl would measure the data as a C string.
    curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(envelope.size()));
    curl.Set(CURLOPT_COPYPOSTFIELDS, envelope);
    // SOAP 1.2 carries the action in Content-Type rather than in a SOAPAction header. The bare
    // "Expect:" stops libcurl from adding "Expect: 100-continue" and waiting for the server's
    // go-ahead before sending the body.
    curl.Set(CURLOPT_HTTPHEADER,
             curl.MakeList({QStringLiteral("Content-Type: application/soap+xml; charset=utf-8; action=\"%1%2\"")
                                .arg(PvrServiceNamespace, operation),
                            QStringLiteral("Expect:")}));
    QByteArray body;
    curl.OnWrite = [&body](const char *data, size_t size) {
        // A service answer is small; anything huge is no answer of it.
        if (body.size() + qsizetype(size) > 16 * 1024 * 1024)
            chyba(QStringLiteral("Odpověď serveru Pelvar je příliš velká."));
        body.append(data, qsizetype(size));
    };
    const CURLcode rc = curl.Perform();
    // The limit is rounded up to whole seconds: 1500 ms is shown as 2 s, 30000 ms as 30 s.
    if (rc == CURLE_OPERATION_TIMEDOUT)
        chyba(QStringLiteral("Server Pelvar neodpověděl do %1 s.").arg((m_spojeni.TimeoutMs + 999) / 1000));
    if (rc != CURLE_OK) chyba(neuspech + curl.ErrorText(rc));
    // A status outside 200 to 299 fails, 3xx included. A fault inside a 2xx body passes here and
    // is raised by readResult.
    const long status = curl.ResponseCode();
    // A SOAP fault comes with an error status: its text says more than the status.
    if (status < 200 || status > 299) {
        if (const std::optional<QString> fault = faultOf(body)) chyba(faultMessage(*fault));
        chyba(QStringLiteral("Server Pelvar odpověděl chybou HTTP %1.").arg(status));
    }
    return body;
}

Notifikace PvrServiceSoap::GetNotifikace(const QString &cLicence)
{
    return SoapResponseGetNotifikace(Post(QStringLiteral("GetNotifikace"), SoapRequestGetNotifikace(cLicence)));
}

bool PvrServiceSoap::Update(const Notifikace &request)
{
    return SoapResponseBoolean(Post(QStringLiteral("Update"), SoapRequestUpdate(request)), QStringLiteral("Update"));
}

bool PvrServiceSoap::Update_helper(const QString &cLicence, bool Aktivni, const QString &Email,
                                   FrekvenceMailu Frekvence, uint8_t Den, const QString &Predmet)
{
    return SoapResponseBoolean(
        Post(QStringLiteral("Update_helper"), SoapRequestUpdateHelper(cLicence, Aktivni, Email, Frekvence, Den, Predmet)),
        QStringLiteral("Update_helper"));
}

std::unique_ptr<PvrServiceSoap> GetPvrServiceSoap(bool useWsdl, const QString &addr)
{
    const TPvrNastaveni nastaveni = PvrNastaveni();
    TPvrServiceSpojeni spojeni;
    // The endpoint path begins with a slash, so trailing ones are cut from the host to avoid
    // doubling it.
    QString host = nastaveni.WebServis.trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    // Binding through the description ends at the same endpoint: the
    // description is not read, its port is the endpoint below.
    (void)useWsdl;
    spojeni.Url = addr.isEmpty() ? host + PvrServiceEndpointPath : addr;
    // The setting counts seconds: 30 becomes 30000 ms, while 0 or a negative value becomes 1000
    // ms.
    spojeni.TimeoutMs = std::max(1, nastaveni.WebServisTimeout) * 1000;
    // Without this module the proxy fields stay empty, which means a direct connection.
    if (const TTabSpolUr *spol = TabSpolUr()) {
        const TProxyNas proxy = spol->GetProxy();
        spojeni.ProxyHost = proxy.ProxyHost;
        spojeni.ProxyPort = proxy.ProxyPort;
        spojeni.ProxyUser = proxy.ProxyUser;
        spojeni.ProxyPass = proxy.ProxyPass;
    }
    return std::make_unique<PvrServiceSoap>(std::move(spojeni));
}
