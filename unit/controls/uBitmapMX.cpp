/*
 * Fetches a picture from FTP, a local path or HTTP, works out its type, decodes it and shows it in
 * a QLabel, either directly or from a thread. TSetBitmap::GetStream brings the bytes and the type,
 * DecodeImage makes a QImage of them, and SetImage does both in the caller's thread.
 * TSetBitmapThread does the same in the background: the setters store a request under a mutex, run
 * takes a copy of it and load reports through calls queued to the labels. Controls have to be
 * given before the thread starts, since SetControls takes no lock.
 */
#include "uBitmapMX.h"

#include "FileUtilsMX.h"
#include "FloatFormat.h"
#include "SysUtilsMX.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

// typFromWord casts the index to TTypBitmap, so the order here must stay that of the enum, with
// the empty text at tbNUll.
const std::array<QString, 5> TypBitmapExt = {QString(), QStringLiteral("BMP"), QStringLiteral("JPG"),
                                             QStringLiteral("GIF"), QStringLiteral("PNG")};

namespace {

const QString NoPathText = QStringLiteral("Nenastavena cesta nebo název obrázku");
const QString NotFoundText = QStringLiteral("Obrázek nenalezen");
const QString UndecodableText = QStringLiteral("Obrázek nelze načíst, soubor je poškozený nebo jiného typu.");

// One thread load at a time in the process.
QMutex &loadMutex()
{
    static QMutex m;
    return m;
}

// Ignores case and starts at 1 to pass over the empty entry; an unknown or empty word gives
// tbNUll.
TTypBitmap typFromWord(const QString &word)
{
    for (int i = 1; i < int(TypBitmapExt.size()); ++i)
        if (word.compare(TypBitmapExt[i], Qt::CaseInsensitive) == 0) return TTypBitmap(i);
    return tbNUll;
}

// Needs a known type: tbNUll or a value outside the enum ends in RaiseUnexpected.
const char *decoderFormat(TTypBitmap typ)
{
    switch (typ) {
    case tbBMP: return "BMP";
    case tbJPG: return "JPEG";
    case tbGIF: return "GIF";
    case tbPNG: return "PNG";
    case tbNUll: break;
    }
    RaiseUnexpected(QStringLiteral("TTypBitmap %1").arg(int(typ)));
}

QString dimensionsText(int width, int height)
{
    QString text = QStringLiteral("%1 x %2 pix").arg(width).arg(height);
    // The limit is exclusive and one side is enough: 200 x 200 gets no note, 201 x 50 does.
    if (width > 200 || height > 200) text += QStringLiteral(" - Příliš velký rozměr");
    return text;
}

QString sizeText(int bytes)
{
    // A Kbyte is 1000 bytes here, and the unrounded value is compared: 300000 bytes pass without
    // the note, 300001 get it.
    const double kb = double(bytes) / 1000.0;
    QString text = FormatFloat(QStringLiteral(",0.0"), kb) + QStringLiteral(" Kbyte");
    if (kb > 300) text += QStringLiteral(" - Velký soubor ! Doporučujeme max. 300 Kbyte");
    return text;
}

} // namespace

TTypBitmap TypBitmapFromExt(const QString &FileName)
{
    const QString name = QFileInfo(ToInternalPath(FileName)).fileName();
    // The last dot counts, so "a.b.png" is a PNG. The path is cut off first, so a dot in a folder
    // name is not taken for an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? tbNUll : typFromWord(name.mid(dot + 1));
}

TTypBitmap TypBitmapFromContentType(const QString &ContentType)
{
    const qsizetype slash = ContentType.indexOf(QLatin1Char('/'));
    // Three letters are enough for the table's words and drop what may follow, as in "image/png;
    // x=1".
    return slash < 0 ? tbNUll : typFromWord(ContentType.mid(slash + 1, 3));
}

// ------------------------------------------------------------ TSetBitmap

