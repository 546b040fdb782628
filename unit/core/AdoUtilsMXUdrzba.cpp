#include "AdoUtilsMXUdrzba.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "SqlNameMX.h"
#include "CoreServices.h"
#include "FileUtilsMX.h"
#include "LogMX.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"

#include "Exception.h"
#include "Field.h"
#include "Format.h"
#include "LocalConnection.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "StringFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QSysInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {

// How long the probe waits for a lock before the file counts as held exclusively.
constexpr int kProbeBusyTimeoutMs = 1000;
// The first SQL Server without sp_dboption (2012).
constexpr int kFirstVersionWithoutDbOption = 11;

QString fileOfConnStr(const QString &connectionString)
{
    const QString file = ToInternalPath(GetConnStrValue(connectionString, QStringLiteral("Data source")));
    return file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
}

QList<TJetRosterEntry> rosterOf(const QString &connectionString)
{
    const auto &roster = CoreServices().jetUserRoster;
    if (!roster) RaiseUnexpected(QStringLiteral("the roster of connected users is not installed"));
    return roster(fileOfConnStr(connectionString));
}

// A server connection without a database: the server's own procedures run there.
std::unique_ptr<TAdoConnectionMX> serverConnection(const QString &connectionString)
{
    auto c = std::make_unique<TAdoConnectionMX>();
    c->SetConnectionString(SetConnStrValue(connectionString, QStringLiteral("Initial Catalog"), QString()));
    c->Open();
    return c;
}

QString databaseName(const QString &connectionString, TTypDB typDB)
{
    return GetDatabaseName(connectionString, typDB, false);
}

bool ownsFileWrite(const QString &file)
{
    return QFileInfo(file).permissions() & QFileDevice::WriteOwner;
}

// Opens the connection and, for a local file, checks it; a file that fails the check raises.
void openChecked(TAdoConnectionMX *connection, TTypDB typDB)
{
    connection->Open();
    if (typDB != tdMSJet) return;
    const QStringList problems = CheckLocalDatabase(connection->Engine());
    if (problems.isEmpty()) return;
    connection->Close();
    throw Exception(problems.join(QLatin1String("; ")));
}

bool isLockedError(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EDbError &db) {
        return db.locked();
    } catch (...) {
        return false;
    }
}

} // namespace

// --- Single user and availability ---

bool IsDatabaseSingleUser(const QString &ConnectionString, TTypDB TypDB)
{
    switch (TypDB) {
    case tdMSSQL: {
        const auto server = serverConnection(ConnectionString);
        const QString db = databaseName(ConnectionString, TypDB);
        if (GetSqlServerVersion(server.get()) < kFirstVersionWithoutDbOption) {
            const auto ds = OpenQuery(Format(QStringLiteral("EXEC sp_dboption %s, %s"),
                                             {QuotedStr(db), QuotedStr(QStringLiteral("Single user"))}),
                                      true, true, server.get());
            return ds->FieldByName(QStringLiteral("CurrentSetting"))->AsString().trimmed().compare(
                       QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        }
        const Variant access = SelectFirstValue(
            Format(QStringLiteral("SELECT user_access_desc FROM sys.databases WHERE name = %s"), {QuotedStr(db)}),
            server.get());
        return !access.isClear() && access.toString().compare(QLatin1String("SINGLE_USER"), Qt::CaseInsensitive) == 0;
    }
    case tdMSJet: {
        // A missing file is held by nobody; the probe must not create it in place of one that an
        // interrupted repair left under another name.
        if (!QFileInfo::exists(fileOfConnStr(ConnectionString))) return false;
        // Nor does it open what is no regular file: a pipe would block it for good.
        if (!QFileInfo(fileOfConnStr(ConnectionString)).isFile()) return false;
        // Another connection that holds the file exclusively makes the probe wait for its lock in vain.
        LocalConnection probe;
        probe.setConnectionString(ConnectionString);
        probe.setBusyTimeout(kProbeBusyTimeoutMs);
        try {
            probe.open();
            probe.query(QStringLiteral("SELECT 1+1"))->next();
        } catch (const EDbError &e) {
            if (e.locked()) return true;
            // A file that cannot even be read is held by nobody: opening it
            // finds the damage, and the repair of OpenDatabaseRepair deals with it.
        }
        return false;
    }
    default: RaiseUnexpected(QStringLiteral("IsDatabaseSingleUser"));
    }
}

void SetDatabaseSingleUser(const QString &ConnectionString, bool On, TTypDB TypDB)
{
    if (TypDB != tdMSSQL) RaiseUnexpected(QStringLiteral("SetDatabaseSingleUser"));
    const auto server = serverConnection(ConnectionString);
    const QString db = databaseName(ConnectionString, TypDB);
    if (GetSqlServerVersion(server.get()) < kFirstVersionWithoutDbOption)
        ExecSQL(Format(QStringLiteral("EXEC sp_dboption %s, %s, %s"),
                       {QuotedStr(db), QuotedStr(QStringLiteral("Single user")), QuotedStr(OnOffText(On))}),
                server.get());
    else
        // NO_WAIT: refused at once while others are connected, as the old procedure was.
        ExecSQL(Format(QStringLiteral("ALTER DATABASE %s SET %s WITH NO_WAIT"),
                       {SqlName(db, tdMSSQL), On ? QStringLiteral("SINGLE_USER") : QStringLiteral("MULTI_USER")}),
                server.get());
}

bool IsDatabaseInUse(const QString &ConnectionString, TTypDB TypDB)
{
    switch (TypDB) {
    case tdMSSQL: {
        const auto server = serverConnection(ConnectionString);
        const auto ds = OpenQuery(QStringLiteral("EXEC sp_who"), true, true, server.get());
        return ds->Locate(QStringLiteral("DbName"), Variant(databaseName(ConnectionString, TypDB)), loCaseInsensitive);
    }
    case tdMSJet: return GetJetUserCountByConnStr(ConnectionString) > 0;
    default: RaiseUnexpected(QStringLiteral("IsDatabaseInUse"));
    }
}

bool IsDatabaseAvailable(const QString &ConnectionString, TTypDB TypDB)
{
    switch (TypDB) {
    case tdMSSQL:
        return !IsDatabaseSingleUser(ConnectionString, TypDB) || !IsDatabaseInUse(ConnectionString, TypDB);
    case tdMSJet: return !IsDatabaseSingleUser(ConnectionString, TypDB);
    default: RaiseUnexpected(QStringLiteral("IsDatabaseAvailable"));
    }
}

// --- Connected users ---

namespace {
// Opening a local file creates it when missing: a roster is never read that way.
void requireFile(const QString &connectionString)
{
    const QString file = fileOfConnStr(connectionString);
    if (!QFileInfo::exists(file))
        throw Exception(Format(QStringLiteral("Databázový soubor \"%s\" nebyl nalezen"), {file}));
}
} // namespace

int GetJetUserCountByConnStr(const QString &ConnectionString)
{
    requireFile(ConnectionString);
    TAdoConnectionMX connection;
    connection.SetConnectionString(ConnectionString);
    connection.Open();
    return GetJetUserCount(&connection);
}

int GetJetUserRoster(TAdoConnectionMX *Connection, StringArray &Computers, StringArray &Logins)
{
    MX_ASSERT(Connection && Connection->Connected());
    Computers.clear();
    Logins.clear();
    for (const TJetRosterEntry &e : rosterOf(Connection->ConnectionString())) {
        // Trimmed as Delphi trims: the NUL padding of fixed-width names goes too.
        Computers << Trim(e.ComputerName);
        Logins << Trim(e.LoginName);
    }
    return int(Computers.size());
}

int GetJetUserCount(TAdoConnectionMX *Connection)
{
    StringArray computers, logins;
    return GetJetUserRoster(Connection, computers, logins);
}

void GetJetUsers(TAdoConnectionMX *Connection, StringArray &Users)
{
    MX_ASSERT(Connection);
    StringArray computers, logins;
    GetJetUserRoster(Connection, computers, logins);
    Users.clear();
    for (qsizetype i = 0; i < computers.size(); ++i) Users << computers[i] + u'\\' + logins[i];
}

void GetOtherJetUsers(const QString &ConnectionString, StringArray &Users)
{
    requireFile(ConnectionString);
    {
        TAdoConnectionMX connection;
        connection.SetConnectionString(ConnectionString);
        connection.Open();
        GetJetUsers(&connection, Users);
        connection.Close();
    }
    const QString own = QSysInfo::machineHostName() + QStringLiteral("\\Admin");
    for (qsizetype i = 0; i < Users.size(); ++i)
        if (AnsiSameText(Users[i].trimmed(), own)) {
            Users.removeAt(i);
            break;
        }
}

void GetSqlServerUsers(const QString &DatabaseName, TAdoConnectionMX *Connection, StringArray &Users,
                       const QString &ProgramName)
{
    MX_ASSERT(!DatabaseName.isEmpty());
    QString sql = Format(QStringLiteral("SELECT Loginame, Hostname FROM master..sysprocesses WHERE dbid = DB_ID(%s) "
                                        "and spid>50 "),
                         {QuotedStr(DatabaseName)});
    if (!ProgramName.isEmpty()) sql += QStringLiteral(" AND Program_Name = ") + QuotedStr(ProgramName);
    sql += QStringLiteral(" group by loginame,hostname");
    if (ProgramName.isEmpty()) sql += QStringLiteral(", Program_Name");
    const auto ds = OpenQuery(sql, true, true, Connection);
    Users.clear();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString user = Format(QStringLiteral("%s\\%s"),
                                    {ds->FieldByName(QStringLiteral("Hostname"))->AsString().trimmed(),
                                     ds->FieldByName(QStringLiteral("Loginame"))->AsString().trimmed()});
        if (!Users.contains(user)) Users << user;
    }
}

