/*
 * Builds the window in which a user picks a printed list's columns and options, and carries the
 * answers back into the caller's settings. OpenTiskUrSeznNas is the way in: it creates the form,
 * applies the options, fills the widgets through DataToMD and shows the form modally. Edits live
 * in the widgets until the form is confirmed; ok() checks them first, and MdToData then copies
 * them out if something changed. FDataChanged records user edits, while FLockEvent keeps the
 * filling of the widgets from counting as one.
 */
#include "uTiskUrSeznNas.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "FormPieces.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uColumnsEditMX.h"
#include "uUrEvUtils.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The master definitions as the chooser lists them: by order index, without the mark column.
TFieldDefsMXArray DefiniceVyberu(const TFieldDefsMXArray &defs)
{
    // Sorting gives a copy, so the mark column is erased here without touching the definitions
    // held by the settings.
    TFieldDefsMXArray serazene = TFieldDefsMXClass::FieldDefsMXSort(defs);
    std::erase_if(serazene, [](const TFieldDefMX &d) {
        return d.FieldName.compare(QStringLiteral("_vyber"), Qt::CaseInsensitive) == 0;
    });
    return serazene;
}

} // namespace

TfTiskUrSeznNas::TfTiskUrSeznNas(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fTiskUrSeznNas"));
    setWindowTitle(QStringLiteral("Nastavení tisku seznamu"));
    SetKeyPreview(true);
    // Gives a widget its object name and returns the same pointer, so creating, naming and
    // assigning fit into one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    pcNastaveni = named(new QTabWidget(this), "pcNastaveni");
    tsZakladni = named(new QWidget(pcNastaveni), "tsZakladni");
    tsDetail = named(new QWidget(pcNastaveni), "tsDetail");
    pcNastaveni->addTab(tsZakladni, QStringLiteral("Základní nastavení"));
    pcNastaveni->addTab(tsDetail, QStringLiteral("Detailní nastavení"));

    gbVyberSloupcu = named(new QGroupBox(QStringLiteral("Výběr sloupců"), tsZakladni), "gbVyberSloupcu");
    auto *vyber = new QVBoxLayout(gbVyberSloupcu);
    ColumnsEditMX = named(new TColumnsEditMX(gbVyberSloupcu), "ColumnsEditMX");
    vyber->addWidget(ColumnsEditMX, 1);
    gbDetail = named(new QGroupBox(gbVyberSloupcu), "gbDetail");
    auto *detail = new QVBoxLayout(gbDetail);
    ColumnsEditMXTabulka = named(new TColumnsEditMX(gbDetail), "ColumnsEditMXTabulka");
    ColumnsEditMXTabulka->setFixedHeight(130);
    detail->addWidget(ColumnsEditMXTabulka);
    vyber->addWidget(gbDetail);
    // Stays hidden until DataToMD finds the settings' detail part switched on, so a list without
    // it shows just its own columns.
    gbDetail->hide();

    auto *vlastnosti = new QGroupBox(QStringLiteral("Nastavení"), tsZakladni);
    vlastnosti->setObjectName(QStringLiteral("gbNastaveni"));
    auto *form = new QFormLayout(vlastnosti);
    editNazev = named(new QLineEdit(vlastnosti), "editNazev");
    editNadpis = named(new QLineEdit(vlastnosti), "editNadpis");
    form->addRow(QStringLiteral("Název:"), editNazev);
    form->addRow(QStringLiteral("Nadpis:"), editNadpis);
    cbTiskFirma = named(new QCheckBox(QStringLiteral("Tisk firemních údajů"), vlastnosti), "cbTiskFirma");
    cbTiskSoucty = named(new QCheckBox(QStringLiteral("Tisk součtů"), vlastnosti), "cbTiskSoucty");
    cbNaSirku = named(new QCheckBox(QStringLiteral("Tisk na šířku stránky"), vlastnosti), "cbNaSirku");
    cbPodbarvitTitulek =
        named(new QCheckBox(QStringLiteral("Zvýraznění nadpisu sloupců"), vlastnosti), "cbPodbarvitTitulek");
    for (QCheckBox *cb : {cbTiskFirma, cbTiskSoucty, cbNaSirku, cbPodbarvitTitulek})
        form->addRow(cb);

    auto *zakladni = new QHBoxLayout(tsZakladni);
    zakladni->addWidget(gbVyberSloupcu, 1);
    zakladni->addWidget(vlastnosti);
    vlastnosti->setMinimumWidth(ScaleByDPI(260));

    auto *detailPage = new QVBoxLayout(tsDetail);
    FColumnsEditMXDetail = named(new TColumnsEditMX(tsDetail), "ColumnsEditMXDetail");
    detailPage->addWidget(FColumnsEditMXDetail);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    BtnOK = zaver.Ok;
    BtnZrusit = zaver.Zrusit;
    auto *top = new QVBoxLayout(this);
    top->addWidget(pcNastaveni, 1);
    top->addLayout(buttons);
    resize(ScaleByDPI(620), ScaleByDPI(420));

    // Shared by the edit signals below. While FLockEvent is above zero the widgets are being
    // filled by DataToMD, and nothing is recorded as a user's change.
    auto changed = [this] {
        if (FLockEvent == 0)
            FDataChanged = true;
    };
    // textEdited is emitted for typing but not for setText, so these two fields would not need the
    // lock; toggled and itemChanged are also emitted for changes made by code and do need it.
    for (QLineEdit *e : {editNazev, editNadpis})
        connect(e, &QLineEdit::textEdited, this, Guarded(changed));
    for (QCheckBox *cb : {cbTiskFirma, cbTiskSoucty, cbNaSirku, cbPodbarvitTitulek})
        connect(cb, &QCheckBox::toggled, this, Guarded(changed));
    for (TColumnsEditMX *c : {ColumnsEditMX, ColumnsEditMXTabulka, FColumnsEditMXDetail})
        connect(c, &QTreeWidget::itemChanged, this, Guarded(changed));
    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] { ok(); }));
    connect(BtnZrusit, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
}

