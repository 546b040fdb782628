#pragma once
// Picture loading: a BMP, JPEG, GIF or PNG picture named by a location (a
// local or network folder, or a web address) and a file name, or by a file
// name on an FTP server, into an image label, with the reason when it fails.
// TSetBitmap loads once on the calling thread; TSetBitmapThread loads in the
// background and fills up to four labels (status, error, dimensions, size),
// once or, resident, whenever the requested picture changes.

#include "SynaUtilsMXFtp.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QImage;
class QLabel;

enum TTypBitmap { tbNUll, tbBMP, tbJPG, tbGIF, tbPNG };
// "", "BMP", "JPG", "GIF", "PNG".
extern const std::array<QString, 5> TypBitmapExt;

struct TBitmapRes {
    QString sErr;       // why nothing was fetched; empty on success
    int Size = 0;       // bytes fetched
    TTypBitmap TypBitmap = tbNUll;
};

// The extension without its dot, without regard to case ("jpeg" is not "JPG").
TTypBitmap TypBitmapFromExt(const QString &FileName);
// The three characters after the first "/" of a Content-Type value.
TTypBitmap TypBitmapFromContentType(const QString &ContentType);

class TSetBitmap {
public:
    // Fetches the picture's bytes into Stream: from FtpDS when given (on its
    // open connection, logging in again once when that fails), else from the
    // folder or web address ObrCesta. Never raises: a failure ends in sErr.
    static TBitmapRes GetStream(const QString &ObrCesta, const QString &ObrNazev, const TProxyNas &ProxyNas,
                                QByteArray &Stream, TFtpMX *FtpDS);
    // Decodes by type (any thread); False when the bytes are no picture of that type.
    static bool DecodeImage(TTypBitmap Typ, const QByteArray &Stream, QImage &Image);
    // Decodes into the label's picture; bytes that do not decode leave it as
    // it was. Width and Height are the picture's size afterwards. An unknown
    // type is an unexpected state.
    static void LoadImageFromStream(TTypBitmap Typ, QLabel *Image, int &Width, int &Height, const QByteArray &Stream);
    // GetStream without FTP, then the picture into the label; True when it loaded.
    static bool SetImage(const QString &ObrCesta, const QString &ObrNazev, const TProxyNas &ProxyNas, QLabel *Image,
                         QString &sErr);
};

class TSetBitmapThread : public QThread {
public:
    // One-shot: loads the picture once and deletes itself when done.
    // Resident: every 100 ms loads the picture again when it changed, until destroyed.
    explicit TSetBitmapThread(bool Resident);
    // Asks the thread to stop and waits for it (a transfer in progress ends first).
    ~TSetBitmapThread() override;

    // The image and the labels (each may be nil); set before start().
    void SetControls(QLabel *Image, QLabel *LabObrInfo, QLabel *LabObrError, QLabel *LabRozmery,
                     QLabel *LabObrVelikost);
    // The requested picture; may change while a resident thread runs.
    void SetPicture(const QString &ObrCesta, const QString &ObrNazev);
    // FTP parameters: with a host the picture comes from that server.
    void SetFTPParametry(const TFTPParametry &FTPParametry);
    void SetProxyNas(const TProxyNas &ProxyNas);

    // True while a load runs.
    bool Locked() const { return FLock; }
    int Velikost() const { return FVelikost; }
    TTypBitmap TypBitmap() const { return FTypBitmap; }

protected:
    void run() override;
    // On the main thread after every load.
    virtual void AfterLoad() {}
    // Asked on the thread before each check of a resident thread.
    virtual bool CanLoad() { return true; }

private:
    struct Request {
        QString ObrCesta;
        QString ObrNazev;
        TFTPParametry FTPParametry;
        TProxyNas ProxyNas;
    };
    Request request() const;
    void load(const Request &r);
    // Runs on the main thread, in order; dropped when `context` is gone.
    void onMain(QObject *context, std::function<void()> f);
    void setLabel(QLabel *label, const QString &text);

    const bool FResident;
    std::unique_ptr<TFtpMX> FFtpDS;
    QLabel *FImage = nullptr;
    QLabel *FLabObrInfo = nullptr;
    QLabel *FLabObrError = nullptr;
    QLabel *FLabRozmery = nullptr;
    QLabel *FLabObrVelikost = nullptr;
    mutable QMutex FRequestMutex;
    Request FRequest;
    std::atomic<bool> FLock = false;
    std::atomic<int> FVelikost = 0;
    std::atomic<TTypBitmap> FTypBitmap = tbNUll;
};
