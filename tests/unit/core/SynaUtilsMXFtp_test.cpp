// FTP transfer against a real pyftpdlib server on 127.0.0.1, the listing
// parser and the stored form of the FTP parameters.
#include "SynaUtilsMXFtp.h"

#include "CoreServices.h"

#include "CipherPassphrases.h"
#include "JclSimpleXMLMX.h"
#include "LocalTestServer.h"
#include "uCryptMX.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Folders are not listed, and sorting by name keeps the comparisons independent of the order on
// disk.
QStringList localFiles(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The commands the server received whose verb is one of `verbs`, in order.
QStringList commandsOf(const LocalTestServer &server, const QStringList &verbs)
{
    QStringList out;
    // The verb is the text before the first blank, compared exactly, so "CWD a" matches CWD.
    for (const QString &c : server.commands())
        if (verbs.contains(c.section(QLatin1Char(' '), 0, 0))) out << c;
    return out;
}

} // namespace

TEST(Ftp, LoginFailuresAreConnectionErrors)
{
    int closedPort = 0;
    {
        // The server ends with this block, so nothing should listen on its port any more and the
        // connection itself fails, not the password check.
        LocalTestServer gone(LocalTestServer::Kind::Ftp);
        closedPort = gone.port();
    }
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    TFTPParametry wrongPassword = server.ftpParametry();
    wrongPassword.Password = QStringLiteral("spatne");
    TFTPParametry closed = server.ftpParametry();
    closed.TargetPort = closedPort;
    for (const TFTPParametry &p : {wrongPassword, closed}) {
        // The two cases differ in their port, which tells them apart in a failure message.
        SCOPED_TRACE(p.TargetPort);
        TFtpMX ftp;
        ftp.SettingFTPParametry(p, TProxyNas{});
        try {
            ftp.Login(QString());
            FAIL() << "logged in";
        } catch (const EPripojeniError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Chyba připojení na FTP server.\r\n")))
                << e.message().toStdString();
            // The message is shown to the user, so it must not repeat the password.
            EXPECT_FALSE(e.message().contains(QStringLiteral("spatne")));
        }
    }
}

TEST(Ftp, LoginChangesIntoEachSegmentAndSkipsRefusedOnes)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("a/b/foto.png"), "png");
    TFtpMX ftp;
    ftp.SettingFTPParametry(server.ftpParametry(), TProxyNas{});
    // The path is entered one segment at a time. The server refuses zz, the client goes on with b,
    // and the login still succeeds in /a/b.
    EXPECT_TRUE(ftp.Login(QStringLiteral("/a/zz/b")));
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("/a/b"));
    StringArray names;
    EXPECT_TRUE(ftp.ListNames(QString(), names, false, true));
    EXPECT_EQ(names, QStringList{QStringLiteral("foto.png")});
    // The refused command is in the log as well, which shows that the segment was tried and not
    // left out beforehand.
    EXPECT_EQ(commandsOf(server, {QStringLiteral("CWD")}),
              (QStringList{QStringLiteral("CWD a"), QStringLiteral("CWD zz"), QStringLiteral("CWD b")}));
}

