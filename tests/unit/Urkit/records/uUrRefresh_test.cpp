/*
 * Exercises the refresh signalling by which running instances tell one another that data changed.
 * An instance that saves raises a 4-byte counter file in the lock directory; the others compare it
 * with the value they know and post a message to the application, where a recorder collects it.
 * Saving and polling are also run inside transactions and beside worker threads, where the work is
 * noted as owed and done at the end. An instance reads the counter first so that it has a value to
 * compare with, and the recorder must flush Qt's queue before its messages can be checked.
 */
#include "UrCoordinatorFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "uUrRefreshEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Builds the expected file content by shifting an unsigned copy, so the result depends neither on
// the sign nor on the machine's byte order: 0x01020304 gives the bytes 04 03 02 01.
QByteArray le(int32_t v)
{
    const uint32_t u = uint32_t(v);
    const char bytes[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    return QByteArray(bytes, 4);
}

// Records the coordinator's messages posted to the application.
class MessageRecorder : public QObject {
public:
    // The defaulted comparison lets whole vectors of messages be compared, so a missing, extra or
    // misplaced message fails a test.
    struct Msg {
        int msg, wParam, lParam;
        friend bool operator==(const Msg &, const Msg &) = default;
    };
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The filter sees events of other types too, so the type has to be checked before the
        // cast.
        if (e->type() == TUrMessageEvent::RefreshType) {
            const auto *m = static_cast<TUrMessageEvent *>(e);
            messages.push_back({m->Msg, m->WParam, m->LParam});
        }
        // False passes the event on to its receiver; recording does not swallow it.
        return false;
    }
    std::vector<Msg> take()
    {
        // Posted events wait in the queue until an event loop runs, and most tests run none. They
        // are delivered here, and the list is then emptied, so a call returns only what came since
        // the previous one.
        QCoreApplication::sendPostedEvents();
        return std::exchange(messages, {});
    }
    std::vector<Msg> messages;
};

class UrRefresh : public UrCoordinator {
protected:
    void SetUp() override
    {
        UrCoordinator::SetUp();
        app = std::make_unique<QCoreApplication>(argc, argv);
        app->installEventFilter(&recorder);
    }
    void TearDown() override
    {
        // The application goes while the recorder it filters through still exists, and before the
        // base fixture clears up.
        app.reset();
        UrCoordinator::TearDown();
    }
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are members and not locals of SetUp.
    int argc = 1;
    char arg0[5] = "test";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    MessageRecorder recorder;
};

using Msg = MessageRecorder::Msg;
constexpr int Pvr = int(aplPelvar);
constexpr int kSpolApl = int(aplSpol);

} // namespace

TEST_F(UrRefresh, CountersInTheLockDirectory)
{
    // The instances use different users because a second login of the same user to one database is
    // refused.
    auto a = make(QStringLiteral("adm"));
    auto b = make(QStringLiteral("jan"));
    a->ReadIdRefreshe(false);
    b->ReadIdRefreshe(false);
    // -1 stands for a counter without any signal, so the first signal writes 0.
    EXPECT_EQ(a->IdRefreshu(false), -1); // nothing signalled yet
    a->CheckRefresh(false);
    EXPECT_TRUE(recorder.take().empty());

    a->SendRefresh(false, false);
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Pvr_1")), le(0));
    EXPECT_EQ(a->IdRefreshu(false), 0);
    EXPECT_TRUE(recorder.take().empty()); // one's own signal is no news

    b->CheckRefresh(false);
    EXPECT_EQ(recorder.take(), std::vector<Msg>({{WM_UR_REFRESH, Pvr, 0}}));
    // The check before took over the value 0, so an unchanged file gives no second message.
    b->CheckRefresh(false);
    EXPECT_TRUE(recorder.take().empty());

    // The shared database's counter; a larger value is written little-endian.
    QFile f(lockDir + QStringLiteral("PoslAkt_1_Spol_0"));
    // b has never read this counter, so whatever stands in the file counts as another instance's
    // change. SendRefresh posts that message first and then raises the value by one, from
    // 0x01020304 to 0x01020305.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(le(0x01020304));
    f.close();
    b->SendRefresh(true, false);
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Spol_0")), le(0x01020305));
    EXPECT_EQ(recorder.take(), std::vector<Msg>({{WM_UR_REFRESH, kSpolApl, 0}})); // others' change seen first

    // A counter below the known one is only logged.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(le(3));
    f.close();
    b->CheckRefresh(true);
    EXPECT_TRUE(recorder.take().empty());
    // The known value does not go down with the file, otherwise old signals would be reported
    // again.
    EXPECT_EQ(b->IdRefreshu(true), 0x01020305);
    EXPECT_TRUE(logText().contains(QStringLiteral("Z refresh souboru bylo načteno menší Id, než jaké je v aplikaci!")));

    // A file still being created (shorter than 4 bytes) is read again later.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening for writing truncates, so closing at once leaves a file of zero bytes.
    f.close();
    b->CheckRefresh(true);
    EXPECT_TRUE(recorder.take().empty());
    b->ReadIdRefreshe(true);
    EXPECT_TRUE(logText().contains(QStringLiteral("Nelze načíst Id Refreshe.")));
}

