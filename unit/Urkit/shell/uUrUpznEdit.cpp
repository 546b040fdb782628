/*
 * Builds the controls for one notification, fills them from its XML and turns them back into XML.
 * loadXml reads the document into a TUpznNas made by the record class and copies it to the
 * controls; GetXml goes the opposite way, so between the two the controls hold the working copy.
 * Edits run through changed(), which repaints the preview and, outside a load, calls SetModified
 * to put the dataset into edit and tell the host. Init comes first, because it supplies the record
 * class that creates the data objects.
 */
#include "uUrUpznEdit.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "DialogService.h"
#include "FormPieces.h"
#include "JclSimpleXMLMX.h"
#include "SignalGuard.h"
#include "UpznIkonyOdkazy.h"
#include "uFormUrSeznList.h"
#include "uFormMX.h"
#include "uInputFileHttp.h"
#include "uUrClass.h"
#include "uUrColorCombo.h"
#include "uUrUpzn.h"
#include "uUrUpznNasCentral.h"
#include "uUrUpznNasZobrazit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmUrUpznEdit::TfrmUrUpznEdit(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmUrUpznEdit"));

    gbText = new QGroupBox(QStringLiteral("Text"), this);
    // Behind the text, in the chosen background colour (refreshPreview).
    panelText = MakeColorStrip(gbText, QStringLiteral("panelText"), gbText->palette().color(QPalette::Window));
    editText = new QPlainTextEdit(panelText);
    editText->setObjectName(QStringLiteral("editText"));
    (new QVBoxLayout(panelText))->addWidget(editText);
    (new QVBoxLayout(gbText))->addWidget(panelText);

    gbVzhled = new QGroupBox(QStringLiteral("Nastavení vzhledu"), this);
    gbVzhled->setObjectName(QStringLiteral("gbVzhled"));
    editColorText = new TUrColorCombo(gbVzhled);
    editColorText->setObjectName(QStringLiteral("editColorText"));
    EditColorBackground = new TUrColorCombo(gbVzhled);
    EditColorBackground->setObjectName(QStringLiteral("EditColorBackground"));
    chbBold = new QCheckBox(gbVzhled);
    chbBold->setObjectName(QStringLiteral("chbBold"));
    elsIkona = new QComboBox(gbVzhled);
    elsIkona->setObjectName(QStringLiteral("elsIkona"));
    elsIkona->setIconSize(QSize(16, 16));
    // The blank entry at index 0 with an empty code stands for no icon; loadXml also falls back to
    // it.
    elsIkona->addItem(QString(), QString());
    for (const TUpznIkona &i : UpznIkony()) elsIkona->addItem(QIcon(i.Obrazek), i.Nazev, i.Kod);
    ImageIkona = new QLabel(gbVzhled);
    ImageIkona->setObjectName(QStringLiteral("ImageIkona"));
    ImageIkona->setFixedSize(32, 32);
    ImageIkona->setScaledContents(true);
    editUrl = new QLineEdit(gbVzhled);
    editUrl->setObjectName(QStringLiteral("editUrl"));
    editUrl->installEventFilter(this);
    btnUrl = new QToolButton(gbVzhled);
    btnUrl->setObjectName(QStringLiteral("btnUrl"));
    btnUrl->setText(QStringLiteral("..."));
    auto *g = new QGridLayout(gbVzhled);
    g->addWidget(new QLabel(QStringLiteral("Barva textu:"), gbVzhled), 0, 0);
    g->addWidget(editColorText, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Barva pozadí:"), gbVzhled), 1, 0);
    g->addWidget(EditColorBackground, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tučně písmo:"), gbVzhled), 2, 0);
    g->addWidget(chbBold, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Ikona:"), gbVzhled), 3, 0);
    g->addWidget(elsIkona, 3, 1);
    g->addWidget(ImageIkona, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Odkaz:"), gbVzhled), 4, 0);
    auto *url = new QHBoxLayout;
    url->addWidget(editUrl);
    url->addWidget(btnUrl);
    g->addLayout(url, 4, 1, 1, 2);

    gbZobrazit = new QGroupBox(QStringLiteral("Zobrazovat upozornění"), this);
    gbZobrazit->setObjectName(QStringLiteral("gbZobrazit"));
    chbNasZobrazitIndividual = new QCheckBox(QStringLiteral("Nastavit individuálně"), gbZobrazit);
    chbNasZobrazitIndividual->setObjectName(QStringLiteral("chbNasZobrazitIndividual"));
    FfrmUrUpznNasZobrazit = new TfrmUrUpznNasZobrazit(gbZobrazit);
    btnCentralniNastaveni = new QPushButton(QStringLiteral("Centrální nastavení"), gbZobrazit);
    btnCentralniNastaveni->setObjectName(QStringLiteral("btnCentralniNastaveni"));
    auto *z = new QVBoxLayout(gbZobrazit);
    z->addWidget(chbNasZobrazitIndividual);
    z->addWidget(FfrmUrUpznNasZobrazit);
    z->addWidget(btnCentralniNastaveni, 0, Qt::AlignLeft);

    gbVice = new QGroupBox(QStringLiteral("Více"), this);
    gbVice->setObjectName(QStringLiteral("gbVice"));
    btnZobrazitVice = new QPushButton(QStringLiteral("Zobrazit více"), gbVice);
    btnZobrazitVice->setObjectName(QStringLiteral("btnZobrazitVice"));
    (new QVBoxLayout(gbVice))->addWidget(btnZobrazitVice, 0, Qt::AlignLeft);
    // Starts in the full layout; SetZkracenaVerze(true) swaps this group for the two above it.
    gbVice->setVisible(false);

    auto *l = new QVBoxLayout(this);
    l->addWidget(gbText, 1);
    l->addWidget(gbVzhled);
    l->addWidget(gbZobrazit);
    l->addWidget(gbVice);

    // Connected after the icon list is filled, because adding the first items already changes the
    // combo's current index and would count as an edit.
    connect(editText, &QPlainTextEdit::textChanged, this, Guarded([this] { changed(); }));
    connect(editColorText, &QComboBox::currentIndexChanged, this, Guarded([this] { changed(); }));
    connect(EditColorBackground, &QComboBox::currentIndexChanged, this, Guarded([this] { changed(); }));
    connect(chbBold, &QCheckBox::toggled, this, Guarded([this] { changed(); }));
    connect(elsIkona, &QComboBox::currentIndexChanged, this, Guarded([this] { changed(); }));
    connect(editUrl, &QLineEdit::textChanged, this, Guarded([this] { changed(); }));
    connect(btnUrl, &QToolButton::clicked, this, Guarded([this] { urlButton(); }));
    connect(chbNasZobrazitIndividual, &QCheckBox::toggled, this, Guarded([this](bool on) {
        if (FLockEvent) return;
        // During a load loadXml sets the sub-frame itself. Otherwise unticking replaces the
        // individual values on screen with the central ones, and ticking again leaves those as the
        // starting point for individual settings.
        if (!on) showCentral();
        FfrmUrUpznNasZobrazit->setEnabled(on);
        changed();
    }));
    FfrmUrUpznNasZobrazit->OnChange = [this] { changed(); };
    connect(btnCentralniNastaveni, &QPushButton::clicked, this, Guarded([this] { centralniNastaveni(); }));
    connect(btnZobrazitVice, &QPushButton::clicked, this, Guarded([this] { btnZobrazitViceClick(); }));
}

// Hiding the groups does not clear their controls, so GetXml still writes colours, icon, link and
// display settings in the short layout.
void TfrmUrUpznEdit::SetZkracenaVerze(bool value)
{
    FZkracenaVerze = value;
    gbVzhled->setVisible(!value);
    gbZobrazit->setVisible(!value);
    gbVice->setVisible(value);
}

// Hands the current state, saved or not, to the full editor as XML. Storno leaves this frame
// untouched. After OK the reload runs under the lock and so marks nothing, which is why
// SetModified is called explicitly.
void TfrmUrUpznEdit::btnZobrazitViceClick()
{
    if (!FZaznamBaseClass) return;
    QString xml = GetXml();
    if (!Open(xml, *FZaznamBaseClass, this)) return;
    loadXml(xml);
    SetModified();
}

TfrmUrUpznEdit::~TfrmUrUpznEdit() = default;

// The frame belongs to the panel on the stack, so its XML must be read before returning. It gets
// no dataset: the result travels back through upzn alone, which keeps its old value on Storno.
bool TfrmUrUpznEdit::Open(QString &upzn, const TZaznamClass &zaznamClass, QWidget *parent)
{
    TFormMX panel(parent);
    panel.setObjectName(QStringLiteral("fInputPanelUpzn"));
    panel.setWindowTitle(QStringLiteral("Text k upozornění"));
    auto *frame = new TfrmUrUpznEdit(&panel);
    auto *buttons = new QDialogButtonBox(&panel);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &panel, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
    auto *l = new QVBoxLayout(&panel);
    l->addWidget(frame);
    l->addWidget(buttons);
    frame->Init(zaznamClass, nullptr, upzn);
    const DialogRequest request{QStringLiteral("Form"), panel.windowTitle(), QString(),
                                {QStringLiteral("OK"), QStringLiteral("Storno")}, 0};
    if (Dialogs().exec(panel, request) != QDialog::Accepted) return false;
    upzn = frame->GetXml();
    return true;
}

// Keeps the address of zaznamClass, not a copy, so the class must outlive the frame's use of it.
// FModified is cleared last, so that a freshly loaded notification counts as unmodified.
void TfrmUrUpznEdit::Init(const TZaznamClass &zaznamClass, DataSet *dataset, const QString &upznXml)
{
    FZaznamBaseClass = &zaznamClass;
    FDataset = dataset;
    FUpznXmlOrigin = upznXml;
    loadXml(upznXml);
    FModified = false;
}

// Fills the controls from a document; blank input leaves the values a new TUpznNas starts with.
// Parsing stands before the locks and the setters, so an exception from it leaves the controls as
// they were and no lock set.
void TfrmUrUpznEdit::loadXml(const QString &xml)
{
    std::unique_ptr<TUpznNas> nas = FZaznamBaseClass->CreateUpznNas();
    // Shift opens a damaged notification empty instead of reading it.
    if (!xml.trimmed().isEmpty() && !IsShiftDown()) {
        TJclSimpleXMLMX doc;
        doc.LoadFromString(xml);
        nas->LoadFromXml(doc.Root());
    }
    // The setters below emit the same signals as user edits; without the lock, loading would mark
    // the record as modified.
    FLockEvent = true;
    FfrmUrUpznNasZobrazit->LockEvent = true;
    editText->setPlainText(nas->Text);
    EditColorBackground->SetColor(nas->NastaveniVzhleduTextu.ColorBackground);
    editColorText->SetColor(nas->NastaveniVzhleduTextu.ColorText);
    chbBold->setChecked(nas->NastaveniVzhleduTextu.Bold);
    // A code missing from the list gives -1 and selects the blank entry, so the next GetXml stores
    // an empty code.
    const int ikona = elsIkona->findData(nas->KodIcona);
    elsIkona->setCurrentIndex(ikona < 0 ? 0 : ikona);
    editUrl->setText(nas->Url);
    chbNasZobrazitIndividual->setChecked(nas->ZobrazitUpozorneniIndividual);
    FfrmUrUpznNasZobrazit->setEnabled(nas->ZobrazitUpozorneniIndividual);
    if (nas->ZobrazitUpozorneniIndividual) FfrmUrUpznNasZobrazit->DataToForm(*nas->ZobrazitUpozorneni);
    FfrmUrUpznNasZobrazit->LockEvent = false;
    FLockEvent = false;
    // Placed after the unlocking because showCentral sets and clears the sub-frame's LockEvent
    // itself.
    if (!nas->ZobrazitUpozorneniIndividual) showCentral();
    // Setters emit only on a real change, so values equal to those already in the controls would
    // otherwise leave the first preview without its colours and cursor.
    refreshPreview();
}

// Reads the central settings anew on each call, so changes made in their dialog show at once. The
// lock marks the fill as a display, not an edit by the user.
void TfrmUrUpznEdit::showCentral()
{
    if (!FZaznamBaseClass) return;
    std::unique_ptr<TUpznNasCentral> central = FZaznamBaseClass->CreateUpznNasCentral();
    FZaznamBaseClass->GetUpznNasCentral(*central);
    FfrmUrUpznNasZobrazit->LockEvent = true;
    FfrmUrUpznNasZobrazit->DataToForm(*central->ZobrazitUpozorneni);
    FfrmUrUpznNasZobrazit->LockEvent = false;
}

// Text made only of white space means no notification: the result is empty, and colours, icon and
// link are dropped with it.
QString TfrmUrUpznEdit::GetXml() const
{
    if (editText->toPlainText().trimmed().isEmpty() || !FZaznamBaseClass) return QString();
    std::unique_ptr<TUpznNas> nas = FZaznamBaseClass->CreateUpznNas();
    nas->Text = editText->toPlainText();
    nas->NastaveniVzhleduTextu.ColorBackground = EditColorBackground->Color();
    nas->NastaveniVzhleduTextu.ColorText = editColorText->Color();
    nas->NastaveniVzhleduTextu.Bold = chbBold->isChecked();
    nas->KodIcona = elsIkona->currentData().toString();
    nas->Url = editUrl->text().trimmed();
    nas->ZobrazitUpozorneniIndividual = chbNasZobrazitIndividual->isChecked();
    // Written even when the individual flag is off. The sub-frame then shows the central values,
    // and the flag saved above tells a reader which settings apply.
    FfrmUrUpznNasZobrazit->FormToData(*nas->ZobrazitUpozorneni);
    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("Upzn");
    nas->SaveToXml(doc.Root());
    return doc.SaveToString();
}

// Edit() is called only outside dsEdit and dsInsert, so an edit or insert in progress goes on.
// OnModified runs last, when Modified() is already true and the dataset is in edit.
void TfrmUrUpznEdit::SetModified()
{
    FModified = true;
    if (FDataset && FDataset->State() != dsEdit && FDataset->State() != dsInsert) FDataset->Edit();
    if (OnModified) OnModified();
}

// The lock holds back only the modified mark; the preview follows the controls during a load too.
void TfrmUrUpznEdit::changed()
{
    refreshPreview();
    if (!FLockEvent) SetModified();
}

// Shows the choices on the editor itself. The panel behind the text takes the same background, and
// the icon label hides when the code has no picture. The hand cursor hints that a link can be
// opened by double click.
void TfrmUrUpznEdit::refreshPreview()
{
    QPalette p = editText->palette();
    p.setColor(QPalette::Text, TColorToQColor(editColorText->Color()));
    p.setColor(QPalette::Base, TColorToQColor(EditColorBackground->Color()));
    editText->setPalette(p);
    QFont f = editText->font();
    f.setBold(chbBold->isChecked());
    editText->setFont(f);
    QPalette panel = panelText->palette();
    panel.setColor(QPalette::Window, TColorToQColor(EditColorBackground->Color()));
    panelText->setPalette(panel);
    const QPixmap ikona = UpznIkona(elsIkona->currentData().toString());
    ImageIkona->setPixmap(ikona);
    ImageIkona->setVisible(!ikona.isNull());
    editUrl->setCursor(editUrl->text().isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

// The central values are shown again only when they apply here; with individual settings the
// refill would overwrite what the user entered.
void TfrmUrUpznEdit::centralniNastaveni()
{
    if (!FZaznamBaseClass || !TfUrUpznNasCentral::Open(*FZaznamBaseClass, this)) return;
    if (!chbNasZobrazitIndividual->isChecked()) showCentral();
    // Open lists rebuild their notification panels from the new settings.
    if (TfFormUrSeznList *lists = FormUrSeznList()) lists->RefreshUpzn();
    FfrmUrUpznNasZobrazit->setEnabled(chbNasZobrazitIndividual->isChecked());
}

// No SetModified is needed: setText emits textChanged, which leads to changed(). Choosing the same
// address again therefore marks nothing.
void TfrmUrUpznEdit::urlButton()
{
    QString cesta = editUrl->text();
    if (TfInputFileHttp::Open(cesta)) editUrl->setText(cesta);
}

// A double click on a filled link opens it, and returning true keeps the field from also selecting
// a word. On a blank field the event takes its normal course.
bool TfrmUrUpznEdit::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == editUrl && e->type() == QEvent::MouseButtonDblClick && !editUrl->text().trimmed().isEmpty()) {
        OpenUpznOdkaz(editUrl->text());
        return true;
    }
    return QFrame::eventFilter(watched, e);
}
