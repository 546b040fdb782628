#include "uSablonaDb.h"

#include "AdoDbMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "AdoUtilsMX.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "SysUtilsMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uCisZaznam.h"
#include "uUrDialogServices.h"
#include "uUrServiceWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>

namespace {

// A name beside the target that no other process picks.
QString sideFileName(const QString &target, const char *kind)
{
    return target + QLatin1Char('.') + QLatin1String(kind) + QString::number(QCoreApplication::applicationPid());
}

QString readScript(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Skript šablony databáze \"%s\" nelze přečíst: %s"),
                                         {fileName, f.errorString()}));
    return QString::fromUtf8(f.readAll());
}

// The copy of a template is checked before it becomes a database: read as it
// stands, so that no journal beside it is rolled back.
void zkontrolovatKopiiSablony(const QString &kopie, const QString &sablona)
{
    QStringList problemy;
    TAdoConnectionMX db;
    db.SetConnectionString(OutsideDatabaseConnectionString(kopie));
    try {
        db.Open();
        problemy = CheckLocalDatabase(db.Engine());
    } catch (const Exception &e) {
        problemy << e.message();
    }
    db.Close();
    if (!problemy.isEmpty())
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Šablona databáze \"%s\" je poškozená:%s%s"),
                                         {sablona, QStringLiteral("\r\n"), problemy.join(QStringLiteral("\r\n"))}));
}

} // namespace

QStringList SplitSablonaScript(const QString &script)
{
    QStringList statements;
    QString current;
    auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty()) statements << s;
        current.clear();
    };
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'[') {
            // A literal ('' inside is a quote) or a bracketed name runs to its end.
            const QChar close = c == u'\'' ? QChar(u'\'') : QChar(u']');
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == close) {
                    if (close == u'\'' && j + 1 < n && script[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            while (i < n && script[i] != u'\n') ++i;
            current += u'\n';
        } else if (c == u';') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return statements;
}

void VytvoritDatabaziZeSkriptu(const QString &script, const QString &fileName)
{
    const QString target = ToInternalPath(fileName);
    if (QFileInfo::exists(target))
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Databáze \"%s\" již existuje."), {target}));
    const QString work = sideFileName(target, "new");
    QFile::remove(work);
    auto dropWork = qScopeGuard([&] { QFile::remove(work); });
    {
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(work, QString()));
        db.Open();
        // One transaction: the file is written once, not once per statement.
        db.BeginTrans(QStringLiteral("Sablona"));
        for (const QString &statement : SplitSablonaScript(script)) {
            try {
                ExecSQL(statement, &db);
            } catch (const Exception &e) {
                RaiseErrorClass<EUrError>(Format(QStringLiteral("Šablonu databáze \"%s\" nelze vytvořit. Příkaz:%s%s%s%s"),
                                                 {target, QStringLiteral("\r\n"), statement, QStringLiteral("\r\n"),
                                                  e.message()}));
            }
        }
        db.CommitTrans();
        db.Close();
    }
    if (!QFile::rename(work, target))
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Databázi \"%s\" nelze vytvořit."), {target}));
    dropWork.dismiss();
}

QString SablonaDbFile(const QString &nazevDb)
{
    const QString dir = GetAppDir() + QStringLiteral("Sablony/");
    const QString file = dir + nazevDb + QStringLiteral(".mdb");
    if (QFileInfo::exists(file)) return file;

    // The tables every database has, then the database's own.
    QString text;
    for (const QString &name : {QStringLiteral("Ramec"), nazevDb}) {
        QString script = dir + name + QStringLiteral(".sql");
        if (!QFileInfo::exists(script) && ProgramFolder::exists() && !ProgramFolder::instance().resourceDir().isEmpty())
            script = ProgramFolder::instance().resourceDir() + QStringLiteral("Sablony/") + name + QStringLiteral(".sql");
        if (!QFileInfo::exists(script))
            RaiseErrorClass<EUrError>(Format(QStringLiteral("Šablona databáze \"%s\" nebyla nalezena."), {file}));
        text += readScript(script) + QStringLiteral(";\n");
    }
    if (ProgramFolder::exists()) ProgramFolder::instance().ensure(ProgramFolder::Sub::Sablony);
    try {
        VytvoritDatabaziZeSkriptu(text, file);
    } catch (const EUrError &) {
        // Built meanwhile by another instance starting at the same time.
        if (!QFileInfo::exists(file)) throw;
    }
    WriteLog(lsInfo, QStringLiteral("Vytvořena šablona databáze ") + file);
    return file;
}

