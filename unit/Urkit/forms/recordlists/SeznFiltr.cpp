// A record list's filters: the quick time filter, stored filters by code,
// the default filter and its dialog, marking by a filter, the find in the
// database and the special-marking chooser.
#include "SeznFiltr.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "FormPieces.h"
#include "Format.h"
#include "SeznSql.h"
#include "SeznTextWindow.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "UrFormsServices.h"
#include "uCategoryButtonsMX.h"
#include "uFiltrClass.h"
#include "uFiltrSeznEngine.h"
#include "uFormInfo.h"
#include "uFormUrSeznBase.h"
#include "uInputPanelMX.h"
#include "uInputValueMX.h"
#include "uNasFiltrFrame.h"
#include "uTabUr.h"
#include "uUrClass.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <unordered_set>

// FiltrHostList is called right here, so the host must be able to answer it before it creates this
// object. The controls struct is copied: pointers the list fills into its own struct afterwards do
// not arrive here.
TSeznFiltr::TSeznFiltr(ISeznFiltrHost &host, const TSeznFiltrControls &controls)
    : FHost(host), FList(host.FiltrHostList()), FControls(controls)
{
}

TSeznFiltr::~TSeznFiltr() = default;

// A null engine leaves the list without stored filters; GetFiltrWhere then finds no code and the
// choosing commands return at once. The field definitions are handed over here because
// SetFieldDefs reaches only an engine that is already set.
void TSeznFiltr::SetEngine(std::unique_ptr<ISeznFiltrEngine> engine)
{
    FEngine = std::move(engine);
    if (FEngine) FEngine->SetFieldDefs(FList.FieldDefsMX());
}

void TSeznFiltr::SetFieldDefs(const TFieldDefsMXArray &defs)
{
    if (FEngine) FEngine->SetFieldDefs(defs);
}

// Hiding the filters also drops the default filter, and showing them again does not bring it back:
// that takes another Prepare or SetDefFiltrRec.
void TSeznFiltr::SetFiltrVisible(bool value)
{
    FFiltrVisible = value;
    FControls.mFiltr->setVisible(value);
    FControls.mOznacitDleFiltru->setVisible(value);
    if (!value) {
        FDefFiltrRec = {};
        FControls.panelQuickFiltr->setVisible(false);
    }
    FList.RefreshMenu();
}

// The default filter is read from the user's settings record. Without that record or the field,
// the record held so far stays, unless the filters are hidden, which empties it. Under a mandatory
// condition PrepareQuickFiltr is skipped, so the date edit and the quick filter's menu item keep
// their state.
void TSeznFiltr::Prepare(bool mandatoryWhere)
{
    const QString defFiltrField = FHost.FiltrHostDefFiltrFieldName();
    if (!defFiltrField.isEmpty() && TabUr() && TabUr()->DSmdParSys_User && TabUr()->DSmdParSys_User->GetDataSet())
        if (Field *f = TabUr()->DSmdParSys_User->GetDataSet()->FindField(defFiltrField))
            FDefFiltrRec = DefFiltrRecFromText(f->AsString());
    if (!FFiltrVisible) FDefFiltrRec = {};
    if (mandatoryWhere) FControls.panelQuickFiltr->setVisible(false);
    else PrepareQuickFiltr();
    FControls.Nastavenvchozchfiltr1->setVisible(!defFiltrField.isEmpty());
    FControls.mOddelovacNasFiltru->setVisible(!defFiltrField.isEmpty());
}

void TSeznFiltr::SetFiltrText(const QString &text, bool cancelVisible)
{
    FControls.labStatusFiltr->setText(SeznFiltrText(text, FHost.FiltrHostOwnRecordsOnly()));
    FControls.labStatusFiltr->setStyleSheet(cancelVisible ? QStringLiteral("font-weight: bold; color: green")
                                                          : QStringLiteral("color: green"));
    FControls.BtnZrusFiltr->setVisible(cancelVisible);
}

// The mandatory condition is part of the result whether or not the filter is found, so a caller
// can load with it without widening the list. Without an engine found is False and nazev stays as
// the caller passed it.
void TSeznFiltr::GetFiltrWhere(const QString &kod, bool bezDotazu, QString &where, bool &found, QString &nazev)
{
    QString condition;
    found = FEngine && FEngine->GetFiltrSqlWhere(kod, bezDotazu, condition, nazev);
    where = SeznSqlAnd({found ? NormalizeSeznWhere(condition) : QString(), FHost.FiltrHostPovinnaPodminka()});
}

