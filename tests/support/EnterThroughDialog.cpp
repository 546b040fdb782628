/*
 * Drives a modal dialog from inside its own event loop: a timer started before `run` ticks while
 * the dialog executes, and a tick that finds a focused control there enters the next text. The
 * ticks share a step counter, which also decides the verdict added once `run` has returned.
 */
#include "EnterThroughDialog.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

void key(QWidget *to, int code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

} // namespace

QStringList EnterThroughDialog(const QStringList &texts, const std::function<bool()> &run, bool &result)
{
    QStringList stops;
    qsizetype step = 0;
    bool rejected = false;
    QTimer user;
    user.setInterval(30);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) return;
        // With two texts, two ticks type them; a later tick that still finds a modal dialog
        // rejects it, so that `run` can return.
        if (step == texts.size()) {
            rejected = true;
            dialog->reject();
            return;
        }
        QWidget *focus = dialog->focusWidget();
        if (!focus) return;
        stops << QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName();
        // The selection makes the first typed character replace what the line already held.
        if (auto *line = qobject_cast<QLineEdit *>(focus)) line->selectAll();
        for (const QChar ch : texts[step])
            key(focus, ch.isLetterOrNumber() ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown), ch);
        ++step;
        key(focus, Qt::Key_Return, QStringLiteral("\r"));
    });
    user.start();
    result = run();
    user.stop();
    stops << (rejected || step < texts.size() ? QStringLiteral("still open") : QStringLiteral("closed"));
    return stops;
}