bool ZalozitDatabaziZeSablony(const QString &connectionString, TTypDB typDB, TApl apl)
{
    if (typDB != tdMSJet) return false;
    const QString file = ToInternalPath(GetConnStrValue(connectionString, QStringLiteral("Data source")));
    if (file.isEmpty()) return false;
    // A database an interrupted compact or repair left under another name is
    // brought back, not replaced; where the start cannot tell which file holds
    // the latest data, the user is asked.
    const LocalMaintenanceRecovery obnova =
        FinishInterruptedJetMaintenance(file, TLogMX::exists() ? &TLogMX::instance() : nullptr, MoznostiOpravyDb(apl));
    // Files that may hold the database's data, none of which holds a row:
    // asked once, as for an empty database, before a new one begins.
    if (!obnova.withoutRows.isEmpty() && !QFileInfo::exists(file)) {
        const QString soubory = obnova.withoutRows.join(QStringLiteral(", "));
        if (!UrAskYesNo(Format(QStringLiteral("Databáze %s chybí. Vedle ní leží soubory, které mohou patřit k ní, ale "
                                              "žádný z nich neobsahuje čitelné řádky: %s. Program je může beze změny "
                                              "odložit stranou a začít s novou databází, do které pak obnovíte data ze "
                                              "zálohy v menu Systém → Záloha dat → Obnova zálohy dat.\r\n\r\n"
                                              "Odložit tyto soubory a začít s novou databází?"),
                               {file, soubory}),
                        MB_ICONWARNING))
            RaiseErrorClass<EUrError>(Format(QStringLiteral("Databáze %s chybí a soubory vedle ní, které mohou patřit k "
                                                            "ní (%s), neobsahují čitelné řádky. Zůstaly beze změny; "
                                                            "obnovte databázi ze zálohy, nebo spusťte program znovu a "
                                                            "začněte s novou databází."),
                                             {file, soubory}));
        for (const LocalTraceSetAside &t : SetAsideLocalTracesWithoutRows(file, obnova.withoutRows))
            WriteLog(lsWarning, Format(QStringLiteral("Soubor %s bez čitelných řádků byl odložen jako %s; program "
                                                      "vytvoří novou databázi."),
                                       {t.trace, t.keptAs}));
    }
    // A database file of no bytes holds nothing (a copy that never got its
    // data, a full disk); with no journal beside it nothing can come back into
    // it either. Asked once, it goes aside as it is under a dated name, and a
    // new database takes its place, into which a backup can be restored.
    const QFileInfo stavajici(file);
    if (stavajici.isFile() && !stavajici.isSymLink() && stavajici.size() == 0 &&
        !QFileInfo::exists(file + QStringLiteral("-journal")) && !QFileInfo::exists(file + QStringLiteral("-wal"))) {
        const QString odlozit = LocalDatedName(file, QStringLiteral("prazdna"));
        if (!UrAskYesNo(Format(QStringLiteral("Soubor databáze %s je prázdný: nejsou v něm žádná data. Program ho může "
                                              "beze změny odložit jako %s a začít s novou databází, do které pak "
                                              "obnovíte data ze zálohy v menu Systém → Záloha dat → Obnova zálohy "
                                              "dat.\r\n\r\nOdložit prázdný soubor a začít s novou databází?"),
                               {file, odlozit}),
                        MB_ICONWARNING))
            return false;
        if (!RenameLocalDatabaseFile(file, odlozit))
            RaiseErrorClass<EUrError>(
                Format(QStringLiteral("Prázdný soubor databáze \"%s\" nelze odložit jako \"%s\"."), {file, odlozit}));
        WriteLog(lsWarning, Format(QStringLiteral("Prázdný soubor databáze %s byl odložen jako %s; program vytvoří "
                                                  "novou databázi."),
                                   {file, odlozit}));
    }
    if (QFileInfo::exists(file) || LocalMaintenanceInterrupted(file)) return false;
    // A link at the name that leads to no file yet stays a link: the new
    // database is made where it leads. Links in a loop lead nowhere: the
    // opening that follows names them.
    QString misto;
    try {
        misto = LocalDatabaseBehindLinks(file);
    } catch (const Exception &) {
        return false;
    }
    // A link that leads nowhere, beside files at the database's own names
    // that may hold its data (its kept original, a file set aside, a run's
    // copy): no new, empty database is made where it leads.
    if (misto != file) {
        QStringList sData;
        const QFileInfo jmeno(file);
        for (const QFileInfo &f : jmeno.dir().entryInfoList({jmeno.fileName() + QStringLiteral(".*")},
                                                           QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            const QString druh = f.fileName().mid(jmeno.fileName().size() + 1);
            const bool data = druh == u"kopie-hotova" || druh == u"tmp" ||
                              ((druh.startsWith(QLatin1String("poskozena-")) || druh.startsWith(QLatin1String("prerusena-"))) &&
                               !druh.contains(u'.') && !druh.endsWith(QLatin1String("-journal")));
            if (data && LocalRowsReadable(f.filePath()) > 0) sData << f.filePath();
        }
        if (!sData.isEmpty())
            RaiseErrorClass<EUrError>(Format(QStringLiteral("Na místě databáze %s je symbolický odkaz na soubor %s, který "
                                                            "neexistuje. Vedle odkazu ale leží soubory, které mohou "
                                                            "obsahovat data databáze: %s. Program proto novou databázi "
                                                            "nevytvoří a nic nezměnil; nastavte odkaz na soubor databáze, "
                                                            "nebo ho nahraďte souborem, který chcete použít."),
                                             {file, misto, sData.join(QStringLiteral(", "))}));
    }
    const QString sablona = SablonaDbFile(UrServiceClass().GetAplDatabase(apl));

    const QFileInfo target(misto);
    if (!target.dir().exists() && !target.dir().mkpath(QStringLiteral(".")))
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Adresář nelze vytvořit: \"%s\""), {target.absolutePath()}));
    const QString work = sideFileName(misto, "copy");
    QFile::remove(work);
    auto dropWork = qScopeGuard([&] { QFile::remove(work); });
    if (!QFile::copy(sablona, work))
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Databázi \"%s\" nelze vytvořit ze šablony \"%s\"."), {file, sablona}));
    // A read-only template must not make a read-only database.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    zkontrolovatKopiiSablony(work, sablona);
    // A journal left where no database is would be rolled back into the new file.
    if (!QFileInfo::exists(misto) && !RemoveLocalJournalFiles(misto))
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Databázi \"%s\" nelze vytvořit: soubor \"%s\" nelze smazat."),
                                         {misto, misto + QStringLiteral("-journal")}));
    // Never over a database another instance created meanwhile.
    if (!QFile::rename(work, misto)) return false;
    WriteLog(lsInfo, QStringLiteral("Vytvořena nová databáze ") + file);
    return true;
}

