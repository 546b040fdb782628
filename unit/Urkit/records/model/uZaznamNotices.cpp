// The small operations by which a record tells others that it changed (the
// other instances through the coordinator's change counter, this instance's
// open lists directly), and the notification settings of record classes.

#include "uZaznamNotices.h"

#include "uUrClass.h"

#include "AdoDbMX.h"
#include "DataSet.h"
#include "Field.h"
#include "JclSimpleXMLMX.h"
#include "uFormUrSeznList.h"
#include "uRelace.h"
#include "uUrServices.h"
#include "uUrServiceWrapper.h"
#include "uUrUpzn.h"

namespace {
Field &upznNasCentralField()
{
    // An unset callback and one that returns null both end in the assertion, so callers can use
    // the reference without a check.
    const auto &central = UrServices().upznNasCentralField;
    Field *f = central ? central() : nullptr;
    MX_ASSERT_MSG(f != nullptr, QStringLiteral("No data module holds the central notification settings"));
    return *f;
}

// Reading and writing the central settings both start from the whole stored text, which holds one
// element per class.
void loadCentral(TJclSimpleXMLMX &doc)
{
    doc.LoadFromString(upznNasCentralField().AsString());
}
} // namespace

// --- Notices ---

void ZaznamNotices::SendRefresh(TApl apl, bool inTransaction)
{
    // Without a service wrapper no notice goes out. The first argument is true for aplSpol and
    // false for any other application.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->SendRefresh(apl == aplSpol, inTransaction);
}

void ZaznamNotices::SendRefreshSezn(const TZaznamClass &cls, const IntegerArray &idRec, bool zaznamSeradit)
{
    if (FormUrSeznList()) FormUrSeznList()->InsertUpdateRecord(cls.GetTypTabAg(), idRec, zaznamSeradit);
}

void ZaznamNotices::SendRefresh(const TZaznamBase &zaznam)
{
    // A record without a server connection counts as being outside a transaction.
    const TAdoConnectionMX *db = zaznam.GetPripojeni().dbServer;
    SendRefresh(zaznam.Class().GetApl(), db && db->InTransaction());
}

void ZaznamNotices::SendRefreshSezn(TZaznamBase &zaznam, bool zaznamSeradit)
{
    zaznam.Class().SendRefreshSezn(zaznam.Id(), zaznamSeradit);
    zaznam.Relace().InsertUpdateRecords();
}

// --- Notification settings ---

void ZaznamNotices::GetUpznNas(TUpznNas &upznNas, const QString &xmlUpznNas)
{
    // An empty text returns before parsing, so upznNas keeps the values it came with.
    if (xmlUpznNas.isEmpty()) return;
    TJclSimpleXMLMX doc;
    doc.LoadFromString(xmlUpznNas);
    upznNas.LoadFromXml(doc.Root());
}

void ZaznamNotices::GetUpznNasCentral(const TZaznamClass &cls, TUpznNasCentral &upznNasCentral)
{
    TJclSimpleXMLMX doc;
    loadCentral(doc);
    // A class without an element of its own leaves upznNasCentral as the caller passed it.
    if (const SimpleXmlElem *elem = doc.Root().Items().ItemNamed(cls.ClassName())) upznNasCentral.LoadFromXml(*elem);
}

// Replaces one class's element inside the full document: the stored text is loaded first, so the
// elements of the other classes are written back with it.
void ZaznamNotices::SetUpznNasCentral(const TZaznamClass &cls, const TUpznNasCentral &upznNasCentral)
{
    const auto doc = CreateSimpleXML();
    loadCentral(*doc);
    // The classes' elements live under one root named "Upzn": a nameless root
    // with elements under it would not be a document that can be read back.
    if (doc->Root().Name.isEmpty()) doc->Root().Name = QStringLiteral("Upzn");
    SimpleXmlElem *elem = doc->Root().Items().ItemNamed(cls.ClassName());
    if (!elem) elem = &doc->Root().Items().Add(cls.ClassName());
    // The old contents go first, so nothing from the previous save stays beside the new settings.
    elem->Clear();
    upznNasCentral.SaveToXml(*elem);
    Field &field = upznNasCentralField();
    DataSet *ds = field.GetDataSet();
    // The text is stored through the field's dataset, so a field without one stops here, before
    // any edit begins.
    MX_ASSERT(ds != nullptr);
    ds->Edit();
    field.SetAsString(doc->SaveToString());
    ds->Post();
}

void ZaznamNotices::GetZobrazitUpozorneni(const TZaznamClass &cls, TZobrazitUpozorneni &zobrazitUpozorneni,
                                          const QString &xmlUpznNas)
{
    // The class creates the settings objects, so both start with whatever its Create methods set.
    // With an empty xmlUpznNas, the individual flag is therefore the one from CreateUpznNas.
    const std::unique_ptr<TUpznNas> upznNas = cls.CreateUpznNas();
    cls.GetUpznNas(*upznNas, xmlUpznNas);
    if (upznNas->ZobrazitUpozorneniIndividual) {
        zobrazitUpozorneni.Assign(*upznNas->ZobrazitUpozorneni);
        return;
    }
    // Reached when the row has no choice of its own; a row with one has returned above without
    // needing the central field.
    const std::unique_ptr<TUpznNasCentral> central = cls.CreateUpznNasCentral();
    cls.GetUpznNasCentral(*central);
    zobrazitUpozorneni.Assign(*central->ZobrazitUpozorneni);
}