void TSeznFiltr::ApplyFiltrKod(const QString &kod, bool bezDotazu)
{
    // An empty code means no filter beyond the mandatory condition. This path returns before the
    // guard below, so the state of mZrusitFiltr is left to the caller.
    if (kod.isEmpty()) {
        SetFiltrText(QStringLiteral("Vše"), false);
        FHost.FiltrHostOpenTable(FHost.FiltrHostPovinnaPodminka());
        return;
    }
    QString where, nazev;
    bool found = false;
    GetFiltrWhere(kod, bezDotazu, where, found, nazev);
    // Runs on every exit below, the throwing ones too, so the cancel command is available even
    // after a filter failed to open, unless a filter is mandatory.
    const auto enableCancel = qScopeGuard([this] { FControls.mZrusitFiltr->setEnabled(!FHost.FiltrHostFiltrPovinny()); });
    if (!found) {
        // A stored filter that is gone: the list opens with its mandatory condition.
        FHost.FiltrHostOpenTable(FHost.FiltrHostPovinnaPodminka());
        // The rows are loaded before the throw, so the list is usable when the error appears. Code
        // 0001 is the exception: when it is missing, the list just shows everything the mandatory
        // condition allows.
        if (kod != QLatin1String("0001"))
            throw EUrErrorFiltr(QStringLiteral("Filtr neexistuje. Kód filtru: ") + kod, MB_ICONWARNING);
        SetFiltrText(QStringLiteral("Vše"), false);
        return;
    }
    try {
        FHost.FiltrHostOpenTable(where);
        // The cancel button returns to the default filter, so it is not offered while that very
        // filter is applied. With the default 0012, applying 0012 hides the button and applying
        // 0030 shows it.
        const bool cancelVisible = kod != FDefFiltrRec.KodFiltru;
        SetFiltrText(nazev, cancelVisible);
        if (cancelVisible && !FHost.FiltrHostFiltrPovinny() && FList.EvidenceIdentifikace().KodFiltruPodevidence.isEmpty()) {
            QString from;
            FHost.FiltrHostSqlFrom(from);
            // The total is counted under the mandatory condition alone, so it tells how many rows
            // there are without the stored filter. It costs a second query, run only when the hint
            // is to be shown.
            const int total = VarToIntDef(
                SelectValue(ComposeSeznCount(from, FHost.FiltrHostPovinnaPodminka()), QString(), FHost.FiltrHostConnection()),
                0);
            FHost.FiltrHostShowHint(
                FControls.BtnZrusFiltr,
                Format(QStringLiteral("Počet zobrazených záznamů %d\r\nZ celkového počtu %d\r\n\r\nKliknutím na "
                                      "tlačítko \"Zrušit filtr\" zobrazíte všechny záznamy."),
                       {FList.AdoMd()->RecordCount(), total}),
                5000);
        }
    } catch (const EAbort &) {
        // An abort passes on unchanged; other exceptions are reworded with the filter's code. The
        // new error is not an EUrErrorFiltr, so OpenTableDefFiltr does not catch it as a missing
        // filter.
        throw;
    } catch (const Exception &e) {
        throw EErrorMX(QStringLiteral("Chyba při otevírání tabulky.") + QStringLiteral("\r\n") +
                           Format(QStringLiteral("Zkontrolujte nastavení filtru číslo: \"%s\""), {kod}) +
                           QStringLiteral("  \r\n\r\n") + e.message(),
                       MB_ICONWARNING);
    }
}

// The date is read from the date edit, not from the default filter record, so the edit must be set
// before this is called.
QString TSeznFiltr::quickFiltrWhere()
{
    const QString column = FHost.FiltrHostQuickFiltrFieldName();
    const TDateTime date = QDateToDateTime(FControls.dateEditQuickFiltr->date());
    return SeznSqlAnd({SeznQuickFiltrWhere(column, date, FHost.FiltrHostTypDB()), FHost.FiltrHostPovinnaPodminka()});
}

// The check box decides, not the arguments: while it is ticked, kod and bezDotazu are ignored. A
// caller that wants its code applied must untick it first, as VyberFiltru does.
void TSeznFiltr::OpenTableFiltr(const QString &kod, bool bezDotazu)
{
    if (!FControls.checkboxQuickFiltr->isChecked()) {
        ApplyFiltrKod(kod, bezDotazu);
        return;
    }
    // The quick filter wins over any code.
    SetFiltrText(QStringLiteral("Datum"), false);
    FHost.FiltrHostOpenTable(quickFiltrWhere());
}

