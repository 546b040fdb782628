#pragma once
// Where the designer's own forms (the memo form, the formula form) keep their
// place: the report's settings file, section "Form4." + the form's class
// name, with "Visible" written when the form shows.

#include <QString>

class QWidget;

// Marks the form visible and puts it where it was; nothing without a file.
void RestoreFrxFormPlacement(QWidget &form, const QString &iniFile, const QString &className);
// Stores where the form is; nothing without a file.
void SaveFrxFormPlacement(const QWidget &form, const QString &iniFile, const QString &className);
