#pragma once
// Backups of local databases as zip archives with a text side file, and the
// restore of a database from such an archive. The backup form, the exit
// backup and the exit question's recommendation all go through here.
//
// A backup never replaces the last one with less than a whole one: the
// archives are made in a private temporary folder while the database is
// held against writers, which is checked once, before it is packed
// (SQLite's quick check, as a restore checks it); then every file of the
// backup is written beside its namesake in the target folder, synced and
// read back once from the disk (an archive by the test of each entry
// against its CRC), and only
// when all of them are whole are they renamed over the last backup: the
// archive, then its side file, then the shared database's archive. A full
// disk, a short write or an archive that does not test whole leaves the
// last backup byte for byte and is told with the folder and the space
// needed; a rename that fails midway is told with the files that were
// replaced and those of the last backup that stayed. A side file that does
// not describe the archive beside it is never believed (ZalohaInfoArchivu).
// A restore extracts into a private folder beside the database, checks the
// extracted database, and only then replaces the live file in one rename; an
// interruption before that rename leaves the old database as it was.

#include "DateTime.h"
#include "uUrSpol.h"

#include <QList>
#include <QString>
#include <functional>

// What a side file tells of its backup.
struct TZalohaInfo {
    QString DatabaseName;
    TDateTime dZalohy = 0;
    int cVerDB = 0; // 0 when missing or not a number
};

// One archive of the restore list.
struct TZalohaSoubor {
    QString FileName;     // the archive's name without folder
    QString DatabaseName; // "<Nezjištěna>" without a readable side file
    TDateTime dZalohy = 0;
    int cVerDB = 0;
};

extern const QString UrTextNezjistena;      // "<Nezjištěna>"
extern const QString UrTextSpolecnaDatabaze; // "Společná databáze"

// "Pvr_01_0001.mdb": the product database file of number cDB in the storage in use.
QString ZalohaDatabaseFileName(TApl apl, int cDB);
// The shared database's file, "PvrSpol_01.mdb".
QString ZalohaDatabaseFileNameSpol();
// The side file of a database file: with zip ".zip.info", else ".info".
QString ZalohaInfoFileName(const QString &dbFileName, bool zip);
// The archive's name: dbFileName + ".zip" when overwriting, else the name
// with ".mdb" replaced by "_yymmdd_hhnn.mdb" of cas, + ".zip".
QString ZalohaArchiveName(const QString &dbFileName, bool prepsatZalohu, TDateTime cas);
// The data folder: the folder of the shared database file.
QString ZalohaDataDir();

// The side file's text (Windows-1250, CR LF after every line).
QByteArray ZalohaInfoText(TDateTime cas, const QString &nazevDatabaze, const QString &puvodniUlozeni, int cVerDB);
// Reads a side file; lines are taken by position. A date that is not a
// compact date raises EConvertError; a missing file raises EInOutError.
TZalohaInfo ReadZalohaInfo(const QString &fileName);
// What the side file `popis` (empty: none) tells of the archive beside it,
// when it is the archive's own: its bytes are those of the side file the
// archive holds. A side file of another backup, or none, is noticed (a
// warning in the log) and the archive's own copy read instead; a side file
// is read alone only when the archive holds none that reads.
TZalohaInfo ZalohaInfoArchivu(const QString &archiv, const QString &popis);

// The target folder of a backup ("/" separators, a trailing "/"). An empty
// path, a folder that does not exist and a path that is no full path of
// this system (relative, or with a drive letter) raise the user error
// "Cílový adresář neexistuje: <folder>", for the exit backup (autZaloha)
// followed by "<br><br>Opravte v systémovém nastavení.". Nothing is made.
QString ZalohaCilovyAdresar(const QString &dir, bool autZaloha);

// Backs up database cDB into dirDst (see the header comment) and, when at
// most this program uses it, the shared database too. Returns the archive's
// full path. autZaloha marks the exit backup. User errors are EErrorMX.
QString ZalohovatDatabazi(int cDB, TApl apl, const QString &nazevDatabaze, bool autZaloha, int cVerDB,
                          bool prepsatZalohu, const QString &dirDst);
// The date of the last overwriting backup of database cDB in dirZaloha; 0 when there is none.
TDateTime DatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha);

// The archives of the application in the folder, in directory order.
QList<TZalohaSoubor> SeznamZaloh(const QString &dir, TApl apl);

// Copies a local database file as one state of the database: writers wait
// while the copy is made.
void ZalohaKopieDatabaze(const QString &zdroj, const QString &cil);

// The users other than this instance that work with database cDB ("spol"
// the shared one), as the refusals show them.
StringArray ZalohaPripojeniUzivatele(bool spol, int cDB);

// Replaces the database file `cilovySoubor` with the database in the archive.
// typAgVerze > 0 names the code-list kind of the structure-version row: a
// database newer than cVerProgramu is refused, with aktualizaceText after the
// recommendation. Nothing changes at the target unless every check passed.
// Only the side file and the database it names are extracted, into a private
// folder, and the database is checked as it stands, read-only: a journal or
// any other entry of the archive is never used. Returns the names of the
// entries left unused (they are logged as warnings too). The restored file
// takes the time of the restore. `poKroku`, when
// given, is called with "rozbaleno" after the extraction and "zkontrolovano"
// after the checks, before the live file is touched.
using TObnovaKrok = std::function<void(const QString &krok)>;
QStringList ObnovitDatabazi(const QString &archiv, const QString &cilovySoubor, int typAgVerze, int cVerProgramu,
                            const QString &aktualizaceText, const TObnovaKrok &poKroku = {});

// The message of a finished restore; it names the archive's entries the
// restore left unused (at most ten, then how many more).
QString ZalohaObnovaHotovaText(const QStringList &ignorovane);

// The refusal of a backup newer than the program; `aktualizaceText` follows the recommendation.
QString ZalohaNovejsiVerzeText(int cVerZalohy, int cVerProgramu, const QString &aktualizaceText);
