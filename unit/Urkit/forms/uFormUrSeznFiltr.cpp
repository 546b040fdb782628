// The record list's filters: the quick time filter, stored filters by code,
// the default filter, marking by a filter and the find in the database.
#include "uFormUrSezn.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "StringFunctions.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uFormInfo.h"
#include "uInputValueMX.h"
#include "SeznTextWindow.h"
#include "uFiltrClass.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <unordered_set>

// One flag drives both the bold face and the cancel button, so the two cannot disagree on whether
// the shown filter can be cancelled.
void TfFormUrSezn::SetFiltrText(const QString &text, bool cancelVisible)
{
    labStatusFiltr->setText(SeznFiltrText(text, ownRecordsOnly()));
    labStatusFiltr->setStyleSheet(cancelVisible ? QStringLiteral("font-weight: bold; color: green")
                                                : QStringLiteral("color: green"));
    BtnZrusFiltr->setVisible(cancelVisible);
}

// The mandatory condition is joined in even when no filter is found, so where stays restricted and
// callers must read found to learn whether the code existed. Without FFiltr nothing is looked up
// and nazev keeps what the caller passed.
void TfFormUrSezn::GetFiltrWhere(const QString &kod, bool bezDotazu, QString &where, bool &found, QString &nazev)
{
    QString condition;
    found = FFiltr && FFiltr->GetFiltrSqlWhere(kod, bezDotazu, condition, nazev);
    where = SeznSqlAnd({found ? NormalizeSeznWhere(condition) : QString(), PovinnaPodminka()});
}

// Opens the list by a stored filter, always together with the mandatory condition. An empty code
// means no stored filter at all.
void TfFormUrSezn::ApplyFiltrKod(const QString &kod, bool bezDotazu)
{
    if (kod.isEmpty()) {
        SetFiltrText(QStringLiteral("Vše"), false);
        OpenTable(PovinnaPodminka());
        return;
    }
    QString where, nazev;
    bool found = false;
    GetFiltrWhere(kod, bezDotazu, where, found, nazev);
    // The guard covers every exit below, the throw for a missing filter included. The empty code
    // returned earlier, so on that path the menu item is left to the caller.
    const auto enableCancel = qScopeGuard([this] { mZrusitFiltr->setEnabled(!GetFiltrPovinny()); });
    if (!found) {
        // A stored filter that is gone: the list opens with its mandatory condition.
        OpenTable(PovinnaPodminka());
        // A missing "0001" counts as "show everything"; any other missing code raises. The table
        // is opened first, so the list has its rows by the time the error reaches the caller.
        if (kod != QLatin1String("0001"))
            throw EUrErrorFiltr(QStringLiteral("Filtr neexistuje. Kód filtru: ") + kod, MB_ICONWARNING);
        SetFiltrText(QStringLiteral("Vše"), false);
        return;
    }
    try {
        OpenTable(where);
        // The default filter is the list's resting state, so applying it offers nothing to cancel.
        // With default "0005", code "0005" shows a plain label and "0007" a bold one with the
        // button.
        const bool cancelVisible = kod != FDefFiltrRec.KodFiltru;
        SetFiltrText(nazev, cancelVisible);
        // The total needs a second query, so it is run just for the case where the hint will be
        // shown. It counts under the mandatory condition alone: 12 rows by the filter out of 340
        // gives "12" and "340".
        if (cancelVisible && !GetFiltrPovinny() && EvidenceIdentifikace().KodFiltruPodevidence.isEmpty()) {
            QString from;
            GetSqlFrom(true, from);
            const int total =
                VarToIntDef(SelectValue(ComposeSeznCount(from, PovinnaPodminka()), QString(), SeznConnection()), 0);
            ShowHint(BtnZrusFiltr,
                     Format(QStringLiteral("Počet zobrazených záznamů %d\r\nZ celkového počtu %d\r\n\r\nKliknutím na "
                                           "tlačítko \"Zrušit filtr\" zobrazíte všechny záznamy."),
                            {FAdoMD->RecordCount(), total}),
                     5000);
        }
    } catch (const EAbort &) {
        // An abort goes on unchanged and does not get the advice about the filter settings that
        // the handler below adds.
        throw;
    } catch (const Exception &e) {
        // The filter's code is put into the message because the database error by itself would not
        // tell the user which stored filter to correct.
        throw EErrorMX(QStringLiteral("Chyba při otevírání tabulky.") + QStringLiteral("\r\n") +
                           Format(QStringLiteral("Zkontrolujte nastavení filtru číslo: \"%s\""), {kod}) +
                           QStringLiteral("  \r\n\r\n") + e.message(),
                       MB_ICONWARNING);
    }
}

