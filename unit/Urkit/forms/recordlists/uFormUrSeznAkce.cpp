// The record list's actions: new, open, copy and delete records, the
// read-only mode, the keyboard of the grid, commands by number and the mass
// edit of the marked records.
#include "uFormUrSezn.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "LogMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Field.h"
#include "Format.h"
#include "StringFunctions.h"
#include "SeznGrid.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDBNavigatorMX.h"
#include "FormUrSeznClass.h"
#include "uFormInfo.h"
#include "uFormUrEdit.h"
#include "uInputValueMX.h"
#include "uProgressBarMX.h"
#include "uStdZaznamBase.h"
#include "uTabUr.h"
#include "uUrEvControls.h"
#include "uValidateMsg.h"
#include "uZaznamTransakce.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QScopeGuard>

namespace {
// The delete confirmation: "Smazat" only while some record may go.
class TValidateMsgDelete : public TValidateMsg {
public:
    // An empty message list counts as consent, so the caller goes on without a window. "Storno" is
    // shown whatever allowCancel says, because a deletion can be refused at this point in every
    // case.
    bool Show(bool allowCancel) override
    {
        (void)allowCancel;
        if (Messages().empty()) return true;
        buildWindow();
        TfValidateMsgForm &w = *Window();
        w.setWindowTitle(Caption);
        // The two counts are equal when nothing but errors was collected. "Smazat" is then
        // disabled, and the return value below stays false however the window is closed.
        const bool allErrors = PocetChyb(tvmError) == PocetChyb(tvmNull);
        w.btnOK->setText(QStringLiteral("Smazat"));
        w.btnOK->setVisible(true);
        w.btnOK->setEnabled(!allErrors);
        w.btnCancel->setText(QStringLiteral("Storno"));
        w.btnCancel->setVisible(true);
        w.btnZavrit->setVisible(false);
        w.JsouWarningy = true; // the focus on "Storno"
        QStringList texts;
        for (const TValidateMsgRec &r : Messages()) texts << r.Msg;
        Dialogs().exec(w, {QStringLiteral("ValidateMsg"), Caption, texts.join(QLatin1Char('\n')),
                           {w.btnOK->text(), w.btnCancel->text()}, MB_ICONQUESTION});
        return !allErrors && w.Res();
    }
};

// The mass edit's report: only "Zavřít".
class TValidateMsgHromadnaOprava : public TValidateMsg {
public:
    // True means there was nothing to report. Once the window has been shown the result is false,
    // and DoHromadnaOprava does not use it, since the edits are committed by then.
    bool Show(bool) override
    {
        if (Messages().empty()) return true;
        buildWindow();
        TfValidateMsgForm &w = *Window();
        w.setWindowTitle(Caption);
        w.btnOK->setVisible(false);
        w.btnCancel->setText(QStringLiteral("Zavřít"));
        w.btnCancel->setVisible(true);
        w.btnZavrit->setVisible(false);
        w.JsouWarningy = true;
        QStringList texts;
        for (const TValidateMsgRec &r : Messages()) texts << r.Msg;
        Dialogs().exec(w, {QStringLiteral("ValidateMsg"), Caption, texts.join(QLatin1Char('\n')), {w.btnCancel->text()},
                           MB_ICONERROR});
        return false;
    }
};
} // namespace

// --- Read-only mode and flags ------------------------------------------------

void TfFormUrSezn::SetReadOnlySezn(bool value)
{
    FReadOnlySezn = value;
    // The same flag drives all the writing commands together. The preview button is the reverse of
    // the navigator, so a read-only list still offers a way to open the record.
    for (QAction *a : {mNovaPolozka, mKopiePolozky, mOprava, mHromadnaOprava, mSmazatStorno}) a->setEnabled(!value);
    panelDBNavig->setVisible(!value);
    btnNahled->setVisible(value);
    RefreshMenu();
}

// The read-only state comes from the connection settings of Pripojeni(), not from FReadOnlySezn
// directly. Either that state or the pick mode gives empty flags, with which EditRecord skips its
// write check and opens the record without edit mode.
TFormUrEditFlags TfFormUrSezn::EditableFlags()
{
    const bool editable = !Pripojeni().ReadOnly && !FVyberZaznamu;
    return editable ? TFormUrEditFlags{faefEditMode} : TFormUrEditFlags{};
}

// --- New and existing records ------------------------------------------------

