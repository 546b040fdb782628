#pragma once
// The rights model: the table of rights an application knows, the search and
// extension of such tables, and rights granted for a limited time.

#include "DateTime.h"
#include "uUrSpol.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class SimpleXmlElem;

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

struct TPravo {
    int Pravo = 0;      // the right's number: its 1-based position in a rights text
    int PravoRodic = 0; // parent right, 0 at the top
    QString Nazev;
    QString NazevVyhl;  // Nazev in lower case without accents, for searching
    bool Enabled = false;
    bool PravaEdit = false;
    TFontStyles FontStyles = 0;
    bool MaCasoveOmezeni = false;
};
using TPrava = std::vector<TPravo>;

// The rights table of the running application, filled once at start-up.
TPrava &GPrava();

enum TTypCasovehoOmezeni : uint8_t { coNe, coMinuty, coHodiny, coDny };
QString TypCasovehoOmezeniText(TTypCasovehoOmezeni typ);

struct TCasoveOmezeni {
    TTypCasovehoOmezeni Typ = coNe;
    uint16_t Pocet = 30;
};

struct TPravoEx {
    TApl Apl = aplNull;
    int Pravo = 0;
    TCasoveOmezeni CasoveOmezeni;
};

enum TPristup : uint8_t { prOK, prNe, prCasVyprsel };

// Lets the application ask for access to a right (the framework's services hold one).
using TPristupProcedure =
    std::function<void(int pristup, const QString &effKodUziv, int prNull, TDateTime datumCas, bool docasnyPristup,
                        const QString &btnCaptionKonec, bool povolitMngrHeslo, bool povolitJinou)>;

TPrava SetPrava(const std::vector<TPravo> &values);
// Whether a grant made at datumCas is still valid now; exactly Pocet units old has expired.
bool CasoveOmezeniPlati(const TCasoveOmezeni &omezeni, TDateTime datumCas);
QString CasoveOmezeniText(const TCasoveOmezeni &omezeni);
void PravoExLoadFromXml(TPravoEx &pravoEx, const SimpleXmlElem &elem);

// Whether an application's rights text grants a right: the character at the
// right's 1-based position is "1". A right past the end of the text is granted,
// so rights that a newer program adds reach users whose texts predate them.
bool PravoVTextuPovoleno(const QString &pravaText, int pravo);

class TPravoClass {
public:
    static int IndexOf(int pravo, const TPrava &prava);
    static int IndexOf(int pravo);
    static TPravo GetPravo(int pravo);
    static void AddPravo(const TPravo &pravo, TPrava &prava);
    // pozice 0 to the current length; anything else fails an assertion.
    static void InsertPravo(const TPravo &pravo, int pozice, TPrava &prava);
    static int IndexOfPravoEx(const SimpleXmlElem &elem, TApl apl, int pravo);
};
