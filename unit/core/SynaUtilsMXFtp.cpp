/*
 * Runs FTP work over one kept libcurl handle: listing, download, upload, rename and delete. Login
 * starts a new session and learns the absolute folder it ended in, and the later steps build their
 * paths from that folder. An operation calls prepare, which wipes the options and replies of the
 * previous one, then sets its own options and callbacks, and then calls perform. The static
 * functions wrap this in a session object of their own for a single task. The last part stores the
 * connection parameters as XML or name-value pairs with the password encrypted.
 */
#include "SynaUtilsMXFtp.h"

#include "CipherPassphrases.h"
#include "CurlEasyMX.h"
#include "FileUtilsMX.h"
#include "JclSimpleXMLMX.h"
#include "StringFunctions.h"
#include "StrUtilsMX.h"
#include "TextLines.h"
#include "uCryptMX.h"
#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace {

const QString LoginFailedText = QStringLiteral("Chyba připojení na FTP server.");
const QString StoreFailedText = QStringLiteral("Chyba odesílání souboru na FTP");
const QString RenameFailedText = QStringLiteral("Chyba přejmenování souboru na FTP serveru");
const QString CannotDeleteText = QStringLiteral("Soubor nelze smazat");

// A line break in an argument would smuggle a command onto the control connection.
void checkArgument(const QString &argument)
{
    if (argument.contains(QLatin1Char('\r')) || argument.contains(QLatin1Char('\n')) || argument.contains(QChar(0)))
        throw Exception(QStringLiteral("Název \"%1\" nelze na FTP serveru použít.").arg(argument.simplified()));
}

// Encodes segment by segment so that the slashes stay separators: "a b/c#1" becomes "a%20b/c%231".
QString encodeSegments(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &p : parts) p = QString::fromLatin1(QUrl::toPercentEncoding(p));
    return parts.join(QLatin1Char('/'));
}

// The folder of a 257 reply: the quoted text, doubled quotes standing for one.
QString parsePwdReply(const QString &reply)
{
    const qsizetype open = reply.indexOf(QLatin1Char('"'));
    if (open < 0) return QString();
    QString dir;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == QLatin1Char('"')) {
            // Two quotes in a row are one quote of the name, so the reply 257 "/a""b" gives the
            // folder /a"b. A single quote ends the name.
            if (i + 1 < reply.size() && reply[i + 1] == QLatin1Char('"')) {
                dir += QLatin1Char('"');
                ++i;
                continue;
            }
            // Only an absolute folder is accepted, because urlForDir cuts off the first character
            // as the leading slash. An empty result makes later paths relative to the login
            // folder.
            return dir.startsWith(QLatin1Char('/')) ? dir : QString();
        }
        dir += reply[i];
    }
    return QString();
}

// Gives 0 for a line that is too short or does not begin with a number, so callers can compare the
// code without further checks.
int replyCode(const QString &line)
{
    if (line.size() < 3) return 0;
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    return ok ? code : 0;
}

// An IPv6 address contains colons and needs brackets, or the port added behind it could not be
// told apart: "::1" becomes "[::1]". A host already in brackets is left alone.
QString hostForUrl(const QString &host)
{
    const QString h = host.trimmed();
    return h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')) ? u'[' + h + u']' : h;
}

} // namespace

// ------------------------------------------------------------ listing

