/*
 * Builds the database by running two script files as one text, then fills it with SQL that
 * computes each row from a running number, so the same counts give the same rows every time.
 * Inserts and deletions share one transaction, and the deletions come last so that they free space
 * the inserts have already used.
 */
#include "ScriptDatabase.h"

#include "SqliteConnection.h"
#include "TestPaths.h"
#include "uSablonaDb.h"

#include <QFile>
#include <gtest/gtest.h>

void BuildScriptTemplate(const QString &file)
{
    QString script;
    for (const char *name : {"Ramec", "Pvr"}) {
        QFile f(TestResourcesDir() + QStringLiteral("/Sablony/") + QLatin1String(name) + QStringLiteral(".sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // The added semicolon ends a script's last statement, so the next script cannot run on
        // from it.
        script += QString::fromUtf8(f.readAll()) + QStringLiteral(";\n");
    }
    VytvoritDatabaziZeSkriptu(script, file);
}

void BuildScriptDatabase(const QString &file, const ScriptDatabaseRows &rows)
{
    BuildScriptTemplate(file);
    SqliteConnection c;
    c.open({file});
    const auto each = [](int count) {
        // Yields the numbers 1 to count; a count of 0 still yields 1, since the first SELECT has
        // no condition. Only this part goes through arg; the printf patterns with their own
        // percent signs are appended afterwards.
        return QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) ").arg(count);
    };
    // Freed pages keep their old rows, as a library built without secure delete leaves them.
    c.executeNative(QStringLiteral("PRAGMA secure_delete = OFF"));
    c.executeNative(QStringLiteral("BEGIN"));
    // Division of whole numbers drops the remainder, so month and year advance together: n = 11
    // gives month 12 of 2000, n = 12 month 1 of 2001. Row 3 gets the long text: "3" and then 4000
    // + 21 = 4021 letters, each two bytes in UTF-8.
    c.executeNative(each(rows.invoices) + QStringLiteral(
        "INSERT INTO Fak (Cislo, CisloFix, CisloVar, dZaloz, KodUziv, mesic, rok, KodVyrobny, Vyroba, dVystav, "
        "CenaKUhrade, Pozn, del, TextFak) "
        "SELECT printf('2024/%04d', n), '2024/', n, 45000 + n * 0.5, 'adm', n % 12 + 1, 2000 + n / 12, "
        "printf('V%d', n % 7), n * 1.25, 45000 + n, n * 100.5, printf('Faktura č. %d – úhrada převodem', n), 0, "
        "CASE WHEN n % 3 = 0 THEN printf('%d', n) || printf('%.*c', 4000 + n * 7 % 5000, 'ř') ELSE 'Text ' || n END "
        "FROM c"));
    c.executeNative(each(rows.production) + QStringLiteral(
        "INSERT INTO Vyroba (Cislo, dZaloz, mesic, rok, KodVyrobny, Vyroba, VyrobaKumul, Dodavka, DodavkaKumul, Odber, "
        "OdberKumul, TechnologickaSpotreba, TechnologickaSpotrebaKumul, DodavkaVT, DodavkaNT, DodavkaVTKumul, "
        "DodavkaNTKumul, PoznText) "
        "SELECT printf('V%d', n), 44000 + n, n % 12 + 1, 2000 + n / 12, printf('V%d', n % 7), n * 2.5, n * 30, n, n * 12, "
        "0, 0, n * 0.1, n * 1.2, n / 2, n / 3, n * 6, n * 4, CASE WHEN n % 5 = 0 THEN 'Výměna elektroměru' END FROM c"));
    c.executeNative(each(rows.codes) + QStringLiteral(
        "INSERT INTO Cis (Kod, TypAg, Nazev, Data, EditMode, cProvozovny) "
        "SELECT printf('K%d', n), 20 + n % 5, printf('Číselník %d', n), printf('Hodnota=%d', n), 0, 0 FROM c"));
    // Dividing by 86400.0 keeps the fraction of a day; a whole-number division would give 0. The
    // date moves on by one every ten rows.
    c.executeNative(each(rows.log) + QStringLiteral(
        "INSERT INTO Log (KodUziv, dZapisu, tZapisu, TypTab, TypAg, IdApl, IdRec, TypOperace, Zmena, Cislo) "
        "SELECT 'adm', 45000 + n / 10, (n % 86400) / 86400.0, 7, 0, 1, n, n % 3, "
        "printf('Změna %d: ', n) || printf('%.*c', 880, 'z'), printf('2024/%04d', n) FROM c"));
    c.executeNative(each(rows.plants) + QStringLiteral(
        "INSERT INTO Vyrobny (Kod, Nazev, AdresaVyrobny, dZaloz, VykupniCena) "
        "SELECT printf('V%d', n), printf('Výrobna %d', n), printf('Ulice %d, ', n) || printf('%.*c', 150, 'x'), "
        "44000 + n, n * 0.25 FROM c"));
    // With 1500 invoices this removes Ids 1451 to 1500, provided Ids count from 1. With 50
    // invoices or fewer it removes them all.
    c.executeNative(QStringLiteral("DELETE FROM Fak WHERE Id > %1").arg(rows.invoices - 50));
    // Takes single rows from all over the table, where the deletion above takes one run at the
    // end.
    c.executeNative(QStringLiteral("DELETE FROM Log WHERE Id % 10 = 0"));
    c.executeNative(QStringLiteral("COMMIT"));
}
