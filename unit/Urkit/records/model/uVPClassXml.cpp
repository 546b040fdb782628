// The stored forms of the user-field definitions: the XML document, applying
// a new version of it, and the legacy hexadecimal form of packed records.

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uVPClass.h"

#include <algorithm>

namespace {
const QString ChybaNacteni = QStringLiteral("Došlo k chybě načtení nastavení volných údajů.");


int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    return -1;
}

// The bytes of a hexadecimal text; a damaged text is refused whole.
QByteArray hexToBytes(const QString &hex)
{
    const QString text = hex.trimmed();
    // Raises, so the callers below never go on with a damaged value.
    auto damaged = [](const QString &what) {
        RaiseError(QStringLiteral("Uložené definice volných údajů v původním formátu jsou poškozené: ") + what,
                   MB_ICONWARNING);
    };
    // Checked before the loop, which reads digits in pairs and would otherwise step past the end
    // at i + 1.
    if (text.size() % 2 != 0) damaged(Format("lichý počet znaků (%d).", {int(text.size())}));
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    auto digit = [&](qsizetype i) {
        const int v = hexDigit(text[i]);
        // The reported position counts from 1, within the trimmed text.
        if (v < 0) damaged(Format("neplatný znak na pozici %d.", {int(i) + 1}));
        return v;
    };
    // The first digit is the high half: "4F" gives 4 * 16 + 15 = 79.
    for (qsizetype i = 0; i < text.size(); i += 2) bytes.append(static_cast<char>(digit(i) * 16 + digit(i + 1)));
    return bytes;
}
} // namespace

void TVPClass::StrToList(const QString &s)
{
    // Destroys the current definitions, so pointers handed out by CreateVPListForClass or
    // FindVPZaznam must not be used after this.
    FList.clear();
    if (s.isEmpty()) return;
    try {
        TJclSimpleXMLMX doc;
        // Whatever precedes the document (a byte-order mark among others) is not part of it.
        doc.LoadFromString(s.contains(QLatin1Char('<')) ? TrimToFirstTag(s) : s);
        const SimpleXmlElems &evidence = doc.Root().Items();
        // Two levels: each child of the root stands for a table and its children are the
        // definitions. LoadFromXML gets both, since the table's identity is written on the outer
        // element.
        for (int e = 0; e < evidence.Count(); ++e) {
            const SimpleXmlElem &elemEvidence = evidence.Item(e);
            for (int p = 0; p < elemEvidence.Items().Count(); ++p) {
                auto vp = std::make_unique<TVPZaznam>();
                // Catches the refusal of a single definition; any other Exception leaves both
                // loops for the outer handler.
                try {
                    vp->LoadFromXML(elemEvidence, elemEvidence.Items().Item(p));
                } catch (const EVPDefinice &refused) {
                    // A column that is not one of its kind never reaches SQL; the others stay usable.
                    WriteLog(lsError, ChybaNacteni + QLatin1Char(' ') + refused.message());
                    continue;
                }
                FList.push_back(std::move(vp));
            }
        }
    } catch (const Exception &e) {
        LogException(ChybaNacteni + QLatin1Char(' ') + e.message(), ProgramLog());
    }
}

QString TVPClass::ListToStr(bool seradit, bool vynechatDel)
{
    // Sorts the list itself, not a copy, so indexes taken earlier no longer hold. Definitions that
    // compare equal keep their order.
    if (seradit)
        std::stable_sort(FList.begin(), FList.end(),
                         [](const auto &a, const auto &b) { return TVPZaznam::Compare(*a, *b) < 0; });
    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("VolnePozice");
    // Groups by the whole table identity: tables that differ only in the
    // application get an element each.
    SimpleXmlElem *evidence = nullptr;
    TTypTabAg current;
    for (const auto &vp : FList) {
        if (!vp || vp->TypVP() == vpNull || (vynechatDel && vp->Del())) continue;
        // Only neighbours share an element: unsorted definitions of tables A, B, A give three
        // elements, which StrToList still reads back. The null test covers the first definition,
        // when current is not yet set.
        if (!evidence || !(vp->TypTabAg() == current)) {
            current = vp->TypTabAg();
            evidence = &doc.Root().Items().Add(QStringLiteral("Evidence"));
            TypTabAgToXml(*evidence, current);
        }
        vp->SaveToXML(*evidence);
    }
    return TrimToFirstTag(doc.SaveToString());
}

