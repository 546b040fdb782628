// Attached documents in a local folder, a folder storage, an FTP storage and
// a web storage: adding, opening, sending and deleting, and names from the
// database that try to leave their folder.

#include "ControlsServices.h"
#include "AttachmentsFixture.h"
#include "LocalTestServer.h"

using namespace attach;

// Tests the path checks of the attachment class alone, then sending, opening and deleting against
// a folder, a local path, a web address and an FTP server run by the test. Storages are saved with
// addStorage; sending and deleting take the record found by FindUloziste, while Zobrazit takes the
// storage code. The fixture records what would be opened in `opened`, and userError turns a raised
// error into its message.
TEST(DokumentCesty, HostileNamesAndPathsAreRefused)
{
    // File names are reduced to their base name.
    const struct {
        const char *stored, *safe;
    } names[] = {{"smlouva.pdf", "smlouva.pdf"},
                 {"../../etc/passwd", "passwd"},
                 {"..\\..\\win.ini", "win.ini"},
                 {"C:\\Dokumenty\\faktura.pdf", "faktura.pdf"}};
    // Both kinds of slash separate folders, even where a backslash is an ordinary file name
    // character, so "..\\..\\win.ini" gives "win.ini".
    for (const auto &n : names)
        EXPECT_EQ(TPripojenyDokClass::BezpecnyNazevSouboru(qs(n.stored)), qs(n.safe)) << n.stored;
    // None of these leaves a usable base name: "dir/.." ends in "..", "dir/" ends in nothing, and
    // one holds a control character. They are refused, not repaired.
    for (const char *bad : {"", "..", "dir/..", "a\x01.pdf", "dir/"})
        EXPECT_THROW(TPripojenyDokClass::BezpecnyNazevSouboru(qs(bad)), EUrError) << bad;

    QTemporaryDir root;
    EXPECT_EQ(TPripojenyDokClass::CestaVAdresari(root.path(), qs("a/./b"), qs("x.pdf")), root.path() + qs("/a/b/x.pdf"));
    // "a/../../jinam" starts inside the root, but its two steps up against one step down end above
    // it, so checking only the beginning of the path would miss it.
    for (const char *sub : {"../jinam", "a/../../jinam", "/etc"}) {
        if (qs(sub).startsWith(QLatin1Char('/'))) {
            // An absolute sub-folder is read below the root.
            EXPECT_EQ(TPripojenyDokClass::CestaVAdresari(root.path(), qs(sub), qs("x")), root.path() + qs("/etc/x"));
            continue;
        }
        EXPECT_THROW(TPripojenyDokClass::CestaVAdresari(root.path(), qs(sub), qs("x")), EUrError) << sub;
    }
    // A link inside the root that leads out of it.
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath(qs("ven"))));
    // The text "ven" has no ".." in it; only resolving the link shows that the target lies outside
    // the root.
    EXPECT_THROW(TPripojenyDokClass::CestaVAdresari(root.path(), qs("ven"), qs("x")), EUrError);

    // Windows paths get a message that names them.
    for (const char *win : {"C:\\Dokumenty", "\\\\server\\sdilene", "d:/data"}) {
        // The message must contain the path as it was given, so the exception is caught by hand;
        // EXPECT_THROW would check its type only.
        try {
            TPripojenyDokClass::KontrolaCestyUnix(qs(win));
            ADD_FAILURE() << win;
        } catch (const EUrError &e) {
            EXPECT_TRUE(e.message().contains(qs(win))) << e.message().toStdString();
        }
    }
}

TEST(DokumentTyp, PicturesByExtension)
{
    const auto &cls = TPripojenyDokClass::Instance();
    // Letter case and a leading dot make no difference.
    for (const char *t : {"JPG", "jpeg", ".png", "Gif", "bmp", "TIFF", "webp"}) EXPECT_TRUE(cls.JeObrazek(qs(t))) << t;
    // The whole extension has to match: "JPGX" begins like a picture type and is still refused.
    for (const char *t : {"", "PDF", "DOCX", "JPGX"}) EXPECT_FALSE(cls.JeObrazek(qs(t))) << t;
    // Only the part after the last dot counts, and it is returned in upper case.
    EXPECT_EQ(TPripojenyDokClass::KodTypSouboru(qs("/tmp/foto.v1.jpeg")), qs("JPEG"));
}

struct Attachments : AttachmentsDb {};