// Builds the condition from the date now standing in the editor, without looking at the check box.
// Callers decide whether the quick filter applies, and must set the date before they call.
QString TfFormUrSezn::quickFiltrWhere()
{
    QString column;
    GetQuickFiltrFieldName(column);
    const TDateTime date = QDateToDateTime(dateEditQuickFiltr->date());
    return SeznSqlAnd({SeznQuickFiltrWhere(column, date, SeznTypDB()), PovinnaPodminka()});
}

// While the quick filter is ticked, kod and bezDotazu are ignored. A caller that wants its code
// applied has to clear the check box first, as VyberFiltru does.
void TfFormUrSezn::OpenTableFiltr(const QString &kod, bool bezDotazu)
{
    if (!checkboxQuickFiltr->isChecked()) {
        ApplyFiltrKod(kod, bezDotazu);
        return;
    }
    // The quick filter wins over any code.
    SetFiltrText(QStringLiteral("Datum"), false);
    OpenTable(quickFiltrWhere());
}

// Puts the list back to its default filter. The quick variant uses the date already in the editor,
// which PrepareQuickFiltr sets from DniZpet.
void TfFormUrSezn::OpenTableDefFiltr(bool hlasitChybuDefFiltr, bool bezDotazu)
{
    switch (FDefFiltrRec.DefFiltr) {
    case tnfQuick: {
        OpenTable(quickFiltrWhere());
        SetFiltrText(QStringLiteral("Datum"), false);
        // The table is already open, so the tick is made under the lock: quickFiltrToggled then
        // returns before it would load the same rows again.
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        checkboxQuickFiltr->setChecked(true);
        dateEditQuickFiltr->setEnabled(true);
        return;
    }
    case tnfKod:
        try {
            ApplyFiltrKod(FDefFiltrRec.KodFiltru, bezDotazu);
        } catch (const EUrErrorFiltr &e) {
            // For a missing code ApplyFiltrKod has already opened the list with the mandatory
            // condition, so only the label is left to set. The flag decides whether the user hears
            // of it.
            if (hlasitChybuDefFiltr)
                MsgBox(e.message() + QStringLiteral("\r\n") +
                           QStringLiteral("Opravte výchozí filtr v menu Nastavení programu - Uživatelské nastavení"),
                       MB_ICONWARNING);
            SetFiltrText(QStringLiteral("Vše"), false);
        }
        return;
    case tnfNull: ApplyFiltrKod(QString(), bezDotazu); return;
    }
    // Each case above returns, so this is reached only when DefFiltr holds a value outside the
    // three.
    RaiseUnexpected();
}

void TfFormUrSezn::SetDefFiltrRec(const TDefFiltrRec &rec)
{
    // A list that does not show its filters gets an empty default record, whatever the caller
    // passes. With a mandatory condition present the quick filter's controls are left as they are.
    FDefFiltrRec = FFiltrVisible ? rec : TDefFiltrRec();
    if (FPovinneSQLWhere.isEmpty()) PrepareQuickFiltr();
}

// Sets up the quick filter's controls for the default filter without loading anything. A list that
// names no date column gets neither the menu item nor, for tnfQuick, the panel.
void TfFormUrSezn::PrepareQuickFiltr()
{
    QString column;
    GetQuickFiltrFieldName(column);
    mQuickFiltr->setVisible(!column.isEmpty());
    // The lock keeps quickFiltrToggled from opening the table when the check box is cleared below.
    SetLockEvent(true);
    const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
    switch (FDefFiltrRec.DefFiltr) {
    case tnfNull: panelQuickFiltr->setVisible(false); break;
    case tnfQuick:
        // Counts back from today: with DniZpet 30, on 31 March the editor gets 1 March. The box
        // itself is ticked later, by OpenTableDefFiltr.
        dateEditQuickFiltr->setDate(QDate::currentDate().addDays(-FDefFiltrRec.DniZpet));
        panelQuickFiltr->setVisible(!column.isEmpty());
        break;
    case tnfKod:
        panelQuickFiltr->setVisible(false);
        checkboxQuickFiltr->setChecked(false);
        dateEditQuickFiltr->setDate(QDate::currentDate());
        break;
    }
    RefreshMenu();
}

