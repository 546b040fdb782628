/*
 * Hands out document numbers by formatting a per-period counter through the mask of a number
 * series. A draw loads the series with NactiRadu, builds the period key from the mask and the
 * document's date, and takes the stored counter plus one. It counts the existing documents again
 * when no counter is stored or the number is already taken. A stored draw takes the row lock,
 * writes the counter into Data1 and saves it with UlozCitace, all in one transaction. Data1 in the
 * database is what counts; the memory table is a copy that UlozCitace and NastavData1 keep in
 * step. An empty Data1 is a valid state that leads to a recount.
 */
#include "uCisRada.h"

#include "AdoDbMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "dbUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uUrServiceWrapper.h"

#include <algorithm>

namespace {
const QString TextKonecRady = QStringLiteral("Číselná řada došla na konec!");
const QString TextNenalezen = QStringLiteral("Záznam nebyl nalezen, pravděpodobně již neexistuje.");
// Longer numbers do not fit the number columns of the documents.
constexpr int MaxDelkaCisla = 15;

TFieldDefMX pametovaDef(const char *name, TFieldType type, int index, bool visible, const char *label)
{
    TFieldDefMX d;
    d.FieldName = QString::fromUtf8(name);
    d.FieldType = type;
    d.Index = index;
    d.Visible = visible;
    d.DisplayLabel = QString::fromUtf8(label);
    return d;
}

// Splits on LF and then drops a trailing CR, so "Data" texts with CRLF, as NastaveniToData writes
// them, and with plain LF give the same lines.
QStringList radkyNastaveni(const QString &data)
{
    QStringList radky = data.split(QLatin1Char('\n'));
    for (QString &r : radky)
        if (r.endsWith(QLatin1Char('\r'))) r.chop(1);
    return radky;
}

// Runs `work` in the connection's transaction, beginning (and ending) one
// of its own when the caller runs none.
template <typename F> auto vTransakci(TAdoConnectionMX *db, const QString &nazev, bool potreba, F &&work)
{
    // An exception from work leaves before Commit is reached, so a draw that fails does not commit
    // its counter here. The result is kept in a variable until the commit is done, which is why
    // work must return a value.
    OwnTransaction transaction(db, nazev, potreba);
    auto result = work();
    transaction.Commit();
    return result;
}

// The row of id in a memory table's view, -1 when none.
int radekId(const DataSet &mt, int id)
{
    Field *fId = mt.FieldByName(QStringLiteral("Id"));
    return mt.FindRow({fId}, {Variant(id)});
}
} // namespace

int UrCisloProvozovny()
{
    const TUrServiceWrapper *coordinator = UrServiceWrapper();
    return coordinator ? coordinator->Uloziste().cProv : TUloziste().cProv;
}

// --- TCisRada ---

const TCisRadaClass &TCisRada::RadaClass() const
{
    // The cast is unchecked, while the constructor takes any TZaznamClass. A TCisRada must
    // therefore be created with a TCisRadaClass or a class derived from it.
    return static_cast<const TCisRadaClass &>(Class());
}

void TCisRada::SetDefaultValues()
{
    TCisZaznam::SetDefaultValues();
    SetVariant(QStringLiteral("cProvozovny"), Variant(0), false, ftUnknown, true);
}

void TCisRada::Load(int aId, const QString &aWhereCislo, const QString &fieldNames)
{
    TCisZaznam::Load(aId, aWhereCislo, fieldNames);
    // A record bound to a data set skips the parsing; the lines below are for a record that holds
    // its own values.
    if (GetDataSet()) return;
    const QString data = CisData();
    // A missing or non-numeric setting falls back to def. Without a "_CisloDo" line the upper
    // limit is 0, so already the counter 1 counts as past the end of the series.
    auto cislo = [&](const char *nazev, int def) {
        return StrToIntDef(Trim(TCisRadaClass::HodnotaNastaveni(data, QString::fromLatin1(nazev))), def);
    };
    SetVariantValue(iCisloOd, Variant(cislo("_CisloOd", 1)), true);
    SetVariantValue(iCisloDo, Variant(cislo("_CisloDo", 0)), true);
    SetVariantValue(iMaska, Variant(TCisRadaClass::HodnotaNastaveni(data, QStringLiteral("_Maska"))), true);
    SetVariantValue(iNazevPole, Variant(TCisRadaClass::HodnotaNastaveni(data, QStringLiteral("_NazevPole"))), true);
    SetVariantValue(iTyp, Variant(cislo("_Typ", 0)), true);
}

