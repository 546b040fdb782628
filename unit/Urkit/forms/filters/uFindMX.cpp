/*
 * Builds the search inputs from the column definitions, runs the dialog and turns the input that
 * counts into a TValueFind. Init fills the input list, InitForm(-1) creates the controls and
 * restores the remembered state, ShowForm runs the dialog and saves that state, and GetValueFind
 * is called last, while the controls still hold their values. FActiveCtrl links these steps: focus
 * changes move it, light shows it, and writeIni and GetValueFind read from it. A period chosen
 * with a date's button takes precedence over it through FTagDatumObdobi.
 */
#include "uFindMX.h"

#include "DateTime.h"
#include "Exception.h"
#include "Field.h"
#include "IniFile.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uFiltrClass.h"
#include "uFormUrSeznBase.h"
#include "uInputDBGrid.h"

#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>

namespace {

// Dynamic property that carries the recent texts on the edit itself. It becomes valid once setMru
// has run, even with an empty list, and writeIni uses that to tell which edits keep a history.
const char *const MruProperty = "findMruList";

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString valueText(const Variant &v, TFieldType type)
{
    if (v.isClear()) return QString();
    if (type == ftDate || type == ftDateTime) return DateToStr(v.toDateTime());
    return v.toString();
}

QStringList mruOf(const QLineEdit *edit) { return edit->property(MruProperty).toStringList(); }

void setMru(QLineEdit *edit, const QStringList &items)
{
    edit->setProperty(MruProperty, items);
    auto *completer = edit->completer();
    // The completer is created once per edit and later calls only replace its strings. The cast
    // below relies on the model being the QStringListModel made here, so no other completer may be
    // set on these edits.
    if (!completer) {
        completer = new QCompleter(new QStringListModel(edit), edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // Unfiltered, so the popup offers the whole history whatever has been typed.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        edit->setCompleter(completer);
    }
    static_cast<QStringListModel *>(completer->model())->setStringList(items);
}

} // namespace

TfInputValueFind::TfInputValueFind(QWidget *owner, const QString &userIniFileName, const TFieldDefsMXArray &fieldDefs,
                                   bool findSQL, TLogMX *log)
    : TfInputValueMX(owner), FLog(log), FFieldDefsMX(fieldDefs), FUserIniFileName(userIniFileName), FFindSQL(findSQL)
{
    setObjectName(QStringLiteral("fInputValueFind"));
    FExitOnEnter = true;
    DefaultObdobi(FObdobi);
}

// An owner named "fLide" gives the section "fLide_FindMX". Renaming the owner therefore loses the
// remembered state.
QString TfInputValueFind::IniSection() const
{
    return (parentWidget() ? parentWidget()->objectName() : QString()) + QStringLiteral("_FindMX");
}

// Index of the column in FFieldDefsMX, ignoring case, or -1. The empty name gives -1 at once,
// which is how the unnamed "Řetězec" input is recognized as belonging to no column.
int TfInputValueFind::columnOf(const QString &name) const
{
    if (name.isEmpty()) return -1;
    for (size_t i = 0; i < FFieldDefsMX.size(); ++i)
        if (sameName(FFieldDefsMX[i].FieldName, name)) return static_cast<int>(i);
    return -1;
}

// Matches only the input's own control, not a child inside it; ActiveControlChange climbs the
// parents for that reason.
TInputValue *TfInputValueFind::inputOf(QWidget *control) const
{
    if (!control) return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->wc == control) return Item(i);
    return nullptr;
}

