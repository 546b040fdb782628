/*
 * Keeps a list's print settings in the data text of a database record and reads them back. Save
 * loads or starts the record, lets SaveToXml merge the settings into its text and posts it; Load
 * finds the record by its code and hands the text to LoadFromXml. The text is either XML, where
 * the settings are the attributes of one named element, or plain lines read by LoadFromText.
 * Writing produces XML in both cases. The name and heading travel in the record's own fields,
 * outside that text.
 */
#include "uTiskUrSeznSpol.h"

#include "AdoUtilsMX.h"
#include "Exception.h"
#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uCisZaznam.h"
#include "uUrPripojeni.h"

namespace {

// Its presence decides between the two formats, when reading as well as when saving over existing
// text.
const QString XmlProlog = QStringLiteral("<?xml");

// Names each followed by ";", as stored.
QString JoinNames(const StringArray &names)
{
    // The names A and B become "A;B;", and an empty list becomes an empty text.
    QString text;
    for (const QString &name : names)
        text += name + QLatin1Char(';');
    return text;
}

// Names separated by ";"; empty items at the end are dropped.
StringArray SplitNames(const QString &text)
{
    StringArray names = text.split(QLatin1Char(';'));
    // Undoes the closing separator: "A;B;" splits into A, B and an empty item, which goes. An
    // empty text splits into one empty item and so ends as an empty list. An empty item in the
    // middle, as in "A;;B;", stays.
    while (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

// A stored Boolean: only a value that reads as false is false; a missing
// attribute or one that is no Boolean at all counts as true.
bool ReadBool(const SimpleXmlElem &elem, const QString &name)
{
    const SimpleXmlProp *prop = elem.Properties().ItemNamed(name);
    if (!prop)
        return true;
    const QString value = prop->Value.trimmed();
    if (value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int number = value.toInt(&ok);
    // "-1" and "1" give true and "0" gives false. Text such as "yes", or an empty value, fails to
    // convert and gives true.
    return !ok || number != 0;
}

QString BoolText(bool value)
{
    // Any nonzero number reads back as true in ReadBool, so "-1" and "0" survive the round trip.
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

// The record class may be left out when the settings are not stored in the database: Load and Save
// assert it, while SaveToXml and LoadFromXml work without it.
TTiskSeznNas::TTiskSeznNas(const TCisZaznamClass *cisZaznamClass, const QString &ownerName,
                           const TFieldDefsMXArray &fieldDefsMXMaster)
    : FCisZaznamClass(cisZaznamClass), FFieldDefsMXMaster(fieldDefsMXMaster), FOwnerName(ownerName)
{
}

TTiskSeznNas::~TTiskSeznNas() = default;

void TTiskSeznNas::Init()
{
    // The constructor does not fetch the detail definitions, so Init has to run before anything
    // that relies on them.
    FFieldDefsMXDetail = GetFieldDefsMXDetail();
}

// Saving and loading both look the element up by this name. With the owner name in use, settings
// of several owners can sit side by side in one document.
QString TTiskSeznNas::XmlItemName() const
{
    return XmlItemHasOwnerName() ? FOwnerName : QStringLiteral("TiskSeznNas");
}

// Returns the id of the row stored under kod, or 0 when there is none; vychozi narrows the search
// to rows flagged as default. With nactiData false the row is looked up but not read. The clean-up
// of FieldNamesMaster at the end runs in every case, backwards so that a removal does not shift
// the names still to be checked.
int TTiskSeznNas::Load(const QString &kod, const TPripojeni &pripojeni, bool nactiData, bool vychozi)
{
    MX_ASSERT(FCisZaznamClass);
    const TCisZaznamClass &cls = *FCisZaznamClass;
    const QString where = Format("%s and Kod=%s %s", {cls.GetWhereSQL(false), QuotedStr(kod),
                                                       vychozi ? QStringLiteral(" and DataBool<>0") : QString()});
    const Variant found = SelectValue(Format("select id from %s where %s", {cls.GetTableName(), where}),
                                      QStringLiteral("id"), GetConnection(pripojeni, cls.GetLocal()));
    const int id = found.isNull() ? 0 : VarToIntDef(found, 0);
    if (id > 0 && nactiData) {
        const std::unique_ptr<TZaznamBase> zaznam = cls.Create(pripojeni);
        zaznam->Load(id);
        auto &cis = static_cast<TCisZaznam &>(*zaznam);
        // Text that cannot be read is logged rather than stopping the load: the XML is parsed
        // before any field is assigned, so the settings keep their values, and the name and
        // heading are still taken from the record. An EAbort is passed on to the caller.
        try {
            LoadFromXml(cis.CisData());
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            WriteLog(lsError, QStringLiteral("TiskSeznNas.EncodeTiskSeznNas: ") + e.message());
        }
        Nazev = cis.Nazev();
        Nadpis = cis.Pozn();
    }
    // The list may have dropped columns since the settings were saved.
    for (qsizetype i = FieldNamesMaster.size() - 1; i >= 0; --i)
        if (IndexOfFieldDef(FieldNamesMaster[i], FFieldDefsMXMaster) < 0)
            FieldNamesMaster.removeAt(i);
    return id;
}

// Writes the settings under kod for the given user. An id above zero updates that row; otherwise a
// new one is made, and id returns the row's number so that the caller can save to it again.
void TTiskSeznNas::Save(int &id, const QString &kod, const TPripojeni &pripojeni, bool vychozi,
                        const QString &kodUziv)
{
    MX_ASSERT(FCisZaznamClass);
    const TCisZaznamClass &cls = *FCisZaznamClass;
    const std::unique_ptr<TZaznamBase> zaznam = cls.Create(pripojeni);
    auto &cis = static_cast<TCisZaznam &>(*zaznam);
    if (id > 0)
        cis.Load(id);
    else
        cis.SetDefaultValues();
    // The record's present text goes in as the starting point, so elements belonging to other
    // settings are kept.
    QString data = cis.CisData();
    SaveToXml(data);
    cis.SetCisData(data);
    cis.SetTyp(cls.GetTyp());
    cis.SetKod(kod);
    // The row belongs to the user named, not to whoever happens to save it.
    cis.ZapisKodUziv = false;
    cis.SetKodUziv(kodUziv);
    cis.SetNazev(Nazev);
    cis.SetPozn(Nadpis);
    cis.SetEditMode(emEditAll);
    // Only the setting of the flag is handled: with vychozi false it stays as loaded or as the
    // defaults left it.
    if (vychozi)
        cis.SetVariantValue(TCisZaznam::iDataBool, Variant(true));
    cis.Post();
    id = cis.Id();
}

void TTiskSeznNas::SaveToXml(QString &data) const
{
    const std::unique_ptr<TJclSimpleXMLMX> xml = CreateSimpleXML();
    // Plain-line or empty text is not parsed; the document then starts empty and its root is named
    // below.
    if (data.contains(XmlProlog)) {
        try {
            xml->LoadFromString(data);
        } catch (const ESimpleXmlError &) {
            // A damaged document cannot keep its other elements: it starts anew.
            xml->LoadFromString(QString());
        }
    }
    if (xml->Root().Name.isEmpty())
        xml->Root().Name = QStringLiteral("root");
    xml->Prolog() = SimpleXmlProlog();
    const QString name = XmlItemName();
    // An existing element is reused and its attributes overwritten by set, so repeated saves do
    // not pile up duplicates, and attributes not written here remain.
    SimpleXmlElem *elem = xml->Root().Items().ItemNamed(name);
    if (!elem)
        elem = &xml->Root().Items().Add(name);
    auto set = [elem](const QString &attr, const QString &value) {
        if (SimpleXmlProp *prop = elem->Properties().ItemNamed(attr))
            prop->Value = value;
        else
            elem->Properties().Add(attr, value);
    };
    set(QStringLiteral("FieldNamesMaster"), JoinNames(FieldNamesMaster));
    set(QStringLiteral("FieldNamesDetail"), JoinNames(FFieldNamesDetail));
    set(QStringLiteral("TiskFirma"), BoolText(TiskFirma));
    set(QStringLiteral("TiskSoucty"), BoolText(TiskSoucty));
    set(QStringLiteral("PrinterOrientation"),
        PrinterOrientation == TPrinterOrientation::Landscape ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("TiskPodbarvitTitulek"), BoolText(TiskPodbarvitTitulek));
    set(QStringLiteral("TiskSeznNasDetail_FieldNames"), JoinNames(FTiskSeznNasDetail.FieldNames));
    data = xml->SaveToString();
}

// Empty text, or XML without an element of this name, leaves the settings untouched, so values
// given beforehand act as defaults.
void TTiskSeznNas::LoadFromXml(const QString &data)
{
    if (data.isEmpty())
        return;
    if (!data.contains(XmlProlog)) {
        LoadFromText(data);
        return;
    }
    const std::unique_ptr<TJclSimpleXMLMX> xml = CreateSimpleXML();
    xml->LoadFromString(data);
    const SimpleXmlElem *elem = xml->Root().Items().ItemNamed(XmlItemName());
    if (!elem)
        return;
    const SimpleXmlProps &props = elem->Properties();
    FieldNamesMaster = SplitNames(props.Value(QStringLiteral("FieldNamesMaster")));
    FFieldNamesDetail = SplitNames(props.Value(QStringLiteral("FieldNamesDetail")));
    TiskFirma = ReadBool(*elem, QStringLiteral("TiskFirma"));
    TiskSoucty = ReadBool(*elem, QStringLiteral("TiskSoucty"));
    // A missing or unknown orientation leaves the one the settings have.
    switch (props.IntValue(QStringLiteral("PrinterOrientation"), -1)) {
    case 0: PrinterOrientation = TPrinterOrientation::Portrait; break;
    case 1: PrinterOrientation = TPrinterOrientation::Landscape; break;
    default: break;
    }
    TiskPodbarvitTitulek = ReadBool(*elem, QStringLiteral("TiskPodbarvitTitulek"));
    FTiskSeznNasDetail.FieldNames = SplitNames(props.Value(QStringLiteral("TiskSeznNasDetail_FieldNames")));
}

void TTiskSeznNas::LoadFromText(const QString &data)
{
    QStringList lines = data.split(QLatin1Char('\n'));
    // Text with Windows line ends leaves a carriage return on each piece, and "1\r" would not
    // equal "1" in the comparisons below.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    auto line = [&lines](int number) { return lines.value(number - 1); };
    FieldNamesMaster = SplitNames(line(1));
    TiskFirma = line(2) == QLatin1String("1");
    TiskSoucty = line(3) == QLatin1String("1");
    PrinterOrientation = line(4) == QLatin1String("1") ? TPrinterOrientation::Landscape : TPrinterOrientation::Portrait;
    if (lines.size() >= 5)
        TiskPodbarvitTitulek = line(5) == QLatin1String("1");
    if (lines.size() >= 7)
        FTiskSeznNasDetail.FieldNames = SplitNames(line(7));
}
