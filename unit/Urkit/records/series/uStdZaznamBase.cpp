/*
 * Gives records their number from a series when they are saved, and describes the fields such
 * records share. SetCisloZRady only remembers the series; BeforePost draws the number during the
 * save, and Post either blanks it again on failure or forgets the series on success. The class
 * side builds the field definitions and reaches the series through hooks that concrete classes
 * override. ResetujCisRady and GetIdCisRady both filter the series' shared memory table for a
 * moment, so each sets up a guard that removes the filter on every way out.
 */
#include "uStdZaznamBase.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "MemTable.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCisRada.h"
#include "uCisZaznam.h"
#include "uUrServices.h"

namespace {
TFieldDefMX stdDef(const char *name, TFieldType type, int index, bool visible, const char *label, int order,
                   const char *group = "")
{
    // Sets what the standard fields have in common. ExistsInDB starts as true, so a caller whose
    // column is optional must set it afterwards.
    TFieldDefMX d;
    d.FieldName = QString::fromUtf8(name);
    d.FieldType = type;
    d.Index = index;
    d.Visible = visible;
    d.ExistsInDB = true;
    d.DisplayLabel = QString::fromUtf8(label);
    d.OrderIndex = order;
    d.Group = QString::fromUtf8(group);
    return d;
}
} // namespace

// --- TStdZaznamBase ---

const TStdZaznamBaseClass &TStdZaznamBase::StdClass() const
{
    // The cast is not checked at run time: Class() of every record derived from this one has to be
    // a TStdZaznamBaseClass.
    return static_cast<const TStdZaznamBaseClass &>(Class());
}

void TStdZaznamBase::SetDefaultValues()
{
    // The base runs first so that its defaults cannot overwrite the date, time and user set here.
    TZaznamBase::SetDefaultValues();
    SetdZaloz(Date());
    SettZaloz(Time());
    SetKodUziv(UrAktualniKodUziv());
}

void TStdZaznamBase::SetCisloZRady(int idCisRady, int kodPokl)
{
    // No number is drawn yet, so a record that is never saved uses up no counter. It must be
    // called before Post; an id of 0 or less means that no number is drawn.
    FIdCisRady = idCisRady;
    FKodPokl = kodPokl;
}

void TStdZaznamBase::BeforePost()
{
    TZaznamBase::BeforePost();
    const TStdZaznamBaseClass &cls = StdClass();
    QString pole;
    try {
        pole = cls.GetFieldNumber(true);
    } catch (const Exception &) {
        // When the number field cannot be determined, there is nothing to fill in or check, and
        // the save goes on.
        return;
    }

    // A number already present is kept, so one entered by hand takes precedence over the series.
    if (FIdCisRady > 0 && Trim(VarToStr(GetVariant(pole))).isEmpty()) {
        const TCisRadaClass *rady = cls.GetCisRadaClass();
        MX_ASSERT(rady != nullptr);
        const int cProv = UrCisloProvozovny();
        QString pevnaCast;
        int promennaCast = 0;
        // The series row is written on the document's connection, so the
        // counter joins the save's transaction.
        const QString cislo = rady->GetNextValue(*this, FIdCisRady, cProv, FKodPokl, true, GetPripojeni(),
                                                 GetPripojeni(), pevnaCast, promennaCast);
        SetVariant(pole, Variant(cislo));
        // The parts are stored under the field's own name plus a suffix, so "Cislo" goes with
        // "CisloFix" and "CisloVar". Renaming one of the three means renaming all.
        if (cls.MaKodVarKodFix()) {
            SetVariant(pole + QStringLiteral("Fix"), Variant(pevnaCast), false, ftUnknown, true);
            SetVariant(pole + QStringLiteral("Var"), Variant(promennaCast), false, ftUnknown, true);
        }
        // Marks the number as drawn by this save, which is what allows VratCisloZRady to blank it.
        FCisloVydano = true;
    }

    const QString cislo = Trim(VarToStr(GetVariant(pole)));
    const QString stare = Trim(VarToStr(GetOldFieldValue(pole)));
    // Only logs; the save continues. A new record is reported whenever its number is blank, a
    // stored one only if the number was removed now, so old rows without a number do not fill the
    // log at every save.
    if (cislo.isEmpty() && (Id() <= 0 || cislo != stare)) {
        WriteLog(lsError, Format("Záznam třídy \"%s\" nemá zadané číslo.", {ClassName()}));
        LogCallStack();
    }
}