void TfInputValueFind::Init()
{
    for (const TFieldDefMX &def : FFieldDefsMX) {
        if (!VisibleFieldNames.isEmpty() && !VisibleFieldNames.contains(def.FieldName, Qt::CaseInsensitive)) continue;
        // SQL limits apply only when FFindSQL is set; a search over the loaded rows keeps such
        // columns.
        if (!def.Visible || def.DisplayLabel.isEmpty() || sameName(def.FieldName, QStringLiteral("_vyber")) ||
            def.FieldType == ftTime || (FFindSQL && CannotSearchBySql(def)))
            continue;
        TInputValue *v = TFiltr::InputValueMX_Add(*this, def, toRovno);
        v->Name = def.FieldName;
        const TFieldType type = NormalizeFieldType(def.FieldType);
        // Starting values depend on the type: a boolean starts as False and may not be null, a
        // date starts as today. InitForm later resets the other value inputs to null but leaves
        // dates alone.
        if (type == ftBoolean && v->ValueType == varBoolean) {
            v->Value = Variant(false);
            v->AllowNull = false;
        } else if ((type == ftDate || type == ftDateTime) && v->ValueType == varDate) {
            v->Value = Variant::fromDateTime(Date());
        }
    }
    // Gets no Name on purpose of the lookup: columnOf then returns -1, so GetValueFind answers
    // ftVse and writeIni skips it.
    TInputValue *all = Add(QStringLiteral("Řetězec"), Variant::null(), varUString);
    all->AllowNull = true;
    all->Hint = QStringLiteral("Hledání ve všech sloupcích");
    // Offered only while the columns are restricted; ClickZobrazitVse empties VisibleFieldNames,
    // so the rebuilt dialog no longer adds it.
    if (ZobrazitBtnVse && !VisibleFieldNames.isEmpty()) {
        Add(QString(), Variant(), -4);
        TInputValue *btn = Add(QStringLiteral("Vyhledávat podle jiného údaje"), Variant(), -3);
        btn->Name = QStringLiteral("btnZobrazitVse");
    }
}

void TfInputValueFind::InitForm(int index)
{
    TfInputValueMX::InitForm(index);
    setWindowTitle(QStringLiteral("Vyhledávání"));
    // The rest prepares the dialog as a whole and runs only for the full build, index -1.
    if (index != -1) return;
    for (int i = 0; i < Count(); ++i) {
        TInputValue *v = Item(i);
        if (!v->wc || (!IsValueTypeInputControl(v->ValueType) && v->ValueType != -10)) continue;
        if (v->ValueType == varBoolean) v->Value = Variant(false);
        else if (v->ValueType != varDate) v->Value = Variant::null();
        SetControlValue(v->wc, v->Value);
        light(v->wc, false);
    }
    // Rebuilt after the click has returned: the button cannot go inside its own click.
    if (QPushButton *btn = findChild<QPushButton *>(QStringLiteral("btnZobrazitVse")))
        connect(btn, &QPushButton::clicked, this, Guarded([this] { ClickZobrazitVse(); }), Qt::QueuedConnection);
    addPeriodButtons();
    // Cleared before readIni, so that a null afterwards means no remembered input was found.
    FActiveCtrl = nullptr;
    try {
        readIni();
    } catch (const Exception &e) {
        // With a log the dialog opens without its remembered state; without one the exception goes
        // to the caller.
        if (!FLog) throw;
        LogException(e.message(), FLog, QStringLiteral("ReadINI"));
    }
    QWidget *focus = FActiveCtrl;
    if (!focus || !focus->isEnabled())
        for (int i = 0; i < Count() && !focus; ++i)
            if (Item(i)->wc && IsValueTypeInputControl(Item(i)->ValueType)) focus = Item(i)->wc;
    if (focus) {
        focus->setFocus();
        // Set and lit by hand because ActiveControlChange ignores focus changes while the dialog
        // is not visible yet.
        if (!FActiveCtrl) FActiveCtrl = focus;
        light(FActiveCtrl, true);
    }
}

// Puts a period button to the right of each date input. It reads the geometry of finished
// controls, so it must run after the base InitForm. An input whose right edge is 300 gets its
// button at x = 306, ending at 405, and the dialog's minimum width becomes at least 445.
void TfInputValueFind::addPeriodButtons()
{
    m_periodButtons.clear();
    for (int i = 0; i < Count(); ++i) {
        TInputValue *v = Item(i);
        if (!v->wc || v->ValueType != varDate) continue;
        auto *btn = new QPushButton(QStringLiteral("Období"), v->wc->parentWidget());
        btn->setObjectName(QStringLiteral("btnObdobi_") + v->Name);
        btn->setGeometry(v->wc->geometry().right() + 6, v->wc->y(), 100, v->wc->height());
        // Without focus the button cannot change which input is active.
        btn->setFocusPolicy(Qt::NoFocus);
        btn->show();
        m_periodButtons.push_back(btn);
        const QString label = v->DisplayLabel;
        // The index i stays right because ClickZobrazitVse discards these buttons before it
        // rebuilds the inputs. Accepting a period finishes the dialog as OK; cancelling the choice
        // leaves it open with nothing stored.
        connect(btn, &QPushButton::clicked, this, Guarded([this, i, label] {
            TObdobi obdobi;
            DefaultObdobi(obdobi);
            ReadObdobiIni(obdobi, FUserIniFileName, IniSection());
            if (!VyberObdobi(obdobi, true, QStringLiteral("Období pro \"%1\"").arg(label))) return;
            WriteObdobiIni(obdobi, FUserIniFileName, IniSection());
            FObdobi = obdobi;
            FTagDatumObdobi = i;
            SetRes(true);
            close();
        }));
        setMinimumWidth(std::max(minimumWidth(), btn->geometry().right() + 40));
    }
}

