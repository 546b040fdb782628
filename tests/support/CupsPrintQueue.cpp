/*
 * Runs a private cupsd as a child process and drives it with the CUPS command-line tools. The
 * constructor calls start(), which checks the tools, writes the configuration, points CUPS_SERVER
 * and libcups at the private socket and waits for an answer; a step that fails leaves its reason
 * in m_skip. The other methods go through run(), whose tools inherit CUPS_SERVER and so reach the
 * same scheduler. The environment is shared by the whole process, so the destructor has to put it
 * back.
 */
#include "CupsPrintQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <dlfcn.h>
#include <sys/prctl.h>

namespace {

// Where Debian keeps CUPS's filters and backends.
const QString CupsServerBin = QStringLiteral("/usr/lib/cups");

// The second search is for cupsd and lpadmin, which sit in sbin folders that an ordinary user's
// PATH often lacks. The result is empty when neither search finds the tool.
QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// libcups keeps the server it first talked to, per thread: a print question
// asked earlier in this process would keep it on the system's scheduler. When
// the library is loaded already it is told directly (nullptr: from the
// environment again).
void pointCupsClient(const QByteArray &server)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so this never
    // loads it. The handle counts as a reference, which dlclose gives back.
    void *library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return; // not loaded yet: it will read CUPS_SERVER
    using SetServer = void (*)(const char *);
    if (auto set = reinterpret_cast<SetServer>(dlsym(library, "cupsSetServer")))
        set(server.isEmpty() ? nullptr : server.constData());
    dlclose(library);
}

// A printer that reads PDF, on A4 and A5 paper, printing the whole sheet;
// the filter makes the copies, so that they show in the file.
const QByteArray PdfPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFPRN.PPD"
*Manufacturer: "Generic"
*Product: "(PDF Printer)"
*ModelName: "Generic PDF Printer"
*ShortNickName: "Generic PDF Printer"
*NickName: "Generic PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*cupsManualCopies: True
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize A5/A5: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*PageRegion A5/A5: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea A5/A5: "0 0 420 595"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
)ppd";

} // namespace

CupsPrintQueue::CupsPrintQueue()
{
    // Kept apart from the value, because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    // start() can fail with the daemon running, for instance when it never answers. It is ended
    // here, so that an object with a skip reason does not keep a scheduler.
    if (!start() && m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        m_cupsd.waitForFinished(10000);
    }
}

CupsPrintQueue::~CupsPrintQueue()
{
    // The scheduler has to be gone before the members are destroyed, since m_dir then deletes the
    // folder with its spool and logs.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    // False when start() gave up before touching the environment; there is nothing to restore
    // then.
    if (m_clientPointed) {
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
        // Comes after the environment is restored: an empty previous server is passed on as
        // nullptr, which makes libcups read the environment again.
        pointCupsClient(m_previousServer);
    }
}

bool CupsPrintQueue::start()
{
    const QString cupsd = findTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || findTool(QStringLiteral("lpadmin")).isEmpty() || findTool(QStringLiteral("lpstat")).isEmpty()) {
        m_skip = QStringLiteral("CUPS is not installed (cupsd, lpadmin, lpstat: packages cups-daemon, cups-client)");
        return false;
    }
    if (!QFileInfo::exists(CupsServerBin + QStringLiteral("/filter/pdftopdf"))) {
        m_skip = QStringLiteral("CUPS's PDF filter is not installed (%1/filter/pdftopdf: package "
                                "cups-filters-core-drivers)")
                     .arg(CupsServerBin);
        return false;
    }
    if (!m_dir.isValid()) {
        m_skip = QStringLiteral("no temporary folder for the print server");
        return false;
    }
    m_root = m_dir.path();
    m_socket = m_root + QStringLiteral("/cups.sock");
    // A Unix socket's path has to fit into a fixed field of 108 bytes on Linux, the closing zero
    // included. The length is counted in encoded bytes, not characters.
    if (m_socket.toLocal8Bit().size() >= 100) {
        m_skip = QStringLiteral("the temporary folder's path is too long for a socket: ") + m_socket;
        return false;
    }
    // The scheduler runs its filters as the user "lp": they read the spool here.
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char *sub : {"spool", "tmp", "cache", "state", "log", "out"})
        QDir(m_root).mkpath(QString::fromLatin1(sub));

    const QByteArray root = m_root.toLocal8Bit();
    const bool written =
        writeFile(m_root + QStringLiteral("/cupsd.conf"),
                  "Listen " + m_socket.toLocal8Bit() + "\n"
                  "LogLevel info\n"
                  "ErrorPolicy abort-job\n"
                  "DefaultAuthType None\n"
                  "Browsing Off\n"
                  "WebInterface No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
        && writeFile(m_root + QStringLiteral("/cups-files.conf"),
                     "ServerRoot " + root + "\n"
                     "ServerBin " + CupsServerBin.toLocal8Bit() + "\n"
                     "RequestRoot " + root + "/spool\n"
                     "TempDir " + root + "/tmp\n"
                     "CacheDir " + root + "/cache\n"
                     "StateDir " + root + "/state\n"
                     "ErrorLog " + root + "/log/error_log\n"
                     "AccessLog " + root + "/log/access_log\n"
                     "PageLog " + root + "/log/page_log\n"
                     "Printcap " + root + "/printcap\n"
                     "FileDevice Yes\n"
                     "SystemGroup root\n")
        && writeFile(m_root + QStringLiteral("/pdf-printer.ppd"), PdfPrinterPpd);
    if (!written) {
        m_skip = QStringLiteral("the print server's configuration cannot be written into ") + m_root;
        return false;
    }

    // The scheduler, the tools and this process's client all talk to the socket.
    qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
    // The variable alone serves the tools started later, but a libcups already in use here may
    // hold on to another server.
    pointCupsClient(m_socket.toLocal8Bit());
    m_clientPointed = true;
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies does not leave its scheduler running.
    m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f the daemon stays in the foreground, so m_cupsd is the scheduler itself. If it went
    // into the background, the process started here would end, and the loop below would take that
    // for a failed start.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), m_root + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), m_root + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000)) {
        m_skip = QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls about every 100 ms until the daemon has ended, lpstat reports it running, or 20
    // seconds have passed. Looking for the socket file first spares starting lpstat while it could
    // not connect.
    while (waited.elapsed() < 20000) {
        if (m_cupsd.state() == QProcess::NotRunning) {
            m_skip = QStringLiteral("cupsd ended at its start:\n") + QString::fromLocal8Bit(m_cupsd.readAll()) + logTail();
            return false;
        }
        if (QFileInfo::exists(m_socket) &&
            run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("scheduler is running")))
            return true;
        QThread::msleep(100);
    }
    m_skip = QStringLiteral("cupsd does not answer on ") + m_socket + QLatin1Char('\n') + logTail();
    return false;
}

