#pragma once
// The framework's exception dialog: the library's dialog whose send button
// hands the report to the maker through the program's error-report form,
// and which always counts as a logged error (so the exit offers to send
// the log). A recommendation to update is shown for an old release.

#include "DateTime.h"
#include "uClassMX.h"
#include "uExceptDlgMX.h"

#include <functional>

class QGroupBox;
class QLabel;

// What the send button gives the error-report form (the kind is always an
// error report, in error mode).
struct TExceptDlgUrReport {
    QString JmenoUziv;   // the current user's full name
    QString StackList;   // the report text and the debug information
    TTypDB TypDB = tdNull;
    QString Dodavatel;   // the program's supplier
    QString NazevApl;    // the application's name
};
// The error-report form, the application's name and the supplier come from
// the shell's services (ShellServices.h), which the product fills.
struct TExceptDlgUrGlobals {
    // The release date of the program; 0 (unknown) hides the recommendation.
    TDateTime DatumVydani = 0;
};
TExceptDlgUrGlobals &ExceptDlgUrGlobals();

class TfExceptDlgUr : public TfExceptDlgMX {
public:
    explicit TfExceptDlgUr(QWidget *parent = nullptr);

    static constexpr int DoporuceniPoDnech = 30;

    QGroupBox *gbDoporuceni;
    QLabel *labDoporuceni;
    QLabel *imgDoporuceni;

    // The log's error flag as it was before this dialog.
    bool BylaVzniklaException() const { return FBylaVzniklaException; }

    // The library's ShowException with this dialog class.
    static void ShowExceptionUr(Exception &e, uint64_t threadId, QString *logMessage);

    void SendBtnClick();

private:
    bool FBylaVzniklaException;
};
