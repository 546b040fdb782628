#pragma once
// The benchmark table "Bench": its definition, its filling through the
// program's connection, and its rows read with plain sqlite3 calls, the
// baseline the program's own reading is measured against (numbers as they
// are, texts as strings).

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Connection.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

struct PlainBenchRow {
    int64_t id;
    std::string kod, nazev;
    double castka, datum;
    int aktivni;
    int64_t idVyrobny;
};

// Creates "Bench" on an open connection and fills it with rowCount rows in
// one transaction; codes are zero-padded so they sort as numbers do.
inline void FillBenchTable(TAdoConnectionMX &conn, int rowCount)
{
    ExecSQL(QStringLiteral("CREATE TABLE Bench (Id COUNTER PRIMARY KEY, Kod VarChar(15), Nazev VarChar(50), "
                           "Castka CURRENCY, Datum DateTime, Aktivni bit, IdVyrobny Integer)"),
            &conn);
    Connection &engine = conn.Engine();
    conn.BeginTrans(QStringLiteral("fill"));
    const QString sql =
        QStringLiteral("INSERT INTO Bench (Kod, Nazev, Castka, Datum, Aktivni, IdVyrobny) VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < rowCount; ++i) {
        engine.executeWithParams(sql, {{Variant(QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'))), ftWideString},
                                       {Variant(QStringLiteral("Výrobna číslo %1").arg(i)), ftWideString},
                                       {Variant(Currency::fromRaw((i % 1000) * 10000 + 2500)), ftCurrency},
                                       {Variant::fromDateTime(41340 + i % 28), ftDateTime},
                                       {Variant(i % 2 == 1), ftBoolean},
                                       {Variant(i % 97), ftInteger}});
    }
    conn.CommitTrans();
}

inline std::vector<PlainBenchRow> ReadPlainBenchRows(sqlite3 *db, const char *sql = "SELECT * FROM Bench")
{
    std::vector<PlainBenchRow> rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        PlainBenchRow r;
        r.id = sqlite3_column_int64(st, 0);
        r.kod = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        r.nazev = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        r.castka = sqlite3_column_double(st, 3);
        r.datum = sqlite3_column_double(st, 4);
        r.aktivni = sqlite3_column_int(st, 5);
        r.idVyrobny = sqlite3_column_int64(st, 6);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
}
