#include "uUrZaloha.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "LocalMaintenance.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "Win1250.h"
#include "SystemErrorText.h"
#include "WholeFileWriter.h"
#include "ZipUtilsMX.h"
#include "uFormInfo.h"
#include "uTabSpolUr.h"
#include "uTabZaklad.h"
#include "uUrServiceWrapper.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

const QString UrTextNezjistena = QStringLiteral("<Nezjištěna>");
const QString UrTextSpolecnaDatabaze = QStringLiteral("Společná databáze");

namespace {

// Folders a restore extracts into, beside the database files.
const QString kObnovaPrefix = QStringLiteral(".obnova-");

TTabSpolUr &spol()
{
    TTabSpolUr *m = TabSpolUr();
    MX_ASSERT_MSG(m, QStringLiteral("The backup needs the shared data module"));
    return *m;
}

[[noreturn]] void nelzeSmazat(const QString &path)
{
    RaiseError(QStringLiteral("Soubor nelze smazat") + CRLF + path);
}

// Holds the database file against writers for as long as it lives, so that a
// copy of the file is one state of the database: a read inside a transaction
// keeps the engine's shared lock until the transaction ends. Opening also
// rolls back the journal an interrupted writer left behind.
class TCteniDb {
public:
    // With `zkontrolovat`, the engine's quick check reads every page of the
    // state held (which takes the lock); problemy() tells what it found.
    explicit TCteniDb(const QString &file, bool zkontrolovat = false)
    {
        if (!QFileInfo(file).isFile())
            RaiseError(Format(QStringLiteral("Databázový soubor \"%s\" nebyl nalezen"), {file}));
        m_db.SetConnectionString(JetConnectionString(file, QString()));
        m_db.Open();
        QStringList tables;
        m_db.GetTableNames(tables, tdMSJet, false, false);
        m_db.BeginTransBase();
        if (zkontrolovat)
            m_problemy = CheckLocalDatabase(m_db.Engine());
        else if (!tables.isEmpty())
            SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(tables.first()), &m_db);
    }
    ~TCteniDb()
    {
        try {
            if (m_db.InTransaction()) m_db.RollbackTrans();
            m_db.Close();
        } catch (...) {
        }
    }
    TCteniDb(const TCteniDb &) = delete;
    TCteniDb &operator=(const TCteniDb &) = delete;

    // What the check found: empty when every page of every table and index
    // read whole.
    const QStringList &problemy() const { return m_problemy; }

private:
    TAdoConnectionMX m_db;
    QStringList m_problemy;
};

// Zips the database file and the side file into the new archive `archiv`
// (in the backup's private folder) while the database is held against
// writers: the state packed is the state the check passed, checked once,
// before it is packed, as a restore checks it. A damaged database is refused.
void zipDatabaze(const QString &archiv, const QString &dbFile, const QString &infoFile)
{
    const TCteniDb drzeno(dbFile, true);
    const QStringList &problemy = drzeno.problemy();
    if (!problemy.isEmpty()) {
        WriteLog(lsWarning, Format(QStringLiteral("Záloha: databáze \"%s\" neprošla kontrolou: %s"),
                                   {dbFile, problemy.join(QStringLiteral("; "))}));
        RaiseError(Format(QStringLiteral("Databáze \"%s\" neprošla kontrolou integrity, proto ji program nezálohuje."),
                          {dbFile}));
    }
    ZipFilesToNewArchive(archiv, {dbFile, infoFile});
}

QString cutUser(const QString &entry)
{
    const qsizetype sep = entry.indexOf(QLatin1Char('\\'));
    return sep < 0 ? QString() : entry.left(sep);
}

void writeFile(const QString &fileName, const QByteArray &data)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
        const int error = errno;
        WriteLog(lsWarning, Format(QStringLiteral("Soubor \"%s\" nelze zapsat: %s"), {fileName, SystemErrorLogText(error)}));
        RaiseError(Format(QStringLiteral("Soubor \"%s\" nelze zapsat: %s."), {fileName, SystemErrorText(error)}));
    }
}

