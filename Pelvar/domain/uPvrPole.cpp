#include "uPvrPole.h"

#include <algorithm>

namespace {
// A list column's width in pixels at 96 dpi: a text as wide as its first
// thirty characters, the other kinds as their usual values. Lists make
// their columns before they read any row, so the data cannot size them.
int SirkaSloupce(const TPvrPole &p)
{
    switch (p.Type) {
    case ftString:
    case ftWideString: return std::clamp(p.Width, 4, 30) * 7 + 8;
    case ftBoolean: return 45;
    case ftDate:
    case ftDateTime: return 80;
    case ftInteger: return 60;
    default: return 90;
    }
}
} // namespace

void AppendPvrPole(TFieldDefsMXArray &defs, std::span<const TPvrPole> pole)
{
    defs.reserve(defs.size() + pole.size());
    for (const TPvrPole &p : pole) {
        TFieldDefMX d;
        d.FieldName = QString::fromLatin1(p.Name);
        d.FieldType = p.Type;
        d.Width = p.Width;
        d.DisplayLabel = QString::fromUtf8(p.Label);
        d.Visible = p.Flags & ppVisible;
        d.ExistsInDB = !(p.Flags & ppMimoTabulku);
        d.DefaultField = p.Flags & ppDefault;
        d.AlwaysVisible = p.Flags & ppVzdy;
        d.OrderIndex = p.Order;
        d.DisplayFormat = QString::fromLatin1(p.Format);
        d.Vlastnosti = p.Vlastnosti;
        d.FSql = QString::fromLatin1(p.Sql);
        d.Requires = QString::fromLatin1(p.Requires);
        if (p.Flags & ppSuma) d.CalcTotal = ctSum;
        if (p.Flags & ppNelogovat) d.ZapisLog = zlNull;
        if (p.Flags & ppVpravo) d.Alignment = aldRight;
        if (p.Flags & ppVlevo) d.Alignment = aldLeft;
        if (p.Flags & ppHledatObema) d.TypVyhledavani = tvfOba;
        if (p.Flags & ppEvidenceVyrobny) {
            d.FieldItem.TypFieldItem = tfiEvidence;
            d.FieldItem.IdEvidence = 4;
            d.FieldItem.EvdFieldName = QStringLiteral("kod");
        }
        d.DisplayWidth = SirkaSloupce(p);
        d.Index = static_cast<int>(defs.size());
        defs.push_back(std::move(d));
    }
}
