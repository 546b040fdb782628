/*
 * Drives backup and restore of a database against real folders, zip archives and injected faults,
 * and compares the files, messages and rows left behind with exact expectations. A typical test
 * writes rows with the fixture's zapis, makes a backup into the folder zalohy, changes the live
 * database or the archive, and then restores or lists. The backup time comes from a replaceable
 * clock, so archive names and side-file dates can be predicted. Helpers turn a thrown EErrorMX
 * into its text, with a fixed word for success, so that a refusal and a success are compared in
 * the same way. A restore through these helpers closes the live connection first, and a test that
 * needs it afterwards opens it again.
 */
#include "ZalohaFixture.h"

#include "CapturedLog.h"
#include "FileBytes.h"
#include "FolderEntries.h"
#include "HotJournal.h"
#include "QtTestText.h"
#include "StrUtilsMX.h"
#include "uUrUkonceni.h"
#include "WriteFault.h"

#include <QCryptographicHash>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

using namespace zalohatest;

// The 45 seconds are deliberate input: side files hold minutes only, so every date read back from
// one is expected with the seconds at zero.
const TDateTime kCas = EncodeDateTime(2024, 3, 20, 14, 30, 45, 0);

// An archive with the entries given (name, content), written as it is.
void zapisArchiv(const QString &fileName, const std::vector<std::pair<const char *, QByteArray>> &entries)
{
    // ZIP_TRUNCATE drops what an archive of the same name held, so a test can write case after
    // case to one path without entries of the previous case staying in it.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // An ASSERT in a helper leaves only the helper. The calling test goes on with the failure
    // recorded, so later failures there may merely follow from this one.
    ASSERT_NE(z, nullptr);
    // libzip reads a buffer source only when the archive is closed, and the last argument 0 leaves
    // the memory with the caller. These copies must therefore live past zip_close. Growth of the
    // vector does no harm, because moving a QByteArray leaves its heap data where it is.
    std::vector<QByteArray> keep;
    for (const auto &[name, data] : entries) {
        keep.push_back(data);
        zip_source_t *src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written to disk here, so an error in reading the sources or in writing the
    // file shows up in this result and not in the calls above.
    ASSERT_EQ(zip_close(z), 0);
}

// Marks an entry of the archive as a symbolic link (to the path it holds).
void oznacitOdkaz(const QString &fileName, const char *entry)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), 0, &err);
    ASSERT_NE(z, nullptr);
    const zip_int64_t i = zip_name_locate(z, entry, 0);
    ASSERT_GE(i, 0);
    // For a Unix entry the file mode sits in the upper 16 bits of the external attributes. S_IFLNK
    // | 0777 is 0xA1FF, so the value stored is 0xA1FF0000. The content of the entry stays as it
    // was and becomes the target of the link.
    ASSERT_EQ(zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that depends
// on the file being there has to check that separately.
QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs each operation with the arguments common to the tests: database 1 and version 14. The error
// helpers catch EErrorMX alone, so an exception of another type still fails the test.
struct Zaloha : ZalohaFixture {
    QString archiv() const { return zalohy + QStringLiteral("Pvr_01_0001.mdb.zip"); }
    // Sets the clock to cas and leaves it there after the call. With prepsat the archive gets the
    // fixed name that archiv() returns; without it the name carries the date and time. The path of
    // the archive is returned.
    QString zalohuj(TDateTime cas, bool prepsat = true)
    {
        SetNowProvider([cas] { return cas; });
        return ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), false, 14, prepsat, zalohy);
    }
    // Leaves the clock alone, so the time is whatever the test or an earlier zalohuj call set.
    QString chybaZalohy(const QString &dir, bool autZaloha)
    {
        try {
            ZalohovatDatabazi(1, aplPelvar, QStringLiteral("Pelvar"), autZaloha, 14, true, dir);
        } catch (const EErrorMX &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
    // A typAg of 13 makes the tests compare the version held in the database's own rows with the
    // program's 14. The last argument is the hint that ends the message about a database that is
    // too new.
    QString chybaObnovy(const QString &zip, int typAg = 0)
    {
        // The restore replaces the database file, so this connection must not hold it. It stays
        // closed on return, also after a refusal.
        pvr->dbServer.Close();
        try {
            ObnovitDatabazi(zip, pvrFile(), typAg, 14, qs("Aktualizaci proveďte v menu"));
        } catch (const EErrorMX &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

} // namespace

TEST_F(Zaloha, OverwritingKeepsOneArchiveWithItsSideFile)
{
    zapis(qs("první"));
    zalohuj(kCas);
    // TDateTime counts days, so 1.0 / 24 is one hour and the second backup is dated 15:30:45.
    const QString vysledek = zalohuj(kCas + 1.0 / 24);
    EXPECT_EQ(vysledek, archiv());
    // IgnoreCase matters for the expected order. By plain code 'S' (0x53) sorts before '_' (0x5F)
    // and PvrSpol would come first; in lower case 's' (0x73) sorts after it.
    QStringList soubory = QDir(zalohy).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(soubory, (QStringList{QStringLiteral("Pvr_01_0001.mdb.zip"), QStringLiteral("Pvr_01_0001.mdb.zip.info"),
                                    QStringLiteral("PvrSpol_01.mdb.zip")}));
    EXPECT_EQ(obsah(archiv()), (QStringList{QStringLiteral("Pvr_01_0001.mdb"), QStringLiteral("Pvr_01_0001.mdb.info")}));
    EXPECT_EQ(obsah(zalohy + QStringLiteral("PvrSpol_01.mdb.zip")),
              (QStringList{QStringLiteral("PvrSpol_01.mdb"), QStringLiteral("PvrSpol_01.mdb.info")}));

    // The side file, line by line, in the code page of its readers.
    const QStringList lines = FromWin1250(readAll(archiv() + QStringLiteral(".info"))).split(QStringLiteral("\r\n"));
    // Five lines each end with CR LF, so the split gives a sixth, empty element, which is checked
    // last.
    ASSERT_EQ(lines.size(), 6);
    // The digits are day, month, year, and then the minutes before the hour: 20 03 2024 30 15 is
    // 20 March 2024, 15:30.
    EXPECT_EQ(lines[0], QStringLiteral("Date=200320243015"));
    EXPECT_TRUE(lines[1].startsWith(qs("Datum zálohy=20.3.2024 15:30"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], qs("Název databáze=Pelvar"));
    EXPECT_EQ(lines[3], qs("Původní uložení=") + root + QStringLiteral("Data/"));
    EXPECT_EQ(lines[4], qs("Verze databáze=14"));
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(DatumPosledniZalohy(1, aplPelvar, zalohy), EncodeDateTime(2024, 3, 20, 15, 30, 0, 0));
}

// The rows of the product database an archive holds.
QStringList radkyArchivu(const QString &archiv)
{
    // The archive is unpacked into a folder of its own, so looking into it leaves the live
    // database and the backup folder alone.
    QTemporaryDir tmp;
    QStringList names;
    // An archive that cannot be unpacked gives a word that matches no expected row, so the
    // comparison in the test fails and shows why.
    if (!UnZipFiles(archiv, tmp.path(), names)) return {QStringLiteral("<unreadable>")};
    TAdoConnectionMX db;
    db.SetConnectionString(OutsideDatabaseConnectionString(tmp.filePath(QStringLiteral("Pvr_01_0001.mdb"))));
    db.Open();
    QStringList out;
    const auto ds = OpenQuery(QStringLiteral("SELECT Nazev FROM Cis WHERE TypAg = 99 ORDER BY Id"), true, true, &db);
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Nazev"))->AsString();
    // The query is closed before its connection, and both before the temporary folder is removed
    // at the end of the function.
    ds->Close();
    db.Close();
    return out;
}

// The backup's renames failing in turn, over a last backup, the database
// changed since: every file is the last backup's byte for byte or the new
// one's whole, the message says which, a side file is never left beside
// an archive it does not describe, and the restore list and the exit
// question's date tell the backup the folder holds. A side file of another
// backup put back beside the archive (a program stopped between the two
// renames) is noticed, and the archive's own is read.
TEST_F(Zaloha, EachRenameThatFailsIsToldWithWhatWasReplaced)
{
    // Two days apart, the old and the new backup can be told apart by date alone.
    const TDateTime kPozdeji = kCas + 2.0;
    const QString archivJmeno = QStringLiteral("Pvr_01_0001.mdb.zip");
    const QString infoJmeno = QStringLiteral("Pvr_01_0001.mdb.zip.info");
    const QString spolJmeno = QStringLiteral("PvrSpol_01.mdb.zip");
    zapis(qs("zálohovaná"));
    zalohuj(kCas);
    const std::map<QString, QByteArray> posledni = FolderEntries(zalohy);
    ASSERT_EQ(posledni.size(), 3u);
    const QByteArray novyPopis = ZalohaInfoText(kPozdeji, QStringLiteral("Pelvar"), ZalohaDataDir(), 14);
    // The expected new side file is written outside the backup folder and read with the program's
    // own reader. The date compared later thus has the same rounding to minutes as one read from a
    // real side file.
    const QString popisSoubor = root + QStringLiteral("popis.info");
    ASSERT_TRUE(WriteFileBytes(popisSoubor, novyPopis));
    const TDateTime datumNove = ReadZalohaInfo(popisSoubor).dZalohy;
    const TDateTime datumPosledni = ReadZalohaInfo(zalohy + infoJmeno).dZalohy;
    zapis(qs("novější"));
    // Pryc means that the file must be missing: it matches neither condition in the loop that
    // builds the expected folder, so the comparison of the maps fails if the file is there.
    enum Stav { Posledni, Nova, Pryc };
    // The cases follow the order of the renames: archive, side file, shared archive. Whatever was
    // renamed before the failure stays new, and whatever comes after it stays old. The old side
    // file is the exception: once the archive is new it would describe the wrong backup, so it has
    // to go.
    const struct {
        const char *name;
        QString selze;
        Stav archiv, popis, spol;
        QString zprava; // after the folder's line and the writer's reason
    } cases[] = {
        {"the archive's rename", archivJmeno, Posledni, Posledni, Posledni,
         qs("Poslední záloha zůstala beze změny.")},
        {"the side file's rename", infoJmeno, Nova, Pryc, Posledni,
         qs("Nahrazen byl soubor Pvr_01_0001.mdb.zip, nová záloha je úplná a ověřená.\r\n"
            "Popis předchozí zálohy Pvr_01_0001.mdb.zip.info byl odstraněn; program čte popis nové zálohy z archivu.\r\n"
            "Předchozí záloha společné databáze PvrSpol_01.mdb.zip zůstala beze změny.")},
        {"the shared archive's rename", spolJmeno, Nova, Nova, Posledni,
         qs("Nahrazeny byly soubory Pvr_01_0001.mdb.zip a Pvr_01_0001.mdb.zip.info, nová záloha je úplná a ověřená.\r\n"
            "Předchozí záloha společné databáze PvrSpol_01.mdb.zip zůstala beze změny.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves a different mix of old and new files, so the folder is emptied, hidden
        // files included, and filled again with the three files of the last backup.
        for (const QString &name : QDir(zalohy).entryList(QDir::Files | QDir::Hidden)) ASSERT_TRUE(QFile::remove(zalohy + name));
        for (const auto &[name, bytes] : posledni) ASSERT_TRUE(WriteFileBytes(zalohy + name, bytes));
        QString zprava;
        {
            // The fault covers the backup only and ends with this block, before the folder is
            // examined. EACCES is the source of the message's words about the missing right to
            // write, and one hit shows that the failed rename was not tried again.
            ScopedRenameFault fault(zalohy + c.selze, EACCES);
            try {
                zalohuj(kPozdeji);
                ADD_FAILURE() << "the backup said it succeeded";
            } catch (const EErrorMX &e) {
                zprava = e.message();
            }
            EXPECT_EQ(fault.hits(), 1);
        }
        // The first line depends on the archive: if it was not replaced, nothing was saved;
        // otherwise the backup was saved in part. The four-argument form of arg fills all places
        // in one pass, so a percent sign in a path is not taken for a placeholder.
        EXPECT_EQ(zprava, qs("%1\r\nSoubor \"%2\" nelze zapsat: do adresáře \"%3\" nemáte právo zapisovat. Dosavadní "
                             "soubor zůstal beze změny.\r\n%4")
                              .arg(c.archiv == Posledni ? qs("Zálohu nelze uložit do adresáře \"%1\".").arg(zalohy)
                                                        : qs("Zálohu nelze celou uložit do adresáře \"%1\".").arg(zalohy),
                                   zalohy + c.selze, zalohy, c.zprava));

        // Each file as the message says, and nothing else in the folder.
        const std::map<QString, QByteArray> ted = FolderEntries(zalohy);
        std::map<QString, QByteArray> ocekavane;
        for (const auto &[name, stav] : {std::pair{archivJmeno, c.archiv}, std::pair{infoJmeno, c.popis},
                                         std::pair{spolJmeno, c.spol}}) {
            if (stav == Posledni) ocekavane[name] = posledni.at(name);
            // The bytes of a new archive are not known beforehand, so they are taken from the
            // folder itself. This comparison then settles which files exist, and the content of
            // the new ones is checked below.
            if (stav == Nova && ted.count(name)) ocekavane[name] = ted.at(name);
        }
        EXPECT_EQ(ted, ocekavane);
        if (c.archiv == Nova) {
            EXPECT_NE(ted.at(archivJmeno), posledni.at(archivJmeno));
            // The new backup was made after the second row was written, so it holds both rows,
            // while the last backup holds only the first.
            EXPECT_EQ(radkyArchivu(zalohy + archivJmeno), (QStringList{qs("zálohovaná"), qs("novější")}));
        } else {
            EXPECT_EQ(radkyArchivu(zalohy + archivJmeno), QStringList{qs("zálohovaná")});
        }
        if (c.popis == Nova) {
            EXPECT_EQ(ted.at(infoJmeno), novyPopis);
        }

        // The restore list and the exit question's date tell the backup the archive is.
        const TDateTime datum = c.archiv == Nova ? datumNove : datumPosledni;
        EXPECT_EQ(DatumPosledniZalohy(1, aplPelvar, zalohy), datum);
        const QList<TZalohaSoubor> seznam = SeznamZaloh(zalohy, aplPelvar);
        ASSERT_EQ(seznam.size(), 1);
        EXPECT_EQ(seznam[0].dZalohy, datum);
        EXPECT_EQ(seznam[0].DatabaseName, QStringLiteral("Pelvar"));
    }

    // The last backup's side file beside the new archive is noticed.
    ASSERT_TRUE(WriteFileBytes(zalohy + infoJmeno, posledni.at(infoJmeno)));
    ScopedCapturedLog log;
    EXPECT_EQ(DatumPosledniZalohy(1, aplPelvar, zalohy), datumNove);
    EXPECT_EQ(SeznamZaloh(zalohy, aplPelvar).value(0).dZalohy, datumNove);
    const QString varovani = qs("Popis zálohy \"%1\" nepatří k archivu \"%2\"; použit popis uložený v archivu.")
                                 .arg(zalohy + infoJmeno, zalohy + archivJmeno);
    // Two warnings are expected because each of the two readers, the date and the list, finds the
    // mismatch for itself.
    EXPECT_EQ(log.lines().filter(varovani).size(), 2) << log.lines().join(u'\n').toStdString();
}

// The database is checked once, before it is packed, as a restore checks
// it: one with a page that no longer reads (which no statement of the
// backup touches) is not backed up, the message names it, and the last
// backup stays byte for byte with nothing beside it.
TEST_F(Zaloha, ADamagedDatabaseIsRefusedBeforeItIsPacked)
{
    zapis(qs("zálohovaná"));
    zalohuj(kCas);
    const std::map<QString, QByteArray> posledni = FolderEntries(zalohy);
    // Rows long enough to fill leaves of their own.
    for (int i = 0; i < 8; ++i) zapis(qs("novější %1 ").arg(i) + QString(1500, u'x'));
    // The file is changed behind SQLite's back, so the connection is closed first; pages in its
    // cache could otherwise hide the damage.
    pvr->dbServer.Close();
    const QList<int> listy = DatabasePages(pvrFile(), QStringLiteral("Cis"), QStringLiteral("leaf"));
    ASSERT_GE(listy.size(), 2);
    DamagePage(pvrFile(), listy.last());
    // Opening must still succeed with the damaged leaf, so that the refusal comes from the
    // backup's own integrity check.
    pvr->dbServer.Open();
    EXPECT_EQ(chybaZalohy(zalohy, false),
              qs("Databáze \"%1\" neprošla kontrolou integrity, proto ji program nezálohuje.").arg(pvrFile()));
    EXPECT_EQ(FolderEntries(zalohy), posledni);
}

TEST_F(Zaloha, WithoutOverwritingEachBackupKeepsItsOwnArchive)
{
    zalohuj(kCas, false);
    // 1.0 / 1440 of a day is one minute. The names hold year, month, day, hour and minute, so
    // 14:30:45 and 14:31:45 give 240320_1430 and 240320_1431, just enough to keep the two archives
    // apart.
    zalohuj(kCas + 1.0 / 1440, false);
    const QStringList soubory = QDir(zalohy).entryList({QStringLiteral("Pvr_*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(soubory, (QStringList{QStringLiteral("Pvr_01_0001_240320_1430.mdb.zip"),
                                    QStringLiteral("Pvr_01_0001_240320_1430.mdb.zip.info"),
                                    QStringLiteral("Pvr_01_0001_240320_1431.mdb.zip"),
                                    QStringLiteral("Pvr_01_0001_240320_1431.mdb.zip.info")}));
    // Only the side file of the fixed name tells the last backup.
    EXPECT_EQ(DatumPosledniZalohy(1, aplPelvar, zalohy), 0);
}

TEST_F(Zaloha, BackupRefusesAFolderItCannotUseAndOtherUsers)
{
    const QString chybi = root + QStringLiteral("neni");
    // An empty path is shown as two dashes, so that the message does not end in nothing.
    EXPECT_EQ(chybaZalohy(QString(), false), qs("Cílový adresář neexistuje: --"));
    EXPECT_EQ(chybaZalohy(chybi, false), qs("Cílový adresář neexistuje: ") + chybi);
    // An automatic backup adds the pointer to the system settings, because its folder comes from
    // there and not from a choice just made.
    EXPECT_EQ(chybaZalohy(chybi, true),
              qs("Cílový adresář neexistuje: ") + chybi + qs("<br><br>Opravte v systémovém nastavení."));
    // No folder of this system, whatever the folder the program runs in holds.
    QTemporaryDir pracovni;
    for (const QString &cesta : {QStringLiteral("C:\\Pelvar\\Zaloha\\"), QStringLiteral("Zaloha")}) {
        // The folder is really created under the working directory. A path wrongly taken as
        // relative would therefore be found, and the backup would succeed instead of being
        // refused.
        ASSERT_TRUE(QDir().mkpath(pracovni.filePath(ToInternalPath(cesta))));
        const QString puvodni = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(pracovni.path()));
        const QString chyba = chybaZalohy(cesta, true);
        // The current directory belongs to the whole process, so it is put back before any
        // expectation is checked.
        QDir::setCurrent(puvodni);
        EXPECT_EQ(chyba, qs("Cílový adresář neexistuje: ") + cesta +
                             qs("<br>Adresář zálohy musí být zadán celou cestou tohoto počítače, například "
                                "/home/uzivatel/Zaloha/.<br><br>Opravte v systémovém nastavení."));
        EXPECT_EQ(QDir(pracovni.filePath(ToInternalPath(cesta))).entryList(QDir::Files), QStringList());
    }

    // The second instance must stay alive in this variable while the backup is tried, since its
    // connection is what blocks the backup.
    const auto eva = otherInstance(QStringLiteral("eva"));
    EXPECT_EQ(chybaZalohy(zalohy, false),
              qs("Databázi nelze zálohovat. Jsou připojeni následující uživatelé:\r\n\r\neva\\Admin"));
    EXPECT_FALSE(QFile::exists(archiv()));
}

TEST_F(Zaloha, TheSharedDatabaseIsLeftOutWhileAnotherInstanceUsesIt)
{
    // The other instance uses database 2 of the same storage. The product database being backed up
    // therefore has no other user, and only the shared one is in use.
    auto jiny = std::make_unique<TUrServiceWrapper>(aplPelvar, QStringLiteral("eva"), uloziste);
    jiny->SetCisloUloziste(1);
    jiny->SetCisloDb(2);
    jiny->SetEnabled(true);
    zalohuj(kCas);
    EXPECT_TRUE(QFile::exists(archiv()));
    EXPECT_FALSE(QFile::exists(zalohy + QStringLiteral("PvrSpol_01.mdb.zip")));
}

TEST_F(Zaloha, RestoreBringsBackTheStateOfTheBackup)
{
    zapis(qs("před zálohou"));
    zalohuj(kCas);
    zapis(qs("po záloze"));
    EXPECT_EQ(chybaObnovy(archiv()), QStringLiteral("<no error>"));
    EXPECT_EQ(radky(), QStringList{qs("před zálohou")});
    pvr->dbServer.Open();
    EXPECT_TRUE(CheckLocalDatabase(pvr->dbServer.Engine()).isEmpty());
    // Nothing of the extraction stays beside the database.
    EXPECT_EQ(QDir(root + QStringLiteral("Data")).entryList({QStringLiteral(".obnova-*")}, QDir::Dirs | QDir::Hidden),
              QStringList());
}

TEST_F(Zaloha, ARestoreKilledBeforeTheLastStepLeavesTheOldDatabase)
{
    zapis(qs("před zálohou"));
    zalohuj(kCas);
    zapis(qs("po záloze"));
    // The connection is closed before the death tests fork, because an open SQLite connection must
    // not be carried into a child process.
    pvr->dbServer.Close();
    for (const char *krok : {"rozbaleno", "zkontrolovano"}) {
        SCOPED_TRACE(krok);
        // The restore runs in a child process, so its files are real while the test itself goes
        // on. Calling _exit skips destructors and cleanup, much as a kill would. Exit code 9 also
        // proves that the named step was reached: a restore that ran past it would return and fail
        // the expectation.
        EXPECT_EXIT(
            ObnovitDatabazi(archiv(), pvrFile(), 0, 14, QString(),
                            [krok](const QString &k) {
                                if (k == QLatin1String(krok)) ::_exit(9);
                            }),
            ::testing::ExitedWithCode(9), "");
        EXPECT_EQ(radky(), (QStringList{qs("před zálohou"), qs("po záloze")}));
    }
    // A later restore is not in the way of what the killed ones left.
    EXPECT_EQ(chybaObnovy(archiv()), QStringLiteral("<no error>"));
    EXPECT_EQ(radky(), QStringList{qs("před zálohou")});
}

TEST_F(Zaloha, RestoreRefusesWhatItCannotTrustAndChangesNothing)
{
    zapis(qs("živá data"));
    zalohuj(kCas);
    // The real side file and the real database bytes go into the cases below, so each archive is
    // wrong in one respect only and is refused for that one.
    const QByteArray info = readAll(archiv() + QStringLiteral(".info"));
    const QByteArray db = readAll(pvrFile());
    const QString zly = zalohy + QStringLiteral("Pvr_01_0001_zly.mdb.zip");
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, QByteArray>> entries;
        QString chyba;
    };
    // The restore unpacks into a .obnova- folder inside Data, so "../../evil.mdb" would end up in
    // root, which is where the loop looks for it.
    const std::vector<Case> cases{
        {"climbs out", {{"../../evil.mdb", db}, {"Pvr_01_0001.mdb.info", info}}, qs("Chyba dekomprimace souboru: ")},
        {"absolute", {{"/tmp/pelvar-evil.mdb", db}, {"Pvr_01_0001.mdb.info", info}}, qs("Chyba dekomprimace souboru: ")},
        {"no side file", {{"Pvr_01_0001.mdb", db}}, qs("Chyba dekomprimace souboru: ")},
        {"side file without its database", {{"Pvr_01_0001.mdb.info", info}}, qs("Chyba dekomprimace souboru: ")},
        {"not a database", {{"Pvr_01_0001.mdb", QByteArray(8192, 'x')}, {"Pvr_01_0001.mdb.info", info}},
         qs("Záloha \"Pvr_01_0001_zly.mdb.zip\" neobsahuje nepoškozenou databázi")},
        // A symbolic link as the database: written as the plain file it holds, then refused.
        {"database as a link", {{"Pvr_01_0001.mdb", QFile::encodeName(pvrFile())}, {"Pvr_01_0001.mdb.info", info}},
         qs("Záloha \"Pvr_01_0001_zly.mdb.zip\" neobsahuje nepoškozenou databázi")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zapisArchiv(zly, c.entries);
        // The entry holds the path of the live database. Followed as a link it would lead to a
        // sound database and pass the check, so the refusal shows that it was not followed.
        if (QByteArray(c.name) == "database as a link") oznacitOdkaz(zly, "Pvr_01_0001.mdb");
        // The text after << is evaluated only when the expectation fails, so the restore normally
        // runs once for each case.
        EXPECT_TRUE(chybaObnovy(zly).startsWith(c.chyba)) << chybaObnovy(zly).toStdString();
        EXPECT_EQ(radky(), QStringList{qs("živá data")});
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("evil.mdb")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/pelvar-evil.mdb")));
    }
    // An archive cut short (as a full disk left one): told in Czech, with
    // libzip's own words in the log only.
    ScopedCapturedLog log;
    QByteArray cely = readAll(archiv());
    QFile cut(zly);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A zip archive keeps its directory at the end, so the first half has none and libzip does not
    // recognise the file as an archive.
    cut.write(cely.left(cely.size() / 2));
    cut.close();
    EXPECT_EQ(chybaObnovy(zly), qs("Chyba dekomprimace souboru: Pvr_01_0001_zly.mdb.zip\r\nArchiv \"") + zly +
                                    qs("\" nelze otevřít: soubor není archiv zip"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("3:libzip: Not a zip archive"))) << log.lines().join('|').toStdString();
    EXPECT_EQ(radky(), QStringList{qs("živá data")});
}

// Every file of a folder with a digest of its content.
static QStringList obsahSlozky(const QString &dir)
{
    // The path must end with a slash, because file names are appended directly. Sorting by name
    // makes two listings of an unchanged folder equal.
    QStringList out;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << name + QLatin1Char(' ') +
                   QString::fromLatin1(QCryptographicHash::hash(readAll(dir + name), QCryptographicHash::Sha1).toHex());
    return out;
}

// A hostile backup holds, besides its database and side file, the database's
// hot journal, written by SQLite itself, whose super-journal is a file
// outside the data folder. Whether the restore is refused or done, the
// journal stays in the archive and is reported, the file it names and
// everything else outside stay as they were, and the database is taken as
// it stands (the journal would have undone its last rows).
TEST_F(Zaloha, RestoreUsesNoJournalFromTheArchiveAndTouchesNothingOutside)
{
    zapis(qs("živá data"));
    // The row with TypAg 13 holds the database version, here 15. It decides the two cases below: a
    // program at 14 refuses the backup, and one at 15 accepts it.
    ExecSQL(QStringLiteral("INSERT INTO Cis (TypAg, Kod) VALUES (13, '15')"), &pvr->dbServer);
    const QString venku = root + QStringLiteral("venku/");
    ASSERT_TRUE(QDir().mkpath(venku));
    pvr->dbServer.Close();
    const HotJournal hot =
        MakeHotJournal(pvrFile(), qs("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (99, 'T', 'z přerušené transakce')"),
                       venku + QStringLiteral("jina.db"), venku + QStringLiteral("Pvr_01_0001.mdb"));
    ASSERT_TRUE(QFile::exists(hot.superJournal));
    const QString zly = zalohy + QStringLiteral("Pvr_01_0001_zly.mdb.zip");
    // The database packed here already contains the row of the unfinished transaction. If the
    // journal were played back, that row would disappear, so finding it after the restore shows
    // that the journal was not used.
    zapisArchiv(zly, {{"Pvr_01_0001.mdb", readAll(hot.database)},
                      {"Pvr_01_0001.mdb-journal", readAll(hot.journal)},
                      {"Pvr_01_0001.mdb.info", ZalohaInfoText(kCas, qs("Pelvar"), root + QStringLiteral("Data/"), 15)}});
    const auto venkuPred = obsahSlozky(venku);
    const QString dataDir = root + QStringLiteral("Data/");

    struct Case {
        const char *name;
        int cVerProgramu;
        QString chyba;
        QStringList radky;
    };
    // The refused case comes first because it needs the live database untouched; the second case
    // replaces it.
    const Case cases[] = {
        {"newer than the program", 14, qs("Číslo verze databáze, kterou si přejete obnovit je vyšší"), {qs("živá data")}},
        {"restored", 15, QStringLiteral("<no error>"), {qs("živá data"), qs("z přerušené transakce")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray zivaPred = readAll(pvrFile());
        ScopedCapturedLog log;
        QStringList ignorovane;
        QString chyba = QStringLiteral("<no error>");
        try {
            ignorovane = ObnovitDatabazi(zly, pvrFile(), 13, c.cVerProgramu, QString());
        } catch (const EErrorMX &e) {
            chyba = e.message();
        }
        EXPECT_TRUE(chyba.startsWith(c.chyba)) << chyba.toStdString();
        EXPECT_EQ(radky(), c.radky);
        if (c.cVerProgramu == 14) { EXPECT_EQ(readAll(pvrFile()), zivaPred); }
        if (c.cVerProgramu == 15) { EXPECT_EQ(ignorovane, QStringList{QStringLiteral("Pvr_01_0001.mdb-journal")}); }
        // Exactly one log line is expected in both cases, so a refused restore reports the unused
        // entry as well.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Pvr_01_0001.mdb-journal")),
                  QStringList{QStringLiteral("3:") + qs("Obnova ze zálohy \"Pvr_01_0001_zly.mdb.zip\": položka "
                                                        "\"Pvr_01_0001.mdb-journal\" archivu nebyla použita.")});
        EXPECT_EQ(obsahSlozky(venku), venkuPred);
        // SQLite may delete a super-journal once it has rolled back a journal that names it, so
        // its survival is further evidence that no rollback took place.
        EXPECT_TRUE(QFile::exists(hot.superJournal));
        // The first pattern covers the names SQLite gives its companion files, such as -journal
        // and -wal; the second covers the folder used for unpacking.
        EXPECT_EQ(QDir(dataDir).entryList({QStringLiteral("Pvr_01_0001.mdb-*"), QStringLiteral(".obnova-*")},
                                          QDir::AllEntries | QDir::Hidden | QDir::System),
                  QStringList());
    }
}

TEST(ZalohaZprava, TheFinishedRestoreNamesTheEntriesItLeftAsText)
{
    EXPECT_EQ(ZalohaObnovaHotovaText({}), qs("Obnova databáze proběhla v pořádku"));
    // Twelve names are passed and ten are listed, so the last line counts the remaining two. A
    // zero-width space after each '<' keeps a name from acting as markup, and the line break
    // inside a name becomes a question mark.
    QStringList jmena{qs("<link>http://x</link>"), qs("a\nb")};
    for (int i = 1; i <= 10; ++i) jmena << QStringLiteral("f%1").arg(i);
    const QString text = ZalohaObnovaHotovaText(jmena);
    EXPECT_EQ(text, qs("Obnova databáze proběhla v pořádku<br><br>Tyto položky archivu nebyly obnoveny:<br>"
                       "<\u200Blink>http://x<\u200B/link><br>a?b<br>f1<br>f2<br>f3<br>f4<br>f5<br>f6<br>f7<br>f8<br>"
                       "… a další (2)"));
}

TEST_F(Zaloha, RestoreRefusesADatabaseNewerThanTheProgram)
{
    ExecSQL(QStringLiteral("INSERT INTO Cis (TypAg, Kod) VALUES (13, '15')"), &pvr->dbServer);
    zapis(qs("novější"));
    // The helper passes 14 as the version for the side file, while the row in the database says
    // 15. The refusal therefore has to come from the database itself, not from its description.
    zalohuj(kCas);
    // The live database now has no test rows and the archive has one, so an empty result at the
    // end proves that nothing was restored.
    ExecSQL(QStringLiteral("DELETE FROM Cis WHERE TypAg = 99"), &pvr->dbServer);
    EXPECT_EQ(chybaObnovy(archiv(), 13),
              qs("Číslo verze databáze, kterou si přejete obnovit je vyšší než číslo verze programu.<br>Číslo verze DB: "
                 "15<br>Aplikace podporuje verzi: 14<br><br>Doporučujeme provést aktualizaci programu<br>Aktualizaci "
                 "proveďte v menu"));
    EXPECT_EQ(radky(), QStringList());
}

TEST_F(Zaloha, SideFilesAreReadByPosition)
{
    struct Case {
        const char *name;
        QByteArray text;
        QString nazev;
        TDateTime datum;
        int verze;
    };
    // The words before '=' do not matter: "N=z" on the third line gives the name z. Fewer than
    // four lines give nothing at all, not even the date that the first line holds. A fifth line
    // that is missing or not a number leaves only the version at 0.
    const std::vector<Case> cases{
        {"complete", ToWin1250(qs("Date=200320243014\r\nDatum zálohy=x\r\nNázev databáze=Výroba\r\nPůvodní uložení=/d/\r\n"
                                  "Verze databáze=14\r\n")),
         qs("Výroba"), EncodeDateTime(2024, 3, 20, 14, 30, 0, 0), 14},
        {"four lines", ToWin1250(qs("Date=200320243014\r\nDatum zálohy=x\r\nNázev databáze=Výroba\r\nPůvodní uložení=/d/\r\n")),
         qs("Výroba"), EncodeDateTime(2024, 3, 20, 14, 30, 0, 0), 0},
        {"three lines", "Date=200320243014\r\nX=y\r\nN=z\r\n", QString(), 0, 0},
        {"version not a number", "Date=200320243014\r\nX=y\r\nN=z\r\nP=q\r\nV=abc\r\n", QStringLiteral("z"),
         EncodeDateTime(2024, 3, 20, 14, 30, 0, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = zalohy + QStringLiteral("side.info");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const TZalohaInfo info = ReadZalohaInfo(file);
        EXPECT_EQ(info.DatabaseName, c.nazev);
        EXPECT_EQ(info.dZalohy, c.datum);
        EXPECT_EQ(info.cVerDB, c.verze);
    }
}

TEST_F(Zaloha, TheRestoreListShowsOnlyThisApplicationsArchives)
{
    zalohuj(kCas);
    zapisArchiv(zalohy + QStringLiteral("Pvr_01_0002.mdb.zip"), {{"x", "y"}});
    zapisArchiv(zalohy + QStringLiteral("Jina_01_0001.mdb.zip"), {{"x", "y"}});
    const QList<TZalohaSoubor> list = SeznamZaloh(zalohy, aplPelvar);
    // The folder also holds the shared database's archive from the backup above. Neither that nor
    // the archive with the foreign prefix may be counted. An archive without a readable
    // description is still listed, with a placeholder for its name.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].FileName, QStringLiteral("Pvr_01_0001.mdb.zip"));
    EXPECT_EQ(list[0].DatabaseName, QStringLiteral("Pelvar"));
    EXPECT_EQ(list[0].cVerDB, 14);
    EXPECT_EQ(list[1].FileName, QStringLiteral("Pvr_01_0002.mdb.zip"));
    EXPECT_EQ(list[1].DatabaseName, qs("<Nezjištěna>"));

    const QString jine = root + QStringLiteral("jine/");
    QDir().mkpath(jine);
    zapisArchiv(jine + QStringLiteral("Jina_01_0001.mdb.zip"), {{"x", "y"}});
    EXPECT_TRUE(SeznamZaloh(jine, aplPelvar).isEmpty());
    EXPECT_TRUE(SeznamZaloh(root + QStringLiteral("neni/"), aplPelvar).isEmpty());
}

TEST_F(Zaloha, TheExitQuestionReadsItsConditionsFromTheModules)
{
    TUrUkonceniPodminky p = UkonceniPodminky(tdMSJet, true, &pvr->dbServer);
    // The date is a function that is called anew for each question, so the same p sees the backup
    // made further down. It is replaced here to look into the folder of this test.
    p.DatumPosledniZalohy = [this] { return DatumPosledniZalohy(1, aplPelvar, zalohy); };
    EXPECT_TRUE(p.DotazPriUkonceni);
    EXPECT_TRUE(p.ZalohaPriUkonceni);
    EXPECT_TRUE(p.PrepisovatPosledni);
    EXPECT_EQ(p.Dnes, Date());
    EXPECT_EQ(p.PocetUzivatelu(), 1);
    // No backup yet: recommended.
    EXPECT_TRUE(SestavUkonceniDotaz(p).Text.contains(qs("(Doporučujeme použít volbu Ukončit se zálohou).")));
    // Right after a backup: nothing to recommend.
    zalohuj(Now());
    EXPECT_EQ(SestavUkonceniDotaz(p).Text, qs("<b>Ukončit program ?</b>"));
    // A folder that is no full path: the date cannot be read there.
    p.DatumPosledniZalohy = [] { return DatumPosledniZalohy(1, aplPelvar, QStringLiteral("C:\\Pelvar\\Zaloha\\")); };
    EXPECT_TRUE(SestavUkonceniDotaz(p).Text.contains(
        qs("Nelze ověřit datum poslední zálohy. Pravděpodobně máte nesprávně nastavený adresář záloh.")));
    // A second instance on the database: no exit backup.
    const auto eva = otherInstance(QStringLiteral("eva"));
    EXPECT_EQ(p.PocetUzivatelu(), 2);
    EXPECT_FALSE(SestavUkonceniDotaz(p).ZalohaPovolena);
}
