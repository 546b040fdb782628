// The save cycle of the edit form: the question, the checks, the write in
// one transaction with the concurrency check, numbering and details, and the
// notices to the open lists and the other instances.

#include "StrUtilsMX.h"
#include "DialogService.h"
#include "uFormUrEdit.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "FieldTypes.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"
#include "uCisRada.h"
#include "uDetail.h"
#include "uFormUrSeznBase.h"
#include "uFormUrSeznList.h"
#include "uSortBase.h"
#include "uStdZaznamBase.h"
#include "uUrClass.h"
#include "uValidateMsg.h"
#include "uZaznamSnapshot.h"
#include "uZaznamTransakce.h"

#include <optional>

namespace {

// The SQL condition "name = value" of a number-like field, by its type.
QString numberCondition(const TZaznamClass &cls, const QString &name, const Variant &value)
{
    // Strings are trimmed and quoted, integers go in as digits, with null read as 0. So " A12 "
    // gives name = 'A12' and an empty integer gives name = 0. Other field types raise an error.
    const TFieldDefMX def = cls.FindFieldDefMX(name);
    if (IsStringFieldType(def.FieldType)) return name + QStringLiteral(" = ") + QuotedStr(Trim(VarToStr(value)));
    if (def.FieldType == ftSmallint || def.FieldType == ftInteger)
        return name + QStringLiteral(" = ") + QString::number(VarToIntDef(value, 0));
    RaiseUnexpected(Format("IsCisloUnique: %s", {cls.ClassName()}));
}

// Runs one step of the clean-up after a failed save; a failure of it is logged, never thrown.
template <class F>
void guardedStep(const F &step) noexcept
{
    // The steps run while the exception of the failed save is on its way. A second one leaving
    // this noexcept function would end the program, so each is caught and logged here.
    try {
        step();
    } catch (const Exception &e) {
        WriteLog(lsError, QStringLiteral("Obnovení záznamu po neúspěšném uložení selhalo: ") + e.message());
    } catch (...) {
        WriteLog(lsError, QStringLiteral("Obnovení záznamu po neúspěšném uložení selhalo."));
    }
}

} // namespace

// Returns false only when the user answers No; Cancel, failed checks and a refused write leave
// through Abort, so code after the call can't take them for a plain No. With neptatSe the question
// is skipped, the checks depend on aValidateData alone.
bool TfFormUrEdit::DataSave(bool neptatSe, bool aValidateData)
{
    if (FdsMaster && FdsMaster->State() == dsEdit) FdsMaster->Post();
    if (!neptatSe) {
        const int answer = AskSaveRecord();
        if (answer == IDCANCEL) Abort();
        if (answer == IDNO) return false;
    }
    if (aValidateData && !ValidateData(true)) Abort();

    // The changed fields are collected before MDToTable, because the write posts the record and
    // RefreshSezn needs to know what the user had changed.
    StringArray changed;
    if (FZaznam) {
        const TFieldDefsMXArray &defs = FZaznam->FieldDefs();
        for (size_t i = 0; i < defs.size(); ++i)
            if (FZaznam->FieldChanged(static_cast<int>(i)) && !changed.contains(defs[i].FieldName))
                changed << defs[i].FieldName;
    }
    const bool novy = FNewRecord;
    MDToTable();

    if (const TZaznamClass *cls = GetZaznamClass()) {
        const QString rozprac = cls->GetFieldRozprac();
        // A new record whose GetFieldRozprac flag is true is saved without refreshing the lists. A
        // stored record refreshes them whatever the flag says.
        const bool skip = novy && !rozprac.isEmpty() && FdsMaster && FdsMaster->FindField(rozprac) &&
                          !FdsMaster->FieldByName(rozprac)->IsNull() && FdsMaster->FieldByName(rozprac)->AsBoolean();
        if (!skip) RefreshSezn(changed);
    }
    if (FZaznam) FZaznam->SendRefresh();
    SetDataChanged(false);
    FDataSaved = true;
    // Reset only after RefreshSezn, which reads FNewRecord to decide whether the lists must sort
    // again.
    FNewRecord = false;
    return true;
}