TEST_F(UrRefresh, TimerPostsTheMessageWhenAnotherInstanceSaves)
{
    auto a = make(QStringLiteral("adm"));
    auto b = make(QStringLiteral("jan"));
    // Both counters are read beforehand so that the timer has a starting value for each database.
    a->ReadIdRefreshe(false);
    a->ReadIdRefreshe(true);
    a->SetRefreshInterval(10);
    // The shared database is signalled first on purpose: the order expected below comes from the
    // tick, not from the order of saving. Both signals are written before events are processed, so
    // one tick can find them both.
    b->SendRefresh(true, false);
    b->SendRefresh(false, false);

    std::vector<Msg> got;
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as both messages are in; the time limit only keeps a broken timer from hanging
    // the test.
    while (got.size() < 2 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (const Msg &m : recorder.take()) got.push_back(m);
    }
    EXPECT_EQ(got, std::vector<Msg>({{WM_UR_REFRESH, Pvr, 0}, {WM_UR_REFRESH, kSpolApl, 0}})); // product first
}

TEST_F(UrCoordinator, TwoCounterWritersLoseNoIncrement)
{
    // The directory is created before the children start, so they do not compete for that too.
    QDir().mkpath(lockDir);
    constexpr int PerWriter = 2000;
    std::vector<std::unique_ptr<ForkedChild>> writers;
    for (const char *kod : {"w1", "w2"})
        writers.push_back(std::make_unique<ForkedChild>([&, kod](ForkedChild &self) {
            auto w = make(QString::fromLatin1(kod));
            w->ReadIdRefreshe(false);
            // Reports ready and waits, so that both loops start together and really overlap.
            self.send('r');
            self.receive();
            for (int i = 0; i < PerWriter; ++i) w->SendRefresh(false, false);
            // A child's log is checked in the child itself and reaches the parent as the exit
            // code: 2 after a failed write, otherwise 0.
            return logText().contains(QStringLiteral("Nelze zapsat refresh.")) ? 2 : 0;
        }));
    for (auto &w : writers) w->receive();
    for (auto &w : writers) w->send('g');
    for (auto &w : writers) EXPECT_EQ(w->wait(), 0);
    // Two writers make 4000 signals. The first one writes 0, so the last must write 3999; a lost
    // increment would leave a smaller number.
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Pvr_1")), le(2 * PerWriter - 1));
}

TEST_F(UrRefresh, SignalsInsideTransactionsWaitForTheirEnd)
{
    auto a = make(QStringLiteral("adm"));
    auto b = make(QStringLiteral("jan"));
    a->ReadIdRefreshe(false);
    // The second argument says that a transaction is running, so the signal is only remembered and
    // no file appears.
    a->SendRefresh(false, true);
    EXPECT_TRUE(a->IsDelayedRefresh(false));
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("PoslAkt_1_Pvr_1")));
    a->EndTransaction(true, false); // still inside: nothing yet
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("PoslAkt_1_Pvr_1")));
    a->EndTransaction(false, false);
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Pvr_1")), le(0));
    // The first real end cleared the debt, so a repeated call must not raise the counter to 1.
    a->EndTransaction(false, false); // once only
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Pvr_1")), le(0));

    // Switched off, a save signals nothing.
    b->SetEnabled(false);
    b->SendRefresh(false, false);
    EXPECT_EQ(fileBytes(QStringLiteral("PoslAkt_1_Pvr_1")), le(0));
}

TEST_F(UrRefresh, PendingStateWithoutAutoRefresh)
{
    auto a = make(QStringLiteral("adm"));
    a->SetAutoRefresh(false);
    // Without automatic refresh the message is still posted, and the state stays pending until a
    // call whose second argument is true. That argument also travels as the message's lParam, 0
    // and then 1.
    a->DoOnRefresh(false, false);
    EXPECT_TRUE(a->RefreshPending());
    a->DoOnRefresh(true, true);
    EXPECT_FALSE(a->RefreshPending());
    EXPECT_EQ(recorder.take(), std::vector<Msg>({{WM_UR_REFRESH, Pvr, 0}, {WM_UR_REFRESH, kSpolApl, 1}}));
    a->SetAutoRefresh(true);
    a->DoOnRefresh(false, false);
    EXPECT_FALSE(a->RefreshPending());
}