// Fills the widgets from the settings with FLockEvent raised. The sums box must already be enabled
// or disabled when this runs, because its state decides whether the stored value is shown.
void TfTiskUrSeznNas::DataToMD(const TTiskSeznNas &nas)
{
    ++FLockEvent;
    ColumnsEditMX->InitFieldDefsMX(DefiniceVyberu(nas.FieldDefsMXMaster()), nas.FieldNamesMaster);
    // The detail page is filled from two definitions up, the same limit at which OpenTiskUrSeznNas
    // leaves the tab bar visible.
    if (nas.FieldDefsMXDetail().size() > 1)
        FColumnsEditMXDetail->InitFieldDefsMX(nas.FieldDefsMXDetail(), nas.FieldNamesDetail());
    const TTiskSeznNasDetail &detail = nas.TiskSeznNasDetail();
    if (detail.Zapnuty) {
        gbDetail->setTitle(detail.Nazev);
        ColumnsEditMXTabulka->InitFieldDefsMX(detail.FieldDefsMX, detail.FieldNames);
        gbDetail->show();
        // The window grows by the height the group asks for, so that showing it does not squeeze
        // the list of master columns above.
        resize(width(), height() + gbDetail->sizeHint().height());
    }
    editNazev->setText(nas.Nazev);
    editNadpis->setText(nas.Nadpis);
    cbTiskFirma->setChecked(nas.TiskFirma);
    // A disabled box is shown unchecked even when the settings ask for sums. With TiskSoucty true
    // and tsoNepovolitTiskSouctu given, the user sees it off, and MdToData stores false if
    // anything else was edited.
    cbTiskSoucty->setChecked(nas.TiskSoucty && cbTiskSoucty->isEnabled());
    cbNaSirku->setChecked(nas.PrinterOrientation == TPrinterOrientation::Landscape);
    cbPodbarvitTitulek->setChecked(nas.TiskPodbarvitTitulek);
    --FLockEvent;
}

