/*
 * Tests the log by writing into a temporary folder under a fixed clock, so whole lines can be
 * compared with their time stamps. A write passes the severity filter, is formatted and appended
 * to the file, and may then set the error flag and show a message, which the fixture records
 * instead of displaying. The clock, the error flag and the program-wide log are shared state
 * outside the fixture, so tests that change them must put them back. Further tests cover monthly
 * rotation, a file locked by another writer, threads, exceptions and reading back from a given
 * day.
 */
#include "LogMX.h"

#include "CoreServices.h"
#include "Exception.h"
#include "FileLock.h"
#include "ProgramFolder.h"
#include "QtTestText.h"
#include "StrUtilsMX.h"
#include "Win1250.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/time.h>
#include <thread>

namespace {
// `dir` is declared first and so destroyed last: the folder outlives the log that writes into it.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrorLogged();
        // The fixed time gives the beginning that many expected lines share: "050220130000", the
        // day, month and year followed by 0000, then "5.2.2013 14:03:09".
        setClock(EncodeDateTime(2013, 2, 5, 14, 3, 9, 0));
        log.SetLogDir(dir.path() + "/");
        log.SetLogFile("PvrLog.txt");
        services->logMessage = [this](const QString &text, int icon) { shown.push_back({text, icon}); };
    }
    void TearDown() override
    {
        // The provider and the flag outlive the fixture, so without this a later test would run
        // with this test's time and result.
        SetNowProvider({});
        ResetErrorLogged();
    }

    void setClock(TDateTime now)
    {
        // The time is captured by value, because the provider is called long after this parameter
        // is gone.
        SetNowProvider([now] { return now; });
    }
    QString path(const QString &name = "PvrLog.txt") const { return dir.filePath(name); }
    // Gives "<missing>" for a file that cannot be opened, so a test can tell it from a file that
    // exists and is empty.
    QString content(const QString &name = "PvrLog.txt") const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? FromWin1250(f.readAll()) : QString("<missing>");
    }
    void setModified(const QString &name, TDateTime when)
    {
        const qint64 secs = DateTimeToQDateTime(when).toSecsSinceEpoch();
        // The two entries are the access time and the modification time, both in whole seconds.
        const struct timeval times[2] = {{secs, 0}, {secs, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path(name)).constData(), times), 0);
    }

    QTemporaryDir dir;
    ScopedServices<TCoreServices> services;
    TLogMX log;
    std::vector<std::pair<QString, int>> shown;
};
} // namespace

TEST_F(LogTest, LineFormat)
{
    log.SetJmenoUziv("adm");
    // The fields are separated by tabs: date, time, severity, user and text, ended by CR LF. Where
    // no user is set, as in other tests, the field stays empty and two tabs follow each other.
    log.Write(lsWarning, qs("Pozor, žluťoučký kůň"));
    EXPECT_EQ(content(), qs("050220130000\t5.2.2013 14:03:09\tWARNING\tadm\tPozor, žluťoučký kůň\r\n"));
    QFile raw(path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("\x9elu\x9dou\xe8k\xfd")); // Windows-1250 on disk

    log.Write("druhy");
    EXPECT_TRUE(content().endsWith("\tINFO\tadm\tdruhy\r\n"));
}

TEST_F(LogTest, SeverityFilterAndErrorFlag)
{
    // An entry that is filtered out has no side effects: an error below a minimum of lsFatal, or
    // in a disabled log, is neither written nor flagged nor shown, although the dialog is asked
    // for in every case.
    const struct {
        TLogSeverity severity, minimum;
        bool enabled, written, flagged;
    } cases[] = {
        {lsDebug, lsInfo, true, false, false},  {lsInfo, lsInfo, true, true, false},
        {lsWarning, lsInfo, true, true, false}, {lsError, lsInfo, true, true, true},
        {lsFatal, lsError, true, true, true},   {lsError, lsFatal, true, false, false},
        {lsError, lsDebug, false, false, false},
    };
    for (const auto &c : cases) {
        ResetErrorLogged();
        // The file is removed before each case, so its existence afterwards shows whether this
        // very call wrote.
        QFile::remove(path());
        log.SetEnabled(c.enabled);
        log.SetMinimumSeverity(c.minimum);
        log.Write(c.severity, "x", true);
        EXPECT_EQ(QFile::exists(path()), c.written) << int(c.severity) << "/" << int(c.minimum);
        EXPECT_EQ(ErrorLogged(), c.flagged) << int(c.severity) << "/" << int(c.minimum);
        EXPECT_EQ(shown.size(), c.written ? 1u : 0u);
        shown.clear();
    }
}

