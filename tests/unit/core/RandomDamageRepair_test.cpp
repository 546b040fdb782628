// A product database in which every table holds rows, damaged at random as
// a failing disk, a torn write or a copy cut short leave it, and repaired as
// the start after an unclean end repairs it. Each round: no crash; every row
// whose leaf and overflow pages are intact is kept byte for byte, and none
// of them under another id; nothing is invented, and a row kept altered is
// named doubtful; a damaged original is kept byte for byte; the copy passes
// the engine's full check; no counter falls below the highest id the
// original gave, nor rises past the largest id the program reads; the
// account never counts more rows lost than were, and never "at least" a
// number far below them. Damage that is known to be seen (a text with NUL,
// an overflow page of zeros, a changed rowid, pointers out of order) names
// its rows doubtful; a cut is named as one.
//
// The rounds are seeded (round n always does the same damage); the seed and
// the damage are named in every failure. PELVAR_DAMAGE_ROUNDS sets how many
// rounds run (more for a longer trial), PELVAR_DAMAGE_FIRST the first.
// PELVAR_DAMAGE_ALL_KINDS=1 adds the kinds the repair does not pass yet
// (pendingKinds, each with the fault it shows) for a sweep.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "SoundDatabase.h"

#include "Exception.h"
#include "LocalMaintenanceFiles.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

int roundsFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n >= 0 ? n : fallback;
}

// A row the damage is known to leave doubtful: kept only when named so. It
// holds while none of `pages` (its leaf, overflow pages, or the index that
// shows it) is damaged otherwise.
struct ExpectedDoubtful {
    QString table;
    qint64 rowid = 0;
    QList<int> pages;
};

// What a round did to the file: the pages whose bytes changed, and where it
// was cut (-1: not cut); what the account must then say.
struct DamageDone {
    QString what;
    QList<int> pages;
    qint64 cut = -1;
    QList<ExpectedDoubtful> doubtful;
    // The cut must be named; where the header's page count is whole, exactly so.
    bool cutNamed = false;
    qint64 pagesExpected = 0;
    // No leaf or overflow page is damaged, only what leads to them (a
    // pointer, a schema entry): every row of the copy is its table's own, as written.
    bool rowsOwnOnly = false;
};

// The rows of a table of the undamaged file, as the engine reads them.
struct OriginalTable {
    QList<StoredRow> stored;
    QMap<qint64, QString> rows;
    qint64 counter = 0; // its AutoNumber counter, 0: none
};

// What the rounds found, for the closing line.
struct DamageFigures {
    int rounds = 0, compacted = 0, salvaged = 0, refused = 0;
    qint64 rowsChecked = 0;
    qint64 slowestMs = 0;
    // Rows of damaged pages kept altered and not named doubtful, by a plain
    // compact and by a salvage: a value changed within a record that still
    // reads cannot be told from a stored one.
    qint64 alteredUnseen[2] = {0, 0};
    // Rows kept under an id the table never gave (above its counter): a
    // rowid changed within its page's order reads as a row's own.
    qint64 inventedUnseen = 0;
    // Compacts that kept the original for rows named doubtful (damage no engine's check sees).
    int doubtfulCompacts = 0;
    // Of those, the copies made by the program's schema, which the file's no longer was.
    int schemaRebuilds = 0;
    // "at least N" accounts: how many, and the lowest share of the real loss one named.
    int bounds = 0;
    double lowestBoundShare = 1.0;
};

