/*
 * Describes records of the shared database, with pictures, users and DPH rates, to the record
 * framework. The class objects declare fields and react to reading and deletion, while the record
 * objects hold values and check them. Rate lookups go through the shared DPHStore, which is filled
 * from a table when a date is not found or the code texts are still empty. Two rules guard the DPH
 * table: a month may occur once, checked after a row is posted, and at least one row must remain,
 * checked before deletion.
 */
#include "uUrSpolClass.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "GraphicFormats.h"
#include "LogMX.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QImage>
#include <algorithm>

namespace {
// Marks the field as a database column, so a computed field has to clear ExistsInDB afterwards, as
// "_PlatiOd" does. Labels are read as UTF-8 because they hold Czech letters.
TFieldDefMX def(const char *name, TFieldType type, int index, const char *label = "", bool visible = false,
                int width = 0)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.FieldType = type;
    d.Index = index;
    d.DisplayLabel = QString::fromUtf8(label);
    d.Visible = visible;
    d.Width = width;
    d.ExistsInDB = true;
    return d;
}
// The first value of the first row; Null when there is none.
Variant firstValue(const QString &sql, TAdoConnectionMX *db)
{
    const std::unique_ptr<DataSet> q = UrOpenQuery(db, sql);
    // A query that gave no data set and one without rows both end as Null, so callers test
    // isClear.
    if (!q || q->IsEmpty()) return Variant::null();
    q->First();
    return q->GetFields()[0]->Value();
}
} // namespace

// The type and the bytes of a picture are in separate columns: size 1 uses "Data" and "Data2",
// size 2 uses "Data1" and "Data3". Any other size raises an error here and in GetPictureFieldName.
QString TCisZaznamUrSpolClass::GetPictureTypeFieldName(int size) const
{
    switch (size) {
    case 1: return QStringLiteral("Data");
    case 2: return QStringLiteral("Data1");
    default: RaiseUnexpected(QStringLiteral("GetPictureTypeFieldName"));
    }
}

QString TCisZaznamUrSpolClass::GetPictureFieldName(int size) const
{
    switch (size) {
    case 1: return QStringLiteral("Data2");
    case 2: return QStringLiteral("Data3");
    default: RaiseUnexpected(QStringLiteral("GetPictureFieldName"));
    }
}

// The stored extension chooses the decoder. A missing or unknown extension and bytes that cannot
// be decoded all give a null image, so callers need only test isNull.
QImage TCisZaznamUrSpolClass::GetPicture(DataSet &dataSet, int size) const
{
    const QString ext = Trim(dataSet.FieldByName(GetPictureTypeFieldName(size))->AsString());
    if (ext.isEmpty()) return QImage();
    const QByteArray format = FindGraphicClassByExt(ext);
    if (format.isEmpty()) return QImage();
    QImage image;
    image.loadFromData(dataSet.FieldByName(GetPictureFieldName(size))->AsBytes(), format.constData());
    return image;
}

QImage TCisZaznamUrSpolClass::GetPictureByKod(const QString &kod, int size) const
{
    DataSet *mt = GetMemoryTable();
    MX_ASSERT(mt != nullptr);
    if (!mt->Active()) mt->Open();
    // Locate moves the memory table to the found row, and GetPicture reads from that row. The
    // table stays there after the call.
    if (!mt->Locate(QStringLiteral("Kod"), Variant(kod), loCaseInsensitive)) return QImage();
    return GetPicture(*mt, size);
}