TEST_F(LogTest, LineBreaksBecomeSpacesUnlessAskedToKeep)
{
    // The CR LF pair becomes a single blank and the tab another, giving "a b c". The fourth
    // argument of the next call, false, keeps the text as it is.
    log.Write("a\r\nb\tc");
    log.Write(lsInfo, "d\r\ne\tf", false, false);
    EXPECT_EQ(content(), "050220130000\t5.2.2013 14:03:09\tINFO\t\ta b c\r\n"
                         "050220130000\t5.2.2013 14:03:09\tINFO\t\td\r\ne\tf\r\n");
}

TEST_F(LogTest, DialogShowsTheStartOfTheTextWithTheSeverityIcon)
{
    const QString text(500, 'x');
    log.Write(lsError, text, true);
    log.Write(lsWarning, "w", true);
    log.Write(lsDebug, "d", true);
    log.Write(lsFatal, "f", true);
    ASSERT_EQ(shown.size(), 4u);
    // The dialog gets the first 200 of the 500 characters, while the file, checked at the end,
    // holds the whole text.
    EXPECT_EQ(shown[0].first, QString(200, 'x'));
    EXPECT_EQ(shown[0].second, 16);
    EXPECT_EQ(shown[1].second, 48);
    EXPECT_EQ(shown[2].second, 64);
    EXPECT_EQ(shown[3].second, 16);
    EXPECT_TRUE(content().contains(text));
}

TEST_F(LogTest, RotationAcrossTheYearBoundary)
{
    // Rotation names the old file after the month before the current one. In January that is
    // December of the previous year, hence 2012.12, and on 1 March 2013 it is 2013.02.
    setClock(EncodeDateTime(2013, 1, 10, 8, 0, 0, 0));
    log.Write("stary");
    log.LogRotate();
    const QString rotated = content("PvrLog.txt.2012.12");
    EXPECT_TRUE(rotated.contains("stary"));
    EXPECT_TRUE(rotated.endsWith(qs("\tKonec tohoto souboru, zakládám nový.\r\n")));
    EXPECT_EQ(content(), qs("100120130000\t10.1.2013 8:00:00\tINFO\t\tZačátek nového souboru\r\n"));

    // The current file was started today, so a second call must not move it over the file just
    // rotated; the opening line stays the single one.
    log.LogRotate(); // the same day: nothing moves
    EXPECT_EQ(content("PvrLog.txt.2012.12"), rotated);
    EXPECT_EQ(content().count("\r\n"), 1);

    setClock(EncodeDateTime(2013, 3, 1, 8, 0, 0, 0));
    log.LogRotate();
    EXPECT_TRUE(QFile::exists(path("PvrLog.txt.2013.02")));
}

TEST_F(LogTest, NoRotationWithoutACurrentFile)
{
    // With nothing to move, rotation must neither make an empty archive nor start a new current
    // file.
    log.LogRotate();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(QFile::exists(path("PvrLog.txt.2013.01")));
}

