// Saving a record: insert or update of its row in a named transaction, the
// user-defined field row, the relations, then the notices and the change log.
// TZaznamSave (uZaznamSave.h) carries one save through its steps.
//
// A save always works in a transaction level of its own: its own transaction
// when the connection has none, otherwise a nested level inside the caller's
// transaction. A failure rolls back that level only, so a save that joined a
// caller's transaction undoes its own work and leaves the caller's
// transaction running, neither committed nor rolled back.

#include "uZaznamSave.h"

#include "uUrClass.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uRelace.h"
#include "uUrServiceWrapper.h"
#include "uVPZaznam.h"
#include "uZaznamList.h"
#include "uZaznamLog.h"
#include "uZaznamRowWriter.h"
#include "uZaznamTransakce.h"

namespace {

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

} // namespace

// --- Normalisation of a written column ---

namespace {

// The record's own value of a column (own mode Data, bound mode the bound field).
struct ColumnSource {
    Variant value;
    bool own = true;
};

// A column of a dataset row being written.
struct FieldColumn {
    Field *f;
    bool IsNull() const { return f->IsNull(); }
    TFieldType DataType() const { return f->DataType(); }
    int Size() const { return f->Size(); }
    QString AsString() const { return f->AsString(); }
    void SetAsString(const QString &text) { f->SetAsString(text); }
    void SetValue(const Variant &value) { f->SetValue(value); }
    void SetAsBoolean(bool value) { f->SetAsBoolean(value); }
    TDateTime AsDateTime() const { return f->AsDateTime(); }
    void SetAsDateTime(TDateTime value) { f->SetAsDateTime(value); }
};

// A value on its way into a statement parameter, converted as a field of
// its column's type would convert it.
struct ValueColumn {
    const TZaznamRowWriter::Column &column;
    Variant value;
    bool IsNull() const { return value.isClear(); }
    TFieldType DataType() const { return column.type; }
    int Size() const { return column.size; }
    QString AsString() const { return FieldValueAsString(value, column.type); }
    void SetAsString(const QString &text)
    {
        if (text.isEmpty() && !IsTextFieldType(column.type) && !IsBinaryFieldType(column.type)) value = Variant::null();
        else SetValue(Variant(text));
    }
    void SetValue(const Variant &v) { value = CoerceFieldValue(v, column.type, column.size, column.name); }
    void SetAsBoolean(bool v) { SetValue(Variant(v)); }
    TDateTime AsDateTime() const
    {
        if (IsTextFieldType(column.type)) return StrToDateTime(value.toString());
        return value.isClear() ? 0.0 : value.toDateTime();
    }
    void SetAsDateTime(TDateTime v) { SetValue(Variant::fromDateTime(v)); }
};

template <class Column>
void normalizeColumn(Column &col, const TFieldDefMX &def, const TZaznamClass &cls)
{
    const TFieldType type = def.FieldType;
    if (!def.PovolitNull && col.IsNull()) {
        if (isShortString(type)) {
            MX_ASSERT_MSG(IsTextFieldType(col.DataType()),
                          Format("Pole %s je ve FieldDefs string, ale v DataSetu ne.", {def.FieldName}));
            col.SetAsString(QString());
        } else if (normalizedType(type) == ftInteger || normalizedType(type) == ftFloat) {
            col.SetValue(Variant(0));
        } else if (type == ftBoolean) {
            col.SetAsBoolean(false);
        }
    }
    if (isShortString(type) && !col.IsNull()) {
        // Longer texts were refused before they reached the column (textForColumn).
        col.SetAsString(Trim(col.AsString()));
        if (def.Visible) {
            QString text = col.AsString();
            if (text.contains(QLatin1Char('\r'))) {
                text.remove(QStringLiteral("\r\n"));
                text.remove(QLatin1Char('\r'));
                col.SetAsString(text);
            }
        }
    }
    if ((type == ftDate || type == ftDateTime) && !col.IsNull() && !def.Vlastnosti.contains(fdvNekontrolovatDatum) &&
        col.AsDateTime() < EncodeDate(1990, 1, 1)) {
        WriteLog(lsWarning,
                Format("Chybně zadané datum. Název pole: %s; Název objektu: %s", {def.FieldName, cls.ClassName()}));
        // Refused instead of being replaced by today behind the user's back.
        const QString label = def.DisplayLabel.isEmpty() ? def.FieldName : GetFieldDefLabel(def);
        RaiseError(Format("Chybně zadané datum %s v poli %s. Datum musí být nejdříve 1.1.1990.",
                          {DateToStr(col.AsDateTime()), label}),
                   MB_ICONWARNING);
    }
    if ((type == ftDate || type == ftTime || type == ftDateTime) && !col.IsNull()) {
        const TDateTime v = col.AsDateTime();
        int h, m, sec, ms;
        DecodeTime(v, h, m, sec, ms);
        if (v < 10000 && ms != 0) col.SetAsDateTime(EncodeTime(h, m, sec, 0));
    }
}

// The record's value on its way into a column of `size` characters: a
// text as the save stores it (trimmed, a visible one on one line), refused
// with a message naming the field when still longer than the column, never cut.
Variant textForColumn(const TFieldDefMX &def, const ColumnSource &src, int size, const TZaznamClass &cls)
{
    if (!isShortString(def.FieldType) || src.value.isClear()) return src.value;
    QString text = Trim(VarToStr(src.value));
    if (def.Visible) text.remove(QStringLiteral("\r\n")).remove(QLatin1Char('\r'));
    if (size > 0 && text.size() > size) {
        WriteLog(lsError, Format("Ukládá se delší string (%d) než je velikost pole (%d). Název pole: %s; Název "
                                "objektu: %s; Internal: %d",
                                {static_cast<int>(text.size()), size, def.FieldName, cls.ClassName(), src.own ? 1 : 0}));
        LogCallStack();
        const QString label = GetFieldDefLabel(def).isEmpty() ? def.FieldName : GetFieldDefFullLabel(def);
        RaiseError(FieldTextTooLongMessage(label, text.size(), size), MB_ICONWARNING);
    }
    return src.value.isString() ? Variant(text) : src.value;
}

// Value i of the record as the column's source.
ColumnSource columnSource(const TZaznamBase &z, const TZaznamValues &values, int index)
{
    ColumnSource src;
    src.own = !z.GetDataSet();
    src.value = values.Get(index);
    return src;
}

// Value index of the record as statement column `column` takes it: converted
// and normalised as a field of the column's type would hold it.
Variant statementValue(const TZaznamRowWriter::Column &column, const TZaznamBase &z, const TZaznamValues &values,
                       int index, const TZaznamClass &cls)
{
    const ColumnSource src = columnSource(z, values, index);
    ValueColumn value{column, {}};
    value.SetValue(textForColumn(z.FieldDefs()[static_cast<size_t>(index)], src, column.size, cls));
    normalizeColumn(value, z.FieldDefs()[static_cast<size_t>(index)], cls);
    return std::move(value.value);
}

// Whether a save writes the definition's column (user fields are written apart).
bool isSavedColumn(const TFieldDefMX &def)
{
    return def.ExistsInDB && !def.IsVP && !def.Vlastnosti.contains(fdvNoSave);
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

// The key of a row just inserted: the id it was written with or given, else
// the last identity of the connection.
int newKey(int id, TAdoConnectionMX *db)
{
    if (id < 1) {
        const auto q = UrOpenQuery(db, QStringLiteral("SELECT @@IDENTITY"));
        id = q->IsEmpty() ? 0 : VarToIntDef(q->GetFields()[0]->Value(), 0);
    }
    return id;
}

} // namespace

TZaznamSave::TZaznamSave(TZaznamBase &zaznam, bool dontSendRefresh, DataSet *aDataSet, DataSet *aDataSetVP,
                         bool aNeprovadetRelace)
    : z(zaznam), cls(zaznam.Class()), state(zaznam.RowState()), values(state.Values()), defs(zaznam.FieldDefs()),
      pripojeni(zaznam.GetPripojeni()), dontSendRefresh(dontSendRefresh), aDataSet(aDataSet), aDataSetVP(aDataSetVP),
      aNeprovadetRelace(aNeprovadetRelace)
{
}

void TZaznamSave::Run()
{
    if (z.IdZaznamListParent() >= 0) {
        IntoListParent();
        return;
    }

    cls.CheckReadOnly(pripojeni);
    if (z.JeZamcenVSeznamu()) return;

    const QString fieldRozprac = cls.GetFieldRozprac();
    const bool rozpracOld = !fieldRozprac.isEmpty() && VarToBoolDef(z.GetOldFieldValue(fieldRozprac), false);
    const bool rozpracNew = !fieldRozprac.isEmpty() && VarToBoolDef(z.GetVariant(fieldRozprac), false);

    const bool locked = z.ZaznamList() && z.Id() > 0;
    if (locked) z.SetLockPost(true);
    const auto unlock = OnScopeExit([this, locked] {
        if (locked) z.SetLockPost(false);
    });

    state.Position();

    const QString fieldSmazat = cls.GetFieldSmazat();
    const bool smazat = !fieldSmazat.isEmpty() && IndexOfFieldDef(fieldSmazat, defs) >= 0 &&
                        values.HasColumn(fieldSmazat) && VarToBoolDef(z.GetVariant(fieldSmazat), false);
    if (smazat) {
        z.DetachFromList();
        z.Delete(false, tsdSmazat, 0, false);
        return;
    }

    const TSQLOperation operation = z.JeNovy() ? sqlInsert : sqlUpdate;
    TSQLOperation operationVP = operation;
    const bool local = cls.GetLocal() && pripojeni.UseLocal;
    const bool logged = cls.GetZapisovatLog() && (z.ForceLogRozprac() || !rozpracNew);
    TUrTransLevel server, localLevel;
    bool written = true;
    server.Begin(pripojeni.dbServer, QStringLiteral("Post ") + z.ClassName());
    if (local) localLevel.Begin(pripojeni.dbLocal, QString());
    try {
        if (operation == sqlInsert)
            Insert(operationVP);
        else
            written = Update(rozpracOld, operationVP);
        // The log row is part of the save: committed with the row or not at all,
        // so a crash between two commits cannot leave a change without its history.
        // In a transaction of its own the other instances are told after the
        // commit below, when the change is there to be read.
        if (written && logged) LogSave(rozpracOld, operation, operationVP, dontSendRefresh || !server.Joined());
        localLevel.Commit();
    } catch (Exception &e) {
        if (dynamic_cast<EAbort *>(&e))
            WriteLog(lsError, Format(operation == sqlInsert ? "Abort post insert : %s" : "Abort post update: %s",
                                     {cls.GetName()}));
        WriteLog(lsError, ZaznamDataToLogText(z));
        if (operation == sqlInsert) z.SetId(0);
        localLevel.Rollback();
        e.setMessage(e.message() + QStringLiteral("\r\n\r\nChyba nastala při ukládání tabulky: ") + nameOrTable(cls));
        throw;
    }
    server.Commit();

    if (!written) return;
    if (!dontSendRefresh && FormUrSeznList()) FormUrSeznList()->InsertUpdateRecord(cls.GetTypTabAg(), z.Id());
    if (!dontSendRefresh && logged && !server.Joined())
        TZaznamClass::SendRefresh(cls.GetApl(), pripojeni.dbServer && pripojeni.dbServer->InTransaction());

    // The stored values are the old ones from now on.
    state.TakeValuesAsOld();
    state.SetDataSaved(true);
}

void TZaznamSave::IntoListParent()
{
    MX_ASSERT(z.ZaznamList() != nullptr);
    TZaznamBase *item = z.ZaznamList()->GetZaznam(z.IdZaznamListParent());
    for (size_t i = 0; i < defs.size(); ++i)
        if (z.FieldChanged(static_cast<int>(i)))
            item->SetVariantValue(static_cast<int>(i), z.GetVariantValue(static_cast<int>(i)));
}

void TZaznamSave::LogSave(bool rozpracOld, TSQLOperation operation, TSQLOperation operationVP, bool noRefresh)
{
    if (rozpracOld)
        z.Log(sqlInsert, sqlInsert, noRefresh);
    else
        z.Log(operation, operationVP, noRefresh);
}

void TZaznamSave::Insert(TSQLOperation &operationVP)
{
    QString tableList, vpList;
    cls.GetSelectSQL(&defs, tableList, vpList);
    const bool local = cls.GetLocal() && pripojeni.UseLocal;
    for (int pass = 0; pass < (local ? 2 : 1); ++pass) {
        TAdoConnectionMX *db = pass == 0 ? pripojeni.dbServer : pripojeni.dbLocal;
        if (aDataSet) {
            InsertIntoDataSet(*aDataSet, db, pass);
            continue;
        }
        const std::shared_ptr<const TZaznamRowWriter> writer = TZaznamRowWriter::For(db, cls.GetTableName(), tableList);
        if (writer->CanWrite()) {
            InsertIntoTable(*writer, db, pass);
        } else {
            const std::unique_ptr<DataSet> query =
                OpenQuery(Format("SELECT %s FROM %s WHERE Id = -1", {tableList, cls.GetTableName()}), true, false, db);
            InsertIntoDataSet(*query, db, pass);
        }
    }
    if (!z.VPModified() && vpList != cls.GetSelectVPZaklad() && z.GetDataChangedVP(true))
        operationVP = WriteVP(vpList, true);
}

void TZaznamSave::InsertIntoDataSet(DataSet &target, TAdoConnectionMX *db, int pass)
{
    target.Append();
    if (pass == 0 && !z.LockBeforeAfterPost()) z.BeforePost();
    state.Position();
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!isSavedColumn(def)) continue;
        Field *col = target.FindField(def.FieldName);
        if (!col || !values.HasColumn(def.FieldName)) continue;
        const ColumnSource src = columnSource(z, values, static_cast<int>(i));
        // Binary values travel as they are: a trip through a code page would lose bytes.
        col->SetValue(textForColumn(def, src, col->Size(), cls));
        FieldColumn column{col};
        normalizeColumn(column, def, cls);
    }
    if (pass == 1) target.FieldByName(QStringLiteral("Id"))->SetAsInteger(z.Id());
    target.Post();
    if (pass == 0) {
        values.Set(UrIdIndex, Variant(newKey(VarToIntDef(target.FieldByName(QStringLiteral("Id"))->Value(), 0), db)));
        values.EndEdit();
        if (!z.LockBeforeAfterPost()) z.AfterPost();
    }
}