void TfTiskUrSeznNas::MdToData(TTiskSeznNas &nas) const
{
    nas.Nazev = editNazev->text();
    nas.Nadpis = editNadpis->text();
    nas.TiskFirma = cbTiskFirma->isChecked();
    nas.TiskSoucty = cbTiskSoucty->isChecked();
    nas.PrinterOrientation = cbNaSirku->isChecked() ? TPrinterOrientation::Landscape : TPrinterOrientation::Portrait;
    nas.TiskPodbarvitTitulek = cbPodbarvitTitulek->isChecked();
    nas.FieldNamesMaster = ColumnsEditMX->GetSelectFieldNames();
    if (!nas.FieldDefsMXDetail().empty())
        nas.SetFieldNamesDetail(FColumnsEditMXDetail->GetSelectFieldNames());
    // Same condition as in DataToMD: the table was filled just for a switched-on detail part, so
    // reading it otherwise would replace the stored names with an empty selection.
    if (nas.TiskSeznNasDetail().Zapnuty)
        nas.TiskSeznNasDetail().FieldNames = ColumnsEditMXTabulka->GetSelectFieldNames();
}

// Runs the checks before FRes is set and the dialog accepted. A failed check leaves through
// RaiseError, so the form stays open with the user's input.
void TfTiskUrSeznNas::ok()
{
    // The name matters where the caller asked for the check and the settings have a record class
    // to be stored under; otherwise an empty or repeated name passes.
    if (FKontrolaNazvu && FTiskSeznNas && FTiskSeznNas->CisZaznamClass()) {
        // Trimmed first, so a name of spaces alone counts as missing.
        const QString nazev = editNazev->text().trimmed();
        if (nazev.isEmpty())
            RaiseError(QStringLiteral("Zadejte název"), MB_ICONWARNING);
        if (ExistujeNazevCis(FId, nazev, UrAktualniKodUziv(), FTiskSeznNas->CisZaznamClass()->GetTyp(), FPripojeni))
            RaiseError(QStringLiteral("Název již existuje"), MB_ICONWARNING);
    }
    // Checked whatever the options are: a list printed without a single master column would have
    // nothing to show.
    if (ColumnsEditMX->GetSelectFieldNames().isEmpty())
        RaiseError(QStringLiteral("Vyberte alespoň jedno pole"), MB_ICONWARNING);
    FRes = true;
    accept();
}

bool TfTiskUrSeznNas::OpenTiskUrSeznNas(int id, TTiskSeznNas &tiskSeznNas, const TPripojeni &pripojeni,
                                        TTiskSeznOptions options)
{
    // The form lives on the stack for the length of this call and keeps a pointer to the caller's
    // settings, which ok() uses to reach their record class.
    TfTiskUrSeznNas form;
    form.FTiskSeznNas = &tiskSeznNas;
    form.FId = id;
    form.FPripojeni = pripojeni;
    // With the tab bar hidden the user stays on the basic page, since fewer than two detail
    // definitions leave nothing to choose between.
    if (tiskSeznNas.FieldDefsMXDetail().size() < 2)
        form.pcNastaveni->tabBar()->hide();
    form.editNazev->setReadOnly(options.testFlag(tsoNazevReadOnly));
    // Has to come before DataToMD, which reads isEnabled() of this box to decide whether it may be
    // checked.
    form.cbTiskSoucty->setEnabled(!options.testFlag(tsoNepovolitTiskSouctu));
    form.FKontrolaNazvu = options.testFlag(tsoKontrolaNazvu);
    form.DataToMD(tiskSeznNas);
    if (!form.editNazev->isReadOnly())
        form.editNazev->setFocus();
    form.ShowModal();
    // Cancelling needs no undo, because up to here the edits exist in the widgets alone.
    if (!form.Res())
        return false;
    // Confirming without an edit leaves the settings exactly as they came and still returns true.
    // For example, a stored TiskSoucty of true survives even though its disabled box was shown
    // unchecked.
    if (form.FDataChanged)
        form.MdToData(tiskSeznNas);
    return true;
}