// The entry's file name without any folder it names.
QString holeJmeno(const QString &entry)
{
    QString name = entry;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Extracts the side file of a backup and the database it names into the
// private folder `dir`, both under their bare names; `databaze` gets the
// database's path. Every other entry stays in the archive; their names are
// logged and returned. Journal files beside the database are removed.
QStringList rozbalitZalohu(const QString &archiv, const QString &dir, QString &databaze)
{
    const QString nazevArchivu = QFileInfo(archiv).fileName();
    const QString chybaDekomprimace = QStringLiteral("Chyba dekomprimace souboru: ") + nazevArchivu;
    QStringList polozky;
    QString chyba;
    if (!ZipEntryNames(archiv, polozky, &chyba)) RaiseError(chybaDekomprimace + CRLF + chyba);
    qsizetype info = -1, db = -1;
    for (qsizetype i = 0; i < polozky.size() && info < 0; ++i)
        if (polozky[i].endsWith(QStringLiteral(".info"), Qt::CaseInsensitive) && !holeJmeno(polozky[i]).isEmpty())
            info = i;
    if (info >= 0) db = polozky.indexOf(polozky[info].left(polozky[info].size() - 5));
    const QString jmeno = db >= 0 ? holeJmeno(polozky[db]) : QString();
    if (jmeno.isEmpty() || jmeno == QLatin1String(".") || jmeno == QLatin1String("..")) RaiseError(chybaDekomprimace);

    databaze = dir + jmeno;
    if (!UnZipEntry(archiv, info, databaze + QStringLiteral(".info"), &chyba) || !UnZipEntry(archiv, db, databaze, &chyba))
        RaiseError(chybaDekomprimace + CRLF + chyba);
    if (!RemoveLocalJournalFiles(databaze)) nelzeSmazat(databaze + QStringLiteral("-journal"));

    QStringList ignorovane;
    for (qsizetype i = 0; i < polozky.size(); ++i) {
        if (i == info || i == db) continue;
        ignorovane << polozky[i];
        WriteLog(lsWarning, Format(QStringLiteral("Obnova ze zálohy \"%s\": položka \"%s\" archivu nebyla použita."),
                                   {nazevArchivu, polozky[i]}));
    }
    return ignorovane;
}

// Stale extraction folders of restores that were interrupted, older than a day.
void smazatStareObnovy(const QString &dataDir)
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(-1);
    QDir dir(dataDir);
    const QFileInfoList stare = dir.entryInfoList({kObnovaPrefix + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : stare)
        if (fi.lastModified() < limit) QDir(fi.absoluteFilePath()).removeRecursively();
}

} // namespace

// ---- names ------------------------------------------------------------------

QString ZalohaDatabaseFileName(TApl apl, int cDB)
{
    return MakeDatabaseName(apl, spol().CisloDbSpol(), cDB) + QStringLiteral(".mdb");
}

QString ZalohaDatabaseFileNameSpol()
{
    return MakeDatabaseNameSpol(spol().CisloDbSpol()) + QStringLiteral(".mdb");
}

QString ZalohaInfoFileName(const QString &dbFileName, bool zip)
{
    return dbFileName + (zip ? QStringLiteral(".zip.info") : QStringLiteral(".info"));
}

QString ZalohaArchiveName(const QString &dbFileName, bool prepsatZalohu, TDateTime cas)
{
    if (prepsatZalohu) return dbFileName + QStringLiteral(".zip");
    QString name = dbFileName;
    const qsizetype dot = name.lastIndexOf(QStringLiteral(".mdb"), -1, Qt::CaseInsensitive);
    const QString stamp = FormatDateTime(QStringLiteral("_yymmdd_hhnn"), cas) + QStringLiteral(".mdb");
    if (dot >= 0)
        name.replace(dot, 4, stamp);
    else
        name += stamp;
    return name + QStringLiteral(".zip");
}

