// The SQL Server branch of the structure and maintenance routines, as the
// statements they send.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "AdoUtilsMXUdrzba.h"
#include "ScriptedServer.h"

#include "Exception.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Compares the exact SQL text sent in the server dialect, with a scripted server that records
// statements and answers those containing a given text. Results therefore depend on the canned
// rows, and the order in which answers are registered counts: the earlier match wins. Some
// routines work on the fixture's open connection, others are given only this connection string.
// Statements pile up in one list, so it is cleared before each comparison. The last tests cover
// plain text helpers that need no server.
const QString kConnStr = QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=Pvr_01_0001;");

class ServerTexts : public testing::Test {
protected:
    void SetUp() override
    {
        db.SetConnectionString(kConnStr);
        db.Open();
    }
    // Declared before the connection, so it is there when db opens and is destroyed only after db
    // is gone.
    ScriptedServer server;
    TAdoConnectionMX db;
};

TEST_F(ServerTexts, StructureStatements)
{
    // Two constraint names come back, so dropping the column has to remove both and not just the
    // first.
    server.answer(QStringLiteral("FROM sysobjects so JOIN sysconstraints"), {QStringLiteral("name")},
                  {{Variant(QStringLiteral("DF_Fak_Kod"))}, {Variant(QStringLiteral("DF_Fak_Kod2"))}});
    server.answer(QStringLiteral("COLUMNPROPERTY"), {QStringLiteral("c")}, {{Variant(1)}});
    const struct {
        const char *name;
        std::function<void(TAdoConnectionMX *)> run;
        // Every statement in order, lookups included. The texts are compared exactly, so doubled
        // and trailing blanks belong to them.
        QStringList expected;
    } cases[] = {
        {"NOT NULL with a default updates the NULLs",
         [](TAdoConnectionMX *c) { AddTableColumn("Vyrobny", "TarifniSazba", ftInteger, true, c, tdMSSQL, "1"); },
         {"ALTER TABLE [Vyrobny] ADD [TarifniSazba] Int NOT NULL DEFAULT 1",
          "UPDATE [Vyrobny] SET [TarifniSazba] = 1 WHERE [TarifniSazba] IS NULL"}},
        {"SkipUpdate leaves the NULLs",
         [](TAdoConnectionMX *c) {
             // The last arguments are the default "1", size 0 and SkipUpdate. The column is added
             // as in the case before, but the UPDATE is left out.
             AddTableColumn("Vyrobny", "TarifniSazba", ftInteger, true, c, tdMSSQL, "1", 0, true);
         },
         {"ALTER TABLE [Vyrobny] ADD [TarifniSazba] Int NOT NULL DEFAULT 1"}},
        {"a nullable column is not updated",
         [](TAdoConnectionMX *c) { AddTableColumn("Fak", "mesic", ftInteger, false, c, tdMSSQL); },
         {"ALTER TABLE [Fak] ADD [mesic] Int  DEFAULT 0"}},
        {"a string gets the empty literal as default",
         [](TAdoConnectionMX *c) { AddTableColumn("Vyrobny", "cObj", ftString, true, c, tdMSSQL, {}, 15); },
         {"ALTER TABLE [Vyrobny] ADD [cObj] VarChar(15) NOT NULL DEFAULT N''",
          "UPDATE [Vyrobny] SET [cObj] = N'' WHERE [cObj] IS NULL"}},
        {"a memo has no default",
         [](TAdoConnectionMX *c) { AddTableColumn("Fak", "TextFak", ftMemo, false, c, tdMSSQL); },
         {"ALTER TABLE [Fak] ADD [TextFak] text  "}},
        {"a name with a bracket is escaped",
         [](TAdoConnectionMX *c) { AddTableColumn("dbo.Fak", "a]b", ftInteger, false, c, tdMSSQL); },
         {"ALTER TABLE [dbo].[Fak] ADD [a]]b] Int  DEFAULT 0"}},
        {"clustered index",
         [](TAdoConnectionMX *c) {
             // With both options given, CLUSTERED alone reaches the statement. DESC stays outside
             // the brackets, as it is a direction and not part of the column name.
             CreateTableIndex("Vyroba", "Mesic, Rok DESC", "CisloFixCisloVar", tdMSSQL, c, {ioClustered, ioUnique});
         },
         {"CREATE  CLUSTERED INDEX [CisloFixCisloVar] ON [Vyroba] ([Mesic],[Rok] DESC) "}},
        {"unique index",
         [](TAdoConnectionMX *c) { CreateTableIndex("Vyroba", "Mesic", "ix", tdMSSQL, c, {ioUnique}); },
         {"CREATE  UNIQUE INDEX [ix] ON [Vyroba] ([Mesic]) "}},
        {"drop column drops its default constraints first",
         [](TAdoConnectionMX *c) { DropTableColumn("Fak", "Kod", tdMSSQL, c); },
         {"SELECT name   FROM sysobjects so JOIN sysconstraints sc ON so.id = sc.constid WHERE "
          "object_name(so.parent_obj) = N'Fak' AND so.xtype = N'D'   AND sc.colid =    (SELECT colid FROM syscolumns  "
          "   WHERE id = object_id(N'Fak') AND name = N'Kod') ",
          "alter table [Fak] drop Constraint [DF_Fak_Kod]", "alter table [Fak] drop Constraint [DF_Fak_Kod2]",
          "alter table [Fak] drop column [Kod]"}},
        {"identity test",
         [](TAdoConnectionMX *c) { EXPECT_TRUE(IsIdentityColumn("Fak", "Id", c)); },
         {"SELECT COLUMNPROPERTY(OBJECT_ID(N'Fak'), N'Id', N'IsIdentity')"}},
    };
    for (const auto &c : cases) {
        // The cases share one server, so without this each would also see the statements of those
        // before it.
        server.statements.clear();
        c.run(&db);
        EXPECT_EQ(server.statements, c.expected) << c.name;
    }
    // A primary key cannot be asked for through this routine on the server: ioPrimary ends in an
    // assertion.
    EXPECT_THROW(CreateTableIndex("T", "a", "ix", tdMSSQL, &db, {ioPrimary}), EAssertionFailed);
}