void TfFormUrSezn::CheckInsertRecord()
{
    // A list without a record class has nothing to ask about write access, so only the pick mode
    // is tested for it.
    const TZaznamClass *cls = GetZaznamClass();
    if (cls) cls->CheckReadOnly(Pripojeni());
    if (FRozpracMod == rmAno)
        throw EErrorMX(QStringLiteral("V režimu výběru rozpracovaného dokladu nelze zakládat nové doklady."),
                       MB_ICONWARNING);
}

// Opens the edit form for a record that does not exist yet, which is what Id -1 says. The callers
// here pass idSablona -1 for a blank record, the current id for a copy, and an id with jeVzor true
// for a record made from a pattern.
void TfFormUrSezn::InsertRecord(int idSablona, bool jeVzor)
{
    // The check comes before the form factory is asked for, so a refused insert raises its error
    // even in a list that has no edit form.
    CheckInsertRecord();
    const TEditFormFactory factory = GetEditFormClass();
    if (!factory) return;
    TFormUrEditOpen args;
    args.Id = -1;
    args.Style = EditFormStyle();
    args.Pripojeni = Pripojeni();
    args.Flags = {faefEditMode};
    args.Sender = this;
    args.IdSablona = idSablona;
    args.JeVzor = jeVzor;
    TfFormUrEdit::OpenCreated(factory(args.Flags), args);
}

// Opens the current row's record. It returns quietly when there is no form, no open table, no id
// column or no row, so a caller that wants the user told has to test first, as
// DBNavigatorV1ClickEdit does.
void TfFormUrSezn::EditRecord(TFormUrEditFlags flags)
{
    const TZaznamClass *cls = GetZaznamClass();
    // Write access matters only for edit mode. With empty flags the check is skipped and a
    // read-only register can still be viewed.
    if (flags.contains(faefEditMode) && cls) cls->CheckReadOnly(Pripojeni());
    const TEditFormFactory factory = GetEditFormClass();
    // The field is looked up only in an active table. The null pointer stands for a closed table
    // as well as for a missing column, and the condition below tests it before touching the row.
    Field *id = FAdoMD->Active() ? FAdoMD->FindField(QStringLiteral("id")) : nullptr;
    if (!factory || !id || FAdoMD->IsEmpty() || id->IsNull()) return;
    TFormUrEditOpen args;
    args.Id = id->AsInteger();
    args.Style = EditFormStyle();
    args.Pripojeni = Pripojeni();
    args.Flags = flags;
    args.Sender = this;
    TfFormUrEdit::OpenCreated(factory(flags), args);
}

void TfFormUrSezn::DBNavigatorV1ClickInsert()
{
    if (FReadOnlySezn) throw EErrorMX(QStringLiteral("Seznam je v režimu pouze pro čtení."), MB_ICONWARNING);
    InsertRecord(-1, false);
}

