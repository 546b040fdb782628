/*
 * Carries a stored template through loading, variables, preparation and output. ShowReport is the
 * entry for printing: it runs Priprav when a preparation is asked for and then sends the prepared
 * pages to the chosen output. DesignReport loads the template through the same hooks, opens the
 * installed designer and saves a confirmed change. Loading and saving both ask TypUlozisteSablona
 * for the place, so a template returns to where it came from as long as the field and file name
 * stay the same. A failed preparation sets a flag that blocks output until a call that clears the
 * last report.
 */
#include "uPrintUr.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "FieldTypes.h"
#include "FileUtilsMX.h"
#include "ReportError.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"
#include "uPrintUrServices.h"
#include "uTabSpolUr.h"
#include "uUrClass.h"
#include "uUrServiceWrapper.h"
#include "WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace {

// Does not own the object; the constructor sets it and the destructor clears it.
TPrintUr *g_aktivni = nullptr;

const QString PrazdnaSestava = QStringLiteral("Tisková sestava neobsahuje žádnou definici");

// A template that cannot be read is the user's to correct: a message naming what is wrong.
[[noreturn]] void ChybaSablony(const QString &message)
{
    RaiseError(message, MB_ICONWARNING);
}

} // namespace

TPrintUr *PrintUrAktivni()
{
    return g_aktivni;
}

int IndexOfPrintFnc(const QString &nazev, const TPrintFncs &fncs)
{
    // The comparison is case-sensitive, and with duplicate names the first one is returned.
    for (size_t i = 0; i < fncs.size(); ++i)
        if (fncs[i].Nazev == nazev)
            return static_cast<int>(i);
    return -1;
}

TPrintFnc GetPrintFnc(const QString &nazev, const TPrintFncs &fncs, bool assertIfMissing)
{
    const int i = IndexOfPrintFnc(nazev, fncs);
    if (i >= 0)
        return fncs[static_cast<size_t>(i)];
    if (assertIfMissing)
        AssertionFailed("IndexOfPrintFnc(nazev) >= 0", __FILE__, __LINE__, nazev);
    return {};
}

TPrintUr::TPrintUr()
{
    // Without the shared tables the export folder stays empty. NavrhExportu then offers the
    // documents folder, while an export without the dialog needs SetDirDstExport first.
    if (TabSpolUr())
        FDirDstExport = TabSpolUr()->GetDirExport();
    g_aktivni = this;
}

TPrintUr::~TPrintUr()
{
    // Only the object created last clears the pointer. If A and then B are created, freeing A
    // leaves B active, while freeing B leaves null and does not bring A back.
    if (g_aktivni == this)
        g_aktivni = nullptr;
}

void TPrintUr::AfterLoadReport(bool design)
{
    TTiskMX::AfterLoadReport(design);
    if (OnAfterLoadReport)
        OnAfterLoadReport(*this, design);
}

TTypUlozisteSablona TPrintUr::TypUlozisteSablona() const
{
    // The order is the rule: a set field wins even when the class also names a file. tusNull is
    // not returned here; loading and saving treat it like tusString.
    if (FFieldUloziste)
        return tusField;
    if (!GetFileNameSestava().isEmpty())
        return tusFile;
    return tusString;
}

QString TPrintUr::GetExportFileName() const
{
    const QString file = GetFileNameSestava();
    return file.isEmpty() ? QString() : ExtractFileNameOnly(file);
}

QString TPrintUr::NavrhExportu() const
{
    QString dir = ToInternalPath(FDirDstExport);
    // The program's own transfer folder is where nobody looks: a user who
    // chose no export folder gets his documents.
    if (dir.isEmpty() || QDir(dir) == QDir(ToInternalPath(DirPrenosy()))) {
        const QString dokumenty = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!dokumenty.isEmpty() && QFileInfo(dokumenty).isDir()) dir = dokumenty;
    }
    // The name falls back from the class's export name to the report's name and then to the
    // prepared title. It is made valid for a file before the folder is joined, so the folder's
    // separators are not touched.
    QString name = GetExportFileName();
    if (name.isEmpty()) name = NazevSestavy();
    if (name.isEmpty()) name = Prepared().title; // asked only of a prepared report
    name = MakeValidFileName(name, true);
    // An empty result means there is no proposal; otherwise the folder alone would be returned as
    // if it were a file.
    if (name.isEmpty()) return {};
    return dir.isEmpty() ? name : AddPathDelimiter(dir) + name;
}