TEST_F(ServerTexts, ColumnTypesByVersion)
{
    // The major version decides the type of a blob: varbinary(max) exists from version 9 on, so
    // version 8 gets IMAGE.
    server.version(QStringLiteral("8.00.2039"));
    EXPECT_EQ(GetSqlFieldType(ftBlob, tdMSSQL, 0, &db), QStringLiteral("IMAGE"));
    // The first matching answer wins, so the old version has to go before the new one is
    // registered; otherwise 8 would be reported again.
    server.answers.clear();
    server.version(QStringLiteral("9.00.5000.00"));
    EXPECT_EQ(GetSqlFieldType(ftBlob, tdMSSQL, 0, &db), QStringLiteral("varbinary(max)"));
    // Size counts only for types that carry a length: 7 is ignored for ftInteger. A string of size
    // 0 keeps the %d placeholder in its text, and ftLargeint gives an empty text in both dialects.
    const struct {
        TFieldType type;
        int size;
        const char *server, *jet;
    } cases[] = {
        {ftString, 50, "VarChar(50)", "VarChar(50)"}, {ftString, 0, "VarChar(%d)", "VarChar(%d)"},
        {ftInteger, 7, "Int", "Integer"},             {ftWord, 0, "TinyInt", "Byte"},
        {ftCurrency, 0, "Numeric(18,4)", "Double"},   {ftTime, 0, "DateTime", "DateTime"},
        {ftAutoInc, 0, "int identity (1,1)", "integer identity"},
        {ftMemo, 0, "text", "memo"},                  {ftWideMemo, 0, "ntext", "memo"},
        {ftWideString, 20, "nVarChar(20)", "nVarChar(20)"},
        {ftLargeint, 0, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetSqlFieldType(c.type, tdMSSQL, c.size, &db), QString::fromLatin1(c.server)) << c.type;
        // The local dialect needs no connection, since its types do not depend on a server
        // version.
        EXPECT_EQ(GetSqlFieldType(c.type, tdMSJet, c.size, nullptr), QString::fromLatin1(c.jet)) << c.type;
    }
    // The empty string literal differs by dialect: double quotes locally, single quotes on the
    // server. The N seen in the N'' of the column statements is not part of this result.
    EXPECT_EQ(DefaultLiteralOfType(ftString, tdMSJet), QStringLiteral("\"\""));
    EXPECT_EQ(DefaultLiteralOfType(ftWideString, tdMSSQL), QStringLiteral("''"));
    EXPECT_EQ(DefaultLiteralOfType(ftDateTime, tdMSSQL), QStringLiteral("0"));
    // A memo gets no literal at all, which is why the column statement for TextFak has no DEFAULT.
    EXPECT_EQ(DefaultLiteralOfType(ftMemo, tdMSJet), QString());
}