void TfFormUrSezn::DBNavigatorV1ClickEdit()
{
    if (!FAdoMD->Active() || FAdoMD->IsEmpty()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"));
    EditRecord(EditableFlags());
}

void TfFormUrSezn::DBNavigatorV1ClickDelete()
{
    DeleteRecords();
}

void TfFormUrSezn::KopiePolozky()
{
    Field *id = FAdoMD->Active() ? FAdoMD->FindField(QStringLiteral("id")) : nullptr;
    if (id && !FAdoMD->IsEmpty() && !id->IsNull()) InsertRecord(id->AsInteger(), false);
}

// Lets the user pick a pattern record in a second, read-only list of the same class, narrowed to
// rows whose pattern field is true, and then inserts a new record from the picked one. Cancelling
// the pick inserts nothing.
void TfFormUrSezn::NovaPolozkaDleVzoru()
{
    const TZaznamClass *cls = GetZaznamClass();
    MX_ASSERT(cls);
    const TFieldDefMX vzor = cls->GetFieldDefVzor();
    MX_ASSERT(!vzor.FieldName.isEmpty());
    const TTypDB typDB = SeznTypDB();
    QString sql = GetFieldDefSql(vzor, typDB);
    // The definition's own SQL is used as a format whose %s takes the table name. Without one the
    // plain column is used: for a table T and a field Vzor the condition becomes "T.Vzor = "
    // followed by the database's number for true.
    if (sql.isEmpty()) sql = QStringLiteral("%s.") + vzor.FieldName;
    const QString condition =
        Format(sql, {cls->GetTableName()}) + QStringLiteral(" = ") + QString::number(BoolToSQL(true, typDB));
    int id = -1;
    MX_ASSERT(FormClass());
    if (VyberRecord(*FormClass(), id, rmNull, true, condition)) InsertRecord(id, true);
}

bool TfFormUrSezn::IsInsertKey(int key, Qt::KeyboardModifiers shift) const
{
    return key == Qt::Key_F3 && !(shift & Qt::ControlModifier) && !FReadOnlySezn;
}

// Tries the list's own shortcuts in order and passes the key to the base only if none took it. The
// order matters: the plain insert key is tested before Ctrl+F3, and Ctrl+F7 before Alt+F7. A key
// whose condition fails, such as F8 in a read-only list, still reaches the base.
void TfFormUrSezn::DBGridEhKeyDown(TDBGridMX &grid, int &key, Qt::KeyboardModifiers shift)
{
    const bool writable = !FReadOnlySezn;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool alt = shift & Qt::AltModifier;
    // The key is cleared before the action runs, so it counts as handled even if the action raises
    // an error, and the base handler below is skipped.
    auto consume = [&key](auto &&action) {
        key = 0;
        action();
    };
    // IsInsertKey is virtual and comes first, so a list class that claims another key for
    // inserting takes it away from every shortcut below.
    if (IsInsertKey(key, shift)) consume([this] { InsertRecord(-1, false); });
    else if (key == Qt::Key_F3 && ctrl) {
        // Ctrl+F3 is swallowed even when copying is not possible, so the base never gets it as
        // some other F3 command.
        if (writable && mKopiePolozky->isVisible() && mKopiePolozky->isEnabled()) consume([this] { KopiePolozky(); });
        else key = 0;
    } else if (key == Qt::Key_F6 && FAdoMD->FindField(QStringLiteral("id")))
        consume([this] { EditRecord(EditableFlags()); });
    else if (key == Qt::Key_F8 && writable && mSmazatStorno->isVisible())
        consume([this] { DBNavigatorV1ClickDelete(); });
    else if (key == Qt::Key_F7 && ctrl && FiltrVisible() && Filtr())
        consume([this] { VyberFiltru(); });
    else if (key == Qt::Key_F7 && alt && FiltrVisible())
        consume([this] { OznacitDleFiltru(); });
    else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is consumed in every case. With FEnterEditRecord it opens the record. Otherwise it
        // confirms the choice, but only in a modal or picking list, and in a plain list it does
        // nothing.
        consume([this] {
            if (FEnterEditRecord) {
                if (FAdoMD->Active() && !FAdoMD->IsEmpty()) EditRecord(EditableFlags());
            } else if (isModal() || FVyberZaznamu) {
                btnOKClick();
            }
            FlushKeyboardMessages();
        });
    } else if ((key == Qt::Key_T || key == Qt::Key_F5) && ctrl && mTrideni->isVisible() && mTrideni->isEnabled())
        consume([this] { ShowSortDialog(); });
    else if (key == Qt::Key_F4 && ctrl)
        consume([this] { close(); });
    else if (key == Qt::Key_Slash && mSpecialSelect->isVisible() && mSpecialSelect->isEnabled() &&
             !grid.IncrementalSearching())
        consume([this] { SpecialSelect(); });
    else if (key == Qt::Key_Tab && !ctrl && !alt && pmDetailSeznPresun->menuAction()->isVisible())
        consume([this] { ShowPresunChooser(); });
    if (key != 0) TfFormUrSeznBase::DBGridEhKeyDown(grid, key, shift);
}

// Runs a command by its number, for callers that hold only a tag. The numbers are a contract with
// those callers, so an existing one must keep its meaning. Unknown numbers are ignored, and a list
// class can override the method to add its own.
void TfFormUrSezn::DoTagAction(int tag)
{
    switch (tag) {
    case 1: DBNavigatorV1ClickInsert(); break;
    case 2: DBNavigatorV1ClickEdit(); break;
    // Going through the button keeps its state in force, because QAbstractButton::click does
    // nothing on a disabled button.
    case 3: BtnVyhledat->click(); break;
    case 5: SetSelRecAll(tsZrusitOznaceni); break;
    case 6: VyberFiltru(); break;
    case 10: mNastaveniSloupcu->trigger(); break;
    case 13: SpecialSelect(); break;
    case 14: HromadnaOprava(); break;
    case 15: DBNavigatorV1ClickDelete(); break;
    case 17: KopiePolozky(); break;
    default: break;
    }
}

