#pragma once
// The benchmark table's rows read with plain sqlite3 calls, the baseline the
// program's own reading is measured against: numbers as they are, texts as
// strings.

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

inline std::vector<PlainBenchRow> ReadPlainBenchRows(sqlite3 *db)
{
    std::vector<PlainBenchRow> rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Bench", -1, &st, nullptr);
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