TEST(Ftp, ListingOfFilesAndFoldersWithAndWithoutMlsd)
{
    // The second round starts the server without MLSD, so the client must get the same result from
    // another kind of listing.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("--no-mlsd")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        LocalTestServer server(LocalTestServer::Kind::Ftp, args);
        server.put(QStringLiteral("doklady/faktura 1.pdf"), "a");
        server.put(QStringLiteral("doklady/Zaloha.zip"), "b");
        server.put(QStringLiteral("doklady/2024/x.txt"), "c");
        // Made directly on disk, because it must hold no file.
        QDir().mkpath(server.root() + QStringLiteral("/prazdna"));
        const TFTPParametry p = server.ftpParametry(QStringLiteral("doklady"), true);
        QStringList files = TFtpMX::GetListFile(p, TProxyNas{}, false);
        // The order of a listing is up to the server. Sorting goes by character code, so the
        // capital Z comes before the small f.
        files.sort();
        EXPECT_EQ(files, (QStringList{QStringLiteral("Zaloha.zip"), QStringLiteral("faktura 1.pdf")}));
        EXPECT_EQ(TFtpMX::GetListDirectory(p, TProxyNas{}, false), QStringList{QStringLiteral("2024")});
        // The name is compared without outer blanks and without regard to case.
        EXPECT_TRUE(TFtpMX::FileExistsFTP(p, TProxyNas{}, false, QStringLiteral(" zaloha.ZIP")));
        EXPECT_FALSE(TFtpMX::FileExistsFTP(p, TProxyNas{}, false, QStringLiteral("jiny.zip")));
        // An empty folder must answer that the file is absent, not raise an error.
        EXPECT_FALSE(TFtpMX::FileExistsFTP(server.ftpParametry(QStringLiteral("prazdna")), TProxyNas{}, false,
                                           QStringLiteral("x")));
    }
}

TEST(Ftp, DownloadByMaskTakesMatchingFilesOnly)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("zalohy/a.zip"), "archive a");
    server.put(QStringLiteral("zalohy/b.txt"), "text");
    // Creates a folder called c.zip. It fits the mask by name, so just its kind keeps it out of
    // the download.
    server.put(QStringLiteral("zalohy/c.zip/inner.txt"), "folder named like a file");
    QTemporaryDir dir;
    EXPECT_TRUE(TFtpMX::DownloadFile(server.ftpParametry(QStringLiteral("zalohy")), TProxyNas{}, false,
                                     QStringLiteral("*.ZIP"), dir.path()));
    EXPECT_EQ(localFiles(dir.path()), QStringList{QStringLiteral("a.zip")});
    // No matching file is reported by the result, not by an error.
    EXPECT_FALSE(TFtpMX::DownloadFile(server.ftpParametry(QStringLiteral("zalohy")), TProxyNas{}, false,
                                      QStringLiteral("*.rar"), dir.path()));

    // Retrieved and then deleted on the server.
    TFtpMX ftp;
    // The parameters name no subfolder here; the call below passes the folder itself.
    ftp.SettingFTPParametry(server.ftpParametry(), TProxyNas{});
    QTemporaryDir second;
    EXPECT_TRUE(ftp.DownloadFileInternal(QStringLiteral("a.zip"), second.path() + u'/', true, QStringLiteral("zalohy"),
                                         false));
    EXPECT_FALSE(server.exists(QStringLiteral("zalohy/a.zip")));
    // Reading the local copy shows that the content arrived before the file was deleted on the
    // server.
    QFile f(second.filePath(QStringLiteral("a.zip")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "archive a");
}

TEST(Ftp, HostileListedNameIsRefusedBeforeAnythingIsWritten)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("in/a.zip"), "a");
    // On a Unix file system the backslash is an ordinary character, so this is one file in the
    // folder. Where backslash separates folders, the same name would lead out of the target
    // folder.
    server.put(QStringLiteral("in/..\\evil.zip"), "evil");
    QTemporaryDir dir;
    try {
        TFtpMX::DownloadFile(server.ftpParametry(QStringLiteral("in")), TProxyNas{}, false, QStringLiteral("*.zip"),
                             dir.path());
        FAIL() << "downloaded";
    } catch (const EPripojeniError &) {
        // This handler stands before the general one because the first match is taken; otherwise a
        // connection error would reach the message check below.
        FAIL() << "not a connection failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"..\\evil.zip\""))) << e.message().toStdString();
    }
    // The harmless a.zip fits the mask too, so an empty folder shows that the names are checked
    // before the first file is written.
    EXPECT_TRUE(localFiles(dir.path()).isEmpty());
}