QString ZalohaDataDir()
{
    QString dir = ToInternalPath(GetDatabaseDir(spol().dbServer.ConnectionString()));
    if (dir.startsWith(QLatin1Char('"'))) dir.remove(0, 1);
    return AddPathDelimiter(dir);
}

// ---- side file --------------------------------------------------------------

QByteArray ZalohaInfoText(TDateTime cas, const QString &nazevDatabaze, const QString &puvodniUlozeni, int cVerDB)
{
    const QString compact = DateTimeToStrCompact(cas);
    const QStringList lines{
        QStringLiteral("Date=") + compact,
        QStringLiteral("Datum zálohy=") + DateTimeToStr(StrCompactToDateTime(compact)),
        QStringLiteral("Název databáze=") + nazevDatabaze,
        QStringLiteral("Původní uložení=") + puvodniUlozeni,
        QStringLiteral("Verze databáze=") + QString::number(cVerDB),
    };
    return ToWin1250(lines.join(CRLF) + CRLF);
}

namespace {

// A side file's text, its lines taken by position.
TZalohaInfo zalohaInfoZTextu(const QByteArray &bytes)
{
    QStringList lines = FromWin1250(bytes).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const auto value = [&lines](int index) {
        const QString &line = lines[index];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : line.mid(eq + 1);
    };
    TZalohaInfo info;
    if (lines.size() > 3) {
        info.dZalohy = StrCompactToDateTime(value(0).trimmed());
        info.DatabaseName = value(2);
    }
    if (lines.size() > 4) info.cVerDB = StrToIntDef(value(4).trimmed(), 0);
    return info;
}

// A side file is a few lines: anything larger in an archive is no side file.
constexpr qint64 kNejvetsiPopis = 64 * 1024;

// The side file the archive holds (its entry "<database>.info"); false when
// the archive holds none that reads whole.
bool popisVArchivu(const QString &archiv, QByteArray &bytes)
{
    QStringList polozky;
    if (!ZipEntryNames(archiv, polozky)) return false;
    for (const QString &polozka : polozky)
        if (polozka.endsWith(QStringLiteral(".info"), Qt::CaseInsensitive) && !holeJmeno(polozka).isEmpty())
            return ZipEntryBytes(archiv, polozka, bytes, kNejvetsiPopis);
    return false;
}

} // namespace

TZalohaInfo ReadZalohaInfo(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        const int error = errno;
        throw EInOutError(Format(QStringLiteral("Soubor \"%s\" nelze číst: %s."), {fileName, SystemErrorText(error)}));
    }
    return zalohaInfoZTextu(f.read(kNejvetsiPopis));
}

TZalohaInfo ZalohaInfoArchivu(const QString &archiv, const QString &popis)
{
    QByteArray vlastni;
    const bool vArchivu = popisVArchivu(archiv, vlastni);
    QByteArray vedle;
    bool vedleCteny = false;
    if (!popis.isEmpty()) {
        QFile f(popis);
        vedleCteny = f.open(QIODevice::ReadOnly);
        if (vedleCteny) vedle = f.read(kNejvetsiPopis + 1);
    }
    if (vArchivu && (!vedleCteny || vedle != vlastni)) {
        // A side file of another backup (or none) beside the archive: the
        // archive's own copy describes it.
        WriteLog(lsWarning, Format(vedleCteny ? QStringLiteral("Popis zálohy \"%s\" nepatří k archivu \"%s\"; použit popis "
                                                               "uložený v archivu.")
                                              : QStringLiteral("Popis zálohy \"%s\" chybí; použit popis uložený v archivu "
                                                               "\"%s\"."),
                                   {popis.isEmpty() ? archiv + QStringLiteral(".info") : popis, archiv}));
        return zalohaInfoZTextu(vlastni);
    }
    if (vedleCteny) return zalohaInfoZTextu(vedle);
    if (vArchivu) return zalohaInfoZTextu(vlastni);
    throw EInOutError(Format(QStringLiteral("Popis zálohy \"%s\" nelze číst."), {archiv}));
}

// ---- backup -----------------------------------------------------------------