TBitmapRes TSetBitmap::GetStream(const QString &ObrCesta, const QString &ObrNazev, const TProxyNas &ProxyNas,
                                 QByteArray &Stream, TFtpMX *FtpDS)
{
    // Failures come back as a text in sErr, including exceptions derived from Exception or
    // std::exception. Stream may hold data even then, so callers must test sErr before using it.
    TBitmapRes r;
    Stream.clear();
    try {
        // With an FTP object ObrCesta is not looked at; the file is asked for by ObrNazev alone.
        if (FtpDS) {
            if (ObrNazev.isEmpty()) {
                r.sErr = NoPathText;
                return r;
            }
            bool ok = false;
            try {
                ok = FtpDS->RetrieveFileInternal(ObrNazev, QString());
            } catch (const EAbort &) {
                // An abort must not lead to the second attempt below, so it leaves the inner block
                // at once.
                throw;
            } catch (const Exception &) {
                ok = false;
            }
            if (!ok) {
                // The connection may have been closed by the server: once more after a new login.
                FtpDS->Login(FtpDS->PodadresarFTP());
                ok = FtpDS->RetrieveFileInternal(ObrNazev, QString());
            }
            if (!ok) {
                r.sErr = NotFoundText;
                return r;
            }
            Stream = FtpDS->DataStream();
            r.TypBitmap = TypBitmapFromExt(ObrNazev);
            r.Size = int(Stream.size());
            if (Stream.isEmpty()) r.sErr = NotFoundText;
            return r;
        }
        if (ObrCesta.isEmpty() || ObrNazev.isEmpty()) {
            r.sErr = NoPathText;
            return r;
        }
        if (GetPathKind(ObrCesta) == 1) {
            r.TypBitmap = TypBitmapFromExt(ObrNazev);
            // The type is settled before the file is touched, so an unsupported extension is
            // reported even when the file does not exist.
            if (r.TypBitmap == tbNUll) {
                const QString name = QFileInfo(ToInternalPath(ObrNazev)).fileName();
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                r.sErr = QStringLiteral("Není podporován typ obrázku \"%1\"").arg(dot < 0 ? QString() : name.mid(dot));
                return r;
            }
            QFile file(AddPathDelimiter(ToInternalPath(ObrCesta)) + ObrNazev);
            if (!file.exists()) {
                r.sErr = QStringLiteral("Adresář nebo soubor neexistuje");
                return r;
            }
            if (!file.open(QIODevice::ReadOnly)) {
                r.sErr = QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(file.fileName(), file.errorString());
                return r;
            }
            Stream = file.readAll();
            r.Size = int(Stream.size());
            return r;
        }
        // The name is percent-encoded except for "/", so that it may contain subfolders: "a
        // b/c.png" becomes "a%20b/c.png".
        const QString url = AddPathDelimiter(ObrCesta, true)
                            + QString::fromLatin1(QUrl::toPercentEncoding(ObrNazev, QByteArray("/")));
        // Declared here and handed to GetData because the response headers are read from it after
        // the call.
        THttpClient http;
        // The buffer writes straight into the caller's Stream.
        QBuffer buffer(&Stream);
        buffer.open(QIODevice::WriteOnly);
        QString unused;
        THttpMX::GetData(url, ProxyNas, {}, QString(), unused, &buffer, &http);
        r.TypBitmap = TypBitmapFromContentType(GetListValue(http.Headers, QStringLiteral("Content-Type")));
        // The server's type goes first; a word not in the table, such as "jpe" cut from
        // "image/jpeg", leaves the decision to the name's extension.
        if (r.TypBitmap == tbNUll) r.TypBitmap = TypBitmapFromExt(ObrNazev);
        if (r.TypBitmap == tbNUll) {
            r.sErr = QStringLiteral("Nepodařilo se určit typ obrázku.");
            return r;
        }
        r.Size = int(Stream.size());
        if (r.Size == 0) r.sErr = NotFoundText;
    } catch (const Exception &e) {
        r.sErr = e.message();
    } catch (const std::exception &e) {
        r.sErr = QString::fromLocal8Bit(e.what());
    }
    return r;
}

// Image is assigned only on success, so a caller's picture survives data that cannot be decoded.
bool TSetBitmap::DecodeImage(TTypBitmap Typ, const QByteArray &Stream, QImage &Image)
{
    QImage decoded;
    if (!decoded.loadFromData(Stream, decoderFormat(Typ))) return false;
    Image = decoded;
    return true;
}