void TZaznamSave::InsertIntoTable(const TZaznamRowWriter &writer, TAdoConnectionMX *db, int pass)
{
    if (pass == 0 && !z.LockBeforeAfterPost()) z.BeforePost();
    state.Position();
    // The values go from the record into the statement's parameters, each
    // converted and normalized as the column's field would hold it.
    std::vector<Variant> row(static_cast<size_t>(writer.ColumnCount()), Variant::null());
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!isSavedColumn(def)) continue;
        const int c = writer.ColumnOf(def.FieldName);
        if (c < 0 || !values.HasColumn(def.FieldName)) continue;
        row[static_cast<size_t>(c)] = statementValue(writer.GetColumn(c), z, values, static_cast<int>(i), cls);
    }
    if (pass == 1) {
        const int id = writer.ColumnOf(QStringLiteral("Id"));
        if (id < 0) DatabaseErrorFmt(DbText::FieldNotFound, {QStringLiteral("Id")});
        ValueColumn column{writer.GetColumn(id), {}};
        column.SetValue(Variant(z.Id()));
        row[static_cast<size_t>(id)] = std::move(column.value);
    }
    const int id = writer.Insert(db, row);
    if (pass == 0) {
        values.Set(UrIdIndex, Variant(newKey(id, db)));
        values.EndEdit();
        if (!z.LockBeforeAfterPost()) z.AfterPost();
    }
}