void TSeznFiltr::OpenTableDefFiltr(bool hlasitChybuDefFiltr, bool bezDotazu)
{
    switch (FDefFiltrRec.DefFiltr) {
    case tnfQuick: {
        FHost.FiltrHostOpenTable(quickFiltrWhere());
        SetFiltrText(QStringLiteral("Datum"), false);
        // The rows are loaded already. Without the lock, ticking the box would reach
        // QuickFiltrToggled and load them a second time.
        FList.SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { FList.SetLockEvent(false); });
        FControls.checkboxQuickFiltr->setChecked(true);
        FControls.dateEditQuickFiltr->setEnabled(true);
        return;
    }
    case tnfKod:
        try {
            ApplyFiltrKod(FDefFiltrRec.KodFiltru, bezDotazu);
        } catch (const EUrErrorFiltr &e) {
            // ApplyFiltrKod has opened the list with the mandatory condition before it reports an
            // unknown code, so only the message and the status text are left to do here.
            if (hlasitChybuDefFiltr)
                MsgBox(e.message() + QStringLiteral("\r\n") +
                           QStringLiteral("Opravte výchozí filtr v menu Nastavení programu - Uživatelské nastavení"),
                       MB_ICONWARNING);
            SetFiltrText(QStringLiteral("Vše"), false);
        }
        return;
    case tnfNull: ApplyFiltrKod(QString(), bezDotazu); return;
    }
    // Each known kind returns above, so this is reached only with a value outside the three.
    RaiseUnexpected();
}

// While the filters are hidden the given record is replaced by an empty one. The rows are not
// reloaded here; OpenTableDefFiltr does that.
void TSeznFiltr::SetDefFiltrRec(const TDefFiltrRec &rec, bool mandatoryWhere)
{
    FDefFiltrRec = FFiltrVisible ? rec : TDefFiltrRec();
    if (!mandatoryWhere) PrepareQuickFiltr();
}

void TSeznFiltr::PrepareQuickFiltr()
{
    const QString column = FHost.FiltrHostQuickFiltrFieldName();
    FControls.mQuickFiltr->setVisible(!column.isEmpty());
    // Setting the date or the box would otherwise run their change handlers and load the table
    // while the controls are only being prepared.
    FList.SetLockEvent(true);
    const auto unlock = qScopeGuard([this] { FList.SetLockEvent(false); });
    switch (FDefFiltrRec.DefFiltr) {
    case tnfNull: FControls.panelQuickFiltr->setVisible(false); break;
    case tnfQuick:
        // DniZpet counts back from today: 7 on the 20th sets the 13th. The box is not ticked here;
        // OpenTableDefFiltr does it once it has loaded the rows.
        FControls.dateEditQuickFiltr->setDate(QDate::currentDate().addDays(-FDefFiltrRec.DniZpet));
        FControls.panelQuickFiltr->setVisible(!column.isEmpty());
        break;
    case tnfKod:
        FControls.panelQuickFiltr->setVisible(false);
        FControls.checkboxQuickFiltr->setChecked(false);
        FControls.dateEditQuickFiltr->setDate(QDate::currentDate());
        break;
    }
    FList.RefreshMenu();
}

// The date edit follows the box even under the lock, only the reload is held back. Switching off
// opens the list with the mandatory condition alone, not with the default filter.
void TSeznFiltr::QuickFiltrToggled(bool on)
{
    FControls.dateEditQuickFiltr->setEnabled(on);
    if (FList.LockEvent()) return;
    OpenTableFiltr(QString(), false);
    FControls.mZrusitFiltr->setEnabled(on && !FHost.FiltrHostFiltrPovinny());
}

void TSeznFiltr::QuickFiltrDateChanged()
{
    if (!FList.LockEvent()) OpenTableFiltr(QString(), false);
}

