/*
 * Holds the one dialog service in use, created as the modal one on first access and replaceable at
 * run time.
 */
#include "DialogService.h"

#include "ApplicationMX.h"

#include <QDialog>

namespace {
class ModalDialogService : public DialogService {
public:
    int exec(QDialog &dialog, const DialogRequest &) override { return dialog.exec(); }
};

std::unique_ptr<DialogService> &currentService()
{
    static std::unique_ptr<DialogService> service = std::make_unique<ModalDialogService>();
    return service;
}
} // namespace

DialogService &Dialogs()
{
    return *currentService();
}

std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service)
{
    // Null is replaced before the swap, so Dialogs() has an object to dereference.
    if (!service) service = std::make_unique<ModalDialogService>();
    // After the swap `service` owns the previous one; passing it back later reinstates it.
    std::swap(service, currentService());
    return service;
}

int RunModal(QDialog &dialog)
{
    try {
        return dialog.exec();
    } catch (...) {
        HandleBoundaryException(std::current_exception());
        // 0 equals QDialog::Rejected, so a caller sees a failed dialog as cancelled.
        return 0;
    }
}