QList<TFtpListEntry> ParseFtpListing(const QByteArray &Listing, bool Mlsd)
{
    // Captures the kind letter and the name. From "-rw-r--r-- 1 u g 120 Jan 5 10:30 a b.txt" it
    // takes "-" and "a b.txt". The part before the date matches as little as possible, so the
    // first date-like text ends it and the name may contain spaces.
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([\-dl])\S{9}\S*\s+.*?\s[A-Za-z]{3}\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4})\s(.+)$)"));
    // Takes lines such as "01-15-24 10:30AM <DIR> pub", where a number in place of <DIR> is a
    // file's size. A line that fits neither pattern, such as "total 12", is passed over.
    static const QRegularExpression dosLine(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    QList<TFtpListEntry> entries;
    for (const QString &line : SplitTextLines(DecodeTextBytes(Listing))) {
        if (line.trimmed().isEmpty()) continue;
        if (Mlsd) {
            // An MLSD line is "type=file;size=120; a b.txt": the facts end at the first space and
            // all behind it is the name, further spaces included.
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            if (space < 0) continue;
            QString type;
            for (const QString &fact : line.left(space).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype eq = fact.indexOf(QLatin1Char('='));
                if (eq > 0 && fact.left(eq).compare(QLatin1String("type"), Qt::CaseInsensitive) == 0)
                    type = fact.mid(eq + 1).toLower();
            }
            // Other types, such as "cdir" and "pdir" for the folder itself and its parent, are
            // dropped.
            if (type == QLatin1String("file") || type == QLatin1String("dir"))
                entries << TFtpListEntry{line.mid(space + 1), type == QLatin1String("dir")};
            continue;
        }
        if (const QRegularExpressionMatch m = unixLine.match(line); m.hasMatch()) {
            const QChar kind = m.captured(1).at(0);
            // Symbolic links are left out, as the line does not tell whether they lead to a file
            // or a folder.
            if (kind == QLatin1Char('l')) continue;
            entries << TFtpListEntry{m.captured(2), kind == QLatin1Char('d')};
        } else if (const QRegularExpressionMatch d = dosLine.match(line); d.hasMatch()) {
            entries << TFtpListEntry{d.captured(2), d.captured(1) == QLatin1String("<DIR>")};
        }
    }
    // The folder itself and its parent are no entries.
    entries.removeIf([](const TFtpListEntry &e) { return e.Name == u"." || e.Name == u".."; });
    return entries;
}

