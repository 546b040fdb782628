/*
 * Builds SMS messages about a record from templates stored as XML and hands them to the form an
 * application registered. VytvoritSmsZaznamu leads the way: for a new message it lets the user
 * choose a template, fills the message from it and shows the form, while an existing message goes
 * straight to the form. The form class supplies the code lists, accounts and recipients
 * throughout, so it must be registered first. A separate function counts how many messages a text
 * takes.
 */
#include "uSmsUr.h"

#include "JclSimpleXMLMX.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"

namespace {

// Holds a plain pointer that is not deleted here, so the registered object has to outlive its use.
// A later registration replaces the earlier one, and null means no form.
const TSmsFormClass *&registeredForm()
{
    static const TSmsFormClass *form = nullptr;
    return form;
}

} // namespace

TSmsSablona SmsSablonaFromXml(const QString &data)
{
    TSmsSablona s;
    // Blank data gives the default template with type 0, unlike a "root" without the type
    // attribute, which gives -1.
    if (data.trimmed().isEmpty()) return s;
    const auto xml = CreateSimpleXML();
    try {
        xml->LoadFromString(data);
    } catch (const Exception &e) {
        RaiseError(QStringLiteral("Poškozená SMS šablona: %1").arg(e.message()), MB_ICONERROR);
    }
    const SimpleXmlElem *root = xml->Root().Items().ItemNamed(QStringLiteral("root"));
    if (!root) return s;
    const SimpleXmlProps &p = root->Properties();
    s.KodSmsUcet = p.Value(QStringLiteral("KodSmsUcet"));
    s.Prijemce = p.Value(QStringLiteral("Prijemce"));
    s.Text = p.Value(QStringLiteral("Text"));
    s.TypSmsSablony = p.IntValue(QStringLiteral("TypSmsSablony"), -1);
    return s;
}

QString SmsSablonaToXml(const TSmsSablona &s)
{
    const auto xml = CreateSimpleXML();
    xml->Root().Name = QStringLiteral("xml");
    SimpleXmlElem &root = xml->Root().Items().Add(QStringLiteral("root"));
    root.Properties().Add(QStringLiteral("KodSmsUcet"), s.KodSmsUcet);
    root.Properties().Add(QStringLiteral("Prijemce"), s.Prijemce);
    root.Properties().Add(QStringLiteral("Text"), s.Text);
    root.Properties().Add(QStringLiteral("TypSmsSablony"), s.TypSmsSablony);
    return xml->SaveToString();
}

const TSmsFormClass *RegisteredSmsFormClass()
{
    return registeredForm();
}

void RegisterSmsFormClass(const TSmsFormClass *formClass)
{
    registeredForm() = formClass;
}

TSmsSablona LoadSmsSablona(const TCisZaznamClass &sablonaClass, int kod)
{
    // Codes of stored templates start at 1; zero or less means no template and reads nothing.
    if (kod <= 0) return {};
    return SmsSablonaFromXml(DataSablony(sablonaClass, kod));
}

bool VybratSmsSablonu(const TSmsFormClass &formClass, int typSmsSablony, int &kod)
{
    // The shared template choice knows nothing of SMS: the lambdas give it the type names, the
    // type read from a row's XML and the way into the code list. The chosen code comes back in
    // kod.
    return VyberSablonuZCis(
        formClass.SablonaClass(), QStringLiteral("Vyberte SMS šablonu"), formClass.PocetTypuSablon(),
        [&](int typ) { return formClass.NazevTypuSablony(typ); }, typSmsSablony, formClass.DefaultTypSablony(),
        [](const QString &data) { return SmsSablonaFromXml(data).TypSmsSablony; },
        [&](int &k) { return formClass.VybratZDefinic(k); }, kod);
}

// Without a template (kod 0 or less) the texts are empty and the type is 0, but an account and a
// recipient are still looked up. The template's own recipient wins; the provider is asked when it
// is empty. Without a record the text is taken over unchanged.
void FillSmsFromSablona(const TSmsFormClass &formClass, TSmsZprava &zprava, int kod, const TZaznamBase *zdroj)
{
    const TSmsSablona s = kod > 0 ? LoadSmsSablona(formClass.SablonaClass(), kod) : TSmsSablona();
    zprava.KodSmsUcet = ZvolitUcet(s.KodSmsUcet, [&](const QString &u) { return formClass.UcetExistuje(u); },
                                   formClass.VychoziUcetUzivatele(), formClass.Ucty());
    zprava.Text = zdroj ? zdroj->GetTextEmailSMS(s.Text) : s.Text;
    zprava.Prijemce = s.Prijemce;
    if (zprava.Prijemce.isEmpty()) zprava.Prijemce = formClass.PrijemceZaznamu(s.TypSmsSablony, zdroj);
}

bool VytvoritSmsZaznamu(int id, int &kod, bool vybratSablonu, const TZaznamBase *zdroj, int typSmsSablony)
{
    const TSmsFormClass *form = RegisteredSmsFormClass();
    if (!form) return false;
    TSmsZprava zprava;
    zprava.Id = id;
    // A negative id marks a new message. For an existing one the template choice and the filling
    // are skipped and kod stays as it was.
    if (id < 0) {
        if (vybratSablonu && !VybratSmsSablonu(*form, typSmsSablony, kod)) return false;
        FillSmsFromSablona(*form, zprava, kod, zdroj);
    }
    return form->Zobrazit(zprava);
}

namespace {

// The GSM 03.38 basic character set (U+00A0 excluded) and its extension table.
const QString &gsmBasic()
{
    static const QString s = QString::fromUtf8(
        "@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
        "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà");
    return s;
}

const QString &gsmExtension()
{
    static const QString s = QString::fromUtf8("^{}\\[~]|€\f");
    return s;
}

} // namespace

int PocetSmsZprav(const QString &text)
{
    if (text.isEmpty()) return 0;
    int septets = 0;
    bool gsm = true;
    for (const QChar c : text) {
        if (gsmBasic().contains(c)) ++septets;
        else if (gsmExtension().contains(c)) septets += 2;
        else {
            // One character outside both tables changes the coding of the whole text, so the
            // septets counted so far no longer matter.
            gsm = false;
            break;
        }
    }
    // Rounds up to whole parts: 160 septets take 1 message, 161 take (161 + 152) / 153 = 2, and
    // 307 take 3. So 159 letters with one "€" make 161 septets and need 2.
    if (gsm) return septets <= 160 ? 1 : (septets + 152) / 153;
    // UCS-2: a character outside the basic plane takes two units.
    const int units = int(text.size());
    // The same rounding with 67 units a part: 70 units take 1 message, 71 take (71 + 66) / 67 = 2,
    // and 135 take 3.
    return units <= 70 ? 1 : (units + 66) / 67;
}