void TSeznFiltr::SetQuickFiltr(bool on, TDateTime date)
{
    {
        // The lock covers the date only and must end before the box is changed below, otherwise
        // QuickFiltrToggled would return without loading. A date of zero or less moves the edit to
        // its minimum.
        FList.SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { FList.SetLockEvent(false); });
        FControls.dateEditQuickFiltr->setDate(date > 0 ? DateTimeToQDate(date)
                                                       : FControls.dateEditQuickFiltr->minimumDate());
    }
    FControls.panelQuickFiltr->setVisible(true);
    // Gives one reload in either case. A box already in the wanted state sends no signal, so the
    // table is opened directly; a changed one loads through QuickFiltrToggled.
    if (FControls.checkboxQuickFiltr->isChecked() == on) OpenTableFiltr(QString(), false);
    else FControls.checkboxQuickFiltr->setChecked(on);
}

void TSeznFiltr::QuickFiltrMenu()
{
    FControls.panelQuickFiltr->setVisible(true);
    int days = 10;
    if (!InputInteger(days, QStringLiteral("Zobrazit jen doklady za posledních:"), FControls.mQuickFiltr->text(),
                      QStringLiteral("dnů")))
        Abort();
    {
        // Date and box change together under the lock, so the single load at the end replaces one
        // for each. With 10 days on the 25th the edit gets the 15th.
        FList.SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { FList.SetLockEvent(false); });
        FControls.dateEditQuickFiltr->setDate(QDate::currentDate().addDays(-days));
        FControls.checkboxQuickFiltr->setChecked(true);
    }
    FHost.FiltrHostShowHint(FControls.checkboxQuickFiltr, QStringLiteral("Vypnutí filtru a zobrazení všech dokladů"),
                            5000);
    SetFiltrText(QStringLiteral("Datum"), false);
    FControls.mZrusitFiltr->setEnabled(!FHost.FiltrHostFiltrPovinny());
    // The quick filter is part of the condition the refresh reloads with.
    FHost.FiltrHostOpenTable(quickFiltrWhere());
}

// Removes every optional filter, unlike the button, which goes back to the default one. Unticking
// the box already reloads through QuickFiltrToggled, so the explicit load is needed only when it
// was not ticked.
void TSeznFiltr::ZrusitFiltrMenu()
{
    if (FControls.checkboxQuickFiltr->isChecked()) FControls.checkboxQuickFiltr->setChecked(false);
    else ApplyFiltrKod(QString(), false);
    FControls.mZrusitFiltr->setEnabled(false);
}

void TSeznFiltr::ZrusitFiltrTlacitko()
{
    OpenTableDefFiltr(true, false);
    HideBalloonHint(FList.objectName());
}

void TSeznFiltr::VyberFiltru()
{
    QString kod;
    if (!FEngine || !FEngine->VyberKodFiltru(kod)) return;
    {
        // The box must be off before OpenTableFiltr, or the chosen code would be ignored. The lock
        // keeps the unticking from first loading the list unfiltered. A cancelled choice returns
        // above with nothing changed.
        FList.SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { FList.SetLockEvent(false); });
        FControls.checkboxQuickFiltr->setChecked(false);
    }
    OpenTableFiltr(kod, false);
}

void TSeznFiltr::OznacitDleFiltru()
{
    QString kod;
    if (!FEngine || !FEngine->VyberKodFiltru(kod)) return;
    MarkByFiltr(kod);
}

void TSeznFiltr::MarkByFiltr(const QString &kod)
{
    QString where, nazev;
    bool found = false;
    GetFiltrWhere(kod, false, where, found, nazev);
    if (!found && kod != QLatin1String("0001"))
        throw EUrErrorFiltr(QStringLiteral("Filtr neexistuje. Kód filtru: ") + kod, MB_ICONWARNING);
    where = SeznSqlAnd({where, FHost.FiltrHostPravePouzivaneSQLWhere()});
    // The condition now also includes the one the list is loaded with, so the query looks only
    // among rows that meet both.
    const TZaznamClass *cls = FHost.FiltrHostZaznamClass();
    QString from;
    FHost.FiltrHostSqlFrom(from);
    QString sql = QStringLiteral("Select %1.id from %2").arg(cls->GetTableName(), from);
    // Without any condition every row is found: no dangling "where".
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    IntegerArray ids;
    {
        // The block ends the progress window before the question below is asked. A list that is
        // not visible gets none.
        std::unique_ptr<TfFormInfo> info;
        if (FList.isVisible()) {
            info = std::make_unique<TfFormInfo>(&FList);
            info->Info(QStringLiteral("Probíhá označování"));
        }
        auto q = OpenQuery(sql, true, true, FHost.FiltrHostConnection());
        for (; !q->Eof(); q->Next()) ids << q->GetFields()[0]->AsInteger();
    }
    if (FList.SelCount() > 0) {
        const int answer = UserDialog(QStringLiteral("Označit záznamy"), FList.windowTitle(),
                                      {QStringLiteral("Přidat k označeným"), QStringLiteral("Zrušit označení")}, true,
                                      MB_ICONQUESTION);
        // Answer 1 clears the earlier marks first; otherwise the found records are added to them.
        if (answer == 1) FList.SetSelRecAll(tsZrusitOznaceni);
    }
    // Taken after the possible clearing, so the comparison below measures this marking alone.
    const int before = FList.SelCount();
    FList.SetSelRecAll(tsOznacitDleVyberu_Pridat, ids, false);
    if (FList.SelCount() == before) MsgBox(QStringLiteral("Žádný záznam nebyl označen."), MB_ICONINFORMATION);
}

