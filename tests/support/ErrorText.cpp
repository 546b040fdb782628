/*
 * Runs the action and turns a caught Exception into text; other types pass through.
 */
#include "ErrorText.h"

#include "Exception.h"

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}
