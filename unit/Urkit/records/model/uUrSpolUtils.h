#pragma once
// The one way the framework, the application's exception handler and the
// forms report an exception to the user and to the log, and small shared
// helpers of the framework. Nothing here draws: the message box and the
// exception dialog are reached through the framework's services (uUrServices.h).

#include "DateTime.h"
#include "Exception.h"
#include "uClassMX.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class TLogMX;

enum TUrExceptionKind { uekConnectionLost = 1, uekErrorMX = 2, uekDeadlock = 3, uekOther = 4 };
int ClassifyException(const Exception &e);

// Reports e: ignores EAbort, shows and logs the rest by its kind. Log may be
// nullptr (nothing logged). ShowDialog False logs without showing user-facing
// errors and the exception dialog; lost connections and deadlocks still show.
// A failure of the reporter itself is shown only with showAppOnExceptionError.
void HandleAppException(Exception &e, bool fatal, TLogMX *log, uint64_t threadId, bool showDialog,
                        bool showAppOnExceptionError);

// A warning box "Pozor: " + text; the text is also logged as a warning.
void ShowPozorAndLog(const QString &text, TLogMX *log);

// "Dnes", "Včera", "Zítra" for today's, yesterday's and tomorrow's date (at
// midnight exactly), otherwise the short date.
QString DateToRelativeText(TDateTime date);

class TAdoConnectionMX;
// The work table "KopirovatSablonu" marks a new SQL Server database that still
// needs the template's data.
bool ExistujeKopirovatSablonu(TAdoConnectionMX *connection, TTypDB typDB);
void DropKopirovatSablonu(TAdoConnectionMX *connection);

// Texts of the connection states 0..6.
extern const std::array<QString, 7> UrStavPripojeniTexty;

extern const QString UrConnectionLostText;
extern const QString UrDeadlockMarker;