void TVPClass::Update(const QString &s, const TTypTabAgEvent &onRefreshSezn, const TVPModifiedEvent &onSetVPModified)
{
    // The copy is needed because StrToList destroys the definitions the new ones are compared
    // with.
    TVPClass old;
    CopyVP(*this, old);
    StrToList(s);
    auto refresh = [&](const TTypTabAg &t) {
        if (onRefreshSezn) onRefreshSezn(t);
    };
    auto modified = [&](const TTypTabAg &t) {
        if (onSetVPModified) onSetVPModified(t, true);
    };
    // The events come once per definition, so a table with three changed ones is reported three
    // times. By then the list already holds the new version.
    for (const auto &vp : FList) {
        const int i = IndexPole(vp->TypTabAg(), vp->NazevPoleVP(), &old);
        // A new column only refreshes the lists; no modified event is sent for it.
        if (i < 0) {
            refresh(vp->TypTabAg());
        } else if (!TVPZaznam::SameVPZaznam(*old.FList[static_cast<size_t>(i)], *vp)) {
            refresh(vp->TypTabAg());
            modified(vp->TypTabAg());
        }
    }
    // The reverse look-up finds the removed ones, which the first loop cannot see.
    for (const auto &vp : old.FList) {
        if (IndexPole(vp->TypTabAg(), vp->NazevPoleVP()) >= 0) continue;
        refresh(vp->TypTabAg());
        modified(vp->TypTabAg());
    }
}

void TVPClass::loadVPOld(const QString &hex)
{
    const QByteArray bytes = hexToBytes(hex);
    // Only whole records are read; a trailing part of one is not a definition.
    const qsizetype count = bytes.size() / TVPOld::Size;
    const qsizetype rest = bytes.size() % TVPOld::Size;
    if (rest != 0)
        WriteLog(lsWarning, Format("Definice volných údajů v původním formátu končí neúplným záznamem (%d B), "
                                  "zbytek byl vynechán.",
                                  {int(rest)}));
    for (qsizetype r = 0; r < count; ++r) {
        const TVPOld old = TVPOld::FromBytes(bytes.constData() + r * TVPOld::Size);
        // The first record of a column wins. The comparison ignores case, so "pole3" after "Pole3"
        // is a duplicate.
        if (IndexPole(old.TypTabAg, old.NazevPoleVP) != -1) {
            WriteLog(lsError, Format("Duplicita v názvu VP. Pole: %s", {old.NazevPoleVP}));
            continue;
        }
        if (!old.NazevPoleVP.startsWith(QLatin1String("pole"), Qt::CaseInsensitive)) continue;
        auto vp = std::make_unique<TVPZaznam>();
        try {
            vp->LoadFromVPOld(old);
        } catch (const EVPDefinice &refused) {
            WriteLog(lsError, ChybaNacteni + QLatin1Char(' ') + refused.message());
            continue;
        }
        FList.push_back(std::move(vp));
    }
}

void TVPClass::ConvertToXML(DataSet &dataSet, bool oriznoutBOM)
{
    Field *data = dataSet.FieldByName(QStringLiteral("Data"));
    const QString text = data->AsString();
    // Hexadecimal digits include no X, M or L, so a text containing "XML" cannot be in the legacy
    // form.
    if (text.isEmpty() || text.toUpper().contains(QLatin1String("XML"))) return;
    TVPClass list;
    // Runs before Edit, so when a damaged text raises, the row has not been touched.
    list.loadVPOld(text);
    if (list.FList.empty()) return;
    // Sorted, so each table gets one element; deleted definitions are kept in the converted text.
    QString xml = list.ListToStr(true, false);
    if (oriznoutBOM) xml = TrimToFirstTag(xml);
    dataSet.Edit();
    data->SetAsString(xml);
    dataSet.Post();
}
