// Saving a record: insert or update of its row in a named transaction, the
// user-defined field row, the relations, then the notices and the change log.
//
// A save always works in a transaction level of its own: its own transaction
// when the connection has none, otherwise a nested level inside the caller's
// transaction. A failure rolls back that level only, so a save that joined a
// caller's transaction undoes its own work and leaves the caller's
// transaction running, neither committed nor rolled back.

#include "uUrClass.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uRelace.h"
#include "uUrServiceWrapper.h"
#include "uZaznamList.h"
#include "uZaznamTransakce.h"

namespace {

const QString VolnePozice = QStringLiteral("VolnePozice");

TFieldType normalizedType(TFieldType type)
{
    if (IsIntegerFieldType(type)) return ftInteger;
    if (IsFloatFieldType(type) || IsMoneyFieldType(type)) return ftFloat;
    return type;
}

bool isShortString(TFieldType type)
{
    return type == ftString || type == ftWideString;
}

QString nameOrTable(const TZaznamClass &cls)
{
    return cls.GetName().isEmpty() ? cls.GetTableName() : cls.GetName();
}

void appendToMessage(Exception &e, const QString &text)
{
    e.setMessage(e.message() + text);
}

} // namespace

// --- Normalisation of a written column ---

namespace {

// The record's own value of a column (own mode Data, bound mode the bound field).
struct ColumnSource {
    Variant value;
    bool own = true;
};

void normalizeColumn(Field *col, const TFieldDefMX &def, const ColumnSource &src, const TZaznamClass &cls)
{
    const TFieldType type = def.FieldType;
    if (!def.PovolitNull && col->IsNull()) {
        if (isShortString(type)) {
            MX_ASSERT_MSG(IsTextFieldType(col->DataType()),
                          Format("Pole %s je ve FieldDefs string, ale v DataSetu ne.", {def.FieldName}));
            col->SetAsString(QString());
        } else if (normalizedType(type) == ftInteger || normalizedType(type) == ftFloat) {
            col->SetValue(Variant(0));
        } else if (type == ftBoolean) {
            col->SetAsBoolean(false);
        }
    }
    if (isShortString(type) && !col->IsNull()) {
        col->SetAsString(Trim(col->AsString()));
        const QString own = VarToStr(src.value);
        if (col->Size() > 0 && own.size() > col->Size()) {
            WriteLog(lsError, Format("Ukládá se delší string (%d) než je velikost pole (%d). Název pole: %s; Název "
                                    "objektu: %s; Internal: %d",
                                    {static_cast<int>(own.size()), col->Size(), def.FieldName, cls.ClassName(),
                                     src.own ? 1 : 0}));
            LogCallStack();
            col->SetAsString(col->AsString().left(col->Size()));
        }
        if (def.Visible) {
            QString text = col->AsString();
            if (text.contains(QLatin1Char('\r'))) {
                text.remove(QStringLiteral("\r\n"));
                text.remove(QLatin1Char('\r'));
                col->SetAsString(text);
            }
        }
    }
    if ((type == ftDate || type == ftDateTime) && !col->IsNull() && !def.Vlastnosti.contains(fdvNekontrolovatDatum) &&
        col->AsDateTime() < EncodeDate(1990, 1, 1)) {
        WriteLog(lsWarning,
                Format("Chybně zadané datum. Název pole: %s; Název objektu: %s", {def.FieldName, cls.ClassName()}));
        // Refused instead of being replaced by today behind the user's back.
        const QString label = def.DisplayLabel.isEmpty() ? def.FieldName : GetFieldDefLabel(def);
        RaiseError(Format("Chybně zadané datum %s v poli %s. Datum musí být nejdříve 1.1.1990.",
                          {DateToStr(col->AsDateTime()), label}),
                   MB_ICONWARNING);
    }
    if ((type == ftDate || type == ftTime || type == ftDateTime) && !col->IsNull()) {
        const TDateTime v = col->AsDateTime();
        int h, m, sec, ms;
        DecodeTime(v, h, m, sec, ms);
        if (v < 10000 && ms != 0) col->SetAsDateTime(EncodeTime(h, m, sec, 0));
    }
}

// The value of an incremental column: what the database holds now plus the change.
Variant incrementedValue(const Field *col, const TFieldDefMX &def, const Variant &newValue, const Variant &oldValue)
{
    MX_ASSERT(!newValue.isNull());
    const Variant db = col->Value();
    if (IsIntegerFieldType(def.FieldType))
        return Variant(VarToIntDef(db, 0) + VarToIntDef(newValue, 0) - VarToIntDef(oldValue, 0));
    if (IsMoneyFieldType(def.FieldType))
        return Variant(VarToCurrDef(db, Currency()) + VarToCurrDef(newValue, Currency()) -
                       VarToCurrDef(oldValue, Currency()));
    return Variant(VarToFloatDef(db, 0) + VarToFloatDef(newValue, 0) - VarToFloatDef(oldValue, 0));
}

int newKey(DataSet &target, TAdoConnectionMX *db)
{
    int id = VarToIntDef(target.FieldByName(QStringLiteral("Id"))->Value(), 0);
    if (id < 1) {
        const auto q = UrOpenQuery(db, QStringLiteral("SELECT @@IDENTITY"));
        id = q->IsEmpty() ? 0 : VarToIntDef(q->GetFields()[0]->Value(), 0);
    }
    return id;
}

} // namespace

