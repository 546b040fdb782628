/*
 * Turns notification settings into XML elements and properties and back, and edits the text inside
 * a stored notification document. Each settings object owns its display options and gives them a
 * child element of their own, so a derived options class adds values by overriding the virtual
 * load and save. Loading fills an existing object: a missing child element leaves that part as it
 * was, while a missing property takes the default passed in the call.
 */
#include "uUrUpzn.h"

#include "Exception.h"
#include "JclSimpleXMLMX.h"
#include "uUrServices.h"

namespace {
QString colorText(TColor c)
{
    return ColorToString(c);
}

TColor colorValue(const SimpleXmlProps &p, const QString &name, TColor def)
{
    // Both a missing property and a text that StringToColor refuses with EConvertError give def,
    // so one unreadable colour does not stop the rest from loading.
    const SimpleXmlProp *prop = p.ItemNamed(name);
    if (!prop) return def;
    try {
        return StringToColor(prop->Value);
    } catch (const EConvertError &) {
        return def;
    }
}
} // namespace

void TZobrazitUpozorneni::SaveToXml(SimpleXmlElem &node) const
{
    node.Properties().Add(QStringLiteral("ListovaniEvidence"), ListovaniEvidence);
}

void TZobrazitUpozorneni::LoadFromXml(const SimpleXmlElem &node)
{
    ListovaniEvidence = node.Properties().BoolValue(QStringLiteral("ListovaniEvidence"), true);
}

void TZobrazitUpozorneni::Assign(const TZobrazitUpozorneni &source)
{
    ListovaniEvidence = source.ListovaniEvidence;
}

QString TZobrazitUpozorneni::GetListovaniEvidenceCaption()
{
    return QStringLiteral("Při listování v evidenci");
}

// zobrazit must not be null: saving dereferences it without a check.
TUpznNasCentral::TUpznNasCentral(std::unique_ptr<TZobrazitUpozorneni> zobrazit) : ZobrazitUpozorneni(std::move(zobrazit))
{
    VelikostOkna.Init();
}

void TUpznNasCentral::SaveToXml(SimpleXmlElem &node) const
{
    // Clearing makes a repeated save replace the children. It removes all of them, so an override
    // has to call this before it adds its own elements.
    node.Items().Clear();
    SimpleXmlElem &size = node.Items().Add(QStringLiteral("VelikostOkna"));
    // Stored as the enumerator's number (voVarianbilni 0, voPevna 1), so the order of the
    // enumerators is part of the stored form.
    size.Properties().Add(QStringLiteral("TypVelikostOkna"), int(VelikostOkna.TypVelikostOkna));
    size.Properties().Add(QStringLiteral("Width"), VelikostOkna.Width);
    size.Properties().Add(QStringLiteral("Height"), VelikostOkna.Height);
    ZobrazitUpozorneni->SaveToXml(node.Items().Add(QStringLiteral("ZobrazitUpozorneni")));
}

void TUpznNasCentral::LoadFromXml(const SimpleXmlElem &node)
{
    if (const SimpleXmlElem *size = node.Items().ItemNamed(QStringLiteral("VelikostOkna"))) {
        const SimpleXmlProps &p = size->Properties();
        VelikostOkna.TypVelikostOkna = static_cast<TTypVelikostOkna>(p.IntValue(QStringLiteral("TypVelikostOkna"), 0));
        VelikostOkna.Width = p.IntValue(QStringLiteral("Width"), -1);
        VelikostOkna.Height = p.IntValue(QStringLiteral("Height"), -1);
    }
    if (const SimpleXmlElem *z = node.Items().ItemNamed(QStringLiteral("ZobrazitUpozorneni")))
        ZobrazitUpozorneni->LoadFromXml(*z);
}

TUpznNas::TUpznNas(std::unique_ptr<TZobrazitUpozorneni> zobrazit) : ZobrazitUpozorneni(std::move(zobrazit))
{
    // The service may be unset; KodIcona then stays empty.
    if (const auto &kodIcona = UrServices().defaultKodIcona) KodIcona = kodIcona();
}

void TUpznNas::SaveToXml(SimpleXmlElem &node) const
{
    // Nothing is cleared here, so node should be fresh, as the root of the new document in
    // SetTextToXml is.
    SimpleXmlProps &p = node.Properties();
    p.Add(QStringLiteral("Text"), Text);
    p.Add(QStringLiteral("KodIcona"), KodIcona);
    p.Add(QStringLiteral("Url"), Url);
    p.Add(QStringLiteral("ZobrazitUpozorneniIndividual"), ZobrazitUpozorneniIndividual);
    SimpleXmlElem &look = node.Items().Add(QStringLiteral("NastaveniVzhleduTextu"));
    look.Properties().Add(QStringLiteral("ColorBackground"), colorText(NastaveniVzhleduTextu.ColorBackground));
    look.Properties().Add(QStringLiteral("ColorText"), colorText(NastaveniVzhleduTextu.ColorText));
    look.Properties().Add(QStringLiteral("Bold"), NastaveniVzhleduTextu.Bold);
    ZobrazitUpozorneni->SaveToXml(node.Items().Add(QStringLiteral("ZobrazitUpozorneni")));
}

void TUpznNas::LoadFromXml(const SimpleXmlElem &node)
{
    const SimpleXmlProps &p = node.Properties();
    Text = p.Value(QStringLiteral("Text"));
    KodIcona = p.Value(QStringLiteral("KodIcona"));
    Url = p.Value(QStringLiteral("Url"));
    ZobrazitUpozorneniIndividual = p.BoolValue(QStringLiteral("ZobrazitUpozorneniIndividual"), false);
    if (const SimpleXmlElem *look = node.Items().ItemNamed(QStringLiteral("NastaveniVzhleduTextu"))) {
        const SimpleXmlProps &lp = look->Properties();
        // The current colours serve as defaults, so a new object keeps its initial ones when the
        // document has none.
        NastaveniVzhleduTextu.ColorBackground =
            colorValue(lp, QStringLiteral("ColorBackground"), NastaveniVzhleduTextu.ColorBackground);
        NastaveniVzhleduTextu.ColorText = colorValue(lp, QStringLiteral("ColorText"), NastaveniVzhleduTextu.ColorText);
        NastaveniVzhleduTextu.Bold = lp.BoolValue(QStringLiteral("Bold"), true);
    }
    if (const SimpleXmlElem *z = node.Items().ItemNamed(QStringLiteral("ZobrazitUpozorneni")))
        ZobrazitUpozorneni->LoadFromXml(*z);
}

QString TUpznNas::GetTextFromXml(const QString &xml)
{
    if (xml.trimmed().isEmpty()) return QString();
    TJclSimpleXMLMX doc;
    doc.LoadFromString(xml);
    return doc.Root().Properties().Value(QStringLiteral("Text"));
}

void TUpznNas::SetTextToXml(const QString &value, QString &xml, const Factory &create)
{
    // A blank text creates no document where none is stored. With a document present the code goes
    // on and saves the blank text beside the kept settings.
    if (value.trimmed().isEmpty() && xml.trimmed().isEmpty()) return;
    // The document is rebuilt from this object, so create must return the record's own class:
    // settings that its LoadFromXml does not read are lost.
    std::unique_ptr<TUpznNas> upzn = create ? create() : std::make_unique<TUpznNas>();
    if (!xml.trimmed().isEmpty()) {
        TJclSimpleXMLMX old;
        old.LoadFromString(xml);
        upzn->LoadFromXml(old.Root());
    }
    upzn->Text = value;
    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("Upzn");
    upzn->SaveToXml(doc.Root());
    xml = doc.SaveToString();
}
