#include "uDistributorEdit.h"

#include "AppUtilsMX.h"
#include "DBEdit.h"
#include "EditButton.h"
#include "SysUtilsMX.h"
#include "Field.h"
#include "StringFunctions.h"
#include "ValidAddressMX.h"
#include "uPvrClass.h"
#include "uPvrEditRadky.h"
#include "uPvrEditZaklad.h"
#include "uTabPvr.h"
#include "uValidateMsg.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QTabWidget>

TfDistributorEdit::TfDistributorEdit(TFormUrEditFlags flags, QWidget *parent) : TfFormUrEdit(flags, parent)
{
    setObjectName(QStringLiteral("fDistributorEdit"));
    setWindowTitle(QStringLiteral("Distributor"));
    VytvoritMasterPvr(TDistributorClass::Instance(), mdDistributor);
}

const TZaznamClass *TfDistributorEdit::GetZaznamClass() const
{
    return &TDistributorClass::Instance();
}

void TfDistributorEdit::Init()
{
    const TZaznamClass &cls = *GetZaznamClass();
    if (TTabPvr *modul = TabPvr()) FPripojeni = modul->GetPripojeni();
    FZaznam = VytvoritAktivniZaznam(cls, FPripojeni, &mdDistributor);
    FdsMaster = &mdDistributor;

    auto *grid = new QGridLayout(tsZakladni);
    auto group = [this](const QString &title) {
        auto *g = new QGroupBox(title, tsZakladni);
        return g;
    };
    QGroupBox *gZaklad = group(QString());
    gZaklad->setObjectName(QStringLiteral("gbZaklad"));
    TPvrEditRadky zaklad(gZaklad, &dsDistributor, cls);
    zaklad.Edit(QStringLiteral("Nazev"));
    zaklad.Edit(QStringLiteral("Ko"));
    zaklad.Edit(QStringLiteral("Kod"), QStringLiteral("Kód"));
    zaklad.Edit(QStringLiteral("IC"));
    zaklad.Edit(QStringLiteral("DIC"));

    QGroupBox *gDodaci = group(QStringLiteral("Dodací adresa"));
    TPvrEditRadky dodaci(gDodaci, &dsDistributor, cls);
    dodaci.Edit(QStringLiteral("kUlice"));
    dodaci.Edit(QStringLiteral("kPSC"));
    dodaci.Edit(QStringLiteral("kMesto"));

    QGroupBox *gFakturacni = group(QStringLiteral("Fakturační adresa"));
    TPvrEditRadky fakturacni(gFakturacni, &dsDistributor, cls);
    fakturacni.Edit(QStringLiteral("sUlice"));
    fakturacni.Edit(QStringLiteral("sPSC"));
    fakturacni.Edit(QStringLiteral("sMesto"));

    QGroupBox *gKontakt = group(QStringLiteral("Kontaktní údaje"));
    TPvrEditRadky kontakt(gKontakt, &dsDistributor, cls);
    editEmail = kontakt.Edit(QStringLiteral("Email"));
    editEmail->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) { EmailClick(); };
    editURL = kontakt.Edit(QStringLiteral("URL"));
    editURL->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) { URLClick(); };
    kontakt.Edit(QStringLiteral("tel"));
    kontakt.Edit(QStringLiteral("Fax"));
    kontakt.Edit(QStringLiteral("Mobil"));

    QGroupBox *gPozn = group(QStringLiteral("Poznámka"));
    TPvrEditRadky pozn(gPozn, &dsDistributor, cls);
    pozn.Edit(QStringLiteral("pozn"));

    QGroupBox *gFakt = group(QStringLiteral("Fakturační údaje"));
    TPvrEditRadky fakt(gFakt, &dsDistributor, cls);
    fakt.Edit(QStringLiteral("KS"));
    fakt.Number(QStringLiteral("splatnost"));

    grid->addWidget(gZaklad, 0, 0);
    grid->addWidget(gKontakt, 0, 1);
    grid->addWidget(gDodaci, 1, 0);
    grid->addWidget(gFakturacni, 1, 1);
    grid->addWidget(gPozn, 2, 0);
    grid->addWidget(gFakt, 2, 1);
    grid->setRowStretch(3, 1);

    TfFormUrEdit::Init();
}

void TfDistributorEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    TFormLockEvent lock(*this);
    mdDistributor.Edit();
    NastavitZalozeni(mdDistributor);
    const int kod = PocetZaznamu(QStringLiteral("select count(*)+1 as pocet from %1").arg(GetZaznamClass()->GetTableName()),
                                 FPripojeni.dbServer, 1);
    mdDistributor.FieldByName(QStringLiteral("Kod"))->SetValue(Variant(QString::number(kod)));
    mdDistributor.Post();
}

void TfDistributorEdit::ValidateFormData()
{
    KontrolaVyplneno(ValidateMsg(), mdDistributor, QStringLiteral("kod"), QStringLiteral("Zadejte kód"));
    KontrolaVyplneno(ValidateMsg(), mdDistributor, QStringLiteral("nazev"), QStringLiteral("Zadejte název"));
    KontrolaVyplneno(ValidateMsg(), mdDistributor, QStringLiteral("ic"), QStringLiteral("Zadejte IČ"));
}

void TfDistributorEdit::MDToTable()
{
    TfFormUrEdit::MDToTable();
    ObnovitPametovouTabulku(*GetZaznamClass(), ID());
}

void TfDistributorEdit::EmailClick()
{
    const QString email = Trim(editEmail->text());
    if (email.isEmpty()) return;
    if (!IsValidEmail(email)) throw EErrorMX(QStringLiteral("Tento email není ve správném formátu!"), MB_ICONWARNING);
    OpenSafeUrl(QStringLiteral("mailto:") + email);
}

void TfDistributorEdit::URLClick()
{
    const QString url = Trim(editURL->text());
    if (url.isEmpty() || !IsValidUrl(url, vufWww | vufPort))
        throw EErrorMX(QStringLiteral("Toto URL není ve správném formátu!"), MB_ICONWARNING);
    OpenSafeUrl(url);
}
