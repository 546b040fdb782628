/*
 * Checks a right together with its ancestors: it gathers their ids and names, lets TabSpolUr
 * decide for the given user, and raises an error listing the names unless the answer is prOK.
 */
#include "UrPristup.h"

#include "Format.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uPravaUtils.h"
#include "uTabSpolUr.h"
#include "uUrServiceWrapper.h"

void UrKontrolaPristupu(int pristup, const QString &kodUziv)
{
    IntegerArray chain;
    QStringList names;
    // Climbs through PravoRodic until an id is not positive. The contains test ends a cycle:
    // parents 5, 3, 5 give the chain 5, 3. Names are prepended, so the message reads from the
    // topmost right down.
    for (int p = pristup; p > 0 && !chain.contains(p);) {
        chain << p;
        const TPravo pravo = TPravoClass::GetPravo(p);
        names.prepend(pravo.Nazev);
        p = pravo.PravoRodic;
    }
    TTabSpolUr *spol = TabSpolUr();
    const TUrServiceWrapper *w = UrServiceWrapper();
    MX_ASSERT(spol && w);
    if (spol->MaPristup(chain, w->Apl(), 0, kodUziv) == prOK) return;
    RaiseError(Format(QStringLiteral("%s\r\n\r\n%s\r\n<i>%s</i>"),
                      {QStringLiteral("<b>K této operaci nemáte přístup.</b>"),
                       QStringLiteral("<u>Požadovaná přistupová práva:</u>"),
                       XmlEscape(names.join(QStringLiteral(" - ")))}));
}
