#pragma once
// The network layer's FTP side: TFtpMX connects with a set of FTP parameters,
// changes into a sub-folder, lists, tests, downloads, uploads (through a
// temporary name and a rename) and deletes files, with the progress window
// and the Czech error texts; TFTPParametry is the record of FTP settings that
// storages keep, with its XML and name-value forms. Built on libcurl: TLS is
// used when the server offers it (certificates verified). One object keeps
// one control connection; objects on different threads work at once.

#include "SynaUtilsMX.h"
#include "uClassMX.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class SimpleXmlElem;
class CurlEasyMX;

struct TFTPParametry {
    QString TargetHost;
    QString UserName;
    QString Password;
    QString Podadresar;    // sub-folder on the server, segments separated by "/"
    int TargetPort = 21;   // 0 means 21
    bool PassiveMode = false;
    QString HTTPTunnelIP;  // empty for no tunnel
    int HTTPTunnelPort = 0;

    friend bool operator==(const TFTPParametry &, const TFTPParametry &) = default;
};

enum TFTPProcessing { ftppNull, ftppDownload, ftppUpload, ftppLogin, ftppLogout, ftppDelete, ftppList };

class TFtpMX;
// A caller's progress handler for the data connection.
using TFtpStatusEvent = std::function<void(TFtpMX &Ftp, TSockReason Reason, int64_t Value)>;

class TFtpMX {
public:
    static constexpr int DefaultTimeout = 15000;

    TFtpMX();
    ~TFtpMX();
    TFtpMX(const TFtpMX &) = delete;
    TFtpMX &operator=(const TFtpMX &) = delete;

    // Host, user, password, port (0 → 21), passive mode, the HTTP tunnel, the
    // proxy (an HTTP proxy the connections tunnel through) and the sub-folder.
    // A change of server closes the open connection.
    void SettingFTPParametry(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas);

    // Connects and logs in anew, then changes into each "/"-separated segment
    // of APodadresar in turn; a segment the server refuses is skipped. A failed
    // connection or login raises EPripojeniError. Returns True.
    bool Login(const QString &APodadresar);
    // Ends the session (QUIT); the next operation connects again.
    void Logout();

    // FileNameSrc without "*": that file to DirDst + FileNameSrc. With "*":
    // every file (not folder) of the current folder that matches the mask. A
    // listed name that is not a plain file name is refused with an Exception.
    // With SmazatSoubor each retrieved file is deleted on the server. The
    // result is that of the last retrieval (False when nothing matched).
    bool DownloadFileInternal(const QString &FileNameSrc, const QString &DirDst, bool SmazatSoubor,
                              const QString &APodadresarSrc, bool withoutLogin);
    // One file of the current folder into DstPath (replaced), or into
    // DataStream when DstPath is empty. A local file that cannot be deleted
    // raises EPripojeniError.
    bool RetrieveFileInternal(const QString &FileName, const QString &DstPath);
    bool FileExistsFTPInternal(const QString &APodadresar, const QString &Filename);
    // Deletes FileNameDst, stores FileNameSrc under FileNameDst's name with the
    // extension "tmp" and renames it to FileNameDst.
    bool UploadFileInternal(const QString &APodadresarSrc, const QString &FileNameSrc, const QString &FileNameDst);
    bool DeleteFileInternal(const QString &APodadresarSrc, const QString &FileName, bool withoutLogin);
    // Names of the folders (Directories) or files of the folder, in the
    // server's order; True when the listing had any entry.
    bool ListNames(const QString &APodadresar, StringArray &Names, bool Directories, bool withoutLogin);