void TCisRada::BeforePost()
{
    // The inherited step runs first; the counters are cleared after it, as part of the same save.
    TCisZaznam::BeforePost();
    // Numbers counted under the old mask or date field say nothing about the new one.
    auto zmenenoZUzivane = [this](const char *pole) {
        const QString name = QString::fromLatin1(pole);
        const Variant old = GetOldFieldValue(name);
        // A field that was empty before does not count as changed, so filling in a mask or date
        // field for the first time keeps Data1. Only replacing a non-empty old value, or emptying
        // it, clears the counters.
        return !old.isClear() && !VarToStr(old).isEmpty() && VarToStr(GetVariant(name)) != VarToStr(old);
    };
    if (zmenenoZUzivane("_Maska") || zmenenoZUzivane("_NazevPole")) SetVariantValue(iData1, Variant::null());
}

// Works on the record's own mask, limits and Data1, without a lock or a fresh read, so the result
// is a preview and not a reservation. An overflow is reported through byloPreteceni instead of an
// exception; the overload without that flag turns it into one.
QString TCisRada::GetNextValue(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, TDateTime xDate,
                               int kodPokl, bool &byloPrepocitani, bool &byloPreteceni)
{
    const int cProv = UrCisloProvozovny();
    const QString maska = Maska();
    const int ulozeny = TCisRadaClass::CitacObdobi(CisData1(), TCisRadaClass::GetKlicObdobi(maska, kodPokl, xDate));
    // A stored counter is the last one used: 12 gives 13. With none stored, CitacObdobi returns -1
    // and the counter becomes 0, which serves below as the mark that a recount is needed.
    int citac = ulozeny < 0 ? 0 : ulozeny + 1;
    byloPrepocitani = false;
    byloPreteceni = false;
    QString cislo;
    try {
        cislo = FormatCislo(maska, citac, kodPokl, xDate, cProv);
        // The number formatted from counter 0 is thrown away. A number some document already has,
        // for example one typed by hand, also forces the recount.
        if (citac == 0 || zaznamClass.CisloToId(cislo, pripojeni) >= 0) {
            citac =
                TCisRadaClass::MaxCisloVDatabazi(maska, CisloOd(), xDate, kodPokl, cProv, zaznamClass, pripojeni) + 1;
            cislo = FormatCislo(maska, citac, kodPokl, xDate, cProv);
            byloPrepocitani = true;
        }
    } catch (const EPreteceniCisRady &) {
        // When the exception comes from the first formatting, cislo is still empty; when it comes
        // after the recount, cislo keeps the number formatted before it.
        byloPreteceni = true;
    }
    // A counter may pass the upper limit while the mask can still hold it, so the limit needs its
    // own test. The number is returned even then, with the flag set.
    if (citac > CisloDo()) byloPreteceni = true;
    return cislo;
}

QString TCisRada::GetNextValue(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, TDateTime xDate,
                               int kodPokl, bool &byloPrepocitani)
{
    bool preteceni = false;
    const QString cislo = GetNextValue(pripojeni, zaznamClass, xDate, kodPokl, byloPrepocitani, preteceni);
    if (preteceni) RaiseErrorClass<EPreteceniCisRady>(TextKonecRady, MB_ICONWARNING);
    return cislo;
}

QString TCisRada::GetNextValue(const TPripojeni &pripojeni, const TZaznamClass &zaznamClass, TDateTime xDate,
                               int kodPokl)
{
    bool prepocitani = false;
    return GetNextValue(pripojeni, zaznamClass, xDate, kodPokl, prepocitani);
}

TTypStornoDokl TCisRada::Delete(bool, TTypStornoDokl, TTypSmazaniDoklSet, bool)
{
    if (EditMode() != emEditAll) RaiseError(QStringLiteral("Základní číselnou řadu nelze smazat."), MB_ICONWARNING);
    return TCisZaznam::Delete();
}