void TfFormUrSezn::LinkClick(const QString &linkParam)
{
    if (SameText(linkParam, QStringLiteral("LinkInsert"))) InsertRecord(-1, false);
    else if (SameText(linkParam, QStringLiteral("LinkEdit"))) EditRecord({faefEditMode});
    else if (SameText(linkParam, QStringLiteral("LinkVyhledat"))) BtnVyhledat->click();
    else if (SameText(linkParam, QStringLiteral("LinkTisk"))) PageList->setCurrentWidget(tsTisk);
    else if (SameText(linkParam, QStringLiteral("LinkDelete"))) DeleteRecords();
}

// --- Deleting ----------------------------------------------------------------

void TfFormUrSezn::DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM)
{
    typeVM = tvmQuestion;
    const TZaznamClass *cls = GetZaznamClass();
    const QString numberField = cls ? cls->GetFieldNumber(false) : QString();
    const Field *f = numberField.isEmpty() ? nullptr : ds.FindField(numberField);
    text = Format(QStringLiteral("Záznam číslo: \"%s\""), {f ? f->AsString() : QString()});
}

// Fills in the message and type of each item from rows read fresh from the database, not from the
// list's table, which may be out of date. The items must arrive with their ids set. An empty list
// returns before the class is used or any SQL is composed.
void TfFormUrSezn::CheckDeleteRecords(TValidateMsgIdRecs &items)
{
    const TZaznamClass *cls = GetZaznamClass();
    IntegerArray ids;
    for (const TValidateMsgIdRec &i : items) ids << i.Id;
    if (ids.isEmpty()) return;
    const QString sql = Format(QStringLiteral("select * from %s where %s"),
                               {cls->GetTableName(), IntArraySqlCondition(QStringLiteral("id in"), ids)});
    // One query reads all the records, and each item then finds its row by id, so the number of
    // statements does not grow with the number of marked records.
    auto q = OpenQuery(sql, true, true, cls->PrefDb(Pripojeni()));
    IntegerArray vanished;
    for (TValidateMsgIdRec &item : items) {
        // An item already refused keeps its message. An override can therefore set its own errors
        // first and then call this method.
        if (item.TypeVM == tvmError) continue;
        if (!q->Locate(QStringLiteral("id"), Variant(item.Id))) {
            vanished << item.Id;
            continue;
        }
        DotazDelete(*q, item.Msg, item.TypeVM);
    }
    // A single vanished record stops the whole deletion, the remaining records included. The
    // exception leaves DeleteRecords before its confirmation, so the user has to start again on
    // the updated list.
    if (!vanished.isEmpty()) {
        // Another user deleted them: the list drops them before it says so.
        DeleteRecordAdoMD(vanished);
        throw EErrorMX(QStringLiteral("Zatím co jste pracoval/a, byl tento záznam smazán."), MB_ICONWARNING);
    }
}

// Shows the confirmation and narrows ids to the records that may go. A refusal ends the whole
// command through Abort, so returning from here means consent, though ids may still be empty.
void TfFormUrSezn::showDeleteMessages(const TValidateMsgIdRecs &items, IntegerArray &ids)
{
    TValidateMsgDelete messages;
    messages.Caption = QStringLiteral("Smazání záznamu");
    // At most the first 100 items give a message, but ids below is rebuilt from all of them. With
    // 250 marked records the window speaks of 100, and confirming it covers every one of the 250
    // that is not an error.
    for (size_t i = 0; i < items.size() && i < 100; ++i)
        if (!items[i].Msg.isEmpty()) messages.AddValidateMsg(items[i].TypeVM, items[i].Msg);
    ids.clear();
    for (const TValidateMsgIdRec &item : items)
        if (item.TypeVM != tvmError) ids << item.Id;
    if (!messages.Messages().empty() && !messages.Show(true)) Abort();
}