void TStdZaznamBase::Post(bool dontSendRefresh, DataSet *aDataSet, DataSet *aDataSetVP, bool aNeprovadetRelace)
{
    {
        // The save's rollback took the counter back; so goes the number.
        const auto vrat = OnScopeFailure([this] { VratCisloZRady(); });
        // BeforePost is expected to run within this call, so the guard has to exist before it and
        // cover it whole.
        TZaznamBase::Post(dontSendRefresh, aDataSet, aDataSetVP, aNeprovadetRelace);
    }
    // Reached only when the save did not throw. The guard's scope has ended by then, so it can no
    // longer blank the saved number.
    CisloZRadyUlozeno();
}

void TStdZaznamBase::VratCisloZRady()
{
    // A number entered by hand never sets the flag, so it survives a failed save.
    if (!FCisloVydano) return;
    FCisloVydano = false;
    const QString pole = StdClass().GetFieldNumber(true);
    // A blank field is also what BeforePost looks for. As FIdCisRady is kept, saving the same
    // object again draws a fresh number.
    SetVariant(pole, Variant(QString()));
    if (StdClass().MaKodVarKodFix()) {
        SetVariant(pole + QStringLiteral("Fix"), Variant(QString()), false, ftUnknown, true);
        SetVariant(pole + QStringLiteral("Var"), Variant(0), false, ftUnknown, true);
    }
}

void TStdZaznamBase::CisloZRadyUlozeno()
{
    // Without this, a later save of the same object with its number cleared would draw another one
    // from the series.
    FIdCisRady = 0;
    FKodPokl = 0;
    FCisloVydano = false;
}

// --- TStdZaznamBaseClass ---

TFieldDefsMXArray TStdZaznamBaseClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
    const bool deleno = MaKodVarKodFix();
    const bool admin = IsAdminParam();

    TFieldDefMX cislo = stdDef("Cislo", ftString, TStdZaznamBase::iCislo, true, "Číslo", 1000);
    cislo.Width = 15;
    cislo.DisplayWidth = 60;
    // The number depends on both parts, so this list must match the names of the two fields below;
    // FieldDefsCisloToKod rewrites it along with them.
    cislo.Requires = QStringLiteral("CisloFix;CisloVar");
    cislo.CalcTotal = ctCount;
    cislo.Alignment = aldRight;
    cislo.DefaultField = true;
    cislo.Vlastnosti.include(fdvNaseptavacZacatek);
    AddFieldDefMX(defs, cislo);

    TFieldDefMX fix = stdDef("CisloFix", ftString, TStdZaznamBase::iCisloFix, admin && deleno, "Číslo Fix.", 1011);
    fix.Width = 15;
    // Classes that do not store the parts still get the definitions, but marked as having no
    // column. ReadRecordAfter then fills in the Var field.
    fix.ExistsInDB = deleno;
    fix.DisplayLog = zlNull;
    AddFieldDefMX(defs, fix);

    TFieldDefMX var = stdDef("CisloVar", ftInteger, TStdZaznamBase::iCisloVar, admin, "Číslo Var.", 1012);
    var.ExistsInDB = deleno;
    var.DisplayLog = zlNull;
    AddFieldDefMX(defs, var);

    TFieldDefMX dZaloz = stdDef("dZaloz", ftDate, TStdZaznamBase::idZaloz, true, "Datum založení", 5010, "Systém");
    dZaloz.ZapisLog = zlNull;
    dZaloz.Vlastnosti = {fdvHromadneOpravy, fdvDatumJakoText};
    AddFieldDefMX(defs, dZaloz);

    TFieldDefMX tZaloz = stdDef("tZaloz", ftTime, TStdZaznamBase::itZaloz, true, "Čas založení", 5020, "Systém");
    tZaloz.DisplayFormat = QStringLiteral("t");
    tZaloz.ZapisLog = zlNull;
    AddFieldDefMX(defs, tZaloz);

    TFieldDefMX kodUziv = stdDef("KodUziv", ftString, TStdZaznamBase::iKodUziv, true, "Uživatel", 5030, "Systém");
    kodUziv.Width = 15;
    kodUziv.Vlastnosti.include(fdvHromadneOpravy);
    kodUziv.FieldItem.TypFieldItem = tfiEvidence;
    kodUziv.FieldItem.EvdFieldName = QStringLiteral("zkratka");
    const auto &idEvidenceUziv = UrServices().idEvidenceUziv;
    // The service may be left unset, and calling an empty function would throw, so -1 is used
    // instead.
    kodUziv.FieldItem.IdEvidence = idEvidenceUziv ? idEvidenceUziv() : -1;
    AddFieldDefMX(defs, kodUziv);

    TFieldDefMX poznText =
        stdDef("PoznText", ftMemo, TStdZaznamBase::iPoznText, true, "Textová poznámka", 5040, "Systém");
    poznText.ZapisLog = zlNazev;
    poznText.Vlastnosti = {fdvHromadneOpravy, fdvNeexportovat, fdvRtfFormat};
    AddFieldDefMX(defs, poznText);

    TFieldDefMX upzn = stdDef("Upzn", ftWideMemo, TStdZaznamBase::iUpzn, false, "Text k upozornění", 5050, "Systém");
    upzn.ExistsInDB = GetMaUpzn();
    AddFieldDefMX(defs, upzn);
    return defs;
}

