#pragma once
// Every modal question the program asks (message boxes, user dialogs, input
// dialogs, the exception dialog) is run through one dialog service. The
// program uses the modal one; tests install a scripted one that answers
// without an event loop, so flows run headless.

#include <QString>
#include <QStringList>
#include <memory>

class QDialog;

// What a dialog asks, for scripts and test assertions.
struct DialogRequest {
    QString kind;        // "UserDlg", "ExceptDlg", "Input", ...
    QString title;
    QString text;        // the message as shown, mark-up included
    QStringList buttons; // captions in order
    int icon = 0;        // message-box icon code, 0 for none
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Runs the dialog modally and returns its result code.
    virtual int exec(QDialog &dialog, const DialogRequest &request) = 0;
};

// The service in use; the modal one unless replaced.
DialogService &Dialogs();
// Installs `service` (nullptr restores the modal one) and returns the previous one.
std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service);