bool TSeznFiltr::ShowFind(const StringArray &visibleFieldNames)
{
    const TZaznamClass *cls = FHost.FiltrHostZaznamClass();
    TAdoMD *table = FList.AdoMd();
    // False sends the caller to the find in memory. A missing or cancelled dialog returns True,
    // since the request then counts as handled.
    if (!cls || !table->FindField(QStringLiteral("id"))) return false;
    // The database find: the request becomes a condition of its own.
    TValueFind find;
    const auto &dialog = UrFormsServices().FindDialog;
    if (!dialog || !dialog(FList, visibleFieldNames, find) || find.FindType == ftNull) return true;
    TFiltr filtr(FList.Pripojeni(), FList.FieldDefsMX(), {}, cls->GetName());
    filtr.NasVyhledatText = FList.GetNasVyhledatText();
    QString where = filtr.GetSqlWhere(find);
    if (IsAdminParam() && (CurrentModifierKeys() & Qt::ShiftModifier))
        ShowSeznTextWindow(&FList, QStringLiteral("Info"), where);
    IntegerArray hits;
    if (!where.trimmed().isEmpty()) {
        const QString current = FHost.FiltrHostPravePouzivaneSQLWhere();
        // The brackets keep an "or" inside the current condition together: "a=1 or b=2" with "c=3"
        // becomes "(a=1 or b=2) and c=3".
        if (!current.trimmed().isEmpty()) where = Format(QStringLiteral("(%s) and %s"), {current, where});
        QString from;
        FHost.FiltrHostSqlFrom(from);
        const QString sql = Format(QStringLiteral("select %s.id from %s where %s "), {cls->GetTableName(), from, where});
        std::unordered_set<int> ids;
        auto q = OpenQuery(sql, true, true, FHost.FiltrHostConnection());
        for (; !q->Eof(); q->Next()) ids.insert(q->GetFields()[0]->AsInteger());
        Field *id = table->FindField(QStringLiteral("id"));
        // The walk over the loaded rows puts the hits in list order and turns them into row
        // numbers from 1. Found ids 7 and 9 over rows with ids 5, 9, 7 give 2 and 3; an id that is
        // not loaded gives no hit.
        for (int row = 0; row < table->RecordCount(); ++row)
            if (ids.count(table->RowValue(row, id).toInt())) hits << row + 1;
    }
    if (hits.isEmpty() || !FList.FindNextDialog(hits, true))
        MsgBox(QStringLiteral("Záznam nebyl nalezen"), MB_ICONINFORMATION);
    return true;
}

// --- The default filter ------------------------------------------------------

