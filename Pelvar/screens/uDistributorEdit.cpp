/*
 * Builds the entry form of one distributor over mdDistributor, with the controls bound to fields
 * by name. Init takes the connection, prepares the dataset and lays out the groups. A new record
 * gets a proposed code in NewDataToMD, ValidateFormData checks the required fields, and MDToTable
 * writes the record and then refreshes the in-memory list. The e-mail and web buttons check the
 * typed text before opening it.
 */
#include "uDistributorEdit.h"

#include "AppUtilsMX.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "EditButton.h"
#include "SysUtilsMX.h"
#include "Field.h"
#include "StringFunctions.h"
#include "ValidAddressMX.h"
#include "uPvrClass.h"
#include "uPvrEditZaklad.h"
#include "uTabPvr.h"
#include "uValidateMsg.h"

TfDistributorEdit::TfDistributorEdit(TFormUrEditFlags flags, QWidget *parent)
    : TfPvrEditZaklad(flags, parent, TDistributorClass::Instance(), "fDistributorEdit", "Distributor", mdDistributor,
                      dsDistributor)
{
}

void TfDistributorEdit::Init()
{
    // The connection is taken before the dataset is prepared; without a TTabPvr module FPripojeni
    // keeps the value it already had.
    if (TTabPvr *modul = TabPvr()) FPripojeni = modul->GetPripojeni();
    PripravitMaster();

    DataFormBuilder b = ZakladniStranka(Lay::grid());
    b.group("gbZaklad", QString(), Lay::fields(), [&] {
        b.field<DBEdit>("Nazev");
        b.field<DBEdit>("Ko");
        b.field<DBEdit>("Kod", {.caption = "Kód"});
        b.field<DBEdit>("IC");
        b.field<DBEdit>("DIC");
    }, {.row = 0, .column = 0});
    b.group({}, "Dodací adresa", Lay::fields(), [&] {
        b.field<DBEdit>("kUlice");
        b.field<DBEdit>("kPSC");
        b.field<DBEdit>("kMesto");
    }, {.row = 1, .column = 0});
    b.group({}, "Fakturační adresa", Lay::fields(), [&] {
        b.field<DBEdit>("sUlice");
        b.field<DBEdit>("sPSC");
        b.field<DBEdit>("sMesto");
    }, {.row = 1, .column = 1});
    b.group({}, "Kontaktní údaje", Lay::fields(), [&] {
        editEmail = b.field<DBEdit>("Email");
        editEmail->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) { EmailClick(); };
        editURL = b.field<DBEdit>("URL");
        editURL->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) { URLClick(); };
        b.field<DBEdit>("tel");
        b.field<DBEdit>("Fax");
        b.field<DBEdit>("Mobil");
    }, {.row = 0, .column = 1});
    b.group({}, "Poznámka", Lay::fields(), [&] { b.field<DBEdit>("pozn"); }, {.row = 2, .column = 0});
    b.group({}, "Fakturační údaje", Lay::fields(), [&] {
        b.field<DBEdit>("KS");
        b.field<DBNumberEdit>("splatnost");
    }, {.row = 2, .column = 1});
    b.stretch(1);

    TfFormUrEdit::Init();
}

void TfDistributorEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    // The lock covers the form's own writes, so they do not count as changes typed by the user.
    TFormLockEvent lock(*this);
    mdDistributor.Edit();
    NastavitZalozeni(mdDistributor);
    // The proposed code is the number of rows plus one, so a table with 7 distributors gives "8";
    // the user can overwrite it.
    const int kod = PocetZaznamu(QStringLiteral("select count(*)+1 as pocet from %1").arg(GetZaznamClass()->GetTableName()),
                                 FPripojeni.dbServer, 1);
    mdDistributor.FieldByName(QStringLiteral("Kod"))->SetValue(Variant(QString::number(kod)));
    mdDistributor.Post();
}

void TfDistributorEdit::ValidateFormData()
{
    // The three checks share one message collector, so a form with several empty fields reports
    // them together.
    KontrolaVyplneno(ValidateMsg(), mdDistributor, QStringLiteral("kod"), QStringLiteral("Zadejte kód"));
    KontrolaVyplneno(ValidateMsg(), mdDistributor, QStringLiteral("nazev"), QStringLiteral("Zadejte název"));
    KontrolaVyplneno(ValidateMsg(), mdDistributor, QStringLiteral("ic"), QStringLiteral("Zadejte IČ"));
}

void TfDistributorEdit::MDToTable()
{
    // The base class writes the row first; the refresh after it reads the record by ID().
    TfFormUrEdit::MDToTable();
    ObnovitPametovouTabulku(*GetZaznamClass(), ID());
}

void TfDistributorEdit::EmailClick()
{
    const QString email = Trim(editEmail->text());
    // An empty address does nothing, whereas the web button reports an empty one as badly formed.
    if (email.isEmpty()) return;
    if (!IsValidEmail(email)) throw EErrorMX(QStringLiteral("Tento email není ve správném formátu!"), MB_ICONWARNING);
    OpenSafeUrl(QStringLiteral("mailto:") + email);
}

void TfDistributorEdit::URLClick()
{
    const QString url = Trim(editURL->text());
    // The flags passed here also accept an address beginning with www or carrying a port.
    if (url.isEmpty() || !IsValidUrl(url, vufWww | vufPort))
        throw EErrorMX(QStringLiteral("Toto URL není ve správném formátu!"), MB_ICONWARNING);
    OpenSafeUrl(url);
}
