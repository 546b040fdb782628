/*
 * Edits the definition of one user field in a modal dialog: its name, type, length, decimals and
 * unit. OpenVP works on a copy of the caller's record and writes it back only after OK. DataToForm
 * and FormToData move values between the copy and the controls, and a change of type goes to the
 * copy at once through cbTypVPChange. FLockEvent silences that handler while code sets the combo
 * box, so each such change must raise it and lower it again.
 */
#include "uVPEdit.h"
#include "FormPieces.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Format.h"
#include "SignalGuard.h"
#include "uInputGridMX.h"
#include "uValidateMsg.h"
#include "uVPClass.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString ChybiPole = QStringLiteral("Není zapsané pole: \"%s\"");

QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
} // namespace

TfVPEdit::TfVPEdit(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fVPEdit"));
    setWindowTitle(QStringLiteral("Volný údaj"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    editNazev = new QLineEdit(this);
    editNazev->setObjectName(QStringLiteral("editNazev"));
    editNazev->setMaxLength(30);
    cbTypVP = new QComboBox(this);
    cbTypVP->setObjectName(QStringLiteral("cbTypVP"));
    // Each entry carries its type number as text, which typ() and findData rely on. The loop needs
    // the types from vpString to vpCurrency to be consecutive and to index TypVPNazev.
    for (int t = vpString; t <= vpCurrency; ++t) cbTypVP->addItem(TypVPNazev[size_t(t)], QString::number(t));
    editPocetZnaku = new QSpinBox(this);
    editPocetZnaku->setObjectName(QStringLiteral("editPocetZnaku"));
    // Zero is allowed because types without a length store 0; Chyby refuses it where a length is
    // needed.
    editPocetZnaku->setRange(0, 255);
    editJednotka = new QLineEdit(this);
    editJednotka->setObjectName(QStringLiteral("editJednotka"));
    editJednotka->setMaxLength(10);
    editPocetDM = new QSpinBox(this);
    editPocetDM->setObjectName(QStringLiteral("editPocetDM"));
    editPocetDM->setRange(0, 4);
    labJednotka = label(QStringLiteral("Jednotka:"), editJednotka, this);
    labJednotka->setObjectName(QStringLiteral("labJednotka"));
    form->addRow(label(QStringLiteral("Uživatelský název pole:"), editNazev, this), editNazev);
    form->addRow(label(QStringLiteral("Typ pole:"), cbTypVP, this), cbTypVP);
    form->addRow(label(QStringLiteral("Počet znaků:"), editPocetZnaku, this), editPocetZnaku);
    form->addRow(labJednotka, editJednotka);
    form->addRow(label(QStringLiteral("Počet desetinných míst:"), editPocetDM, this), editPocetDM);
    layout->addLayout(form);
    labNazevPoleVP = new QLabel(this);
    labNazevPoleVP->setObjectName(QStringLiteral("labNazevPoleVP"));
    layout->addWidget(labNazevPoleVP);
    auto *buttons = new QHBoxLayout;
    btnCis = AddRowButton(buttons, this, QStringLiteral("Číselník"), QStringLiteral("btnCis"));
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    btnOK = zaver.Ok;
    btnZavrit = zaver.Zrusit;
    layout->addLayout(buttons);

    // Connected only after the combo box is filled: its first addItem already changes the current
    // index, and the handler needs FVPZaznam, which OpenVP creates later.
    connect(cbTypVP, &QComboBox::currentIndexChanged, this, Guarded([this] { cbTypVPChange(); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
    connect(btnCis, &QPushButton::clicked, this, Guarded([this] { btnCisClick(); }));
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
}

TfVPEdit::~TfVPEdit() = default;

int TfVPEdit::typ() const
{
    return cbTypVP->currentData().toString().toInt();
}

// Returns true only after OK. On cancel vpZaznam is not assigned to, since the edits went to the
// form's own record.
bool TfVPEdit::OpenVP(TVPZaznam &vpZaznam, TVPClass &vpClass, bool newRecord, bool povolitZmenuTypu,
                      const TZaznamClass *zaznamClass, const QString &caption)
{
    TfVPEdit form;
    form.FNewRecord = newRecord;
    form.FPovolitZmenuTypu = povolitZmenuTypu;
    form.FVPClass = &vpClass;
    form.FZaznamClass = zaznamClass;
    form.FVPZaznam = std::make_unique<TVPZaznam>();
    form.FVPZaznam->Assign(vpZaznam);
    {
        // Without the lock, selecting the stored type would run cbTypVPChange, which resets the
        // length, decimals and unit that DataToForm is loading.
        ++form.FLockEvent;
        auto unlock = qScopeGuard([&form] { --form.FLockEvent; });
        form.DataToForm();
        // A record without a field name gets one now, so the label that DataToForm has just set is
        // written again.
        if (form.FVPZaznam->NazevPoleVP().isEmpty()) form.FVPZaznam->SetNazevPoleVP(vpClass);
        form.labNazevPoleVP->setText(form.FVPZaznam->NazevPoleVP().isEmpty()
                                         ? QString()
                                         : Format("(%s)", {form.FVPZaznam->NazevPoleVP()}));
    }
    // The type handler was silenced during loading, so the controls have to be matched to the type
    // here.
    form.SetControlsByType();
    form.setWindowTitle(caption);
    if (form.ShowModal() != QDialog::Accepted) return false;
    vpZaznam.Assign(*form.FVPZaznam);
    return true;
}

void TfVPEdit::DataToForm()
{
    editNazev->setText(FVPZaznam->Nazev());
    const int i = cbTypVP->findData(QString::number(int(FVPZaznam->TypVP())));
    // A type the combo box does not know falls back to the first entry.
    cbTypVP->setCurrentIndex(i >= 0 ? i : 0);
    editPocetZnaku->setValue(FVPZaznam->Delka());
    editPocetDM->setValue(FVPZaznam->DM());
    editJednotka->setText(FVPZaznam->Jednotka());
    labNazevPoleVP->setText(FVPZaznam->NazevPoleVP().isEmpty() ? QString()
                                                               : Format("(%s)", {FVPZaznam->NazevPoleVP()}));
}

void TfVPEdit::FormToData()
{
    FVPZaznam->SetNazev(editNazev->text().trimmed());
    if (FVPZaznam->TypVP() != TTypVP(typ())) FVPZaznam->SetTypVP(TTypVP(typ()));
    FVPZaznam->SetDelka(uint16_t(editPocetZnaku->value()));
    FVPZaznam->SetDM(uint16_t(editPocetDM->value()));
    FVPZaznam->SetJednotka(editJednotka->text().trimmed());
    // The field name is set last, when the record already has its type, length and decimals;
    // cbTypVPChange keeps the same order.
    FVPZaznam->SetNazevPoleVP(*FVPClass);
}

// The enabled states are more than looks: Chyby checks the length and the decimals only where
// their editors are enabled. A number takes decimals and a unit, a percentage decimals alone, a
// date or a yes/no field none of the three.
void TfVPEdit::SetControlsByType()
{
    const int t = typ();
    const bool dm = t == vpNumber || t == vpProc || t == vpCurrency;
    const bool delka = t == vpString || t == vpCis;
    const bool jednotka = t == vpString || t == vpNumber || t == vpCurrency;
    editPocetDM->setEnabled(dm);
    editPocetZnaku->setEnabled(delka);
    editJednotka->setEnabled(jednotka);
    labJednotka->setText(t == vpCurrency ? QStringLiteral("Kód měny:") : QStringLiteral("Jednotka:"));
    btnCis->setVisible(t == vpCis);
}

void TfVPEdit::cbTypVPChange()
{
    if (FLockEvent > 0) return;
    // Stored means that the shared list of fields already knows this field name for the same
    // TypTabAg, not merely that the dialog was opened on an existing record.
    const bool stored = FVPClass && VPClass() &&
                        VPClass()->FindVPZaznam(FVPZaznam->TypTabAg(), FVPZaznam->NazevPoleVP()) != nullptr;
    if (!FPovolitZmenuTypu && stored && !FNewRecord) {
        ++FLockEvent;
        auto unlock = qScopeGuard([this] { --FLockEvent; });
        // The record still holds the old type at this point, so the combo box is put back from it.
        // The lock stops that step from entering this handler again.
        cbTypVP->setCurrentIndex(cbTypVP->findData(QString::number(int(FVPZaznam->TypVP()))));
        throw EErrorMX(QStringLiteral("Změna typu není povolena. Otevřete Nastavení volných údajů z menu Nastavení "
                                      "programu"),
                       MB_ICONWARNING);
    }
    // Must run before the type and the name are set, so that it is given the name the field had
    // before the change. It is skipped once PuvodniNazevPoleVP is filled.
    if (!FNewRecord && FVPZaznam->PuvodniNazevPoleVP().isEmpty()) FVPZaznam->ZmenaTypVP(FVPZaznam->NazevPoleVP());
    const TTypVP t = TTypVP(typ());
    FVPZaznam->SetTypVP(t);
    ++FLockEvent;
    auto unlock = qScopeGuard([this] { --FLockEvent; });
    // Values the new type does not use are reset, so they are not stored with it. Going from
    // number to text leaves the length at 0, and Chyby then asks for one; a code list starts at 50
    // instead.
    if (t == vpString || t == vpDate || t == vpBool || t == vpCis) editPocetDM->setValue(0);
    if (t == vpNumber || t == vpProc || t == vpCurrency || t == vpDate || t == vpBool) editPocetZnaku->setValue(0);
    if (t == vpCis) editPocetZnaku->setValue(50);
    if (t == vpDate || t == vpBool || t == vpCis) editJednotka->clear();
    // The editors were changed by code, so the record is brought into line with them before its
    // field name is worked out.
    FVPZaznam->SetDelka(uint16_t(editPocetZnaku->value()));
    FVPZaznam->SetDM(uint16_t(editPocetDM->value()));
    FVPZaznam->SetNazevPoleVP(*FVPClass);
    labNazevPoleVP->setText(FVPZaznam->NazevPoleVP().isEmpty() ? QString()
                                                               : Format("(%s)", {FVPZaznam->NazevPoleVP()}));
    SetControlsByType();
}

// Collects all the errors, so the user sees them together; an empty list means the form may be
// saved.
QStringList TfVPEdit::Chyby()
{
    QStringList chyby;
    auto chybi = [&](const QString &popisek) { chyby << Format(ChybiPole, {popisek}); };
    if (editNazev->text().trimmed().isEmpty()) chybi(QStringLiteral("Uživatelský název pole:"));
    if (cbTypVP->currentIndex() < 0) chybi(QStringLiteral("Typ pole:"));
    if (editPocetZnaku->isEnabled() && editPocetZnaku->value() <= 0) chybi(QStringLiteral("Počet znaků:"));
    // The text is tested too, because a cleared spin box still returns a number as its value.
    if (editPocetDM->isEnabled() && (editPocetDM->value() < 0 || editPocetDM->text().isEmpty()))
        chybi(QStringLiteral("Počet desetinných míst:"));
    // Codes already in the list must fit the field: a longest code of 12 characters with a length
    // of 10 is an error.
    if (typ() == vpCis && FVPZaznam->GetMaxDelkaKodCis() > editPocetZnaku->value())
        chyby << QStringLiteral("V číselníku byl nalezen kód delší než počet znaků pole.");
    return chyby;
}

void TfVPEdit::btnOKClick()
{
    const QStringList chyby = Chyby();
    if (!chyby.isEmpty()) {
        TValidateMsg msg;
        for (const QString &c : chyby) msg.AddValidateMsg(tvmError, c);
        msg.Show(false);
        // The dialog stays open and the controls have not been copied to the record.
        return;
    }
    // The record has to be complete before accept, because OpenVP copies it to the caller as soon
    // as the dialog ends.
    FormToData();
    accept();
}

void TfVPEdit::btnCisClick()
{
    // The record takes over the form's values first, so the code list opens for the type and field
    // name now entered. Chyby is not asked, so this works on a half-filled form; without a dataset
    // no grid opens.
    FormToData();
    if (FVPZaznam->DataSetVP()) {
        if (!FVPZaznam->DataSetVP()->Active()) FVPZaznam->DataSetVP()->Open();
        ShowInputGrid(FVPZaznam->GetDataSourceVP(), QStringLiteral("Číselník"), igmEdit);
    }
}
