#pragma once
// A dialog service for walking through the program: every dialog is
// recorded, may be handled by the walk (which can go on inside it, such as
// through an editor's buttons), and is then closed as a user closes it with
// Esc. A dialog that refuses to close is hidden and noted.

#include "DialogService.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <cxxabi.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>

struct WalkDialog {
    DialogRequest request;
    QString trida; // the dialog's class as the program declares it
    int hloubka = 0;
};

class WalkDialogs : public DialogService {
public:
    QList<WalkDialog> zaznamy;
    QStringList odmitnuteZavreni;
    // The walk's own handling of a dialog while it is shown; it may leave it open.
    std::function<void(QDialog &, const WalkDialog &)> naDialog;

    int exec(QDialog &dialog, const DialogRequest &request) override
    {
        const WalkDialog z{request, tridaOf(dialog), m_hloubka};
        zaznamy << z;
        // A dialog that deletes itself when it closes is gone after the
        // events are processed: it is read only while it exists, and its
        // result is kept as it finishes.
        const QPointer<QDialog> ziva(&dialog);
        int vysledek = 0;
        const QMetaObject::Connection konec =
            QObject::connect(&dialog, &QDialog::finished, [&vysledek](int r) { vysledek = r; });
        dialog.setResult(0);
        dialog.show();
        QCoreApplication::processEvents();
        if (naDialog && ziva && ziva->isVisible()) {
            ++m_hloubka;
            naDialog(*ziva, z);
            --m_hloubka;
        }
        if (ziva && ziva->isVisible()) ziva->reject();
        QCoreApplication::processEvents();
        if (ziva && ziva->isVisible()) {
            odmitnuteZavreni << request.kind;
            ziva->hide();
        }
        if (!ziva) return vysledek;
        QObject::disconnect(konec);
        return ziva->result();
    }

    static QString tridaOf(const QObject &o)
    {
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status), &std::free);
        return status == 0 && name ? QString::fromLatin1(name.get()) : QString();
    }

private:
    int m_hloubka = 0;
};

// Installs a walk service for the lifetime of the object.
class ScopedWalkDialogs {
public:
    ScopedWalkDialogs()
    {
        auto service = std::make_unique<WalkDialogs>();
        m_service = service.get();
        m_previous = SetDialogService(std::move(service));
    }
    ~ScopedWalkDialogs() { SetDialogService(std::move(m_previous)); }
    WalkDialogs *operator->() { return m_service; }
    WalkDialogs &operator*() { return *m_service; }

private:
    WalkDialogs *m_service;
    std::unique_ptr<DialogService> m_previous;
};
