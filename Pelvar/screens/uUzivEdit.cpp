/*
 * Edits one user record held in the in-memory dataset mdUziv. Init builds the bound fields plus
 * two kinds of control the dataset does not know: the password boxes and the list of rights.
 * DataToForm fills those from the record, and MDToTable turns them back into the Heslo and Prava
 * fields before the base class writes the table. Code that sets them itself takes a
 * TFormLockEvent, so that the change handlers do not mark the form as changed.
 */
#include "uUzivEdit.h"

#include "AdoUtilsMX.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "Format.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uCisZaznam.h"
#include "uCryptMX.h"
#include "uPravaUtils.h"
#include "uPvrCisClass.h"
#include "uPvrEditZaklad.h"
#include "uTabUr.h"
#include "uValidateMsg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

namespace {

// The salt of the stored password hashes, as the password checks read them.
constexpr int UzivSaltLen = 4;

// A login code names lock files and INI files and is typed on the command line.
bool platnaZkratka(const QString &zkratka)
{
    // Letters of any script and digits pass, so "Novák2" is accepted while "jan.n" and "a b" are
    // not. The plus sign also refuses an empty text.
    static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N}]+$"));
    return re.match(zkratka).hasMatch();
}

} // namespace

TfUzivEdit::TfUzivEdit(TFormUrEditFlags flags, QWidget *parent)
    : TfPvrEditZaklad(flags, parent, TUzivClass::Instance(), "fUzivEdit", "Uživatel", mdUziv, dsUziv)
{
}

void TfUzivEdit::Init()
{
    // A connection set before Init is kept; the default one fills in only when there is no server.
    if (!FPripojeni.dbServer) FPripojeni = GetZaznamClass()->DefaultPripojeni();
    PripravitMaster();

    DataFormBuilder b = ZakladniStranka(Lay::grid());
    b.group("gbUzivatel", "Uživatel", Lay::fields(), [&] {
        editJmeno = b.field<DBEdit>("Jmeno");
        editZkratka = b.field<DBEdit>("Zkratka");
        b.field<DBEdit>("Tel");
        b.field<DBEdit>("Email");
        b.field<DBEdit>("Fax");
        chbVyrazen = b.check("del", "Vyřazený uživatel (program již nespustí)");
    }, {.row = 0, .column = 0, .rowSpan = 2});
    b.group("gbHeslo", "Heslo", Lay::form(), [&] {
        auto heslo = [&](const char *name, const QString &label) {
            auto *e = b.make<QLineEdit>(QString::fromLatin1(name));
            e->setEchoMode(QLineEdit::Password);
            // textEdited fires for typing but not for clear(), so emptying the boxes in DataToForm
            // does not count as a change.
            connect(e, &QLineEdit::textEdited, this, Guarded([this] {
                if (!LockEvent()) SetDataChanged(true);
            }));
            return b.labelled(label, e);
        };
        editHeslo = heslo("editHeslo", QStringLiteral("Nové heslo:"));
        editHesloZnovu = heslo("editHesloZnovu", QStringLiteral("Heslo znovu:"));
        b.label("Nevyplněné heslo ponechá dosavadní.")->setWordWrap(true);
    }, {.row = 0, .column = 1});
    b.group("gbPrava", "Práva", Lay::grid(), [&] {
        lbPrava = b.add(b.make<QListWidget>("lbPrava"));
        for (const TPravo &p : GPrava()) {
            // Right numbers start at 1 because PravaText uses number minus one as the position in
            // its text.
            if (p.Pravo < 1) continue;
            int hloubka = 0;
            // Counts the ancestors to indent the item by four spaces each: a right whose parent is
            // a top-level right gets depth 1. The limit of 16 ends the walk if the parent links
            // form a circle.
            for (int rodic = p.PravoRodic; rodic > 0 && hloubka < 16; rodic = TPravoClass::GetPravo(rodic).PravoRodic)
                ++hloubka;
            auto *item = new QListWidgetItem(QString(hloubka * 4, QLatin1Char(' ')) + p.Nazev, lbPrava);
            item->setData(Qt::UserRole, p.Pravo);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        // Connected after the items are filled, so their initial ticks raise nothing here.
        // itemChanged also fires for ticks set by code, hence the lock test.
        connect(lbPrava, &QListWidget::itemChanged, this, Guarded([this] {
            if (!LockEvent()) SetDataChanged(true);
        }));
    }, {.row = 1, .column = 1});
    // The cast relies on the page having been created with Lay::grid() above. Row 1, which holds
    // the rights, takes the spare height.
    static_cast<QGridLayout *>(b.layout())->setRowStretch(1, 1);

    TfFormUrEdit::Init();
}

void TfUzivEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    TFormLockEvent lock(*this);
    mdUziv.Edit();
    // A user, not a group, in no group; the program's start looks users up so.
    mdUziv.FieldByName(QStringLiteral("Skupina"))->SetValue(Variant(0));
    mdUziv.FieldByName(QStringLiteral("IdSkupiny"))->SetValue(Variant(0));
    mdUziv.FieldByName(QStringLiteral("del"))->SetValue(Variant(false));
    mdUziv.Post();
}