TEST_F(ServerTexts, ReferencesCountInGroupsOf200)
{
    // Two columns refer to Vyrobny, one in Fak and one in Vyroba, so two counts have to follow
    // this lookup.
    server.answer(QStringLiteral("sysForeignKeys"), {QStringLiteral("NazevTab"), QStringLiteral("NazevCol")},
                  {{Variant(QStringLiteral("Fak")), Variant(QStringLiteral("IdVyrobny"))},
                   {Variant(QStringLiteral("Vyroba")), Variant(QStringLiteral("IdVyrobny"))}});
    // Must be registered before the general COUNT(*) answer. Both match the count over Vyroba; in
    // the other order it would get 0 and the reference would go unnoticed.
    server.answer(QStringLiteral("FROM [Vyroba]"), {QStringLiteral("Pocet")}, {{Variant(2)}});
    server.answer(QStringLiteral("COUNT(*)"), {QStringLiteral("Pocet")}, {{Variant(0)}});
    IntegerArray ids;
    // 450 ids make three groups: 1 to 200, 201 to 400 and 401 to 450.
    for (int i = 1; i <= 450; ++i) ids << i;
    EXPECT_TRUE(HasReferencesMSSQL(QStringLiteral("Vyrobny"), QStringLiteral("Id"), ids, &db));
    // One lookup and two counts. Fak yields 0, so the search goes on to Vyroba, whose 2 makes the
    // result true.
    ASSERT_EQ(server.statements.size(), 3);
    EXPECT_EQ(server.statements[0],
              QStringLiteral("select s2.name NazevTab, s3.name NazevCol from sysForeignKeys s0 join sysobjects s1 on "
                             "(s1.id = s0.rkeyid) join sysobjects s2 on (s2.id = s0.fkeyid) join syscolumns s3 on "
                             "(s3.id = s0.fkeyid and s3.colid = s0.fkey) where s1.name=N'Vyrobny'"));
    for (const QString &count : {server.statements[1], server.statements[2]}) {
        EXPECT_TRUE(count.startsWith(QStringLiteral("SELECT COUNT(*) AS Pocet FROM [")));
        EXPECT_EQ(count.count(QStringLiteral("[IdVyrobny] IN (")), 3) << count.toStdString();
        // The seam between two groups: 200 closes the first and 201 opens the second, so no id is
        // lost or asked for twice.
        EXPECT_TRUE(count.contains(QStringLiteral("200) OR [IdVyrobny] IN (201,")));
        EXPECT_TRUE(count.endsWith(QStringLiteral("450)) ")));
    }
}

