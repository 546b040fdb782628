/*
 * Tests reading the current address from a Firefox session store and the dialog that lets the user
 * choose between a file path and an internet address. The helpers build session files in the
 * browser's own format inside a profile folder, so the reader works on real files. The dialog
 * tests replace the browser by a hook and queue their scripted answers before Open is called.
 */
#include "BrowserUrl.h"
#include "ScriptedDialogService.h"
#include "ShellServices.h"
#include "uInputFileHttp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <lz4.h>
#include <unistd.h>

namespace {
// Builds 8 bytes of signature, the unpacked size in 4 little-endian bytes and then the LZ4 block,
// which starts at offset 12.
QByteArray mozLz4(const QByteArray &json)
{
    // Sized for the worst case, so compression cannot run out of room; left(n) cuts off the unused
    // rest.
    QByteArray out(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int n = LZ4_compress_default(json.constData(), out.data(), int(json.size()), int(out.size()));
    // The length is given because the signature ends in a zero byte, which would be lost if the
    // text were read up to its terminator. The size needs it too: 300 is stored as 2C 01 00 00.
    QByteArray header("mozLz40\0", 8);
    char size[4];
    qToLittleEndian<quint32>(quint32(json.size()), size);
    return header + QByteArray(size, 4) + out.left(n);
}

// Two windows; the second is selected, its second tab, whose second entry is current.
QByteArray session(const QString &url)
{
    // The numbers count from 1: selectedWindow 2 is windows[1], selected 2 its tabs[1], index 2
    // the entries[1] that holds url. The other entries have different addresses, so a reader that
    // is off by one is caught.
    return QStringLiteral(R"({"selectedWindow":2,"windows":[
        {"selected":1,"tabs":[{"index":1,"entries":[{"url":"https://jiny.example/"}]}]},
        {"selected":2,"tabs":[{"index":1,"entries":[{"url":"https://prvni.example/"}]},
                              {"index":2,"entries":[{"url":"https://drive.example/"},{"url":"%1"}]}]}]})")
        .arg(url)
        .toUtf8();
}

// A profile folder whose lock names a process (running or not).
void writeProfile(const QString &root, const QString &name, const QByteArray &store, qint64 pid)
{
    const QString dir = root + QLatin1Char('/') + name;
    QDir().mkpath(dir + QStringLiteral("/sessionstore-backups"));
    QFile f(dir + QStringLiteral("/sessionstore-backups/recovery.jsonlz4"));
    // An ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(store);
    f.close();
    // The lock is a symbolic link whose target text carries the process id. No file of that name
    // has to exist.
    ASSERT_TRUE(QFile::link(QStringLiteral("127.0.1.1:+%1").arg(pid), dir + QStringLiteral("/lock")));
}

// The browser's address for the scope.
struct BrowserHook {
    ScopedServices<TShellServices> shell;
    explicit BrowserHook(QString url) { shell->browserUrl = [url] { return url; }; }
};
} // namespace

TEST(BrowserUrl, TheSelectedTabOfARunningFirefoxIsRead)
{
    const QString url = QStringLiteral("https://www.eru.cz/cenova-rozhodnuti?rok=2024,2025");
    EXPECT_EQ(SelectedUrlFromSession(session(url)), url);
    // A failed decode would give x, so it cannot pass for the empty object.
    EXPECT_EQ(DecodeMozLz4(mozLz4("{}")).value_or("x"), QByteArray("{}"));

    QTemporaryDir root;
    // A newer session of a profile whose Firefox is gone does not count.
    writeProfile(root.path(), QStringLiteral("a.default"), mozLz4(session(url)), ::getpid());
    // The process id lies far above what Linux gives out, so no running process has it.
    writeProfile(root.path(), QStringLiteral("b.stary"), mozLz4(session(QStringLiteral("https://stary.example/"))),
                 0x7ffffff0);
    EXPECT_EQ(FirefoxSessionUrl({root.path(), root.path() + QStringLiteral("/neni")}), url);
    EXPECT_EQ(FirefoxSessionUrl({root.path() + QStringLiteral("/neni")}), QString());
}