// --- Local files ---

namespace {
// The engine's own text after the Czech sentence.
QString withDetail(const QString &text, const Exception &e)
{
    return text + QStringLiteral("\r\n\r\n") + e.message();
}

// The ids an index named that its table has no row of, by table: rows not
// there under the id they were written with.
QMap<QString, QList<qint64>> idsWithoutRows(const TJetRepairResult &repair)
{
    QMap<QString, QList<qint64>> missing;
    for (const LocalIndexDisagreement &d : repair.Compact.indexDisagreements) {
        QList<qint64> &ids = missing[d.table];
        for (const qint64 id : d.missing)
            if (!ids.contains(id)) ids << id;
        if (ids.isEmpty()) missing.remove(d.table);
    }
    for (QList<qint64> &ids : missing) std::sort(ids.begin(), ids.end());
    return missing;
}

QString idList(const QList<qint64> &ids)
{
    QStringList text;
    for (const qint64 id : ids) text << QString::number(id);
    return text.join(QStringLiteral(", "));
}

// The kept original a finished run left, where the recovery could not tell
// it: the one renamed last whose account the user has not seen.
QString lastKeptOriginal(const QString &file)
{
    const QFileInfo info(file);
    QString kept;
    QDateTime at;
    for (const QFileInfo &f :
         info.dir().entryInfoList({info.fileName() + QStringLiteral(".poskozena-*")}, QDir::Files | QDir::Hidden)) {
        // A repair's account beside it.
        if (f.fileName().mid(info.fileName().size()).contains(QLatin1String(".zprava"))) continue;
        // One whose account the user has seen: its repair was finished.
        if (QFileInfo(LocalRepairAccountName(f.filePath())).isFile()) continue;
        if (kept.isEmpty() || f.metadataChangeTime() > at) {
            kept = f.filePath();
            at = f.metadataChangeTime();
        }
    }
    return kept;
}

// The account of a repair as written beside its kept original: the message
// and the log's lines of doubtful ids, line by line, for people to read too.
QByteArray jetRepairAccount(const TJetRepairResult &repair)
{
    QJsonObject account;
    account.insert(QStringLiteral("zprava"),
                   QJsonArray::fromStringList(JetRepairText(repair).split(QStringLiteral("\r\n"))));
    account.insert(QStringLiteral("log"), QJsonArray::fromStringList(JetRepairDoubtfulLines(repair)));
    return QJsonDocument(account).toJson(QJsonDocument::Indented);
}

// The message of the unshown account of `kept`; empty when it holds none.
QString accountMessage(const QString &kept)
{
    bool ok = false;
    const QByteArray content = ReadLocalRepairAccount(kept, &ok);
    if (!ok) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    const QJsonValue lines = doc.object().value(QStringLiteral("zprava"));
    QStringList text;
    for (const QJsonValue &line : lines.toArray()) {
        if (!line.isString()) return {};
        text << line.toString();
    }
    return text.join(QStringLiteral("\r\n")).trimmed();
}

// The kept originals this run brought back to their database's name, by the
// database: a repair that follows keeps such an original under its own name
// again, so that its earlier account names it still.
QMap<QString, QString> &keptOriginalsBroughtBack()
{
    static QMap<QString, QString> back;
    return back;
}

// The accounts shown in this run, each by its file's name and identity (a
// new account written at the same name later is another one): one that
// cannot be marked as seen is shown again at the next start, never twice in one.
QSet<QString> &accountsShownThisRun()
{
    static QSet<QString> shown;
    return shown;
}

QString accountIdentity(const QString &kept)
{
    const QString account = QFileInfo(LocalUnshownRepairAccountName(kept)).absoluteFilePath();
    struct stat st {};
    if (::lstat(QFile::encodeName(account).constData(), &st) != 0) return account;
    return account + QStringLiteral("|%1|%2|%3.%4")
                         .arg(st.st_dev)
                         .arg(st.st_ino)
                         .arg(st.st_mtim.tv_sec)
                         .arg(st.st_mtim.tv_nsec);
}

void markAccountShown(TLogMX *log, const QString &kept)
{
    accountsShownThisRun().insert(accountIdentity(kept));
    try {
        MarkLocalRepairAccountShown(kept);
    } catch (const Exception &) {
        // Shown again at the next start: better twice than never.
        if (log)
            log->Write(lsWarning,
                       Format(QStringLiteral("Zprávu o opravě databáze (soubor %s) nelze označit jako zobrazenou; "
                                             "program ji zobrazí znovu při příštím startu."),
                              {LocalUnshownRepairAccountName(kept)}),
                       false);
    }
}

// The account of a repair whose run ended before the user saw it.
void showUnshownAccount(TLogMX *log, const QString &file, const QString &kept)
{
    if (accountsShownThisRun().contains(accountIdentity(kept))) return;
    const bool keptThere = QFileInfo::exists(kept) || QFileInfo(kept).isSymLink();
    QString text = accountMessage(kept);
    if (text.isEmpty())
        text = Format(QStringLiteral("Program dokončil opravu databáze %s. Poškozený původní soubor databáze zůstal "
                                     "uložen jako %s. Zprávu o tom, které řádky se nepodařilo přečíst, nelze přečíst "
                                     "ze souboru %s."),
                      {file, kept, LocalUnshownRepairAccountName(kept)});
    if (!keptThere)
        text += QStringLiteral("\r\n\r\n") +
                Format(QStringLiteral("Poškozený původní soubor databáze už pod jménem %s není: byl přejmenován, "
                                      "přesunut nebo smazán."),
                       {kept});
    WriteLogShownWhole(log, lsInfo, text);
    markAccountShown(log, kept);
}

// Why a trace is not used; `instead` the name the file now at the database's
// name was found under, empty where it stood there.
QString traceFaultText(LocalTraceFault fault, const QString &instead = {})
{
    // The file the trace was weighed against.
    const QString kept = instead.isEmpty()
                             ? QStringLiteral("databáze pod jejím jménem")
                             : Format(QStringLiteral("soubor %s, který je nyní na místě databáze,"), {instead});
    switch (fault) {
    case LocalTraceFault::Empty: return QStringLiteral("je prázdný");
    case LocalTraceFault::Unreadable: return QStringLiteral("nelze ho přečíst");
    case LocalTraceFault::NotDatabase: return QStringLiteral("není to soubor databáze");
    case LocalTraceFault::Damaged: return QStringLiteral("je zkrácený nebo poškozený");
    case LocalTraceFault::Outdated: return QStringLiteral("databáze se od jeho vzniku změnila");
    case LocalTraceFault::Link: return QStringLiteral("je to symbolický odkaz");
    case LocalTraceFault::Folder: return QStringLiteral("je to složka");
    case LocalTraceFault::Device: return QStringLiteral("je to zařízení");
    case LocalTraceFault::Older:
        return QStringLiteral("databáze pod jejím jménem byla zapsána později a obsahuje novější data");
    case LocalTraceFault::Same: return Format(QStringLiteral("%s obsahuje tatáž data"), {kept});
    case LocalTraceFault::NotChosen: return QStringLiteral("vybrali jste jiný soubor");
    case LocalTraceFault::WrittenBefore:
        return Format(QStringLiteral("podle data posledního zápisu do něj byla data zapsána dříve než do souboru %s, "
                                     "který je nyní na místě databáze"),
                      {instead});
    case LocalTraceFault::RowsWithin:
        return Format(QStringLiteral("všechny jeho řádky beze změny obsahuje i %s"), {kept}).chopped(instead.isEmpty() ? 0 : 1);
    case LocalTraceFault::Undecided:
        return instead.isEmpty()
                   ? QStringLiteral("program nemůže sám poznat, který z obou souborů obsahuje novější data, a databáze "
                                    "pod jejím jménem proto zůstala na svém místě")
                   : Format(QStringLiteral("program nemůže sám poznat, který ze souborů obsahuje nejnovější data, a na "
                                           "místo databáze proto vrátil soubor %s"),
                            {instead});
    }
    return {};
}

// Where a trace lay: at a name the maintenance gives, or at the database's journal.
QString traceNameText(const QString &file, const QString &trace)
{
    return trace.startsWith(file + u'-') ? Format(QStringLiteral("pod jménem jejího deníku %s"), {trace})
                                         : Format(QStringLiteral("pod jménem %s, které dává údržba databáze,"), {trace});
}

// The sentence naming a trace that was kept aside.
QString traceSetAsideText(const QString &file, const LocalTraceSetAside &t)
{
    const QString why = traceFaultText(t.fault, t.comparedWith);
    switch (t.fault) {
    case LocalTraceFault::Damaged:
        return Format(QStringLiteral("Vedle databáze %s ležel soubor %s, který zanechala přerušená údržba databáze. "
                                     "Neprošel ale kontrolou celistvosti (%s), proto se nepoužije; zůstal beze změny "
                                     "uložen jako %s."),
                      {file, t.trace, why, t.keptAs});
    case LocalTraceFault::Outdated:
    case LocalTraceFault::Older:
    case LocalTraceFault::Same:
    case LocalTraceFault::NotChosen:
    case LocalTraceFault::WrittenBefore:
    case LocalTraceFault::RowsWithin:
    case LocalTraceFault::Undecided:
        return Format(QStringLiteral("Vedle databáze %s ležel soubor %s, který zanechala přerušená údržba databáze. "
                                     "Nepoužije se, protože %s; zůstal beze změny uložen jako %s."),
                      {file, t.trace, why, t.keptAs});
    case LocalTraceFault::Link: {
        const QString text = Format(QStringLiteral("Vedle databáze %s ležel %s symbolický odkaz na %s. Program odkazy "
                                                   "pod jmény svých souborů nesleduje a nikdy je nepoužije místo "
                                                   "databáze; "),
                                    {file, traceNameText(file, t.trace), t.linkTarget});
        return text + (t.keptAs.isEmpty()
                           ? QStringLiteral("odkaz nelze přejmenovat, a tak zůstal, jak byl.")
                           : Format(QStringLiteral("odkaz zůstal beze změny uložen jako %s."), {t.keptAs}));
    }
    case LocalTraceFault::Folder:
        return Format(QStringLiteral("Vedle databáze %s ležela %s složka, ne soubor. Program ji nepoužije; "),
                      {file, traceNameText(file, t.trace)}) +
               (t.keptAs.isEmpty() ? QStringLiteral("nelze ji přejmenovat, a tak zůstala, jak byla.")
                                   : Format(QStringLiteral("zůstala beze změny uložena jako %s."), {t.keptAs}));
    case LocalTraceFault::Device:
        return Format(QStringLiteral("Vedle databáze %s leželo %s zařízení, ne soubor. Program ho nepoužije; "),
                      {file, traceNameText(file, t.trace)}) +
               (t.keptAs.isEmpty() ? QStringLiteral("nelze ho přejmenovat, a tak zůstalo, jak bylo.")
                                   : Format(QStringLiteral("zůstalo beze změny uloženo jako %s."), {t.keptAs}));
    default:
        return Format(QStringLiteral("Vedle databáze %s ležel soubor %s, který zanechala přerušená údržba databáze. "
                                     "Databází ale není (%s), proto se nepoužije; zůstal beze změny uložen jako %s."),
                      {file, t.trace, why, t.keptAs});
    }
}

// What a file that may hold the database's data is, in the question.
QString dataFileKindText(const LocalDataFile &f)
{
    if (f.atName) return QStringLiteral("soubor pod jménem databáze");
    switch (f.kind) {
    case LocalTraceKind::KeptOriginal: return QStringLiteral("původní soubor, který ponechala oprava databáze");
    case LocalTraceKind::CompleteCopy: return QStringLiteral("kopie, kterou zanechala přerušená oprava databáze");
    case LocalTraceKind::OlderTemporary:
        return QStringLiteral("původní soubor, který zanechala přerušená údržba databáze starší verze programu");
    case LocalTraceKind::SetAside: return QStringLiteral("soubor, který program dříve odložil");
    }
    return {};
}

// The question which file is to be the database, each shown with its date and rows.
int askForDataFile(const QString &file, const QList<LocalDataFile> &files,
                   const std::function<int(const QString &, const QStringList &)> &askUser)
{
    QStringList lines, buttons;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const LocalDataFile &f = files[i];
        QString date = f.changed.isValid() ? f.changed.toString(QStringLiteral("d.M.yyyy H:mm")) : QStringLiteral("?");
        // The clock was set back since: the dates cannot be compared as they read.
        if (f.datedAhead) date += QStringLiteral(" (později, než ukazují hodiny počítače nyní)");
        QString line = Format(QStringLiteral("%d. %s (%s): data naposledy zapsána %s, čitelných řádků %s"),
                              {int(i + 1), f.name, dataFileKindText(f), date, QString::number(f.rows)});
        if (!f.sound) line += QStringLiteral(", neprošel kontrolou celistvosti a program ho opraví");
        lines << line + u'.';
        buttons << Format(QStringLiteral("Použít soubor %d"), {int(i + 1)});
    }
    const int answer =
        askUser(Format(QStringLiteral("Vedle databáze %s leží soubory, které mohou obsahovat její data, a program "
                                      "nemůže sám poznat, který z nich obsahuje nejnovější data:\r\n\r\n%s\r\n\r\n"
                                      "Který soubor má program použít jako databázi? Ostatní zůstanou beze změny "
                                      "uloženy a program je vyjmenuje."),
                       {file, lines.join(QStringLiteral("\r\n"))}),
                buttons);
    return answer >= 0 && answer < files.size() ? answer : 0;
}