TFieldDefsMXArray TUzivUrClass::GetFieldDefsMX() const
{
    // The inherited definitions come first and the user's own are added to them. The indexes are
    // the TUzivUr constants through which the record reads its values, so a definition and its
    // constant must change together.
    TFieldDefsMXArray defs = TZaznamUrSpolClass::GetFieldDefsMX();
    AddFieldDefMX(defs, def("IdSkupiny", ftInteger, TUzivUr::iIdSkupiny));
    AddFieldDefMX(defs, def("Skupina", ftInteger, TUzivUr::iSkupina));
    AddFieldDefMX(defs, def("Jmeno", ftString, TUzivUr::iJmeno, "Jméno", true, 30));
    AddFieldDefMX(defs, def("Zkratka", ftString, TUzivUr::iZkratka, "Zkratka", true, 15));
    TFieldDefMX heslo = def("Heslo", ftString, TUzivUr::iHeslo, "Heslo", true, 50);
    heslo.DisplayLog = zlNazev; // the change log says it changed, never its value
    AddFieldDefMX(defs, heslo);
    AddFieldDefMX(defs, def("Tel", ftString, TUzivUr::iTel, "Telefon", true, 50));
    AddFieldDefMX(defs, def("Email", ftString, TUzivUr::iEmail, "Email", true, 50));
    AddFieldDefMX(defs, def("Fax", ftString, TUzivUr::iFax, "Fax", true, 50));
    AddFieldDefMX(defs, def("Pozn", ftMemo, TUzivUr::iPozn, "Textová poznámka"));
    AddFieldDefMX(defs, def("Prava", ftWideMemo, TUzivUr::iPrava));
    AddFieldDefMX(defs, def("del", ftBoolean, TUzivUr::iDel));
    AddFieldDefMX(defs, def("PravaEx", ftWideMemo, TUzivUr::iPravaEx));
    // Comes after the last addition, so the whole list, inherited fields included, is passed on.
    SetFieldDefsAlias(GetTableName(), defs);
    return defs;
}

QString TUzivUrClass::SelectBezHeslaSQL()
{
    return QStringLiteral("select id, zkratka, jmeno from Uziv where (Heslo is null or Heslo='') and Skupina=0");
}

void TUzivUr::LoadZkratka(const QString &kod)
{
    // The condition picks the row, as the id passed is 0. QuotedStr doubles inner quotes, so a
    // code such as O'Neil stays one SQL literal.
    Load(0, Format(QStringLiteral("zkratka=%s"), {QuotedStr(kod)}));
}

void TUzivUr::PrevezmiVlastnosti(const DataSet &recParent)
{
    // Only the rights are taken over. A source without the column changes nothing, but a Null in
    // it replaces the user's own value.
    if (const Field *prava = recParent.FindField(QStringLiteral("Prava"))) SetVariantValue(iPrava, prava->Value());
}

bool TUzivUr::JeNovy(const StringArray &) const
{
    // A record counts as new as long as its id is Null; the argument plays no part.
    return GetVariantValue(UrIdIndex).isClear();
}

TFieldDefsMXArray TZaznamDPHClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
    // Takes the definition by value and returns the changed copy, so it can wrap def inside the
    // call that adds the field.
    auto shown = [](TFieldDefMX d, int order) {
        d.DisplayWidth = 80;
        d.OrderIndex = order;
        return d;
    };
    AddFieldDefMX(defs, def("yy", ftInteger, TZaznamDPH::iyy));
    AddFieldDefMX(defs, def("mm", ftInteger, TZaznamDPH::imm));
    AddFieldDefMX(defs, shown(def("PlatceDPH", ftBoolean, TZaznamDPH::iPlatceDPH, "Plátce DPH", true), 1020));
    AddFieldDefMX(defs, shown(def("DPHs", ftBCD, TZaznamDPH::iDPHs, "Snížené DPH", true), 1030));
    AddFieldDefMX(defs, shown(def("DPHz", ftBCD, TZaznamDPH::iDPHz, "Základní DPH", true), 1040));
    AddFieldDefMX(defs, shown(def("LimitZDD", ftBCD, TZaznamDPH::iLimitZDD, "", true), 1050));
    AddFieldDefMX(defs, def("ZapocitatSlevuDoDPH", ftBoolean, TZaznamDPH::iZapocitatSlevuDoDPH));
    AddFieldDefMX(defs, def("ZaokDPH", ftInteger, TZaznamDPH::iZaokDPH));
    AddFieldDefMX(defs, def("ZaokDPHMaloobchod", ftInteger, TZaznamDPH::iZaokDPHMaloobchod));
    // Computed in ReadRecordAfter, not read from the database. Its order number 1010 is below the
    // 1020 of "PlatceDPH", although it is added last.
    TFieldDefMX platiOd = def("_PlatiOd", ftString, TZaznamDPH::iPlatiOd, "Platnost od", true, 50);
    platiOd.ExistsInDB = false;
    platiOd.DisplayWidth = 300;
    platiOd.OrderIndex = 1010;
    AddFieldDefMX(defs, platiOd);
    return defs;
}

