/*
 * Asks how a report is to be output and keeps the user's answers in an INI file. The constructor
 * builds the dialog and reads the printers, Nastavit then applies the caller's options and preset
 * answers, and after the dialog closes the caller reads the choice back through TypTisk,
 * PocetKopii and PrinterIndex. The free functions load and save those answers and find the
 * printers, from the installed service or from the system. A printer is passed around as an index
 * into the printer list, so each index is checked against that list before use.
 */
#include "uTiskDotaz.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "FormPieces.h"
#include "IniFile.h"
#include "ReportPrinting.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uPrintUrServices.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shared by the reading and writing functions below, which must agree on it.
const QString Sekce = QStringLiteral("TiskDotaz");

} // namespace

TTiskarny SystemoveTiskarny()
{
    TTiskarny t;
    t.Nazvy = ReportPrinterNames();
    t.Aktualni = static_cast<int>(t.Nazvy.indexOf(ReportDefaultPrinterName()));
    // The default printer may be missing from the list, or there may be none; the first printer
    // then counts as current. Without printers the index stays -1.
    if (t.Aktualni < 0 && !t.Nazvy.isEmpty())
        t.Aktualni = 0;
    return t;
}

TTiskarny DejTiskarny()
{
    const auto &tiskarny = PrintUrServices().Tiskarny;
    return tiskarny ? tiskarny() : SystemoveTiskarny();
}

void ReadNasTiskDotaz(const QString &iniFile, TTypTisk &typTisk, int &printerIndex, int &pocetKopii)
{
    const IniFile ini(iniFile);
    const int typ = ini.ReadInteger(Sekce, QStringLiteral("TypTisk"), 1);
    // A damaged value falls back to the print.
    typTisk = typ >= 0 && typ < TypTiskCount ? static_cast<TTypTisk>(typ) : ttTisk;
    pocetKopii = ini.ReadInteger(Sekce, QStringLiteral("PocetKopii"), 1);
    // Not checked against the printers here; Nastavit replaces an index out of range.
    printerIndex = ini.ReadInteger(Sekce, QStringLiteral("PrinterIndex"), 0);
}

void WriteNasTiskDotaz(const QString &iniFile, TTypTisk typTisk, int printerIndex, int pocetKopii)
{
    IniFile ini(iniFile);
    // For ttPrepare the mode stored earlier stays in the file.
    if (typTisk != ttPrepare)
        ini.WriteInteger(Sekce, QStringLiteral("TypTisk"), typTisk);
    ini.WriteInteger(Sekce, QStringLiteral("PocetKopii"), pocetKopii);
    if (printerIndex >= 0)
        ini.WriteInteger(Sekce, QStringLiteral("PrinterIndex"), printerIndex);
}

int NasTiskDotazTiskarna(const QString &iniFile)
{
    const IniFile ini(iniFile);
    // The default -1 tells "nothing stored" from printer 0, which ReadNasTiskDotaz does not
    // distinguish.
    const int index = ini.ReadInteger(Sekce, QStringLiteral("PrinterIndex"), -1);
    return index >= 0 && index < DejTiskarny().Nazvy.size() ? index : -1;
}

