/*
 * Fills, stamps and checks code-list rows, describes their columns and translates between ids,
 * codes and names. The kind number from GetTyp ties these steps together: the defaults write it to
 * TypAg, and the duplicate check and the lookups by code filter on it, so a kind that does not
 * override GetTyp needs its memory table first. A kind that overrides DataToNVV has its packed
 * settings spread in two places: DecodeData puts them into a row object's fields, ReadRecordAfter
 * into the columns of the memory table.
 */
#include "uCisZaznam.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uUrClassList.h"
#include "uUrServiceWrapper.h"

namespace {
// The index must be the constant of the same column in TCisZaznam, because the getters and setters
// there reach the value by index, not by name.
TFieldDefMX cisDef(const char *name, TFieldType type, int index, bool visible, bool inDb = true)
{
    TFieldDefMX d;
    d.FieldName = QString::fromUtf8(name);
    d.FieldType = type;
    d.Index = index;
    d.Visible = visible;
    d.ExistsInDB = inDb;
    return d;
}

// Does not return: Kontrola relies on the raised error to stop at the first empty field.
[[noreturn]] void chybiPole(const QString &pole, const QString &tabulka)
{
    RaiseError(QStringLiteral("Není zapsané pole") + QStringLiteral(": ") + pole + QStringLiteral("\r\n") +
                   QStringLiteral("Tabulka") + QStringLiteral(": ") + tabulka,
               MB_ICONWARNING);
}
} // namespace

QString UrAktualniKodUziv()
{
    const TUrServiceWrapper *coordinator = UrServiceWrapper();
    return coordinator ? coordinator->KodUziv() : QString();
}

// --- TCisZaznam ---

const TCisZaznamClass &TCisZaznam::CisClass() const
{
    return static_cast<const TCisZaznamClass &>(Class());
}

TEditMode TCisZaznam::EditMode() const
{
    Variant v;
    if (DataSet *ds = GetDataSet()) {
        Field *f = ds->FindField(QStringLiteral("EditMode"));
        if (!f) return emEditAll;
        v = GetVariant(QStringLiteral("EditMode"));
    } else {
        v = GetVariantValue(iEditMode);
    }
    const int mode = VarToIntDef(v, 0);
    return (mode >= emEditAll && mode <= emReadOnly) ? static_cast<TEditMode>(mode) : emEditAll;
}

void TCisZaznam::SetEditMode(TEditMode value)
{
    SetIntegerValue(iEditMode, value);
}

int TCisZaznam::TypAg() const
{
    return CisClass().GetTyp();
}

// The kind is written here because later searches filter on TypAg; a row without it would not be
// found by its own class. GetTyp raises when the class has no memory table, so such a class cannot
// prepare a new row unless it overrides GetTyp.
void TCisZaznam::SetDefaultValues()
{
    TZaznamBase::SetDefaultValues();
    SetTyp(CisClass().GetTyp());
    SetKodUziv(UrAktualniKodUziv());
}

void TCisZaznam::BeforePost()
{
    TZaznamBase::BeforePost();
    if (!ZapisKodUziv) return;
    // A data set opened without the KodUziv column is left unstamped, since there is no field to
    // write to.
    if (GetDataSet() && !GetDataSet()->FindField(QStringLiteral("KodUziv"))) return;
    const QString kod = UrAktualniKodUziv();
    // Writing only a different code keeps a repeated save by the same user from touching the
    // field.
    if (KodUziv() != kod) SetKodUziv(kod);
}

void TCisZaznam::Kontrola()
{
    TZaznamBase::Kontrola();
    const TCisZaznamClass &cls = CisClass();
    if (Nazev().isEmpty()) chybiPole(QStringLiteral("Název"), cls.GetName());
    if (Kod().isEmpty()) chybiPole(QStringLiteral("Kód"), cls.GetName());
    // The row's own id is excluded, so saving an existing row with an unchanged code does not
    // collide with itself. The same code under another TypAg is allowed.
    const auto q = UrOpenQuery(GetPripojeni().dbServer,
                               Format("select id from %s where (id<>%d) and (kod=%s) and (TypAg=%d)",
                                      {cls.GetTableName(), Id(), QuotedStr(Kod()), cls.GetTyp()}));
    if (!q->IsEmpty() && VarToIntDef(q->GetFields()[0]->Value(), 0) > 0)
        RaiseError(QStringLiteral("Zadaný kód již existuje. Zadejte nový kód."), MB_ICONWARNING);
}

