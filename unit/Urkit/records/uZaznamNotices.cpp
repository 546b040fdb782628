// The small operations by which a record tells others that it changed (the
// other instances through the coordinator's change counter, this instance's
// open lists directly), the memory-table row hook, and the notification
// settings of record classes.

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
    const auto &central = UrServices().upznNasCentralField;
    Field *f = central ? central() : nullptr;
    MX_ASSERT_MSG(f != nullptr, QStringLiteral("No data module holds the central notification settings"));
    return *f;
}

void loadCentral(TJclSimpleXMLMX &doc)
{
    doc.LoadFromString(upznNasCentralField().AsString());
}
} // namespace

// --- Notices ---

void TZaznamClass::SendRefresh(TApl apl, bool inTransaction)
{
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->SendRefresh(apl == aplSpol, inTransaction);
}

void TZaznamClass::SendRefresh(bool inTransaction) const
{
    SendRefresh(GetApl(), inTransaction);
}

void TZaznamClass::SendRefreshSezn(const IntegerArray &idRec, bool zaznamSeradit) const
{
    if (FormUrSeznList()) FormUrSeznList()->InsertUpdateRecord(GetTypTabAg(), idRec, zaznamSeradit);
}

void TZaznamClass::SendRefreshSezn(int idRec, bool zaznamSeradit) const
{
    SendRefreshSezn(IntegerArray{idRec}, zaznamSeradit);
}

void ZaznamNotices::SendRefresh(const TZaznamBase &zaznam)
{
    const TAdoConnectionMX *db = zaznam.GetPripojeni().dbServer;
    TZaznamClass::SendRefresh(zaznam.Class().GetApl(), db && db->InTransaction());
}

void ZaznamNotices::SendRefreshSezn(TZaznamBase &zaznam, bool zaznamSeradit)
{
    zaznam.Class().SendRefreshSezn(zaznam.Id(), zaznamSeradit);
    zaznam.Relace().InsertUpdateRecords();
}

void TZaznamClass::ReadRecordAfterEvent(MemTable &memTableData, Bookmark memRec) const
{
    ReadRecordAfter(memTableData, memRec, false, false);
}

// --- Notification settings ---

std::unique_ptr<TUpznNas> TZaznamClass::CreateUpznNas() const
{
    return std::make_unique<TUpznNas>();
}

std::unique_ptr<TUpznNasCentral> TZaznamClass::CreateUpznNasCentral() const
{
    return std::make_unique<TUpznNasCentral>();
}

void TZaznamClass::GetUpznNas(TUpznNas &upznNas, const QString &xmlUpznNas) const
{
    if (xmlUpznNas.isEmpty()) return;
    TJclSimpleXMLMX doc;
    doc.LoadFromString(xmlUpznNas);
    upznNas.LoadFromXml(doc.Root());
}

void TZaznamClass::GetUpznNasCentral(TUpznNasCentral &upznNasCentral) const
{
    TJclSimpleXMLMX doc;
    loadCentral(doc);
    if (const SimpleXmlElem *elem = doc.Root().Items().ItemNamed(ClassName())) upznNasCentral.LoadFromXml(*elem);
}

void TZaznamClass::SetUpznNasCentral(const TUpznNasCentral &upznNasCentral) const
{
    const auto doc = CreateSimpleXML();
    loadCentral(*doc);
    // The classes' elements live under one root named "Upzn": a nameless root
    // with elements under it would not be a document that can be read back.
    if (doc->Root().Name.isEmpty()) doc->Root().Name = QStringLiteral("Upzn");
    SimpleXmlElem *elem = doc->Root().Items().ItemNamed(ClassName());
    if (!elem) elem = &doc->Root().Items().Add(ClassName());
    elem->Clear();
    upznNasCentral.SaveToXml(*elem);
    Field &field = upznNasCentralField();
    DataSet *ds = field.GetDataSet();
    MX_ASSERT(ds != nullptr);
    ds->Edit();
    field.SetAsString(doc->SaveToString());
    ds->Post();
}

void TZaznamClass::GetZobrazitUpozorneni(TZobrazitUpozorneni &zobrazitUpozorneni, const QString &xmlUpznNas) const
{
    const std::unique_ptr<TUpznNas> upznNas = CreateUpznNas();
    GetUpznNas(*upznNas, xmlUpznNas);
    if (upznNas->ZobrazitUpozorneniIndividual) {
        zobrazitUpozorneni.Assign(*upznNas->ZobrazitUpozorneni);
        return;
    }
    const std::unique_ptr<TUpznNasCentral> central = CreateUpznNasCentral();
    GetUpznNasCentral(*central);
    zobrazitUpozorneni.Assign(*central->ZobrazitUpozorneni);
}