// --- The save ---

void TZaznamBase::Post(bool dontSendRefresh, DataSet *aDataSet, DataSet *aDataSetVP, bool aNeprovadetRelace)
{
    // A copy of another list item writes into that item only.
    if (FIdZaznamListParent >= 0) {
        MX_ASSERT(FZaznamList != nullptr);
        TZaznamBase *item = FZaznamList->GetZaznam(FIdZaznamListParent);
        for (size_t i = 0; i < FFieldDefs.size(); ++i)
            if (FieldChanged(static_cast<int>(i)))
                item->SetVariantValue(static_cast<int>(i), GetVariantValue(static_cast<int>(i)));
        return;
    }

    m_class.CheckReadOnly(Pripojeni);
    if (JeZamcenVSeznamu()) return;

    const QString fieldRozprac = m_class.GetFieldRozprac();
    const bool rozpracOld = !fieldRozprac.isEmpty() && VarToBoolDef(GetOldFieldValue(fieldRozprac), false);
    const bool rozpracNew = !fieldRozprac.isEmpty() && VarToBoolDef(GetVariant(fieldRozprac), false);

    const bool locked = FZaznamList && Id() > 0;
    if (locked) SetLockPost(true);
    struct Unlock {
        TZaznamBase &z;
        bool locked;
        ~Unlock()
        {
            if (locked) z.FLockPost = false;
        }
    } unlock{*this, locked};

    if (m_dataSet) Position();

    const QString fieldSmazat = m_class.GetFieldSmazat();
    const bool smazat = !fieldSmazat.isEmpty() && IndexOfFieldDef(fieldSmazat, FFieldDefs) >= 0 &&
                        (!m_dataSet || m_dataSet->FindField(fieldSmazat)) &&
                        VarToBoolDef(GetVariant(fieldSmazat), false);
    if (smazat) {
        DetachFromList();
        Delete(false, tsdSmazat, 0, false);
        return;
    }

    const TSQLOperation operation = JeNovy() ? sqlInsert : sqlUpdate;
    TSQLOperation operationVP = operation;
    const bool local = m_class.GetLocal() && Pripojeni.UseLocal;
    TUrTransLevel server, localLevel;
    bool written = true;
    {
        server.Begin(Pripojeni.dbServer, QStringLiteral("Post ") + ClassName());
        if (local) localLevel.Begin(Pripojeni.dbLocal, QString());
        try {
            if (operation == sqlInsert)
                PostInsert(aDataSet, aDataSetVP, operationVP);
            else
                written = PostUpdate(dontSendRefresh, aDataSet, aDataSetVP, aNeprovadetRelace, rozpracOld, operationVP);
            // Inside a caller's transaction the log row belongs to the save and fails with it.
            if (server.Joined() && written && m_class.GetZapisovatLog() && (FForceLogRozprac || !rozpracNew)) {
                if (rozpracOld)
                    Log(sqlInsert, sqlInsert, dontSendRefresh);
                else
                    Log(operation, operationVP, dontSendRefresh);
            }
            localLevel.Commit();
        } catch (Exception &e) {
            if (dynamic_cast<EAbort *>(&e))
                WriteLog(lsError, Format(operation == sqlInsert ? "Abort post insert : %s" : "Abort post update: %s",
                                        {m_class.GetName()}));
            WriteLog(lsError, ZaznamDataToLogText(*this));
            if (operation == sqlInsert && !m_dataSet) Data[UrIdIndex] = Variant(0);
            if (operation == sqlInsert && m_dataSet) SetId(0);
            localLevel.Rollback();
            appendToMessage(e, QStringLiteral("\r\n\r\nChyba nastala při ukládání tabulky: ") + nameOrTable(m_class));
            throw;
        }
        server.Commit();
    }

    if (!written) return;
    if (!dontSendRefresh && FormUrSeznList()) FormUrSeznList()->InsertUpdateRecord(m_class.GetTypTabAg(), Id());

    if (!server.Joined() && m_class.GetZapisovatLog() && (FForceLogRozprac || !rozpracNew)) {
        // The row is stored: a failing log write is reported in the log, and
        // the other instances are still told that the table changed.
        try {
            if (rozpracOld)
                Log(sqlInsert, sqlInsert, dontSendRefresh);
            else
                Log(operation, operationVP, dontSendRefresh);
        } catch (const Exception &e) {
            LogException(e.message(), ProgramLog(),
                             QStringLiteral("Záznam byl uložen, ale zápis do protokolu změn selhal:"), lsError);
            if (!dontSendRefresh)
                TZaznamClass::SendRefresh(m_class.GetApl(), Pripojeni.dbServer && Pripojeni.dbServer->InTransaction());
        }
    }

    if (m_dataSet) {
        Position();
        for (size_t i = 0; i < FFieldDefs.size(); ++i)
            if (Field *f = m_dataSet->FindField(FFieldDefs[i].FieldName))
                OldData[static_cast<qsizetype>(i)] = f->Value();
    } else {
        OldData = Data;
    }
    FDataSaved = true;
}