void TCisZaznam::EncodeData(TZaznamList *) {}

void TCisZaznam::DecodeData(DataSet *)
{
    const NVVArray pairs = CisClass().DataToNVV(VarToStr(GetVariant(CisClass().GetDataFieldName())));
    // Names without a field definition are skipped, so a text holding settings this class does not
    // define still decodes. The base DataToNVV returns no pairs, which leaves the row as it is.
    for (const TNVV &pair : pairs)
        if (IndexOfFieldDef(pair.Name, FieldDefs()) >= 0)
            SetVariant(pair.Name, pair.Value, true, ftUnknown, true);
}

// --- TCisZaznamClass ---

TFieldDefsMXArray TCisZaznamClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();

    TFieldDefMX kod = cisDef("Kod", ftWideString, TCisZaznam::iKod, true);
    kod.Width = 15;
    kod.DisplayWidth = 40;
    kod.DisplayLabel = QStringLiteral("Kód");
    kod.PovolitNull = true;
    kod.DefaultField = true;
    AddFieldDefMX(defs, kod);

    AddFieldDefMX(defs, cisDef("TypAg", ftInteger, TCisZaznam::iTypAg, false));

    TFieldDefMX kodUziv = cisDef("KodUziv", ftWideString, TCisZaznam::iKodUziv, false);
    kodUziv.Width = 15;
    kodUziv.DisplayWidth = 80;
    AddFieldDefMX(defs, kodUziv);

    TFieldDefMX nazev = cisDef("Nazev", ftWideString, TCisZaznam::iNazev, true);
    nazev.Width = 50;
    nazev.DisplayWidth = 100;
    nazev.DisplayLabel = QStringLiteral("Název");
    nazev.DefaultField = true;
    AddFieldDefMX(defs, nazev);

    TFieldDefMX pozn = cisDef("Pozn", ftWideString, TCisZaznam::iPozn, true);
    pozn.Width = 100;
    pozn.DisplayWidth = 100;
    pozn.DisplayLabel = QStringLiteral("Poznámka");
    pozn.DefaultField = true;
    AddFieldDefMX(defs, pozn);

    TFieldDefMX poznText = cisDef("PoznText", ftWideMemo, TCisZaznam::iPoznText, true);
    poznText.DisplayLabel = QStringLiteral("Textová poznámka");
    poznText.Vlastnosti.include(fdvNeexportovat);
    AddFieldDefMX(defs, poznText);

    AddFieldDefMX(defs, cisDef("Data", ftWideMemo, TCisZaznam::iData, false));
    AddFieldDefMX(defs, cisDef("Data1", ftWideMemo, TCisZaznam::iData1, false));

    TFieldDefMX dataBool = cisDef("DataBool", ftBoolean, TCisZaznam::iDataBool, false);
    dataBool.ZapisLog = zlNazev;
    AddFieldDefMX(defs, dataBool);

    TFieldDefMX idMaster = cisDef("IdMaster", ftInteger, TCisZaznam::iIdMaster, false);
    idMaster.PovolitNull = true;
    AddFieldDefMX(defs, idMaster);

    // These two live in the memory table only: they are marked as absent from the database and
    // excluded from both saving and export.
    for (const auto &[name, index] : {std::pair{"_del", TCisZaznam::iDel}, {"_MaPoznText", TCisZaznam::iMaPoznText}}) {
        TFieldDefMX memoryOnly = cisDef(name, ftBoolean, index, false, false);
        memoryOnly.Vlastnosti = {fdvNeexportovat, fdvNoSave};
        AddFieldDefMX(defs, memoryOnly);
    }

    AddFieldDefMX(defs, cisDef("EditMode", ftInteger, TCisZaznam::iEditMode, false));
    // The column is always defined, but counts as a database column only for classes whose
    // GetMaUpzn says so.
    AddFieldDefMX(defs, cisDef("Upzn", ftWideMemo, TCisZaznam::iUpzn, false, GetMaUpzn()));
    return defs;
}

