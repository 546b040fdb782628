#pragma once
// The users of the shared database as a code list, for the administrator:
// opened from the administrator menu after the manager password, it adds
// users, renames them, sets their rights and passwords (the user's edit
// form) and retires them; a retired user keeps his row, struck through,
// and can no longer start the program.

#include "uCis.h"

class QAction;

class TfCisUziv : public TfCis {
public:
    explicit TfCisUziv(QWidget *parent = nullptr);

    // The manager password, then the list, modally.
    static void OpenUzivatele();
    // Binds the list to the shared users table, the current user's row current.
    void InitUzivatele();

    // Retires the current row's user after a question: he keeps his row but
    // may no longer start the program. The logged-in user and users who have
    // the program running are refused.
    void VyraditUzivatele();
    // Sets a new manager password, typed twice.
    void ZmenitMngrHeslo();

    QAction *actMngrHeslo = nullptr;

private:
    void upravit(bool novy);
};