void TZaznamBase::PostInsert(DataSet *aDataSet, DataSet *aDataSetVP, TSQLOperation &operationVP)
{
    QString tableList, vpList;
    m_class.GetSelectSQL(&FFieldDefs, tableList, vpList);
    const bool local = m_class.GetLocal() && Pripojeni.UseLocal;
    for (int pass = 0; pass < (local ? 2 : 1); ++pass) {
        TAdoConnectionMX *db = pass == 0 ? Pripojeni.dbServer : Pripojeni.dbLocal;
        std::unique_ptr<DataSet> query;
        DataSet *target = aDataSet;
        if (!target) {
            query = OpenQuery(Format("SELECT %s FROM %s WHERE Id = -1", {tableList, m_class.GetTableName()}), true,
                              false, db);
            target = query.get();
        }
        target->Append();
        if (pass == 0 && !FLockBeforeAfterPost) BeforePost();
        if (m_dataSet) Position();
        for (size_t i = 0; i < FFieldDefs.size(); ++i) {
            const TFieldDefMX &def = FFieldDefs[i];
            if (!def.ExistsInDB || def.IsVP || def.Vlastnosti.contains(fdvNoSave)) continue;
            Field *col = target->FindField(def.FieldName);
            if (!col) continue;
            ColumnSource src;
            if (m_dataSet) {
                Field *bound = m_dataSet->FindField(def.FieldName);
                if (!bound) continue;
                src.own = false;
                src.value = bound->Value();
                // Binary values travel as they are: a trip through a code page would lose bytes.
                col->SetValue(src.value);
            } else {
                src.value = Data.at(static_cast<qsizetype>(i));
                col->SetValue(src.value);
            }
            normalizeColumn(col, def, src, m_class);
        }
        if (pass == 1) target->FieldByName(QStringLiteral("Id"))->SetAsInteger(Id());
        target->Post();
        if (pass == 0) {
            const int id = newKey(*target, db);
            if (m_dataSet) {
                Position();
                if (Field *f = m_dataSet->FindField(QStringLiteral("Id"))) {
                    const TDataSetState st = m_dataSet->State();
                    if (st != dsEdit && st != dsInsert) m_dataSet->Edit();
                    f->SetAsInteger(id);
                }
                if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert) m_dataSet->Post();
            } else {
                Data[UrIdIndex] = Variant(id);
            }
            if (!FLockBeforeAfterPost) AfterPost();
        }
    }
    if (!FVPModified && vpList != m_class.GetSelectVPZaklad() && GetDataChangedVP(true))
        operationVP = PostVP(vpList, true, aDataSetVP);
}

