/*
 * Checks Jet SQL translation by comparing text, without opening a database. One table pairs Jet
 * statements with the SQLite text expected for them, the other pairs statements that must be
 * refused with a piece of the expected error message. Each table has a struct for its rows, an
 * empty fixture that carries one row as the test parameter, and a single test body that runs once
 * per row, so a further construct is covered by adding a row. The last test calls the tokenizer's
 * check for several statements directly.
 */
#include "JetTokenizer.h"
#include "JetTranslator.h"
#include "SqliteError.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Brings the translator's output to one spacing, so that gaps left by removed or replaced words do
// not matter. Only the actual output passes through here, so the expected text must already be in
// this form: single spaces, none before a comma or closing parenthesis, none after an opening one.
QString normalized(QString s)
{
    // Collapses line breaks and runs of blanks to one space, inside string literals as well, so no
    // case here can check the spacing within a literal.
    s = s.simplified();
    // "Kod , x )" becomes "Kod, x)". The space after a comma is left alone, so "jetcat(a,b)" and
    // "jetcat(a, b)" still count as different.
    s.replace(QRegularExpression(QStringLiteral(R"(\s+([,)]))")), QStringLiteral("\\1"));
    s.replace(QRegularExpression(QStringLiteral(R"(\(\s+)")), QStringLiteral("("));
    return s;
}

// One statement and its exact translation after normalized(). Both are read as UTF-8.
struct Rewrite {
    const char *jet;
    const char *sqlite;
};

class JetRewrite : public testing::TestWithParam<Rewrite> {};

// The whole text is compared, case included: words the translation passes through keep their case,
// as in "Select Id, Kod from", while rewritten column types are expected in capitals. The Jet
// source is printed on failure because it identifies the row.
TEST_P(JetRewrite, ProducesSqlite)
{
    const Rewrite &r = GetParam();
    EXPECT_EQ(normalized(TranslateJetSql(QString::fromUtf8(r.jet)).sql), QString::fromUtf8(r.sqlite)) << r.jet;
}