// Saves the record first and then brings the memory table's copy up to date, so a failed Post
// leaves that copy alone.
void TCisRada::UlozCitace()
{
    Post();
    // A record bound to the memory table already wrote its row.
    if (GetDataSet()) return;
    auto *mt = dynamic_cast<MemTable *>(RadaClass().GetMemoryTable());
    if (!mt) return;
    const Field *fId = mt->FindField(QStringLiteral("Id"));
    // Goes through the stored records rather than the view's rows that radekId searches. The Id
    // only identifies the row, so it is skipped in the copy, as are fields that do not exist in
    // the database.
    for (int i = 0; fId && i < mt->StoredRecordCount(); ++i) {
        const Bookmark row = mt->StoredRecord(i);
        if (VarToIntDef(mt->RecordValue(row, fId), 0) != Id()) continue;
        const TFieldDefsMXArray &defs = FieldDefs();
        for (size_t d = 0; d < defs.size(); ++d)
            if (defs[d].ExistsInDB && d != UrIdIndex)
                if (const Field *f = mt->FindField(defs[d].FieldName))
                    mt->SetRecordValue(row, f, GetVariantValue(static_cast<int>(d)), true);
    }
}

// --- TCisRadaClass ---

TFieldDefsMXArray TCisRadaClass::GetFieldDefsMX() const
{
    // These fields extend the inherited list, and their positions must agree with the constants
    // iCisloOd to iTyp. NactiRadu passes the position in the list straight to SetVariantValue as
    // the field index, so a field inserted out of order would put values into the wrong fields.
    TFieldDefsMXArray defs = TCisZaznamClass::GetFieldDefsMX();
    defs[TCisZaznam::iData1].ZapisLog = zlNull;
    AddFieldDefMX(defs, pametovaDef("_CisloOd", ftInteger, TCisRada::iCisloOd, true, "Číslovat od"));
    AddFieldDefMX(defs, pametovaDef("_CisloDo", ftInteger, TCisRada::iCisloDo, true, "Číslovat do"));
    AddFieldDefMX(defs, pametovaDef("_Maska", ftString, TCisRada::iMaska, true, "Maska"));
    AddFieldDefMX(defs, pametovaDef("_NazevPole", ftString, TCisRada::iNazevPole, false, "Datumové pole"));
    AddFieldDefMX(defs, pametovaDef("_Typ", ftSmallint, TCisRada::iTyp, true, "Typ"));
    return defs;
}

const TCisRadaClass &TCisRadaClass::Registrovana() const
{
    // The lookup goes by ClassName(), so a call on a plain TCisRadaClass object continues with the
    // registered class and its memory table. A registered class that is not derived from
    // TCisRadaClass is treated like none at all.
    const auto *cls = dynamic_cast<const TCisRadaClass *>(NajdiTriduZaznamu(ClassName()));
    if (!cls) throw Exception(Format("Třída %s nebyla nalezena.", {ClassName()}));
    return *cls;
}

std::unique_ptr<TCisRada> TCisRadaClass::NactiRadu(int idCisRady, const TPripojeni &pripojeni, bool zamknout) const
{
    TAdoConnectionMX *db = pripojeni.dbServer;
    // Touching the row takes its write lock (SQL Server) or the database's
    // (the local file) until the transaction ends, so the counters read below
    // stay the latest until this transaction stores its own.
    if (zamknout &&
        UrExecSQL(db, Format("UPDATE %s SET Data1 = Data1 WHERE Id = %d", {GetTableName(), idCisRady})) == 0)
        throw EUrErrorZaznamNenalezen(TextNenalezen, MB_ICONWARNING);

    std::unique_ptr<TCisRada> rada(dynamic_cast<TCisRada *>(Create(pripojeni).release()));
    MX_ASSERT(rada != nullptr);
    const DataSet *mt = GetMemoryTable();
    // The settings come from the memory table when it has the row, which saves a full load.
    // Otherwise the record is loaded from the database. Either way Data1 is replaced below.
    const int radek = mt ? radekId(*mt, idCisRady) : -1;
    if (radek >= 0) {
        const TFieldDefsMXArray &defs = rada->FieldDefs();
        for (size_t i = 0; i < defs.size(); ++i) {
            Field *f = mt->FindField(defs[i].FieldName);
            if (!f) continue;
            const Variant v = mt->RowValue(radek, f);
            // A null boolean is not copied, so the value the new record already has in that field
            // remains.
            if (v.isNull() && defs[i].FieldType == ftBoolean) continue;
            rada->SetVariantValue(static_cast<int>(i), v, true);
        }
    } else {
        rada->Load(idCisRady);
    }

    // The counters as the database holds them now.
    const auto q = UrOpenQuery(db, Format("SELECT Data1 FROM %s WHERE Id = %d", {GetTableName(), idCisRady}));
    if (q->IsEmpty()) throw EUrErrorZaznamNenalezen(TextNenalezen, MB_ICONWARNING);
    rada->SetVariantValue(TCisZaznam::iData1, q->FieldByName(QStringLiteral("Data1"))->Value(), true);
    return rada;
}

