/*
 * Turns a record into an XML document and fills a new record from such a document. Both export
 * functions build the same tree: plain fields become attributes, user-defined values and detail
 * rows become child elements, and detail rows go through the same writer, so details of details
 * nest. The two import functions differ in how they load the document; the shared part creates a
 * record with defaults, checks the version and overwrites the fields found as attributes. Export
 * and import use one test of which fields take part, so a change to it affects both.
 */
#include "uUrXML.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uVPClass.h"
#include "uVPZaznam.h"

#include <QDir>
#include <QFile>

namespace {

const QString kEnvelope = QStringLiteral("envelope");
const QString kFormatError = QStringLiteral("Soubor XML je v chybném formátu.");

// Gives the word written to a value's "type" attribute. The words are part of the file format, so
// renaming one changes what readers of the file see; vpNull gives an empty string.
QString typVPSlovo(TTypVP typ)
{
    switch (typ) {
    case vpString: return QStringLiteral("alphanumeric");
    case vpNumber: return QStringLiteral("number");
    case vpDate: return QStringLiteral("date");
    case vpBool: return QStringLiteral("bool");
    case vpCis: return QStringLiteral("select");
    case vpProc: return QStringLiteral("percent");
    case vpCurrency: return QStringLiteral("price");
    case vpNull: break;
    }
    return {};
}

// Decides for export and import alike whether a field is a plain attribute. A user-defined field
// fails here because writeZaznam puts it under "volneUdaje" instead. On import an attribute naming
// an excluded field is ignored.
bool exportovat(const TFieldDefMX &def)
{
    return !def.IsVP && !def.Vlastnosti.contains(fdvNeexportovat) && !def.CalcField && !def.JenDS;
}

void writeZaznam(const TZaznamBase &zaznam, SimpleXmlElems &parent, const TUrXmlObserver *observer);

// Each registered class whose master is the record's class and that names its
// master-id column gets one "detail" element with its rows.
void writeDetails(const TZaznamBase &zaznam, SimpleXmlElem &elem, const TUrXmlObserver *observer)
{
    const TUrClassList *registry = UrClassList();
    if (!registry) return;
    const QString master = zaznam.ClassName();
    for (const TZaznamClass *detail : *registry) {
        const TZaznamClass *mc = detail->GetMasterClass();
        if (!mc || mc->ClassName() != master) continue;
        const QString fieldIdMaster = detail->GetFieldIdMaster();
        if (fieldIdMaster.isEmpty()) continue;
        const QString table = detail->GetTableName();
        QString sql = Format("SELECT %0:s.Id AS Id, * FROM %0:s ", {table});
        // The left join keeps detail rows that have no user-defined values. TypTab is matched
        // together with IdRec so that a record of another type with the same id is not joined.
        if (detail->GetMaVP())
            sql += Format("LEFT JOIN %1:s ON ((%1:s.TypTab = %2:d) AND (%1:s.IdRec = %0:s.Id)) ",
                          {table, TVPClass::GetTableName(), detail->GetTypTab()});
        sql += Format("WHERE %0:s.%1:s = %2:d", {table, fieldIdMaster, zaznam.Id()});
        // A class that names a type column shares its table with other kinds of rows, so the query
        // is narrowed to the class's own TypAg.
        const QString fieldType = detail->GetFieldType();
        if (!fieldType.isEmpty()) sql += Format(" AND %0:s.%1:s = %2:d", {table, fieldType, detail->GetTypAg()});
        auto query = OpenQuery(sql, true, true, zaznam.PrefDb(false));
        if (observer && observer->OnDetail) observer->OnDetail(*detail, *query);
        // Added before the rows are read, so a detail class without rows still leaves an empty
        // "detail" element.
        SimpleXmlElem &d = elem.Items().Add(QStringLiteral("detail"));
        d.Properties().Add(QStringLiteral("className"), detail->ClassName());
        for (query->First(); !query->Eof(); query->Next()) {
            auto row = detail->Create(zaznam.GetPripojeni());
            row->LoadFromDataSet(query.get(), false);
            // The recursion writes the row's fields and then the details of the row's own class;
            // it ends at a class that no registered class has as its master.
            writeZaznam(*row, d.Items(), observer);
        }
    }
}

void writeZaznam(const TZaznamBase &zaznam, SimpleXmlElems &parent, const TUrXmlObserver *observer)
{
    SimpleXmlElem &elem = parent.Add(zaznam.ClassName());
    const TFieldDefsMXArray &defs = zaznam.FieldDefs();
    for (const TFieldDefMX &def : defs) {
        if (!exportovat(def)) continue;
        const Variant v = zaznam.GetVariant(def.FieldName);
        // Null and empty values get no attribute, and the import leaves the default of a field
        // whose attribute is missing.
        if (v.isNull() || v.isEmpty()) continue;
        elem.Properties().Add(def.FieldName, VariantToStrPD(v, false));
    }
    SimpleXmlElem *volne = nullptr;
    const TTypTabAg typTabAg = zaznam.Class().GetTypTabAg();
    for (const TFieldDefMX &def : defs) {
        if (!def.IsVP) continue;
        const Variant v = zaznam.GetVariant(def.FieldName);
        if (v.isNull() || v.isEmpty()) continue;
        // The container is created with the first value found, so a record without user-defined
        // values has no "volneUdaje" element.
        if (!volne) volne = &elem.Items().Add(QStringLiteral("volneUdaje"));
        SimpleXmlElem &u = volne->Items().Add(QStringLiteral("volnyUdaj"));
        u.Properties().Add(QStringLiteral("type"), typVPSlovo(TVPClass::FieldNameToTypVP(typTabAg, def.FieldName)));
        u.Properties().Add(QStringLiteral("value"), VariantToStrPD(v, false));
    }
    writeDetails(zaznam, elem, observer);
    // Called last, when the element already holds its attributes and details. Detail rows are
    // finished inside writeDetails, so the observer hears of them before their master.
    if (observer && observer->OnZaznam) observer->OnZaznam(zaznam, elem);
}

std::unique_ptr<TJclSimpleXMLMX> zaznamDocument(const TZaznamBase &zaznam, const TUrXmlObserver *observer)
{
    auto xml = CreateSimpleXML();
    xml->Prolog().Encoding = QStringLiteral("utf-16");
    xml->Prolog().Standalone = true;
    xml->Root().Name = kEnvelope;
    xml->Root().Properties().Add(QStringLiteral("version"), zaznam.Class().GetVerzeXML());
    writeZaznam(zaznam, xml->Root().Items(), observer);
    return xml;
}

// Loads the document through the callback, checks it and copies attributes into the record. The
// checks stand before the first SetVariant, so a refused document changes no field.
void readZaznam(TZaznamBase &zaznam, const std::function<void(TJclSimpleXMLMX &)> &load)
{
    TJclSimpleXMLMX xml;
    load(xml);
    const SimpleXmlElem &root = xml.Root();
    if (root.Name.isEmpty()) throw EUrError(kFormatError);
    bool ok = false;
    // A missing or non-numeric version becomes -1 and is refused along with 0 and negative
    // numbers. For a class at version 3, files of versions 1 to 3 pass and version 4 gets the
    // message asking for a newer application.
    int verze = root.Properties().Value(QStringLiteral("version")).trimmed().toInt(&ok);
    if (!ok) verze = -1;
    if (verze <= 0) throw EUrError(kFormatError);
    const int verzeTridy = zaznam.Class().GetVerzeXML();
    if (verze > verzeTridy)
        throw EUrError(Format("Pokoušíte se importovat XML verze %d, \r\n"
                              "ale tato aplikace umí importovat XML verze nejvýše %d.\r\n\r\n"
                              "Aktualizujte aplikaci na novější verzi.",
                              {verze, verzeTridy}));
    if (root.Items().Count() == 0) throw EUrError(kFormatError);
    const SimpleXmlElem &elem = root.Items().Item(0);
    for (const TFieldDefMX &def : zaznam.FieldDefs()) {
        if (!exportovat(def)) continue;
        const SimpleXmlProp *p = elem.Properties().ItemNamed(def.FieldName);
        if (!p) continue;
        zaznam.SetVariant(def.FieldName, StrPDToVariant(def.FieldType, p->Value));
    }
}

std::unique_ptr<TZaznamBase> importZaznam(const TZaznamClass &zaznamClass, const TPripojeni &pripojeni,
                                          const std::function<void(TJclSimpleXMLMX &)> &load)
{
    auto zaznam = zaznamClass.Create(pripojeni);
    // Defaults must come before the reading; set afterwards they could overwrite values taken from
    // the file.
    zaznam->SetDefaultValues();
    try {
        readZaznam(*zaznam, load);
    } catch (const EAbort &) {
        // EAbort passes unchanged, so a cancelled operation is not reported as an import error.
        // This handler has to stay ahead of the general one.
        throw;
    } catch (const Exception &e) {
        throw EUrError(QStringLiteral("Chyba při importu XML: ") + e.message());
    }
    return zaznam;
}

} // namespace