// Gathers messages in FValidateMsg from the form's own checks, the number and the dates, then
// shows them together. Errors are shown in any case, other messages only with zobrazitInfoWarn.
// The list is emptied before returning, so the next run starts from nothing.
bool TfFormUrEdit::ValidateData(bool zobrazitInfoWarn)
{
    ValidateFormData();
    const TZaznamClass *cls = GetZaznamClass();
    const QString pole = cls ? cls->GetFieldNumber(false) : QString();
    if (FdsMaster && !pole.isEmpty()) {
        if (Field *f = FdsMaster->FindField(pole)) {
            const QString cislo = Trim(f->AsString());
            const QString label = f->DisplayLabel().isEmpty() ? f->FieldName() : f->DisplayLabel();
            for (QChar c : {QLatin1Char('"'), QLatin1Char('\'')})
                if (cislo.contains(c))
                    FValidateMsg->AddValidateMsg(tvmError, Format("Nepovolený znak \" %s \" v poli %s.", {QString(c), label}));
            // Only a number without a series is checked for duplicates here. One that belongs to a
            // series is checked in numberBeforeWrite, where a new number can be drawn in its
            // place.
            if (UsesCisRada() && VarToIntDef(FdsMaster->FieldByName(QStringLiteral("_IdCisRady"))->Value(), 0) == 0 &&
                !IsCisloUnique())
                FValidateMsg->AddValidateMsg(
                    tvmError, Format("Záznam s číslem \"%s\" již existuje. Zadejte jiné číslo.", {cislo}));
        }
    }
    if (FZaznam && FdsMaster) {
        const TDateTime dnes = Date();
        for (const TFieldDefMX &d : FZaznam->FieldDefs()) {
            Field *f = FdsMaster->FindField(d.FieldName);
            // Only filled dates that the user can see and that carry a label are judged, since the
            // label is what the message names.
            if (!f || !f->Visible() || f->IsNull() || !d.Visible || d.DisplayLabel.isEmpty()) continue;
            if (d.FieldType != ftDate && d.FieldType != ftDateTime) continue;
            if (d.Vlastnosti.contains(fdvNekontrolovatDatum)) continue;
            const TDateTime value = f->AsDateTime();
            // A date before 1 January 1990 is an error on any record; that day itself passes. A
            // date more than 365 days back only warns, and only on a new record and not for IsVP
            // fields, so opening and saving an old record brings no warning.
            if (value < EncodeDate(1990, 1, 1)) {
                FValidateMsg->AddValidateMsg(tvmError, Format("Chybně zadané datum na položce \"%s\"", {d.DisplayLabel}));
            } else if (FNewRecord && !d.IsVP && value < dnes - 365) {
                FValidateMsg->AddValidateMsg(tvmWarning,
                                             Format("Zadané datum \"%s\" na položce \"%s\" je pravděpodobně chybné",
                                                    {f->AsString(), d.DisplayLabel}));
            }
        }
    }

    bool result = true;
    const bool any = FValidateMsg->PocetChyb(tvmNull) > 0;
    if ((any && zobrazitInfoWarn) || FValidateMsg->MaChyby()) {
        result = FValidateMsg->Show(true);
    }
    if (any && !isVisible() && result) {
        // A hidden form saved by code shows its messages to the user first.
        FValidateMsg->Clear();
        if (isModal()) setVisible(true);
        else Dialogs().exec(*this, DialogRequest{QStringLiteral("FormUrEdit"), windowTitle(), QString(), {}, 0});
        // The user may have edited the shown form, so the checks run again once it is confirmed.
        // Passing false keeps mere warnings from opening the message window a second time.
        return GetRes() ? ValidateData(false) : false;
    }
    FValidateMsg->Clear();
    return result;
}