void TfFormUrSezn::quickFiltrToggled(bool on)
{
    // Done before the lock is tested, so the date editor follows the check box even when code
    // changes it silently.
    dateEditQuickFiltr->setEnabled(on);
    if (LockEvent()) return;
    // An empty code serves both directions: when ticked, OpenTableFiltr uses the date; when
    // unticked, it falls through to the list without a filter.
    OpenTableFiltr(QString(), false);
    mZrusitFiltr->setEnabled(on && !GetFiltrPovinny());
}

void TfFormUrSezn::SetQuickFiltr(bool on, TDateTime date)
{
    {
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        // A zero or negative date stands for "no date given" and becomes the earliest one the
        // editor accepts. The lock covers just this step, since the reload below has to get
        // through.
        dateEditQuickFiltr->setDate(date > 0 ? DateTimeToQDate(date) : dateEditQuickFiltr->minimumDate());
    }
    panelQuickFiltr->setVisible(true);
    // setChecked signals only a real change. If the box already has the wanted state the table is
    // opened here; otherwise the toggle does it, so either way it loads once.
    if (checkboxQuickFiltr->isChecked() == on) OpenTableFiltr(QString(), false);
    else checkboxQuickFiltr->setChecked(on);
}

void TfFormUrSezn::QuickFiltrMenu()
{
    panelQuickFiltr->setVisible(true);
    int days = 10;
    // Cancelling the prompt aborts before the date or the check box is touched, so the current
    // rows stay.
    if (!InputInteger(days, QStringLiteral("Zobrazit jen doklady za posledních:"), mQuickFiltr->text(),
                      QStringLiteral("dnů")))
        Abort();
    {
        // Date and tick change together under the lock, and the one load follows at the end. With
        // 10 days entered on 30 March the editor shows 20 March.
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        dateEditQuickFiltr->setDate(QDate::currentDate().addDays(-days));
        checkboxQuickFiltr->setChecked(true);
    }
    ShowHint(checkboxQuickFiltr, QStringLiteral("Vypnutí filtru a zobrazení všech dokladů"), 5000);
    SetFiltrText(QStringLiteral("Datum"), false);
    // quickFiltrToggled returned early under the lock and did not reach its own update of this
    // item, so it is made here.
    mZrusitFiltr->setEnabled(!GetFiltrPovinny());
    // The quick filter is part of the condition the refresh reloads with.
    OpenTable(quickFiltrWhere());
}

void TfFormUrSezn::ZrusitFiltrMenu()
{
    // Clearing the tick reloads the list through quickFiltrToggled; calling ApplyFiltrKod as well
    // would load it twice.
    if (checkboxQuickFiltr->isChecked()) checkboxQuickFiltr->setChecked(false);
    else ApplyFiltrKod(QString(), false);
    mZrusitFiltr->setEnabled(false);
}

void TfFormUrSezn::ZrusitFiltrTlacitko()
{
    // Unlike the menu command, which shows all records, the button goes back to the default filter
    // and reports it if its code is gone.
    OpenTableDefFiltr(true, false);
    HideBalloonHint(objectName());
}

void TfFormUrSezn::VyberFiltru()
{
    QString kod;
    if (!FFiltr || !FFiltr->VyberKodFiltru(kod)) return;
    {
        // The tick must go before OpenTableFiltr, which would otherwise ignore the chosen code.
        // The lock stops the untick from first loading the unfiltered list.
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        checkboxQuickFiltr->setChecked(false);
    }
    OpenTableFiltr(kod, false);
}

void TfFormUrSezn::OznacitDleFiltru()
{
    QString kod;
    if (!FFiltr || !FFiltr->VyberKodFiltru(kod)) return;
    MarkByFiltr(kod);
}

