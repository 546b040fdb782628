/*
 * Asks the user how to print: mode, copies, printer and, when the caller supplies a template list,
 * which template. The static Open drives it all: it loads the remembered answers, fills the
 * template combo, lets a print's own default printer override the remembered one, runs the dialog
 * modally and copies the answers back only after confirmation. The template code travels as the
 * combo's item data, so NactiSablony and KodSablony share no other state. FfCisPrintClass is a
 * borrowed pointer, null when there is no list, and must outlive the dialog.
 */
#include "uTiskDotazUr.h"

#include "SignalGuard.h"
#include "uPrintUr.h"
#include "uPrintUrServices.h"
#include "uTabSpolUr.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QToolButton>

TNasTiskDotazSet TiskDotazEmail()
{
    return PrintUrServices().VyberEmailSablonu ? TNasTiskDotazSet(ntdPovolitEmail) : TNasTiskDotazSet();
}

TfTiskDotazUr::TfTiskDotazUr(QWidget *parent) : TfTiskDotaz(parent)
{
    setObjectName(QStringLiteral("fTiskDotazUr"));
    lblTiskarna->setText(QStringLiteral("Tiskárna:"));
    rbExportDokl->setText(QStringLiteral("Export:"));
    gbVyberNastaveni = new QGroupBox(QStringLiteral("Výběr nastavení"), panelNastaveni);
    gbVyberNastaveni->setObjectName(QStringLiteral("gbVyberNastaveni"));
    auto *row = new QHBoxLayout(gbVyberNastaveni);
    lblSablona = new QLabel(QStringLiteral("Šablona:"), gbVyberNastaveni);
    lblSablona->setObjectName(QStringLiteral("lblSablona"));
    dbeKodTisk = new QComboBox(gbVyberNastaveni);
    dbeKodTisk->setObjectName(QStringLiteral("dbeKodTisk"));
    lblSablona->setBuddy(dbeKodTisk);
    btnKodTisk = new QToolButton(gbVyberNastaveni);
    btnKodTisk->setObjectName(QStringLiteral("btnKodTisk"));
    btnKodTisk->setText(QStringLiteral("…"));
    row->addWidget(lblSablona);
    row->addWidget(dbeKodTisk, 1);
    row->addWidget(btnKodTisk);
    panelNastaveni->layout()->addWidget(gbVyberNastaveni);
    connect(btnKodTisk, &QToolButton::clicked, this, Guarded([this] {
        if (!FfCisPrintClass)
            return;
        // The current code is read before the picker opens and stays in force when the picker
        // returns nothing, so cancelling there keeps the selection through the reload.
        QString kod = KodSablony();
        const QString vybrany = FfCisPrintClass->Vybrat();
        if (!vybrany.isEmpty())
            kod = vybrany;
        // The user may have changed the templates meanwhile.
        NactiSablony(kod);
    }));
}

void TfTiskDotazUr::NactiSablony(const QString &kod)
{
    dbeKodTisk->clear();
    if (!FfCisPrintClass)
        return;
    for (const auto &[k, nazev] : FfCisPrintClass->Sablony())
        dbeKodTisk->addItem(k + QStringLiteral("  ") + nazev, k);
    const int i = dbeKodTisk->findData(kod);
    // A code that is gone falls back to the first template; an empty list gives -1, which makes
    // KodSablony return an empty string.
    dbeKodTisk->setCurrentIndex(i >= 0 ? i : (dbeKodTisk->count() > 0 ? 0 : -1));
}

QString TfTiskDotazUr::KodSablony() const
{
    return dbeKodTisk->currentData().toString();
}

bool TfTiskDotazUr::Open(TTypTisk &typTisk, int &pocetKopii, const TPrintUr *printUr, QString &kodCisPrint,
                         TCisPrintVolba *cisPrint, TNasTiskDotazSet nastaveni, int &printerIndex)
{
    return Open(TabSpolUr() ? TabSpolUr()->IniAppLoc() : QString(), typTisk, pocetKopii, printUr, kodCisPrint,
                cisPrint, nastaveni, printerIndex);
}

bool TfTiskDotazUr::Open(const QString &ini, TTypTisk &typTisk, int &pocetKopii, const TPrintUr *printUr,
                         QString &kodCisPrint, TCisPrintVolba *cisPrint, TNasTiskDotazSet nastaveni,
                         int &printerIndex)
{
    // Cleared first, so a cancelled question leaves no template code behind.
    kodCisPrint.clear();
    TfTiskDotazUr form;
    if (!ini.isEmpty())
        ReadNasTiskDotaz(ini, typTisk, printerIndex, pocetKopii);

    const TPrintUr *print = printUr;
    if (cisPrint) {
        form.FfCisPrintClass = cisPrint;
        print = cisPrint->PrintUr();
        form.NactiSablony(cisPrint->GetDefaultKod());
    } else {
        form.gbVyberNastaveni->hide();
        form.panelNastaveni->hide();
    }
    bool tiskarnaTridy = false;
    // Runs after the INI values are read, so the print's own printer wins over the remembered one.
    // printerIndex changes here even if the user then cancels.
    if (print && print->GetTypeDefPrinter() >= 0) {
        printerIndex = print->GetPrinterIndex(print->GetTypeDefPrinter());
        tiskarnaTridy = true;
    }
    form.Nastavit(typTisk, pocetKopii, printerIndex, nastaveni);
    form.adjustSize();
    form.ShowModal();
    if (!form.Res())
        return false;
    typTisk = form.TypTisk();
    pocetKopii = form.PocetKopii();
    printerIndex = form.PrinterIndex();
    // A printer dictated by the print is stored as -1, so it does not become the remembered
    // printer for other prints.
    if (!ini.isEmpty())
        WriteNasTiskDotaz(ini, typTisk, tiskarnaTridy ? -1 : printerIndex, pocetKopii);
    kodCisPrint = form.KodSablony();
    return true;
}