void ZalohaKopieDatabaze(const QString &zdroj, const QString &cil)
{
    TCteniDb drzeno(zdroj);
    CopyFileShell(zdroj, cil, true);
}

StringArray ZalohaPripojeniUzivatele(bool spolDb, int cDB)
{
    TUrServiceWrapper *w = UrServiceWrapper();
    if (!w) return {};
    StringArray users;
    w->GetConnectedUsers(spolDb, users, cDB, false);
    // This instance still holds its lock file while its connection is closed
    // for the operation: it is never in its own way.
    const QString vlastni = w->GetDbUserName();
    for (qsizetype i = users.size() - 1; i >= 0; --i)
        if (AnsiSameText(users[i].trimmed(), vlastni)) users.removeAt(i);
    if (w->Uloziste().TypDB == tdMSSQL) {
        StringArray kody;
        for (const QString &u : users) kody << cutUser(u);
        return {spol().StringArrayUzivToJmena(kody)};
    }
    return users;
}

QString ZalohaCilovyAdresar(const QString &dir, bool autZaloha)
{
    const QString text = dir.trimmed();
    const QString cil = AddPathDelimiter(ToInternalPath(text));
    // "C:\Zaloha\" or a bare "Zaloha" is no folder of this system: taken
    // as it stands it would land below whatever folder the program runs in.
    const bool celaCesta = QDir::isAbsolutePath(cil);
    if (text.isEmpty() || !celaCesta || !QFileInfo(cil).isDir()) {
        QString msg = QStringLiteral("Cílový adresář neexistuje") + QStringLiteral(": ") +
                      (text.isEmpty() ? QStringLiteral("--") : text);
        if (!text.isEmpty() && !celaCesta)
            msg += QStringLiteral("<br>") + QStringLiteral("Adresář zálohy musí být zadán celou cestou tohoto počítače, "
                                                          "například /home/uzivatel/Zaloha/.");
        if (autZaloha) msg += QStringLiteral("<br><br>") + QStringLiteral("Opravte v systémovém nastavení.");
        RaiseError(msg);
    }
    return cil;
}

namespace {

// The archive written whole beside the target, and what it must hold: every
// entry reads from the disk against its CRC (the archive's one read-back),
// and the database is among them.
void zkontrolovatArchiv(const QString &archiv, const QString &dbEntry)
{
    QString chyba;
    if (!ZipTestArchive(archiv, &chyba)) throw Exception(chyba);
    QStringList polozky;
    if (!ZipEntryNames(archiv, polozky, &chyba)) throw Exception(chyba);
    if (!polozky.contains(dbEntry))
        throw Exception(Format(QStringLiteral("archiv neobsahuje databázi \"%s\""), {dbEntry}));
}

// "a.zip, b.zip a c.zip"
QString vyctem(const QStringList &jmena)
{
    if (jmena.size() < 2) return jmena.join(QString());
    return jmena.mid(0, jmena.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" a ") + jmena.last();
}

} // namespace