// The steps depend on each other: choose the rows, check them against the database, let the user
// confirm, then delete. Only after the confirmation are GetTypSmazani and BeforeDeleteRecords
// called, so an override may assume there that the user agreed and that ids holds no refused
// record.
void TfFormUrSezn::DeleteRecords()
{
    if (!FAdoMD->Active() || FAdoMD->IsEmpty()) throw EErrorMX(QStringLiteral("Není žádný záznam"), MB_ICONWARNING);
    const TZaznamClass *cls = GetZaznamClass();
    MX_ASSERT(cls);
    cls->CheckReadOnly(Pripojeni());
    bool marked = false;
    if (FSelCount > 0) {
        const int answer =
            UserDialog(QStringLiteral("Mazání záznamů"), windowTitle(),
                       {QStringLiteral("Aktuální záznam"), QStringLiteral("Označené záznamy")}, false,
                       MB_ICONINFORMATION);
        // The answer is the index of the offered choice: 0 is the current record, 1 the marked
        // ones. Without any marked rows the question is skipped and the current record is taken.
        marked = answer == 1;
    }
    IntegerArray ids = marked ? GetSelRecList() : IntegerArray{FAdoMD->FieldByName(QStringLiteral("id"))->AsInteger()};
    TValidateMsgIdRecs items;
    for (int id : ids) {
        TValidateMsgIdRec item;
        item.Id = id;
        items.push_back(item);
    }
    CheckDeleteRecords(items);
    showDeleteMessages(items, ids);
    if (ids.isEmpty()) return;
    TTypSmazaniDoklSet set = 0;
    GetTypSmazani(marked, set);
    BeforeDeleteRecords(ids);
    // Marked records go through the bulk method, which updates the list itself and reports failure
    // by returning false. The follow-up steps then do not run. The current record is deleted
    // directly below, where an exception reaches the caller.
    if (marked) {
        if (DeleteMarkedRecords(set, ids)) {
            AfterDeleteRecords();
            TZaznamClass::SendRefresh(cls->GetApl(), SeznConnection() && SeznConnection()->InTransaction());
        }
        return;
    }
    Field *idField = FAdoMD->FieldByName(QStringLiteral("id"));
    MX_ASSERT(!idField->IsNull());
    const int id = idField->AsInteger();
    // The cancelled state is read before the delete, since afterwards a record just cancelled
    // could not be told from one that had been cancelled already. Only the latter gets the
    // message.
    bool wasCancelled = false;
    if (const QString del = cls->GetFieldDel(); !del.isEmpty())
        if (Field *f = FAdoMD->FindField(del)) wasCancelled = !f->IsNull() && f->AsBoolean();
    const QString logCislo = cls->GetNumberLog(*FAdoMD, true);
    const TTypStornoDokl result =
        cls->Delete(nullptr, id, 0, logCislo, Pripojeni(), false, GetTypStornoDokl(), set, false);
    if (result == tsdStorno && wasCancelled) MsgBox(GetTextZaznamSmazan(), MB_ICONWARNING);
    AfterDeleteRecords();
    RecalcSumList();
}

// Deletes the ids in one call and brings the list into line with the outcome: cancelled records
// still exist and are read again, deleted ones are dropped from the table. True means that both
// steps went through.
bool TfFormUrSezn::DeleteMarkedRecords(TTypSmazaniDoklSet set, const IntegerArray &ids)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including the rethrown abort. Each
    // setOverrideCursor call needs its matching restore, or the wait cursor would stay on.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    std::unique_ptr<TfFormInfo> info;
    // The information window appears from six records up and only over a visible list. For five or
    // fewer the wait cursor has to do.
    if (ids.size() >= 6 && isVisible()) {
        info = std::make_unique<TfFormInfo>(this);
        info->Info(QStringLiteral("Probíhá mazání záznamů..."));
    }
    const TZaznamClass *cls = GetZaznamClass();
    try {
        const TTypStornoDokl result =
            cls->Delete(nullptr, ids, Pripojeni(), false, GetTypStornoDokl(), set, true, -1, QString());
        switch (result) {
        case tsdStorno: RefreshRecord(ids, false, nullptr, true); break;
        case tsdSmazat: DeleteRecordAdoMD(ids); break;
        default: RaiseUnexpected();
        }
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // The information window is removed first, so that it does not stay up beside the error
        // message.
        info.reset();
        MsgBox(e.message(), MB_ICONERROR);
        return false;
    }
    return true;
}

void TfFormUrSezn::AfterDeleteRecords()
{
    // The cast gives null both for a list without a record class and for a class of another kind,
    // and then there is nothing to reset.
    if (const auto *cls = dynamic_cast<const TStdZaznamBaseClass *>(GetZaznamClass())) cls->ResetujCisRady();
}

// --- Mass edit ---------------------------------------------------------------