QString TCisRadaClass::GetNextValue(TZaznamBase &zaznam, int idCisRady, int cProv, int kodPokl, bool zapisHodnotu,
                                    const TPripojeni &pripojeniZaznam, const TPripojeni &pripojeniCisRada,
                                    QString &pevnaCast, int &promennaCast) const
{
    pevnaCast.clear();
    const TCisRadaClass &cls = Registrovana();
    // The transaction belongs to the series' connection, while the check for taken numbers uses
    // the document's connection. Any error raised inside leaves before the counter is stored.
    return vTransakci(pripojeniCisRada.dbServer, QStringLiteral("TCisRada.GetNextValue"), zapisHodnotu, [&] {
        const std::unique_ptr<TCisRada> rada = cls.NactiRadu(idCisRady, pripojeniCisRada, zapisHodnotu);
        const QString maska = rada->Maska();
        const TDateTime datum = GetDatumDokladu(zaznam, rada->NazevPole());
        const QString klic = GetKlicObdobi(maska, kodPokl, datum);
        const int ulozeny = CitacObdobi(rada->CisData1(), klic);
        int citac = ulozeny < 0 ? 0 : ulozeny + 1;

        const TZaznamClass &dokladClass = zaznam.Class();
        const QString pole = dokladClass.GetFieldNumber(true);
        QString cislo;
        // Used again after a recount because the new counter can change the length of the number,
        // so the limit has to be checked for the final text too.
        auto sestav = [&] {
            cislo = FormatCislo(maska, citac, kodPokl, datum, cProv);
            if (cislo.size() > MaxDelkaCisla)
                RaiseError(Format("Číslo vygenerované pomocí číselné řady (%0:s) je větší, než maximální počet znaků "
                                  "v poli %1:s (%2:d znaků).\r\nVyberte jinou číselnou řadu, nebo zadejte číslo "
                                  "ručně.\r\n\r\nDoporučujeme vám také změnit definici číselné řady tak, aby "
                                  "generovala čísla o maximální délce %2:d znaků.",
                                  {cislo, dokladClass.GetDisplayLabel(pole), MaxDelkaCisla}),
                           MB_ICONWARNING);
        };
        sestav();
        // A counter past the limit also leads to a recount, because the stored value may be higher
        // than any number in use. With CisloDo 500 and 500 stored, the counter becomes 501; if the
        // highest document number now holds 497, the draw continues with 498.
        if (citac == 0 || citac > rada->CisloDo() || dokladClass.CisloToId(cislo, pripojeniZaznam) >= 0) {
            const DataSet *mt = cls.GetMemoryTable();
            // Only a recount requires the series to have a row in the memory table; a number that
            // follows from the stored counter does not.
            MX_ASSERT_MSG(mt && radekId(*mt, idCisRady) >= 0, QStringLiteral("Číselná řada nebyla nalezena!"));
            citac = MaxCisloVDatabazi(maska, rada->CisloOd(), datum, kodPokl, cProv, dokladClass, pripojeniZaznam) + 1;
            sestav();
        }
        // Tested after the recount, so the series is refused only when the documents themselves
        // have reached the limit.
        if (citac > rada->CisloDo()) RaiseErrorClass<EPreteceniCisRady>(TextKonecRady, MB_ICONWARNING);

        const TPromennaCastPos pos = NajdiPromennouCast(maska, cislo);
        // Od and Do are zero-based and both belong to the variable part. For "130007A" with Od 2
        // and Do 5 the fixed part is "13|A", and promennaCast holds the counter 7 without its
        // leading zeros.
        pevnaCast = cislo.left(pos.Od) + QLatin1Char('|') + cislo.mid(pos.Do + 1);
        promennaCast = citac;
        // A number only proposed (a new document's form shows it before the
        // save) leaves the counter alone, recounted or not: the save stores
        // the number it used, and a document never saved uses none.
        if (zapisHodnotu) {
            rada->SetCisData1(NastavCitac(rada->CisData1(), klic, citac));
            rada->UlozCitace();
        }
        return cislo;
    });
}

