/*
 * Supplies the fixed Czech texts, the rows of the evidence tree and the product's table names.
 * Each array is read by position, so the order of its entries is part of the data and has to
 * change together with the enumeration or numbering behind it. EvidencePvr builds its rows anew on
 * every call, and their group numbers refer to positions in SkupinyEvidenceText. NazevTabulkyPvr
 * is the range-checked way into NazvyTabulekPvr.
 */
#include "uPvrConst.h"

#include "SysUtilsMX.h"

const std::array<QString, 3> TarifniSazbaText = {QString(), QStringLiteral("Jednotarifní"),
                                                 QStringLiteral("Dvoutarifní")};

const std::array<QString, 5> DruhOZEText = {QString(), QStringLiteral("Fotovoltaická elektrárna"),
                                            QStringLiteral("Vodní elektrárna"), QStringLiteral("Větrná elektrárna"),
                                            QStringLiteral("Bioplynová elektrárna")};

// Inserting a text in the middle would shift the later ones: voPulrocni is 3 and has to find
// "Půlroční" at index 3.
const std::array<QString, 5> VyuctovaciObdobiText = {QString(), QStringLiteral("Měsíční"),
                                                     QStringLiteral("Čtvrtletní"), QStringLiteral("Půlroční"),
                                                     QStringLiteral("Roční")};

// The size is tied to PocetKraju, 14 + 1 = 15 slots. A text too many stops the build, but a
// missing one leaves an empty string at the end without a warning.
const std::array<QString, PocetKraju + 1> KrajeText = {
    QString(),
    QStringLiteral("Praha"),
    QStringLiteral("Středočeský"),
    QStringLiteral("Jihočeský"),
    QStringLiteral("Plzeňský"),
    QStringLiteral("Karlovarský"),
    QStringLiteral("Ústecký"),
    QStringLiteral("Liberecký"),
    QStringLiteral("Královéhradecký"),
    QStringLiteral("Pardubický"),
    QStringLiteral("Vysočina"),
    QStringLiteral("Jihomoravský"),
    QStringLiteral("Olomoucký"),
    QStringLiteral("Zlínský"),
    QStringLiteral("Moravskoslezský"),
};

// The skupina column in EvidencePvr holds these positions: register 5, "Faktura", has group 3 and
// so belongs under "Tisk".
const std::array<QString, 5> SkupinyEvidenceText = {QString(), QStringLiteral("Hlavní evidence"),
                                                    QStringLiteral("Číselníky"), QStringLiteral("Tisk"),
                                                    QStringLiteral("Informační funkce")};

const std::array<QString, 16> NazvyCisPvr{};

TEvidenceArray EvidencePvr()
{
    // Plain members and a char pointer keep the row a literal type, which lets the table be static
    // constexpr; the QString values are made in the loop.
    struct Row {
        int id;
        int skupina;
        const char *nazev;
        int image;
        TTypEvidence typ;
    };
    // TypEvidence 2 opens a list form, 0 runs the node's action. Register 12
    // (the OTE statement) was added later and stands after the monthly statement.
    static constexpr Row rows[] = {
        {1, 1, "Vydané faktury", 1, teSezn},
        {2, 1, "Výroba", 6, teSezn},
        {3, 1, "Distributoři", 2, teSezn},
        {4, 2, "Výrobny", 0, teSezn},
        {5, 3, "Faktura", 7, teNull},
        {6, 3, "Měsíční výkaz", 7, teNull},
        {12, 3, "Výkaz OTE", 7, teNull},
        {7, 3, "Čtvrtletní výkaz ERÚ 1-12", 7, teNull},
        {8, 3, "Roční hlášení", 7, teNull},
        {9, 3, "Měsíční výkaz ERÚ 1-12", 7, teNull},
        {10, 4, "Hodnocení výroby", 7, teNull},
        {11, 4, "Hodnocení zisku", 7, teNull},
    };
    // The array starts with one blank row, so the registers begin at index 1. Position and
    // IdEvidence agree only up to 6: index 7 holds register 12 and index 8 holds register 7. Look
    // a register up by its IdEvidence, not by its index.
    TEvidenceArray evidence(1);
    for (const Row &r : rows) {
        TEvidence e;
        e.IdEvidence = r.id;
        e.SkupinaEvidence = r.skupina;
        e.Nazev = QString::fromUtf8(r.nazev);
        e.ImageIndex = r.image;
        e.TypEvidence = r.typ;
        evidence.push_back(e);
    }
    return evidence;
}

const std::array<QString, 9> NazvyTabulekPvr = {
    QString(),
    QStringLiteral("Cis"),
    QStringLiteral("DPH"),
    QStringLiteral("PripojeneDok"),
    QStringLiteral("VolnePozice"),
    QStringLiteral("Vyrobny"),
    QStringLiteral("Adr"),
    QStringLiteral("Fak"),
    QStringLiteral("Vyroba"),
};

QString NazevTabulkyPvr(int typTab)
{
    // Zero is a legal array index but has no name, so it is refused like a negative number. The
    // accepted types are 1 to 8; 5 gives "Vyrobny", while 9 is reported with its number in the
    // message.
    if (typTab <= 0 || typTab >= static_cast<int>(NazvyTabulekPvr.size()))
        RaiseUnexpected(QStringLiteral("NazevTabulkyPvr: ") + QString::number(typTab));
    return NazvyTabulekPvr[size_t(typTab)];
}