StringArray TZaznamDPHClass::GetRequiredFields() const
{
    StringArray fields = TZaznamClass::GetRequiredFields();
    // GetNumberLog reads yy and mm with FieldByName, and ReadRecordAfter computes "_PlatiOd" from
    // them, so both columns have to be present.
    fields << QStringLiteral("id") << QStringLiteral("yy") << QStringLiteral("mm");
    return fields;
}

StringArray TZaznamDPHClass::OrderBy_GetAdditionalFieldNames() const
{
    StringArray fields = TZaznamClass::OrderBy_GetAdditionalFieldNames();
    // The year goes before the month, which makes the order chronological.
    fields << QStringLiteral("yy") << QStringLiteral("mm");
    return fields;
}

QString TZaznamDPHClass::GetNumberLog(DataSet &dataSet, bool) const
{
    // The month is not padded: January 2024 gives "2024/1".
    return Format(QStringLiteral("%d/%d"), {dataSet.FieldByName(QStringLiteral("yy"))->AsInteger(),
                                           dataSet.FieldByName(QStringLiteral("mm"))->AsInteger()});
}

void TZaznamDPHClass::BeforeDelete(const IntegerArray &poleId, const TPripojeni &pripojeni,
                                   TTypSmazaniDoklSet typSmazaniDoklSet) const
{
    TZaznamClass::BeforeDelete(poleId, pripojeni, typSmazaniDoklSet);
    // The number of rows is passed so that a bulk deletion is judged as a whole. An empty list
    // still counts as one row.
    TZaznamDPH::KontrolaSmazani(*this, pripojeni, std::max<int>(1, static_cast<int>(poleId.size())));
}

void TZaznamDPHClass::ReadRecordAfter(MemTable &memTable, Bookmark record, bool exportData, bool cachedField) const
{
    TZaznamClass::ReadRecordAfter(memTable, record, exportData, cachedField);
    const Field *yy = memTable.FindField(QStringLiteral("yy"));
    const Field *mm = memTable.FindField(QStringLiteral("mm"));
    const Field *platiOd = memTable.FindField(QStringLiteral("_PlatiOd"));
    // A table read without one of these columns is left alone instead of raising an error.
    if (!yy || !mm || !platiOd) return;
    const int rok = VarToIntDef(memTable.RecordValue(record, yy), 0);
    const int mesic = VarToIntDef(memTable.RecordValue(record, mm), 0); // 0 shows January
    // The value goes into the given record directly, so the table's current row does not matter.
    memTable.SetRecordValue(record, platiOd,
                            Variant(GetPlatiOd(static_cast<uint16_t>(rok), static_cast<uint16_t>(mesic))));
}

// Refills the store and rebuilds the code texts from the rates valid today. Without a memory table
// it returns quietly and the texts stay as they are. When no rate covers today it raises before
// the texts are touched, though the store has already been reloaded.
void TZaznamDPHClass::ReloadDPHStore() const
{
    DataSet *table = GetMemoryTable();
    if (!table) return;
    TDPHStore &store = DPHStore();
    store.Reload(*table);
    const TDPH d = store.GetDPH(Date());
    if (d.Id <= 0)
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Nelze dohledat DPH ze dne %s. Zkontrolujte tabulku DPH v "
                                                        "nastavení programu."),
                                         {DateToStr(Date())}));
    const QString z = CurrToStr(d.DPHz), s = CurrToStr(d.DPHs);
    // The lists share one index: 0 is no rate, 1 the basic, 2 the reduced and 3 the zero rate.
    // With rates 21 and 12, KodDPHPrenos becomes "-1", "21", "12", "0", so an entry added to one
    // list must be added to the others.
    store.KodDPHStr = {QString(), z + QStringLiteral("% - Základní sazba"), s + QStringLiteral("% - Snížená sazba"),
                       QStringLiteral("0% - Nulová sazba")};
    store.KodDPHStr2 = {QString(), z + QLatin1Char('%'), s + QLatin1Char('%'), QStringLiteral("0% - Nulová sazba")};
    store.KodDPHPrenos = {QStringLiteral("-1"), z, s, QStringLiteral("0")};
}

StringArray TZaznamDPHClass::GetKodDPHStr() const
{
    if (DPHStore().KodDPHStr.isEmpty()) ReloadDPHStore();
    return DPHStore().KodDPHStr;
}

