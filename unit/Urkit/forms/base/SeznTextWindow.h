#pragma once
// A read-only text in a window of its own (the administrator's listings).

#include <QString>

class QWidget;

void ShowSeznTextWindow(QWidget *parent, const QString &caption, const QString &text);