// The sentence naming the file that came back to the database's name, and the others that may hold its data.
QString broughtBackText(const QString &file, const LocalMaintenanceRecovery &r)
{
    QString back;
    switch (r.broughtBackKind) {
    // The repair that follows names the kept original again, and shows what it lost.
    case LocalTraceKind::KeptOriginal:
        back = r.asked.isEmpty()
                   ? QStringLiteral("Databáze %1 chyběla a její úplná opravená kopie není k dispozici; poškozený "
                                    "původní soubor databáze %2 je opět na jejím místě a program ho opraví znovu.")
                   : QStringLiteral("Databáze %1 chyběla. Podle vaší volby je na jejím místě opět poškozený původní "
                                    "soubor databáze %2 a program ho opraví znovu.");
        break;
    case LocalTraceKind::CompleteCopy:
        back = QStringLiteral("Databáze %1 chyběla. Na její místo se vrátila její kopie %2, kterou zanechala "
                              "přerušená oprava databáze; program ji nyní zkontroluje a poškozenou opraví.");
        break;
    case LocalTraceKind::OlderTemporary:
        back = QStringLiteral("Databáze %1 chyběla. Na její místo se vrátil původní soubor databáze %2, který "
                              "zanechala přerušená údržba databáze; program ho nyní zkontroluje a poškozený opraví.");
        break;
    case LocalTraceKind::SetAside:
        back = QStringLiteral("Databáze %1 chyběla. Na její místo se vrátil soubor %2, který program dříve odložil, "
                              "protože mohl obsahovat novější data; program ho nyní zkontroluje a poškozený opraví.");
        break;
    }
    back = back.arg(file, r.broughtBack);
    if (!r.othersLeft.isEmpty()) {
        // Said as far as it is known.
        QString others;
        switch (r.othersLeftWhy) {
        case LocalTraceFault::WrittenBefore:
            others = QStringLiteral("Další soubory, které mohou obsahovat data databáze, ale byla do nich data zapsána "
                                    "dříve, zůstaly beze změny: %s.");
            break;
        case LocalTraceFault::RowsWithin:
            others = QStringLiteral("Další soubory, které mohou obsahovat data databáze, zůstaly beze změny; všechny "
                                    "jejich čitelné řádky obsahuje i soubor, který se vrátil: %s.");
            break;
        case LocalTraceFault::Undecided:
            others = QStringLiteral("Program nemůže sám poznat, který ze souborů obsahuje nejnovější data; další "
                                    "soubory, které mohou obsahovat data databáze, zůstaly beze změny: %s.");
            break;
        default:
            others = QStringLiteral("Další soubory, které mohou obsahovat data databáze, zůstaly beze změny: %s.");
            break;
        }
        back += QStringLiteral(" ") + Format(others, {r.othersLeft.join(QStringLiteral(", "))});
    }
    return back;
}