class RandomDamageRepair : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SoundDatabase>();
        ASSERT_TRUE(s_db->valid());
        s_bytes = s_db->bytes();
        s_pageSize = s_db->pageSize();
        s_uses = DatabasePageUses(sound());
        SqliteConnection c;
        c.open({sound(), true});
        SqliteCursor indexes = c.queryNative(QStringLiteral("SELECT tbl_name, name FROM sqlite_schema WHERE type = 'index'"));
        while (indexes.next()) s_indexes[indexes.value(0).toString()] << indexes.value(1).toString();
        for (const QString &table : s_db->tables())
            s_original[table] = {StoredRows(sound(), table), TableRows(sound(), table), 0};
        SqliteCursor counters = c.queryNative(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (counters.next()) s_original[counters.value(0).toString()].counter = counters.value(1).toLongLong();
    }
    static void TearDownTestSuite()
    {
        s_db.reset();
        s_original.clear();
        s_indexes.clear();
    }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static QString sound() { return s_db->path(); }
    static QString reference() { return s_db->reference(); }
    QString file() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb")); }
    static int pageCount() { return int(s_bytes.size() / s_pageSize); }

    // The pages of the undamaged file that `accept` takes.
    static QList<int> pagesWhere(const std::function<bool(const DatabasePageUse &)> &accept)
    {
        QList<int> pages;
        for (int page = 1; page < s_uses.size(); ++page)
            if (accept(s_uses[page])) pages << page;
        return pages;
    }

    static qint64 below(std::mt19937 &random, qint64 n) { return std::uniform_int_distribution<qint64>(0, n - 1)(random); }
    static char anyByte(std::mt19937 &random) { return char(std::uniform_int_distribution<int>(0, 255)(random)); }
    static int pick(std::mt19937 &random, const QList<int> &pages)
    {
        return pages.isEmpty() ? 0 : pages[int(below(random, pages.size()))];
    }
    static void overwrite(QByteArray &bytes, int page, bool zeros, std::mt19937 &random)
    {
        if (page < 1 || qint64(page) * s_pageSize > bytes.size()) {
            ADD_FAILURE() << "no page " << page << " to damage";
            return;
        }
        char *p = bytes.data() + qint64(page - 1) * s_pageSize;
        for (int i = 0; i < s_pageSize; ++i) p[i] = zeros ? '\0' : anyByte(random);
    }
    static int u16At(const QByteArray &bytes, qint64 at) { return int(quint8(bytes[at])) << 8 | quint8(bytes[at + 1]); }
    static void setU32At(QByteArray &bytes, qint64 at, quint32 value)
    {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
    }
    // The file cut at a page boundary past its first third.
    static DamageDone cutAtPageBoundary(QByteArray &bytes, std::mt19937 &random)
    {
        const int kept = pageCount() / 3 + int(below(random, pageCount() - pageCount() / 3 - 1));
        DamageDone done;
        done.cut = qint64(kept) * s_pageSize;
        bytes.truncate(done.cut);
        done.cutNamed = true;
        done.what = QStringLiteral("cut after page %1 of %2").arg(kept).arg(pageCount());
        return done;
    }
    static QList<int> indexPagesOf(const QString &table)
    {
        const QStringList indexes = s_indexes.value(table);
        return pagesWhere([&indexes](const DatabasePageUse &u) { return u.index && indexes.contains(u.name); });
    }

    // A kind of damage a round does.
    struct Kind {
        QString name;
        std::function<DamageDone(QByteArray &, std::mt19937 &)> apply;
        // It cuts the file: applied last where two are combined, and never with another cut.
        bool cuts = false;
    };

    // Every kind, in the order rounds take them.
    static QList<Kind> allKinds()
    {
        QList<Kind> kinds;
        using Pages = std::function<bool(const DatabasePageUse &)>;
        const std::pair<const char *, Pages> targets[] = {
            {"a page", [](const DatabasePageUse &) { return true; }},
            {"an interior page of a table", [](const DatabasePageUse &u) { return !u.index && u.kind == u"internal"; }},
            {"a table's root", [](const DatabasePageUse &u) { return !u.index && u.root && u.name != u"sqlite_schema"; }},
            {"a page of the schema", [](const DatabasePageUse &u) { return u.name == u"sqlite_schema"; }},
            {"a page of an index", [](const DatabasePageUse &u) { return u.index; }},
            {"an overflow page", [](const DatabasePageUse &u) { return u.kind == u"overflow"; }},
            {"a page of the freelist", [](const DatabasePageUse &u) { return u.kind == u"free"; }},
        };
        for (const auto &[what, accept] : targets)
            for (const bool zeros : {false, true}) {
                const QString name = QStringLiteral("%1 %2").arg(QLatin1String(what), zeros ? "zeroed" : "garbled");
                kinds.append({name, [name, accept, zeros](QByteArray &bytes, std::mt19937 &random) {
                                  DamageDone done;
                                  const int page = pick(random, pagesWhere(accept));
                                  overwrite(bytes, page, zeros, random);
                                  done.what = QStringLiteral("%1 (%2)").arg(name).arg(page);
                                  done.pages << page;
                                  return done;
                              }});
            }
        kinds.append({QStringLiteral("two damaged stretches"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          done.what = QStringLiteral("two stretches:");
                          for (int s = 0; s < 2; ++s) {
                              const int length = 1 + int(below(random, 4));
                              const int first = 2 + int(below(random, pageCount() - length));
                              const bool zeros = below(random, 2);
                              for (int page = first; page < first + length; ++page)
                                  overwrite(bytes, page, zeros, random), done.pages << page;
                              done.what += QStringLiteral(" %1-%2 %3")
                                               .arg(first)
                                               .arg(first + length - 1)
                                               .arg(zeros ? "zeroed" : "garbled");
                          }
                          return done;
                      }});
        kinds.append({QStringLiteral("the file cut anywhere past its first page"),
                      [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          done.cut = s_pageSize + 1 + below(random, bytes.size() - s_pageSize - 1);
                          bytes.truncate(done.cut);
                          done.what = QStringLiteral("cut after %1 bytes").arg(done.cut);
                          return done;
                      },
                      true});
        kinds.append({QStringLiteral("bytes of the header"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          done.what = QStringLiteral("header bytes:");
                          for (qint64 n = 1 + below(random, 6); n > 0; --n) {
                              const qint64 at = below(random, 100);
                              bytes[at] = anyByte(random);
                              done.what += QStringLiteral(" %1").arg(at);
                          }
                          return done;
                      }});
        kinds.append({QStringLiteral("single bytes anywhere past the header"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          done.what = QStringLiteral("single bytes:");
                          for (qint64 n = 1 + below(random, 4); n > 0; --n) {
                              const qint64 at = 100 + below(random, bytes.size() - 100);
                              bytes[at] = anyByte(random);
                              done.pages << int(at / s_pageSize + 1);
                              done.what += QStringLiteral(" %1").arg(at);
                          }
                          return done;
                      }});
        kinds.append({QStringLiteral("short stretches garbled within pages"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          done.what = QStringLiteral("garbled within pages:");
                          for (qint64 n = 1 + below(random, 6); n > 0; --n) {
                              const int page = 2 + int(below(random, pageCount() - 1));
                              const qint64 length = 1 + below(random, 16);
                              const qint64 at = qint64(page - 1) * s_pageSize + below(random, s_pageSize - length);
                              for (qint64 i = 0; i < length; ++i) bytes[at + i] = anyByte(random);
                              done.pages << page;
                              done.what += QStringLiteral(" %1+%2").arg(at).arg(length);
                          }
                          return done;
                      }});
        // One bit flipped in the reserved bytes at the end of each page.
        kinds.append({QStringLiteral("header byte 20 = 1 to 4"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          bytes[20] = char(1 + below(random, 4));
                          done.what = QStringLiteral("header byte 20 = %1").arg(int(bytes[20]));
                          return done;
                      }});
        // The root's last key reads above every id of its right-most leaf, and still rises.
        kinds.append({QStringLiteral("a root's last key garbled above its right leaf"),
                      [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          const int root = pick(random, pagesWhere([](const DatabasePageUse &u) {
                                                    return !u.index && u.root && u.kind == u"internal" &&
                                                           u.name != u"sqlite_schema";
                                                }));
                          const qint64 base = qint64(root - 1) * s_pageSize;
                          const qint64 cell = base + u16At(bytes, base + 12 + 2 * (u16At(bytes, base + 3) - 1));
                          const QByteArray key = SqliteVarint(2147483653ull);
                          bytes.replace(cell + 4, key.size(), key);
                          done.pages << root;
                          done.what = QStringLiteral("the last key of the root %1 (%2) garbled to read 2147483653")
                                          .arg(s_uses[root].name)
                                          .arg(root);
                          return done;
                      }});
        kinds.append({QStringLiteral("cut at a page boundary, the magic string damaged"),
                      [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done = cutAtPageBoundary(bytes, random);
                          const qint64 at = below(random, 15);
                          bytes[at] = char(bytes[at] ^ char(1 + below(random, 255)));
                          done.what += QStringLiteral(", magic string byte %1 damaged").arg(at);
                          return done;
                      },
                      true});
        kinds.append({QStringLiteral("cut at a page boundary, the change counter damaged"),
                      [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done = cutAtPageBoundary(bytes, random);
                          const qint64 at = 24 + below(random, 4);
                          bytes[at] = char(bytes[at] ^ char(1 + below(random, 255)));
                          done.what += QStringLiteral(", change counter byte %1 damaged").arg(at);
                          return done;
                      },
                      true});
        kinds.append({QStringLiteral("cut at a page boundary, one child pointer far past the end"),
                      [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done = cutAtPageBoundary(bytes, random);
                          const int kept = int(done.cut / s_pageSize);
                          QList<int> before;
                          for (const int p : pagesWhere([](const DatabasePageUse &u) {
                                   return !u.index && u.kind == u"internal" && u.name != u"sqlite_schema";
                               }))
                              if (p > 1 && p <= kept) before << p;
                          const int page = pick(random, before);
                          if (page == 0) {
                              done.what += QStringLiteral(" (no interior page before the cut)");
                              done.pagesExpected = pageCount();
                              return done;
                          }
                          const qint64 base = qint64(page - 1) * s_pageSize;
                          const int cells = u16At(bytes, base + 3);
                          const quint32 stray = quint32(pageCount()) * 40 + quint32(below(random, 1000));
                          setU32At(bytes, base + u16At(bytes, base + 12 + 2 * int(below(random, cells))), stray);
                          done.pages << page;
                          done.pagesExpected = pageCount();
                          done.what += QStringLiteral(", a child pointer of page %1 set to %2").arg(page).arg(stray);
                          return done;
                      },
                      true});
        // A torn header (its page size no database's) that reads as a WAL
        // file's, over a leaf whose order is broken.
        kinds.append({QStringLiteral("bytes 18/19 = 2 with swapped cell pointers"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          bytes[18] = bytes[19] = 2;
                          bytes[16] = char(0x10);
                          bytes[17] = char(1 + below(random, 255));
                          QList<std::pair<QString, int>> leaves;
                          for (const auto &[table, original] : s_original) {
                              QMap<int, int> cells;
                              for (const StoredRow &r : original.stored) ++cells[r.leaf];
                              for (auto it = cells.cbegin(); it != cells.cend(); ++it)
                                  if (it.value() >= 2 && it.key() > 1) leaves.append({table, it.key()});
                          }
                          const auto &[table, page] = leaves[int(below(random, leaves.size()))];
                          const qint64 base = qint64(page - 1) * s_pageSize;
                          const int cells = u16At(bytes, base + 3);
                          const int i = int(below(random, cells - 1));
                          const int j = i + 1 + int(below(random, cells - 1 - i));
                          for (int k = 0; k < 2; ++k) std::swap(bytes[base + 8 + 2 * i + k], bytes[base + 8 + 2 * j + k]);
                          done.pages << page;
                          // The engine's check sees the leaf through the table's interior pages.
                          const QString name = table;
                          const QList<int> interior = pagesWhere([&name](const DatabasePageUse &u) {
                              return !u.index && u.kind == u"internal" && u.name == name;
                          });
                          for (const StoredRow &r : s_original.at(table).stored)
                              if (r.leaf == page) done.doubtful.append({table, r.rowid, QList<int>{page} + r.overflow + interior});
                          done.what = QStringLiteral("bytes 18/19 = 2, page size %5, cell pointers %1 and %2 of %3's leaf %4 swapped")
                                          .arg(i)
                                          .arg(j)
                                          .arg(table)
                                          .arg(page)
                                          .arg(int(quint8(bytes[16])) << 8 | quint8(bytes[17]));
                          return done;
                      }});
        kinds.append({QStringLiteral("a lone zeroed last overflow page"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          QList<std::pair<QString, StoredRow>> rows;
                          for (const auto &[table, original] : s_original)
                              for (const StoredRow &r : original.stored)
                                  if (!r.overflow.isEmpty()) rows.append({table, r});
                          const auto &[table, row] = rows[int(below(random, rows.size()))];
                          overwrite(bytes, row.overflow.last(), true, random);
                          done.pages << row.overflow.last();
                          done.doubtful.append({table, row.rowid, QList<int>{row.leaf} + row.overflow});
                          done.what = QStringLiteral("the last overflow page (%1) of %2 %3 zeroed")
                                          .arg(row.overflow.last())
                                          .arg(table)
                                          .arg(row.rowid);
                          return done;
                      }});
        kinds.append({QStringLiteral("a NUL character in a text"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          QList<std::pair<QString, StoredRow>> rows;
                          for (const auto &[table, original] : s_original)
                              for (const StoredRow &r : original.stored) rows.append({table, r});
                          for (int attempt = 0; attempt < 100; ++attempt) {
                              const auto &[table, row] = rows[int(below(random, rows.size()))];
                              const auto cell = FindLeafCell(bytes, s_pageSize, row.leaf, row.rowid);
                              QList<LeafText> texts;
                              for (const LeafText &t : cell ? LocalTexts(bytes, *cell) : QList<LeafText>())
                                  if (t.length > 0) texts << t;
                              if (texts.isEmpty()) continue;
                              const LeafText &text = texts[int(below(random, texts.size()))];
                              const qint64 at = text.at + below(random, text.length);
                              bytes[at] = '\0';
                              done.pages << row.leaf;
                              done.doubtful.append({table, row.rowid, QList<int>{row.leaf} + row.overflow});
                              done.what = QStringLiteral("NUL at %1 in a text of %2 %3").arg(at).arg(table).arg(row.rowid);
                              return done;
                          }
                          ADD_FAILURE() << "no text to put NUL in";
                          return done;
                      }});
        // A rowid read as the next one, which the table no longer holds: it stays in its page's order.
        kinds.append({QStringLiteral("a rowid changed within its page's order"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          QList<std::pair<QString, StoredRow>> rows;
                          for (const auto &[table, original] : s_original) {
                              if (!s_indexes.contains(table)) continue;
                              for (qsizetype i = 0; i + 1 < original.stored.size(); ++i) {
                                  const StoredRow &r = original.stored[i];
                                  if (original.stored[i + 1].leaf == r.leaf && original.stored[i + 1].rowid > r.rowid + 1 &&
                                      SqliteVarint(quint64(r.rowid)).size() == SqliteVarint(quint64(r.rowid + 1)).size())
                                      rows.append({table, r});
                              }
                          }
                          const auto &[table, row] = rows[int(below(random, rows.size()))];
                          const auto cell = FindLeafCell(bytes, s_pageSize, row.leaf, row.rowid);
                          if (!cell) {
                              ADD_FAILURE() << "no cell of " << row.rowid;
                              return done;
                          }
                          const QByteArray id = SqliteVarint(quint64(row.rowid + 1));
                          bytes.replace(cell->rowidAt, id.size(), id);
                          done.pages << row.leaf;
                          done.doubtful.append({table, row.rowid + 1, QList<int>{row.leaf} + row.overflow + indexPagesOf(table)});
                          done.what = QStringLiteral("%1 %2 read as %3").arg(table).arg(row.rowid).arg(row.rowid + 1);
                          return done;
                      }});
        // One bit of a table's schema entry: its type, its name, its table's
        // name, its root number or its text.
        kinds.append({QStringLiteral("a bit of a table's schema entry"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          const QStringList &tables = s_db->tables();
                          const QString table = tables[int(below(random, tables.size()))];
                          const int page = SchemaPageOf(sound(), table);
                          const auto cell = FindLeafCell(bytes, s_pageSize, page, SchemaRowidOf(sound(), table));
                          const QList<LeafValue> values = cell ? LocalValues(bytes, *cell) : QList<LeafValue>();
                          qint64 length = 0;
                          for (const LeafValue &v : values) length += v.length;
                          if (values.size() != 5 || length == 0) {
                              ADD_FAILURE() << "no schema entry of " << table.toStdString();
                              return done;
                          }
                          qint64 nth = below(random, length);
                          int value = 0;
                          while (nth >= values[value].length) nth -= values[value++].length;
                          const qint64 at = values[value].at + nth;
                          const int bit = int(below(random, 8));
                          bytes[at] = char(bytes[at] ^ (1 << bit));
                          done.pages << page;
                          done.rowsOwnOnly = true;
                          static const char *const kValues[] = {"type", "name", "table name", "root number", "text"};
                          done.what = QStringLiteral("bit %1 of byte %2 of the %3 in %4's schema entry")
                                          .arg(bit)
                                          .arg(nth)
                                          .arg(QLatin1String(kValues[value]), table);
                          return done;
                      }});
        // One bit of a child pointer of a table's interior page.
        kinds.append({QStringLiteral("a bit of a child pointer"), [](QByteArray &bytes, std::mt19937 &random) {
                          DamageDone done;
                          const int page = pick(random, pagesWhere([](const DatabasePageUse &u) {
                                                    return !u.index && u.kind == u"internal" && u.name != u"sqlite_schema";
                                                }));
                          const qint64 base = qint64(page - 1) * s_pageSize;
                          const int cells = u16At(bytes, base + 3);
                          const int slot = int(below(random, cells + 1));
                          const qint64 at = slot == cells ? base + 8 : base + u16At(bytes, base + 12 + 2 * slot);
                          const int bit = int(below(random, 32));
                          bytes[at + 3 - bit / 8] = char(bytes[at + 3 - bit / 8] ^ (1 << (bit % 8)));
                          done.pages << page;
                          done.rowsOwnOnly = true;
                          done.what = QStringLiteral("bit %1 of child pointer %2 of %3's page %4")
                                          .arg(bit)
                                          .arg(slot)
                                          .arg(s_uses[page].name)
                                          .arg(page);
                          return done;
                      }});
        return kinds;
    }

    // The kinds the repair does not pass yet, with the fault each shows; a
    // sweep (PELVAR_DAMAGE_ALL_KINDS=1) runs them too.
    static const std::map<QString, const char *> &pendingKinds()
    {
        static const std::map<QString, const char *> pending = {};
        return pending;
    }

    // The kinds the rounds take, in order; the last combines two of the others.
    static QList<Kind> roundKinds()
    {
        const bool all = qEnvironmentVariableIntValue("PELVAR_DAMAGE_ALL_KINDS") != 0;
        QList<Kind> singles;
        for (const Kind &k : allKinds())
            if (all || !pendingKinds().count(k.name)) singles.append(k);
        QList<Kind> kinds = singles;
        kinds.append({QStringLiteral("two damages"), [singles](QByteArray &bytes, std::mt19937 &random) {
                          qsizetype a = below(random, singles.size()), b = below(random, singles.size() - 1);
                          if (b >= a) ++b;
                          // Never two cuts; the cut comes last, so that the other damage finds its pages.
                          while (singles[a].cuts && (singles[b].cuts || b == a)) b = (b + 1) % singles.size();
                          if (singles[a].cuts) std::swap(a, b);
                          const DamageDone first = singles[a].apply(bytes, random);
                          const DamageDone second = singles[b].apply(bytes, random);
                          DamageDone done;
                          done.what = first.what + QStringLiteral(" + ") + second.what;
                          done.pages = first.pages + second.pages;
                          done.cut = second.cut >= 0 ? second.cut : first.cut;
                          done.cutNamed = first.cutNamed || second.cutNamed;
                          done.rowsOwnOnly = first.rowsOwnOnly && second.rowsOwnOnly;
                          // A row the one damage leaves doubtful, the other may have taken further.
                          const auto untouched = [](const ExpectedDoubtful &e, const DamageDone &other) {
                              return std::none_of(e.pages.begin(), e.pages.end(), [&other](int p) {
                                  return other.pages.contains(p) || (other.cut >= 0 && qint64(p) * s_pageSize > other.cut);
                              });
                          };
                          for (const ExpectedDoubtful &e : first.doubtful)
                              if (untouched(e, second)) done.doubtful << e;
                          for (const ExpectedDoubtful &e : second.doubtful)
                              if (untouched(e, first)) done.doubtful << e;
                          return done;
                      }});
        return kinds;
    }

    void checkRound(int round, const QList<Kind> &kinds, DamageFigures &figures);

    static std::unique_ptr<SoundDatabase> s_db;
    static QByteArray s_bytes;
    static int s_pageSize;
    static QList<DatabasePageUse> s_uses;
    static std::map<QString, OriginalTable> s_original;
    static QMap<QString, QStringList> s_indexes; // the indexes of each table
    QTemporaryDir dir;
};
std::unique_ptr<SoundDatabase> RandomDamageRepair::s_db;
QByteArray RandomDamageRepair::s_bytes;
int RandomDamageRepair::s_pageSize = 0;
QList<DatabasePageUse> RandomDamageRepair::s_uses;
std::map<QString, OriginalTable> RandomDamageRepair::s_original;
QMap<QString, QStringList> RandomDamageRepair::s_indexes;

