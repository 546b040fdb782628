// Maintenance routines on real local database files.

#include "AdoUtilsMXUdrzba.h"
#include "CoreServices.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalDbFixture.h"

#include "Exception.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "LogMX.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// Keeps what is written instead of writing a file.
class CapturedLog : public TLogMX {
public:
    // Flattens a call into one line: the severity number, "!" if the entry also asks for a dialog,
    // a space, the text. A warning with a dialog gives "1! text", one for the log alone "4 text".
    // The tests read this by position: the character at index 1 tells whether there was a dialog,
    // and mid(3) cuts off the prefix. That holds as long as severities have one digit.
    void Write(TLogSeverity severity, const QString &text, bool showDialog, bool) override
    {
        // The text is filled in last, so a "%1" inside a message is not taken for a place marker.
        lines << QStringLiteral("%1%2 %3").arg(int(severity)).arg(showDialog ? "!" : "").arg(text);
    }
    QStringList lines;
};

// Gives each test a closed database file holding rows 1 to 2000 of Fak, with 3000 ids already used
// and the space of the deleted rows still in the file. The tests build on these numbers: 2000 rows
// to be found again, 3001 as the next id, and something for a compact to free.
class Maintenance : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        fillFak(3000, 150);
        // Deleting the top third leaves the id counter at 3000 while the highest id present is
        // 2000. A copy that derived the counter from its rows would hand out 2001 next.
        exec(QStringLiteral("DELETE FROM Fak WHERE Id > 2000"));
        // The maintenance routines replace the file under its name, so the fixture's own
        // connection must not hold it. Tests that need db open it themselves, or get it opened by
        // OpenDatabaseRepair.
        db.Close();
    }
    // The name under which an older run kept the original while it wrote the copy in its place.
    QString tmp() const { return file() + QStringLiteral(".tmp"); }
    // Counts through a connection of its own that ends with the call, so db stays closed and
    // nothing holds the file afterwards.
    int rowsIn(const QString &fileName)
    {
        TAdoConnectionMX c;
        c.SetConnectionString(connStr(fileName));
        c.Open();
        return value(QStringLiteral("select count(*) from Fak"), &c).toInt();
    }
    CapturedLog log;
};

TEST_F(Maintenance, CompactKeepsDataAndIdsAndLeavesNoTmp)
{
    // Taken while the file still carries the pages of the 1000 deleted rows, so the compacted file
    // must be smaller than this.
    const qint64 before = QFileInfo(file()).size();
    // Shared with the group: the copy must stay so. A group the process may give it is kept too.
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(file(), shared));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    gid_t group = st.st_gid;
    // Tries to give the file a group other than the one it got when it was created, to see whether
    // the compact carries the group over. Group 1 succeeds only with enough rights, and the
    // process's own group helps only if the file has a different one. If neither works, the test
    // goes on with the group the file already has. The uid of -1 leaves the owner alone.
    for (gid_t other : {gid_t(1), gid_t(::getegid())})
        if (other != group && ::chown(QFile::encodeName(file()).constData(), uid_t(-1), other) == 0) {
            group = other;
            break;
        }
    const TJetRepairResult result = CompactJetDatabase(file());
    // Asked again by name, because after the compact the name may belong to a newly written file
    // whose mode and group had to be set to those of the original.
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, group);
    // A sound file is copied, not salvaged, and so no damaged original is kept; the folder below
    // holds the database and nothing else.
    EXPECT_FALSE(result.Compact.salvaged);
    EXPECT_TRUE(result.DamagedCopy.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pvr_01_0001.mdb")});
    EXPECT_LT(QFileInfo(file()).size(), before);
    EXPECT_EQ(rowsIn(file()), 2000);
    db.Open();
    exec(QStringLiteral("INSERT INTO Fak (Text) VALUES ('new')"));
    // The counter has to travel with the copy: 3001 follows the 3000 ids once given out, although
    // the highest id still present is 2000.
    EXPECT_EQ(value(QStringLiteral("select Id from Fak where Text = 'new'")).toInt(), 3001); // ids are not reused
}

