#pragma once
// The framework's shared declarations: application and table identities,
// access kinds, lock behaviour, rounding enumerations, register records and
// the framework's error classes.

#include "SysUtilsMX.h"

#include <QString>
#include <cstdint>
#include <vector>

enum TApl : uint8_t {
    aplNull = 0, apl1 = 1, apl2 = 2, apl3 = 3, apl4 = 4, apl5 = 5,
    aplPelvar = 6, apl7 = 7, aplSpol = 8, apl9 = 9
};
constexpr int AplCount = 10;

// Per-application tables; the entries of other applications are empty.
QString AplKod(TApl apl);        // names the application INI file and update files
QString AplZkratka(TApl apl);    // lock and counter file names, rights keys
QString AplNazev(TApl apl);      // display name

struct TTypTabAg {
    TApl Apl = aplNull;
    int32_t TypTab = 0;
    int32_t TypAg = 0;
    friend bool operator==(const TTypTabAg &, const TTypTabAg &) = default;
};

enum TTypPristupu : uint8_t {
    tpNull, tpSezn, tpNovy, tpOprava, tpHromadnaOprava, tpOpravaCisla, tpDelete, tpStorno, tpLimitUziv, tpTisk
};

enum TLockBehavior : uint8_t { lbError, lbIgnore, lbWait };

enum TZpusobZaok : uint8_t {
    zzaokNull, zzaokHaler, zzaokPetiHaler, zzaokDesetnik, zzaokPadesatnik, zzaokKoruna, zzaokDesetiKoruna
};
enum TTypZaok : uint8_t { tzaokNull, tzaokAritmeticky, tzaokNahoru, tzaokDolu };

enum TTypEvidence : uint8_t { teNull, teCis, teSezn, teSeznModal, teShow };

struct TEvidence {
    int IdEvidence = 0;
    int SkupinaEvidence = 0;
    QString Nazev;
    int ImageIndex = 0;
    bool Enabled = false;
    QString DuvodZnepristupneni;
    TTypEvidence TypEvidence = teNull;
    int IdEvidenceMaster = 0;
    QString Hint;
};
using TEvidenceArray = std::vector<TEvidence>;

struct TPodEvidence {
    int IdEvidence = 0;
    QString Nazev;
    QString KodFiltru;
};
using TPodEvidenceArray = std::vector<TPodEvidence>;

enum TZeme : uint8_t { zNull, zCZ, zSK, zPL };
enum TTypParSys : uint8_t { tpsNull, tpsProg, tpsLokal, tpsUser, tpsNasAg };
enum TFormUrEditFlag : uint8_t { faefEditMode, faefReadOnly, faefNeptatSeNaCiselnouRadu };
enum TDuvodUpravyStruktury : uint8_t { dusNull, dusStartAplikace, dusImportMDB, dusKopieMDB };

struct TICCP {
    QString IC;
    QString CP;
};

// The framework's user-facing error and the lock conflict.
class EUrError : public EErrorMX {
public:
    using EErrorMX::EErrorMX;
    QString className() const override { return QStringLiteral("EUrError"); }
};

class EUrTableLocked : public EUrError {
public:
    using EUrError::EUrError;
    QString className() const override { return QStringLiteral("EUrTableLocked"); }
};