TEST_F(ServerTexts, SingleUserByVersion)
{
    // Version 10 is handled through sp_dboption, version 16 through sys.databases and ALTER
    // DATABASE, because newer servers no longer have that procedure.
    const struct {
        const char *version;
        QStringList isSingle, setOn, setOff;
    } cases[] = {
        {"10.50.1600.1",
         {"EXEC sp_dboption N'Pvr_01_0001', N'Single user'"},
         {"EXEC sp_dboption N'Pvr_01_0001', N'Single user', N'ON'"},
         {"EXEC sp_dboption N'Pvr_01_0001', N'Single user', N'OFF'"}},
        {"16.0.1000.6",
         {"SELECT user_access_desc FROM sys.databases WHERE name = N'Pvr_01_0001'"},
         {"ALTER DATABASE [Pvr_01_0001] SET SINGLE_USER WITH NO_WAIT"},
         {"ALTER DATABASE [Pvr_01_0001] SET MULTI_USER WITH NO_WAIT"}},
    };
    for (const auto &c : cases) {
        // Drops the version answer of the previous case, which would otherwise still be found
        // first.
        server.answers.clear();
        server.version(QString::fromLatin1(c.version));
        // Answers for both ways of asking are registered in each case, so only the version decides
        // which one is used.
        server.answer(QStringLiteral("sp_dboption"), {QStringLiteral("OptionName"), QStringLiteral("CurrentSetting")},
                      {{Variant(QStringLiteral("single user")), Variant(QStringLiteral("on"))}});
        server.answer(QStringLiteral("sys.databases"), {QStringLiteral("user_access_desc")},
                      {{Variant(QStringLiteral("SINGLE_USER"))}});
        // Runs one call on an empty list, checks that it asked for the version first and returns
        // the statements after that. takeFirst needs a list that is not empty, so a call that
        // sends nothing cannot be tested with it.
        auto run = [&](auto &&f) {
            server.statements.clear();
            f();
            EXPECT_EQ(server.statements.takeFirst(), QStringLiteral("SELECT SERVERPROPERTY(N'productversion')"));
            return server.statements;
        };
        EXPECT_EQ(run([] { EXPECT_TRUE(IsDatabaseSingleUser(kConnStr, tdMSSQL)); }), c.isSingle) << c.version;
        EXPECT_EQ(run([] { SetDatabaseSingleUser(kConnStr, true, tdMSSQL); }), c.setOn) << c.version;
        EXPECT_EQ(run([] { SetDatabaseSingleUser(kConnStr, false, tdMSSQL); }), c.setOff) << c.version;
    }
    // Single-user mode is refused for a local database with an exception, not ignored.
    EXPECT_THROW(SetDatabaseSingleUser(kConnStr, true, tdMSJet), Exception);
}

