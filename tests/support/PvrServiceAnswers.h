#pragma once
// Answers of the maker's reminder service as its server sends them, for the
// tests that read them or serve them from the local HTTP server.

#include <QByteArray>

namespace pvrws {

inline QByteArray Envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// GetNotifikace's answer with the given members of the record.
inline QByteArray NotifikaceAnswer(const QByteArray &members)
{
    return Envelope("<GetNotifikaceResponse xmlns=\"http://www.pelvar.cz/PelvarWS/\"><GetNotifikaceResult>" +
                    members + "</GetNotifikaceResult></GetNotifikaceResponse>");
}

inline QByteArray UpdateAnswer(const QByteArray &value)
{
    return Envelope("<UpdateResponse xmlns=\"http://www.pelvar.cz/PelvarWS/\"><UpdateResult>" + value +
                    "</UpdateResult></UpdateResponse>");
}

// A SOAP 1.2 fault with the given reason.
inline QByteArray Fault(const QByteArray &reason)
{
    return Envelope("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                    "<soap:Reason><soap:Text xml:lang=\"cs\">" +
                    reason + "</soap:Text></soap:Reason></soap:Fault>");
}

} // namespace pvrws