// What an interrupted compact or repair left beside the database, of this
// program or of an older one: the start puts the original (or the complete
// copy whose original is already kept) in place, deletes only copies whose
// original is in place, keeps everything else under a name of its own, and
// repairs what is still damaged. No message asks for a file to be deleted.
TEST_F(Maintenance, AStartFinishesOrUndoesAnInterruptedRepair)
{
    // The byte strings made here are the building blocks of the cases: the sound file, its
    // compacted copy, the damaged file and the copy salvaged from it. The cases write them, whole
    // or cut short, under the names an interrupted run leaves.
    const QByteArray sound = FileBytes(file());
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    // Writes a compacted copy of the source to the scratch file and returns its bytes. The scratch
    // file of the call before is removed first, so the copy starts from nothing. From a damaged
    // source this gives the salvaged database.
    const auto copyOf = [&scratch](const QString &source) {
        QFile::remove(scratch);
        CompactLocalDatabase(source, scratch);
        return FileBytes(scratch);
    };
    const QByteArray compacted = copyOf(file());
    // Read before the page is damaged. This is what a start must give back when the sound original
    // or its sound copy ends in place; `readable`, read after the damage, is what it must give
    // back otherwise.
    const QMap<qint64, QString> all = RowsReadableOneByOne(file(), QStringLiteral("Fak"), 2000);
    // The list counts from zero, so value(20) is the 21st leaf page of Fak, well inside the table.
    DamagePage(file(), DatabasePages(file(), QStringLiteral("Fak"), QStringLiteral("leaf")).value(20));
    const QByteArray damaged = FileBytes(file());
    const QMap<qint64, QString> readable = RowsReadableOneByOne(file(), QStringLiteral("Fak"), 2000);
    // The damage must really cost rows. Otherwise the cases could not tell a salvaged database
    // from a sound one.
    ASSERT_LT(readable.size(), 2000);
    const QByteArray salvaged = copyOf(file());
    QFile::remove(scratch);

    // What a repair of the damaged file writes beside its kept original, as if it had kept it as `kept`.
    const QString kept = file() + QStringLiteral(".poskozena-2026-12-01-0800");
    QByteArray account;
    QString accountShown;
    {
        // The repair runs on a copy in another folder, so the database of the fixture stays as it
        // is. Its account and its message name the kept file in that folder; the replacements
        // below turn that path into `kept`, as if the repair had run here.
        QTemporaryDir elsewhere;
        const QString other = elsewhere.filePath(QStringLiteral("Pvr_01_0001.mdb"));
        ASSERT_TRUE(WriteFileBytes(other, damaged));
        const TJetRepairResult r = RepairJetDatabase(other);
        ASSERT_TRUE(r.AccountWritten);
        account = FileBytes(LocalUnshownRepairAccountName(r.DamagedCopy)).replace(r.DamagedCopy.toUtf8(), kept.toUtf8());
        accountShown = JetRepairText(r).replace(r.DamagedCopy, kept);
        // The account must state the true loss: with 1980 of the 2000 rows readable, say, it would
        // contain "Fak: 20".
        ASSERT_TRUE(accountShown.contains(QStringLiteral("\r\nFak: %1").arg(2000 - readable.size())))
            << accountShown.toStdString();
    }

    // The names are spelled out here, not asked of the library, so a change of what the library
    // calls these files shows up in the cases below.
    const QString incomplete = file() + QStringLiteral(".kopie-neuplna");
    const QString complete = file() + QStringLiteral(".kopie-hotova");
    const QString unshown = kept + QStringLiteral(".zprava-neukazana");
    const QByteArray garbage(9000, 'x');
    // One state of the folder before a start, and what must be found in it afterwards.
    struct Case {
        const char *what;
        // The keys are full paths. The folder is emptied first, so a case without file() starts
        // with no database at its name.
        QMap<QString, QByteArray> left;       // the files the run left
        // In sorted order, because it is compared with the keys of a map: ".kopie-hotova" comes
        // before ".poskozena", and that before ".prerusena".
        QStringList after;                    // the folder after the start (dated names as "<date>")
        // A key is either a full path or, where the name carries the time of the start, a bare
        // file name with "<date>", which is looked up in the folder afterwards.
        QMap<QString, QByteArray> untouched;  // files that hold these bytes after the start
        // Chooses the yardstick for the rows: those readable in the damaged file if true, the full
        // 2000 if false.
        bool damagedInPlace;                  // the database opened is the salvaged one
        // Only beginnings, as some messages go on with a name that contains the time of the start.
        // The order and the number of messages must match exactly.
        QStringList shown;                    // the start of each message shown
    };
    const QString jmeno = QStringLiteral("Pvr_01_0001.mdb");
    const QString keptName = jmeno + QStringLiteral(".poskozena-<date>");
    const QString accountName = keptName + QStringLiteral(".zprava");
    const QString repairShown = QStringLiteral("Program dokončil úspěšně opravu databáze");
    const QString damageShown = QStringLiteral("Databáze %1 je pravděpodobně porušena.").arg(file());
    // Builds the beginning of the message about a leftover that is no database. It stops after the
    // "-" of the new name, where the date and time follow.
    const auto notDatabase = [this](const QString &trace, const QString &why) {
        return QStringLiteral("Vedle databáze %1 ležel soubor %2, který zanechala přerušená údržba databáze. Databází "
                              "ale není (%3), proto se nepoužije; zůstal beze změny uložen jako %2-")
            .arg(file(), trace, why);
    };
    // The cases follow one rule: a file that may hold data is put in place or set aside under a
    // dated name, and a copy is dropped only while its original is there. So a complete copy
    // beside a sound original disappears, while the same copy beside a kept damaged original
    // becomes the database. An account is shown and renamed from ".zprava-neukazana" to ".zprava",
    // which marks it as seen.
    const Case cases[] = {
        {"a copy being written beside a sound original",
         {{file(), sound}, {incomplete, compacted.left(compacted.size() / 2)}},
         {jmeno}, {{file(), sound}}, false, {}},
        {"a complete copy beside the original still in place",
         {{file(), sound}, {complete, compacted}}, {jmeno}, {{file(), sound}}, false, {}},
        {"a copy being written beside a damaged original",
         {{file(), damaged}, {incomplete, salvaged.left(salvaged.size() / 3)}},
         {jmeno, keptName, accountName}, {{keptName, damaged}}, true,
         {damageShown, repairShown}},
        {"the damaged original kept by an older version, its complete copy not yet in place",
         {{kept, damaged}, {complete, salvaged}}, {jmeno, keptName}, {{kept, damaged}, {file(), salvaged}},
         true, {QStringLiteral("Oprava databáze %1 byla přerušena; program ji nyní dokončil. Poškozený původní soubor "
                               "databáze zůstal uložen jako %2.").arg(file(), kept)}},
        {"the damaged original kept with its account, its complete copy not yet in place",
         {{kept, damaged}, {unshown, account}, {complete, salvaged}}, {jmeno, keptName, accountName},
         {{kept, damaged}, {file(), salvaged}, {keptName + QStringLiteral(".zprava"), account}}, true, {accountShown}},
        {"the copy in place, its account not yet shown",
         {{kept, damaged}, {unshown, account}, {file(), salvaged}}, {jmeno, keptName, accountName},
         {{kept, damaged}, {file(), salvaged}}, true, {accountShown}},
        {"the copy in place, its account not yet shown, its kept original renamed since",
         {{unshown, account}, {file(), salvaged}}, {jmeno, accountName}, {{file(), salvaged}}, true,
         {accountShown + QStringLiteral("\r\n\r\nPoškozený původní soubor databáze už pod jménem %1 není: byl "
                                        "přejmenován, přesunut nebo smazán.")
                             .arg(kept)}},
        {"an account whose original was never kept: the repair runs again",
         {{file(), damaged}, {unshown, account}, {complete, salvaged}}, {jmeno, keptName, accountName},
         {{keptName, damaged}}, true, {damageShown, repairShown}},
        {"a complete copy that is no database: its original is repaired again",
         {{kept, damaged}, {unshown, account}, {complete, garbage}},
         {jmeno, jmeno + QStringLiteral(".kopie-hotova-<date>"), keptName, accountName},
         {{keptName, damaged}, {jmeno + QStringLiteral(".kopie-hotova-<date>"), garbage}}, true,
         {notDatabase(complete, QStringLiteral("není to soubor databáze")), damageShown, repairShown}},
        {"an older version: the original under .tmp, nothing in its place",
         {{tmp(), sound}}, {jmeno}, {{file(), sound}}, false, {}},
        {"an older version: the original under .tmp, an empty file in its place",
         {{tmp(), damaged}, {file(), QByteArray()}}, {jmeno, keptName, accountName},
         {{keptName, damaged}}, true, {damageShown, repairShown}},
        {"an older version: the damaged original under .tmp, part of its copy in its place",
         {{tmp(), damaged}, {file(), salvaged.left(salvaged.size() / 2)}},
         {jmeno, keptName, accountName, jmeno + QStringLiteral(".prerusena-<date>")},
         {{keptName, damaged}, {jmeno + QStringLiteral(".prerusena-<date>"), salvaged.left(salvaged.size() / 2)}},
         true,
         {QStringLiteral("Údržba databáze %1 byla přerušena a zanechala dva soubory databáze, oba s daty. Program nyní "
                         "používá původní soubor, který je opět pod jménem databáze %1. Druhý soubor, do té doby pod "
                         "jménem databáze, zůstal uložen jako %1.prerusena-")
              .arg(file()),
          damageShown, repairShown}},
        {"a sound database with an empty .tmp beside it",
         {{file(), sound}, {tmp(), QByteArray()}}, {jmeno, jmeno + QStringLiteral(".tmp-<date>")},
         {{file(), sound}, {jmeno + QStringLiteral(".tmp-<date>"), QByteArray()}}, false,
         {notDatabase(tmp(), QStringLiteral("je prázdný"))}},
        {"a sound database with a .tmp that is no database",
         {{file(), sound}, {tmp(), garbage}}, {jmeno, jmeno + QStringLiteral(".tmp-<date>")},
         {{file(), sound}, {jmeno + QStringLiteral(".tmp-<date>"), garbage}}, false,
         {notDatabase(tmp(), QStringLiteral("není to soubor databáze"))}},
        {"an empty .tmp and no database",
         {{tmp(), QByteArray()}}, {jmeno, jmeno + QStringLiteral(".tmp-<date>")},
         {{jmeno + QStringLiteral(".tmp-<date>"), QByteArray()}}, false,
         {notDatabase(tmp(), QStringLiteral("je prázdný"))}},
    };
    // Matches the time stamp only where the name ends or a dot follows:
    // "x.poskozena-2026-12-01-0800.zprava" becomes "x.poskozena-<date>.zprava". A name with a
    // counter behind the stamp, such as "-0800-2", stays as it is and then fails the comparison
    // with the expected names.
    const QRegularExpression dated(QStringLiteral("-\\d{4}-\\d{2}-\\d{2}-\\d{4}(?=$|\\.)"));
    // Lists the folder as a map from the name in the cases' notation to the real name. The keys
    // are compared with the expected folder, and the values lead back to a file whose time stamp
    // the test cannot know beforehand.
    const auto folder = [this, &dated] {
        QMap<QString, QString> names; // as the cases write them: real name
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
            names.insert(QString(name).replace(dated, QStringLiteral("-<date>")), name);
        return names;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's database, kept originals and accounts would otherwise count as
        // leftovers of this one.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
        for (auto it = c.left.begin(); it != c.left.end(); ++it) {
            ASSERT_TRUE(WriteFileBytes(it.key(), it.value()));
        }
        // Shown messages in the order shown, whichever way they come.
        ScopedServices<TCoreServices> services;
        // Messages shown through the service get the same shape as the log's own dialogs, "9!
        // text", so both land in one list in the order shown and the filter below takes them
        // alike.
        services->logMessage = [this](const QString &text, int) { log.lines << QStringLiteral("9! ") + text; };
        log.lines.clear();
        // The empty .tmp alone leaves no database: the start makes a new one, as for a missing file.
        if (c.left.contains(tmp()) && c.left.value(tmp()).isEmpty() && !c.left.contains(file())) {
            // The first half of the start, run alone. It must set the empty .tmp aside and leave
            // the database's name free. The sound file is then put there by hand, so the rest of
            // the loop can treat this case like the others. The message of this step is already in
            // the log and counts among those expected.
            FinishInterruptedJetMaintenance(file(), &log);
            ASSERT_FALSE(QFileInfo::exists(file()));
            ASSERT_TRUE(WriteFileBytes(file(), sound));
        }

        // Settles the leftovers, repairs the database if it is still damaged, and opens it.
        OpenDatabaseRepair(&db, tdMSJet, &log);
        ASSERT_TRUE(db.Connected());
        // Closed before the rows are read, as the readers work on the file by its name and not
        // through db.
        db.Close();
        // RowsMissing gives an empty text when no expected row is absent; otherwise the text tells
        // what is missing in the failure.
        EXPECT_EQ(RowsMissing(c.damagedInPlace ? readable : all, RowsReadableOneByOne(file(), QStringLiteral("Fak"), 2000)),
                  QString());

        const QMap<QString, QString> after = folder();
        EXPECT_EQ(after.keys(), c.after);
        // A kept file must hold the very bytes it held before. A rename keeps them, while opening
        // and rewriting the file could change them.
        for (auto it = c.untouched.begin(); it != c.untouched.end(); ++it) {
            const QString name = it.key().contains(QLatin1String("<date>"))
                                     ? dir.filePath(after.value(QFileInfo(it.key()).fileName()))
                                     : it.key();
            EXPECT_EQ(FileBytes(name), it.value()) << name.toStdString();
        }
        // Picks the entries shown to the user, whichever of the two ways they took, and strips the
        // three characters in front of the text.
        QStringList dialogs;
        for (const QString &line : log.lines)
            if (line.at(1) == u'!') dialogs << line.mid(3);
        // Stops the test on a different number, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(dialogs.size(), c.shown.size()) << dialogs.join(u'\n').toStdString();
        for (qsizetype i = 0; i < dialogs.size(); ++i) {
            EXPECT_TRUE(dialogs[i].startsWith(c.shown[i])) << dialogs[i].toStdString();
            EXPECT_FALSE(dialogs[i].contains(QStringLiteral("Odstraňte"))) << dialogs[i].toStdString();
        }

        // Said once: the next start finds nothing to say.
        log.lines.clear();
        // The second start also shows that the first one left nothing half done: no message, no
        // log line and the same set of files.
        OpenDatabaseRepair(&db, tdMSJet, &log);
        db.Close();
        // Compares the whole log and not just the dialogs, so a silent entry would fail as well.
        EXPECT_EQ(log.lines, QStringList());
        EXPECT_EQ(folder().keys(), c.after);
    }

    // Only an incomplete copy, and no database: nothing that may hold data is deleted.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    // The copy is cut to its first 4096 bytes and there is no original anywhere. The start cannot
    // make a database of it and must refuse, and the bytes must still be there afterwards.
    ASSERT_TRUE(WriteFileBytes(incomplete, salvaged.left(4096)));
    EXPECT_THROW(OpenDatabaseRepair(&db, tdMSJet, &log), Exception);
    EXPECT_EQ(FileBytes(incomplete), salvaged.left(4096));
}