TfTiskDotaz::TfTiskDotaz(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fTiskDotaz"));
    setWindowTitle(QStringLiteral("Tisk"));
    SetKeyPreview(true);
    // Names each widget and returns it with its own type, so that creating, naming and assigning
    // fit in one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    gbZpusob = named(new QGroupBox(this), "gbZpusob");
    auto *grid = new QGridLayout(gbZpusob);
    rbTiskDokl = named(new QRadioButton(QStringLiteral("Tisk"), gbZpusob), "rbTiskDokl");
    rbNahled = named(new QRadioButton(QStringLiteral("Náhled"), gbZpusob), "rbNahled");
    rbExportDokl = named(new QRadioButton(QStringLiteral("Export"), gbZpusob), "rbExportDokl");
    cbExport = named(new QComboBox(gbZpusob), "cbExport");
    rbNavrh = named(new QRadioButton(QStringLiteral("Návrh"), gbZpusob), "rbNavrh");
    rbEmail = named(new QRadioButton(QStringLiteral("Odeslat e-mailem"), gbZpusob), "rbEmail");
    rbDesignPreview =
        named(new QRadioButton(QStringLiteral("Upravit výslednou sestavu"), gbZpusob), "rbDesignPreview");
    lblPocetKopii = named(new QLabel(QStringLiteral("Počet kopií:"), gbZpusob), "lblPocetKopii");
    editPocetKopiiDokl = named(new QLineEdit(gbZpusob), "editPocetKopiiDokl");
    // The validator limits typing to 0 to 999 but still lets the edit be empty, which PocetKopii
    // reads as 0.
    editPocetKopiiDokl->setValidator(new QIntValidator(0, 999, editPocetKopiiDokl));
    editPocetKopiiDokl->setMaximumWidth(ScaleByDPI(60));
    lblPocetKopii->setBuddy(editPocetKopiiDokl);
    lblTiskarna = named(new QLabel(QStringLiteral("Aktuální tiskárna:"), gbZpusob), "lblTiskarna");
    cbPrintersDokl = named(new QComboBox(gbZpusob), "cbPrintersDokl");
    cbPrintersDokl->setPlaceholderText(QStringLiteral("<Žádná tiskárna>"));
    cbPrintersDokl->setMinimumWidth(ScaleByDPI(240));
    lblTiskarna->setBuddy(cbPrintersDokl);

    auto *buttons = new QButtonGroup(this);
    // A change of choice toggles two buttons, the old one off and the new one on, so radioClick
    // runs twice. It derives everything from the current state, so the repetition does no harm.
    for (QRadioButton *rb : {rbTiskDokl, rbNahled, rbExportDokl, rbNavrh, rbEmail, rbDesignPreview}) {
        buttons->addButton(rb);
        connect(rb, &QRadioButton::toggled, this, Guarded([this](bool) { radioClick(); }));
    }
    auto *kopie = new QHBoxLayout;
    kopie->addWidget(lblPocetKopii);
    kopie->addWidget(editPocetKopiiDokl);
    kopie->addStretch();
    grid->addWidget(rbTiskDokl, 0, 0);
    grid->addLayout(kopie, 0, 1);
    grid->addWidget(lblTiskarna, 1, 0, Qt::AlignRight);
    grid->addWidget(cbPrintersDokl, 1, 1);
    grid->addWidget(rbNahled, 2, 0);
    grid->addWidget(rbExportDokl, 3, 0);
    grid->addWidget(cbExport, 3, 1);
    grid->addWidget(rbNavrh, 4, 0);
    grid->addWidget(rbEmail, 5, 0);
    grid->addWidget(rbDesignPreview, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    panelNastaveni = named(new QWidget(this), "panelNastaveni");
    auto *nastaveni = new QVBoxLayout(panelNastaveni);
    nastaveni->setContentsMargins(0, 0, 0, 0);

    auto *dole = new QHBoxLayout;
    const TOkZrusitButtons zaver =
        AddOkZrusitRow(dole, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZavrit"), QStringLiteral("Zavřít"));
    BtnOK = zaver.Ok;
    BtnZavrit = zaver.Zrusit;
    // A negative index means the picture was not found, and the button keeps its text alone.
    const int glyph = LoadBitmapFromRes(QStringLiteral("TISK_16"));
    if (glyph >= 0)
        BtnOK->setIcon(ImageList16().at(glyph));

    auto *top = new QVBoxLayout(this);
    top->addWidget(gbZpusob);
    top->addWidget(panelNastaveni);
    top->addLayout(dole);

    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] { ok(); }));
    connect(BtnZavrit, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));

    // Without a printer there is nothing to print on.
    FTiskarny = DejTiskarny();
    // The list is read once and kept in FTiskarny, so the combo's rows and the indexes taken and
    // returned by this dialog refer to the same printers while it lives.
    if (FTiskarny.Nazvy.isEmpty())
        rbTiskDokl->setEnabled(false);
    else
        for (const QString &nazev : FTiskarny.Nazvy)
            cbPrintersDokl->addItem(nazev, nazev);
    // The type's number is stored as a string. Nastavit searches for the same string form and
    // TypTisk converts it back, so the three places must change together.
    for (TTypTisk typ : ExportniTypyTisk)
        cbExport->addItem(NazvyTypTisk[typ], QString::number(int(typ)));
    // No button is checked yet, so this disables the copies, the printer and the export format
    // until a choice is made.
    radioClick();
}

