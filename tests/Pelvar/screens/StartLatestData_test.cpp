// Which file the start takes for the product database when an interrupted
// maintenance left others beside it, as the user meets it: the latest data
// wins (the dates of the names the program gave and of the files' own
// writes, never the count of rows), a database at the name that holds rows
// is replaced only on the user's word, asked with each file's date and rows,
// and whatever is not used stays, named in Czech. What the start cannot use
// at its names (a folder, a link) never ends it.

#include "StartFixture.h"

#include "AdoUtilsMXUdrzba.h"
#include "DamagedDatabase.h"
#include "DialogService.h"
#include "FileBytes.h"
#include "SqliteConnection.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <sys/stat.h>

namespace {

class StartLatestData : public StartFixture {
protected:
    QString data() const { return root + QStringLiteral("Data/"); }
    QString pvr() const { return data() + QStringLiteral("Pvr_01_0001.mdb"); }
    QStringList beside() const
    {
        QStringList names = QDir(data()).entryList({QStringLiteral("Pvr_01_0001.mdb*")},
                                                   QDir::AllEntries | QDir::System | QDir::Hidden);
        names.removeOne(QStringLiteral("Pvr_01_0001.mdb"));
        return names;
    }
    void clearBeside()
    {
        for (const QString &name : QDir(data()).entryList({QStringLiteral("Pvr_01_0001.mdb*")},
                                                          QDir::AllEntries | QDir::System | QDir::Hidden)) {
            const QString path = data() + name;
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
            else QFile::remove(path);
        }
    }
    // The name the program gives a kept original or a file set aside at `at`.
    QString dated(const char *kind, const QDateTime &at) const
    {
        return pvr() + u'.' + QLatin1String(kind) + u'-' + at.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    }
    static void written(const QString &path, const QDateTime &at)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
    }
    static void put(const QString &path, const QByteArray &bytes, const QDateTime &at)
    {
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        written(path, at);
    }
    // A start with dialogs of its own, the first answered with `answers`, the
    // rest with their first button; the dialogs it showed.
    QList<DialogRequest> startAnswering(const QList<int> &answers)
    {
        ScopedScriptedDialogs own;
        for (const int a : answers) own->push(ScriptedAnswer::Press(a));
        for (int i = 0; i < 20; ++i) own->push(ScriptedAnswer::Press(0));
        InitAplikace(nullptr);
        return own->requests();
    }
    // The file of a name among those beside the database that holds these bytes.
    QString holding(const QByteArray &bytes) const
    {
        for (const QString &name : beside())
            if (QFileInfo(data() + name).isFile() && FileBytes(data() + name) == bytes) return name;
        return {};
    }

    // The database as it was a month ago (600 plants), and as it is now: 200
    // plants archived out of it and 40 renamed since.
    void SetUp() override
    {
        StartFixture::SetUp();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        addPlants(600);
        older = FileBytes(pvr());
        olderRows = TableRows(pvr(), QStringLiteral("Vyrobny"));
        {
            SqliteConnection c;
            c.open({pvr()});
            c.executeNative(QStringLiteral("DELETE FROM Vyrobny WHERE Id <= 200"));
            c.executeNative(QStringLiteral("UPDATE Vyrobny SET Nazev = 'Přejmenovaná ' || Id WHERE Id % 10 = 0"));
        }
        newer = FileBytes(pvr());
        newerRows = TableRows(pvr(), QStringLiteral("Vyrobny"));
        ASSERT_EQ(olderRows.size(), 600);
        ASSERT_EQ(newerRows.size(), 400);
        now = QDateTime::currentDateTime();
    }
    QByteArray older, newer;
    QMap<qint64, QString> olderRows, newerRows;
    QDateTime now;
};

QByteArray zeroedStart(QByteArray bytes)
{
    return bytes.replace(0, 512, QByteArray(512, '\0'));
}