void TfFormUrSezn::HromadnaOprava()
{
    if (FSelCount <= 0)
        throw EErrorMX(QStringLiteral("Nejprve označte položky pro hromadnou opravu"), MB_ICONWARNING);
    const TZaznamClass *cls = GetZaznamClass();
    MX_ASSERT(cls);
    int pravo = cls->GetPristup(tpHromadnaOprava);
    // -1 means that the class has no separate right for the mass edit, and the ordinary edit right
    // is used instead. If that is not positive either, no rights check is made here.
    if (pravo == -1) pravo = cls->GetPristup(tpOprava);
    // No other access check is installed: the rights module decides.
    if (pravo > 0 && TabUr()) TabUr()->PristupUr(pravo);

    TFieldDefsMXArray defs;
    GetHromadnaOpravaFieldDefs(defs);
    TFieldDefsMXArray offered;
    for (const TFieldDefMX &d : defs)
        if (d.Visible && (d.Vlastnosti.contains(fdvHromadneOpravy) ||
                          d.Vlastnosti.contains(fdvHromadneOpravy_BezRozsireneZmeny)))
            offered.push_back(d);
    QString fieldName;
    bool chosen = false;
    // The hook replaces the dialog completely. It has to return the name of a field in defs,
    // because the name is looked up there afterwards and an unknown one fails the assertion.
    if (ChooseMassEditField) {
        chosen = ChooseMassEditField(offered, fieldName);
    } else {
        // The labels run parallel to offered, so the chosen index can be used directly on it. With
        // nothing to offer, the dialog is skipped and the command ends quietly.
        QStringList labels;
        for (const TFieldDefMX &d : offered) labels << PipeToSeparator(d.DisplayLabel, QStringLiteral(" - "), true);
        int index = 0;
        chosen = !labels.isEmpty() &&
                 InputRadioIndex(index, labels.join(QLatin1Char('\n')), QString(),
                                 QStringLiteral("Vyberte pole pro hromadnou opravu"));
        if (chosen) fieldName = offered[static_cast<size_t>(index)].FieldName;
    }
    if (!chosen) return;
    FHromadnaOpravaFieldName = fieldName;
    const int i = IndexOfFieldDef(fieldName, defs);
    MX_ASSERT_MSG(i >= 0, fieldName);
    const TFieldDefMX def = defs[static_cast<size_t>(i)];
    Variant value;
    QString separator;
    bool extended = false, atEnd = false;
    if (!InputHromadnaOpravaValue(def, value, separator, extended, atEnd)) return;
    // Up to 49 marked records have their rows read again one by one. From 50 up the row refresh is
    // left out and the whole table is reloaded once after the edit.
    const bool refreshRows = FSelCount < 50;
    DoHromadnaOprava(def, value, separator, extended, atEnd, refreshRows);
    if (!refreshRows) RefreshTable();
}

