#pragma once
// The maker's reminder service as the program speaks to it: SOAP 1.2,
// document/literal wrapped, UTF-8. The request element bears the
// operation's name and holds one element per parameter; the response holds
// "<operation>Result". Messages are built and read here without any
// platform SOAP stack; the transport is one HTTP POST over libcurl with
// certificate checks on. Every failure (no connection, no answer in time,
// an HTTP error, a SOAP fault, an answer that is no SOAP or lacks what the
// operation returns) raises EPvrServiceError with a Czech text naming it.

#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

PELVAR_DECLARE_EXCEPTION(EPvrServiceError, Exception);

// The service's XML namespace; every SOAP action is it + the operation's name.
extern const QString PvrServiceNamespace;
// The endpoint and the description below the service host.
extern const QString PvrServiceEndpointPath; // "/PelvarWS/PvrService.asmx"
extern const QString PvrServiceWsdlPath;     // "/PelvarWS/PvrService.asmx?WSDL"

// The service's enumeration, by position as the program's TFrekvenceMailu.
enum class FrekvenceMailu : uint8_t { Nikdy, Mesicne, Ctvtletne };
QString FrekvenceMailuText(FrekvenceMailu value);
// The value of a name; none for an unknown name.
std::optional<FrekvenceMailu> FrekvenceMailuFromText(const QString &text);

// The service's record, members in their wire order.
struct Notifikace {
    QString cLicence;
    bool Aktivni = false;
    QString Email;
    FrekvenceMailu Frekvence = FrekvenceMailu::Nikdy;
    uint8_t Den = 0;
    QString Predmet;

    friend bool operator==(const Notifikace &, const Notifikace &) = default;
};

// The request envelopes, byte for byte as sent.
QByteArray SoapRequestGetNotifikace(const QString &cLicence);
QByteArray SoapRequestUpdate(const Notifikace &request);
QByteArray SoapRequestUpdateHelper(const QString &cLicence, bool Aktivni, const QString &Email,
                                   FrekvenceMailu Frekvence, uint8_t Den, const QString &Predmet);

// The answers read from a response body (any HTTP status: a fault travels
// with 500). A nil or empty GetNotifikaceResult is a failed call.
Notifikace SoapResponseGetNotifikace(const QByteArray &body);
bool SoapResponseBoolean(const QByteArray &body, const QString &operation);

// The transport of one proxy: where it posts and how long it waits.
struct TPvrServiceSpojeni {
    QString Url;              // the endpoint
    int TimeoutMs = 30000;    // the longest wait for the whole call
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass; // empty host: direct
};

// The service's operations over one endpoint. Each call is synchronous.
class PvrServiceSoap {
public:
    explicit PvrServiceSoap(TPvrServiceSpojeni spojeni) : m_spojeni(std::move(spojeni)) {}

    Notifikace GetNotifikace(const QString &cLicence);
    bool Update(const Notifikace &request);
    bool Update_helper(const QString &cLicence, bool Aktivni, const QString &Email, FrekvenceMailu Frekvence,
                       uint8_t Den, const QString &Predmet);

    const TPvrServiceSpojeni &Spojeni() const { return m_spojeni; }

    // One POST of an envelope with the operation's SOAP action; the response
    // body whatever the status, or the failure raised.
    QByteArray Post(const QString &operation, const QByteArray &envelope);

private:
    TPvrServiceSpojeni m_spojeni;
};

// A proxy of the service. An empty address means the maker's service: the
// host from the product settings ("WebServis") with the endpoint path, or
// with the description path when useWsdl; the description is only an
// address here (no binding is read from it). Transport settings come from
// the product settings and the computer's proxy.
std::unique_ptr<PvrServiceSoap> GetPvrServiceSoap(bool useWsdl = false, const QString &addr = QString());