// A file lying where a repair would keep its original (a journal of an
// earlier kept file, of this minute or the next) is never taken over: the
// repair keeps its original under a name of which nothing exists yet.
TEST_F(Maintenance, AKeptNameNeverTakesOverAFileAlreadyThere)
{
    DamagePage(file(), DatabasePages(file(), QStringLiteral("Fak"), QStringLiteral("leaf")).value(20));
    const QByteArray damaged = FileBytes(file());
    QMap<QString, QByteArray> lying;
    // Names are made from the clock to the minute. If the minute changes between this loop and the
    // repair, the repair meets the second pair of files instead of the first, and the test holds
    // either way.
    for (const int minute : {0, 1}) {
        const QString name = file() + QStringLiteral(".poskozena-") +
                             QDateTime::currentDateTime().addSecs(60 * minute).toString(QStringLiteral("yyyy-MM-dd-HHmm"));
        // Only companions are laid out, a journal and an account, and no file under the kept name
        // itself. A check that looked just at the kept name would find it free, and the original
        // would then lie beside a foreign journal.
        lying.insert(name + QStringLiteral("-journal"), QByteArray("journal of ") + name.toUtf8());
        lying.insert(name + QStringLiteral(".zprava"), QByteArray("account of ") + name.toUtf8());
    }
    for (auto it = lying.begin(); it != lying.end(); ++it) {
        ASSERT_TRUE(WriteFileBytes(it.key(), it.value()));
    }
    ScopedServices<TCoreServices> services;
    services->logMessage = [](const QString &, int) {};
    OpenDatabaseRepair(&db, tdMSJet, &log);
    db.Close();
    for (auto it = lying.begin(); it != lying.end(); ++it) EXPECT_EQ(FileBytes(it.key()), it.value()) << it.key().toStdString();
    // The pattern also catches the four files laid out above. With those taken out, the kept
    // original and its account must remain.
    QStringList kept = QDir(dir.path()).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
    for (auto it = lying.begin(); it != lying.end(); ++it) kept.removeOne(QFileInfo(it.key()).fileName());
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    // With the plain name refused because of its companions, the next one tried carries "-2". The
    // name sorts before the same name with ".zprava", so kept[0] is the original.
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral("-2"))) << kept[0].toStdString();
    EXPECT_EQ(FileBytes(dir.filePath(kept[0])), damaged);
    EXPECT_EQ(kept[1], kept[0] + QStringLiteral(".zprava"));
}

