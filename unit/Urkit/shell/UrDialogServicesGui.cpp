#include "UrDialogServicesGui.h"

#include "AppUtilsMX.h"
#include "DataSource.h"
#include "Exception.h"
#include "UrErrorReporterGui.h"
#include "uDBEls.h"
#include "uFormInfo.h"
#include "uInputValueMX.h"
#include "uUrAktualizaceProgramu.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"

#include <QApplication>
#include <QPointer>

namespace {

// The one information window the data modules show; a new text replaces the old.
QPointer<TfFormInfo> &infoWindow()
{
    static QPointer<TfFormInfo> window;
    return window;
}

// The framework's value rows as rows of the value-input dialog: a text
// (masked for a password) or a choice, each followed by its note.
bool zadatHodnoty(const QString &caption, std::vector<TUrInputValue> &values)
{
    TfInputValueMX dialog;
    dialog.setWindowTitle(caption);
    std::vector<PInputValue> rows;
    for (const TUrInputValue &value : values) {
        PInputValue row;
        if (value.ChoiceKeys.isEmpty()) {
            row = dialog.Add(value.Label, Variant(value.Value), varUString, value.PasswordChar, nullptr, value.MaxLength);
        } else {
            row = dialog.Add(value.Label, Variant(value.Value), -10);
            row->Items = value.ChoiceTexts;
            row->KeyItems = value.ChoiceKeys;
        }
        row->AllowNull = value.AllowEmpty;
        rows.push_back(row);
        if (!value.Note.isEmpty()) {
            PInputValue note = dialog.Add(value.Note, Variant(), -2);
            note->PolohaCaption = {40, dialog.FWidthControl + 120, true};
            note->AllowNull = true;
        }
    }
    dialog.InitForm(-1);
    // One value (a password): Enter confirms it.
    dialog.FExitOnEnter = values.size() == 1;
    dialog.Execute();
    if (!dialog.Res()) return false;
    for (size_t i = 0; i < values.size(); ++i)
        values[i].Value = rows[i]->Value.isClear() ? QString() : rows[i]->Value.toString();
    return true;
}

// A row of a data source, picked in a lookup of the value-input dialog.
bool vybratRadek(const QString &caption, const QString &label, DataSource &source, const QString &keyField,
                 const QString &listFields, const QString &textField, Variant &key)
{
    TfInputValueMX dialog;
    dialog.setWindowTitle(caption);
    PInputValue row = dialog.Add(label, key, -7);
    row->Lookup.ListSource = &source;
    row->Lookup.KeyField = keyField;
    row->Lookup.ListField = listFields;
    dialog.InitForm(-1);
    auto *els = dynamic_cast<TDBEls *>(row->wc);
    // The text field is the one the edit shows.
    const QStringList fields = listFields.split(QLatin1Char(';'));
    for (int i = 0; els && i < fields.size(); ++i)
        if (fields[i].trimmed().compare(textField, Qt::CaseInsensitive) == 0) els->SetListFieldIndex(i);
    dialog.Execute();
    if (!dialog.Res()) return false;
    key = els ? els->KeyValue() : row->Value;
    return !key.isClear();
}

} // namespace

void ProvideShellDialogs(TUrServices &records)
{
    records.userDialog = [](const QString &caption, int icon, const QString &text, const QStringList &buttons) {
        try {
            return UserDialog(text, caption, buttons, false, icon);
        } catch (const EAbort &) {
            return -1;
        }
    };
    records.askYesNo = [](const QString &text, int icon) { return MsgBox(text, MB_YESNO | icon) == IDYES; };
    records.showInfo = [](const QString &text) {
        // No window without a running GUI application (the end of a run, a tool).
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
        QPointer<TfFormInfo> &window = infoWindow();
        if (window)
            window->Info(text);
        else
            window = ShowFormInfo(text);
    };
    records.hideInfo = [] { delete infoWindow().data(); };
    records.runUpdateScript = [](const QString &fileName) { SpustitAktualizacniSkript(fileName); };
    records.addUvodText = AddUvodText;
    records.uvodProgress = ShowUvodProgress;
    records.inputValues = zadatHodnoty;
    records.inputLookup = vybratRadek;
}