// The states the start meets, each judged by the rows at the name afterwards
// and by what was shown: a question where only the user can tell, with each
// file's date and rows, and otherwise none.
TEST_F(StartLatestData, TheLatestDataWinsAndADatabaseWithRowsStaysWithoutTheUsersWord)
{
    const QString tmp = pvr() + QStringLiteral(".tmp");
    const QString copy = pvr() + QStringLiteral(".kopie-hotova");
    struct Case {
        const char *what;
        std::function<void()> leave;
        int answer;                 // -1: no question may come; else the button pressed
        const QMap<qint64, QString> *rows; // at the name afterwards
        QByteArray keptBytes;       // a file beside the name that must still hold these
        QString said;               // part of a message shown
    };
    const QDateTime monthAgo = now.addDays(-30), yearAgo = now.addDays(-365), weekAgo = now.addDays(-7);
    const Case cases[] = {
        {"a database written since beside a month-older .tmp with more rows",
         [&] {
             put(pvr(), newer, now);
             put(tmp, older, monthAgo);
         },
         -1, &newerRows, older,
         QStringLiteral("Nepoužije se, protože databáze pod jejím jménem byla zapsána později a obsahuje novější data")},
        {"a database whose first sector is zeros beside an older sound .tmp: the user keeps the database",
         [&] {
             put(pvr(), zeroedStart(newer), now);
             put(tmp, older, monthAgo);
         },
         0, &newerRows, older, QStringLiteral("Nepoužije se, protože vybrali jste jiný soubor")},
        {"a database whose first sector is zeros beside an older sound .tmp: the user takes the .tmp",
         [&] {
             put(pvr(), zeroedStart(newer), now);
             put(tmp, older, monthAgo);
         },
         1, &olderRows, zeroedStart(newer), QStringLiteral("Podle vaší volby program nyní používá jako databázi")},
        {"no database: a file set aside a year ago with more rows and the original kept by last week's repair",
         [&] {
             put(dated("prerusena", yearAgo), older, yearAgo);
             put(dated("poskozena", weekAgo), newer, weekAgo.addSecs(-3600));
         },
         -1, &newerRows, older, QStringLiteral("byla do nich data zapsána dříve, zůstaly beze změny")},
        {"a stale complete copy and its old kept original changed in mode since, and a newer database",
         [&] {
             put(copy, older, monthAgo);
             const QString kept = dated("poskozena", monthAgo);
             put(kept, zeroedStart(older), monthAgo.addSecs(-7200));
             ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
             put(pvr(), newer, now);
         },
         -1, &newerRows, older,
         QStringLiteral("Nepoužije se, protože databáze pod jejím jménem byla zapsána později a obsahuje novější data")},
        {"a backup restored at the name after a repair was killed, its copy damaged",
         [&] {
             const QDateTime run = now.addSecs(-3600);
             put(dated("poskozena", run), zeroedStart(newer), run.addSecs(-60));
             put(copy, newer.left(newer.size() / 2), run);
             put(pvr(), older, now.addDays(-2));
         },
         -1, &olderRows, newer.left(newer.size() / 2), QStringLiteral("Neprošel ale kontrolou celistvosti")},
        {"a backup older than the run restored at the name beside the run's sound copy: the user keeps the backup",
         [&] {
             const QDateTime run = now.addSecs(-3600);
             put(dated("poskozena", run), zeroedStart(newer), run.addSecs(-60));
             put(copy, newer, run);
             put(pvr(), older, now.addDays(-2));
         },
         0, &olderRows, newer, QStringLiteral("Nepoužije se, protože vybrali jste jiný soubor")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearBeside();
        QFile::remove(pvr());
        c.leave();
        const QList<DialogRequest> requests = startAnswering(c.answer < 0 ? QList<int>{} : QList<int>{c.answer});
        QStringList shown;
        for (const DialogRequest &r : requests) shown << r.text;
        ASSERT_NE(TabPvr(), nullptr) << shown.join(u'\n').toStdString();
        UkonciAplikaci();
        const QString question = QStringLiteral("Vedle databáze %1 leží soubory, které mohou obsahovat její data, a "
                                                "program nemůže sám poznat")
                                     .arg(pvr());
        if (c.answer < 0) {
            EXPECT_EQ(shown.filter(question), QStringList());
        } else {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(shown[0].startsWith(question)) << shown[0].toStdString();
            // Each file with its date and rows, a button for each.
            EXPECT_TRUE(shown[0].contains(QStringLiteral("1. %1 (soubor pod jménem databáze): data naposledy zapsána ").arg(pvr())))
                << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(QStringLiteral("čitelných řádků "))) << shown[0].toStdString();
            EXPECT_EQ(requests[0].buttons,
                      (QStringList{QStringLiteral("Použít soubor 1"), QStringLiteral("Použít soubor 2")}));
        }
        EXPECT_EQ(RowsMissing(*c.rows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString())
            << logText().section(QStringLiteral("startuje."), -1).toStdString() << beside().join(u' ').toStdString();
        EXPECT_FALSE(holding(c.keptBytes).isEmpty()) << beside().join(u' ').toStdString();
        EXPECT_EQ(shown.filter(c.said).size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_EQ(shown.filter(QStringLiteral("nyní dokončil")), QStringList()) << shown.join(u'\n').toStdString();
        // Said once, asked once.
        EXPECT_EQ(startAnswering({}).size(), 0);
        UkonciAplikaci();
    }
}

// The change counter of a database file's header.
quint32 changeCounter(const QByteArray &bytes)
{
    return quint32(uchar(bytes[24])) << 24 | quint32(uchar(bytes[25])) << 16 | quint32(uchar(bytes[26])) << 8 |
           quint32(uchar(bytes[27]));
}

// The start of a minute, as a name the program gives holds it.
QDateTime minuteOf(const QDateTime &at)
{
    return at.addSecs(-at.time().second()).addMSecs(-at.time().msec());
}

// Which trace holds the latest data, where the dates a clock or a copy gave
// the files disagree with the files' own evidence (their change counters, a
// run's complete copy as the last run's, a kept original and its copy): the
// start asks, listing each file's date and rows, and sets nothing aside
// without the user's word that holds a row the kept file lacks. Each case is
// judged by the rows at the name, the bytes under every name beside it, and
// the sentences shown. Enter (the first button) and a closed question keep
// what stands at the name, and where none stands take the run's copy.
TEST_F(StartLatestData, WhichTraceIsNewerRestsOnTheFilesEvidenceNotOnDatesAlone)
{
    const QString tmp = pvr() + QStringLiteral(".tmp");
    const QString copy = pvr() + QStringLiteral(".kopie-hotova");
    // The program's own copies: its compact of a file of these bytes.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto copyOf = [&scratch](const QByteArray &bytes) {
        const QString f = scratch.filePath(QStringLiteral("Pvr_01_0001.mdb"));
        QFile::remove(f);
        EXPECT_TRUE(WriteFileBytes(f, bytes));
        CompactJetDatabase(f);
        return FileBytes(f);
    };
    const QByteArray copyOfNewer = copyOf(newer), copyOfOlder = copyOf(older);
    // The copy carries on its original's change counter.
    ASSERT_EQ(changeCounter(copyOfNewer), changeCounter(newer) + 1);
    ASSERT_GT(changeCounter(newer), changeCounter(copyOfOlder));
    // The newer data and one plant more, written after.
    QByteArray newerPlus;
    QMap<qint64, QString> newerPlusRows;
    {
        const QString f = scratch.filePath(QStringLiteral("plus.mdb"));
        ASSERT_TRUE(WriteFileBytes(f, newer));
        {
            SqliteConnection c;
            c.open({f});
            c.executeNative(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('N1', 'Nová výrobna')"));
        }
        newerPlus = FileBytes(f);
        newerPlusRows = TableRows(f, QStringLiteral("Vyrobny"));
        ASSERT_EQ(newerPlusRows.size(), newerRows.size() + 1);
    }
    const QByteArray account("{\"zprava\": [\"dřívější zpráva\"]}");

    // The repair of ten minutes ago whose account was shown, then the clock
    // set back an hour and a later repair killed after it kept its original:
    // by the clock set back, or set right again before this start.
    const QDateTime tenMinutesAgo = minuteOf(now.addSecs(-600)), ahead = minuteOf(now.addSecs(50 * 60));
    const QDateTime hourAgo = minuteOf(now.addSecs(-3600)), twoDaysAgo = minuteOf(now.addDays(-2));
    const auto keptAt = [this](const QDateTime &at) { return dated("poskozena", at); };
    // A later repair killed after it kept its original: the copy of the newer data and that original.
    const auto laterRun = [&](const QDateTime &at, bool withItsOriginal) {
        if (withItsOriginal) put(keptAt(at), zeroedStart(newer), at);
        put(copy, copyOfNewer, at.addSecs(5));
    };
    const auto earlierRepair = [&](const QDateTime &at) {
        put(keptAt(at), zeroedStart(older), at);
        ASSERT_TRUE(WriteFileBytes(keptAt(at) + QStringLiteral(".zprava"), account));
    };
    const QString question =
        QStringLiteral("Vedle databáze %1 leží soubory, které mohou obsahovat její data, a program nemůže sám poznat, "
                       "který z nich obsahuje nejnovější data:\n\n")
            .arg(pvr());
    // A date ahead of the clock is said to be so.
    const auto line = [this](int n, const QString &name, const char *what, const QDateTime &at) {
        return QStringLiteral("%1. %2 (%3): data naposledy zapsána %4%5, čitelných řádků ")
            .arg(n)
            .arg(name, QString::fromUtf8(what), at.toString(QStringLiteral("d.M.yyyy H:mm")),
                 at > now ? QStringLiteral(" (později, než ukazují hodiny počítače nyní)") : QString());
    };
    const char *copyWhat = "kopie, kterou zanechala přerušená oprava databáze";
    const char *keptWhat = "původní soubor, který ponechala oprava databáze";
    const char *atName = "soubor pod jménem databáze";
    const auto finished = [this](const QString &kept) {
        return QStringLiteral("Oprava databáze %1 byla přerušena; program ji nyní dokončil. Poškozený původní soubor "
                              "databáze zůstal uložen jako %2.")
            .arg(pvr(), kept);
    };
    const auto notUsed = [this](const QString &trace, const QString &why) {
        return QStringLiteral("Vedle databáze %1 ležel soubor %2, který zanechala přerušená údržba databáze. Nepoužije "
                              "se, protože %3; zůstal beze změny uložen jako %2-")
            .arg(pvr(), trace, why);
    };
    const QString chosenOther = QStringLiteral("vybrali jste jiný soubor");
    const QByteArray anyBytes("<any>");

    struct Case {
        const char *what;
        std::function<void()> leave;
        QList<ScriptedAnswer> answers;       // none: no question may come
        QStringList lines;                   // the files the question lists, in order
        const QMap<qint64, QString> *rows;   // at the name afterwards
        QMap<QString, QByteArray> beside;    // names beside it ("-<date>" for a dated name the start gives) and bytes
        QStringList said;                    // sentences shown, each once
    };
    const QString copyAside = QFileInfo(copy).fileName() + QStringLiteral("-<date>");
    const QString tmpAside = QFileInfo(tmp).fileName() + QStringLiteral("-<date>");
    const QString kept10 = QFileInfo(keptAt(tenMinutesAgo)).fileName(), keptAhead = QFileInfo(keptAt(ahead)).fileName();
    const QString keptHour = QFileInfo(keptAt(hourAgo)).fileName();
    const QString keptRun10 = QFileInfo(keptAt(tenMinutesAgo)).fileName();
    const Case cases[] = {
        {"no database; the clock set back an hour since a repair ten minutes ago, whose kept original is dated "
         "ahead of it, and a later repair's complete copy and original by the clock set back: Enter takes the copy",
         [&] {
             earlierRepair(ahead);
             laterRun(tenMinutesAgo, true);
         },
         {ScriptedAnswer::Press(0)},
         {line(1, copy, copyWhat, tenMinutesAgo), line(2, keptAt(ahead), keptWhat, ahead)},
         &newerRows,
         {{keptAhead, zeroedStart(older)}, {keptAhead + QStringLiteral(".zprava"), account}, {keptRun10, zeroedStart(newer)}},
         {finished(keptAt(tenMinutesAgo))}},
        {"the same with the clock set right again: the kept original dated after the copy's run; the question closed",
         [&] {
             earlierRepair(tenMinutesAgo);
             laterRun(hourAgo, true);
         },
         {ScriptedAnswer::CloseBox()},
         {line(1, copy, copyWhat, hourAgo), line(2, keptAt(tenMinutesAgo), keptWhat, tenMinutesAgo)},
         &newerRows,
         {{kept10, zeroedStart(older)}, {kept10 + QStringLiteral(".zprava"), account}, {keptHour, zeroedStart(newer)}},
         {finished(keptAt(hourAgo))}},
        {"the copy alone with the clock set back: the user takes the earlier repair's kept original",
         [&] {
             earlierRepair(ahead);
             laterRun(tenMinutesAgo, false);
         },
         {ScriptedAnswer::Press(1)},
         {line(1, copy, copyWhat, tenMinutesAgo.addSecs(5)), line(2, keptAt(ahead), keptWhat, ahead)},
         &olderRows,
         // Kept again under its own name, its new account in the old one's place.
         {{copyAside, copyOfNewer}, {keptAhead, zeroedStart(older)}, {keptAhead + QStringLiteral(".zprava"), anyBytes}},
         {notUsed(copy, chosenOther),
          QStringLiteral("Poškozený původní soubor databáze zůstal uložen jako %1.").arg(keptAt(ahead))}},
        {"no database; dates and counters agree: the copy of an hour ago comes, the kept original of two days ago stays",
         [&] {
             earlierRepair(twoDaysAgo);
             laterRun(hourAgo, true);
         },
         {},
         {},
         &newerRows,
         {{QFileInfo(keptAt(twoDaysAgo)).fileName(), zeroedStart(older)},
          {QFileInfo(keptAt(twoDaysAgo)).fileName() + QStringLiteral(".zprava"), account},
          {keptHour, zeroedStart(newer)}},
         {finished(keptAt(hourAgo))}},
        {"no database; a kept original dated an hour ago and a file set aside two days ago whose change counter is "
         "higher: the user takes the file set aside",
         [&] {
             put(keptAt(hourAgo), older, hourAgo);
             put(dated("prerusena", twoDaysAgo), newer, twoDaysAgo);
         },
         {ScriptedAnswer::Press(1)},
         {line(1, keptAt(hourAgo), keptWhat, hourAgo),
          line(2, dated("prerusena", twoDaysAgo), "soubor, který program dříve odložil", twoDaysAgo)},
         &newerRows,
         {{keptHour, older}},
         {QStringLiteral("Databáze %1 chyběla. Na její místo se vrátil soubor %2, který program dříve odložil, protože "
                         "mohl obsahovat novější data; program ho nyní zkontroluje a poškozený opraví. Další soubory, "
                         "které mohou obsahovat data databáze, zůstaly beze změny: %3.")
              .arg(pvr(), dated("prerusena", twoDaysAgo), keptAt(hourAgo))}},
        {"cp: a backup copied by hand to the name today beside a repair's copy and original of an hour ago",
         [&] {
             laterRun(hourAgo, true);
             put(pvr(), older, now);
         },
         {ScriptedAnswer::Press(0)},
         {line(1, pvr(), atName, now), line(2, copy, copyWhat, hourAgo.addSecs(5))},
         &olderRows,
         {{copyAside, copyOfNewer}, {keptHour, zeroedStart(newer)}},
         {notUsed(copy, chosenOther)}},
        {"cp -p: the same backup with its own date of two days ago",
         [&] {
             laterRun(hourAgo, true);
             put(pvr(), older, twoDaysAgo);
         },
         {ScriptedAnswer::Press(0)},
         {line(1, pvr(), atName, twoDaysAgo), line(2, copy, copyWhat, hourAgo.addSecs(5))},
         &olderRows,
         {{copyAside, copyOfNewer}, {keptHour, zeroedStart(newer)}},
         {notUsed(copy, chosenOther)}},
        {"cp of a file that holds every row of the run's copy: it stays, unasked",
         [&] {
             laterRun(hourAgo, true);
             put(pvr(), newerPlus, now);
         },
         {},
         {},
         &newerPlusRows,
         {{copyAside, copyOfNewer}, {keptHour, zeroedStart(newer)}},
         {notUsed(copy, QStringLiteral("všechny jeho řádky beze změny obsahuje i databáze pod jejím jménem"))}},
        {"a database written since, by its dates and its change counter, beside a repair's copy of an hour ago",
         [&] {
             put(keptAt(hourAgo), zeroedStart(older), hourAgo);
             put(copy, copyOfOlder, hourAgo.addSecs(5));
             put(pvr(), newer, now);
         },
         {},
         {},
         &newerRows,
         {{copyAside, copyOfOlder}, {keptHour, zeroedStart(older)}},
         {notUsed(copy, QStringLiteral("databáze pod jejím jménem byla zapsána později a obsahuje novější data"))}},
        {"cp: a backup copied by hand to the name today beside an older version's .tmp of an hour ago",
         [&] {
             put(tmp, newer, hourAgo);
             put(pvr(), older, now);
         },
         {ScriptedAnswer::Press(0)},
         {line(1, pvr(), atName, now),
          line(2, tmp, "původní soubor, který zanechala přerušená údržba databáze starší verze programu", hourAgo)},
         &olderRows,
         {{tmpAside, newer}},
         {notUsed(tmp, chosenOther)}},
    };
    const QRegularExpression datedAside(QStringLiteral("(?<=\\.kopie-hotova|\\.tmp)-\\d{4}-\\d{2}-\\d{2}-\\d{4}$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearBeside();
        QFile::remove(pvr());
        c.leave();
        QList<DialogRequest> requests;
        {
            ScopedScriptedDialogs own;
            for (const ScriptedAnswer &a : c.answers) own->push(a);
            for (int i = 0; i < 20; ++i) own->push(ScriptedAnswer::Press(0));
            InitAplikace(nullptr);
            requests = own->requests();
        }
        QStringList shown;
        for (const DialogRequest &r : requests) shown << r.text;
        ASSERT_NE(TabPvr(), nullptr) << shown.join(u'\n').toStdString();
        UkonciAplikaci();
        if (c.lines.isEmpty()) {
            EXPECT_EQ(shown.filter(question), QStringList());
        } else {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(shown[0].startsWith(question)) << shown[0].toStdString();
            // A line a file, as the dialog shows the lines.
            const QStringList listed = shown[0].mid(question.size()).section(QStringLiteral("\n\n"), 0, 0).split(u'\n');
            ASSERT_EQ(listed.size(), c.lines.size()) << shown[0].toStdString();
            for (qsizetype i = 0; i < listed.size(); ++i)
                EXPECT_TRUE(listed[i].startsWith(c.lines[i])) << listed[i].toStdString() << "\n" << c.lines[i].toStdString();
        }
        EXPECT_EQ(RowsMissing(*c.rows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString())
            << logText().section(QStringLiteral("startuje."), -1).toStdString();
        QMap<QString, QByteArray> found;
        for (const QString &name : beside()) found.insert(QString(name).replace(datedAside, QStringLiteral("-<date>")), FileBytes(data() + name));
        EXPECT_EQ(found.keys(), c.beside.keys());
        for (auto it = c.beside.begin(); it != c.beside.end(); ++it) {
            if (it.value() == anyBytes) continue;
            EXPECT_TRUE(found.value(it.key()) == it.value()) << it.key().toStdString();
        }
        const QString all = shown.join(u'\n');
        for (const QString &sentence : c.said) EXPECT_EQ(all.count(sentence), 1) << sentence.toStdString() << "\n" << all.toStdString();
        // Said only where the database at the name and every evidence show it.
        if (!c.said.join(u' ').contains(QStringLiteral("obsahuje novější data"))) {
            EXPECT_FALSE(all.contains(QStringLiteral("obsahuje novější data"))) << all.toStdString();
        }
        // Said once, asked once.
        EXPECT_EQ(startAnswering({}).size(), 0);
        UkonciAplikaci();
    }
}

// The question of the start through its own window (QDialog::exec()),
// where no database stands, the clock was set back since a repair ten
// minutes ago and a later repair was killed: the window lists the run's copy
// first and says which date lies ahead of the clock; Enter, pressed from a
// timer as a user's key comes, takes the copy, and every other message is
// closed the same way. The earlier repair's kept original stays as it was.
TEST_F(StartLatestData, TheQuestionInItsWindowTakesTheRunsCopyOnEnter)
{
    const QString copy = pvr() + QStringLiteral(".kopie-hotova");
    const QDateTime ahead = minuteOf(now.addSecs(50 * 60)), run = minuteOf(now.addSecs(-600));
    const QString earlier = dated("poskozena", ahead), later = dated("poskozena", run);
    put(earlier, zeroedStart(older), ahead);
    ASSERT_TRUE(WriteFileBytes(earlier + QStringLiteral(".zprava"), QByteArray("{\"zprava\": [\"dřívější zpráva\"]}")));
    put(later, zeroedStart(newer), run);
    {
        QTemporaryDir scratch;
        const QString f = scratch.filePath(QStringLiteral("Pvr_01_0001.mdb"));
        ASSERT_TRUE(WriteFileBytes(f, newer));
        CompactJetDatabase(f);
        put(copy, FileBytes(f), run.addSecs(5));
    }
    QFile::remove(pvr());

    // The program's own dialogs from here on.
    std::unique_ptr<DialogService> scripted = SetDialogService(nullptr);
    const auto back = qScopeGuard([&scripted] { SetDialogService(std::move(scripted)); });
    QStringList windows;
    QPointer<QWidget> pressed;
    int waited = 0;
    bool stuck = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || !w->windowHandle()) return;
        // A key taken closes the window; one that stays is closed, and the test fails.
        if (w == pressed) {
            if (++waited > 100) {
                stuck = true;
                w->close();
            }
            return;
        }
        pressed = w;
        waited = 0;
        QString text;
        for (QLabel *l : w->findChildren<QLabel *>()) text += l->text() + u'\n';
        windows << text;
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    });
    user.start(30);
    InitAplikace(nullptr);
    user.stop();
    EXPECT_FALSE(stuck) << windows.join(u'\n').toStdString();
    ASSERT_NE(TabPvr(), nullptr) << windows.join(u'\n').toStdString();
    UkonciAplikaci();

    ASSERT_FALSE(windows.isEmpty());
    const QString first = windows[0];
    EXPECT_TRUE(first.contains(QStringLiteral("program nemůže sám poznat, který z nich obsahuje nejnovější data")))
        << first.toStdString();
    const qsizetype copyAt = first.indexOf(QStringLiteral("1. %1 (").arg(copy));
    const qsizetype earlierAt = first.indexOf(QStringLiteral("2. %1 (").arg(earlier));
    EXPECT_TRUE(copyAt >= 0 && earlierAt > copyAt) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("data naposledy zapsána %1 (později, než ukazují hodiny počítače nyní)")
                                   .arg(ahead.toString(QStringLiteral("d.M.yyyy H:mm")))))
        << first.toStdString();
    EXPECT_EQ(RowsMissing(newerRows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString());
    EXPECT_EQ(FileBytes(earlier), zeroedStart(older));
    EXPECT_EQ(FileBytes(later), zeroedStart(newer));
    EXPECT_EQ(beside(), (QStringList{QFileInfo(later).fileName(), QFileInfo(earlier).fileName(),
                                     QFileInfo(earlier).fileName() + QStringLiteral(".zprava")}));
    EXPECT_TRUE(windows.join(u'\n').contains(
        QStringLiteral("Poškozený původní soubor databáze zůstal uložen jako %1.").arg(later)))
        << windows.join(u'\n').toStdString();
}