    // One-shot operations in the parameters' sub-folder; each logs out and
    // frees its connection.
    static StringArray GetListFile(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar);
    static StringArray GetListDirectory(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas,
                                        bool ProgressBar);
    static bool FileExistsFTP(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar,
                              const QString &FileName);
    // DirSrc: the local folder that receives the file.
    static bool DownloadFile(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar,
                             const QString &FileNameSrc, const QString &DirSrc);
    static bool UploadFile(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, bool ProgressBar,
                           const QString &FileNameSrc, const QString &FileNameDst);
    static bool DeleteFileFTP(const TFTPParametry &FTPParametry, const TProxyNas &ProxyNas, const QString &FileName);

    // The bytes of the last download without a target file.
    const QByteArray &DataStream() const { return FDataStream; }
    QString PodadresarFTP() const { return FPodadresarFTP; }
    // Hooks the built-in progress window, or unhooks it.
    void SetProgressBarInternal(bool Value);
    // Hooks a caller's handler (and unhooks the built-in one).
    void SetHookSocketStatus(TFtpStatusEvent Handler);
    TFTPProcessing Processing() const { return FProcessing; }
    double TotalKbDownload() const { return FTransfer.TotalKb(); }
    int64_t FileSize() const { return FTransfer.Size; }
    bool AbortFTP() const { return FTransfer.Aborted; }
    // Milliseconds (15 000 by default).
    int Timeout() const { return FTimeout; }
    void SetTimeout(int Milliseconds) { FTimeout = Milliseconds; }
    // The server's folder after the last login ("/" based), empty when unknown.
    QString CurrentDir() const { return FCurrentDir; }

    // The built-in progress handler.
    void SockStatus(TSockReason Reason, int64_t Value);

private:
    enum class Step { Plain, Retrieve, Store, List };
    CurlEasyMX &curl();
    // Options of every request: server, credentials, mode, proxy, time-out.
    void prepare(const QString &urlPath, Step step);
    // Runs the prepared request; False on failure (the detail in FLastError).
    bool perform();
    QString urlForName(const QString &name) const;
    QString urlForDir() const;
    QString pathOnServer(const QString &name) const;
    QString details() const;
    bool runCommands(const QStringList &commands);
    bool listRaw(const QString &command, QByteArray &listing, int &replyCode);

    std::unique_ptr<CurlEasyMX> FCurl;
    TFTPParametry FParams;
    TProxyNas FProxy;
    TTransferState FTransfer;
    bool FProgressBar = false;
    TFtpStatusEvent FHook;
    QByteArray FDataStream;
    QString FPodadresarFTP;
    QString FCurrentDir;
    TFTPProcessing FProcessing = ftppNull;
    int FTimeout = DefaultTimeout;
    QStringList FReplies;   // server replies of the last request
    QString FLastError;     // libcurl's detail of the last failed request
};

// Empty texts, port 21, active mode, no tunnel.
void DefaultFTPParametry(TFTPParametry &FTPParametry);
// The attributes "TargetHost", "UserName", "Password", "TargetPort",
// "PassiveMode", "Podadresar", "HTTPTunnelIP", "HTTPTunnelPort" and, for a
// password, "PasswordEncrypted": the password is enciphered with the string
// cipher, never written in the clear.
void FTPParametryToXML(const TFTPParametry &FTPParametry, SimpleXmlElem &Elem);
// Reads them back (names without regard to case); a password written in the
// clear by earlier versions is read as it stands. A damaged enciphered
// password raises an Exception naming the element.
void FTPParametryFromXML(TFTPParametry &FTPParametry, const SimpleXmlElem &Elem);
// The eight name-value pairs; the password stays enciphered.
NVVArray FTPParametryToNVVArray(const TFTPParametry &FTPParametry);

// One entry of a folder listing.
struct TFtpListEntry {
    QString Name;
    bool Directory = false;
};
// The files and folders of a listing: MLSD lines, or LIST lines in the Unix
// or the DOS form. Other entries (links, the folder itself) are left out.
QList<TFtpListEntry> ParseFtpListing(const QByteArray &Listing, bool Mlsd);

// True for a plain file name: not empty, not "." or "..", without "/", "\"
// and control characters.
bool IsPlainFileName(const QString &Name);
