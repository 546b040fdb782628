/*
 * Keeps one log writer for the whole program; callers connect it by assigning through the returned
 * reference.
 */
#include "AppLog.h"

AppLogWriter &AppLogHook()
{
    static AppLogWriter hook;
    return hook;
}

void AppLogWrite(int severity, const QString &text, bool keepLineBreaks)
{
    if (const AppLogWriter &w = AppLogHook()) w(severity, text, keepLineBreaks);
}
