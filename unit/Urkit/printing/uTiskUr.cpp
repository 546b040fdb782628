/*
 * Supplies the report wrapper with the application's texts and sends a prepared report by e-mail.
 * The texts are empty while UrServiceWrapper() gives null. PosliEmail picks a template, exports
 * the report through ExportProEmail and passes the file to the first mail route available.
 */
#include "uTiskUr.h"

#include "AppUtilsMX.h"
#include "uDocasnePrilohy.h"
#include "uEmailUr.h"
#include "uPrintUrServices.h"
#include "uUrServiceWrapper.h"

QString TTiskUr::GetNazevApl() const
{
    return UrServiceWrapper() ? UrServiceWrapper()->NazevApl() : QString();
}

QString TTiskUr::GetInfoProgram() const
{
    return UrServiceWrapper() ? UrServiceWrapper()->VytisklProgram() : QString();
}

QString TTiskUr::GetKodUziv() const
{
    return UrServiceWrapper() ? UrServiceWrapper()->KodUziv() : QString();
}

QString TTiskUr::ExportProEmail(TTypTisk format)
{
    const QString name = PrivatniTmpDir() + QStringLiteral("Report_") + GetKodUziv();
    const QString file = ExportToFile(name, false, GetExportFilter(format, true));
    EvidovatDocasnouPrilohu(file);
    return file;
}

void TTiskUr::PosliEmail(int typEmailSablony, const TZaznamBase *zdroj)
{
    const TPrintUrServices &services = PrintUrServices();
    int kod = 0;
    TTypTisk format = ttPDF;
    const TEmailFormClass *form = RegisteredEmailFormClass();
    // The application's own chooser goes before the registered form; cancelling either aborts
    // before a file is exported.
    if (services.VyberEmailSablonu) {
        if (!services.VyberEmailSablonu(typEmailSablony, kod, format)) Abort();
    } else if (form) {
        if (typEmailSablony <= 0) typEmailSablony = form->DefaultTypSablony();
        if (!VyberEmailSablonu(*form, typEmailSablony, kod)) Abort();
        // A template stored without its attachment format exports PDF.
        format = LoadEmailSablona(form->SablonaClass(), kod).FormatPrilohy.value_or(ttPDF);
    }
    // With no template chosen, or a format that cannot be exported, the attachment is a PDF.
    if (kod <= 0 || !JeExportniTypTisk(format))
        format = ttPDF;
    const QString priloha = ExportProEmail(format);
    // Routes in order: the application's composer, the registered form, the desktop mail.
    if (services.VytvoritEmailPrilohy) {
        services.VytvoritEmailPrilohy(priloha, kod, zdroj, typEmailSablony);
        return;
    }
    if (form) {
        VytvoritEmailPrilohy(-1, {priloha}, kod, false, zdroj, typEmailSablony);
        return;
    }
    OdeslatDesktopem(QString(), Prepared().title, QString(), {priloha});
}
