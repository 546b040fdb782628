// The change log: the writer into table Log, the record-level log operations
// and the history read back into a memory table.

#include "uZaznamLog.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "ProgressHookMX.h"
#include "StrUtilsMX.h"
#include "dbUtilsMX.h"
#include "StringFunctions.h"
#include "Win1250.h"
#include "SysUtilsMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrPripojeni.h"
#include "uUrServiceWrapper.h"
#include "uZaznamList.h"

#include <QHash>
#include <QRegularExpression>

// Ends each change in the Zmena text. It consists of ESC characters, which FormatZmenaPole strips
// from names and values, so it cannot turn up inside a part it wrote.
const QString ZmenaOddelovac = QStringLiteral("\x1b\x1b\x1b");

namespace {

// A depth, not a flag: locks may nest, and WriteIds and WriteVP stay silent until each LockWrite
// has had its UnLockWrite.
int g_writeLock = 0;

QString controlChars()
{
    // Characters 0 to 31, ESC (27) among them, and both kinds of quotes.
    QString chars;
    for (int c = 0; c < 32; ++c) chars += QChar(c);
    return chars + QStringLiteral("\"'");
}

// Who writes and from which premises, as the coordinator knows it.
QString logKodUziv()
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->KodUziv() : QString();
}

int logProvozovna()
{
    // With no coordinator the premises of a default TUloziste are logged.
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->Uloziste().cProv : TUloziste().cProv;
}

bool inTransaction(const TAdoConnectionMX *db)
{
    return db && db->InTransaction();
}

// How a field's value is written into a change text.
TZapisLog zapisMode(const TFieldDefMX &def)
{
    // Tested before ZapisLog is looked at, so a memo field set to zlNull would also come out as
    // zlNazev. A caller that must leave such a field out has to test zlNull itself, as Zmena does.
    if (def.FieldType == ftBlob || def.FieldType == ftMemo || def.FieldType == ftWideMemo) return zlNazev;
    // A field the history shows by name only (a password hash) never has its value written.
    if (def.DisplayLog == zlNazev && def.ZapisLog == zlData) return zlNazev;
    return def.ZapisLog;
}

// How the history shows a field's values.
TZapisLog displayMode(const TFieldDefMX &def)
{
    // A value that is not written to the log cannot be shown from it, so zlData falls back to the
    // name only.
    if (def.DisplayLog == zlData && zapisMode(def) == zlNazev) return zlNazev;
    return def.DisplayLog;
}

// zobrazitelnaHodnota recognises these two marks by their text, so code that shows a missing value
// should use the constants.
const QString NelzeZobrazit = QStringLiteral("<nelze zobrazit>");
const QString Neznama = QStringLiteral("<neznámá>");

// Users' names by code, read once per history from the shared database.
class UzivJmena {
public:
    QString operator()(const QString &kod)
    {
        // The code stands in for the name when there is no connection, no such user or an empty
        // name. That answer is kept as well, so an unknown code costs one query per history, not
        // one per row.
        auto it = m_names.find(kod);
        if (it != m_names.end()) return *it;
        QString jmeno = kod;
        const TUrServiceWrapper *w = UrServiceWrapper();
        TAdoConnectionMX *db = w ? w->GetConnection(true) : nullptr;
        if (db && db->Connected()) {
            const Variant v = SelectValue(
                Format("SELECT Jmeno FROM Uziv WHERE Zkratka = %s", {QuotedStr(kod)}), QStringLiteral("Jmeno"), db);
            if (!VarToStr(v).isEmpty()) jmeno = VarToStr(v);
        }
        m_names.insert(kod, jmeno);
        return jmeno;
    }

private:
    QHash<QString, QString> m_names;
};

// What sets the two histories apart. An object history sets zaznam; a detail history sets detail
// and may give a list in which the items are looked up. cls must be set, and condition goes into
// the WHERE clause as it stands.
struct HistoryArgs {
    const TZaznamClass *cls = nullptr;
    QString condition;
    const TZaznamBase *zaznam = nullptr;    // object history
    const TZaznamList *zaznamList = nullptr; // detail history
    bool detail = false;
    TPripojeni pripojeni;
};

QString fieldTextOf(const TZaznamBase &z, const QString &fieldName)
{
    // An unknown field raises; dumpHistory catches that and shows the value as unknown.
    const int i = IndexOfFieldDef(fieldName, z.FieldDefs());
    if (i < 0) throw Exception(QStringLiteral("Chybný název pole: ") + fieldName);
    return VariantToStrPD(z.GetVariantValue(i), false);
}

