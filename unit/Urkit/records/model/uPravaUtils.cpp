/*
 * Keeps the process-wide table of rights, searches it by number, and reads, checks and describes
 * grants limited in time. The lookups are linear and report an unknown right by -1 or an empty
 * TPravo, not by an exception. The overloads without a table argument work on GPrava().
 */
#include "uPravaUtils.h"

#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "StrUtilsMX.h"

TPrava &GPrava()
{
    static TPrava prava;
    return prava;
}

QString TypCasovehoOmezeniText(TTypCasovehoOmezeni typ)
{
    static const char *texts[] = {"Ne", "minut", "hodin", "dní"};
    // The test keeps a number beyond coDny from indexing past the array.
    return typ <= coDny ? QString::fromUtf8(texts[typ]) : QString();
}

TPrava SetPrava(const std::vector<TPravo> &values)
{
    TPrava out = values;
    // Overwrites any NazevVyhl the caller supplied, so the search text cannot drift from Nazev.
    for (TPravo &p : out) p.NazevVyhl = RemoveDiacritics(p.Nazev).toLower();
    return out;
}

// TDateTime counts days, hence the division by 1440 minutes or 24 hours. With a limit of 30
// minutes at 12:00, a grant made at 11:31 holds and one made at 11:29 does not.
bool CasoveOmezeniPlati(const TCasoveOmezeni &omezeni, TDateTime datumCas)
{
    const TDateTime now = Now();
    switch (omezeni.Typ) {
    case coNe: return true;
    case coMinuty: return datumCas > now - omezeni.Pocet / 1440.0;
    case coHodiny: return datumCas > now - omezeni.Pocet / 24.0;
    case coDny: return datumCas > now - omezeni.Pocet;
    }
    RaiseUnexpected(QStringLiteral("TTypCasovehoOmezeni %1").arg(int(omezeni.Typ)));
}

QString CasoveOmezeniText(const TCasoveOmezeni &omezeni)
{
    if (omezeni.Typ == coNe) return QString();
    return Format(QStringLiteral("%d %s"), {int(omezeni.Pocet), TypCasovehoOmezeniText(omezeni.Typ)});
}

void PravoExLoadFromXml(TPravoEx &pravoEx, const SimpleXmlElem &elem)
{
    const SimpleXmlProps &p = elem.Properties();
    // A missing attribute gives -1, which the cast to uint8_t turns into 255.
    pravoEx.Apl = static_cast<TApl>(static_cast<uint8_t>(p.IntValue(QStringLiteral("apl"), -1)));
    pravoEx.Pravo = p.IntValue(QStringLiteral("pravo"), -1);
    // Without this element the limit already in pravoEx stays; with it, a missing attribute sets
    // 0.
    if (const SimpleXmlElem *limit = elem.Items().ItemNamed(QStringLiteral("casoveOmezeni"))) {
        const SimpleXmlProps &lp = limit->Properties();
        pravoEx.CasoveOmezeni.Typ = static_cast<TTypCasovehoOmezeni>(lp.IntValue(QStringLiteral("typ"), 0));
        pravoEx.CasoveOmezeni.Pocet = static_cast<uint16_t>(lp.IntValue(QStringLiteral("pocet"), 0));
    }
}

int TPravoClass::IndexOf(int pravo, const TPrava &prava)
{
    for (size_t i = 0; i < prava.size(); ++i)
        if (prava[i].Pravo == pravo) return static_cast<int>(i);
    return -1;
}

int TPravoClass::IndexOf(int pravo)
{
    return IndexOf(pravo, GPrava());
}

TPravo TPravoClass::GetPravo(int pravo)
{
    const int i = IndexOf(pravo);
    // Returns a copy, so changing it does not touch the table.
    return i < 0 ? TPravo() : GPrava()[static_cast<size_t>(i)];
}

void TPravoClass::AddPravo(const TPravo &pravo, TPrava &prava)
{
    prava.push_back(pravo);
}

void TPravoClass::InsertPravo(const TPravo &pravo, int pozice, TPrava &prava)
{
    // A position equal to the size is allowed and appends.
    MX_ASSERT(pozice >= 0 && pozice <= static_cast<int>(prava.size()));
    prava.insert(prava.begin() + pozice, pravo);
}

int TPravoClass::IndexOfPravoEx(const SimpleXmlElem &elem, TApl apl, int pravo)
{
    const SimpleXmlElems &items = elem.Items();
    for (int i = 0; i < items.Count(); ++i) {
        const SimpleXmlElem &child = items.Item(i);
        // Other elements are skipped but still counted, so the result is an index into
        // elem.Items().
        if (child.Name.compare(QLatin1String("pravoEx"), Qt::CaseInsensitive) != 0) continue;
        const SimpleXmlProps &p = child.Properties();
        if (p.IntValue(QStringLiteral("pravo"), -1) == pravo && p.IntValue(QStringLiteral("apl"), -1) == int(apl)) return i;
    }
    return -1;
}

bool PravoVTextuPovoleno(const QString &pravaText, int pravo)
{
    if (pravo < 1) return false;
    // With the text "101", rights 1 and 3 are granted, 2 is refused, and 4 is granted because it
    // lies past the end.
    if (pravo > pravaText.size()) return true;
    return pravaText[pravo - 1] == QLatin1Char('1');
}