int TCisZaznamClass::GetTyp() const
{
    const DataSet *mt = GetMemoryTable();
    if (!mt)
        throw Exception(QStringLiteral("Není přiřazen MemoryTable!") + QStringLiteral("\r\n") +
                        QStringLiteral("ClassName: ") + ClassName());
    // Drops the application number: a Tag of 3012 gives kind 12. Kind numbers must therefore stay
    // below 1000.
    return mt->Tag() % 1000;
}

StringArray TCisZaznamClass::GetAktualizaceFieldNames() const
{
    // Kod and TypAg are left out, so an update does not change what identifies the row.
    return {QStringLiteral("Nazev"), QStringLiteral("Data"), QStringLiteral("Data1"), QStringLiteral("DataBool"),
            QStringLiteral("IdMaster")};
}

NVVArray TCisZaznamClass::DataToNVV(const QString &) const
{
    return {};
}

void TCisZaznamClass::ReadRecordAfter(MemTable &memTable, Bookmark record, bool exportData, bool cachedField) const
{
    TZaznamClass::ReadRecordAfter(memTable, record, exportData, cachedField);
    const Field *data = memTable.FindField(QStringLiteral("data"));
    if (!data) return;
    for (const TNVV &pair : DataToNVV(VarToStr(memTable.RecordValue(record, data)))) {
        const Field *column = memTable.FindField(pair.Name);
        // Pairs without a column are ignored, and calculated columns are not written.
        if (!column || column->IsCalculated()) continue;
        // Caught for each pair separately, so one value the column refuses is logged and the
        // remaining settings of the row are still filled in.
        try {
            memTable.SetRecordValue(record, column, pair.Value);
        } catch (const Exception &e) {
            WriteLog(lsWarning, Format("Divná hodnota \"%s\" pro sloupec %s. %s",
                                       {VarToStr(pair.Value), pair.Name, e.message()}));
        }
    }
}

const TCisZaznamClass &TCisZaznamClass::GetCisClass(const TTypTabAg &typTabAg)
{
    // The InheritsFrom test must come before the cast: the registry also holds classes that are
    // not code lists, and the static_cast itself checks nothing.
    if (const TUrClassList *registry = UrClassList())
        for (const TZaznamClass *cls : *registry)
            if (cls->InheritsFrom(TCisZaznamClass::Instance()) && cls->GetTypTabAg() == typTabAg)
                return static_cast<const TCisZaznamClass &>(*cls);
    return TCisZaznamClass::Instance();
}

int TCisZaznamClass::KodCisToId(const QString &kod, TAdoConnectionMX *db, int idMaster) const
{
    // A master of 7 appends " and idMaster=7"; the default -1 appends nothing, so the code is
    // searched under every master.
    const QString master = idMaster >= 0 ? Format(" and idMaster=%d", {idMaster}) : QString();
    const auto q = UrOpenQuery(db, Format("SELECT Id FROM Cis WHERE Kod = %s AND TypAg = %d %s",
                                          {QuotedStr(kod), GetTyp(), master}));
    return q->IsEmpty() ? -1 : VarToIntDef(q->FieldByName(QStringLiteral("Id"))->Value(), -1);
}

QString TCisZaznamClass::KodCisToNazev(const QString &kod, TAdoConnectionMX *db) const
{
    // With a memory table the answer comes from it alone, without a query, even when the code is
    // not there. The query below serves a class without one, which must then override GetTyp, as
    // the base version raises.
    if (DataSet *mt = GetMemoryTable())
        return VarToStr(mt->Lookup(QStringLiteral("Kod;TypAg"), std::vector<Variant>{Variant(kod), Variant(GetTyp())},
                                   QStringLiteral("Nazev")));
    const auto q = UrOpenQuery(db, Format("SELECT Nazev FROM %s WHERE Kod = %s AND TypAg = %d",
                                          {GetTableNameSelect(), QuotedStr(kod), GetTyp()}));
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("Nazev"))->AsString();
}