// The key of a field's changes: of one record in detail mode, of all otherwise.
QString klicZmeny(bool detail, int idRec, const QString &fieldName)
{
    // In detail mode record 12 and field "Cena" give "12", the character 0x1f and "cena"; an
    // object history leaves the number out. Lower case makes spellings of one name share a key.
    return (detail ? QString::number(idRec) : QString()) + QChar(0x1f) + fieldName.toLower();
}

// A logged text as a value of its field, so that the column shows it as the
// field's values are shown (a date as a date); the marks and a text that does
// not read as such a value stay text.
Variant zobrazitelnaHodnota(const TFieldDefMX &def, const QString &text)
{
    if (text == NelzeZobrazit || text == Neznama) return Variant(text);
    try {
        // The value columns are ftVariant, so typed values and plain texts can stand in the same
        // column. An empty result means the type has no text form, and the logged text is used.
        const Variant value = StrPDToVariant(def.FieldType, text);
        if (!value.isEmpty()) return value;
    } catch (const Exception &) {
        // Kept as it was logged.
    }
    return Variant(text);
}

void dumpHistory(MemTable &md, int pocetZaznamu, const HistoryArgs &a, TLogGridColumns *grid)
{
    // Works in two passes over the same query. The first collects the names of the changed fields,
    // because the columns must exist before the memory table is created; the second fills the
    // rows. The log keeps only old values, so the new value of a change is worked out from the
    // next newer change of the same field or, for the newest, from the record itself. This depends
    // on the rows coming newest first.
    const TZaznamClass &cls = *a.cls;
    md.Close();
    // Zero or less means no limit. With the descending order TOP cuts off the oldest rows, so the
    // chain of values leading back from the current one stays unbroken.
    const QString top = pocetZaznamu > 0 ? QStringLiteral("TOP ") + QString::number(pocetZaznamu) + QLatin1Char(' ')
                                         : QString();
    // Rows written within one second keep their order by Id.
    const auto q = UrOpenQuery(
        a.pripojeni.dbServer,
        Format("SELECT %sLog.IdRec, Log.KodUziv, Log.dZapisu, Log.tZapisu, Log.TypOperace, Log.Zmena, Log.Cislo "
               "FROM Log WHERE Log.TypTab = %d AND %s ORDER BY Log.dZapisu DESC, Log.tZapisu DESC, Log.Id DESC",
               {top, cls.GetTypTab(), a.condition}));
    Field *qIdRec = q->FieldByName(QStringLiteral("IdRec"));
    Field *qKod = q->FieldByName(QStringLiteral("KodUziv"));
    Field *qDatum = q->FieldByName(QStringLiteral("dZapisu"));
    Field *qCas = q->FieldByName(QStringLiteral("tZapisu"));
    Field *qOp = q->FieldByName(QStringLiteral("TypOperace"));
    Field *qZmena = q->FieldByName(QStringLiteral("Zmena"));
    Field *qCislo = q->FieldByName(QStringLiteral("Cislo"));

    // Only updates are read here, as only their text is taken apart into fields below.
    StringArray names;
    for (q->First(); !q->Eof(); q->Next())
        if (qOp->AsInteger() == sqlUpdate) AddStrArray(names, GetZmenaFieldNames(qZmena->AsString()), false);

    // An object history goes by the record's own definitions, a detail history by those of the
    // class.
    const TFieldDefsMXArray classDefs = a.zaznam ? a.zaznam->FieldDefs() : cls.GetFieldDefsMX();
    TFieldDefsMXArray cols;
    auto column = [&cols](const char *name, TFieldType type, const QString &label, int size, int width, bool visible) {
        TFieldDefMX d;
        d.FieldName = QString::fromLatin1(name);
        d.FieldType = type;
        d.DisplayLabel = label;
        d.Width = size;
        d.DisplayWidth = width;
        d.Visible = visible;
        cols.push_back(d);
    };
    column("IdRec", ftInteger, QString(), 0, 0, false);
    column("dZapisu", ftDate, QStringLiteral("Datum"), 0, 0, true);
    column("tZapisu", ftTime, QStringLiteral("Čas"), 0, 60, true);
    column("Uziv", ftString, QStringLiteral("Uživatel"), 30, 120, true);
    if (a.detail) column("Zmena", ftString, QStringLiteral("Změna"), 35, 140, true);
    // 4 in an object history and 5 in a detail one, which has the extra Zmena column. The
    // colouring below counts the pairs from here.
    const int firstValueColumn = static_cast<int>(cols.size());
    for (const QString &name : names) {
        const TFieldDefMX def = FindFieldDef(name, classDefs);
        // Leaves out fields that are no longer defined, have no label or are kept out of the
        // history. The row loop repeats the same test, and the two must stay in step.
        if (def.FieldName.isEmpty() || def.DisplayLabel.isEmpty() || def.DisplayLog == zlNull) continue;
        // Each field gives two neighbouring columns, for example Cena_stare and Cena_nove, with
        // the field's label and the caption joined by a bar. The row loop finds them again by
        // these suffixes.
        for (const auto &[suffix, caption] : {std::pair{"_stare", "Stará hodnota"}, std::pair{"_nove", "Nová hodnota"}}) {
            TFieldDefMX d;
            d.FieldName = def.FieldName + QString::fromLatin1(suffix);
            d.DisplayLabel = def.DisplayLabel + QLatin1Char('|') + QString::fromUtf8(caption);
            d.FieldType = ftVariant;
            d.Visible = true;
            d.Width = def.Width;
            d.DisplayWidth = def.DisplayWidth;
            d.DisplayFormat = def.DisplayFormat;
            // The column is ftVariant and so does not show that its values are numbers; the
            // alignment has to be taken from the type of the original field.
            d.Alignment = def.Alignment != aldNull ? def.Alignment
                                                    : (IsNumericFieldType(def.FieldType) ? aldRight : aldNull);
            cols.push_back(d);
        }
    }

    md.ClearFields();
    for (const TFieldDefMX &d : cols) {
        Field *f = md.AddField(d.FieldName, d.FieldType, d.FieldType == ftString ? d.Width : 0);
        f->SetDisplayLabel(d.DisplayLabel);
        f->SetVisible(d.Visible);
        if (d.DisplayWidth > 0) f->SetDisplayWidth(d.DisplayWidth);
        f->SetDisplayFormat(d.DisplayFormat);
        // The values of the definition lie one above those of TAlignment, so aldNull has to be
        // kept out of the cast.
        if (d.Alignment != aldNull) f->SetAlignment(static_cast<TAlignment>(d.Alignment - 1));
    }
    md.CreateDataSet();
    if (grid) {
        grid->Columns = cols;
        grid->FrozenCols = 0;
        // The leading columns keep clNone. The value columns are coloured by pairs: with the first
        // at 4, columns 4 and 5 give 0 and the first colour, 6 and 7 give 1 and the second, 8 and
        // 9 the first again.
        grid->Colors.assign(cols.size(), clNone);
        for (size_t i = static_cast<size_t>(firstValueColumn); i < cols.size(); ++i)
            grid->Colors[i] = ((i - firstValueColumn) / 2) % 2 == 0 ? static_cast<TColor>(0xB9FFFF)
                                                                    : static_cast<TColor>(0xCEFFFF);
    }

    Field *mIdRec = md.FieldByName(QStringLiteral("IdRec"));
    UzivJmena jmena;
    const TTypTabAg identity = cls.GetTypTabAg();
    // The old text of each field's newest change seen so far (rows come newest first).
    QHash<QString, QString> starsiHodnoty;
    for (q->First(); !q->Eof(); q->Next()) {
        const int op = qOp->AsInteger();
        const int idRec = qIdRec->AsInteger();
        md.Append();
        md.FieldByName(QStringLiteral("Uziv"))->SetAsString(jmena(qKod->AsString()));
        md.FieldByName(QStringLiteral("dZapisu"))->SetValue(qDatum->Value());
        md.FieldByName(QStringLiteral("tZapisu"))->SetValue(qCas->Value());
        mIdRec->SetAsInteger(idRec);
        if (a.detail) {
            // Indexed by the stored TypOperace, so the order of the texts is bound to the values
            // of TSQLOperation. An operation outside 0 to 2 leaves the text empty.
            static const char *const akce[] = {"Přidání položky ", "Změna položky ", "Smazání položky "};
            QString text = op >= 0 && op <= 2 ? QString::fromUtf8(akce[op]) : QString();
            if (!qCislo->AsString().isEmpty()) text += QLatin1Char('"') + qCislo->AsString() + QLatin1Char('"');
            md.FieldByName(QStringLiteral("Zmena"))->SetAsString(text);
        }
        // Insertions and deletions show only the leading columns; their value columns stay unset.
        if (op != sqlUpdate) {
            md.Post();
            continue;
        }
        // In a detail history each row may belong to a different item, so the record is looked up
        // again for every row. An item no longer in the list gives null, and its new values are
        // then shown as unknown.
        const TZaznamBase *zaznam = a.zaznam;
        if (a.detail && a.zaznamList) {
            const int i = a.zaznamList->FindZaznam(identity, idRec);
            zaznam = i >= 0 ? a.zaznamList->GetZaznam(i) : nullptr;
        }
        bool shown = false;
        for (const QString &part : qZmena->AsString().split(ZmenaOddelovac, Qt::SkipEmptyParts)) {
            // Only the first "=" separates, so a value may contain others: "Pozn=a=b" gives the
            // name Pozn and the old value "a=b".
            const int eq = part.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? part : part.left(eq);
            const TFieldDefMX def = FindFieldDef(name, classDefs);
            if (def.FieldName.isEmpty() || def.DisplayLabel.isEmpty() || def.DisplayLog == zlNull) continue;
            Field *stare = md.FindField(def.FieldName + QStringLiteral("_stare"));
            Field *nove = md.FindField(def.FieldName + QStringLiteral("_nove"));
            if (!stare || !nove) continue;
            // Decided by the present definition, so a value logged while the field was still
            // written in full is hidden as well.
            const bool byName = displayMode(def) == zlNazev;
            QString oldText = eq < 0 ? Neznama : part.mid(eq + 1);
            if (oldText == QStringLiteral("\x1b?\x1b")) oldText = Neznama;
            if (byName) oldText = NelzeZobrazit;
            QString newText;
            if (byName) {
                newText = NelzeZobrazit;
            } else if (zapisMode(def) != zlData || !zaznam) {
                newText = Neznama;
            } else {
                // Say the record holds 30 and two changes were logged, the newer with the old
                // value 20 and the older with 10. The newer row finds nothing in starsiHodnoty and
                // shows 20 and 30; the older finds 20 there and shows 10 and 20.
                try {
                    newText = fieldTextOf(*zaznam, def.FieldName);
                } catch (const Exception &) {
                    newText = Neznama;
                }
                // The nearest newer change of the field holds the value that followed this one.
                const auto novejsi = starsiHodnoty.constFind(klicZmeny(a.detail, idRec, def.FieldName));
                if (novejsi != starsiHodnoty.cend()) newText = novejsi.value();
            }
            // Must come after the lookup above, or the row would find its own old text as its new
            // value. It replaces the entry of the newer change, which older rows no longer need.
            starsiHodnoty.insert(klicZmeny(a.detail, idRec, def.FieldName), oldText);
            stare->SetValue(zobrazitelnaHodnota(def, oldText));
            nove->SetValue(zobrazitelnaHodnota(def, newText));
            shown = true;
        }
        // An update that touched only fields the history does not show leaves no row.
        if (shown)
            md.Post();
        else
            md.Cancel();
    }
    md.First();
}

