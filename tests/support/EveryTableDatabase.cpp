/*
 * Builds the script database first, then opens it again and fills three more tables in one
 * transaction, each by a single INSERT fed from a recursive row counter. A final delete in the
 * change log leaves free pages behind, so it has to come after the inserts, which would otherwise
 * reuse them.
 */
#include "EveryTableDatabase.h"

#include "ScriptDatabase.h"
#include "SqliteConnection.h"

#include <gtest/gtest.h>

void BuildEveryTableDatabase(const QString &file, const EveryTableRows &rows)
{
    BuildScriptDatabase(file, rows.script);
    SqliteConnection c;
    c.open({file});
    // Yields n = 1 to count; the first row precedes the test, so a count of 0 still gives one row.
    const auto each = [](int count) {
        return QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) ").arg(count);
    };
    // With secure delete on, SQLite would zero the deleted rows, and the free pages would keep
    // nothing of them.
    c.executeNative(QStringLiteral("PRAGMA secure_delete = OFF"));
    c.executeNative(QStringLiteral("BEGIN"));
    // The note is NULL unless n divides by 4; its length is 3000 + (n * 13) % 4000 characters, so
    // 3052 for n = 4 and 6900 for n = 300.
    c.executeNative(each(rows.addresses) + QStringLiteral(
        "INSERT INTO Adr (Kod, dZaloz, KodUziv, PoznText, TypAg, nazev, del, sUlice, sMesto, sPSC, email, dic, IC, KS, "
        "Splatnost) "
        "SELECT printf('A%d', n), 44000 + n, 'adm', CASE WHEN n % 4 = 0 THEN printf('%.*c', 3000 + n * 13 % 4000, 'š') END, "
        "1, printf('Odběratel %d s.r.o.', n), 0, printf('Nádražní %d', n), 'Brno', '60200', printf('a%d@example.cz', n), "
        "printf('CZ%08d', n), printf('%08d', n), '', 14 FROM c"));
    c.executeNative(each(rows.attachments) + QStringLiteral(
        "INSERT INTO PripojeneDok (TypTab, IdRec, dZaloz, KodUziv, Nazev, Popis, KodTyp, TypUmisteni, NazevSouboru, "
        "Cesta, cProvozovny, Rozprac) "
        "SELECT 7, n, 45000 + n, 'adm', printf('Příloha %d', n), printf('Popis přílohy %d', n), 'PDF', 1, "
        "printf('priloha%d.pdf', n), '/data/prilohy', 0, 0 FROM c"));
    c.executeNative(each(rows.freeFields) + QStringLiteral(
        "INSERT INTO VolnePozice (TypTab, TypAg, IdRec, cProvozovny, Rozprac, Pole1, Pole2, Pole16, Pole17, Pole26, "
        "Pole31, Pole39, Pole43) "
        "SELECT 7, 0, n, 0, 0, printf('Pole %d', n), 'Žlutý kůň', n * 1.5, n / 3.0, 45000 + n, -1, n * 10.25, n "
        "FROM c"));
    // The new rows took the freed pages: a run of change-log rows goes, so that free pages keep old rows again.
    c.executeNative(QStringLiteral("DELETE FROM Log WHERE Id BETWEEN 2001 AND 2300"));
    c.executeNative(QStringLiteral("COMMIT"));
}