const LocalTableSalvage *accountOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

QString integrityOf(const QString &file)
{
    SqliteConnection check;
    check.open({file});
    SqliteCursor ok = check.queryNative(QStringLiteral("PRAGMA integrity_check"));
    QStringList found;
    while (ok.next()) found << ok.value(0).toString();
    return found.join(u'\n');
}

// The next id a table of `file` would give: above its counter and its rows.
qint64 highestGiven(const QString &file, const QString &table)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(
        QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = '%1'), 0), "
                       "coalesce((SELECT max(rowid) FROM \"%1\"), 0))")
            .arg(table));
    return cur.next() ? cur.value(0).toLongLong() : 0;
}

// A row's values without its first column, the id.
QString valuesWithoutId(const QString &row) { return row.mid(row.indexOf(u'|') + 1); }

void RandomDamageRepair::checkRound(int round, const QList<Kind> &kinds, DamageFigures &figures)
{
    const unsigned seed = 86000u + unsigned(round);
    std::mt19937 random(seed);
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    QByteArray bytes = s_bytes;
    const Kind &kind = kinds[round % kinds.size()];
    const DamageDone done = kind.apply(bytes, random);
    SCOPED_TRACE(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(done.what).toStdString());
    ASSERT_TRUE(WriteFileBytes(file(), bytes));
    ++figures.rounds;

    LocalSalvageOptions options;
    options.referenceDatabase = [] { return reference(); };
    CapturedLog log;
    TJetRepairResult result;
    QElapsedTimer clock;
    clock.start();
    try {
        result = RepairJetDatabase(file(), options, &log);
    } catch (const Exception &e) {
        figures.slowestMs = std::max(figures.slowestMs, clock.elapsed());
        ++figures.refused;
        // Refused: the original stays as it was, nothing beside it.
        EXPECT_EQ(FileBytes(file()), bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file()).fileName()});
        // Only a file that shows no database may be refused.
        ADD_FAILURE() << "refused: " << e.message().toStdString();
        return;
    }
    figures.slowestMs = std::max(figures.slowestMs, clock.elapsed());
    const bool salvaged = result.Compact.salvaged;
    const bool originalKept = !result.DamagedCopy.isEmpty();
    ++(salvaged ? figures.salvaged : figures.compacted);
    figures.doubtfulCompacts += !salvaged && originalKept;
    figures.schemaRebuilds += !salvaged && !result.Compact.schemaRebuilt.isEmpty();
    // The original is kept whenever the copy lost or doubts a row, or was made by another schema than the file's.
    EXPECT_EQ(salvaged || result.Compact.hasDoubtfulRows() || !result.Compact.schemaRebuilt.isEmpty(), originalKept);
    QStringList expectedFolder{QFileInfo(file()).fileName()};
    if (originalKept) {
        EXPECT_EQ(FileBytes(result.DamagedCopy), bytes);
        expectedFolder << QFileInfo(result.DamagedCopy).fileName()
                       << QFileInfo(LocalUnshownRepairAccountName(result.DamagedCopy)).fileName();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expectedFolder);
    EXPECT_EQ(integrityOf(file()).toStdString(), "ok");
    if (done.cutNamed) {
        EXPECT_TRUE(result.Compact.cut) << "the cut is not named";
        if (result.Compact.cut) {
            EXPECT_EQ(result.Compact.pagesPresent, done.cut / s_pageSize);
            if (done.pagesExpected > 0) {
                EXPECT_TRUE(result.Compact.pagesExpectedExact);
                EXPECT_EQ(result.Compact.pagesExpected, done.pagesExpected);
            } else {
                EXPECT_GT(result.Compact.pagesExpected, result.Compact.pagesPresent);
                EXPECT_LE(result.Compact.pagesExpected, pageCount());
            }
        }
    }

    const QSet<int> hit(done.pages.begin(), done.pages.end());
    const QList<int> counterPages = pagesWhere([](const DatabasePageUse &u) { return u.name == u"sqlite_sequence"; });
    const bool countersIntact = std::none_of(counterPages.begin(), counterPages.end(), [&](int page) {
        return hit.contains(page) || (done.cut >= 0 && qint64(page) * s_pageSize > done.cut);
    });
    for (const auto &[table, original] : s_original) {
        SCOPED_TRACE(table.toStdString());
        const QMap<qint64, QString> kept = TableRows(file(), table);
        const LocalTableSalvage *account = accountOf(result.Compact, table);
        if (salvaged && !account) {
            ADD_FAILURE() << "no account of the table";
            continue;
        }
        const QMap<qint64, QString> intact =
            RowsOnIntactPages(original.stored, original.rows, s_pageSize, done.pages, done.cut);
        figures.rowsChecked += intact.size();
        // Every row of an intact page is kept byte for byte, doubtful or not
        // (RowsNotKeptOrAltered below names those missing).
        QList<qint64> intactAltered;
        QSet<QString> intactValues;
        for (auto it = intact.cbegin(); it != intact.cend(); ++it) {
            intactValues.insert(valuesWithoutId(it.value()));
            if (kept.contains(it.key()) && kept.value(it.key()) != it.value()) intactAltered << it.key();
        }
        EXPECT_TRUE(intactAltered.isEmpty()) << intactAltered.size() << " rows of intact pages kept altered, the first "
                                             << intactAltered.value(0);
        // Where only what leads to the rows is damaged, judged by content:
        // each row of the copy is one of its own table's, as written.
        if (done.rowsOwnOnly)
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                if (original.rows.value(it.key()) != it.value()) {
                    ADD_FAILURE() << "row " << it.key() << " is not the table's own: " << it.value().left(120).toStdString();
                    break;
                }
        // Damage known to be seen names its rows.
        for (const ExpectedDoubtful &e : done.doubtful) {
            if (e.table == table && kept.contains(e.rowid)) {
                EXPECT_TRUE(account && account->doubtful.contains(e.rowid)) << "row " << e.rowid << " not named doubtful";
            }
        }
        // A doubtful row may differ from what was written, or be one under an id the table never held.
        QMap<qint64, QString> judged = kept;
        if (account)
            for (const qint64 id : account->doubtful) {
                if (original.rows.contains(id)) judged[id] = original.rows.value(id);
                else judged.remove(id);
            }
        // Damage no check sees: a value changed within a record that still
        // reads cannot be told from a stored one, nor a rowid changed within
        // its page's order from a row's own. Such rows of the damaged pages
        // are counted; a row of an intact page altered, missing or kept under
        // another id, or a deleted row brought back, fails.
        for (const StoredRow &r : original.stored) {
            const bool onDamage = hit.contains(r.leaf) || std::any_of(r.overflow.begin(), r.overflow.end(),
                                                                      [&hit](int p) { return hit.contains(p); });
            if (onDamage && judged.contains(r.rowid) && judged.value(r.rowid) != original.rows.value(r.rowid)) {
                ++figures.alteredUnseen[salvaged];
                judged[r.rowid] = original.rows.value(r.rowid);
            }
        }
        for (auto it = judged.begin(); it != judged.end();) {
            const bool neverGiven = original.counter == 0 || it.key() > original.counter;
            if (original.rows.contains(it.key())) {
                ++it;
            } else if (intactValues.contains(valuesWithoutId(it.value()))) {
                ADD_FAILURE() << "a row of an intact page kept again under id " << it.key();
                it = judged.erase(it);
            } else if (!hit.isEmpty() && neverGiven) {
                ++figures.inventedUnseen;
                it = judged.erase(it);
            } else {
                ++it;
            }
        }
        EXPECT_EQ(RowsNotKeptOrAltered(intact, original.rows, judged).toStdString(), "");
        // The counters' own page gives the highest id; without it, the rows read do.
        const qint64 given = highestGiven(file(), table);
        if (original.counter > 0) {
            const qint64 highestKnown = countersIntact ? original.counter : intact.isEmpty() ? 0 : intact.lastKey();
            EXPECT_GE(given, highestKnown);
        }
        // The next id still reads as a 32-bit integer.
        EXPECT_LT(given, 2147483647);
        if (!account) continue;
        EXPECT_EQ(account->rowsKept, kept.size());
        // A compact loses nothing: its doubtful rows are all there is to say.
        if (!salvaged) continue;
        // A row kept under another id, named doubtful there (a changed
        // rowid), is in the copy: the account counts it by its cell.
        QSet<QString> keptElsewhere;
        for (const qint64 id : account->doubtful)
            if (original.rows.value(id) != kept.value(id)) keptElsewhere.insert(valuesWithoutId(kept.value(id)));
        qint64 lost = 0;
        for (auto it = original.rows.cbegin(); it != original.rows.cend(); ++it)
            lost += !kept.contains(it.key()) && !keptElsewhere.contains(valuesWithoutId(it.value()));
        EXPECT_LE(account->rowsLost, lost);
        if (account->lostUnknown) {
            EXPECT_TRUE(result.Compact.cut);
        } else if (account->lostExact) {
            EXPECT_EQ(account->rowsLost, lost);
        } else if (account->rowsLost > 0) {
            // "at least N": never far below what was lost.
            EXPECT_GE(account->rowsLost * 2, lost);
            ++figures.bounds;
            figures.lowestBoundShare = std::min(figures.lowestBoundShare, double(account->rowsLost) / double(lost));
        }
    }
}