// Adds the records that meet the filter to the marked ones. The list's current condition is joined
// in, so rows the list is not showing by it are not picked up.
void TfFormUrSezn::MarkByFiltr(const QString &kod)
{
    QString where, nazev;
    bool found = false;
    GetFiltrWhere(kod, false, where, found, nazev);
    // A missing "0001" is let through and adds no condition of its own, so all rows of the current
    // condition are taken.
    if (!found && kod != QLatin1String("0001"))
        throw EUrErrorFiltr(QStringLiteral("Filtr neexistuje. Kód filtru: ") + kod, MB_ICONWARNING);
    where = SeznSqlAnd({where, FPravePouzivaneSQLWhere});
    const TZaznamClass *cls = GetZaznamClass();
    QString from;
    GetSqlFrom(true, from);
    QString sql = QStringLiteral("Select %1.id from %2").arg(cls->GetTableName(), from);
    // Without any condition every row is found: no dangling "where".
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    IntegerArray ids;
    {
        // The block closes the progress window and the query before the user is asked anything.
        std::unique_ptr<TfFormInfo> info;
        if (isVisible()) {
            info = std::make_unique<TfFormInfo>(this);
            info->Info(QStringLiteral("Probíhá označování"));
        }
        auto q = OpenQuery(sql, true, true, SeznConnection());
        for (; !q->Eof(); q->Next()) ids << q->GetFields()[0]->AsInteger();
    }
    if (FSelCount > 0) {
        const int answer = UserDialog(QStringLiteral("Označit záznamy"), windowTitle(),
                                      {QStringLiteral("Přidat k označeným"), QStringLiteral("Zrušit označení")}, true,
                                      MB_ICONQUESTION);
        // Answer 1 is the second button, which drops the old marks first; otherwise the new ones
        // join them.
        if (answer == 1) SetSelRecAll(tsZrusitOznaceni);
    }
    // Taken after a possible clearing, so the comparison measures this call's additions alone: 3
    // marks kept and 5 added make 8, and no message appears.
    const int before = FSelCount;
    SetSelRecAll(tsOznacitDleVyberu_Pridat, ids, false);
    if (FSelCount == before) MsgBox(QStringLiteral("Žádný záznam nebyl označen."), MB_ICONINFORMATION);
}

void TfFormUrSezn::ShowFind(const StringArray &visibleFieldNames)
{
    const TZaznamClass *cls = GetZaznamClass();
    // The database find matches rows by id, so a list without a record class or an id column falls
    // back to the base find.
    if (!cls || !FAdoMD->FindField(QStringLiteral("id"))) {
        TfFormUrSeznBase::ShowFind(visibleFieldNames);
        return;
    }
    // The database find: the request becomes a condition of its own.
    TValueFind find;
    const FindDialogRunner &dialog = FindDialogHook();
    // No dialog installed, a cancelled one and an empty request all end quietly, without the "not
    // found" message.
    if (!dialog || !dialog(*this, visibleFieldNames, find) || find.FindType == ftNull) return;
    TPripojeni pripojeni;
    GetPripojeni(pripojeni);
    TFiltr filtr(pripojeni, FFieldDefsMX, {}, cls->GetName());
    filtr.NasVyhledatText = GetNasVyhledatText();
    QString where = filtr.GetSqlWhere(find);
    // Shown before the list's own condition is joined, so the text is just what the find request
    // produced.
    if (IsAdminParam() && (CurrentModifierKeys() & Qt::ShiftModifier))
        ShowSeznTextWindow(this, QStringLiteral("Info"), where);
    IntegerArray hits;
    if (!where.trimmed().isEmpty()) {
        // The current condition is bracketed so that an "or" inside it cannot let in rows from
        // outside the list.
        if (!FPravePouzivaneSQLWhere.trimmed().isEmpty())
            where = Format(QStringLiteral("(%s) and %s"), {FPravePouzivaneSQLWhere, where});
        QString from;
        GetSqlFrom(true, from);
        const QString sql = Format(QStringLiteral("select %s.id from %s where %s "), {cls->GetTableName(), from, where});
        // The database gives ids in no useful order, so they are collected in a set and the hits
        // are then read off in the list's own order.
        std::unordered_set<int> ids;
        auto q = OpenQuery(sql, true, true, SeznConnection());
        for (; !q->Eof(); q->Next()) ids.insert(q->GetFields()[0]->AsInteger());
        Field *id = FAdoMD->FindField(QStringLiteral("id"));
        // Hits are numbered from 1 while rows count from 0: for rows with ids 5, 7, 9 and found
        // ids 9 and 7, the hits are 2 and 3.
        for (int row = 0; row < FAdoMD->RecordCount(); ++row)
            if (ids.count(FAdoMD->RowValue(row, id).toInt())) hits << row + 1;
    }
    if (hits.isEmpty() || !FindNextDialog(hits, true))
        MsgBox(QStringLiteral("Záznam nebyl nalezen"), MB_ICONINFORMATION);
}