// Looks in the table for another record with the same number. Also returns true when there is
// nothing to compare: no record, no number field in the class or none in the dataset.
bool TfFormUrEdit::IsCisloUnique()
{
    const TZaznamClass *cls = GetZaznamClass();
    if (!cls || !FZaznam) return true;
    const QString pole = cls->GetFieldNumber(false);
    if (pole.isEmpty() || (FdsMaster && !FdsMaster->FindField(pole))) return true;
    QString where = numberCondition(*cls, pole, FZaznam->GetVariant(pole));
    const QString additional = cls->GetFieldNumberAdditional();
    // The number only has to be unique within the additional field and the type, where the class
    // has them; the same number under another type is no duplicate.
    if (!additional.isEmpty())
        where += QStringLiteral(" AND ") + numberCondition(*cls, additional, FZaznam->GetVariant(additional));
    QString typ;
    if (!cls->GetFieldType().isEmpty())
        typ = QStringLiteral("AND ") + cls->GetFieldType() + QStringLiteral(" = ") +
              QString::number(VarToIntDef(FZaznam->GetVariant(cls->GetFieldType()), 0));
    // Id <> FID keeps a stored record from finding itself. A new record has FID -1 after a failed
    // save, which rules out no real row.
    const auto q = UrOpenQuery(cls->PrefDb(FPripojeni),
                               Format("SELECT Id FROM %s WHERE %s %s AND Id <> %d", {cls->GetTableName(), where, typ, FID}));
    return q->IsEmpty();
}

// False makes MDToTable abort before anything is written. A deleted record can't be saved at all;
// a record changed by someone else can, if the user agrees to overwrite it, and that consent is
// logged.
bool TfFormUrEdit::checkConcurrency()
{
    if (!FZaznam) return true;
    const QString kdo = QStringLiteral("\r\nZáznam: ") + FZaznam->Class().GetName() +
                        QStringLiteral(" Id: ") + QString::number(FZaznam->Id());
    switch (FZaznam->State()) {
    case zsUnModified:
        return true;
    case zsDeleted: {
        const QString text = QStringLiteral("Zatím co jste pracoval/a, byl tento záznam smazán.") + kdo;
        WriteLog(lsInfo, text);
        MsgBox(text, MB_ICONWARNING);
        return false;
    }
    case zsModified: {
        const QString text = QStringLiteral("Zatím co jste pracoval/a, byl tento záznam změněn.\r\nOpravdu chcete Vaše "
                                            "změny uložit? Změny druhého uživatele mohou být přepsány.") +
                             kdo;
        WriteLog(lsDebug, text);
        if (MsgBox(text, 52) != IDYES) return false;
        WriteLog(lsInfo, QStringLiteral("Uživatel uložil záznam, který byl již změněn jiným uživatelem."));
        return true;
    }
    }
    // Reached only with a state outside the three cases, each of which returns.
    RaiseUnexpected(QStringLiteral("TfFormUrEdit.MDToTable"));
}

// Draws the pending number with GetNextCislo(true), which also writes the value to the series.
// Called inside the transaction of MDToTable, so false or an exception takes the draw back with
// the rollback.
bool TfFormUrEdit::drawNumberAtSave()
{
    const auto &cls = static_cast<const TStdZaznamBaseClass &>(FZaznam->Class());
    const QString pole = cls.GetFieldNumber(true);
    Field *fNumber = FdsMaster->FieldByName(pole);
    auto draw = [&] {
        if (FdsMaster->State() != dsEdit && FdsMaster->State() != dsInsert) FdsMaster->Edit();
        fNumber->SetValue(Variant(GetNextCislo(true)));
    };
    try {
        draw();
        if (!IsCisloUnique()) {
            // Another instance used the number meanwhile: count the series again once.
            cls.GetCisRadaClass()->ReIndex(FPripojeni);
            draw();
            if (!IsCisloUnique()) {
                const QString text = Format("Automaticky přidělené číslo \"%s\" záznamu \"%s\" již existuje. Zadejte "
                                            "číslo ručně, tak aby bylo jedinečné.",
                                            {fNumber->AsString(), windowTitle()});
                const int idRady = VarToIntDef(FdsMaster->FieldByName(QStringLiteral("_IdCisRady"))->Value(), 0);
                WriteLog(lsError, text);
                WriteLog(lsError, QStringLiteral("Číselná řada: ") + cls.GetCisRadaClass()->AsString(idRady));
                MsgBox(text, MB_ICONERROR);
                // After two duplicates the number is emptied and left to the user; false then
                // aborts the save.
                fNumber->SetValue(Variant::null());
                return false;
            }
        }
    } catch (const EPreteceniCisRady &) {
        // Unlike PriradCisloZRady, the overflow is passed on here, because the save must not go on
        // without its number.
        VynulujCislo();
        throw;
    }
    // Stored after the last draw, so that after a repeat the parts belong to the second number and
    // not to the first.
    if (cls.MaKodVarKodFix()) {
        FdsMaster->FieldByName(pole + QStringLiteral("Fix"))->SetValue(Variant(CisloPevnaCast));
        FdsMaster->FieldByName(pole + QStringLiteral("Var"))->SetValue(Variant(CisloPromennaCast));
    }
    FFieldCisRadaChanged = false;
    return true;
}

