// Picture loading from folders, HTTP and FTP servers on 127.0.0.1, once and
// by the background thread.
#include "uBitmapMX.h"

#include "FloatFormat.h"
#include "LocalTestServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Encodes a one-colour picture in memory. A padTo above the encoded length fills up with zero
// bytes to reach an exact file size; the default 0 adds nothing.
QByteArray picture(int width, int height, const char *format, int padTo = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // save() writes into an open device, and needs the format by name because there is no file
    // name to take it from.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // Bytes after the picture's end do not change what it shows.
    if (padTo > bytes.size()) bytes.append(QByteArray(padTo - bytes.size(), '\0'));
    return bytes;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A failed ASSERT leaves just this helper and the calling test goes on, so a load error that
    // follows may have its cause here. The file is closed when f goes out of scope, before a
    // loader reads it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The five labels a loader reports into. The loader gets their addresses, so the labels have to
// live longer than the loader; the tests declare them first.
struct PictureLabels {
    QLabel image, info, error, dimensions, size;
    void attach(TSetBitmapThread &t) { t.SetControls(&image, &info, &error, &dimensions, &size); }
};

// A resident loader that counts its loads.
class CountingLoader : public TSetBitmapThread {
public:
    CountingLoader() : TSetBitmapThread(true) {}
    int loads = 0;

protected:
    // Counts failed loads as well as good ones. The tests read the labels as soon as the count
    // moves, so this hook has to come after the labels are filled.
    void AfterLoad() override { ++loads; }
};

} // namespace

TEST(BitmapTypes, FromExtensionAndContentType)
{
    // Each text goes through both functions, which shows that neither accepts the other's input.
    // Case does not matter, a parameter after the content type is ignored, and "jpeg" is unknown
    // in both forms while "jpg" is known as an extension.
    const struct {
        QString text;
        TTypBitmap fromExt;
        TTypBitmap fromContentType;
    } cases[] = {
        {QStringLiteral("foto.jpg"), tbJPG, tbNUll},
        {QStringLiteral("C:\\obr\\LOGO.PNG"), tbPNG, tbNUll},
        {QStringLiteral("foto.jpeg"), tbNUll, tbNUll},
        {QStringLiteral("image/png"), tbNUll, tbPNG},
        {QStringLiteral("image/jpeg"), tbNUll, tbNUll},
        {QStringLiteral("image/gif; charset=x"), tbNUll, tbGIF},
        {QStringLiteral("image/BMP"), tbNUll, tbBMP},
        {QStringLiteral("bez_pripony"), tbNUll, tbNUll},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TypBitmapFromExt(c.text), c.fromExt);
        EXPECT_EQ(TypBitmapFromContentType(c.text), c.fromContentType);
    }
}