// Types whose values the text form carries as "#HEX" and their bytes.
bool isHexType(TFieldType type)
{
    // dataToStr and StrToData both go by this test; if they disagreed, a text written by one could
    // not be read back by the other.
    return type == ftBlob || type == ftMemo || type == ftWideMemo;
}
const QString HexMark = QStringLiteral("#HEX");
// A binary value gives its bytes; texts go as Windows-1250.
QByteArray ansiBytes(TFieldType type, const Variant &v)
{
    // fromAnsiBytes is the way back. Characters that Windows-1250 does not have cannot survive the
    // round trip.
    return type == ftBlob ? v.toByteArray() : ToWin1250(v.toString());
}
Variant fromAnsiBytes(TFieldType type, const QByteArray &bytes)
{
    return type == ftBlob ? Variant(bytes) : Variant(FromWin1250(bytes));
}

QString dataToStr(const TZaznamBase &z, const QString &oddelovacPole, bool bezTajnych)
{
    // Builds "Name=value" for each field, with the separator after the last one too. Null and
    // empty values are left out, so reading the text back leaves those fields as they were instead
    // of clearing them.
    const TFieldDefsMXArray &defs = z.FieldDefs();
    QString text;
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!def.ExistsInDB) continue;
        // With bezTajnych, a field whose value the history hides is left out altogether, name
        // included.
        if (bezTajnych && def.DisplayLog == zlNazev) continue;
        Variant v;
        try {
            v = z.GetVariantValue(static_cast<int>(i));
        } catch (const Exception &) {
            continue; // a bound dataset without the column
        }
        QString value;
        // Hex keeps line breaks and separators inside long texts from being taken for the end of
        // the field. A memo with "AB" is written as #HEX4142.
        if (!v.isNull() && isHexType(def.FieldType))
            value = HexMark + QString::fromLatin1(StrToHex(ansiBytes(def.FieldType, v)));
        else
            value = VariantToStrPD(v, false);
        if (!value.isEmpty()) text += def.FieldName + QLatin1Char('=') + value + oddelovacPole;
    }
    return text;
}

} // namespace

