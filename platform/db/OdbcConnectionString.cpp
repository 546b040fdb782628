/*
 * Picks the parts of an ADO connection string that matter for a login and writes them again with
 * the keys of the chosen ODBC driver. The parts are first collected into plain strings, the server
 * is then taken apart into host, instance and port, and the result is joined in a fixed order. The
 * login timeout has a function of its own because it does not go into the ODBC string.
 */
#include "OdbcConnectionString.h"

#include "Connection.h"

#include <QStringList>

namespace {

bool is(const QString &name, const char *key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; }

// ODBC values holding ";", "{" or "}" or leading/trailing blanks go in braces, "}" doubled.
QString odbcValue(const QString &v)
{
    if (!v.contains(u';') && !v.contains(u'{') && !v.contains(u'}') && v.trimmed() == v) return v;
    QString e = v;
    // The doubling comes before the outer braces are added, or the closing brace would be doubled
    // too: a;b} becomes {a;b}}}.
    e.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + e + u'}';
}

bool isTrue(const QString &v)
{
    // Any other word, the empty one included, counts as false, and the login then uses user and
    // password.
    return v.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString AdoToOdbcConnectionString(const QString &ado, const OdbcConnectionSettings &settings)
{
    const bool tds = settings.driver == OdbcDriver::FreeTDS;
    QString server, port, database, user, password, app, wsid;
    bool trusted = false;
    // When two parts mean the same, such as Data Source and Server, the later one wins.
    for (const ConnectionStringPart &p : SplitConnectionString(ado)) {
        if (is(p.name, "Data Source") || is(p.name, "Server") || is(p.name, "Address") || is(p.name, "Addr"))
            server = p.value.trimmed();
        else if (is(p.name, "Initial Catalog") || is(p.name, "Database")) database = p.value;
        else if (is(p.name, "User ID") || is(p.name, "UID")) user = p.value;
        else if (IsPasswordPart(p.name)) password = p.value;
        else if (is(p.name, "Integrated Security") || is(p.name, "Trusted_Connection")) trusted = isTrue(p.value);
        else if (is(p.name, "Application Name")) app = p.value;
        else if (is(p.name, "Workstation ID")) wsid = p.value;
    }
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) server = server.mid(4);
    // "server,port"
    const qsizetype comma = server.lastIndexOf(u',');
    // The port must come off before the split at the backslash, or it would stay in the instance:
    // db1\X,1433 gives port 1433, then host db1 and instance X.
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    // "(local)" and "." are this machine
    QString host = server, instance;
    const qsizetype slash = host.indexOf(u'\\');
    if (slash >= 0) {
        instance = host.mid(slash + 1);
        host = host.left(slash);
    }
    // Only the host is compared, so .\X keeps its instance and becomes localhost\X.
    if (host == u"." || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
        host.compare(QLatin1String("(localdb)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("localhost");

    QStringList out;
    const QString driver = !settings.driverName.isEmpty() ? settings.driverName
                           : tds                          ? QStringLiteral("FreeTDS")
                                                          : QStringLiteral("ODBC Driver 18 for SQL Server");
    out << QStringLiteral("DRIVER={%1}").arg(driver);
    const QString hostInstance = instance.isEmpty() ? host : host + u'\\' + instance;
    if (tds) {
        out << QStringLiteral("SERVER=") + odbcValue(hostInstance);
        if (!port.isEmpty()) out << QStringLiteral("PORT=") + odbcValue(port);
        out << QStringLiteral("TDS_Version=") + settings.tdsVersion << QStringLiteral("ClientCharset=UTF-8");
    } else {
        // Here the port follows the server after a comma, as in localhost,1433, where FreeTDS gets
        // a PORT key.
        out << QStringLiteral("SERVER=") + odbcValue(port.isEmpty() ? hostInstance : hostInstance + u',' + port);
    }
    if (!database.isEmpty()) out << QStringLiteral("DATABASE=") + odbcValue(database);
    // A trusted login leaves out user and password even when the ADO string has them.
    if (trusted) {
        out << QStringLiteral("Trusted_Connection=Yes");
    } else {
        if (!user.isEmpty()) out << QStringLiteral("UID=") + odbcValue(user);
        if (!password.isEmpty()) out << QStringLiteral("PWD=") + odbcValue(password);
    }
    if (!app.isEmpty()) out << QStringLiteral("APP=") + odbcValue(app);
    if (!wsid.isEmpty()) out << QStringLiteral("WSID=") + odbcValue(wsid);
    return out.join(u';') + u';';
}

int AdoLoginTimeout(const QString &ado, int fallback)
{
    bool ok = false;
    const int v = ConnectionStringValue(ado, QStringLiteral("Connect Timeout")).toInt(&ok);
    // Text that is no number, zero and negative values all give the fallback, so "Connect
    // Timeout=0" does not mean an endless wait.
    return ok && v > 0 ? v : fallback;
}
