#pragma once
// Checks of the e-mail and web addresses that users type into records.

#include <QString>

// One "@" with letters, digits, ".", "-" and "_" on both sides; the part
// after the last dot of the domain is letters only.
bool IsValidEmail(const QString &text);

// What IsValidUrl accepts besides "http://" + host.
enum TValidUrlFlag {
    vufFtpHttps = 1, // the schemes ftp and https as well
    vufPort = 2,     // an optional ":port" after the host
    vufWww = 4,      // a leading "www." instead of a scheme
};
// A host of dot-separated labels (letters, digits, "-"), then an optional
// path, query or fragment without blanks.
bool IsValidUrl(const QString &text, int flags);
