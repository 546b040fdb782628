/*
 * Defines the constant tables of rate-list addresses and provider names.
 */
#include "uKurzyHttp.h"

// Empty entries hold the places of unused codes; removing one would shift those after it, so that
// code 7 would no longer find the NBS list.
const std::array<QString, 9> KurzyHttpAdresy = {
    QString(),
    QStringLiteral("https://www.cnb.cz/cs/financni-trhy/devizovy-trh/kurzy-devizoveho-trhu/kurzy-devizoveho-trhu/"
                   "denni_kurz.txt"),
    QStringLiteral("https://www.cnb.cz/cs/financni-trhy/devizovy-trh/kurzy-devizoveho-trhu/kurzy-devizoveho-trhu/"
                   "prumerne_rok.txt?rok=%s"),
    QString(),
    QStringLiteral("https://www.csob.cz/kurzy/kurzynewcz.txt"),
    QString(),
    QString(),
    QStringLiteral("https://www.nbs.sk/kurzy/AKTKLSL.SDF"),
    QString(),
};

const std::array<QString, 3> KurzyHttpPoskytovatele = {QStringLiteral("ČNB"), QStringLiteral("ČSOB"),
                                                       QStringLiteral("NBS")};