TEST_F(UrRefresh, UpdatesWaitForTransactionsAndWorkerThreads)
{
    auto a = make(QStringLiteral("adm"));
    // Gives the product database a known starting id, so each poll's step of 5 can be followed:
    // 40, 45, 50.
    a->SetIdPoslZmeny(false, 40);
    // The product database's connection tells whether a transaction runs.
    TAdoConnectionMX db;
    db.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Pvr.mdb")), QString()));
    db.Open();
    a->SetConnection(false, &db);
    // One registered thread is the main one alone; a higher count means a worker is running and
    // holds updates back.
    int threads = 1;
    std::vector<std::pair<bool, int>> polls;
    a->Hooks().RegisteredThreadCount = [&] { return threads; };
    a->Hooks().Poll = [&](TUrPollArgs &args) {
        EXPECT_TRUE(a->ProbihaAktualizace());
        EXPECT_EQ(args.Apl, args.Spol ? aplSpol : aplPelvar);
        EXPECT_TRUE(args.Callback);
        polls.emplace_back(args.Spol, args.IdPoslZmeny);
        // The poll hands its progress back through args, and the coordinator stores it as the id
        // for the next poll.
        args.IdPoslZmeny += 5;
    };

    a->AktualizujData(false);
    EXPECT_EQ(polls, (std::vector<std::pair<bool, int>>{{false, 40}}));
    EXPECT_EQ(a->GetIdPoslZmeny(false), 45);
    EXPECT_FALSE(a->ProbihaAktualizace());

    // During a transaction: owed, run once when it ends.
    db.BeginTrans(QStringLiteral("Post"));
    a->AktualizujData(false);
    EXPECT_TRUE(a->IsDelayedUpdate(false));
    EXPECT_EQ(polls.size(), 1u);
    db.CommitTrans();
    // The first call runs the owed update and moves the id from 45 to 50; the second finds nothing
    // owed.
    a->EndTransaction(false, false);
    a->EndTransaction(false, false);
    EXPECT_EQ(polls.size(), 2u);
    EXPECT_EQ(a->GetIdPoslZmeny(false), 50);

    // While a worker thread runs: owed until it ends.
    threads = 2;
    a->AktualizujData(true);
    // The end of a transaction does not release the update while the worker still counts.
    a->EndTransaction(false, true);
    EXPECT_EQ(polls.size(), 2u);
    threads = 1;
    a->ThreadUnregistered();
    a->ThreadUnregistered();
    EXPECT_EQ(polls.size(), 3u);
    EXPECT_TRUE(polls.back().first);

    // A failing poll is logged; the id it reached is kept.
    a->Hooks().Poll = [](TUrPollArgs &args) {
        // The id is moved before the exception, to show that progress survives a poll that fails
        // halfway.
        args.IdPoslZmeny = 77;
        throw Exception(QStringLiteral("broken row"));
    };
    a->AktualizujData(false);
    EXPECT_EQ(a->GetIdPoslZmeny(false), 77);
    EXPECT_FALSE(a->ProbihaAktualizace());
    EXPECT_TRUE(logText().contains(QStringLiteral("Chyba při refreshi:")));
    EXPECT_TRUE(logText().contains(QStringLiteral("broken row")));

    // The local bring-up: no callback, the advanced id stored back also on failure.
    EXPECT_THROW(a->AktualizujLokal(true, true, false), Exception);
    EXPECT_EQ(a->GetIdPoslZmeny(true), 77);
    EXPECT_FALSE(a->ProbihaAktualizace());

    // It is asked for again at every tick until it succeeds; the same error is logged once.
    EXPECT_TRUE(a->PollFailed(false));
    // Drops earlier messages so that only those of the tick are compared. The counter file has not
    // changed, so the message comes from the failed poll alone, and the failed local run adds none
    // for the shared database.
    recorder.take();
    a->TimerTick();
    EXPECT_EQ(recorder.take(), std::vector<Msg>({{WM_UR_REFRESH, Pvr, 0}}));
    a->AktualizujData(false);
    EXPECT_EQ(logText().count(QStringLiteral("broken row")), 1);
    // A poll that returns normally clears the failure, and with it the repeated request at each
    // tick.
    a->Hooks().Poll = [](TUrPollArgs &) {};
    a->AktualizujData(false);
    EXPECT_FALSE(a->PollFailed(false));
    a->TimerTick();
    EXPECT_TRUE(recorder.take().empty());
}