bool TZaznamBase::PostUpdate(bool dontSendRefresh, DataSet *aDataSet, DataSet *aDataSetVP, bool aNeprovadetRelace,
                             bool rozpracOld,
                             TSQLOperation &operationVP)
{
    if (!FLockBeforeAfterPost) BeforePost();
    QString tableList = QStringLiteral("Id");
    QString vpList = m_class.GetSelectVPZaklad();
    for (size_t i = 0; i < FFieldDefs.size(); ++i) {
        const TFieldDefMX &def = FFieldDefs[i];
        if (!FieldChanged(static_cast<int>(i))) continue;
        if (def.IsVP) {
            if (m_class.GetMaVP() && m_class.HasVPField(static_cast<int>(i))) vpList += QStringLiteral(", ") + def.FieldName;
        } else if (def.ExistsInDB && !def.Vlastnosti.contains(fdvNoSave)) {
            tableList += QStringLiteral(", ") + def.FieldName;
        }
    }

    bool written = false;
    const bool local = m_class.GetLocal() && Pripojeni.UseLocal;
    if (!SameText(tableList, QStringLiteral("Id"))) {
        for (int pass = 0; pass < (local ? 2 : 1); ++pass) {
            TAdoConnectionMX *db = pass == 0 ? Pripojeni.dbServer : Pripojeni.dbLocal;
            const QString where = QStringLiteral(" WHERE Id = ") + QString::number(Id());
            std::unique_ptr<DataSet> query;
            DataSet *target = aDataSet;
            if (!target) {
                query = OpenQuery(Format("SELECT %s FROM %s%s", {tableList, m_class.GetTableName(), where}), true,
                                  false, db);
                target = query.get();
            }
            if (target->IsEmpty() || VarToIntDef(target->FieldByName(QStringLiteral("Id"))->Value(), 0) != Id()) {
                const QString text = QStringLiteral("Zatím co jste pracoval/a, byl tento záznam smazán.");
                WriteLog(lsInfo, text + QStringLiteral(", dataset ") +
                                    (aDataSet ? QStringLiteral("not nil") : QStringLiteral("nil")) +
                                    QStringLiteral(", ") + where + QStringLiteral(", IdZaznamListParent:") +
                                    QString::number(FIdZaznamListParent));
                QString msg = text + QStringLiteral("\r\n\r\nZáznam: ") + m_class.GetName();
                const QString numberField = m_class.GetFieldNumber(false);
                if (!numberField.isEmpty()) msg += QLatin1Char(' ') + VarToStr(GetVariant(numberField));
                RaiseError(msg, MB_ICONWARNING);
            }
            target->Edit();
            if (m_dataSet) Position();
            for (size_t i = 0; i < FFieldDefs.size(); ++i) {
                const TFieldDefMX &def = FFieldDefs[i];
                if (!def.ExistsInDB || def.IsVP || def.Vlastnosti.contains(fdvNoSave)) continue;
                if (!FieldChanged(static_cast<int>(i))) continue;
                Field *col = target->FindField(def.FieldName);
                if (!col) continue;
                ColumnSource src;
                if (m_dataSet) {
                    Field *bound = m_dataSet->FindField(def.FieldName);
                    if (!bound) continue;
                    src.own = false;
                    src.value = bound->Value();
                } else {
                    src.value = Data.at(static_cast<qsizetype>(i));
                }
                if (def.IncSave)
                    col->SetValue(incrementedValue(col, def, src.value, OldData.at(static_cast<qsizetype>(i))));
                else
                    col->SetValue(src.value);
                normalizeColumn(col, def, src, m_class);
            }
            target->Post();
            if (pass == 0 && !FLockBeforeAfterPost) AfterPost();
            if (!aNeprovadetRelace) {
                TPripojeni passPripojeni = Pripojeni;
                if (pass == 1) {
                    passPripojeni.dbServer = Pripojeni.dbLocal;
                    passPripojeni.UseLocal = false;
                }
                FRelace->Aktualizace(passPripojeni, dontSendRefresh);
            }
        }
        written = true;
    }

    if ((!FVPModified && vpList != m_class.GetSelectVPZaklad() && GetDataChangedVP(false)) || rozpracOld) {
        operationVP = PostVP(vpList, false, aDataSetVP);
        written = true;
    }
    return written;
}