TEST_F(Attachments, FolderStorageSendsUnderAFreeNameOpensAndDeletes)
{
    addStorage(qs("ADR"), folderStorage(storageDir.path()));
    const TUlozisteRec ul = TCisUlozisteClass::FindUloziste(uloziste, qs("ADR"), pripojeni);
    // Two sources with one file name in different folders, so the second send meets a name already
    // taken in the storage.
    const QString a = writeFile(qs("a/smlouva.pdf"), "první");
    const QString b = writeFile(qs("b/smlouva.pdf"), "druhá");

    // The return value is the name really used in the storage. It can differ from the source name,
    // so opening and deleting later must use the returned one.
    EXPECT_EQ(TPripojenyDokClass::OdeslatDokUloziste(a, QString(), QString(), ul), qs("smlouva.pdf"));
    // Another record's document of the same name is never overwritten.
    EXPECT_EQ(TPripojenyDokClass::OdeslatDokUloziste(b, QString(), QString(), ul), qs("smlouva (2).pdf"));
    EXPECT_EQ(readFile(storageDir.filePath(qs("smlouva.pdf"))), QByteArray("první"));
    EXPECT_EQ(readFile(storageDir.filePath(qs("smlouva (2).pdf"))), QByteArray("druhá"));
    // A hostile wanted name lands in the root under its base name.
    EXPECT_EQ(TPripojenyDokClass::OdeslatDokUloziste(a, qs("sub"), qs("../../evil.pdf"), ul), qs("evil.pdf"));
    // The returned name leaves out the sub-folder, so a caller has to keep both. The folder "sub"
    // did not exist before; the send creates it.
    EXPECT_TRUE(QFile::exists(storageDir.filePath(qs("sub/evil.pdf"))));

    // The code is given in lower case although the storage was saved as "ADR"; opening finds it
    // just as FindUloziste does.
    dokumenty.Zobrazit(nullptr, qs("PDF"), qs("adr"), qs("smlouva (2).pdf"), QString(), updUloziste, pripojeni);
    EXPECT_EQ(opened, QStringList{storageDir.filePath(qs("smlouva (2).pdf"))});
    // The first 18 characters are the fixed words with their trailing space; the rest of the
    // message is not compared.
    EXPECT_EQ(userError([&] {
                  dokumenty.Zobrazit(nullptr, qs("PDF"), qs("ADR"), qs("neni.pdf"), QString(), updUloziste, pripojeni);
              }).left(18),
              qs("Soubor neexistuje "));
    // No storage was ever saved under this code, which is how a deleted storage looks to Zobrazit.
    // It has a message of its own, distinct from that of a missing file.
    EXPECT_EQ(userError([&] {
                  dokumenty.Zobrazit(nullptr, qs("PDF"), qs("SMAZANE"), qs("x.pdf"), QString(), updUloziste, pripojeni);
              }),
              qs("Dokument nelze zobrazit - uložiště bylo smazáno."));
    // A stored name that climbs out of the storage opens nothing outside it.
    writeFile(qs("tajne.txt"), "x");
    EXPECT_FALSE(userError([&] {
                     dokumenty.Zobrazit(nullptr, qs("TXT"), qs("ADR"), qs("x"), qs("../"), updUloziste, pripojeni);
                 }).isEmpty());

    EXPECT_TRUE(TPripojenyDokClass::SmazDokUloziste(QString(), qs("smlouva.pdf"), ul));
    EXPECT_FALSE(QFile::exists(storageDir.filePath(qs("smlouva.pdf"))));
    EXPECT_TRUE(QFile::exists(storageDir.filePath(qs("smlouva (2).pdf"))));
    // Deleting a file that is not there warns and answers False.
    dialogs->push(ScriptedAnswer::Press(0));
    // A failed delete shows a dialog and returns false instead of raising, so the answer to the
    // dialog has to be queued before the call.
    EXPECT_FALSE(TPripojenyDokClass::SmazDokUloziste(QString(), qs("smlouva.pdf"), ul));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.startsWith(qs("Chyba při mazání dokumentu: ")));
}