QString ZalohovatDatabazi(int cDB, TApl apl, const QString &nazevDatabaze, bool autZaloha, int cVerDB,
                          bool prepsatZalohu, const QString &dirDst)
{
    // 1, 2: the target folder.
    const QString cil = ZalohaCilovyAdresar(dirDst, autZaloha);
    CheckDirWritable(cil);

    // 3: nobody else may work with the database.
    const StringArray users = ZalohaPripojeniUzivatele(false, cDB);
    if (!users.isEmpty())
        RaiseError(QStringLiteral("Databázi nelze zálohovat. Jsou připojeni následující uživatelé:") + CRLF + CRLF +
                   users.join(QStringLiteral(", ")));

    const QString dataDir = ZalohaDataDir();
    const QString dbFileName = ZalohaDatabaseFileName(apl, cDB);
    QTemporaryDir tmp(GetTempDir() + QStringLiteral("pelvar-zaloha-XXXXXX"));
    if (!tmp.isValid()) {
        const int error = errno;
        WriteLog(lsWarning, QStringLiteral("Dočasnou složku zálohy nelze vytvořit: ") + tmp.errorString());
        RaiseError(Format(QStringLiteral("Dočasnou složku zálohy v adresáři \"%s\" nelze vytvořit: %s."),
                          {GetTempDir(), SystemErrorText(error)}));
    }
    const QString tmpDir = AddPathDelimiter(tmp.path());

    // 4: the side file and the archive, made in the private folder.
    const TDateTime cas = Now();
    const QByteArray info = ZalohaInfoText(cas, nazevDatabaze, dataDir, cVerDB);
    const QString infoFile = tmpDir + ZalohaInfoFileName(dbFileName, false);
    writeFile(infoFile, info);
    TfFormInfo *okno = ShowFormInfo(QStringLiteral("Vytvářím zip soubor") + QStringLiteral(" - ") + nazevDatabaze);
    const auto zavritOkno = qScopeGuard([okno] { delete okno; });
    const QString tmpArchiv = tmpDir + dbFileName + QStringLiteral(".zip");
    zipDatabaze(tmpArchiv, dataDir + dbFileName, infoFile);

    // 8: the shared database, when this program is the only one using it.
    const bool spolecna = ZalohaPripojeniUzivatele(true, 1).isEmpty();
    const QString spolFileName = ZalohaDatabaseFileNameSpol();
    const QString spolArchiv = tmpDir + spolFileName + QStringLiteral(".zip");
    if (spolecna) {
        const QString spolInfo = tmpDir + ZalohaInfoFileName(spolFileName, false);
        writeFile(spolInfo, ZalohaInfoText(cas, UrTextSpolecnaDatabaze, dataDir, cVerDB));
        okno->Info(QStringLiteral("Vytvářím zip soubor") + QStringLiteral(" - ") + UrTextSpolecnaDatabaze);
        zipDatabaze(spolArchiv, dataDir + spolFileName, spolInfo);
    }

    // 5-8: every file of the backup is written whole beside its namesake in
    // the target folder and tested; only when all of them are whole do they
    // replace the last backup, which stays byte for byte otherwise.
    const QString archiv = cil + ZalohaArchiveName(dbFileName, prepsatZalohu, cas);
    const QString archivInfo = archiv + QStringLiteral(".info");
    const QString spolCil = cil + spolFileName + QStringLiteral(".zip");
    const qint64 potreba = QFileInfo(tmpArchiv).size() + info.size() + (spolecna ? QFileInfo(spolArchiv).size() : 0);
    const bool posledni = QFileInfo::exists(archiv);
    const auto nelzeUlozit = [&](const QString &duvod) {
        QString msg = Format(QStringLiteral("Zálohu nelze uložit do adresáře \"%s\"."), {cil}) + CRLF + duvod;
        if (posledni) msg += CRLF + QStringLiteral("Poslední záloha zůstala beze změny.");
        RaiseError(msg);
    };
    const auto malaMista = [&](qint64 volno) {
        nelzeUlozit(Format(QStringLiteral("Na disku není dost místa: záloha potřebuje %s, volných je %s."),
                           {FileSizeText(potreba), FileSizeText(volno)}));
    };
    // The system's own words go to the log only.
    const auto zalogovat = [](const EWholeFileError &e) {
        WriteLog(lsWarning, e.message() + (e.error() != 0 ? QStringLiteral(" (") + SystemErrorLogText(e.error()) + u')'
                                                          : QString()));
    };
    const qint64 volno = WholeFileWriter::availableBytes(cil);
    if (volno >= 0 && volno < potreba) malaMista(volno);

    okno->Info(QStringLiteral("Kontroluji zálohu") + QStringLiteral(" - ") + nazevDatabaze);
    std::unique_ptr<WholeFileWriter> novyArchiv, novyInfo, novySpol;
    try {
        novyArchiv = std::make_unique<WholeFileWriter>(archiv);
        novyArchiv->setReadBack(WholeFileWriter::ReadBack::ByCheck);
        novyArchiv->writeFrom(tmpArchiv);
        novyArchiv->finish([&](const QString &f) { zkontrolovatArchiv(f, dbFileName); });
        novyInfo = std::make_unique<WholeFileWriter>(archivInfo);
        novyInfo->write(info);
        novyInfo->finish();
        if (spolecna) {
            novySpol = std::make_unique<WholeFileWriter>(spolCil);
            novySpol->setReadBack(WholeFileWriter::ReadBack::ByCheck);
            novySpol->writeFrom(spolArchiv);
            novySpol->finish([&](const QString &f) { zkontrolovatArchiv(f, spolFileName); });
        }
    } catch (const EWholeFileError &e) {
        zalogovat(e);
        // What was written goes before the free space is told.
        novyArchiv.reset();
        novyInfo.reset();
        novySpol.reset();
        if (e.noSpace()) malaMista(WholeFileWriter::availableBytes(cil));
        nelzeUlozit(e.message());
    }
    // The archive, then its side file, then the shared archive. A start or a
    // restore that finds the archive beside a side file of another backup
    // (a rename that failed, a program stopped between the two) reads the
    // archive's own copy of the side file instead (ZalohaInfoArchivu).
    const struct {
        WholeFileWriter *writer;
        QString jmeno;
    } kroky[] = {
        {novyArchiv.get(), QFileInfo(archiv).fileName()},
        {novyInfo.get(), QFileInfo(archivInfo).fileName()},
        {novySpol.get(), QFileInfo(spolCil).fileName()},
    };
    QStringList nahrazene;
    for (qsizetype i = 0; i < qsizetype(std::size(kroky)); ++i) {
        if (!kroky[i].writer) continue;
        try {
            kroky[i].writer->replace();
            nahrazene << kroky[i].jmeno;
        } catch (const EWholeFileError &e) {
            zalogovat(e);
            if (nahrazene.isEmpty()) nelzeUlozit(e.message());
            // Told as it is: what was replaced, and what stays of the last backup.
            QString msg = Format(QStringLiteral("Zálohu nelze celou uložit do adresáře \"%s\"."), {cil}) + CRLF +
                          e.message() + CRLF +
                          Format(nahrazene.size() == 1 ? QStringLiteral("Nahrazen byl soubor %s, nová záloha je úplná "
                                                                        "a ověřená.")
                                                       : QStringLiteral("Nahrazeny byly soubory %s, nová záloha je "
                                                                        "úplná a ověřená."),
                                 {vyctem(nahrazene)});
            for (qsizetype j = i; j < qsizetype(std::size(kroky)); ++j) {
                WholeFileWriter *w = kroky[j].writer;
                if (!w) continue;
                QString veta;
                if (w == novyInfo.get() && w->hadEarlier()) {
                    // The last backup's side file beside the new archive would
                    // describe another backup: it goes, where it may.
                    veta = ForceDeleteFile(archivInfo)
                               ? QStringLiteral("Popis předchozí zálohy %s byl odstraněn; program čte popis nové zálohy "
                                                "z archivu.")
                               : QStringLiteral("Soubor %s zůstal z předchozí zálohy; nepatří k nové záloze a program ho "
                                                "nepoužije.");
                } else if (w == novyInfo.get()) {
                    veta = QStringLiteral("Popis zálohy %s nebyl uložen; program čte popis zálohy z archivu.");
                } else if (w->hadEarlier()) {
                    veta = QStringLiteral("Předchozí záloha společné databáze %s zůstala beze změny.");
                } else {
                    veta = QStringLiteral("Záloha společné databáze %s nebyla uložena.");
                }
                msg += CRLF + Format(veta, {kroky[j].jmeno});
            }
            RaiseError(msg);
        }
    }
    return archiv;
}

