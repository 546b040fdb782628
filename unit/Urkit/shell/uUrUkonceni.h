#pragma once
// The question asked when the main window closes ("Ukončit program ?"),
// with the exit backup of a local database offered and recommended, and the
// offer to send the log to the maker afterwards. The question is a function
// of its conditions, so every variant can be asked without a main window;
// the main window gathers the conditions and calls ConfirmUkonceni.

#include "DateTime.h"
#include "uClassMX.h"

#include <QString>
#include <QStringList>
#include <functional>

class TAdoConnectionMX;

struct TUrUkonceniPodminky {
    // Cleared after a successful program update: no question at all.
    bool DotazPriUkonceni = true;
    // The "admin" switch.
    bool Admin = false;
    // The product connection: its dialect and whether it is open.
    TTypDB TypDB = tdNull;
    bool PripojeniAktivni = false;
    // System settings: the exit backup, overwriting of the last backup.
    bool ZalohaPriUkonceni = false;
    bool PrepisovatPosledni = false;
    // The main window's consent to recommend the backup.
    bool CanRecommendBackup = true;
    // Read only when needed, in the order of the conditions.
    std::function<int()> PocetUzivatelu;
    // 0 when there is none; may raise.
    std::function<TDateTime()> DatumPosledniZalohy;
    // Makes the exit backup once it is chosen, before anything ends: empty
    // when it is made and tested whole, else why it could not be made.
    std::function<QString()> ZalohovatPredUkoncenim;
    // Today without the time of day.
    TDateTime Dnes = 0;
};

// What the question shows.
struct TUrUkonceniDotaz {
    bool Zeptat = false;        // false: the program ends without a question
    bool Jet = false;           // the variant with the exit backup
    QString Text;               // with mark-up
    QStringList Tlacitka;       // without the added "&Storno"
    QStringList Hinty;          // one per button of Tlacitka and Storno
    bool ZalohaPovolena = false;
};

extern const QString UrTextUkoncitProgram;   // "Ukončit program ?"
extern const QString UrTextUkoncitSeZalohou; // "Ukončit se zálohou"
extern const QString UrTextUkoncitBezZalohy; // "Ukončit bez zálohy"

// The question for the conditions; a failure to read the last backup's date
// is logged as a warning and told in the question.
TUrUkonceniDotaz SestavUkonceniDotaz(const TUrUkonceniPodminky &p);

// Asks the question with the main window's caption. True: end with the
// backup; false: end; EAbort: the user stays. The backup chosen is made at
// once; one that cannot be made (a missing folder, a full disk) is told
// before anything ends, and the user ends without the backup or goes back.
bool ConfirmUkonceni(const TUrUkonceniPodminky &p, const QString &caption);

// The conditions the data modules know, for the product connection given:
// the switches, the system settings of the shared data module, the
// connected users of the open connection; the rest is the caller's.
TUrUkonceniPodminky UkonceniPodminky(TTypDB typDB, bool pripojeniAktivni, TAdoConnectionMX *connection);
// The same for the installed data module (UrModulDb): its connection and
// the last backup of its database in the backup folder of the settings.
// Without a module: a program with no product database.
TUrUkonceniPodminky UkonceniPodminkyModulu();

// Whether the exit offers to send the log: after a normal run in which an
// error was logged, when the settings allow sending errors.
bool NabidnoutOdeslaniLogu(bool dotazPriUkonceni, bool odesilatChybyHTTP, bool chybaZalogovana);
// Offers the log upload when the conditions of this run say so.
void OfferSendLog();