void TStdZaznamBaseClass::ReadRecordAfter(MemTable &memTable, Bookmark record, bool exportData, bool cachedField) const
{
    TZaznamClass::ReadRecordAfter(memTable, record, exportData, cachedField);
    // A stored counter must not be overwritten by the substitute computed below.
    if (MaKodVarKodFix()) return;
    const QString pole = GetFieldNumber(false);
    if (pole.isEmpty()) return;
    const Field *cislo = memTable.FindField(pole);
    const Field *var = memTable.FindField(pole + QStringLiteral("Var"));
    if (!cislo || !var) return;
    // The substitute is the length of the number's text, not its counter: "99" gives 2 and "100"
    // gives 3.
    memTable.SetRecordValue(record, var, Variant(int(VarToStr(memTable.RecordValue(record, cislo)).size())));
}

void TStdZaznamBaseClass::SetGlobalDontSendRefresh(bool) const
{
    // This hook and its neighbours that make an abstract call have no usable default. A class that
    // resets its series or looks one up must override those used on that path.
    AbstractCall("SetGlobalDontSendRefresh");
}

const TCisRadaClass *TStdZaznamBaseClass::GetCisRadaClass() const
{
    AbstractCall("GetCisRadaClass");
}

TTypTabAg TStdZaznamBaseClass::GetFilterCisRady() const
{
    AbstractCall("GetFilterCisRady");
}

// Unlike the hooks around it, this one may be left alone: by default it adds nothing to the lists.
void TStdZaznamBaseClass::NaplnCBTypCisRady(StringArray &, StringArray &) const {}

void TStdZaznamBaseClass::ClearFilterCisRady() const
{
    AbstractCall("ClearFilterCisRady");
}

QString TStdZaznamBaseClass::NazevFiltru(const QString &, const TPripojeni &) const
{
    AbstractCall("NazevFiltru");
}

void TStdZaznamBaseClass::SetFilterCisRady(int, int, const IntegerArray &, const IntegerArray &) const
{
    AbstractCall("SetFilterCisRady");
}

