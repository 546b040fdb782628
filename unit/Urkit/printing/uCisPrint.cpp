/*
 * Works with print templates stored as rows of the cis table: the right to use one, the settings
 * of a list template kept as text in Data1, the choice of a record class's template, and the
 * questions about system and default templates. A record class gives its template type and default
 * code through IVychoziSablonaZaznamu, and GetCisUloziste turns them into a query. Tisk prints one
 * record with the first row of that query. The default code of a computer is kept in an ini file,
 * not in the table.
 */
#include "uCisPrint.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "IniFile.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPrintUr.h"
#include "uPrintZaznamuUr.h"
#include "uTabSpolUr.h"
#include "uCisZaznam.h"
#include "uUrDialogServices.h"
#include "uUrSpol.h"
#include "uUrXML.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

// --- Access rights ----------------------------------------------------------

void TKodCisPristupClass::AddPristup(const QString &kodCis, int pristup, TKodCisPristupy &aKodCisPristupy)
{
    // Adds without looking for an earlier entry of the same code. Find returns the first match, so
    // a second entry for a code has no effect.
    aKodCisPristupy.push_back({kodCis, pristup});
}

int TKodCisPristupClass::Find(const QString &kodCis, const TKodCisPristupy &aKodCisPristupy)
{
    for (size_t i = 0; i < aKodCisPristupy.size(); ++i)
        if (aKodCisPristupy[i].KodCis == kodCis) return int(i);
    // -1 stands for a code with no entry; the comparison above is case-sensitive.
    return -1;
}

void OveritPristupSablony(const QString &kodCis, const TKodCisPristupy &aKodCisPristupy)
{
    const int i = TKodCisPristupClass::Find(kodCis, aKodCisPristupy);
    // A code without an entry is not guarded and passes with no check.
    if (i < 0) return;
    const TPristupProcedure &check = UrServices().pristupProcedure;
    // A template guarded by a right never prints unchecked.
    if (!check) RaiseError(QStringLiteral("K této operaci nemáte oprávnění."), MB_ICONWARNING);
    const TUrServiceWrapper *w = UrServiceWrapper();
    // No result is taken from the check, so a refusal can reach the caller only as an exception.
    // Without a service wrapper the user code is passed empty.
    check(aKodCisPristupy[size_t(i)].Pristup, w ? w->KodUziv() : QString(), 0, Now(), false, QString(), false, false);
}

// --- The list template's settings --------------------------------------------

const QStringList TiskOmezitNaTexty{QStringLiteral("Před tiskem zobrazit dotaz"),
                                    QStringLiteral("Vytisknout celý seznam"),
                                    QStringLiteral("Vytisknout aktuální záznam")};

namespace {
const QString kDotazovat = QStringLiteral("_DotazovatNaTiskAZ");
const QString kZobrazit = QStringLiteral("_ZobrazitVMenu");
} // namespace

QString NastaveniSablonySeznToData1(const TNastaveniSablonySezn &nastaveni)
{
    // With DotazovatNaTiskAZ 1 and ZobrazitVMenu true the text is "_DotazovatNaTiskAZ=1", a line
    // break and "_ZobrazitVMenu=1". Data1ToNastaveniSablonySezn reads it back, so the names and
    // the equals sign must match there.
    return kDotazovat + QLatin1Char('=') + QString::number(nastaveni.DotazovatNaTiskAZ) + QStringLiteral("\r\n") +
           kZobrazit + QLatin1Char('=') + (nastaveni.ZobrazitVMenu ? QStringLiteral("1") : QStringLiteral("0"));
}

TNastaveniSablonySezn Data1ToNastaveniSablonySezn(const QString &data1)
{
    TNastaveniSablonySezn n;
    // Splitting on a run of CR and LF accepts both kinds of line ending and drops blank lines.
    const QStringList lines = data1.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without an equals sign are passed over, as are unknown names below. A setting that
        // does not appear keeps the default of TNastaveniSablonySezn.
        if (eq < 0) continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (name.compare(kDotazovat, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int v = value.toInt(&ok);
            // Text that is no number, or a number outside dtazDotaz to dtazAktualni, raises an
            // error instead of falling back to a default, so callers have to expect an exception.
            if (!ok || v < dtazDotaz || v > dtazAktualni)
                RaiseError(QStringLiteral("Poškozené nastavení tiskové šablony: %1=%2").arg(kDotazovat, value),
                           MB_ICONERROR);
            n.DotazovatNaTiskAZ = v;
        } else if (name.compare(kZobrazit, Qt::CaseInsensitive) == 0) {
            // "1", "-1" and "true" in any letter case switch the menu item on; another value means
            // off and raises nothing.
            n.ZobrazitVMenu = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                              value == QLatin1String("-1");
        }
    }
    return n;
}