void TSetBitmap::LoadImageFromStream(TTypBitmap Typ, QLabel *Image, int &Width, int &Height,
                                     const QByteArray &Stream)
{
    QImage decoded;
    if (DecodeImage(Typ, Stream, decoded)) Image->setPixmap(QPixmap::fromImage(decoded));
    // Measures what the label shows now: after a failed decode that is the former picture, or 0 x
    // 0 if there was none.
    const QPixmap shown = Image->pixmap();
    Width = shown.width();
    Height = shown.height();
}

bool TSetBitmap::SetImage(const QString &ObrCesta, const QString &ObrNazev, const TProxyNas &ProxyNas,
                          QLabel *Image, QString &sErr)
{
    QByteArray stream;
    const TBitmapRes r = GetStream(ObrCesta, ObrNazev, ProxyNas, stream, nullptr);
    sErr = r.sErr;
    // An empty sErr with fewer than 2 bytes still counts as a failure, so false always comes with
    // a text.
    if (!sErr.isEmpty() || stream.size() < 2) {
        if (sErr.isEmpty()) sErr = UndecodableText;
        return false;
    }
    QImage decoded;
    // The type is known here: without an FTP object GetStream reports an undetermined type in
    // sErr, which has already returned above.
    if (!DecodeImage(r.TypBitmap, stream, decoded)) {
        sErr = UndecodableText;
        return false;
    }
    Image->setPixmap(QPixmap::fromImage(decoded));
    return true;
}

// ------------------------------------------------------------ TSetBitmapThread