StringArray TZaznamDPHClass::GetKodDPHStr2() const
{
    // KodDPHStr is tested although another list is returned: ReloadDPHStore fills the lists
    // together, so one test stands for them. The same holds in GetKodDPHPrenos.
    if (DPHStore().KodDPHStr.isEmpty()) ReloadDPHStore();
    return DPHStore().KodDPHStr2;
}

StringArray TZaznamDPHClass::GetKodDPHPrenos() const
{
    if (DPHStore().KodDPHStr.isEmpty()) ReloadDPHStore();
    return DPHStore().KodDPHPrenos;
}

// Asks the store first and reloads it only when the date is not found, from the given data set or
// else from the class's memory table, then asks once more. With showError off the caller may get a
// record whose Id is 0 or less and has to test it.
TDPH TZaznamDPH::GetDPH(TDateTime datum, DataSet *dphDataSet, bool showError)
{
    // Using the base class object itself is only logged as an error; the lookup goes on.
    if (&Class() == &TZaznamDPHClass::Instance()) WriteLog(lsError, QStringLiteral("Pouzij ZaznamDPHClass"));
    TDPH d = DPHStore().GetDPH(datum);
    if (d.Id <= 0) {
        DataSet *source = dphDataSet ? dphDataSet : Class().GetMemoryTable();
        if (source) {
            DPHStore().Reload(*source);
            d = DPHStore().GetDPH(datum);
        }
    }
    if (showError && d.Id <= 0) {
        // A date of 0 or less means none was given and gets its own message. The call raises, so
        // the second message is reached only with a real date.
        if (datum <= 0) RaiseErrorClass<EUrError>(QStringLiteral("Hodnotu DPH nelze zjistit. Není zadané datum."));
        RaiseErrorClass<EUrError>(Format(QStringLiteral("Nelze dohledat DPH ze dne %s. Zkontrolujte tabulku DPH v "
                                                        "nastavení programu."),
                                         {DateToStr(datum)}));
    }
    return d;
}

void TZaznamDPH::SetDefaultValues()
{
    TZaznamBase::SetDefaultValues();
    SetBooleanValue(iPlatceDPH, true);
    SetBooleanValue(iZapocitatSlevuDoDPH, false);
    // A new row starts with the current year and month; if that month is already in the table,
    // AfterPost refuses the row.
    SetIntegerValue(iyy, YearOf(Date()));
    SetIntegerValue(imm, MonthOf(Date()));
}

void TZaznamDPH::Load(int aId, const QString &aWhereCislo, const QString &fieldNames)
{
    // Unlike a load by condition, this needs a positive id: the check comes before the base class
    // is called, even when aWhereCislo is filled.
    if (aId <= 0) throw Exception(QStringLiteral("Údaj DPH nelze načíst. Zkontrolujte nastavení DPH v programu"));
    TZaznamBase::Load(aId, aWhereCislo, fieldNames);
}

void TZaznamDPH::AfterPost()
{
    TZaznamBase::AfterPost();
    // The row is already posted at this point, so its own id is excluded from the search. The
    // error does not undo the write by itself; that is left to whoever called.
    const Variant found = firstValue(Format(QStringLiteral("select id from DPH where yy=%d and mm=%d and id<>%d"),
                                            {yy(), mm(), GetIntegerValue(UrIdIndex)}),
                                     GetConnection(GetPripojeni(), false));
    if (!found.isClear()) RaiseError(QStringLiteral("Duplicitní zápis DPH"));
}

void TZaznamDPH::KontrolaSmazani()
{
    KontrolaSmazani(Class(), GetPripojeni());
}

void TZaznamDPH::KontrolaSmazani(const TZaznamClass &cls, const TPripojeni &pripojeni, int mazanych)
{
    // Counts the rows before the deletion and subtracts those about to go. Of 3 rows 2 may be
    // deleted, since 1 remains; deleting all 3 leaves 0 and is refused. A count that could not be
    // read is refused too.
    const Variant pocet = firstValue(Format(QStringLiteral("select Count(*) as pocet from %s"), {cls.GetTableName()}),
                                     GetConnection(pripojeni, false));
    // One row at a time this is "fewer than 2 rows"; a bulk deletion may not empty the table either.
    if (pocet.isClear() || pocet.toInt() - mazanych < 1) RaiseError(QStringLiteral("Nelze smazat výchozí DPH"));
}

QString TZaznamDPH::GetNumberLog(bool) const
{
    return Format(QStringLiteral("%d/%d"), {yy(), mm()});
}