QString FormatZmenaPole(const QString &fieldName, const QString &value, TZapisLog mode)
{
    QString part;
    switch (mode) {
    case zlData: part = Format("%s=%s", {fieldName, value}); break;
    case zlNazev: part = Format("%s", {fieldName}); break;
    // Only the two modes that write something are accepted; a field with zlNull has to be left out
    // by the caller.
    default: RaiseUnexpected(QStringLiteral("FormatZmenaPole"));
    }
    static const QString removed = controlChars();
    // The separator is added after the cleaning, which would otherwise strip it. A value "a", CR,
    // LF, "b" is logged as "ab", and quotes are lost as well.
    return RemoveChars(part, removed) + ZmenaOddelovac;
}

StringArray GetZmenaFieldNames(const QString &zmena)
{
    StringArray names;
    for (const QString &part : zmena.split(ZmenaOddelovac)) {
        const int eq = part.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? part : part.left(eq);
        // The text ends with the separator, so the split gives an empty last part, which is
        // dropped here.
        if (!name.isEmpty()) AddToStrArray(names, name, false);
    }
    return names;
}

void GetDatumCasLog(TAdoConnectionMX *connection, TTypDB typDB, TDateTime &date, TDateTime &time)
{
    switch (typDB) {
    case tdMSSQL: {
        // The server's clock gives the stamp, so rows written from different computers can be put
        // in order. A single GETDATE serves for both parts, for the same reason as the single
        // reading below.
        const TDateTime now = SelectFirstValue(QStringLiteral("SELECT GETDATE()"), connection).toDateTime();
        date = DateOf(now);
        time = TimeOf(now);
        return;
    }
    case tdMSJet: {
        // One reading of the clock: a date and a time read apart could straddle midnight.
        const TDateTime now = Now();
        date = DateOf(now);
        time = TimeOf(now);
        return;
    }
    default: RaiseUnexpected(QStringLiteral("GetDatumCasLog"));
    }
}