// Whether a database's name holds something other than a regular file (a
// pipe, a device, a folder), which the program never opens.
bool notRegularFile(const QString &file)
{
    const QFileInfo info(file);
    return (info.exists() || info.isSymLink()) && !info.isFile();
}

// Whether the links at a database's name lead round in a loop.
bool linksInALoop(const QString &file)
{
    if (!QFileInfo(file).isSymLink()) return false;
    try {
        LocalDatabaseBehindLinks(file);
        return false;
    } catch (const Exception &) {
        return true;
    }
}
} // namespace

void OpenDatabaseRepair(TAdoConnectionMX *Connection, TTypDB TypDB, TLogMX *Log, const TJetRepairOptions &Options)
{
    MX_ASSERT(Connection);
    MX_ASSERT(Log);
    QString file;
    if (TypDB == tdMSJet) {
        file = ToInternalPath(GetConnStrValue(Connection->ConnectionString(), QStringLiteral("Data source")));
        // A compact or repair that was interrupted: the original (or its complete copy) goes back in place.
        FinishInterruptedJetMaintenance(file, Log, Options);
        // Messages for the user, not faults of the program.
        if (linksInALoop(file))
            throw EDatabazeNelzeOtevrit(Format(QStringLiteral("Na místě databáze %s je symbolický odkaz, který nevede k "
                                                              "žádnému souboru (odkazy tvoří smyčku); program ho neotevře."),
                                               {file}));
        if (notRegularFile(file))
            throw EDatabazeNelzeOtevrit(Format(QStringLiteral("Na místě databáze %s není soubor, ale složka, "
                                                              "pojmenovaná roura nebo zařízení; program ho neotevře."),
                                               {file}));
        if (!QFileInfo::exists(file))
            throw EDatabazeNelzeOtevrit(Format(QStringLiteral("Databázový soubor \"%s\" nebyl nalezen"), {file}));
        if (!ownsFileWrite(file))
            throw EDatabazeNelzeOtevrit(
                Format(QStringLiteral("Databáze %s má nastavený atribut souboru pouze ke čtení"), {file}));
    }
    try {
        openChecked(Connection, TypDB);
    } catch (...) {
        // A file another program holds is not damaged: that error goes to the caller as it is.
        if (TypDB != tdMSJet || isLockedError(std::current_exception())) throw;
        Connection->Close();
        Log->Write(lsFatal,
                   Format(QStringLiteral("Databáze %s je pravděpodobně porušena. Program se ji nyní pokusí opravit. "
                                         "\r\nPoruchu databáze způsobuje výpadek na síti nebo jiné neočekávané "
                                         "ukončení aplikace či vypnutí počítače.\r\nPorucha databáze mohla způsobit "
                                         "ztrátu některých dat."),
                          {file}),
                   true, true);
        TJetRepairResult repair;
        try {
            repair = RepairJetDatabase(file, Options, Log);
        } catch (const Exception &e) {
            throw EDatabazeNelzeOtevrit(withDetail(
                Format(QStringLiteral("Databázi %s se nepodařilo opravit. Soubor zůstal, jak byl; obnovte databázi "
                                      "ze zálohy."),
                       {file}),
                e));
        }
        try {
            openChecked(Connection, TypDB);
        } catch (const Exception &e) {
            QString text = Format(QStringLiteral("Databázi %s se nepodařilo otevřít ani po opravě."), {file});
            if (!repair.DamagedCopy.isEmpty())
                text += QStringLiteral(" ") + Format(QStringLiteral("Poškozený původní soubor zůstal uložen jako %s."),
                                                     {repair.DamagedCopy});
            throw EDatabazeNelzeOtevrit(withDetail(text, e));
        }
        LogRebuiltIndexes(Log, file, repair);
        ReportJetRepair(Log, repair);
    }
}