int ObnovitVerziStruktury(TApl apl, const QString &kopie, const LocalCompactResult &oprava)
{
    const TUrVerzeStruktury verze = UrServiceClass().GetAplVerzeStruktury(apl);
    if (verze.TypAg == 0 || !verze.VerzeDleStruktury) return -1;
    const QString cis = TCisZaznamClass::Instance().GetTableName();
    // A code list of which no row was lost had no version row to lose: a
    // database never upgraded yet stays new.
    const auto ztraty = std::find_if(oprava.tables.begin(), oprava.tables.end(),
                                     [&cis](const LocalTableSalvage &t) { return SameText(t.table, cis); });
    if (!oprava.tablesMayBeMissing && ztraty != oprava.tables.end() && ztraty->lostExact && !ztraty->lostUnknown &&
        ztraty->rowsLost == 0)
        return -1;
    TAdoConnectionMX db;
    db.SetConnectionString(JetConnectionString(kopie, QString()));
    db.Open();
    auto zavrit = qScopeGuard([&db] { db.Close(); });
    if (VarToIntDef(SelectFirstValue(Format(QStringLiteral("SELECT Kod FROM %s WHERE TypAg = %d"), {cis, verze.TypAg}), &db),
                    -1) >= 0)
        return -1;
    // The header keeps it beside the row; a header the salvage found damaged was not copied.
    int cislo = LocalStructureVersion(db.Engine());
    if (cislo <= 0) cislo = verze.VerzeDleStruktury(tdMSJet, &db);
    ExecSQL(Format(QStringLiteral("INSERT INTO %s (TypAg, Kod, EditMode) VALUES (%d, %s, 0)"),
                   {cis, verze.TypAg, QuotedStr(QString::number(cislo))}),
            &db);
    return cislo;
}