namespace {

// What a Jet literal of the date (#yyyy-mm-dd#) and the time (#hh:nn:ss#)
// stores: whole days, and seconds without their fraction; Null for none.
Variant logDateValue(TDateTime date)
{
    // A date of 0 or less counts as no date.
    return date <= 0 ? Variant::null() : Variant(static_cast<int64_t>(DateOf(date)));
}

Variant logTimeValue(TDateTime time)
{
    // Exactly 0 counts as no time and gives Null, whereas half a second past midnight passes this
    // test and ends as 0.
    if (time <= 0) return Variant::null();
    int h, n, s, ms;
    DecodeTime(time, h, n, s, ms);
    // Dropping ms cuts the fraction of a second: 06:00:00.700 gives 21600000 ms, and divided by
    // the 86400000 ms of a day that is 0.25.
    const int64_t msOfDay = ((h * 60LL + n) * 60 + s) * 1000;
    return msOfDay == 0 ? Variant(int64_t{0}) : Variant(static_cast<double>(msOfDay) / MSecsPerDay);
}

// The row DoLog's text writes, as the same values bound into a kept statement.
void insertLogRow(TAdoConnectionMX *connection, const QString &kodUziv, TDateTime date, TDateTime time, int typTab,
                  int typAg, int id, TSQLOperation operation, const QString &zmena, const QString &cislo,
                  int cProvozovny, int idMaster)
{
    // The twelve values below are bound by position, so their order must follow this column list.
    // A change to the columns has to be made in DoLog's own text too, as both must write the same
    // row.
    static const QString sql = QStringLiteral(
        "INSERT INTO Log (KodUziv, dZapisu, tZapisu, TypTab, TypAg, IdApl, IdRec, TypOperace, Zmena, Cislo, "
        "cProvozovny, IdMaster) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // SafeQuotedStr's text without its quotes.
    QString kod = SafeQuotedStr(kodUziv, 15);
    // Takes off the first and the last character: a bound value must not carry the quotes that a
    // literal needs.
    kod = kod.mid(1, kod.size() - 2);
    connection->Engine().executeWithParams(
        sql, {{Variant(kod), ftWideString},
              {logDateValue(date), ftDateTime},
              {logTimeValue(time), ftDateTime},
              {Variant(typTab), ftInteger},
              {Variant(typAg), ftInteger},
              {Variant(0), ftInteger},
              {Variant(id), ftInteger},
              {Variant(static_cast<int>(operation)), ftInteger},
              {Variant(zmena), ftWideMemo},
              {Variant(cislo.left(20)), ftWideString},
              {Variant(cProvozovny), ftInteger},
              {idMaster > 0 ? Variant(idMaster) : Variant::null(), ftInteger}});
}

} // namespace

void DoLog(const IntegerArray &ids, int typTab, int typAg, TTypDB typDB, TAdoConnectionMX *connection,
           TSQLOperation operation, int idMaster, int cProvozovny, const QString &kodUziv, const QString &cislo,
           const QString &zmena)
{
    // An update that changed nothing leaves no trace. Insertions and deletions are logged even
    // with an empty text.
    if (operation == sqlUpdate && zmena.isEmpty()) return;
    MX_ASSERT(connection != nullptr);
    // The rows of all the ids are committed together after the loop; an exception on the way
    // leaves Commit unreached.
    OwnTransaction transaction(connection, QStringLiteral("DoLog"));
    // On the local database every row goes through one kept statement with
    // its values bound; a runner installed for the connection sees the text.
    const bool bound = typDB == tdMSJet && !GetUrSqlRunners().execSQL;
    for (const int id : ids) {
        // Read anew for each id, so on SQL Server every row costs one more query, and the stamps
        // within one call may differ.
        TDateTime date = 0, time = 0;
        GetDatumCasLog(connection, typDB, date, time);
        if (bound) {
            insertLogRow(connection, kodUziv, date, time, typTab, typAg, id, operation, zmena, cislo, cProvozovny,
                         idMaster);
            continue;
        }
        // Reached on any database other than Jet, and on Jet when a runner is installed. The
        // number is cut to 20 characters and a master id of 0 or less becomes Null, just as in
        // insertLogRow.
        UrExecSQL(connection,
                  Format("INSERT INTO Log (KodUziv, dZapisu, tZapisu, TypTab, TypAg, IdApl, IdRec, TypOperace, "
                         "Zmena, Cislo, cProvozovny, IdMaster) VALUES (%s, %s, %s, %d, %d, %d, %d, %d, %s, %s, "
                         "%d, %s)",
                         {SafeQuotedStr(kodUziv, 15), DateToSQL(typDB, true, date), TimeToSQL(typDB, true, time),
                          typTab, typAg, 0, id, static_cast<int>(operation), QuotedStr(zmena),
                          QuotedStr(cislo.left(20)), cProvozovny,
                          idMaster > 0 ? QString::number(idMaster) : QStringLiteral("Null")}));
    }
    transaction.Commit();
}

void DoLogRec(int idRec, int typTab, int typAg, TTypDB typDB, TAdoConnectionMX *connection, TSQLOperation operation,
              int idMaster, int cProvozovny, const QString &kodUziv, const QString &cislo, const QString &zmena)
{
    DoLog(IntegerArray{idRec}, typTab, typAg, typDB, connection, operation, idMaster, cProvozovny, kodUziv, cislo,
          zmena);
}

// --- The descriptor's side ---

void ZaznamLog::LockWrite()
{
    ++g_writeLock;
}

void ZaznamLog::UnLockWrite()
{
    --g_writeLock;
}

void ZaznamLog::WriteIds(const TZaznamClass &cls, const IntegerArray &poleId, const QString &logChange,
                         const QString &logCislo, int aIdMaster, bool dontSendRefresh, const TPripojeni &pripojeni,
                         TSQLOperation operation)
{
    // Comes before the read-only check, so an update without changes, or any write under the lock,
    // neither fails on a read-only database nor sends a refresh.
    if (g_writeLock > 0 || (operation == sqlUpdate && logChange.isEmpty())) return;
    cls.CheckReadOnly(pripojeni);
    DoLog(poleId, cls.GetTypTab(), cls.GetTypAg(), pripojeni.TypDB, pripojeni.dbServer, operation, aIdMaster,
          logProvozovna(), logKodUziv(), logCislo, logChange);
    // DoLog has finished its own transaction by now, so one that is still open was begun by a
    // caller. SendRefresh is told, as the new rows are then not yet final.
    if (!dontSendRefresh) TZaznamClass::SendRefresh(cls.GetApl(), inTransaction(pripojeni.dbServer));
}

void ZaznamLog::WriteVP(const TZaznamClass &cls, int idVP, const QString &logChange, bool dontSendRefresh,
                        const TPripojeni &pripojeni, TSQLOperation operation, const QString &cislo)
{
    if (g_writeLock > 0 || (operation == sqlUpdate && logChange.isEmpty())) return;
    cls.CheckReadOnly(pripojeni);
    // The row is filed under UrTypTabVolnePozice with the id of the user-field row, not under the
    // type and id of the record. The class serves here only for the read-only check and the
    // refresh. The master id 0 is stored as Null.
    DoLogRec(idVP, UrTypTabVolnePozice, 0, pripojeni.TypDB, pripojeni.dbServer, operation, 0, logProvozovna(),
             logKodUziv(), cislo, logChange);
    if (!dontSendRefresh) TZaznamClass::SendRefresh(cls.GetApl(), inTransaction(pripojeni.dbServer));
}

void ZaznamLog::DumpDetail(const TZaznamClass &cls, MemTable &adoMd, int pocetZaznamu, int idMaster,
                           const TPripojeni &pripojeni, const TZaznamList *zaznamList, TLogGridColumns *grid)
{
    // Items are found through the IdMaster stored with each log row, which Write fills only for a
    // class that names its master field.
    MX_ASSERT(!cls.GetFieldIdMaster().isEmpty());
    HistoryArgs a;
    a.cls = &cls;
    // Items deleted since then are listed too, because the condition asks the log and not the
    // list.
    a.condition = Format("(IdMaster = %d) AND (TypAg = %d)", {idMaster, cls.GetTypAg()});
    a.zaznamList = zaznamList;
    a.detail = true;
    a.pripojeni = pripojeni;
    dumpHistory(adoMd, pocetZaznamu, a, grid);
}

void ZaznamLog::DumpAll(const TZaznamClass &cls, MemTable &adoMd, const QString &sqlVazba, const TPripojeni &pripojeni,
                        TApl apl)
{
    // sqlVazba goes into the statement as it stands; when it is empty, the whole log is read.
    const auto q = UrOpenQuery(
        pripojeni.dbServer,
        Format("SELECT Id, dZapisu, tZapisu, KodUziv, cProvozovny, TypTab, TypAg, IdRec, Cislo, TypOperace, IdMaster "
               "FROM Log%s ORDER BY Log.dZapisu DESC, Log.tZapisu DESC, Log.Id DESC",
               {sqlVazba.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sqlVazba}));
    // The table comes with its columns already defined by the caller. It is opened when needed and
    // emptied, not rebuilt as in dumpHistory.
    if (!adoMd.Active()) adoMd.Open();
    adoMd.EmptyTable();
    UzivJmena jmena;
    // DoLog writes IdApl as 0, so a row does not tell its application; it comes from the argument
    // or, with aplNull, from the class.
    const TApl hledanaApl = apl == aplNull ? cls.GetApl() : apl;
    // A column the caller's table does not have is passed over.
    auto set = [&adoMd](const char *name, const Variant &value) {
        if (Field *f = adoMd.FindField(QString::fromLatin1(name))) f->SetValue(value);
    };
    static const char *const operace[] = {"Založení záznamu", "Změna záznamu", "Smazání záznamu"};
    // Reading a whole log takes a while; the window closes with this scope, on errors too.
    const std::unique_ptr<TProgressMX> progress =
        CreateProgressMX(q->RecordCount(), QStringLiteral("Prosím čekejte..."), QStringLiteral("Protokol změn"), false);
    for (q->First(); !q->Eof(); q->Next()) {
        progress->Step();
        auto value = [&q](const char *name) { return q->FieldByName(QString::fromLatin1(name))->Value(); };
        adoMd.Append();
        set("_Vyber", Variant(false));
        for (const char *name : {"Id", "TypTab", "TypAg", "IdMaster", "IdRec", "dZapisu", "tZapisu"})
            set(name, value(name));
        set("_JmenoUziv", Variant(jmena(VarToStr(value("KodUziv")))));
        // Null when there is no class list or no class answers to the type; the text then holds
        // just the quoted number. With a class named Faktura and the number 15 it reads Faktura
        // "15".
        const TZaznamClass *rowCls =
            UrClassList() ? UrClassByTypTabAg(MakeTypTabAg(hledanaApl, VarToIntDef(value("TypTab"), 0),
                                                           VarToIntDef(value("TypAg"), 0)))
                          : nullptr;
        QString zaznamStr = rowCls ? rowCls->GetName() + QLatin1Char(' ') : QString();
        if (!VarToStr(value("Cislo")).isEmpty()) zaznamStr += QLatin1Char('"') + VarToStr(value("Cislo")) + QLatin1Char('"');
        set("_ZaznamStr", Variant(zaznamStr));
        // A missing or unreadable operation becomes -1 and so gives an empty text instead of an
        // index outside the array.
        const int op = VarToIntDef(value("TypOperace"), -1);
        set("_OperaceStr", Variant(op >= 0 && op <= 2 ? QString::fromUtf8(operace[op]) : QString()));
        adoMd.Post();
    }
    adoMd.First();
}

// --- The record's side ---

QString ZaznamLog::Zmena(const TZaznamBase &zaznam, bool jenVP)
{
    const TFieldDefsMXArray &defs = zaznam.FieldDefs();
    const VariantArray &oldData = zaznam.GetOldData();
    // Only old values are gathered. dumpHistory later gets the new ones from the record or from a
    // newer change.
    QString zmena;
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        // With jenVP just the user fields count; without it both the fields of the table and the
        // user fields do.
        if (!((!jenVP && def.ExistsInDB) || def.IsVP)) continue;
        // zlNull has to be caught here, before zapisMode, which would turn it into zlNazev for a
        // memo or binary field.
        if (def.ZapisLog == zlNull || !zaznam.FieldChanged(static_cast<int>(i))) continue;
        zmena += FormatZmenaPole(def.FieldName, VariantToStrPD(oldData.at(static_cast<qsizetype>(i)), false), zapisMode(def));
    }
    return zmena;
}