QString CupsPrintQueue::run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(findTool(program), arguments);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(30000);
    // -1 stands for a tool that did not start, ran past 30 seconds or crashed, so callers need
    // only compare with 0. The text returned may then be partial or empty.
    if (exitCode)
        *exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

QString CupsPrintQueue::addPdfPrinter(const QString &name)
{
    int code = -1;
    // The name also becomes the output file's name, so it must be usable as one. -E after -p
    // enables the printer and lets it accept jobs.
    const QString out = run(QStringLiteral("lpadmin"),
                            {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                             QStringLiteral("file://") + outputFile(name), QStringLiteral("-P"),
                             m_root + QStringLiteral("/pdf-printer.ppd")},
                            &code);
    if (code != 0)
        return QStringLiteral("lpadmin cannot add the printer %1: %2").arg(name, out);
    // The count goes up before the default is set: if that second lpadmin fails, a printer added
    // later does not become the default either.
    if (m_printers++ == 0) {
        const QString d = run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, &code);
        if (code != 0)
            return QStringLiteral("lpadmin cannot make %1 the default printer: %2").arg(name, d);
    }
    return QString();
}

QString CupsPrintQueue::refuseJobs(const QString &name)
{
    int code = -1;
    const QString out = run(QStringLiteral("cupsreject"), {name}, &code);
    return code == 0 ? QString() : QStringLiteral("cupsreject %1: %2").arg(name, out);
}

QString CupsPrintQueue::stopScheduler()
{
    // CUPS_SERVER is left as it is and m_clientPointed stays true, so the client is pointed back
    // only by the destructor, which skips a scheduler that has already ended.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
    // A killed daemon leaves its socket file behind; removing it gives the same state after either
    // way of ending.
    QFile::remove(m_socket);
    return m_cupsd.state() == QProcess::NotRunning ? QString() : QStringLiteral("cupsd does not end");
}

QString CupsPrintQueue::outputFile(const QString &name) const
{
    return m_root + QStringLiteral("/out/") + name + QStringLiteral(".pdf");
}

QString CupsPrintQueue::waitForJobs(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QString pending;
    // The question is asked at least once, even with a time-out of 0. A single lpstat may itself
    // take up to its own limits in run(), so the whole wait can exceed timeoutMs.
    do {
        int code = -1;
        pending = run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &code).trimmed();
        // Empty output counts only with exit code 0; otherwise an lpstat that failed silently
        // would look like a finished queue.
        if (code == 0 && pending.isEmpty())
            return QString();
        QThread::msleep(100);
    } while (waited.elapsed() < timeoutMs);
    return QStringLiteral("jobs still waiting:\n") + pending + QLatin1Char('\n') + logTail();
}

QStringList CupsPrintQueue::completedJobs()
{
    return run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString CupsPrintQueue::logTail(int lines) const
{
    QFile f(m_root + QStringLiteral("/log/error_log"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList all = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    // With 100 entries and lines = 40 the text starts at entry 60; with 10 entries the difference
    // is negative and max() makes it 0, giving the whole log. A newline at the log's end adds an
    // empty last entry, which counts as one of the lines.
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}
