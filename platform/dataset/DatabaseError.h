/*
 * Declares the exception type, the message templates and two functions that throw and never
 * return, so callers need no return after them. The templates are filled by position, so the order
 * of their placeholders is part of the contract with the calling code.
 */
#pragma once
// The data-access layer's error and its message texts.

#include "Exception.h"

#include <QString>

PELVAR_DECLARE_EXCEPTION(EDatabaseError, Exception);

namespace DbText {
// These texts are read as Latin-1 where they are turned into a QString, so characters outside that
// set would come out wrong.
inline const char *const NotEditing = "Dataset not in edit or insert mode";
inline const char *const FieldNotFound = "Field '%s' not found";
inline const char *const DataSetClosed = "Cannot perform this operation on a closed dataset";
inline const char *const DataSetOpen = "Cannot perform this operation on an open dataset";
inline const char *const DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline const char *const DataSetReadOnly = "Cannot modify a read-only dataset";
inline const char *const FieldReadOnly = "Field '%s' cannot be modified";
inline const char *const FieldRequired = "Field '%s' must have a value";
inline const char *const DuplicateFieldName = "Duplicate field name '%s'";
// The rejected text comes first and the field name second, as in the two templates below.
inline const char *const InvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline const char *const InvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline const char *const InvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
// Its %g placeholders need numbers, so it is formatted directly with value, name, minimum and
// maximum and not through DatabaseErrorFmt.
inline const char *const FieldRangeError = "%g is not a valid value for field '%s'. The allowed range is %g to %g";
inline const char *const RecordNotFound = "Record not found";
inline const char *const CircularDataLink = "Circular datalinks are not allowed";
inline const char *const LookupInfoError = "Lookup information for field '%s' is incomplete";
inline const char *const FieldIndexError = "Field index out of range";
inline const char *const InvalidFilter = "Invalid filter expression: %s";
} // namespace DbText

// Raises EDatabaseError; a named component prefixes the message with "Name: ".
[[noreturn]] void DatabaseError(const QString &message, const QString &componentName = QString());
// Formats one of the texts above with %s arguments only.
[[noreturn]] void DatabaseErrorFmt(const char *text, const QStringList &args, const QString &componentName = QString());