TJetRepairResult RepairJetDatabase(const QString &FileName, const TJetRepairOptions &Options, TLogMX *Log)
{
    return CompactJetDatabase(FileName, Options, Log);
}

TJetRepairResult CompactJetDatabase(const QString &FileName, const TJetRepairOptions &Options, TLogMX *Log)
{
    const QString name = ToInternalPath(FileName);
    // A link at the name stays a link: the copy is made beside the file it
    // leads to and put in that file's place, on that file's disk.
    QString file;
    try {
        file = LocalDatabaseBehindLinks(name);
    } catch (const Exception &) {
        throw Exception(Format(QStringLiteral("Na místě databáze %s je symbolický odkaz, který nevede k žádnému souboru "
                                              "(odkazy tvoří smyčku); program databázi neopraví."),
                               {name}));
    }
    if (file != name && !QFileInfo(QFileInfo(file).absolutePath()).isWritable())
        throw Exception(Format(QStringLiteral("Databáze %s je symbolický odkaz na soubor %s. Do složky %s nelze "
                                              "zapisovat, proto program vedle souboru nemůže vytvořit jeho opravenou "
                                              "kopii; databáze zůstala, jak byla."),
                               {name, file, QFileInfo(file).absolutePath()}));
    if (!Log && TLogMX::exists()) Log = &TLogMX::instance();
    FinishInterruptedJetMaintenance(file, Log, Options);
    if (!QFileInfo::exists(file)) throw Exception(Format(QStringLiteral("Soubor neexistuje: %s"), {file}));
    // Nothing is written over a file its user made read-only, not even a compacted copy of it.
    if (!ownsFileWrite(file))
        throw Exception(Format(QStringLiteral("Databáze %s má nastavený atribut souboru pouze ke čtení"), {file}));
    TJetRepairResult result;
    // A file of no bytes holds nothing to compact or salvage; it stays as the
    // user's file is, for the start to say that it is empty.
    if (QFileInfo(file).size() == 0) return result;
    const QString incomplete = LocalIncompleteCopyName(file);
    const QString complete = LocalCompleteCopyName(file);
    // Until the copy is in place the original stays under its name; a failed copy goes.
    const auto dropCopy = OnScopeFailure([&] {
        RemoveLocalDatabaseFile(incomplete);
        // Once the original was kept, what stands at the name may be anything
        // else: the complete copy stays for the next start, with the account.
        const bool originalKept = !result.DamagedCopy.isEmpty() && QFileInfo::exists(result.DamagedCopy);
        if (QFileInfo::exists(file) && !originalKept) RemoveLocalDatabaseFile(complete);
        // An account whose original was not kept after all.
        if (result.AccountWritten && !originalKept) QFile::remove(LocalUnshownRepairAccountName(result.DamagedCopy));
    });
    // The copy passes the full check: an index that disagreed with its table is rebuilt in it.
    result.Compact = CompactLocalDatabase(file, incomplete, Options);
    result.RebuiltIndexes = result.Compact.rebuiltIndexes;
    // A salvage that could not read the row of the structure version would
    // leave the copy looking like a new database, over whose rows the
    // upgrade would run every step again: the copy gets the version back.
    if (result.Compact.salvaged && Options.restoreStructureVersion)
        result.RestoredStructureVersion = Options.restoreStructureVersion(incomplete, result.Compact);
    CompleteLocalCopy(file, incomplete, complete);
    // The damaged original is what the rows that could not be read may still
    // be got from: it is kept, never deleted, and so is one in which rows
    // were found whose values may not be what was written, or that an index
    // names and the table no longer has. A sound one is replaced.
    if (result.Compact.salvaged || result.Compact.hasDoubtfulRows() || !idsWithoutRows(result).isEmpty() ||
        !result.Compact.schemaRebuilt.isEmpty()) {
        // A kept original that came back to be repaired again goes back to its own name.
        const QString again = keptOriginalsBroughtBack().take(QFileInfo(file).absoluteFilePath());
        result.DamagedCopy = !again.isEmpty() && LocalKeptNameFreeAgain(again) ? again
                                                                                : LocalDatedName(file, QStringLiteral("poskozena"));
        // What was lost outlives a kill: beside the kept original before
        // anything moves; a start shows it when the run ends before it does.
        WriteLocalRepairAccount(result.DamagedCopy, jetRepairAccount(result));
        result.AccountWritten = true;
    }
    PutLocalCopyInPlace(complete, file, result.DamagedCopy);
    // The success is logged only once the copy is in place.
    if (result.AccountWritten && Log) {
        Log->Write(lsInfo, JetRepairText(result), false, false);
        for (const QString &line : JetRepairDoubtfulLines(result)) Log->Write(lsWarning, line, false);
    }
    return result;
}

