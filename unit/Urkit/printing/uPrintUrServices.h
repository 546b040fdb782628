#pragma once
// What the print classes need of the layers built above them: the company
// the application's data module keeps (address and ids), the display name of
// the open database, the report designer, the e-mail composition an
// application registers, and the printers the print dialogs offer. The
// start-up's wiring (Pelvar/wiring) installs them; an empty member answers as
// noted at each. See LibraryServices.h.

#include "LibraryServices.h"
#include "uClassMX.h"

#include <QString>
#include <QStringList>
#include <functional>

class TTiskMX;
class TZaznamBase;
enum TTypTisk : uint8_t;

// How the designer is opened.
struct TReportDesignerOptions {
    bool NovaSestava = false;         // the template was empty: start with a new report
    bool PovolitSoubory = false;      // the designer may load and save template files itself
    bool UpravaVysledku = false;      // the prepared result is edited ("Upravit výsledek")
};

// The installed printers as the print dialogs offer them, and the current
// one (-1 none).
struct TTiskarny {
    QStringList Nazvy;
    int Aktualni = -1;
};

struct TPrintUrServices {
    // The company's address and ids. Empty: an empty address and ids.
    std::function<TAdrRec()> GetAdrRec;
    std::function<QString()> GetIC;
    std::function<QString()> GetDIC;
    // The display name of the open product database. Empty: no name.
    std::function<QString()> NazevDatabaze;
    // Opens the designer modally on the wrapper's template (its Report());
    // true when the user changed it. Empty: the designer is not available.
    std::function<bool(TTiskMX &tisk, const TReportDesignerOptions &options)> Designer;
    // The e-mail composition an application registers. The template choice
    // gives the template's code (0 none) and the attachment format; false
    // when the user refused. Empty: no templates, the report goes as PDF.
    std::function<bool(int typEmailSablony, int &kod, TTypTisk &formatPrilohy)> VyberEmailSablonu;
    // Composes the message with the attachment. Empty: the desktop's mail client.
    std::function<void(const QString &priloha, int kod, const TZaznamBase *zdroj, int typEmailSablony)>
        VytvoritEmailPrilohy;
    // The printers to offer: the system's (SystemoveTiskarny, uTiskDotaz.h),
    // or stand-ins where a dialog is shown on a computer without printers.
    // Empty: the system's printers.
    std::function<TTiskarny()> Tiskarny;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("GetAdrRec", bool(GetAdrRec));
        f("GetIC", bool(GetIC));
        f("GetDIC", bool(GetDIC));
        f("NazevDatabaze", bool(NazevDatabaze));
        f("Designer", bool(Designer));
        f("VyberEmailSablonu", bool(VyberEmailSablonu));
        f("VytvoritEmailPrilohy", bool(VytvoritEmailPrilohy));
        f("Tiskarny", bool(Tiskarny));
    }
};
static_assert(sizeof(TPrintUrServices) == 8 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TPrintUrServices &PrintUrServices()
{
    return Services<TPrintUrServices>();
}
