/*
 * Edits one code-list record: the fields of the in-memory dataset mdCis come from the record
 * class, and the basic editors are bound to them. The record class has to be set before Init,
 * which the opener at the end of the file takes care of. DataToForm decodes the record's data and
 * remembers its code and edit mode; UpznToMD encodes the data again. ValidateFormData and
 * AfterSaveHook compare with the remembered pair to find changes that need an administrator.
 */
#include "uCisEditBase.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "StrUtilsMX.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"
#include "uCis.h"
#include "uCisZaznam.h"
#include "uFormUrEditClass.h"
#include "uTabUr.h"
#include "uValidateMsg.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>

#include <map>

TfCisEditBase::TfCisEditBase(TFormUrEditFlags flags, QWidget *parent) : TfFormUrEdit(flags, parent)
{
    setObjectName(QStringLiteral("fCisEditBase"));
    setWindowTitle(QStringLiteral("Číselník"));
    // The page is hidden rather than removed, so the indexes of the other tabs stay the same.
    if (tsVP) {
        const int i = PageControl1->indexOf(tsVP);
        if (i >= 0) PageControl1->setTabVisible(i, false);
    }
}

const TZaznamClass *TfCisEditBase::GetZaznamClass() const
{
    return FCisClass;
}

void TfCisEditBase::Init()
{
    TfFormUrEdit::Init();
    MX_ASSERT_MSG(FCisClass != nullptr, QStringLiteral("TfCisEditBase: no record class"));
    const TFieldDefsMXArray defs = FCisClass->GetFieldDefsMX();
    StringArray names;
    // Fields that do not exist in the database are left out, except the one at UrIdIndex; IsVP
    // fields are skipped in either case.
    for (const TFieldDefMX &d : defs)
        if (!d.IsVP && (d.ExistsInDB || d.Index == UrIdIndex)) names << d.FieldName;
    CreateMissingFields(defs, mdCis, names, nullptr);
    mdCis.CreateDataSet();
    FZaznam = VytvoritAktivniZaznam(*FCisClass, FPripojeni, &mdCis);
    FdsMaster = &mdCis;
    if (FCisClass->GetHelpContext() > 0) SetHelpContext(FCisClass->GetHelpContext());

    const int page = PageControl1->indexOf(tsZakladni);
    if (page >= 0) PageControl1->setTabText(page, QStringLiteral("Základní údaje"));
    auto *form = new QFormLayout(tsZakladni);
    auto edit = [&](const char *name, const char *field, const QString &label) {
        auto *e = new DBEdit(tsZakladni);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(&dsCis);
        e->SetDataField(QString::fromLatin1(field));
        form->addRow(label, e);
        return e;
    };
    EditKod = edit("EditKod", "Kod", QStringLiteral("Kód:"));
    EditNazev = edit("EditNazev", "Nazev", QStringLiteral("Název:"));
    EditPozn = edit("EditPozn", "Pozn", QStringLiteral("Poznámka:"));
    labEditMode = new QLabel(QStringLiteral("EditMode:"), tsZakladni);
    ComboEditMode = new DBComboBox(tsZakladni);
    ComboEditMode->setObjectName(QStringLiteral("ComboEditMode"));
    ComboEditMode->SetItems({QStringLiteral("Povolit úpravy"), QStringLiteral("Záznam nelze smazat"),
                             QStringLiteral("Pouze ke čtení")},
                            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    ComboEditMode->SetDataSource(&dsCis);
    ComboEditMode->SetDataField(QStringLiteral("EditMode"));
    form->addRow(labEditMode, ComboEditMode);
    // Shown with the administrator switch; a change asks for the manager password on saving.
    const bool admin = IsAdminParam();
    labEditMode->setVisible(admin);
    ComboEditMode->setVisible(admin);

}

// Proposes the highest numeric code plus one, padded with zeros to the class's code length. With
// codes 0007, 0012 and AB and a length of 4, the maximum is 12 and the result 0013. An empty list
// gives 0001; a list with codes but no numeric one gives an empty string. A number longer than the
// length is kept whole: 9999 becomes 10000.
QString TfCisEditBase::NovyKodCis() const
{
    const TTypDB typDB = FPripojeni.TypDB;
    const QString prvni = typDB == tdMSSQL ? Format("SubString(%s,%d,%d)", {QStringLiteral("Kod"), 1, 1})
                                           : Format("Mid(%s,%d,%d)", {QStringLiteral("Kod"), 1, 1});
    // Codes that start with an asterisk take no part in the numbering, so a list holding nothing
    // else counts as empty.
    const QString sql = Format("SELECT Kod FROM Cis WHERE TypAg = %d AND %s <> %s",
                               {FCisClass->GetTypAg(), prvni, QuotedStr(QStringLiteral("*"))});
    auto q = OpenQuery(sql, true, true, FCisClass->PrefDb(FPripojeni));
    // The numeric maximum: text order would put "9" after "10" and hand out a
    // code that exists.
    qint64 max = 0;
    bool anyRow = false, anyNumber = false;
    for (; !q->Eof(); q->Next()) {
        anyRow = true;
        bool ok = false;
        const qint64 n = q->GetFields()[0]->AsString().trimmed().toLongLong(&ok);
        if (ok) {
            anyNumber = true;
            max = std::max(max, n);
        }
    }
    if (anyRow && !anyNumber) return {};
    const int width = FCisClass->GetPocetZnakuKod();
    QString kod = QString::number(max + 1);
    if (width > kod.size()) kod = QString(width - kod.size(), QLatin1Char('0')) + kod;
    return kod;
}

void TfCisEditBase::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    TFormLockEvent lock(*this);
    if (mdCis.State() == dsBrowse) mdCis.Edit();
    mdCis.FieldByName(QStringLiteral("Kod"))->SetAsString(NovyKodCis());
}

