#pragma once
// The system's standard icons by kind, in the default or a given size.

#include <QIcon>

enum class StdIconKind { Application = 0, Error = 1, Information = 2, Question = 3, Warning = 4 };

QIcon LoadStdIcon(StdIconKind kind);
// The icon rendered at size × size pixels.
QIcon LoadStdIconSize(int size, StdIconKind kind);
