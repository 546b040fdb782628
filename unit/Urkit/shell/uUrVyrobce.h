#pragma once
// The maker's addresses the maintenance services use: its web server
// (program updates), its support server (the log upload and the update
// notice) and its e-mail addresses for error reports and information. They
// are settings: the product answers its values through the shell's services
// (TShellServices::vyrobce), tests a local server; without it the built-in
// ones hold.

#include <QString>

struct TUrVyrobce {
    // Scheme and host, no trailing "/".
    QString WebServer = QStringLiteral("https://www.pelvar.cz");
    QString PodporaServer = QStringLiteral("https://podpora.pelvar.cz");
    QString EmailChyby = QStringLiteral("chyby@pelvar.cz");
    QString EmailInfo = QStringLiteral("info@pelvar.cz");
};

TUrVyrobce UrVyrobce();