// --- Template rows and default templates ---------------------------------------

namespace {

std::unique_ptr<TZaznamBase> zaznamTridy(const TZaznamClass &cls)
{
    return cls.Create(cls.DefaultPripojeni());
}

// The reference points into zaznam, so the record must be kept alive while it is used. A class
// without the interface ends in AssertionFailed.
IVychoziSablonaZaznamu &vychoziSablona(TZaznamBase &zaznam)
{
    auto *i = dynamic_cast<IVychoziSablonaZaznamu *>(&zaznam);
    if (!i) AssertionFailed("Supports(IVychoziSablonaZaznamu)", __FILE__, __LINE__, zaznam.ClassName());
    return *i;
}

QString iniAppComp()
{
    // A path set in the shared table wins. Otherwise the file is named after the machine: on a
    // host called PC1 it is ini/IniAppComp_PC1.ini under the application directory.
    if (const TTabSpolUr *spol = TabSpolUr(); spol && !spol->IniAppComp().isEmpty()) return spol->IniAppComp();
    return GetAppDir() + QStringLiteral("ini/IniAppComp_%1.ini").arg(QSysInfo::machineHostName());
}

} // namespace

std::unique_ptr<DataSet> TCisPrintZaznamuClass::GetCisUloziste(const TZaznamClass &aRecordClass,
                                                               const QString &aKodCisPrint)
{
    const std::unique_ptr<TZaznamBase> zaznam = zaznamTridy(aRecordClass);
    IVychoziSablonaZaznamu &sablona = vychoziSablona(*zaznam);
    const int typAg = sablona.GetTypAgSablony();
    // A code given by the caller wins over the record class's default one.
    const QString kod = aKodCisPrint.isEmpty() ? sablona.GetVychoziKodSablony() : aKodCisPrint;
    TAdoConnectionMX *db = aRecordClass.PrefDb(zaznam->GetPripojeni());
    QString podminka;
    if (!kod.isEmpty()) {
        // This query only finds out whether the code exists. For type 5 and code A, a hit narrows
        // the final query to TypAg=5 and Kod='A'; a miss leaves podminka empty, and all templates
        // of type 5 come back. An outdated default code therefore still yields a template when the
        // type has one.
        const auto hledani = UrOpenQuery(
            db, QStringLiteral("select id from cis where TypAg=%1 and Kod=%2").arg(typAg).arg(QuotedStr(kod)));
        if (hledani && !hledani->IsEmpty()) podminka = QStringLiteral("and Kod=%1").arg(QuotedStr(kod));
    }
    return UrOpenQuery(db, QStringLiteral("select id, Data from cis where TypAg=%1 %2").arg(typAg).arg(podminka));
}

QString TCisPrintZaznamuClass::GetDefaultKod(const QString &aClassName)
{
    // The class name is the ini section; an empty result means that no default was stored.
    return IniFile(iniAppComp()).ReadString(aClassName, QStringLiteral("DefaultKod"), QString());
}

void TCisPrintZaznamuClass::SetDefaultKod(const QString &aClassName, const QString &aKod)
{
    IniFile ini(iniAppComp());
    ini.WriteString(aClassName, QStringLiteral("DefaultKod"), aKod);
}

QString TCisPrintZaznamuClass::GetSestava(const QString &fileNameSablona, const TZaznamClass &aSablonyClass)
{
    // No file gives an empty text, whereas a file of the wrong type raises an error below.
    if (fileNameSablona.isEmpty() || !QFileInfo::exists(fileNameSablona)) return {};
    const std::unique_ptr<TZaznamBase> sablona =
        ImportZaznamXmlFile(aSablonyClass, fileNameSablona, aSablonyClass.DefaultPripojeni());
    // A row of another code list holds no template of this kind.
    const Variant typAg = sablona->GetVariant(QStringLiteral("TypAg"));
    // A row without TypAg is let through. A value that cannot be read as a number becomes -1 and
    // so differs from an ordinary type.
    if (!typAg.isNull() && VarToIntDef(typAg, -1) != aSablonyClass.GetTypAg())
        throw EUrError(QStringLiteral("Soubor není očekávaného typu \"%1\"").arg(aSablonyClass.GetName()));
    return VarToStr(sablona->GetVariant(QStringLiteral("Data")));
}

