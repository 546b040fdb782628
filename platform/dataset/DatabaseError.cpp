/*
 * Throws EDatabaseError, prefixed with the component's name if there is one; the formatting
 * variant turns its strings into arguments and ends in the plain one.
 */
#include "DatabaseError.h"

#include "Format.h"

void DatabaseError(const QString &message, const QString &componentName)
{
    if (componentName.isEmpty()) throw EDatabaseError(message);
    throw EDatabaseError(componentName + QStringLiteral(": ") + message);
}

void DatabaseErrorFmt(const char *text, const QStringList &args, const QString &componentName)
{
    std::vector<FormatArg> fa;
    fa.reserve(args.size());
    for (const QString &a : args) fa.emplace_back(a);
    DatabaseError(Format(QString::fromLatin1(text), fa), componentName);
}
