// Opening an attached document: pictures of a document list in the gallery,
// anything else in the desktop's application for it.

#include "uPripojeneDok.h"

#include "AppUtilsMX.h"
#include "Format.h"
#include "uGalerie.h"

#include <QUrl>

void TPripojenyDokClass::Zobrazit(DataSet *dataSet, const QString &kodTyp, const QString &kodUloziste,
                                  const QString &nazevSouboru, const QString &cesta, int typUmisteni,
                                  const TPripojeni &pripojeni) const
{
    // The gallery works on the document list itself, so a picture that comes with a null dataSet
    // goes to the desktop like any other document.
    if (dataSet && JeObrazek(kodTyp)) {
        TfGalerie::Zobraz(*this, *dataSet, pripojeni);
        return;
    }
    const QString target = ZiskejDokument(kodUloziste, nazevSouboru, cesta, typUmisteni, pripojeni);
    // Only http and https targets, in any letter case, are parsed as URLs; a path such as C:\a.pdf
    // would otherwise read as scheme "c".
    const bool web = target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QUrl url = web ? QUrl(target, QUrl::StrictMode) : QUrl::fromLocalFile(target);
    if (!url.isValid() || !OpenUrlOnDesktop(url))
        throw EUrError(Format("Dokument nelze otevřít: %s", {target}), MB_ICONWARNING);
}
