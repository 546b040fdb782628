#include "uTiskUr.h"

#include "AppUtilsMX.h"
#include "uPrintUr.h"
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
    return ExportToFile(name, false, GetExportFilter(format, true));
}

void TTiskUr::PosliEmail(int typEmailSablony, const TZaznamBase *zdroj)
{
    const TPrintUrServices &services = PrintUrServices();
    int kod = 0;
    TTypTisk format = ttPDF;
    if (services.VyberEmailSablonu && !services.VyberEmailSablonu(typEmailSablony, kod, format))
        Abort();
    if (kod <= 0 || !JeExportniTypTisk(format))
        format = ttPDF;
    const QString priloha = ExportProEmail(format);
    if (services.VytvoritEmailPrilohy) {
        services.VytvoritEmailPrilohy(priloha, kod, zdroj, typEmailSablony);
        return;
    }
    SendEmail(QString(), Prepared().title, QString(), priloha);
}