// Overwrites the counter of one period under the same lock as a stored draw. The key is built from
// the document's date and the cash desk just as GetNextValue builds it, so the next draw for that
// period continues at cislo + 1.
void TCisRadaClass::PostCislo(TZaznamBase &zaznam, int idCisRady, int kodPokl, int cislo,
                              const TPripojeni &pripojeni) const
{
    const TCisRadaClass &cls = Registrovana();
    vTransakci(pripojeni.dbServer, QStringLiteral("TCisRada.PostCislo"), true, [&] {
        const std::unique_ptr<TCisRada> rada = cls.NactiRadu(idCisRady, pripojeni, true);
        const QString klic =
            GetKlicObdobi(rada->Maska(), kodPokl, GetDatumDokladu(zaznam, rada->NazevPole()));
        rada->SetCisData1(NastavCitac(rada->CisData1(), klic, cislo));
        rada->UlozCitace();
        // vTransakci stores the result of the lambda in a variable, so it has to return something;
        // the value is not used.
        return 0;
    });
}

// Writes Data1 directly by SQL, without loading the records or running their BeforePost. The
// counters of all the given periods are replaced as one text, and a clear data1 becomes NULL in
// the database.
void TCisRadaClass::NastavData1(const IntegerArray &ids, const Variant &data1, const TPripojeni &pripojeni) const
{
    const QString hodnota = data1.isClear() ? QStringLiteral("NULL") : QuotedStr(VarToStr(data1));
    TIntegerArrayIterator slices(ids, 10000);
    // The ids go in slices of 10000 to keep each statement bounded. An empty slice ends the loop,
    // so an empty list runs no SQL at all.
    for (IntegerArray slice = slices.GetNext(); !slice.isEmpty(); slice = slices.GetNext()) {
        const QString sql = Format(
            "UPDATE %s SET Data1 = %s WHERE %s",
            {GetTableName(), hodnota, IntArrayToSqlIn(slice, QStringLiteral("Id IN"), QStringLiteral("OR"), -1, 200)});
        UrExecSQL(pripojeni.dbServer, sql);
        // The same statement is repeated on the local database when a local transaction applies to
        // this pair of connections, so that both hold the same counters.
        if (GetLocalTransaction(pripojeni) && pripojeni.dbLocal) UrExecSQL(pripojeni.dbLocal, sql);
    }
    if (auto *mt = dynamic_cast<MemTable *>(GetMemoryTable())) {
        const Field *fData1 = mt->FindField(QStringLiteral("Data1"));
        const Field *fId = mt->FieldByName(QStringLiteral("Id"));
        for (int i = 0; fData1 && i < mt->StoredRecordCount(); ++i) {
            const Bookmark b = mt->StoredRecord(i);
            if (ids.contains(VarToIntDef(mt->RecordValue(b, fId), 0))) mt->SetRecordValue(b, fData1, data1, true);
        }
    }
}

void TCisRadaClass::ReIndex(const TPripojeni &pripojeni) const
{
    const TCisRadaClass &cls = Registrovana();
    auto *mt = dynamic_cast<MemTable *>(cls.GetMemoryTable());
    if (!mt) return;
    const Field *fId = mt->FieldByName(QStringLiteral("Id"));
    IntegerArray ids;
    // The ids are gathered from the stored records of the memory table. After their Data1 is
    // cleared, CitacObdobi finds no counter and the next draw of each series counts the documents
    // again.
    for (int i = 0; i < mt->StoredRecordCount(); ++i) ids << VarToIntDef(mt->RecordValue(mt->StoredRecord(i), fId), 0);
    cls.NastavData1(ids, Variant::null(), pripojeni);
}

