#pragma once
// The program's start-up and clean-up: everything the run needs is made in
// a fixed order (log, exception handler, record classes, storage profile,
// shared data module, image lists, product data module) and freed in the
// reverse order, each global cleared before its object goes.

#include <QString>
#include <functional>

class TfUvod;

// The command-line values the start reads.
struct TStartParametry {
    QString Uloziste = QStringLiteral("connect_1"); // "Uloziste": the storage profile
    int CisloDb = 1;                                // "cDb": absent or not a number gives 1
    QString KodUziv = QStringLiteral("adm");        // "KodUziv": the user code
};
TStartParametry ReadStartParametry();

// "Pelvar verze <version> startuje."
QString StartText();

// The storage-profile file: the program folder's "ini/PvrLogin.ini".
QString LoginIniFile();

// Runs the start-up; the splash window (may be null) shows its progress.
// An error is reported through the exception handler, which runs the
// clean-up; afterwards the product data module exists only when the start
// succeeded.
void InitAplikace(TfUvod *uvod);
// Frees what the start-up made, in reverse order. The main window's own
// freeing is the first step (set with SetHlavniOknoUvolneni).
void UkonciAplikaci();
// How the clean-up closes and frees the main window; empty: no window.
void SetHlavniOknoUvolneni(std::function<void()> uvolnit);

// Whether the first-start wizard runs after the main window is shown: only
// with exactly one plant, and only while nothing was billed for it yet (no
// invoice for a monthly-billed plant, no production row otherwise).
bool SpustitPrvniSpusteni(int pocetVyroben, bool mesicniVyuctovani, int pocetFaktur, int pocetVyroby);