void ZaznamLog::Write(const TZaznamBase &zaznam, TSQLOperation operation, TSQLOperation operationVP,
                      bool dontSendRefresh)
{
    const TZaznamClass &cls = zaznam.Class();
    const TPripojeni &pripojeni = zaznam.GetPripojeni();
    const QString cislo = zaznam.GetNumberLog(true);
    const QString fieldIdMaster = cls.GetFieldIdMaster();
    // 0 when the class has no master field or the value is not a number; DoLog stores that as
    // Null.
    const int idMaster = fieldIdMaster.isEmpty() ? 0 : VarToIntDef(zaznam.GetVariant(fieldIdMaster), 0);
    // Both log calls are told not to refresh, so that one refresh at the end covers the two rows.
    cls.Log(zaznam.Id(), operation == sqlUpdate ? zaznam.GetLogZmena(false) : QString(), true, pripojeni, operation,
            idMaster, cislo);
    // The user fields have a row and an id of their own, so they get a separate log row, with an
    // operation that may differ from the record's. Without such a row there is nothing to log.
    if (cls.GetMaVP() && zaznam.IdVP() > 0)
        cls.LogVP(zaznam.IdVP(), operationVP == sqlUpdate ? zaznam.GetLogZmena(true) : QString(), true, pripojeni,
                  operationVP, cislo);
    if (!dontSendRefresh) TZaznamClass::SendRefresh(cls.GetApl(), inTransaction(pripojeni.dbServer));
}