// Applies the options first, then corrects a preset mode that is not available, and checks the
// matching button last. The corrected mode is not reported; the caller sees it through TypTisk.
void TfTiskDotaz::Nastavit(TTypTisk typTisk, int pocetKopii, int printerIndex, TNasTiskDotazSet nastaveni)
{
    FNasTiskDotazSet = nastaveni;
    FPocetKopii = pocetKopii;
    rbNavrh->setVisible(nastaveni.testFlag(ntdPovolitNavrh));
    rbDesignPreview->setEnabled(nastaveni.testFlag(ntdPovolitUpravu));
    rbNahled->setEnabled(nastaveni.testFlag(ntdPovolitNahled));
    const bool export_ = !nastaveni.testFlag(ntdNePovolitExport);
    rbExportDokl->setEnabled(export_);
    rbEmail->setEnabled(nastaveni.testFlag(ntdPovolitEmail));
    // Must come before the printer test, which may have to correct the mode again: a preview that
    // is not allowed becomes a print, and without printers that print becomes the PDF, or ttNull
    // when the export is disabled too.
    if (typTisk == ttNahled && !nastaveni.testFlag(ntdPovolitNahled))
        typTisk = ttTisk;
    // Without a printer the print cannot be chosen: the preview is, else the PDF.
    if ((typTisk == ttTisk || typTisk == ttTiskShowDialog) && FTiskarny.Nazvy.isEmpty()) {
        if (nastaveni.testFlag(ntdPovolitNahled))
            typTisk = ttNahled;
        else if (export_)
            typTisk = ttPDF;
        else
            typTisk = ttNull; // nothing to preselect: the user chooses
    }
    // The PDF is the format shown whichever mode is preset, so a user who switches to the export
    // later finds a valid one selected.
    cbExport->setCurrentIndex(cbExport->findData(QString::number(int(ttPDF))));

    switch (typTisk) {
    case ttTisk:
    case ttTiskShowDialog: rbTiskDokl->setChecked(true); break;
    case ttNahled: rbNahled->setChecked(true); break;
    case ttDesign:
        // The button is hidden without this option, so it must not be checked: the user could not
        // see what is selected.
        if (nastaveni.testFlag(ntdPovolitNavrh))
            rbNavrh->setChecked(true);
        break;
    case ttEmail: rbEmail->setChecked(true); break;
    case ttDesignPreview: rbDesignPreview->setChecked(true); break;
    default:
        // The remaining modes count as export formats. A ttNull set above arrives here with the
        // export disabled, so it checks nothing.
        if (export_) {
            rbExportDokl->setChecked(true);
            const int i = cbExport->findData(QString::number(int(typTisk)));
            // A mode that is not among the formats leaves the PDF selected.
            if (i >= 0)
                cbExport->setCurrentIndex(i);
        }
        break;
    }
    // Zero or less leaves the edit as it is, which is empty in a new dialog.
    if (FPocetKopii > 0)
        editPocetKopiiDokl->setText(QString::number(FPocetKopii));
    if (!FTiskarny.Nazvy.isEmpty()) {
        // A stored index may come from a longer printer list: index 3 with two printers falls back
        // to the current one.
        if (printerIndex < 0 || printerIndex >= FTiskarny.Nazvy.size())
            printerIndex = FTiskarny.Aktualni;
        cbPrintersDokl->setCurrentIndex(printerIndex);
    }
    // Needed because a button that is already checked sends no signal when checked again.
    radioClick();
}

void TfTiskDotaz::radioClick()
{
    // Copies and printer matter to the printing alone, the format to the export alone.
    const bool tisk = rbTiskDokl->isChecked();
    editPocetKopiiDokl->setEnabled(tisk);
    lblPocetKopii->setEnabled(tisk);
    cbPrintersDokl->setEnabled(tisk);
    cbExport->setEnabled(rbExportDokl->isChecked());
}

TTypTisk TfTiskDotaz::TypTisk() const
{
    if (rbTiskDokl->isChecked())
        return ttTisk;
    if (rbNahled->isChecked())
        return ttNahled;
    if (rbExportDokl->isChecked()) {
        bool ok = false;
        const int typ = cbExport->currentData().toString().toInt(&ok);
        // Without readable data in the combo the export goes to PDF.
        return ok ? static_cast<TTypTisk>(typ) : ttPDF;
    }
    if (rbNavrh->isChecked())
        return ttDesign;
    if (rbEmail->isChecked())
        return ttEmail;
    if (rbDesignPreview->isChecked())
        return ttDesignPreview;
    return ttNull;
}

int TfTiskDotaz::PocetKopii() const
{
    // Text that is no number gives 0 as well, so the caller has to decide what 0 copies mean.
    return editPocetKopiiDokl->text().trimmed().toInt();
}

int TfTiskDotaz::PrinterIndex() const
{
    if (FTiskarny.Nazvy.isEmpty())
        return -1;
    // Looked up by name; when nothing is selected the name is not found and the current printer is
    // taken.
    const int i = static_cast<int>(FTiskarny.Nazvy.indexOf(cbPrintersDokl->currentText()));
    return i >= 0 ? i : FTiskarny.Aktualni;
}

bool TfTiskDotaz::KeyDown(QKeyEvent *e)
{
    // Both Enter keys count, but not together with Ctrl, which goes on to the base class.
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                       !e->modifiers().testFlag(Qt::ControlModifier);
    QWidget *active = focusWidget();
    // A control that needs Enter for itself keeps it, and a disabled OK is not clicked; in these
    // cases the base class handles the key.
    if (enter && active && !ControlKeepsKey(active, e->key()) && BtnOK->isEnabled()) {
        BtnOK->click();
        return true;
    }
    return TFormMX::KeyDown(e);
}

void TfTiskDotaz::ok()
{
    // Nothing is selected when the preset mode was not available. The method relies on RaiseError
    // not returning, since the lines below would accept the dialog.
    if (TypTisk() == ttNull)
        RaiseError(QStringLiteral("Vyberte způsob tisku"), MB_ICONWARNING);
    // Set before accept() closes the dialog, so the result is ready for whoever waits for it.
    FRes = true;
    accept();
}