// ---------------------------------------------------------------- templates

void TPrintUr::LoadSablona(bool design)
{
    QByteArray xml;
    switch (TypUlozisteSablona()) {
    case tusFile: {
        const QString fileName = GetFileNameSestava();
        QFile file(fileName);
        if (!file.exists() && design)
            break; // the designer starts a new template there
        // A missing file gets here only when printing, since design left the switch above; opening
        // then fails and the user sees the file name and the system's reason.
        if (!file.open(QIODevice::ReadOnly))
            ChybaSablony(QStringLiteral("Šablonu sestavy \"%1\" nelze otevřít: %2").arg(fileName, file.errorString()));
        xml = file.readAll();
        break;
    }
    case tusField: {
        const TFieldType type = FFieldUloziste->DataType();
        MX_ASSERT_MSG(IsMemoFieldType(type) || IsBinaryFieldType(type), FFieldUloziste->FieldName());
        // A binary field holds the XML bytes as they are, while a memo holds text that must be
        // encoded to UTF-8 for the parser. SaveSablona makes the opposite conversion.
        xml = IsBinaryFieldType(type) ? FFieldUloziste->AsBytes() : FFieldUloziste->AsString().toUtf8();
        break;
    }
    case tusString:
    case tusNull: xml = FDataSablona.toUtf8(); break;
    }
    // White space alone counts as no template. Printing stops with a message, while design goes on
    // with an empty template; on a new object IsEmptyReport is still true then, and DesignReport
    // passes that on as NovaSestava.
    if (xml.trimmed().isEmpty()) {
        if (!design)
            RaiseError(PrazdnaSestava, MB_ICONWARNING);
        Report() = ReportTemplate();
        return;
    }
    try {
        Report() = ReportTemplate::fromXml(xml);
    } catch (const EReportError &e) {
        // The parser's error becomes a message for the user. ChybaSablony does not return, so the
        // steps below run only with a template that was read.
        ChybaSablony(e.message());
    }
    // The print class defines the variables itself.
    Report().variables.clear();
    FIsEmptyReport = false;
}

void TPrintUr::SaveSablona()
{
    // The XML is built before the destination is touched, so an exception here leaves the stored
    // template as it was.
    const QByteArray xml = Report().toXml();
    switch (TypUlozisteSablona()) {
    case tusFile: {
        const QString fileName = GetFileNameSestava();
        try {
            WriteFileWhole(fileName, xml);
        } catch (const EInOutError &e) {
            RaiseError(QStringLiteral("Šablonu sestavy \"%1\" nelze uložit: %2").arg(fileName, e.message()),
                       MB_ICONWARNING);
        }
        break;
    }
    case tusField: {
        DataSet *ds = FFieldUloziste->GetDataSet();
        const TFieldType type = FFieldUloziste->DataType();
        MX_ASSERT_MSG(IsMemoFieldType(type) || IsBinaryFieldType(type), FFieldUloziste->FieldName());
        // The data set must be in the edit state before the field is assigned. Nothing is posted
        // here.
        ds->Edit();
        if (IsBinaryFieldType(type))
            FFieldUloziste->SetAsBytes(xml);
        else
            FFieldUloziste->SetAsString(QString::fromUtf8(xml));
        break;
    }
    case tusString:
    case tusNull:
        // Empty XML leaves the previous text in memory in place.
        if (!xml.isEmpty())
            FDataSablona = QString::fromUtf8(xml);
        break;
    }
}

// ---------------------------------------------------------------- variables