// Checks names the server offers before they are joined to a local folder. Both kinds of slash and
// the two dot names are refused, so a name such as "../x" cannot lead out of that folder. Control
// characters are refused too.
bool IsPlainFileName(const QString &Name)
{
    if (Name.isEmpty() || Name == u"." || Name == u"..") return false;
    for (QChar c : Name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

// ------------------------------------------------------------ TFtpMX

TFtpMX::TFtpMX() = default;

TFtpMX::~TFtpMX() = default;

// Creates the handle on first use. It stays until Login, Logout or changed parameters drop it, so
// the steps after a login share it.
CurlEasyMX &TFtpMX::curl()
{
    if (!FCurl) FCurl = std::make_unique<CurlEasyMX>();
    return *FCurl;
}

void TFtpMX::SettingFTPParametry(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas)
{
    // A handle made for other parameters belongs to another session, so it goes together with the
    // folder learnt there. The comparison must come before FParams and FProxy are overwritten;
    // equal parameters keep the session.
    if (FCurl && !(FTPParametry == FParams && ProxyNas == FProxy)) {
        FCurl.reset();
        FCurrentDir.clear();
    }
    FParams = FTPParametry;
    FProxy = ProxyNas;
    FPodadresarFTP = FTPParametry.Podadresar;
}

void TFtpMX::SetProgressBarInternal(bool Value)
{
    // The hook receives the object as an argument and captures nothing. Switching the bar off also
    // removes a handler set by SetHookSocketStatus, since both use FHook.
    if (Value) FHook = [](TFtpMX &ftp, TSockReason reason, int64_t value) { ftp.SockStatus(reason, value); };
    else FHook = {};
}

void TFtpMX::SetHookSocketStatus(TFtpStatusEvent Handler)
{
    FHook = std::move(Handler);
}

// Must come first in each operation: Reset drops options set earlier, so whatever the caller adds
// has to follow it. FReplies and FLastError are emptied here as well, so afterwards they speak of
// this step alone.
void TFtpMX::prepare(const QString &urlPath, Step step)
{
    CurlEasyMX &c = curl();
    c.Reset();
    FReplies.clear();
    FLastError.clear();
    const int port = FParams.TargetPort == 0 ? 21 : FParams.TargetPort;
    c.Set(CURLOPT_URL, QStringLiteral("ftp://%1:%2/%3").arg(hostForUrl(FParams.TargetHost)).arg(port).arg(urlPath));
    c.Set(CURLOPT_PROTOCOLS_STR, QByteArray("ftp"));
    if (!FParams.UserName.isEmpty()) c.Set(CURLOPT_USERNAME, FParams.UserName);
    c.Set(CURLOPT_PASSWORD, FParams.Password);
    // Paths are absolute (from the folder the login ended in): no CWD of libcurl's own.
    c.Set(CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    c.Set(CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    CurlApplyTimeout(c, FTimeout);
    // This option takes whole seconds, so the milliseconds are rounded up: 1500 gives (1500 + 999)
    // / 1000 = 2. The lower bound of 1 keeps 0 from reaching libcurl.
    c.Set(CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, (FTimeout + 999) / 1000)));
    // The tunnel takes precedence: when its address is filled in, the ordinary proxy settings are
    // not used.
    const bool tunnel = !FParams.HTTPTunnelIP.trimmed().isEmpty();
    if (tunnel)
        CurlApplyProxy(c, FParams.HTTPTunnelIP, QString::number(FParams.HTTPTunnelPort), QString(), QString(), true,
                       LoginFailedText);
    else
        CurlApplyProxy(c, FProxy.ProxyHost, FProxy.ProxyPort, FProxy.ProxyUser, FProxy.ProxyPass, true,
                       LoginFailedText);
    // Through a tunnel the server cannot connect back: data connections are passive there.
    const bool viaProxy = tunnel || !FProxy.ProxyHost.trimmed().isEmpty();
    // "-" asks for active mode with the local address chosen by libcurl. Without this option
    // libcurl uses passive mode.
    if (!FParams.PassiveMode && !viaProxy) c.Set(CURLOPT_FTPPORT, QByteArray("-"));
    switch (step) {
    // Only the commands are sent and no file or listing is transferred. Retrieve and List need no
    // option, as a transfer from the server is libcurl's default.
    case Step::Plain: c.Set(CURLOPT_NOBODY, 1L); break;
    case Step::Store: c.Set(CURLOPT_UPLOAD, 1L); break;
    case Step::Retrieve:
    case Step::List: break;
    }
    // Collects the server's lines for Login, which looks for the folder, for listRaw, which needs
    // the code, and for the error details.
    c.OnHeader = [this](const QByteArray &line) { FReplies << QString::fromUtf8(line); };
    // Callbacks of the previous operation hold references to its local variables, which are gone
    // by now, so they must not survive into this one.
    c.OnWrite = {};
    c.OnRead = {};
    // The lambda is made anew for every step, so its totals start at 0. It turns libcurl's running
    // totals into steps for the hook.
    c.OnProgress = [this, lastDl = int64_t(0), lastUl = int64_t(0)](int64_t dlTotal, int64_t dlNow, int64_t,
                                                                     int64_t ulNow) mutable {
        // Only a download learns its size here; an upload sets it from the local file beforehand.
        if (FProcessing == ftppDownload && dlTotal > 0) FTransfer.Size = dlTotal;
        const int64_t read = dlNow - lastDl;
        const int64_t written = ulNow - lastUl;
        lastDl = dlNow;
        lastUl = ulNow;
        if (!FHook) return;
        if (read > 0) FHook(*this, TSockReason::ReadCount, read);
        if (written > 0) FHook(*this, TSockReason::WriteCount, written);
    };
}

// Reports failure by its result and keeps the text in FLastError; each caller decides whether that
// becomes an exception.
bool TFtpMX::perform()
{
    const CURLcode rc = curl().Perform();
    if (rc == CURLE_OK) return true;
    FLastError = curl().ErrorText(rc);
    return false;
}

// When the login folder is unknown the bare name is used, which the server takes relative to where
// the login ended. With "/pub" the name "a.txt" becomes "/pub/a.txt".
QString TFtpMX::pathOnServer(const QString &name) const
{
    if (FCurrentDir.isEmpty()) return name;
    return AddPathDelimiter(FCurrentDir, true) + name;
}

// In an FTP address the first slash only separates the host from the path, so the leading slash of
// an absolute path has to be written as %2F: "/pub/a b.txt" becomes "%2Fpub/a%20b.txt".
QString TFtpMX::urlForName(const QString &name) const
{
    const QString path = pathOnServer(name);
    return path.startsWith(QLatin1Char('/')) ? QStringLiteral("%2F") + encodeSegments(path.mid(1))
                                             : encodeSegments(path);
}

// The closing slash tells libcurl that the path is a folder to list, not a file to fetch. The root
// is handled apart, since the general form would add a second slash to it.
QString TFtpMX::urlForDir() const
{
    if (FCurrentDir.isEmpty()) return QString();
    if (FCurrentDir == u"/") return QStringLiteral("%2F");
    return QStringLiteral("%2F") + encodeSegments(FCurrentDir.mid(1)) + QLatin1Char('/');
}

QString TFtpMX::details() const
{
    const QString reply = FReplies.isEmpty() ? QString() : FReplies.last();
    return FLastError + QStringLiteral("  ") + reply;
}

// Arguments go onto the control connection as raw text, so all are checked before anything is
// sent. A command beginning with "*" may be refused by the server without ending the step; a
// refusal of any other makes the result false.
bool TFtpMX::runCommands(const QStringList &commands)
{
    for (const QString &command : commands) checkArgument(command);
    prepare(QString(), Step::Plain);
    curl().Set(CURLOPT_QUOTE, curl().MakeList(commands));
    return perform();
}

// Enters the folder one segment at a time and then asks where it ended: "a/b" sends CWD a, CWD b
// and PWD in one step. The star lets the sequence go on when the server refuses a segment, so the
// folder reported by PWD is the one that counts. Failure raises an exception; the result is never
// false.
bool TFtpMX::Login(const QString &APodadresar)
{
    FProcessing = ftppLogin;
    // A new session: the old connection says QUIT.
    FCurl.reset();
    FCurrentDir.clear();
    QStringList commands;
    for (const Variant &segment : SplitToVarArray(APodadresar, QStringLiteral("/"))) {
        const QString name = segment.toString();
        if (name.isEmpty()) continue; // a refused empty segment would change nothing
        checkArgument(name);
        commands << QStringLiteral("*CWD ") + name;
    }
    commands << QStringLiteral("*PWD");
    prepare(QString(), Step::Plain);
    curl().Set(CURLOPT_QUOTE, curl().MakeList(commands));
    if (!perform()) throw EPripojeniError(LoginFailedText + CRLF + FLastError);
    // Searched from the end, because PWD is the last command and an earlier line could carry the
    // same code. Without such a reply FCurrentDir stays empty.
    for (qsizetype i = FReplies.size() - 1; i >= 0; --i)
        if (replyCode(FReplies[i]) == 257) {
            FCurrentDir = parsePwdReply(FReplies[i]);
            break;
        }
    return true;
}

// Dropping the handle ends the connection. The folder is forgotten with it, as it applied to that
// session only.
void TFtpMX::Logout()
{
    FProcessing = ftppLogout;
    FCurl.reset();
    FCurrentDir.clear();
}

bool TFtpMX::RetrieveFileInternal(const QString &FileName, const QString &DstPath)
{
    // An existing target is removed before the transfer, so one that cannot be deleted stops the
    // call before the server is asked for anything.
    if (!DstPath.isEmpty() && QFileInfo::exists(DstPath) && !ForceDeleteFile(DstPath))
        throw EPripojeniError(CannotDeleteText + CRLF + DstPath);
    checkArgument(FileName);
    FProcessing = ftppDownload;
    FTransfer.Size = 0;
    prepare(urlForName(FileName), Step::Retrieve);

    // A file appears only when complete.
    std::optional<WholeFileWriter> file;
    if (!DstPath.isEmpty())
        file.emplace(DstPath);
    else
        FDataStream.clear();
    // With a DstPath the data goes to the file writer, otherwise into FDataStream, which was
    // emptied above. The lambda refers to the local file, so it is valid only during this call.
    curl().OnWrite = [&](const char *data, size_t size) {
        if (file)
            file->write(data, qint64(size));
        else
            FDataStream.append(data, qsizetype(size));
    };
    // On failure the writer is left without commit.
    if (!perform()) return false;
    if (file) file->commit();
    return true;
}

// A name without "*" is fetched as it stands; with "*" the current folder is listed and the
// matching files are fetched. When nothing matches, the result is false.
bool TFtpMX::DownloadFileInternal(const QString &FileNameSrc, const QString &DirDst, bool SmazatSoubor,
                                  const QString &APodadresarSrc, bool withoutLogin)
{
    if (!withoutLogin) Login(APodadresarSrc);
    const QString dir = AddPathDelimiter(ToInternalPath(DirDst));
    QStringList names;
    if (!FileNameSrc.contains(QLatin1Char('*'))) {
        names << FileNameSrc;
    } else {
        QString mask = ToInternalPath(FileNameSrc);
        // Only the part behind the last slash serves as the mask, because the listing gives bare
        // names of the current folder.
        mask = mask.mid(mask.lastIndexOf(QLatin1Char('/')) + 1);
        // The pattern covers the whole name, so "*.csv" takes "A.CSV" but not "a.csv.bak".
        const QRegularExpression re(
            QRegularExpression::wildcardToRegularExpression(mask),
            QRegularExpression::CaseInsensitiveOption);
        StringArray listed;
        // The folder argument is not used here, since the last argument skips the login and the
        // session is already in the right place.
        ListNames(QString(), listed, false, true);
        for (const QString &name : listed)
            if (re.match(name).hasMatch()) names << name;
        // Every name is checked before the first file is written.
        for (const QString &name : names)
            if (!IsPlainFileName(name))
                throw Exception(QStringLiteral("Server %1 nabízí soubor s neplatným názvem \"%2\"; nic nebylo "
                                               "staženo.")
                                    .arg(FParams.TargetHost, name.simplified()));
    }
    bool result = false;
    for (const QString &name : names) {
        result = RetrieveFileInternal(name, dir + name);
        // The server's copy is deleted only after the local file is complete. The session is kept,
        // because a new login would start again in another folder.
        if (result && SmazatSoubor && !DeleteFileInternal(QString(), name, true))
            throw Exception(CannotDeleteText + QLatin1Char(' ') + FParams.TargetHost + QLatin1Char('/') + name);
    }
    return result;
}

// A failed listing and a folder without files both give false; a failed login raises an exception.
bool TFtpMX::FileExistsFTPInternal(const QString &APodadresar, const QString &Filename)
{
    StringArray names;
    ListNames(APodadresar, names, false, false);
    return !names.isEmpty() && StrArrayIndexOf(names, Filename) >= 0;
}

// Stores under a temporary name and renames at the end, so the final name never shows a half-sent
// file. The order matters: open the local file, log in, delete the old target, store, rename.
bool TFtpMX::UploadFileInternal(const QString &APodadresarSrc, const QString &FileNameSrc,
                                const QString &FileNameDst)
{
    // A local file that cannot be read fails before the server is touched.
    QFile source(FileNameSrc);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(StoreFailedText + CRLF
                        + QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(FileNameSrc, source.errorString()));
    FTransfer.Size = source.size();
    checkArgument(FileNameDst);
    Login(APodadresarSrc);
    // The result is ignored, since on a first upload there is nothing to delete. The target goes
    // now because some servers refuse to rename onto an existing file.
    runCommands({QStringLiteral("*DELE ") + pathOnServer(FileNameDst)});

    // "data.xml" is sent as "data.tmp".
    const QString tmpName = ReplaceFileExt(FileNameDst, QStringLiteral("tmp"));
    FProcessing = ftppUpload;
    // Always stored from the start: a temporary file left by an earlier
    // upload may hold other content, so it is never resumed.
    prepare(urlForName(tmpName), Step::Store);
    // Tells libcurl how many bytes to expect from OnRead, so it can notice an upload that ends
    // early.
    curl().Set(CURLOPT_INFILESIZE_LARGE, curl_off_t(source.size()));
    curl().OnRead = [&](char *buffer, size_t size) -> size_t {
        const qint64 n = source.read(buffer, qint64(size));
        if (n < 0)
            throw Exception(StoreFailedText + CRLF
                            + QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(FileNameSrc, source.errorString()));
        // A count of 0 at the end of the file tells libcurl that the upload is finished.
        return size_t(n);
    };
    if (!perform()) throw Exception(StoreFailedText + CRLF + details());

    // These commands carry no star: if the server refuses either one, the upload counts as failed.
    if (!runCommands({QStringLiteral("RNFR ") + pathOnServer(tmpName), QStringLiteral("RNTO ") + pathOnServer(FileNameDst)}))
        throw EPripojeniError(RenameFailedText + CRLF + details());
    return true;
}

bool TFtpMX::DeleteFileInternal(const QString &APodadresarSrc, const QString &FileName, bool withoutLogin)
{
    if (!withoutLogin) Login(APodadresarSrc);
    FProcessing = ftppDelete;
    // Without the star a refusal by the server becomes a false result, which DownloadFileInternal
    // turns into an exception.
    return runCommands({QStringLiteral("DELE ") + pathOnServer(FileName)});
}

bool TFtpMX::listRaw(const QString &command, QByteArray &listing, int &code)
{
    listing.clear();
    prepare(urlForDir(), Step::List);
    // The command replaces libcurl's own listing command; an empty one leaves the usual LIST.
    if (!command.isEmpty()) curl().Set(CURLOPT_CUSTOMREQUEST, command);
    curl().OnWrite = [&](const char *data, size_t size) { listing.append(data, qsizetype(size)); };
    const bool ok = perform();
    // Read after success and failure alike, as ListNames needs the code of a refusal to decide
    // what to try next. With no reply at all it is 0.
    code = FReplies.isEmpty() ? 0 : replyCode(FReplies.last());
    return ok;
}

bool TFtpMX::ListNames(const QString &APodadresar, StringArray &Names, bool Directories, bool withoutLogin)
{
    if (!withoutLogin) Login(APodadresar);
    FProcessing = ftppList;
    Names.clear();
    QByteArray listing;
    int code = 0;
    bool mlsd = listRaw(QStringLiteral("MLSD"), listing, code);
    // Servers without MLSD answer that they do not know the command.
    if (!mlsd && (code == 500 || code == 501 || code == 502 || code == 504)) {
        // The second try uses LIST. mlsd stays false, so ParseFtpListing reads the lines as Unix
        // or DOS listings.
        if (!listRaw(QString(), listing, code)) return false;
    } else if (!mlsd) {
        // Any other failure, such as 550 for a folder without access, would meet LIST as well, so
        // it ends here.
        return false;
    }
    const QList<TFtpListEntry> entries = ParseFtpListing(listing, mlsd);
    for (const TFtpListEntry &e : entries)
        if (e.Directory == Directories) Names << e.Name;
    // Tells whether the folder has any entries, not whether Names has: a folder holding only
    // subfolders gives true with empty Names when files were asked for.
    return !entries.isEmpty();
}

// Only downloads and uploads add to the byte count; the other operations just show what is going
// on, and ftppNull shows nothing.
void TFtpMX::SockStatus(TSockReason Reason, int64_t Value)
{
    Q_UNUSED(Reason);
    if (FTransfer.Aborted) return;
    QString text;
    switch (FProcessing) {
    case ftppDownload:
    case ftppUpload: {
        FTransfer.Bytes += Value;
        const QString size = FTransfer.Size >= 1 ? FormatKb(double(FTransfer.Size) / 1000.0) : QStringLiteral("Nezjištěna");
        const bool down = FProcessing == ftppDownload;
        text = (down ? QStringLiteral("Stahuji soubor ze serveru") : QStringLiteral("Odesílám na server")) + CRLF
               + (down ? QStringLiteral("Počet Kbyte staženo: %1") : QStringLiteral("Počet Kbyte odesláno: %1"))
                     .arg(FormatKb(FTransfer.TotalKb()))
               + CRLF + QStringLiteral("Velikost souboru v Kbyte: %1").arg(size);
        break;
    }
    case ftppLogin: text = QStringLiteral("Připojuji se na server..."); break;
    case ftppLogout: text = QStringLiteral("Odpojuji se ze serveru..."); break;
    case ftppDelete: text = QStringLiteral("Mažu soubor na serveru"); break;
    case ftppList: text = QStringLiteral("Načítám strukturu adresáře serveru"); break;
    case ftppNull: return;
    }
    FTransfer.Show(text);
}

// ------------------------------------------------------------ one-shot operations

namespace {
// Gives each static function a session of its own. The caller owns it, so the connection also ends
// when an exception leaves the function.
std::unique_ptr<TFtpMX> oneShot(const TFTPParametry &p, const TProxyNas &proxy, bool progressBar)
{
    auto ftp = std::make_unique<TFtpMX>();
    ftp->SettingFTPParametry(p, proxy);
    ftp->SetProgressBarInternal(progressBar);
    return ftp;
}
} // namespace

StringArray TFtpMX::GetListFile(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar)
{
    const auto ftp = oneShot(FTPParametry, ProxyNas, ProgressBar);
    StringArray names;
    // When the folder gave no entries Logout is skipped, and the connection ends with the object
    // on return.
    if (ftp->ListNames(FTPParametry.Podadresar, names, false, false)) ftp->Logout();
    return names;
}

StringArray TFtpMX::GetListDirectory(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar)
{
    const auto ftp = oneShot(FTPParametry, ProxyNas, ProgressBar);
    StringArray names;
    if (ftp->ListNames(FTPParametry.Podadresar, names, true, false)) ftp->Logout();
    return names;
}

bool TFtpMX::FileExistsFTP(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar,
                           const QString &FileName)
{
    const auto ftp = oneShot(FTPParametry, ProxyNas, ProgressBar);
    StringArray names;
    ftp->ListNames(FTPParametry.Podadresar, names, false, false);
    if (names.isEmpty()) return false;
    const bool found = StrArrayIndexOf(names, FileName) >= 0;
    ftp->Logout();
    return found;
}

bool TFtpMX::DownloadFile(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar,
                          const QString &FileNameSrc, const QString &DirSrc)
{
    const auto ftp = oneShot(FTPParametry, ProxyNas, ProgressBar);
    // DirSrc is the local folder the files are written to. The first false keeps the server's
    // copy, the second asks for a login.
    const bool result = ftp->DownloadFileInternal(FileNameSrc, DirSrc, false, FTPParametry.Podadresar, false);
    ftp->Logout();
    return result;
}

bool TFtpMX::UploadFile(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar,
                        const QString &FileNameSrc, const QString &FileNameDst)
{
    const auto ftp = oneShot(FTPParametry, ProxyNas, ProgressBar);
    const bool result = ftp->UploadFileInternal(FTPParametry.Podadresar, FileNameSrc, FileNameDst);
    ftp->Logout();
    return result;
}

bool TFtpMX::DeleteFileFTP(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, const QString &FileName)
{
    const auto ftp = oneShot(FTPParametry, ProxyNas, false);
    const bool result = ftp->DeleteFileInternal(FTPParametry.Podadresar, FileName, false);
    ftp->Logout();
    return result;
}

// ------------------------------------------------------------ parameters

void DefaultFTPParametry(TFTPParametry &FTPParametry)
{
    FTPParametry = TFTPParametry{};
}

void FTPParametryToXML(const TFTPParametry &FTPParametry, SimpleXmlElem &Elem)
{
    // Emptied first so that nothing from an earlier save stays in the element.
    Elem.Clear();
    SimpleXmlProps &props = Elem.Properties();
    const bool hasPassword = !FTPParametry.Password.isEmpty();
    props.Add(QStringLiteral("TargetHost"), FTPParametry.TargetHost);
    props.Add(QStringLiteral("UserName"), FTPParametry.UserName);
    props.Add(QStringLiteral("Password"),
              hasPassword ? EncryptStr(FTPParametry.Password, CipherPassphrase(TCipherPassphrase::FtpPassword))
                          : QString());
    props.Add(QStringLiteral("TargetPort"), FTPParametry.TargetPort);
    props.Add(QStringLiteral("PassiveMode"), FTPParametry.PassiveMode);
    props.Add(QStringLiteral("Podadresar"), FTPParametry.Podadresar);
    props.Add(QStringLiteral("HTTPTunnelIP"), FTPParametry.HTTPTunnelIP);
    props.Add(QStringLiteral("HTTPTunnelPort"), FTPParametry.HTTPTunnelPort);
    // The flag is written only together with an encrypted password; FTPParametryFromXML decrypts
    // only when it finds it.
    if (hasPassword) props.Add(QStringLiteral("PasswordEncrypted"), true);
}

void FTPParametryFromXML(TFTPParametry &FTPParametry, const SimpleXmlElem &Elem)
{
    const SimpleXmlProps &props = Elem.Properties();
    FTPParametry.TargetHost = props.Value(QStringLiteral("TargetHost"));
    FTPParametry.UserName = props.Value(QStringLiteral("UserName"));
    const QString password = props.Value(QStringLiteral("Password"));
    if (props.BoolValue(QStringLiteral("PasswordEncrypted"), false) && !password.isEmpty()) {
        try {
            // Host and user name are already set at this point, so after the exception the
            // parameters are only partly filled.
            FTPParametry.Password = DecryptStr(password, CipherPassphrase(TCipherPassphrase::FtpPassword));
        } catch (const Exception &) {
            throw Exception(QStringLiteral("Heslo v parametrech FTP (prvek \"%1\") je poškozené.").arg(Elem.Name));
        }
    } else {
        FTPParametry.Password = password; // written in the clear by earlier versions
    }
    // The defaults apply when the property is not there: port 21, active mode and tunnel port 0.
    FTPParametry.TargetPort = props.IntValue(QStringLiteral("TargetPort"), 21);
    FTPParametry.PassiveMode = props.BoolValue(QStringLiteral("PassiveMode"), false);
    FTPParametry.Podadresar = props.Value(QStringLiteral("Podadresar"));
    FTPParametry.HTTPTunnelIP = props.Value(QStringLiteral("HTTPTunnelIP"));
    FTPParametry.HTTPTunnelPort = props.IntValue(QStringLiteral("HTTPTunnelPort"), 0);
}

// Carries no PasswordEncrypted entry, unlike the XML form, so a reader must know that a non-empty
// Password is always encrypted here.
NVVArray FTPParametryToNVVArray(const TFTPParametry &FTPParametry)
{
    const QString password =
        FTPParametry.Password.isEmpty()
            ? QString()
            : EncryptStr(FTPParametry.Password, CipherPassphrase(TCipherPassphrase::FtpPassword));
    return {{QStringLiteral("TargetHost"), Variant(FTPParametry.TargetHost)},
            {QStringLiteral("UserName"), Variant(FTPParametry.UserName)},
            {QStringLiteral("Password"), Variant(password)},
            {QStringLiteral("TargetPort"), Variant(FTPParametry.TargetPort)},
            {QStringLiteral("PassiveMode"), Variant(FTPParametry.PassiveMode)},
            {QStringLiteral("Podadresar"), Variant(FTPParametry.Podadresar)},
            {QStringLiteral("HTTPTunnelIP"), Variant(FTPParametry.HTTPTunnelIP)},
            {QStringLiteral("HTTPTunnelPort"), Variant(FTPParametry.HTTPTunnelPort)}};
}