TEST(Ftp, UploadDeletesTheTargetStoresATemporaryNameAndRenames)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("zalohy/zaloha.zip"), "old backup");
    // An earlier temporary file must be replaced, not continued, or its bytes would end up in the
    // new backup.
    server.put(QStringLiteral("zalohy/zaloha.tmp"), "left over from a failed upload, longer than the new one");
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("Pvr_01.mdb.zip"));
    QByteArray content;
    // The repeating alphabet makes a lost, doubled or swapped block visible when the content is
    // compared.
    for (int i = 0; i < 100000; ++i) content += char('a' + i % 26);
    {
        // The inner block closes the file, which writes out its buffer before the upload reads it.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    EXPECT_TRUE(TFtpMX::UploadFile(server.ftpParametry(QStringLiteral("zalohy"), true), TProxyNas{}, false, local,
                                   QStringLiteral("zaloha.zip")));
    EXPECT_EQ(server.read(QStringLiteral("zalohy/zaloha.zip")), content);
    EXPECT_FALSE(server.exists(QStringLiteral("zalohy/zaloha.tmp")));
    // The new content is stored beside the target, with the extension replaced by tmp, and takes
    // the final name once complete. APPE is in the filter so that an attempt to continue the old
    // temporary file would show up as an extra command.
    EXPECT_EQ(commandsOf(server, {QStringLiteral("DELE"), QStringLiteral("STOR"), QStringLiteral("APPE"),
                                  QStringLiteral("RNFR"), QStringLiteral("RNTO")}),
              (QStringList{QStringLiteral("DELE /zalohy/zaloha.zip"), QStringLiteral("STOR /zalohy/zaloha.tmp"),
                           QStringLiteral("RNFR /zalohy/zaloha.tmp"), QStringLiteral("RNTO /zalohy/zaloha.zip")}));
}

TEST(Ftp, UploadOfAMissingLocalFileFailsWithItsName)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    try {
        TFtpMX::UploadFile(server.ftpParametry(), TProxyNas{}, false, QStringLiteral("/nonexistent/x.zip"),
                           QStringLiteral("x.zip"));
        FAIL();
    } catch (const Exception &e) {
        // The message starts with a fixed heading, followed by details that include the path.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Chyba odesílání souboru na FTP\r\n")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/x.zip")));
    }
    // The missing file is noticed before any command goes to the server, so nothing there can have
    // been deleted.
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST(Ftp, RetrievalIntoTheDataStreamOnTheOpenConnectionAndDeletion)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("foto.png"), "picture bytes");
    TFtpMX ftp;
    ftp.SettingFTPParametry(server.ftpParametry(), TProxyNas{});
    // Without a login first: the connection logs in by itself.
    EXPECT_TRUE(ftp.RetrieveFileInternal(QStringLiteral("foto.png"), QString()));
    EXPECT_EQ(ftp.DataStream(), "picture bytes");
    // The size is that of the received data: "picture bytes" has 13 characters.
    EXPECT_EQ(ftp.FileSize(), 13);
    // A file missing on the server gives false, not an error.
    EXPECT_FALSE(ftp.RetrieveFileInternal(QStringLiteral("chybi.png"), QString()));

    EXPECT_TRUE(TFtpMX::DeleteFileFTP(server.ftpParametry(), TProxyNas{}, QStringLiteral("foto.png")));
    EXPECT_FALSE(server.exists(QStringLiteral("foto.png")));
    // The file is gone after the first deletion, so repeating it gives false.
    EXPECT_FALSE(TFtpMX::DeleteFileFTP(server.ftpParametry(), TProxyNas{}, QStringLiteral("foto.png")));
    // A line break in a name never reaches the control connection.
    EXPECT_THROW(TFtpMX::DeleteFileFTP(server.ftpParametry(), TProxyNas{}, QStringLiteral("a\r\nDELE b")), Exception);
}