void TCisPrintZaznamuClass::Tisk(const TZaznamClass &aRecordClass, int aID, int pocetKopii, TTypTisk typTisk)
{
    const std::unique_ptr<TZaznamBase> zaznam = zaznamTridy(aRecordClass);
    // Called for its check alone: a class without a default template stops here, before a print is
    // created.
    vychoziSablona(*zaznam);
    const auto *tiskZaznamu = dynamic_cast<const ITiskZaznamu *>(zaznam.get());
    if (!tiskZaznamu) AssertionFailed("Supports(ITiskZaznamu)", __FILE__, __LINE__, aRecordClass.ClassName());
    std::unique_ptr<TPrintUr> print = tiskZaznamu->CreatePrintZaznamu(aID);
    // The interface promises only a TPrintUr, so the print made is checked to be a record print as
    // well.
    if (!dynamic_cast<TPrintZaznamuUr *>(print.get()))
        AssertionFailed("InheritsFrom(TPrintZaznamuUr)", __FILE__, __LINE__, aRecordClass.ClassName());
    // The empty code selects the class's default template. When no row is found, the print runs
    // without a template field being set.
    const std::unique_ptr<DataSet> sablony = GetCisUloziste(aRecordClass, QString());
    if (sablony && !sablony->IsEmpty()) {
        sablony->First();
        print->SetFieldUloziste(sablony->FieldByName(QStringLiteral("Data")));
    }
    print->PocetKopii = pocetKopii;
    // Nothing is asked here, so the printer is the one the print's own default type leads to.
    print->PrinterIndex = print->GetPrinterIndex(print->GetTypeDefPrinter());
    print->ShowReport(typTisk, true);
}

// --- System templates ----------------------------------------------------------

TZmenaSystemoveSablony DotazZmenaSystemoveSablony(const QString &caption)
{
    const int volba = UrUserDialog(caption, MB_ICONWARNING,
                                   QStringLiteral("<b>Tisková šablona je systémová a nelze ji upravit.</b><br><br>"
                                                  "Můžete vytvořit kopii tiskové sestavy."),
                                   {QStringLiteral("Vytvořit kopii"), QStringLiteral("Zadat heslo")});
    // The answer is the index of the button; another value, such as that of a closed dialog,
    // counts as cancelling.
    switch (volba) {
    case 0: return TZmenaSystemoveSablony::VytvoritKopii;
    case 1: return TZmenaSystemoveSablony::ZadatHeslo;
    default: return TZmenaSystemoveSablony::Zrusit;
    }
}

bool DotazSmazaniSystemoveSablony(const QString &caption)
{
    // Only the single button, index 0, gives true; another outcome keeps the template.
    return UrUserDialog(caption, MB_ICONWARNING,
                        QStringLiteral("<b>Tisková šablona je systémová a nelze ji smazat.</b><br><br>"
                                       "Managerské heslo dočasně přístup uvolní."),
                        {QStringLiteral("Zadat heslo")}) == 0;
}

bool DotazNastavitVychoziSablonu(const QString &nazev, const QString &pocitac)
{
    return UrAskYesNo(QStringLiteral("<b>Nastavit tiskovou šablonu \"%1\" jako výchozí ?</b><br>"
                                     "Nastavení je platné pouze pro tento počítač (%2).")
                          .arg(nazev, pocitac),
                      MB_ICONQUESTION);
}

QString ZnackaSablony(const QString &kod, const QString &vychoziKod, bool sloupecKod)
{
    // With a code column only system codes are marked. Without one the mark goes to the row whose
    // code equals the default, and an empty code is not marked even when the default is empty too.
    if (sloupecKod) return TCisZaznamClass::SystemovyKod(kod) ? QStringLiteral("<Originál>") : QString();
    return !kod.isEmpty() && kod == vychoziKod ? QStringLiteral("<Výchozí>") : QString();
}