TSetBitmapThread::TSetBitmapThread(bool Resident) : FResident(Resident), FFtpDS(std::make_unique<TFtpMX>())
{
    // A thread that is not resident deletes itself after its single load, so it must be created
    // with new and not deleted by its owner once started.
    if (!FResident) connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TSetBitmapThread::~TSetBitmapThread()
{
    // The resident loop looks at this flag between passes; wait then lasts until the load or sleep
    // under way is over. A single load does not look at it and runs to its end.
    requestInterruption();
    wait();
}

void TSetBitmapThread::SetControls(QLabel *Image, QLabel *LabObrInfo, QLabel *LabObrError, QLabel *LabRozmery,
                                   QLabel *LabObrVelikost)
{
    FImage = Image;
    FLabObrInfo = LabObrInfo;
    FLabObrError = LabObrError;
    FLabRozmery = LabRozmery;
    FLabObrVelikost = LabObrVelikost;
}

void TSetBitmapThread::SetPicture(const QString &ObrCesta, const QString &ObrNazev)
{
    // Path and name change under one lock, so the thread cannot combine a new path with an old
    // name.
    QMutexLocker lock(&FRequestMutex);
    FRequest.ObrCesta = ObrCesta;
    FRequest.ObrNazev = ObrNazev;
}

void TSetBitmapThread::SetFTPParametry(const TFTPParametry &FTPParametry)
{
    QMutexLocker lock(&FRequestMutex);
    FRequest.FTPParametry = FTPParametry;
}

void TSetBitmapThread::SetProxyNas(const TProxyNas &ProxyNas)
{
    QMutexLocker lock(&FRequestMutex);
    FRequest.ProxyNas = ProxyNas;
}

TSetBitmapThread::Request TSetBitmapThread::request() const
{
    // Returns a copy, so a load works on fixed values and the setters are not held up while it
    // runs.
    QMutexLocker lock(&FRequestMutex);
    return FRequest;
}

// Runs f in the thread of context, later. A null context is skipped, which makes every label
// optional; if the object is destroyed before delivery, Qt drops the call.
void TSetBitmapThread::onMain(QObject *context, std::function<void()> f)
{
    if (context) QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

void TSetBitmapThread::setLabel(QLabel *label, const QString &text)
{
    onMain(label, [label, text] { label->setText(text); });
}

void TSetBitmapThread::run()
{
    if (!FResident) {
        const Request r = request();
        FFtpDS->SettingFTPParametry(r.FTPParametry, r.ProxyNas);
        load(r);
        return;
    }
    // Starts out empty, so a resident thread loads nothing until a path or name has been set.
    Request last;
    bool first = true;
    while (!isInterruptionRequested()) {
        // While CanLoad says no, the request just waits. Only its newest state is seen, so
        // pictures set and replaced in the meantime are skipped.
        if (CanLoad()) {
            const Request r = request();
            bool reload = false;
            // Any change of the server, not only of its host, means other pictures.
            if (first || !(r.FTPParametry == last.FTPParametry && r.ProxyNas == last.ProxyNas)) {
                // Must be read before first is cleared: the first pass only applies the settings,
                // a later change also reloads a picture whose path and name stayed the same.
                const bool serverChanged = !first;
                last.FTPParametry = r.FTPParametry;
                last.ProxyNas = r.ProxyNas;
                FFtpDS->SettingFTPParametry(r.FTPParametry, r.ProxyNas);
                // Ends the session opened with the former settings, so that the next file does not
                // come through it.
                FFtpDS->Logout();
                reload = serverChanged;
                first = false;
            }
            if (reload || r.ObrCesta != last.ObrCesta || r.ObrNazev != last.ObrNazev) {
                // Stored before loading, so a picture that failed is not tried again every 100 ms
                // but only after a change of the request.
                last.ObrCesta = r.ObrCesta;
                last.ObrNazev = r.ObrNazev;
                load(r);
            }
        }
        msleep(100);
    }
}

void TSetBitmapThread::load(const Request &r)
{
    // Taken before the labels are cleared, so a thread waiting for its turn leaves its controls as
    // they are.
    QMutexLocker lock(&loadMutex());
    FLock = true;
    try {
        setLabel(FLabObrError, QString());
        onMain(FImage, [image = FImage] { image->clear(); });
        setLabel(FLabRozmery, QStringLiteral("--"));
        setLabel(FLabObrVelikost, QStringLiteral("--"));
        // A host name that is not blank selects FTP, and the path may then be empty; the name is
        // needed either way.
        const bool ftp = !r.FTPParametry.TargetHost.trimmed().isEmpty();
        if ((r.ObrCesta.isEmpty() && !ftp) || r.ObrNazev.isEmpty()) {
            setLabel(FLabObrInfo, QStringLiteral("Obrázek není k dispozici"));
        } else {
            setLabel(FLabObrInfo, QStringLiteral("Obrázek se načítá ..."));
            QByteArray stream;
            const TBitmapRes res =
                TSetBitmap::GetStream(r.ObrCesta, r.ObrNazev, r.ProxyNas, stream, ftp ? FFtpDS.get() : nullptr);
            QImage decoded;
            if (!res.sErr.isEmpty() || stream.size() < 2) {
                setLabel(FLabObrError, res.sErr.isEmpty() ? UndecodableText : res.sErr);
            } else {
                // Set once data has arrived, before decoding; a load that fails earlier leaves the
                // values of the one before.
                FVelikost = int(stream.size());
                FTypBitmap = res.TypBitmap;
                if (!TSetBitmap::DecodeImage(res.TypBitmap, stream, decoded)) {
                    setLabel(FLabObrError, UndecodableText);
                } else {
                    // The QImage is decoded in this thread, but the QPixmap is made in the queued
                    // call, because pixmaps belong to the GUI thread.
                    onMain(FImage, [image = FImage, decoded] { image->setPixmap(QPixmap::fromImage(decoded)); });
                    setLabel(FLabRozmery, dimensionsText(decoded.width(), decoded.height()));
                    setLabel(FLabObrVelikost, sizeText(int(stream.size())));
                }
            }
            setLabel(FLabObrInfo, QString());
        }
        // Queued after the label updates, so it runs behind them in the main thread. It also
        // follows a missing picture or an error text from GetStream, but not an exception caught
        // below.
        onMain(this, [this] { AfterLoad(); });
    } catch (const Exception &e) {
        setLabel(FLabObrError, e.message());
        setLabel(FLabObrInfo, QString());
    } catch (const std::exception &e) {
        setLabel(FLabObrError, QString::fromLocal8Bit(e.what()));
        setLabel(FLabObrInfo, QString());
    }
    // Reached after both handlers too, so a failed load does not leave the flag set.
    FLock = false;
}