TSQLOperation TZaznamBase::PostVP(const QString &vpList, bool insert, DataSet *aDataSetVP)
{
    const int idRec = Id();
    std::unique_ptr<DataSet> query;
    DataSet *rows = aDataSetVP;
    TAdoConnectionMX *db = Pripojeni.UseLocal ? Pripojeni.dbLocal : Pripojeni.dbServer;
    if (rows) {
        if (rows->State() == dsEdit || rows->State() == dsInsert) rows->Cancel();
        rows->Locate(QStringLiteral("IdRec"), Variant(idRec));
    } else {
        query = OpenQuery(Format("SELECT %s FROM %s %s", {vpList, VolnePozice, m_class.GetWhereVP({idRec})}), true,
                          false, db);
        rows = query.get();
    }
    TSQLOperation op;
    if (rows->IsEmpty() || VarToIntDef(rows->FieldByName(QStringLiteral("IdRec"))->Value(), 0) != idRec) {
        rows->Append();
        op = sqlInsert;
    } else {
        rows->Edit();
        op = sqlUpdate;
        // A row left behind by an earlier record with the same key starts empty.
        if (insert)
            for (const auto &f : rows->GetFields())
                if (!f->ReadOnly() && !f->IsCalculated()) f->Clear();
    }
    if (m_dataSet) Position();
    const bool newRow = VarToIntDef(rows->FieldByName(QStringLiteral("Id"))->Value(), 0) < 1;
    for (int i = 0; i < UrVPSlotCount; ++i) {
        if (!m_class.HasVPField(i)) continue;
        const TFieldDefMX &def = FFieldDefs[static_cast<size_t>(i)];
        Field *col = rows->FindField(def.FieldName);
        if (!col) continue;
        ColumnSource src;
        if (m_dataSet) {
            Field *bound = m_dataSet->FindField(def.FieldName);
            src.own = false;
            src.value = bound ? bound->Value() : Variant::null();
            if (!newRow && !(bound && !(src.value == OldData.at(i)))) continue;
        } else {
            src.value = Data.at(i);
            if (!FieldChanged(i)) continue;
        }
        col->SetValue(src.value);
        normalizeColumn(col, def, src, m_class);
    }
    rows->FieldByName(QStringLiteral("IdRec"))->SetAsInteger(idRec);
    rows->FieldByName(QStringLiteral("TypTab"))->SetAsInteger(m_class.GetTypTab());
    rows->FieldByName(QStringLiteral("TypAg"))->SetAsInteger(m_class.GetFieldType().isEmpty() ? 0 : m_class.GetTypAg());
    const TUrServiceWrapper *w = UrServiceWrapper();
    const int cProv = w ? w->Uloziste().cProv : TUloziste().cProv;
    for (const QString &name : {QStringLiteral("cProvozovny"), QStringLiteral("cProvozovny2")}) {
        Field *f = rows->FindField(name);
        if (!f) continue;
        if (IndexOfFieldDef(name, FFieldDefs) >= 0)
            f->SetValue(GetVariant(name));
        else
            f->SetAsInteger(cProv);
    }
    if (Field *f = rows->FindField(QStringLiteral("Rozprac")))
        f->SetAsBoolean(IndexOfFieldDef(QStringLiteral("Rozprac"), FFieldDefs) >= 0 &&
                        VarToBoolDef(GetVariant(QStringLiteral("Rozprac")), false));
    rows->Post();
    FIdVP = newKey(*rows, db);
    return op;
}