LocalMaintenanceRecovery FinishInterruptedJetMaintenance(const QString &FileName, TLogMX *Log,
                                                         const TJetRepairOptions &Options)
{
    // Beside the file a link at the name leads to: that is where a run works.
    // Links that lead round in a loop lead nowhere: the opening names them.
    QString file = ToInternalPath(FileName);
    try {
        file = LocalDatabaseBehindLinks(file);
    } catch (const Exception &) {
    }
    LocalDataFileChooser choose;
    if (Options.askUser)
        choose = [&file, &Options](const QList<LocalDataFile> &files) { return askForDataFile(file, files, Options.askUser); };
    LocalMaintenanceRecovery r;
    try {
        r = RecoverLocalMaintenance(file, choose);
    } catch (const EDbError &e) {
        throw EDatabazeNelzeOtevrit(
            withDetail(Format(QStringLiteral("Soubory, které vedle databáze %s zanechala přerušená údržba databáze, "
                                             "nelze uspořádat; zůstaly, jak byly."),
                              {file}),
                       e));
    }
    if (!r.broughtBack.isEmpty() && r.broughtBackKind == LocalTraceKind::KeptOriginal)
        keptOriginalsBroughtBack().insert(QFileInfo(file).absoluteFilePath(), r.broughtBack);
    if (!Log) return r;
    if (!r.asked.isEmpty())
        Log->Write(lsInfo,
                   Format(QStringLiteral("Jako databázi %s vybral uživatel soubor %s."),
                          {file, r.asked.value(r.chosen).name}),
                   false);
    // The accounts of repairs the user has not seen: shown as the repair shows them.
    const QStringList unshown = LocalUnshownRepairAccounts(file);
    for (const QString &removed : r.removed)
        Log->Write(lsInfo, Format(QStringLiteral("Odstraněna nepoužitá kopie databáze: %s"), {removed}), false);
    for (const LocalTraceSetAside &t : r.notDatabases) WriteLogShownWhole(Log, lsWarning, traceSetAsideText(file, t));
    if (!r.withoutRows.isEmpty())
        Log->Write(lsWarning,
                   Format(QStringLiteral("Databáze %s chybí a žádný ze souborů vedle ní, které mohou obsahovat její data, "
                                         "neobsahuje čitelné řádky: %s."),
                          {file, r.withoutRows.join(QStringLiteral(", "))}),
                   false);
    if (!r.broughtBack.isEmpty()) {
        const QString back = broughtBackText(file, r);
        // A kept original alone is named by its repair's account.
        if (r.broughtBackKind == LocalTraceKind::KeptOriginal && r.othersLeft.isEmpty())
            Log->Write(lsWarning, back, false);
        else
            WriteLogShownWhole(Log, lsWarning, back);
    }
    QString text;
    bool shown = false;
    // A file that stood at the name after a repair had kept its original.
    if (!r.restored && !r.setAside.isEmpty()) {
        text = Format(r.setAsideIsDatabase
                          ? QStringLiteral("Pod jménem databáze %s stál soubor databáze, který vznikl až po přerušené "
                                           "opravě databáze; mohou v něm být i novější data. Zůstal beze změny uložen "
                                           "jako %s.")
                          : QStringLiteral("Pod jménem databáze %s stál soubor, který vznikl až po přerušené opravě "
                                           "databáze. Zůstal beze změny uložen jako %s."),
                      {file, r.setAside});
        shown = true;
    }
    if (r.finished) {
        const QString finished = Format(QStringLiteral("Oprava databáze %s byla přerušena; program ji nyní dokončil."), {file});
        const QString kept = r.finishedKept.isEmpty() ? lastKeptOriginal(file) : r.finishedKept;
        if (unshown.contains(kept)) {
            // Its account says the rest, as the repair would have said it.
            Log->Write(lsWarning, finished, false);
        } else {
            if (!text.isEmpty()) text += QStringLiteral("\r\n\r\n");
            text += finished;
            if (!kept.isEmpty()) {
                text += QStringLiteral(" ") +
                        Format(QStringLiteral("Poškozený původní soubor databáze zůstal uložen jako %s."), {kept});
                shown = true;
            }
        }
    }
    if ((r.restored || r.finished) && !r.asked.isEmpty() && !r.setAside.isEmpty()) {
        // The user chose the trace over the file at the name.
        text = Format(QStringLiteral("Podle vaší volby program nyní používá jako databázi %s soubor %s. Soubor, který "
                                     "byl do té doby pod jménem databáze, zůstal beze změny uložen jako %s."),
                      {file, r.asked.value(r.chosen).name, r.setAside});
        shown = true;
    } else if (r.restored) {
        if (!text.isEmpty()) text += QStringLiteral("\r\n\r\n");
        if (r.setAsideIsDatabase) {
            text += Format(QStringLiteral("Údržba databáze %s byla přerušena a zanechala dva soubory databáze, oba s "
                                          "daty. Program nyní používá původní soubor, který je opět pod jménem "
                                          "databáze %s. Druhý soubor, do té doby pod jménem databáze, zůstal uložen "
                                          "jako %s; mohou v něm být i novější data."),
                           {file, file, r.setAside});
            shown = true;
        } else {
            text += Format(QStringLiteral("Údržba databáze %s byla přerušena; původní soubor databáze je opět na "
                                          "svém místě."),
                           {file});
            if (!r.setAside.isEmpty()) {
                text += QStringLiteral(" ") +
                        Format(QStringLiteral("Soubor, který přerušená údržba zanechala pod jménem databáze, zůstal "
                                              "uložen jako %s."),
                               {r.setAside});
                shown = true;
            }
        }
    }
    // Shown only when the user has a file to know of; a restored original alone is only logged.
    if (!text.isEmpty()) {
        if (shown) WriteLogShownWhole(Log, lsWarning, text);
        else Log->Write(lsWarning, text, false);
    }
    for (const QString &kept : unshown) showUnshownAccount(Log, file, kept);
    return r;
}

namespace {

// The fields of a damaged header that the pages overruled, as the account names them.
QString headerFieldsText(quint32 fields)
{
    static const std::pair<LocalHeaderField, const char *> names[] = {
        {LocalHeaderField::MagicString, "označení formátu"},
        {LocalHeaderField::PageSize, "velikost stránky"},
        {LocalHeaderField::ReservedBytes, "vyhrazené bajty na konci stránky"},
        {LocalHeaderField::FormatVersions, "verze formátu"},
        {LocalHeaderField::PayloadFractions, "ukládání dlouhých záznamů"},
        {LocalHeaderField::SchemaFormat, "formát seznamu tabulek"},
        {LocalHeaderField::TextEncoding, "kódování textů"},
        {LocalHeaderField::AutoVacuum, "automatické zmenšování souboru"},
    };
    QStringList named;
    for (const auto &[field, name] : names)
        if (fields & quint32(field)) named << QString::fromUtf8(name);
    return named.isEmpty() ? QString() : QStringLiteral(" (neplatné údaje: %1)").arg(named.join(QStringLiteral(", ")));
}

// The entries of a schema a repair made anew, as the account names them.
QString schemaEntriesText(const QList<LocalSchemaEntry> &entries)
{
    QStringList named;
    for (const LocalSchemaEntry &e : entries) {
        QString kind = e.type;
        if (e.type == u"table") kind = QStringLiteral("tabulka");
        else if (e.type == u"index") kind = QStringLiteral("index");
        else if (e.type == u"trigger") kind = QStringLiteral("spoušť");
        else if (e.type == u"view") kind = QStringLiteral("pohled");
        named << kind + u' ' + e.name;
    }
    return named.join(QStringLiteral(", "));
}

} // namespace