TEST_F(Attachments, LocalDocumentOpensWhereItLiesAndWebStorageGivesAnAddress)
{
    const QString file = writeFile(qs("doc/zprava.txt"), "x");
    // For updLokal the storage code stays empty and the fifth argument is the document's own
    // folder.
    dokumenty.Zobrazit(nullptr, qs("TXT"), QString(), qs("zprava.txt"), QFileInfo(file).path(), updLokal, pripojeni);
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(userError([&] {
                  dokumenty.Zobrazit(nullptr, qs("TXT"), QString(), qs("jina.txt"), QFileInfo(file).path(), updLokal,
                                     pripojeni);
              }),
              qs("Soubor neexistuje \"%1\"").arg(dir.filePath(qs("doc/jina.txt"))));
    EXPECT_TRUE(TPripojenyDokClass::SmazDokLokal(QFileInfo(file).path(), qs("zprava.txt")));
    EXPECT_FALSE(QFile::exists(file));

    TUlozisteRec web;
    DefaultFTPParametry(web.FTPParametry);
    web.Typ = tulHTTP;
    web.Cesta = qs("https://dokumenty.example.cz/archiv");
    addStorage(qs("WEB"), web);
    // Still holds the local file opened above; without clearing, the comparison below would see
    // two entries.
    opened.clear();
    dokumenty.Zobrazit(nullptr, qs("PDF"), qs("WEB"), qs("faktura č. 1.pdf"), QString(), updUloziste, pripojeni);
    // The name is joined to the storage path with a slash and percent-encoded: a space becomes %20
    // and "č" its two UTF-8 bytes, %C4%8D.
    EXPECT_EQ(opened, QStringList{qs("https://dokumenty.example.cz/archiv/faktura%20%C4%8D.%201.pdf")});
    // A web storage can only be opened from; sending to it is a user error.
    EXPECT_THROW(TPripojenyDokClass::OdeslatDokUloziste(writeFile(qs("x.pdf"), "x"), QString(), QString(),
                                                        TCisUlozisteClass::FindUloziste(uloziste, qs("WEB"), pripojeni)),
                 EUrError);

    // A document the desktop cannot open is not reported as opened.
    ScopedServices<TControlsServices> odmita;
    // Takes the place of the fixture's recording hook until the end of the test. The false result
    // is what Zobrazit must turn into an error.
    odmita->openUrl = [](const QUrl &) { return false; };
    // The file was deleted above and has to exist again, or the error would be about a missing
    // file and not about the desktop.
    const QString again = writeFile(qs("doc/zprava.txt"), "x");
    EXPECT_EQ(userError([&] {
                  dokumenty.Zobrazit(nullptr, qs("TXT"), QString(), qs("zprava.txt"), QFileInfo(again).path(),
                                     updLokal, pripojeni);
              }),
              qs("Dokument nelze otevřít: %1").arg(again));
}

TEST_F(Attachments, FtpStorageSendsOpensAndDeletes)
{
    LocalTestServer server(LocalTestServer::Kind::Ftp);
    ASSERT_GT(server.port(), 0);
    TUlozisteRec ftp;
    ftp.FTPParametry = server.ftpParametry(QString(), true);
    ftp.Typ = tulFTP;
    // The address has to be in Cesta, because reading the saved record replaces TargetHost with
    // the path.
    ftp.Cesta = qs("127.0.0.1");
    addStorage(qs("FTP"), ftp);
    const TUlozisteRec ul = TCisUlozisteClass::FindUloziste(uloziste, qs("FTP"), pripojeni);
    // Shows that the port survived the save. With the default 21 the calls below would go to some
    // other server.
    ASSERT_EQ(ul.FTPParametry.TargetPort, server.port());
    // Put on the server before sending, so the name "foto.jpg" is taken and the upload has to move
    // to "foto (2).jpg".
    server.put(qs("foto.jpg"), "cizí");

    const QString local = writeFile(qs("foto.jpg"), "moje");
    EXPECT_EQ(TPripojenyDokClass::OdeslatDokUloziste(local, QString(), QString(), ul), qs("foto (2).jpg"));
    EXPECT_EQ(server.read(qs("foto.jpg")), QByteArray("cizí"));
    EXPECT_EQ(server.read(qs("foto (2).jpg")), QByteArray("moje"));

    dokumenty.Zobrazit(nullptr, qs("JPG"), qs("FTP"), qs("foto (2).jpg"), QString(), updUloziste, pripojeni);
    ASSERT_EQ(opened.size(), 1);
    // What gets opened is a local copy fetched from the server, so its content is compared and the
    // test then removes the copy.
    EXPECT_EQ(readFile(opened[0]), QByteArray("moje"));
    QFile::remove(opened[0]);

    // The name is cut to its base name before deleting, so the "../" has no effect and the file in
    // the storage itself goes.
    EXPECT_TRUE(TPripojenyDokClass::SmazDokUloziste(QString(), qs("../foto (2).jpg"), ul));
    EXPECT_FALSE(server.exists(qs("foto (2).jpg")));
    EXPECT_TRUE(server.exists(qs("foto.jpg")));
    // A file missing on the server is a user error.
    EXPECT_FALSE(userError([&] {
                     dokumenty.Zobrazit(nullptr, qs("PDF"), qs("FTP"), qs("neni.pdf"), QString(), updUloziste,
                                        pripojeni);
                 }).isEmpty());
}