void TZaznamSave::RaiseDeleted(const QString &where) const
{
    const QString text = QStringLiteral("Zatím co jste pracoval/a, byl tento záznam smazán.");
    WriteLog(lsInfo, text + QStringLiteral(", dataset ") + (aDataSet ? QStringLiteral("not nil") : QStringLiteral("nil")) +
                         QStringLiteral(", ") + where + QStringLiteral(", IdZaznamListParent:") +
                         QString::number(z.IdZaznamListParent()));
    QString msg = text + QStringLiteral("\r\n\r\nZáznam: ") + cls.GetName();
    const QString numberField = cls.GetFieldNumber(false);
    if (!numberField.isEmpty()) msg += QLatin1Char(' ') + VarToStr(z.GetVariant(numberField));
    RaiseError(msg, MB_ICONWARNING);
}

bool TZaznamSave::Update(bool rozpracOld, TSQLOperation &operationVP)
{
    if (!z.LockBeforeAfterPost()) z.BeforePost();
    QString tableList = QStringLiteral("Id");
    QString vpList = cls.GetSelectVPZaklad();
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!z.FieldChanged(static_cast<int>(i))) continue;
        if (def.IsVP) {
            if (cls.GetMaVP() && cls.HasVPField(static_cast<int>(i))) vpList += QStringLiteral(", ") + def.FieldName;
        } else if (def.ExistsInDB && !def.Vlastnosti.contains(fdvNoSave)) {
            tableList += QStringLiteral(", ") + def.FieldName;
        }
    }

    bool written = false;
    const bool local = cls.GetLocal() && pripojeni.UseLocal;
    if (!SameText(tableList, QStringLiteral("Id"))) {
        // An incremental column adds to what the database holds now: that row is read first.
        bool readRow = aDataSet != nullptr;
        for (size_t i = 0; i < defs.size() && !readRow; ++i)
            readRow = defs[i].IncSave && z.FieldChanged(static_cast<int>(i));
        QString fullList, fullVpList;
        if (!readRow) cls.GetSelectSQL(&defs, fullList, fullVpList);
        for (int pass = 0; pass < (local ? 2 : 1); ++pass) {
            TAdoConnectionMX *db = pass == 0 ? pripojeni.dbServer : pripojeni.dbLocal;
            std::shared_ptr<const TZaznamRowWriter> writer;
            if (!readRow) writer = TZaznamRowWriter::For(db, cls.GetTableName(), fullList);
            // Nothing of the table to write: the row read tells whether it is still there.
            if (writer && writer->CanWrite() && ChangesTable(*writer)) UpdateTable(*writer, db);
            else UpdateThroughDataSet(aDataSet, db, tableList);
            if (pass == 0 && !z.LockBeforeAfterPost()) z.AfterPost();
            if (!aNeprovadetRelace) {
                TPripojeni passPripojeni = pripojeni;
                if (pass == 1) {
                    passPripojeni.dbServer = pripojeni.dbLocal;
                    passPripojeni.UseLocal = false;
                }
                z.Relace().Aktualizace(passPripojeni, dontSendRefresh);
            }
        }
        written = true;
    }

    if ((!z.VPModified() && vpList != cls.GetSelectVPZaklad() && z.GetDataChangedVP(false)) || rozpracOld) {
        operationVP = WriteVP(vpList, false);
        written = true;
    }
    return written;
}

