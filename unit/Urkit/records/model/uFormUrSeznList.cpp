/*
 * Owns the registered list forms and passes each change of records on to the forms whose record
 * class has the matching identity. Methods that may reload, rebuild or close forms walk a copy of
 * m_items, while RefreshRelace, RefreshUpzn and RefreshFontSize walk it directly. Remove and the
 * destructor take a form out, note it in m_freeing and free it; a form destroyed elsewhere takes
 * itself out through Delete. CreateFormUrSeznList must run before FormUrSeznList can return a
 * registry, and FreeFormUrSeznList ends its life together with the forms still in it.
 */
#include "uFormUrSeznList.h"

#include "Field.h"
#include "LogMX.h"
#include "MemTable.h"
#include "ScopeGuard.h"
#include "uTypTabAgIdRecList.h"

namespace {
std::unique_ptr<TfFormUrSeznList> g_formList;
} // namespace

bool EvidenceIdentifikaceEqual(const TEvidenceIdentifikace &a, const TEvidenceIdentifikace &b)
{
    // The QString comparison is case-sensitive, so the codes "A" and "a" name different
    // sub-registers.
    return a.IdEvidence == b.IdEvidence && a.KodFiltruPodevidence == b.KodFiltruPodevidence;
}

TfFormUrSeznList::~TfFormUrSeznList()
{
    // The list is tested again after each form, because a form's destructor may itself take other
    // forms out. Taking the form off the list before the delete means that its call of Delete
    // finds nothing to remove, and m_freeing then keeps that call from logging a warning.
    while (!m_items.isEmpty()) {
        IFormUrSezn *form = m_items.takeLast();
        m_freeing = form;
        delete form;
    }
    m_freeing = nullptr;
}

int TfFormUrSeznList::IndexOf(const IFormUrSezn *form) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == form) return i;
    return -1;
}

void TfFormUrSeznList::Remove(IFormUrSezn *form)
{
    const int i = IndexOf(form);
    // A form that is not registered is left alone and is not freed.
    if (i < 0) return;
    m_items.removeAt(i);
    // Set before the delete, because the form's destructor calls Delete while the form is already
    // off the list.
    m_freeing = form;
    delete form;
    m_freeing = nullptr;
}

// Null is refused with an exception. An unknown form is only logged, unless it is the one that
// Remove or the registry's destructor is freeing right now.
void TfFormUrSeznList::Delete(IFormUrSezn *form)
{
    if (form == nullptr) throw Exception(QStringLiteral("Registrovat lze jen formuláře odvozené of TfFormUrSezn!"));
    const int i = IndexOf(form);
    if (i >= 0)
        m_items.removeAt(i);
    else if (form != m_freeing)
        WriteLog(lsWarning, QStringLiteral("Mazání neregistrovaného seznamu."));
}

bool TfFormUrSeznList::SameIdentity(const IFormUrSezn *form, const TTypTabAg &typTabAg)
{
    // A null form or a form without a record class matches no identity.
    const TZaznamClass *cls = form ? form->GetZaznamClass() : nullptr;
    return cls && cls->GetTypTabAg() == typTabAg;
}

IFormUrSezn *TfFormUrSeznList::StdClassToSezn(const TZaznamClass &stdClass) const
{
    // Compares the addresses of the class objects, so a list of a derived class does not match.
    // The form nearest the start of the list wins.
    for (IFormUrSezn *form : m_items)
        if (form && form->GetZaznamClass() == &stdClass) return form;
    return nullptr;
}

int TfFormUrSeznList::FindEvidence(const TEvidenceIdentifikace &evidence) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] && EvidenceIdentifikaceEqual(m_items[i]->EvidenceIdentifikace(), evidence)) return i;
    return -1;
}

void TfFormUrSeznList::InsertUpdateRecord(const TTypTabAg &typTabAg, const IntegerArray &idRec, bool zaznamSeradit,
                                          TfProgressBarMX *progressBar)
{
    if (idRec.isEmpty()) return;
    // Too many ids turn into the mark -1, which stands for the whole table: 50 ids are refreshed
    // by id, 51 reload the list.
    const IntegerArray ids = idRec.size() > MaxIdsInsertUpdate ? IntegerArray{-1} : idRec;
    // One -1 among the ids is enough, so {5, -1} reloads everything.
    const bool whole = ids.contains(-1);
    // A reload may open or close other lists: walk a snapshot.
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms) {
        if (!SameIdentity(form, typTabAg)) continue;
        MemTable *mt = form->MemoryTable();
        // A list whose table is missing or closed shows no rows to bring up to date.
        if (!mt || !mt->Active()) continue;
        if (whole)
            form->RefreshTable();
        else
            form->RefreshRecord(ids, zaznamSeradit, progressBar, true);
    }
}

void TfFormUrSeznList::InsertUpdateRecord(const TTypTabAg &typTabAg, int idRec, bool zaznamSeradit)
{
    InsertUpdateRecord(typTabAg, IntegerArray{idRec}, zaznamSeradit, nullptr);
}

void TfFormUrSeznList::UpdateRecords(const TTypTabAgIdRecList &list)
{
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms) {
        if (form == nullptr) {
            WriteLog(lsError, QStringLiteral("Procedura UpdateRecords nalezla nil zaznam."));
            continue;
        }
        const TZaznamClass *cls = form->GetZaznamClass();
        if (!cls) continue;
        const IntegerArray ids = list.GetIds(cls->GetTypTabAg());
        if (ids.isEmpty()) continue;
        // Here -1 counts only when it stands alone, so the caller should run RemoveRedundant
        // first, as TRelace::InsertUpdateRecords does; it drops the other ids beside a -1. A batch
        // of 500 ids is still refreshed by id, 501 reload the list.
        if ((ids.size() == 1 && ids.first() == -1) || ids.size() > MaxIdsUpdateBatch)
            form->RefreshTable();
        else
            form->RefreshRecord(ids, false, nullptr, false);
    }
}