QList<LocalProgramSchema> SchemataVerziDb(TApl apl)
{
    const QString sablona = SablonaDbFile(UrServiceClass().GetAplDatabase(apl));
    const QFileInfo info(sablona);
    const QString klic = QStringLiteral("%1|%2|%3|%4")
                             .arg(int(apl))
                             .arg(info.absoluteFilePath())
                             .arg(info.size())
                             .arg(info.lastModified().toMSecsSinceEpoch());
    static QHash<QString, QList<LocalProgramSchema>> hotove;
    if (const auto found = hotove.constFind(klic); found != hotove.cend()) return *found;
    const TUrVerzeStruktury verze = UrServiceClass().GetAplVerzeStruktury(apl);
    QList<LocalProgramSchema> schemata;
    const auto pridat = [&schemata](int cislo, TAdoConnectionMX &db) {
        LocalProgramSchema s{cislo, LocalSchemaEntries(db.Engine())};
        for (const LocalProgramSchema &t : schemata)
            if (t.entries.size() == s.entries.size() &&
                std::equal(t.entries.begin(), t.entries.end(), s.entries.begin(), [](const auto &a, const auto &b) {
                    return a.type == b.type && a.name == b.name && a.table == b.table && a.sql == b.sql;
                }))
                return;
        schemata << s;
    };
    if (verze.Verze.empty() || !verze.SablonaVerze || !verze.KrokyStruktury) {
        TAdoConnectionMX db;
        db.SetConnectionString(OutsideDatabaseConnectionString(sablona));
        db.Open();
        pridat(-1, db);
        db.Close();
    } else {
        // Each version's template, then each step after it: in memory, the template untouched.
        for (size_t i = 0; i < verze.Verze.size(); ++i) {
            TAdoConnectionMX db;
            db.SetConnectionString(JetConnectionString(QStringLiteral(":memory:"), QString()));
            db.Open();
            LoadLocalDatabase(db.Engine(), sablona);
            if (i + 1 < verze.Verze.size()) verze.SablonaVerze(verze.Verze[i], tdMSJet, &db);
            pridat(verze.Verze[i], db);
            for (size_t j = i + 1; j < verze.Verze.size(); ++j) {
                verze.KrokyStruktury(verze.Verze[j - 1], verze.Verze[j], tdMSJet, &db);
                pridat(verze.Verze[j], db);
            }
            db.Close();
        }
    }
    hotove.insert(klic, schemata);
    return schemata;
}

TJetRepairOptions MoznostiOpravyDb(TApl apl)
{
    TJetRepairOptions options;
    options.programSchemas = [apl] {
        try {
            return SchemataVerziDb(apl);
        } catch (const Exception &e) {
            // Without them only the template's schema is the program's.
            WriteLog(lsWarning, QStringLiteral("Schémata starších verzí databáze nelze při kontrole použít: ") + e.message());
            return QList<LocalProgramSchema>();
        }
    };
    options.referenceDatabase = [apl] {
        try {
            return SablonaDbFile(UrServiceClass().GetAplDatabase(apl));
        } catch (const Exception &e) {
            // Without it the salvage rebuilds the tables as the file itself still defines them.
            WriteLog(lsWarning, QStringLiteral("Šablonu databáze nelze při opravě použít: ") + e.message());
            return QString();
        }
    };
    options.progress = [](int percent) { UrUvodProgress(QStringLiteral("Opravuji databázi: %1 %").arg(percent)); };
    options.restoreStructureVersion = [apl](const QString &kopie, const LocalCompactResult &oprava) {
        return ObnovitVerziStruktury(apl, kopie, oprava);
    };
    options.askUser = [apl](const QString &text, const QStringList &tlacitka) {
        const TUrServiceWrapper *w = UrServiceWrapper();
        return UrUserDialog(w && !w->NazevApl().isEmpty() ? w->NazevApl() : AplNazev(apl), MB_ICONWARNING, text, tlacitka);
    };
    return options;
}