IntegerArray TCisRadaClass::VratVyhovujiciRady(TZaznamBase &zaznam, const QString &value, int typDokl, int kodPokl,
                                               const TPripojeni &) const
{
    const DataSet *mt = Registrovana().GetMemoryTable();
    MX_ASSERT(mt != nullptr);
    const TTypTabAg doklad = zaznam.Class().GetTypTabAg();
    Field *fId = mt->FieldByName(QStringLiteral("Id"));
    Field *fKod = mt->FieldByName(QStringLiteral("Kod"));
    Field *fTyp = mt->FieldByName(QStringLiteral("_Typ"));
    Field *fKodPokl = mt->FieldByName(QStringLiteral("_KodPokl"));
    Field *fNazevPole = mt->FieldByName(QStringLiteral("_NazevPole"));
    Field *fMaska = mt->FieldByName(QStringLiteral("_Maska"));
    IntegerArray ids;
    for (int row = 0; row < mt->RecordCount(); ++row) {
        const QStringList kod = VarToStr(mt->RowValue(row, fKod)).split(QLatin1Char(';'));
        // "1;20;3;0005" gives 1, 20 and 3 for the comparison with the document's class. A part
        // that is missing or not a number counts as 0.
        auto cast = [&](int i) { return i < kod.size() ? StrToIntDef(kod[i], 0) : 0; };
        if (cast(0) != doklad.Apl || cast(1) != doklad.TypTab || cast(2) != doklad.TypAg) continue;
        // A typDokl of 0 accepts every type. The cash desk below works the same way from both
        // sides: 0 in the request or in the series matches any desk.
        if (typDokl != 0 && VarToIntDef(mt->RowValue(row, fTyp), 0) != typDokl) continue;
        const int poklRady = VarToIntDef(mt->RowValue(row, fKodPokl), 0);
        if (kodPokl != 0 && poklRady != 0 && poklRady != kodPokl) continue;
        // Each series may name a different date field, so the date has to be read again for every
        // row before the mask can be tested.
        const TDateTime datum = GetDatumDokladu(zaznam, VarToStr(mt->RowValue(row, fNazevPole)));
        if (FitsMask(VarToStr(mt->RowValue(row, fMaska)), value, datum))
            ids << VarToIntDef(mt->RowValue(row, fId), 0);
    }
    return ids;
}

QString TCisRadaClass::FormatKod(int kod, const TTypTabAg &typTabAgSezn)
{
    // The last part is padded to four digits: code 5 for a class with 1, 20 and 3 gives
    // "1;20;3;0005". KodToId compares the whole text, so both sides have to use this same form.
    return Format("%d;%d;%d;", {int(typTabAgSezn.Apl), typTabAgSezn.TypTab, typTabAgSezn.TypAg}) +
           IntToStrZero(kod, 4);
}

// Here typAgCisRada is the type of the series row itself, while the TypAg inside the code is that
// of the numbered document. Returns -1 when no row matches.
int TCisRadaClass::KodToId(int kod, const TTypTabAg &typTabAgSezn, int typAgCisRada,
                           const TPripojeni &aPripojeni) const
{
    const auto q = UrOpenQuery(PrefDb(aPripojeni), Format("SELECT Id FROM %s WHERE TypAg = %d AND Kod = %s",
                                                          {GetTableName(), typAgCisRada,
                                                           QuotedStr(FormatKod(kod, typTabAgSezn))}));
    return q->IsEmpty() ? -1 : VarToIntDef(q->FieldByName(QStringLiteral("Id"))->Value(), -1);
}

int TCisRadaClass::KodCisToId(int kod, const TTypTabAg &typTabAgSezn) const
{
    return KodToId(kod, typTabAgSezn, GetTyp(), DefaultPripojeni());
}

QString TCisRadaClass::AsString(int id) const
{
    const DataSet *mt = Registrovana().GetMemoryTable();
    const int radek = mt ? radekId(*mt, id) : -1;
    if (radek < 0) return QString();
    QString text;
    for (const auto &f : mt->GetFields())
        text += FieldValueToStrPD(*f, mt->RowValue(radek, f.get()), true) + QLatin1Char(';');
    return text;
}