QString ZaznamToXml(const TZaznamBase &zaznam, const TUrXmlObserver *observer)
{
    return zaznamDocument(zaznam, observer)->SaveToString();
}

// The file name is built from the class name and the record's number, so exporting a record again
// under the same number gives the same path.
QString ExportZaznamXml(const TZaznamBase &zaznam, const TUrXmlObserver *observer)
{
    QString dir = GetTempDir();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    QDir().mkpath(dir);
    const QString name =
        MakeValidFileName(zaznam.Class().GetName() + QLatin1Char('_') + zaznam.GetNumberLog(false) + QStringLiteral(".xml"));
    const QString fileName = dir + name;
    zaznamDocument(zaznam, observer)->SaveToFile(fileName);
    return fileName;
}


std::unique_ptr<TZaznamBase> ImportZaznamXml(const TZaznamClass &zaznamClass, const QString &text,
                                             const TPripojeni &pripojeni)
{
    return importZaznam(zaznamClass, pripojeni, [&](TJclSimpleXMLMX &xml) { xml.LoadFromString(text); });
}

std::unique_ptr<TZaznamBase> ImportZaznamXmlFile(const TZaznamClass &zaznamClass, const QString &fileName,
                                                 const TPripojeni &pripojeni)
{
    // Checked outside importZaznam, so this message reaches the caller without the import error
    // prefix.
    if (!QFile::exists(fileName)) throw EUrError(Format("Soubor neexistuje \"%s\"", {fileName}));
    return importZaznam(zaznamClass, pripojeni, [&](TJclSimpleXMLMX &xml) { xml.LoadFromFile(fileName); });
}