// Pipes at the names the start opens never block it: an account that is a
// pipe is shown with the sentence that it cannot be read, a pipe beside the
// database as a trace is set aside, and one at the database's name is
// refused with a Czech message. A hang fails the test through the alarm.
TEST_F(Maintenance, APipeAtANameTheStartOpensNeverBlocksIt)
{
    ::alarm(120);
    // The alarm ends the whole process if a call blocks for two minutes. The guard cancels it on
    // each way out of the test, a failed ASSERT included, so it cannot strike a later test.
    const auto noAlarm = qScopeGuard([] { ::alarm(0); });
    // Makes a pipe with nobody at the other end. A plain open for reading would wait there until a
    // writer came.
    const auto fifo = [](const QString &name) { ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0); };
    ScopedServices<TCoreServices> services;
    QStringList shown;
    services->logMessage = [&shown](const QString &text, int) { shown << text; };

    const QString kept = file() + QStringLiteral(".poskozena-2026-12-01-0800");
    // A kept original has to exist for the account, so the pipe beside it is the one thing wrong
    // with this trace.
    ASSERT_TRUE(QFile::copy(file(), kept));
    fifo(LocalUnshownRepairAccountName(kept));
    fifo(tmp());
    OpenDatabaseRepair(&db, tdMSJet, &log);
    EXPECT_TRUE(db.Connected());
    db.Close();
    // First the message about the .tmp set aside, then the account. The database itself is sound,
    // so no repair adds a message of its own.
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("(nelze ho přečíst)"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("nelze přečíst ze souboru %1").arg(LocalUnshownRepairAccountName(kept))))
        << shown[1].toStdString();
    // The pipe was renamed like a readable account and so counts as shown; the next start will not
    // bring it up again.
    EXPECT_TRUE(QFileInfo::exists(LocalRepairAccountName(kept)));
    EXPECT_FALSE(QFileInfo::exists(tmp()));

    ASSERT_TRUE(QFile::remove(file()));
    fifo(file());
    // A pipe at the database's name does not count as held by someone. The start therefore goes on
    // to the open, and that is where the refusal with its reason comes from.
    EXPECT_TRUE(IsDatabaseAvailable(connStr(file()), tdMSJet));
    try {
        OpenDatabaseRepair(&db, tdMSJet, &log);
        FAIL() << "opened";
    } catch (const EDatabazeNelzeOtevrit &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Na místě databáze %1 není soubor, ale složka, pojmenovaná roura nebo "
                                              "zařízení; program ho neotevře.")
                                   .arg(file()));
    }
}

// A symbolic link at a name the start handles (a kept original, a copy, an
// older run's .tmp, an account, a file set aside, a trace's journal) leads to
// another company's database: it is set aside as a link, named once, and the
// file it leads to is never read into the database, moved or changed.
TEST_F(Maintenance, ALinkAtATraceNameIsSetAsideNeverFollowed)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString foreign = other.filePath(QStringLiteral("Pvr_01_0001.mdb"));
    ASSERT_TRUE(QFile::copy(file(), foreign));
    {
        // The block ends the connection before the bytes of the file are taken below.
        TAdoConnectionMX c;
        c.SetConnectionString(connStr(foreign));
        c.Open();
        // Makes the other database differ from the own one in its rows. Without this, a start that
        // followed the link would bring in equal data and pass unnoticed.
        exec(QStringLiteral("UPDATE Fak SET Text = 'jiná firma'"), &c);
    }
    const QByteArray foreignBytes = FileBytes(foreign);
    const QByteArray own = FileBytes(file());
    const QString kept = file() + QStringLiteral(".poskozena-2026-12-01-0800");
    // One link under one of the names the start looks at.
    struct Case {
        const char *what;
        QString link;
        // If false, the own data must come back from a kept original while a link lies at a name
        // that could be mistaken for a source.
        bool databaseAtName; // the own database stays at its name; else a kept original of its own lies beside it
    };
    const Case cases[] = {
        {"a kept original, no database", kept, false},
        {"a complete copy, no database", LocalCompleteCopyName(file()), false},
        {"an older run's .tmp, no database", tmp(), false},
        {"a file set aside, no database", file() + QStringLiteral(".prerusena-2026-12-01-0800"), false},
        {"an incomplete copy", LocalIncompleteCopyName(file()), true},
        {"an account", LocalUnshownRepairAccountName(kept), true},
        {"the journal of the kept original that comes back", kept + QStringLiteral("-journal"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // System entries are asked for too, as a link whose target does not exist is not listed
        // among plain files. Removing a link leaves its target alone.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::System)) QFile::remove(dir.filePath(name));
        // Without a database at the name, the own data lies in a kept original of its own.
        const QString ownPlace = c.databaseAtName ? file() : file() + QStringLiteral(".poskozena-2026-11-30-0700");
        ASSERT_TRUE(WriteFileBytes(ownPlace, own));
        // The case of the journal links to a journal and the others to the database, so what is
        // set aside can be told by its target.
        ASSERT_TRUE(QFile::link(c.link.endsWith(QLatin1String("-journal")) ? foreign + QStringLiteral("-journal") : foreign,
                                c.link));
        // For the journal case the kept original itself is a true file with the own data; only its
        // companion is a link. It has the later date of the two kept originals. The target is
        // written after the link is made, which the file system allows.
        if (c.link.endsWith(QLatin1String("-journal"))) {
            ASSERT_TRUE(WriteFileBytes(kept, own));
            ASSERT_TRUE(WriteFileBytes(foreign + QStringLiteral("-journal"), QByteArray("not this database's journal")));
        }
        QStringList shown;
        ScopedServices<TCoreServices> services;
        services->logMessage = [&shown](const QString &text, int) { shown << text; };

        // Only the settling of traces is run, without opening the database, so the files can be
        // compared byte for byte.
        FinishInterruptedJetMaintenance(file(), &log);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("Pvr_01_0001.mdb.odkaz-*")}, QDir::Files | QDir::System);
        // Exactly one link set aside: it was neither deleted nor handled a second time under its
        // new name.
        ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList(QDir::Files | QDir::System).join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo(c.link).isSymLink());
        ASSERT_TRUE(QFileInfo::exists(file()));
        EXPECT_FALSE(QFileInfo(file()).isSymLink());
        EXPECT_EQ(FileBytes(file()), own);
        // Had the linked journal moved along with the kept original, it would now lie beside the
        // own database as its journal.
        EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral("-journal")));
        EXPECT_EQ(FileBytes(foreign), foreignBytes);
        // The link must have been moved and not replaced: it still leads to the same file in the
        // other folder.
        const QString target = QFileInfo(dir.filePath(aside[0])).symLinkTarget();
        EXPECT_EQ(QFileInfo(target).fileName(), QFileInfo(c.link).fileName().contains(QLatin1String("-journal"))
                                                    ? QStringLiteral("Pvr_01_0001.mdb-journal")
                                                    : QStringLiteral("Pvr_01_0001.mdb"));
        const QStringList named = shown.filter(QStringLiteral("ležel pod jménem %1, které dává údržba databáze, "
                                                              "symbolický odkaz na %2.")
                                                   .arg(c.link, target));
        ASSERT_EQ(named.size(), 1) << shown.join(u'\n').toStdString();
        // The message ends with the full path of the link's new name, so the user can find it.
        EXPECT_TRUE(named[0].endsWith(QStringLiteral("uložen jako %1.").arg(dir.filePath(aside[0])))) << named[0].toStdString();
        // What was shown is remembered for the life of the process. Clearing it lets the next case
        // begin like a fresh run.
        ForgetShownRepairAccounts();
    }
}

