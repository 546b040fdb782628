#include "ScriptedDialogService.h"

#include "Exception.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>

namespace {
[[noreturn]] void fail(const QString &why, const DialogRequest &r)
{
    throw Exception(QStringLiteral("Scripted dialogs: %1 (%2 \"%3\")").arg(why, r.kind, r.text));
}

void apply(QDialog &dialog, const ScriptedAnswer &a, const DialogRequest &r)
{
    switch (a.kind) {
    case ScriptedAnswer::Kind::Button: {
        if (a.button < 0 || a.button >= r.buttons.size()) fail(QStringLiteral("no button %1").arg(a.button), r);
        const QString caption = r.buttons[a.button];
        for (QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
            if (b->text() == caption && b->isVisible()) {
                if (!b->isEnabled()) fail(QStringLiteral("button \"%1\" is disabled").arg(caption), r);
                b->click();
                return;
            }
        fail(QStringLiteral("button \"%1\" not found").arg(caption), r);
    }
    case ScriptedAnswer::Kind::Escape: {
        QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        return;
    }
    case ScriptedAnswer::Kind::Close:
        // Through the window, so the close event arrives as the window system's.
        if (dialog.windowHandle()) dialog.windowHandle()->close();
        else dialog.close();
        return;
    case ScriptedAnswer::Kind::Action:
        a.action(dialog);
        return;
    }
}
} // namespace

int ScriptedDialogService::exec(QDialog &dialog, const DialogRequest &request)
{
    m_requests.append(request);
    // Modal as QDialog::exec makes it, so the dialog behaves as in the program
    // (a list form frees itself on closing only when it is not modal).
    const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    QPointer<QDialog> alive(&dialog);
    const auto restore = qScopeGuard([&] {
        if (alive) dialog.setAttribute(Qt::WA_ShowModal, wasShowModal);
    });
    dialog.setResult(0);
    dialog.show();
    QCoreApplication::processEvents();
    // Like a user, keep answering until the dialog closes. A dialog that
    // freed itself meanwhile is never read again: it was rejected.
    while (alive && dialog.isVisible()) {
        if (m_answers.empty()) {
            dialog.hide();
            fail(QStringLiteral("no answer left"), request);
        }
        const ScriptedAnswer a = std::move(m_answers.front());
        m_answers.pop_front();
        apply(dialog, a, request);
        QCoreApplication::processEvents();
    }
    return alive ? dialog.result() : int(QDialog::Rejected);
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto service = std::make_unique<ScriptedDialogService>();
    m_service = service.get();
    m_previous = SetDialogService(std::move(service));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    SetDialogService(std::move(m_previous));
}