TEST_F(LogTest, MovedFilesOlderThan180DaysAreDeleted)
{
    const TDateTime today = EncodeDate(2013, 7, 1);
    // A quarter of a day is 6:00, the time in the line expected below.
    setClock(today + 0.25);
    for (const char *name : {"PvrLog.txt.2012.12", "PvrLog.txt.2013.01", "PvrLog.txt.2013.06", "Jiny.txt.2012.01"})
        QFile(path(name)).open(QIODevice::WriteOnly);
    // The files were made just now, so their age has to be set by hand. Against the clock at 6:00
    // these two are 180.75 and 178.75 days old, one on each side of the limit. Jiny.txt is older
    // still but belongs to another log's name, so it must stay.
    setModified("PvrLog.txt.2012.12", today - 181 + 0.5);
    setModified("PvrLog.txt.2013.01", today - 179 + 0.5);
    setModified("Jiny.txt.2012.01", today - 400);
    log.LogRotate();
    EXPECT_FALSE(QFile::exists(path("PvrLog.txt.2012.12")));
    EXPECT_TRUE(QFile::exists(path("PvrLog.txt.2013.01")));
    EXPECT_TRUE(QFile::exists(path("PvrLog.txt.2013.06")));
    EXPECT_TRUE(QFile::exists(path("Jiny.txt.2012.01")));
    EXPECT_EQ(content(), qs("010720130000\t1.7.2013 6:00:00\tINFO\t\tMažu starý log ") + path("PvrLog.txt.2012.12")
                             + "\r\n");
}

TEST_F(LogTest, BusyFileIsRetriedThenWritten)
{
    FileLock other; // another instance appending
    ASSERT_EQ(other.tryLock(path(), FileLock::Mode::Exclusive), FileLock::Result::Locked);
    std::vector<int> waits;
    // The other lock is released during the ninth wait, so the try after it succeeds. The next
    // test shows that nine waits are also the limit, which makes this the last chance to write.
    log.SetRetryWaitHook([&](int attempt, int ms) {
        waits.push_back(ms);
        if (attempt == 9) other.unlock();
    });
    log.Write(lsError, "po cekani");
    EXPECT_EQ(waits.size(), 9u);
    for (int ms : waits) EXPECT_TRUE(ms >= 10 && ms <= 100) << ms;
    EXPECT_EQ(content().count("po cekani"), 1);
    EXPECT_TRUE(ErrorLogged());
}

TEST_F(LogTest, FileBusyThroughEveryAttemptGoesToStandardError)
{
    FileLock other;
    ASSERT_EQ(other.tryLock(path(), FileLock::Mode::Exclusive), FileLock::Result::Locked);
    int waits = 0;
    log.SetRetryWaitHook([&](int, int) { ++waits; });
    ::testing::internal::CaptureStderr();
    log.Write(lsError, "nezapsano", true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(waits, 9);
    // The line that could not be stored goes to standard error in the same format, so the entry is
    // not lost.
    EXPECT_EQ(err, "050220130000\t5.2.2013 14:03:09\tERROR\t\tnezapsano\r\n");
    // Empty and not "<missing>": the file exists since it was locked, but nothing was added to it.
    EXPECT_EQ(content(), "");
    EXPECT_EQ(shown.size(), 1u); // the dialog and the flag still follow
    EXPECT_TRUE(ErrorLogged());
}

TEST_F(LogTest, MissingFolderIsRaised)
{
    // A missing folder is neither created nor treated like a busy file: the error reaches the
    // caller.
    log.SetLogDir(dir.filePath("nic/"));
    EXPECT_THROW(log.Write("x"), EInOutError);
}

TEST_F(LogTest, ConcurrentWritersLoseNoLine)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 100; ++i) log.Write(QString("t%1 line %2").arg(t).arg(i));
        });
    for (auto &th : threads) th.join();
    // Four threads of 100 lines must give 400, and a line mixed into another would show as a wrong
    // count or a wrong beginning.
    const QStringList lines = content().split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 400);
    for (const QString &line : lines) EXPECT_TRUE(line.startsWith("050220130000\t")) << line.toStdString();
}

TEST_F(LogTest, ExceptionWithItsStackStaysOneLine)
{
    try {
        throw EConvertError("spatne cislo");
    } catch (const Exception &e) {
        LogException(e.message(), &log, "ReadINI");
    }
    const QString text = content();
    EXPECT_EQ(text.count("\r\n"), 1);
    // The breaks inside the stack text are left as a lone CR, so the record holds a single CR LF,
    // at its end. That is why the dashes are followed by CR and then CR LF.
    EXPECT_TRUE(text.contains(qs("\tERROR\t\tReadINI spatne cislo Zásobník, generovaný 5.2.2013 14:03:09\r")));
    EXPECT_TRUE(text.endsWith(QString(78, '-') + "\r\r\n"));
    EXPECT_TRUE(ErrorLogged());

    QFile::remove(path());
    try {
        throw std::runtime_error("cizi");
    } catch (const std::exception &e) {
        // A foreign exception brings no stack text, so the message is followed by a blank and
        // nothing more. The severity given here replaces the default, ERROR.
        LogException(e.what(), &log, QString(), lsWarning);
    }
    EXPECT_EQ(content(), "050220130000\t5.2.2013 14:03:09\tWARNING\t\tcizi \r\n");
    // The log may be null; the call must simply return.
    LogException("bez logu", nullptr);
}