// A date becomes its day count from 1899-12-30 and a time its milliseconds over 86400000.0: 12:30
// is 45000000. Before day zero the time is subtracted, so 1899-12-29 06:00 is -1-0.25 = -1.25. TOP
// n moves to the end of its own SELECT as LIMIT n, inside the parenthesis for a subquery. The
// factor 1.0 keeps 5/2 at 2.5, where SQLite would divide integers to 2. A NOT NULL text column
// added without a default gets DEFAULT '', since SQLite cannot add one with a null default to a
// table that has rows.
INSTANTIATE_TEST_SUITE_P(
    Constructs, JetRewrite,
    testing::Values(
        Rewrite{"SELECT * FROM Fak WHERE dVystav>=#2013-03-07#", "SELECT * FROM Fak WHERE dVystav>=41340"},
        Rewrite{"SELECT #2013-03-07 12:30:00#", "SELECT (41340+45000000/86400000.0)"},
        Rewrite{"SELECT #12:30:00#", "SELECT (45000000/86400000.0)"},
        Rewrite{"SELECT #1899-12-29 06:00:00#", "SELECT (-1-21600000/86400000.0)"},
        Rewrite{"SELECT #3/7/2013#", "SELECT 41340"},
        Rewrite{"Select top 100000 Id, Kod\r\nfrom Vyrobny\r\nwhere Del = 0\r\norder by Len(Kod), Kod",
                "Select Id, Kod from Vyrobny where Del = 0 order by Len(Kod), Kod LIMIT 100000"},
        Rewrite{"select top 1 * from Vyrobny ", "select * from Vyrobny LIMIT 1"},
        Rewrite{"SELECT DISTINCT TOP 5 Kod FROM t", "SELECT DISTINCT Kod FROM t LIMIT 5"},
        Rewrite{"SELECT * FROM (SELECT TOP 2 Id FROM t ORDER BY Id DESC) ORDER BY Id",
                "SELECT * FROM (SELECT Id FROM t ORDER BY Id DESC LIMIT 2) ORDER BY Id"},
        Rewrite{"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
        Rewrite{"UPDATE t SET s = \"\" WHERE a = True AND b = False", "UPDATE t SET s = '' COLLATE JETCI WHERE a = -1 AND b = 0"},
        Rewrite{"SELECT \"it's \"\"x\"\"\"", "SELECT 'it''s \"x\"'"},
        Rewrite{"SELECT * FROM t WHERE Kod = 'a''b' AND 'c' <> x", "SELECT * FROM t WHERE Kod = 'a''b' COLLATE JETCI AND 'c' COLLATE JETCI <> x"},
        Rewrite{"SELECT '#1# & True', [a & b], x FROM [Local] -- True & #x#",
                "SELECT '#1# & True', [a & b], x FROM [Local] -- True & #x#"},
        Rewrite{"SELECT a & b & c FROM t", "SELECT jetcat(jetcat(a,b),c) FROM t"},
        Rewrite{"SELECT a + b & c FROM t", "SELECT jetcat(a + b,c) FROM t"},
        Rewrite{"SELECT * FROM t WHERE a & 'x' = 'yx'", "SELECT * FROM t WHERE jetcat(a,'x') COLLATE JETCI = 'yx' COLLATE JETCI"},
        Rewrite{"SELECT 5/2, a*b/-c", "SELECT (5/(1.0*(2))), (a*b/(1.0*(-c)))"},
        Rewrite{"SELECT 7 \\ 2, t.a Mod f(b) * 2", "SELECT jetidiv(7,2), jetmod(t.a,f(b) * 2)"},
        Rewrite{"SELECT * FROM d WHERE id = :id", "SELECT * FROM d WHERE id = :id"},
        Rewrite{"CREATE TABLE Vyroba(Id integer identity PRIMARY KEY NONCLUSTERED, Cislo VarChar(15) NOT NULL, "
                "PoznText memo, dZaloz DateTime NOT NULL, Vyroba Currency NOT NULL, Pocet Byte, Del bit, Obr longbinary)",
                "CREATE TABLE Vyroba(Id INTEGER PRIMARY KEY AUTOINCREMENT, Cislo VARCHAR(15) COLLATE JETCI NOT NULL, "
                "PoznText LONGTEXT COLLATE JETCI, dZaloz DATETIME NOT NULL, Vyroba CURRENCY NOT NULL, Pocet TINYINT, "
                "Del BIT, Obr BLOB)"},
        Rewrite{"CREATE TABLE t (Id COUNTER, Jmeno nVarChar(30), CONSTRAINT pk PRIMARY KEY (Id))",
                "CREATE TABLE t (Id INTEGER PRIMARY KEY AUTOINCREMENT, Jmeno NVARCHAR(30) COLLATE JETCI)"},
        Rewrite{"CREATE TABLE t (Id int identity (1,1) CONSTRAINT pk PRIMARY KEY CLUSTERED, a Text)",
                "CREATE TABLE t (Id INTEGER PRIMARY KEY AUTOINCREMENT, a VARCHAR(255) COLLATE JETCI)"},
        Rewrite{"ALTER TABLE Vyrobny ADD cObj VarChar(15) NOT NULL",
                "ALTER TABLE Vyrobny ADD COLUMN cObj VARCHAR(15) COLLATE JETCI NOT NULL DEFAULT ''"},
        Rewrite{"ALTER TABLE Vyrobny ADD TarifniSazba Integer NOT NULL DEFAULT 1",
                "ALTER TABLE Vyrobny ADD COLUMN TarifniSazba INTEGER NOT NULL DEFAULT 1"},
        Rewrite{"ALTER TABLE Adr ADD KS VarChar(10) NOT NULL DEFAULT \"\"",
                "ALTER TABLE Adr ADD COLUMN KS VARCHAR(10) COLLATE JETCI NOT NULL DEFAULT ''"},
        Rewrite{"alter table Vyrobny drop column KonstantaElektromeru",
                "alter table Vyrobny drop column KonstantaElektromeru"},
        Rewrite{"alter table Vyrobny drop KonstantaElektromeru", "alter table Vyrobny drop COLUMN KonstantaElektromeru"},
        Rewrite{"CREATE  INDEX CisloFixCisloVar ON Vyroba (Mesic,Rok,KodVyrobny) with Primary",
                "CREATE UNIQUE INDEX [CisloFixCisloVar] ON Vyroba (Mesic,Rok,KodVyrobny)"},
        Rewrite{"CREATE UNIQUE CLUSTERED INDEX ix ON t (a) WITH DISALLOW NULL", "CREATE UNIQUE INDEX [ix] ON t (a)"},
        Rewrite{"DROP INDEX ix ON t", "DROP INDEX [ix]"},
        // A name with "]" cannot sit in brackets: double quotes keep it one name.
        Rewrite{"DROP INDEX `a]; DROP TABLE t; --` ON t", "DROP INDEX \"a]; DROP TABLE t; --\""},
        Rewrite{"CREATE INDEX `x]\"y` ON t (a)", "CREATE INDEX \"x]\"\"y\" ON t (a)"},
        Rewrite{"DROP INDEX `a``b` ON t", "DROP INDEX [a`b]"},
        Rewrite{"SELECT Kod FROM t;", "SELECT Kod FROM t"}));

// One statement that has no accepted translation, with the fragment by which the message must
// identify the reason.
struct Refusal {
    const char *jet;
    const char *construct; // part of the message
};

class JetRefusal : public testing::TestWithParam<Refusal> {};

// Passes only if EJetUnsupported is thrown: a normal return reaches FAIL(), and an exception of
// another type escapes the handler and fails the test. The fragment is matched anywhere in the
// message and without regard to case, so the wording around it may change freely.
TEST_P(JetRefusal, NamesTheConstruct)
{
    const Refusal &r = GetParam();
    try {
        // The result is dropped, since only the exception matters here.
        TranslateJetSql(QString::fromUtf8(r.jet));
        FAIL() << "translated: " << r.jet;
    } catch (const EJetUnsupported &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.construct), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
}

// The fragments are specific enough to tell refusals apart: an impossible date such as 30 February
// is quoted back whole, while a missing closing # is reported as unterminated. TOP before a UNION
// is refused because a LIMIT in SQLite applies to the whole compound, not to its first SELECT. An
// AutoNumber beside another key column is refused because AUTOINCREMENT works only on a single
// INTEGER PRIMARY KEY column.
INSTANTIATE_TEST_SUITE_P(
    Unsupported, JetRefusal,
    testing::Values(Refusal{"SELECT N'abc'", "N'…'"}, Refusal{"SELECT GETDATE()", "GETDATE()"},
                    Refusal{"SELECT Cast(x as Int) FROM t", "CAST()"},
                    Refusal{"SELECT COALESCE(a, b) FROM t", "COALESCE()"},
                    Refusal{"SELECT CASE WHEN a THEN 1 ELSE 0 END FROM t", "CASE expression"},
                    Refusal{"SELECT * FROM t WHERE a = ?", "parameter marker ?"},
                    Refusal{"SELECT * FROM t WHERE a = @a", "parameter marker @"},
                    Refusal{"SELECT TOP 10 PERCENT * FROM t", "TOP n PERCENT"},
                    Refusal{"SELECT TOP 1 a FROM t UNION SELECT b FROM u", "TOP in a compound SELECT"},
                    Refusal{"SET IDENTITY_INSERT t ON", "SET IDENTITY_INSERT"},
                    Refusal{"EXEC sp_who", "EXEC statement"}, Refusal{"DBCC SHRINKFILE(x, 1)", "DBCC statement"},
                    Refusal{"CREATE DATABASE x", "CREATE DATABASE"},
                    Refusal{"SELECT * FROM t; DELETE FROM t", "several statements"},
                    Refusal{"SELECT * FROM t WHERE d = #2013-02-30#", "#2013-02-30#"},
                    Refusal{"SELECT * FROM t WHERE d = #2013-02-03", "unterminated #date#"},
                    Refusal{"SELECT 'abc", "unterminated string"}, Refusal{"SELECT [abc", "unterminated [name]"},
                    Refusal{"SELECT Kod COLLATE SQL_Latin1_General_CP1250_CI_AS FROM t", "COLLATE clause"},
                    Refusal{"SELECT * FROM master..sysprocesses", "cross-database"},
                    Refusal{"SELECT DISTINCTROW a FROM t", "DISTINCTROW"},
                    Refusal{"SELECT a INTO b FROM t", "make-table"},
                    Refusal{"SELECT * FROM t IN 'c:\\x.mdb'", "external database"},
                    Refusal{"SELECT @@ROWCOUNT", "@@ROWCOUNT"},
                    Refusal{"TRANSFORM Sum(x) SELECT a FROM t GROUP BY a PIVOT b", "TRANSFORM"},
                    Refusal{"CREATE TABLE t (a Hyperlink)", "column type \"Hyperlink\""},
                    Refusal{"ALTER TABLE t ADD Id COUNTER", "AutoNumber"},
                    Refusal{"ALTER TABLE t ADD Obr longbinary NOT NULL", "NOT NULL longbinary"},
                    Refusal{"ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)", "ALTER TABLE ADD CONSTRAINT"},
                    Refusal{"CREATE TABLE t (Id COUNTER, a Integer, PRIMARY KEY (a, Id))", "AutoNumber column outside"},
                    Refusal{"SELECT Forms!f!x", "! reference"}, Refusal{"SELECT a & FROM t", "operator &"}));
// A ";" counts only outside literals, names and comments, and only when more follows.
TEST(JetTokenizer, SeveralStatementsAreFoundOutsideQuotes)
{
    // The negative cases cover what may follow or hide a semicolon: a trailing comment or a second
    // empty ";" is not another statement, a doubled quote does not end a quoted name, and a "]"
    // inside double quotes closes nothing. In the positive cases a comment between the statements
    // does not hide the second one.
    const struct {
        const char *sql;
        bool several;
    } cases[] = {
        {"SELECT 1; SELECT 2", true},       {"SELECT 1; /* x */ DROP TABLE t", true},
        {"DROP INDEX [a]; DROP TABLE t", true}, {"SELECT `a;` ; x", true},
        {"SELECT ';x'", false},             {"SELECT [a;b]", false},
        {"SELECT \"a;\"\"b\"", false},      {"SELECT 1; -- c", false},
        {"SELECT 1;;", false},              {"DROP INDEX \"a]; DROP TABLE t; --\"", false},
    };
    for (const auto &c : cases) EXPECT_EQ(HasSeveralJetStatements(QString::fromUtf8(c.sql)), c.several) << c.sql;
}
} // namespace