QString JetRepairText(const TJetRepairResult &Repair)
{
    QString text = QStringLiteral("Program dokončil úspěšně opravu databáze");
    if (Repair.DamagedCopy.isEmpty()) return text;
    text += QStringLiteral("\r\n\r\n") +
            Format(QStringLiteral("Poškozený původní soubor databáze zůstal uložen jako %s."), {Repair.DamagedCopy});
    if (Repair.Compact.headerDamaged)
        text += QStringLiteral("\r\n\r\nHlavička souboru databáze byla poškozená%1; stránky se přečetly podle toho, "
                               "co ukazují samy.")
                    .arg(headerFieldsText(Repair.Compact.headerFields));
    if (!Repair.Compact.pagesChecked)
        text += QStringLiteral("\r\n\r\nStránky databáze nebylo možné zkontrolovat celé; hodnoty řádků ověřte i "
                               "tam, kde je oprava za pochybné neoznačila.");
    if (Repair.Compact.cut)
        text += QStringLiteral("\r\n\r\n") +
                Format(Repair.Compact.pagesExpectedExact
                           ? QStringLiteral("Soubor databáze je zkrácený: obsahuje jen %s z %s stránek, ostatní chybějí.")
                           : QStringLiteral("Soubor databáze je zkrácený: obsahuje jen %s z nejméně %s stránek, ostatní "
                                            "chybějí."),
                       {QString::number(Repair.Compact.pagesPresent), QString::number(Repair.Compact.pagesExpected)});
    // A table the program does not define is kept as the file had it, and named.
    QStringList unknownTables;
    for (const LocalTableSalvage &t : Repair.Compact.tables)
        if (t.notInProgram) unknownTables << t.table;
    if (!unknownTables.isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                Format(QStringLiteral("Tabulky, které program nezná, zůstaly v opravené databázi pod svým jménem se "
                                      "všemi řádky, které se podařilo přečíst: %s."),
                       {unknownTables.join(QStringLiteral(", "))});
    // What of a program's table its definition does not have is kept as the file had it, and named.
    QStringList ownColumns, nulls, converted;
    for (const LocalTableSalvage &t : Repair.Compact.tables) {
        if (!t.columnsNotInProgram.isEmpty())
            ownColumns << t.table + QStringLiteral(": ") + t.columnsNotInProgram.join(QStringLiteral(", "));
        if (!t.nullsAgainstNotNull.isEmpty())
            nulls << t.table + QStringLiteral(": ") + t.nullsAgainstNotNull.join(QStringLiteral(", "));
        if (!t.columnsConverted.isEmpty())
            converted << t.table + QStringLiteral(": ") + t.columnsConverted.join(QStringLiteral(", "));
    }
    if (!ownColumns.isEmpty())
        text += QStringLiteral("\r\n\r\nSloupce, které program nezná, zůstaly v opravené databázi se svými hodnotami "
                               "(tabulka: sloupce):\r\n") +
                ownColumns.join(QStringLiteral("\r\n"));
    if (!nulls.isEmpty())
        text += QStringLiteral("\r\n\r\nŘádky bez hodnoty ve sloupcích, v nichž ji program vyžaduje, zůstaly v opravené "
                               "databázi tak, jak byly zapsané (tabulka: sloupce):\r\n") +
                nulls.join(QStringLiteral("\r\n"));
    if (!converted.isEmpty())
        text += QStringLiteral("\r\n\r\nHodnoty uložené jinak, než určují definice programu, převedla oprava podle těchto "
                               "definic; ověřte je (tabulka: sloupce):\r\n") +
                converted.join(QStringLiteral("\r\n"));
    QStringList lost;
    for (const LocalTableSalvage &t : Repair.Compact.tables) {
        if (t.lostExact && t.rowsLost == 0) continue;
        QString count = QString::number(t.rowsLost);
        if (t.lostUnknown || (!t.lostExact && t.rowsLost == 0)) count = QStringLiteral("neznámý počet");
        else if (!t.lostExact) count = Format(QStringLiteral("nejméně %s"), {count});
        lost << t.table + QStringLiteral(": ") + count;
    }
    // An id an index names that no row has: the row is not there as it was written.
    QStringList moved;
    const QMap<QString, QList<qint64>> withoutRows = idsWithoutRows(Repair);
    for (auto it = withoutRows.cbegin(); it != withoutRows.cend(); ++it)
        moved << it.key() + QStringLiteral(": ") + QString::number(it.value().size());
    if (!Repair.Compact.schemaRebuilt.isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                Format(QStringLiteral("Definice těchto částí databáze se lišily od definic programu; program je vytvořil "
                                      "znovu podle šablony databáze: %s."),
                       {schemaEntriesText(Repair.Compact.schemaRebuilt)});
    if (Repair.RestoredStructureVersion >= 0)
        text += QStringLiteral("\r\n\r\n") +
                Format(QStringLiteral("Číslo verze struktury databáze se nepodařilo přečíst; program ho obnovil podle "
                                      "tabulek a sloupců, které databáze má: verze %d."),
                       {Repair.RestoredStructureVersion});
    if (Repair.Compact.tablesMayBeMissing)
        text += QStringLiteral("\r\n\r\nČást seznamu tabulek databáze se nepodařilo přečíst: některé tabulky mohou "
                               "chybět celé.");
    else if (lost.isEmpty() && moved.isEmpty())
        text += QStringLiteral("\r\n\r\nVšechny řádky všech tabulek se podařilo přečíst.");
    if (!lost.isEmpty())
        text += QStringLiteral("\r\n\r\nŘádky, které se nepodařilo přečíst (tabulka: počet řádků):\r\n") +
                lost.join(QStringLiteral("\r\n"));
    if (!moved.isEmpty())
        text += QStringLiteral("\r\n\r\nKontrola databáze po neočekávaném ukončení programu našla v indexu tabulky "
                               "čísla (Id) řádků, které tabulka nemá: tyto řádky jsou v ní pod jiným číslem, nebo "
                               "chybějí. Čísla jsou v logu (tabulka: počet řádků):\r\n") +
                moved.join(QStringLiteral("\r\n"));
    QStringList doubtful;
    for (const LocalTableSalvage &t : Repair.Compact.tables)
        if (!t.doubtful.isEmpty()) doubtful << t.table + QStringLiteral(": ") + QString::number(t.doubtful.size());
    if (doubtful.isEmpty()) return text;
    // A file the engine's checks passed: its doubtful rows are what the check
    // after an unclean end found, on pages no check named.
    if (!Repair.Compact.salvaged)
        return text + QStringLiteral("\r\n\r\nŘádky, u nichž kontrola databáze po neočekávaném ukončení programu "
                                     "zjistila text se znakem, který program nezapisuje, nebo jiné hodnoty, než uvádí "
                                     "index tabulky; jejich hodnoty ověřte, čísla (Id) jsou v logu (tabulka: počet "
                                     "řádků):\r\n") +
               doubtful.join(QStringLiteral("\r\n"));
    return text + QStringLiteral("\r\n\r\nŘádky přečtené ze stránek, které kontrola označila za poškozené; jejich "
                                 "hodnoty ověřte, čísla (Id) jsou v logu (tabulka: počet řádků):\r\n") +
           doubtful.join(QStringLiteral("\r\n"));
}

void LogRebuiltIndexes(TLogMX *Log, const QString &FileName, const TJetRepairResult &Repair)
{
    if (!Log) return;
    for (const QString &index : Repair.RebuiltIndexes) {
        QString line = Format(QStringLiteral("Index %s databáze %s neodpovídal své tabulce; program ho sestavil znovu."),
                              {index, ToInternalPath(FileName)});
        for (const LocalIndexDisagreement &d : Repair.Compact.indexDisagreements) {
            if (d.index != index || d.rowids.isEmpty()) continue;
            QStringList ids;
            for (const qint64 id : d.rowids) ids << QString::number(id);
            line += QStringLiteral(" ") + Format(QStringLiteral("Řádky tabulky %s, u nichž index nesouhlasil (Id): %s"),
                                                 {d.table, ids.join(QStringLiteral(", "))});
        }
        Log->Write(lsWarning, line, false);
    }
}

QStringList JetRepairDoubtfulLines(const TJetRepairResult &Repair)
{
    QStringList lines;
    for (const LocalTableSalvage &t : Repair.Compact.tables) {
        if (t.doubtful.isEmpty()) continue;
        lines << Format(Repair.Compact.salvaged
                            ? QStringLiteral("Oprava databáze: řádky tabulky %s přečtené z poškozených stránek (Id): %s")
                            : QStringLiteral("Kontrola databáze po neočekávaném ukončení programu: řádky tabulky %s, "
                                             "jejichž hodnoty nemusí odpovídat zapsaným (Id): %s"),
                        {t.table, idList(t.doubtful)});
    }
    const QMap<QString, QList<qint64>> withoutRows = idsWithoutRows(Repair);
    for (auto it = withoutRows.cbegin(); it != withoutRows.cend(); ++it)
        lines << Format(QStringLiteral("Kontrola databáze po neočekávaném ukončení programu: index tabulky %s uvádí "
                                       "čísla řádků, které tabulka nemá (Id): %s"),
                        {it.key(), idList(it.value())});
    return lines;
}

void ForgetShownRepairAccounts()
{
    accountsShownThisRun().clear();
    keptOriginalsBroughtBack().clear();
}

void ReportJetRepair(TLogMX *Log, const TJetRepairResult &Repair)
{
    MX_ASSERT(Log);
    const QString text = JetRepairText(Repair);
    if (Repair.DamagedCopy.isEmpty()) {
        Log->Write(lsInfo, text, true);
        return;
    }
    // Longer than the log's own box shows: logged with the ids of the doubtful rows, then shown whole.
    if (!Repair.AccountWritten) {
        Log->Write(lsInfo, text, false, false);
        for (const QString &line : JetRepairDoubtfulLines(Repair)) Log->Write(lsWarning, line, false);
    }
    if (const auto &message = CoreServices().logMessage) message(text, MB_ICONINFORMATION);
    if (Repair.AccountWritten) markAccountShown(Log, Repair.DamagedCopy);
}

// --- SQL Server facts ---

int GetSqlServerVersion(TAdoConnectionMX *Connection)
{
    const QString version = SelectFirstValue(QStringLiteral("SELECT SERVERPROPERTY('productversion')"), Connection)
                                .toString();
    return version.left(version.indexOf(u'.')).trimmed().toInt();
}

bool IsSqlServerExpress(TAdoConnectionMX *Connection)
{
    return SelectFirstValue(QStringLiteral("SELECT SERVERPROPERTY('edition')"), Connection)
        .toString()
        .contains(QLatin1String("Express"), Qt::CaseInsensitive);
}

void GetDatabaseFileSizes(int &DataSizeMB, int &LogSizeMB, TAdoConnectionMX *Connection)
{
    DataSizeMB = 0;
    LogSizeMB = 0;
    const auto ds = OpenQuery(QStringLiteral("SELECT CONVERT(Decimal(12,2), ROUND(Size/128.000, 2)) AS "
                                             "[FILESIZEINMB], Status FROM dbo.SysFiles"),
                              true, true, Connection);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int size = ds->FieldByName(QStringLiteral("FileSizeInMb"))->AsInteger();
        if (ds->FieldByName(QStringLiteral("Status"))->AsInteger() & 0x40) LogSizeMB += size;
        else DataSizeMB += size;
    }
}

int GetExpressSizeLimit(int MajorVersion)
{
    if (MajorVersion <= 8) return 2048;
    if (MajorVersion == 9) return 4096;
    return 10240;
}

void ShrinkDatabaseLog(TAdoConnectionMX *Connection, int MajorVersion)
{
    const QString db = SqlName(GetConnStrValue(Connection->ConnectionString(), QStringLiteral("Initial catalog")),
                               tdMSSQL);
    const QString log =
        QuotedStr(SelectFirstValue(QStringLiteral("SELECT name FROM sysfiles WHERE status & 0x40 = 0x40"), Connection)
                      .toString());
    if (MajorVersion > 9) {
        ExecSQL(Format(QStringLiteral("ALTER DATABASE %s SET RECOVERY SIMPLE"), {db}), Connection);
        const auto full = OnScopeExit(
            [&] { ExecSQL(Format(QStringLiteral("ALTER DATABASE %s SET RECOVERY FULL"), {db}), Connection); });
        ExecSQL(Format(QStringLiteral("DBCC SHRINKFILE (%s, 1)"), {log}), Connection);
    } else {
        ExecSQL(Format(QStringLiteral("DBCC SHRINKFILE(%s, 1)"), {log}), Connection);
        ExecSQL(Format(QStringLiteral("BACKUP LOG %s WITH TRUNCATE_ONLY"), {db}), Connection);
        ExecSQL(Format(QStringLiteral("DBCC SHRINKFILE(%s, 1)"), {log}), Connection);
    }
}