TEST(Ftp, BuiltInProgressWindowShowsTheDownload)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("velky.bin"), QByteArray(250000, 'x'));
    // Declared before the services, because the handler below holds a reference to it and must not
    // outlive it.
    QStringList texts;
    ScopedServices<TCoreServices> services;
    // The handler records the text and returns no window, so the transfer also has to finish
    // without one.
    services->transferInfoWindow = [&](const QString &text) -> std::unique_ptr<TTransferInfoMX> {
        texts << text;
        return nullptr;
    };
    QTemporaryDir dir;
    EXPECT_TRUE(TFtpMX::DownloadFile(server.ftpParametry(), TProxyNas{}, true, QStringLiteral("velky.bin"),
                                     dir.path()));
    // The handler is called once for the whole transfer, not for each block.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Stahuji soubor ze serveru\r\nPočet Kbyte staženo: ")));
    // 250000 bytes show as 250,00, so a Kbyte is 1000 bytes here, written with a decimal comma.
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("\r\nVelikost souboru v Kbyte: 250,00")));
}

TEST(Ftp, ThroughAnHttpProxyOrTheParametersTunnel)
{
    LocalTestServer ftpServer(LocalTestServer::Kind::Ftp);
    LocalTestServer proxy(LocalTestServer::Kind::Http);
    ftpServer.put(QStringLiteral("doklady/smlouva.pdf"), "pdf");
    // The proxy must be asked for the port of the FTP control connection, which is chosen when the
    // server starts.
    const QString target = QStringLiteral("CONNECT 127.0.0.1:%1").arg(ftpServer.port());

    const TProxyNas proxyNas{QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QStringLiteral("jan"),
                             QStringLiteral("heslo")};
    // Active mode is set, but through a proxy the server cannot connect back: passive is used.
    EXPECT_EQ(TFtpMX::GetListFile(ftpServer.ftpParametry(QStringLiteral("doklady"), false), proxyNas, false),
              QStringList{QStringLiteral("smlouva.pdf")});
    // Stops the test here if the proxy was not used, since taking the first item of an empty list
    // is not allowed.
    ASSERT_FALSE(proxy.commands().isEmpty());
    // The test proxy logs the user name and password behind the target, so this also checks that
    // they were sent.
    EXPECT_EQ(proxy.commands().first(), target + QStringLiteral(" jan:heslo"));
    // PORT and EPRT would ask the server to connect back, so their absence shows that passive mode
    // was used.
    EXPECT_TRUE(commandsOf(ftpServer, {QStringLiteral("PORT"), QStringLiteral("EPRT")}).isEmpty());

    TFTPParametry tunnel = ftpServer.ftpParametry(QStringLiteral("doklady"), true);
    tunnel.HTTPTunnelIP = QStringLiteral("127.0.0.1");
    tunnel.HTTPTunnelPort = proxy.port();
    // The proxy keeps its log from the first part, so the count marks where the commands of the
    // second part begin.
    const qsizetype before = proxy.commands().size();
    EXPECT_EQ(TFtpMX::GetListFile(tunnel, TProxyNas{}, false), QStringList{QStringLiteral("smlouva.pdf")});
    ASSERT_GT(proxy.commands().size(), before);
    // The tunnel parameters are given no user, so nothing follows the blank after the target.
    EXPECT_EQ(proxy.commands()[before], target + u' ');
}

TEST(Ftp, AbortInTheProgressHandlerStopsTheTransfer)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    server.put(QStringLiteral("velky.bin"), QByteArray(500000, 'x'));
    QTemporaryDir dir;
    TFtpMX ftp;
    ftp.SettingFTPParametry(server.ftpParametry(), TProxyNas{});
    // The handler raises the silent abort exception from inside the transfer. It must reach the
    // caller as it is, not as a connection error.
    ftp.SetHookSocketStatus([](TFtpMX &, TSockReason, int64_t) { Abort(); });
    EXPECT_THROW(ftp.RetrieveFileInternal(QStringLiteral("velky.bin"), dir.filePath(QStringLiteral("velky.bin"))),
                 EAbort);
    // Stopping must not leave a partial file behind, which could be taken for a complete one.
    EXPECT_TRUE(localFiles(dir.path()).isEmpty());
}