void TfUzivEdit::DataToForm()
{
    TfFormUrEdit::DataToForm();
    TFormLockEvent lock(*this);
    // The code is the user's login, the name of his settings and lock files:
    // it is given once, when the user is added.
    editZkratka->SetReadOnly(!FNewRecord);
    // Without the module the rights text is empty, and MDToTable then leaves the stored Prava as
    // it was.
    const TTabUr *modul = TabUr();
    const QString prava = modul ? modul->GetAplPrava(mdUziv.FieldByName(QStringLiteral("Prava"))->AsString(), aplNull)
                                : QString();
    for (int i = 0; i < lbPrava->count(); ++i) {
        QListWidgetItem *item = lbPrava->item(i);
        item->setCheckState(PravoVTextuPovoleno(prava, item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    editHeslo->clear();
    editHesloZnovu->clear();
}

// The text is as long as the highest right number and starts as all ones; each unticked item puts
// a zero at its number minus one. With rights 1, 2 and 4 listed and 2 unticked the result is
// "1011": number 3 has no item and keeps its one. An empty list gives an empty text.
QString TfUzivEdit::PravaText() const
{
    int nejvyssi = 0;
    for (int i = 0; i < lbPrava->count(); ++i) nejvyssi = std::max(nejvyssi, lbPrava->item(i)->data(Qt::UserRole).toInt());
    QString text(nejvyssi, QLatin1Char('1'));
    for (int i = 0; i < lbPrava->count(); ++i) {
        const QListWidgetItem *item = lbPrava->item(i);
        if (item->checkState() != Qt::Checked) text[item->data(Qt::UserRole).toInt() - 1] = QLatin1Char('0');
    }
    return text;
}

void TfUzivEdit::ValidateFormData()
{
    TValidateMsg &msg = ValidateMsg();
    KontrolaVyplneno(msg, mdUziv, QStringLiteral("Jmeno"), QStringLiteral("Zadejte jméno uživatele."));
    // Checked in trimmed form, which is also the form MDToTable stores.
    const QString zkratka = Trim(mdUziv.FieldByName(QStringLiteral("Zkratka"))->AsString());
    if (zkratka.isEmpty()) {
        msg.AddValidateMsg(tvmError, QStringLiteral("Zadejte zkratku uživatele."));
    } else if (FNewRecord) {
        if (!platnaZkratka(zkratka))
            msg.AddValidateMsg(tvmError, QStringLiteral("Zkratka uživatele smí obsahovat jen písmena a číslice."));
        // Asked for new records alone, as DataToForm makes the code read-only afterwards. The
        // condition on Id leaves the record itself out of the search for a duplicate.
        const Variant jiny = SelectFirstValue(
            Format(QStringLiteral("SELECT Id FROM %s WHERE Zkratka = %s AND Id <> %d"),
                   {GetZaznamClass()->GetTableName(), QuotedStr(zkratka), FID}),
            FPripojeni.dbServer);
        if (!jiny.isClear())
            msg.AddValidateMsg(tvmError, Format(QStringLiteral("Uživatel se zkratkou \"%s\" již existuje."), {zkratka}));
    }
    if (editHeslo->text() != editHesloZnovu->text())
        msg.AddValidateMsg(tvmError, QStringLiteral("Zadaná hesla se neshodují."));
    const Field *del = mdUziv.FieldByName(QStringLiteral("del"));
    // The comparison ignores case, so a code that differs from the logged-in one just in capitals
    // is still recognised as the same user.
    if (!del->IsNull() && del->AsBoolean() && AnsiSameText(zkratka, UrAktualniKodUziv()))
        msg.AddValidateMsg(tvmError, QStringLiteral("Přihlášeného uživatele nelze vyřadit."));
}

void TfUzivEdit::MDToTable()
{
    {
        TFormLockEvent lock(*this);
        // The dataset may already be in edit or insert state, and then the pending changes are
        // simply continued.
        if (mdUziv.State() == dsBrowse) mdUziv.Edit();
        if (!editHeslo->text().isEmpty())
            mdUziv.FieldByName(QStringLiteral("Heslo"))->SetAsString(MakeSaltedHashSHA1(editHeslo->text(), UzivSaltLen));
        if (const TTabUr *modul = TabUr()) {
            Field *prava = mdUziv.FieldByName(QStringLiteral("Prava"));
            // The old text goes in together with the new rights, the counterpart of GetAplPrava in
            // DataToForm, so the field is not overwritten with PravaText alone.
            prava->SetAsString(modul->SetAplPrava(prava->AsString(), PravaText()));
        }
        mdUziv.FieldByName(QStringLiteral("Zkratka"))
            ->SetAsString(Trim(mdUziv.FieldByName(QStringLiteral("Zkratka"))->AsString()));
        mdUziv.Post();
    }
    // The base write comes after the Post, so it finds the hash, the rights and the trimmed code
    // in the dataset.
    TfFormUrEdit::MDToTable();
    // Emptied after a successful write, so a second save from the same form does not hash the
    // password again.
    editHeslo->clear();
    editHesloZnovu->clear();
}

void TfUzivEdit::SetEnabledControls()
{
    TfFormUrEdit::SetEnabledControls();
    // These controls are not bound to the dataset, so they follow the edit mode here. The null
    // test allows a call before Init has created them.
    for (QWidget *w : {static_cast<QWidget *>(editHeslo), static_cast<QWidget *>(editHesloZnovu),
                       static_cast<QWidget *>(lbPrava)})
        if (w) w->setEnabled(EditMode());
}
