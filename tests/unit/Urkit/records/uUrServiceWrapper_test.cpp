/*
 * Exercises the coordination of program instances through lock files: one login per user and
 * database, table locks written as lines into the user's own file, the integrity check that
 * repairs a database after a crash, switching users and the life of the global wrapper. A login is
 * live while its process holds the file; a file nobody holds is stale and is treated as left by a
 * crash. Forked children play the other instances where real concurrency or a sudden end matters.
 * They talk to the parent in single characters and report their result as the exit code, so parent
 * and child must send and receive in matching order.
 */
#include "UrCoordinatorFixture.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "ErrorText.h"
#include "FrameworkTables.h"
#include "UrTestClasses.h"
#include "uUrClassList.h"

#include "CoreServices.h"
#include "DateTime.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uUrLockFiles.h"
#include "uUrShellServices.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// The exact text matters: the concurrent test uses it to tell a refused login from any other
// error.
const QString LoggedInAdm = QStringLiteral("K tomuto modulu je uživatel \"adm\" již přihlášen na jiném počítači. Aplikace se ukončí.");
// One table of the product database and one of the shared database, because the two kinds differ
// in how far a lock reaches.
const TTypTabAg Faktury = MakeTypTabAg(aplPelvar, 12, 0);
const TTypTabAg Uzivatele = MakeTypTabAg(aplSpol, 3, 0);

// The record class registered for the invoices' table identity.
class TFakturyClass : public TZaznamClassOf<TFakturyClass, TZaznamClass, TZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TFaktury"); }
    // This is the name that appears in the lock error once the class is registered.
    QString GetName() const override { return QStringLiteral("Faktury"); }
    // The application and the table type have to agree with Faktury, otherwise the error message
    // would not find this class.
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 12; }
    QString GetTableName() const override { return QStringLiteral("Fak"); }
};

} // namespace

namespace {
// Lets the waiting children try at once, then counts who got in (exit 1) and who was refused (exit 2).
template <class Children>
std::pair<int, int> goAndTally(Children &children)
{
    // The three passes must stay separate. Each child answers only after its attempt, so after the
    // second pass everyone has tried, and only then may anyone leave. In a single loop the winner
    // would end and free its lock before the next child tried.
    for (auto &c : children) c->send('g');
    for (auto &c : children) c->receive();
    for (auto &c : children) c->send('e');
    int in = 0, refused = 0;
    for (auto &c : children) {
        // An exit code other than 1 or 2 enters neither sum, so an unexpected error shows up as a
        // wrong total.
        const int rc = c->wait();
        in += rc == 1;
        refused += rc == 2;
    }
    return {in, refused};
}
} // namespace

TEST_F(UrCoordinator, OneLoginPerUserApplicationAndDatabase)
{
    auto first = make(QStringLiteral("adm"));
    EXPECT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_adm")));
    // A login alone leaves the file empty; its existence and the hold on it are what count, and
    // lines come only with table locks.
    EXPECT_EQ(fileBytes(QStringLiteral("LockFile_1_Pvr_1_adm")), QByteArray());

    // The last argument leaves the instance switched off, so the login is attempted by SetEnabled
    // where the error can be caught.
    auto second = make(QStringLiteral("adm"), 1, false);
    EXPECT_EQ(errorOf([&] { second->SetEnabled(true); }), QStringLiteral("EErrorMX: ") + LoggedInAdm);
    EXPECT_FALSE(second->HasLockFile());
    // The refused start left the first one's file alone.
    EXPECT_TRUE(first->HasLockFile());
    EXPECT_FALSE(first->CanDeleteUser(QStringLiteral("adm")));

    // Another database, another storage, another user: other files.
    auto otherDb = make(QStringLiteral("adm"), 2);
    auto otherStorage = make(QStringLiteral("adm"), 1, true, 2);
    auto jan = make(QStringLiteral("jan"));

    // A normal end removes the file; then the same user starts again.
    first->SetEnabled(false);
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_adm")));
    EXPECT_TRUE(first->CanDeleteUser(QStringLiteral("adm")));
    second->SetEnabled(true);
    EXPECT_TRUE(second->HasLockFile());
    // The file was removed by a normal end, so the second start found nothing stale to delete.
    EXPECT_FALSE(logText().contains(QStringLiteral("Smazán starý soubor se zámky.")));

    // Switched off, coordination answers yes to everything.
    second->SetEnabled(false);
    // The user jan is still logged in here, so the yes comes from the switch and not from the
    // files.
    EXPECT_TRUE(second->CanDeleteUser(QStringLiteral("jan")));
    EXPECT_TRUE(second->CanLockTable(Faktury, 5));
}