// An account that cannot be marked as seen (its shown name is taken) is shown
// once in a run however often the start settles the traces, with a Czech
// line in the log; the next run shows it again.
TEST_F(Maintenance, AnAccountThatCannotBeMarkedIsShownOncePerRun)
{
    ScopedServices<TCoreServices> services;
    QStringList shown;
    services->logMessage = [&shown](const QString &text, int) { shown << text; };
    const QString kept = file() + QStringLiteral(".poskozena-2026-12-01-0800");
    ASSERT_TRUE(QFile::copy(file(), kept));
    // The smallest account that can be shown: an object whose "zprava" is the list of the
    // message's lines.
    ASSERT_TRUE(WriteFileBytes(LocalUnshownRepairAccountName(kept), "{\"zprava\": [\"Program dokončil úspěšně opravu databáze\"]}"));
    // A folder at the name for shown accounts makes the rename fail, so the file cannot carry the
    // mark that it was seen.
    ASSERT_TRUE(QDir().mkdir(LocalRepairAccountName(kept)));
    // Each round stands for one run of the program. Within it the traces are settled repeatedly,
    // and only the memory in the process keeps the message from coming back.
    // ForgetShownRepairAccounts at the end plays the part of a restart.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        shown.clear();
        log.lines.clear();
        FinishInterruptedJetMaintenance(file(), &log);
        OpenDatabaseRepair(&db, tdMSJet, &log);
        db.Close();
        FinishInterruptedJetMaintenance(file(), &log);
        EXPECT_EQ(shown, QStringList{QStringLiteral("Program dokončil úspěšně opravu databáze")});
        EXPECT_EQ(log.lines.filter(QStringLiteral("nelze označit jako zobrazenou")).size(), 1) << log.lines.join(u'\n').toStdString();
        ForgetShownRepairAccounts();
    }
}

// A compact that cannot finish must leave the file at its own name with its own bytes. Where
// neither the database nor a .tmp exists, it says that the file is missing.
TEST_F(Maintenance, FailedCompactPutsTheOriginalBack)
{
    // Not a database at all: nothing can be copied from it.
    const QByteArray garbage(8192, 'x');
    ASSERT_TRUE(WriteFileBytes(file(), garbage));
    EXPECT_THROW(CompactJetDatabase(file()), Exception);
    EXPECT_EQ(FileBytes(file()), garbage);
    EXPECT_FALSE(QFileInfo::exists(tmp()));

    QFile::remove(file());
    try {
        CompactJetDatabase(file());
        FAIL() << "compacted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Soubor neexistuje: %1").arg(file()));
    }
}

// With nothing at the database's name, the .tmp is taken for the original an earlier run left: it
// is brought back and compacted, and all 2000 rows are there.
TEST_F(Maintenance, TmpAloneIsCompactedBack)
{
    ASSERT_TRUE(QFile::rename(file(), tmp()));
    CompactJetDatabase(file());
    EXPECT_FALSE(QFileInfo::exists(tmp()));
    EXPECT_EQ(rowsIn(file()), 2000);
}