TEST(BrowserUrl, DamagedSessionStoresGiveNoAddress)
{
    const QByteArray good = mozLz4(session(QStringLiteral("https://a.example/")));
    QByteArray lying = good;
    qToLittleEndian<quint32>(100000, lying.data() + 8); // claims more than the data holds
    QByteArray huge = good;
    // Read as a signed 32-bit int this size is -268435456, so a check for too large a value made
    // in int would let it through.
    qToLittleEndian<quint32>(0xF0000000u, huge.data() + 8);
    // In turn: shorter than the signature, a wrong signature, a block cut after 8 of its bytes,
    // and the two false sizes.
    for (const QByteArray &bad : {QByteArray("mozLz40"), QByteArray("notLz40\0\2\0\0\0ab", 14), good.left(20), lying, huge})
        EXPECT_FALSE(DecodeMozLz4(bad).has_value()) << bad.size();
    EXPECT_EQ(SelectedUrlFromSession("{\"selectedWindow\":3,\"windows\":[]}"), QString());
    EXPECT_EQ(SelectedUrlFromSession("nejde o JSON"), QString());

    QTemporaryDir root;
    // The profile belongs to a live process, so the empty result comes from the cut file and not
    // from the lock.
    writeProfile(root.path(), QStringLiteral("a.default"), good.left(30), ::getpid());
    EXPECT_EQ(FirefoxSessionUrl({root.path()}), QString());
}

TEST(InputFileHttp, TheOptionFollowsThePathAndOKTakesTheChosenEdit)
{
    BrowserHook browser(QStringLiteral("https://prohlizec.example/"));
    struct Case {
        QString cesta;
        std::function<void(TfInputFileHttp &)> user;
        int button; // 0 OK, 1 Zavřít
        bool result;
        QString expected;
    } cases[] = {
        // A local path opens on the file option even while a browser runs.
        {QStringLiteral("/home/jana/smlouva.pdf"),
         [](TfInputFileHttp &d) {
             EXPECT_TRUE(d.rbDir->isChecked());
             // A browser address is available, yet the field keeps its default: the address is
             // fetched only when the option is chosen.
             EXPECT_EQ(d.editHttp->text(), QStringLiteral("http://"));
             EXPECT_TRUE(d.editHttp->property("readOnly").toBool());
             d.JvFESoubor->setText(QStringLiteral("  /home/jana/faktura.pdf "));
         },
         0, true, QStringLiteral("/home/jana/faktura.pdf")},
        {QStringLiteral("http://www.pelvar.cz/navod"),
         [](TfInputFileHttp &d) {
             EXPECT_TRUE(d.rbHttp->isChecked());
             EXPECT_EQ(d.editHttp->text(), QStringLiteral("http://www.pelvar.cz/navod"));
             EXPECT_TRUE(d.JvFESoubor->property("readOnly").toBool());
         },
         0, true, QStringLiteral("http://www.pelvar.cz/navod")},
        // Choosing the internet option while the dialog is shown takes the browser's address.
        {QStringLiteral("/tmp/a.txt"), [](TfInputFileHttp &d) { d.rbHttp->setChecked(true); }, 0, true,
         QStringLiteral("https://prohlizec.example/")},
        {QStringLiteral("/tmp/a.txt"), [](TfInputFileHttp &d) { d.JvFESoubor->setText(QStringLiteral("/x")); }, 1,
         false, QStringLiteral("/tmp/a.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cesta.toStdString());
        ScopedScriptedDialogs dialogs;
        // Two answers serve one dialog: the action does not close it, so the button press that
        // follows does. That is why a single request is expected.
        dialogs->push(ScriptedAnswer::Do([&c](QDialog &d) { c.user(static_cast<TfInputFileHttp &>(d)); }));
        dialogs->push(ScriptedAnswer::Press(c.button));
        QString cesta = c.cesta;
        EXPECT_EQ(TfInputFileHttp::Open(cesta), c.result);
        // Open writes through its argument on OK; with Zavřít cesta has to keep its starting
        // value.
        EXPECT_EQ(cesta, c.expected);
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Výběr souboru"));
    }
}

TEST(InputFileHttp, WithNoBrowserTheInternetEditKeepsItsText)
{
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    BrowserHook browser{QString()};
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = static_cast<TfInputFileHttp &>(d);
        // The path is a local one, so the field is still read-only; that stops typing but not
        // setText.
        f.editHttp->setText(QStringLiteral("https://vlastni.example/"));
        // Choosing the option would replace the text by the browser's address; with none to take,
        // the text stays and OK returns it.
        f.rbHttp->setChecked(true);
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    QString cesta = QStringLiteral("/tmp/a.txt");
    EXPECT_TRUE(TfInputFileHttp::Open(cesta));
    EXPECT_EQ(cesta, QStringLiteral("https://vlastni.example/"));
}
