/*
 * Connects a record class with the print templates kept for it. A sample record of the class is
 * created to ask which template kind, default code and print object belong to it, and the kind
 * leads to the registered code-list class. TfCisPrintZaznamu shows those templates as a window and
 * Open runs it through to the picked code. TCisPrintZaznamuVolba answers the print question from
 * the same sources and calls Open when the user wants to choose from the window.
 */
#include "uCisPrintZaznamu.h"

#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uCisEditBase.h"
#include "uCisZaznam.h"
#include "uPrintUr.h"
#include "uUrPripojeni.h"

#include <QApplication>

namespace {

// The interfaces are implemented by records, not by their class objects, so a throwaway record is
// needed to query them. The caller must hold the returned pointer while it uses an interface
// obtained from it by dynamic_cast.
std::unique_ptr<TZaznamBase> vzorZaznamuTridy(const TZaznamClass &cls)
{
    return cls.Create(cls.DefaultPripojeni());
}

int typAgSablon(const TZaznamClass &recordClass)
{
    const std::unique_ptr<TZaznamBase> zaznam = vzorZaznamuTridy(recordClass);
    const auto *vychozi = dynamic_cast<const IVychoziSablonaZaznamu *>(zaznam.get());
    // A record class without the interface stops here, whereas GetDefaultKod answers the same case
    // with an empty code.
    if (!vychozi) AssertionFailed("Supports(IVychoziSablonaZaznamu)", __FILE__, __LINE__, recordClass.ClassName());
    return vychozi->GetTypAgSablony();
}

} // namespace

const TCisZaznamClass &CisSablonyZaznamuClass(const TZaznamClass &recordClass)
{
    const int typAg = typAgSablon(recordClass);
    const TCisZaznamClass *cls = CisSablonyClass(typAg);
    MX_ASSERT_MSG(cls != nullptr, QStringLiteral("Není registrována třída tiskových šablon druhu %1 (%2)")
                                      .arg(typAg)
                                      .arg(recordClass.ClassName()));
    return *cls;
}

// The template class is resolved in the initializer list, so a record class without templates
// fails before any window is set up. The lookup never yields null, which lets GetCisSablonyClass
// dereference the pointer unchecked.
TfCisPrintZaznamu::TfCisPrintZaznamu(const TZaznamClass &recordClass, QWidget *parent)
    : TfCisPrintBase(parent), FRecordClass(recordClass), FSablonyClass(&CisSablonyZaznamuClass(recordClass))
{
    setObjectName(QStringLiteral("fCisPrintZaznamu"));
}

const TfFormUrEditClass *TfCisPrintZaznamu::GetCisEditClass() const
{
    return &CisEditBaseClass(*FSablonyClass);
}

bool TfCisPrintZaznamu::Open(const TZaznamClass &recordClass, QString &kod, TNasCisPrintSet nasCisPrintSet,
                             const TKodCisPristupy &kodCisPristupy,
                             const std::function<void(TfCisPrintZaznamu &)> &before)
{
    TfCisPrintZaznamu form(recordClass, QApplication::activeWindow());
    form.InitSablony(recordClass.GetName(), kod);
    form.SetKodCisPristupy(kodCisPristupy);
    form.SetNasCisPrint(nasCisPrintSet);
    // Called after the rights and options are set, so the callback sees the window as the user
    // would and can still change it.
    if (before) before(form);
    form.ShowModal();
    // A result below 1 means that no row was picked; kod then keeps the caller's value.
    if (form.ResID() < 1) return false;
    DataSet *ds = form.DataSetCis();
    const QString picked = ds->FieldByName(QStringLiteral("Kod"))->AsString();
    if (!nasCisPrintSet.testFlag(tncpBtnTiskNotVisible)) {
        // A preview can print: the template's right holds here as for "Tisk".
        OveritPristupSablony(picked, kodCisPristupy);
        form.Print(ds->FieldByName(QStringLiteral("Data")), false, false);
    }
    // Assigned last: an exception from the rights check or the preview leaves the caller's code as
    // it was.
    kod = picked;
    return true;
}

QString TfCisPrintZaznamu::GetDefaultKod(const TZaznamClass &recordClass)
{
    const std::unique_ptr<TZaznamBase> zaznam = vzorZaznamuTridy(recordClass);
    const auto *vychozi = dynamic_cast<const IVychoziSablonaZaznamu *>(zaznam.get());
    return vychozi ? vychozi->GetVychoziKodSablony() : QString();
}

// --- The print question's template choice ------------------------------------------

TCisPrintZaznamuVolba::TCisPrintZaznamuVolba(const TZaznamClass &recordClass) : FRecordClass(recordClass) {}

// Defined here, where uPrintUr.h is included, so that unique_ptr destroys a complete TPrintUr.
TCisPrintZaznamuVolba::~TCisPrintZaznamuVolba() = default;

// The print object is created on the first call and kept; this object owns it, so the returned
// pointer dies with it. The const_cast is there because the method is const but fills the cache. A
// record class without ITiskZaznamu gives null, and the next call asks again.
const TPrintUr *TCisPrintZaznamuVolba::PrintUr() const
{
    if (!FPrintUr) {
        const std::unique_ptr<TZaznamBase> zaznam = vzorZaznamuTridy(FRecordClass);
        if (const auto *tisk = dynamic_cast<const ITiskZaznamu *>(zaznam.get()))
            const_cast<TCisPrintZaznamuVolba *>(this)->FPrintUr = tisk->CreatePrintZaznamu(-1);
    }
    return FPrintUr.get();
}

std::vector<std::pair<QString, QString>> TCisPrintZaznamuVolba::Sablony() const
{
    const TCisZaznamClass &cls = CisSablonyZaznamuClass(FRecordClass);
    const auto q = UrOpenQuery(cls.PrefDb(cls.DefaultPripojeni()),
                               QStringLiteral("SELECT Kod, Nazev FROM Cis WHERE TypAg = %1 ORDER BY Kod").arg(cls.GetTyp()));
    std::vector<std::pair<QString, QString>> rows;
    // Fields 0 and 1 follow the order of the SELECT, code and then name. No templates of the kind
    // give an empty vector.
    for (; !q->Eof(); q->Next())
        rows.emplace_back(q->GetFields()[0]->AsString(), q->GetFields()[1]->AsString());
    return rows;
}

QString TCisPrintZaznamuVolba::GetDefaultKod() const
{
    return TfCisPrintZaznamu::GetDefaultKod(FRecordClass);
}

// The window opens on the class's default template. With the flag passed here Open skips the
// rights check and the preview and just returns the code; an empty string means the user picked
// nothing.
QString TCisPrintZaznamuVolba::Vybrat()
{
    QString kod = GetDefaultKod();
    return TfCisPrintZaznamu::Open(FRecordClass, kod, tncpBtnTiskNotVisible) ? kod : QString();
}
