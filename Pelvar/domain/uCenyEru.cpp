/*
 * Downloads the regulator's price table and picks one price out of it. GetVykupniCenaEru settles
 * the proxy first, StahniCenyEru then fetches the text, and CenaEruZTextu scans it line by line.
 * Nothing is stored between calls, so each request reads the table anew. A failed connection
 * reaches the user as a warning, and so does a malformed line.
 */
#include "uCenyEru.h"

#include "Format.h"
#include "SynaUtilsMX.h"
#include "SysUtilsMX.h"
#include "uPvrClass.h"
#include "uPvrModul.h"

const QString CenyEruCesta = QStringLiteral("/pelvar/download/CenyEru.txt");

namespace {
[[noreturn]] void chybnyRadek(int cislo, const QString &radek)
{
    RaiseError(Format(QStringLiteral("Tabulka výkupních cen ERÚ má chybný řádek %d: \"%s\""), {cislo, radek}),
               MB_ICONWARNING);
}

bool celeCislo(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}
} // namespace

Currency CenaEruZTextu(const QString &text, int rok, int vykon, bool zelenyBonus)
{
    const QStringList radky = text.split(QLatin1Char('\n'));
    Currency vysledek;
    // Index 0 is the header and is never parsed. The reported line number is i + 1, so it counts
    // from 1 with the header included.
    for (qsizetype i = 1; i < radky.size(); ++i) {
        QString radek = radky[i];
        if (radek.endsWith(QLatin1Char('\r'))) radek.chop(1);
        if (radek.trimmed().isEmpty()) continue;
        const int cislo = static_cast<int>(i) + 1;
        const QStringList pole = radek.split(QLatin1Char(';'));
        int rokRadku = 0;
        if (pole.size() < 4 || !celeCislo(pole[0], rokRadku)) chybnyRadek(cislo, radek);
        if (rokRadku != rok) continue;
        int limit = 0;
        if (!celeCislo(pole[1], limit)) chybnyRadek(cislo, radek);
        // The limit is exclusive: with a limit of 30 a plant of 29 kW takes the line and one of 30
        // kW does not.
        if (limit != 0 && vykon >= limit) continue;
        // A table price of 2830 per MWh becomes raw 28300, which is 2.83 per kWh, the raw unit
        // being a ten-thousandth.
        int cena = 0;
        if (!celeCislo(pole[zelenyBonus ? 3 : 2], cena)) cena = 0;
        // CZK per MWh to CZK per kWh, exactly.
        const Currency hodnota = Currency::fromRaw(static_cast<int64_t>(cena) * 10);
        if (hodnota > vysledek) vysledek = hodnota;
    }
    return vysledek;
}

QString StahniCenyEru(const QString &server, const TProxyNas &proxy)
{
    // A server given with its own scheme is asked once, as written, without the fallback below.
    if (server.contains(QStringLiteral("://"))) return THttpMX::GetText(server + CenyEruCesta, proxy);
    try {
        return THttpMX::GetText(QStringLiteral("https://") + server + CenyEruCesta, proxy);
    } catch (const EPripojeniError &) {
        // The server takes no secure connection: the table is public data
        // whose price the user confirms, so plain HTTP will do.
    }
    return THttpMX::GetText(QStringLiteral("http://") + server + CenyEruCesta, proxy);
}

Currency TVyrobnaClass::GetVykupniCenaEru(int rokUvedeniDoProvozu, int vykon, bool zelenyBonus) const
{
    TProxyNas proxy;
    ClearProxyNas(proxy);
    if (IsSystemProxy() && !EditProxyNas(proxy)) return Currency();
    QString text;
    try {
        text = StahniCenyEru(PvrNastaveni().WebServer, proxy);
    } catch (const EPripojeniError &e) {
        RaiseError(e.message(), MB_ICONWARNING);
    }
    return CenaEruZTextu(text, rokUvedeniDoProvozu, vykon, zelenyBonus);
}
