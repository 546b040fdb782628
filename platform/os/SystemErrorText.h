#pragma once
// A system error number (errno) as the user reads it: a short Czech reason
// to follow a colon, never the system's own text, which is English and
// belongs in the log only.

#include <QString>

// "na disku není dost místa", "disk je jen pro čtení", "chybí oprávnění" …;
// a rare one as "systémová chyba č. N".
QString SystemErrorText(int error);
// The system's own text with its number, for the log: "No space left on device (errno 28)".
QString SystemErrorLogText(int error);