void TfCisEditBase::PrepareCopiedRecord()
{
    TfFormUrEdit::PrepareCopiedRecord();
    // A copy starts with edit mode 0, so it does not inherit a ban on deleting or editing from its
    // source.
    if (Field *f = mdCis.FindField(QStringLiteral("EditMode"))) f->SetValue(Variant(0));
}

void TfCisEditBase::UpznToMD()
{
    TfFormUrEdit::UpznToMD();
    static_cast<TCisZaznam &>(*FZaznam).EncodeData(nullptr);
}

void TfCisEditBase::DataToForm()
{
    TfFormUrEdit::DataToForm();
    {
        TFormLockEvent lock(*this);
        static_cast<TCisZaznam &>(*FZaznam).DecodeData(nullptr);
        if (mdCis.State() != dsBrowse) mdCis.Post();
    }
    // For a new record the remembered code is empty and the mode 0, so any system code typed in
    // counts as new and any mode other than 0 as a change.
    FKodPuvodni = NewRecord() ? QString() : mdCis.FieldByName(QStringLiteral("Kod"))->AsString();
    FEditModePuvodni = NewRecord() ? Variant(0) : mdCis.FieldByName(QStringLiteral("EditMode"))->Value();
}

void TfCisEditBase::ValidateFormData()
{
    TfFormUrEdit::ValidateFormData();
    const QString kod = mdCis.FieldByName(QStringLiteral("Kod"))->AsString();
    if (kod.trimmed().isEmpty())
        ValidateMsg().AddValidateMsg(tvmError, QStringLiteral("Není zadáno pole") + QStringLiteral(" ") + QStringLiteral("Kód"));
    // A new or changed system code and a changed edit mode are an administrator's work (asked once).
    const bool systemovyKod = TCisZaznamClass::SystemovyKod(kod) && kod != FKodPuvodni;
    const Variant editMode = mdCis.FieldByName(QStringLiteral("EditMode"))->Value();
    // Null counts as 0 on both sides, so a record whose mode was not filled in does not look
    // changed.
    const bool zmenaRezimu = VarToIntDef(editMode, 0) != VarToIntDef(FEditModePuvodni, 0);
    // Short-circuit evaluation keeps the rights check away from ordinary saves.
    const bool spravce = (systemovyKod || zmenaRezimu) && CisAdminPravo();
    if (systemovyKod && !spravce)
        ValidateMsg().AddValidateMsg(
            tvmError, Format("Chybně zadaný kód šablony. Kód obsahuje nepovolený znak hvězdička \"%s\"", {QStringLiteral("*")}));
    if (zmenaRezimu && !spravce)
        ValidateMsg().AddValidateMsg(tvmError, QStringLiteral("Režim úprav záznamu smí měnit jen správce."));
    if (mdCis.FieldByName(QStringLiteral("Nazev"))->AsString().trimmed().isEmpty())
        ValidateMsg().AddValidateMsg(tvmError, QStringLiteral("Není zadáno pole") + QStringLiteral(" ") + QStringLiteral("Název"));
}

void TfCisEditBase::AfterSaveHook()
{
    const QString kod = mdCis.FieldByName(QStringLiteral("Kod"))->AsString();
    const int editMode = VarToIntDef(mdCis.FieldByName(QStringLiteral("EditMode"))->Value(), 0);
    if (TCisZaznamClass::SystemovyKod(kod) && kod != FKodPuvodni)
        WriteLog(lsInfo, Format("Číselník \"%s\": systémový kód \"%s\" uložen", {FCisClass->GetName(), kod}));
    if (editMode != VarToIntDef(FEditModePuvodni, 0))
        WriteLog(lsInfo, Format("Číselník \"%s\", kód \"%s\": režim úprav změněn z %d na %d",
                                {FCisClass->GetName(), kod, VarToIntDef(FEditModePuvodni, 0), editMode}));
    // The saved values become the new basis of comparison. Without this, a second save from the
    // same open form would treat a change from 0 to 2 as new and log it again.
    FKodPuvodni = kod;
    FEditModePuvodni = Variant(editMode);
}

// Returns one form class per record class, made on first request and kept in a static map. The map
// is keyed by address and the opener holds the record class by reference, so that object has to
// outlive every later opening. The map stores pointers, so a returned reference stays valid when
// further classes are added.
const TfFormUrEditClass &CisEditBaseClass(const TCisZaznamClass &cls)
{
    static std::map<const TCisZaznamClass *, std::unique_ptr<TfFormUrEditClass>> classes;
    auto &slot = classes[&cls];
    if (!slot) {
        slot = std::make_unique<TfFormUrEditClass>();
        slot->Name = QStringLiteral("TfCisEditBase");
        slot->ZaznamClass = &cls;
        slot->Open = [&cls](const TFormUrEditOpen &args, TFormUrEditResult *result) {
            auto form = std::make_unique<TfCisEditBase>(args.Flags);
            // Init asserts a record class, so it is set before the form is handed over to be
            // opened.
            form->SetCisClass(cls);
            return TfFormUrEdit::OpenCreated(std::move(form), args, result);
        };
    }
    return *slot;
}
