/*
 * Converts a register identity to and from its stored text and finds its display name through the
 * shell's hooks.
 */
#include "EvidenceIdentifikace.h"

#include "UrFormsServices.h"

void ClearEvidenceIdentifikace(TEvidenceIdentifikace &a)
{
    a.IdEvidence = 0;
    a.KodFiltruPodevidence.clear();
}

QString EvidenceIdentifikaceToStr(const TEvidenceIdentifikace &a)
{
    // The id is filled in first, so a "%1" inside the code stays as it is.
    return QStringLiteral("%1,%2").arg(a.IdEvidence).arg(a.KodFiltruPodevidence);
}

TEvidenceIdentifikace StrToEvidenceIdentifikace(const QString &text)
{
    TEvidenceIdentifikace a;
    ClearEvidenceIdentifikace(a);
    a.IdEvidence = -1;
    if (text.isEmpty()) return a;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    bool ok = false;
    const int id = (comma < 0 ? text : text.left(comma)).trimmed().toInt(&ok);
    a.IdEvidence = ok ? id : -1;
    // Later commas belong to the code: "12,A,B" gives 12 and "A,B", while "x,A" gives -1 and "A".
    if (comma >= 0) a.KodFiltruPodevidence = text.mid(comma + 1);
    return a;
}

QString GetEvidenceIdentifikaceNazev(const TEvidenceIdentifikace &a)
{
    const TUrFormsServices &s = UrFormsServices();
    if (!a.KodFiltruPodevidence.isEmpty())
        return s.PodevidenceNazev ? s.PodevidenceNazev(a.IdEvidence, a.KodFiltruPodevidence) : QString();
    return s.EvidenceNazev ? s.EvidenceNazev(a.IdEvidence) : QString();
}
