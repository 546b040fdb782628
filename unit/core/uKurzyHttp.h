#pragma once
// Download addresses of exchange-rate lists, kept for a rate import that the
// program does not offer yet: nothing reads these tables. The addresses are
// settings of this build, not part of any stored format.

#include <QString>
#include <array>

// Indexed by the source code; codes 1, 2, 4 and 7 are filled. Code 2 takes the
// year through Format and "%s".
extern const std::array<QString, 9> KurzyHttpAdresy;
// The providers: "ČNB", "ČSOB", "NBS".
extern const std::array<QString, 3> KurzyHttpPoskytovatele;
