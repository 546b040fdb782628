#pragma once
// The designer of user detail cards: Qt Designer, run on the card form and
// waited for; the card counts as saved when the file's hash changed.

#include "uClassMX.h"

#include <QString>

class QWidget;

// Runs the designer on the file (TUrFormsServices::DetailCardDesigner when
// set); True when the user saved it. EErrorMX "Nebyl nalezen modul DesignForm.dll" when no designer is installed.
bool EditCardDesign(const QString &fileName, const TFieldDefsMXArray &fieldDefs, QWidget *parent);
// The designer's program, empty when none is installed.
QString DetailCardDesignerProgram();