// The original a repair kept, its account shown long ago, is the only file
// left of the database: it comes back, is repaired again and is kept under
// its own name again, so that its account still names it (the new account
// in the old one's place), never under today's date.
TEST_F(StartLatestData, AKeptOriginalThatComesBackIsKeptUnderItsOwnNameAgain)
{
    QFile::remove(pvr());
    const QString kept = dated("poskozena", now.addDays(-20));
    put(kept, zeroedStart(newer), now.addDays(-20));
    ASSERT_TRUE(WriteFileBytes(kept + QStringLiteral(".zprava"), QByteArray("{\"zprava\": [\"dřívější zpráva\"]}")));
    const QList<DialogRequest> requests = startAnswering({});
    ASSERT_NE(TabPvr(), nullptr);
    UkonciAplikaci();
    QStringList shown;
    for (const DialogRequest &r : requests) shown << r.text;
    EXPECT_EQ(RowsMissing(newerRows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString());
    EXPECT_EQ(beside(), (QStringList{QFileInfo(kept).fileName(), QFileInfo(kept).fileName() + QStringLiteral(".zprava")}));
    EXPECT_EQ(FileBytes(kept), zeroedStart(newer));
    EXPECT_TRUE(FileBytes(kept + QStringLiteral(".zprava")).contains("Program dokon")) << FileBytes(kept + QStringLiteral(".zprava")).toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral("Poškozený původní soubor databáze zůstal uložen jako %1.").arg(kept)).size(), 1)
        << shown.join(u'\n').toStdString();
    EXPECT_EQ(startAnswering({}).size(), 0);
    UkonciAplikaci();
}