QString TCisRadaClass::GetKlicObdobi(const QString &maska, int kodPokl, TDateTime date)
{
    // Declared from coarse to fine, because the comparisons below rely on this order.
    enum { zadna, rok, mesic, den } uroven = zadna;
    bool pokladna = false;
    for (qsizetype i = 0; i < maska.size(); ++i) {
        const char16_t c = maska[i].unicode();
        // A backslash makes the next character literal, so a "d" or "p" after it neither adds a
        // date part nor a cash desk to the key.
        if (c == u'\\') {
            ++i;
            continue;
        }
        // The finest date part decides, whatever its place in the mask, and brings the coarser
        // ones with it. A mask with "d" alone still gives year, month and day; without the year
        // and month, the same day of two months would share a counter.
        if (c == u'd' || c == u'D') uroven = den;
        if ((c == u'm' || c == u'M') && uroven < mesic) uroven = mesic;
        if ((c == u'r' || c == u'R') && uroven < rok) uroven = rok;
        if (c == u'p' || c == u'P') pokladna = true;
    }
    // For desk 5 and February 2013, a mask with "pp", "rr" and "mm" gives "05X201302"; a mask with
    // no such letters gives just "X", one counter for good.
    QString klic = pokladna ? IntToStrZero(kodPokl, 2) : QString();
    klic += QLatin1Char('X');
    int y = 0, m = 0, d = 0;
    if (uroven != zadna) DecodeDate(date, y, m, d);
    if (uroven >= rok) klic += IntToStrZero(y, 4);
    if (uroven >= mesic) klic += IntToStrZero(m, 2);
    if (uroven == den) klic += IntToStrZero(d, 2);
    return klic;
}

TDateTime TCisRadaClass::GetDatumDokladu(const TZaznamBase &zaznam, const QString &nazevPole)
{
    if (nazevPole.isEmpty()) return Date();
    if (IndexOfFieldDef(nazevPole, zaznam.FieldDefs()) < 0) throw Exception(Format("Neexistuje pole %s.", {nazevPole}));
    const Variant v = zaznam.GetVariant(nazevPole);
    // An empty date is refused rather than replaced by today, since the date picks the period and
    // with it the counter to be used.
    if (v.isClear() || (v.isString() && Trim(v.toString()).isEmpty()))
        RaiseError(Format("Číslo dokladu nelze přidělit, protože není vyplněno pole %s.", {nazevPole}), MB_ICONWARNING);
    return v.toDateTime();
}

int TCisRadaClass::CitacObdobi(const QString &data1, const QString &klic)
{
    for (const QString &polozka : data1.split(QLatin1Char(';'))) {
        const qsizetype rovnitko = polozka.indexOf(QLatin1Char('='));
        if (rovnitko < 0 || !SameText(polozka.left(rovnitko), klic)) continue;
        int hodnota = 0;
        // The first entry with the key decides. In "X2013=12;X2014=3" the key "X2014" gives 3,
        // while "X2014=abc" gives -1 and so leads to a recount instead of an error.
        return TryStrToInt(Trim(polozka.mid(rovnitko + 1)), hodnota) ? hodnota : -1;
    }
    return -1;
}

// Entries of other periods stay as they are, so a document dated back into 2013 continues the 2013
// count. Setting "X2014" to 4 in "X2013=12;X2014=3" gives "X2013=12;X2014=4". Empty entries are
// dropped on the way, so a null or empty Data1 becomes a single entry.
QString TCisRadaClass::NastavCitac(const QString &data1, const QString &klic, int hodnota)
{
    const QString polozka = klic + QLatin1Char('=') + QString::number(hodnota);
    QStringList polozky = data1.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool nahrazeno = false;
    for (QString &p : polozky) {
        const qsizetype rovnitko = p.indexOf(QLatin1Char('='));
        if (rovnitko >= 0 && SameText(p.left(rovnitko), klic)) {
            p = polozka;
            nahrazeno = true;
            // Stops at the first match, which is also the entry CitacObdobi reads.
            break;
        }
    }
    if (!nahrazeno) polozky << polozka;
    return polozky.join(QLatin1Char(';'));
}