TEST_F(RandomDamageRepair, EveryRowOfAnIntactPageIsKeptAndTheAccountHolds)
{
    const QList<Kind> kinds = roundKinds();
    for (const auto &[name, fault] : pendingKinds())
        std::printf("%s \"%s\": %s\n", qEnvironmentVariableIntValue("PELVAR_DAMAGE_ALL_KINDS") ? "Swept" : "Left to a sweep",
                    qPrintable(name), fault);
    const int first = roundsFromEnvironment("PELVAR_DAMAGE_FIRST", 0);
    // Two rounds of each kind by default.
    const int rounds = roundsFromEnvironment("PELVAR_DAMAGE_ROUNDS", int(kinds.size()) * 2);
    // Rounds a sweep found wrong, run with the default ones: 134 garbles an
    // index entry into an id no row can have; 5013 cuts a file whose change
    // counter is damaged too; 5207 loses a leaf whose rows nothing counts.
    std::vector<int> chosen;
    for (int round = first; round < first + rounds; ++round)
        chosen.push_back(round);
    if (!qEnvironmentVariableIsSet("PELVAR_DAMAGE_FIRST") && !qEnvironmentVariableIsSet("PELVAR_DAMAGE_ROUNDS"))
        chosen.insert(chosen.end(), {134, 5013, 5207});
    DamageFigures figures;
    for (const int round : chosen) {
        checkRound(round, kinds, figures);
        if (HasFatalFailure()) return;
    }
    std::printf("%d rounds: %d compacted (%d keeping the original: %d by the program's schema, the others for rows "
                "named doubtful), %d salvaged, %d refused; %lld rows of "
                "intact pages checked; slowest repair %lld ms; rows of damaged pages altered unseen: %lld by a "
                "compact, %lld by a salvage; %lld invented unseen; %d accounts \"at least\", the lowest %.0f %% of "
                "the loss\n",
                figures.rounds, figures.compacted, figures.doubtfulCompacts, figures.schemaRebuilds, figures.salvaged,
                figures.refused,
                static_cast<long long>(figures.rowsChecked), static_cast<long long>(figures.slowestMs),
                static_cast<long long>(figures.alteredUnseen[0]), static_cast<long long>(figures.alteredUnseen[1]),
                static_cast<long long>(figures.inventedUnseen), figures.bounds, figures.lowestBoundShare * 100);
}

} // namespace