TEST(FtpListing, UnixDosAndMlsdLines)
{
    // The total line, the link and the parent folder give no entry. A name may contain blanks or
    // start with a dash, and the date column holds either a time or a year.
    const QByteArray unix =
        "total 12\r\n"
        "drwxr-xr-x    2 ftp      ftp          4096 Jan 05 10:00 2024\r\n"
        "-rw-r--r--    1 ftp      ftp        123456 Mar 18  2023 faktura 1.pdf\r\n"
        "-rw-r--r--    1 1000 1000 9 Feb  1 09:12 -x.zip\r\n"
        "lrwxrwxrwx    1 ftp      ftp            10 Jan 05 10:00 odkaz -> jinam\r\n"
        "drwxr-xr-x    2 ftp      ftp          4096 Jan 05 10:00 ..\r\n";
    // The year may have two or four digits.
    const QByteArray dos = "01-05-24  10:00AM       <DIR>          Archiv\r\n"
                           "03-18-2023  02:15PM            123456 Zaloha 2.zip\r\n";
    // The facts before the name come in varying order, so the parser must look them up by their
    // key. The current folder and the link are left out.
    const QByteArray mlsd = "type=cdir;perm=el; /doklady\r\n"
                            "type=dir;modify=20240105100000; 2024\r\n"
                            "modify=20230318141500;size=123456;type=file; faktura 1.pdf\r\n"
                            "type=OS.unix=slink:/x;size=3; odkaz\r\n";
    // Joins kind and name into one text, so that a single comparison checks both along with the
    // order.
    auto summary = [](const QList<TFtpListEntry> &entries) {
        QStringList out;
        for (const TFtpListEntry &e : entries) out << (e.Directory ? QStringLiteral("D:") : QStringLiteral("F:")) + e.Name;
        return out;
    };
    EXPECT_EQ(summary(ParseFtpListing(unix, false)),
              (QStringList{QStringLiteral("D:2024"), QStringLiteral("F:faktura 1.pdf"), QStringLiteral("F:-x.zip")}));
    EXPECT_EQ(summary(ParseFtpListing(dos, false)),
              (QStringList{QStringLiteral("D:Archiv"), QStringLiteral("F:Zaloha 2.zip")}));
    EXPECT_EQ(summary(ParseFtpListing(mlsd, true)),
              (QStringList{QStringLiteral("D:2024"), QStringLiteral("F:faktura 1.pdf")}));
}