TPrintFirma TPrintUr::GetPrintFirma()
{
    TPrintFirma firma;
    const TPrintUrServices &services = PrintUrServices();
    // The services are optional function objects, and calling an empty std::function would throw.
    // Without this one the address keeps its default values.
    if (services.GetAdrRec)
        firma.AdrRec = services.GetAdrRec();
    const TUrServiceWrapper *wrapper = UrServiceWrapper();
    if (!wrapper)
        return firma;
    firma.NazevUziv = wrapper->JmenoUziv();
    const TTabSpolUr *spol = TabSpolUr();
    // The phone and e-mail come from the user's own record, so they need both a record class and a
    // positive id. Otherwise they stay empty while the name is already filled in.
    if (spol && spol->UzivClass() && wrapper->IdUziv() > 0) {
        const TZaznamClass &cls = *spol->UzivClass();
        // The record is created only to read two values; the unique_ptr frees it at the end of the
        // block.
        const std::unique_ptr<TZaznamBase> uziv = cls.Create(cls.DefaultPripojeni());
        uziv->Load(wrapper->IdUziv());
        firma.UzivTel = VarToStr(uziv->GetVariant(QStringLiteral("Tel")));
        firma.UzivEmail = VarToStr(uziv->GetVariant(QStringLiteral("email")));
    }
    return firma;
}

void TPrintUr::SetVariables()
{
    SetSystemVariables();
}

void TPrintUr::SetSystemVariables()
{
    const TPrintFirma firma = GetPrintFirma();
    const TPrintUrServices &services = PrintUrServices();
    ReportVariables &v = Variables();
    // The names contain Czech letters in narrow literals, so they are decoded as UTF-8 before they
    // become variable names.
    auto text = [&v](const char *name, const QString &value) { v.set(QString::fromUtf8(name), Variant(value)); };
    v.addCategory(QStringLiteral("Adresa"));
    text("Název firmy", firma.AdrRec.Nazev);
    text("Ulice firma", firma.AdrRec.ulice);
    text("Město firma", firma.AdrRec.mesto);
    text("PSČ firma", firma.AdrRec.psc);
    text("Telefon firma", firma.AdrRec.tel);
    text("Email firma", firma.AdrRec.email);
    text("URL firma", firma.AdrRec.url);
    // An absent service gives an empty text, so a template that uses the variable still finds it
    // defined.
    text("IČ firma", services.GetIC ? services.GetIC() : QString());
    text("DIČ firma", services.GetDIC ? services.GetDIC() : QString());
    v.addCategory(QStringLiteral("Uživatel"));
    text("Jméno uživatele", firma.NazevUziv);
    text("Telefon uživatele", firma.UzivTel);
    text("Email uživatele", firma.UzivEmail);
    v.addCategory(QStringLiteral("Systém"));
    text("Vytiskl", GetInfoProgram());
    // The framework's self-test flag: off in this program.
    v.set(QStringLiteral("SelfTest"), Variant(false));
}

// ---------------------------------------------------------------- printing

void TPrintUr::Priprav(bool clear)
{
    // Order matters: BeforeLoadReport may open the data, AfterLoadReport needs the loaded
    // template, and BeforePrepare sees both the template and the variables. An exception in these
    // steps leaves before PrepareReport is reached.
    BeforeLoadReport(false);
    LoadSablona(false);
    AfterLoadReport(false);
    const QString nazevApl = GetNazevApl();
    // A template named "Faktura" in a program named "Sklad" gives "Faktura - Sklad"; a template
    // without a name gives just "Sklad".
    SetNazevSestavy(Report().name.isEmpty() ? nazevApl : Report().name + QStringLiteral(" - ") + nazevApl);
    // Each preparation starts with no variables, so values of the previous record cannot remain
    // when several records go into one document.
    Variables().clear();
    SetVariables();
    BeforePrepare();
    // Holds the error text until the inner block ends, so the message box opens only after
    // AfterPrepare has run and, for example, a list has its own order back.
    std::optional<QString> chyba;
    {
        // The guard runs AfterPrepare on success, on a caught error and on an abort passing
        // through.
        const auto po = OnScopeExit([this] { AfterPrepare(); });
        try {
            PrepareReport(clear);
        } catch (const EAbort &) {
            // An abort is a silent cancel, so it must be caught ahead of the general handler,
            // which would show it as an error.
            throw;
        } catch (const Exception &e) {
            // Later calls that do not clear the last report see this flag and stop, so a document
            // missing one record's pages is not output.
            FPripravaSelhala = true;
            chyba = e.message();
        }
    }
    if (chyba) {
        MsgBox(QStringLiteral("Nastala chyba. Opravte tiskovou sestavu.") + QStringLiteral("\n\n") + *chyba,
               MB_ICONERROR);
        // The user has already seen the message; this ends the caller's work without a second one.
        Abort();
    }
}