// Asks for the new value in the way the field's type needs. extended set to true means that the
// value is combined with the stored one, and atEnd says on which side; otherwise it replaces it.
// With replaceOnly the question about the mode is skipped and the preset choice stands for
// replacing. False means cancelled, and the caller then changes nothing.
bool TfFormUrSezn::InputHromadnaOpravaValue(const TFieldDefMX &def, Variant &value, QString &separator,
                                            bool &extended, bool &atEnd)
{
    const QString caption = QStringLiteral("Hromadná oprava");
    const bool replaceOnly = def.Vlastnosti.contains(fdvHromadneOpravy_BezRozsireneZmeny);
    extended = false;
    atEnd = false;
    const TFieldType type = GetFieldDefDataType(def);
    if (def.FieldItem.TypFieldItem != tfiNull) {
        // A lookup offers its values; the chosen one replaces the field's.
        TfInputValueMX dialog(this);
        dialog.setWindowTitle(caption);
        // Without an input for the lookup the code goes on to the questions by field type below.
        if (TInputValue *v = AddLookupInput(dialog, def, GetFieldDefFullLabel(def), QStringLiteral("Prázdná hodnota"))) {
            dialog.InitForm(-1);
            dialog.Execute();
            if (!dialog.Res()) return false;
            const QString text = VarToStr(v->Value);
            if (IsStringFieldType(type)) value = Variant(text);
            else {
                bool ok = false;
                const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                value = ok ? Variant(number) : Variant::null();
            }
            return true;
        }
    }
    if (type == ftMemo || type == ftWideMemo) {
        int choice = 1; // "Zaměnit text"
        if (!replaceOnly) {
            choice = 0;
            if (!InputRadioIndex(choice, QStringLiteral("Přidat text\nZaměnit text\nSmazat text"),
                                 QStringLiteral("Změnit hodnotu"), caption))
                return false;
        }
        if (choice == 2) {
            value = Variant(QString());
            return true;
        }
        // Text added to a memo goes to the end; unlike short text, it offers no choice of side and
        // asks for no separator.
        extended = atEnd = choice == 0;
        QString text;
        if (!InputString(text, QStringLiteral("Zadejte hodnotu"), caption)) return false;
        value = Variant(text);
        return true;
    }
    if (IsStringFieldType(type)) {
        int choice = 2; // "Zaměnit text"
        if (!replaceOnly && !InputRadioIndex(choice,
                                             QStringLiteral("Přidat text na konec\nPřidat text na začátek\nZaměnit "
                                                            "text\nSmazat text"),
                                             QStringLiteral("Změnit hodnotu"), caption))
            return false;
        if (choice == 3) {
            value = Variant(); // no value at all
            return true;
        }
        if (choice < 2) {
            extended = true;
            // Choice 0 adds at the end and choice 1 at the beginning, so atEnd is true only for 0.
            // Both need the separator, which replacing and deleting do not ask for.
            atEnd = choice == 0;
            separator = QStringLiteral("; ");
            if (!InputString(separator, QStringLiteral("Zadejte oddělovač textu"),
                             QStringLiteral("Oddělit stávající text"), QChar(), 0, true, 3))
                return false;
        }
        QString text;
        if (!InputString(text, QStringLiteral("Zadejte hodnotu"), caption, QChar(), 0, false, def.Width)) return false;
        value = Variant(text);
        return true;
    }
    if (IsIntegerFieldType(type) || IsMoneyFieldType(type) || type == ftFloat) {
        int choice = 1; // "Měnit"
        if (!replaceOnly) {
            choice = 0;
            if (!InputRadioIndex(choice, QStringLiteral("Přičítat\nMěnit"), QStringLiteral("Hodnotu budete"), caption))
                return false;
        }
        extended = choice == 0;
        const QString title = extended ? QStringLiteral("Přičíst/odečíst") : QStringLiteral("Změnit hodnotu");
        if (IsIntegerFieldType(type)) {
            int n = 0;
            if (!InputInteger(n, QStringLiteral("Zadejte hodnotu"), title)) return false;
            value = Variant(n);
        } else {
            Currency c;
            if (!InputCurrency(c, QStringLiteral("Zadejte hodnotu"), title)) return false;
            value = Variant(c);
        }
        return true;
    }
    if (type == ftBoolean) {
        bool b = false;
        if (!InputBoolean(b, GetFieldDefFullLabel(def), QStringLiteral("Změnit hodnotu"))) return false;
        value = Variant(b);
        return true;
    }
    if (type == ftDate || type == ftDateTime) {
        TDateTime d = Date();
        if (!InputDate(d, QStringLiteral("Zadejte hodnotu"), QStringLiteral("Změnit hodnotu"))) return false;
        value = Variant::fromDateTime(d);
        return true;
    }
    MX_ASSERT_MSG(false, def.FieldName);
    return false;
}

// Works out one record's new value from its stored one and sets it on the record; saving is left
// to the caller. A field that is neither stored in the database nor marked IsVP is refused, as
// there is nowhere to write it.
void TfFormUrSezn::SetHromadnaOpravaValue(const TFieldDefMX &def, const Variant &value, TZaznamBase &zaznam,
                                          bool extended, bool atEnd, const QString &separator)
{
    if (!def.ExistsInDB && !def.IsVP)
        throw EErrorMX(Format(QStringLiteral("Na položce \"%s\" nelze použít funkce hromadná oprava"),
                              {def.DisplayLabel}),
                       MB_ICONWARNING);
    TSeznMassValue how;
    const TFieldType type = GetFieldDefDataType(def);
    if (extended) {
        if (type == ftMemo || type == ftWideMemo) how.kind = TSeznMassValue::Memo;
        else if (IsStringFieldType(type)) how.kind = TSeznMassValue::Text;
        else if (IsIntegerFieldType(type) || IsMoneyFieldType(type) || type == ftFloat) how.kind = TSeznMassValue::Number;
        else MX_ASSERT_MSG(false, def.FieldName);
    }
    how.AtEnd = atEnd;
    how.Separator = separator;
    how.Width = def.Width;
    Variant result = SeznMassEditValue(how, zaznam.GetVariant(def.FieldName), value);
    // The combined number is brought back to the field's own type before it is set: for an integer
    // field a result of 7.0 becomes the integer 7, and a money field gets a Currency.
    if (how.kind == TSeznMassValue::Number && IsIntegerFieldType(type)) result = Variant(qRound(result.toDouble()));
    else if (how.kind == TSeznMassValue::Number && IsMoneyFieldType(type))
        result = Variant(Currency::fromDouble(result.toDouble()));
    zaznam.SetVariant(def.FieldName, result);
}