// Settles the number before the record is written. assigned tells that it came from a series and
// was dealt with there, so the last check is left out. False means the user has already seen a
// message; the caller then aborts quietly.
bool TfFormUrEdit::numberBeforeWrite(bool &assigned)
{
    assigned = false;
    const TZaznamClass *cls = GetZaznamClass();
    if (!cls) return true;
    if (UsesCisRada()) {
        const auto &docCls = static_cast<const TStdZaznamBaseClass &>(*cls);
        const QString pole = docCls.GetFieldNumber(true);
        Field *idRady = FdsMaster->FieldByName(QStringLiteral("_IdCisRady"));
        // Must run before the branches below, as drawNumberAtSave clears the flag tested here.
        if (!FNewRecord && (FFieldCisRadaChanged || FZaznam->FieldChanged(pole))) {
            docCls.ResetujCisRady();
            TZaznamClass::SendRefresh(docCls.GetCisRadaClass()->GetApl(), true);
        }
        if (FFieldCisRadaChanged) {
            if (!drawNumberAtSave()) return false;
            // No PostCislo on this path: the draw has already written the value to the series. The
            // branch below needs it, because its number was assigned with GetNextCislo(false).
            assigned = true;
        } else if (PridelovatCisloPredem() && VarToIntDef(idRady->Value(), 0) > 0) {
            // The number was assigned when the series was chosen, so another user may have saved
            // it since. If the user agrees, the next number of the same series is taken; otherwise
            // the save ends.
            if (!IsCisloUnique()) {
                const QString cislo = FdsMaster->FieldByName(pole)->AsString();
                const QString text =
                    FNewRecord ? Format("Zatímco jste pracoval/a, někdo jiný uložil záznam s číslem \"%s\".\r\nPřejete si "
                                        "přidělit nové číslo podle téže číselné řady?",
                                        {cislo})
                               : Format("Záznam s číslem %s již existuje. Zadejte jiné číslo.\r\nPřejete si přidělit nové "
                                        "číslo podle téže číselné řady?",
                                        {cislo});
                WriteLog(lsInfo, text);
                if (FdsMaster->State() != dsEdit && FdsMaster->State() != dsInsert) FdsMaster->Edit();
                if (MsgBox(text, 49) != IDOK) return false;
                PriradCisloZRady();
            }
            assigned = true;
            docCls.GetCisRadaClass()->PostCislo(*FZaznam, VarToIntDef(idRady->Value(), 0), GetKodPokl(),
                                             CisloPromennaCast, FPripojeni);
        }
    }
    // Covers typed numbers and classes without series. It raises instead of returning false, as no
    // message has been shown yet.
    if (!assigned && !IsCisloUnique())
        RaiseError(QStringLiteral("Záznam s tímto číslem již existuje. Zadejte jiné číslo."), MB_ICONWARNING);
    return true;
}

