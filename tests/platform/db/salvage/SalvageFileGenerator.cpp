/*
 * Writes a random SQLite database from one seed, next to a template with the program's structure,
 * and describes what the finished file holds. DrawSalvageFile draws the shape first, turns it into
 * table definitions, creates the tables, writes rows in mixed chunks, deletes some and reads the
 * result back. The choices come from one DrawnDice in a fixed order, so a draw that is added,
 * dropped or moved changes the files that seeds stand for. The description is taken from the
 * stored rows, not from what was bound for insertion.
 */
#include "SalvageFileGenerator.h"

#include "SqliteConnection.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <sqlite3.h>

namespace {

// The draws of one file: std::mt19937 gives the same numbers everywhere.
class DrawnDice {
public:
    // An odd multiplier loses nothing modulo 2^32, so two different seeds never start the engine
    // alike, while neighbouring seeds land far apart.
    explicit DrawnDice(quint32 seed) : m_engine(seed * 2654435761u + 12345u) {}
    // Gives 0 to n - 1. For an n of 0 or 1 the engine is not advanced, so whether a range is
    // trivial shifts the draws that follow.
    quint32 below(quint32 n) { return n <= 1 ? 0 : quint32(m_engine() % n); }
    // Both ends can come up: between(3, 8) is 3 plus 0 to 5.
    int between(int low, int high) { return low + int(below(quint32(high - low + 1))); }
    bool chance(double p) { return double(m_engine() % 1000000u) < p * 1000000.0; }
    double unit() { return double(m_engine()) / 4294967296.0; }
    // The list must not be empty, since below(0) gives 0 and element 0 would be read.
    template<typename T> const T &pick(const std::vector<T> &from) { return from[below(quint32(from.size()))]; }

private:
    std::mt19937 m_engine;
};

enum class DrawnKind { Text, Memo, Integer, SmallInt, TinyInt, Double, Currency, DateTime, YesNo, Binary };

struct DrawnColumnDef {
    QString name;
    DrawnKind kind = DrawnKind::Integer;
    int size = 0; // a text's declared size
    bool notNull = false;

    QString jet() const
    {
        QString type;
        switch (kind) {
        case DrawnKind::Text: type = QStringLiteral("TEXT(%1)").arg(size); break;
        case DrawnKind::Memo: type = QStringLiteral("MEMO"); break;
        case DrawnKind::Integer: type = QStringLiteral("INTEGER"); break;
        case DrawnKind::SmallInt: type = QStringLiteral("SMALLINT"); break;
        case DrawnKind::TinyInt: type = QStringLiteral("BYTE"); break;
        case DrawnKind::Double: type = QStringLiteral("DOUBLE"); break;
        case DrawnKind::Currency: type = QStringLiteral("CURRENCY"); break;
        case DrawnKind::DateTime: type = QStringLiteral("DATETIME"); break;
        case DrawnKind::YesNo: type = QStringLiteral("YESNO"); break;
        case DrawnKind::Binary: type = QStringLiteral("LONGBINARY"); break;
        }
        return name + u' ' + type + (notNull ? QStringLiteral(" NOT NULL DEFAULT 0") : QString());
    }
    bool textual() const { return kind == DrawnKind::Text || kind == DrawnKind::Memo; }
};

enum class DrawnRole { Main, Twin, Other, Own };

struct DrawnTableDef {
    QString name;
    DrawnRole role = DrawnRole::Main;
    bool inProgram = true;
    // The program's columns (the rowid's alias left out) and how many of them the file has.
    std::vector<DrawnColumnDef> columns;
    // The file holds the first inFile of the columns, so a column the file lacks has to stand at
    // the end of the list.
    size_t inFile = 0;
    // A column of the file's own, after the program's.
    std::optional<DrawnColumnDef> own;
    // Values of other classes, written under a declaration without types.
    bool classes = false;
    // Jet statements creating the indexes (columns the file has only).
    QStringList indexes;
    QStringList indexNames;
    bool uniqueFirstText = false;
    int rows = 0;
    qint64 firstId = 0; // 0: from 1
    bool overflow = false;

