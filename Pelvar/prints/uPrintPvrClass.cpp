/*
 * Puts the producer's contact person and stamp picture into a loaded template, and builds template
 * paths. Without the product's module the contact is empty and the stamp is blanked.
 */
#include "uPrintPvrClass.h"

#include "AppUtilsMX.h"
#include "ReportTemplate.h"
#include "ReportVariables.h"
#include "SysUtilsMX.h"
#include "uPvrModul.h"
#include "uTabZaklad.h"
#include "uTiskMX.h"

#include <QFileInfo>

void TPrintPvrClass::AfterLoadReport(ReportTemplate &report, ReportVariables &vars, bool)
{
    const TPvrModul *pvr = PvrModul();
    vars.addCategory(QStringLiteral("Základní údaje"));
    vars.set(QStringLiteral("KontaktniOsoba"), Variant(pvr ? pvr->Lokal("firma_ko") : QString()));

    auto *razitko = report.findAs<ReportPicture>(QStringLiteral("frxPictureRazitko"));
    if (!razitko) return;
    const QString nastaveni = pvr ? pvr->Lokal("RazitkoPodpis") : QString();
    if (nastaveni.isEmpty()) {
        // Clears the picture so that an image stored in the template is not printed as the
        // producer's stamp.
        razitko->image = QImage();
        return;
    }
    const TBitmapReport bitmap = StrToBitmapReport(nastaveni);
    // A setting that is present but names no file leaves the template's own picture in place.
    if (bitmap.FileName.isEmpty()) return;
    if (!NactiBitmapReport(report, *razitko, bitmap))
        MsgBox(QStringLiteral("Nebyl nalezen soubor s razítkem-podpisem firmy.") + QLatin1Char('\n') + bitmap.FileName +
                   QStringLiteral("\n\n") + QStringLiteral("Opravte v nastavení tisku"),
               MB_ICONERROR);
}

QString TPrintPvrClass::SouborSestavy(const QString &fileName)
{
    return TTabZaklad::DirSestavy() + fileName;
}
