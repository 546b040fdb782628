// Databases of every structure version the program can upgrade, through the
// start: each version's file as its program made it (the version's
// template, rows in every table, the user's own index, view and trigger,
// one also with a column of the user's own), and the same file upgraded by
// the program's own steps to each later version. After an unclean end each
// is compacted as it stands: every value as it was, no file set aside, no
// message. With the page of its version row damaged, it comes back at its
// version (from the file's header, and where a program that kept none
// there wrote it, from its tables and data) and is upgraded as an undamaged
// one is, row by row. A kill at each write of the upgrade that follows a
// repair is finished by the next start without a second repair.
//
// CI runs a fixed sample of the table; PELVAR_VERSION_TABLE=1 runs every
// version, every upgrade and every kill (scripts/version-table runs it in
// slices, PELVAR_VERSION_TABLE_SLICE=i/n).

#include "StartFixture.h"

#include "DamagedDatabase.h"
#include "KilledChild.h"
#include "LocalConnection.h"
#include "LocalMaintenance.h"
#include "ScriptDatabase.h"
#include "SqliteConnection.h"
#include "uCisRadaMaska.h"
#include "uPvrModul.h"
#include "uUpravaStrukturyPvr.h"
#include "uUrServiceWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <map>
#include <memory>

namespace {

// A file of the table: made at one structure version, upgraded to another.
struct VersionCase {
    int made;
    int at;
    bool ownColumn;
};

std::string caseName(const VersionCase &c)
{
    return QStringLiteral("made at %1, upgraded to %2%3")
        .arg(c.made)
        .arg(c.at)
        .arg(c.ownColumn ? QStringLiteral(", with a column of the user's") : QString())
        .toStdString();
}

bool fullTable() { return qEnvironmentVariableIntValue("PELVAR_VERSION_TABLE") != 0; }

// The cases the run takes: every pair, or CI's sample (the templates of
// every version and the data-only versions' neighbours, the upgrades the
// issue named: step 10's appended columns, an old file taken to the end,
// an older invoice table with a user's column as long as the current one).
std::vector<VersionCase> versionCases()
{
    std::vector<VersionCase> cases;
    const std::vector<int> verze = VerzeDBPvr();
    if (fullTable()) {
        // A slice "i/n" of the table takes every n-th case from the i-th.
        const QStringList slice = qEnvironmentVariable("PELVAR_VERSION_TABLE_SLICE", QStringLiteral("0/1")).split(u'/');
        const int part = slice.value(0).toInt(), parts = std::max(1, slice.value(1).toInt());
        int n = 0;
        for (const bool own : {false, true})
            for (size_t i = 0; i < verze.size(); ++i)
                for (size_t j = i; j < verze.size(); ++j)
                    if (n++ % parts == part) cases.push_back({verze[i], verze[j], own});
        return cases;
    }
    for (const int v : {0, 4, 8, 11, 12, 13, 14}) cases.push_back({v, v, false});
    cases.push_back({9, 10, false});
    cases.push_back({5, 14, false});
    cases.push_back({9, 9, true});
    cases.push_back({11, 13, true});
    return cases;
}

QString sqlText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

// The rows of every table, each value as stored: its class and its bytes.
using TableSnapshot = QMap<QString, QMap<qint64, QString>>;

TableSnapshot snapshot(const QString &file)
{
    TableSnapshot all;
    SqliteConnection c;
    c.open({file, true});
    QStringList tables;
    {
        SqliteCursor t = c.queryNative(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (t.next()) tables << t.value(0).toString();
    }
    for (const QString &t : tables) {
        QStringList values;
        SqliteCursor cols = c.queryNative(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY name").arg(t));
        while (cols.next())
            values << QStringLiteral("'%1=' || typeof([%1]) || ':' || CASE typeof([%1]) WHEN 'real' THEN printf('%!.17g', [%1]) "
                                     "ELSE hex([%1]) END")
                          .arg(cols.value(0).toString());
        SqliteCursor rows = c.queryNative(
            QStringLiteral("SELECT rowid, %1 FROM [%2]").arg(values.join(QStringLiteral(" || '|' || ")), t));
        while (rows.next()) all[t].insert(rows.value(0).toLongLong(), rows.value(1).toString());
    }
    return all;
}

// The user's own entries of the file.
QStringList ownEntries(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor e = c.queryNative(QStringLiteral("SELECT type || ' ' || name FROM sqlite_schema WHERE name LIKE 'Moj%' "
                                                  "ORDER BY name"));
    QStringList out;
    while (e.next()) out << e.value(0).toString();
    SqliteCursor column = c.queryNative(QStringLiteral("SELECT count(*) FROM pragma_table_info('Fak') WHERE name = 'MojeProvize'"));
    if (column.next() && column.value(0).toInt() > 0) out << QStringLiteral("column MojeProvize");
    return out;
}

// Rows of every table of a database of version `verze`, as its program
// wrote them: each column a value of its type, the data the upgrade's
// steps look at as each version left it.
void fillRows(SqliteConnection &s, int verze)
{
    QStringList tables;
    {
        SqliteCursor t = s.queryNative(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (t.next()) tables << t.value(0).toString();
    }
    // The settings row of the time when the contract number was a global setting.
    s.executeNative(QStringLiteral("INSERT INTO Cis (Kod, TypAg, Data, EditMode) VALUES ('ZaklNas', 1, "
                                   "'ver1' || char(13, 10) || 'TextFak' || char(9) || 'cSmlouvy' || char(13, 10) || 'x' || "
                                   "char(9) || 'S-123', 0)"));
    for (const QString &t : tables) {
        struct Column {
            QString name, type;
            bool key;
        };
        std::vector<Column> columns;
        SqliteCursor cols = s.queryNative(QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info('%1')").arg(t));
        while (cols.next()) columns.push_back({cols.value(0).toString(), cols.value(1).toString(), cols.value(2).toInt() > 0});
        // The code list spans pages, so that the page of its last row holds only some of them.
        const int count = t == u"Cis" ? 160 : 6;
        for (int i = 1; i <= count; ++i) {
            QStringList names, values;
            for (const Column &c : columns) {
                if (c.key) continue;
                QString v;
                const QString lower = c.name.toLower();
                // Months and years the program makes dates of.
                if (lower == u"mesic" || lower == u"mm") v = QString::number(i % 12 + 1);
                else if (lower == u"rok" || lower == u"yy" || lower == u"kumul_rok") v = QString::number(2010 + i);
                else if (c.type.contains(QLatin1String("CHAR")) || c.type.contains(QLatin1String("TEXT")))
                    v = sqlText(QStringLiteral("%1 %2 %3").arg(c.name).arg(i).arg(QString(i % 3 * 20, u'ř')));
                else if (c.type.contains(QLatin1String("BIT"))) v = i % 2 ? QStringLiteral("-1") : QStringLiteral("0");
                else if (c.type.contains(QLatin1String("INT"))) v = QString::number(i * 7 + int(names.size()));
                else if (c.type.contains(QLatin1String("BLOB"))) v = QStringLiteral("x'00ff%1'").arg(i, 2, 16, QLatin1Char('0'));
                else v = QString::number(i * 1.25 + names.size(), 'f', 2);
                names << u'[' + c.name + u']';
                values << v;
            }
            s.executeNative(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(t, names.join(u','), values.join(u',')));
        }
    }
    // Code-list rows of kinds the program gives no meaning here.
    s.executeNative(QStringLiteral("UPDATE Cis SET TypAg = 100 + Id % 50 WHERE Kod LIKE 'Kod %'"));
    // Invoices numbered by "#/rr", issued in May and billed for April; from
    // version 13 on their numbers are kept split too.
    SqliteCursor ids = s.queryNative(QStringLiteral("SELECT Id FROM Fak ORDER BY Id"));
    QList<qint64> faktury;
    while (ids.next()) faktury << ids.value(0).toLongLong();
    for (qsizetype i = 0; i < faktury.size(); ++i) {
        const QString cislo = QStringLiteral("%1/12").arg(i + 1, 4, 10, QLatin1Char('0'));
        int promenna = 0;
        QString pevna;
        TCisRadaMaska::DecodeCislo(QStringLiteral("#/rr"), cislo, promenna, pevna);
        s.executeNative(QStringLiteral("UPDATE Fak SET Cislo = %1, CisloFix = %2, CisloVar = %3, dVystav = 41039 WHERE Id = %4")
                            .arg(sqlText(cislo), verze >= 13 ? sqlText(pevna) : QStringLiteral("NULL"),
                                 verze >= 13 ? QString::number(promenna) : QStringLiteral("NULL"))
                            .arg(faktury[i]));
    }
    if (verze >= 2) s.executeNative(QStringLiteral("UPDATE Fak SET mesic = 4, rok = 2012"));
    // The distributor whose constant symbol step 9 set, changed by its user since.
    s.executeNative(QStringLiteral("UPDATE Adr SET IC = '28085400' WHERE Id = (SELECT min(Id) FROM Adr)"));
    if (verze >= 9) s.executeNative(QStringLiteral("UPDATE Adr SET KS = '9999'"));
    // A plant's contract number its user cleared.
    if (verze >= 8) s.executeNative(QStringLiteral("UPDATE Vyrobny SET cSmlouvy = '' WHERE Id = (SELECT min(Id) FROM Vyrobny)"));
    if (verze >= 7) s.executeNative(QStringLiteral("UPDATE Vyrobny SET Kumul_Rok = 2011"));
    if (verze >= 11) s.executeNative(QStringLiteral("UPDATE Vyrobny SET KonstantaElektromeru = 3"));
    // No VAT row of January 2013 before step 14 gave it.
    if (verze < 14) s.executeNative(QStringLiteral("DELETE FROM DPH WHERE yy = 2013 AND mm = 1"));
}

// The files of the table, built once per run from the shipped template in
// memory by the program's own code, each written as a file of its own.
class VersionFiles {
public:
    static QString file(const VersionCase &c)
    {
        static VersionFiles files;
        const QString name = QStringLiteral("v%1-%2%3.mdb").arg(c.made).arg(c.at).arg(c.ownColumn ? "-own" : "");
        const QString path = files.m_dir.filePath(name);
        if (!QFileInfo::exists(path)) files.build(c.made, c.at, c.ownColumn);
        return path;
    }

private:
    VersionFiles()
    {
        m_template = m_dir.filePath(QStringLiteral("sablona.mdb"));
        BuildScriptTemplate(m_template);
    }

    // The file made at `made` and each of its upgrades up to `upTo`.
    void build(int made, int upTo, bool own)
    {
        TAdoConnectionMX d;
        d.SetConnectionString(JetConnectionString(QStringLiteral(":memory:"), QString()));
        d.Open();
        LoadLocalDatabase(d.Engine(), m_template);
        SqliteConnection &s = dynamic_cast<LocalConnection &>(d.Engine()).sqlite();
        SablonaVerzeDBPvr(made, tdMSJet, &d);
        fillRows(s, made);
        s.executeNative(QStringLiteral("CREATE INDEX MojeFakDodavka ON Fak (Dodavka, Cislo)"));
        s.executeNative(QStringLiteral("CREATE VIEW MojeFaktury AS SELECT Id, Cislo, Dodavka FROM Fak"));
        s.executeNative(QStringLiteral("CREATE TRIGGER MojeAdresy AFTER UPDATE OF nazev ON Adr BEGIN SELECT 1; END"));
        if (own) {
            s.executeNative(QStringLiteral("ALTER TABLE Fak ADD COLUMN MojeProvize REAL"));
            s.executeNative(QStringLiteral("UPDATE Fak SET MojeProvize = 777.5 WHERE Id = (SELECT min(Id) FROM Fak)"));
        }
        s.executeNative(QStringLiteral("INSERT INTO Cis (Kod, TypAg, EditMode) VALUES ('%1', %2, 0)").arg(made).arg(PvrTypAgVerze));
        int at = made;
        for (const int verze : VerzeDBPvr()) {
            if (verze < made || verze > upTo) continue;
            if (verze > at) {
                KrokyStrukturyDBPvr(at, verze, tdMSJet, &d);
                KrokyDatDBPvr(at, verze, tdMSJet, &d);
                s.executeNative(QStringLiteral("UPDATE Cis SET Kod = '%1' WHERE TypAg = %2").arg(verze).arg(PvrTypAgVerze));
                at = verze;
            }
            // As a program before the header kept the version left it.
            s.executeNative(QStringLiteral("PRAGMA user_version = 0"));
            const QString path =
                m_dir.filePath(QStringLiteral("v%1-%2%3.mdb").arg(made).arg(verze).arg(own ? "-own" : ""));
            if (!QFileInfo::exists(path)) s.executeNative(QStringLiteral("VACUUM INTO ") + sqlText(path));
        }
        d.Close();
    }

    QTemporaryDir m_dir;
    QString m_template;
};

class StartStructureVersions : public StartFixture {
protected:
    QString pvr() const { return root + QStringLiteral("Data/Pvr_01_0001.mdb"); }

    // The program folder with its databases as the first start made them,
    // and the lock file of this user's instance.
    void SetUp() override
    {
        StartFixture::SetUp();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        zamek = UrServiceWrapper()->OwnLockFileName();
        UkonciAplikaci();
    }

    // The file of a case at the database's name, nothing else of it beside.
    void putInPlace(const VersionCase &c)
    {
        const TableSnapshot original = snapshot(VersionFiles::file(c));
        logged = original.value(QStringLiteral("Log")).lastKey();
        coded = original.value(QStringLiteral("Cis")).lastKey();
        const QDir data(root + QStringLiteral("Data"));
        for (const QString &f : data.entryList({QStringLiteral("Pvr_01_0001.mdb*")}, QDir::Files)) QFile::remove(data.filePath(f));
        QFile::remove(zamek);
        ASSERT_TRUE(QFile::copy(VersionFiles::file(c), pvr()));
        QFile::setPermissions(pvr(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList keptOriginals() const
    {
        return QDir(root + QStringLiteral("Data"))
            .entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files)
            .filter(QRegularExpression(QStringLiteral("\\d$")));
    }
    QString versionRow() const
    {
        SqliteConnection c;
        c.open({pvr(), true});
        SqliteCursor v = c.queryNative(QStringLiteral("SELECT group_concat(Kod) FROM Cis WHERE TypAg = %1").arg(PvrTypAgVerze));
        return v.next() ? v.value(0).toString() : QString();
    }
    // What the start says of the upgrade of a case's file, and nothing else.
    static QStringList upgradeNotice(const VersionCase &c)
    {
        if (c.at == PvrCisloVerDB) return {};
        return {QStringLiteral("Nyní proběhne úprava struktury databáze z verze %1 na verzi %2").arg(c.at).arg(PvrCisloVerDB)};
    }
    // What a start after a clean end makes of the case's file.
    TableSnapshot upgradedUndamaged(const VersionCase &c)
    {
        putInPlace(c);
        const QStringList shown = start();
        EXPECT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        EXPECT_EQ(shown, upgradeNotice(c)) << shown.join(u'\n').toStdString();
        EXPECT_EQ(versionRow(), QString::number(PvrCisloVerDB));
        return snapshot(pvr());
    }
    // The rows of `actual` against `expected`, the code-list rows of the
    // damaged page and the version row left out, and the lines the program
    // logged at its start (of their own times).
    void expectSameRows(TableSnapshot expected, TableSnapshot actual, const QList<qint64> &lostCodes)
    {
        QStringList added[2];
        for (TableSnapshot *s : {&expected, &actual}) {
            QMap<qint64, QString> &log = (*s)[QStringLiteral("Log")];
            while (!log.isEmpty() && log.lastKey() > logged) log.remove(log.lastKey());
            // Code-list rows the start wrote: their ids follow the version row's written again.
            QMap<qint64, QString> &codes = (*s)[QStringLiteral("Cis")];
            while (!codes.isEmpty() && codes.lastKey() > coded) {
                added[s == &actual] << codes.last().remove(QRegularExpression(QStringLiteral("(^|\\|)Id=[^|]*")));
                codes.remove(codes.lastKey());
            }
            for (const qint64 id : lostCodes) (*s)[QStringLiteral("Cis")].remove(id);
            QMap<qint64, QString> &cis = (*s)[QStringLiteral("Cis")];
            const QString versionKind =
                QStringLiteral("|TypAg=integer:%1|").arg(QString::fromLatin1(QByteArray::number(PvrTypAgVerze).toHex()));
            for (auto it = cis.begin(); it != cis.end();)
                it = (u'|' + it.value() + u'|').contains(versionKind) ? cis.erase(it) : std::next(it);
        }
        const QRegularExpression versionRow(
            QStringLiteral("(^|\\|)TypAg=integer:%1(\\||$)").arg(QString::fromLatin1(QByteArray::number(PvrTypAgVerze).toHex())));
        for (QStringList &a : added) {
            a.removeIf([&versionRow](const QString &row) { return versionRow.match(row).hasMatch(); });
            a.sort();
        }
        EXPECT_EQ(added[0], added[1]);
        EXPECT_EQ(expected.keys(), actual.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(RowsMissing(it.value(), actual.value(it.key())), QString()) << it.key().toStdString();
    }
    // Damages the page of the file's version row; the code-list rows it held.
    QList<qint64> damageVersionRow()
    {
        qint64 id = 0;
        {
            SqliteConnection c;
            c.open({pvr(), true});
            SqliteCursor v = c.queryNative(QStringLiteral("SELECT Id FROM Cis WHERE TypAg = %1").arg(PvrTypAgVerze));
            EXPECT_TRUE(v.next());
            id = v.value(0).toLongLong();
        }
        const QList<StoredRow> rows = StoredRows(pvr(), QStringLiteral("Cis"));
        int page = 0;
        for (const StoredRow &r : rows)
            if (r.rowid == id) page = r.leaf;
        EXPECT_GT(page, 0);
        QList<qint64> lost;
        for (const StoredRow &r : rows)
            if (r.leaf == page) lost << r.rowid;
        EXPECT_LT(lost.size(), rows.size() / 2);
        DamagePage(pvr(), page);
        return lost;
    }

    QString zamek;
    // The last line of the case's own log and code list.
    qint64 logged = 0, coded = 0;
};

TEST_F(StartStructureVersions, AfterAnUncleanEndEveryVersionsFileIsCompactedAsItStands)
{
    for (const VersionCase &c : versionCases()) {
        SCOPED_TRACE(caseName(c));
        const TableSnapshot upgraded = upgradedUndamaged(c);
        putInPlace(c);
        const QStringList own = ownEntries(pvr());
        ASSERT_EQ(own.size(), c.ownColumn ? 4 : 3) << own.join(u' ').toStdString();
        QFile(zamek).open(QIODevice::WriteOnly);
        const QString logBefore = logText();
        const QStringList shown = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        // The compact ran, and said nothing.
        EXPECT_TRUE(logText().mid(logBefore.size()).contains(QStringLiteral("Úspěšně proběhl repair databáze")));
        EXPECT_EQ(shown, upgradeNotice(c)) << shown.join(u'\n').toStdString();
        EXPECT_EQ(keptOriginals(), QStringList());
        expectSameRows(upgraded, snapshot(pvr()), {});
        EXPECT_EQ(ownEntries(pvr()), own);
    }
}

TEST_F(StartStructureVersions, AVersionRowLostWithItsPageComesBackAndTheSameUpgradeRuns)
{
    for (const VersionCase &c : versionCases()) {
        const TableSnapshot upgraded = upgradedUndamaged(c);
        // The header keeps the version where this program wrote it; a file
        // of an older program's has none there.
        for (const bool header : {false, true}) {
            SCOPED_TRACE(caseName(c) + (header ? ", its version in the header" : ", no version in the header"));
            putInPlace(c);
            if (header) {
                SqliteConnection s;
                s.open({pvr()});
                s.executeNative(QStringLiteral("PRAGMA user_version = %1").arg(c.at));
            }
            const QList<qint64> lost = damageVersionRow();
            const QString logBefore = logText();
            const QStringList shown = start();
            ASSERT_NE(TabPvr(), nullptr) << otazky();
            UkonciAplikaci();
            const QStringList oprava = shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
            ASSERT_EQ(oprava.size(), 1) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(oprava[0].contains(
                QStringLiteral("Řádek s číslem verze struktury databáze se nepodařilo přečíst; program ho zapsal znovu: verze %1.")
                    .arg(c.at)))
                << oprava[0].toStdString();
            const QString said = logText().mid(logBefore.size());
            EXPECT_EQ(said.contains(QStringLiteral("úprava struktury databáze z verze %1 na verzi %2").arg(c.at).arg(PvrCisloVerDB)),
                      c.at < PvrCisloVerDB)
                << said.toStdString();
            EXPECT_EQ(versionRow(), QString::number(PvrCisloVerDB));
            expectSameRows(upgraded, snapshot(pvr()), lost);
        }
    }
}

// What the salvage writes is a schema of the program's: a copy keeping a
// user's column after the program's, and NULLs where the program declares
// NOT NULL (a file written under a declaration without it, the constraint
// left off in the copy), is compacted as it stands at the next unclean
// end: no second original kept, nothing said.
TEST_F(StartStructureVersions, ASalvagedCopyIsCompactedAsItStandsAtTheNextUncleanEnd)
{
    for (const VersionCase &c : {VersionCase{14, 14, true}, VersionCase{9, 9, true}}) {
        SCOPED_TRACE(caseName(c));
        putInPlace(c);
        {
            SqliteConnection s;
            s.open({pvr()});
            SqliteCursor version = s.queryNative(QStringLiteral("PRAGMA schema_version"));
            ASSERT_TRUE(version.next());
            const qint64 schemaVersion = version.value(0).toLongLong();
            s.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
            s.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = replace(sql, 'DodavkaNT CURRENCY NOT NULL', "
                                           "'DodavkaNT CURRENCY') WHERE name = 'Fak'"));
            s.executeNative(QStringLiteral("PRAGMA schema_version = %1").arg(schemaVersion + 1));
            s.executeNative(QStringLiteral("PRAGMA writable_schema = OFF"));
            SqliteCursor lifted = s.queryNative(QStringLiteral("SELECT \"notnull\" FROM pragma_table_info('Fak') WHERE name = 'DodavkaNT'"));
            ASSERT_TRUE(lifted.next());
            ASSERT_EQ(lifted.value(0).toInt(), 0);
            s.executeNative(QStringLiteral("UPDATE Fak SET DodavkaNT = NULL WHERE Id % 2 = 0"));
        }
        damageVersionRow();
        const QStringList repair = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        const QStringList oprava = repair.filter(QStringLiteral("Program dokončil úspěšně opravu databáze"));
        ASSERT_EQ(oprava.size(), 1) << repair.join(u'\n').toStdString();
        EXPECT_TRUE(oprava[0].contains(QStringLiteral("Fak: MojeProvize"))) << oprava[0].toStdString();
        EXPECT_TRUE(oprava[0].contains(QStringLiteral("Fak: DodavkaNT"))) << oprava[0].toStdString();
        ASSERT_EQ(keptOriginals().size(), 1);
        const TableSnapshot repaired = snapshot(pvr());
        const QStringList own = ownEntries(pvr());
        EXPECT_EQ(own.size(), 4) << own.join(u' ').toStdString();
        logged = repaired.value(QStringLiteral("Log")).lastKey();
        coded = repaired.value(QStringLiteral("Cis")).lastKey();

        QFile(zamek).open(QIODevice::WriteOnly);
        const QString logBefore = logText();
        const QStringList shown = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        EXPECT_TRUE(logText().mid(logBefore.size()).contains(QStringLiteral("Úspěšně proběhl repair databáze")));
        EXPECT_EQ(shown, QStringList()) << shown.join(u'\n').toStdString();
        EXPECT_EQ(keptOriginals().size(), 1);
        expectSameRows(repaired, snapshot(pvr()), {});
        EXPECT_EQ(ownEntries(pvr()), own);
    }
}

// A kill at each write to the database after the repair put its copy in
// place (the start run in a process of its own, killed with SIGKILL): the
// next start finishes the upgrade, compacting what the kill left as it
// stands, and repairs nothing a second time.
TEST_F(StartStructureVersions, AKillDuringTheUpgradeAfterARepairIsFinishedWithoutASecondRepair)
{
    // CI kills the upgrades of two files: 11's, whose data steps the
    // version's evidence decides, and an older one with the user's column.
    std::vector<VersionCase> cases = versionCases();
    if (!fullTable()) cases = {{11, 11, false}, {9, 9, true}};
    for (const VersionCase &c : cases) {
        const TableSnapshot upgraded = upgradedUndamaged(c);
        for (int write = 1;; ++write) {
            SCOPED_TRACE(caseName(c) + ", killed at write " + std::to_string(write));
            putInPlace(c);
            const QList<qint64> lost = damageVersionRow();
            int journals = 0;
            bool repaired = false;
            const bool killed = KillProgramAt(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StartStructureVersionsChild.StartsOnce")},
                {QStringLiteral("PELVAR_VERSION_CHILD=") + root, QStringLiteral("QT_QPA_PLATFORM=offscreen")},
                root + QStringLiteral("Data"), [&](const QString &name) {
                    // The repair's copy in place, each write after it.
                    repaired = repaired || name == QStringLiteral("Pvr_01_0001.mdb");
                    return repaired && name == QStringLiteral("Pvr_01_0001.mdb-journal") && ++journals == write;
                });
            if (!killed) break;
            ASSERT_EQ(keptOriginals().size(), 1);
            const QStringList shown = start();
            ASSERT_NE(TabPvr(), nullptr) << otazky();
            UkonciAplikaci();
            EXPECT_TRUE(shown.filter(QStringLiteral("Program dokončil úspěšně opravu databáze")).isEmpty())
                << shown.join(u'\n').toStdString();
            EXPECT_EQ(keptOriginals().size(), 1);
            EXPECT_EQ(versionRow(), QString::number(PvrCisloVerDB));
            expectSameRows(upgraded, snapshot(pvr()), lost);
        }
    }
}

// The start of the kill test's child process: on the program folder the
// test gives, its questions answered with their first buttons. Skipped in
// any other run.
class StartStructureVersionsChild : public StartFixture {
protected:
    void SetUp() override
    {
        const QString home = qEnvironmentVariable("PELVAR_VERSION_CHILD");
        if (home.isEmpty()) GTEST_SKIP() << "the kill test's child process";
        root = home;
        ProgramFolder::create(root, TestResourcesDir());
        WireServices();
        shell->terminateApplication = [this] { ++ukonceni; };
        SetProgramArguments({});
    }
};

TEST_F(StartStructureVersionsChild, StartsOnce)
{
    start();
    UkonciAplikaci();
}

} // namespace