TEST(SetBitmap, FromAFolder)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("logo.png")), picture(40, 30, "PNG"));
    writeFile(dir.filePath(QStringLiteral("foto.jpeg")), picture(4, 4, "JPEG"));
    // This file and the next have accepted extensions, so they get past the type check and fail at
    // decoding. foto.jpeg is the opposite: a good picture refused for its extension.
    writeFile(dir.filePath(QStringLiteral("jeden.bmp")), "B");
    writeFile(dir.filePath(QStringLiteral("text.gif")), "not a picture at all");
    // The folder is accepted with and without a closing slash.
    const struct {
        QString folder;
        QString name;
        bool loaded;
        QString error;
    } cases[] = {
        {dir.path(), QStringLiteral("logo.png"), true, QString()},
        {dir.path() + u'/', QStringLiteral("logo.png"), true, QString()},
        {dir.path(), QStringLiteral("foto.jpeg"), false, QStringLiteral("Není podporován typ obrázku \".jpeg\"")},
        {dir.path(), QStringLiteral("chybi.png"), false, QStringLiteral("Adresář nebo soubor neexistuje")},
        {QString(), QStringLiteral("logo.png"), false, QStringLiteral("Nenastavena cesta nebo název obrázku")},
        {dir.path(), QStringLiteral("jeden.bmp"), false,
         QStringLiteral("Obrázek nelze načíst, soubor je poškozený nebo jiného typu.")},
        {dir.path(), QStringLiteral("text.gif"), false,
         QStringLiteral("Obrázek nelze načíst, soubor je poškozený nebo jiného typu.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QLabel image;
        // The old text shows that a successful load empties the error instead of leaving it as it
        // was.
        QString err = QStringLiteral("stale");
        EXPECT_EQ(TSetBitmap::SetImage(c.folder, c.name, TProxyNas{}, &image, err), c.loaded);
        EXPECT_EQ(err, c.error);
        // The label is new in each round, so a failed load must leave it with a null pixmap, whose
        // size is 0 x 0.
        EXPECT_EQ(image.pixmap().size(), c.loaded ? QSize(40, 30) : QSize(0, 0));
    }
}

TEST(SetBitmap, OverHttpTheTypeComesFromTheHeaderElseTheExtension)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    server.put(QStringLiteral("obr/foto.jpg"), picture(20, 10, "JPEG")); // served as image/jpeg
    server.put(QStringLiteral("obr/logo"), picture(12, 12, "PNG"));
    // This entry sets the header sent for "logo", a name without an extension, so the type can
    // come from the header alone.
    server.put(QStringLiteral("obr/logo.content-type"), "image/png");
    // Good PNG bytes, but neither header nor name tells the type, so the load is refused; the
    // content is not examined to find it.
    server.put(QStringLiteral("obr/data"), picture(12, 12, "PNG"));      // application/octet-stream
    // The space and the accented letter have to survive the way into the URL and back to the
    // server's file name.
    server.put(QStringLiteral("obr/název s mezerou.png"), picture(3, 3, "PNG"));
    const struct {
        QString name;
        QSize size;
        QString error;
    } cases[] = {
        {QStringLiteral("foto.jpg"), QSize(20, 10), QString()}, // "jpe" is no type: the extension decides
        {QStringLiteral("logo"), QSize(12, 12), QString()},
        {QStringLiteral("název s mezerou.png"), QSize(3, 3), QString()},
        {QStringLiteral("data"), QSize(), QStringLiteral("Nepodařilo se určit typ obrázku.")},
        {QStringLiteral("chybi.png"), QSize(),
         QStringLiteral("Získání dat ze serveru se nezdařilo.\r\nOdkaz na data neexistuje")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QLabel image;
        QString err;
        // A default QSize is -1 x -1 and not valid, so in the table it also marks the rows where
        // the load has to fail.
        EXPECT_EQ(TSetBitmap::SetImage(server.url(QStringLiteral("obr")), c.name, TProxyNas{}, &image, err),
                  c.size.isValid());
        EXPECT_EQ(err, c.error);
        EXPECT_EQ(image.pixmap().size(), c.size.isValid() ? c.size : QSize(0, 0));
    }
}

TEST(SetBitmap, FromFtpLogsInAgainWhenTheConnectionFails)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    // PNG bytes under a .gif name: the result below is tbGIF, so the type is taken from the name
    // and not from the content.
    server.put(QStringLiteral("obrazky/logo.gif"), picture(8, 8, "PNG"));
    TFtpMX ftp;
    // Sets the parameters without logging in, which is what makes the first attempt below fail.
    ftp.SettingFTPParametry(server.ftpParametry(QStringLiteral("obrazky"), true), TProxyNas{});
    QByteArray stream;
    // Not logged in: the first attempt looks in the home folder and fails; the second logs into the sub-folder.
    TBitmapRes r = TSetBitmap::GetStream(QString(), QStringLiteral("logo.gif"), TProxyNas{}, stream, &ftp);
    EXPECT_EQ(r.sErr, QString());
    EXPECT_EQ(r.TypBitmap, tbGIF);
    EXPECT_EQ(r.Size, stream.size());
    EXPECT_GT(r.Size, 10);
    // The same connection serves a second request; a missing file now gives an error text where
    // the call before gave none.
    r = TSetBitmap::GetStream(QString(), QStringLiteral("chybi.png"), TProxyNas{}, stream, &ftp);
    EXPECT_EQ(r.sErr, QStringLiteral("Obrázek nenalezen"));
    // With neither path nor name there is nothing to look for, and the answer differs from that
    // for a missing file.
    r = TSetBitmap::GetStream(QString(), QString(), TProxyNas{}, stream, &ftp);
    EXPECT_EQ(r.sErr, QStringLiteral("Nenastavena cesta nebo název obrázku"));
}