// Loads each marked record, changes the field and saves it through the record class, so the
// class's own save logic applies. A record that fails is noted and the others go on, so the commit
// can cover part of the selection. An EAbort leaves at once, before the commit.
void TfFormUrSezn::DoHromadnaOprava(const TFieldDefMX &def, const Variant &value, const QString &separator,
                                    bool extended, bool atEnd, bool refreshRows)
{
    TValidateMsgHromadnaOprava messages;
    messages.Caption = QStringLiteral("Hromadná oprava");
    const IntegerArray ids = GetSelRecList();
    MX_ASSERT(!ids.isEmpty());
    const TZaznamClass *cls = GetZaznamClass();
    const TPripojeni pripojeni = Pripojeni();
    TAdoConnectionMX *db = cls->PrefDb(pripojeni);
    StringArray fields = cls->GetRequiredFields();
    if (StrArrayIndexOf(fields, def.FieldName) < 0) fields << def.FieldName;
    // Requires is a list separated by semicolons. "A; B" adds A and B without the blank, and a
    // name already present is not added twice.
    for (const QString &r : def.Requires.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (StrArrayIndexOf(fields, r.trimmed()) < 0) fields << r.trimmed();
    // Every stored field, so that the record's save writes only what changed.
    for (const TFieldDefMX &d : cls->GetFieldDefsMX())
        if (d.ExistsInDB && !d.IsVP && StrArrayIndexOf(fields, d.FieldName) < 0) fields << d.FieldName;
    QString selectList;
    // The aliases are set on a copy, which leaves the record class's own definitions as they are.
    TFieldDefsMXArray aliased = cls->GetFieldDefsMX();
    SetFieldDefsAlias(cls->GetTableName(), aliased);
    AddFieldsToSelect(fields, aliased, selectList, SeznTypDB(), cls->GetTableName());
    // The WHERE is left open on purpose: each slice below appends its own id condition to the same
    // text.
    const QString select =
        Format(QStringLiteral("SELECT %0:s FROM %1:s WHERE "), {selectList, cls->GetFromSQL(true, false)});
    const QString numberField = cls->GetFieldNumber(false);

    TUrTransLevel trans;
    trans.Begin(db, QStringLiteral("TfFormUrSezn.DoHromadnaOprava"));
    std::unique_ptr<TfProgressBarMX> progress;
    if (isVisible())
        progress.reset(CreateProgressBar(static_cast<int>(ids.size()), QStringLiteral("Provádím hromadnou opravu"),
                                         windowTitle(), -1, 0, true, false));
    BeforeHromadnaOprava();
    constexpr qsizetype Slice = 10000;
    // The slices bound the length of the id condition and the size of each row set. 25000 ids are
    // read as 10000, 10000 and 5000, all inside the one transaction.
    for (qsizetype start = 0; start < ids.size(); start += Slice) {
        const IntegerArray slice = ids.mid(start, Slice);
        // The id is qualified by the table name, so that a column of the same name from a joined
        // table cannot make it ambiguous.
        auto ds = OpenQuery(select + IntArraySqlCondition(cls->GetTableName() + QStringLiteral(".Id IN"), slice),
                            true, true, db);
        HromadnaOpravaDataset(false, *ds, def.FieldName);
        for (; !ds->Eof(); ds->Next()) {
            std::unique_ptr<TZaznamBase> zaznam = cls->Create(pripojeni);
            try {
                zaznam->LoadFromDataSet(ds.get(), true);
                SetHromadnaOpravaValue(def, value, *zaznam, extended, atEnd, separator);
                zaznam->Post(true, nullptr, nullptr, false);
            } catch (const EAbort &) {
                throw;
            } catch (const Exception &e) {
                QString cislo = QStringLiteral("chyba");
                if (Field *f = numberField.isEmpty() ? nullptr : ds->FindField(numberField)) cislo = f->AsString();
                messages.AddValidateMsg(tvmError,
                                        Format(QStringLiteral("Záznam číslo \"%s\" nebylo možné upravit."), {cislo}) +
                                            QStringLiteral("\r\n") + e.message());
            }
            if (progress) progress->DoStep();
        }
        if (refreshRows) TZaznamClass::SendRefresh(cls->GetApl(), db && db->InTransaction());
    }
    AfterHromadnaOprava();
    progress.reset();
    trans.Commit();
    // The rows are read again only after the commit, so the list shows what was really stored. The
    // report comes last, and the transaction does not stay open while the user reads it.
    if (refreshRows) RefreshRecord(ids, false, nullptr, true);
    if (!messages.Messages().empty()) messages.Show(false);
}