TObdobi TStdZaznamBaseClass::GetRozsahObdobi(const TPripojeni &pripojeni) const
{
    QString where = GetTypeWhereSQL(false);
    // Where the class names such a column, only rows holding 0 in it count towards the range.
    if (!GetFieldRozprac().isEmpty())
        UrAddSqlCondition(where, GetFieldRozprac() + QStringLiteral(" = 0"), QStringLiteral("AND"));
    QString sql = Format("SELECT MIN(%0:s) AS MinDatum, MAX(%0:s) AS MaxDatum FROM %1:s ",
                         {GetFieldDatum(), GetTableName()});
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    const auto q = UrOpenQuery(pripojeni.dbServer, sql);
    TObdobi obdobi;
    // MIN over no rows is NULL, so an empty table leaves this default period in place.
    DefaultObdobi(obdobi);
    const Variant min = q->FieldByName(QStringLiteral("MinDatum"))->Value();
    if (!min.isClear() && min.toDateTime() > 0) {
        obdobi.Odd = min.toDateTime();
        obdobi.Dod = q->FieldByName(QStringLiteral("MaxDatum"))->Value().toDateTime();
    }
    return obdobi;
}

void TStdZaznamBaseClass::ResetujCisRady() const
{
    const TCisRadaClass *rady = GetCisRadaClass();
    if (!rady) return;
    const TCisRadaClass &cls = rady->Registrovana();
    DataSet *mt = cls.GetMemoryTable();
    MX_ASSERT(mt != nullptr);
    // The guard below switches the filter off without restoring an earlier one, so nobody else may
    // be filtering the table at this point.
    MX_ASSERT(!mt->Filtered());
    // Set up before the filter, so an exception in any later step still restores the refresh and
    // the table.
    const auto obnov = OnScopeExit([&] {
        SetGlobalDontSendRefresh(false);
        mt->SetFiltered(false);
        ClearFilterCisRady();
    });
    SetFilterCisRady(0, 0, {}, {});
    mt->SetFiltered(true);
    SetGlobalDontSendRefresh(true);
    // The ids are gathered before anything is changed, so the update cannot disturb the rows still
    // being walked.
    IntegerArray ids;
    Field *fId = mt->FieldByName(QStringLiteral("Id"));
    for (int row = 0; row < mt->RecordCount(); ++row) ids << VarToIntDef(mt->RowValue(row, fId), 0);
    cls.NastavData1(ids, Variant(QString()), cls.DefaultPripojeni());
}

void TStdZaznamBaseClass::FieldDefsCisloToKod(TFieldDefsMXArray &fieldDefsMX)
{
    // Names change in place while Index stays, so access by iCislo and the other indexes still
    // works. The three names move together because BeforePost and ReadRecordAfter derive the parts
    // from the main one.
    for (TFieldDefMX &def : fieldDefsMX) {
        if (SameText(def.FieldName, QStringLiteral("Cislo"))) {
            def.FieldName = QStringLiteral("Kod");
            def.Requires = QStringLiteral("KodFix;KodVar");
        } else if (SameText(def.FieldName, QStringLiteral("CisloFix"))) {
            def.FieldName = QStringLiteral("KodFix");
        } else if (SameText(def.FieldName, QStringLiteral("CisloVar"))) {
            def.FieldName = QStringLiteral("KodVar");
        }
    }
}

// --- The series that number a class ---

Variant TCisRadaClass::GetIdCisRady(const TStdZaznamBaseClass &stdZaznamClass, int typ, int kodPokl) const
{
    // Checked before the shared table is touched, as a class without a filter type has no series
    // to select.
    if (IsNullTypTabAg(stdZaznamClass.GetFilterCisRady()))
        RaiseUnexpected(stdZaznamClass.ClassName() + QStringLiteral(".GetFilterCisRady"));
    DataSet *mt = Registrovana().GetMemoryTable();
    MX_ASSERT(mt != nullptr);
    const auto unfilter = OnScopeExit([mt, &stdZaznamClass] {
        mt->SetFiltered(false);
        stdZaznamClass.ClearFilterCisRady();
    });
    stdZaznamClass.SetFilterCisRady(typ, kodPokl, {}, {});
    mt->SetFiltered(true);
    mt->First();
    // The result is built before the guard runs, so the id is read while the filter is still on.
    // If several series pass, the first row in the table's order wins; if none does, the result is
    // null.
    return mt->IsEmpty() ? Variant::null() : mt->FieldByName(QStringLiteral("Id"))->Value();
}
