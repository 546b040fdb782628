#pragma once
// The access check the shell's forms ask before an operation: the right
// (and every right above it) of a user, refused with the message naming the
// rights that are needed.

#include <QString>

// Raises EErrorMX when the user (the current one for an empty code) lacks the right.
void UrKontrolaPristupu(int pristup, const QString &kodUziv = QString());