    // The own column comes last, which lets callers take it off with pop_back for the time before
    // the file has it.
    std::vector<DrawnColumnDef> fileColumns() const
    {
        std::vector<DrawnColumnDef> c(columns.begin(), columns.begin() + qsizetype(inFile));
        if (own) c.push_back(*own);
        return c;
    }
    QString createJet(const std::vector<DrawnColumnDef> &cols) const
    {
        QStringList parts{QStringLiteral("Id COUNTER PRIMARY KEY")};
        for (const DrawnColumnDef &c : cols) parts << c.jet();
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
    }
};

// One value to write.
struct DrawnIn {
    int cls = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// Strings rather than characters, since an accented letter takes two bytes in UTF-8. drawnText
// counts letters, so 30 of them can fill up to 60 bytes.
const char *const kDrawnLetters[] = {"a", "b", "c", "d", "e", "k", "l", "m", "n", "o", "p", "r", "s", "t", "v", "z", " ",
                                      "A", "K", "P", "0", "1", "7", "9", "-", ".", ",", "/", "ě", "š", "č", "ř", "ž", "ý",
                                      "á", "í", "é", "ú", "ů", "Ž", "Č", "ň", "ť", "ď"};

QByteArray drawnText(DrawnDice &dice, int length)
{
    QByteArray text;
    for (int i = 0; i < length; ++i) text += kDrawnLetters[dice.below(std::size(kDrawnLetters))];
    return text;
}

DrawnIn drawnNatural(DrawnDice &dice, const DrawnColumnDef &c, bool overflowRow, int usable)
{
    DrawnIn v;
    // A value left as constructed is a NULL, which about 7 in 100 values of a nullable column are.
    if (!c.notNull && dice.chance(0.07)) return v;
    switch (c.kind) {
    case DrawnKind::Text: {
        v.cls = SQLITE_TEXT;
        // One in ten is a number padded with zeros, such as 420 as 0000420, which keeps its zeros
        // only as long as it stays a text.
        v.bytes = dice.chance(0.1) ? QByteArray::number(dice.below(100000)).rightJustified(7, '0')
                                   : drawnText(dice, dice.between(0, std::min(c.size, 30)));
        break;
    }
    case DrawnKind::Memo:
        v.cls = SQLITE_TEXT;
        // An overflow row gets at least as many letters as the page has bytes, so it cannot fit on
        // its leaf and spills to overflow pages.
        v.bytes = drawnText(dice, overflowRow ? dice.between(usable, 3 * usable) : dice.between(0, 120));
        break;
    case DrawnKind::Integer:
        v.cls = SQLITE_INTEGER;
        // One in five is a multiple of 1000 from -900000000000 to 1099999999000, so integers wider
        // than 32 bits occur; the others run from -100 to 4899.
        v.integer = dice.chance(0.2) ? qint64(dice.below(2000000000)) * 1000 - 900000000000ll : qint64(dice.below(5000)) - 100;
        break;
    case DrawnKind::SmallInt: v.cls = SQLITE_INTEGER, v.integer = qint64(dice.below(65536)) - 32768; break;
    case DrawnKind::TinyInt: v.cls = SQLITE_INTEGER, v.integer = dice.below(256); break;
    case DrawnKind::YesNo: v.cls = SQLITE_INTEGER, v.integer = dice.chance(0.5) ? -1 : 0; break;
    case DrawnKind::Double: v.cls = SQLITE_FLOAT, v.real = (dice.unit() - 0.3) * std::pow(10.0, dice.between(-3, 9)); break;
    case DrawnKind::Currency:
        v.cls = SQLITE_FLOAT, v.real = double(qint64(dice.below(400000000)) - 1000000) / 10000.0;
        break;
    // A day number with the time as a fraction: 43200 of the 86400 seconds add 0.5.
    case DrawnKind::DateTime: v.cls = SQLITE_FLOAT, v.real = 36000 + dice.below(12000) + double(dice.below(86400)) / 86400.0; break;
    case DrawnKind::Binary:
        v.cls = SQLITE_BLOB;
        for (int i = overflowRow ? dice.between(usable, 2 * usable) : dice.between(0, 40); i > 0; --i) v.bytes += char(dice.below(256));
        break;
    }
    return v;
}

// A value of another class than the column's declaration gives it: texts
// in numeric columns (as Jet writes an empty text or a decimal comma),
// numbers in text ones, blobs anywhere, NULL against NOT NULL.
DrawnIn drawnForeign(DrawnDice &dice, const DrawnColumnDef &c)
{
    DrawnIn v;
    if (c.notNull && dice.chance(0.3)) return v;
    if (dice.chance(0.2)) {
        v.cls = SQLITE_BLOB;
        for (int i = dice.between(0, 12); i > 0; --i) v.bytes += char(dice.below(256));
        return v;
    }
    if (c.textual()) {
        if (dice.chance(0.5)) v.cls = SQLITE_INTEGER, v.integer = qint64(dice.below(100000)) - 50;
        else v.cls = SQLITE_FLOAT, v.real = double(dice.below(1000000)) / 64.0;
        return v;
    }
    // These keep their class only under a declaration without types. An INTEGER column would turn
    // 0000004 into 4 and 1e3 into 1000.
    static const char *const texts[] = {"", "12,5", "2012-05-10", "0000004", "4.50", "abc", "99999999999999999999", " 7", "1e3", "Ne"};
    v.cls = SQLITE_TEXT;
    v.bytes = texts[dice.below(std::size(texts))];
    return v;
}

const char *const kDrawnColumnNames[] = {"Kod", "Nazev", "Popis", "Castka", "Cena", "Pocet", "Datum", "Plati", "Obrazek",
                                         "Stav", "Poradi", "Poznamka", "Mnozstvi", "Sazba", "Druh", "Zkratka", "Vykon",
                                         "Odber", "CisloVar", "Zaloha"};

std::vector<DrawnColumnDef> drawnColumns(DrawnDice &dice)
{
    std::vector<QString> names(std::begin(kDrawnColumnNames), std::end(kDrawnColumnNames));
    std::vector<DrawnColumnDef> columns;
    const int count = dice.between(3, 8);
    // A code first, as the program's tables have; it is what their indexes hold.
    columns.push_back({QStringLiteral("Kod"), DrawnKind::Text, 15 + int(dice.below(3)) * 10, false});
    // A name leaves the list once taken, so no table gets a column twice. The 19 left are enough
    // for the at most 7 columns still to come.
    names.erase(names.begin());
    // Text and Currency stand twice in the list and so come up twice as often as the others, 2 in
    // 12 each.
    static const DrawnKind kinds[] = {DrawnKind::Text,     DrawnKind::Memo,     DrawnKind::Integer, DrawnKind::SmallInt,
                                      DrawnKind::TinyInt,  DrawnKind::Double,   DrawnKind::Currency, DrawnKind::DateTime,
                                      DrawnKind::YesNo,    DrawnKind::Binary,   DrawnKind::Text,     DrawnKind::Currency};
    while (int(columns.size()) < count) {
        const size_t at = dice.below(quint32(names.size()));
        DrawnColumnDef c{names[at], kinds[dice.below(std::size(kinds))], 0, false};
        names.erase(names.begin() + qsizetype(at));
        if (c.kind == DrawnKind::Text) c.size = dice.pick(std::vector<int>{10, 20, 50, 100, 255});
        if (c.kind == DrawnKind::Integer && dice.chance(0.25)) c.notNull = true;
        columns.push_back(c);
    }
    return columns;
}

void drawnExec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is SQLite's memory, so it is copied first, then freed, and only the copy
        // goes into the exception.
        const QString message = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        throw std::runtime_error(QStringLiteral("%1: %2").arg(message, sql).toStdString());
    }
}