// The start-up's repair of a damaged file: every row that can still be read
// is kept, the damaged original stays beside the database, and the message
// names it and what was lost; the log says the same.
TEST_F(Maintenance, OpenRepairsADamagedFileAndKeepsItsOriginal)
{
    // What the report can say of the rows lost.
    enum class Lost { None, Counted, Unknown };
    struct Case {
        const char *what;
        QList<int> pages; // damaged
        qint64 cut;       // the bytes left of a cut file, -1: not cut
        Lost lost;
    };
    // The yardstick: the rows of the sound file's intact pages.
    QTemporaryDir soundDir;
    // Kept in a folder of its own, because each case damages the database anew and page numbers
    // and expected rows must come from a file that stays whole.
    const QString soundFile = soundDir.filePath(QStringLiteral("zdrava.mdb"));
    ASSERT_TRUE(QFile::copy(file(), soundFile));
    const QByteArray sound = FileBytes(file());
    // Gives the nth page of one kind, counted from zero, of a table or an index, as a list with
    // one page number.
    const auto pages = [&soundFile](const QString &name, const QString &kind, int nth) {
        return QList<int>{DatabasePages(soundFile, name, kind).value(nth)};
    };
    const qint64 twoThirds = sound.size() * 2 / 3;
    // The place of the damage decides what is lost. A leaf of the table takes its rows along, and
    // their number can be worked out. A page of the index holds no row that the table does not
    // have itself. In a cut file the missing pages can no longer tell how many rows they held.
    const Case cases[] = {
        {"a page in the middle of the table", pages(QStringLiteral("Fak"), QStringLiteral("leaf"), 20), -1, Lost::Counted},
        {"the first page of the table", pages(QStringLiteral("Fak"), QString(), 0), -1, Lost::None},
        {"a page of its index", pages(QStringLiteral("FakCastka"), QStringLiteral("leaf"), 2), -1, Lost::None},
        {"the last third of the file lost", {}, twoThirds, Lost::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
        ASSERT_TRUE(WriteFileBytes(file(), c.cut < 0 ? sound : sound.left(c.cut)));
        for (const int page : c.pages) DamagePage(file(), page);
        const QByteArray damaged = FileBytes(file());
        // The least the repair must save: rows that lie on pages neither damaged nor cut off. More
        // may be saved, but nothing may differ from the original rows.
        const QMap<qint64, QString> intact = RowsOnIntactPages(soundFile, QStringLiteral("Fak"), c.pages, c.cut);
        const QMap<qint64, QString> original = TableRows(soundFile, QStringLiteral("Fak"));
        QStringList shown;
        ScopedServices<TCoreServices> services;
        services->logMessage = [&shown](const QString &text, int) { shown << text; };
        log.lines.clear();

        OpenDatabaseRepair(&db, tdMSJet, &log);
        ASSERT_TRUE(db.Connected());
        const QMap<qint64, QString> rows = TableRows(file(), QStringLiteral("Fak"));
        EXPECT_EQ(RowsNotKeptOrAltered(intact, original, rows), QString());
        // Ties the case to its expectation: fewer than 2000 rows exactly where the report has to
        // speak of a loss.
        EXPECT_EQ(rows.size() < 2000, c.lost != Lost::None);
        exec(QStringLiteral("INSERT INTO Fak (Text) VALUES ('after repair')"));
        // The id counter survives the salvage too, also where the rows with the highest ids are
        // gone. A new row must not get an id that a lost row had.
        EXPECT_EQ(value(QStringLiteral("select Id from Fak where Text = 'after repair'")).toInt(), 3001);
        db.Close();

        EXPECT_FALSE(QFileInfo::exists(tmp()));
        QStringList kept = QDir(dir.path()).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
        // Its account beside it, seen by the user now.
        ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
        ASSERT_EQ(kept[1], kept[0] + QStringLiteral(".zprava"));
        // Taking the account off the list leaves kept with the original alone, which the checks
        // below rely on.
        const QByteArray account = FileBytes(dir.filePath(kept.takeLast()));
        // Nothing stood in the way, so the name is the plain time stamp without a counter behind
        // it.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Pvr_01_0001\\.mdb\\.poskozena-\\d{4}-\\d{2}-\\d{2}-\\d{4}$"))
                        .match(kept[0])
                        .hasMatch())
            << kept[0].toStdString();
        EXPECT_EQ(FileBytes(dir.filePath(kept[0])), damaged);

        // One entry before the repair and one after it. The first is a dialog of the log itself,
        // "1!". The second goes to the log without a dialog, "4 ", while the same text is shown
        // through the service.
        ASSERT_EQ(log.lines.size(), 2);
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("1! Databáze %1 je pravděpodobně porušena. Program se ji "
                                                           "nyní pokusí opravit. \r\nPoruchu databáze")
                                                .arg(file())));
        const QString report = QStringLiteral("Program dokončil úspěšně opravu databáze\r\n\r\nPoškozený původní "
                                              "soubor databáze zůstal uložen jako %1.\r\n\r\n")
                                   .arg(dir.filePath(kept[0]));
        const QString lostHead = QStringLiteral("Řádky, které se nepodařilo přečíst (tabulka: počet řádků):\r\nFak: ");
        ASSERT_EQ(shown.size(), 1); // shown whole, not cut at the log box's 200 characters
        EXPECT_EQ(log.lines[1], QStringLiteral("4 ") + shown[0]);
        EXPECT_TRUE(shown[0].startsWith(report)) << shown[0].toStdString();
        QStringList accountLines;
        // The account stores the message line by line. Joined with the line ends of the message,
        // it must give exactly what the user saw, since a later start may have to show it from
        // this file.
        for (const QJsonValue &line : QJsonDocument::fromJson(account).object().value(QStringLiteral("zprava")).toArray())
            accountLines << line.toString();
        EXPECT_EQ(accountLines.join(QStringLiteral("\r\n")), shown[0]);
        const QString rest = shown[0].mid(report.size());
        switch (c.lost) {
        case Lost::None: EXPECT_EQ(rest, QStringLiteral("Všechny řádky všech tabulek se podařilo přečíst.")); break;
        // The number in the report is checked against the rows really found: 1985 rows left must
        // be reported as 15 lost.
        case Lost::Counted: EXPECT_EQ(rest, lostHead + QString::number(2000 - rows.size())); break;
        case Lost::Unknown: {
            // The cut is named, and the loss the pages left cannot count is unknown.
            const int pageSize = DatabasePageSize(soundFile);
            // Both numbers are whole pages, so a page cut in the middle counts as missing. A file
            // of 301 pages of 4096 bytes cut to two thirds keeps 821930 bytes, which is 200 pages
            // and a part, and the report says 200 of 301.
            EXPECT_EQ(rest, QStringLiteral("Soubor databáze je zkrácený: obsahuje jen %1 z %2 stránek, ostatní chybějí."
                                           "\r\n\r\n")
                                    .arg(c.cut / pageSize)
                                    .arg(sound.size() / pageSize) +
                                lostHead + QStringLiteral("neznámý počet"));
            break;
        }
        }
    }
}

// The report after a repair, by what the salvage could tell of each table.
TEST(JetRepair, TheReportNamesTheKeptFileAndWhatWasLostPerTable)
{
    const QString head = QStringLiteral("Program dokončil úspěšně opravu databáze");
    const QString kept = QStringLiteral("/data/Pvr_01_0001.mdb.poskozena-2026-12-16-1530");
    const QString keptLine = QStringLiteral("\r\n\r\nPoškozený původní soubor databáze zůstal uložen jako %1.").arg(kept);
    const QString lostHead = QStringLiteral("\r\n\r\nŘádky, které se nepodařilo přečíst (tabulka: počet řádků):");
    const QString doubtfulHead = QStringLiteral("\r\n\r\nŘádky přečtené ze stránek, které kontrola označila za "
                                                "poškozené; jejich hodnoty ověřte, čísla (Id) jsou v logu (tabulka: "
                                                "počet řádků):");
    // The result of a salvage as plain values, with no database behind it, and the complete text
    // expected for it.
    struct Case {
        const char *what;
        // Empty stands for a sound file that was only compacted; the report is then its first
        // sentence alone.
        QString damagedCopy;
        QList<LocalTableSalvage> tables;
        QString text;
        // Set when the list of tables itself was only partly readable. The report must then not
        // claim that all rows were read, even though no table counts a loss.
        bool tablesMayBeMissing = false;
    };
    // The third value of a table is the number of rows known lost, the fourth tells whether that
    // number is exact. So 24 and true reads "24", 12 and false "at least 12", 0 and false "unknown
    // number", and 0 and true leaves the table out. The list behind them holds the ids of doubtful
    // rows, and the report gives its length: {7, 8, 9} becomes 3. Rows that are doubtful but read
    // do not count as lost.
    const Case cases[] = {
        {"a sound file, only compacted", {}, {}, head},
        {"nothing lost", kept, {{QStringLiteral("Vyrobny"), 3000, 0, true}, {QStringLiteral("Log"), 10, 0, true}},
         head + keptLine + QStringLiteral("\r\n\r\nVšechny řádky všech tabulek se podařilo přečíst.")},
        {"counted, at least, unknown",
         kept,
         {{QStringLiteral("Vyrobny"), 2976, 24, true},
          {QStringLiteral("Cis"), 20, 0, true},
          {QStringLiteral("Log"), 700, 12, false},
          {QStringLiteral("Poznamky"), 40, 0, false}},
         head + keptLine + lostHead +
             QStringLiteral("\r\nVyrobny: 24\r\nLog: nejméně 12\r\nPoznamky: neznámý počet")},
        {"a table whose schema entry and rows are lost", kept,
         {{QStringLiteral("Vyrobny"), 30, 0, true}, {QStringLiteral("Fak"), 0, 0, false}},
         head + keptLine + lostHead + QStringLiteral("\r\nFak: neznámý počet")},
        {"rows read from pages the check found damaged", kept,
         {{QStringLiteral("Vyrobny"), 30, 0, true, {7, 8, 9}}, {QStringLiteral("Log"), 700, 2, true, {500}}},
         head + keptLine + lostHead + QStringLiteral("\r\nLog: 2") + doubtfulHead +
             QStringLiteral("\r\nVyrobny: 3\r\nLog: 1")},
        {"doubtful rows, none lost", kept, {{QStringLiteral("Vyrobny"), 30, 0, true, {7}}},
         head + keptLine + QStringLiteral("\r\n\r\nVšechny řádky všech tabulek se podařilo přečíst.") + doubtfulHead +
             QStringLiteral("\r\nVyrobny: 1")},
        {"a table the program does not define, kept", kept,
         {{QStringLiteral("Vyrobny"), 30, 0, true}, {QStringLiteral("Vlastni"), 8000, 0, true, {}, false, true}},
         head + keptLine +
             QStringLiteral("\r\n\r\nTabulky, které program nezná, zůstaly v opravené databázi pod svým jménem se "
                            "všemi řádky, které se podařilo přečíst: Vlastni.") +
             QStringLiteral("\r\n\r\nVšechny řádky všech tabulek se podařilo přečíst.")},
        {"columns the program does not define and NULLs where it requires a value kept, values converted named", kept,
         {{QStringLiteral("Fak"), 40, 0, true, {}, false, false, {QStringLiteral("MojePole"), QStringLiteral("Stitek")},
           {QStringLiteral("DodavkaNT")}},
          {QStringLiteral("Adr"), 30, 2, true, {}, false, false, {}, {QStringLiteral("Splatnost")}, {QStringLiteral("IC")}}},
         head + keptLine +
             QStringLiteral("\r\n\r\nSloupce, které program nezná, zůstaly v opravené databázi se svými hodnotami "
                            "(tabulka: sloupce):\r\nFak: MojePole, Stitek") +
             QStringLiteral("\r\n\r\nŘádky bez hodnoty ve sloupcích, v nichž ji program vyžaduje, zůstaly v opravené "
                            "databázi tak, jak byly zapsané (tabulka: sloupce):\r\nFak: DodavkaNT\r\nAdr: Splatnost") +
             QStringLiteral("\r\n\r\nHodnoty uložené jinak, než určují definice programu, převedla oprava podle těchto "
                            "definic; ověřte je (tabulka: sloupce):\r\nAdr: IC") +
             lostHead + QStringLiteral("\r\nAdr: 2")},
        {"tables the schema named may be missing", kept, {{QStringLiteral("Vyrobny"), 30, 0, true}},
         head + keptLine +
             QStringLiteral("\r\n\r\nČást seznamu tabulek databáze se nepodařilo přečíst: některé tabulky mohou chybět celé."),
         true},
    };
    for (const Case &c : cases) {
        TJetRepairResult r;
        r.DamagedCopy = c.damagedCopy;
        r.Compact.salvaged = !c.damagedCopy.isEmpty();
        r.Compact.tables = c.tables;
        r.Compact.tablesMayBeMissing = c.tablesMayBeMissing;
        EXPECT_EQ(JetRepairText(r), c.text) << c.what;
    }
}