TEST(SetBitmapThread, OneShotFillsTheLabelsWithWarnings)
{
    QTemporaryDir dir;
    // Padded to 350000 bytes, which shows as 350,0 Kbyte because a Kbyte is counted as 1000 bytes
    // here. This one picture passes both the size and the dimension limit; the small one passes
    // neither and gets plain texts.
    writeFile(dir.filePath(QStringLiteral("velky.png")), picture(640, 480, "PNG", 350000));
    const QByteArray small = picture(200, 150, "PNG");
    writeFile(dir.filePath(QStringLiteral("maly.png")), small);
    const struct {
        QString name;
        QString dimensions;
        QString size;
    } cases[] = {
        {QStringLiteral("velky.png"), QStringLiteral("640 x 480 pix - Příliš velký rozměr"),
         QStringLiteral("350,0 Kbyte - Velký soubor ! Doporučujeme max. 300 Kbyte")},
        {QStringLiteral("maly.png"), QStringLiteral("200 x 150 pix"),
         FormatFloat(QStringLiteral(",0.0"), small.size() / 1000.0) + QStringLiteral(" Kbyte")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PictureLabels labels;
        // Leftover text, to show that a good load empties the info label.
        labels.info.setText(QStringLiteral("x"));
        auto *loader = new TSetBitmapThread(false); // deletes itself
        labels.attach(*loader);
        loader->SetPicture(dir.path(), c.name);
        // Becomes null when the loader is destroyed. It is taken before start(), while the loader
        // surely still exists.
        QPointer<QThread> alive(loader);
        loader->start();
        // Waiting this way keeps the main thread's event loop running, which deferred deletion and
        // calls queued to this thread depend on; a plain sleep would block them. The labels are
        // read after the loader is gone, so nothing can still change them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
        EXPECT_EQ(labels.dimensions.text(), c.dimensions);
        EXPECT_EQ(labels.size.text(), c.size);
        EXPECT_EQ(labels.error.text(), QString());
        EXPECT_EQ(labels.info.text(), QString());
        EXPECT_FALSE(labels.image.pixmap().isNull());
    }
}

TEST(SetBitmapThread, OneShotReportsWhatIsMissing)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("jeden.png")), "P");
    // An empty name is no error: it gives a notice in the info label. A damaged or missing file
    // fills the error label and leaves the info label empty.
    const struct {
        QString folder;
        QString name;
        QString info;
        QString error;
    } cases[] = {
        {dir.path(), QString(), QStringLiteral("Obrázek není k dispozici"), QString()},
        {dir.path(), QStringLiteral("jeden.png"), QString(),
         QStringLiteral("Obrázek nelze načíst, soubor je poškozený nebo jiného typu.")},
        {dir.path(), QStringLiteral("chybi.png"), QString(), QStringLiteral("Adresář nebo soubor neexistuje")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PictureLabels labels;
        // A picture is already shown, so the null pixmap checked below proves that a failed load
        // removes the old one.
        labels.image.setPixmap(QPixmap(5, 5));
        auto *loader = new TSetBitmapThread(false);
        labels.attach(*loader);
        loader->SetPicture(c.folder, c.name);
        QPointer<QThread> alive(loader);
        loader->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
        EXPECT_EQ(labels.info.text(), c.info);
        EXPECT_EQ(labels.error.text(), c.error);
        EXPECT_EQ(labels.dimensions.text(), QStringLiteral("--"));
        EXPECT_TRUE(labels.image.pixmap().isNull());
    }
}

TEST(SetBitmapThread, ResidentReloadsWhenTheServerChanges)
{
    LocalTestServer first(LocalTestServer::Kind::Ftp);
    LocalTestServer second(LocalTestServer::Kind::Ftp);
    // The same name with different dimensions on the two servers, so the dimensions label tells
    // which one the picture came from.
    first.put(QStringLiteral("logo.png"), picture(10, 10, "PNG"));
    second.put(QStringLiteral("logo.png"), picture(20, 30, "PNG"));
    PictureLabels labels;
    // Declared after the labels and so destroyed before them, which keeps the running thread from
    // writing to labels that are gone.
    CountingLoader loader;
    labels.attach(loader);
    loader.SetFTPParametry(first.ftpParametry(QString(), true));
    loader.SetPicture(QString(), QStringLiteral("logo.png"));
    loader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.loads == 1; }, 10000));
    EXPECT_EQ(labels.dimensions.text(), QStringLiteral("10 x 10 pix"));

    // Nothing changed: no new load.
    QTest::qWait(300);
    // A resident loader that loaded again on each pass of its loop would have counted further
    // during this wait.
    EXPECT_EQ(loader.loads, 1);

    // Same host, another server: the same name is loaded again from there.
    loader.SetFTPParametry(second.ftpParametry(QString(), true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.loads == 2; }, 10000));
    EXPECT_EQ(labels.dimensions.text(), QStringLiteral("20 x 30 pix"));

    // A failed load counts too, so the wait is for 3. The dimensions of the picture before must
    // not stay beside the error.
    loader.SetPicture(QString(), QStringLiteral("chybi.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.loads == 3; }, 10000));
    EXPECT_EQ(labels.error.text(), QStringLiteral("Obrázek nenalezen"));
    EXPECT_EQ(labels.dimensions.text(), QStringLiteral("--"));
}

TEST(SetBitmapThread, LoadsWhileTheMainThreadTransfers)
{
    LocalTestServer server(LocalTestServer::Kind::Http);
    server.put(QStringLiteral("foto.png"), picture(16, 16, "PNG"));
    // Stored without a line end; the text read back below ends with one.
    server.put(QStringLiteral("CenyEru.txt"), "2010;30");
    PictureLabels labels;
    CountingLoader loader;
    labels.attach(loader);
    loader.SetPicture(server.url(QStringLiteral("slow/1500")), QStringLiteral("foto.png"));
    loader.start();
    // Waits until the loader is busy. Without this the transfer below could finish before the
    // picture was even requested, and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Locked(); }, 5000));
    // The picture thread waits for its slow answer; the main thread's transfer is not held up.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(THttpMX::GetText(server.url(QStringLiteral("CenyEru.txt")), TProxyNas{}), QStringLiteral("2010;30\r\n"));
    EXPECT_LT(timer.elapsed(), 1000);
    // Still busy after the text has arrived, so the two transfers did overlap.
    EXPECT_TRUE(loader.Locked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.loads == 1; }, 10000));
    EXPECT_EQ(labels.dimensions.text(), QStringLiteral("16 x 16 pix"));
}