TEST_F(ServerTexts, AvailabilityAndUsers)
{
    server.version(QStringLiteral("10.0.1600.22"));
    server.answer(QStringLiteral("sp_dboption"), {QStringLiteral("CurrentSetting")}, {{Variant(QStringLiteral("ON"))}});
    // Both sessions are in other databases, so the one asked about counts as unused.
    server.answer(QStringLiteral("sp_who"), {QStringLiteral("spid"), QStringLiteral("DbName")},
                  {{Variant(51), Variant(QStringLiteral("master"))}, {Variant(52), Variant(QStringLiteral("jina"))}});
    // Single-user, but no session uses it: available.
    EXPECT_FALSE(IsDatabaseInUse(kConnStr, tdMSSQL));
    EXPECT_TRUE(IsDatabaseAvailable(kConnStr, tdMSSQL));
    // Adds a session to the answer registered last, which has to be the sp_who one; registering
    // another answer before this line would send the row there. The name in capitals still matches
    // Pvr_01_0001.
    server.answers.back().rows << QList<Variant>{Variant(53), Variant(QStringLiteral("PVR_01_0001"))};
    EXPECT_TRUE(IsDatabaseInUse(kConnStr, tdMSSQL));
    // Now single-user mode and a session come together, and the database is no longer available.
    EXPECT_FALSE(IsDatabaseAvailable(kConnStr, tdMSSQL));
    EXPECT_THROW(IsDatabaseAvailable(kConnStr, tdNull), Exception);

    // The first two rows differ only in trailing blanks. Once trimmed they are the same user on
    // the same computer and make one entry, PC1\sa.
    server.answer(QStringLiteral("sysprocesses"), {QStringLiteral("Loginame"), QStringLiteral("Hostname")},
                  {{Variant(QStringLiteral("sa ")), Variant(QStringLiteral("PC1 "))},
                   {Variant(QStringLiteral("sa")), Variant(QStringLiteral("PC1"))},
                   {Variant(QStringLiteral("novak")), Variant(QStringLiteral("PC2"))}});
    StringArray users;
    server.statements.clear();
    GetSqlServerUsers(QStringLiteral("Pvr_01_0001"), &db, users);
    // The same list goes in a second time and still ends with two entries, so users already found
    // are not repeated.
    GetSqlServerUsers(QStringLiteral("Pvr_01_0001"), &db, users, QStringLiteral("Pelvar"));
    EXPECT_EQ(users, (StringArray{QStringLiteral("PC1\\sa"), QStringLiteral("PC2\\novak")}));
    // Without a program name the query groups by Program_Name as well; with one, that column moves
    // into the condition.
    EXPECT_EQ(server.statements,
              (QStringList{"SELECT Loginame, Hostname FROM master..sysprocesses WHERE dbid = DB_ID(N'Pvr_01_0001') and "
                           "spid>50  group by loginame,hostname, Program_Name",
                           "SELECT Loginame, Hostname FROM master..sysprocesses WHERE dbid = DB_ID(N'Pvr_01_0001') and "
                           "spid>50  AND Program_Name = N'Pelvar' group by loginame,hostname"}));
}

TEST_F(ServerTexts, SizesAndLogShrink)
{
    // Bit 0x40 marks a log file. 0x42 has it, so 20 is the log size; the two files with status 2
    // are data, 100 + 5 = 105.
    server.answer(QStringLiteral("dbo.SysFiles"), {QStringLiteral("FILESIZEINMB"), QStringLiteral("Status")},
                  {{Variant(100), Variant(2)}, {Variant(20), Variant(0x42)}, {Variant(5), Variant(2)}});
    server.answer(QStringLiteral("edition"), {QStringLiteral("e")}, {{Variant(QStringLiteral("Express Edition"))}});
    // Starting from -1 shows that the sizes are set and not added to what the caller had: adding
    // would give 104 and 19.
    int data = -1, log = -1;
    GetDatabaseFileSizes(data, log, &db);
    EXPECT_EQ(data, 105);
    EXPECT_EQ(log, 20);
    EXPECT_TRUE(IsSqlServerExpress(&db));
    // Limits in megabytes by major version: 2048 is 2 GB for 8, 4096 is 4 GB for 9, and 10240 is
    // 10 GB from 10 on.
    for (auto [version, limit] : {std::pair{8, 2048}, {9, 4096}, {10, 10240}, {11, 10240}})
        EXPECT_EQ(GetExpressSizeLimit(version), limit);

    server.answer(QStringLiteral("status & 0x40"), {QStringLiteral("name")}, {{Variant(QStringLiteral("Pvr_log"))}});
    server.fail(QStringLiteral("SHRINKFILE"));
    server.statements.clear();
    // The shrink fails after recovery was switched to SIMPLE. The error reaches the caller, but
    // recovery is set back to FULL first, or the database would stay without full logging.
    EXPECT_THROW(ShrinkDatabaseLog(&db, 10), EDbError);
    EXPECT_EQ(server.statements, (QStringList{"SELECT name FROM sysfiles WHERE status & 0x40 = 0x40",
                                              "ALTER DATABASE [Pvr_01_0001] SET RECOVERY SIMPLE",
                                              "DBCC SHRINKFILE (N'Pvr_log', 1)",
                                              "ALTER DATABASE [Pvr_01_0001] SET RECOVERY FULL"}));
    // Removes the failure, which was registered last, so that the next shrink succeeds.
    server.answers.pop_back();
    server.statements.clear();
    // Version 9 still knows TRUNCATE_ONLY, so the log is cut by a backup between two shrinks and
    // the recovery mode is left alone. From version 10 on that option is gone, hence the switch to
    // SIMPLE above.
    ShrinkDatabaseLog(&db, 9);
    EXPECT_EQ(server.statements,
              (QStringList{"SELECT name FROM sysfiles WHERE status & 0x40 = 0x40", "DBCC SHRINKFILE(N'Pvr_log', 1)",
                           "BACKUP LOG [Pvr_01_0001] WITH TRUNCATE_ONLY", "DBCC SHRINKFILE(N'Pvr_log', 1)"}));
}

