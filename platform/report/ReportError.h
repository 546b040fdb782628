#pragma once
// Errors of the report engine: a template that cannot be read, an expression
// that does not parse or evaluate, a data source that is missing. The message
// names the object concerned, so the user can find it in the template.

#include "Exception.h"

PELVAR_DECLARE_EXCEPTION(EReportError, Exception);

// The message of an error met in a template's band or object `name`.
inline QString ReportObjectError(const QString &name, const QString &message)
{
    return QStringLiteral("Chyba v objektu \"%1\": %2").arg(name, message);
}