TDateTime DatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha)
{
    const QString dir = AddPathDelimiter(ToInternalPath(dirZaloha.trimmed()));
    // A side file below whatever folder the program runs in tells nothing.
    if (!dirZaloha.trimmed().isEmpty() && !QDir::isAbsolutePath(dir))
        throw EInOutError(Format(QStringLiteral("Adresář zálohy \"%s\" není zadán celou cestou."), {dirZaloha.trimmed()}));
    const QString archiv = dir + ZalohaDatabaseFileName(apl, cDB) + QStringLiteral(".zip");
    const QString file = dir + ZalohaInfoFileName(ZalohaDatabaseFileName(apl, cDB), true);
    const bool popis = QFileInfo::exists(file);
    if (!popis && !QFileInfo::exists(archiv)) return 0;
    return ZalohaInfoArchivu(archiv, popis ? file : QString()).dZalohy;
}

// ---- restore ----------------------------------------------------------------

QList<TZalohaSoubor> SeznamZaloh(const QString &dir, TApl apl)
{
    const QString folder = AddPathDelimiter(ToInternalPath(dir));
    QList<TZalohaSoubor> list;
    if (folder.isEmpty()) return list;
    QStringList names;
    FindFilesToList(folder + QStringLiteral("*.mdb.zip"), names);
    const QString prefix = UrServiceClass().GetAplDatabase(apl) + QLatin1Char('_');
    for (const QString &name : names) {
        // The shared database's archives ("PvrSpol_01.mdb.zip") are not this application's.
        if (!name.contains(prefix, Qt::CaseInsensitive)) continue;
        TZalohaSoubor row;
        row.FileName = name;
        row.DatabaseName = UrTextNezjistena;
        QString popis;
        for (const QString &ext : {QStringLiteral(".info"), QStringLiteral(".Info"), QStringLiteral(".INFO")})
            if (popis.isEmpty() && QFileInfo::exists(folder + name + ext)) popis = folder + name + ext;
        try {
            const TZalohaInfo info = ZalohaInfoArchivu(folder + name, popis);
            row.DatabaseName = info.DatabaseName;
            row.dZalohy = info.dZalohy;
            row.cVerDB = info.cVerDB;
        } catch (const Exception &) {
            // A damaged side file tells nothing; the row stays without it.
        }
        list << row;
    }
    return list;
}

