#pragma once
// The program's ADO connection strings for SQL Server, turned into ODBC ones
// for FreeTDS or Microsoft's ODBC driver. Keys the driver has no use for
// (Persist Security Info, Auto Translate...) are dropped.

#include <QString>

enum class OdbcDriver { FreeTDS, Microsoft };

struct OdbcConnectionSettings {
    OdbcDriver driver = OdbcDriver::FreeTDS;
    // The name in odbcinst.ini; empty: "FreeTDS" or "ODBC Driver 18 for SQL Server".
    QString driverName;
    // FreeTDS: the protocol version SQL Server 2005 and later speak.
    QString tdsVersion = QStringLiteral("7.3");
};

// Provider, Data Source (server[\instance][,port]), Initial Catalog,
// User ID, Password, Integrated Security, Application Name, Workstation ID.
QString AdoToOdbcConnectionString(const QString &adoConnectionString, const OdbcConnectionSettings &settings = {});
// Seconds a login may take: "Connect Timeout" of the ADO string, else `fallback`.
int AdoLoginTimeout(const QString &adoConnectionString, int fallback);
