#pragma once
// Context (mostly SQL text) that travels with the next exception report: the
// query runners add to it when a statement fails, the exception dialog shows
// and clears it. Safe to call from any thread.

#include <QString>
#include <QStringList>

// Appends one line; duplicates are kept.
void AddDebugInfo(const QString &debugInfo);
QStringList DebugInfoLines();
void ClearDebugInfo();