TEST_F(LogTest, WriteLogGoesToTheProgramLogWhenThereIsOne)
{
    // Starts from no program log, whatever ran before.
    TLogMX::reset();
    EXPECT_EQ(ProgramLog(), nullptr);
    WriteLog(lsError, "nikam"); // no log: nothing written, nothing raised

    auto own = std::make_unique<TLogMX>();
    own->SetLogDir(dir.path() + "/");
    own->SetLogFile("PvrLog.txt");
    // The plain pointer is kept because `own` is empty after the move. `install` takes ownership
    // and hands back the log it replaces: null the first time, this one at the end.
    TLogMX *installed = own.get();
    EXPECT_EQ(TLogMX::install(std::move(own)), nullptr);
    EXPECT_EQ(ProgramLog(), installed);
    WriteLog(lsWarning, qs("první\r\ndruhý"));
    // Here true as the last argument keeps the line breaks, the opposite sense of the fourth
    // argument of `Write`.
    WriteLog(lsInfo, qs("řádek\r\npo řádku"), true);
    const QString text = content();
    EXPECT_TRUE(text.contains(qs("WARNING\t\tprvní druhý\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(qs("INFO\t\třádek\r\npo řádku\r\n"))) << text.toStdString();
    EXPECT_EQ(TLogMX::install(nullptr).get(), installed);
    EXPECT_EQ(ProgramLog(), nullptr);
}

TEST_F(LogTest, ReadLogSinceKeepsTheTailFromTheGivenDay)
{
    QString text;
    for (int day = 1; day <= 7; ++day) {
        setClock(EncodeDateTime(2013, 3, day, 10, 0, 0, 0));
        text += log.FormatLine(lsInfo, QString("den %1").arg(day), true);
        // Two lines without a date, after days 3 and 6, make nine lines in all. Such a line
        // belongs to the dated one before it, so reading from 6 March gives day 6, its
        // continuation and day 7.
        if (day == 3 || day == 6) text += "pokracovani bez data\r\n";
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWin1250(text));
    f.close();

    const QStringList tail = ReadLogSince(path(), EncodeDate(2013, 3, 6));
    ASSERT_EQ(tail.size(), 3);
    EXPECT_TRUE(tail[0].endsWith("den 6"));
    EXPECT_EQ(tail[1], "pokracovani bez data");
    EXPECT_TRUE(tail[2].endsWith("den 7"));
    EXPECT_EQ(ReadLogSince(path(), EncodeDate(2013, 2, 1)).size(), 9);
    EXPECT_TRUE(ReadLogSince(path(), EncodeDate(2013, 4, 1)).isEmpty());
    EXPECT_THROW(ReadLogSince(path("nic"), 0), EInOutError);
}

TEST_F(LogTest, ProgramLogLivesInTheProgramFoldersTmp)
{
    const ProgramFolder folder(dir.filePath("home"));
    TLogMX &programLog = TLogMX::createProgramLog(folder);
    EXPECT_TRUE(TLogMX::exists());
    EXPECT_EQ(&TLogMX::instance(), &programLog);
    EXPECT_EQ(programLog.LogDir(), folder.path(ProgramFolder::Sub::Tmp));
    // Writing into a missing folder raises an error, so this also shows that the tmp folder was
    // made beforehand.
    programLog.Write("start");
    EXPECT_TRUE(QFile::exists(dir.filePath("home/tmp/PvrLog.txt")));
    // Removes the program log while its folder still exists and leaves none for the next test.
    TLogMX::reset();
    EXPECT_FALSE(TLogMX::exists());
}