StringArray TCisZaznamClass::IdToKodCis(const IntegerArray &poleId, TAdoConnectionMX *db) const
{
    // The query sets no order and an unknown id yields no row, so the result cannot be matched to
    // poleId by position.
    const auto q = UrOpenQuery(
        db, Format("SELECT Kod FROM %s WHERE %s",
                   {GetTableName(), IntArrayToSqlIn(poleId, QStringLiteral("Id IN"), QStringLiteral("OR"), -1, 200)}));
    StringArray kody;
    Field *kod = q->FieldByName(QStringLiteral("Kod"));
    for (q->First(); !q->Eof(); q->Next()) kody << kod->AsString();
    return kody;
}

QString TCisZaznamClass::IdToKodCis(int id, TAdoConnectionMX *db) const
{
    const StringArray kody = IdToKodCis(IntegerArray{id}, db);
    return kody.isEmpty() ? QString() : kody.first();
}

bool TCisZaznamClass::SystemovyKod(const QString &kod)
{
    return kod.startsWith(QLatin1Char('*'));
}

// Works on the rows loaded in adoMD, so the table must hold the whole tree for the proposed code
// to fit. Nothing is inserted; the caller gets the code and the master to store.
QString TCisZaznamClass::NovyKod_Tree(int idPredchudce, bool vytvoritPodskupinu, int &idMaster, MemTable &adoMD)
{
    const Field *fId = adoMD.FieldByName(QStringLiteral("Id"));
    const Field *fKod = adoMD.FieldByName(QStringLiteral("Kod"));
    const Field *fIdMaster = adoMD.FieldByName(QStringLiteral("IdMaster"));
    // Every stored row, also those a filter hides.
    auto findRow = [&](int id, Bookmark &row) {
        for (int i = 0; i < adoMD.StoredRecordCount(); ++i) {
            const Bookmark b = adoMD.StoredRecord(i);
            if (VarToIntDef(adoMD.RecordValue(b, fId), 0) == id) {
                row = b;
                return true;
            }
        }
        return false;
    };

    Bookmark predchudce;
    const bool nalezen = findRow(idPredchudce, predchudce);
    if (vytvoritPodskupinu) {
        idMaster = idPredchudce;
        // A sub-group needs its predecessor's code as prefix, so the row must exist; under "2.3"
        // the result is "2.3.1".
        MX_ASSERT(nalezen);
        return VarToStr(adoMD.RecordValue(predchudce, fKod)) + QStringLiteral(".1");
    }

    // An unknown predecessor or a Null master means the top level, master 0.
    idMaster = nalezen ? VarToIntDef(adoMD.RecordValue(predchudce, fIdMaster), 0) : 0;
    // The last stored row of the master decides, not the highest code, so the order of the rows
    // matters. With no sibling the "0" stays and the new code becomes "1".
    QString kod = QStringLiteral("0");
    for (int i = 0; i < adoMD.StoredRecordCount(); ++i) {
        const Bookmark b = adoMD.StoredRecord(i);
        if (VarToIntDef(adoMD.RecordValue(b, fIdMaster), 0) == idMaster) kod = VarToStr(adoMD.RecordValue(b, fKod));
    }
    const QStringList casti = kod.split(QLatin1Char('.'));
    if (casti.size() == 1) return QString::number(StrToIntDef(Trim(kod), 0) + 1);
    QString vysledek;
    // Only the last part is raised: "1.2.9" keeps "1.2." and becomes "1.2.10". A last part that is
    // not a number counts as 0 and gives 1.
    for (qsizetype i = 0; i + 1 < casti.size(); ++i) vysledek += casti[i] + QLatin1Char('.');
    return vysledek + QString::number(StrToIntDef(Trim(casti.last()), 0) + 1);
}