TEST(FtpListing, PlainFileNames)
{
    // Two dots are allowed inside a name and refused as the whole name. Both kinds of slash are
    // refused whatever the platform, as is a line break.
    const struct {
        const char16_t *name;
        bool plain;
    } cases[] = {
        {u"zaloha.zip", true},   {u"faktura 1..pdf", true}, {u"..", false},         {u".", false},
        {u"", false},            {u"../x.zip", false},      {u"..\\x.zip", false}, {u"/etc/passwd", false},
        {u"C:\\x.zip", false},   {u"a\nb", false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(IsPlainFileName(name), c.plain) << name.toStdString();
    }
}

TEST(FtpParametry, XmlRoundTripKeepsThePasswordEnciphered)
{
    TFTPParametry p;
    DefaultFTPParametry(p);
    // The defaults are the standard FTP port and active mode.
    EXPECT_EQ(p.TargetPort, 21);
    EXPECT_FALSE(p.PassiveMode);
    p.TargetHost = QStringLiteral("ftp.firma.cz");
    p.UserName = QStringLiteral("novák");
    p.Password = QStringLiteral("Tajné heslo");
    p.Podadresar = QStringLiteral("/doklady/2024");
    p.PassiveMode = true;
    p.HTTPTunnelIP = QStringLiteral("10.0.0.1");
    p.HTTPTunnelPort = 8080;

    SimpleXmlElem elem(QStringLiteral("FTPParametry"));
    // An attribute from before; its absence from the list below shows that writing clears the
    // element first.
    elem.Properties().Add(QStringLiteral("stary"), QStringLiteral("x"));
    FTPParametryToXML(p, elem);
    QStringList names;
    for (int i = 0; i < elem.Properties().Count(); ++i) names << elem.Properties().Item(i).Name;
    // The order is compared as well, so a new field has to be added here at the place where it is
    // written.
    EXPECT_EQ(names, (QStringList{QStringLiteral("TargetHost"), QStringLiteral("UserName"), QStringLiteral("Password"),
                                  QStringLiteral("TargetPort"), QStringLiteral("PassiveMode"),
                                  QStringLiteral("Podadresar"), QStringLiteral("HTTPTunnelIP"),
                                  QStringLiteral("HTTPTunnelPort"), QStringLiteral("PasswordEncrypted")}));
    // True is stored as -1, not as 1 or a word.
    EXPECT_EQ(elem.Properties().Value(QStringLiteral("PassiveMode")), QStringLiteral("-1"));
    const QString stored = elem.Properties().Value(QStringLiteral("Password"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Tajné")));
    // Deciphering the stored text with the same passphrase proves that it holds the password and
    // is not merely different from it.
    EXPECT_EQ(DecryptStr(stored, CipherPassphrase(TCipherPassphrase::FtpPassword)), p.Password);

    TFTPParametry back;
    FTPParametryFromXML(back, elem);
    // Comparing the whole structure also covers the password, which reading must have deciphered.
    EXPECT_EQ(back, p);

    const NVVArray nvv = FTPParametryToNVVArray(p);
    QStringList nvvNames;
    for (const TNVV &v : nvv) nvvNames << v.Name;
    // The array has the first eight names; the ninth, which marks the password as enciphered,
    // exists just in the XML.
    EXPECT_EQ(nvvNames, names.mid(0, 8));
    // Index 2 is the password, which is enciphered in the array too.
    EXPECT_EQ(DecryptStr(nvv[2].Value.toString(), CipherPassphrase(TCipherPassphrase::FtpPassword)), p.Password);
    EXPECT_EQ(nvv[7].Value.toString(), QStringLiteral("8080"));
}

TEST(FtpParametry, EarlierPlainElementsAndDefaults)
{
    TJclSimpleXMLMX xml;
    // The attribute names differ in case from those that are written, and the mark for an
    // enciphered password is absent, so the password must be taken as it stands. The word True has
    // to be understood besides -1.
    xml.LoadFromString(QStringLiteral(
        R"(<FTPParametry targethost="ftp.firma.cz" password="stare heslo" PassiveMode="True" Podadresar="a"/>)"));
    TFTPParametry p;
    FTPParametryFromXML(p, xml.Root());
    EXPECT_EQ(p.TargetHost, QStringLiteral("ftp.firma.cz"));
    EXPECT_EQ(p.Password, QStringLiteral("stare heslo"));
    EXPECT_TRUE(p.PassiveMode);
    // Attributes that are absent give the defaults: port 21, no tunnel and no user.
    EXPECT_EQ(p.TargetPort, 21);
    EXPECT_EQ(p.HTTPTunnelPort, 0);
    EXPECT_EQ(p.UserName, QString());

    // Written back, the old plain password is enciphered.
    SimpleXmlElem out(QStringLiteral("FTPParametry"));
    FTPParametryToXML(p, out);
    EXPECT_NE(out.Properties().Value(QStringLiteral("Password")), QStringLiteral("stare heslo"));
    // The mark is written together with the enciphered text; without it the next reading would
    // take that text for a plain password.
    EXPECT_TRUE(out.Properties().BoolValue(QStringLiteral("PasswordEncrypted")));

    // A damaged enciphered password is named, not passed on as garbage.
    out.Properties().ItemNamed(QStringLiteral("Password"))->Value = QString(6000, u'A');
    try {
        FTPParametryFromXML(p, out);
        FAIL();
    } catch (const Exception &e) {
        // The message names the element, so the user can tell which stored settings need the
        // password entered again.
        EXPECT_EQ(e.message(), QStringLiteral("Heslo v parametrech FTP (prvek \"FTPParametry\") je poškozené."));
    }
}
