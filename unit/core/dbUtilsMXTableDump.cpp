// TTableDump: the record copy between datasets.

#include "dbUtilsMX.h"

#include "ProgressHookMX.h"

#include "Field.h"
#include "Format.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"

namespace {

const QString RadekText = QStringLiteral("Řádek");

// The target's own handlers come back when the copy ends, however it ends.
struct HandlersSwap {
    DataSet &ds;
    DataSetNotifyEvent beforePost, beforeDelete;
    HandlersSwap(DataSet &d, const DataSetNotifyEvent &post, const DataSetNotifyEvent &del)
        : ds(d), beforePost(std::move(d.BeforePost)), beforeDelete(std::move(d.BeforeDelete))
    {
        // Assigned even when empty, so the target's own handlers stay silent during the copy.
        ds.BeforePost = post;
        ds.BeforeDelete = del;
    }
    ~HandlersSwap()
    {
        ds.BeforePost = std::move(beforePost);
        ds.BeforeDelete = std::move(beforeDelete);
    }
};

bool isStringField(const Field &f) { return f.DataType() == ftString || f.DataType() == ftWideString; }

// A missing field and a Null both count as not set.
bool flagSet(const Field *f) { return f && !f->IsNull() && f->AsBoolean(); }

} // namespace

bool TTableDump::zakazane(const QString &name) const { return StrArrayIndexOf(varZakazanaPole, name) >= 0; }

QString TTableDump::defValue(const QString &name) const
{
    QString value;
    // The loop runs to the end on purpose: of "A=1" and "A=2" the later "2" is returned.
    for (const QString &item : varDefFields) {
        const TNV nv = SplitNameValue(item);
        if (nv.Name.compare(name, Qt::CaseInsensitive) == 0) value = nv.Value;
    }
    return value;
}

// Chooses between a new and an existing target record, fills it, posts it and, when the new record
// ended up with another key, writes that key back to the source. The number radek serves only the
// error text.
void TTableDump::copyRecord(DataSet &qZdroj, DataSet &qCil, Field *zdrojId, Field *cilId, int radek)
{
    bool appended = false;
    // Here the target's current record is overwritten without a search; for dmMultiCopy the loop
    // in Dump has already placed the cursor.
    if (DumpMode == dmMultiCopy || NoInsert) {
        qCil.Edit();
    } else {
        switch (NoLocate) {
        case nlAppend: appended = true; break;
        case nlEdit: break;
        case nlLocate:
            // Locate also moves the target to the record it finds, which Edit then opens. A
            // missing key field or a Null source key leads to an append.
            appended = !(zdrojId && cilId && !zdrojId->IsNull() && qCil.Locate(NazevPoleId, zdrojId->Value()));
            break;
        }
        if (appended) qCil.Append();
        else qCil.Edit();
    }
    {
        // The failed record is not left pending in the target.
        const auto cancel = OnScopeFailure([&qCil] { qCil.Cancel(); });
        // The target's fields drive the copy, so the name is translated backwards: with "A=B" in
        // PolePrekladu the target field B reads the source field A. Source fields without a target
        // are ignored.
        for (const auto &cil : qCil.GetFields()) {
            const QString zdrojName = TranslateName(PolePrekladu, cil->FieldName(), true);
            try {
                // Looked up by source name and before the other checks, so a fixed value is
                // written even when the source lacks the field or the name is forbidden.
                const QString fixed = defValue(zdrojName);
                if (!fixed.isEmpty()) {
                    cil->SetValue(Variant(fixed));
                    continue;
                }
                Field *zdroj = qZdroj.FindField(zdrojName);
                if (!zdroj || zakazane(zdrojName)) continue;
                // A Boolean target keeps its default or earlier value instead of becoming Null.
                if (zdroj->IsNull() && cil->DataType() == ftBoolean) continue;
                // Only text going into a field of another type is parsed from the stored text
                // form; KeepValue is false, so "#Null" clears the target field.
                if (UseConvert && isStringField(*zdroj) && !zdroj->IsNull() && !isStringField(*cil))
                    StrPDToField(*cil, zdroj->AsString(), false);
                else
                    cil->SetValue(zdroj->Value());
            } catch (Exception &e) {
                // The message gains the source field's name and the exception travels on, which
                // makes the guard above cancel the target record.
                e.setMessage(e.message() + QStringLiteral("\r\nField: ") + zdrojName);
                throw;
            }
        }
        try {
            qCil.Post();
        } catch (Exception &e) {
            e.setMessage(e.message() + u' ' + Format(RadekText + QStringLiteral(":%d"), {radek}));
            throw;
        }
    }
    // If a source row with Id -1 was appended and the target record holds 57 after the post, the
    // source row gets 57 too. This edits the source, so it must be writable unless NekopirujId is
    // set.
    if (!NekopirujId && appended && zdrojId && cilId && !(cilId->Value() == zdrojId->Value())) {
        qZdroj.Edit();
        zdrojId->SetValue(cilId->Value());
        qZdroj.Post();
    }
}

