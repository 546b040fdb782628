#pragma once
// The mask language of number series and the class-level routines that read
// it: the number generator, the regular expression and the LIKE pattern that
// find numbers again, validation, splitting a number into its fixed and
// variable parts, and the helper record the series editor shows.
//
// Mask characters: space, digits, "-", ".", "/", "_" are literals; "#" is a
// counter of any length, a run of n "@" a counter of n digits; "dd", "mm",
// "rrrr", "rr" are the document date, "pp" the cash-desk code, a run of n "o"
// the premises number; "\" makes the next character literal. Letters of
// placeholders may be of either case.
//
// Every routine reads a mask the same way, so whatever a valid mask writes
// into a number is also matched by its search patterns: a recount that could
// not find existing numbers would hand out one that exists.

#include "DateTime.h"
#include "uClassMX.h"
#include "uUrSpol.h"

#include <QFlags>
#include <QString>

// The counter, the premises number or the cash-desk code no longer fits the
// series mask. The error reporter logs it as a warning.
class EPreteceniCisRady : public EUrError {
public:
    using EUrError::EUrError;
    QString className() const override { return QStringLiteral("EPreteceniCisRady"); }
    bool ZapsatWarning() const override { return true; }
};

// The placeholders a document class allows in its series.
enum TCisRadaVlastnost : unsigned {
    crvDatum = 0x1,
    crvTyp = 0x2,
    crvKodPokl = 0x4,
    crvProvozovna = 0x8,
};
Q_DECLARE_FLAGS(TCisRadaVlastnosti, TCisRadaVlastnost)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCisRadaVlastnosti)

// A mask as the series editor shows it. Prefix and Suffix are the mask text
// before and after the variable part with the escape characters removed.
struct TCisRadaHelperRecord {
    QString Prefix;
    QString Suffix;
    bool Promenne = false; // "#" (any length) rather than a run of "@"
    unsigned DelkaFix = 0; // number of "@"
    friend bool operator==(const TCisRadaHelperRecord &, const TCisRadaHelperRecord &) = default;
};

// Where the variable part of a number lies: 0-based indexes of its first and
// last character (Do < Od when it is empty).
struct TPromennaCastPos {
    int Od = 0;
    int Do = -1;
};

class TCisRadaMaska {
public:
    // The number for a counter. Raises EPreteceniCisRady when the counter does
    // not fit a run of "@" (or is negative), the premises number does not fit
    // its run of "o" (or is negative), or the cash-desk code is not 0 to 99.
    static QString FormatCislo(const QString &Maska, int Counter, int KodPokl, TDateTime Date, int cProv);

    // "^...$" matching numbers of the mask; a negative Date matches any date.
    static QString MaskToRegExpr(const QString &Maska, TDateTime Date);
    static bool FitsMask(const QString &Maska, const QString &Value, TDateTime XDate);

    // The LIKE pattern preselecting numbers of the mask (to be quoted by the
    // caller). A negative XDate, XKodPokl 0 and XcProvozovny 0 or less leave
    // those parts open.
    static QString ParseMask(const QString &Maska, TTypDB TypDB, TDateTime XDate, int XKodPokl, int XcProvozovny);

    // Whether the mask may be saved: exactly one variable part, placeholders
    // in whole pairs ("rr" or "rrrr" for the year), nothing that writes digits
    // directly after "#", no character outside the mask alphabet unescaped.
    static bool ValidMask(const QString &Mask);

    static TPromennaCastPos NajdiPromennouCast(const QString &Maska, const QString &Value);
    // The counter and the fixed part (text before the variable part, "|", text
    // after it); True when the counter is greater than 0.
    static bool DecodeCislo(const QString &Mask, const QString &Cislo, int &PromennaCast, QString &PevnaCast);
    // The counter of a value given its fixed part in the form DecodeCislo
    // gives; -1 when the value does not have that fixed part or the rest is
    // not a number. True when the counter is 0 or more.
    static bool ParseValue(const QString &Value, const QString &PevnaCast, int &PromennaCast);

    static TCisRadaHelperRecord MaskaToHelper(const QString &Maska);
    // Raises EErrorMX "Chyba při práci s číselnou řadou." (and logs why) when
    // the helper does not give a valid mask.
    static QString HelperToMaska(const TCisRadaHelperRecord &Helper, TCisRadaVlastnosti Vlastnosti);
    // The helper with its date and cash-desk placeholders replaced by values,
    // to show an example number.
    static TCisRadaHelperRecord HelperAddDatePokl(const TCisRadaHelperRecord &Helper, const TYMD &YMD, int KodPokl);
    static bool MaskaObsahujeProvozovnu(const TCisRadaHelperRecord &Helper);

    // The date and cash-desk code a number holds; parts the mask lacks keep
    // 1 January 2007 and code 0. False when the number is too short or a date
    // or code part is not digits.
    static bool DecodeDatumPokl(const QString &Maska, const QString &Cislo, int &KodPokl, TYMD &YMD);
};