void TSeznFiltr::NastaveniVychozihoFiltru()
{
    const QString fieldName = FHost.FiltrHostDefFiltrFieldName();
    DataSet *parsys = TabUr() && TabUr()->DSmdParSys_User ? TabUr()->DSmdParSys_User->GetDataSet() : nullptr;
    Field *field = parsys && !fieldName.isEmpty() ? parsys->FindField(fieldName) : nullptr;
    // Without the user's settings record or the field in it there is nowhere to store the choice,
    // so no dialog opens.
    if (!field) return;
    const QString quick = FHost.FiltrHostQuickFiltrFieldName();

    TFormMX dialog(&FList);
    dialog.setObjectName(QStringLiteral("fNasVychoziFiltr"));
    dialog.setWindowTitle(QStringLiteral("Výchozí filtr při otevření seznamu"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *group = new QGroupBox(&dialog);
    auto *frame = new TfNasFiltrFrame(group);
    (new QVBoxLayout(group))->addWidget(frame);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, &dialog, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    QPushButton *ok = zaver.Ok;
    QPushButton *cancel = zaver.Zrusit;
    layout->addLayout(buttons);

    // Only a TFiltrSeznEngine can lend its filter object to the frame; with another engine, or
    // none, the frame gets null.
    auto *engine = dynamic_cast<TFiltrSeznEngine *>(FEngine.get());
    frame->Init(field, engine ? &engine->Filtr() : nullptr, !quick.isEmpty(), {});
    QString text;
    QObject::connect(ok, &QPushButton::clicked, &dialog, Guarded([&] {
        try {
            // Read before the dialog closes: if the frame throws, the error is handled here and
            // the dialog stays open with the user's input.
            text = frame->GetDefFiltrStr();
            dialog.SetRes(true);
            dialog.close();
        } catch (...) {
            HandleBoundaryException(std::current_exception());
        }
    }));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, Guarded([&dialog] {
        dialog.SetRes(false);
        dialog.close();
    }));
    dialog.ShowModal();
    if (!dialog.Res()) {
        // Leaves no edit open on the shared settings record after a cancelled dialog.
        if (parsys->State() == dsEdit) parsys->Cancel();
        return;
    }
    if (parsys->State() == dsBrowse) parsys->Edit();
    field->SetAsString(text);
    parsys->Post();
    // Taken back from the field after the post, so the filter in use matches what the record
    // holds.
    FDefFiltrRec = DefFiltrRecFromText(field->AsString());
    // Must come before the opening below: it sets the date edit from which a quick default filter
    // takes its condition.
    PrepareQuickFiltr();
    OpenTableDefFiltr(true, false);
}

// --- Special marking ---------------------------------------------------------

void TSeznFiltr::SpecSelectClick(TCategoryButtons &sender, const TButtonItem &item)
{
    // Both indexes are kept so that the next SpecialSelect can open with the same choice.
    FSpecSelectBtnIndex = item.Index();
    FSpecSelectCtgIndex = item.Category().Index();
    // Closes the chooser the button sits in, but never the list itself.
    if (QWidget *w = sender.window(); w && w != &FList) w->close();
}

void TSeznFiltr::SpecialSelect()
{
    auto buttons = std::make_unique<TCategoryButtonsMX>();
    buttons->setObjectName(QStringLiteral("SpecSelect"));
    buttons->SetButtonOptions((TCategoryButtons::DefaultButtonOptions() & ~TCatButtonOptions(boVerticalCategoryCaptions)) |
                              boFullSize | boBoldCaptions);
    FHost.FiltrHostFillSpecSelect(*buttons);
    MX_ASSERT_MSG(buttons->CategoryCount() > 0,
                  QStringLiteral("Funkce speciálního označování není dostupná") + QStringLiteral("  ") + FList.objectName());
    // Clicks go to the host, so the list class decides what a button marks; SpecSelectClick is not
    // called from here.
    buttons->OnButtonClicked = [this](TCategoryButtons &sender, const TButtonItem &item) {
        FHost.FiltrHostSpecSelectClick(sender, item);
    };
    // The last choice: its category open, its button selected.
    if (FSpecSelectCtgIndex >= 0 && FSpecSelectCtgIndex < buttons->CategoryCount()) {
        // The host fills the categories anew each time, so the remembered indexes are checked
        // against the current counts. Both start at 0, which preselects the first button at the
        // first opening.
        TButtonCategory *category = buttons->Category(FSpecSelectCtgIndex);
        category->SetCollapsed(false);
        if (FSpecSelectBtnIndex >= 0 && FSpecSelectBtnIndex < category->Count())
            buttons->SetSelectedItem(category->Item(FSpecSelectBtnIndex));
    }

    TfInputPanelMX form(&FList);
    form.SetKeyPreview(true);
    form.PanelBtn->hide();
    form.setWindowTitle(QStringLiteral("Označování"));
    buttons->setParent(form.Content());
    // The buttons belong to the unique_ptr, yet a Qt parent deletes its children. The guard is
    // declared after the form, so it detaches them before the form is destroyed and they are
    // deleted only once.
    const auto release = qScopeGuard([&buttons] { buttons->setParent(nullptr); });
    auto *fill = new QVBoxLayout(form.Content());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(buttons.get());
    form.setFixedSize(ScaleByDPI(350), ScaleByDPI(425));
    buttons->setFocus(Qt::OtherFocusReason);
    form.ShowModal();
}