void ZaznamLog::Dump(const TZaznamBase &zaznam, MemTable &adoMd, int pocetZaznamu, TLogGridColumns *grid)
{
    // A new record has no row to look up in the log; the table is then left as it was, not
    // emptied.
    if (zaznam.JeNovy()) return;
    HistoryArgs a;
    a.cls = &zaznam.Class();
    a.condition = QStringLiteral("Log.IdRec = ") + QString::number(zaznam.Id());
    // Gives both the definitions of the columns and the current values, which serve as the new
    // values of the newest changes.
    a.zaznam = &zaznam;
    a.pripojeni = zaznam.GetPripojeni();
    dumpHistory(adoMd, pocetZaznamu, a, grid);
}

QString ZaznamLog::DataToStr(const TZaznamBase &zaznam, const QString &oddelovacPole)
{
    // Fields the history shows by name only are written here with their values, unlike in
    // ZaznamDataToLogText.
    return dataToStr(zaznam, oddelovacPole, false);
}

void ZaznamLog::StrToData(TZaznamBase &zaznam, const QString &sData, const QString &oddelovacPole)
{
    const TFieldDefsMXArray &defs = zaznam.FieldDefs();
    // The separator is turned into a line break and the text is then split at any kind of line
    // break. A plain value therefore ends at the first separator or line break inside it; long
    // texts and binary values avoid this by being in hex.
    QString text = sData;
    if (!oddelovacPole.isEmpty() && oddelovacPole != QStringLiteral("\r\n"))
        text.replace(oddelovacPole, QStringLiteral("\r\n"));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" and names the record does not know are passed over without an error.
        if (eq < 0) continue;
        const int i = IndexOfFieldDef(line.left(eq), defs);
        if (i < 0) continue;
        const TFieldDefMX &def = defs[static_cast<size_t>(i)];
        // The database assigns this value itself, so the one in the text is ignored.
        if (def.FieldType == ftAutoInc) continue;
        const QString value = line.mid(eq + 1);
        Variant v;
        // Only the types the text form writes as "#HEX": a text that merely begins so stays a text.
        if (isHexType(def.FieldType) && value.startsWith(HexMark))
            v = fromAnsiBytes(def.FieldType, HexToStr(value.mid(HexMark.size()).toLatin1()));
        else
            v = StrPDToVariant(def.FieldType, value);
        if (v.isEmpty()) continue; // a type without a text form
        // Bound: only the fields the dataset has.
        zaznam.SetVariant(def.FieldName, v, false, ftUnknown, true, i);
    }
}

QString ZaznamDataToLogText(const TZaznamBase &zaznam)
{
    // Made for reading, not for StrToData: name-only fields are missing, and a ", " inside a value
    // looks just like the separator. Two fields give, for example, "Nazev=ABC, Cena=10, ".
    return dataToStr(zaznam, QStringLiteral(", "), true);
}