TEST_F(ServerTexts, ExecSqlPrefixesLiteralsWhenTheGivenConnectionIsAServerOne)
{
    // One literal is plain and one already prefixed: only the first may gain an N. Without it the
    // server would read the text in the database's code page and could lose letters.
    const QString sql = QStringLiteral("UPDATE Cis SET Nazev = 'Žluť' WHERE Kod = N'A'");
    const QString prefixed = QStringLiteral("UPDATE Cis SET Nazev = N'Žluť' WHERE Kod = N'A'");
    const struct {
        const char *name;
        TAdoConnectionMX *connection;
        QString connectionString;
        QString expected;
    } cases[] = {
        {"connection", &db, QString(), prefixed},
        {"connection and string", &db, kConnStr, prefixed},
        {"string alone", nullptr, kConnStr, sql},
    };
    // With a string alone the statement goes out unchanged. Adding the prefix depends on the
    // connection object passed in, not on the provider named in the string.
    for (const auto &c : cases) {
        server.statements.clear();
        ExecSQL(sql, c.connection, 0, c.connectionString);
        EXPECT_EQ(server.statements, QStringList{c.expected}) << c.name;
    }
}

// A piece is the text before a GO that stands on its own line between CR LF pairs. Text after the
// last GO gives no piece, so "tail" is absent and a script without GO gives an empty list. Two
// separators in a row give an empty piece, and bare line feeds do not separate.
TEST(SqlBatch, SplitAtGoLines)
{
    const struct {
        const char *script;
        QStringList pieces;
    } cases[] = {
        {"a\r\nGO\r\nb\r\nGO\r\n", {"a", "b"}},
        {"a\r\nGO\r\n\r\nGO\r\ntail", {"a", ""}},
        {"no separator", {}},
        {"a\nGO\nb", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(SplitSqlBatch(QString::fromLatin1(c.script)), c.pieces) << c.script;
}

TEST(SqlNames, QuotedByDialect)
{
    EXPECT_EQ(SqlName(QStringLiteral("Fak"), tdMSJet), QStringLiteral("[Fak]"));
    // A name already in brackets is taken as it is, not wrapped twice.
    EXPECT_EQ(SqlName(QStringLiteral("[Local]"), tdMSJet), QStringLiteral("[Local]"));
    // The dot separates schema and name, each bracketed by itself, and a closing bracket inside a
    // name is doubled. The local dialect has no such escape, so the same name throws there.
    EXPECT_EQ(SqlName(QStringLiteral("dbo.a]b"), tdMSSQL), QStringLiteral("[dbo].[a]]b]"));
    EXPECT_THROW(SqlName(QStringLiteral("a]b"), tdMSJet), Exception);
    // Blanks around the commas are dropped, while a direction such as asc is kept behind the
    // closing bracket.
    EXPECT_EQ(SqlNameList(QStringLiteral("Mesic,Rok , KodVyrobny asc"), tdMSJet),
              QStringLiteral("[Mesic],[Rok],[KodVyrobny] asc"));
}

} // namespace