QString ZalohaObnovaHotovaText(const QStringList &ignorovane)
{
    QString text = QStringLiteral("Obnova databáze proběhla v pořádku");
    if (ignorovane.isEmpty()) return text;
    // Names from the archive are shown as they are, never read as mark-up.
    auto jakoText = [](QString name) {
        for (QChar &c : name)
            if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
        return name.replace(QLatin1Char('<'), QStringLiteral("<\u200B"));
    };
    constexpr qsizetype kNejvice = 10;
    QStringList radky;
    for (qsizetype i = 0; i < ignorovane.size() && i < kNejvice; ++i) radky << jakoText(ignorovane[i]);
    if (ignorovane.size() > kNejvice) radky << Format(QStringLiteral("… a další (%d)"), {int(ignorovane.size() - kNejvice)});
    return text + QStringLiteral("<br><br>") + QStringLiteral("Tyto položky archivu nebyly obnoveny:") +
           QStringLiteral("<br>") + radky.join(QStringLiteral("<br>"));
}

QString ZalohaNovejsiVerzeText(int cVerZalohy, int cVerProgramu, const QString &aktualizaceText)
{
    return Format(QStringLiteral("Číslo verze databáze, kterou si přejete obnovit je vyšší než číslo verze programu."
                                 "<br>Číslo verze DB: %d<br>Aplikace podporuje verzi: %d<br><br>"),
                  {cVerZalohy, cVerProgramu}) +
           QStringLiteral("Doporučujeme provést aktualizaci programu") + QStringLiteral("<br>") + aktualizaceText;
}