// Writes master and details in one transaction. Any exception on the way, Abort included, rolls
// both connections back and puts the form, the record and the details into the state before the
// save.
void TfFormUrEdit::MDToTable()
{
    // Asked before the transaction begins, so a refusal has nothing to undo.
    if (!checkConcurrency()) Abort();
    const TZaznamClass *cls = GetZaznamClass();
    // Such a form writes no tables here, but its number is still settled and checked.
    if (SkipTableWrite()) {
        bool assigned = false;
        if (!numberBeforeWrite(assigned)) Abort();
        return;
    }

    TFormLockEvent lock(*this);
    // What the records hold as stored before the write: the rollback of a
    // failed save puts it back, so the form shows what the user had and the
    // next save writes everything again.
    DetailList->DropRestorePoints();
    std::optional<TZaznamSnapshot> master;
    if (FZaznam) master = TakeZaznamSnapshot(*FZaznam);
    // Remembered now because drawNumberAtSave and VynulujCislo both clear the flag, and the
    // failure handler needs its value from before the save.
    const bool pendingNumber = FFieldCisRadaChanged;
    // The transaction begins before a number is drawn: a failed save hands
    // the number back with the rollback and leaves no gap in the series.
    // Inside a caller's transaction the save is a nested level of it, so a
    // failure still undoes exactly the save's own writes.
    TAdoConnectionMX *local = FPripojeni.UseLocal && cls && cls->GetLocal() ? FPripojeni.dbLocal : nullptr;
    TUrTransLevel server, localLevel;
    server.Begin(FPripojeni.dbServer,
                 QStringLiteral("TfFormUrEdit.MDToTable ") + (FZaznam ? FZaznam->Class().GetName() : QString()));
    localLevel.Begin(local, QString());
    {
        // Runs only when an exception leaves this block. The databases are rolled back first, in
        // the reverse order of Begin, then the data in memory follows.
        const auto undo = OnScopeFailure([&] {
            localLevel.Rollback();
            server.Rollback();
            // The failure of the save is on its way: a failure of the restore is only logged.
            guardedStep([&] {
                DetailList->RestoreStoredState();
                if (FdsMaster && (FdsMaster->State() == dsEdit || FdsMaster->State() == dsInsert))
                    FdsMaster->Cancel();
                if (FZaznam && master) RestoreZaznamSnapshot(*FZaznam, *master);
            });
            // A failure after Post leaves FID with the Id of a row that the rollback removed. Back
            // at -1 in form, record and details, the record counts as new and the next save
            // inserts it again.
            if (FNewRecord) {
                FID = -1;
                guardedStep([&] {
                    if (FZaznam) FZaznam->SetId(-1);
                    if (FdsMaster && FdsMaster->State() == dsEdit) FdsMaster->Post();
                    DetailList->SetIdRec(-1);
                });
            }
            // The rollback took a drawn number's counter back: draw again next time.
            if (pendingNumber) FFieldCisRadaChanged = true;
        });
        bool assigned = false;
        if (!numberBeforeWrite(assigned)) Abort();
        UpznToMD();
        if (FZaznam) {
            // Post comes first because a new record gets its Id from it. AfterSaveHook is still
            // inside the transaction, so an exception from it undoes the whole save.
            FZaznam->Post();
            AfterSaveHook();
            FID = FZaznam->Id();
        }
        if (FdsMaster && (FdsMaster->State() == dsEdit || FdsMaster->State() == dsInsert)) FdsMaster->Post();
        DetailList->PrepareSave();
        // The details need the master's Id before they write their rows; for a new record it is
        // known only since the Post above.
        DetailList->SetIdRec(FID);
        DetailList->MDsToTables();
        if (cls)
            if (auto *md = dynamic_cast<TAdoMD *>(cls->GetMemoryTable()))
                md->RefreshRecord(Format("Id = %d", {FID}));
        localLevel.Commit();
        server.Commit();
    }
    DetailList->DropRestorePoints();
    // What the details do only once their rows are committed (files of removed attachments).
    if (FPripojeni.dbServer && !server.Joined()) DetailList->AfterCommit();
}

// Tells the lists about the saved record and whether they must sort again. That is so for a new
// record, or when an open list of the same GetTypTabAg is sorted by a changed field. If one list
// is sorted by a date and only a note changed, seradit stays false and the rows keep their order.
void TfFormUrEdit::RefreshSezn(const StringArray &changeFieldNames)
{
    if (!FZaznam) return;
    bool seradit = FNewRecord;
    if (!seradit && FormUrSeznList()) {
        const TTypTabAg identity = GetTypTabAg();
        for (int i = 0; i < FormUrSeznList()->Count() && !seradit; ++i) {
            auto *list = dynamic_cast<TfFormUrSeznBase *>(FormUrSeznList()->GetItem(i));
            const TZaznamClass *listClass = FormUrSeznList()->GetItem(i)->GetZaznamClass();
            if (!list || !listClass || !(listClass->GetTypTabAg() == identity) || !list->Sort()) continue;
            // Names are compared without regard to case, as the sort may spell a field differently
            // from its definition.
            for (const QString &name : list->Sort()->FFieldNames)
                if (changeFieldNames.contains(name, Qt::CaseInsensitive)) seradit = true;
        }
    }
    FZaznam->SendRefreshSezn(seradit);
}