void TZaznamSave::UpdateThroughDataSet(DataSet *target, TAdoConnectionMX *db, const QString &tableList)
{
    const QString where = QStringLiteral(" WHERE Id = ") + QString::number(z.Id());
    std::unique_ptr<DataSet> query;
    if (!target) {
        query = OpenQuery(Format("SELECT %s FROM %s%s", {tableList, cls.GetTableName(), where}), true, false, db);
        target = query.get();
    }
    if (target->IsEmpty() || VarToIntDef(target->FieldByName(QStringLiteral("Id"))->Value(), 0) != z.Id())
        RaiseDeleted(where);
    target->Edit();
    state.Position();
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!isSavedColumn(def)) continue;
        if (!z.FieldChanged(static_cast<int>(i))) continue;
        Field *col = target->FindField(def.FieldName);
        if (!col || !values.HasColumn(def.FieldName)) continue;
        const ColumnSource src = columnSource(z, values, static_cast<int>(i));
        if (def.IncSave)
            col->SetValue(incrementedValue(col, def, src.value, z.GetOldData().at(static_cast<qsizetype>(i))));
        else
            col->SetValue(textForColumn(def, src, col->Size(), cls));
        FieldColumn column{col};
        normalizeColumn(column, def, cls);
    }
    target->Post();
}

