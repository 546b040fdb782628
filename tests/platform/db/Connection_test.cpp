// The connection interface: connection strings, the ODBC mapping, the two
// engines' failures, several connections on one file.

#include "Connection.h"
#include "ConnectionFactory.h"
#include "LocalConnection.h"
#include "OdbcConnectionString.h"
#include "ServerConnection.h"

#include "DbTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The default password is the text that tests look for in strings that must not contain it.
QString jetString(const QString &file, const QString &password = QStringLiteral("123456"))
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=%1;Data source=\"%2\";"
                          "Persist Security Info=False;")
        .arg(password, file);
}

} // namespace

TEST(ConnectionStrings, PartsPasswordsAndEngine)
{
    // The quoted password holds a semicolon, so a plain split at each semicolon would give six
    // parts instead of five and cut the password short.
    const QString cs = QStringLiteral("Provider=SQLOLEDB.1;Password=\"se;cret\";User ID=sa;Initial Catalog=Pvr;"
                                      "Data Source=srv\\SQL2008");
    const auto parts = SplitConnectionString(cs);
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[1].value, QStringLiteral("se;cret"));
    EXPECT_EQ(ConnectionStringValue(cs, QStringLiteral("data source")), QStringLiteral("srv\\SQL2008"));
    // Redaction removes the whole Password part, key included, and ends the last part with a
    // semicolon.
    EXPECT_EQ(RedactConnectionString(cs),
              QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Initial Catalog=Pvr;Data Source=srv\\SQL2008;"));
    EXPECT_FALSE(RedactConnectionString(jetString("a.mdb")).contains(QStringLiteral("123456")));

    EXPECT_TRUE(IsServerConnectionString(cs));
    EXPECT_TRUE(IsServerConnectionString(QStringLiteral("Provider=SQLNCLI10;Data Source=x")));
    EXPECT_FALSE(IsServerConnectionString(jetString("a.mdb")));
    EXPECT_EQ(CreateConnection(cs)->engine(), Connection::Engine::Server);
    EXPECT_EQ(CreateConnection(jetString("a.mdb"))->engine(), Connection::Engine::Local);
}

TEST(ConnectionStrings, LocalKeepsNoPasswordAndTakesBackslashPaths)
{
    QTemporaryDir dir;
    QString winPath = dir.filePath(QStringLiteral("Data/Pvr.mdb"));
    winPath.replace(u'/', u'\\');
    LocalConnection c;
    c.setConnectionString(jetString(winPath));
    EXPECT_FALSE(c.connectionString().contains(QStringLiteral("123456")));
    EXPECT_FALSE(c.connectionString().contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    EXPECT_EQ(ConnectionStringValue(c.connectionString(), QStringLiteral("Data Source")), winPath);
    // Opening makes the Data folder and the file, neither of which exists yet, and this shows that
    // the backslashes were taken as separators.
    c.open();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Data/Pvr.mdb"))));
}

TEST(OdbcMapping, AdoKeysBecomeOdbcKeys)
{
    // The default settings select the FreeTDS driver, as the first two cases expect.
    const OdbcConnectionSettings tds;
    OdbcConnectionSettings ms;
    ms.driver = OdbcDriver::Microsoft;
    // FreeTDS gets the port as a key of its own, while the Microsoft driver keeps it behind a
    // comma. Integrated Security replaces the user with a trusted connection, and (local) becomes
    // localhost. An unquoted password ends at the first semicolon, so a;b}c gives PWD=a and the
    // rest is dropped. The quoted one arrives whole and is put in braces, with its closing brace
    // doubled: {a;b}}c}.
    const struct {
        const char *ado;
        const OdbcConnectionSettings &settings;
        const char *odbc;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=tajne;Persist Security Info=True;User ID=sa;Initial Catalog=PvrSpol;"
         "Data Source=server\\SQLEXPRESS;Application Name=Pelvar;Workstation ID=NOVAK",
         tds,
         "DRIVER={FreeTDS};SERVER=server\\SQLEXPRESS;TDS_Version=7.3;ClientCharset=UTF-8;DATABASE=PvrSpol;UID=sa;"
         "PWD=tajne;APP=Pelvar;WSID=NOVAK;"},
        {"Provider=SQLNCLI10;Data Source=10.0.0.5,1433;Initial Catalog=Pvr;Integrated Security=SSPI;User ID=x",
         tds, "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;TDS_Version=7.3;ClientCharset=UTF-8;DATABASE=Pvr;"
              "Trusted_Connection=Yes;"},
        {"Provider=SQLOLEDB;Data Source=(local);Initial Catalog=Pvr;User ID=sa;Password=a;b}c", ms,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost;DATABASE=Pvr;UID=sa;PWD=a;"},
        {"Provider=SQLOLEDB;Data Source=db.firma.cz,1500;Initial Catalog=Pvr;User ID=sa;Password=\"a;b}c\"", ms,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.firma.cz,1500;DATABASE=Pvr;UID=sa;PWD={a;b}}c};"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdoToOdbcConnectionString(QString::fromUtf8(c.ado), c.settings), QString::fromUtf8(c.odbc))
            << c.ado;
    EXPECT_EQ(AdoLoginTimeout(QStringLiteral("Provider=SQLOLEDB;Connect Timeout=7"), 15), 7);
    // Without the key in the string the caller's default is returned.
    EXPECT_EQ(AdoLoginTimeout(QStringLiteral("Provider=SQLOLEDB"), 15), 15);
}

TEST(ServerConnectionTest, NoServerAnsweringFailsQuicklyAndClearly)
{
    ServerConnection c;
    // Port 1 on this machine, where no server is expected to listen, so the attempt needs no
    // network to fail.
    c.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=tajneheslo;User ID=sa;Initial Catalog=Pvr;"
                                         "Data Source=127.0.0.1,1"));
    c.setLoginTimeout(3);
    QElapsedTimer t;
    t.start();
    try {
        c.open();
        FAIL() << "connected to a closed port";
    } catch (const EDbError &e) {
        // Well above the login time-out of 3 seconds, so a slow machine passes but a long hang
        // does not.
        EXPECT_LT(t.elapsed(), 10000);
        EXPECT_TRUE(e.connectionLost());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect to SQL Server \"127.0.0.1,1\", database \"Pvr\"")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("tajneheslo")));
    }
    EXPECT_FALSE(c.connected());
    ASSERT_EQ(c.errors().size(), 1);
    // A statement on a connection that did not open raises the same error type as the failed open.
    EXPECT_THROW(c.execute(QStringLiteral("SELECT 1")), EDbError);
}

class LocalConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setConnectionString(jetString(file()));
        db.open();
    }
    QString file() const { return dir.filePath(QStringLiteral("Pvr.mdb")); }
    // Declared before db on purpose of order: members are destroyed in reverse, so the connection
    // goes before the directory that holds its file is removed.
    QTemporaryDir dir;
    LocalConnection db;
};

TEST_F(LocalConnectionTest, ErrorsCarryNativeNumbersAndFillTheCollection)
{
    try {
        db.execute(QStringLiteral("SELEKT 1"));
        FAIL();
    } catch (const EDbError &e) {
        EXPECT_FALSE(e.connectionLost());
        EXPECT_EQ(e.nativeError(), 1); // SQLITE_ERROR
    }
    ASSERT_EQ(db.errors().size(), 1);
    EXPECT_TRUE(db.errors()[0].message.contains(QStringLiteral("SELEKT")));

    // A file that is no database: the provider's lost-connection number.
    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Content without a database header, closed before the connection opens it so that all of it
    // has been written out.
    f.write(QByteArray(4096, 'x'));
    f.close();
    LocalConnection other;
    other.setConnectionString(jetString(junk));
    try {
        other.open();
        FAIL();
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.connectionLost());
        EXPECT_EQ(e.nativeError(), LocalConnection::LostConnectionNativeError);
    }
    ASSERT_EQ(other.errors().size(), 1);
    // Pins the number itself, since the comparison with the constant would still pass if the
    // constant were changed.
    EXPECT_EQ(other.errors()[0].nativeError, -66913278);
}

TEST_F(LocalConnectionTest, SecondConnectionWaitsWhileTheFirstWrites)
{
    db.execute(QStringLiteral("CREATE TABLE T (Id COUNTER PRIMARY KEY, Nazev VARCHAR(20))"));
    LocalConnection second;
    second.setConnectionString(jetString(file()));
    second.setBusyTimeout(5000);
    second.open();

    db.beginTransaction(QStringLiteral("first"));
    db.execute(QStringLiteral("INSERT INTO T (Nazev) VALUES ('first')"));
    QElapsedTimer t;
    // Set by the writer thread and read only after join, so it needs no lock of its own.
    qint64 waited = -1;
    std::thread writer([&] {
        // Started inside the thread, so the time taken to launch it does not count as waiting.
        t.start();
        second.execute(QStringLiteral("INSERT INTO T (Nazev) VALUES ('second')"));
        waited = t.elapsed();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The commit has to come before join, because the writer waits for this lock, for up to its
    // 5000 ms.
    db.commit();
    writer.join();
    // A little under the 300 ms of sleep, because the clock starts only once the thread runs.
    EXPECT_GE(waited, 250);
    std::unique_ptr<RowCursor> c = db.query(QStringLiteral("SELECT Nazev FROM T ORDER BY Id"));
    QStringList names;
    while (c->next()) names << c->value(0, ftWideString).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    // A lock held longer than the busy time-out is reported as locked.
    LocalConnection impatient;
    impatient.setConnectionString(jetString(file()));
    impatient.setBusyTimeout(100);
    impatient.open();
    // No statement follows in this transaction, so beginning it must already take the write lock.
    db.beginTransaction();
    try {
        impatient.execute(QStringLiteral("INSERT INTO T (Nazev) VALUES ('x')"));
        FAIL();
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.locked());
    }
    db.rollback();
}