TEST_F(UrCoordinator, ConcurrentStartsOfOneUserLetExactlyOneIn)
{
    QDir().mkpath(lockDir);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<ForkedChild>> children;
        for (int i = 0; i < 6; ++i)
            children.push_back(std::make_unique<ForkedChild>([&](ForkedChild &self) {
                // Created switched off, so that the login itself happens only after the common
                // start.
                auto w = make(QStringLiteral("adm"), 1, false);
                self.receive(); // all start together
                int rc = 0;
                try {
                    w->SetEnabled(true);
                    rc = 1;
                } catch (const EErrorMX &e) {
                    // Code 3 marks an error with another text, which the tally counts as neither
                    // in nor refused.
                    rc = e.message() == LoggedInAdm ? 2 : 3;
                }
                self.send('x');
                self.receive(); // hold the login until everyone tried
                return rc;
            }));
        const auto [in, refused] = goAndTally(children);
        // Six children start, so exactly one login leaves five refusals; the round is printed to
        // show which repetition failed.
        EXPECT_EQ(in, 1) << round;
        EXPECT_EQ(refused, 5) << round;
    }
}

TEST_F(UrCoordinator, CrashedInstanceLeavesNoLoginAndNoLiveLocks)
{
    QDir().mkpath(lockDir);
    ForkedChild child([&](ForkedChild &self) {
        auto w = make(QStringLiteral("adm"));
        w->LockTable(Faktury, IntegerArray{5, 6}, lbError);
        self.send('r');
        // The parent never answers: the child stays here, holding its login and locks, until it is
        // killed.
        self.receive();
        return 0;
    });
    // Once this arrives the child has both its login and its lock lines on disk.
    ASSERT_EQ(child.receive(), 'r');

    // While it runs: the user is logged in, the lock is live and names its holder.
    auto jan = make(QStringLiteral("jan"));
    // The hook turns a code into a name for the error text only: the holder is still returned as
    // "adm", while the message says Adam.
    jan->Hooks().UzivToJmeno = [](const QString &kod) { return kod == QStringLiteral("adm") ? QStringLiteral("Adam") : kod; };
    StringArray users;
    // Database 0 means the caller's own one.
    jan->GetLoggedInUsers(aplPelvar, users, 0);
    EXPECT_EQ(users, StringArray({QStringLiteral("adm"), QStringLiteral("jan")}));
    QString holder;
    EXPECT_FALSE(jan->CanLockTable(Faktury, 6, holder));
    EXPECT_EQ(holder, QStringLiteral("adm"));
    EXPECT_EQ(errorOf([&] { jan->LockTable(Faktury, 6, lbError); }),
              QStringLiteral("EUrTableLocked: Operaci nelze dokončit, neboť Adam zamkl tabulku kterou je třeba modifikovat."));
    // The user is taken even though the holder is a different process.
    EXPECT_EQ(errorOf([&] { make(QStringLiteral("adm")); }), QStringLiteral("EErrorMX: ") + LoggedInAdm);

    // The file stays on disk, but the hold on it ends with the process. That difference separates
    // a stale login from a live one.
    child.kill(); // ends without cleaning up
    EXPECT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_adm")));
    jan->GetLoggedInUsers(aplPelvar, users, 0);
    EXPECT_EQ(users, StringArray({QStringLiteral("jan")}));
    EXPECT_TRUE(jan->CanLockTable(Faktury, 6, holder));
    // The holder may be filled in even when the answer is yes, so callers must go by the return
    // value and not by the name.
    EXPECT_EQ(holder, QStringLiteral("adm")); // the abandoned lock's owner is still named
    // Must not throw, although the dead instance's file still lists id 6.
    jan->LockTable(Faktury, 6, lbError);

    // The new login finds the stale file, deletes it and starts with an empty one, so the dead
    // instance's locks are not inherited.
    auto again = make(QStringLiteral("adm"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Smazán starý soubor se zámky.")));
    EXPECT_EQ(fileBytes(QStringLiteral("LockFile_1_Pvr_1_adm")), QByteArray()); // the old locks are gone
}

TEST_F(UrCoordinator, LockLinesInTheOwnFile)
{
    auto adm = make(QStringLiteral("adm"));
    const QString own = QStringLiteral("LockFile_1_Pvr_1_adm");
    const TTypTabAg other = MakeTypTabAg(aplPelvar, 13, 2);
    // Each step works on the result of the one before, so the order matters. A line holds three
    // numbers naming the table and then its ids. Ids already held are not added twice: 5 and then
    // {6, 5} gives 5,6. Locking -1 replaces the single ids with the whole-table mark, releasing an
    // id that is not held, such as 9, does nothing, and a table without ids loses its line.
    struct Step {
        bool lock;
        TTypTabAg table;
        IntegerArray ids;
        const char *file;
    } steps[] = {
        {true, Faktury, {5}, "6;12;0;5\r\n"},
        {true, Faktury, {6, 5}, "6;12;0;5,6\r\n"},
        {true, other, {1}, "6;12;0;5,6\r\n6;13;2;1\r\n"},
        {true, Faktury, {7, 8}, "6;12;0;5,6,7,8\r\n6;13;2;1\r\n"},
        {false, Faktury, {5}, "6;12;0;8,6,7\r\n6;13;2;1\r\n"}, // the last id fills the gap
        {false, Faktury, {6, 7, 9}, "6;12;0;8\r\n6;13;2;1\r\n"},
        {true, Faktury, {-1}, "6;12;0;-1\r\n6;13;2;1\r\n"},
        {false, Faktury, {8}, "6;12;0;-1\r\n6;13;2;1\r\n"}, // single ids leave the whole-table mark
        {false, Faktury, {-1}, "6;13;2;1\r\n"},
        {false, other, {1}, ""},
    };
    for (const Step &s : steps) {
        if (s.lock)
            adm->LockTable(s.table, s.ids, lbError);
        else
            adm->UnLockTable(s.table, s.ids);
        // The whole file is compared, so the rewriting must also leave the other table's line
        // alone and no remains of a longer earlier content.
        EXPECT_EQ(fileBytes(own), QByteArray(s.file)) << s.file;
    }

    adm->LockTable(Faktury, IntegerArray{5, 6}, lbError);
    EXPECT_TRUE(adm->UserHasLock(Faktury, 5));
    // Asked with -1, the answer is yes although only single ids are held.
    EXPECT_TRUE(adm->UserHasLock(Faktury, -1));
    EXPECT_FALSE(adm->UserHasLock(Faktury, 7));
    EXPECT_FALSE(adm->UserHasLock(other, 5));
    adm->LockTable(other, IntegerArray{-1}, lbError);
    // Ending with locks still held is not refused: they are listed in the log and go together with
    // the file.
    adm->SetEnabled(false);
    EXPECT_TRUE(logText().contains(QStringLiteral("Uživatel má následující zámky: TTA 6;12;0, Id: 5, 6, TTA 6;13;2, Id: -1")));
    EXPECT_FALSE(QFileInfo::exists(lockDir + own));
    adm->LockTable(Faktury, 9, lbError); // disabled: nothing written, nothing raised
    EXPECT_FALSE(QFileInfo::exists(lockDir + own));
}

TEST_F(UrCoordinator, ConflictsBetweenInstances)
{
    auto adm = make(QStringLiteral("adm"));
    auto jan = make(QStringLiteral("jan"));
    auto evaDb2 = make(QStringLiteral("eva"), 2);
    adm->LockTable(Faktury, IntegerArray{5, 6}, lbError);
    adm->LockTable(Uzivatele, IntegerArray{1}, lbError);

    // The instance adm holds invoices 5 and 6 in database 1 and shared record 1. Each row asks
    // whether another request would collide with them; nothing is locked by asking, so the rows do
    // not affect one another.
    const struct {
        TUrServiceWrapper *who;
        TTypTabAg table;
        IntegerArray ids;
        bool can;
    } cases[] = {
        {jan.get(), Faktury, {6}, false},
        {jan.get(), Faktury, {7, 8}, true},
        {jan.get(), Faktury, {-1}, false},  // the whole table against single ids
        {jan.get(), Faktury, {}, true},     // an empty list never conflicts
        {jan.get(), MakeTypTabAg(aplPelvar, 12, 1), {5}, true},
        {evaDb2.get(), Faktury, {5}, true}, // product tables: only the same database number
        {evaDb2.get(), Uzivatele, {1}, false}, // shared tables: the whole storage
        {evaDb2.get(), Uzivatele, {2}, true},
        {adm.get(), Faktury, {5}, true},     // never against oneself
    };
    for (const auto &c : cases) {
        QString holder;
        EXPECT_EQ(c.who->CanLockTable(c.table, c.ids, holder), c.can) << c.who->KodUziv().toStdString() << c.table.TypTab;
        // The holder is compared only after a refusal, as it has no fixed meaning when the lock is
        // possible.
        if (!c.can) {
            EXPECT_EQ(holder, QStringLiteral("adm"));
        }
    }

    // Waiting ends in the same exception when the holder does not let go. Only the class name
    // before the colon is compared, since the text is covered elsewhere.
    EXPECT_EQ(errorOf([&] { jan->LockTable(Faktury, 5, lbWait); }).section(QLatin1Char(':'), 0, 0),
              QStringLiteral("EUrTableLocked"));
    // Waiting with a zero timeout is a caller's mistake, so it raises a plain Exception and not
    // EUrTableLocked.
    EXPECT_EQ(errorOf([&] { jan->DoFileLockTable(Faktury, {5}, 0, lbWait); }),
              QStringLiteral("Exception: Při lbWait se musí nastavit nenulový timeout!"));
    urtest::UrFramework fw;
    // With the class registered the message can name the table. No hook translates the user here,
    // so the code adm appears in it.
    RegisterUrClass(TFakturyClass::Instance());
    EXPECT_EQ(errorOf([&] { jan->LockTable(Faktury, 5, lbError); }),
              QStringLiteral("EUrTableLocked: Operaci nelze dokončit, neboť adm zamkl tabulku Faktury."));
    // With lbIgnore the lock is written in spite of the conflict, so adm and jan both hold id 5
    // from here on.
    jan->LockTable(Faktury, 5, lbIgnore);
    EXPECT_TRUE(jan->UserHasLock(Faktury, 5));

    // A released lock no longer blocks.
    adm->UnLockTable(Faktury, IntegerArray{5, 6});
    // Id 6 is asked for and not 5, because jan still holds 5 from the ignored conflict.
    EXPECT_TRUE(adm->CanLockTable(Faktury, 6));
    jan->LockTable(Faktury, 6, lbWait);
    EXPECT_FALSE(adm->CanLockTable(Faktury, 6));
}

TEST_F(UrCoordinator, ConcurrentConflictingLocksLetExactlyOneIn)
{
    QDir().mkpath(lockDir);
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<ForkedChild>> children;
        for (int i = 0; i < 5; ++i)
            children.push_back(std::make_unique<ForkedChild>([&, i](ForkedChild &self) {
                // Every child needs its own user, otherwise the login would refuse it before it
                // came to the table lock. Logging in before the ready signal leaves only the
                // locking for the race.
                auto w = make(QStringLiteral("u%1r%2").arg(i).arg(round));
                self.send('r');
                self.receive();
                int rc = 0;
                try {
                    // Overlapping but different requests: each conflicts with every other one.
                    w->LockTable(Faktury, i % 2 ? IntegerArray{-1} : IntegerArray{100 + i, 7}, lbError);
                    rc = 1;
                } catch (const EUrTableLocked &) {
                    rc = 2;
                }
                self.send('x');
                // Keeps the lock until all have tried; leaving earlier would let a second child
                // in.
                self.receive();
                return rc;
            }));
        // Waits until all five are logged in; goAndTally then starts them together.
        for (auto &c : children) c->receive();
        const auto [in, refused] = goAndTally(children);
        EXPECT_EQ(in, 1) << round;
        EXPECT_EQ(refused, 4) << round;
    }
}

TEST_F(UrCoordinator, LoggedInUsers)
{
    auto adm = make(QStringLiteral("adm"));
    // The list takes the user from the file name only up to the next underscore, so this one
    // appears as "a". CanDeleteUser is given the full code and still finds the login.
    auto ab = make(QStringLiteral("a_b"));
    auto eva2 = make(QStringLiteral("eva"), 2);
    // A file that no process holds: it must not count as a login, nor stop the user from being
    // deleted.
    QFile stale(lockDir + QStringLiteral("LockFile_1_Pvr_1_old"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // A directory with a fitting name must be passed over when the files are listed.
    QDir().mkdir(lockDir + QStringLiteral("LockFile_1_Pvr_1_dir"));

    StringArray users;
    adm->GetLoggedInUsers(aplPelvar, users, 0);
    EXPECT_EQ(users, StringArray({QStringLiteral("a"), QStringLiteral("adm")}));
    // A given number selects that database's logins. For the shared database, asked below with 0,
    // the logins of both databases count.
    adm->GetLoggedInUsers(aplPelvar, users, 2);
    EXPECT_EQ(users, StringArray({QStringLiteral("eva")}));
    adm->GetLoggedInUsers(aplSpol, users, 0);
    EXPECT_EQ(users, StringArray({QStringLiteral("a"), QStringLiteral("adm"), QStringLiteral("eva")}));
    EXPECT_EQ(adm->GetLoggedInUserCount(aplPelvar), 2);
    EXPECT_TRUE(adm->CanDeleteUser(QStringLiteral("old")));
    EXPECT_FALSE(adm->CanDeleteUser(QStringLiteral("a_b")));
    // The code becomes part of a file name, so one with path characters is rejected before it can
    // point outside the lock directory.
    EXPECT_THROW(adm->CanDeleteUser(QStringLiteral("../x")), EUrError);
}

TEST_F(UrCoordinator, StaleLockFilesAndTheRepair)
{
    QDir().mkpath(lockDir);
    const QString mdb = dir.path() + QStringLiteral("/Pvr_01_0001.mdb");
    // An empty file will do, because the repair is replaced by the hook below and never opens it.
    QFile(mdb).open(QIODevice::WriteOnly);
    // Leaves a lock file that nobody holds, just as a crashed instance would.
    auto touch = [&](const char *name) {
        QFile f(lockDir + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
    };
    // The clock and the program arguments are global to the process. The destructor puts them back
    // even when an ASSERT leaves the test early, so later tests are not affected.
    struct Reset {
        ~Reset()
        {
            SetNowProvider(nullptr);
            SetProgramArguments({});
        }
    } reset;

    auto w = make(QStringLiteral("adm"), 1, false);
    QStringList repaired;
    TJetRepairResult repairResult;
    // The result is captured by reference, so changing repairResult later changes what the next
    // repair reports.
    w->Hooks().RepairJetDatabase = [&](const QString &file) {
        repaired << file;
        return repairResult;
    };
    QStringList shown;
    ScopedServices<TCoreServices> core;
    // Catches the messages meant for the user, which are checked apart from the log.
    core->logMessage = [&shown](const QString &text, int) { shown << text; };

    // Before the user is known the check still runs.
    auto nobody = make(QString(), 1, false);
    // No stale file exists yet, so there is no reason to repair.
    nobody->CheckIntegritaDb(true, mdb);
    EXPECT_TRUE(repaired.isEmpty());

    // Young stale files: the product's are deleted and the database repaired.
    // It was damaged: the user is told where its original is kept and what was lost.
    touch("LockFile_1_Pvr_1_jan");
    touch("LockFile_1_Spol_0_eva");
    repairResult.DamagedCopy = mdb + QStringLiteral(".poskozena-2026-12-16-1530");
    // The report names the table with its number of lost rows: the 3 given for Fak comes out as
    // "Fak: 3".
    repairResult.Compact.salvaged = true;
    repairResult.Compact.tables = {{QStringLiteral("Fak"), 97, 3, true}, {QStringLiteral("Cis"), 20, 0, true}};
    w->CheckIntegritaDb(false, mdb);
    EXPECT_EQ(repaired, QStringList{mdb});
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_jan")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Úspěšně proběhl repair databáze Pvr_01_0001.mdb")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(repairResult.DamagedCopy)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\r\nFak: 3"))) << shown[0].toStdString();
    EXPECT_TRUE(logText().contains(repairResult.DamagedCopy));
    // From here on the hook reports an undamaged database.
    repairResult = {};
    // The shared database's stale file stays; the whole storage is examined.
    w->CheckIntegritaDb(true, mdb);
    EXPECT_EQ(repaired.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Spol_0_eva")));

    // Ten days on the files are old: deleted without a repair.
    const TDateTime later = Now() + 11;
    SetNowProvider([later] { return later; });
    w->CheckIntegritaDb(true, mdb);
    EXPECT_EQ(repaired.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Spol_0_eva")));
    SetNowProvider(nullptr);

    // With the admin switch no repair runs, but the product's stale file still goes.
    SetProgramArguments({QStringLiteral("admin")});
    touch("LockFile_1_Pvr_1_jan");
    w->CheckIntegritaDb(false, mdb);
    EXPECT_EQ(repaired.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_jan")));
    SetProgramArguments({});

    // A live instance's file means the database is in use: nothing is touched.
    auto jan = make(QStringLiteral("jan"));
    touch("LockFile_1_Pvr_1_zz");
    w->CheckIntegritaDb(false, mdb);
    EXPECT_EQ(repaired.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_zz")));
    // A normal end removes jan's own file, while the stale zz file stays and gives the next check
    // its reason to repair.
    jan.reset();

    // A database file someone holds cannot be repaired.
    {
        FileLock holder;
        // A shared hold is already enough to prevent the repair, which needs the file for itself.
        ASSERT_EQ(holder.tryLock(mdb, FileLock::Mode::Shared), FileLock::Result::Locked);
        w->CheckIntegritaDb(false, mdb);
        EXPECT_TRUE(w->RepairSeNezdaril(false));
        EXPECT_TRUE(logText().contains(QStringLiteral("Databáze je uzamčena, nelze provést Repair. Pvr_01_0001.mdb")));
    }

    // A failed repair is logged and keeps the own lock file after a normal end.
    w->Hooks().RepairJetDatabase = [](const QString &) -> TJetRepairResult {
        throw Exception(QStringLiteral("disk I/O error"));
    };
    // A fresh stale file makes sure that the check really reaches the failing repair.
    touch("LockFile_1_Pvr_1_zz");
    w->CheckIntegritaDb(false, mdb);
    EXPECT_TRUE(w->RepairSeNezdaril(false));
    // A failed repair does not prevent the login itself.
    w->SetEnabled(true);
    EXPECT_TRUE(logText().contains(QStringLiteral("Repair databáze \"Pvr_01_0001.mdb\" se nezdařil. ")));
    EXPECT_TRUE(logText().contains(QStringLiteral("disk I/O error")));
    // The file left behind will look stale to a later start, which makes the check try the repair
    // again. After a successful repair it would be removed as usual.
    w->SetEnabled(false);
    EXPECT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_adm")));
}

TEST_F(UrCoordinator, StartUpRepairsADamagedFileWithTheProgramsOwnRoutine)
{
    QDir().mkpath(lockDir);
    const QString mdb = dir.path() + QStringLiteral("/Pvr_01_0001.mdb");
    {
        // The inner block closes the connection before the file is cut below.
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(mdb, QString()));
        db.Open();
        ExecSQL(QStringLiteral("CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Text MEMO)"), &db);
        // 300 rows of 200 characters spread the table over many pages, so cutting off the last
        // third loses some rows but not all.
        for (int i = 0; i < 300; ++i)
            ExecSQL(QStringLiteral("INSERT INTO Fak (Text) VALUES ('%1')").arg(QString(200, QLatin1Char('a' + i % 26))),
                    &db);
    }
    // A crash left a cut file and the user's lock file behind.
    QFile file(mdb);
    ASSERT_TRUE(file.resize(file.size() * 2 / 3));
    // Without a stale lock file the check would see no sign of a crash and would not repair.
    QFile(lockDir + QStringLiteral("LockFile_1_Pvr_1_jan")).open(QIODevice::WriteOnly);

    // No repair hook is set, so the real routine runs, in contrast to the test before.
    auto w = make(QStringLiteral("adm"), 1, false);
    w->CheckIntegritaDb(false, mdb);
    EXPECT_FALSE(w->RepairSeNezdaril(false));
    EXPECT_TRUE(logText().contains(QStringLiteral("Úspěšně proběhl repair databáze Pvr_01_0001.mdb")))
        << logText().toStdString();
    TAdoConnectionMX db;
    db.SetConnectionString(JetConnectionString(mdb, QString()));
    db.Open();
    // The default of -1 makes an unreadable count fail the first comparison. The exact number
    // depends on which pages survived, so only the bounds 0 and 300 are checked.
    const int rows = VarToIntDef(SelectValue(QStringLiteral("SELECT COUNT(*) FROM Fak"), QString(), &db), -1);
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 300);
}

TEST_F(UrCoordinator, UserSwitch)
{
    auto w = make(QStringLiteral("adm"));
    int infos = 0;
    TAdoConnectionMX spol;
    spol.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Spol.mdb")), QString()));
    spol.Open();
    CreateFrameworkTables(spol, "PvrSpol", {"Uziv"});
    // One row for each outcome: jan may log in, eva has rights that the hook refuses, old is
    // marked deleted and grp is a group.
    ExecSQL(QStringLiteral("INSERT INTO Uziv (Id, Zkratka, Jmeno, Prava, Skupina, Del) VALUES "
                           "(7, 'jan', 'Jan Novák', 'P', 0, False), (8, 'eva', 'Eva', '-', 0, False), "
                           "(9, 'old', 'Starý', 'P', 0, True), (10, 'grp', 'Skupina', 'P', 1, False)"),
            &spol);
    w->SetConnection(true, &spol);
    w->Hooks().ZkontrolujPristupApl = [](const QString &prava, TApl) {
        if (prava == QStringLiteral("-")) RaiseError(QStringLiteral("no access"));
    };
    w->OnUpdateInfo = [&] { ++infos; };

    // A switch reads the name and id from the table, passes the name on to the exception dialog
    // and the log, and moves the login to a file under the new code.
    w->SetKodUziv(QStringLiteral("jan"));
    EXPECT_EQ(w->KodUziv(), QStringLiteral("jan"));
    EXPECT_EQ(w->JmenoUziv(), QStringLiteral("Jan Novák"));
    EXPECT_EQ(w->IdUziv(), 7);
    EXPECT_EQ(ExceptDlgJmenoUziv(), QStringLiteral("Jan Novák"));
    EXPECT_EQ(TLogMX::instance().JmenoUziv(), QStringLiteral("Jan Novák"));
    EXPECT_EQ(infos, 1);
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_adm")));
    EXPECT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_jan")));

    // A quote in the code stays a value; deleted users and groups cannot log in.
    EXPECT_EQ(errorOf([&] { w->SetKodUziv(QStringLiteral("o'x")); }), QStringLiteral("EErrorMX: Uživatel o'x neexistuje!"));
    EXPECT_EQ(errorOf([&] { w->SetKodUziv(QStringLiteral("old")); }), QStringLiteral("EErrorMX: Uživatel old neexistuje!"));
    EXPECT_EQ(errorOf([&] { w->SetKodUziv(QStringLiteral("grp")); }), QStringLiteral("EErrorMX: Uživatel grp neexistuje!"));
    EXPECT_EQ(errorOf([&] { w->SetKodUziv(QStringLiteral("nikdo")); }), QStringLiteral("EErrorMX: Uživatel nikdo neexistuje!"));
    // This user exists, so the refusal comes from the access hook, and its own text reaches the
    // caller.
    EXPECT_EQ(errorOf([&] { w->SetKodUziv(QStringLiteral("eva")); }), QStringLiteral("EErrorMX: no access"));
    // None of the five refusals may leave a half-done switch: both the user and the login stay as
    // they were.
    EXPECT_EQ(w->KodUziv(), QStringLiteral("jan"));
    EXPECT_TRUE(w->HasLockFile());

    // Without the shared connection the user stays and keeps the file.
    spol.Close();
    // With the connection closed the user cannot be looked up; the call returns without an error
    // and changes nothing.
    w->SetKodUziv(QStringLiteral("eva"));
    EXPECT_EQ(w->KodUziv(), QStringLiteral("jan"));
    EXPECT_TRUE(w->HasLockFile());
    // The dialog's name is global and would otherwise carry over into other tests.
    SetExceptDlgJmenoUziv(QStringLiteral("<není k dispozici>"));
}

TEST_F(UrCoordinator, CreationAndQueriesByDatabaseType)
{
    // The directory is made while the instance is created, so a path that cannot be made fails
    // there, before any login.
    uloziste.LockDirOverride = dir.path() + QStringLiteral("/missing/deeper/");
    EXPECT_EQ(errorOf([&] { make(QStringLiteral("adm"), 1, false); }),
              QStringLiteral("EErrorMX: Adresář nelze vytvořit: \"") + uloziste.LockDirOverride
                  + QStringLiteral("\"\r\nOvěřte, zda máte oprávnění pro vytvoření adresáře."));
    uloziste.LockDirOverride = lockDir;
    auto w = make(QStringLiteral("adm"), 1, false);
    EXPECT_TRUE(QFileInfo(lockDir).isDir());
    EXPECT_EQ(w->Id(), -1);
    EXPECT_EQ(w->KodUziv(), QStringLiteral("adm"));
    EXPECT_EQ(w->RefreshInterval(), 1000);
    w->SetNazevApl(QStringLiteral("Pelvar"));
    EXPECT_EQ(w->VytisklProgram(), QStringLiteral("Vytiskl program Pelvar"));
    EXPECT_EQ(w->GetDbUserName(), QSysInfo::machineHostName() + QStringLiteral("\\Admin"));

    // Creation accepts this type; only the queries that depend on the kind of database raise an
    // error.
    uloziste.TypDB = tdNull;
    auto odd = make(QStringLiteral("adm"), 1, false);
    StringArray users;
    EXPECT_THROW(odd->GetConnectedUsers(false, users, 1, true), Exception);
    EXPECT_THROW(odd->GetDbUserName(), Exception);

    EXPECT_EQ(UrServiceWrapper(), nullptr);
    // Put back to a supported type before the global wrapper is made from the same settings.
    uloziste.TypDB = tdMSJet;
    CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, QStringLiteral("adm"), uloziste);
    ASSERT_NE(UrServiceWrapper(), nullptr);
    // Only one global wrapper may exist at a time, so it must be freed before another is created.
    EXPECT_THROW(CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, QStringLiteral("adm"), uloziste),
                 EAssertionFailed);
    // The numbers are set before switching on because the lock file's name is built from them.
    UrServiceWrapper()->SetCisloUloziste(1);
    UrServiceWrapper()->SetCisloDb(1);
    UrServiceWrapper()->SetEnabled(true);
    // Freeing also logs the user out, so no stale file remains for the next start; a second call
    // has nothing to free and raises an assertion.
    FreeUrServiceWrapper();
    EXPECT_EQ(UrServiceWrapper(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(lockDir + QStringLiteral("LockFile_1_Pvr_1_adm")));
    EXPECT_THROW(FreeUrServiceWrapper(), EAssertionFailed);
}