QStringList ObnovitDatabazi(const QString &archiv, const QString &cilovySoubor, int typAgVerze, int cVerProgramu,
                            const QString &aktualizaceText, const TObnovaKrok &poKroku)
{
    const QString cil = ToInternalPath(cilovySoubor);
    const QString dataDir = QFileInfo(cil).absolutePath() + QLatin1Char('/');
    smazatStareObnovy(dataDir);
    // Beside the live file, so that the last step is a rename within one file system.
    QTemporaryDir tmp(dataDir + kObnovaPrefix + QStringLiteral("XXXXXX"));
    if (!tmp.isValid()) {
        const int error = errno;
        WriteLog(lsWarning, QStringLiteral("Dočasnou složku obnovy nelze vytvořit: ") + tmp.errorString());
        RaiseError(Format(QStringLiteral("Dočasnou složku obnovy v adresáři \"%s\" nelze vytvořit: %s."),
                          {dataDir, SystemErrorText(error)}));
    }
    const QString tmpDir = AddPathDelimiter(tmp.path());
    const QString nazevArchivu = QFileInfo(archiv).fileName();
    QString extrahovana;

    // 6: the archive's side file names the database inside it. Only those two
    // entries are taken; whatever else the archive holds (a journal that would
    // be rolled back into the database, say) is left in it and logged.
    const QStringList ignorovane = rozbalitZalohu(archiv, tmpDir, extrahovana);
    if (poKroku) poKroku(QStringLiteral("rozbaleno"));

    // The extracted database must be whole and not newer than the program. It
    // is opened as it stands and only read: nothing beside it is looked at.
    {
        TAdoConnectionMX db;
        db.SetConnectionString(OutsideDatabaseConnectionString(extrahovana));
        QStringList problemy;
        int cVer = -1;
        try {
            db.Open();
            problemy = CheckLocalDatabase(db.Engine());
            if (problemy.isEmpty() && typAgVerze > 0) cVer = TTabZaklad::GetcVerDb(typAgVerze, &db);
        } catch (const Exception &e) {
            problemy << e.message();
        }
        db.Close();
        if (!problemy.isEmpty())
            RaiseError(Format(QStringLiteral("Záloha \"%s\" neobsahuje nepoškozenou databázi, stávající data zůstala "
                                             "beze změny."),
                              {nazevArchivu}) +
                       CRLF + problemy.join(CRLF));
        if (cVer > cVerProgramu) RaiseError(ZalohaNovejsiVerzeText(cVer, cVerProgramu, aktualizaceText));
    }
    if (poKroku) poKroku(QStringLiteral("zkontrolovano"));

    // 7: the journal of an interrupted write belongs to the old file; opening
    // the old file rolls it back, so that none is left to apply to the new one.
    if (QFileInfo::exists(cil)) {
        bool journal = false;
        for (const char *suffix : {"-journal", "-wal"}) journal |= QFileInfo::exists(cil + QLatin1String(suffix));
        if (journal) {
            TAdoConnectionMX stara;
            stara.SetConnectionString(JetConnectionString(cil, QString()));
            try {
                stara.Open();
                stara.Close();
            } catch (const Exception &) {
            }
            for (const char *suffix : {"-journal", "-wal", "-shm"})
                if (QFileInfo::exists(cil + QLatin1String(suffix)) && !QFile::remove(cil + QLatin1String(suffix)))
                    nelzeSmazat(cil + QLatin1String(suffix));
        }
        if (!QFileInfo(dataDir).isWritable()) nelzeSmazat(cil);
        // Whoever could use the old file can use the new one.
        QFile::setPermissions(extrahovana, QFile::permissions(cil));
    }

    // The file is written now, whatever time its entry carries (an archive
    // may hold none, which reads as 1980): tools that look at the time see
    // the change.
    {
        QFile novy(extrahovana);
        if (novy.open(QIODevice::ReadWrite))
            novy.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }

    // 8: one rename puts the new file in place of the old one.
    if (::rename(QFile::encodeName(extrahovana).constData(), QFile::encodeName(cil).constData()) != 0) {
        const int error = errno;
        WriteLog(lsWarning, Format(QStringLiteral("Obnova: soubor \"%s\" nelze nahradit: %s"), {cil, SystemErrorLogText(error)}));
        RaiseError(QStringLiteral("Kopírování souboru se nezdařilo") + CRLF + cil + CRLF + SystemErrorText(error));
    }
    return ignorovane;
}