QString drawnScalar(sqlite3 *db, const QString &sql)
{
    // No row, a NULL and a failed statement all give an empty text, which the callers' number
    // conversions read as 0.
    sqlite3_stmt *st = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return value;
}

// The statements the engine's dialect holds for a Jet CREATE TABLE: the
// table's and its triggers' (a YESNO column's), as the program's layer writes them.
QStringList drawnNativeSchema(const QString &scratch, const QString &createJet, const QString &table)
{
    QFile::remove(scratch);
    QStringList sql;
    {
        // SqliteConnection translates the Jet statement in a scratch database, and the result is
        // read from its schema. The sort puts triggers last, which callers count on: they take
        // front() as the table's statement and run the rest after it. The block ends the
        // connection before its file is removed.
        SqliteConnection c;
        c.open({scratch});
        c.execute(createJet);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(c.handle(), "SELECT sql FROM sqlite_schema WHERE tbl_name = ?1 ORDER BY type = 'trigger', name", -1,
                           &st, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) sql << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    QFile::remove(scratch);
    return sql;
}

class DrawnInserter {
public:
    DrawnInserter(sqlite3 *db, const QString &table, const std::vector<DrawnColumnDef> &columns) : m_db(db)
    {
        // Id is parameter 1 and columns[i] is parameter i + 2. insert() counts the same way, so
        // its values must come in the order of these columns.
        QStringList names{QStringLiteral("Id")}, marks{QStringLiteral("?1")};
        for (size_t i = 0; i < columns.size(); ++i) names << columns[i].name, marks << QStringLiteral("?%1").arg(i + 2);
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~DrawnInserter() { sqlite3_finalize(m_st); }
    // The object owns its statement, and a copy would finalize it a second time.
    DrawnInserter(const DrawnInserter &) = delete;
    DrawnInserter &operator=(const DrawnInserter &) = delete;
    void insert(qint64 id, const std::vector<DrawnIn> &values)
    {
        // A reset keeps the old bindings, so each parameter is bound anew, NULLs included, or the
        // previous row's value would be stored again. An id of 0 is bound as NULL, which lets
        // SQLite number the row.
        sqlite3_reset(m_st);
        if (id > 0) sqlite3_bind_int64(m_st, 1, id);
        else sqlite3_bind_null(m_st, 1);
        for (size_t i = 0; i < values.size(); ++i) {
            const int n = int(i) + 2;
            const DrawnIn &v = values[i];
            switch (v.cls) {
            case SQLITE_INTEGER: sqlite3_bind_int64(m_st, n, v.integer); break;
            case SQLITE_FLOAT: sqlite3_bind_double(m_st, n, v.real); break;
            // An empty QByteArray still hands out a pointer that is not null, so an empty text or
            // blob is stored as such and does not become NULL.
            case SQLITE_TEXT: sqlite3_bind_text(m_st, n, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT); break;
            case SQLITE_BLOB: sqlite3_bind_blob(m_st, n, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT); break;
            default: sqlite3_bind_null(m_st, n); break;
            }
        }
        if (sqlite3_step(m_st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m_db));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

DrawnValue drawnStored(sqlite3_stmt *st, int column)
{
    // A letter for the storage class, then the value: i:5, r:0.5, t:abc, b:00ff, and n for NULL.
    // drawnCopyRows in the sweep builds the same text from the copy, so the two have to change
    // together.
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return QStringLiteral("i:%1").arg(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT: return QStringLiteral("r:") + QString::number(sqlite3_column_double(st, column), 'g', 17);
    case SQLITE_TEXT:
        return QStringLiteral("t:") + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)),
                                                        sqlite3_column_bytes(st, column));
    case SQLITE_BLOB: {
        const QByteArray b(reinterpret_cast<const char *>(sqlite3_column_blob(st, column)), sqlite3_column_bytes(st, column));
        return QStringLiteral("b:") + QString::fromLatin1(b.toHex());
    }
    default: return QStringLiteral("n");
    }
}

int drawnDepth(sqlite3 *db, const QString &name)
{
    // The slashes of a dbstat path count the levels, 1 for a lone root. Overflow pages hang from a
    // cell and are no level of the tree, so they are left out. A name without a tree gives 0.
    return drawnScalar(db, QStringLiteral("SELECT max(length(path) - length(replace(path, '/', ''))) FROM dbstat "
                                          "WHERE name = '%1' AND pagetype <> 'overflow'")
                               .arg(name))
        .toInt();
}

int drawnClassOf(const DrawnValue &value);

bool drawnNumericDeclaration(const QString &declared)
{
    const QString t = declared.toUpper();
    return !t.isEmpty() && !t.contains(QLatin1String("CHAR")) && !t.contains(QLatin1String("TEXT")) &&
           !t.contains(QLatin1String("BLOB"));
}

QString drawnOddity(const DrawnTable &t)
{
    if (!t.inProgram) return QStringLiteral("ownTable");
    // The highest rank found decides for the whole table: 1 is a text in a numeric column or a
    // number in a text one, 2 a NULL against NOT NULL, 3 a value in a column the program does not
    // define. The Id at position 0 is passed over, and a blob in a program's column leaves the
    // rank as it is.
    int rank = 0;
    for (auto it = t.rows.cbegin(); it != t.rows.cend(); ++it)
        for (qsizetype k = 1; k < t.columns.size() && k < it->size(); ++k) {
            const QString name = t.columns[k].toLower();
            const QString declared = t.programTypes.value(name);
            const int cls = drawnClassOf(it->at(k));
            if (!t.programTypes.contains(name)) rank = std::max(rank, cls == SQLITE_NULL ? 0 : 3);
            else if (t.notNull.contains(name) && cls == SQLITE_NULL) rank = std::max(rank, 2);
            else if (drawnNumericDeclaration(declared) ? cls == SQLITE_TEXT
                                                      : (cls == SQLITE_INTEGER || cls == SQLITE_FLOAT) &&
                                                            !declared.toUpper().contains(QLatin1String("BLOB")))
                rank = std::max(rank, 1);
        }
    static const char *const names[] = {"", "class", "notNull", "ownColumn"};
    return QLatin1String(names[rank]);
}

int drawnClassOf(const DrawnValue &value) { return DrawnValueClass(value); }

} // namespace

