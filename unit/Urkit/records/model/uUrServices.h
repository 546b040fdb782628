#pragma once
// What the record framework asks of the layers above it and of the data
// modules. The start-up's wiring (Pelvar/wiring) installs it; an empty member
// answers as a program without that provider would. See LibraryServices.h.

#include "LibraryServices.h"
#include "uPravaUtils.h"
#include "uUrPripojeni.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class DataSource;
class Exception;
class Field;
class IUrVPDefinitions;
class TUrShellServices;
class TZaznamClass;
class Variant;
struct TUrInputValue;        // uUrDialogServices.h
enum class TUrNasSkupina;    // uUrDialogServices.h

struct TUrServices {
    // --- The application shell and the visual layer ---
    // A message box: text with mark-up, flags as MsgBox takes them (buttons + icon).
    std::function<int(const QString &text, int flags)> msgBox;
    // The exception dialog for e (threadId 0: the main thread); returns the report text.
    std::function<QString(Exception &e, uint64_t threadId)> showExceptionDialog;
    // Whether e means a lost connection of one of the open databases.
    std::function<bool(const Exception &e)> isConnectionLost;
    // The shell's own services (backup, reaction to a refresh, manager password).
    std::function<TUrShellServices *()> shell;
    // Asks for access to a right (the rights dialog); refuses by raising.
    TPristupProcedure pristupProcedure;
    // The register id of the users list, the lookup of "KodUziv" (forms layer).
    std::function<int()> idEvidenceUziv;
    // The default icon code of the application's icon code list.
    std::function<QString()> defaultKodIcona;
    // What the data modules and the message composition ask of the windows;
    // the shortcuts of uUrDialogServices.h give each empty member's answer.
    // A user dialog: the index of the pressed button, -1 when it was closed otherwise.
    std::function<int(const QString &caption, int icon, const QString &text, const QStringList &buttons)> userDialog;
    // A yes/no question; true for yes.
    std::function<bool(const QString &text, int icon)> askYesNo;
    // The information window: shown with the text (replacing an earlier one), and hidden.
    std::function<void(const QString &text)> showInfo;
    std::function<void()> hideInfo;
    // Appends a line to the splash window; false when there is none.
    std::function<bool(const QString &text)> addUvodText;
    // Shows how far a long step of the start has got as the splash window's
    // last line, in place of the step's previous line; false when there is none.
    std::function<bool(const QString &text)> uvodProgress;
    // The value-input dialog; values are written back on confirmation. Empty: cancelled.
    std::function<bool(const QString &caption, std::vector<TUrInputValue> &values)> inputValues;
    // A row chosen from a data source: the caption, the label, the source,
    // the key field, the list fields (";"), the shown field; the key is the
    // preset and, on confirmation, the choice. Empty: cancelled.
    std::function<bool(const QString &caption, const QString &label, DataSource &source, const QString &keyField,
                       const QString &listFields, const QString &textField, Variant &key)>
        inputLookup;
    // One of several lines; the index is the preset and, on confirmation,
    // the choice. Empty: cancelled.
    std::function<bool(const QString &caption, const QStringList &items, int &index)> inputRadioIndex;
    // Marks the group modified on the settings screen when one is open.
    std::function<void(TUrNasSkupina skupina)> markNasModified;
    // Starts a program-update script that the update verified. Empty: not started.
    std::function<void(const QString &fileName)> runUpdateScript;
    // Brings an open edit or code-list form to the front; false when none is
    // open. Empty: none is open.
    std::function<bool()> activateOpenEditForm;
    // Application events: the active form's name, its active control's name
    // and the form's class name (empty texts when none); the calculator;
    // hiding autocomplete pop-ups (the application was deactivated) and the
    // balloon hint (a modal dialog ended).
    std::function<QStringList()> activeControlNames;
    std::function<void()> runCalculator;
    std::function<void()> hideAutocomplete;
    std::function<void()> hideBalloonHint;

    // --- The data modules (the framework's own, in records/datamodule, answer
    // through ProvideDataModuleServices: the model never includes them) ---
    // The connection pair of an application.
    std::function<TPripojeni(TApl apl)> defaultPripojeni;
    // The user-defined field definitions of the open database; null while none are loaded.
    std::function<const IUrVPDefinitions *()> vpDefinitions;
    // The attachment record class; null when none.
    std::function<const TZaznamClass *()> pripojenyDokClass;
    // The shared data module's replication flag.
    std::function<bool()> maReplikace;
    // Whether a right of the application is granted.
    std::function<bool(int pravo)> maPristup;
    // The memo field that holds the central notification settings.
    std::function<Field *()> upznNasCentralField;
    // The agenda's currency text ("Kč").
    std::function<QString()> mena;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("msgBox", bool(msgBox));
        f("showExceptionDialog", bool(showExceptionDialog));
        f("isConnectionLost", bool(isConnectionLost));
        f("shell", bool(shell));
        f("pristupProcedure", bool(pristupProcedure));
        f("idEvidenceUziv", bool(idEvidenceUziv));
        f("defaultKodIcona", bool(defaultKodIcona));
        f("userDialog", bool(userDialog));
        f("askYesNo", bool(askYesNo));
        f("showInfo", bool(showInfo));
        f("hideInfo", bool(hideInfo));
        f("addUvodText", bool(addUvodText));
        f("uvodProgress", bool(uvodProgress));
        f("inputValues", bool(inputValues));
        f("inputLookup", bool(inputLookup));
        f("inputRadioIndex", bool(inputRadioIndex));
        f("markNasModified", bool(markNasModified));
        f("runUpdateScript", bool(runUpdateScript));
        f("activateOpenEditForm", bool(activateOpenEditForm));
        f("activeControlNames", bool(activeControlNames));
        f("runCalculator", bool(runCalculator));
        f("hideAutocomplete", bool(hideAutocomplete));
        f("hideBalloonHint", bool(hideBalloonHint));
        f("defaultPripojeni", bool(defaultPripojeni));
        f("vpDefinitions", bool(vpDefinitions));
        f("pripojenyDokClass", bool(pripojenyDokClass));
        f("maReplikace", bool(maReplikace));
        f("maPristup", bool(maPristup));
        f("upznNasCentralField", bool(upznNasCentralField));
        f("mena", bool(mena));
    }
};
static_assert(sizeof(TUrServices) == 30 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TUrServices &UrServices()
{
    return Services<TUrServices>();
}
