/*
 * Shows the picture of the current row of a dataset of attached documents in a modal window and
 * steps to the neighbouring pictures. Zobraz checks the row, loads its picture and opens the
 * window. The buttons go through posun, which moves the caller's own dataset, and then through
 * ZobrazAktualni, which reads the row again and fetches the file from a folder, an FTP server or a
 * web address. A failed load is reported in LErr inside the window.
 */
#include "uGalerie.h"

#include "DataSet.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "SignalGuard.h"
#include "uBitmapMX.h"
#include "uPripojeneDok.h"
#include "uTabSpolUr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A column the dataset lacks reads as empty text, so callers need not check for it.
QString textPole(const DataSet &ds, const char *name)
{
    const Field *f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// Falls back to cleared proxy settings when there are no shared tables to take them from.
TProxyNas proxyGalerie()
{
    TProxyNas p;
    ClearProxyNas(p);
    if (TTabSpolUr *spol = TabSpolUr()) p = spol->GetProxy();
    return p;
}
} // namespace

TfGalerie::TfGalerie(const TPripojenyDokClass &cls, DataSet &zdroj, const TPripojeni &pripojeni, QWidget *parent)
    : TFormMX(parent), FZaznamClass(cls), FZdroj(zdroj), FPripojeni(pripojeni)
{
    setObjectName(QStringLiteral("fGalerie"));
    setWindowTitle(QStringLiteral("Obrázky"));
    resize(720, 560);
    auto *layout = new QVBoxLayout(this);
    labNazevSouboru = new QLabel(this);
    labNazevSouboru->setObjectName(QStringLiteral("labNazevSouboru"));
    layout->addWidget(labNazevSouboru);
    IObrazek = new QLabel(this);
    IObrazek->setObjectName(QStringLiteral("IObrazek"));
    IObrazek->setAlignment(Qt::AlignCenter);
    IObrazek->setMinimumSize(320, 240);
    IObrazek->setScaledContents(false);
    layout->addWidget(IObrazek, 1);
    LErr = new QLabel(this);
    LErr->setObjectName(QStringLiteral("LErr"));
    LErr->setWordWrap(true);
    layout->addWidget(LErr);
    auto *buttons = new QHBoxLayout;
    btnPredchozi = new QPushButton(QStringLiteral("<<  Předchozí"), this);
    btnPredchozi->setObjectName(QStringLiteral("btnPredchozi"));
    btnDalsi = new QPushButton(QStringLiteral("Další  >>"), this);
    btnDalsi->setObjectName(QStringLiteral("btnDalsi"));
    buttons->addWidget(btnPredchozi);
    buttons->addStretch();
    buttons->addWidget(btnDalsi);
    layout->addLayout(buttons);
    connect(btnDalsi, &QPushButton::clicked, this, Guarded([this] { btnDalsiClick(); }));
    connect(btnPredchozi, &QPushButton::clicked, this, Guarded([this] { btnPredchoziClick(); }));
}

// Returns without a word when the dataset is empty or its row is no picture. After the window
// closes, the dataset stays on the row viewed last.
void TfGalerie::Zobraz(const TPripojenyDokClass &cls, DataSet &dataSet, const TPripojeni &pripojeni)
{
    if (dataSet.IsEmpty() || !cls.JeObrazek(textPole(dataSet, "KodTyp"))) return;
    TfGalerie form(cls, dataSet, pripojeni);
    form.ZobrazAktualni();
    form.ShowModal();
}

bool TfGalerie::jeObrazek() const
{
    return FZaznamClass.JeObrazek(textPole(FZdroj, "KodTyp"));
}

void TfGalerie::ZobrazAktualni()
{
    // The old picture goes first, so it cannot remain above the name or the error of another
    // document.
    IObrazek->clear();
    LErr->setText(QStringLiteral("Obrázek se načítá ..."));
    const QString nazevSouboru = textPole(FZdroj, "NazevSouboru");
    labNazevSouboru->setText(nazevSouboru);
    const QString cesta = textPole(FZdroj, "Cesta");
    QString sErr;
    try {
        const QString nazev = TPripojenyDokClass::BezpecnyNazevSouboru(nazevSouboru);
        // A document placed locally has its full folder in the row itself; the others name a
        // storage that has to be looked up.
        if (textPole(FZdroj, "TypUmisteni").toInt() == updLokal) {
            TPripojenyDokClass::KontrolaCestyUnix(cesta);
            TSetBitmap::SetImage(cesta, nazev, TProxyNas{}, IObrazek, sErr);
        } else {
            const QString kod = textPole(FZdroj, "KodUloziste");
            const TUlozisteRec uloziste =
                TCisUlozisteClass::FindUloziste(FZaznamClass.UlozisteClass(), kod, FPripojeni);
            if (uloziste.Kod.isEmpty()) {
                LErr->setText(Format("Uložiště %s neexistuje.", {kod}));
                // Leaves at once, because the last line of the method would overwrite this message
                // with the empty sErr.
                return;
            }
            switch (uloziste.Typ) {
            case tulLokal: {
                // Storage folder, document path and name are joined first and then split again, as
                // SetImage takes the folder and the name separately.
                const QString path = TPripojenyDokClass::CestaVAdresari(uloziste.Cesta, cesta, nazev);
                TSetBitmap::SetImage(QFileInfo(path).path(), nazev, TProxyNas{}, IObrazek, sErr);
                break;
            }
            case tulFTP: {
                // The file is fetched into the temporary folder, shown from there and deleted; the
                // deletion has to stay behind SetImage, which loads that copy.
                const QString dir = GetTempDir();
                TFtpMX::DownloadFile(uloziste.FTPParametry, proxyGalerie(), false, nazev, dir);
                TSetBitmap::SetImage(dir, nazev, TProxyNas{}, IObrazek, sErr);
                QFile::remove(QDir(dir).filePath(nazev));
                break;
            }
            case tulHTTP:
                TSetBitmap::SetImage(uloziste.Cesta, nazev, proxyGalerie(), IObrazek, sErr);
                break;
            // Reached with tulNull, which is also what an unknown type number in the settings
            // turns into.
            default:
                sErr = Format("Uložiště %s nemá zadaný typ.", {kod});
            }
        }
    } catch (const EPripojeniError &e) {
        sErr = e.message();
    } catch (const EErrorMX &e) {
        sErr = e.message();
    }
    // On success sErr is empty, and this clears the loading text.
    LErr->setText(sErr);
}

// Passes over rows that are no pictures. With rows picture, text, picture, a step forward from the
// first stops at the third; the next one runs to the end, goes back to the bookmark and leaves the
// shown picture as it is. Without that return the dataset would no longer match the window.
void TfGalerie::posun(bool dopredu)
{
    const Bookmark start = FZdroj.GetBookmark();
    while (true) {
        if (dopredu) FZdroj.Next(); else FZdroj.Prior();
        if (dopredu ? FZdroj.Eof() : FZdroj.Bof()) {
            FZdroj.GotoBookmark(start);
            return;
        }
        if (jeObrazek()) break;
    }
    ZobrazAktualni();
}

void TfGalerie::btnDalsiClick()
{
    posun(true);
}

void TfGalerie::btnPredchoziClick()
{
    posun(false);
}
