#pragma once
// The administrator's functions (diagnostic menus, designers, exit without
// questions, forced reinstall) need both the "admin" switch of the command
// line and a current user who is an administrator: one who holds every
// right of the application's rights table.

#include <QString>

// The user (the current one for an empty code) holds every right of the
// application. False without the shared data module or for an unknown user.
bool UrJeSpravce(const QString &kodUziv = QString());
// The "admin" switch is given and the current user is an administrator.
bool UrAdminMode();