// The report of a cut file names the cut, and a table whose pages may have
// lain in the missing part is of unknown loss, whatever the pages left
// counted; the report of a file whose header was damaged says so.
TEST(JetRepair, TheReportNamesACutAndADamagedHeader)
{
    const QString kept = QStringLiteral("/data/Pvr_01_0001.mdb.poskozena-2026-12-16-1530");
    const QString head = QStringLiteral("Program dokončil úspěšně opravu databáze\r\n\r\nPoškozený původní soubor "
                                        "databáze zůstal uložen jako %1.")
                             .arg(kept);
    TJetRepairResult r;
    r.DamagedCopy = kept;
    r.Compact.salvaged = true;
    r.Compact.cut = true;
    r.Compact.pagesPresent = 1878;
    r.Compact.pagesExpected = 5608;
    LocalTableSalvage log{QStringLiteral("Log"), 1200, 15, false};
    // Overrides the count. With 15 known lost and an inexact number this table would read "at
    // least 15", but pages in the missing part may have held more, so the report gives no number.
    log.lostUnknown = true;
    r.Compact.tables = {{QStringLiteral("Cis"), 100, 3, true}, log, {QStringLiteral("DPH"), 6, 0, true}};
    const QString lost = QStringLiteral("\r\n\r\nŘádky, které se nepodařilo přečíst (tabulka: počet řádků):\r\n"
                                        "Cis: 3\r\nLog: neznámý počet");
    EXPECT_EQ(JetRepairText(r), head +
                                    QStringLiteral("\r\n\r\nSoubor databáze je zkrácený: obsahuje jen 1878 z 5608 "
                                                   "stránek, ostatní chybějí.") +
                                    lost);
    // When the intended length of the file is itself an estimate, the report says "of at least
    // 5608 pages".
    r.Compact.pagesExpectedExact = false;
    EXPECT_EQ(JetRepairText(r), head +
                                    QStringLiteral("\r\n\r\nSoubor databáze je zkrácený: obsahuje jen 1878 z nejméně "
                                                   "5608 stránek, ostatní chybějí.") +
                                    lost);
    // Without the cut the page numbers left in the result no longer matter, and the report speaks
    // of the header instead.
    r.Compact.cut = false;
    r.Compact.headerDamaged = true;
    r.Compact.tables = {{QStringLiteral("Cis"), 100, 0, true}};
    EXPECT_EQ(JetRepairText(r), head +
                                    QStringLiteral("\r\n\r\nHlavička souboru databáze byla poškozená; stránky se "
                                                   "přečetly podle toho, co ukazují samy.\r\n\r\nVšechny řádky všech "
                                                   "tabulek se podařilo přečíst."));
    // The fields the pages overruled are named; a check of the pages that could not run is said.
    r.Compact.headerFields = quint32(LocalHeaderField::ReservedBytes) | quint32(LocalHeaderField::FormatVersions);
    // The warning is added to the report and does not replace the sentence that all rows were
    // read: reading the rows and checking their pages are separate matters.
    r.Compact.pagesChecked = false;
    EXPECT_EQ(JetRepairText(r), head +
                                    QStringLiteral("\r\n\r\nHlavička souboru databáze byla poškozená (neplatné "
                                                   "údaje: vyhrazené bajty na konci stránky, verze formátu); stránky se "
                                                   "přečetly podle toho, co ukazují samy.\r\n\r\nStránky databáze "
                                                   "nebylo možné zkontrolovat celé; hodnoty řádků ověřte i tam, kde je "
                                                   "oprava za pochybné neoznačila.\r\n\r\nVšechny řádky všech "
                                                   "tabulek se podařilo přečíst."));
}

// The ids of rows read from damaged pages are in the log, not in the message.
TEST(JetRepair, TheIdsOfDoubtfulRowsGoToTheLog)
{
    CapturedLog log;
    TJetRepairResult r;
    r.DamagedCopy = QStringLiteral("/data/Pvr_01_0001.mdb.poskozena-2026-12-16-1530");
    r.Compact.salvaged = true;
    // Only the first table has doubtful rows, so it gets a line with ids in the log and the second
    // gets none.
    r.Compact.tables = {{QStringLiteral("Vyrobny"), 30, 0, true, {7, 8, 9}}, {QStringLiteral("Cis"), 3, 0, true}};
    QStringList shown;
    ScopedServices<TCoreServices> services;
    services->logMessage = [&shown](const QString &text, int) { shown << text; };
    ReportJetRepair(&log, r);
    // The report comes first, the ids follow as an entry of severity 3 without a dialog. The
    // message shown holds just their number, as the list could be long.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[1],
              QStringLiteral("3 Oprava databáze: řádky tabulky Vyrobny přečtené z poškozených stránek (Id): 7, 8, 9"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].contains(QStringLiteral("7, 8, 9")));
}