void TfFormUrSeznList::DeleteRecord(const TTypTabAg &typTabAg, int idRec)
{
    DeleteRecords(typTabAg, IntegerArray{idRec});
}

void TfFormUrSeznList::DeleteRecords(const TTypTabAg &typTabAg, const IntegerArray &poleId)
{
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms)
        if (SameIdentity(form, typTabAg)) form->DeleteRecordAdoMD(poleId);
}

void TfFormUrSeznList::DeleteRecords(const TTypTabAgIdRecList &list)
{
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms) {
        const TZaznamClass *cls = form ? form->GetZaznamClass() : nullptr;
        if (!cls) continue;
        const IntegerArray ids = list.GetIds(cls->GetTypTabAg());
        if (!ids.isEmpty()) form->DeleteRecordAdoMD(ids);
    }
}

// Works only on the rows held in memory and runs no SQL. When the key goes from 5 to 7, every
// stored row whose foreign field is 5 gets 7.
void TfFormUrSeznList::RefreshRelace(const TZaznamBase &zaznam, const TRel &rel)
{
    const Variant newValue = zaznam.GetVariant(rel.PrimaryFieldName);
    const Variant oldValue = zaznam.GetOldFieldValue(rel.PrimaryFieldName);
    if (newValue == oldValue) return;
    for (IFormUrSezn *form : std::as_const(m_items)) {
        const TZaznamClass *cls = form ? form->GetZaznamClass() : nullptr;
        // Lists of the relation's class and of classes derived from it are corrected, because both
        // can hold the foreign field.
        if (!cls || !rel.ZaznamClass || !cls->InheritsFrom(*rel.ZaznamClass)) continue;
        // The try is inside the loop, so an exception ends the work on one list and the others
        // still get the new value.
        try {
            MemTable *mt = form->MemoryTable();
            Field *field = mt ? mt->FindField(rel.ForeignFieldName) : nullptr;
            if (!field || !mt->Active()) continue;
            for (int i = 0; i < mt->StoredRecordCount(); ++i) {
                const Bookmark rec = mt->StoredRecord(i);
                if (mt->RecordValue(rec, field) == oldValue) mt->SetRecordValue(rec, field, newValue, true);
            }
        } catch (const Exception &) {
            // A list that cannot take the value stays as far as it got.
        }
    }
}

void TfFormUrSeznList::RefreshVP(const TTypTabAg &typTabAg)
{
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms) {
        if (!form) continue;
        if (SameIdentity(form, typTabAg)) form->RefreshFieldDefsDS();
        // Not tied to typTabAg: each form with a Grid detail card rebuilds its current tab,
        // whatever its own identity is.
        if (form->DetailCardKind() == TDetailCardKind::Grid) form->TabSetDetailChange(form->TabSetDetailIndex());
    }
}

void TfFormUrSeznList::RefreshUpzn()
{
    for (IFormUrSezn *form : std::as_const(m_items))
        if (form) form->DestroyUpzn();
}

void TfFormUrSeznList::RefreshFontSize(int aFontSize, const QString &aFontName)
{
    // Size 0 means the default of 8.
    const int size = aFontSize == 0 ? 8 : aFontSize;
    for (IFormUrSezn *form : std::as_const(m_items)) {
        if (!form) continue;
        form->SetGridFont(size, aFontName);
        const TDetailCardKind kind = form->DetailCardKind();
        // Both kinds are named because enum values know no inheritance: a test for GridBase alone
        // would miss Grid.
        if ((kind == TDetailCardKind::GridBase || kind == TDetailCardKind::Grid) && form->DetailHasGrid())
            form->SetDetailGridFont(size, aFontName);
    }
}

void TfFormUrSeznList::ReconnectDetailFormMX()
{
    // Passing the current tab index again makes the form rebuild that card.
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms)
        if (form && form->GetDetailMultiThread() && form->DetailCardKind() == TDetailCardKind::MX)
            form->TabSetDetailChange(form->TabSetDetailIndex());
}

void TfFormUrSeznList::ZavriZakazaneSeznamy()
{
    const QList<IFormUrSezn *> forms = m_items;
    for (IFormUrSezn *form : forms)
        if (form && !form->CanOpen(false)) form->Close();
}

void TfFormUrSeznList::CloseAll(const std::function<void(bool lock)> &lockDrawing)
{
    if (lockDrawing) lockDrawing(true);
    // Runs on every way out, so the drawing is unlocked even when freeing a form throws.
    const auto unlock = OnScopeExit([&lockDrawing] {
        if (lockDrawing) lockDrawing(false);
    });
    while (!m_items.isEmpty()) Remove(m_items.last());
}

QString TfFormUrSeznList::GetOtevreneSeznamyText() const
{
    QString text;
    for (IFormUrSezn *form : m_items) {
        try {
            // The whole line is built before it is appended, so a form that throws leaves its
            // error message and no half line.
            text += form->FormName() + QStringLiteral("  ") + form->Caption() + QStringLiteral("\r\n");
        } catch (const Exception &e) {
            text += e.message() + QStringLiteral("\r\n");
        }
    }
    return text;
}

void CreateFormUrSeznList()
{
    // A second call would replace the registry and so free the forms of the first one.
    g_formList = std::make_unique<TfFormUrSeznList>();
}

void FreeFormUrSeznList()
{
    // reset() clears the pointer before it destroys the registry, so FormUrSeznList() already
    // returns null while the remaining forms are freed.
    g_formList.reset();
}

TfFormUrSeznList *FormUrSeznList()
{
    return g_formList.get();
}