void TTableDump::Dump(DataSet &qZdroj, DataSet &qCil)
{
    HandlersSwap handlers(qCil, BeforePost, BeforeDelete);
    // A pending source edit is saved first, since the walk moves the cursor and may edit or delete
    // rows.
    PostIfEditing(&qZdroj);
    const DisableControls offZdroj(qZdroj);
    const DisableControls offCil(qCil);

    std::unique_ptr<TProgressMX> ownBar;
    TProgressMX *bar = nullptr;
    if (ShowProgressBar == spbNoButton || ShowProgressBar == spbButton) {
        QString caption = QStringLiteral("Nahrávám data");
        if (!UserTableName.isEmpty()) caption += QStringLiteral(" - ") + UserTableName;
        ownBar = CreateProgressMX(qZdroj.RecordCount(), QStringLiteral("Čekejte prosím"), caption,
                                  ShowProgressBar == spbButton);
        bar = ownBar.get();
    } else if (ShowProgressBar == spbExternal) {
        MX_ASSERT(ExternalProgressBar);
        bar = ExternalProgressBar;
    }
    // With spbNoButton the result of Step is ignored; in the two polled modes a false result ends
    // the copy through Abort.
    const bool polled = ShowProgressBar == spbButton || ShowProgressBar == spbExternal;

    // The key is looked up as one field and located by one value, so a list of names cannot work.
    MX_ASSERT(!NazevPoleId.contains(QLatin1Char(';')));
    Field *zdrojDel = qZdroj.FindField(NazevPoleDel);
    Field *zdrojZmena = qZdroj.FindField(NazevPoleZmena);
    Field *zdrojId = NazevPoleId.isEmpty() ? nullptr : qZdroj.FindField(NazevPoleId);
    Field *cilId = NazevPoleId.isEmpty() ? nullptr : qCil.FindField(NazevPoleId);

    if (DumpMode == dmAllRecords) qZdroj.First();
    int radek = 0;
    // The other modes copy the current record, also when the cursor stands past the last one.
    while (DumpMode == dmAllRecords ? !qZdroj.Eof() : !qZdroj.IsEmpty()) {
        ++radek;
        const bool deleted = flagSet(zdrojDel);
        // A source without the change field counts every row as changed; with it, only flagged
        // rows are copied. Rows marked deleted are copied only with DeleteSourceOnly.
        const bool taken = (!deleted || DeleteSourceOnly) && (!zdrojZmena || flagSet(zdrojZmena));
        if (taken) {
            // Evaluated once per source row, before the target is walked, so in dmMultiCopy the
            // filters do not see the target's movement.
            const bool accepted = (!FiltrDataSet || FiltrDataSet(qZdroj)) && (!FiltrDataSet2 || FiltrDataSet2(qZdroj));
            if (DumpMode == dmMultiCopy) {
                for (qCil.First(); !qCil.Eof(); qCil.Next())
                    if (accepted) copyRecord(qZdroj, qCil, zdrojId, cilId, radek);
            } else if (accepted) {
                copyRecord(qZdroj, qCil, zdrojId, cilId, radek);
            }
            if (bar && !bar->Step() && polled) Abort();
        }
        bool removed = false;
        // Deletion depends neither on the change flag nor on the filters. The target row goes
        // first, because its key is read from the source row that is deleted next.
        if (deleted) {
            if (!DeleteSourceOnly && zdrojId && cilId && qCil.Locate(NazevPoleId, zdrojId->Value())) qCil.Delete();
            try {
                // A delete refused with EAbort is swallowed: the row stays, removed stays false
                // and the walk moves past it. Other exceptions end the copy.
                qZdroj.Delete();
                removed = true;
            } catch (const EAbort &) {
            }
        }
        if (DumpMode != dmAllRecords) break;
        // After a deletion the following record is already current, so another Next would skip it.
        if (!removed) qZdroj.Next();
    }
    if (DumpMode == dmAllRecords) qCil.First();
}

void TTableDump::Dump(DataSet &qZdroj, VariantArray &qCil)
{
    const int count = PoleNazvu.isEmpty() ? qZdroj.FieldCount() : static_cast<int>(PoleNazvu.size());
    qCil = VariantArray(count);
    int next = 0;
    for (const auto &f : qZdroj.GetFields()) {
        if (zakazane(f->FieldName())) continue;
        // Without PoleNazvu, slots are counted over permitted fields only: of Id, A, B with A
        // forbidden, Id goes to slot 0, B to slot 1, and slot 2 is left as created. With
        // PoleNazvu, the translated target name is sought in it.
        const int slot = PoleNazvu.isEmpty()
                             ? next++
                             : StrArrayIndexOf(PoleNazvu, TranslateName(PolePrekladu, f->FieldName(), false));
        if (slot < 0 || slot >= count) continue;
        const QString fixed = defValue(f->FieldName());
        qCil[slot] = fixed.isEmpty() ? f->Value() : Variant(fixed);
    }
}

void TTableDump::Dump(const VariantArray &qZdroj, DataSet &qCil)
{
    // A target already editing or inserting keeps its pending record, so a caller can append first
    // and have the array fill the new record.
    if (qCil.State() == dsBrowse) qCil.Edit();
    int next = 0;
    for (const auto &f : qCil.GetFields()) {
        if (zakazane(f->FieldName())) continue;
        const int slot = PoleNazvu.isEmpty() ? next++ : StrArrayIndexOf(PoleNazvu, f->FieldName());
        // Fields without a slot keep their values. Without PoleNazvu the slots match by order
        // alone, so the array must follow the order of the target's permitted fields.
        if (slot < 0 || slot >= qZdroj.size()) continue;
        const QString fixed = defValue(f->FieldName());
        f->SetValue(fixed.isEmpty() ? qZdroj[slot] : Variant(fixed));
    }
    qCil.Post();
}

void TTableDump::TableDump(DataSet &qZdroj, DataSet &qCil, TDumpMode ADumpMode)
{
    TTableDump dump;
    dump.DumpMode = ADumpMode;
    dump.Dump(qZdroj, qCil);
}