// A file of which nothing can be read (its only schema page is lost, and
// no template tells its tables): a Czech message names it, the salvage's
// text follows, and the file is left as it was.
TEST_F(Maintenance, AFileThatCannotBeRepairedIsReportedAndLeftAsItWas)
{
    DamagePage(file(), 1);
    const QByteArray damaged = FileBytes(file());
    // Nobody holds it: the start goes on to the repair.
    EXPECT_TRUE(IsDatabaseAvailable(connStr(file()), tdMSJet));
    try {
        OpenDatabaseRepair(&db, tdMSJet, &log);
        FAIL() << "opened";
    } catch (const EDatabazeNelzeOtevrit &e) {
        // The exception carries its own icon, so whoever shows it presents it as an error.
        EXPECT_EQ(e.Ikona(), MB_ICONERROR);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Databázi %1 se nepodařilo opravit. Soubor zůstal, jak byl; "
                                                          "obnovte databázi ze zálohy.\r\n\r\n")
                                               .arg(file())))
            << e.message().toStdString();
        // The reason comes from the salvage in English and is passed on behind the Czech text.
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be read"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db.Connected());
    // A repair that fails must undo itself: same bytes at the same name, and no kept original,
    // partial copy or account beside it.
    EXPECT_EQ(FileBytes(file()), damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pvr_01_0001.mdb")});
}

TEST_F(Maintenance, OpenFindsTheFileOrRefuses)
{
    // Owner and group may read but nobody may write. The open must refuse such a file before it
    // tries anything else with it.
    QFile(file()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    try {
        OpenDatabaseRepair(&db, tdMSJet, &log);
        FAIL() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Databáze %1 má nastavený atribut souboru pouze ke čtení").arg(file()));
    }
    EXPECT_FALSE(db.Connected());

    QFile::remove(file());
    try {
        OpenDatabaseRepair(&db, tdMSJet, &log);
        FAIL() << "opened";
    } catch (const Exception &e) {
        // Neither a database nor a trace of one is left here. The text differs from that of
        // CompactJetDatabase for a missing file.
        EXPECT_EQ(e.message(), QStringLiteral("Databázový soubor \"%1\" nebyl nalezen").arg(file()));
    }
    // The file is still missing, so this also shows that the log is checked before the file:
    // otherwise the exception would be the one about the missing file.
    EXPECT_THROW(OpenDatabaseRepair(&db, tdMSJet, nullptr), EAssertionFailed);
}

// "Single user" means that some connection holds the file exclusively, and "available" is the
// opposite of that for these states. The file is probed free, held and free again.
TEST_F(Maintenance, HeldExclusivelyIsNotAvailable)
{
    const QString cs = connStr(file());
    EXPECT_FALSE(IsDatabaseSingleUser(cs, tdMSJet));
    EXPECT_TRUE(IsDatabaseAvailable(cs, tdMSJet));
    {
        TAdoConnectionMX exclusive;
        exclusive.SetConnectionString(cs + QStringLiteral("Mode=Share Exclusive;"));
        exclusive.Open();
        EXPECT_TRUE(IsDatabaseSingleUser(cs, tdMSJet));
        EXPECT_FALSE(IsDatabaseAvailable(cs, tdMSJet));
    }
    EXPECT_TRUE(IsDatabaseAvailable(cs, tdMSJet));
    // A database type without such a notion is refused with an exception and not answered with
    // false.
    EXPECT_THROW(IsDatabaseSingleUser(cs, tdNull), Exception);

    // A missing file is free, and the probe leaves it missing for the repair to bring back.
    ASSERT_TRUE(QFile::rename(file(), tmp()));
    EXPECT_TRUE(IsDatabaseAvailable(cs, tdMSJet));
    // A probe that created the file would put an empty database at the name, and the start would
    // then face two files instead of the one .tmp it can simply bring back.
    EXPECT_FALSE(QFileInfo::exists(file()));
    OpenDatabaseRepair(&db, tdMSJet, &log);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 2000);
}

// The list of users comes from a function installed in the services. What is tested here is the
// handling of its answer: leaving out the own entry, cleaning the names and counting.
TEST_F(Maintenance, RosterComesFromTheInstalledHook)
{
    const QString cs = connStr(file());
    StringArray users;
    EXPECT_THROW(GetOtherJetUsers(cs, users), Exception); // nothing installed yet

    const QString me = QSysInfo::machineHostName();
    QString asked;
    // The hook reads this list by reference, so changing it later in the test changes the answer
    // of the next call.
    QList<TJetRosterEntry> roster{{me, QStringLiteral("Admin")}};
    ScopedServices<TCoreServices> services;
    services->jetUserRoster = [&](const QString &f) {
        asked = f;
        return roster;
    };
    GetOtherJetUsers(cs, users);
    // The one entry is this computer's own connection, so there are no others. The count below
    // still includes it and gives 1.
    EXPECT_TRUE(users.isEmpty());
    // The hook gets the path of the file, taken out of the connection string.
    EXPECT_EQ(asked, file());
    EXPECT_EQ(GetJetUserCountByConnStr(cs), 1);
    EXPECT_TRUE(IsDatabaseInUse(cs, tdMSJet));

    // A second entry of the same computer is another user, so just one own entry is left out and
    // the second appears as "computer\Admin". The zero characters behind PC2 must be cut off, or
    // the name would not compare equal.
    roster << TJetRosterEntry{me, QStringLiteral("Admin")} << TJetRosterEntry{QStringLiteral("PC2\0\0"), QStringLiteral("Admin")};
    GetOtherJetUsers(cs, users);
    EXPECT_EQ(users, (StringArray{me + QStringLiteral("\\Admin"), QStringLiteral("PC2\\Admin")}));
    db.Open();
    StringArray computers, logins;
    // The roster, unlike the list of others, keeps the own entry: three entries in, three out.
    EXPECT_EQ(GetJetUserRoster(&db, computers, logins), 3);
    EXPECT_EQ(logins, (StringArray{QStringLiteral("Admin"), QStringLiteral("Admin"), QStringLiteral("Admin")}));

    roster.clear();
    // In use means that the roster has at least one entry.
    EXPECT_FALSE(IsDatabaseInUse(cs, tdMSJet));
}

TEST_F(Maintenance, ChangesOfOtherConnectionsAreSeen)
{
    // Opened before the other connection deletes, so a state remembered from the opening would
    // show up as 2000 rows instead of 10.
    db.Open();
    TAdoConnectionMX other;
    other.SetConnectionString(connStr(file()));
    other.Open();
    exec(QStringLiteral("DELETE FROM Fak WHERE Id > 10"), &other);
    // Nothing to refresh: each read outside a transaction sees what other connections committed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 10);
}

} // namespace
