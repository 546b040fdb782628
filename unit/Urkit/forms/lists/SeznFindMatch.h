#pragma once
// The predicates of a list's in-memory find: a column's value against a
// one-column request (text by wildcard pattern, numbers and dates by the
// operator) and a text against an all-columns request. Texts are compared as
// the user's search settings say.

#include "uValueFind.h"

#include <QString>

// Upper-cased unless case-sensitive, without Czech diacritics unless they count.
QString NormalizeFindText(const QString &text, const TNasVyhledatText &nas);
// Whether the whole text matches the pattern: "*" any run of characters, "?"
// one character, the rest literally.
bool MatchFindPattern(const QString &text, const QString &pattern);
// A value of a column of the given type against a one-column request.
// Operators other than the eight comparisons fail an assertion.
bool FindValueMatches(const Variant &value, TFieldType type, const TValueFind &find, const TNasVyhledatText &nas);
// All columns: the normalised searched text occurs in the normalised column text ("*" and "?" literally).
bool FindTextContains(const QString &columnText, const QString &searched, const TNasVyhledatText &nas);
