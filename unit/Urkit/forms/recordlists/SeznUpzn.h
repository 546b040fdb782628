#pragma once
// A record list's notifications: the current record's notification shown in
// the main window's notification window while the user browses the list,
// when its show setting (the record's own or the class's central one)
// allows it. It works on the list through ISeznUpznHost.

#include "SeznUpznHost.h"
#include "uUrUpzn.h"

#include <memory>

class QEvent;

class TSeznUpzn {
public:
    explicit TSeznUpzn(ISeznUpznHost &host);
    ~TSeznUpzn();

    // Posted to the list to show its notification once an activation is over.
    static constexpr int WM_SHOW_UPZN = 5125;

    void Show();
    // Closes the window through the main window.
    static void Close();
    // Closes the notification and reads the central show setting anew next time.
    void Destroy();
    static bool DocasneUzavren();
    // After a row was re-read: shows the row's notification when the window is showing.
    void RefreshIfShowing();
    // The list scrolled to another row.
    void AfterScroll();
    // The list was activated: the notification shows once the activation is over.
    void ActivationChanged();
    // The list's own notification message; False for other events.
    bool HandleEvent(QEvent *e);
    // Closes the notification window when it shows this list's record.
    void Release();

private:
    void LoadCentral();

    ISeznUpznHost &FHost;
    TfFormUrSeznBase &FList;
    bool FShowing = false;
    bool FChyba = false;
    TVelikostOkna FVelikostOkna;
    std::unique_ptr<TZobrazitUpozorneni> FZobrazitUpozorneniCentral;
};