QString TPrintUr::ShowReport(TTypTisk aTypTisk, bool aClearLastReport)
{
    SetTypTisk(aTypTisk);
    // Only a new document lifts the block. After ShowReport(ttPrepare, true) fails,
    // ShowReport(ttTisk, false) aborts, while ShowReport(ttTisk, true) prepares again.
    if (aClearLastReport)
        FPripravaSelhala = false;
    // What remains of a document whose preparation failed is never output.
    if (FPripravaSelhala)
        Abort();
    // ttPrepare with false adds pages to the current document, another mode with false only
    // outputs what is prepared, and true starts afresh in either case.
    if (aTypTisk == ttPrepare || aClearLastReport)
        Priprav(aClearLastReport);

    switch (aTypTisk) {
    case ttTisk: TiskniPripravenou(false, PocetKopii, PrinterIndex); return {};
    case ttTiskShowDialog: TiskniPripravenou(true, PocetKopii, PrinterIndex); return {};
    case ttNahled: NahledPripravene(PocetKopii, PrinterIndex); return {};
    case ttEmail: OdeslatEmail(); return {};
    case ttDesignPreview: DesignPreview(); return {};
    case ttPrepare: return {};
    default: break;
    }
    // The modes handled above have returned, so what is left must be an export; another value is a
    // programming error.
    if (!JeExportniTypTisk(aTypTisk))
        AssertionFailed("JeExportniTypTisk(aTypTisk)", __FILE__, __LINE__, QString::number(int(aTypTisk)));
    // The dialog starts where the preview's export does.
    if (FShowDialogExport) return ExportToFile(NavrhExportu(), true, GetExportFilter(aTypTisk, false));
    QString name = GetExportFileName();
    if (name.isEmpty())
        name = NazevSestavy().isEmpty() ? Prepared().title : NazevSestavy();
    // Without the dialog nobody can pick a folder, so DirDstExport must name an existing one.
    // NavrhExportu's fallback to the documents folder does not apply here.
    const bool dirExists = !FDirDstExport.isEmpty() && QFileInfo(ToInternalPath(FDirDstExport)).isDir();
    if (!dirExists)
        AssertionFailed("DirectoryExists(DirDstExport)", __FILE__, __LINE__,
                        QStringLiteral("Výstupní adresář neexistuje: ") + FDirDstExport);
    name = AddPathDelimiter(ToInternalPath(FDirDstExport)) + name;
    return ExportToFile(name, false, GetExportFilter(aTypTisk, false));
}

bool TPrintUr::DesignReport(bool bezDotazuUlozeni)
{
    SetTypTisk(ttDesign);
    const auto &designer = PrintUrServices().Designer;
    if (!designer)
        RaiseError(QStringLiteral("Návrh tiskových sestav není v této verzi programu k dispozici."),
                   MB_ICONINFORMATION);
    // The same hooks run as for printing, with design set to true. Variables are filled after
    // loading because LoadSablona clears those stored in the template.
    BeforeLoadReport(true);
    LoadSablona(true);
    AfterLoadReport(true);
    Variables().clear();
    SetVariables();
    TReportDesignerOptions options;
    options.NovaSestava = IsEmptyReport();
    options.PovolitSoubory = IsAdminParam();
    // False means the template was not changed, so there is nothing to ask about or save.
    if (!designer(*this, options))
        return false;
    // With bezDotazuUlozeni the question is skipped and a change is saved at once. Any answer but
    // yes returns false and leaves the stored template alone.
    if (!bezDotazuUlozeni && MsgBox(QStringLiteral("Zapsat změny ?"), MB_ICONQUESTION | 4) != IDYES)
        return false;
    SaveSablona();
    return true;
}

// ---------------------------------------------------------------- e-mail

void TPrintUr::OdeslatEmail()
{
    PosliEmail(0, nullptr);
}