// A folder at a name the start removes or moves (an unused copy, an
// unfinished copy, an account, the journal of a file that comes back): the
// start moves it aside with what it holds, says so in Czech, and goes on
// with the database, at this start and the next.
TEST_F(StartLatestData, AFolderAtANameTheStartRemovesNeverEndsIt)
{
    const QDateTime run = now.addSecs(-3600);
    const QString kept = dated("poskozena", run);
    struct Case {
        const char *what;
        QString folder;
        bool database; // the database at the name; else its kept original comes back
    };
    const Case cases[] = {
        {"an unused complete copy", pvr() + QStringLiteral(".kopie-hotova"), true},
        {"an unfinished copy", pvr() + QStringLiteral(".kopie-neuplna"), true},
        {"an unshown account", kept + QStringLiteral(".zprava-neukazana"), true},
        {"the journal of a kept original that comes back", pvr() + QStringLiteral("-journal"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearBeside();
        QFile::remove(pvr());
        if (c.database) put(pvr(), newer, now);
        else put(kept, newer, run);
        if (c.database && c.folder.contains(QLatin1String(".zprava"))) put(kept, zeroedStart(newer), run);
        ASSERT_TRUE(QDir().mkpath(c.folder + QStringLiteral("/uvnitr")));
        ASSERT_TRUE(WriteFileBytes(c.folder + QStringLiteral("/uvnitr/soubor"), QByteArray("obsah")));
        const QStringList shown = start();
        ASSERT_NE(TabPvr(), nullptr) << otazky();
        UkonciAplikaci();
        EXPECT_EQ(RowsMissing(newerRows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString());
        const QStringList moved = QDir(data()).entryList({QStringLiteral("Pvr_01_0001.mdb.slozka-*")}, QDir::Dirs);
        ASSERT_EQ(moved.size(), 1) << beside().join(u' ').toStdString();
        EXPECT_EQ(FileBytes(data() + moved[0] + QStringLiteral("/uvnitr/soubor")), QByteArray("obsah"));
        const QStringList named = shown.filter(QStringLiteral("složka, ne soubor. Program ji nepoužije; zůstala beze změny "
                                                              "uložena jako %1.")
                                                   .arg(data() + moved[0]));
        EXPECT_EQ(named.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_FALSE(logText().contains(QStringLiteral("neočekávané"))) << logText().toStdString();
        EXPECT_EQ(start(), QStringList()) << otazky();
        UkonciAplikaci();
        QDir(data() + moved[0]).removeRecursively();
    }
}

// Links at the names the start reads: one at the sound database's journal
// is set aside, never taken for a journal (the database is not repaired);
// a link at the name that leads nowhere, beside the database's kept
// original, makes no new database where it leads; links in a loop at the
// name are named as such.
TEST_F(StartLatestData, LinksAtTheStartsNamesAreNamedAndNeverFollowed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString foreignJournal = elsewhere.filePath(QStringLiteral("cizi-journal"));
    ASSERT_TRUE(WriteFileBytes(foreignJournal, QByteArray(4096, 'j')));

    // The journal.
    clearBeside();
    put(pvr(), newer, now);
    ASSERT_TRUE(QFile::link(foreignJournal, pvr() + QStringLiteral("-journal")));
    QStringList shown = start();
    ASSERT_NE(TabPvr(), nullptr) << otazky();
    UkonciAplikaci();
    EXPECT_EQ(shown.filter(QStringLiteral("pravděpodobně porušena")), QStringList()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral("ležel pod jménem jejího deníku %1-journal symbolický odkaz na %2")
                               .arg(pvr(), foreignJournal))
                  .size(),
              1)
        << shown.join(u'\n').toStdString();
    EXPECT_EQ(RowsMissing(newerRows, TableRows(pvr(), QStringLiteral("Vyrobny"))), QString());
    EXPECT_EQ(FileBytes(foreignJournal), QByteArray(4096, 'j'));

    // A link that leads nowhere beside the kept original.
    clearBeside();
    QFile::remove(pvr());
    const QString kept = dated("poskozena", now.addDays(-1));
    put(kept, zeroedStart(newer), now.addDays(-1));
    const QString nowhere = elsewhere.filePath(QStringLiteral("chybi/Pvr_01_0001.mdb"));
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("chybi"))));
    ASSERT_TRUE(QFile::link(nowhere, pvr()));
    shown = start();
    EXPECT_EQ(TabPvr(), nullptr);
    EXPECT_EQ(shown.filter(QStringLiteral("je symbolický odkaz na soubor %1, který neexistuje. Vedle odkazu ale leží "
                                          "soubory, které mohou obsahovat data databáze: %2.")
                               .arg(nowhere, kept))
                  .size(),
              1)
        << shown.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(FileBytes(kept), zeroedStart(newer));
    if (TabPvr() || TLogMX::exists()) UkonciAplikaci();

    // A loop.
    QFile::remove(pvr());
    clearBeside();
    const QString other = data() + QStringLiteral("druhy.mdb");
    ASSERT_TRUE(QFile::link(other, pvr()));
    ASSERT_TRUE(QFile::link(pvr(), other));
    shown = start();
    EXPECT_EQ(TabPvr(), nullptr);
    EXPECT_EQ(shown.filter(QStringLiteral("Na místě databáze %1 je symbolický odkaz, který nevede k žádnému souboru "
                                          "(odkazy tvoří smyčku)")
                               .arg(pvr()))
                  .size(),
              1)
        << shown.join(u'\n').toStdString();
    if (TabPvr() || TLogMX::exists()) UkonciAplikaci();
    QFile::remove(other);
    QFile::remove(pvr());
}

} // namespace