QString TCisRadaClass::NastaveniToData(int cisloOd, int cisloDo, const QString &maska, const QString &nazevPole,
                                       int typ, int kodPokl)
{
    return QStringList{QStringLiteral("_CisloOd=") + QString::number(cisloOd),
                       QStringLiteral("_CisloDo=") + QString::number(cisloDo), QStringLiteral("_Maska=") + maska,
                       QStringLiteral("_NazevPole=") + nazevPole, QStringLiteral("_Typ=") + QString::number(typ),
                       QStringLiteral("_KodPokl=") + QString::number(kodPokl)}
        .join(QStringLiteral("\r\n"));
}

QString TCisRadaClass::HodnotaNastaveni(const QString &data, const QString &nazev)
{
    for (const QString &radek : radkyNastaveni(data)) {
        const TNV nv = SplitNameValue(radek);
        if (SameText(nv.Name, nazev)) return nv.Value;
    }
    return QString();
}

// Reads the candidate numbers and compares their counters as integers here, since text order would
// put 9 above 10 wherever the lengths differ. Gaps are not filled: 100, 103 and 105 give 105, and
// the callers continue with 106.
int TCisRadaClass::MaxCisloVDatabazi(const QString &maska, int cisloOd, TDateTime date, int kodPokl, int cProv,
                                     const TZaznamClass &zaznamClass, const TPripojeni &pripojeni)
{
    const QString pole = zaznamClass.GetFieldNumber(true);
    const QString vzor = ParseMask(maska, pripojeni.TypDB, date, kodPokl, cProv);
    const auto q = UrOpenQuery(pripojeni.dbServer, Format("SELECT %0:s FROM %1:s WHERE %0:s LIKE %2:s%3:s",
                                                          {pole, zaznamClass.GetTableName(), QuotedStr(vzor),
                                                           zaznamClass.GetTypeWhereSQL(true)}));
    // With no fitting document the result is cisloOd - 1, so the callers' + 1 yields exactly the
    // first number: a series from 100 starts at 100.
    int maximum = cisloOd - 1;
    Field *f = q->FieldByName(pole);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString hodnota = f->AsString();
        // The LIKE pattern only narrows the rows down; FitsMask makes the actual decision for the
        // mask and the date.
        if (!FitsMask(maska, hodnota, date)) continue;
        const TPromennaCastPos pos = NajdiPromennouCast(maska, hodnota);
        int citac = 0;
        if (TryStrToInt(hodnota.mid(pos.Od, pos.Do - pos.Od + 1), citac) && citac > maximum) maximum = citac;
    }
    return maximum;
}

// Works back from the numbers to their dates, so no particular date is given to the mask
// functions. Numbers that do not fit the mask or cannot be decoded are passed over, and entries
// already in ymdList are kept.
void TCisRadaClass::NaplnYMDList(const QString &maska, const TZaznamClass &zaznamClass, const TPripojeni &pripojeni,
                                 QList<TYMD> &ymdList)
{
    const QString pole = zaznamClass.GetFieldNumber(true);
    const QString vzor = ParseMask(maska, pripojeni.TypDB, -1, 0, 0);
    const auto q = UrOpenQuery(pripojeni.dbServer, Format("SELECT DISTINCT %0:s FROM %1:s WHERE %0:s LIKE %2:s%3:s",
                                                          {pole, zaznamClass.GetTableName(), QuotedStr(vzor),
                                                           zaznamClass.GetTypeWhereSQL(true)}));
    Field *f = q->FieldByName(pole);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString hodnota = f->AsString();
        if (!FitsMask(maska, hodnota, -1)) continue;
        int kodPokl = 0;
        TYMD ymd;
        if (!DecodeDatumPokl(maska, hodnota, kodPokl, ymd)) continue;
        // DISTINCT removes only equal numbers, and many different numbers share one date, so each
        // date is also checked against the list.
        if (std::none_of(ymdList.cbegin(), ymdList.cend(), [&](const TYMD &x) { return SameYMD(x, ymd); }))
            ymdList << ymd;
    }
}