// Marks an input as the one that counts, or takes the mark away. The value of an inactive input is
// not erased: its text is drawn in the Base colour so that it blends into the background. A check
// box is the exception, since it is ticked when lit and unticked when not. The label is underlined
// only for the active input.
void TfInputValueFind::light(QWidget *control, bool on)
{
    TInputValue *v = inputOf(control);
    if (!v) return;
    QPalette p = control->palette();
    const QColor text = on ? palette().color(QPalette::WindowText) : palette().color(QPalette::Base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    control->setPalette(p);
    if (auto *check = qobject_cast<QCheckBox *>(control)) check->setChecked(on);
    if (v->LabelControl) {
        QFont f = v->LabelControl->font();
        f.setUnderline(on);
        v->LabelControl->setFont(f);
    }
}

void TfInputValueFind::ActiveControlChange(QWidget *now)
{
    TfInputValueMX::ActiveControlChange(now);
    if (!isVisible() || !now || now->window() != this) return;
    // Controls outside the scroll box do not count, so moving to them leaves the searched input as
    // it was.
    if (!ScrollBox1()->isAncestorOf(now)) return;
    // A control inside a compound input (the edit of a combo) counts as it.
    TInputValue *v = nullptr;
    for (QWidget *w = now; w && w != this && !v; w = w->parentWidget()) v = inputOf(w);
    ActivateInput(v ? v->wc : nullptr);
}

void TfInputValueFind::ActivateInput(QWidget *control)
{
    TInputValue *v = inputOf(control);
    if (FActiveCtrl) light(FActiveCtrl, false);
    // When control is null or not a value input, the previous input stays active and is simply lit
    // again.
    if (v && (IsValueTypeInputControl(v->ValueType) || v->ValueType == -10)) FActiveCtrl = v->wc;
    if (FActiveCtrl) light(FActiveCtrl, true);
}

// Restores the last active input with its value, and the history of each text input that belongs
// to a column. A remembered column that is gone from the definitions or has no input now leaves
// FActiveCtrl null, and InitForm then picks the first input.
void TfInputValueFind::readIni()
{
    IniFile ini(FUserIniFileName);
    const QString section = IniSection();
    const QString active = ini.ReadString(section, QStringLiteral("ActiveCtrl"), QString());
    const int column = columnOf(active);
    for (int i = 0; i < Count(); ++i) {
        TInputValue *v = Item(i);
        if (!v->wc) continue;
        if (column >= 0 && sameName(v->Name, active)) {
            FActiveCtrl = v->wc;
            try {
                const Variant last = StrPDToVariant(NormalizeFieldType(FFieldDefsMX[size_t(column)].FieldType),
                                                    ini.ReadString(section, QStringLiteral("LastValue"), QString()));
                // An empty stored value leaves the control as InitForm set it.
                if (!last.isEmpty()) SetControlValue(v->wc, last);
            } catch (const Exception &) {
                // A value that no longer converts is left out.
            }
        }
        if (auto *edit = qobject_cast<QLineEdit *>(v->wc); edit && !v->Name.isEmpty() && columnOf(v->Name) >= 0) {
            const QString stored = ini.ReadString(section, v->Name + QStringLiteral("_MRUList"), QString());
            // The history is one INI value: the texts are joined by line breaks, which are escaped
            // because an INI value takes a single line.
            QStringList items = UnescapeLineBreaks(stored).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            setMru(edit, items);
        }
    }
}

void TfInputValueFind::writeIni()
{
    TInputValue *v = inputOf(FActiveCtrl);
    if (!v) return;
    const int column = columnOf(v->Name);
    // A search through "Řetězec" belongs to no column and is not saved, so the state of the last
    // column search remains.
    if (column < 0 || !(IsValueTypeInputControl(v->ValueType) || v->ValueType == -10)) return;
    IniFile ini(FUserIniFileName);
    const QString section = IniSection();
    ini.WriteString(section, QStringLiteral("ActiveCtrl"), v->Name);
    const Variant value = GetValue(v->wc, v->ValueType, true);
    ini.WriteString(section, QStringLiteral("LastValue"), VariantToStrPD(value.isEmpty() ? Variant::null() : value, true));
    if (auto *edit = qobject_cast<QLineEdit *>(v->wc); edit && edit->property(MruProperty).isValid()) {
        QStringList items = mruOf(edit);
        const QString text = edit->text();
        // New texts go to the front: "c" entered over "a", "b" gives "c", "a", "b". A text already
        // present, compared with case, changes neither the order nor the INI file.
        if (!text.isEmpty() && !items.contains(text)) {
            items.prepend(text);
            setMru(edit, items);
            ini.WriteString(section, v->Name + QStringLiteral("_MRUList"),
                            EscapeLineBreaks(items.join(QStringLiteral("\r\n")), true));
        }
    }
}

// Cancelling saves nothing. GetValueFind should be called only after True, as RunSeznFindDialog
// does.
bool TfInputValueFind::ShowForm()
{
    Execute();
    if (!Res()) return false;
    try {
        writeIni();
    } catch (const Exception &e) {
        if (!FLog) throw;
        LogException(e.message(), FLog, QStringLiteral("ReadINI"));
    }
    return true;
}

// Discards the controls and builds the dialog again with every searchable column.
// VisibleFieldNames must be emptied before Init, and FActiveCtrl cleared because its control goes
// away with the old inputs. Repainting is off meanwhile, so the half-built state is not drawn.
void TfInputValueFind::ClickZobrazitVse()
{
    auto *btn = findChild<QPushButton *>(QStringLiteral("btnZobrazitVse"));
    setUpdatesEnabled(false);
    // The clicked button outlives its own click; it is freed afterwards.
    ClearForm(btn);
    if (btn) ReleaseControlLater(btn);
    // addPeriodButtons made these outside the input list, so they are released separately.
    for (QPushButton *b : m_periodButtons) b->deleteLater();
    m_periodButtons.clear();
    FActiveCtrl = nullptr;
    VisibleFieldNames.clear();
    Init();
    InitForm(-1);
    setUpdatesEnabled(true);
}

int TfInputValueFind::VyberOperator(const TFieldDefMX &def, const Variant &value)
{
    TfInputDBGrid dlg;
    dlg.setWindowTitle(PipeToSeparator(def.DisplayLabel, QStringLiteral(" "), false));
    dlg.AddField(QStringLiteral("id"), QString(), 0, false, 0, ftInteger);
    dlg.AddField(QStringLiteral("nazev"), QStringLiteral("Název"), 15, true, 30, ftWideString);
    dlg.AddField(QStringLiteral("vyraz"), QStringLiteral("Výraz"), 40, true, 120, ftWideString);
    dlg.md1.CreateDataSet();
    const TFieldType type = NormalizeFieldType(def.FieldType);
    const QString label = GetFieldDefLabel(def);
    // Relies on the TTypOperator values from toRovno to toInterval being consecutive; the value
    // itself is the row's id and the result.
    for (int op = toRovno; op <= toInterval; ++op) {
        if (op == toPriblizne && type == ftDateTime) continue;
        const auto o = static_cast<TTypOperator>(op);
        // Each row previews the condition as label, symbol and entered value. The interval has no
        // bounds yet, so it shows "Více >>" instead.
        const QString vyraz = o == toInterval ? QStringLiteral("Více") + QStringLiteral(" >>")
                                              : label + QLatin1Char(' ') + TypOperatorSymbol(o) + QLatin1Char(' ') +
                                                    valueText(value, type);
        dlg.md1.AppendRecord({Variant(op), Variant(TypOperatorCaption(o)), Variant(vyraz)});
    }
    dlg.md1.First();
    dlg.SetListBoxStyle(330, 225);
    if (!dlg.Execute()) return 0;
    return dlg.md1.FieldByName(QStringLiteral("id"))->AsInteger();
}

TValueFind TfInputValueFind::GetValueFind()
{
    TValueFind r;
    // A period chosen by button decides the request whatever input is active, and no comparison is
    // asked for. Value repeats the start of the interval.
    if (FTagDatumObdobi != -1) {
        TInputValue *v = Item(FTagDatumObdobi);
        r.TypOperator = toInterval;
        r.TypPole = tpInterval;
        r.Interval = {Variant::fromDateTime(FObdobi.Odd), Variant::fromDateTime(FObdobi.Dod)};
        r.Value = r.Interval.first();
        const int column = columnOf(v->Name);
        if (column >= 0) r.FieldDefMX = FFieldDefsMX[size_t(column)];
        r.FindType = ftJednoPole;
        return r;
    }
    TInputValue *v = inputOf(FActiveCtrl);
    Variant value;
    if (v && (IsValueTypeInputControl(v->ValueType) || v->ValueType == -10)) {
        try {
            value = GetValue(v->wc, v->ValueType, true);
        } catch (const Exception &) {
            // A text that does not convert is treated like a missing value and ends in the same
            // warning below.
            value = Variant::null();
        }
    }
    if (!v || value.isClear()) RaiseError(QStringLiteral("Nesprávně vložená hodnota"), MB_ICONWARNING);
    const int column = columnOf(v->Name);
    if (column < 0) {
        r.Value = value.toString();
        r.FindType = ftVse;
        return r;
    }
    const TFieldDefMX &def = FFieldDefsMX[size_t(column)];
    r.FindType = ftJednoPole;
    r.FieldDefMX = def;
    r.TypPole = tpHodnota;
    r.TypOperator = toRovno;
    r.Value = value;
    // A column with a FieldItem kind is compared for equality as it stands, without wildcards or a
    // choice of comparison.
    if (def.FieldItem.TypFieldItem != tfiNull) return r;
    switch (NormalizeFieldType(def.FieldType)) {
    case ftWideString: {
        QString text = value.toString();
        // An empty text is left alone; wrapping it would give "**".
        if (text.isEmpty()) break;
        bool contained = def.TypVyhledavani == tvfOba;
        // An RTF memo is searched for the RTF form of the text, and always as a contained part
        // because the stored value holds formatting around it.
        if ((def.FieldType == ftMemo || def.FieldType == ftWideMemo) && def.Vlastnosti.contains(fdvRtfFormat)) {
            text = TextToRtf(text);
            contained = true;
        }
        // "novák" becomes "*novák*", while "nov*" stays as typed because the user has placed the
        // wildcard.
        if (contained && !text.contains(QLatin1Char('*'))) text = QLatin1Char('*') + text + QLatin1Char('*');
        r.Value = text;
        break;
    }
    case ftInteger:
    case ftFloat:
    case ftDate:
    case ftDateTime: {
        const int op = VyberOperator(def, value);
        if (op <= 0) Abort();
        r.TypOperator = static_cast<TTypOperator>(op);
        if (r.TypOperator != toInterval) break;
        r.TypPole = tpInterval;
        const TFieldType type = NormalizeFieldType(def.FieldType);
        if (type == ftInteger || type == ftFloat) {
            // Both bounds start from the value already entered. For an integer column they are
            // rounded afterwards, so 1.4 to 2.6 becomes 1 to 3.
            double from = value.toDouble(), to = value.toDouble();
            if (!InputTwoFloats(from, to, QStringLiteral("Od"), QStringLiteral("Do"), QStringLiteral("Interval")))
                Abort();
            r.Interval = type == ftInteger ? VariantArray{Variant(qRound(from)), Variant(qRound(to))}
                                           : VariantArray{Variant(from), Variant(to)};
        } else {
            TDateTime from = value.toDateTime(), to = value.toDateTime();
            if (!InputDateRange(from, to, QStringLiteral("Od"), QStringLiteral("Do"), QStringLiteral("Interval")))
                Abort();
            r.Interval = {Variant::fromDateTime(from), Variant::fromDateTime(to)};
        }
        r.Value = r.Interval.first();
        break;
    }
    default: break;
    }
    return r;
}

// Leaves find untouched when the dialog is cancelled or GetValueFind aborts. VisibleFieldNames has
// to be set before Init, which reads it. No log is passed, so a failure to read or write the INI
// state reaches the caller.
bool RunSeznFindDialog(TfFormUrSeznBase &list, const StringArray &visibleFieldNames, TValueFind &find)
{
    TfInputValueFind dialog(&list, list.UserIniFileName(), list.FieldDefsMX(), false, nullptr);
    dialog.VisibleFieldNames = visibleFieldNames;
    dialog.Init();
    dialog.InitForm(-1);
    if (!dialog.ShowForm()) return false;
    find = dialog.GetValueFind();
    return true;
}