bool TZaznamSave::ChangesTable(const TZaznamRowWriter &writer) const
{
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!isSavedColumn(def)) continue;
        if (!z.FieldChanged(static_cast<int>(i))) continue;
        const int c = writer.ColumnOf(def.FieldName);
        if (c >= 0 && values.HasColumn(def.FieldName) && !writer.GetColumn(c).baseColumn.isEmpty()) return true;
    }
    return false;
}

void TZaznamSave::UpdateTable(const TZaznamRowWriter &writer, TAdoConnectionMX *db)
{
    state.Position();
    std::vector<std::pair<int, Variant>> changes;
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        if (!isSavedColumn(def)) continue;
        if (!z.FieldChanged(static_cast<int>(i))) continue;
        const int c = writer.ColumnOf(def.FieldName);
        if (c < 0 || !values.HasColumn(def.FieldName)) continue;
        changes.emplace_back(c, statementValue(writer.GetColumn(c), z, values, static_cast<int>(i), cls));
    }
    // No row written means none is there any more.
    if (writer.Update(db, changes, Variant(z.Id())) == 0)
        RaiseDeleted(QStringLiteral(" WHERE Id = ") + QString::number(z.Id()));
}

TSQLOperation TZaznamSave::WriteVP(const QString &vpList, bool insert)
{
    const int idRec = z.Id();
    std::unique_ptr<DataSet> query;
    DataSet *rows = aDataSetVP;
    TAdoConnectionMX *db = pripojeni.UseLocal ? pripojeni.dbLocal : pripojeni.dbServer;
    if (rows) {
        if (rows->State() == dsEdit || rows->State() == dsInsert) rows->Cancel();
        rows->Locate(QStringLiteral("IdRec"), Variant(idRec));
    } else {
        query = OpenQuery(Format("SELECT %s FROM %s %s", {vpList, VPTableName, cls.GetWhereVP({idRec})}), true,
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
    state.Position();
    const bool newRow = VarToIntDef(rows->FieldByName(QStringLiteral("Id"))->Value(), 0) < 1;
    const bool bound = z.GetDataSet() != nullptr;
    for (int i = 0; i < UrVPSlotCount; ++i) {
        if (!cls.HasVPField(i)) continue;
        const TFieldDefMX &def = defs[static_cast<size_t>(i)];
        Field *col = rows->FindField(def.FieldName);
        if (!col) continue;
        const std::optional<Variant> value = values.Find(i);
        ColumnSource src;
        src.own = !bound;
        src.value = value.value_or(Variant::null());
        // A bound row writes into a new row every user field it has, into an
        // existing one those that differ from the old value; own values those that changed.
        if (bound ? !newRow && !(value && !(src.value == z.GetOldData().at(i))) : !z.FieldChanged(i)) continue;
        col->SetValue(textForColumn(def, src, col->Size(), cls));
        FieldColumn column{col};
        normalizeColumn(column, def, cls);
    }
    rows->FieldByName(QStringLiteral("IdRec"))->SetAsInteger(idRec);
    rows->FieldByName(QStringLiteral("TypTab"))->SetAsInteger(cls.GetTypTab());
    rows->FieldByName(QStringLiteral("TypAg"))->SetAsInteger(cls.GetFieldType().isEmpty() ? 0 : cls.GetTypAg());
    const TUrServiceWrapper *w = UrServiceWrapper();
    const int cProv = w ? w->Uloziste().cProv : TUloziste().cProv;
    for (const QString &name : {QStringLiteral("cProvozovny"), QStringLiteral("cProvozovny2")}) {
        Field *f = rows->FindField(name);
        if (!f) continue;
        if (IndexOfFieldDef(name, defs) >= 0)
            f->SetValue(z.GetVariant(name));
        else
            f->SetAsInteger(cProv);
    }
    if (Field *f = rows->FindField(QStringLiteral("Rozprac")))
        f->SetAsBoolean(IndexOfFieldDef(QStringLiteral("Rozprac"), defs) >= 0 &&
                        VarToBoolDef(z.GetVariant(QStringLiteral("Rozprac")), false));
    rows->Post();
    z.SetIdVP(newKey(VarToIntDef(rows->FieldByName(QStringLiteral("Id"))->Value(), 0), db));
    return op;
}