int DrawnValueClass(const DrawnValue &value)
{
    // front() needs a character to look at, so an empty value is taken as NULL, as is an unknown
    // letter.
    switch (value.isEmpty() ? u'n' : value.front().unicode()) {
    case u'i': return SQLITE_INTEGER;
    case u'r': return SQLITE_FLOAT;
    case u't': return SQLITE_TEXT;
    case u'b': return SQLITE_BLOB;
    default: return SQLITE_NULL;
    }
}

DrawnFile DrawSalvageFile(quint32 seed, const QString &dir)
{
    DrawnDice dice(seed);
    DrawnFile f;
    f.seed = seed;
    f.path = dir + QStringLiteral("/vylosovana-%1.mdb").arg(seed);
    f.reference = dir + QStringLiteral("/vylosovana-%1-sablona.mdb").arg(seed);
    const QString scratch = dir + QStringLiteral("/vylosovana-%1-pomocna.mdb").arg(seed);
    // SQLite would open an old file of the same name and keep its tables, so leftovers go first.
    for (const QString &file : {f.path, f.reference}) QFile::remove(file);

    // The depth first, and a page size at which such a tree stays small
    // enough to sweep: three and four levels only on small pages.
    const double d = dice.unit();
    // Out of 100 files about 15 get one level, 42 two, 38 three and 5 four.
    const int depth = d < 0.15 ? 1 : d < 0.57 ? 2 : d < 0.95 ? 3 : 4;
    static const std::vector<int> allSizes{512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
    f.pageSize = depth == 4 ? 512 : depth == 3 ? dice.pick(std::vector<int>{512, 1024}) : dice.pick(allSizes);
    const int usable = f.pageSize;
    // An id from 1000000000 up takes five bytes as a varint, one below 2097152 at most three.
    // Longer keys mean fewer children to an interior page, so the tree deepens with fewer rows.
    const bool bigIds = depth == 4 || dice.chance(0.15);
    // The features are drawn independently, so several can meet in one file. One drawn here may
    // still reach no table below, which is why some tags at the end look at the tables instead.
    const bool twins = dice.chance(0.5), indexes = dice.chance(0.6), freelist = dice.chance(0.55),
               overflow = dice.chance(0.3), classes = dice.chance(0.25), ownColumn = dice.chance(0.2),
               ownTable = dice.chance(0.25), older = dice.chance(0.2), other = dice.chance(0.4);

    // The tables: the main one of the drawn depth, its twin of the same columns, one of others, the file's own.
    std::vector<DrawnTableDef> defs;
    // Names as long as the program's: one flipped bit of one names no other.
    static const std::vector<QString> names{QStringLiteral("Odbery"),  QStringLiteral("Faktury"), QStringLiteral("Platby"),
                                            QStringLiteral("Vyrobny"), QStringLiteral("Smlouvy"), QStringLiteral("Merice"),
                                            QStringLiteral("Tarify"),  QStringLiteral("Zakaznici")};
    const size_t mainName = dice.below(quint32(names.size()));
    DrawnTableDef a;
    a.name = names[mainName];
    a.columns = drawnColumns(dice);
    a.inFile = a.columns.size();
    defs.push_back(a);
    if (twins) {
        // Copied before indexes, classes or an own column are given out, so the twins share the
        // program's columns while the rest is settled for each table.
        DrawnTableDef b = a;
        b.name = a.name + QStringLiteral("Archiv");
        b.role = DrawnRole::Twin;
        defs.push_back(b);
    }
    if (other) {
        DrawnTableDef c;
        // Goes 1 to 7 names on from the main one, modulo 8, so the two tables never share a name:
        // from 6, a step of 3 gives 9 % 8 = 1.
        c.name = names[(mainName + 1 + dice.below(quint32(names.size() - 1))) % names.size()];
        c.role = DrawnRole::Other;
        c.columns = drawnColumns(dice);
        c.inFile = c.columns.size();
        defs.push_back(c);
    }
    // An older structure: the program has added columns the file lacks.
    if (older)
        for (DrawnTableDef &t : defs) {
            // Appended at the end, where the cut at inFile keeps them out of the file. At this
            // point the list holds only the program's tables; the file's own joins it later and
            // gets none of these.
            t.columns.push_back({QStringLiteral("Pridano"), DrawnKind::Integer, 0, true});
            if (t.role != DrawnRole::Other) t.columns.push_back({QStringLiteral("Pridano2"), DrawnKind::Text, 20, false});
        }
    if (ownColumn) defs[dice.below(quint32(defs.size()))].own = DrawnColumnDef{QStringLiteral("VlastniPole"), DrawnKind::Text, 40, false};
    if (ownTable) {
        DrawnTableDef own;
        own.name = QStringLiteral("Vlastni");
        own.role = DrawnRole::Own;
        own.inProgram = false;
        own.columns = {{QStringLiteral("Popis"), DrawnKind::Text, 60, false},
                       {QStringLiteral("Hodnota"), DrawnKind::Double, 0, false},
                       {QStringLiteral("Kdy"), DrawnKind::DateTime, 0, false}};
        own.inFile = own.columns.size();
        own.indexes << QStringLiteral("CREATE UNIQUE INDEX VlastniPopis ON Vlastni (Popis)")
                    << QStringLiteral("CREATE INDEX VlastniKdy ON Vlastni (Kdy)");
        own.indexNames << QStringLiteral("VlastniPopis") << QStringLiteral("VlastniKdy");
        own.uniqueFirstText = true;
        defs.push_back(own);
    }
    for (DrawnTableDef &t : defs) {
        if (!t.inProgram) continue;
        t.classes = classes && dice.chance(0.7);
        t.overflow = overflow;
        // Takes off exactly the columns added above: one for the other table, two for the main one
        // and its twin.
        if (older) t.inFile = t.columns.size() - (t.role == DrawnRole::Other ? 1 : 2);
        if (indexes && dice.chance(0.75)) {
            t.indexes << QStringLiteral("CREATE INDEX %1Kod ON %1 (Kod)").arg(t.name);
            t.indexNames << t.name + QStringLiteral("Kod");
            if (t.inFile > 2 && dice.chance(0.4)) {
                // Index names share one namespace in a database, so the table's name leads, as in
                // OdberyDva. With inFile above 2, columns[1] is one the file has.
                t.indexes << QStringLiteral("CREATE INDEX %1Dva ON %1 (%2, Kod)").arg(t.name, t.columns[1].name);
                t.indexNames << t.name + QStringLiteral("Dva");
            }
        }
        if (bigIds && t.role == DrawnRole::Main) t.firstId = 1000000000 + dice.below(100000000);
    }

    // Rows: A's count by an estimate of its cells and the tree's fan-out,
    // grown below until the tree is as deep as drawn.
    const auto cellEstimate = [&](const DrawnTableDef &t) {
        // A rough mean size in bytes. A text of declared size 20 counts as 10 letters of one and a
        // half bytes, plus 1 for its serial type: 20 / 2 * 3 / 2 + 1 = 16.
        int bytes = 6;
        for (const DrawnColumnDef &c : t.fileColumns()) {
            switch (c.kind) {
            case DrawnKind::Text: bytes += std::min(c.size, 30) / 2 * 3 / 2 + 1; break;
            case DrawnKind::Memo: bytes += 90; break;
            case DrawnKind::Binary: bytes += 21; break;
            default: bytes += 6; break;
            }
        }
        // A table leaf keeps at most the page size less 35 bytes of a row's payload; what is over
        // goes to overflow pages and does not fill the leaf.
        return std::min(bytes, usable - 35);
    };
    // Allows for the 8-byte leaf header, a 2-byte pointer to each cell and pages nine tenths full.
    // With 1024 bytes and cells of 90, 1016 * 9 / 10 = 914, and 914 / 92 gives 9 rows.
    const int leafRows = std::max(1, (usable - 8) * 9 / 10 / (cellEstimate(defs[0]) + 2));
    // Each child costs a 2-byte cell pointer, a 4-byte page number and its key: 1012 / 9 = 112
    // children on 1024 bytes, or 500 / 11 = 45 on 512 with big ids.
    const int fanout = std::max(4, (usable - 12) / (2 + 4 + (bigIds ? 5 : 3)));
    int leaves = 1;
    switch (depth) {
    case 1: leaves = 1; break;
    // Two levels in files of at most about 400 KiB: on large pages, few leaves.
    case 2: leaves = dice.between(2, std::max(2, std::min({fanout - 1, 40, 400 * 1024 / f.pageSize}))); break;
    // From 1.1 to 2.3 times as many leaves as one interior page is estimated to point to, which
    // calls for a second interior level.
    case 3: leaves = int(fanout * (1.1 + 1.2 * dice.unit())); break;
    case 4: leaves = int(fanout * fanout * (0.5 + 0.2 * dice.unit())); break;
    }
    defs[0].rows = depth == 1 ? dice.between(1, leafRows) : leaves * leafRows;
    for (DrawnTableDef &t : defs) {
        // A twin as large only beside a table of few levels: four would make the file too large to sweep.
        if (t.role == DrawnRole::Twin)
            t.rows = dice.chance(0.5) && depth < 4 ? defs[0].rows : dice.between(1, std::max(1, defs[0].rows / (depth < 4 ? 3 : 10)));
        else if (t.role == DrawnRole::Other) t.rows = dice.between(0, std::max(10, leafRows * 3));
        else if (!t.inProgram) t.rows = dice.between(5, 300);
    }

    // The program's template: every program table with all its columns and its indexes.
    {
        SqliteConnection c;
        c.open({f.reference});
        // The page size takes hold only while the database is empty, so it is set before the first
        // table, here and in the file below.
        c.executeNative(QStringLiteral("PRAGMA page_size = %1").arg(f.pageSize));
        for (const DrawnTableDef &t : defs) {
            if (!t.inProgram) continue;
            c.execute(t.createJet(t.columns));
            for (const QString &sql : t.indexes) c.execute(sql);
        }
    }

    // The file.
    SqliteConnection c;
    c.open({f.path});
    sqlite3 *db = c.handle();
    drawnExec(db, QStringLiteral("PRAGMA page_size = %1").arg(f.pageSize));
    // With secure_delete on, SQLite would overwrite deleted content with zeros, and the freed
    // pages would carry no old rows for a repair to bring back by mistake.
    drawnExec(db, QStringLiteral("PRAGMA secure_delete = OFF"));
    std::vector<QStringList> typedSchema(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        DrawnTableDef &t = defs[i];
        // With the own column from the start where the table is written under another declaration.
        std::vector<DrawnColumnDef> cols = t.fileColumns();
        if (!t.classes && t.own) cols.pop_back();
        const QString jet = t.createJet(t.classes ? t.fileColumns() : cols);
        if (!t.classes) {
            c.execute(jet);
        } else {
            // Without types, so that every value keeps its class; the
            // program's declaration is written over it once the rows are in.
            typedSchema[i] = drawnNativeSchema(scratch, jet, t.name);
            // Turns ", Kod VARCHAR(25)" into ", Kod" and drops NOT NULL DEFAULT 0 as well, so
            // neither type conversion nor constraint touches the values. Id stands first, without
            // a comma before it, and so keeps its declaration.
            static const QRegularExpression type(
                QStringLiteral(R"((, \w+) (?:VARCHAR\(\d+\)|LONGTEXT|INTEGER|SMALLINT|TINYINT|DOUBLE|CURRENCY|DATETIME|BIT|BLOB)( NOT NULL DEFAULT 0)?)"));
            drawnExec(db, QString(typedSchema[i].front()).replace(type, QStringLiteral("\\1")));
        }
        for (const QString &sql : t.indexes) c.execute(sql);
    }
    drawnExec(db, QStringLiteral("BEGIN"));
    // Rows in chunks from table to table, so that their pages interleave.
    std::vector<std::unique_ptr<DrawnInserter>> inserters;
    // Statements prepared after an ALTER TABLE, with the own column in them. An entry stays null
    // for a table that had none.
    std::vector<std::unique_ptr<DrawnInserter>> fullInserters;
    for (const DrawnTableDef &t : defs) {
        std::vector<DrawnColumnDef> cols = t.fileColumns();
        if (!t.classes && t.own) cols.pop_back();
        inserters.push_back(std::make_unique<DrawnInserter>(db, t.name, cols));
    }
    std::vector<int> written(defs.size(), 0);
    std::vector<qint64> nextId(defs.size(), 0);
    qint64 uniqueText = 0;
    const auto rowOf = [&](const DrawnTableDef &t, const std::vector<DrawnColumnDef> &cols) {
        std::vector<DrawnIn> values;
        const bool overflowRow = t.overflow && dice.chance(0.12);
        for (size_t k = 0; k < cols.size(); ++k) {
            // The unique index on this column would refuse a repeated text, so a running number
            // makes each one different.
            if (t.uniqueFirstText && k == 0) {
                DrawnIn v;
                v.cls = SQLITE_TEXT;
                v.bytes = QStringLiteral("Položka %1").arg(++uniqueText).toUtf8();
                values.push_back(v);
                continue;
            }
            values.push_back(t.classes && dice.chance(0.2) ? drawnForeign(dice, cols[k]) : drawnNatural(dice, cols[k], overflowRow, usable));
        }
        return values;
    };
    const auto writeRows = [&](size_t i, int count) {
        const DrawnTableDef &t = defs[i];
        std::vector<DrawnColumnDef> cols = t.fileColumns();
        DrawnInserter *inserter = inserters[i].get();
        // Statement and values must agree on the columns: the full inserter goes with the own
        // column, the first one with that column popped.
        if (!t.classes && t.own && fullInserters.size() > i && fullInserters[i]) inserter = fullInserters[i].get();
        else if (!t.classes && t.own) cols.pop_back();
        for (int n = 0; n < count; ++n) {
            qint64 id = 0;
            // Only the first row is given its id. The others are bound as NULL and numbered on
            // from there, so one large number lifts the whole table.
            if (written[i] == 0 && t.firstId) id = t.firstId;
            inserter->insert(id, rowOf(t, cols));
            ++written[i];
        }
    };
    for (;;) {
        std::vector<size_t> open;
        for (size_t i = 0; i < defs.size(); ++i)
            if (written[i] < defs[i].rows) open.push_back(i);
        if (open.empty()) break;
        const size_t i = open[dice.below(quint32(open.size()))];
        const int count = std::min(defs[i].rows - written[i], dice.between(1, 40));
        // The file's own column comes with an ALTER TABLE halfway, as a user
        // adds one; at the latest before the chunk that ends the table.
        if (defs[i].own && !defs[i].classes && (written[i] >= defs[i].rows / 2 || written[i] + count >= defs[i].rows) &&
            (fullInserters.size() <= i || !fullInserters[i])) {
            // In a table of 100 rows this comes with the first chunk that starts at 50 or later,
            // or that would reach 100. Rows written before it read back as NULL in the new column.
            // The ALTER TABLE runs between two transactions of row inserts.
            drawnExec(db, QStringLiteral("COMMIT"));
            c.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(defs[i].name, defs[i].own->jet()));
            drawnExec(db, QStringLiteral("BEGIN"));
            fullInserters.resize(defs.size());
            fullInserters[i] = std::make_unique<DrawnInserter>(db, defs[i].name, defs[i].fileColumns());
        }
        writeRows(i, count);
    }
    drawnExec(db, QStringLiteral("COMMIT"));
    // As deep as drawn: more rows of A where the estimate fell short.
    for (int round = 0; round < 12 && drawnDepth(db, defs[0].name) < depth; ++round) {
        drawnExec(db, QStringLiteral("BEGIN"));
        writeRows(0, std::max(written[0] / 2, 1));
        drawnExec(db, QStringLiteral("COMMIT"));
    }
    // Blocks of rows deleted, their pages freed but not zeroed; then a few
    // rows more, which take some of the freed pages again.
    if (freelist) {
        for (size_t i = 0; i < defs.size(); ++i) {
            if (written[i] < 4 || dice.chance(0.3)) continue;
            const qint64 first = defs[i].firstId ? defs[i].firstId : 1;
            for (int block = dice.between(1, 3); block > 0; --block) {
                // written also counts rows already deleted, so blocks may overlap or run past the
                // last id, which BETWEEN simply does not match. With 100 rows a block starts at
                // one of the first 100 ids and spans 1 to 20 of them, or 1 to 5 in a file of four
                // levels.
                const qint64 from = first + dice.below(quint32(written[i])),
                             length = 1 + dice.below(quint32(std::max(1, written[i] / (depth < 4 ? 5 : 20))));
                drawnExec(db, QStringLiteral("DELETE FROM %1 WHERE Id BETWEEN %2 AND %3").arg(defs[i].name).arg(from).arg(from + length - 1));
            }
        }
        drawnExec(db, QStringLiteral("BEGIN"));
        for (size_t i = 0; i < defs.size(); ++i)
            if (dice.chance(0.4)) writeRows(i, dice.between(1, std::max(1, written[i] / 20)));
        drawnExec(db, QStringLiteral("COMMIT"));
    }
    inserters.clear();
    fullInserters.clear();
    // The program's declarations over the tables written without types, with their triggers.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (!defs[i].classes) continue;
        // Both declarations list the same columns in the same order, so the stored records fit
        // either, and only the text in sqlite_schema has to change. SQLite accepts an UPDATE of
        // that table only in this mode.
        drawnExec(db, QStringLiteral("PRAGMA writable_schema = ON"));
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2", -1, &st, nullptr);
        const QByteArray sql = typedSchema[i].front().toUtf8(), name = defs[i].name.toUtf8();
        sqlite3_bind_text(st, 1, sql.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        // RESET also drops the parsed schema, so what follows works by the new declaration. The
        // triggers are created only now, after the rows, so they had no part in the inserts.
        drawnExec(db, QStringLiteral("PRAGMA writable_schema = RESET"));
        for (qsizetype k = 1; k < typedSchema[i].size(); ++k) drawnExec(db, typedSchema[i][k]);
    }
    // What the file holds, read back from it.
    for (const DrawnTableDef &t : defs) {
        DrawnTable table;
        table.name = t.name;
        table.inProgram = t.inProgram;
        table.columns << QStringLiteral("Id");
        table.programTypes.insert(QStringLiteral("id"), QStringLiteral("INTEGER"));
        for (const DrawnColumnDef &col : t.fileColumns()) table.columns << col.name;
        if (t.inProgram) {
            // Built from all the program's columns and not just the file's, so programTypes also
            // knows those the file lacks.
            const QStringList native = drawnNativeSchema(scratch, t.createJet(t.columns), t.name);
            for (const DrawnColumnDef &col : t.columns) {
                static const QRegularExpression declared(QStringLiteral(R"(^(\w+(?:\(\d+\))?))"));
                // The space after the name keeps Pridano from matching Pridano2. Skipping the
                // comma, two spaces and the name, its length + 3, leaves a text that starts with
                // the type, such as VARCHAR(25).
                const qsizetype at = native.front().indexOf(QStringLiteral(", ") + col.name + u' ');
                const QString rest = native.front().mid(at + col.name.size() + 3);
                table.programTypes.insert(col.name.toLower(), declared.match(rest).captured(1));
                if (col.notNull) table.notNull.insert(col.name.toLower());
            }
        }
        sqlite3_stmt *st = nullptr;
        const QByteArray select = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(t.name).toUtf8();
        // A typed column can change what was bound, so the rows are read and not remembered: 5.0
        // in a CURRENCY column is stored as the integer 5. Column 0 is the rowid, so the values
        // start at 1 with Id, in step with table.columns.
        sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int k = 1; k < sqlite3_column_count(st); ++k) values << drawnStored(st, k);
            table.rows.insert(sqlite3_column_int64(st, 0), values);
        }
        sqlite3_finalize(st);
        const qint64 first = t.firstId ? t.firstId : 1;
        table.counter = drawnScalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(t.name)).toLongLong();
        // Ids are handed out one after another from first, so a number up to the counter that has
        // no row was deleted: with 1 to 5 written and 3 gone, the set is {3}.
        for (qint64 id = first; id <= table.counter; ++id)
            if (!table.rows.contains(id)) table.deleted.insert(id);
        table.oddity = drawnOddity(table);
        table.indexes = t.indexNames;
        table.depth = drawnDepth(db, t.name);
        f.tables.push_back(table);
    }
    c.close();
    // Read after the connection is closed; stays empty if the file cannot be opened.
    f.bytes = [&] {
        QFile file(f.path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    f.tags << QStringLiteral("depth%1").arg(f.tables[0].depth) << QStringLiteral("page%1").arg(f.pageSize);
    const auto tag = [&f](bool on, const char *name) {
        if (on) f.tags << QLatin1String(name);
    };
    tag(twins, "twins");
    tag(std::any_of(defs.begin(), defs.end(), [](const DrawnTableDef &t) { return t.inProgram && !t.indexes.isEmpty(); }), "indexes");
    // Bytes 36 to 39 of the file header count the free pages. The deletes may have emptied no
    // whole page, or new rows may have used them up, so the tag needs the file's count as well as
    // the draw.
    tag(freelist && f.bytes.size() >= 100 && f.bytes.mid(36, 4) != QByteArray(4, '\0'), "freelist");
    tag(overflow, "overflow");
    tag(std::any_of(defs.begin(), defs.end(), [](const DrawnTableDef &t) { return t.classes; }), "classes");
    tag(ownColumn, "ownColumn");
    tag(ownTable, "ownTable");
    tag(older, "olderColumns");
    tag(bigIds, "bigIds");
    return f;
}
